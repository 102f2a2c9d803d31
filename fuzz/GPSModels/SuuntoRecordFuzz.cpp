// The Suunto device records as the library fills the buffers: the input is
// split into track point and route point records, which become GPS records.
#include "fuzz/support/Fuzz.h"

#include <cstring>
#include <vector>

#include "GPSModels/SuuntoGPS.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    SuuntoTrackPoint t{2024, 6, 30, 23, 59, 58, 481234567, -115000000, 520, 523, 2705};
    SuuntoRoutePoint r{"Hütte", 470000000, 110000000, 1000};
    std::string bytes(1, '\1');  // one track point, then route points
    bytes.append(reinterpret_cast<const char*>(&t), sizeof t)
        .append(reinterpret_cast<const char*>(&r), sizeof r);
    seeds.add("records.bin", bytes);
}

GLIDORA_FUZZ_TARGET(data, size) {
    if (size < 1) return;
    const size_t tracks = std::min<size_t>(data[0], (size - 1) / sizeof(SuuntoTrackPoint));
    std::vector<SuuntoTrackPoint> t(tracks);
    if (tracks) std::memcpy(t.data(), data + 1, tracks * sizeof(SuuntoTrackPoint));
    const size_t at = 1 + tracks * sizeof(SuuntoTrackPoint);
    const size_t routes = (size - at) / sizeof(SuuntoRoutePoint);
    std::vector<SuuntoRoutePoint> r(routes);
    if (routes) std::memcpy(r.data(), data + at, routes * sizeof(SuuntoRoutePoint));
    SuuntoGPS::trackPointsOf(t.data(), int(tracks));
    SuuntoGPS::routePointsOf(r.data(), int(routes));
}

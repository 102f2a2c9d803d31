// The Magellan device records as the transfer library hands them to the
// callbacks: the input is cut into waypoint, route and track point records,
// which go through the callbacks and then become GPS records.
#include "fuzz/support/Fuzz.h"

#include <cstring>
#include <memory>

#include "GPSModels/GPSMagellan.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    MagellanWaypointRecord w{48.5, 11.5, 500, 3, "Hütte", "Kommentar"};
    MagellanRouteRecord r{"Runde", 2, {1, 2}};
    MagellanTrackRecord t{48.1, 11.5, 500, 10, 1, 0};
    std::string bytes(1, '\2');  // two waypoints, then routes and track points
    bytes.append(reinterpret_cast<const char*>(&w), sizeof w)
        .append(reinterpret_cast<const char*>(&w), sizeof w);
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r)
        .append(reinterpret_cast<const char*>(&t), sizeof t);
    seeds.add("records.bin", bytes);
}

GLIDORA_FUZZ_TARGET(data, size) {
    if (size < 1) return;
    const int waypoints = data[0];
    size_t at = 1;
    auto t = std::make_unique<MagellanTransfer>();
    for (int i = 0; i < waypoints && at + sizeof(MagellanWaypointRecord) <= size; ++i) {
        MagellanWaypointRecord w;
        std::memcpy(&w, data + at, sizeof w);
        at += sizeof w;
        magellanPutWaypoint(i, &w, t.get());
    }
    for (int i = 0; i < 25 && at + sizeof(MagellanRouteRecord) <= size; ++i) {
        MagellanRouteRecord r;
        std::memcpy(&r, data + at, sizeof r);
        at += sizeof r;
        if (magellanPutRoute(i, &r, t.get()) != 0) break;
    }
    MagellanTrackStore store;
    for (int i = 0; at + sizeof(MagellanTrackRecord) <= size; ++i) {
        MagellanTrackRecord p;
        std::memcpy(&p, data + at, sizeof p);
        at += sizeof p;
        if (magellanPutTrackPoint(i, &p, &store) != 0) break;
    }
    GPSMagellan::routesOf(*t);
    GPSMagellan::waypointsOf(*t);
    GPSMagellan::trackOf(store);
}

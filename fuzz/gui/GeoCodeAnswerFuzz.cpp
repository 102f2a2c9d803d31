// The geocoding service's answer: read by LCGeoCodeResponse as the remote
// service hands it over, then turned into the search panel's list of online
// results. The list keeps at most its limit and only positions on the globe.
#include "fuzz/support/Fuzz.h"

#include "app/mapservices/LCGuidance.h"
#include "gui/Search/WinSearchV5.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

std::string answer(int count, double lat, double lng) {
    std::string a = "{\"results\":[";
    for (int i = 0; i < count; ++i) {
        if (i) a += ',';
        a += "{\"lat\":" + std::to_string(lat + i * 0.001) + ",\"lng\":" + std::to_string(lng) +
             ",\"address\":\"Bad D\xC3\xBCrkheim " + std::to_string(i) + " & <Co>\"}";
    }
    return a + "]}";
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("one.json", answer(1, 49.46, 8.17));
    seeds.add("none.json", answer(0, 0, 0));
    seeds.add("many.json", answer(120, 49.0, 8.0));
    seeds.add("edge.json", "{\"results\":[{\"lat\":90,\"lng\":-180,\"address\":\"Pol\"},{\"lat\":-90,\"lng\":180}]}");
}

GLIDORA_FUZZ_TARGET(data, size) {
    auto response = std::make_shared<LCGeoCodeResponse>();
    response->appendData(reinterpret_cast<const char*>(data), size);
    response->notifyFinished();
    const std::vector<WinSearchV5::OnlineResult> list = WinSearchV5::onlineResultsOf(response->getResults());
    if (int(list.size()) > WinSearchV5::MaxOnlineResults) __builtin_trap();
    for (const WinSearchV5::OnlineResult& r : list)
        if (!std::isfinite(r.longitude) || !std::isfinite(r.latitude) || std::fabs(r.longitude) > 180.0 ||
            std::fabs(r.latitude) > 90.0)
            __builtin_trap();
}

// The guidance service's route and geocoding answers and the bundle outlines
// of the main database, all outside data.
#include "fuzz/support/Fuzz.h"

#include "app/mapservices/LCGuidance.h"
#include "app/mapservices/LCTileBundle.h"

#include <cmath>
#include <cstdlib>

GLIDORA_FUZZ_SEEDS(seeds) {
    // The last point has a negative latitude and a longitude above 90, so swapping the two would
    // break the latitude limit checked below.
    seeds.add("route.json", std::string(R"({"shape":[[48.1,11.5],[48.2,11.6],[-33.5,151.25]]})"));
    seeds.add("geocode.json",
              std::string(R"({"results":[{"lat":48.1,"lng":11.6,"address":"Marienplatz 1, München"}]})"));
    seeds.add("outline.txt", LCTileBundle::encodePolygon({{50.0, 8.0}, {50.5, 8.0}, {50.5, 8.5}}));
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<LCLatLng> shape;
    if (guidance::parseShape(text, shape))
        for (const LCLatLng& p : shape)
            if (!(std::abs(p.getLat()) <= 90.0 && std::abs(p.getLng()) <= 180.0)) std::abort();
    std::vector<LCLocation> places;
    // No result is checked: the parser only has to get through the text.
    guidance::parseLocations(text, places);
    std::vector<LCLatLng> outline;
    if (LCTileBundle::decodePolygon(text, outline) && outline.size() > LCTileBundle::MaxPolygonPoints) std::abort();
}

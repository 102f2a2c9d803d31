// The attractor path of the surface approximation: pairs of numbers, mapped
// from the map box into the unit square, then asked for the allowed error.
#include "fuzz/support/Fuzz.h"

#include "geometry/surfaces/ApproxStruct.h"

#include <charconv>
#include <string>

GLIDORA_FUZZ_SEEDS(seeds) {
    // Paths come from the tools that draw them; the kit has no writer.
    std::string path;
    const double points[][2] = {{3512000.5, 5412000.25}, {3512100, 5412050}, {3512250.75, 5412000}};
    for (const auto& p : points) {
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, p[0]).ptr;
        *end++ = ' ';
        end = std::to_chars(end, buffer + sizeof buffer, p[1]).ptr;
        *end++ = '\n';
        path.append(buffer, end);
    }
    seeds.add("path.txt", path);
}

GLIDORA_FUZZ_TARGET(data, size) {
    ApproxStruct approx;
    const BBox2D box(P2D(3512000, 5412000), P2D(3513000, 5413000));
    if (approx.loadAttractorPath(fuzz::writeInput("input.txt", data, size).c_str(), box, 50.0, 200.0, 0.01))
        approx.allowedError(P2D(0.5, 0.5), 1.0);
}

// The shape blob of FeatureShapes.Data: decoded, measured, written again and
// read back with the same points.
#include "fuzz/support/Fuzz.h"

#include <cmath>
#include <string>

#include "fuzz/features/DemoTown.h"
#include "render/streets/StreetShape.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    const StreetShape shape{P2D(3500000, 5400000), P2D(3500100, 5400050), P2D(3500200, 5400000)};
    const std::vector<std::uint8_t> blob = shape.toBlob();
    seeds.add("tag1.bin", std::string(blob.begin(), blob.end()));
    // The generated town's longest and shortest lines.
    int n = 0;
    for (const std::string& b :
         demotown::blobs("SELECT Data FROM (SELECT Data FROM FeatureShapes ORDER BY length(Data) "
                         "DESC LIMIT 2) UNION ALL SELECT Data FROM (SELECT Data FROM "
                         "FeatureShapes ORDER BY length(Data) LIMIT 2)"))
        seeds.add("demotown" + std::to_string(++n) + ".bin", b);
    seeds.add("tag0.bin", std::string("\x00\x03\x00\x00\x00", 5) + std::string(16, '\x01'));
}

GLIDORA_FUZZ_TARGET(data, size) {
    StreetShape shape;
    shape.fromBlob(data, size);
    if (shape.pointCount() > int(size / 8)) __builtin_trap();  // never more points than bytes allow
    const double length = shape.length();
    if (std::isfinite(length)) {
        shape.pointAtDistance(length / 3);
        shape.pointAtDistance(-1);
    }
    const std::vector<std::uint8_t> blob = shape.toBlob();
    StreetShape back;
    back.fromBlob(blob.data(), blob.size());
    if (back.pointCount() != shape.pointCount()) __builtin_trap();
    if (length > 0 && std::isfinite(length)) shape.simplify(length / 10);
}

// The label position blob of StreetNamePositions.Data: read into a street
// name feature, written again and read back to the same positions.
#include "fuzz/support/Fuzz.h"

#include <string>

#include "features/Feature.h"
#include "fuzz/features/DemoTown.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    FeatureStreetName name;
    auto* p = new SimpleNamePosition;
    p->setAnchor(3500000.5, 5400000.25);
    p->setDirection(1, 0.5);
    p->setAlignment(5);
    name.addPosition(p);
    name.addPosition(new SimpleNamePosition);
    const std::vector<std::uint8_t> blob = name.positionsToBlob();
    seeds.add("two.bin", std::string(blob.begin(), blob.end()));
    // The generated town's label positions, most labels first.
    int n = 0;
    for (const std::string& b :
         demotown::blobs("SELECT Data FROM StreetNamePositions ORDER BY length(Data) DESC, rowid LIMIT 3"))
        seeds.add("demotown" + std::to_string(++n) + ".bin", b);
}

GLIDORA_FUZZ_TARGET(data, size) {
    FeatureStreetName name;
    name.setSubType(15);
    name.positionsFromBlob(data, int(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
    if (name.positionCount() > int(size / 2)) __builtin_trap();
    const std::vector<std::uint8_t> blob = name.positionsToBlob();
    if (blob.size() != 5 + 20 * size_t(name.positionCount())) __builtin_trap();
    FeatureStreetName back;
    back.positionsFromBlob(blob.data(), int(blob.size()));
    if (back.positionCount() != name.positionCount()) __builtin_trap();
}

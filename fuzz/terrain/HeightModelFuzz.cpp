// The height model: its descriptor and a part file (fuzz::splitTwo), read
// as the views and the height profile ask for heights. The part is written
// under the names of part (0, 0) for every part kind; the model's other
// parts are the demo terrain's.
#include "fuzz/support/Fuzz.h"
#include "fuzz/terrain/SmallDemoTerrain.h"

#include "geometry/core/BBox2D.h"
#include "terrain/height/HeightModel.h"

#include <cmath>
#include <cstdio>

namespace {

const char* const kPartNames[] = {"hoehe.aaaaa.tiff", "hoehe.aaaaa.jpc", "hoehe.aaaaa.epf", "hoehe.aaaaa.dat"};

// The demo terrain in this process's scratch folder, written once; answers
// the height model's folder.
const std::string& demoHeightFolder() {
    static const std::string folder = [] {
        const std::string root = fuzz::scratchDir() + "/demo/";
        const DemoTerrainNames names = writeSmallDemoTerrain(root);
        return root + names.heightBase;
    }();
    return folder;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string folder = seeds.scratch("height-demo") + "/";
    const DemoTerrainNames names = writeSmallDemoTerrain(folder);
    const std::string base = folder + names.heightBase;
    const std::string descriptor = fuzz::readFile(base + names.heightMap);
    seeds.add("demo.bin", fuzz::joinTwo(descriptor, fuzz::readFile(base + kPartNames[0])));
    seeds.add("descriptor_only.bin", fuzz::joinTwo(descriptor, ""));
}

GLIDORA_FUZZ_TARGET(data, size) {
    const fuzz::TwoParts parts = fuzz::splitTwo(data, size);
    const std::string& folder = demoHeightFolder();
    const std::string descriptor = folder + "input.hmd";
    {
        FILE* f = std::fopen(descriptor.c_str(), "wb");
        if (!f) return;
        std::fwrite(parts.first.data(), 1, parts.first.size(), f);
        std::fclose(f);
    }
    for (const char* name : kPartNames) {
        FILE* f = std::fopen((folder + name).c_str(), "wb");
        if (!f) return;
        std::fwrite(parts.second.data(), 1, parts.second.size(), f);
        std::fclose(f);
    }
    HeightModel model(2);
    model.setBasePath(folder);
    if (!model.readDescriptor("input.hmd")) return;
    const BBox2D box = model.getBBox();
    for (double u : {0.0, 0.3, 0.5, 1.0}) {
        for (double v : {0.0, 0.7, 1.0}) {
            const P2D p(box.min.x + u * (box.max.x - box.min.x), box.min.y + v * (box.max.y - box.min.y));
            if (model.hasHeight(p) && !std::isfinite(model.getHeight(p))) __builtin_trap();  // heights are numbers
            float block[9];
            model.readBlock(p, 3, 3, block);
            (void)model.snapToSample(p);
            (void)model.snapToCellCentre(p);
        }
    }
}

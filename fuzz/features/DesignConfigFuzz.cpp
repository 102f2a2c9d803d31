// Features/designs.cfg: read into a design manager, then every street design
// asked for its widths as the street drawing does.
#include "fuzz/support/Fuzz.h"

#include <QString>

#include <string>

#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "fuzz/features/DemoTown.h"

namespace {

std::string streets(int from, int to) {
    std::string out;
    for (int t = from; t <= to; ++t)
        out += "STREET\n" + std::to_string(t) + "\nWIDTH\n12 " + std::to_string(t) +
               ".5\nBACKCOLOR\n1 0.5 0\nBORDERCOLOR\n0 0 0\nEND\n-\n";
    return out;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("complete.cfg", "# designs\nPOI\n101\nICONFILE\ncafe.png\nBACKCOLOR\n1 1 1\nEND\n-\n" + streets(1, 19));
    seeds.add("demotown.cfg", demotown::file("Features/designs.cfg"));
    seeds.add("type20.cfg", streets(1, 3) + "STREET\n20\nEND\n-\n");
    // An icon name cut by a NUL byte once named the icon folder's parent.
    seeds.add("nul-icon-name.cfg", std::string("POI\n1\nICONFILE\n..") + '\0' + "x.png\nEND\n-\n" + streets(1, 19));
}

GLIDORA_FUZZ_TARGET(data, size) {
    FeatureManager source(false);
    source.setDataFolder(QString::fromStdString(fuzz::scratchDir()));
    FeatureDesignManager designs(&source);
    designs.readDesignFile(QString::fromStdString(fuzz::writeInput("designs.cfg", data, size)));
    for (int type = 1; type <= 19; ++type) {
        StreetDesign* d = designs.streetDesign(type);
        if (!d) continue;
        for (int level = -1; level <= 31; ++level) {
            d->selectLevel(level);
            d->width(-1);
        }
    }
    // Icons stay in their folder, whatever name the file gives (a design
    // without icon has none).
    const std::string folder = fuzz::scratchDir() + "/Features/icons/";
    for (int subType = 0; subType < FeatureDesignManager::kSubTypeCount; subType += 97)
        if (const FeaturePOIDesign* p = designs.poiDesign(subType); p && !p->iconFile().empty())
            if (p->iconFile().compare(0, folder.size(), folder) != 0 ||
                p->iconFile().find('/', folder.size()) != std::string::npos)
                __builtin_trap();
}

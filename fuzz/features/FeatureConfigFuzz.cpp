// features.cfg: read as the builder reads its settings and as the start
// reads it, then a point mapped to its cell at the configured level and back
// to the cell's box.
#include "fuzz/support/Fuzz.h"

#include <QString>

#include <algorithm>
#include <cmath>

#include "features/FeatureManager.h"
#include "fuzz/features/DemoTown.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("town.cfg",
              "BBOX\n3494000 5394000 3516000 5416000\nMAXCACHED\n500\nDEFLEVEL\n6\nSTREETNAMELEVEL\n5\n"
              "POIMINLEVEL\n4\nCITYMAXLEVEL\n6\nCITYLEVELS\nBEGIN\n2\n2\n3\n4\n5\nEND\nPOI3D\n3000 30 40\n"
              "VIEWDIST3D\n5 1000\nVIEWDIST3D\n6 500\nDATABASEWITHZCOORDS\n1\nZSCALEFACTOR\n1.5\n");
    seeds.add("demotown.cfg", demotown::file("features/features.cfg"));
    seeds.add("builder.cfg",
              "BBOX\n0 0 4096 4096\nPOIS\n12 8\nHIGHWAYS\n19 12 4\nCITY\n4 7 2\nMAXCACHED\n40\n");
    seeds.add("blank_line.cfg", "DEFLEVEL\n9\n\nPOIMINLEVEL\n5\r\nCITYLEVELS\n1\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    const QString input = QString::fromStdString(fuzz::writeInput("features.cfg", data, size));
    {
        // The builder's settings are read from the same format.
        FeatureManager builder(false);
        builder.readBuilderConfig(input);
    }
    FeatureManager manager(false);
    if (!manager.readConfig(input)) return;
    const BBox2D root = manager.bbox();
    if (!(root.width() >= 0) || !(root.height() >= 0)) return;
    const int level = std::clamp(manager.defaultLevel(), 0, TreeID::kMaxLevel);
    const double x = root.min.x + root.width() / 3, y = root.min.y + root.height() / 3;
    const TreeID id = manager.treeIdAt(x, y, level);
    if (!id.isValid()) return;
    if (id.level() != level) __builtin_trap();
    // The cell of a point holds the point.
    const BBox2D cell = manager.cellBox(id);
    const double slack = 1e-6 + 1e-9 * std::max({std::fabs(x), std::fabs(y), root.width(), root.height()});
    if (x < cell.min.x - slack || x > cell.max.x + slack || y < cell.min.y - slack || y > cell.max.y + slack)
        __builtin_trap();
    manager.cityLevel(level);
}

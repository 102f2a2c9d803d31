// Line files: read into the object manager as an import does (a failed
// import adds nothing, not even its text points), then every object read
// written back (see ImportSample.h).
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/PTHFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

// One line per file: the sample line (linked to the text point) written by
// the format itself, and a hand-written file.
GLIDORA_FUZZ_SEEDS(seeds) {
    fillImportSample();
    const std::string path = seeds.scratch("sample.pth");
    PTHFormat format;
    format.writePath(
        QString::fromStdString(path),
        dynamic_cast<Path*>(GeoObjectManager::instance()->findObjectByName(QStringLiteral("Runde"))));
    seeds.addFile("sample.pth", path);
    seeds.add("hand.pth",
              "# Path2D file format V1.0 - Lumicarta\nPathsize: 3\nselectedPoint: 7\n"
              "3500000 5400000\n119464102.36 \t 5540521.09\tA\n4471427.09\t5540481.25\tHof");
    GeoObjectManager::instance()->clear();
}

GLIDORA_FUZZ_TARGET(data, size) { fuzzFormat<PTHFormat>(data, size, "pth"); }

// Coordinate lists: read into the object manager as an import does, then
// the line written back (see ImportSample.h).
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/ASCIIFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

// One line per file: the sample line written in both modes by the format
// itself, and a hand-written file.
GLIDORA_FUZZ_SEEDS(seeds) {
    fillImportSample();
    auto* line = dynamic_cast<Path*>(GeoObjectManager::instance()->findObjectByName(QStringLiteral("Runde")));
    for (const auto& [name, mode] : {std::pair{"geo.txt", 1}, std::pair{"luref.txt", 3}}) {
        const std::string path = seeds.scratch(name);
        ASCIIFormat::writePath(QString::fromStdString(path), line, mode);
        seeds.addFile(name, path);
    }
    seeds.add("hand.txt", "# Kommentar\n  ; x\n48.1; 11.5\n75000.5;80000.25\n*\t1\n");
    GeoObjectManager::instance()->clear();
}

GLIDORA_FUZZ_TARGET(data, size) { fuzzFormat<ASCIIFormat>(data, size, "txt"); }

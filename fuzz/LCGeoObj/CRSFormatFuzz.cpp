// CRS files: read into the object manager as an import does, then every
// object read written back with the same format and the list emptied.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/CRSFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    fillImportSample();
    const std::string path = seeds.scratch("sample.crs");
    CRSFormat format;
    format.exportAll(QString::fromStdString(path));
    seeds.addFile("sample.crs", path);
    seeds.add("hand.crs",
              "<course><name><![CDATA[a]]></name><Trackpoint><Time>2010-05-01T10:00:00Z</"
              "Time><Position><LatitudeDegrees>1</LatitudeDegrees><LongitudeDegrees>2</LongitudeDegrees></"
              "Position></Trackpoint>");
    GeoObjectManager::instance()->clear();
}

GLIDORA_FUZZ_TARGET(data, size) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    const std::string path = fuzz::writeInput("input.crs", data, size);
    CRSFormat reader;
    const bool ok = reader.import(QString::fromStdString(path));
    // A failed import adds nothing.
    if (!ok && gom->count() != 0) __builtin_trap();
    if (ok) {
        gom->setAllSelected(true);
        CRSFormat writer;
        writer.exportAll(QString::fromStdString(fuzz::scratchDir() + "/output.crs"));
    }
    gom->clear();
}

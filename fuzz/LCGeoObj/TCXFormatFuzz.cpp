// TCX files: read into the object manager as an import does, then every
// object read written back with the same format and the list emptied.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/TCXFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    fillImportSample();
    const std::string path = seeds.scratch("sample.tcx");
    TCXFormat format;
    format.exportAll(QString::fromStdString(path));
    seeds.addFile("sample.tcx", path);
    seeds.add("hand.tcx",
              "<TrainingCenterDatabase "
              "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/"
              "v2\"><Activities><MultiSportSession><Id>7</Id><FirstSport><Activity Sport=\"Running\"><Lap "
              "StartTime=\"S\"><Track><Trackpoint><Position><LatitudeDegrees>1</"
              "LatitudeDegrees><LongitudeDegrees>1</LongitudeDegrees></Position></Trackpoint></Track></Lap></"
              "Activity></FirstSport><NextSport><Transition "
              "StartTime=\"T\"/></NextSport></MultiSportSession></Activities></TrainingCenterDatabase>");
    GeoObjectManager::instance()->clear();
}

GLIDORA_FUZZ_TARGET(data, size) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    const std::string path = fuzz::writeInput("input.tcx", data, size);
    TCXFormat reader;
    const bool ok = reader.import(QString::fromStdString(path));
    // A failed import adds nothing.
    if (!ok && gom->count() != 0) __builtin_trap();
    if (ok) {
        gom->setAllSelected(true);
        TCXFormat writer;
        writer.exportAll(QString::fromStdString(fuzz::scratchDir() + "/output.tcx"));
    }
    gom->clear();
}

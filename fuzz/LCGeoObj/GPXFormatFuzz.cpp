// GPX files: read into the object manager as an import does, then every
// object read written back with the same format and the list emptied.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/GPXFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    fillImportSample();
    const std::string path = seeds.scratch("sample.gpx");
    GPXFormat format;
    format.exportAll(QString::fromStdString(path));
    seeds.addFile("sample.gpx", path);
    seeds.add("hand.gpx",
              "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
              "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\"><wpt lat=\"1\" "
              "lon=\"2\"><name>a</name><extensions><Photo>p.jpg</Photo></extensions></wpt><rte><rtept "
              "lat=\"1\" lon=\"1\"/></rte><trk><trkseg><trkpt lat=\"1\" "
              "lon=\"1\"><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>0x78</gpxtpx:hr></"
              "gpxtpx:TrackPointExtension></extensions></trkpt></trkseg></trk></gpx>");
    GeoObjectManager::instance()->clear();
}

GLIDORA_FUZZ_TARGET(data, size) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    const std::string path = fuzz::writeInput("input.gpx", data, size);
    GPXFormat reader;
    const bool ok = reader.import(QString::fromStdString(path));
    // A failed import adds nothing.
    if (!ok && gom->count() != 0) __builtin_trap();
    if (ok) {
        gom->setAllSelected(true);
        GPXFormat writer;
        writer.exportAll(QString::fromStdString(fuzz::scratchDir() + "/output.gpx"));
    }
    gom->clear();
}

// GPX files: read into the object manager as an import does, then every
// object read written back with the same format (see ImportSample.h).
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/GPXFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    seedFormat<GPXFormat>(
        seeds, "gpx",
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\"><wpt lat=\"1\" "
        "lon=\"2\"><name>a</name><extensions><Photo>p.jpg</Photo></extensions></wpt><rte><rtept "
        "lat=\"1\" lon=\"1\"/></rte><trk><trkseg><trkpt lat=\"1\" "
        "lon=\"1\"><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>0x78</gpxtpx:hr></"
        "gpxtpx:TrackPointExtension></extensions></trkpt></trkseg></trk></gpx>");
}

GLIDORA_FUZZ_TARGET(data, size) { fuzzFormat<GPXFormat>(data, size, "gpx"); }

// CRS files: read into the object manager as an import does, then every
// object read written back with the same format (see ImportSample.h).
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/CRSFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    seedFormat<CRSFormat>(
        seeds, "crs",
        "<course><name><![CDATA[a]]></name><Trackpoint><Time>2010-05-01T10:00:00Z</"
        "Time><Position><LatitudeDegrees>1</LatitudeDegrees><LongitudeDegrees>2</LongitudeDegrees></"
        "Position></Trackpoint>");
}

GLIDORA_FUZZ_TARGET(data, size) { fuzzFormat<CRSFormat>(data, size, "crs"); }

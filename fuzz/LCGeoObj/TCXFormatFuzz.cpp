// TCX files: read into the object manager as an import does, then every
// object read written back with the same format (see ImportSample.h).
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/TCXFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    seedFormat<TCXFormat>(
        seeds, "tcx",
        "<TrainingCenterDatabase "
        "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/"
        "v2\"><Activities><MultiSportSession><Id>7</Id><FirstSport><Activity Sport=\"Running\"><Lap "
        "StartTime=\"S\"><Track><Trackpoint><Position><LatitudeDegrees>1</"
        "LatitudeDegrees><LongitudeDegrees>1</LongitudeDegrees></Position></Trackpoint></Track></Lap></"
        "Activity></FirstSport><NextSport><Transition "
        "StartTime=\"T\"/></NextSport></MultiSportSession></Activities></TrainingCenterDatabase>");
}

GLIDORA_FUZZ_TARGET(data, size) { fuzzFormat<TCXFormat>(data, size, "tcx"); }

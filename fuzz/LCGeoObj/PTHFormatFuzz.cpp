// Line files: read into the object manager as an import does (a failed
// import adds nothing, not even its text points), then every object read
// written back (see ImportSample.h).
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/PTHFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    seedFormat<PTHFormat>(seeds, "pth",
                          "# Path2D file format V1.0 - Lumicarta\nPathsize: 3\nselectedPoint: 7\n"
                          "3500000 5400000\n119464102.36 \t 5540521.09\tA\n4471427.09\t5540481.25\tHof");
}

GLIDORA_FUZZ_TARGET(data, size) { fuzzFormat<PTHFormat>(data, size, "pth"); }

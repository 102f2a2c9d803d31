// Coordinate lists: read into the object manager as an import does, then
// the line written back (see ImportSample.h).
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/ASCIIFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    seedFormat<ASCIIFormat>(seeds, "txt", "# Kommentar\n  ; x\n48.1; 11.5\n75000.5;80000.25\n*\t1\n");
}

GLIDORA_FUZZ_TARGET(data, size) { fuzzFormat<ASCIIFormat>(data, size, "txt"); }

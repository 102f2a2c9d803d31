// Overlay text files: read into the object manager as an import does (a
// refused file must add nothing), then every object read written back as an
// overlay (see ImportSample.h).
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/OVLFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    seedFormat<OVLFormat>(seeds, "ovl",
                          "[Symbol 1]\r\ntyp=3\r\nCol=3+\r\nXKoord0=9.0\r\nYKoord0=48.0\r\nxkoord1=9.5\r\n"
                          "YKoord1=48.25\r\n[Symbol 2]\r\nTyp=1\r\nPath=C:\\a.bmp\r\nXKoord=1\r\nYKoord=2\r\n"
                          "[Symbol 3]\r\nTyp=2\r\nText=x=y\r\nCol=9\r\n[Overlay]\r\nSymbols=3\r\n");
}

GLIDORA_FUZZ_TARGET(data, size) { fuzzFormat<OVLFormat>(data, size, "ovl"); }

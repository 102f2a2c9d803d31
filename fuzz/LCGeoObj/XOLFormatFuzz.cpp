// Swiss overlay files: read into the object manager as an import does (a
// refused file must add nothing; see ImportSample.h). The format has no
// writer, so the seeds are written here.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/XOLFormat.h"
#include "fuzz/LCGeoObj/ImportSample.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add(
        "shapes.xol",
        "<?xml version=\"1.0\"?><overlays><overlay><shapes>"
        "<shape type=\"waypoint\" icon=\"P\"><points><point x=\"600000\" y=\"200000\"/></points></shape>"
        "<shape type=\"polyline\" lineColor=\"#e60000\"><waypoints><shape type=\"waypoint\"><points>"
        "<point x=\"600000\" y=\"200000\"/></points></shape></waypoints></shape>"
        "<shape type=\"polygon\"><points><point x=\"600000\" y=\"200000\"/><point x=\"683000\" "
        "y=\"247000\"/></points></shape>"
        "<shape type=\"text\" fillColor=\"FFFF00\" transparentBG=\"1\"><points><point x=\"650000\" "
        "y=\"150000\"/></points><text>Hallo</text></shape>"
        "<shape type=\"rect\"><points><point x=\"1\" y=\"2\"/><point x=\"3\" y=\"4\"/></points></shape>"
        "<shape type=\"ellipse\"><points><point x=\"1e300\" y=\"-1e300\"/><point x=\"nan\" "
        "y=\"inf\"/></points></shape>"
        "<shape type=\"triangle\"><points><point/><point/><point/></points></shape>"
        "</shapes></overlay></overlays>");
}

GLIDORA_FUZZ_TARGET(data, size) { fuzzFormat<XOLFormat>(data, size, "xol"); }

// Placeholder of the KML/KMZ registration point (see FormatFacades.h): no
// KML format is built in yet, so the facades' KML rows report "not
// available". Deleted when the KML format defines createKmlFormat.
#include "LCGeoObj/ImportExport/FormatFacades.h"

BaseFormat* createKmlFormat() { return nullptr; }

#pragma once
// Installs the device layer's NMEA parser and Magellan files into the hooks
// of the exchange formats (LCGeoObj/ImportExport/GpsFormatHooks.h). The
// program calls it once at start-up; tests of the LOG reader and the Magellan
// commands call it in their set-up.

void installGpsFormatHooks();

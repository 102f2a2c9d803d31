/*
 * Holds the one process-wide set of hooks, created empty on first use.
 */
#include "LCGeoObj/ImportExport/GpsFormatHooks.h"

NmeaSentenceParser::~NmeaSentenceParser() = default;
MagellanFileAccess::~MagellanFileAccess() = default;

GpsFormatHooks& GpsFormatHooks::current() {
    static GpsFormatHooks hooks;
    return hooks;
}

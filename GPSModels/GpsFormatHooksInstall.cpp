/*
 * Each createNmeaParser call makes a parser the caller owns, while magellanFile hands out the one
 * shared MagellanFile that nobody may delete.
 */
#include "GPSModels/GpsFormatHooksInstall.h"

#include "GPSModels/MagellanFile.h"
#include "GPSModels/NMEA.h"
#include "LCGeoObj/ImportExport/GpsFormatHooks.h"

void installGpsFormatHooks() {
    GpsFormatHooks& hooks = GpsFormatHooks::current();
    hooks.createNmeaParser = [] { return std::unique_ptr<NmeaSentenceParser>(new NMEA()); };
    hooks.magellanFile = [] { return static_cast<MagellanFileAccess*>(MagellanFile::instance()); };
}

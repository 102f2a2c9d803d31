// NMEA recordings: read into one line through the device layer's parser (the
// hook installed as the program does); the line must be the only object.
#include "fuzz/support/Fuzz.h"

#include "GPSModels/GpsFormatHooksInstall.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/LOGFormat.h"

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("fixes.log",
              "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
              "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
              "$GPGLL,4916.45,N,12311.12,W,225444,A\r\n"
              "$GNRMC,240000,V,9999.999,S,99999.999,W,1e308,,999999,,,A\r\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    static const bool installed = (installGpsFormatHooks(), true);
    (void)installed;
    GeoObjectManager* gom = GeoObjectManager::instance();
    LOGFormat log;
    const bool ok = log.import(QString::fromStdString(fuzz::writeInput("input.log", data, size)));
    if (!ok || gom->count() != 1) __builtin_trap();
    gom->clear();
}

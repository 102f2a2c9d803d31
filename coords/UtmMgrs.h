#pragma once
// Transverse Mercator, UTM and MGRS ("UTMRef") routines after the published
// public-domain GEOTRANS definitions. Angles are radians, grid values metres.
// Results are bit sets of error codes (0 = success). Each module keeps its
// parameters in module-level state that the UTM and MGRS routines overwrite on
// every call: not reentrant, used from the GUI thread only.

// Transverse Mercator error bit.
constexpr long TRANMERC_LON_WARNING = 0x200;

// UTM error bits.
constexpr long UTM_LAT_ERROR = 0x01;
constexpr long UTM_LON_ERROR = 0x02;
constexpr long UTM_EASTING_ERROR = 0x04;
constexpr long UTM_NORTHING_ERROR = 0x08;
constexpr long UTM_ZONE_ERROR = 0x10;
constexpr long UTM_HEMISPHERE_ERROR = 0x20;
constexpr long UTM_ZONE_OVERRIDE_ERROR = 0x40;
constexpr long UTM_A_ERROR = 0x80;
constexpr long UTM_INV_F_ERROR = 0x100;

// MGRS error bits.
constexpr long MGRS_STRING_ERROR = 0x04;
constexpr long MGRS_PRECISION_ERROR = 0x08;
constexpr long MGRS_A_ERROR = 0x10;
constexpr long MGRS_INV_F_ERROR = 0x20;
constexpr long MGRS_EASTING_ERROR = 0x40;
constexpr long MGRS_NORTHING_ERROR = 0x80;
constexpr long MGRS_ZONE_ERROR = 0x100;
constexpr long MGRS_HEMISPHERE_ERROR = 0x200;

// Transverse Mercator.
long setTransverseMercatorParameters(double a, double f, double originLatitude, double centralMeridian,
                                     double falseEasting, double falseNorthing, double scaleFactor);
void getTransverseMercatorParameters(double& a, double& f, double& originLatitude, double& centralMeridian,
                                     double& falseEasting, double& falseNorthing, double& scaleFactor);
long geodeticToTransverseMercator(double lat, double lon, double& easting, double& northing);
long transverseMercatorToGeodetic(double easting, double northing, double& lat, double& lon);

// UTM.
long setUTMParameters(double a, double f, long zoneOverride);
void getUTMParameters(double& a, double& f, long& zoneOverride);
long geodeticToUTM(double lat, double lon, long& zone, char& hemisphere, double& easting, double& northing);
long utmToGeodetic(long zone, char hemisphere, double easting, double northing, double& lat, double& lon);

// MGRS. A reference is held as three letter indices 0..25 of "A".."Z":
// latitude band, 100 km column, 100 km row.
long setMGRSParameters(double a, double f, const char* ellipsoidCode);
void getMGRSParameters(double& a, double& f, char* ellipsoidCode);  // code: room for 3 characters
// Writes `precision` (0..5) digits per coordinate; `mgrs` needs room for 16 characters.
long mgrsFromUTM(long zone, char hemisphere, double easting, double northing, long precision, char* mgrs);
long mgrsToUTM(const char* mgrs, long& zone, char& hemisphere, double& easting, double& northing);

// Steps of the two entry points, exposed for tests.
void mgrsGridValues(long zone, long& lowLetter, long& highLetter, double& rowFalseNorthing);
// Band letter index of a latitude (radians); beyond the poles (and NaN) the
// pole's letter.
long mgrsLatitudeBand(double lat);
// South and north limit (radians) of a band letter; false for a letter outside C..X.
bool mgrsLatitudeBandLimits(long letter, double& south, double& north);
void mgrsLettersFromUTM(long zone, double lat, double easting, double northing, long letters[3]);
long mgrsGridOffsets(const long letters[3], long low, long high, double rowFalseNorthing,
                     double scaledMinNorthing, double minNorthing, double& gridEasting, double& gridNorthing);
long mgrsUTMFromLetters(long zone, const long letters[3], long precision, char& hemisphere, double& easting,
                        double& northing);
double roundMGRS(double x);
void mgrsFormatString(long zone, const long letters[3], double easting, double northing, long precision,
                      char* mgrs);
long mgrsParseString(const char* text, long& zone, long letters[3], double& easting, double& northing,
                     long& precision);

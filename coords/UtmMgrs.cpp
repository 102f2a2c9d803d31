/*
 * Converts between geodetic latitude and longitude in radians, UTM coordinates in metres, and MGRS
 * strings. The work runs in three layers, each with its own file-level state: the MGRS routines
 * copy their ellipsoid into the UTM state, and the UTM routines reload the transverse Mercator
 * state before each projection. A conversion therefore changes what later calls see, and
 * concurrent calls would overwrite each other. An MGRS conversion also leaves its zone behind as
 * the UTM zone override, so call setUTMParameters before using geodeticToUTM directly afterwards.
 * Apart from the transverse Mercator longitude warning, failures are reported as error bits, with
 * 0 for success.
 */
#include "coords/UtmMgrs.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kWgsA = 6378137.0;
constexpr double kWgsF = 1.0 / 298.257223563;
// Half a degree below the bottom of band C (-80 degrees), so that band edge itself still converts.
constexpr double kMinUtmLat = -1.4049900478554351;  // -80.5 degrees
constexpr double kOneHundredK = 100000.0;
constexpr double kTwoMillion = 2000000.0;

constexpr long LETTER_C = 2;
constexpr long LETTER_H = 7;
constexpr long LETTER_I = 8;
constexpr long LETTER_J = 9;
constexpr long LETTER_N = 13;
constexpr long LETTER_O = 14;
constexpr long LETTER_V = 21;
constexpr long LETTER_X = 23;

// Transverse Mercator module state.
struct TranMerc {
    double a = kWgsA, f = kWgsF;
    // Derived from a and f, as are ap to ep below. These defaults match the WGS84 values above, so
    // the projection works before any setter call; changing a or f alone would leave them
    // inconsistent.
    double es = 0.00669437999014138, ebs = 0.0067394967565869;
    double ap = 6367449.1458008, bp = 16038.508696861, cp = 16.832613334334, dp = 0.021984404273757,
           ep = 3.1148371319283e-05;
    double originLat = 0, centralMeridian = 0, falseEasting = 0, falseNorthing = 0, scale = 1.0;
} tm;

struct UtmState {
    double a = kWgsA, f = kWgsF;
    // 0 means no override; 1 to 60 asks geodeticToUTM for that zone.
    long zoneOverride = 0;
} utm;

struct MgrsState {
    double a = kWgsA, f = kWgsF;
    // Two characters and a terminator. The code affects the row lettering in mgrsGridValues and
    // nothing in the projection.
    char code[3] = {'W', 'E', '\0'};
} mgrs;

// Meridian arc in metres from the equator to lat. At 90 degrees every sine term vanishes and ap *
// pi / 2 remains, about 10,001,966 m for WGS84.
double tmd(double lat) {
    return tm.ap * lat - tm.bp * std::sin(2.0 * lat) + tm.cp * std::sin(4.0 * lat) - tm.dp * std::sin(6.0 * lat) +
           tm.ep * std::sin(8.0 * lat);
}
// Radius of curvature in the prime vertical (east-west); it equals a at the equator.
double sphsn(double lat) {
    const double s = std::sin(lat);
    return tm.a / std::sqrt(1.0 - tm.es * s * s);
}
// Radius of curvature along the meridian. It is the derivative of the arc length by latitude,
// which is why the inverse uses it as the slope in its iteration.
double sphsr(double lat) {
    const double s = std::sin(lat);
    const double denom = std::sqrt(1.0 - tm.es * s * s);
    return tm.a * (1.0 - tm.es) / (denom * denom * denom);
}

}  // namespace

// ---------------------------------------------------------------------------
// Transverse Mercator

long setTransverseMercatorParameters(double a, double f, double originLatitude, double centralMeridian,
                                     double falseEasting, double falseNorthing, double scaleFactor) {
    tm.a = a;
    tm.f = f;
    tm.originLat = originLatitude;
    // Folds the 0 to 360 degree form that the UTM code passes in: zone 1 arrives as 183 degrees
    // and is stored as -177.
    if (centralMeridian > kPi) centralMeridian -= 2.0 * kPi;
    tm.centralMeridian = centralMeridian;
    tm.falseEasting = falseEasting;
    tm.falseNorthing = falseNorthing;
    tm.scale = scaleFactor;
    tm.es = 2.0 * f - f * f;
    // Second eccentricity squared, es / (1 - es); the series multiply it by cos squared of the
    // latitude to get eta.
    tm.ebs = 1.0 / (1.0 - tm.es) - 1.0;
    const double b = a * (1.0 - f);
    // The arc coefficients are power series in n = (a - b) / (a + b), cut after the fifth power.
    // They must be recomputed whenever a or f changes, because tmd reads them from the shared
    // state.
    const double n = (a - b) / (a + b);
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
    tm.ap = a * (1.0 - n + 5.0 / 4.0 * (n2 - n3) + 81.0 / 64.0 * (n4 - n5));
    tm.bp = 3.0 / 2.0 * a * (n - n2 + 7.0 / 8.0 * (n3 - n4) + 55.0 / 64.0 * n5);
    tm.cp = 15.0 / 16.0 * a * (n2 - n3 + 3.0 / 4.0 * (n4 - n5));
    tm.dp = 35.0 / 48.0 * a * (n3 - n4 + 11.0 / 16.0 * n5);
    tm.ep = 315.0 / 512.0 * a * (n4 - n5);
    return 0;
}

void getTransverseMercatorParameters(double& a, double& f, double& originLatitude, double& centralMeridian,
                                     double& falseEasting, double& falseNorthing, double& scaleFactor) {
    a = tm.a;
    f = tm.f;
    originLatitude = tm.originLat;
    centralMeridian = tm.centralMeridian;
    falseEasting = tm.falseEasting;
    falseNorthing = tm.falseNorthing;
    scaleFactor = tm.scale;
}

// Evaluates a power series in the longitude difference from the central meridian: even powers
// build the northing, odd powers the easting. It uses whatever parameters were set last.
long geodeticToTransverseMercator(double lat, double lon, double& easting, double& northing) {
    double dlam = lon - tm.centralMeridian;
    // Longitudes may come as 0 to 360 degrees while the central meridian is stored within 180.
    // With 358 and -3 the difference is 361, which becomes 1.
    if (dlam > kPi) dlam -= 2.0 * kPi;
    if (dlam < -kPi) dlam += 2.0 * kPi;
    // About 1.3 mm at the equator; below that the point counts as lying on the meridian and gets
    // exactly the false easting.
    if (std::fabs(dlam) < 2.e-10) dlam = 0.0;

    const double s = std::sin(lat), c = std::cos(lat);
    const double c2 = c * c, c3 = c2 * c, c5 = c3 * c2, c7 = c5 * c2;
    const double t = std::tan(lat), tan2 = t * t, tan4 = tan2 * tan2, tan6 = tan4 * tan2;
    const double eta = tm.ebs * c2, eta2 = eta * eta, eta3 = eta2 * eta, eta4 = eta3 * eta;
    const double sn = sphsn(lat);
    const double k = tm.scale;

    // Scaled arc between the origin latitude and the point, which is the whole northing on the
    // central meridian. The later terms add the curvature away from it.
    const double t1 = (tmd(lat) - tmd(tm.originLat)) * k;
    const double t2 = sn * s * c * k / 2.0;
    const double t3 = sn * s * c3 * k * (5.0 - tan2 + 9.0 * eta + 4.0 * eta2) / 24.0;
    const double t4 = sn * s * c5 * k *
                      (61.0 - 58.0 * tan2 + tan4 + 270.0 * eta - 330.0 * tan2 * eta + 445.0 * eta2 + 324.0 * eta3 -
                       680.0 * tan2 * eta2 + 88.0 * eta4 - 600.0 * tan2 * eta3 - 192.0 * tan2 * eta4) /
                      720.0;
    const double t5 = sn * s * c7 * k * (1385.0 - 3111.0 * tan2 + 543.0 * tan4 - tan6) / 40320.0;
    const double d2 = dlam * dlam, d4 = d2 * d2, d6 = d4 * d2, d8 = d4 * d4;
    northing = tm.falseNorthing + t1 + d2 * t2 + d4 * t3 + d6 * t4 + d8 * t5;

    const double t6 = sn * c * k;
    const double t7 = sn * c3 * k * (1.0 - tan2 + eta) / 6.0;
    const double t8 = sn * c5 * k *
                      (5.0 - 18.0 * tan2 + tan4 + 14.0 * eta - 58.0 * tan2 * eta + 13.0 * eta2 + 4.0 * eta3 -
                       64.0 * tan2 * eta2 - 24.0 * tan2 * eta3) /
                      120.0;
    const double t9 = sn * c7 * k * (61.0 - 479.0 * tan2 + 179.0 * tan4 - tan6) / 5040.0;
    easting = tm.falseEasting + dlam * t6 + dlam * d2 * t7 + dlam * d4 * t8 + dlam * d6 * t9;

    // More than 9 degrees from the meridian the truncated series loses accuracy. This is a
    // warning: easting and northing have already been written.
    return std::fabs(dlam) > 0.15707963267948966 ? TRANMERC_LON_WARNING : 0;
}

// Finds the footpoint latitude, whose meridian arc equals the given northing, then corrects it
// with a series in the easting offset.
long transverseMercatorToGeodetic(double easting, double northing, double& lat, double& lon) {
    const double k = tm.scale;
    // Undoes false northing and scale, giving the arc length from the equator that the footpoint
    // must have.
    const double tmdv = tmd(tm.originLat) + (northing - tm.falseNorthing) / k;
    double sr = sphsr(0.0);
    // First guess, using the equatorial radius of curvature for the whole arc.
    double ftphi = tmdv / sr;
    // Newton steps: the remaining arc error divided by the meridian radius is the latitude
    // correction. Five fixed rounds, with no convergence test.
    for (int i = 0; i < 5; ++i) {
        const double t10 = tmd(ftphi);
        sr = sphsr(ftphi);
        ftphi += (tmdv - t10) / sr;
    }
    // The radius must be taken again at the final footpoint, since the loop last computed it
    // before its final correction.
    sr = sphsr(ftphi);
    const double sn = sphsn(ftphi);
    const double c = std::cos(ftphi);
    const double t = std::tan(ftphi), tan2 = t * t, tan4 = tan2 * tan2, tan6 = tan4 * tan2;
    const double eta = tm.ebs * c * c, eta2 = eta * eta, eta3 = eta2 * eta, eta4 = eta3 * eta;
    double de = easting - tm.falseEasting;
    if (std::fabs(de) < 0.0001) de = 0.0;

    const double sn2 = sn * sn, sn3 = sn2 * sn, sn5 = sn3 * sn2, sn7 = sn5 * sn2;
    const double k2 = k * k, k3 = k2 * k, k4 = k2 * k2, k5 = k4 * k, k6 = k4 * k2, k7 = k6 * k, k8 = k4 * k4;
    const double t10 = t / (2.0 * sr * sn * k2);
    const double t11 = t * (5.0 + 3.0 * tan2 + eta - 4.0 * eta2 - 9.0 * tan2 * eta) / (24.0 * sr * sn3 * k4);
    const double t12 = t *
                       (61.0 + 90.0 * tan2 + 46.0 * eta + 45.0 * tan4 - 252.0 * tan2 * eta - 3.0 * eta2 +
                        100.0 * eta3 - 66.0 * tan2 * eta2 - 90.0 * tan4 * eta + 88.0 * eta4 + 225.0 * tan4 * eta2 +
                        84.0 * tan2 * eta3 - 192.0 * tan2 * eta4) /
                       (720.0 * sr * sn5 * k6);
    const double t13 = t * (1385.0 + 3633.0 * tan2 + 4095.0 * tan4 + 1575.0 * tan6) / (40320.0 * sr * sn7 * k8);
    const double de2 = de * de, de3 = de2 * de, de4 = de2 * de2, de5 = de4 * de, de6 = de4 * de2,
                 de7 = de6 * de, de8 = de4 * de4;
    // Even powers of the offset, so points mirrored about the central meridian get the same
    // latitude.
    lat = ftphi - de2 * t10 + de4 * t11 - de6 * t12 + de8 * t13;

    const double t14 = 1.0 / (sn * c * k);
    const double t15 = (1.0 + 2.0 * tan2 + eta) / (6.0 * sn3 * c * k3);
    const double t16 = (5.0 + 28.0 * tan2 + 24.0 * tan4 + 6.0 * eta + 8.0 * tan2 * eta) / (120.0 * sn5 * c * k5);
    const double t17 = (61.0 + 662.0 * tan2 + 1320.0 * tan4 + 720.0 * tan6) / (5040.0 * sn7 * c * k7);
    const double dlam = de * t14 - de3 * t15 + de5 * t16 - de7 * t17;
    lon = tm.centralMeridian + dlam;

    // A latitude past the pole is folded back onto the opposite meridian: 91 degrees becomes 89
    // with the longitude turned by 180.
    while (lat > kPi / 2.0) {
        lat = kPi - lat;
        lon += kPi;
        if (lon > kPi) lon -= 2.0 * kPi;
    }
    while (lat < -kPi / 2.0) {
        lat = -(lat + kPi);
        lon += kPi;
        if (lon > kPi) lon -= 2.0 * kPi;
    }
    // Results slightly past 180 degrees are left alone: 181 stays 181, while -181 becomes 179.
    // geodeticToUTM accepts either form.
    if (lon > 2.0 * kPi) lon -= 2.0 * kPi;
    if (lon < -kPi) lon += 2.0 * kPi;

    return std::fabs(dlam) > 0.15707963267948966 ? TRANMERC_LON_WARNING : 0;
}

// ---------------------------------------------------------------------------
// UTM

long setUTMParameters(double a, double f, long zoneOverride) {
    long error = 0;
    const double invF = 1.0 / f;
    if (a <= 0.0) error |= UTM_A_ERROR;
    // A sphere is refused too, as its flattening of 0 has an infinite inverse.
    if (invF < 250.0 || invF > 350.0) error |= UTM_INV_F_ERROR;
    if (zoneOverride < 0 || zoneOverride > 60) error |= UTM_ZONE_OVERRIDE_ERROR;
    if (error == 0) {
        utm.a = a;
        utm.f = f;
        utm.zoneOverride = zoneOverride;
    }
    return error;
}

void getUTMParameters(double& a, double& f, long& zoneOverride) {
    a = utm.a;
    f = utm.f;
    zoneOverride = utm.zoneOverride;
}

// Picks the zone, loads the projection for it and projects. Latitude, longitude and override
// errors return before any output is written; easting and northing errors are added after the
// outputs are filled.
long geodeticToUTM(double lat, double lon, long& zone, char& hemisphere, double& easting, double& northing) {
    long error = 0;
    if (!(lat >= kMinUtmLat && lat <= kPi / 2.0)) error |= UTM_LAT_ERROR;  // also NaN
    if (!(lon >= -kPi && lon <= 2.0 * kPi)) error |= UTM_LON_ERROR;
    if (error) return error;

    if (lon < 0.0) lon += 2.0 * kPi;
    // Truncated to whole degrees, so the zone exceptions below compare integers: latDeg > 55 means
    // 56 degrees and up.
    const long latDeg = static_cast<long>(lat * 180.0 / kPi);
    const long lonDeg = static_cast<long>(lon * 180.0 / kPi);
    long tempZone;
    // Six-degree zones, with zone 31 starting at Greenwich: 9 degrees gives 31 + 1.5, so 32; 186
    // degrees gives 31 - 29 = 2.
    if (lon < kPi) tempZone = static_cast<long>(31 + (lon * 180.0 / kPi) / 6.0);
    else tempZone = static_cast<long>((lon * 180.0 / kPi) / 6.0 - 29);
    // Catches a longitude just under 180 degrees whose quotient rounds up to a full 30.
    if (tempZone > 60) tempZone = 1;

    // South-west Norway: between 56 and 64 degrees north, zone 32 reaches west to 3 degrees. A
    // point at 60 N, 5 E would regularly be in zone 31 and goes to 32.
    if (latDeg > 55 && latDeg < 64 && lonDeg > -1 && lonDeg < 3) tempZone = 31;
    if (latDeg > 55 && latDeg < 64 && lonDeg > 2 && lonDeg < 12) tempZone = 32;
    // Svalbard rule: from 72 degrees north zones 32, 34 and 36 drop out between 0 and 42 degrees
    // east. At 10 E the regular zone 32 becomes 33.
    if (latDeg > 71 && lonDeg > -1 && lonDeg < 9) tempZone = 31;
    if (latDeg > 71 && lonDeg > 8 && lonDeg < 21) tempZone = 33;
    if (latDeg > 71 && lonDeg > 20 && lonDeg < 33) tempZone = 35;
    if (latDeg > 71 && lonDeg > 32 && lonDeg < 42) tempZone = 37;

    // An override may move the point by one zone at most, with 60 and 1 counting as neighbours.
    // For a computed zone 32, overrides 31 to 33 pass.
    if (utm.zoneOverride) {
        if (tempZone == 1 && utm.zoneOverride == 60) tempZone = utm.zoneOverride;
        else if (tempZone == 60 && utm.zoneOverride == 1) tempZone = utm.zoneOverride;
        else if (tempZone - 1 <= utm.zoneOverride && utm.zoneOverride <= tempZone + 1) tempZone = utm.zoneOverride;
        else return UTM_ZONE_OVERRIDE_ERROR;
    }

    // Central meridian in the 0 to 360 form: zone 31 gives 3 degrees, zone 30 gives 357.
    const double cm = (tempZone >= 31 ? (6 * tempZone - 183) : (6 * tempZone + 177)) * kDeg;
    double falseNorthing = 0.0;
    if (lat < 0.0) {
        // Keeps southern northings positive, counting up from the south towards 10,000,000 at the
        // equator.
        falseNorthing = 10000000.0;
        hemisphere = 'S';
    } else {
        hemisphere = 'N';
    }
    zone = tempZone;
    setTransverseMercatorParameters(utm.a, utm.f, 0.0, cm, 500000.0, falseNorthing, 0.9996);
    geodeticToTransverseMercator(lat, lon, easting, northing);  // its warning is dropped
    if (easting < 100000.0 || easting > 900000.0) error |= UTM_EASTING_ERROR;
    if (northing < 0.0 || northing > 10000000.0) error |= UTM_NORTHING_ERROR;
    return error;
}

// Uses the ellipsoid of the UTM state but not its zone override.
long utmToGeodetic(long zone, char hemisphere, double easting, double northing, double& lat, double& lon) {
    long error = 0;
    if (zone <= 0 || zone > 60) error |= UTM_ZONE_ERROR;
    if (hemisphere != 'S' && hemisphere != 'N') error |= UTM_HEMISPHERE_ERROR;
    if (easting < 100000.0 || easting > 900000.0) error |= UTM_EASTING_ERROR;
    if (northing < 0.0 || northing > 10000000.0) error |= UTM_NORTHING_ERROR;
    if (error) return error;

    const double cm = (zone <= 30 ? (6 * zone + 177) : (6 * zone - 183)) * kDeg + 5.e-8;
    const double falseNorthing = hemisphere == 'S' ? 10000000.0 : 0.0;
    setTransverseMercatorParameters(utm.a, utm.f, 0.0, cm, 500000.0, falseNorthing, 0.9996);
    const long tmError = transverseMercatorToGeodetic(easting, northing, lat, lon);
    // A point too far from the central meridian is a failure here, not a warning, and is reported
    // as a northing error. lat and lon have already been written by then.
    if (tmError != 0 || lat < kMinUtmLat || lat > kPi / 2.0) return UTM_NORTHING_ERROR;
    return 0;
}

// ---------------------------------------------------------------------------
// MGRS

long setMGRSParameters(double a, double f, const char* ellipsoidCode) {
    long error = 0;
    const double invF = 1.0 / f;
    if (a <= 0.0) error |= MGRS_A_ERROR;
    if (invF < 250.0 || invF > 350.0) error |= MGRS_INV_F_ERROR;
    if (error) return error;
    mgrs.a = a;
    mgrs.f = f;
    // A null or empty code clears both characters. The second character is read only when the
    // first exists, so the read never passes the terminator.
    mgrs.code[0] = ellipsoidCode && ellipsoidCode[0] ? ellipsoidCode[0] : '\0';
    mgrs.code[1] = ellipsoidCode && ellipsoidCode[0] ? ellipsoidCode[1] : '\0';
    mgrs.code[2] = '\0';
    return 0;
}

void getMGRSParameters(double& a, double& f, char* ellipsoidCode) {
    a = mgrs.a;
    f = mgrs.f;
    // Copies the terminator as well, so the caller's buffer needs three bytes; null skips the
    // copy.
    if (ellipsoidCode) std::memcpy(ellipsoidCode, mgrs.code, 3);
}

// Lettering repeats every six zones. Each set has eight column letters for the 100 km squares, and
// neighbouring zones use different letters; even sets also start their rows at another letter.
void mgrsGridValues(long zone, long& lowLetter, long& highLetter, double& rowFalseNorthing) {
    long set = zone % 6;
    if (set <= 0) set += 6;  // ((zone - 1) mod 6) + 1
    if (set == 1 || set == 4) {
        lowLetter = 0;   // A
        highLetter = 7;  // H
    } else if (set == 2 || set == 5) {
        lowLetter = 9;    // J
        highLetter = 17;  // R
    } else {
        lowLetter = 18;   // S
        highLetter = 25;  // Z
    }
    const bool secondPattern = std::strcmp(mgrs.code, "CC") == 0 || std::strcmp(mgrs.code, "CD") == 0 ||
                               std::strcmp(mgrs.code, "BR") == 0;
    // With the usual pattern, northing 0 gets row A in odd sets and row F in even ones.
    if (secondPattern) rowFalseNorthing = (set % 2 == 0) ? 500000.0 : 1000000.0;
    else rowFalseNorthing = (set % 2 == 0) ? 1500000.0 : 0.0;
}

long mgrsLatitudeBand(double lat) {
    // Latitudes beyond the poles count as the pole (NaN as the south pole),
    // so that every number gives a letter.
    if (!(lat >= -90.0 * kDeg)) lat = -90.0 * kDeg;
    if (lat > 90.0 * kDeg) lat = 90.0 * kDeg;
    long index = static_cast<long>((lat + 80.0 * kDeg) / (8.0 * kDeg) + 2 + 1e-8);
    if (index > LETTER_H) ++index;
    if (index > LETTER_N) ++index;
    // Band X is longer than the others and takes everything from 72 degrees up.
    if (index >= 24) index = LETTER_X;
    if (index == 12 && lat == 0.0) index = 13;
    return index;
}

bool mgrsLatitudeBandLimits(long letter, double& south, double& north) {
    if (letter < LETTER_C || letter > LETTER_X || letter == LETTER_I || letter == LETTER_O) return false;
    double southDeg = 8.0 * (letter + 1) - 104.0;
    if (letter > LETTER_H) southDeg -= 8.0;
    if (letter > LETTER_N) southDeg -= 8.0;
    south = southDeg * kDeg;
    north = (southDeg + (letter == LETTER_X ? 12.0 : 8.0)) * kDeg;
    return true;
}

// Expects coordinates already rounded to the output precision. The letters are band, column and
// row, in that order.
void mgrsLettersFromUTM(long zone, double lat, double easting, double northing, long letters[3]) {
    letters[0] = mgrsLatitudeBand(lat);
    long low, high;
    double rowFalseNorthing;
    mgrsGridValues(zone, low, high, rowFalseNorthing);
    setUTMParameters(mgrs.a, mgrs.f, zone);

    long n = static_cast<long>(northing + 0.5);
    // The equator seen from the south belongs to the last row below it, not to the start of a new
    // cycle.
    if (n == 10000000) n = 9999999;
    while (n >= 2000000) n -= 2000000;
    n -= static_cast<long>(rowFalseNorthing);
    if (n < 0) n += 2000000;
    long row = static_cast<long>((n + 0.1) / kOneHundredK);
    if (row > LETTER_H) ++row;
    if (row > LETTER_N) ++row;
    letters[2] = row;

    long e = static_cast<long>(easting);
    // Zone 31 ends at its central meridian in band V, so a point on that edge takes the column to
    // the west.
    if (zone == 31 && letters[0] == LETTER_V && static_cast<long>(easting + 0.5) == 500000) e = 499999;
    // Columns start at 100 km: easting 513,000 in zone 32 gives 9 + 5 - 1 = 13, the letter N.
    long column = low + static_cast<long>((e + 0.1) / kOneHundredK) - 1;
    if (low == LETTER_J && column > LETTER_N) ++column;
    letters[1] = column;
}

// Turns column and row letters into the square's south-west corner. The row fixes the northing
// only modulo 2,000 km; the lowest northing of the band selects the cycle.
long mgrsGridOffsets(const long letters[3], long low, long high, double rowFalseNorthing, double scaledMinNorthing,
                     double minNorthing, double& gridEasting, double& gridNorthing) {
    if (letters[1] < low || letters[1] > high || letters[2] > LETTER_V) return MGRS_STRING_ERROR;
    double gn = letters[2] * kOneHundredK + rowFalseNorthing;
    double ge = (letters[1] - low + 1) * kOneHundredK;
    if (low == LETTER_J && letters[1] > LETTER_O) ge -= kOneHundredK;
    if (letters[2] > LETTER_O) gn -= kOneHundredK;
    if (letters[2] > LETTER_I) gn -= kOneHundredK;
    gn = std::round(gn);
    if (gn >= kTwoMillion) gn -= kTwoMillion;
    gn -= scaledMinNorthing;
    if (gn < 0.0) gn += kTwoMillion;
    gridNorthing = std::round(gn + minNorthing);
    gridEasting = ge;
    return 0;
}

// On entry easting and northing hold the offsets inside the square; the corner is added to them.
long mgrsUTMFromLetters(long zone, const long letters[3], long precision, char& hemisphere, double& easting,
                        double& northing) {
    // These zones do not exist in band X, matching the Svalbard rule in geodeticToUTM.
    if (letters[0] == LETTER_X && (zone == 32 || zone == 34 || zone == 36)) return MGRS_STRING_ERROR;
    double south, north;
    if (!mgrsLatitudeBandLimits(letters[0], south, north)) return MGRS_STRING_ERROR;

    long low, high;
    double rowFalseNorthing;
    mgrsGridValues(zone, low, high, rowFalseNorthing);
    // The override holds the following projection in this zone even where the Norway rule would
    // move its central meridian to a neighbour, as for zone 31 in band V.
    if (setUTMParameters(mgrs.a, mgrs.f, zone) != 0) return MGRS_STRING_ERROR;
    long z;
    double e0, n0;
    // Projects the band's southern edge to get its lowest northing and, from the sign of the
    // latitude, the hemisphere. Easting and northing range bits are deliberately left out of the
    // mask.
    if (geodeticToUTM(south, (6 * zone - 183) * kDeg, z, hemisphere, e0, n0) &
        (UTM_LAT_ERROR | UTM_LON_ERROR | UTM_ZONE_OVERRIDE_ERROR))
        return MGRS_STRING_ERROR;
    // Rounded down to a full 100 km, so the square containing the band edge is not pushed into the
    // next cycle.
    const double minNorthing = std::floor(n0 / kOneHundredK) * kOneHundredK;
    double scaledMinNorthing = minNorthing;
    while (scaledMinNorthing >= kTwoMillion) scaledMinNorthing -= kTwoMillion;

    double ge, gn;
    if (mgrsGridOffsets(letters, low, high, rowFalseNorthing, scaledMinNorthing, minNorthing, ge, gn) != 0)
        return MGRS_STRING_ERROR;
    easting += ge;
    northing += gn;

    double lat, lon;
    if (utmToGeodetic(zone, hemisphere, easting, northing, lat, lon) != 0) return MGRS_STRING_ERROR;
    // A square can straddle a band edge, so its corner may lie outside the band. The allowance is
    // 1 degree at precision 0 and shrinks tenfold with each further digit.
    const double tolerance = kDeg / std::pow(10.0, static_cast<double>(precision));
    if (lat < south - tolerance || lat > north + tolerance) return MGRS_STRING_ERROR;
    return 0;
}

double roundMGRS(double x) {
    double intPart;
    const double fraction = std::modf(x, &intPart);
    long ival = static_cast<long>(intPart);
    if (fraction > 0.5 || (fraction == 0.5 && (ival % 2) != 0)) ++ival;
    return static_cast<double>(ival);
}

// Writes up to 15 characters plus the terminator, so out needs 16 bytes. A zone of 0 writes no
// zone digits.
void mgrsFormatString(long zone, const long letters[3], double easting, double northing, long precision,
                      char* out) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int pos = 0;
    if (zone) pos = std::snprintf(out, 3, "%2.2ld", zone);
    for (int j = 0; j < 3; ++j) out[pos++] = kAlphabet[letters[j]];
    out[pos] = '\0';
    const double divisor = std::pow(10.0, static_cast<double>(5 - precision));
    double e = std::fmod(easting, kOneHundredK);
    // Keeps the value within five digits.
    if (e >= 99999.5) e = 99999.0;
    double n = std::fmod(northing, kOneHundredK);
    if (n >= 99999.5) n = 99999.0;
    const int p = static_cast<int>(precision);
    // Width and precision are both p, which pads with leading zeros. At precision 0 the value is 0
    // and printf writes no characters, leaving just the zone and letters.
    pos += std::snprintf(out + pos, 6, "%*.*ld", p, p, static_cast<long>(e / divisor));
    std::snprintf(out + pos, 6, "%*.*ld", p, p, static_cast<long>(n / divisor));
}

// Accepts leading blanks, up to two zone digits, exactly three letters in either case, an even
// count of up to ten digits, then trailing blanks. Blanks between the parts are refused.
long mgrsParseString(const char* text, long& zone, long letters[3], double& easting, double& northing,
                     long& precision) {
    if (text == nullptr) return MGRS_STRING_ERROR;
    size_t i = 0;
    while (text[i] == ' ') ++i;
    const size_t zoneStart = i;
    while (std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    const size_t zoneDigits = i - zoneStart;
    if (zoneDigits > 2) return MGRS_STRING_ERROR;
    // A missing zone is passed on as 0; mgrsToUTM rejects it.
    zone = 0;
    if (zoneDigits > 0) {
        zone = text[zoneStart] - '0';
        if (zoneDigits == 2) zone = zone * 10 + (text[zoneStart + 1] - '0');
        if (zone < 1 || zone > 60) return MGRS_STRING_ERROR;
    }
    const size_t letterStart = i;
    while (std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    if (i - letterStart != 3) return MGRS_STRING_ERROR;
    for (int j = 0; j < 3; ++j) {
        const long letter = std::toupper(static_cast<unsigned char>(text[letterStart + j])) - 'A';
        if (letter == LETTER_I || letter == LETTER_O) return MGRS_STRING_ERROR;
        letters[j] = letter;
    }
    const size_t digitStart = i;
    while (std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    const size_t digits = i - digitStart;
    // Only blanks may follow the digits.
    for (size_t k = i; text[k] != '\0'; ++k)
        if (text[k] != ' ') return MGRS_STRING_ERROR;
    if (digits % 2 != 0 || digits > 10) return MGRS_STRING_ERROR;
    precision = static_cast<long>(digits / 2);
    easting = 0.0;
    northing = 0.0;
    if (precision > 0) {
        // Scales the digits to metres: 123456 has precision 3, so the offsets are 12,300 and
        // 45,600.
        const double multiplier = std::pow(10.0, static_cast<double>(5 - precision));
        long e = 0, n = 0;
        for (long k = 0; k < precision; ++k) e = e * 10 + (text[digitStart + k] - '0');
        for (long k = 0; k < precision; ++k) n = n * 10 + (text[digitStart + precision + k] - '0');
        easting = e * multiplier;
        northing = n * multiplier;
    }
    return 0;
}

// The latitude, and so the band letter, comes from the unrounded point; column, row and digits
// come from the rounded one.
long mgrsFromUTM(long zone, char hemisphere, double easting, double northing, long precision, char* out) {
    long error = 0;
    if (zone <= 0 || zone > 60) error |= MGRS_ZONE_ERROR;
    if (hemisphere != 'S' && hemisphere != 'N') error |= MGRS_HEMISPHERE_ERROR;
    if (!(easting >= 100000.0 && easting <= 900000.0)) error |= MGRS_EASTING_ERROR;  // also NaN
    if (!(northing >= 0.0 && northing <= 10000000.0)) error |= MGRS_NORTHING_ERROR;
    if (precision < 0 || precision > 5) error |= MGRS_PRECISION_ERROR;
    if (error) return error;

    setUTMParameters(mgrs.a, mgrs.f, 0);
    double lat, lon;
    if (utmToGeodetic(zone, hemisphere, easting, northing, lat, lon) & UTM_NORTHING_ERROR) return MGRS_NORTHING_ERROR;

    const double divisor = std::pow(10.0, static_cast<double>(5 - precision));
    // Rounding must precede the choice of letters so that a carry reaches the next square: 499,960
    // at precision 3 becomes 500,000 and moves one column east.
    easting = roundMGRS(easting / divisor) * divisor;
    northing = roundMGRS(northing / divisor) * divisor;

    long letters[3];
    mgrsLettersFromUTM(zone, lat, easting, northing, letters);
    if (zone == 31 && letters[0] == LETTER_V && easting > 500000.0) easting = 500000.0;
    if (northing > 10000000.0) northing = 10000000.0;
    mgrsFormatString(zone, letters, easting, northing, precision, out);
    return 0;
}

// Works on local copies, so the caller's variables stay untouched on failure.
long mgrsToUTM(const char* text, long& zone, char& hemisphere, double& easting, double& northing) {
    long letters[3];
    long precision;
    long z;
    double e, n;
    const long error = mgrsParseString(text, z, letters, e, n, precision);
    if (error) return error;
    if (z == 0) return MGRS_STRING_ERROR;
    char h;
    if (mgrsUTMFromLetters(z, letters, precision, h, e, n) != 0) return MGRS_STRING_ERROR;
    zone = z;
    hemisphere = h;
    easting = e;
    northing = n;
    return 0;
}

#include "coords/UtmMgrs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr double kDeg = M_PI / 180.0;

std::string toMgrs(long zone, char hemi, double e, double n, long precision, long* error = nullptr) {
    char text[32] = {0};
    const long err = mgrsFromUTM(zone, hemi, e, n, precision, text);
    if (error) *error = err;
    return text;
}

TEST(UtmMgrs, WorkedReferences) {
    EXPECT_EQ(toMgrs(32, 'N', 512345, 5412345, 5), "32UNV1234512345");
    EXPECT_EQ(toMgrs(32, 'N', 512345, 5412345, 0), "32UNV");
    long err = 0;
    toMgrs(32, 'N', 512345, 5412345, 6, &err);
    EXPECT_EQ(err, MGRS_PRECISION_ERROR);
    EXPECT_EQ(roundMGRS(2.5), 2.0);
    EXPECT_EQ(roundMGRS(3.5), 4.0);
    EXPECT_EQ(roundMGRS(3.4), 3.0);
    EXPECT_EQ(roundMGRS(3.6), 4.0);
}

TEST(UtmMgrs, InputChecksOfMgrsFromUtm) {
    struct Case { long zone; char hemi; double e, n; long precision; long error; };
    const Case cases[] = {
        {0, 'N', 500000, 5000000, 5, MGRS_ZONE_ERROR},
        {61, 'N', 500000, 5000000, 5, MGRS_ZONE_ERROR},
        {32, 'X', 500000, 5000000, 5, MGRS_HEMISPHERE_ERROR},
        {32, 'N', 99999, 5000000, 5, MGRS_EASTING_ERROR},
        {32, 'N', 500000, -1, 5, MGRS_NORTHING_ERROR},
        {32, 'N', 500000, 5000000, -1, MGRS_PRECISION_ERROR},
    };
    for (const Case& c : cases) {
        long err = 0;
        toMgrs(c.zone, c.hemi, c.e, c.n, c.precision, &err);
        EXPECT_EQ(err, c.error) << c.zone << c.hemi << c.e << " " << c.n;
    }
}

TEST(UtmMgrs, ParseAndBack) {
    long zone;
    char hemi;
    double e, n;
    ASSERT_EQ(mgrsToUTM("32UNV1234512345", zone, hemi, e, n), 0);
    EXPECT_EQ(zone, 32);
    EXPECT_EQ(hemi, 'N');
    EXPECT_DOUBLE_EQ(e, 512345.0);
    EXPECT_DOUBLE_EQ(n, 5412345.0);
    // No digits: the south-west corner of the square.
    ASSERT_EQ(mgrsToUTM("32UMV", zone, hemi, e, n), 0);
    EXPECT_DOUBLE_EQ(e, 400000.0);
    EXPECT_DOUBLE_EQ(n, 5400000.0);
    // Lower case letters and leading blanks are accepted.
    ASSERT_EQ(mgrsToUTM("  32unv123123", zone, hemi, e, n), 0);
    EXPECT_DOUBLE_EQ(e, 512300.0);
    EXPECT_DOUBLE_EQ(n, 5412300.0);
}

TEST(UtmMgrs, HostileTextsAreRejected) {
    const char* bad[] = {
        "UMV1234567890",     // no zone: a polar reference
        "32UMV12345678901",  // 11 digits
        "32UMV123",          // odd digit count
        "123UMV12",          // three zone digits
        "32UM12",            // two letters
        "32UMVX12",          // four letters
        "32UIV12",           // I is no MGRS letter
        "32UOV12",           // nor is O
        "61UMV12",           // zone out of range
        "00UMV12",
        "32XMV12",           // band X does not exist in zone 32
        "32AMV12",           // polar band letter
        "32UMV12 34",        // junk after the digits
        "32UAV12",           // column outside the set's letters
        "32UMW12",           // row above V
        "",
    };
    for (const char* text : bad) {
        long zone = -7;
        char hemi = '?';
        double e = -1, n = -1;
        EXPECT_EQ(mgrsToUTM(text, zone, hemi, e, n), MGRS_STRING_ERROR) << '"' << text << '"';
        EXPECT_EQ(zone, -7) << text;  // outputs untouched on failure
    }
    long zone;
    char hemi;
    double e, n;
    EXPECT_EQ(mgrsToUTM(nullptr, zone, hemi, e, n), MGRS_STRING_ERROR);
}

TEST(UtmMgrs, UtmZonesAndLimits) {
    struct Case { double lat, lon; long zone; char hemi; long error; };
    const Case cases[] = {
        {60.0, 5.0, 32, 'N', 0},    // Norway's widened zone
        {75.0, 10.0, 33, 'N', 0},   // Svalbard
        {50.0, 10.0, 32, 'N', 0},
        {-33.9, 18.4, 34, 'S', 0},
        {85.0, 10.0, 33, 'N', -1},  // still converts (the limit is 90, not 84)
    };
    // The MGRS routines leave their zone as override in the shared state.
    setUTMParameters(6378137.0, 1.0 / 298.257223563, 0);
    for (const Case& c : cases) {
        long zone = 0;
        char hemi = 0;
        double e, n;
        const long err = geodeticToUTM(c.lat * kDeg, c.lon * kDeg, zone, hemi, e, n);
        if (c.error >= 0) {
            EXPECT_EQ(err, c.error) << c.lat << " " << c.lon;
        }
        EXPECT_EQ(err & (UTM_LAT_ERROR | UTM_LON_ERROR), 0);
        EXPECT_EQ(zone, c.zone) << c.lat << " " << c.lon;
        EXPECT_EQ(hemi, c.hemi);
    }
    long zone;
    char hemi;
    double e, n;
    EXPECT_EQ(geodeticToUTM(-81.0 * kDeg, 10.0 * kDeg, zone, hemi, e, n), UTM_LAT_ERROR);
    EXPECT_EQ(geodeticToUTM(10.0 * kDeg, 361.0 * kDeg, zone, hemi, e, n), UTM_LON_ERROR);
    EXPECT_EQ(utmToGeodetic(0, 'N', 500000, 0, e, n), UTM_ZONE_ERROR);
    EXPECT_EQ(utmToGeodetic(32, 'Q', 500000, 0, e, n), UTM_HEMISPHERE_ERROR);
    EXPECT_EQ(setUTMParameters(6378137.0, 1.0 / 200.0, 0), UTM_INV_F_ERROR);
    EXPECT_EQ(setUTMParameters(-1.0, 1.0 / 298.0, 61), UTM_A_ERROR | UTM_ZONE_OVERRIDE_ERROR);
    // Overrides: a neighbour zone is taken, any other refused.
    ASSERT_EQ(setUTMParameters(6378137.0, 1.0 / 298.257223563, 31), 0);
    EXPECT_EQ(geodeticToUTM(50.0 * kDeg, 10.0 * kDeg, zone, hemi, e, n) & ~UTM_EASTING_ERROR, 0);
    EXPECT_EQ(zone, 31);
    ASSERT_EQ(setUTMParameters(6378137.0, 1.0 / 298.257223563, 30), 0);
    EXPECT_EQ(geodeticToUTM(50.0 * kDeg, 10.0 * kDeg, zone, hemi, e, n), UTM_ZONE_OVERRIDE_ERROR);
    setUTMParameters(6378137.0, 1.0 / 298.257223563, 0);
}

// References from GeographicLib (GeoConvert -m -p 0, which truncates where
// GEOTRANS rounds, so digits may differ by one metre).
TEST(UtmMgrs, AgreesWithGeographicLib) {
    struct Case { double lat, lon; const char* mgrs; };
    const Case cases[] = {
        {50, 10, "32UNA7166639109"},     {48.1, 11.6, "32UPU9356630684"},
        {-33.9, 18.4, "34HBH5958345888"}, {60, 5, "32VKM7697958157"},
        {75, 10, "33XUD5570629692"},      {-0.0001, 9, "32MNE0000099988"},
        {56.5, 3.5, "32VJH6162275290"},   {72.5, 20.9, "33XXA9773754424"},
        {-79.9, -70, "19CDM8042329407"},
    };
    for (const Case& c : cases) {
        setUTMParameters(6378137.0, 1.0 / 298.257223563, 0);
        long zone;
        char hemi;
        double e, n;
        ASSERT_EQ(geodeticToUTM(c.lat * kDeg, c.lon * kDeg, zone, hemi, e, n), 0) << c.mgrs;
        const std::string ours = toMgrs(zone, hemi, e, n, 5);
        ASSERT_EQ(ours.size(), 15u) << ours;
        const std::string ref = c.mgrs;
        EXPECT_EQ(ours.substr(0, 5), ref.substr(0, 5)) << ours << " vs " << ref;
        EXPECT_LE(std::abs(std::stol(ours.substr(5, 5)) - std::stol(ref.substr(5, 5))), 1) << ours;
        EXPECT_LE(std::abs(std::stol(ours.substr(10, 5)) - std::stol(ref.substr(10, 5))), 1) << ours;
        // And back: the square's reference gives the UTM position to 1 m.
        long zone2;
        char hemi2;
        double e2, n2;
        ASSERT_EQ(mgrsToUTM(ours.c_str(), zone2, hemi2, e2, n2), 0) << ours;
        EXPECT_EQ(zone2, zone);
        EXPECT_EQ(hemi2, hemi);
        EXPECT_NEAR(e2, e, 1.0);
        EXPECT_NEAR(n2, n, 1.0);
    }
}

TEST(UtmMgrs, TransverseMercatorRoundTripAndWarning) {
    setTransverseMercatorParameters(6378137.0, 1.0 / 298.257223563, 0.0, 9.0 * kDeg, 500000.0, 0.0, 0.9996);
    double e, n, lat, lon;
    EXPECT_EQ(geodeticToTransverseMercator(47.0 * kDeg, 11.0 * kDeg, e, n), 0);
    EXPECT_EQ(transverseMercatorToGeodetic(e, n, lat, lon), 0);
    EXPECT_NEAR(lat / kDeg, 47.0, 1e-9);
    EXPECT_NEAR(lon / kDeg, 11.0, 1e-9);
    EXPECT_EQ(geodeticToTransverseMercator(47.0 * kDeg, 19.5 * kDeg, e, n), TRANMERC_LON_WARNING);
    // A central meridian above pi is taken as its western equivalent.
    setTransverseMercatorParameters(6378137.0, 1.0 / 298.257223563, 0.0, 4.0, 0.0, 0.0, 1.0);
    double a, f, lat0, cm, fe, fn, k;
    getTransverseMercatorParameters(a, f, lat0, cm, fe, fn, k);
    EXPECT_NEAR(cm, 4.0 - 2.0 * M_PI, 1e-15);
}

}  // namespace

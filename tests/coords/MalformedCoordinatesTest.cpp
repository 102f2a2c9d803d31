// Coordinate texts and positions that name no place on earth: huge numbers,
// NaN, infinities, latitudes and longitudes out of range. The parser refuses
// them and the formatter prints its error text, without converting any of
// them to an int (the sanitizer build stops at such a conversion).

#include "coords/CoordManager.h"
#include "coords/UtmMgrs.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(MalformedCoordinates, TextsThatNameNoPositionAreRefused) {
    std::istringstream lines(test::readFile(test::dataPath("coords/malformed-coordinate-texts.txt")));
    CoordManager cm;
    std::string line;
    int cases = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string system, first, second;
        std::getline(fields, system, '|');
        std::getline(fields, first, '|');
        std::getline(fields, second, '|');
        ASSERT_GE(coordSystemFromString(QString::fromStdString(system)), 0) << line;
        cm.setDisplaySystem(coordSystemFromString(QString::fromStdString(system)), 0);
        double lon = 1.0, lat = 1.0;
        EXPECT_FALSE(
            cm.parseCoordinates(QString::fromStdString(first), QString::fromStdString(second), lon, lat))
            << line;
        EXPECT_EQ(lon, 0.0) << line;
        EXPECT_EQ(lat, 0.0) << line;
        bool ok = true;
        cm.textToPoint(QString::fromStdString(first), QString::fromStdString(second), &ok);
        EXPECT_FALSE(ok) << line;
        ++cases;
    }
    EXPECT_GE(cases, 10);

    // Plain UTM numbers whose zone no int holds.
    int centralMeridian = 0;
    double e = 0, n = 0;
    EXPECT_FALSE(cm.parseMGRS("1e300", "5412345", centralMeridian, e, n));
    EXPECT_FALSE(cm.parseMGRS("-1e300", "5412345", centralMeridian, e, n));
    // The edges of what is a position still read.
    cm.setDisplaySystem(csGEO, 2);
    double lon = 0, lat = 0;
    EXPECT_TRUE(cm.parseCoordinates("-180", "90", lon, lat));
    EXPECT_TRUE(cm.parseCoordinates("180", "-90", lon, lat));
}

TEST(MalformedCoordinates, PositionsOutsideTheEarthFormatAsError) {
    CoordManager cm;
    const double positions[][2] = {{1e300, 50.0}, {-1e300, 50.0}, {2.5e9, 50.0}, {kNaN, 50.0},  {kInf, 50.0},
                                   {9.0, 1e300},  {9.0, kNaN},    {9.0, -kInf},  {181.0, 50.0}, {9.0, 90.5}};
    for (const auto& p : positions) {
        for (int system : {csGK, csUTM, csLUREF, csCH1903, csBMN}) {
            for (int subformat : {0, 1}) {
                for (bool labels : {false, true}) {
                    QString first = "x", second = "x";
                    cm.formatCoordinatesAs(p[0], p[1], first, second, system, subformat, labels);
                    EXPECT_EQ(first, "Error") << p[0] << " " << p[1] << " system " << system;
                    EXPECT_EQ(second, "") << p[0] << " " << p[1] << " system " << system;
                }
            }
        }
    }
    // Positions at the edges still print.
    QString first, second;
    cm.formatCoordinatesAs(179.9, 84.0, first, second, csUTM, 0, true);
    EXPECT_TRUE(first.startsWith("60X ")) << first.toStdString();
    cm.formatCoordinatesAs(-180.0, -90.0, first, second, csGK, 0, false);
    EXPECT_NE(first, "Error");
}

TEST(MalformedCoordinates, LatitudeBandOfAnyNumberIsALetter) {
    const double deg = M_PI / 180.0;
    for (double lat : {kNaN, kInf, -kInf, 1e300, -1e300, 100.0 * deg, -100.0 * deg}) {
        const long band = mgrsLatitudeBand(lat);
        EXPECT_GE(band, 0) << lat;
        EXPECT_LE(band, 23) << lat;
    }
    EXPECT_EQ(mgrsLatitudeBand(100.0 * deg), mgrsLatitudeBand(90.0 * deg));
    EXPECT_EQ(mgrsLatitudeBand(-100.0 * deg), mgrsLatitudeBand(-90.0 * deg));
    // A NaN easting or northing is refused like any other out of range.
    char text[32] = {0};
    EXPECT_NE(mgrsFromUTM(32, 'N', kNaN, 5412345.0, 5, text), 0);
    EXPECT_NE(mgrsFromUTM(32, 'N', 512345.0, kNaN, 5, text), 0);
    long zone = 0;
    char hemisphere = 0;
    double easting = 0, northing = 0;
    EXPECT_NE(geodeticToUTM(kNaN, 0.1, zone, hemisphere, easting, northing), 0);
    EXPECT_NE(geodeticToUTM(0.8, kNaN, zone, hemisphere, easting, northing), 0);
}

// Grid values of any size go through the inverse chains without an int in
// between.
TEST(MalformedCoordinates, HugeGridValuesConvertWithoutUndefinedBehaviour) {
    CoordManager cm;
    for (double x : {1e300, -1e300, kNaN, 1e15}) {
        for (int system : {csGK, csUTM}) {
            cm.convertSystemToGeo(x, 5400000.0, system, kZoneUnset);
            cm.convertSystemToGeo(x, 5400000.0, system, 32);
            cm.convertGeoToSystem(x, 50.0, system, kZoneUnset);
        }
    }
    EXPECT_EQ(cm.convertGeoToSystem(1e300, 50.0, csGK, kZoneUnset), P2D(0.0, 0.0));
    EXPECT_EQ(cm.convertSystemToGeo(1e300, 5400000.0, csUTM, kZoneUnset), P2D(0.0, 0.0));
    EXPECT_EQ(cm.convertSystemToGeo(3500000.0, 5400000.0, csGK, 2000000000), P2D(0.0, 0.0));
}

}  // namespace

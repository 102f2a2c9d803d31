/*
 * Converts positions between geographic degrees, the supported grids, the 2D and 3D models and
 * display texts, and compares the results with known numbers or with a bare GeoConverter.
 * Geographic points sit in a P2D as longitude in x and latitude in y, and groundDistance turns
 * their differences into metres. Tests that change settings build their own CoordManager, because
 * system, zone, origin, extent and display system are state that steers later calls. In the text
 * tests the display system has to be set before parsing, since it decides how the two strings are
 * read.
 */
#include "coords/CoordManager.h"
#include "coords/GeoConverter.h"
#include "tests/support/GermanLocale.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

// Treats the small patch between both points as flat: degrees become metres on a sphere of 6371000
// m, and the longitude part shrinks with the cosine of the latitude of a. A latitude difference of
// 0.001 degrees gives about 111.2 m. This holds for points close together, which is how the tests
// use it.
double groundDistance(const P2D& a, const P2D& b) {
    const double dn = (b.y - a.y) * M_PI / 180.0 * 6371000.0;
    const double de = (b.x - a.x) * M_PI / 180.0 * 6371000.0 * std::cos(a.y * M_PI / 180.0);
    return std::hypot(dn, de);
}

// Numbers and names map both ways, but the two failure values differ: an unknown number gives the
// text "csNone", an unknown name gives -1. The number 8 is the first one past the valid range
// 0..7.
TEST(CoordManager, SystemNames) {
    EXPECT_EQ(coordSystemToString(csGK), "csGK");
    EXPECT_EQ(coordSystemToString(csMERCATORMETRIC), "csMERCATORMETRIC");
    EXPECT_EQ(coordSystemToString(8), "csNone");
    EXPECT_EQ(coordSystemToString(-1), "csNone");
    EXPECT_EQ(coordSystemFromString("csCH1903"), csCH1903);
    EXPECT_EQ(coordSystemFromString("csFoo"), -1);
}

// The defaults are read from a fresh local object and not from the singleton, whose fields other
// code in the same process could have changed.
TEST(CoordManager, ResetAndSingleton) {
    CoordManager* a = CoordManager::instance();
    EXPECT_EQ(a, CoordManager::instance());
    CoordManager cm;
    EXPECT_EQ(cm.system2D, csGK);
    EXPECT_EQ(cm.zone2D, kZoneUnset);
    EXPECT_EQ(cm.labelX(), "X: ");
    EXPECT_EQ(cm.labelY(), "Y: ");
}

// Grid -> geographic is the inverse of geographic -> grid, also where the
// datum's backward set is not the exact inverse of its forward set (about a
// centimetre apart): a round trip comes back within a millimetre.
TEST(CoordManager, EverySystemForwardAndBack) {
    CoordManager cm;
    // The tolerance is in metres on the ground. The csGEO row has 0.0, which EXPECT_LE accepts
    // only if the degrees come back without any change.
    struct Case { int system; int zone; P2D geo; double tolerance; };
    const Case cases[] = {
        {csGK, kZoneUnset, {9.4, 50.0}, 0.001},     {csGK, 4, {10.6, 50.0}, 0.001},
        {csUTM, kZoneUnset, {9.4, 50.0}, 0.001},   {csUTM, 33, {14.2, 52.0}, 0.001},
        {csLUREF, kZoneUnset, {6.1, 49.6}, 0.001},  {csCH1903, kZoneUnset, {8.5, 47.3}, 0.001},
        {csBMN, kZoneUnset, {13.0, 47.5}, 0.001},   {csBMN, 28, {10.5, 47.2}, 0.001},
        {csBMN, 34, {16.2, 48.2}, 0.001},           {csMERCATOR, kZoneUnset, {13.4, 52.5}, 0.001},
        {csMERCATORMETRIC, kZoneUnset, {-70.0, -33.0}, 0.001}, {csGEO, kZoneUnset, {7.0, 46.0}, 0.0},
    };
    for (const Case& c : cases) {
        // The loop shares one set of expectations, so the system name is attached to each failure
        // message.
        SCOPED_TRACE(coordSystemToString(c.system).toStdString());
        const P2D grid = cm.convertGeoToSystem(c.geo.x, c.geo.y, c.system, c.zone);
        // The backward call gets the same zone argument as the forward one. With kZoneUnset for
        // Gauss-Krueger it therefore has to find the zone in the millions of the easting that the
        // forward call wrote.
        const P2D back = cm.convertSystemToGeo(grid.x, grid.y, c.system, c.zone);
        EXPECT_LE(groundDistance(c.geo, back), c.tolerance);
    }
    // 8 and -1 lie just outside the two ends of the valid systems; such a call returns zero
    // coordinates.
    EXPECT_EQ(cm.convertGeoToSystem(9.0, 50.0, 8, 0).x, 0.0);
    EXPECT_EQ(cm.convertSystemToGeo(9.0, 50.0, -1, 0).y, 0.0);
}

TEST(CoordManager, ZonesFromValues) {
    CoordManager cm;
    // Unset zone taken from the Rechtswert millions: zone 3, meridian 9.
    const P2D a = cm.convertSystemToGeo(3512345, 5400000, csGK, kZoneUnset);
    // 3512345 is 12345 m east of the false easting 3500000. Near 48.7 degrees north a degree of
    // longitude measures about 73.4 km, which gives 9 + 0.17 degrees.
    EXPECT_NEAR(a.x, 9.17, 0.01);
    // Zone 4: 4 million removed whatever the Rechtswert carries.
    const P2D b = cm.convertSystemToGeo(3512345, 5400000, csGK, 4);
    GeoConverter gc;
    gc.setGKToWGS84();
    double lat, lon;
    // Zone 4 has the meridian 4 * 3 = 12. The easting is then 3512345 - 4500000 = -987655 m from
    // it, which explains the negative longitude expected below. Note that the converter returns
    // latitude before longitude.
    gc.gkToGeo(12, 3512345, 5400000, lat, lon);
    EXPECT_DOUBLE_EQ(b.x, lon);  // so far out of the zone the backward chain is not corrected
    EXPECT_LT(b.x, 0.0);  // far west of 12 degrees

    // The border between the 3 degree zones around meridians 9 and 12 is 10.5, so 9.4 goes to zone
    // 3 and 10.6 to zone 4. Cutting the easting down to whole millions shows the zone that was
    // chosen.
    const P2D z3 = cm.convertGeoToSystem(9.4, 50.0, csGK, kZoneUnset);
    const P2D z4 = cm.convertGeoToSystem(10.6, 50.0, csGK, kZoneUnset);
    EXPECT_EQ(static_cast<int>(z3.x / 1e6), 3);
    EXPECT_EQ(static_cast<int>(z4.x / 1e6), 4);
    const P2D u = cm.convertGeoToSystem(9.4, 50.0, csUTM, kZoneUnset);
    // UTM zone 32 spans 6 to 12 degrees, and its number also leads the easting as millions.
    EXPECT_EQ(static_cast<int>(u.x / 1e6), 32);
}

TEST(CoordManager, ModelsAndOrigins) {
    CoordManager cm;
    cm.system2D = csGK;
    cm.zone2D = 3;
    cm.origin2D = P2D(3500000, 5500000);
    // The last argument decides whether origin2D is subtracted. The same point is taken with and
    // without it, so the difference must be the origin itself.
    const P2D model = cm.convertGeoTo2D(9.2, 49.8, true);
    const P2D grid = cm.convertGeoTo2D(9.2, 49.8, false);
    EXPECT_NEAR(grid.x - model.x, 3500000, 1e-6);
    // The flag has to match the one used going forward; with false the reduced numbers would be
    // read as grid values.
    const P2D back = cm.convert2DToGeo(model.x, model.y, true);
    EXPECT_LT(groundDistance(P2D(9.2, 49.8), back), 0.001);
    // Points go to geographic and back on every save and load and every undo
    // step: a hundred round trips must not move them (they drifted 1.1 cm a
    // trip, 1.09 m after a hundred).
    P2D m = model;
    // Each pass starts from the result of the one before, so even a tiny one-sided error would add
    // up here, while a single round trip could hide it.
    for (int i = 0; i < 100; ++i) {
        const P2D g = cm.convert2DToGeo(m.x, m.y, true);
        m = cm.convertGeoTo2D(g.x, g.y, true);
    }
    EXPECT_LT(std::hypot(m.x - model.x, m.y - model.y), 1e-4);

    // origin2D still holds the millions set above, so applying it to degrees would show at once.
    cm.system2D = csGEO;
    EXPECT_DOUBLE_EQ(cm.convert2DToGeo(9.0, 50.0, true).x, 9.0);  // origin ignored
    EXPECT_DOUBLE_EQ(cm.convertGeoTo2D(9.0, 50.0, true).y, 50.0);

    cm.system3D = csMERCATOR;
    cm.origin3D = P2D(100, 100);
    GeoConverter gc;
    double y, x;
    // The expected value comes straight from the converter, whose outputs are ordered y, then x.
    // With an origin of 100 / 100 a subtraction could not go unnoticed.
    gc.geoToMercator(50.0, 9.0, y, x);
    EXPECT_DOUBLE_EQ(cm.convertGeoTo3D(9.0, 50.0).y, y);  // Mercator ignores origin3D
    cm.system3D = csGEO;
    // A geographic 3D model has no position: both directions return zero and do not pass the
    // degrees through, unlike the 2D model.
    EXPECT_DOUBLE_EQ(cm.convertGeoTo3D(9.0, 50.0).x, 0.0);
    EXPECT_DOUBLE_EQ(cm.convert3DToGeo(9.0, 50.0).x, 0.0);

    cm.system3D = csUTM;
    cm.zone3D = 32;
    // The origin carries the zone millions like the grid values do. The point at 9.5 degrees has
    // an easting near 32536600, so its model x is about 136600.
    cm.origin3D = P2D(32400000, 5400000);
    const P2D m3 = cm.convertGeoTo3D(9.5, 49.0);
    EXPECT_LT(groundDistance(P2D(9.5, 49.0), cm.convert3DToGeo(m3.x, m3.y)), 0.001);
    // The extent is given in full grid coordinates, not reduced by origin3D. Longitude 9.5 falls
    // between 32500000 and 32600000; 8.0 lies west of meridian 9 and so below the lower edge.
    cm.extent3D = BBox2D(P2D(32500000, 5400000), P2D(32600000, 5500000));
    EXPECT_TRUE(cm.isInside3DModel(9.5, 49.0));
    EXPECT_FALSE(cm.isInside3DModel(8.0, 49.0));

    // addOrigin works with the 2D origin, whereas subtractOrigin3D shifts only the plane position
    // and keeps the height.
    EXPECT_EQ(cm.addOrigin(P2D(1, 2)).x, 1 + cm.origin2D.x);
    P3D p(1, 2, 3);
    EXPECT_EQ(cm.subtractOrigin3D(p).z, 3);
}

// Both model positions and the inside test of one position are exactly the
// numbers of the chains run one by one: where both models share a system
// and zone, where two Gauss-Krueger zones share the datum shift (a 3D zone
// left unset is one), and where nothing is shared.
TEST(CoordManager, ModelsOfOnePositionAreTheChainsOneByOne) {
    // The grid position of the chain alone; false for a system without one.
    auto chain = [](int system, int zone, double lon, double lat, double& x, double& y) {
        // A new converter for each call keeps the datum set of one chain from reaching the next.
        // The set must be chosen before the projection runs.
        GeoConverter gc;
        if (system == csGK) {
            gc.setWGS84ToGK();
            // The projection wants the central meridian, not the zone: zone 3 becomes 9 degrees.
            // An unset zone goes in as the plain number behind kZoneUnset and is not derived from
            // the position.
            gc.geoToGK(3 * zone, lat, lon, x, y);
        } else if (system == csUTM) {
            gc.setWGS84Identity();
            // UTM zone 32 becomes 6 * 32 - 183 = 9 degrees.
            gc.geoToUTM(6 * zone - 183, lat, lon, x, y);
        } else if (system == csMERCATOR) {
            gc.geoToMercator(lat, lon, y, x);
        } else {
            // x and y are left as the caller set them, so callers start them at zero.
            return false;
        }
        return true;
    };
    struct Case {
        const char* what;
        int system2D, zone2D, system3D, zone3D;
    };
    const Case cases[] = {
        {"one system and zone", csGK, 3, csGK, 3},
        {"3D zone unset", csGK, 3, csGK, kZoneUnset},
        {"two zones", csGK, 3, csGK, 4},
        {"GK and UTM", csGK, 3, csUTM, 32},
        {"UTM in one zone", csUTM, 32, csUTM, 32},
        {"geographic 3D", csGK, 3, csGEO, 3},
        {"Mercator 3D", csGK, 3, csMERCATOR, 3},
    };
    // Longitude first, then latitude. The last point lies exactly on the border of zones 3 and 4,
    // where a zone picked from the position instead of the settings could differ.
    const P2D positions[] = {{9.2, 49.8}, {7.05, 50.12345678}, {10.5, 47.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoordManager cm;
        cm.system2D = c.system2D;
        cm.zone2D = c.zone2D;
        cm.system3D = c.system3D;
        cm.zone3D = c.zone3D;
        cm.origin2D = P2D(3400000.5, 5500000.25);
        cm.origin3D = P2D(3300000.0, 5400000.75);
        for (const P2D& g : positions) {
            double x2 = 0, y2 = 0, x3 = 0, y3 = 0;
            // Each row has a grid system for its 2D model, so a failure here means the table
            // itself is wrong and the remaining checks would compare nothing useful.
            ASSERT_TRUE(chain(c.system2D, c.zone2D, g.x, g.y, x2, y2));
            const bool gridded = chain(c.system3D, c.zone3D, g.x, g.y, x3, y3);
            // The extent around the 3D grid position, or far from it.
            for (const bool around : {true, false}) {
                // For a grid system the box is 20 m wide around the true position; otherwise it
                // sits at 1e9, far from anything. Mercator and geographic models get the far box
                // in both passes, as they are expected to be never inside.
                const P2D centre = around && gridded && c.system3D != csMERCATOR ? P2D(x3, y3) : P2D(1e9, 1e9);
                cm.extent3D = BBox2D(P2D(centre.x - 10, centre.y - 10), P2D(centre.x + 10, centre.y + 10));
                P2D p2, p3;
                // Starts as the opposite of what a grid system should report, so a call that
                // forgot to write the flag would fail.
                bool inside = !around;
                cm.convertGeoToModels(g.x, g.y, p2, p3, inside);
                // Plain equality is intended: the shared path must do the same arithmetic in the
                // same order as the single chain, with the origin subtracted at the end. A
                // tolerance would hide a reordered calculation.
                EXPECT_EQ(p2.x, x2 - cm.origin2D.x);
                EXPECT_EQ(p2.y, y2 - cm.origin2D.y);
                const bool shifted = c.system3D != csMERCATOR;
                // Three results are possible: grid position minus origin3D, the unshifted position
                // for Mercator, and zero for a system without a grid.
                EXPECT_EQ(p3.x, gridded ? x3 - (shifted ? cm.origin3D.x : 0.0) : 0.0);
                EXPECT_EQ(p3.y, gridded ? y3 - (shifted ? cm.origin3D.y : 0.0) : 0.0);
                EXPECT_EQ(inside, around && gridded && shifted);
                EXPECT_EQ(inside, cm.isInside3DModel(g.x, g.y));
                // Preset to the wrong answer for the same reason as above; this overload must give
                // both the position and the inside flag.
                bool alone = !inside;
                const P2D p3Alone = cm.convertGeoTo3D(g.x, g.y, alone);
                EXPECT_EQ(alone, inside);
                EXPECT_EQ(p3Alone.x, p3.x);
                EXPECT_EQ(p3Alone.y, p3.y);
            }
        }
    }
    // A 3D zone beyond the limits has no grid position: the 3D position is
    // the origin's negative (it was an uninitialised value), the 2D one stays.
    CoordManager cm;
    cm.system2D = cm.system3D = csGK;
    cm.zone2D = 3;
    cm.zone3D = 2000000;
    cm.origin3D = P2D(5.0, 7.0);
    P2D p2, p3;
    bool inside = true;
    cm.convertGeoToModels(9.2, 49.8, p2, p3, inside);
    EXPECT_EQ(p2.x, cm.convertGeoTo2D(9.2, 49.8, true).x);
    // The missing grid position counts as zero, so the results are 0 - 5 and 0 - 7.
    EXPECT_EQ(p3.x, -5.0);
    EXPECT_EQ(p3.y, -7.0);
    // Only agreement between the two calls is asked for, not a particular answer.
    EXPECT_EQ(inside, cm.isInside3DModel(9.2, 49.8));
}

TEST(CoordManager, ConvertBetweenSystems) {
    CoordManager cm;
    const P2D gk = cm.convertGeoToSystem(9.4, 50.0, csGK, 3);
    double x2 = -1, y2 = -1;
    // The converted point is compared with the direct conversion of the same geographic position,
    // so an error in the Gauss-Krueger backward step cannot cancel out.
    ASSERT_TRUE(cm.convert(gk.x, gk.y, csGK, 3, x2, y2, csUTM, 32));
    const P2D utm = cm.convertGeoToSystem(9.4, 50.0, csUTM, 32);
    EXPECT_NEAR(x2, utm.x, 0.05);
    EXPECT_NEAR(y2, utm.y, 0.05);
    // LuRef and BMN take part in both directions.
    ASSERT_TRUE(cm.convert(utm.x, utm.y, csUTM, 32, x2, y2, csBMN, 28));
    // The point at 9.4 degrees is read back with strip 28, the one it was written with. BMN
    // eastings have to be interpreted with the right strip.
    const P2D back = cm.convertSystemToGeo(x2, y2, csBMN, 28);
    EXPECT_LT(groundDistance(P2D(9.4, 50.0), back), 0.05);
    const P2D lu = cm.convertGeoToSystem(6.1, 49.6, csLUREF, 0);
    ASSERT_TRUE(cm.convert(lu.x, lu.y, csLUREF, 0, x2, y2, csGEO, 0));
    EXPECT_NEAR(x2, 6.1, 1e-6);
    // Something that is no coordinate system: false, outputs untouched.
    x2 = y2 = -7;
    // One call has an unknown source and the other an unknown target. The value -7 is no plausible
    // result, so it shows whether an output was touched.
    EXPECT_FALSE(cm.convert(1, 2, 9, 0, x2, y2, csGK, 3));
    EXPECT_FALSE(cm.convert(1, 2, csGK, 3, x2, y2, 42, 0));
    EXPECT_EQ(x2, -7);
    cm.system2D = csGK;
    cm.system3D = 17;
    // With an unknown 3D system the x of the 2D position comes back unchanged.
    EXPECT_EQ(cm.convert2DTo3D(5, 6).x, 5);
}

// Counts its refreshes, so the tests can see which registered widgets were told about a change of
// display system.
class CountingWidget : public IWinCoordWidget {
public:
    int updates = 0;
    void updateView() override { ++updates; }
};

TEST(CoordManager, DisplaySystemLabelsAndWidgets) {
    CoordManager cm;
    CountingWidget a, b;
    // The manager is given addresses of local objects. They are destroyed before cm, which was
    // declared first, so both are unregistered by the end of the test.
    cm.registerWidget(&a);
    cm.registerWidget(&b);
    cm.setDisplaySystem(csGEO, 2);
    // The labels are compared as UTF-8 bytes, so the result does not depend on the encoding the
    // compiler assumes for the source. Trailing blanks are part of the label.
    EXPECT_EQ(cm.labelX(), QString::fromUtf8("L\xC3\xA4nge:  "));
    EXPECT_EQ(cm.labelY(), "Breite: ");
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(cm.subformatOf(csGEO), 2);
    cm.unregisterWidget(&a);
    cm.setDisplaySystem(csCH1903, 0);
    EXPECT_EQ(a.updates, 1);
    // b was told about both changes, a only about the one before it was removed.
    EXPECT_EQ(b.updates, 2);
    // The Swiss grid calls the easting y and the northing x, so the letters are swapped against
    // the other grids.
    EXPECT_EQ(cm.labelX(), "y: ");
    EXPECT_EQ(cm.labelY(), "x:   ");
    cm.unregisterWidget(&a);  // not registered any more: nothing changes
    EXPECT_EQ(cm.widgetCount(), 1u);
    // A stored value from a settings file outside 0..7 falls back to csGK.
    cm.setDisplaySystem(250, 3);
    EXPECT_EQ(cm.displaySystem, csGK);
    EXPECT_EQ(cm.labelY(), "Hoch:   ");
    cm.setDisplaySystem(-5, 0);
    EXPECT_EQ(cm.displaySystem, csGK);
    cm.unregisterWidget(&b);
}

TEST(CoordManager, SystemInfo) {
    CoordManager cm;
    const CoordSystemInfo geo = cm.systemInfo(csGEO);
    ASSERT_EQ(geo.gridIntervals.size(), 34u);
    // The finest grid step is 1 / (12960000 * 360) degrees and the coarsest 20 degrees; front and
    // back also pin the ascending ends of the list.
    EXPECT_DOUBLE_EQ(geo.gridIntervals.front(), 1.0 / (std::pow(60.0, 4) * 360.0));
    EXPECT_DOUBLE_EQ(geo.gridIntervals.back(), 20.0);
    EXPECT_EQ(geo.subformatNames.size(), 3u);
    // A number can be within 0..7 and still have no name, so users of the info must cope with an
    // empty one.
    EXPECT_TRUE(cm.systemInfo(7).name.isEmpty());
    const CoordSystemInfo gk = cm.systemInfo(csGK);
    EXPECT_EQ(gk.zones.size(), 39u);
    EXPECT_EQ(gk.gridIntervals.size(), 18u);
    // List positions are not zone numbers: entry 2 is zone 3 here, with meridian 3 * 3 = 9, and in
    // the UTM list entry 12 is zone 32.
    EXPECT_DOUBLE_EQ(gk.zones[2].centralMeridian, 9.0);
    const CoordSystemInfo utm = cm.systemInfo(csUTM);
    EXPECT_EQ(utm.zones.size(), 31u);
    EXPECT_DOUBLE_EQ(utm.zones[12].centralMeridian, 9.0);  // zone 32
    EXPECT_EQ(cm.systemInfo(csBMN).zones[1].zone, 31);
}

// One expected text pair, with longitude before latitude and UTF-8 bytes for the expected strings.
// The German locale test uses the same type.
struct FormatCase {
    int system, subformat;
    bool labels;
    double lon, lat;
    const char* first;
    const char* second;
};

TEST(CoordManager, FormatTexts) {
    CoordManager cm;
    // Subformat 0 writes degrees, minutes and seconds, 1 degrees and minutes, 2 decimal degrees;
    // -1 acts like 0 and 7 like 2. The sign stands before the degrees and covers the whole value,
    // so -9.5 becomes -9 degrees 30 minutes. In the carry row 59.999 seconds round to 60.00, which
    // raises the minutes to 60 and then the degrees to 10.
    const FormatCase cases[] = {
        {csGEO, 0, false, -9.5, 50.25, "-9\xC2\xB0 30' 0.00\"", "50\xC2\xB0 15' 0.00\""},
        {csGEO, 2, false, 9.0, 50.1234565, "9.000000\xC2\xB0", "50.123457\xC2\xB0"},
        {csGEO, 7, false, 9.0, 50.1234565, "9.000000\xC2\xB0", "50.123457\xC2\xB0"},
        {csGEO, 1, true, 9.5, -50.25, "L\xC3\xA4nge: 9\xC2\xB0 30.0000'", "Breite: -50\xC2\xB0 15.0000'"},
        // Rounding carries instead of printing 60 seconds or 60 minutes.
        {csGEO, -1, false, 9.0 + 59.0 / 60.0 + 59.999 / 3600.0, 1.0, "10\xC2\xB0 0' 0.00\"", "1\xC2\xB0 0' 0.00\""},
        {csGEO, 1, false, 9.0 + 59.99999 / 60.0, 1.0, "10\xC2\xB0 0.0000'", "1\xC2\xB0 0.0000'"},
        {csMERCATOR, 2, false, 9.0, 50.0, "9.000000\xC2\xB0", "50.000000\xC2\xB0"},
    };
    for (const FormatCase& c : cases) {
        QString first, second;
        cm.formatCoordinatesAs(c.lon, c.lat, first, second, c.system, c.subformat, c.labels);
        EXPECT_EQ(first, QString::fromUtf8(c.first)) << c.system << "/" << c.subformat;
        EXPECT_EQ(second, QString::fromUtf8(c.second)) << c.system << "/" << c.subformat;
    }
    QString first, second;
    // Zone 0 of Gauss-Krueger: no zone millions, printed with a leading 0.
    cm.formatCoordinatesAs(0.5, 50.0, first, second, csGK, 0, false);
    // Half a degree east of meridian 0 is about 36 km, so the easting is a little over 535000. The
    // leading 0 keeps the usual seven digits.
    EXPECT_EQ(first.size(), 7);
    EXPECT_TRUE(first.startsWith("05"));
    cm.formatCoordinatesAs(9.4, 50.0, first, second, csGK, 2, true);
    EXPECT_TRUE(first.startsWith("Rechts: 35")) << first.toStdString();
    EXPECT_TRUE(second.startsWith("Hoch: 55")) << second.toStdString();
    // Subformat 2 means two decimals on a grid; section returns what follows the first point.
    EXPECT_EQ(first.section('.', 1).size(), 2);
}

TEST(CoordManager, UtmAndMgrsTexts) {
    CoordManager cm;
    // A position whose UTM values are 512345 / 5412345 in zone 32.
    double lat, lon;
    GeoConverter gc;
    gc.setWGS84Identity();
    // Starting from grid values makes the expected digits known in advance. The extra 0.2 m stays
    // clear of a rounding edge and shows up only in the labelled text with one decimal.
    gc.utmToGeo(9, 32512345.2, 5412345.2, lat, lon);
    QString first, second;
    cm.formatCoordinatesAs(lon, lat, first, second, csUTM, 1, false);
    // Zone 32, band U and square NV replace the leading digits: 512345 and 5412345 both keep their
    // last five, 12345. The dots mark the half that the other string carries.
    EXPECT_EQ(first, "32U NV 12345...");
    EXPECT_EQ(second, "32U NV ...12345");
    // The joined form writes both halves behind one reference, without the dots.
    EXPECT_EQ(cm.coordinatesTextAs(lon, lat, csUTM, 1, false), "32U NV 1234512345");
    cm.formatCoordinatesAs(lon, lat, first, second, csUTM, 1, true);
    EXPECT_EQ(first, "32U NV Rechts: 12345");
    EXPECT_EQ(second, "Hoch: 12345");
    cm.formatCoordinatesAs(lon, lat, first, second, csUTM, 0, false);
    EXPECT_EQ(first, "32 512345");
    EXPECT_EQ(second, "5412345");
    EXPECT_EQ(cm.coordinatesTextAs(lon, lat, csUTM, 0, false), "(32 512345,5412345)");
    cm.formatCoordinatesAs(lon, lat, first, second, csUTM, 0, true);
    EXPECT_EQ(first, "32U Rechts: 512345.2");
    EXPECT_EQ(second, "Hoch: 5412345.2");
    // Band letters beyond U and T follow the latitude.
    cm.formatCoordinatesAs(10.0, 60.5, first, second, csUTM, 0, true);
    // Band V covers 56 to 64 degrees north, band H 40 to 32 degrees south.
    EXPECT_TRUE(first.startsWith("32V ")) << first.toStdString();
    cm.formatCoordinatesAs(18.4, -33.9, first, second, csUTM, 0, true);
    EXPECT_TRUE(first.startsWith("34H ")) << first.toStdString();
    // South of the equator MGRS names the southern hemisphere.
    cm.formatCoordinatesAs(18.4, -33.9, first, second, csUTM, 1, false);
    EXPECT_TRUE(first.startsWith("34H BH ")) << first.toStdString();
}

TEST(CoordManager, ParseTexts) {
    CoordManager cm;
    double lon, lat;
    // Parsing has no system argument; it follows the display system set here.
    cm.setDisplaySystem(csGEO, 0);
    // The seconds may be missing, and the minus applies to the minutes too: the result is -9.5,
    // not -8.5.
    ASSERT_TRUE(cm.parseCoordinates(QString::fromUtf8("-9\xC2\xB0 30' 0.00\""), QString::fromUtf8("50\xC2\xB0 15'"),
                                    lon, lat));
    EXPECT_DOUBLE_EQ(lon, -9.5);
    EXPECT_DOUBLE_EQ(lat, 50.25);
    // Surrounding blanks and plain decimal degrees are accepted although the display format is
    // degrees, minutes and seconds.
    ASSERT_TRUE(cm.parseCoordinates(" 9.25 ", "-48.5", lon, lat));
    EXPECT_DOUBLE_EQ(lon, 9.25);
    EXPECT_DOUBLE_EQ(lat, -48.5);
    EXPECT_FALSE(cm.parseCoordinates("abc", "48", lon, lat));
    EXPECT_FALSE(cm.parseCoordinates(QString::fromUtf8("9\xC2\xB0 x'"), "48", lon, lat));

    // Every geographic text the formatter writes reads back.
    for (int sub : {0, 1, 2}) {
        for (P2D p : {P2D(-9.5, 50.25), P2D(13.377704, 52.516275), P2D(-70.1, -33.4)}) {
            QString f, s;
            cm.formatCoordinatesAs(p.x, p.y, f, s, csGEO, sub, false);
            cm.setDisplaySystem(csGEO, sub);
            ASSERT_TRUE(cm.parseCoordinates(f, s, lon, lat)) << f.toStdString();
            // The coarsest text rounds to 0.01 seconds, an error of up to 0.0000014 degrees, well
            // below this limit.
            EXPECT_NEAR(lon, p.x, 1e-5);
            EXPECT_NEAR(lat, p.y, 1e-5);
        }
    }

    // Gauss-Krueger: a Rechtswert without zone digit is zone 3; read at
    // double precision (millimetres survive).
    cm.setDisplaySystem(csGK, 3);
    ASSERT_TRUE(cm.parseCoordinates("512345.123", "5400000.456", lon, lat));
    double lon3, lat3;
    ASSERT_TRUE(cm.parseCoordinates("3512345.123", "5400000.456", lon3, lat3));
    // Reading 512345.123 must equal reading 3512345.123, the same point with its zone digit.
    EXPECT_DOUBLE_EQ(lon, lon3);
    // Five centimetres apart: single precision would read both as one value.
    double lonA, latA, lonB, latB;
    ASSERT_TRUE(cm.parseCoordinates("3512345.05", "5400000", lonA, latA));
    ASSERT_TRUE(cm.parseCoordinates("3512345.10", "5400000", lonB, latB));
    // Single precision steps by 0.25 m near 3.5 million, so 0.05 m would be lost. The limit is
    // slightly under the true distance.
    EXPECT_GT(groundDistance(P2D(lonA, latA), P2D(lonB, latB)), 0.04);
    EXPECT_FALSE(cm.parseCoordinates("35x", "5400000", lon, lat));

    for (int sys : {csLUREF, csCH1903, csBMN}) {
        // Picks a position inside the area that each grid is made for.
        const P2D geo(sys == csLUREF ? 6.1 : sys == csCH1903 ? 8.5 : 13.0, sys == csLUREF ? 49.6 : 47.3);
        QString f, s;
        cm.formatCoordinatesAs(geo.x, geo.y, f, s, sys, 3, false);
        cm.setDisplaySystem(sys, 3);
        ASSERT_TRUE(cm.parseCoordinates(f, s, lon, lat)) << sys;
        EXPECT_LT(groundDistance(geo, P2D(lon, lat)), 0.05) << sys;
    }
}

TEST(CoordManager, ParseMgrsAndUtm) {
    CoordManager cm;
    struct Case { const char* first; const char* second; bool ok; };
    // Accepted forms may have blanks or dots, use small letters, stand in either field or split
    // the digits over both; all must give the same point. Rejected ones fail on the zone, the
    // hemisphere, the digit count or the form.
    const Case cases[] = {
        {"32 512345", "5412345", true},
        {"32UNV12345...", "32UNV...12345", true},
        {"32U NV 12345...", "32U NV ...12345", true},
        {"32UNV1234512345", "", true},
        {"", "32unv1234512345", true},
        {"32UNV12345", "12345", true},
        {"30 512345", "5412345", false},          // zone 30
        {"34 512345", "5412345", false},          // zone 34
        {"34HBH5958345888", "", false},           // southern hemisphere
        {"30UXV1234512345", "", false},           // zone 30 reference
        {"32UNV123451234512345", "", false},      // too long
        {"hello", "world", false},
    };
    for (const Case& c : cases) {
        int cmer = 0;
        double e = 0, n = 0;
        EXPECT_EQ(cm.parseMGRS(c.first, c.second, cmer, e, n), c.ok) << c.first << " / " << c.second;
        if (c.ok) {
            // The first output is the central meridian, not the zone, and the easting keeps its
            // zone millions.
            EXPECT_EQ(cmer, 9) << c.first;
            EXPECT_DOUBLE_EQ(e, 32512345.0) << c.first;
            EXPECT_DOUBLE_EQ(n, 5412345.0) << c.first;
        }
    }
    cm.setDisplaySystem(csUTM, 1);
    // Starts at 1 to show that a failed parse writes zeros, unlike convert, which leaves its
    // outputs alone.
    double lon = 1, lat = 1;
    EXPECT_FALSE(cm.parseCoordinates("nonsense", "", lon, lat));
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(lat, 0.0);
    ASSERT_TRUE(cm.parseCoordinates("32U NV 12345...", "32U NV ...12345", lon, lat));
    QString f, s;
    cm.formatCoordinatesAs(lon, lat, f, s, csUTM, 1, false);
    EXPECT_EQ(f, "32U NV 12345...");
    bool ok = false;
    // Plain UTM text is read even though the MGRS subformat is set; success is reported through
    // the pointer, and x is the longitude.
    const P2D p = cm.textToPoint("32 512345", "5412345", &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(p.x, lon, 1e-9);
}

// Coordinate texts are read back by the parser: under the German locale
// (decimal comma in printf) they keep their decimal point and read back.
TEST(CoordManager, TextsKeepTheDecimalPointUnderTheGermanLocale) {
    test::GermanLocale german;
    // Stops here if the locale is not in effect, because the texts would then have a point anyway
    // and prove nothing.
    ASSERT_TRUE(german.active());
    CoordManager cm;
    // A position whose UTM values are 512345.2 / 5412345.2 in zone 32.
    double utmLat = 0, utmLon = 0;
    GeoConverter gc;
    gc.setWGS84Identity();
    gc.utmToGeo(9, 32512345.2, 5412345.2, utmLat, utmLon);

    // 9.123456 deg = 9 deg 7.40736 min = 9 deg 7 min 24.4416 s.
    const FormatCase cases[] = {
        {csGEO, 0, false, 9.123456, -48.5, "9\xC2\xB0 7' 24.44\"", "-48\xC2\xB0 30' 0.00\""},
        {csGEO, 1, false, 9.123456, -48.5, "9\xC2\xB0 7.4074'", "-48\xC2\xB0 30.0000'"},
        {csGEO, 2, false, 9.123456, -48.5, "9.123456\xC2\xB0", "-48.500000\xC2\xB0"},
        {csGEO, 1, true, 9.5, -50.25, "L\xC3\xA4nge: 9\xC2\xB0 30.0000'", "Breite: -50\xC2\xB0 15.0000'"},
        {csUTM, 0, false, utmLon, utmLat, "32 512345", "5412345"},
        {csUTM, 0, true, utmLon, utmLat, "32U Rechts: 512345.2", "Hoch: 5412345.2"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        QString first, second;
        cm.formatCoordinatesAs(c.lon, c.lat, first, second, c.system, c.subformat, c.labels);
        EXPECT_EQ(first, QString::fromUtf8(c.first));
        EXPECT_EQ(second, QString::fromUtf8(c.second));
        if (c.labels) continue;  // labelled texts are only shown
        cm.setDisplaySystem(c.system, c.subformat);
        double lon = 0, lat = 0;
        ASSERT_TRUE(cm.parseCoordinates(first, second, lon, lat));
        // The texts are rounded: the UTM pair drops 0.2 m on both axes, about 0.28 m together, and
        // 0.005 seconds are about 0.15 m.
        EXPECT_LT(groundDistance(P2D(c.lon, c.lat), P2D(lon, lat)), 0.5);
    }

    // The grid systems: decimals with a point, read back to the centimetre.
    const QRegularExpression grid(QStringLiteral("^\\d+\\.\\d\\d$"));
    // The pattern above also rejects a comma or a thousands separator, which reading back alone
    // might not reveal.
    const std::pair<int, P2D> grids[] = {{csGK, P2D(9.4, 47.3)},
                                         {csLUREF, P2D(6.1, 49.6)},
                                         {csCH1903, P2D(8.5, 47.3)},
                                         {csBMN, P2D(13.0, 47.3)}};
    for (const auto& [sys, geo] : grids) {
        QString first, second;
        cm.formatCoordinatesAs(geo.x, geo.y, first, second, sys, 2, false);
        EXPECT_TRUE(grid.match(first).hasMatch()) << sys << " " << first.toStdString();
        EXPECT_TRUE(grid.match(second).hasMatch()) << sys << " " << second.toStdString();
        cm.setDisplaySystem(sys, 2);
        double lon = 0, lat = 0;
        ASSERT_TRUE(cm.parseCoordinates(first, second, lon, lat)) << sys;
        EXPECT_LT(groundDistance(geo, P2D(lon, lat)), 0.05) << sys;
    }
}

TEST(CoordManager, SplitAndJoinDegrees) {
    double d = -1, m = -1, s = -1;
    // The second argument is the geographic subformat. With 1 the minutes take the whole
    // remainder, with 0 it is divided into minutes and seconds.
    splitDegrees(9.5, 1, d, m, s);
    EXPECT_EQ(d, 9.0);
    EXPECT_DOUBLE_EQ(m, 30.0);
    splitDegrees(9.5, 0, d, m, s);
    EXPECT_EQ(m, 30.0);
    EXPECT_NEAR(s, 0.0, 1e-9);
    d = m = s = -1;
    // An unknown subformat writes none of the three outputs, which keep their -1.
    splitDegrees(9.5, 5, d, m, s);
    EXPECT_EQ(d, -1.0);
    EXPECT_DOUBLE_EQ(joinDegrees(0, 9, 30, 0), 9.5);
    EXPECT_DOUBLE_EQ(joinDegrees(1, 9, 30, 0), 9.5);
    // With decimal degrees the 30 minutes are ignored, or the result would be 10. The unknown
    // subformat 3 gives zero.
    EXPECT_DOUBLE_EQ(joinDegrees(2, 9.5, 30, 0), 9.5);
    EXPECT_DOUBLE_EQ(joinDegrees(3, 9, 30, 0), 0.0);
}

}  // namespace

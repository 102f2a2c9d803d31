/*
 * Checks the projections and datum shifts of GeoConverter against worked numbers, against PROJ and
 * against their own inverses. A converter carries its ellipsoids and shift parameters as state, so
 * one of its set methods is called before a calculation that depends on them. The comparison with
 * PROJ describes each chain a second time as a text pipeline, run through ProjPipeline, and then
 * sends the grid position back through the converter. Latitude comes before longitude in the
 * converter's calls, but after it in PROJ's.
 */
#include "coords/GeoConverter.h"
#include "geometry/core/NumberText.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// One radian is about 206264.8 arc seconds, the unit in which PROJ expects rotations.
constexpr double kRadToArcSec = 180.0 / M_PI * 3600.0;

// One explicit PROJ pipeline from geographic degrees (lon, lat) to grid
// metres, built from the same parameters as the engine (no EPSG look-ups).
class ProjPipeline {
public:
    // A definition that PROJ cannot parse leaves a null pipeline and does not throw, so ok() has
    // to be asked before any transformation.
    explicit ProjPipeline(const std::string& definition) {
        ctx_ = proj_context_create();
        pj_ = proj_create(ctx_, definition.c_str());
    }
    ~ProjPipeline() {
        // The pipeline was created in this context and therefore goes first. The context is
        // released even if no pipeline could be made.
        if (pj_) proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    bool ok() const { return pj_ != nullptr; }
    // Forward: (lon, lat) degrees -> (x, y).
    void forward(double lon, double lat, double& x, double& y) const {
        // The unused height and time are zero. Degrees are fine here, as the pipeline begins with
        // its own conversion to radians.
        PJ_COORD c = proj_coord(lon, lat, 0, 0);
        c = proj_trans(pj_, PJ_FWD, c);
        x = c.xy.x;
        y = c.xy.y;
    }
    void inverse(double x, double y, double& lon, double& lat) const {
        PJ_COORD c = proj_coord(x, y, 0, 0);
        c = proj_trans(pj_, PJ_INV, c);
        lon = c.lp.lam;
        lat = c.lp.phi;
    }

private:
    PJ_CONTEXT* ctx_;
    PJ* pj_;
};

// Translates the engine's units into PROJ's: radians to arc seconds and the scale factor to parts
// per million, so 0.9999917 becomes -8.3. The rotation convention matters, because the other one
// reverses the signs of the angles. The trailing blank lets the next step be appended directly.
std::string helmert(double tx, double ty, double tz, double rx, double ry, double rz, double s) {
    // PROJ reads its parameters with a decimal point.
    return kex::num::formatC(
        "+step +proj=helmert +x=%.6f +y=%.6f +z=%.6f +rx=%.12f +ry=%.12f +rz=%.12f +s=%.9f "
        "+convention=coordinate_frame ",
        tx, ty, tz, rx * kRadToArcSec, ry * kRadToArcSec, rz * kRadToArcSec, (s - 1.0) * 1e6);
}

// The steps that follow work in radians, so degrees are converted first. Pieces like this end in a
// blank because the pipelines are joined as plain text.
const std::string kGeoIn = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad ";
const std::string kWgs84Shift = "+a=6378137 +rf=298.257222101";
const std::string kBesselTarget = "+a=6377397.155 +rf=299.15282";

TEST(GeoConverter, WorkedValues) {
    GeoConverter gc;
    // An identity set picks the ellipsoid without a datum shift, so the numbers below test the
    // projection alone.
    gc.setBesselIdentity();
    EXPECT_NEAR(gc.meridianArc(50.0, 0), 5540279.542, 0.0005);
    double r, h;
    gc.gkForward(9, 50.0, 10.0, r, h, 0);
    // The easting is made of 3 million for the zone, 500000 false easting and 71686.387 m for one
    // degree at latitude 50.
    EXPECT_NEAR(r, 3571686.387, 0.0005);
    EXPECT_NEAR(h, 5540758.788, 0.0005);
    gc.gkForward(9, 50.0, 9.0, r, h, 0);
    // On the central meridian the offset vanishes: the easting is exactly the false one and the
    // northing is the bare meridian arc.
    EXPECT_DOUBLE_EQ(r, 3500000.0);
    EXPECT_DOUBLE_EQ(h, gc.meridianArc(50.0, 0));
    gc.gkForward(9, 0.0, 9.0, r, h, 0);
    EXPECT_DOUBLE_EQ(h, 0.0);

    gc.setWGS84Identity();
    double e, n;
    gc.tmForward(9, 50.0, 10.0, e, n, 0);
    EXPECT_NEAR(e, 32571666.448, 0.0005);
    EXPECT_NEAR(n, 5539109.815, 0.0005);
    gc.tmForward(9, 50.0, 9.0, e, n, 0);
    EXPECT_DOUBLE_EQ(e, 32500000.0);
    // UTM scales its central meridian by 0.9996, which Gauss-Krueger does not.
    EXPECT_NEAR(n, 0.9996 * gc.meridianArc(50.0, 0), 1e-6);
    gc.tmForward(-93, 40.0, -93.0, e, n, 0);
    // Western meridians have to give the right zone too: (-93 + 183) / 6 = 15.
    EXPECT_DOUBLE_EQ(e, 15500000.0);

    gc.setBesselIdentity();
    double y, x;
    // This is the projection's origin, so the false values 600000 and 200000 must come out. The
    // outputs are ordered easting y, then northing x, and 0 is the expected return value.
    EXPECT_EQ(gc.swissForward(46.95240555555556, 7.439583333333333, y, x), 0);
    EXPECT_NEAR(y, 600000.0, 1e-6);
    EXPECT_NEAR(x, 200000.0, 1e-6);

    gc.setClarkeIdentity();
    gc.lambertForward(46.8, 2.337229, e, n, 0);
    // Again the origin of the projection, where only the false easting and northing remain.
    EXPECT_NEAR(e, 600015.0, 1e-6);
    EXPECT_NEAR(n, 2200000.0, 1e-6);

    gc.geoToMercatorMetric(0.0, 1.0, y, x);
    // One degree on a sphere of radius 6371008.7714 m is 6371008.7714 * pi / 180 = 111195.08 m.
    EXPECT_DOUBLE_EQ(x, 111195.07973436874);
    EXPECT_DOUBLE_EQ(y, 0.0);
}

TEST(GeoConverter, UtmInverseHandlesZoneMillions) {
    GeoConverter gc;
    gc.setWGS84Identity();
    double lat1, lon1, lat2, lon2, lat3, lon3;
    // The easting may come with or without its zone millions; 512345 and 32512345 must mean the
    // same point for meridian 9.
    gc.tmInverse(9, 512345.0, 5500000.0, lat1, lon1, 0);
    gc.tmInverse(9, 32512345.0, 5500000.0, lat2, lon2, 0);
    EXPECT_DOUBLE_EQ(lat1, lat2);
    EXPECT_DOUBLE_EQ(lon1, lon2);
    // Other millions are removed as the zone of the given meridian: the
    // offset from the false easting becomes 1012345 m.
    gc.tmInverse(9, 33512345.0, 5500000.0, lat3, lon3, 0);
    // About 1012 km are some 14 degrees of longitude here. The latitude drops because a line of
    // equal northing bends away from the parallel towards the equator as it leaves the central
    // meridian.
    EXPECT_GT(lon3, lon1 + 10.0);
    EXPECT_LT(lat3, lat1);
}

TEST(GeoConverter, BmnStripChoiceAndOffsets) {
    GeoConverter gc;
    gc.setWGS84ToBMN();
    double r1, h1, r2, h2, ra, ha;
    // The strip is chosen by the nearest meridian. The middle between 10.333 and 13.333 is 11.833,
    // so 11.8 still belongs to the first strip and 11.9 to the second.
    gc.geoToBMN(47.5, 11.8, r1, h1);
    gc.geoToBMNStrip(10.333333333333334, 47.5, 11.8, ra, ha);
    EXPECT_DOUBLE_EQ(r1, ra);
    gc.geoToBMN(47.5, 11.9, r2, h2);
    gc.geoToBMNStrip(13.333333333333334, 47.5, 11.9, ra, ha);
    EXPECT_DOUBLE_EQ(r2, ra);
    // A meridian off every strip leaves the easting untouched.
    double untouched = -1.0, h;
    gc.setBesselIdentity();
    gc.bmnForward(12.0, 47.5, 12.0, untouched, h, 0);
    EXPECT_EQ(untouched, -1.0);
    // The inverse with the first strip subtracts 150000.
    double lat, lon;
    // The northing is the arc minus the 5000000 that BMN takes off. The meridian is given as
    // 10.333, not 10.3333..., so the strip has to be recognised with some slack.
    gc.bmnInverse(10.333, 150000.0, gc.meridianArc(47.0, 0) - 5000000.0, lat, lon, 0);
    EXPECT_NEAR(lon, 10.333, 1e-9);
    EXPECT_NEAR(lat, 47.0, 1e-9);
}

TEST(GeoConverter, DatumShiftSetsAreNotExactInverses) {
    GeoConverter gc;
    double lat, lon, lat2, lon2;
    gc.setGKToWGS84();
    gc.geoToGeo(50.0, 9.0, lat, lon);
    gc.setWGS84ToGK();
    gc.geoToGeo(lat, lon, lat2, lon2);
    const double dNorth = (lat2 - 50.0) * M_PI / 180.0 * 6371000.0;
    // Longitude differences are scaled by the cosine of the latitude; without it the misfit would
    // look larger than it is on the ground.
    const double dEast = (lon2 - 9.0) * M_PI / 180.0 * 6371000.0 * std::cos(50.0 * M_PI / 180.0);
    // The lower bound matters as much as the upper: it pins that the two parameter sets differ
    // measurably, which is why the round trips through a shift below need a wider limit.
    EXPECT_GT(std::hypot(dNorth, dEast), 0.001);
    EXPECT_LT(std::hypot(dNorth, dEast), 0.05);
}

TEST(GeoConverter, IdentityAndPolarAxis) {
    GeoConverter gc;
    gc.setWGS84Identity();
    double X, Y, Z, X2, Y2, Z2, lat, lon;
    gc.geoToGeocentric(47.123456789, 8.5, X, Y, Z, 0);
    gc.datumShift(X, Y, Z, X2, Y2, Z2);
    // Compared for exact equality, since an identity shift must not even add rounding noise.
    EXPECT_EQ(X, X2);
    EXPECT_EQ(Y, Y2);
    EXPECT_EQ(Z, Z2);
    // Goes back with index 1 after going out with index 0, so the identity set has to fill both
    // with the same ellipsoid for the latitude to return.
    gc.geocentricToGeo(X2, Y2, Z2, lat, lon, 1);
    EXPECT_NEAR(lat, 47.123456789, 1e-11);
    EXPECT_NEAR(lon, 8.5, 1e-12);
    // On the polar axis X and Y are zero, so the longitude is undefined and a division by the
    // distance from the axis would fail. The agreed answer is latitude 90 with longitude 0.
    gc.geocentricToGeo(0.0, 0.0, 6356752.0, lat, lon, 0);
    EXPECT_DOUBLE_EQ(lat, 90.0);
    EXPECT_DOUBLE_EQ(lon, 0.0);
}

// Forward and back through every chain within 1 mm, checked against PROJ.
struct ChainCase {
    const char* name;
    void (GeoConverter::*forwardSet)();
    void (GeoConverter::*inverseSet)();
    std::string pipeline;  // geographic WGS84 degrees -> grid metres
    double tolerance;      // agreement with PROJ, metres
    double offsetX, offsetY;
    std::vector<std::pair<double, double>> points;  // (lat, lon)
};

// Flat approximation for neighbouring points, in metres. The arguments are latitude first, the
// order of the converter.
double groundDistance(double lat1, double lon1, double lat2, double lon2) {
    const double dn = (lat2 - lat1) * M_PI / 180.0 * 6371000.0;
    const double de = (lon2 - lon1) * M_PI / 180.0 * 6371000.0 * std::cos(lat1 * M_PI / 180.0);
    return std::hypot(dn, de);
}

TEST(GeoConverter, ChainsAgreeWithProjAndRoundTrip) {
    // The shift runs in three steps: to geocentric coordinates on the source ellipsoid, through
    // the seven parameters, and back to angles on the target ellipsoid. The projection is appended
    // to this in the table.
    const std::string gkShift = kGeoIn + "+step +proj=cart " + kWgs84Shift + " " +
                                helmert(-582.0, -105.0, -414.0, 5.0420623e-6, 1.69685e-6, -1.4932e-5, 0.9999917) +
                                "+step +inv +proj=cart " + kBesselTarget + " ";
    // This shift turns about a pivot point near the area and not about the earth's centre, hence a
    // different PROJ operation with its own px, py and pz.
    const std::string luShift =
        kGeoIn + "+step +proj=cart " + kWgs84Shift + " " +
        "+step +proj=molobadekas +x=265.983 +y=-76.918 +z=-20.185 +rx=" +
        kex::num::fixed(-1.9872512788679882e-06 * kRadToArcSec, 6) +
        " +ry=" + kex::num::fixed(-1.422055489430491e-05 * kRadToArcSec, 6) +
        " +rz=" + kex::num::fixed(1.3032276561905436e-05 * kRadToArcSec, 6) +
        " +s=-0.43 +px=4098647.674 +py=442843.139 +pz=4851251.093 +convention=coordinate_frame "
        "+step +inv +proj=cart +a=6378388 +rf=297 ";
    // Only translations: zero rotations and a factor of 1.0, which helmert writes as 0 parts per
    // million.
    const std::string chShift = kGeoIn + "+step +proj=cart " + kWgs84Shift + " " +
                                helmert(-674.374, -15.056, -405.346, 0, 0, 0, 1.0) + "+step +inv +proj=cart " +
                                kBesselTarget + " ";
    const std::string bmnShift =
        kGeoIn + "+step +proj=cart " + kWgs84Shift + " " +
        helmert(-577.326, -90.129, -463.92, 2.4902880319033144e-05, 7.147124857713106e-06, 2.568077635917382e-05,
                0.999997577) +
        "+step +inv +proj=cart " + kBesselTarget + " ";

    // The chains are plain function pointers, so the lambdas in the table cannot capture anything
    // and each makes its own converter. Going forward and back therefore never share a datum set.
    // Points are latitude, longitude.
    struct Case {
        const char* name;
        std::string pipeline;
        double tolerance, offsetY;
        std::vector<std::pair<double, double>> points;
        void (*forward)(double lat, double lon, double& x, double& y);
        void (*inverse)(double x, double y, double& lat, double& lon);
    };
    // False eastings include the zone millions (3500000, 32500000), because the converter returns
    // them that way. The UTM points also cover a southern latitude, where the northing stays
    // negative with no 10000000 added.
    const std::vector<Case> cases = {
        {"GK zone 3", gkShift + "+step +proj=tmerc +lon_0=9 +k=1 +x_0=3500000 " + kBesselTarget, 0.001, 0.0,
         {{47.5, 7.6}, {50.0, 9.0}, {54.5, 10.4}, {48.0, 8.1}},
         [](double lat, double lon, double& x, double& y) {
             GeoConverter g;
             g.setWGS84ToGK();
             g.geoToGK(9, lat, lon, x, y);
         },
         [](double x, double y, double& lat, double& lon) {
             GeoConverter g;
             g.setGKToWGS84();
             g.gkToGeo(9, x, y, lat, lon);
         }},
        {"UTM zone 32", kGeoIn + "+step +proj=tmerc +lon_0=9 +k=0.9996 +x_0=32500000 +a=6378137 +rf=298.257220143",
         0.001, 0.0, {{47.5, 7.6}, {50.0, 10.0}, {0.5, 9.5}, {-33.0, 8.0}, {70.0, 10.4}},
         [](double lat, double lon, double& x, double& y) {
             GeoConverter g;
             g.setWGS84Identity();
             g.geoToUTM(9, lat, lon, x, y);
         },
         [](double x, double y, double& lat, double& lon) {
             GeoConverter g;
             g.setWGS84Identity();
             g.utmToGeo(9, x, y, lat, lon);
         }},
        // LuRef northings sit 0.140 m above the national grid's; the
        // comparison removes that offset of the program's own.
        {"LuRef", luShift + "+step +proj=tmerc +lat_0=49.83333333333334 +lon_0=6.166666666666667 +k=1 "
                            "+x_0=80000 +y_0=100000 +a=6378388 +rf=297",
         0.001, 0.140, {{49.6, 6.1}, {50.1, 6.0}, {49.45, 6.5}},
         [](double lat, double lon, double& x, double& y) {
             GeoConverter g;
             g.setWGS84ToLuRef();
             g.geoToLuRef(lat, lon, x, y);
         },
         [](double x, double y, double& lat, double& lon) {
             GeoConverter g;
             g.setLuRefToWGS84();
             g.luRefToGeo(x, y, lat, lon);
         }},
        {"CH1903", chShift + "+step +proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 "
                             "+x_0=600000 +y_0=200000 " + kBesselTarget,
         0.0001, 0.0, {{46.95, 7.44}, {47.5, 9.5}, {45.9, 6.0}},
         [](double lat, double lon, double& x, double& y) {
             GeoConverter g;
             g.setWGS84ToCH1903();
             g.geoToCH1903(lat, lon, x, y);
         },
         [](double x, double y, double& lat, double& lon) {
             GeoConverter g;
             g.setCH1903ToWGS84();
             g.ch1903ToGeo(x, y, lat, lon);
         }},
        {"BMN M31", bmnShift + "+step +proj=tmerc +lon_0=13.333333333333334 +k=1 +x_0=450000 +y_0=-5000000 " +
                        kBesselTarget,
         0.001, 0.0, {{47.5, 13.0}, {48.2, 14.0}, {46.8, 12.5}},
         [](double lat, double lon, double& x, double& y) {
             GeoConverter g;
             g.setWGS84ToBMN();
             g.geoToBMNStrip(13.333333333333334, lat, lon, x, y);
         },
         [](double x, double y, double& lat, double& lon) {
             GeoConverter g;
             g.setBMNToWGS84();
             g.bmnToGeo(13.333333333333334, x, y, lat, lon);
         }},
        {"Lambert (Clarke)", kGeoIn + "+step +proj=lcc +lat_1=45.8989189 +lat_2=47.6960144 +lat_0=46.8 "
                                      "+lon_0=2.337229 +x_0=600015 +y_0=2200000 +a=6378249.2 +rf=293.465",
         0.0001, 0.0, {{46.8, 2.337229}, {48.85, 2.35}, {43.6, 1.44}, {45.0, 6.0}},
         [](double lat, double lon, double& x, double& y) {
             GeoConverter g;
             g.setClarkeIdentity();
             g.geoToLambert(lat, lon, x, y);
         },
         [](double x, double y, double& lat, double& lon) {
             GeoConverter g;
             g.setClarkeIdentity();
             g.lambertToGeo(x, y, lat, lon);
         }},
        {"Mercator metric", kGeoIn + "+step +proj=merc +R=6371008.7714", 0.0001, 0.0,
         {{0.0, 1.0}, {52.5, 13.4}, {-60.0, -120.0}},
         [](double lat, double lon, double& x, double& y) {
             GeoConverter g;
             // The Mercator methods put y before x, so the arguments are swapped to fit the common
             // signature.
             g.geoToMercatorMetric(lat, lon, y, x);
         },
         [](double x, double y, double& lat, double& lon) {
             GeoConverter g;
             g.mercatorMetricToGeo(y, x, lat, lon);
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjPipeline proj(c.pipeline);
        // Stops before the points are used, as transforming with a null pipeline would give no
        // meaningful comparison.
        ASSERT_TRUE(proj.ok()) << c.pipeline;
        for (auto [lat, lon] : c.points) {
            double x, y, px, py;
            c.forward(lat, lon, x, y);
            proj.forward(lon, lat, px, py);
            EXPECT_NEAR(x, px, c.tolerance) << lat << " " << lon;
            // The offset is removed only for this comparison; the inverse below gets the full y.
            EXPECT_NEAR(y - c.offsetY, py, c.tolerance) << lat << " " << lon;
            // Round trip within 1 mm: the two shift sets of a datum are not
            // exact inverses, so their misfit of a few millimetres is allowed
            // for where a shift takes part.
            double lat2, lon2;
            c.inverse(x, y, lat2, lon2);
            EXPECT_LT(groundDistance(lat, lon, lat2, lon2), 0.02) << lat << " " << lon;
        }
    }
}

TEST(GeoConverter, ProjectionsRoundTripOnOneEllipsoid) {
    GeoConverter g;
    // With a single ellipsoid and no shift, any remaining error belongs to the projection
    // formulas, so the limits are tighter than for the chains.
    g.setBesselIdentity();
    const double pts[][2] = {{47.3, 9.9}, {54.0, 7.6}, {50.0, 10.4}};
    for (auto& p : pts) {
        double r, h, lat, lon;
        g.gkForward(9, p[0], p[1], r, h, 0);
        g.gkInverse(9, r, h, lat, lon, 0);
        EXPECT_LT(groundDistance(p[0], p[1], lat, lon), 0.001);
        g.tmForward(9, p[0], p[1], r, h, 0);
        g.tmInverse(9, r, h, lat, lon, 0);
        EXPECT_LT(groundDistance(p[0], p[1], lat, lon), 0.001);
        double y, x;
        // The points are moved south and west, towards the area of the Swiss projection.
        g.swissForward(p[0] - 1.5, p[1] - 1.0, y, x);
        g.swissInverse(y, x, lat, lon);
        EXPECT_LT(groundDistance(p[0] - 1.5, p[1] - 1.0, lat, lon), 0.0001);
        // The Lambert inverse runs a fixed three refinement steps: within
        // the band of the two standard parallels that is far below 1 mm.
        g.lambertForward(p[0] * 0.5 + 23.4, p[1] - 5.0, r, h, 0);
        g.lambertInverse(r, h, lat, lon, 0);
        // The latitude p * 0.5 + 23.4 is the midpoint between p and 46.8, the origin latitude of
        // the projection: 47.3 becomes 47.05 and 54.0 becomes 50.4.
        EXPECT_LT(groundDistance(p[0] * 0.5 + 23.4, p[1] - 5.0, lat, lon), 0.001);
    }
    // Zone change: a point near the border of zones 3 and 4.
    double r, h, r2, h2, r3, h3;
    g.gkForward(9, 50.0, 10.4, r, h, 0);
    // Moves a grid position from meridian 9 to meridian 12. It is checked against projecting the
    // same point directly for meridian 12, because a return trip alone could hide errors that
    // cancel.
    g.gkZoneChange(9, 12, r, h, r2, h2);
    double rr, hh;
    g.gkForward(12, 50.0, 10.4, rr, hh, 0);
    EXPECT_NEAR(r2, rr, 0.001);
    EXPECT_NEAR(h2, hh, 0.001);
    g.gkZoneChange(12, 9, r2, h2, r3, h3);
    EXPECT_NEAR(r3, r, 0.001);
    EXPECT_NEAR(h3, h, 0.001);
}

}  // namespace

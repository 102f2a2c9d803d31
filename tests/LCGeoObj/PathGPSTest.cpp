// Lines to and from GPS tracks and routes: splitting, numbering and the
// unique naming of routes and waypoints.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "app/ConfigManager.h"

using namespace geotest;

namespace {

class PathGPSTest : public GeoTest {};

// Joins name and number of points into one string such as "Tour_3:50", so that a single comparison
// covers both the naming and the splitting.
QStringList trackNames(const std::vector<GPSTrack>& tracks) {
    QStringList n;
    for (const GPSTrack& t : tracks) n << QStringLiteral("%1:%2").arg(t.name).arg(t.points.size());
    return n;
}

QStringList waypointNames(const GPSRoute& r) {
    QStringList n;
    for (const GPSWaypoint& w : r.points) n << w.name();
    return n;
}

}  // namespace

TEST_F(PathGPSTest, TracksSplitByMaximum) {
    // With false as its second argument makeLine() does not hand the line to the object list, so
    // the test owns it and holds it in a unique_ptr.
    std::unique_ptr<Path> tour(makeLine(250, false, QStringLiteral("Tour")));
    EXPECT_EQ(trackNames(tour->toGPSTracks(100)), (QStringList{"Tour_1:100", "Tour_2:100", "Tour_3:50"}));
    // A maximum of 0 means no limit. The name gets its "_1" even when there is only one track.
    EXPECT_EQ(trackNames(tour->toGPSTracks(0)), (QStringList{"Tour_1:250"}));
    EXPECT_EQ(trackNames(tour->toGPSTracks(1000)), (QStringList{"Tour_1:250"}));
    std::unique_ptr<Path> empty(makeLine(0, false));
    EXPECT_TRUE(empty->toGPSTracks(10).empty());

    std::unique_ptr<Path> ten(makeLine(10, false, QStringLiteral("Tour")));
    std::vector<GPSTrack> numbered;
    ten->toGPSTracksNumbered(numbered, 4);
    // This variant leaves the first name plain and numbers from 2 on, without an underscore; 10
    // points at 4 each give 4, 4 and 2.
    EXPECT_EQ(trackNames(numbered), (QStringList{"Tour:4", "Tour2:4", "Tour3:2"}));
}

// The heights go with the positions; the times are the current one.
TEST_F(PathGPSTest, TrackPointsCarryTheCurrentTimeNotTheLines) {
    std::unique_ptr<Path> p(makeLine(2, false));
    p->point(0)->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(1, 0), Qt::UTC));
    p->point(0)->setHeight(300.0);
    // Taken before the conversion as a lower bound: the line's time from 2001 would fall below it.
    const QDateTime before = QDateTime::currentDateTime();
    const GPSTrack t = p->toGPSTrack();
    ASSERT_EQ(t.points.size(), 2u);
    EXPECT_GE(t.points[0].time(), before);
    // The time is only that of the conversion, so the point does not claim to have a recorded one.
    EXPECT_FALSE(t.points[0].hasTime);
    EXPECT_TRUE(t.points[0].hasAltitude);
    EXPECT_EQ(t.points[0].altitude, 300.0);
    EXPECT_FALSE(t.points[1].hasAltitude);
}

TEST_F(PathGPSTest, RouteWaypointNames) {
    auto* hutA = new POI(1, 1);
    hutA->setText(2, QStringLiteral("Hütte"));
    gom()->addObject(hutA);
    auto* hutB = new POI(1, 1);
    hutB->setText(2, QStringLiteral("Hütte"));
    gom()->addObject(hutB);
    std::unique_ptr<Path> p(makeLine(5, false, QStringLiteral("Tour")));
    p->point(1)->setLinkId(hutA->id());
    p->point(3)->setLinkId(hutB->id());
    // A linked point takes the text of its POI, the others take "WP" plus the given letter, if
    // there is one. A name already used gets a number: the second "WP" becomes "WP1", and the
    // second "Hütte" becomes "Hütte1".
    EXPECT_EQ(waypointNames(p->toGPSRoute(0)), (QStringList{"WP", "Hütte", "WP1", "Hütte1", "WP2"}));
    EXPECT_EQ(waypointNames(p->toGPSRoute('a')), (QStringList{"WPa", "Hütte", "WPa1", "Hütte1", "WPa2"}));
    EXPECT_EQ(p->toGPSRoute(0).name, "Tour");

    // Five points at 2 per route give 2, 2 and 1. The second route holds the points 2 and 3, whose
    // names continue the count from the first.
    const std::vector<GPSRoute> routes = p->toGPSRoutes(0, 2);
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[1].name, "Tour_2");
    EXPECT_EQ(waypointNames(routes[1]), (QStringList{"WP1", "Hütte1"})) << "unique over all routes";
    std::unique_ptr<Path> empty(makeLine(0, false));
    EXPECT_TRUE(empty->toGPSRoutes(0, 2).empty());
    EXPECT_TRUE(empty->toGPSRoute(0).points.empty());
}

TEST_F(PathGPSTest, RoutesForADevice) {
    std::unique_ptr<Path> p(makeLine(3, false, QStringLiteral("Tour")));
    std::vector<GPSRoute> routes;
    routes.emplace_back(QStringLiteral("Tour"));
    routes.emplace_back(QStringLiteral("Tour1"));
    routes[0].addWaypoint(GPSWaypoint(QStringLiteral("WP2"), 9.0, 48.0));
    // The vector goes in with the routes already present, and the new one is appended. Both route
    // names and waypoint names avoid what is there: "Tour" and "Tour1" are taken, so the name is
    // "Tour2".
    p->toGPSRoutesForDevice(routes, 0, 100, false);
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[2].name, "Tour2");
    EXPECT_EQ(waypointNames(routes[2]), (QStringList{"WP1", "WP3", "WP4"})) << "WP2 is taken";
}

TEST_F(PathGPSTest, ReducedDeviceRouteKeepsBothEnds) {
    // A zigzag with no three points in a row.
    std::unique_ptr<Path> p(new Path(Path::kLine));
    for (int i = 0; i < 500; ++i) p->addPoint(pointAt(10.0 * i, (i * 37) % 11 * 5.0), true);
    std::vector<GPSRoute> reduced;
    p->toGPSRoutesForDevice(reduced, 0, 100, true);
    // With the last argument true the 500 points are thinned out to the maximum of 100, and the
    // line still begins and ends at the same places.
    ASSERT_EQ(reduced[0].points.size(), 100u);
    EXPECT_NEAR(reduced[0].points.front().longitude, p->point(0)->longitude(), 1e-12);
    EXPECT_NEAR(reduced[0].points.back().longitude, p->point(499)->longitude(), 1e-12);
    std::vector<GPSRoute> whole;
    p->toGPSRoutesForDevice(whole, 0, 100, false);
    // Without reduction the maximum does not cut anything here: the route keeps its 500 points and
    // is not split either.
    EXPECT_EQ(whole[0].points.size(), 500u);
}

TEST_F(PathGPSTest, LinesFromTracksAndRoutes) {
    GPSTrack track(QStringLiteral("Morgenlauf"));
    for (int i = 0; i < 3; ++i) {
        GPSTrackPoint tp(9.0 + 0.001 * i, 48.0, 500.0 + i);
        tp.setTime(QDateTime(QDate(2026, 1, 2), QTime(8, i), Qt::UTC));
        track.addPoint(tp);
    }
    const Path fromTrack(track);
    EXPECT_EQ(fromTrack.name(), "Morgenlauf");
    EXPECT_EQ(fromTrack.pathDrawType(), Path::kLine);
    EXPECT_EQ(fromTrack.pointCount(), 3);
    EXPECT_EQ(fromTrack.point(2)->height(), 502.0);
    EXPECT_TRUE(fromTrack.allPointsHaveTime());
    EXPECT_EQ(fromTrack.changeCounter(), 1) << "segments built at once";
    // A track brings no colour of its own, so the line has to start with the configured one.
    const RGBAColor configured = ConfigValues::fromQColor(ConfigManager::instance()->getPathColor1());
    EXPECT_FLOAT_EQ(fromTrack.pathColor(0).r, configured.r);

    GPSRoute route(QStringLiteral("Weg"));
    route.addWaypoint(GPSWaypoint(QStringLiteral("a"), 9.0, 48.0, 300.0));
    // This waypoint has no altitude while the first has one, which separates "any point has a
    // height" from "all points have one".
    route.addWaypoint(GPSWaypoint(QStringLiteral("b"), 9.1, 48.1));
    const Path fromRoute(route);
    EXPECT_EQ(fromRoute.name(), "Weg");
    EXPECT_TRUE(fromRoute.anyPointHasHeight());
    EXPECT_FALSE(fromRoute.allPointsHaveHeight());
    // Coming from a route does not switch on the export as a route; that stays a separate setting
    // of the line.
    EXPECT_FALSE(fromRoute.exportAsGPXRoute());
}

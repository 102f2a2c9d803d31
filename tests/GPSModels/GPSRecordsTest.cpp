// The GPS records: presence flags that are never taken for values, comments
// set empty, and tracks and routes that copy all their points.
#include "GPSModels/GPSRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(GPSRecordsTest, FlagsTellWhatWasDelivered) {
    // Lower bound for the time the point takes at construction; the clock is read again below for
    // the upper bound, so the check does not depend on how fast the test runs.
    const QDateTime before = QDateTime::currentDateTime();
    const GPSTrackPoint p(11.5, 48.1);
    EXPECT_FALSE(p.hasTime || p.hasAltitude || p.hasSpeed || p.hasCourse || p.hasHeartRate || p.hasCadence);
    // The moment of construction is held without being claimed as a fix time.
    EXPECT_GE(p.time(), before);
    EXPECT_LE(p.time(), QDateTime::currentDateTime());

    const GPSTrackPoint high(GPSPoint(11.5, 48.1, 0.0));
    EXPECT_TRUE(high.hasAltitude) << "an altitude of 0 is still an altitude";
    EXPECT_EQ(high.longitude, 11.5) << "longitude first";

    GPSWaypoint w(QStringLiteral("Gipfel"), 11.5, 48.1);
    EXPECT_FALSE(w.hasComment || w.hasAltitude || w.hasIcon);
    EXPECT_TRUE(w.comment().isEmpty());
    // Even a null string sets the flag: it records that a comment was set, not that it has any
    // text.
    w.setComment(QString());
    EXPECT_TRUE(w.hasComment) << "an empty comment was delivered too";
    const GPSWaypoint copy = w;
    EXPECT_TRUE(copy.hasComment);
    EXPECT_EQ(copy.name(), QStringLiteral("Gipfel"));

    GPSTrackPoint timed(1, 2);
    const QDateTime t(QDate(2024, 6, 15), QTime(10, 15), Qt::UTC);
    timed.setTime(t);
    // The copy has to carry both the flag and the time, as either one alone would misreport the
    // fix.
    const GPSTrackPoint timedCopy = timed;
    EXPECT_TRUE(timedCopy.hasTime);
    EXPECT_EQ(timedCopy.time(), t);
}

// Independence is checked both ways: first the copy is changed and the original inspected, then
// the original is changed and the assigned track inspected.
TEST(GPSRecordsTest, TracksAndRoutesCopyTheirPoints) {
    GPSTrack track(QStringLiteral("Lang"));
    // The altitude equals the index, so point 0 holds the 0.0 that the assigned track must still
    // show after the original is set to 99.
    for (int i = 0; i < 10000; ++i) track.addPoint(GPSTrackPoint(i * 1e-4, 48.0, double(i)));
    GPSTrack copy = track;
    copy.points[5000].latitude = -1.0;
    copy.points.pop_back();
    copy.name = QStringLiteral("Kopie");
    ASSERT_EQ(track.points.size(), 10000u);
    EXPECT_EQ(track.points[5000].latitude, 48.0);
    EXPECT_EQ(track.name, QStringLiteral("Lang"));
    GPSTrack assigned(QStringLiteral("x"));
    assigned = track;
    track.points[0].altitude = 99.0;
    EXPECT_EQ(assigned.points[0].altitude, 0.0);
    EXPECT_EQ(assigned.points.size(), 10000u);

    GPSRoute route(QStringLiteral("R"));
    GPSWaypoint a(QStringLiteral("A"), 1, 2);
    route.addWaypoint(a);
    a.setName(QStringLiteral("changed"));
    GPSRoute routeCopy = route;
    // The copy's "A" proves two things: addWaypoint() took its own copy before the waypoint was
    // renamed, and the copied route shares no points with the first.
    route.points[0].setName(QStringLiteral("B"));
    EXPECT_EQ(routeCopy.points[0].name(), QStringLiteral("A"));
}

}  // namespace

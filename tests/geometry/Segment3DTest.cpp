/*
 * Checks 3D segments against hand-worked results: containment, distances, intersections with
 * segments, lines and planes, clipping to a box, and copying. Most tests measure against one
 * shared unit segment on the x axis, while those that change a segment build their own. Many calls
 * answer twice, with a point or distance as the result and a status or code through a reference
 * argument, so the tests reuse one status variable and read it straight after the call that set
 * it.
 */
#include "geometry/core/Plane.h"
#include "geometry/core/Segment3D.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Starts at the origin with length 1, so the parameter of a point on it is simply its x
// coordinate.
const LineSegment3D unitX(P3D(0, 0, 0), P3D(1, 0, 0));

TEST(LineSegment3D, ContainsAndParameter)
{
    // The codes are 0 off the segment, 1 between the ends and 2 at an end point; a point that is
    // not contained has parameter -1. The rows also bracket the tolerance: 5e-7 beside the end b
    // still counts as that end, 2e-6 beside the middle does not.
    struct Case {
        P3D p;
        int contains;
        double parameter;
    } cases[] = {
        {P3D(0.5, 0, 0), 1, 0.5},
        {P3D(0.25, 0, 0), 1, 0.25},
        {P3D(0, 0, 0), 2, 0.0},
        {P3D(1, 5e-7, 0), 2, 1.0},
        {P3D(0.5, 2e-6, 0), 0, -1},
        {P3D(1.5, 0, 0), 0, -1},
        {P3D(2, 0, 0), 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unitX.contains(c.p), c.contains) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(unitX.parameterOf(c.p), c.parameter, 1e-9) << c.p.x << " " << c.p.y;
    }
    // With both ends equal there is no length to divide by; the shared position counts as an end
    // point and has parameter 0.
    const LineSegment3D point(P3D(1, 1, 1), P3D(1, 1, 1));
    EXPECT_TRUE(point.isDegenerate());
    EXPECT_EQ(point.contains(P3D(1, 1, 1)), 2);
    EXPECT_EQ(point.parameterOf(P3D(1, 1, 1)), 0.0);
}

TEST(LineSegment3D, DistanceFromPoint)
{
    P3D nearest;
    int code = -1;
    // The foot (0.5, 0, 0) lies inside the segment, which gives code 1, and the offset (0, 3, 4)
    // has length 5.
    EXPECT_DOUBLE_EQ(unitX.distance(P3D(0.5, 3, 4), nearest, code), 5.0);
    EXPECT_EQ(nearest, P3D(0.5, 0, 0));
    EXPECT_EQ(code, 1);
    // The foot would be at x = 4, beyond b, so the distance runs to b itself: offset (3, 4, 0),
    // length 5, code 0.
    EXPECT_DOUBLE_EQ(unitX.distance(P3D(4, 4, 0), nearest, code), 5.0);
    EXPECT_EQ(nearest, P3D(1, 0, 0));
    EXPECT_EQ(code, 0);
    EXPECT_DOUBLE_EQ(unitX.distance(P3D(-3, 0, 4), nearest), 5.0);
    EXPECT_EQ(nearest, P3D(0, 0, 0));

    P3D far;
    EXPECT_DOUBLE_EQ(unitX.farthestEndPoint(P3D(0.5, 0, 0), far), 0.5);
    EXPECT_EQ(far, P3D(0, 0, 0));  // a on a tie
    EXPECT_DOUBLE_EQ(unitX.farthestEndPoint(P3D(-1, 0, 0), far), 2.0);
    EXPECT_EQ(far, P3D(1, 0, 0));
}

TEST(LineSegment3D, EndPointsAndDirection)
{
    const LineSegment3D s(P3D(1, 2, 3), P3D(1, 2, 7));
    EXPECT_EQ(s.endPoint(0), P3D(1, 2, 3));
    EXPECT_EQ(s[1], P3D(1, 2, 7));
    // An index other than 0 and 1 yields the zero point.
    EXPECT_EQ(s.endPoint(2), P3D(0, 0, 0));
    EXPECT_DOUBLE_EQ(s.length, 4.0);
    EXPECT_EQ(s.direction(), V3D(0, 0, 1));
    EXPECT_EQ(s.line().origin, P3D(1, 2, 3));
    EXPECT_EQ(s.line().dir, V3D(0, 0, 1));
}

TEST(LineSegment3D, SegmentsMeet)
{
    int status = -1;
    // Crossing in an X.
    const LineSegment3D diagonal(P3D(0.5, -1, 0), P3D(0.5, 1, 0));
    EXPECT_EQ(unitX.intersect(diagonal, status), P3D(0.5, 0, 0));
    EXPECT_EQ(status, 1);

    // The lines meet inside this segment but beyond the other one's end.
    const LineSegment3D shortOne(P3D(0.5, 1, 0), P3D(0.5, 2, 0));
    // Only the status matters here. Both orders are tried because the lines meet at (0.5, 0, 0),
    // which is inside one segment and outside the other, so each must be tested against its own
    // range.
    unitX.intersect(shortOne, status);
    EXPECT_EQ(status, 0);
    shortOne.intersect(unitX, status);
    EXPECT_EQ(status, 0);

    // Meeting at a shared end point.
    const LineSegment3D fromEnd(P3D(1, 0, 0), P3D(1, 0, 5));
    EXPECT_EQ(unitX.intersect(fromEnd, status), P3D(1, 0, 0));
    EXPECT_EQ(status, 1);

    // Skew segments.
    unitX.intersect(LineSegment3D(P3D(0.5, -1, 1), P3D(0.5, 1, 1)), status);
    EXPECT_EQ(status, 0);

    // Collinear segments far from the coordinate origin: overlapping ones
    // meet, separated ones do not.
    const LineSegment3D far1(P3D(100, 100, 100), P3D(102, 100, 100));
    EXPECT_EQ(far1.intersect(LineSegment3D(P3D(101, 100, 100), P3D(105, 100, 100)), status),
              P3D(101, 100, 100));
    // Status 3 marks a collinear overlap, where the point returned is the start of the shared
    // stretch, x = 101.
    EXPECT_EQ(status, 3);
    far1.intersect(LineSegment3D(P3D(103, 100, 100), P3D(105, 100, 100)), status);
    EXPECT_EQ(status, 0);

    // A degenerate segment meets nothing.
    EXPECT_EQ(unitX.intersect(LineSegment3D(P3D(0.5, 0, 0), P3D(0.5, 0, 0)), status), P3D(0, 0, 0));
    EXPECT_EQ(status, 0);
}

TEST(LineSegment3D, SegmentAgainstLineAndPlane)
{
    int status = -1;
    EXPECT_EQ(unitX.intersect(Line3D(P3D(0.25, 5, 0), V3D(0, 1, 0)), status), P3D(0.25, 0, 0));
    EXPECT_EQ(status, 1);
    unitX.intersect(Line3D(P3D(3, 5, 0), V3D(0, 1, 0)), status);
    EXPECT_EQ(status, 0);
    // The line's origin at x = 50 and its reversed direction do not matter: it still covers the
    // whole segment.
    unitX.intersect(Line3D(P3D(50, 0, 0), V3D(-1, 0, 0)), status);
    EXPECT_EQ(status, 3);

    const Plane x07(V3D(1, 0, 0), P3D(0.7, 0, 0));
    EXPECT_EQ(unitX.intersect(x07, status), P3D(0.7, 0, 0));
    EXPECT_EQ(status, 1);
    // The point lies in the plane, yet a segment without length reports no intersection.
    EXPECT_EQ(LineSegment3D(P3D(0.7, 0, 0), P3D(0.7, 0, 0)).intersect(x07, status), P3D(0, 0, 0));
    EXPECT_EQ(status, 0);
}

TEST(LineSegment3D, ClipToBox)
{
    LineSegment3D s(P3D(-1, 0.5, 0.5), P3D(2, 0.5, 0.5));
    double t0 = -1, t1 = -1;
    // x runs from -1 to 2, so it reaches 0 after 1/3 of the way and 1 after 2/3. Both parameters
    // refer to the segment as it was before clipping.
    EXPECT_EQ(s.clipToBox(P3D(0, 0, 0), P3D(1, 1, 1), t0, t1), 1);
    EXPECT_NEAR(t0, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(t1, 2.0 / 3.0, 1e-12);
    EXPECT_EQ(s.a, P3D(0, 0.5, 0.5));
    EXPECT_EQ(s.b, P3D(1, 0.5, 0.5));
    EXPECT_NEAR(s.length, 1.0, 1e-12);
    EXPECT_EQ(s.line().origin, P3D(0, 0.5, 0.5));  // the line follows the new end points

    LineSegment3D beside(P3D(-1, 2, 0.5), P3D(2, 2, 0.5));
    // On a miss the parameters come back as the empty interval 1 to 0, and the segment collapses
    // to zero length at the origin.
    EXPECT_EQ(beside.clipToBox(P3D(0, 0, 0), P3D(1, 1, 1), t0, t1), 0);
    EXPECT_EQ(t0, 1.0);
    EXPECT_EQ(t1, 0.0);
    EXPECT_EQ(beside.a, P3D(0, 0, 0));
    EXPECT_EQ(beside.b, P3D(0, 0, 0));
    EXPECT_EQ(beside.length, 0.0);

    // It crosses the x range at parameters 0.22 to 0.44 but the y range only at 0.56 to 0.78; as
    // these do not overlap, it misses the box although it spans both ranges.
    LineSegment3D pastCorner(P3D(-1, 3.5, 0.5), P3D(3.5, -1, 0.5));  // passes the corner (1, 1) outside
    EXPECT_EQ(pastCorner.clipToBox(P3D(0, 0, 0), P3D(1, 1, 1), t0, t1), 0);
}

TEST(LineSegment3D, CopyAndAssignKeepOwnLines)
{
    LineSegment3D source(P3D(0, 0, 0), P3D(0, 2, 0));
    source.line();
    source.stamp = 9;
    LineSegment3D copy(source);
    EXPECT_EQ(copy.stamp, 0);
    EXPECT_EQ(copy.refCount(), 0);
    EXPECT_DOUBLE_EQ(copy.length, 2.0);

    LineSegment3D target(P3D(5, 5, 5), P3D(6, 5, 5));
    target.stamp = 4;
    target.line();
    target = source;
    // Assignment takes over the geometry but leaves the target's own stamp, whereas a copy starts
    // with stamp 0.
    EXPECT_EQ(target.stamp, 4);
    EXPECT_EQ(target.line().dir, V3D(0, 1, 0));
    EXPECT_NE(&target.line(), &source.line());
    // The line was already requested above, so new end points must also show in its direction.
    target.set(P3D(0, 0, 0), P3D(3, 0, 0));
    EXPECT_EQ(target.line().dir, V3D(1, 0, 0));
    EXPECT_DOUBLE_EQ(target.length, 3.0);
}

TEST(LineSegment3D, DistanceOfTwoSegments)
{
    P3D p1, p2;
    int c1 = -1, c2 = -1;
    // Skew segments whose closest points lie inside both.
    const LineSegment3D across(P3D(0.5, -1, 2), P3D(0.5, 1, 2));
    EXPECT_NEAR(distance(unitX, across, &p1, &p2, &c1, &c2), 2.0, 1e-12);
    EXPECT_EQ(p1, P3D(0.5, 0, 0));
    EXPECT_EQ(p2, P3D(0.5, 0, 2));
    EXPECT_EQ(c1, 1);
    EXPECT_EQ(c2, 1);

    // The lines come closest beyond the second segment's end: its end
    // point a is the query point (code 2) and finds the foot (code 1).
    const LineSegment3D beyond(P3D(0.5, 1, 1), P3D(0.5, 3, 1));
    EXPECT_NEAR(distance(unitX, beyond, &p1, &p2, &c1, &c2), std::sqrt(2.0), 1e-12);
    EXPECT_EQ(p1, P3D(0.5, 0, 0));
    EXPECT_EQ(p2, P3D(0.5, 1, 1));
    EXPECT_EQ(c1, 1);
    EXPECT_EQ(c2, 2);

    // Parallel segments side by side, shifted: the first's end b is nearest.
    const LineSegment3D parallel(P3D(2, 1, 0), P3D(3, 1, 0));
    // The offset from (1, 0, 0) to (2, 1, 0) is (1, 1, 0), hence the square root of 2.
    EXPECT_NEAR(distance(unitX, parallel, &p1, &p2, &c1, &c2), std::sqrt(2.0), 1e-12);
    EXPECT_EQ(p2, P3D(2, 1, 0));
    EXPECT_EQ(p1, P3D(1, 0, 0));

    // Without output arguments only the distance is given.
    EXPECT_NEAR(distance(parallel, unitX), std::sqrt(2.0), 1e-12);
}

}  // namespace

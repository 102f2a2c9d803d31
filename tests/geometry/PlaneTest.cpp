/*
 * Exercises lines, planes, triangle splitting and plane frames against values worked out by hand
 * or against geometric properties that must hold. Integer codes carry much of the meaning: for
 * lines and planes 1 is a single meeting (a point or a line), 0 no meeting and 3 coincidence or
 * containment, while a segment adds 2 for an end on the plane. Several calls also write a point,
 * line or triangle through an argument, so the tests check both the code and that output. The
 * constant plane z = 0 serves several of the tests and is copied before being moved.
 */
#include "geometry/core/KexRandom.h"
#include "geometry/core/Plane.h"
#include "geometry/core/Segment3D.h"
#include "geometry/core/Tr3D.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The cross product of the two edges from the first point, (1, 0, 0) x (0, 1, 0), is (0, 0, 1), so
// the normal points up and d is 0. The signs expected from side() depend on this order of the
// points.
const Plane xyPlane(P3D(0, 0, 0), P3D(1, 0, 0), P3D(0, 1, 0));

TEST(Line3D, ConstructionAndPointTests)
{
    const Line3D line(P3D(1, 1, 1), P3D(1, 1, 4));
    EXPECT_EQ(line.dir, V3D(0, 0, 1));
    EXPECT_EQ(line.origin, P3D(1, 1, 1));
    EXPECT_TRUE(line.contains(P3D(1, 1, -7)));
    EXPECT_FALSE(line.contains(P3D(1, 1.1, 0)));
    // Two points 5e-7 apart count as the same point, so they give no direction and the line is
    // null, just as with a zero vector.
    EXPECT_TRUE(Line3D(P3D(1, 1, 1), P3D(1, 1, 1 + 5e-7)).isNull());
    EXPECT_TRUE(Line3D(P3D(0, 0, 0), V3D(0, 0, 0)).isNull());
    // Directions are stored at unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    EXPECT_EQ(Line3D(P3D(0, 0, 0), V3D(0, 3, 4)).dir, V3D(0, 0.6, 0.8));
    EXPECT_EQ(Line3D(LineSegment3D(P3D(0, 0, 0), P3D(0, 0, -2))).dir, V3D(0, 0, -1));

    P3D foot;
    // The nearest point on x = 1, y = 1 is (1, 1, 9); the offset (3, 4, 0) has length 5, and
    // distance2 gives its square, 25.
    EXPECT_DOUBLE_EQ(line.distance(P3D(4, 5, 9), foot), 5.0);
    EXPECT_EQ(foot, P3D(1, 1, 9));
    EXPECT_DOUBLE_EQ(line.distance2(P3D(4, 5, 9)), 25.0);
    // A point on an oblique line does not give a NaN distance.
    const Line3D oblique(P3D(0.1, 0.2, 0.3), P3D(0.7, 1.9, 2.3));
    // The point is one of the two that defined the line, so its true distance is 0. Only NaN is
    // ruled out, because rounding may leave a tiny remainder.
    EXPECT_FALSE(std::isnan(oblique.distance(P3D(0.7, 1.9, 2.3))));
    EXPECT_TRUE(line.isParallel(Line3D(P3D(5, 5, 5), V3D(0, 0, -2))));
}

TEST(Line3D, MeetingOfTwoLines)
{
    const Line3D xAxis(P3D(0, 0, 0), V3D(1, 0, 0));
    // Starts at a value that none of the checks expects, so a call that failed to write the status
    // would be noticed.
    int status = -1;
    EXPECT_EQ(xAxis.intersect(Line3D(P3D(2, -1, 0), V3D(0, 1, 0)), status), P3D(2, 0, 0));
    EXPECT_EQ(status, 1);
    // Without a single meeting point the result is (0, 0, 0), which is also a valid point on the x
    // axis. Callers have to read the status to tell the two apart.
    EXPECT_EQ(xAxis.intersect(Line3D(P3D(0, 1, 0), V3D(1, 0, 0)), status), P3D(0, 0, 0));
    EXPECT_EQ(status, 0);
    xAxis.intersect(xAxis, status);
    EXPECT_EQ(status, 3);
    // The same line running the other way.
    xAxis.intersect(Line3D(P3D(7, 0, 0), V3D(-1, 0, 0)), status);
    EXPECT_EQ(status, 3);
    // Seen from above the lines cross at (2, 0), but the second runs at z = 1, so they never
    // touch. Skew and parallel lines share status 0.
    xAxis.intersect(Line3D(P3D(2, -1, 1), V3D(0, 1, 0)), status);  // skew
    EXPECT_EQ(status, 0);
    // An oblique pair meeting at (1, 2, 3), solved in a plane other than xy.
    const Line3D a(P3D(1, 2, 3) - V3D(1, 2, 0), V3D(1, 2, 0));
    // The directions (1, 2, 0) and (0, 1, 3) have the cross product (6, -3, 1). Its x component is
    // the largest, so the yz projection is the best conditioned one for solving this pair and xy
    // the worst.
    const Line3D b(P3D(1, 2, 3) + V3D(0, 1, 3), V3D(0, 1, 3));
    EXPECT_EQ(a.intersect(b, status), P3D(1, 2, 3));
    EXPECT_EQ(status, 1);

    // classify gives the same codes as intersect without producing a point.
    EXPECT_EQ(xAxis.classify(Line3D(P3D(2, -1, 0), V3D(0, 1, 0))), 1);
    EXPECT_EQ(xAxis.classify(Line3D(P3D(2, -1, 1), V3D(0, 1, 0))), 0);
    EXPECT_EQ(xAxis.classify(Line3D(P3D(9, 0, 0), V3D(-1, 0, 0))), 3);
    EXPECT_EQ(xAxis.classify(Line3D(P3D(9, 1, 0), V3D(-1, 0, 0))), 0);
}

TEST(Line3D, DistanceOfTwoLines)
{
    const Line3D l1(P3D(1, 2, 3), V3D(1, 1, 0));
    const Line3D l2(P3D(-2, 0, 5), V3D(0, 1, 1));
    P3D p1, p2;
    // The cross product of the directions is (1, -1, 1) and the origins differ by (-3, -2, 2), so
    // the distance is 1 / sqrt(3), about 0.577. The checks below don't use that number: p1 and p2
    // must lie on their own lines and their connection must be perpendicular to both, which fixes
    // the pair.
    const double d = distance(l1, l2, &p1, &p2);
    EXPECT_NEAR(distance(p1, p2), d, 1e-9);
    EXPECT_NEAR(l1.distance(p1), 0.0, 1e-9);
    EXPECT_NEAR(l2.distance(p2), 0.0, 1e-9);
    EXPECT_NEAR(dot(p2 - p1, l1.dir), 0.0, 1e-9);
    EXPECT_NEAR(dot(p2 - p1, l2.dir), 0.0, 1e-9);
    // Swapping the lines must not change the distance, and the two output pointers may be left
    // out.
    EXPECT_NEAR(distance(l2, l1), d, 1e-12);

    // Parallel lines: the foot of the second origin and that origin.
    const Line3D xAxis(P3D(0, 0, 0), V3D(1, 0, 0));
    // Parallel lines have no unique closest pair, so the second origin (3, 0, 4) is taken and
    // projected to (3, 0, 0). The opposite directions must not matter.
    EXPECT_DOUBLE_EQ(distance(xAxis, Line3D(P3D(3, 0, 4), V3D(-1, 0, 0)), &p1, &p2), 4.0);
    EXPECT_EQ(p1, P3D(3, 0, 0));
    EXPECT_EQ(p2, P3D(3, 0, 4));
}

TEST(Line3D, Collinear)
{
    const P3D p(0, 0, 0), q(1, 1, 1), far(2, 2, 2);
    // The tolerance here is far tighter than the one for equal points: 1e-13 off the line passes
    // and 1e-9 fails.
    EXPECT_TRUE(collinear(p, q, far + V3D(1e-13, -1e-13, 0)));
    EXPECT_FALSE(collinear(p, q, far + V3D(1e-9, -1e-9, 0)));
    EXPECT_TRUE(collinear(far, p, q));  // any order
    EXPECT_FALSE(collinear(p, P3D(1, 0, 0), P3D(0, 1, 0)));
    EXPECT_TRUE(collinear(p, p, p));
    // Off the line by 1e-13 and by 1e-9 at unit scale.
    EXPECT_TRUE(collinear(P3D(0, 0, 0), P3D(1, 1e-13, 0), P3D(2, 0, 0)));
    EXPECT_FALSE(collinear(P3D(0, 0, 0), P3D(1, 1e-9, 0), P3D(2, 0, 0)));
    // The same three kinds of point with the displaced one at the end instead of in the middle;
    // the answer must not depend on which point is off.
    EXPECT_FALSE(collinear(P3D(0, 0, 0), P3D(2, 1e-9, 0), P3D(1, 0, 0)));
    // These points form a right angle, yet they lie within 1e-7 of each other. Coincidence has to
    // win over the angle.
    EXPECT_TRUE(collinear(p, P3D(1e-7, 0, 0), P3D(0, 1e-7, 0)));  // all three coincide
}

TEST(Line3D, LineAgainstPlane)
{
    int status = -1;
    // From z = 5 straight down, the plane is reached after 5 units at (1, 2, 0).
    const Line3D down(P3D(1, 2, 5), V3D(0, 0, -1));
    EXPECT_EQ(down.intersect(xyPlane, status), P3D(1, 2, 0));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(down.classify(xyPlane), 1);
    EXPECT_EQ(Line3D(P3D(0, 0, 0), V3D(1, 1, 0)).classify(xyPlane), 3);
    EXPECT_EQ(Line3D(P3D(0, 0, 1), V3D(1, 1, 0)).classify(xyPlane), 0);
    // A default line is null and reports no meeting, although its origin may well lie on the
    // plane.
    EXPECT_EQ(Line3D().classify(xyPlane), 0);

    // Unlike a line, a ray only counts what lies ahead of its origin. From z = 5 pointing up the
    // infinite line would hit the plane at z = 0, but the ray gives 0. An origin on the plane
    // gives 3 even if the ray then leaves it.
    struct Ray {
        Line3D ray;
        int result;
    } rays[] = {
        {Line3D(P3D(0, 0, 5), V3D(0, 0, -1)), 1},   // towards the plane
        {Line3D(P3D(0, 0, 5), V3D(0, 0, 1)), 0},    // away from it
        {Line3D(P3D(0, 0, -5), V3D(0, 1, 1)), 1},   // from below, towards it
        {Line3D(P3D(0, 0, 0), V3D(0, 0, 1)), 3},    // starting on it
        {Line3D(P3D(0, 0, 0), V3D(1, 0, 0)), 3},    // lying in it
        {Line3D(P3D(0, 0, 1), V3D(1, 0, 0)), 0},    // parallel above
        {Line3D(), 0},
    };
    for (const Ray& r : rays)
        EXPECT_EQ(r.ray.rayMeetsPlane(xyPlane), r.result) << r.ray.origin.z << " " << r.ray.dir.z;
}

TEST(Plane, ConstructionSideAndProjection)
{
    EXPECT_EQ(xyPlane.normal(), V3D(0, 0, 1));
    EXPECT_EQ(xyPlane.d, 0.0);
    // The sign is the reverse of evaluate(): the side the normal points to is -1, the other one 1.
    // Heights such as 5e-7 still count as on the plane and give 0.
    EXPECT_EQ(xyPlane.side(P3D(0, 0, 1)), -1);
    EXPECT_EQ(xyPlane.side(P3D(0, 0, -1)), 1);
    EXPECT_EQ(xyPlane.side(P3D(5, 5, 5e-7)), 0);
    EXPECT_TRUE(xyPlane.contains(P3D(3, -4, 0)));

    const Plane shifted(V3D(0, 0, 4), P3D(7, 7, 2));
    EXPECT_EQ(shifted.normal(), V3D(0, 0, 1));
    // d is minus the dot product of the unit normal and the point: -(0, 0, 1) . (7, 7, 2) = -2. At
    // z = 5 evaluate then gives 5 - 2 = 3.
    EXPECT_DOUBLE_EQ(shifted.d, -2.0);
    EXPECT_DOUBLE_EQ(shifted.evaluate(P3D(0, 0, 5)), 3.0);
    P3D foot;
    // The point lies 3 below the plane and the result is still positive, so project returns an
    // unsigned distance.
    EXPECT_DOUBLE_EQ(shifted.project(P3D(1, 2, -1), foot), 3.0);
    EXPECT_EQ(foot, P3D(1, 2, 2));

    // A point and two spanning vectors: (0, 2, 0) x (0, 0, 3) = (6, 0, 0), normalised to (1, 0,
    // 0).
    const Plane spanned(P3D(0, 0, 1), V3D(0, 2, 0), V3D(0, 0, 3));
    EXPECT_EQ(spanned.normal(), V3D(1, 0, 0));
    EXPECT_TRUE(spanned.contains(P3D(0, 9, -9)));

    // Collinear points, a normal of length 1e-7 and the default constructor all end in a null
    // plane, as none gives a usable direction.
    EXPECT_TRUE(Plane(P3D(0, 0, 0), P3D(1, 1, 1), P3D(2, 2, 2)).isNull());
    EXPECT_TRUE(Plane(V3D(0, 0, 1e-7), P3D(1, 1, 1)).isNull());
    EXPECT_TRUE(Plane().isNull());
    Plane moved(xyPlane);
    // A negative offset moves the plane along its normal: -1 takes z = 0 to z = 1. It works on a
    // copy since xyPlane is shared and constant.
    moved.offset(-1);
    EXPECT_TRUE(moved.contains(P3D(0, 0, 1)));
    EXPECT_EQ(Plane(Tr3D(P3D(0, 0, 0), P3D(0, 1, 0), P3D(1, 0, 0))).normal(), V3D(0, 0, -1));
}

TEST(Plane, ClassifyPlanesWhicheverWayTheNormalsPoint)
{
    // This plane has d = -2. The same plane with its normal reversed has d = 2, while z = -2 with
    // a reversed normal has d = -2 again. Comparing d alone would therefore get both wrong; the
    // direction of the normals has to be taken into account.
    const Plane up(V3D(0, 0, 1), P3D(0, 0, 2));
    struct Case {
        Plane other;
        int relation;
        int lineStatus;
    } cases[] = {
        {Plane(V3D(0, 0, 3), P3D(5, 5, 2)), 3, 3},
        {Plane(V3D(0, 0, -1), P3D(5, 5, 2)), 3, 3},  // same plane, opposite normal
        {Plane(V3D(0, 0, 1), P3D(0, 0, 3)), 0, 0},
        {Plane(V3D(0, 0, -1), P3D(0, 0, 3)), 0, 0},
        {Plane(V3D(0, 0, -1), P3D(0, 0, -2)), 0, 0},  // mirror image: d equal after negation
        {Plane(V3D(1, 0, 0), P3D(0, 0, 0)), 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(up.classify(c.other), c.relation) << c.other.c << " " << c.other.d;
        // The relation is symmetric, so both orders must give the same code.
        EXPECT_EQ(c.other.classify(up), c.relation) << c.other.c << " " << c.other.d;
        Line3D line;
        EXPECT_EQ(up.intersect(c.other, line), c.lineStatus) << c.other.c << " " << c.other.d;
    }
}

TEST(Plane, LineOfTwoPlanes)
{
    const Plane planes[] = {
        Plane(V3D(0, 0, 1), P3D(0, 0, 2)), Plane(V3D(1, 0, 0), P3D(3, 0, 0)),
        Plane(V3D(0, 1, 0), P3D(0, -1, 0)), Plane(V3D(1, 2, -2), P3D(1, 1, 1)),
    };
    for (const Plane& p : planes) {
        for (const Plane& q : planes) {
            // A plane against itself is coincident and has no single line, so it is skipped by
            // address. The 12 ordered pairs left are all non-parallel.
            if (&p == &q)
                continue;
            Line3D line;
            ASSERT_EQ(p.intersect(q, line), 1);
            // Two different points fix the line: t = 0 tests the origin and t = 2.5 the direction.
            for (double t : {0.0, 2.5}) {
                const P3D onLine = line.origin + t * line.dir;
                EXPECT_NEAR(p.evaluate(onLine), 0.0, 1e-9);
                EXPECT_NEAR(q.evaluate(onLine), 0.0, 1e-9);
            }
            // With a zero direction both values of t would give the origin and the checks above
            // would pass, so the length is tested separately.
            EXPECT_GT(line.dir.length(), 1e-3);
        }
    }
}

TEST(Plane, LinesAndSegments)
{
    // Shared by all rows on purpose. The third row leaves (2, 0, 0) in it and the fourth expects
    // (0, 0, 0), so intersect must reset the point when there is no single meeting.
    P3D point;
    struct Case {
        P3D a, b;
        int status;
        P3D point;
        // Coarser than the status for segments: crossing, touching and lying in the plane all give
        // 1, and 0 means no contact.
        int classify;
    } cases[] = {
        {P3D(0, 0, -1), P3D(0, 0, 1), 1, P3D(0, 0, 0), 1},
        {P3D(0, 0, 0), P3D(0, 0, 1), 2, P3D(0, 0, 0), 1},
        {P3D(0, 0, 1), P3D(2, 0, 0), 2, P3D(2, 0, 0), 1},
        {P3D(0, 0, 1), P3D(0, 0, 2), 0, P3D(0, 0, 0), 0},
        {P3D(1, 1, 0), P3D(2, 3, 0), 3, P3D(0, 0, 0), 1},
        {P3D(1, 1, -1), P3D(3, 5, 3), 1, P3D(1.5, 2, 0), 1},
    };
    // In the last row z runs from -1 to 3 and reaches 0 after a quarter of the way: (1, 1) + (2,
    // 4) / 4 = (1.5, 2).
    for (const Case& c : cases) {
        const LineSegment3D s(c.a, c.b);
        EXPECT_EQ(xyPlane.intersect(s, point), c.status) << c.a.z << " " << c.b.z;
        EXPECT_EQ(point, c.point) << c.a.z << " " << c.b.z;
        EXPECT_EQ(xyPlane.classify(s), c.classify) << c.a.z << " " << c.b.z;
    }
    EXPECT_TRUE(xyPlane.containsSegment(LineSegment3D(P3D(1, 1, 0), P3D(2, 3, 0))));
    // One end on the plane is not enough; both have to be.
    EXPECT_FALSE(xyPlane.containsSegment(LineSegment3D(P3D(1, 1, 0), P3D(2, 3, 1))));

    EXPECT_EQ(xyPlane.intersect(Line3D(P3D(1, 1, 1), V3D(1, 0, 0)), point), 0);
    // A line inside the plane gives 3 and a zeroed point, whereas its classify also gives 3, not
    // the 1 that a segment gets.
    EXPECT_EQ(xyPlane.intersect(Line3D(P3D(1, 1, 0), V3D(1, 0, 0)), point), 3);
    EXPECT_EQ(point, P3D(0, 0, 0));
    EXPECT_EQ(xyPlane.classify(Line3D(P3D(1, 1, 0), V3D(1, 0, 0))), 3);
    EXPECT_TRUE(xyPlane.containsLine(Line3D(P3D(1, 1, 0), V3D(1, 1, 0))));
    EXPECT_FALSE(xyPlane.containsLine(Line3D(P3D(1, 1, 0), V3D(1, 1, 1))));
    EXPECT_TRUE(xyPlane.isParallel(Line3D(P3D(1, 1, 9), V3D(1, 1, 0))));
}

// Adds up the pieces of a split, so that a lost or overlapping part shows as a difference from the
// area of the whole triangle. The first n entries must be valid.
double totalArea(const Tr3D* t, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += t[i].area();
    return sum;
}

TEST(Plane, SplitTriangle)
{
    const Tr3D t(P3D(0, 0, 0), P3D(2, 0, 0), P3D(0, 2, 0));
    Tr3D pieces[3];

    // Two edges crossed: the lone vertex (2, 0, 0) gets its own triangle.
    ASSERT_EQ(Plane(V3D(1, 0, 0), P3D(0.5, 0, 0)).splitTriangle(t, pieces[0], pieces[1], pieces[2]), 3);
    // The cut x = 0.5 meets the edges at (0.5, 0) and (0.5, 1.5). The corner piece is 1.5 * 1.5 /
    // 2 = 1.125; the remaining quadrilateral of 0.875 is divided into the other two pieces.
    EXPECT_NEAR(totalArea(pieces, 3), 2.0, 1e-12);
    EXPECT_NEAR(pieces[0].area(), 1.125, 1e-12);
    EXPECT_NEAR(pieces[0].distance(P3D(2, 0, 0)), 0.0, 1e-12);
    // Equal normals show that the pieces keep the winding of the source triangle.
    for (const Tr3D& piece : pieces)
        EXPECT_EQ(piece.normal(), V3D(0, 0, 1));

    // Through a vertex and across the opposite edge: two pieces.
    const Plane diagonal(P3D(0, 0, 0), V3D(1, 1, 0), V3D(0, 0, 1));
    ASSERT_EQ(diagonal.splitTriangle(t, pieces[0], pieces[1], pieces[2]), 2);
    EXPECT_NEAR(pieces[0].area(), 1.0, 1e-12);
    EXPECT_NEAR(pieces[1].area(), 1.0, 1e-12);
    EXPECT_EQ(pieces[0].normal(), V3D(0, 0, 1));
    EXPECT_EQ(pieces[1].normal(), V3D(0, 0, 1));

    // The mirrored triangle keeps its own normal direction in the pieces.
    const Tr3D flipped(P3D(0, 0, 0), P3D(0, 2, 0), P3D(2, 0, 0));
    ASSERT_EQ(Plane(V3D(1, 0, 0), P3D(0.5, 0, 0)).splitTriangle(flipped, pieces[0], pieces[1], pieces[2]), 3);
    for (const Tr3D& piece : pieces)
        EXPECT_EQ(piece.normal(), V3D(0, 0, -1));

    // Touching one vertex only: a copy and no cut.
    Tr3D copy;
    // The return value 0 doesn't reveal whether the first output was written. A default triangle
    // has v1 at (0, 0, 0), so the (2, 0, 0) below shows that the copy was made.
    EXPECT_EQ(Plane(V3D(1, 1, 0), P3D(0, 0, 0)).splitTriangle(t, copy, pieces[1], pieces[2]), 0);
    EXPECT_EQ(copy.v1, P3D(2, 0, 0));
    // An edge in the plane, or no meeting at all: nothing.
    Tr3D untouched;
    // The plane y = 0 holds the edge from (0, 0, 0) to (2, 0, 0). Unlike contact at one vertex,
    // this leaves the output as it was.
    EXPECT_EQ(Plane(V3D(0, 1, 0), P3D(0, 0, 0)).splitTriangle(t, untouched, pieces[1], pieces[2]), 0);
    EXPECT_EQ(Plane(V3D(1, 0, 0), P3D(5, 0, 0)).splitTriangle(t, untouched, pieces[1], pieces[2]), 0);
    EXPECT_EQ(untouched.v1, P3D(0, 0, 0));
}

TEST(PlaneFrame, FromPoints)
{
    // The first point is the origin and the second sets the u axis. The third only picks the side
    // of v: (1, 1, 0) loses its part along u and leaves (0, 1, 0).
    const PlaneFrame frame(P3D(0, 0, 0), P3D(2, 0, 0), P3D(1, 1, 0));
    EXPECT_EQ(frame.uAxis, V3D(1, 0, 0));
    EXPECT_EQ(frame.vAxis, V3D(0, 1, 0));
    EXPECT_EQ(frame.toPlane(P3D(1, 2, 0)), P2D(1, 2));
    EXPECT_EQ(frame.toSpace(1, 2), P3D(1, 2, 0));
    // A minimum of HUGE_VAL marks a region that has not been set.
    EXPECT_TRUE(frame.region.min.x == HUGE_VAL);

    const PlaneFrame tilted(P3D(1, 1, 1), V3D(0, 0, 2), V3D(1, 0, 1));
    EXPECT_EQ(tilted.uAxis, V3D(0, 0, 1));
    EXPECT_EQ(tilted.vAxis, V3D(1, 0, 0));
    // Relative to the origin the point is (3, 0, 2), which is 2 along u = z and 3 along v = x.
    EXPECT_EQ(tilted.toPlane(P3D(4, 1, 3)), P2D(2, 3));
    EXPECT_TRUE(tilted.plane.contains(P3D(4, 1, 3)));

    const PlaneFrame fromTriangle(Tr3D(P3D(0, 0, 5), P3D(0, 3, 5), P3D(-1, 0, 5)));
    EXPECT_EQ(fromTriangle.uAxis, V3D(0, 1, 0));
    EXPECT_EQ(fromTriangle.vAxis, V3D(-1, 0, 0));
}

// Checks what every frame must satisfy whichever axes were picked: unit length, right angles, v =
// normal x u (so the frame is right-handed) and an origin on the plane.
void expectOrthonormalFrame(const PlaneFrame& f)
{
    const V3D n = f.plane.normal();
    EXPECT_NEAR(f.uAxis.length(), 1.0, 1e-12);
    EXPECT_NEAR(f.vAxis.length(), 1.0, 1e-12);
    EXPECT_NEAR(dot(f.uAxis, f.vAxis), 0.0, 1e-12);
    EXPECT_NEAR(dot(f.uAxis, n), 0.0, 1e-12);
    EXPECT_EQ(f.vAxis, n.cross(f.uAxis));
    EXPECT_TRUE(f.plane.contains(f.origin));
}

TEST(PlaneFrame, RandomAxesFromNormal)
{
    // A normal alone leaves the rotation of the axes open, and it is drawn from the random
    // sequence. The same seed directly before each construction is what makes the two frames
    // equal.
    kex::srand(7);
    PlaneFrame frame(V3D(0, 0, 2), P3D(1, 1, 1));
    EXPECT_EQ(frame.plane.normal(), V3D(0, 0, 1));
    expectOrthonormalFrame(frame);

    kex::srand(7);
    const PlaneFrame again(V3D(0, 0, 2), P3D(1, 1, 1));
    EXPECT_EQ(again.uAxis, frame.uAxis);  // the axes follow the kit's random sequence

    frame.region = BBox2D(P2D(0, 0), P2D(1, 1));
    frame.disc = Circ2D(P2D(0, 0), 2.0);
    // Moves the plane parallel to itself through the new origin, here to z = 4. Region and disc
    // stay set.
    frame.setOrigin(P3D(5, -3, 4));
    EXPECT_EQ(frame.plane.normal(), V3D(0, 0, 1));
    EXPECT_TRUE(frame.plane.contains(P3D(0, 0, 4)));
    expectOrthonormalFrame(frame);
    EXPECT_EQ(frame.disc.radius, 2.0);
    EXPECT_FALSE(frame.region.min.x == HUGE_VAL);

    const PlaneFrame oblique(V3D(1, -2, 0.5), P3D(-3, 0, 2));
    expectOrthonormalFrame(oblique);
}

TEST(PlaneFrame, CopyAndAssignmentTreatRegionDifferently)
{
    PlaneFrame source(P3D(0, 0, 0), P3D(1, 0, 0), P3D(0, 1, 0));
    source.region = BBox2D(P2D(0, 0), P2D(1, 1));
    source.disc = Circ2D(P2D(0, 0), 3.0);

    // Copy construction takes over the axes but neither region nor disc: both start out unset.
    const PlaneFrame copy(source);
    EXPECT_TRUE(copy.region.min.x == HUGE_VAL);
    EXPECT_EQ(copy.disc.radius, 0.0);
    EXPECT_EQ(copy.uAxis, V3D(1, 0, 0));

    PlaneFrame target(P3D(0, 0, 9), P3D(0, 1, 9), P3D(0, 0, 10));
    // Gets its own region before the assignment, so that keeping it, clearing it and taking the
    // source's can be told apart.
    target.region = BBox2D(P2D(-5, -5), P2D(5, 5));
    target = source;
    EXPECT_EQ(target.uAxis, V3D(1, 0, 0));
    EXPECT_EQ(target.origin, P3D(0, 0, 0));
    // Assignment replaces plane, origin and axes but leaves the target's region: (5, 5), not the
    // source's (1, 1). The disc radius of 3 isn't taken over either.
    EXPECT_EQ(target.region.max, P2D(5, 5));
    EXPECT_EQ(target.disc.radius, 0.0);
}

TEST(PlaneFrame, RegionAndDisc)
{
    PlaneFrame frame(P3D(0, 0, 1), P3D(1, 0, 1), P3D(0, 1, 1));
    frame.region = BBox2D(P2D(0, 0), P2D(1, 1));
    frame.disc = Circ2D(P2D(5, 5), 1.0);  // the centre is not used for points on the disc

    EXPECT_TRUE(frame.containsInRegion(P3D(0.5, 0.5, 1)));
    // The corner of the region counts as inside.
    EXPECT_TRUE(frame.containsInRegion(P3D(1, 1, 1)));
    EXPECT_FALSE(frame.containsInRegion(P3D(0.5, 0.5, 1.1)));
    EXPECT_FALSE(frame.containsInRegion(P3D(2, 0.5, 1)));

    // Measured from the frame's origin (0, 0, 1): radius 1 along v gives (0, 1, 1). With the
    // disc's centre it would have been (5, 6, 1).
    EXPECT_EQ(frame.pointOnDisc(std::numbers::pi / 2), P3D(0, 1, 1));
    // Here the centre (5, 5) does count: a distance of 0.5 is inside (1), 1 is on the rim (2), 2
    // is outside (0). A point off the plane gives 0 even above the centre.
    EXPECT_EQ(frame.classifyInDisc(P3D(5, 5.5, 1)), 1);
    EXPECT_EQ(frame.classifyInDisc(P3D(6, 5, 1)), 2);
    EXPECT_EQ(frame.classifyInDisc(P3D(7, 5, 1)), 0);
    EXPECT_EQ(frame.classifyInDisc(P3D(5, 5, 2)), 0);

    // The triangles lie at z = 0 and the frame at z = 1, so only their projection into the frame
    // is compared. The first one covers the region without having a vertex in it; the second has a
    // vertex inside.
    EXPECT_TRUE(frame.intersectsTriangle(Tr3D(P3D(-1, -1, 0), P3D(3, -1, 0), P3D(-1, 3, 0))));
    EXPECT_TRUE(frame.intersectsTriangle(Tr3D(P3D(0.5, 0.5, 0), P3D(3, 0.5, 0), P3D(0.5, 3, 0))));
    EXPECT_FALSE(frame.intersectsTriangle(Tr3D(P3D(2, 2, 0), P3D(3, 2, 0), P3D(2, 3, 0))));
}

}  // namespace

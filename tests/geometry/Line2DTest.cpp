/*
 * Tests tolerant 2D geometry: infinite lines, segments and circles. Many answers come as small
 * integer codes, with points delivered as return values or through output parameters. A segment
 * builds its line when first needed and treats it as stale once its ends change, so copying,
 * assigning and resetting get their own test. Several cases sit just inside or outside the
 * tolerance to pin down where a result flips.
 */
#include "geometry/core/Circ2D.h"
#include "geometry/core/Line2D.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Line2D, ConstructionAndSides) {
    Line2D null;
    // The points are about 7e-7 apart, too close to define a direction, so set returns 1 and the
    // line becomes null.
    EXPECT_EQ(null.set(P2D(1, 1), P2D(1 + 5e-7, 1 - 5e-7)), 1);
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.evaluate(P2D(7, 9)), 0.0);

    // Looking along the line from its first to its second point, the left is negative and the
    // right positive.
    Line2D l(P2D(0, 0), P2D(1, 0));
    EXPECT_FALSE(l.isNull());
    EXPECT_EQ(l.side(P2D(0, 1)), -1);
    EXPECT_EQ(l.side(P2D(0, -1)), 1);
    EXPECT_EQ(l.side(P2D(0.5, 5e-7)), 0);
    // normalised: the value is the signed distance
    EXPECT_DOUBLE_EQ(Line2D(P2D(0, 0), P2D(3, 4)).evaluate(P2D(4, -3)), 5.0);
    EXPECT_EQ(l.set(P2D(2, 2), P2D(2, 5)), 0);
}

TEST(Line2D, Intersect) {
    int status = -1;
    const Line2D h(P2D(0, 1), P2D(4, 1));
    EXPECT_EQ(h.intersect(Line2D(P2D(2, 0), P2D(2, 7)), status), P2D(2, 1));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(h.isCrossing(Line2D(P2D(2, 0), P2D(2, 7))));

    // For parallel lines the returned point is merely (0, 0), which could be a real crossing, so
    // the status has to be checked.
    EXPECT_EQ(h.intersect(Line2D(P2D(0, 3), P2D(1, 3)), status), P2D(0, 0));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(h.isCrossing(Line2D(P2D(0, 3), P2D(1, 3))));
    h.intersect(Line2D(P2D(-5, 1), P2D(9, 1)), status);
    EXPECT_EQ(status, 3);
    // The same line run the other way is the same line, also away from the
    // origin, and a parallel reverse line stays apart.
    h.intersect(Line2D(P2D(9, 1), P2D(-5, 1)), status);
    EXPECT_EQ(status, 3);
    // y = 1 run rightwards evaluates as 1 - y, and y = -1 run leftwards as y + 1. The constants
    // are equal while the normals are opposite, so comparing constants alone would merge the two.
    h.intersect(Line2D(P2D(9, -1), P2D(-5, -1)), status);
    EXPECT_EQ(status, 0);
}

TEST(LineSegment2D, Intersects) {
    const LineSegment2D s(P2D(0, 0), P2D(2, 2));
    // expected is 0 for no intersection, 1 for a proper crossing, 2 when an end lies on the other
    // segment and 3 for a shared collinear piece.
    struct Case { LineSegment2D o; int expected; };
    const Case cases[] = {
        {{P2D(0, 2), P2D(2, 0)}, 1},          // X
        {{P2D(1, 1), P2D(3, 0)}, 2},          // starts on the middle of s
        {{P2D(1, 1), P2D(3, 3)}, 3},          // collinear, shared piece
        {{P2D(3, 3), P2D(4, 4)}, 0},          // collinear with a gap
        {{P2D(5, 0), P2D(6, 1)}, 0},          // apart
        {{P2D(1, 1), P2D(1, 1 + 1e-7)}, 0},   // degenerate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.intersects(c.o), c.expected) << c.o.a.x << "," << c.o.a.y;
        EXPECT_EQ(c.o.intersects(s), c.expected) << c.o.a.x << "," << c.o.a.y;
    }

    int status = -1;
    EXPECT_EQ(s.intersection(LineSegment2D(P2D(0, 2), P2D(2, 0)), status), P2D(1, 1));
    EXPECT_EQ(status, 1);
    // Collinear overlap: the first contained end point in the order a', b', a, b.
    EXPECT_EQ(s.intersection(LineSegment2D(P2D(3, 3), P2D(1, 1)), status), P2D(1, 1));
    EXPECT_EQ(status, 3);
    // Neither end of the longer segment lies on s, so the result falls to s's own first end.
    EXPECT_EQ(s.intersection(LineSegment2D(P2D(-1, -1), P2D(3, 3)), status), P2D(0, 0));
    EXPECT_EQ(status, 3);
    s.intersection(LineSegment2D(P2D(5, 0), P2D(6, 1)), status);
    EXPECT_EQ(status, 0);
}

TEST(LineSegment2D, Overlap) {
    const LineSegment2D s(P2D(0, 0), P2D(4, 0));
    P2D pts[2];
    // The end of s comes first, which puts (4, 0) before (2, 0).
    EXPECT_EQ(s.overlap(LineSegment2D(P2D(2, 0), P2D(6, 0)), pts), 2);
    EXPECT_EQ(pts[0], P2D(4, 0));
    EXPECT_EQ(pts[1], P2D(2, 0));
    EXPECT_EQ(s.overlap(LineSegment2D(P2D(4, 0), P2D(6, 0)), pts), 1);  // shared end only
    EXPECT_EQ(pts[0], P2D(4, 0));
    EXPECT_EQ(s.overlap(LineSegment2D(P2D(1, 0), P2D(2, 0)), pts), 2);
    EXPECT_EQ(s.overlap(LineSegment2D(P2D(0, 1), P2D(4, 1)), pts), 0);
}

TEST(LineSegment2D, ContainsAndDistance) {
    const LineSegment2D dot(P2D(1, 1), P2D(1, 1));
    EXPECT_TRUE(dot.isDegenerate());
    EXPECT_FALSE(dot.contains(P2D(1, 1)));
    EXPECT_FALSE(dot.contains(P2D(1, 1)));

    const LineSegment2D s(P2D(0, 0), P2D(4, 0));
    EXPECT_TRUE(s.contains(P2D(4 + 5e-7, 0)));
    EXPECT_FALSE(s.contains(P2D(4.01, 0)));
    P2D nearest;
    // The foot of the perpendicular falls beyond x = 4, so the end is nearest: offsets 3 and 4
    // give 5.
    EXPECT_DOUBLE_EQ(s.distance(P2D(7, 4), nearest), 5.0);
    EXPECT_EQ(nearest, P2D(4, 0));
    EXPECT_DOUBLE_EQ(s.distance(P2D(-3, -4), nearest), 5.0);
    EXPECT_EQ(nearest, P2D(0, 0));
    EXPECT_DOUBLE_EQ(s.distance(P2D(1, -2), nearest), 2.0);
    EXPECT_EQ(nearest, P2D(1, 0));
    EXPECT_DOUBLE_EQ(dot.distance(P2D(4, 5)), 5.0);
}

TEST(LineSegment2D, OwnedLineFollowsEndPoints) {
    LineSegment2D s(P2D(0, 0), P2D(1, 0));
    EXPECT_EQ(s.side(P2D(0, 1)), -1);
    LineSegment2D copy(s);
    ASSERT_EQ(copy.lineBuilt, 1);
    // Each segment owns its line; sharing the pointer would let set on s change the copy.
    EXPECT_NE(copy.linePtr, s.linePtr);
    s.set(P2D(0, 0), P2D(-1, 0));
    // The line is stale here; the next side call rebuilds it with the direction reversed, which
    // swaps the sides.
    EXPECT_EQ(s.lineBuilt, 0);
    EXPECT_DOUBLE_EQ(s.length, 1.0);
    EXPECT_EQ(s.side(P2D(0, 1)), 1);
    EXPECT_EQ(copy.side(P2D(0, 1)), -1);
    copy = s;
    EXPECT_EQ(copy.side(P2D(0, 1)), 1);
    copy = copy;
    EXPECT_EQ(copy.side(P2D(0, 1)), 1);
}

TEST(Line2D, Collinear) {
    EXPECT_TRUE(collinear(P2D(0, 0), P2D(1, 1), P2D(2, 2.0000005)));
    EXPECT_FALSE(collinear(P2D(0, 0), P2D(1, 1), P2D(2, 2.1)));
    EXPECT_TRUE(collinear(P2D(2, 2), P2D(0, 0), P2D(1, 1)));
    EXPECT_TRUE(collinear(P2D(3, 3), P2D(3, 3), P2D(3, 3)));
}

TEST(Circ2D, Classify) {
    const Circ2D c(P2D(1, 1), 2);
    // 2 means on the circle, 1 inside and 0 outside; the tolerance lies between 5e-7 and 2e-6.
    EXPECT_EQ(c.classify(P2D(3 + 5e-7, 1)), 2);
    EXPECT_EQ(c.classify(P2D(3 + 2e-6, 1)), 0);
    EXPECT_EQ(c.classify(P2D(1, 2)), 1);
}

TEST(Circ2D, SegmentCrossings) {
    const Circ2D c(P2D(0, 0), 1);
    struct Case { LineSegment2D s; int expected; };
    const Case cases[] = {
        {{P2D(-2, 1), P2D(2, 1)}, 1},      // tangent
        {{P2D(-2, 0), P2D(0, 0)}, 1},      // through the centre, ends inside
        {{P2D(-2, 0), P2D(2, 0)}, 2},      // through the whole circle
        {{P2D(-0.5, 0), P2D(0.5, 0)}, 0},  // wholly inside
        {{P2D(-2, 3), P2D(2, 3)}, 0},      // missing
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.intersectionCount(k.s), k.expected) << k.s.a.x << "," << k.s.a.y;
        // (9, 9) marks an output that was not written; p2 must keep it unless there are two
        // crossings.
        P2D p1(9, 9), p2(9, 9);
        EXPECT_EQ(c.intersect(k.s, p1, p2), k.expected) << k.s.a.x << "," << k.s.a.y;
        if (k.expected >= 1) {
            EXPECT_EQ(c.classify(p1), 2);
        }
        EXPECT_EQ(p2 == P2D(9, 9), k.expected < 2);
    }
}

TEST(Circ2D, SingleCrossingGoesToFirstOutput) {
    // Entering from outside and ending inside: the only crossing is the
    // smaller root of the equation; starting inside it is the larger one.
    const Circ2D c(P2D(0, 0), 1);
    P2D p1(9, 9), p2(9, 9);
    // Along x = -2 + 2t the roots are t = 0.5 and t = 1.5; the second is past the end of the
    // segment.
    EXPECT_EQ(c.intersect(LineSegment2D(P2D(-2, 0), P2D(0, 0)), p1, p2), 1);
    EXPECT_EQ(p1, P2D(-1, 0));
    EXPECT_EQ(p2, P2D(9, 9));
    // Here y = 2t gives t = -0.5 and 0.5, and only the larger lies on the segment.
    EXPECT_EQ(c.intersect(LineSegment2D(P2D(0, 0), P2D(0, 2)), p1, p2), 1);
    EXPECT_EQ(p1, P2D(0, 1));
    EXPECT_EQ(p2, P2D(9, 9));
}

TEST(Circ2D, IsIntersectingIsNotAvailable) {
    test::KexCapture cap;
    const Circ2D c(P2D(0, 0), 1);
    P2D p1, p2;
    const LineSegment2D s(P2D(-2, 0), P2D(2, 0));
    // This segment crosses the circle twice, so a result of 0 from either overload says nothing
    // about the geometry.
    EXPECT_EQ(c.isIntersecting(s), 0);
    EXPECT_EQ(c.isIntersecting(s, p1, p2), 0);
    ASSERT_EQ(cap.count(), 2u);
    EXPECT_EQ(cap.last().where, "Circ2D::isIntersecting()");
    EXPECT_TRUE(cap.has(4, "Not implemented"));
}

}  // namespace

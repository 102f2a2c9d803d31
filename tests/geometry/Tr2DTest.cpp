/*
 * Checks the planar triangle: its measures, barycentric weights, point classification,
 * circumcircle test, cached edges, and its meeting with segments, other triangles and boxes.
 * Expected values come mostly from small right triangles that can be worked out by hand, while the
 * circumcircle test is also compared with centre and radius on random triangles. Several tests
 * repeat a case with the vertices reversed, because the point tests must not depend on orientation
 * whereas clipping to a box keeps it. Edges are built on demand, so copying, assigning and
 * resetting a triangle are tested for stale ones.
 */
#include "geometry/core/BBox2D.h"
#include "geometry/core/KexRandom.h"
#include "geometry/core/Tr2D.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Shoelace sum over x, y pairs in the layout that clipToBox writes; positive for counter-clockwise
// polygons. The floats are widened before multiplying, so the products are not rounded to float.
double polygonArea(const float* xy, int n) {
    double a = 0.0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        a += double(xy[2 * i]) * xy[2 * j + 1] - double(xy[2 * j]) * xy[2 * i + 1];
    }
    return a / 2.0;
}

TEST(Tr2D, RightTriangleMeasures) {
    const Tr2D t(P2D(0, 0), P2D(1, 0), P2D(0, 1));
    EXPECT_EQ(t.orientation(), 2);
    EXPECT_DOUBLE_EQ(t.signedArea(), 0.5);
    // The degree factor is the kit's own, a little above 180/pi.
    EXPECT_NEAR(t.angle(0), 90.0, 1e-6);
    EXPECT_NEAR(t.angle(1), 45.0, 1e-6);
    EXPECT_NEAR(t.angle(2), 45.0, 1e-6);
    EXPECT_NEAR(t.angle(3), 90.0, 1e-6);  // out of range: cosine 0
    double lo, hi;
    t.minMaxAngle(lo, hi);
    EXPECT_NEAR(lo, 45.0, 1e-6);
    EXPECT_NEAR(hi, 90.0, 1e-6);
    EXPECT_EQ(t.circumcentre(), P2D(0.5, 0.5));
    EXPECT_DOUBLE_EQ(t.circumradius(), std::sqrt(0.5));
    // For a right triangle the inradius is (leg + leg - hypotenuse) / 2.
    EXPECT_NEAR(t.inradius(), (2.0 - std::sqrt(2.0)) / 2.0, 1e-12);
    EXPECT_EQ(t.centroid(), P2D(1.0 / 3, 1.0 / 3));
    // Normals are numbered by the opposite vertex: normal 0 belongs to the side facing vertex 0,
    // while edge(0) starts at vertex 0. The result is not scaled to length 1.
    EXPECT_EQ(t.edgeNormal(0), V2D(1, 1));  // outwards on the hypotenuse
    EXPECT_EQ(t.edgeNormal(3), V2D(0, 0));

    EXPECT_EQ(Tr2D(P2D(0, 0), P2D(0, 1), P2D(1, 0)).orientation(), 1);
    // Orientation 1 covers collinear vertices as well as clockwise ones; isDegenerate tells them
    // apart.
    EXPECT_EQ(Tr2D(P2D(0, 0), P2D(1, 1), P2D(2, 2)).orientation(), 1);
    EXPECT_TRUE(Tr2D(P2D(0, 0), P2D(1, 1), P2D(2, 2)).isDegenerate());
    // Obtuse triangles use another reference vertex for the circumcircle.
    const Tr2D obtuse(P2D(0, 0), P2D(10, 0), P2D(5, 1));
    // The centre is (5, -12) and the radius 13, far outside the flat triangle.
    EXPECT_NEAR(distance(obtuse.circumcentre(), P2D(10, 0)), obtuse.circumradius(), 1e-9);
    EXPECT_NEAR(distance(obtuse.circumcentre(), P2D(5, 1)), obtuse.circumradius(), 1e-9);
}

TEST(Tr2D, Bary) {
    const Tr2D t(P2D(0, 0), P2D(4, 0), P2D(0, 4));
    const V3D b = t.Bary(P2D(1, 2));
    // The point is 1/4 along the first leg and 2/4 along the second, which leaves 1/4 for vertex
    // 0.
    EXPECT_EQ(b, V3D(0.25, 0.25, 0.5));
    test::KexCapture cap;
    // A degenerate triangle logs a message and yields zero weights, which do not add up to 1 as
    // real ones do.
    EXPECT_EQ(Tr2D(P2D(0, 0), P2D(1, 1), P2D(3, 3)).Bary(P2D(1, 0)), V3D(0, 0, 0));
    ASSERT_EQ(cap.count(), 1u);
    EXPECT_EQ(cap.last().level, 4);
    EXPECT_EQ(cap.last().where, "Tr2D::Bary()");
    EXPECT_EQ(cap.last().message, "Triangle degenerated\n");
}

TEST(Tr2D, ContainsBothOrientations) {
    // The codes are 3 for a vertex, 2 for an edge, 1 for the inside and 0 for the outside. A point
    // 5e-7 away from a vertex in x and y still counts as the vertex.
    struct Case { P2D p; int expected; };
    const Case cases[] = {
        {{4, 0}, 3}, {{4 + 5e-7, -5e-7}, 3}, {{2, 0}, 2}, {{2, 2}, 2}, {{0, 1}, 2},
        {{1, 1}, 1}, {{4.0 / 3, 4.0 / 3}, 1}, {{9, 9}, 0}, {{-1, 2}, 0}, {{3, 3}, 0},
    };
    const Tr2D ccw(P2D(0, 0), P2D(4, 0), P2D(0, 4));
    const Tr2D cw(P2D(0, 4), P2D(4, 0), P2D(0, 0));
    for (const Case& c : cases) {
        EXPECT_EQ(ccw.contains(c.p), c.expected) << c.p.x << "," << c.p.y;
        EXPECT_EQ(cw.contains(c.p), c.expected) << c.p.x << "," << c.p.y;
    }
    // Exact codes: near a vertex is not the vertex.
    EXPECT_NE(ccw.containsExact(P2D(4 + 5e-7, -5e-7)), 3);
    EXPECT_EQ(ccw.containsExact(P2D(4, 0)), 3);
}

TEST(Tr2D, HalfOpenContainmentSplitsSharedBorder) {
    const Tr2D a(P2D(0, 0), P2D(2, 0), P2D(0, 2));
    const Tr2D b(P2D(2, 0), P2D(2, 2), P2D(0, 2));
    const P2D probes[] = {P2D(1, 1), P2D(0.5, 1.5), P2D(0.5, 0.5), P2D(1.5, 1.5)};
    // The first two probes lie on the shared diagonal. A sum of 1 means that exactly one of the
    // two triangles claims them, so a point in a tiling is neither lost nor counted twice.
    for (const P2D& p : probes) EXPECT_EQ(a.containsHalfOpen(p) + b.containsHalfOpen(p), 1) << p.x << "," << p.y;
    EXPECT_EQ(a.classifyBary(P2D(1, 1)), 2);
    EXPECT_EQ(a.classifyBary(P2D(0.5, 0.5)), 1);
    EXPECT_EQ(a.classifyBary(P2D(3, 3)), 0);
    // The triangle has area 2, so a point inside gets 1/2. The degenerate one gives 0 instead of a
    // division by zero.
    EXPECT_DOUBLE_EQ(a.inverseAreaIndicator(P2D(0.5, 0.5)), 0.5);
    EXPECT_EQ(Tr2D(P2D(0, 0), P2D(1, 1), P2D(2, 2)).inverseAreaIndicator(P2D(1, 1)), 0.0);
}

TEST(Tr2D, InCircumcircle) {
    for (int reversed = 0; reversed < 2; ++reversed) {
        const Tr2D t = reversed ? Tr2D(P2D(1, 1), P2D(1, 0), P2D(0, 0)) : Tr2D(P2D(0, 0), P2D(1, 0), P2D(1, 1));
        EXPECT_EQ(t.inCircumcircle(P2D(0, 1)), 2);
        EXPECT_EQ(t.inCircumcircle(P2D(0.5, 0.5)), 1);
        EXPECT_EQ(t.inCircumcircle(P2D(5, 5)), 0);
    }
    // Whatever form is picked, the answer agrees with the circle itself.
    kex::srand(7);
    auto rnd = [] { return kex::rand() / 3276.7 - 5.0; };
    for (int i = 0; i < 2000; ++i) {
        const Tr2D t(P2D(rnd(), rnd()), P2D(rnd(), rnd()), P2D(rnd(), rnd()));
        // Slivers are skipped because their circumcentre is too sensitive to rounding to serve as
        // a reference.
        if (std::fabs(t.signedArea()) < 0.5) continue;
        const P2D p(rnd(), rnd());
        const double x = distance(p, t.circumcentre()) - t.circumradius();
        // So close to the circle the answer may be 2 or tip either way, so only clear cases are
        // compared.
        if (std::fabs(x) < 1e-3) continue;
        EXPECT_EQ(t.inCircumcircle(p), x < 0 ? 1 : 0);
    }
}

TEST(Tr2D, EdgesAreOwnedPerCopy) {
    Tr2D t(P2D(0, 0), P2D(1, 0), P2D(0, 1));
    EXPECT_EQ(t.edge(3), nullptr);
    EXPECT_EQ(t.edgeLine(-1), nullptr);
    ASSERT_NE(t.edgeLine(1), nullptr);
    EXPECT_EQ(t.edgeLine(1)->side(P2D(0, 0)), t.edge(1)->side(P2D(0, 0)));
    EXPECT_EQ(t.edge(2)->a, P2D(0, 1));
    Tr2D copy(t);
    // The copy starts without edges and builds its own when asked. Sharing the pointers would
    // leave two owners for the same edges.
    EXPECT_EQ(copy.edgesBuilt, 0);
    EXPECT_EQ(copy.circleValid, 0);
    Tr2D assigned;
    assigned = t;
    EXPECT_EQ(assigned.edgesBuilt, 0);
    // Builds the edges so that set() has something to discard; otherwise the next check would pass
    // without testing anything.
    assigned.edge(0);
    assigned.set(P2D(5, 5), P2D(6, 5), P2D(5, 6));
    EXPECT_EQ(assigned.edgesBuilt, 0);
    EXPECT_EQ(assigned.edge(0)->a, P2D(5, 5));
    EXPECT_EQ(assigned.circumcentre(), P2D(5.5, 5.5));
}

TEST(Tr2D, SegmentTests) {
    const Tr2D t(P2D(0, 0), P2D(4, 0), P2D(0, 4));
    struct Case {
        LineSegment2D s;
        int crossed, count;  // crossedBy, intersect count
        // In these cases clip returns 0 for a segment inside, 1 for one that misses, 2 for one
        // along edge 0 and 4 for one cut by the border. A segment inside still reports its two
        // ends.
        int clipResult, clipCount;
        // The clip points are not sorted along the segment: the first case runs from x = -1 to 5
        // but yields x = 3 before x = 0.
        P2D q0, q1;  // clip points
    };
    const Case cases[] = {
        {{P2D(-1, 1), P2D(5, 1)}, 1, 2, 4, 2, P2D(3, 1), P2D(0, 1)},        // through
        {{P2D(1, 1), P2D(5, 1)}, 1, 1, 4, 2, P2D(3, 1), P2D(1, 1)},         // from inside
        {{P2D(1, 1), P2D(2, 1)}, 0, 0, 0, 2, P2D(1, 1), P2D(2, 1)},         // inside
        {{P2D(5, 5), P2D(6, 1)}, 0, 0, 1, 0, P2D(), P2D()},                 // away
        {{P2D(-1, 0), P2D(2, 0)}, 1, 2, 2, 2, P2D(0, 0), P2D(2, 0)},        // along edge 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s.a.x << "," << c.s.a.y << " " << c.s.b.x << "," << c.s.b.y);
        EXPECT_EQ(t.crossedBy(c.s), c.crossed);
        int count = -1;
        P2D p0, p1;
        t.intersect(c.s, count, p0, p1);
        EXPECT_EQ(count, c.count);
        int n = -1;
        P2D q0, q1;
        EXPECT_EQ(t.clip(c.s, n, q0, q1), c.clipResult);
        EXPECT_EQ(n, c.clipCount);
        // Only as many points as were reported are compared; the unused entries in the table are
        // fillers.
        if (n >= 1) {
            EXPECT_EQ(q0, c.q0);
        }
        if (n >= 2) {
            EXPECT_EQ(q1, c.q1);
        }
    }
    // Through a vertex: the two edges meeting there give one point.
    int count = -1;
    P2D p0, p1(7, 7);
    t.intersect(LineSegment2D(P2D(4, -1), P2D(4, 1)), count, p0, p1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(p0, P2D(4, 0));
}

TEST(Tr2D, IsDisjoint) {
    const Tr2D t(P2D(0, 0), P2D(4, 0), P2D(0, 4));
    EXPECT_EQ(t.isDisjoint(Tr2D(P2D(5, 5), P2D(6, 5), P2D(5, 6))), 1);
    // Containment in either direction counts as meeting although no edges cross, so an edge test
    // alone would not be enough.
    EXPECT_EQ(t.isDisjoint(Tr2D(P2D(1, 1), P2D(1.5, 1), P2D(1, 1.5))), 0);   // inside
    EXPECT_EQ(t.isDisjoint(Tr2D(P2D(-1, -1), P2D(9, -1), P2D(-1, 9))), 0);   // around
    EXPECT_EQ(t.isDisjoint(Tr2D(P2D(-1, 1), P2D(5, 1), P2D(2, -3))), 0);     // edges cross
}

TEST(Tr2D, ClipToBox) {
    // A triangle and a box overlap in at most seven corners, 14 floats.
    float out[20];
    const BBox2D box(P2D(1, -1), P2D(2, 1));
    // Triangle wholly inside, box wholly inside.
    EXPECT_EQ(Tr2D(P2D(1.2, 0), P2D(1.8, 0), P2D(1.5, 0.5)).clipToBox(box, out), 3);
    EXPECT_EQ(Tr2D(P2D(-10, -10), P2D(10, -10), P2D(0, 10)).clipToBox(box, out), 4);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(Tr2D(P2D(-10, -10), P2D(0, 10), P2D(10, -10)).clipToBox(box, out), 4);
    EXPECT_EQ(out[0], 1.0f);  // clockwise: upper left first
    EXPECT_EQ(out[1], 1.0f);

    // Partial overlap: the square [1,2]x[0,1] in travel order, starting on the
    // right side ((1,0) lies on the left side, which comes last).
    const int n = Tr2D(P2D(0, 0), P2D(4, 0), P2D(0, 4)).clipToBox(box, out);
    ASSERT_EQ(n, 4);
    const float expected[8] = {2, 0, 2, 1, 1, 1, 1, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    const int m = Tr2D(P2D(0, 0), P2D(0, 4), P2D(4, 0)).clipToBox(box, out);
    ASSERT_EQ(m, 4);
    // A clockwise triangle gives a clockwise polygon, hence the unit square with area -1.
    EXPECT_DOUBLE_EQ(polygonArea(out, m), -1.0);

    // A corner of the triangle reaching into the box.
    const int k = Tr2D(P2D(0, -3), P2D(1.5, 0), P2D(0, 3)).clipToBox(box, out);
    ASSERT_EQ(k, 3);
    // The tip at (1.5, 0) enters through the left side, which the triangle's edges cut at y = -1
    // and y = 1. The piece has base 2 and height 0.5, so its area is 0.5. The cuts fall on box
    // corners, and these must not be listed twice.
    EXPECT_DOUBLE_EQ(polygonArea(out, k), 0.5 * 1.0 * 1.0);
    EXPECT_EQ(Tr2D(P2D(5, 5), P2D(6, 5), P2D(5, 6)).clipToBox(box, out), 0);
}

}  // namespace

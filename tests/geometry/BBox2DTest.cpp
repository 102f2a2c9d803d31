/*
 * Checks a 2D bounding box through its public results: growth, containment, disjointness, quadrant
 * and corner queries, and clipping. Most tests use the same constant unit square or a local box
 * from (0, 0) to (2, 2), so they don't depend on each other's order. Many inputs sit just inside
 * or just outside a tolerance of 1e-6, and the expected values fix which side each query takes.
 * The clipping tests also check which outputs are written and which are left alone when there is
 * nothing to report.
 */
#include "geometry/core/BBox2D.h"
#include "geometry/core/Circ2D.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/Tr2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The larger corner is passed first, so every test that uses this box also relies on the
// constructor sorting its points.
const BBox2D unit(P2D(1, 1), P2D(0, 0));

TEST(BBox2D, ConstructionKeepsCornersInStep) {
    EXPECT_EQ(unit.min, P2D(0, 0));
    EXPECT_EQ(unit.lowerRight, P2D(1, 0));
    EXPECT_EQ(unit.upperLeft, P2D(0, 1));
    const BBox2D three(P2D(3, 0), P2D(1, 5), P2D(2, -1));
    EXPECT_EQ(three.min, P2D(1, -1));
    EXPECT_EQ(three.max, P2D(3, 5));
    EXPECT_EQ(BBox2D(Tr2D(P2D(3, 0), P2D(1, 5), P2D(2, -1))).upperLeft, P2D(1, 5));

    // An empty box reports lowerRight as (0, 0), which is no real corner. The derived corners mean
    // something once the first point is in, and then all four coincide.
    BBox2D b;
    EXPECT_EQ(b.lowerRight, P2D(0, 0));
    b += P2D(2, 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.corner(i), P2D(2, 3));
    EXPECT_EQ(b.width(), 0.0);
    b.add(-1.5f, 7.0f);
    EXPECT_EQ(b.upperLeft, P2D(-1.5, 7));
    // Adding an empty box must change nothing: min stays at (-1.5, 3), put together from x of the
    // second point and y of the first.
    b.add(BBox2D());
    EXPECT_EQ(b.min, P2D(-1.5, 3));
    b.set(unit);
    EXPECT_EQ(b.lowerRight, P2D(1, 0));
    // An index outside 0 to 3 falls back to min instead of failing.
    EXPECT_EQ(b.corner(4), P2D(0, 0));
    EXPECT_EQ(b.corner(-1), P2D(0, 0));
}

TEST(BBox2D, Containment) {
    EXPECT_TRUE(unit.contains(P2D(1, 0.5)));
    // The plain test accepts points up to 1e-6 outside, and the strict one wants them at least
    // 1e-6 inside. So 5e-7 from the left edge is contained but not strictly contained.
    EXPECT_TRUE(unit.contains(P2D(1 + 1e-6, 0.5)));
    EXPECT_TRUE(unit.contains(P2D(0.5, -1e-6)));
    EXPECT_FALSE(unit.contains(P2D(0.5, -2e-6)));
    EXPECT_TRUE(unit.containsStrictly(P2D(1e-6, 0.5)));
    EXPECT_FALSE(unit.containsStrictly(P2D(5e-7, 0.5)));
    EXPECT_TRUE(unit.contains(BBox2D(P2D(0, 0), P2D(1, 1))));
    EXPECT_FALSE(unit.containsStrictly(BBox2D(P2D(0, 0), P2D(1, 1))));

    // The point is within 1e-6 of the left edge. Modes 2 and 3 refuse it there, modes 1 and 4 let
    // it pass, and mode 0 accepts even (9, 9).
    const P2D nearLeft(5e-7, 0.5);
    EXPECT_TRUE(unit.containsInDirection(nearLeft, 1));
    EXPECT_FALSE(unit.containsInDirection(nearLeft, 2));
    EXPECT_FALSE(unit.containsInDirection(nearLeft, 3));
    EXPECT_TRUE(unit.containsInDirection(nearLeft, 4));
    EXPECT_TRUE(unit.containsInDirection(P2D(9, 9), 0));
}

TEST(BBox2D, EmptyBoxContainsNothing) {
    const BBox2D empty;
    const P2D p(0, 0);
    EXPECT_FALSE(empty.contains(p));
    EXPECT_FALSE(empty.containsStrictly(p));
    // Mode 0 is left out because it also accepts points far outside a box.
    for (int mode = 1; mode <= 4; ++mode) EXPECT_FALSE(empty.containsInDirection(p, mode)) << mode;
    EXPECT_FALSE(empty.contains(unit));
    EXPECT_FALSE(unit.contains(empty));
    EXPECT_TRUE(empty.isDisjoint(unit));
    EXPECT_TRUE(unit.isDisjoint(empty));
    EXPECT_TRUE(empty.isDisjoint(empty));
    // 15 is 1 + 2 + 4 + 8: the point counts as beyond all four sides at once.
    EXPECT_EQ(empty.outcode(p), 15);
    EXPECT_EQ(empty.width(), -HUGE_VAL);
    EXPECT_EQ(empty.height(), -HUGE_VAL);
    // The infinite bounds of an empty box are neutral when uniting: two empty boxes stay empty,
    // and empty with unit gives unit.
    const BBox2D both = unite(empty, BBox2D());
    EXPECT_EQ(both.min.x, HUGE_VAL);
    EXPECT_EQ(unite(empty, unit).max, P2D(1, 1));
}

TEST(BBox2D, DisjointnessAndIntersection) {
    EXPECT_FALSE(unit.isDisjoint(BBox2D(P2D(1, 0), P2D(2, 1))));           // shared edge
    // A gap of 5e-7 still counts as touching, while 2e-6 separates the boxes.
    EXPECT_FALSE(unit.isDisjoint(BBox2D(P2D(1 + 5e-7, 0), P2D(2, 1))));
    EXPECT_TRUE(unit.isDisjoint(BBox2D(P2D(1 + 2e-6, 0), P2D(2, 1))));

    const BBox2D edge = intersection(unit, BBox2D(P2D(1, 0.5), P2D(2, 3)));
    EXPECT_EQ(edge.width(), 0.0);
    EXPECT_EQ(edge.min, P2D(1, 0.5));
    EXPECT_EQ(edge.upperLeft, P2D(1, 1));
    // The intersection has no tolerance. A gap of 1e-9 gives an empty box, although isDisjoint
    // accepts gaps of that size as contact, so one answer can't stand in for the other.
    const BBox2D none = intersection(unit, BBox2D(P2D(1 + 1e-9, 0), P2D(2, 1)));
    EXPECT_EQ(none.min.x, HUGE_VAL);
    EXPECT_EQ(none.max.y, -HUGE_VAL);
}

TEST(BBox2D, Triangles) {
    EXPECT_TRUE(unit.isDisjointTriangle(P2D(3, 3), P2D(4, 3), P2D(3, 4)));
    EXPECT_FALSE(unit.isDisjointTriangle(P2D(0.5, 0.5), P2D(4, 3), P2D(3, 4)));    // vertex inside
    EXPECT_FALSE(unit.isDisjointTriangle(P2D(-5, -5), P2D(9, -5), P2D(0, 9)));     // around
    EXPECT_FALSE(unit.isDisjointTriangle(P2D(-1, 0.5), P2D(2, 0.4), P2D(0.5, 5)));  // edges cross
    // Near the corner: the boxes of the edges overlap, the triangle does not.
    EXPECT_TRUE(unit.isDisjointTriangle(P2D(1.6, 0.6), P2D(0.6, 1.6), P2D(2, 2)));
    // This edge lies on x + y = 2 and runs through (1, 1). The one before lies on x + y = 2.2 and
    // misses the corner.
    EXPECT_FALSE(unit.isDisjointTriangle(P2D(1.5, 0.5), P2D(0.5, 1.5), P2D(2, 2)));  // touches max
    EXPECT_TRUE(unit.isDisjoint(Tr2D(P2D(1.6, 0.6), P2D(0.6, 1.6), P2D(2, 2))));

    const BBox2D box(P2D(0, 0), P2D(2, 2));
    // The lower edge follows y = x + 0.5 and is already at 1.5 where x is 1, so the lower right
    // quarter is missed. The other three quarters give 7, which leaves 8 for the lower right.
    EXPECT_EQ(box.triangleQuadrants(Tr2D(P2D(-1, -0.5), P2D(2, 2.5), P2D(-3, 3))), 7);
    EXPECT_EQ(box.triangleQuadrants(Tr2D(P2D(5, 5), P2D(6, 5), P2D(5, 6))), 0);
    // A thin triangle across the middle cuts all four quadrants.
    EXPECT_EQ(box.triangleQuadrants(Tr2D(P2D(-1, 0.9), P2D(3, 0.9), P2D(3, 1.1))), 15);
}

TEST(BBox2D, CircleOffCorner) {
    // False doesn't mean contact: this circle is far to the left, but beside an edge and not
    // beyond a corner. Beyond a corner the distance to it decides: (1.8, 1.8) is about 1.13 away,
    // more than 0.5, and (1.2, 1.2) about 0.28.
    EXPECT_FALSE(unit.isCircleOffCorner(Circ2D(P2D(-10, 0.5), 1)));
    EXPECT_TRUE(unit.isCircleOffCorner(Circ2D(P2D(-10, -10), 1)));
    EXPECT_TRUE(unit.isCircleOffCorner(Circ2D(P2D(1.8, 1.8), 0.5)));
    EXPECT_FALSE(unit.isCircleOffCorner(Circ2D(P2D(1.2, 1.2), 0.5)));
}

TEST(BBox2D, Outcodes) {
    struct Case { P2D p; int code; };
    // Bits are 1 right, 2 left, 4 below and 8 above, and they add up at corners: (2, 2) gives 1 +
    // 8 = 9. The last point is within the tolerance and gets 0.
    const Case cases[] = {{{0.5, 0.5}, 0}, {{0.5, 2}, 8}, {{0.5, -1}, 4}, {{2, 0.5}, 1},
                          {{-1, 0.5}, 2}, {{2, 2}, 9}, {{-1, -1}, 6}, {{1 + 1e-6, 1}, 0}};
    for (const Case& c : cases) EXPECT_EQ(unit.outcode(c.p), c.code) << c.p.x << "," << c.p.y;
}

// The starting values 9 and 99 are none of the expected results, so an output that clipLine leaves
// alone can be recognized.
struct ClipResult {
    double tEnter = 9, tExit = 9;
    P2D entry, exit;
    int count = 99, entryEdge = 99, exitEdge = 99, entrySide = 99, exitSide = 99, entryAtCorner = 99,
        exitAtCorner = 99;
};

ClipResult clipLine(const BBox2D& box, const P2D& p, double dx, double dy) {
    ClipResult r;
    box.clipLine(p, dx, dy, r.tEnter, r.tExit, r.entry, r.exit, r.count, r.entryEdge, r.exitEdge, r.entrySide,
                 r.exitSide, r.entryAtCorner, r.exitAtCorner);
    return r;
}

TEST(BBox2D, ClipLine) {
    const BBox2D box(P2D(0, 0), P2D(2, 2));
    ClipResult r = clipLine(box, P2D(0.5, 0.5), 1, 1);  // inside
    EXPECT_EQ(r.tEnter, 0.0);
    EXPECT_EQ(r.tExit, 1.0);
    EXPECT_EQ(r.entryEdge, -1);
    EXPECT_EQ(r.exitEdge, -1);
    // With both ends inside, count isn't written, so callers must not read it in this case.
    EXPECT_EQ(r.count, 99);

    r = clipLine(box, P2D(1, 1), 3, 0);  // leaves through the right side
    // A tEnter of -1 means there is no entry, because the start is already inside. The exit solves
    // 1 + 3t = 2.
    EXPECT_EQ(r.tEnter, -1.0);
    EXPECT_EQ(r.exit, P2D(2, 1));
    EXPECT_NEAR(r.tExit, 1.0 / 3, 1e-12);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.exitEdge, 1);
    EXPECT_EQ(r.exitSide, 1);
    EXPECT_EQ(r.exitAtCorner, 0);
    EXPECT_EQ(r.entrySide, -1);

    r = clipLine(box, P2D(1, 1), 2, 2);  // through the corner max to the upper right
    EXPECT_EQ(r.exit, P2D(2, 2));
    EXPECT_EQ(r.exitAtCorner, 1);
    EXPECT_EQ(r.exitEdge, 1);
    EXPECT_EQ(r.exitSide, 2);  // the top was crossed first
    EXPECT_NEAR(r.tExit, 0.5, 1e-12);

    r = clipLine(box, P2D(-1, 0.5), 4, 1);  // enters left, leaves right
    EXPECT_EQ(r.count, 2);
    // The line reaches x = 0 at t = 0.25 and x = 2 at t = 0.75, where y is 0.5 + t.
    EXPECT_EQ(r.entry, P2D(0, 0.75));
    EXPECT_EQ(r.exit, P2D(2, 1.25));
    EXPECT_EQ(r.entrySide, 3);
    EXPECT_EQ(r.exitSide, 1);
    EXPECT_NEAR(r.tEnter, 0.25, 1e-12);
    EXPECT_NEAR(r.tExit, 0.75, 1e-12);

    r = clipLine(box, P2D(-1, 1), -1, 0);  // beyond the left edge
    EXPECT_EQ(r.tEnter, -1.0);
    EXPECT_EQ(r.tExit, -1.0);
    EXPECT_EQ(r.count, 99);

    r = clipLine(box, P2D(-1, 2.5), 4, 2);  // passes above the upper-left corner
    EXPECT_EQ(r.tEnter, -1.0);
    EXPECT_EQ(r.tExit, -1.0);
}

TEST(BBox2D, ClipSegment) {
    const BBox2D box(P2D(0, 0), P2D(2, 2));
    P2D a(-1, 0.5), b(-2, 1.5);  // both left
    EXPECT_FALSE(box.clipSegment(a, b));
    // When both ends are beyond the same side, the segment is refused with its points untouched.
    EXPECT_EQ(a, P2D(-1, 0.5));
    EXPECT_EQ(b, P2D(-2, 1.5));

    a = P2D(-1, 2), b = P2D(1, 4);  // passes beyond the upper-left corner
    EXPECT_FALSE(box.clipSegment(a, b));
    // The ends share no outer side here, so points are moved before the miss shows. After false
    // the caller can't count on the old ends.
    EXPECT_TRUE(a != P2D(-1, 2) || b != P2D(1, 4));

    a = P2D(-1, 0.5), b = P2D(3, 1.5);
    EXPECT_TRUE(box.clipSegment(a, b));
    EXPECT_EQ(a, P2D(0, 0.75));
    EXPECT_EQ(b, P2D(2, 1.25));

    a = P2D(1, -1), b = P2D(1, 5);
    EXPECT_TRUE(box.clipSegment(a, b));
    EXPECT_EQ(a, P2D(1, 0));
    EXPECT_EQ(b, P2D(1, 2));

    a = P2D(0.5, 0.5), b = P2D(1, 1);
    EXPECT_TRUE(box.clipSegment(a, b));
    EXPECT_EQ(b, P2D(1, 1));

    LineSegment2D s(P2D(3, 3), P2D(1, 1));
    EXPECT_EQ(s.side(P2D(0, 1)), 1);
    EXPECT_TRUE(box.clipSegment(s));
    EXPECT_EQ(s.a, P2D(2, 2));
    // Clipping moved an end, so line data from before no longer fits and lineBuilt must be 0. The
    // length must follow too: (2, 2) to (1, 1) is sqrt(2).
    EXPECT_EQ(s.lineBuilt, 0);
    EXPECT_DOUBLE_EQ(s.length, std::sqrt(2.0));
}

TEST(BBox2D, DiagonalIntersection) {
    const BBox2D box(P2D(0, 0), P2D(2, 2));
    double t = -7;
    int found = -7;
    EXPECT_EQ(box.diagonalIntersection(P2D(-1, 1), 1, 4, 0, t, found), P2D(1, 1));
    EXPECT_EQ(found, 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
    // Diagonal 2 runs along x + y = 2, so x = 0.5 is met at y = 1.5, after 2.5 of 4 units.
    EXPECT_EQ(box.diagonalIntersection(P2D(0.5, -1), 2, 0, 4, t, found), P2D(0.5, 1.5));
    EXPECT_EQ(found, 1);
    EXPECT_DOUBLE_EQ(t, 0.625);
    // Meeting the diagonal at the corner min.
    box.diagonalIntersection(P2D(-1, 0), 1, 2, 0, t, found);
    EXPECT_EQ(found, 0);
    // Too short to reach it.
    EXPECT_EQ(box.diagonalIntersection(P2D(-1, 1), 1, 1, 0, t, found), P2D(0, 0));
    EXPECT_EQ(found, 0);
    // Parallel to it.
    EXPECT_EQ(box.diagonalIntersection(P2D(-1, 0), 1, 1, 1, t, found), P2D(-1, 0));
    // A miss returns (0, 0) or the start point, depending on its cause, so callers must go by
    // found and not by the point.
    EXPECT_EQ(found, 0);
    t = -7;
    found = -7;
    // There is no diagonal 3: both outputs keep the values they had.
    box.diagonalIntersection(P2D(-1, 1), 3, 4, 0, t, found);
    EXPECT_EQ(t, -7.0);
    EXPECT_EQ(found, -7);
}

}  // namespace

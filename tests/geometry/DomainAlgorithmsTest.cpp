#include "geometry/triangulation/DomainAlgorithms.h"

#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

using namespace domainalg;

namespace {

PointLoop square(double x0, double y0, double x1, double y1, bool ccw)
{
    PointLoop l{P2D(x0, y0), P2D(x1, y0), P2D(x1, y1), P2D(x0, y1)};
    if (!ccw)
        l = PointLoop{l[0], l[3], l[2], l[1]};
    return l;
}

std::vector<P2D> inside(const GridScan& g)
{
    std::vector<P2D> out;
    for (int i = 0; i < g.nx; ++i)
        for (int k = 0; k < g.ny; ++k)
            if (g.parity[g.index(i, k)] == 2 && g.keep[g.index(i, k)] == 1)
                out.push_back(g.point(i, k));
    return out;
}

}  // namespace

TEST(DomainAlgorithms, ShoelaceSignFollowsOrientation)
{
    EXPECT_DOUBLE_EQ(shoelace(square(0, 0, 1, 1, true)), 2.0);
    EXPECT_DOUBLE_EQ(shoelace(square(0, 0, 1, 1, false)), -2.0);
    EXPECT_DOUBLE_EQ(shoelace(PointLoop{}), 0.0);
}

TEST(DomainAlgorithms, UnitSquareKeepsInnerThreeByThree)
{
    GridScan g;
    g.nx = g.ny = 5;
    g.sx = g.sy = 0.25;
    ASSERT_TRUE(scanGrid(g, {square(0, 0, 1, 1, true)}, 0.25));
    const std::vector<P2D> pts = inside(g);
    ASSERT_EQ(pts.size(), 9u);
    for (const P2D& p : pts) {
        EXPECT_GT(p.x, 0.2);
        EXPECT_LT(p.x, 0.8);
        EXPECT_GT(p.y, 0.2);
        EXPECT_LT(p.y, 0.8);
    }
}

TEST(DomainAlgorithms, HoleFlipsParityBack)
{
    GridScan g;
    g.nx = g.ny = 9;
    g.sx = g.sy = 0.5;  // 0 .. 4
    ASSERT_TRUE(scanGrid(g, {square(0, 0, 4, 4, true), square(1.5, 1.5, 2.5, 2.5, false)}, 0.0));
    EXPECT_EQ(g.parity[g.index(2, 2)], 2);  // (1, 1)
    EXPECT_EQ(g.parity[g.index(4, 4)], 0);  // (2, 2) in the hole
    EXPECT_EQ(g.parity[g.index(6, 6)], 2);  // (3, 3)
}

TEST(DomainAlgorithms, ShiftedGridStillSeesEdgesBelowItsFirstRow)
{
    // The second lattice scan starts half a step above the box: the bottom
    // edge lies below its first row and must still count.
    GridScan g;
    g.nx = g.ny = 5;
    g.sx = g.sy = 0.25;
    g.x0 = g.y0 = 0.125;
    ASSERT_TRUE(scanGrid(g, {square(0, 0, 1, 1, true)}, 0.25));
    const std::vector<P2D> pts = inside(g);
    EXPECT_EQ(pts.size(), 16u);  // x, y in 0.125 .. 0.875; the column and row beyond 1 are out
    for (const P2D& p : pts) {
        EXPECT_LT(p.x, 1.0);
        EXPECT_LT(p.y, 1.0);
    }
}

TEST(DomainAlgorithms, GridNeedsTwoPointsPerAxis)
{
    GridScan g;
    g.nx = 1;
    g.ny = 5;
    EXPECT_FALSE(scanGrid(g, {square(0, 0, 1, 1, true)}, 0.1));
    EXPECT_TRUE(g.parity.empty());
}

TEST(DomainAlgorithms, SubdivisionPoints)
{
    const std::vector<PointLoop> loops{square(0, 0, 1, 1, true)};
    struct Case {
        double spacing;
        size_t count;
    } cases[] = {
        {0.25, 12},  // 3 per edge
        {0.4, 4},    // m = 2: the midpoint of each edge
        {0.6, 0},    // an edge shorter than twice the spacing
        {0.0, 0},    // no division by zero
        {-1.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subdivisionPoints(loops, c.spacing).size(), c.count) << c.spacing;
    const std::vector<P2D> pts = subdivisionPoints(loops, 0.4);
    EXPECT_EQ(pts[0], P2D(0.5, 0.0));
    EXPECT_EQ(pts[1], P2D(1.0, 0.5));
}

TEST(DomainAlgorithms, SubdivisionReportsZeroLengthEdge)
{
    test::KexCapture cap;
    const std::vector<P2D> pts = subdivisionPoints({PointLoop{P2D(0, 0), P2D(0, 0), P2D(1, 0)}}, 0.3);
    EXPECT_FALSE(cap.empty());
    EXPECT_EQ(pts.size(), 4u);  // two on each edge of length 1
}

TEST(DomainAlgorithms, ThinningDropsStraightPointsAndKeepsProtectedOnes)
{
    // Square with a midpoint on each side: the light midpoints go first, then
    // one corner, and the last three stay.
    std::vector<P2D> pts{P2D(0, 0), P2D(1, 0), P2D(2, 0), P2D(2, 1), P2D(2, 2), P2D(1, 2), P2D(0, 2), P2D(0, 1)};
    std::vector<double> w{5, 1, 5, 1, 5, 1, 5, 1};
    const std::vector<IndexLoop> out = thinLoops({IndexLoop{0, 1, 2, 3, 4, 5, 6, 7}}, pts, w);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 3u);

    // Protected midpoints stay (the corners then go), and the loop never
    // drops below three.
    w = {5, -100, 5, -200, 5, -100, 5, -100};
    EXPECT_EQ(thinLoops({IndexLoop{0, 1, 2, 3, 4, 5, 6, 7}}, pts, w)[0], (IndexLoop{1, 3, 5, 7}));
    w = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_GE(thinLoops({IndexLoop{0, 2, 4, 6}}, pts, w)[0].size(), 3u);
}

TEST(DomainAlgorithms, ThinningRespectsOtherLoops)
{
    // Outer square 0..4 with a corner cut at (2, 0.5): the vertex (2, 0.5)
    // would be removable, but a hole vertex lies in the cut triangle.
    std::vector<P2D> pts{P2D(0, 0), P2D(2, 0.5), P2D(4, 0), P2D(4, 4), P2D(0, 4),
                         P2D(1.9, 0.1), P2D(1.9, 3), P2D(3, 3)};
    std::vector<double> w{-100, 0, -100, -100, -100, -100, -100, -100};
    std::vector<IndexLoop> loops{IndexLoop{0, 2, 3, 4}, IndexLoop{5, 7, 6}};
    loops[0].insert(loops[0].begin() + 1, 1);
    EXPECT_EQ(thinLoops(loops, pts, w)[0].size(), 5u);
    pts[5] = P2D(1.0, 2.0);  // moved out of the triangle
    EXPECT_EQ(thinLoops(loops, pts, w)[0].size(), 4u);
}

TEST(DomainAlgorithms, ThinningLeavesBadLoopsAlone)
{
    std::vector<P2D> pts{P2D(0, 0), P2D(1, 0), P2D(1, 1), P2D(0, 1)};
    const std::vector<IndexLoop> loops{IndexLoop{0, 1, 2, 3, 9}, IndexLoop{0, -1, 2}};
    const std::vector<IndexLoop> out = thinLoops(loops, pts, {1, 1, 1, 1});
    EXPECT_EQ(out, loops);
}

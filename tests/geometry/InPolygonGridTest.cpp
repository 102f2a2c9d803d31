/*
 * Tests a uniform grid that files polygon edges by cell and answers two questions from them:
 * whether a point lies inside the closed loops, and whether two points see each other. Edges are
 * added first and queries follow; an edge beyond the box adds whole rows or columns. Inside tests
 * count boundary crossings, so points level with a vertex get a test of their own.
 */
#include "geometry/core/InPolygonGrid2D.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

void addLoop(VisibilityGrid2D& g, const std::vector<P2D>& loop) {
    // The modulo joins the last point back to the first, closing the loop.
    for (size_t i = 0; i < loop.size(); ++i) g.addEdge(loop[i], loop[(i + 1) % loop.size()]);
}

const BBox2D square(P2D(0, 0), P2D(10, 10));

TEST(InPolygonGrid2D, SquareInsideOutsideAndBorder) {
    InPolygonGrid2D g(square, 4, 4);
    addLoop(g, {P2D(0, 0), P2D(10, 0), P2D(10, 10), P2D(0, 10)});
    const struct {
        P2D p;
        int inside;
    } cases[] = {{P2D(5, 5), 1},  {P2D(15, 5), 0}, {P2D(-1, 5), 0}, {P2D(10, 5), 1},
                 {P2D(5, 0), 1},  {P2D(5, 10), 1}, {P2D(0, 0), 1},  {P2D(9.99, 9.99), 1}};
    for (const auto& c : cases) EXPECT_EQ(g.isInside(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(InPolygonGrid2D, VertexAtTheHeightOfThePoint) {
    const BBox2D box(P2D(0, 0), P2D(12, 10));
    const P2D p(2, 5);
    // The boundary passes through the vertex (10, 5): counted once.
    InPolygonGrid2D through(box, 6);
    addLoop(through, {P2D(0, 0), P2D(10, 5), P2D(0, 10)});
    // Counting to the right of (2, 5) gives one crossing, at the vertex, and an odd count means
    // inside.
    EXPECT_EQ(through.isInside(p), 1);
    // A peak at (8, 5) is the upper end of both its edges: counted twice.
    InPolygonGrid2D peak(box, 6);
    addLoop(peak, {P2D(0, 0), P2D(6, 0), P2D(8, 5), P2D(10, 0), P2D(12, 0), P2D(12, 10), P2D(0, 10)});
    // The peak's two plus the side at x = 12 make three, still odd.
    EXPECT_EQ(peak.isInside(p), 1);
    EXPECT_EQ(peak.isInside(P2D(8, 2)), 0);  // inside the notch
    // A valley at (8, 5) is the lower end of both: not counted.
    InPolygonGrid2D valley(box, 6);
    addLoop(valley, {P2D(0, 0), P2D(12, 0), P2D(12, 10), P2D(10, 10), P2D(8, 5), P2D(6, 10), P2D(0, 10)});
    EXPECT_EQ(valley.isInside(p), 1);
    EXPECT_EQ(valley.isInside(P2D(8, 8)), 0);
}

TEST(VisibilityGrid2D, WalkThroughACornerGoesDiagonally) {
    VisibilityGrid2D g(BBox2D(P2D(0, 0), P2D(4, 4)), 4, 4);
    auto walk = [&](P2D a, P2D b) {
        int i0, j0, i1, j1;
        EXPECT_TRUE(g.locate(a, i0, j0));
        EXPECT_TRUE(g.locate(b, i1, j1));
        std::vector<std::pair<int, int>> cells;
        g.walkCells(a, b, i0, j0, i1, j1, false, [&](int i, int j) {
            cells.emplace_back(i, j);
            return true;
        });
        return cells;
    };
    using C = std::vector<std::pair<int, int>>;
    // The line meets the corner (1, 1), so it steps straight from (0, 0) to (1, 1) without
    // visiting (1, 0) or (0, 1).
    EXPECT_EQ(walk(P2D(0.5, 0.5), P2D(2.5, 2.5)), (C{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(walk(P2D(2.5, 2.5), P2D(0.5, 0.5)), (C{{2, 2}, {1, 1}, {0, 0}}));
    // At x = 2 the line is at y = 0.95, still in row 0; it reaches row 1 at x = 2.1.
    EXPECT_EQ(walk(P2D(0.5, 0.2), P2D(2.5, 1.2)), (C{{0, 0}, {1, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(walk(P2D(3.5, 0.5), P2D(3.2, 3.5)), (C{{3, 0}, {3, 1}, {3, 2}, {3, 3}}));
    // Cells come out from b's end here, so a callback cannot count on starting at a.
    EXPECT_EQ(walk(P2D(0.5, 3.9), P2D(0.6, 0.5)), (C{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
}

TEST(VisibilityGrid2D, EdgesBlockAndSharedEndsDoNot) {
    VisibilityGrid2D g(square, 4);
    EXPECT_EQ(g.getNx(), 4);
    addLoop(g, {P2D(0, 0), P2D(10, 0), P2D(10, 10), P2D(0, 10)});
    g.addEdge(P2D(5, 2), P2D(5, 8));
    EXPECT_EQ(g.isVisible(P2D(0, 0), P2D(10, 0)), 1);
    EXPECT_EQ(g.isVisible(P2D(0, 10), P2D(10, 10)), 1);
    EXPECT_EQ(g.isVisible(P2D(5, 2), P2D(1, 1)), 1);
    EXPECT_EQ(g.isVisible(P2D(2, 5), P2D(8, 5)), 0);
    EXPECT_EQ(g.isVisible(P2D(2, 1), P2D(8, 1)), 1);
    EXPECT_EQ(g.isVisible(P2D(5, 5), P2D(15, 5)), 0);
    EXPECT_EQ(g.isVisible(P2D(-5, 5), P2D(3, 5)), 0);
    // Neither end is in the box and no edge is crossed, so the view is open.
    EXPECT_EQ(g.isVisible(P2D(20, 20), P2D(30, 25)), 1);
    EXPECT_EQ(g.isVisible(P2D(2, 5), P2D(5, 8)), 1);  // ends on the wall's end
    LineSegment2D across(P2D(4, 5), P2D(6, 5));
    // Cells are 2.5 wide, so cell (2, 2) spans 5 to 7.5 and holds the wall that this segment
    // crosses.
    EXPECT_EQ(g.cellIsClear(2, 2, across), 0);
    EXPECT_EQ(g.cellIsClear(0, 0, across), 1);
    EXPECT_TRUE(g.cellBox(9, 0).width() < 0);
    EXPECT_NEAR(g.cellBox(1, 2).min.y, 5, 1e-12);
}

TEST(VisibilityGrid2D, EdgesBeyondTheBoxExtendTheGrid) {
    InPolygonGrid2D g(square, 4, 4);
    addLoop(g, {P2D(0, 0), P2D(10, 0), P2D(10, 10), P2D(0, 10)});
    g.addEdge(P2D(5, 2), P2D(5, 8));
    EXPECT_EQ(g.isInside(P2D(7, 5)), 1);
    // Kept to show that growing moves a cell's edge list to its new index instead of rebuilding
    // it.
    const IntArray* before = g.cellEdges(3, 0);

    g.addEdge(P2D(2, 9), P2D(2, 14));  // 4 above the box: 2 rows of 2.5
    EXPECT_EQ(g.getNy(), 6);
    EXPECT_NEAR(g.getBox().max.y, 15, 1e-12);
    EXPECT_EQ(g.cellEdges(3, 0), before);
    // Two columns of 2.5 reach x = -5, and the old column 3 becomes column 5.
    g.addEdge(P2D(-3, 1), P2D(1, 1));  // beyond the left side: 2 columns
    EXPECT_EQ(g.getNx(), 6);
    EXPECT_NEAR(g.getBox().min.x, -5, 1e-12);
    EXPECT_EQ(g.cellEdges(5, 0), before);

    EXPECT_EQ(g.isInside(P2D(7, 5)), 1);
    EXPECT_EQ(g.isInside(P2D(12, 5)), 0);
    EXPECT_EQ(g.isVisible(P2D(2, 5), P2D(8, 5)), 0);
    EXPECT_EQ(g.isVisible(P2D(1, 12), P2D(3, 12)), 0);
    EXPECT_EQ(g.isVisible(P2D(-2, 0), P2D(-2, 3)), 0);
    EXPECT_EQ(g.isVisible(P2D(1, 12), P2D(1, 14)), 1);
}

TEST(VisibilityGrid2D, EmptyGridStaysHarmless) {
    InPolygonGrid2D g;
    g.addEdge(P2D(0, 0), P2D(1, 1));
    EXPECT_EQ(g.edgeCount(), 1);
    // The default grid covers no area, so the crossing edge is counted but does not block the
    // view.
    EXPECT_EQ(g.isVisible(P2D(0, 1), P2D(1, 0)), 1);
    EXPECT_EQ(g.isInside(P2D(0.5, 0.5)), 0);
}

}  // namespace

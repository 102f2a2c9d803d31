/*
 * Checks three interchangeable point structures, matrix, grid and plain list, that a 2D
 * triangulation searches and divides. A test builds a vertex array from lattice, random or
 * hand-placed points, constructs a structure on it, then compares windows, split choices and
 * halves with numbers worked out from those points. Searches are checked by collecting what a
 * window over the whole structure yields, so removed, moved or duplicated nodes show up as changes
 * in that set. Halves made by a split are deleted by the test itself, while the parent is still
 * alive.
 */
#include "geometry/core/KexRandom.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/triangulation/TriangulateGrid2D.h"
#include "geometry/triangulation/TriangulateMatrix2D.h"
#include "geometry/triangulation/TriangulateNone2D.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// The caller owns the array and keeps it in a local declared before the structure built on it, so
// it is destroyed after that structure.
std::unique_ptr<GrVertexArray> vertices(const std::vector<P2D>& pts) {
    auto va = std::make_unique<GrVertexArray>(int(pts.size()), 0, 2);
    for (size_t i = 0; i < pts.size(); ++i) va->setP2D(int(i), pts[i]);
    return va;
}

// Points run row by row, so the point at column c and row r has index r * columns + c. In
// lattice(20, 2), index 12 is (12, 0). Several tests address nodes by this rule.
std::vector<P2D> lattice(int columns, int rows) {
    std::vector<P2D> pts;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) pts.emplace_back(c, r);
    return pts;
}

// Reseeding on entry makes the points depend on n and seed alone, whatever ran before, so
// expectations stay repeatable.
std::vector<P2D> randomPoints(int n, unsigned seed) {
    kex::srand(seed);
    std::vector<P2D> pts;
    for (int i = 0; i < n; ++i) pts.emplace_back(kex::rand() / 32.0, kex::rand() / 32.0);
    return pts;
}

// Leaves the queue empty. The set merges repeats, so its size counts distinct nodes, not queue
// entries.
std::set<TriangulateNode*> drain(PtrQueue& q) {
    std::set<TriangulateNode*> out;
    while (q.count) out.insert(static_cast<TriangulateNode*>(q.takeFirst()));
    return out;
}

std::set<TriangulateNode*> modelNodes(TriangulateStructure2D& s) {
    TriangulateCandidate w;
    // Window bounds are inclusive while columnEnd() and rowEnd() are one past the last, hence the
    // - 1.
    s.cellWindow(w, s.minColumn(), s.columnEnd() - 1, s.minRow(), s.rowEnd() - 1);
    PtrQueue q;
    s.collectNodes(q, w, nullptr);
    return drain(q);
}

// ---------------------------------------------------------------- matrix

TEST(TriangulateMatrix2D, ColumnsAndRowsOfDistinctValues) {
    auto pts = lattice(5, 3);
    // Becomes node 15. It differs from 1.0 by 1e-7, so it must join column 1 and not open a sixth
    // column.
    pts.emplace_back(1.0000001, 2.0);  // within 1e-6 of column 1
    const auto va = vertices(pts);
    TriangulateMatrix2D m(*va);
    ASSERT_EQ(m.columnEnd(), 5);
    ASSERT_EQ(m.rowEnd(), 3);
    for (int c = 0; c < 5; ++c) EXPECT_DOUBLE_EQ(m.columnX[c], c);
    for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(m.rowY[r], r);
    for (int i = 0; i < 16; ++i) {
        const TriangulateNode* n = m.nodeAt(i);
        EXPECT_EQ(n->column, int(n->p.x + 0.5));
        EXPECT_EQ(n->row, int(n->p.y + 0.5));
    }
    // Three lattice nodes, one per row, plus the nearly equal node 15.
    EXPECT_EQ(static_cast<PointerArray*>(m.columns.get(1))->count, 4);
    EXPECT_EQ(m.estimateSize(2), 5);
    EXPECT_EQ(m.estimateSize(0), 3);  // sqrt(5) + 1
    // A one-column window has no width.
    TriangulateCandidate w;
    m.cellWindow(w, 2, 2, 0, 2);
    EXPECT_EQ(w.xmin, 2.0);
    EXPECT_EQ(w.xmax, 2.0);
    EXPECT_EQ(w.ymax, 2.0);
}

TEST(TriangulateMatrix2D, WallWindowsOfALattice) {
    const auto va = vertices(lattice(2, 2));
    TriangulateMatrix2D m(*va);
    TriangulateCandidate a, b;
    ASSERT_EQ(m.wallWindows(a, b, 0), 1);
    EXPECT_EQ(a.firstColumn, 0);
    EXPECT_EQ(a.firstRow, 1);
    EXPECT_EQ(b.firstColumn, 1);
    EXPECT_EQ(b.firstRow, 1);
    ASSERT_EQ(m.wallWindows(a, b, 1), 1);
    EXPECT_EQ(a.firstColumn, 1);
    EXPECT_EQ(a.firstRow, 0);
    EXPECT_EQ(b.firstRow, 1);

    // A single column has nothing on the far side of a dividing line on axis 0, so no pair exists
    // there. On axis 1 the three rows still give one, nodes 0 and 1.
    const auto column = vertices({P2D(0, 0), P2D(0, 1), P2D(0, 2)});
    TriangulateMatrix2D one(*column);
    EXPECT_EQ(one.wallWindows(a, b, 0), 0);
    TriangulateNode* first = nullptr;
    TriangulateNode* second = nullptr;
    one.getFirstSecond(first, second, 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    one.getFirstSecond(first, second, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(second->index, 1);
}

TEST(TriangulateMatrix2D, GrowthStepsOverAnEmptiedColumn) {
    const auto va = vertices(lattice(4, 1));
    TriangulateMatrix2D m(*va);
    // Each node is the only one in its column, so removal leaves a null list there. The node
    // object itself stays reachable through nodeAt(), which the duplication at the end relies on.
    m.removeNode(m.nodeAt(1));
    m.removeNode(m.nodeAt(2));
    EXPECT_EQ(m.columns.get(1), nullptr);
    EXPECT_EQ(m.columns.get(2), nullptr);
    TriangulateCandidate w;
    m.cellWindow(w, 0, 0, 0, 0);
    PtrQueue q;
    // Growth is asked only as far as column 1, but columns 1 and 2 are empty, so the window runs
    // on to column 3. Only newly reached nodes are queued: node 3, not node 0.
    m.growWindow(q, w, 0, 1, 0, 0);
    EXPECT_EQ(w.lastColumn, 3);
    EXPECT_EQ(w.xmax, 3.0);
    const auto got = drain(q);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ((*got.begin())->index, 3);
    // Nearest node of 0 is now 3, across the gap.
    int on;
    TriangulateNode* n = m.nearestNode(m.nodeAt(0), on);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->index, 3);
    // A removed node can come back as a duplicate into the emptied lists.
    TriangulateNode* copy = m.duplicateNode(m.nodeAt(1));
    EXPECT_EQ(modelNodes(m).count(copy), 1u);
}

TEST(TriangulateMatrix2D, SplitRenumbersTheHalves) {
    const auto va = vertices(lattice(20, 2));
    TriangulateMatrix2D m(*va);
    // Starts on the axis that must be rejected, so the result shows that chooseSplit() overwrites
    // it. With 20 columns the cut falls at column 10, where x is 10.0.
    short axis = 1, next = 0;
    double value = 0;
    ASSERT_EQ(m.chooseSplit(axis, next, value), 1);  // rows too few: columns
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(next, 1);
    EXPECT_DOUBLE_EQ(value, 10.0);
    TriangulateStructure2D* low = nullptr;
    TriangulateStructure2D* high = nullptr;
    m.split(low, high, 0);
    auto* l = static_cast<TriangulateMatrix2D*>(low);
    auto* h = static_cast<TriangulateMatrix2D*>(high);
    EXPECT_EQ(l->columnEnd(), 10);
    EXPECT_EQ(h->columnEnd(), 10);
    EXPECT_EQ(h->rowEnd(), 2);
    EXPECT_DOUBLE_EQ(h->columnX[0], 10.0);
    // Node 12 lies in column 12 and the high half begins at 10, so its column becomes 2. Parent
    // and half share the node object, so after a split the stored column is no longer an index
    // into the parent's columns.
    EXPECT_EQ(m.nodeAt(12)->column, 2);  // renumbered within the high half
    EXPECT_EQ(h->box.min.x, 10.0);
    EXPECT_EQ(modelNodes(*l).size(), 20u);
    delete low;
    delete high;
    const auto small = vertices(lattice(4, 4));
    TriangulateMatrix2D s(*small);
    EXPECT_EQ(s.chooseSplit(axis, next, value), 0);
}

// ---------------------------------------------------------------- grid

TEST(TriangulateGrid2D, CellsHoldAboutFiveNodes) {
    // The expected sides match sqrt(nodes / 5) rounded down, but at least 1: 100 nodes give
    // sqrt(20) = 4.47, so 4. Even an empty array must yield one cell.
    const struct { int nodes, perSide; } cases[] = {{100, 4}, {125, 5}, {4, 1}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        const auto va = vertices(randomPoints(c.nodes, 3));
        TriangulateGrid2D g(*va);
        EXPECT_EQ(g.gridColumns, c.perSide) << c.nodes;
        EXPECT_EQ(g.columnEnd(), c.perSide) << c.nodes;
        EXPECT_EQ(modelNodes(g).size(), size_t(c.nodes));
    }
}

TEST(TriangulateGrid2D, BoxMaximumGoesIntoTheLastCell) {
    auto pts = randomPoints(100, 8);
    pts.emplace_back(0, 0);
    pts.emplace_back(1100, 1100);
    const auto va = vertices(pts);
    TriangulateGrid2D g(*va);
    const TriangulateNode* max = g.nodeAt(101);
    // A coordinate on the box maximum scales to one past the last index. With four columns of 275,
    // 1100 / 275 is 4 while the last column is 3, so it has to be pulled back.
    EXPECT_EQ(max->column, g.gridColumns - 1);
    EXPECT_EQ(max->row, g.gridRows - 1);
    EXPECT_EQ(g.nodeAt(100)->column, 0);
    // Zero width: every node in column 0.
    const auto line = vertices({P2D(2, 0), P2D(2, 5), P2D(2, 9)});
    TriangulateGrid2D flat(*line);
    EXPECT_EQ(flat.cellWidth, 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(flat.nodeAt(i)->column, 0);
}

TEST(TriangulateGrid2D, SplitDecisionOnCoveredCells) {
    const auto va = vertices(randomPoints(500, 4));
    TriangulateGrid2D g(*va);
    ASSERT_EQ(g.gridColumns, 10);
    EXPECT_EQ(g.estimateSize(0), 150);
    EXPECT_EQ(g.estimateSize(2), 1500);
    short axis = 0, next = 0;
    double value = 0;
    // Three covered columns are too few to divide, so the choice moves to the rows and cuts in the
    // middle of ten, at row 5. Once the rows are cut down to three as well, no split is offered.
    g.coveredColumnEnd = 3;
    ASSERT_EQ(g.chooseSplit(axis, next, value), 1);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(next, 0);
    EXPECT_DOUBLE_EQ(value, g.box.min.y + 5 * g.cellHeight);
    g.coveredRowEnd = 3;
    EXPECT_EQ(g.chooseSplit(axis, next, value), 0);
    // Restores full coverage, since the halves checked below are expected to meet at column 5 of
    // 10.
    g.coveredColumnEnd = g.coveredRowEnd = 10;

    TriangulateStructure2D* low = nullptr;
    TriangulateStructure2D* high = nullptr;
    g.split(low, high, 0);
    auto* h = static_cast<TriangulateGrid2D*>(high);
    // Unlike the matrix halves, a grid half keeps the parent's cell numbers and only narrows its
    // covered range, because the cells are shared.
    EXPECT_EQ(h->minColumn(), 5);
    EXPECT_EQ(h->columnEnd(), 10);
    EXPECT_DOUBLE_EQ(h->box.min.x, g.box.min.x + 5 * g.cellWidth);
    EXPECT_DOUBLE_EQ(h->box.max.x, g.box.max.x);
    EXPECT_DOUBLE_EQ(static_cast<TriangulateGrid2D*>(low)->box.max.x, g.box.max.x - 5 * g.cellWidth);
    // What a half adds to the shared cells leaves with it.
    TriangulateNode* copy = high->duplicateNode(g.nodeAt(0));
    EXPECT_EQ(modelNodes(g).count(copy), 1u);
    // The half reads the parent's node list until it adds to it: the
    // addition goes to its own list only.
    EXPECT_EQ(high->nodes.count, 501);
    EXPECT_EQ(high->nodes.get(500), copy);
    EXPECT_EQ(low->nodes.count, 500);
    EXPECT_EQ(g.nodes.count, 500);
    EXPECT_EQ(high->nodeAt(7), g.nodeAt(7));
    static_cast<TriangulateGrid2D*>(high)->addConstraint(0, 1);
    delete low;
    delete high;
    // The copy was visible through the parent while the high half lived. Back at 500, the count
    // shows that deleting the half took it out of the shared cells, so the copy pointer must not
    // be used from here on.
    EXPECT_EQ(modelNodes(g).size(), 500u);
    EXPECT_TRUE(g.isVisible(g.nodeAt(2), g.nodeAt(3)));
    // One covered column cannot be divided.
    g.coveredColumnEnd = 1;
    TriangulateCandidate a, b;
    EXPECT_EQ(g.wallWindows(a, b, 0), 0);
    g.coveredColumnEnd = 10;
}

TEST(TriangulateGrid2D, SearchesSeeTheCurrentKeyOnly) {
    const auto va = vertices(randomPoints(60, 6));
    TriangulateGrid2D g(*va);
    TriangulateNode* n = g.nodeAt(10);
    // Files the node under key 3 while the grid still searches key 0, which hides it without
    // removing it.
    g.moveNode(n, 3);
    auto seen = modelNodes(g);
    EXPECT_EQ(seen.size(), 59u);
    EXPECT_EQ(seen.count(n), 0u);
    g.key = 3;
    seen = modelNodes(g);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(*seen.begin(), n);
    TriangulateNode* copy = g.duplicateNode(n);  // into the key-3 bucket
    EXPECT_EQ(modelNodes(g).size(), 2u);
    g.removeNode(n);
    g.removeNode(copy);
    EXPECT_TRUE(modelNodes(g).empty());
    g.key = 0;
    EXPECT_EQ(modelNodes(g).size(), 59u);
}

TEST(TriangulateGrid2D, CellWalkFindsEveryRegisteredCrossing) {
    // 125 nodes: 5 x 5 cells of 200; the diagonal runs through cell corners.
    auto pts = randomPoints(119, 12);
    // Shrinks the random points so that the corners (0, 0) and (1000, 1000) added below set the
    // box. The cell width of exactly 200 depends on that.
    for (P2D& p : pts) p *= 0.9;
    for (P2D p : {P2D(0, 0), P2D(1000, 1000), P2D(195, 205), P2D(205, 195), P2D(0, 1000), P2D(1000, 300)})
        pts.push_back(p);
    const auto va = vertices(pts);
    TriangulateGrid2D g(*va);
    ASSERT_EQ(g.gridColumns, 5);
    ASSERT_DOUBLE_EQ(g.cellWidth, 200.0);
    g.addConstraint(119, 120);  // the diagonal
    g.addConstraint(123, 124);  // a steep-then-flat crossing of many cells
    g.addConstraint(3, 77);
    // Node 121 lies in column 0, row 1 and node 122 in column 1, row 0, while the diagonal passes
    // from cell (0, 0) to (1, 1) through their common corner. A walk that visited only the cells
    // with a stretch of the segment inside could miss this crossing.
    EXPECT_FALSE(g.isVisible(g.nodeAt(121), g.nodeAt(122)));  // through the corner (200, 200)
    kex::srand(31);
    for (int k = 0; k < 2000; ++k) {
        const TriangulateNode* a = g.nodeAt(kex::rand() % 125);
        const TriangulateNode* b = g.nodeAt(kex::rand() % 125);
        if (a == b) continue;
        bool blocked = false;
        // Reference answer without cells: every constraint is tested against the pair, and
        // isVisible() must agree for each sampled pair.
        for (int i = 0; i < g.constraints.count; ++i) {
            const auto* e = static_cast<TriangulateEdge*>(g.constraints.get(i));
            const P2D u = g.nodeAt(e->a)->p, v = g.nodeAt(e->b)->p;
            // Constraints that touch an end of the tested segment do not block it. Comparing
            // positions instead of indices covers distinct nodes at the same place too.
            if (u == a->p || u == b->p || v == a->p || v == b->p) continue;
            const int code = LineSegment2D(b->p, a->p).intersects(LineSegment2D(u, v));
            blocked = blocked || code == 1 || code == 2;
        }
        ASSERT_EQ(g.isVisible(a, b), !blocked) << a->index << "-" << b->index;
    }
}

// ---------------------------------------------------------------- none

TEST(TriangulateNone2D, HalvesShareTheMiddleLine) {
    auto pts = randomPoints(28, 9);
    pts.emplace_back(0, 0);
    pts.emplace_back(1100, 1100);
    // Replacing two points instead of appending keeps the total at 30. The corners added above fix
    // the box at 0 to 1100, hence the middle at 550.
    pts[5] = P2D(550, 10);  // on the middle line x = 550
    pts[6] = P2D(550, 900);
    const auto va = vertices(pts);
    TriangulateNone2D s(*va);
    EXPECT_EQ(s.estimateSize(2), 30);
    EXPECT_EQ(s.estimateSize(1), 6);  // sqrt(30) + 1
    short axis = 0, next = 1;
    double value = 0;
    ASSERT_EQ(s.chooseSplit(axis, next, value), 1);
    EXPECT_DOUBLE_EQ(value, 550.0);
    TriangulateStructure2D* low = nullptr;
    TriangulateStructure2D* high = nullptr;
    s.split(low, high, 0);
    const auto l = static_cast<TriangulateNone2D*>(low);
    const auto h = static_cast<TriangulateNone2D*>(high);
    // 30 nodes plus the two on the middle line, which are counted once in each half.
    EXPECT_EQ(l->active.count + h->active.count, 32);
    for (int i : {5, 6}) {
        EXPECT_GE(l->active.indexOf(s.nodeAt(i)), 0);
        EXPECT_GE(h->active.indexOf(s.nodeAt(i)), 0);
    }
    EXPECT_DOUBLE_EQ(l->box.max.x, 550.0);
    delete low;
    delete high;
}

TEST(TriangulateNone2D, WallPairNeverUsesOneNodeTwice) {
    // Node 0 lies on the middle line and is the first node of both halves.
    const auto va = vertices({P2D(2, 0), P2D(0, 0), P2D(4, 1)});
    TriangulateNone2D s(*va);
    TriangulateNode* first = nullptr;
    TriangulateNode* second = nullptr;
    // The middle is x = 2, so the lower half holds nodes 0 and 1 and the upper one nodes 0 and 2.
    // Taking the first of each would pair node 0 with itself, so the second must move on to node
    // 2.
    s.getFirstSecond(first, second, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(second->index, 2);
    // Every node on the line: no pair across it.
    const auto line = vertices({P2D(2, 0), P2D(2, 1), P2D(2, 3)});
    TriangulateNone2D flat(*line);
    // Both pointers still hold nodes from the previous call, so the null results show that
    // getFirstSecond() clears them itself when there is no pair.
    flat.getFirstSecond(first, second, 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}

}  // namespace

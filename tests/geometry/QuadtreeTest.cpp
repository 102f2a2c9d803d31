#include "geometry/core/Quadtree.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Vertex array of 2D positions.
struct Positions {
    GrVertexArray va{0, 0, 2};
    int add(double x, double y) {
        va.AddVert(P2D(x, y));
        return va.getNumVertices() - 1;
    }
};

// Element stand-in with what the grid check reads.
struct Tri {
    Tri(int a, int b, int c) : v{a, b, c} {}
    int getVertex(int i) const { return v[i]; }
    int v[3];
    char deleted = 0;
};

// Quadrilateral stand-in for the leaf mesh.
struct Quad {
    Quad(int a, int b, int c, int d) : v{a, b, c, d} {}
    int v[4];
};

std::vector<int> chain(const VertexQuadtreeGrid& g, int first) {
    std::vector<int> out;
    for (int u = first; u >= 0; u = g.nextVertex(u)) out.push_back(u);
    return out;
}

TEST(QuadtreeGrid, InitShapesCells) {
    const struct {
        BBox2D box;
        int n, nx, ny;
    } cases[] = {{BBox2D(P2D(0, 0), P2D(10, 2)), 3, 15, 3},
                 {BBox2D(P2D(0, 0), P2D(2, 10)), 3, 3, 15},
                 {BBox2D(P2D(0, 0), P2D(10, 0)), 3, 3, 3},
                 {BBox2D(P2D(0, 0), P2D(4, 4)), 0, 1, 1}};
    for (const auto& c : cases) {
        QuadtreeGrid g(c.box, c.n);
        EXPECT_EQ(g.getNx(), c.nx);
        EXPECT_EQ(g.getNy(), c.ny);
    }
    QuadtreeGrid g(BBox2D(P2D(0, 0), P2D(10, 2)), 3);
    const Quadtree* cell = g.cellAt(14, 2);  // top right
    ASSERT_NE(cell, nullptr);
    EXPECT_NEAR(cell->box.min.x, 14 * 10.0 / 15, 1e-9);
    EXPECT_NEAR(cell->box.max.y, 2, 1e-9);
    EXPECT_EQ(g.cellAt(15, 0), nullptr);
    EXPECT_EQ(g.cellAt(0, -1), nullptr);
    EXPECT_EQ(g.findCell(P2D(11, 1)), nullptr);
    EXPECT_EQ(g.findCell(P2D(0.1, 0.1)), g.cellAt(0, 0));
}

TEST(Quadtree, SubdivideAndQuadrantRule) {
    Quadtree root;  // (-1, -1) to (1, 1)
    root.subdivide(P2D(0.5, -0.5));
    ASSERT_FALSE(root.isLeaf());
    EXPECT_EQ(root.child(4), nullptr);
    EXPECT_EQ(root.child(0)->level, 1);
    EXPECT_EQ(root.child(0)->parent, &root);
    EXPECT_NEAR(root.child(0)->box.min.y, -0.5, 1e-12);
    EXPECT_NEAR(root.child(3)->box.max.y, -0.5, 1e-12);
    // On the split lines a point goes right and down.
    EXPECT_EQ(root.findLeaf(P2D(0.5, 0)), root.child(1));
    EXPECT_EQ(root.findLeaf(P2D(0, -0.5)), root.child(2));
    EXPECT_EQ(root.findLeaf(P2D(0.9, -0.9)), root.child(3));
    EXPECT_EQ(root.findLeaf(P2D(2, 0)), nullptr);
    root.removeChildren();
    EXPECT_TRUE(root.isLeaf());

    Positions pos;
    PointerArray quads;
    root.subdivide();
    root.addLeafQuads<Quad>(pos.va, quads);
    ASSERT_EQ(quads.count, 4);
    ASSERT_EQ(pos.va.getNumVertices(), 16);
    const Quad* q0 = static_cast<Quad*>(quads.get(0));
    EXPECT_EQ(q0->v[0], 3);
    EXPECT_EQ(q0->v[3], 0);
    // Corners of the upper-left quadrant: upper right first, upper left last.
    EXPECT_EQ(pos.va.getP2D(0), P2D(0, 1));
    EXPECT_EQ(pos.va.getP2D(3), P2D(-1, 1));
    for (int i = 0; i < quads.count; ++i) delete static_cast<Quad*>(quads.get(i));
}

TEST(VertexQuadtreeGrid, SplitsAtTwentyFirstAndMergesBelowTwenty) {
    test::KexCapture cap;
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(8, 8)), 2);  // cells of 4 by 4
    for (int i = 0; i < 21; ++i) g.insertVertex(pos.va, pos.add(0.5 + 0.15 * i, 0.2 + 0.17 * i));
    VertexQuadtree* cell = g.vcellAt(0, 0);
    ASSERT_FALSE(cell->isLeaf());
    EXPECT_EQ(cell->count, 21);
    int below = 0;
    for (int i = 0; i < 4; ++i) below += cell->vchild(i)->count;
    EXPECT_EQ(below, 21);
    std::vector<char> all(21, 1);
    EXPECT_EQ(g.checkQuadtreeGrid(pos.va, all), 1);

    EXPECT_EQ(g.removeVertex(pos.va, 20), 1);
    EXPECT_FALSE(cell->isLeaf());  // 20 left: not below 20
    EXPECT_EQ(g.removeVertex(pos.va, 0), 1);
    ASSERT_TRUE(cell->isLeaf());
    EXPECT_EQ(cell->count, 19);
    EXPECT_EQ(chain(g, cell->first).size(), 19u);
    all[0] = all[20] = 0;
    EXPECT_EQ(g.checkQuadtreeGrid(pos.va, all), 1);
    EXPECT_TRUE(cap.empty());

    EXPECT_EQ(g.removeVertex(pos.va, 0), 0);
    EXPECT_TRUE(cap.has(4, "Vertex does not belong to quadtree, can't remove it"));
    EXPECT_EQ(cap.last().where, "VertexQuadtreeGrid::removeVertex()");
    EXPECT_EQ(g.removeVertex(pos.va, -1), 0);
    EXPECT_EQ(g.removeVertex(pos.va, 99), 0);
}

TEST(VertexQuadtreeGrid, OnePositionSplitsDownToLevelFive) {
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(4, 4)), 1);
    auto depth = [&] {
        const Quadtree* n = g.cellAt(0, 0);
        while (!n->isLeaf()) n = n->child(n->quadrantOf(P2D(1, 1)));
        return n->level;
    };
    for (int i = 0; i < 21; ++i) g.insertVertex(pos.va, pos.add(1, 1));
    EXPECT_EQ(depth(), 1);
    g.insertVertex(pos.va, pos.add(1, 1));
    EXPECT_EQ(depth(), 2);
    for (int i = 0; i < 10; ++i) g.insertVertex(pos.va, pos.add(1, 1));
    EXPECT_EQ(depth(), 5);
    const Quadtree* leaf = g.findCell(P2D(1, 1));
    EXPECT_EQ(static_cast<const VertexQuadtree*>(leaf)->count, 32);
    EXPECT_EQ(static_cast<VertexQuadtree*>(g.cellAt(0, 0))->count, 32);

    // Removing all but one merges level by level back to the cell.
    for (int v = 31; v > 0; --v) ASSERT_EQ(g.removeVertex(pos.va, v), 1);
    VertexQuadtree* cell = g.vcellAt(0, 0);
    EXPECT_TRUE(cell->isLeaf());
    EXPECT_EQ(cell->first, 0);
    EXPECT_EQ(cell->count, 1);
}

TEST(VertexQuadtreeGrid, InsertOutsideExtendsWithTheOldCellSize) {
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(4, 2)), 2);  // 4 by 2 cells of 1
    const int low = pos.add(0.5, 0.5);
    g.insertVertex(pos.va, low);
    const Quadtree* oldCell = g.cellAt(0, 0);
    g.insertVertex(pos.va, pos.add(1.5, 4.5));  // 2.5 above the top
    EXPECT_EQ(g.getNy(), 5);
    EXPECT_EQ(g.getNx(), 4);
    EXPECT_NEAR(g.getBox().max.y, 5, 1e-12);
    EXPECT_NEAR(g.cellAt(3, 4)->box.min.y, 4, 1e-12);
    EXPECT_NEAR(g.cellAt(3, 4)->box.max.x, 4, 1e-12);
    EXPECT_EQ(g.cellAt(0, 0), oldCell);

    g.insertVertex(pos.va, pos.add(-0.5, -1.5));  // left and below
    EXPECT_EQ(g.getNx(), 5);
    EXPECT_EQ(g.getNy(), 7);
    EXPECT_EQ(g.cellAt(1, 2), oldCell);
    EXPECT_NEAR(g.getBox().min.x, -1, 1e-12);
    EXPECT_NEAR(g.getBox().min.y, -2, 1e-12);
    EXPECT_EQ(g.findCell(P2D(0.5, 0.5)), oldCell);
    EXPECT_EQ(g.findCell(P2D(-0.5, -1.5)), g.cellAt(0, 0));
    std::vector<char> all(3, 1);
    EXPECT_EQ(g.checkQuadtreeGrid(pos.va, all), 1);
}

TEST(VertexQuadtreeGrid, RenumberFollowsTheTable) {
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(2, 2)), 1);
    for (int i = 0; i < 4; ++i) g.insertVertex(pos.va, pos.add(0.5 + 0.2 * i, 0.5));
    ASSERT_EQ(g.removeVertex(pos.va, 1), 1);
    EXPECT_EQ(chain(g, g.vcellAt(0, 0)->first), (std::vector<int>{3, 2, 0}));

    struct Table {
        std::vector<int> e;
        int size() const { return static_cast<int>(e.size()); }
        int at(int i) const { return e[i]; }
    } table{{2, -1, 0, 1}};
    EXPECT_EQ(g.renumberVertices(table), 1);
    EXPECT_EQ(chain(g, g.vcellAt(0, 0)->first), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(g.nextVertex(3), -1);
    EXPECT_EQ(g.nextVertex(-1), -1);
}

TEST(VertexQuadtreeGrid, CheckReportsEveryMismatch) {
    test::KexCapture cap;
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(2, 2)), 1);
    for (int i = 0; i < 3; ++i) g.insertVertex(pos.va, pos.add(0.5 + 0.5 * i, 0.5));
    pos.add(1.5, 1.5);  // vertex 3: in the mesh only

    Tri used(0, 1, 3), gone(2, 2, 2);
    gone.deleted = 1;
    PointerArray elements;
    elements.append(&used);
    elements.append(&gone);
    EXPECT_EQ(g.checkQuadtreeGrid<Tri>(pos.va, elements), 0);
    EXPECT_TRUE(cap.contains(test::localeDecimals("Vertex 3=(1.5,1.5) belongs to mesh, but not to grid")));
    EXPECT_TRUE(cap.contains("Vertex 2 belongs to grid, but not to mesh"));
    EXPECT_EQ(cap.count(), 2u);
    EXPECT_EQ(cap.last().where, "VertexQuadtree::checkQuadtreeGrid()");

    // A vertex that moved out of its cell.
    cap.clear();
    pos.va.setP2D(0, P2D(5, 5));
    std::vector<char> all{1, 1, 1, 0};
    EXPECT_EQ(g.checkQuadtreeGrid(pos.va, all), 0);
    EXPECT_TRUE(cap.has(4, "Quadtree cell contains wrong point 0"));
}

}  // namespace

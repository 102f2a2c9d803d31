/*
 * Checks that converting a quadtree or a grid of them to a Mesh2D gives one quad per leaf, each
 * with four vertices of its own, and that the quads together span the original box.
 */
#include "geometry/core/Quadtree.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/MeshElement.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(QuadtreeMesh, OneCounterClockwiseQuadPerLeaf) {
    Quadtree tree(BBox2D(P2D(0, 0), P2D(4, 4)), 0, nullptr);
    tree.subdivide();
    tree.child(0)->subdivide();
    // The caller owns the mesh that toMesh() returns.
    std::unique_ptr<Mesh2D> mesh(tree.toMesh());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->elementCount(), 7);  // three leaves plus four grandchildren
    // Neighbouring leaves do not share corners, so 7 quads have 7 * 4 = 28 vertices.
    ASSERT_EQ(mesh->vertexCount(), 28);
    BBox2D all;
    for (int e = 0; e < mesh->elementCount(); ++e) {
        const auto* el = static_cast<const MeshEl*>(mesh->elements.items[e]);
        ASSERT_EQ(el->vertexCount(), 4);
        const P2D ul = mesh->getVertex(el->getVertex(0));
        const P2D ll = mesh->getVertex(el->getVertex(1));
        const P2D lr = mesh->getVertex(el->getVertex(2));
        const P2D ur = mesh->getVertex(el->getVertex(3));
        // Upper left, lower left, lower right, upper right: counter-clockwise.
        EXPECT_EQ(ul.x, ll.x);
        EXPECT_GT(ul.y, ll.y);
        EXPECT_EQ(ll.y, lr.y);
        EXPECT_GT(lr.x, ll.x);
        EXPECT_EQ(ur, P2D(lr.x, ul.y));
        // Two opposite corners are enough to cover the whole quad.
        all.add(ul);
        all.add(lr);
    }
    EXPECT_EQ(all.min, P2D(0, 0));
    EXPECT_EQ(all.max, P2D(4, 4));
    EXPECT_EQ(mesh->updateOrientation(), 2);
}

TEST(QuadtreeMesh, GridCellsRowByRow) {
    QuadtreeGrid grid;
    grid.init(BBox2D(P2D(0, 0), P2D(3, 2)), 2);
    std::unique_ptr<Mesh2D> mesh(grid.toMesh());
    ASSERT_NE(mesh, nullptr);
    // The grid has not been subdivided, so each cell is a leaf.
    EXPECT_EQ(mesh->elementCount(), grid.getNx() * grid.getNy());
    EXPECT_EQ(mesh->vertexCount(), 4 * mesh->elementCount());
}

}  // namespace

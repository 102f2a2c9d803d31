#include "geometry/triangulation/DelaunayMesh2D.h"

#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

using namespace tritest;

namespace {

// The edge between the vertices at p and q, with its flag on both sides;
// -1 when the mesh has no such edge.
int edgeFlag(TriangleMesh2D& m, const P2D& p, const P2D& q)
{
    for (MeshEl* t : liveTriangles(m))
        for (int i = 0; i < 3; ++i) {
            const P2D a = MeshView::at(m, t->getVertex(i)), b = MeshView::at(m, t->getVertex((i + 1) % 3));
            if ((a == p && b == q) || (a == q && b == p)) {
                const EdgeRef r = t->getNeighbour(i);
                return r.elem->getNeighbour(r.edge).flag == r.flag ? r.flag : -2;
            }
        }
    return -1;
}

int vertexAt(TriangleMesh2D& m, const P2D& p)
{
    GrVertexArray* va = m.getVertexArray();
    for (int i = 0; i < va->getNumVertices(); ++i)
        if (va->getP2D(i) == p)
            return i;
    return -1;
}

} // namespace

TEST(DelaunayEdges, EdgeAcrossRandomMeshIsConstrainedOnBothSides)
{
    test::KexCapture cap;
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(randomPoints(300, 3)), 1);
    const P2D from(1.5, 2.5), to(97.25, 93.5);
    ASSERT_EQ(mesh.insertEdge(from, to), 1);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(edgeFlag(mesh, from, to), 1);
    // Triangles across the constrained edge may fail the check; away from it
    // the local check of each triangle's own neighbourhood still holds.
    EXPECT_FALSE(cap.has(4, "Cannot insert edge"));
}

TEST(DelaunayEdges, EdgeThroughAVertexAndAcrossAConstraint)
{
    test::KexCapture cap;
    // A 5 x 5 grid: the diagonal passes through the grid's inner vertices.
    DelaunayMesh2D mesh(P2D(0, 0), P2D(4, 4), 5, 5, 2);
    ASSERT_EQ(mesh.insertEdge(P2D(0, 0), P2D(4, 4)), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(edgeFlag(mesh, P2D(i, i), P2D(i + 1, i + 1)), 1) << i;
    EXPECT_EQ(mesh.getVertexArray()->getNumVertices(), 25);

    // The other diagonal crosses the first between (1,3)-(2,2)-(3,1) at (2,2)
    // only through a vertex; shift it so that it crosses a constrained edge.
    ASSERT_EQ(mesh.insertEdge(P2D(0, 1), P2D(1, 0)), 1);
    ASSERT_EQ(mesh.insertEdge(P2D(0, 0.5), P2D(2, 0.5)), 1);
    const int crossing = vertexAt(mesh, P2D(0.5, 0.5));
    ASSERT_GE(crossing, 0) << "the crossing point becomes a vertex";
    EXPECT_EQ(edgeFlag(mesh, P2D(0.5, 0.5), P2D(0, 0)), 1);
    EXPECT_EQ(edgeFlag(mesh, P2D(0.5, 0.5), P2D(1, 1)), 1);
    EXPECT_EQ(edgeFlag(mesh, P2D(0.5, 0.5), P2D(0, 1)), 1);
    EXPECT_EQ(edgeFlag(mesh, P2D(0.5, 0.5), P2D(1, 0)), 1);
    EXPECT_EQ(edgeFlag(mesh, P2D(0.5, 0.5), P2D(0, 0.5)), 1);
    EXPECT_EQ(validate(mesh), "");
}

TEST(DelaunayEdges, ExistingEdgeAndDegenerateEdge)
{
    DelaunayMesh2D mesh(P2D(0, 0), P2D(2, 2), 3, 3, 2);
    const int before = static_cast<int>(liveTriangles(mesh).size());
    EXPECT_EQ(mesh.insertEdge(4, 4, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(mesh.insertEdge(0, 1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(edgeFlag(mesh, P2D(0, 0), P2D(0, 1)), 1);
    EXPECT_EQ(static_cast<int>(liveTriangles(mesh).size()), before);
    EXPECT_EQ(validate(mesh), "");
}

TEST(DelaunayEdges, EmptyMeshAndGridWithoutCells)
{
    test::KexCapture cap;
    DelaunayMesh2D mesh;
    EXPECT_EQ(mesh.insertEdge(P2D(0, 0), P2D(1, 1)), 0);
    EXPECT_TRUE(cap.has(4, "Can't insert line segment, vertex list empty!"));
    // A grid of zero cells would divide by zero: nothing happens.
    DelaunayMesh2D grid(P2D(0, 0), P2D(1, 1), 2, 2, 2);
    grid.insertConstrainedGrid(0.1, 0.1, 0.9, 0.9, 0);
    grid.insertConstrainedGrid(0.1, 0.1, 0.9, 0.9, -3);
    EXPECT_EQ(grid.getVertexArray()->getNumVertices(), 4);
    grid.insertConstrainedGrid(0.25, 0.25, 0.75, 0.75, 2);
    EXPECT_EQ(grid.getVertexArray()->getNumVertices(), 13);
    EXPECT_EQ(edgeFlag(grid, P2D(0.5, 0.5), P2D(0.25, 0.5)), 1);
    EXPECT_EQ(validate(grid), "");
}

TEST(DelaunayEdges, UnconstrainEdgeRestoresDelaunay)
{
    test::KexCapture cap;
    // Four points whose Delaunay diagonal is (0,1.5)-(2,1.5); force the other.
    GrVertexArray va(0, 0, 2);
    for (const P2D& p : {P2D(0, 1.5), P2D(1, 0), P2D(2, 1.5), P2D(1, 3)})
        va.AddVert(p);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(va), 1);
    ASSERT_EQ(edgeFlag(mesh, P2D(0, 1.5), P2D(2, 1.5)), 0);
    ASSERT_EQ(mesh.insertEdge(P2D(1, 0), P2D(1, 3)), 1);
    EXPECT_EQ(edgeFlag(mesh, P2D(1, 0), P2D(1, 3)), 1);
    EXPECT_EQ(edgeFlag(mesh, P2D(0, 1.5), P2D(2, 1.5)), -1);
    EXPECT_EQ(mesh.checkDelaunay(0), 0);
    EXPECT_TRUE(mesh.unconstrainEdge(P2D(1, 0), P2D(1, 3), nullptr));
    EXPECT_EQ(edgeFlag(mesh, P2D(0, 1.5), P2D(2, 1.5)), 0);
    EXPECT_EQ(edgeFlag(mesh, P2D(1, 0), P2D(1, 3)), -1);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(mesh.checkDelaunay(0), 1);
}

TEST(DelaunayEdges, RemovePointOnConstrainedLine)
{
    test::KexCapture cap;
    DelaunayMesh2D mesh(P2D(0, 0), P2D(4, 4), 5, 5, 2);
    ASSERT_EQ(mesh.insertEdge(P2D(0, 2), P2D(4, 2)), 1);
    const int v = vertexAt(mesh, P2D(2, 2));
    ASSERT_EQ(mesh.removePoint(v, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(edgeFlag(mesh, P2D(1, 2), P2D(3, 2)), 1);
    EXPECT_EQ(validate(mesh), "");

    // A bend and a single constrained edge cannot be joined.
    ASSERT_EQ(mesh.insertEdge(P2D(1, 1), P2D(3, 3)), 1);
    ASSERT_EQ(mesh.insertEdge(P2D(3, 3), P2D(4, 3)), 1);
    EXPECT_EQ(mesh.removePointOnConstrEdge(vertexAt(mesh, P2D(3, 3))), 0);
    EXPECT_TRUE(cap.has(4, "cannot remove point (2) !"));
    EXPECT_EQ(mesh.removePointOnConstrEdge(vertexAt(mesh, P2D(0, 2))), 0);
    EXPECT_TRUE(cap.has(4, "cannot remove point (1) !"));
    EXPECT_EQ(validate(mesh), "");
}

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

/*
 * Asks triangle meshes where a point lies and checks the returned element, index and kind. Kind 3
 * is a vertex, 2 an edge, 1 the inside of a triangle, and 0 means that no triangle holding the
 * point was reached. For a vertex the index names the corner; for an edge or a stopped search it
 * names the edge from that corner to the next. The tests go from regular grids to constrained,
 * empty and randomly filled meshes, where the quick search is compared with a plain scan.
 */
#include "geometry/triangulation/DelaunayMesh2D.h"

#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

using namespace tritest;

TEST(MeshLocation, KindsInAGrid) {
    test::KexCapture cap;
    // Four points a side over 0 to 3 put the vertices on whole coordinates, so the query points
    // below hit a vertex, an edge or an inside by design.
    TriangleMesh2D mesh(P2D(0, 0), P2D(3, 3), 4, 4, 2);
    // On a vertex.
    MeshLocation at = mesh.getSurroundingEl(P2D(1, 2), nullptr);
    ASSERT_EQ(at.kind, 3);
    EXPECT_EQ(MeshView::at(mesh, at.element->getVertex(at.index)), P2D(1, 2));
    // On the interior edge (1,1)-(2,2): the shared edge of one of its triangles.
    at = mesh.getSurroundingEl(P2D(1.5, 1.5), nullptr);
    ASSERT_EQ(at.kind, 2);
    const P2D a = MeshView::at(mesh, at.element->getVertex(at.index));
    const P2D b = MeshView::at(mesh, at.element->getVertex((at.index + 1) % 3));
    // Either triangle at the edge is a valid answer, and the two run along it in opposite
    // directions, so both orders are accepted.
    EXPECT_TRUE((a == P2D(1, 1) && b == P2D(2, 2)) || (a == P2D(2, 2) && b == P2D(1, 1)));
    // Inside.
    at = mesh.getSurroundingEl(P2D(2.7, 0.2), nullptr);
    ASSERT_EQ(at.kind, 1);
    // Outside a convex mesh: the border element and the crossed border edge.
    at = mesh.getSurroundingEl(P2D(4, 1.5), nullptr);
    ASSERT_EQ(at.kind, 0);
    ASSERT_NE(at.element, nullptr);
    EXPECT_TRUE(at.element->isBorder);
    const P2D s = MeshView::at(mesh, at.element->getVertex(at.index));
    // The wrap uses the element's own vertex count, because a border element need not be a
    // triangle.
    const P2D e = MeshView::at(mesh, at.element->getVertex((at.index + 1) % at.element->vertexCount()));
    EXPECT_EQ(s.x, 3.0);
    EXPECT_EQ(e.x, 3.0);
    // With a hint that holds the point, the hint is the answer.
    MeshEl* hint = at.element->getNeighbour(at.index).elem;
    P2D c(0, 0);
    for (int k = 0; k < 3; ++k) {
        c.x += MeshView::at(mesh, hint->getVertex(k)).x / 3.0;
        c.y += MeshView::at(mesh, hint->getVertex(k)).y / 3.0;
    }
    at = mesh.getSurroundingEl(c, hint);
    EXPECT_EQ(at.element, hint);
    EXPECT_EQ(at.kind, 1);
    EXPECT_TRUE(cap.empty());
}

TEST(MeshLocation, OutsideANonConvexMeshAndBeyondAConstraint) {
    GrVertexArray va = randomPoints(60, 9, 10.0);
    TriangleMesh2D sweep(va, 2);
    // The next checks hold for a mesh that is not convex: there the element is null, whereas the
    // convex grid above named a border element.
    ASSERT_EQ(sweep.isConvex, 0);
    const MeshLocation out = sweep.getSurroundingEl(P2D(50, 50), nullptr);
    EXPECT_EQ(out.kind, 0);
    EXPECT_EQ(out.element, nullptr);

    DelaunayMesh2D mesh(P2D(0, 0), P2D(4, 4), 5, 5, 2);
    ASSERT_EQ(mesh.insertEdge(P2D(2, 0), P2D(2, 4)), 1);
    // Start left of the constrained line, look for a point right of it.
    MeshLocation left = mesh.getSurroundingEl(P2D(0.6, 2.3), nullptr);
    ASSERT_EQ(left.kind, 1);
    // With 1 as last argument the walk halts at the constrained line x = 2 and returns the
    // triangle and the flagged edge where it stopped. With 0, as below, it passes the line and
    // finds the point.
    const MeshLocation stopped = mesh.walk(P2D(3.5, 2.3), left.element, 1);
    EXPECT_EQ(stopped.kind, 0);
    ASSERT_NE(stopped.element, nullptr);
    EXPECT_FALSE(stopped.element->isBorder);
    EXPECT_EQ(stopped.element->getNeighbour(stopped.index).flag, 1);
    const MeshLocation crossed = mesh.walk(P2D(3.5, 2.3), left.element, 0);
    EXPECT_EQ(crossed.kind, 1);
}

TEST(MeshLocation, EmptyAndAllDeletedListsGiveTheEmptyLocation) {
    TriangleMesh2D empty;
    MeshLocation at = empty.getSurroundingEl(P2D(1, 1), nullptr);
    EXPECT_EQ(at.element, nullptr);
    EXPECT_EQ(at.kind, 0);

    TriangleMesh2D mesh(P2D(0, 0), P2D(2, 2), 3, 3, 2);
    PointerArray& list = mesh.elementList();
    // The elements stay in the list and are just marked, so the search has to skip them. The marks
    // are taken back at the end, before the mesh is destroyed.
    for (int i = 0; i < list.count; ++i) static_cast<MeshEl*>(list.items[i])->deleted = 1;
    at = mesh.getSurroundingEl(P2D(0.5, 0.5), nullptr);
    EXPECT_EQ(at.element, nullptr);
    EXPECT_EQ(at.kind, 0);
    for (int i = 0; i < list.count; ++i) static_cast<MeshEl*>(list.items[i])->deleted = 0;
}

TEST(MeshLocation, QuadtreeStartAgreesWithTheScan) {
    test::KexCapture cap;
    DelaunayMesh2D mesh;
    mesh.buildSearchGrid(BBox2D(P2D(0, 0), P2D(100, 100)), 2);
    ASSERT_EQ(mesh.insert(randomPoints(500, 21)), 1);
    EXPECT_EQ(validate(mesh), "");
    // A fixed seed gives the same 300 query points on each run.
    kex::srand(77);
    for (int i = 0; i < 300; ++i) {
        const P2D p(kex::randomUnit() * 100, kex::randomUnit() * 100);
        const MeshLocation fast = mesh.getSurroundingEl(p, nullptr);
        const MeshLocation scan = mesh.locateByScan(p);
        ASSERT_EQ(fast.kind, scan.kind) << i;
        // Elements are compared for inside hits alone: a point on an edge or a vertex belongs to
        // several triangles, and both searches may rightly pick different ones.
        if (fast.kind == 1) {
            EXPECT_EQ(fast.element, scan.element) << i;
        }
    }
    // Vertices are found as vertices.
    for (int v = 0; v < 500; v += 37) {
        const MeshLocation at = mesh.getSurroundingEl(MeshView::at(mesh, v), nullptr);
        ASSERT_EQ(at.kind, 3);
        // The vertex number itself must match, not just the position. The step of 37 samples 14
        // vertices, from 0 to 481.
        EXPECT_EQ(at.element->getVertex(at.index), v);
    }
    ElementLocation loc;
    EXPECT_EQ(mesh.locate(P2D(50, 50), loc), 1);
    EXPECT_NE(loc.element, nullptr);
    EXPECT_TRUE(cap.empty());
}

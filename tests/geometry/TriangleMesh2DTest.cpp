/*
 * Checks planar triangle and rectangle meshes built as regular subdivisions, by sweeping a point
 * set or by inserting vertices one at a time. Expected counts come from geometry, and validate,
 * which returns an empty string for a consistent mesh, covers the structure after each change.
 * Element lists keep replaced triangles marked as deleted, so tests count live triangles apart
 * from list entries. The outline is a single border element, and it runs against the direction of
 * the triangles. Construction errors are reported through KexCapture and leave a mesh without
 * elements.
 */
#include "geometry/triangulation/DelaunayMesh2D.h"
#include "geometry/triangulation/RectangleMesh2D.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

#include <cmath>

using namespace tritest;

namespace {

std::vector<int> verticesOf(const MeshEl* e) {
    std::vector<int> v;
    for (int k = 0; k < e->vertexCount(); ++k) v.push_back(e->getVertex(k));
    return v;
}

MeshEl* elementAt(TriangleMesh2D& m, int i) { return static_cast<MeshEl*>(m.elementList().items[i]); }

// Takes the first border element as the whole outline, so the mesh must have one; a mesh whose
// construction failed must not be passed.
MeshEl* borderOf(Mesh2D& m) { return static_cast<MeshEl*>(m.borderList().items[0]); }

}  // namespace

TEST(TriangleMesh2D, RegularSubdivisions) {
    TriangleMesh2D rect(P2D(0, 0), P2D(1, 1), 2, 2, 2);
    ASSERT_EQ(rect.getVertexArray()->getNumVertices(), 4);
    ASSERT_EQ(rect.elementList().count, 2);
    // Vertices are numbered along y first: 0 is (0,0), 1 is (0,1), 2 is (1,0) and 3 is (1,1). Both
    // triangles share the diagonal 0-3 and run counter-clockwise, while the border 0, 1, 3, 2 runs
    // clockwise.
    EXPECT_EQ(verticesOf(elementAt(rect, 0)), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(verticesOf(elementAt(rect, 1)), (std::vector<int>{0, 3, 1}));
    EXPECT_EQ(verticesOf(borderOf(rect)), (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(rect.isConvex, 1);
    EXPECT_EQ(validate(rect), "");

    TriangleMesh2D tri(P2D(0, 0), P2D(2, 0), P2D(0, 2), 2, 2);
    ASSERT_EQ(tri.getVertexArray()->getNumVertices(), 3);
    EXPECT_EQ(MeshView::at(tri, 1), P2D(0, 2)) << "vertices a, c, b";
    // With the vertices stored as a, c, b, the sequence 0, 2, 1 is a, b, c, which is
    // counter-clockwise.
    EXPECT_EQ(verticesOf(elementAt(tri, 0)), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(verticesOf(borderOf(tri)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(validate(tri), "");

    // Five vertices on each side give 5*6/2 = 15 vertices, 4*4 = 16 triangles and 3*4 = 12 on the
    // border. The final argument 1 asks for clockwise triangles, so the area 3*2/2 gets a minus
    // sign.
    TriangleMesh2D big(P2D(0, 0), P2D(3, 0), P2D(1, 2), 5, 1);
    EXPECT_EQ(big.getVertexArray()->getNumVertices(), 15);
    EXPECT_EQ(big.elementList().count, 16);
    EXPECT_EQ(borderOf(big)->vertexCount(), 12);
    EXPECT_EQ(validate(big), "");
    EXPECT_NEAR(big.area(), -3.0, 1e-6) << "clockwise triangles have negative signed area";

    // Counter-clockwise whichever opposite corners are given, in either order.
    const P2D corners[][2] = {
        {P2D(0, 0), P2D(3, 2)}, {P2D(3, 2), P2D(0, 0)}, {P2D(0, 2), P2D(3, 0)}, {P2D(3, 0), P2D(0, 2)}};
    for (const auto& c : corners) {
        TriangleMesh2D m(c[0], c[1], 4, 3, 2);
        EXPECT_EQ(validate(m), "");
        // A 4 x 3 grid has 3*2 cells of two triangles each; its border count subtracts the four
        // corners, which both directions include.
        EXPECT_EQ(m.elementList().count, 2 * 3 * 2);
        EXPECT_EQ(borderOf(m)->vertexCount(), 2 * (4 + 3) - 4);
        EXPECT_NEAR(m.area(), 6.0, 1e-6);
    }
}

TEST(TriangleMesh2D, ConstructionErrors) {
    struct Case {
        int which;
        const char* where;
        const char* message;
    };
    const Case cases[] = {
        {0, "TriangleMesh2D::TriangleMesh2D()", "Construction of TriangleMesh2D not possible"},
        {1, "TriangleMesh2D::TriangleMesh2D()", "Cannot create a triangle mesh, vertices collinear"},
        {2, "TriangleMesh2D::TriangleMesh2D", "Construction of TriangleMesh2D not possible"},
        {3, "TriangleMesh2D::TriangleMesh2D()", "Cannot handle this case"},
    };
    for (const Case& c : cases) {
        test::KexCapture cap;
        // Four points on one line, used by the last case only: a sweep over them finds no
        // triangle.
        GrVertexArray line(0, 0, 2);
        for (int i = 0; i < 4; ++i) line.AddVert(P2D(i, i));
        // Only the chosen branch is evaluated, so just one constructor runs inside the capture and
        // last() belongs to it.
        TriangleMesh2D m = c.which == 0   ? TriangleMesh2D(P2D(0, 0), P2D(1, 0), P2D(0, 1), 1, 2)
                           : c.which == 1 ? TriangleMesh2D(P2D(0, 0), P2D(1, 1), P2D(2, 2), 3, 2)
                           : c.which == 2 ? TriangleMesh2D(P2D(0, 0), P2D(1, 1), 1, 4, 2)
                                          : TriangleMesh2D(line, 2);
        ASSERT_FALSE(cap.empty());
        EXPECT_EQ(cap.last().where, c.where);
        EXPECT_EQ(cap.last().message, c.message);
        EXPECT_EQ(m.elementList().count, 0);
    }
}

TEST(TriangleMesh2D, SweepOfAPointSet) {
    GrVertexArray va = randomPoints(150, 5);
    va.AddVert(va.getP2D(10));  // a duplicate stays without triangles
    TriangleMesh2D mesh(va, 2);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(mesh.isConvex, 0);
    EXPECT_EQ(mesh.getVertexArray()->getNumVertices(), 151);
    std::set<int> used;
    for (MeshEl* t : liveTriangles(mesh))
        for (int k = 0; k < 3; ++k) used.insert(t->getVertex(k));
    // The 151st vertex repeats an existing position, so it stays in the array but in no triangle.
    EXPECT_EQ(used.size(), 150u);
    // The sweep leaves the mesh's vertices sorted by x, so a vertex number need not match the
    // order in which the points were added.
    for (int i = 1; i < 151; ++i) EXPECT_LE(MeshView::at(mesh, i - 1).x, MeshView::at(mesh, i).x);
    // Euler: a triangulation of n points with h on the hull has 2n - 2 - h triangles.
    const int h = borderOf(mesh)->vertexCount();
    // The duplicate is not counted in n. As a small check, four points that are all on the hull
    // give 2*4 - 2 - 4 = 2 triangles.
    EXPECT_EQ(static_cast<int>(liveTriangles(mesh).size()), 2 * 150 - 2 - h);
}

TEST(TriangleMesh2D, StatisticsSkipReplacedTriangles) {
    test::KexCapture cap;
    TriangleMesh2D mesh(P2D(0, 0), P2D(2, 1), 3, 2, 2);
    PointerArray created, removed;
    // Replaced triangles stay in the list, marked deleted, until compaction.
    ASSERT_GE(mesh.insertVertex(P2D(0.5, 0.5), &created, &removed, nullptr), 0);
    ASSERT_EQ(removed.count, 2);
    // The point (0.5,0.5) lies on the diagonal of the first cell, so the two triangles beside it
    // are replaced by four. The list then holds eight entries, six of them live.
    ASSERT_EQ(mesh.elementList().count, 4 + 4);
    EXPECT_NEAR(mesh.area(), 2.0, 1e-9);
    int total = 0, count = 0;
    int* faces = mesh.getElementIndexArray(total, &count);
    EXPECT_EQ(count, 6);
    // Four entries for each of the 6 live triangles, so a triangle takes one more entry than its
    // three vertices. The array belongs to the caller, as does the quad mesh below.
    EXPECT_EQ(total, 24);
    delete[] faces;
    RectangleMesh2D* quads = mesh.toQuadMesh();
    // Each live triangle is split into three quads, 6*3.
    EXPECT_EQ(quads->elementList().count, 18);
    delete quads;
    double lo, hi;
    mesh.minMaxEdgeLength(lo, hi);
    // The longest edge is the diagonal of the second unit cell, which the insertion did not touch.
    EXPECT_NEAR(hi, std::sqrt(2.0), 1e-6);
    EXPECT_EQ(mesh.checkDegenerate(), 0);
    // Degenerate live triangles are found.
    auto* flat = static_cast<MeshEl*>(created.items[0]);
    // The third corner is remembered because the triangle is collapsed by making two corners equal
    // and must be repaired afterwards.
    const int keep = flat->getVertex(2);
    flat->setVertex(2, flat->getVertex(0));
    EXPECT_EQ(mesh.checkDegenerate(), 1);
    flat->setVertex(2, keep);

    TriangleMesh2D right(P2D(0, 0), P2D(1, 0), P2D(0, 1), 2, 2);
    // The angles are 90, 45 and 45 degrees; a right angle counts as non-acute.
    EXPECT_EQ(right.countNonAcuteAngles(), 1);
    right.minMaxAngle(lo, hi);
    EXPECT_NEAR(lo, 45.0, 1e-6);
    EXPECT_NEAR(hi, 90.0, 1e-6);
    TriangleMesh2D empty;
    EXPECT_EQ(empty.checkDegenerate(), 0);
    EXPECT_TRUE(cap.empty());
}

TEST(TriangleMesh2D, VertexNeighbours) {
    TriangleMesh2D mesh(P2D(0, 0), P2D(2, 2), 3, 3, 2);
    PointerArray around;
    mesh.vertexNeighbours(4, around);  // the centre of a 3 x 3 grid
    // All diagonals run the same way, so the centre is joined to four side neighbours and just two
    // of the diagonal ones.
    EXPECT_EQ(around.count, 6);
    PointerArray corner;
    mesh.vertexNeighbours(0, corner);
    std::set<long> got;
    // The list holds vertex numbers stored in pointer slots, not addresses, so they are converted
    // and must not be dereferenced.
    for (int i = 0; i < corner.count; ++i) got.insert(reinterpret_cast<long>(corner.items[i]));
    EXPECT_EQ(got, (std::set<long>{1, 3, 4}));
}

TEST(TriangleMesh2D, PlainInsertion) {
    test::KexCapture cap;
    GrVertexArray va(0, 0, 2);
    // The first three points are collinear, so insertion cannot simply start from them. The vertex
    // (1,0) ends up on a straight side and still counts among the four border vertices.
    for (const P2D& p : {P2D(0, 0), P2D(1, 0), P2D(2, 0), P2D(0, 1)}) va.AddVert(p);
    TriangleMesh2D mesh;
    ASSERT_EQ(mesh.insert(va), 1);
    EXPECT_EQ(liveTriangles(mesh).size(), 2u);
    EXPECT_EQ(borderOf(mesh)->vertexCount(), 4);
    EXPECT_EQ(mesh.isConvex, 1);
    EXPECT_EQ(validate(mesh), "");

    // Inside a triangle: three; on an inner edge: four; on the boundary the
    // border element gains the vertex.
    TriangleMesh2D grid(P2D(0, 0), P2D(2, 2), 3, 3, 2);
    // The grid starts with 9 vertices and 8 triangles. A point inside a triangle adds two, one on
    // an inner edge adds two, and one on the boundary adds one: 8, 10, 12, 13.
    EXPECT_EQ(grid.insertVertex(P2D(0.75, 0.25), nullptr, nullptr, nullptr), 9);
    EXPECT_EQ(liveTriangles(grid).size(), 10u);
    EXPECT_EQ(grid.insertVertex(P2D(1.5, 1.5), nullptr, nullptr, nullptr), 10);
    EXPECT_EQ(liveTriangles(grid).size(), 12u);
    EXPECT_EQ(grid.insertVertex(P2D(0.5, 0), nullptr, nullptr, nullptr), 11);
    EXPECT_EQ(liveTriangles(grid).size(), 13u);
    EXPECT_EQ(borderOf(grid)->vertexCount(), 9);
    // Outside: the fan covers every border edge the point sees.
    EXPECT_EQ(grid.insertVertex(P2D(3, 1), nullptr, nullptr, nullptr), 12);
    // The point (3,1) sees the two edges of the right side; they become inner edges and two new
    // ones take their place, so (2,1) leaves the border.
    EXPECT_EQ(borderOf(grid)->vertexCount(), 9 + 2 - 2);
    EXPECT_EQ(validate(grid), "");
    // On a vertex: its number, the array unchanged; the plain mesh has no
    // region for an existing vertex.
    EXPECT_EQ(grid.insertVertex(P2D(2, 2), nullptr, nullptr, nullptr), 8);
    EXPECT_EQ(grid.getVertexArray()->getNumVertices(), 13);
    // This form takes the number of a vertex already in the array. Vertex 12 is part of the
    // triangulation and gets its number back; vertex 13, appended below but in no triangle yet,
    // gives -1, and neither is reported.
    EXPECT_EQ(grid.insert(12, 3), 12);
    grid.getVertexArray()->AddVert(P2D(0.2, 1.7));
    EXPECT_EQ(grid.insert(13, 3), -1);
    EXPECT_TRUE(cap.empty());

    struct Case {
        int n;
        const char* message;
    };
    for (const Case& c : {Case{2, "Cannot triangulate 2 vertices!"},
                          Case{3, "All vertices are collinear, cannot traingulate!"}}) {
        GrVertexArray few(0, 0, 2);
        for (int i = 0; i < c.n; ++i) few.AddVert(P2D(i, i));
        TriangleMesh2D m;
        EXPECT_EQ(m.insert(few), 0);
        EXPECT_TRUE(cap.has(4, c.message)) << c.message;
    }
    TriangleMesh2D empty;
    empty.setVertexArray(new GrVertexArray(1, 0, 2));
    // The array has a vertex 0, but there are no triangles to locate it in, so the call fails with
    // a report.
    EXPECT_EQ(empty.insertVertex(0, nullptr, nullptr, nullptr), -1);
    EXPECT_TRUE(cap.has(4, "mesh is empty!"));
}

TEST(TriangleMesh2D, FlipPassOnlyInTheDelaunayMesh) {
    GrVertexArray va(0, 0, 2);
    for (const P2D& p : {P2D(0, 1.5), P2D(1, 0), P2D(2, 1.5), P2D(1, 3)}) va.AddVert(p);
    // The sweep gives the non-Delaunay diagonal (1,0)-(1,3).
    TriangleMesh2D plain(va, 2);
    const auto before = edgeSet(plain);
    // The flip pass does nothing in the plain mesh, so its edges must be the same as before.
    plain.optimize(nullptr, nullptr, nullptr);
    EXPECT_EQ(edgeSet(plain), before);
    DelaunayMesh2D del(plain);
    // Guarded because there is nothing to flip if the mesh already passes the check. Otherwise the
    // diagonal of length 3 gives way to the one of length 2, which replaces two triangles by two.
    if (!del.checkDelaunay(0)) {
        PointerArray created, removed;
        del.optimize(nullptr, &created, &removed);
        EXPECT_EQ(created.count, 2);
        EXPECT_EQ(removed.count, 2);
    }
    EXPECT_EQ(validate(del), "");
    EXPECT_EQ(del.checkDelaunay(0), 1);
    DelaunayMesh2D inPlace(plain);
    // Works from a copy of the element list and must reach the same Delaunay property as the pass
    // above.
    PointerArray all = inPlace.copyElementList();
    inPlace.optimizeInPlace(all, nullptr);
    EXPECT_EQ(validate(inPlace), "");
    EXPECT_EQ(inPlace.checkDelaunay(0), 1);
}

TEST(RectangleMesh2D, Grid) {
    RectangleMesh2D one(P2D(0, 0), P2D(1, 1), 2, 2, 2);
    ASSERT_EQ(one.elementList().count, 1);
    // One cell as a counter-clockwise quad, (0,0), (1,0), (1,1), (0,1), with the same vertex
    // numbering as the triangle grid.
    EXPECT_EQ(verticesOf(static_cast<MeshEl*>(one.elementList().items[0])), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(verticesOf(borderOf(one)), (std::vector<int>{0, 1, 3, 2}));
    for (const auto& c : {std::pair(P2D(0, 0), P2D(3, 2)), std::pair(P2D(3, 0), P2D(0, 2))}) {
        RectangleMesh2D m(c.first, c.second, 4, 3, 2);
        EXPECT_EQ(m.elementList().count, 6);
        // Every cell must have positive area even when the corners are given from right to left.
        for (int i = 0; i < 6; ++i) EXPECT_GT(m.signedArea(i), 0.0);
        EXPECT_EQ(m.checkNeighbourInfos(), 0);
    }
    test::KexCapture cap;
    // A single column of vertices spans no cell, so nothing is built, though the orientation asked
    // for is still kept.
    RectangleMesh2D none(P2D(0, 0), P2D(1, 1), 1, 3, 1);
    EXPECT_TRUE(cap.has(4, "Construction of RectangleMesh2D not possible"));
    EXPECT_EQ(none.elementList().count, 0);
    EXPECT_EQ(none.getOrientation(), 1);
}

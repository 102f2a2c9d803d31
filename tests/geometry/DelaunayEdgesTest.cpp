/*
 * Forces constrained edges into small triangulations and checks the result through the links
 * between neighbouring elements. A test builds a mesh, inserts an edge, a polygon or a run of
 * points, then looks edges up by coordinates to learn whether they exist and carry the constraint
 * flag. Calls that take vertex numbers get them from a coordinate lookup in the mesh's vertex
 * array. Structural validation follows most changes, and refused operations are recognised by a
 * return of 0, mostly together with a level 4 message held by a capture object declared before the
 * call.
 */
#include "geometry/meshes/Mesh2D.h"
#include "geometry/triangulation/DelaunayMesh2D.h"

#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tritest;

namespace {

// The edge between the vertices at p and q, with its flag on both sides;
// -1 when the mesh has no such edge.
int edgeFlag(TriangleMesh2D& m, const P2D& p, const P2D& q) {
    for (MeshEl* t : liveTriangles(m))
        for (int i = 0; i < 3; ++i) {
            // Edge i runs from corner i to corner (i + 1) % 3, and getNeighbour(i) is the link
            // across that same edge; for i = 2 the corners are 2 and 0. Coordinates are compared
            // exactly, so callers must pass the values stored in the mesh.
            const P2D a = MeshView::at(m, t->getVertex(i)), b = MeshView::at(m, t->getVertex((i + 1) % 3));
            if ((a == p && b == q) || (a == q && b == p)) {
                const EdgeRef r = t->getNeighbour(i);
                // The link is followed across the edge and its flag is compared with the one on
                // this side. Differing flags give -2, so a one-sided constraint fails a comparison
                // with 0, 1 or -1.
                return r.elem->getNeighbour(r.edge).flag == r.flag ? r.flag : -2;
            }
        }
    return -1;
}

int vertexAt(TriangleMesh2D& m, const P2D& p) {
    GrVertexArray* va = m.getVertexArray();
    // The scan reads the vertex array and not the triangles, so an index found here does not prove
    // that a triangle uses the vertex. With equal coordinates the lowest index wins.
    for (int i = 0; i < va->getNumVertices(); ++i)
        if (va->getP2D(i) == p) return i;
    return -1;
}

// The star of a vertex as edge insertion reads it from the links.
struct StarView : DelaunayMesh2D {
    using DelaunayMesh2D::innerVertexStar;
};

}  // namespace

// Around every inner vertex the triangles read from the links come in the
// order elementsAroundVertex lists them (edge insertion takes the first one
// its edge leaves through); vertices on the border are left to that list.
// Forced edges first, so pocket triangles are among them.
TEST(DelaunayEdges, StarReadFromLinksListsTheTrianglesAroundAVertexInOrder) {
    test::KexCapture quiet;
    StarView mesh;
    ASSERT_EQ(mesh.insert(randomPoints(400, 17)), 1);
    // The table is built before the edges go in and this test does not rebuild it, so the stars
    // below are read after insertions that ran with the table in place.
    mesh.buildVertexElList();
    for (const auto& [a, b] : {std::pair{3, 250}, std::pair{17, 390}, std::pair{100, 101}})
        ASSERT_EQ(mesh.insertEdge(a, b, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(validate(mesh), "");
    std::set<int> onBorder;
    for (int i = 0; i < mesh.borderList().count; ++i) {
        auto* b = static_cast<MeshEl*>(mesh.borderList().items[i]);
        for (int k = 0; k < b->vertexCount(); ++k) onBorder.insert(b->getVertex(k));
    }
    const int n = mesh.getVertexArray()->getNumVertices();
    int inner = 0;
    std::vector<void*> star;
    for (int v = 0; v < n; ++v) {
        const PointerArray listed = mesh.elementsAroundVertex(v, nullptr);
        if (!mesh.innerVertexStar(v, star)) {
            EXPECT_EQ(onBorder.count(v), 1u) << v;
            continue;
        }
        ++inner;
        EXPECT_EQ(onBorder.count(v), 0u) << v;
        ASSERT_EQ(static_cast<int>(star.size()), listed.count) << v;
        for (int i = 0; i < listed.count; ++i) EXPECT_EQ(star[i], listed.items[i]) << v << " " << i;
    }
    // The checks in the loop already put each v on exactly one side. The sum adds that the border
    // names no vertex outside 0 to n - 1, which the loop would not visit.
    EXPECT_EQ(inner + static_cast<int>(onBorder.size()), n);
}

TEST(DelaunayEdges, EdgeAcrossRandomMeshIsConstrainedOnBothSides) {
    test::KexCapture cap;
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(randomPoints(300, 3)), 1);
    const P2D from(1.5, 2.5), to(97.25, 93.5);
    ASSERT_EQ(mesh.insertEdge(from, to), 1);
    EXPECT_EQ(validate(mesh), "");
    // A flag of 1 means that one undivided edge joins the two points, since edgeFlag does not
    // follow a chain of shorter pieces.
    EXPECT_EQ(edgeFlag(mesh, from, to), 1);
    // Triangles across the constrained edge may fail the check; away from it
    // the local check of each triangle's own neighbourhood still holds.
    EXPECT_FALSE(cap.has(4, "Cannot insert edge"));
}

TEST(DelaunayEdges, EdgeThroughAVertexAndAcrossAConstraint) {
    test::KexCapture cap;
    // A 5 x 5 grid: the diagonal passes through the grid's inner vertices.
    DelaunayMesh2D mesh(P2D(0, 0), P2D(4, 4), 5, 5, 2);
    ASSERT_EQ(mesh.insertEdge(P2D(0, 0), P2D(4, 4)), 1);
    // The diagonal is stored as four pieces with ends at (1,1), (2,2) and (3,3). Those are grid
    // vertices already, so the count below stays at 5 * 5 = 25.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(edgeFlag(mesh, P2D(i, i), P2D(i + 1, i + 1)), 1) << i;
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

TEST(DelaunayEdges, ExistingEdgeAndDegenerateEdge) {
    DelaunayMesh2D mesh(P2D(0, 0), P2D(2, 2), 3, 3, 2);
    const int before = static_cast<int>(liveTriangles(mesh).size());
    // Vertex 4 is the centre of the 3 x 3 grid. An edge from a vertex to itself counts as success
    // and leaves nothing to constrain.
    EXPECT_EQ(mesh.insertEdge(4, 4, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(mesh.insertEdge(0, 1, nullptr, nullptr, nullptr), 1);
    // Vertices 0 and 1 are neighbours along x = 0, so this edge lies on the border and its flag
    // must also be set on the border element's side. Only flags change, hence the unchanged
    // triangle count.
    EXPECT_EQ(edgeFlag(mesh, P2D(0, 0), P2D(0, 1)), 1);
    EXPECT_EQ(static_cast<int>(liveTriangles(mesh).size()), before);
    EXPECT_EQ(validate(mesh), "");
}

TEST(DelaunayEdges, EmptyMeshAndGridWithoutCells) {
    test::KexCapture cap;
    DelaunayMesh2D mesh;
    EXPECT_EQ(mesh.insertEdge(P2D(0, 0), P2D(1, 1)), 0);
    EXPECT_TRUE(cap.has(4, "Can't insert line segment, vertex list empty!"));
    // A grid of zero cells would divide by zero: nothing happens.
    DelaunayMesh2D grid(P2D(0, 0), P2D(1, 1), 2, 2, 2);
    grid.insertConstrainedGrid(0.1, 0.1, 0.9, 0.9, 0);
    grid.insertConstrainedGrid(0.1, 0.1, 0.9, 0.9, -3);
    EXPECT_EQ(grid.getVertexArray()->getNumVertices(), 4);
    // Two cells per side need 3 x 3 = 9 points at a spacing of 0.25. None falls on a corner of the
    // unit square, so the 4 vertices become 13.
    grid.insertConstrainedGrid(0.25, 0.25, 0.75, 0.75, 2);
    EXPECT_EQ(grid.getVertexArray()->getNumVertices(), 13);
    EXPECT_EQ(edgeFlag(grid, P2D(0.5, 0.5), P2D(0.25, 0.5)), 1);
    EXPECT_EQ(validate(grid), "");
}

TEST(DelaunayEdges, UnconstrainEdgeRestoresDelaunay) {
    test::KexCapture cap;
    // Four points whose Delaunay diagonal is (0,1.5)-(2,1.5); force the other.
    GrVertexArray va(0, 0, 2);
    for (const P2D& p : {P2D(0, 1.5), P2D(1, 0), P2D(2, 1.5), P2D(1, 3)}) va.AddVert(p);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(va), 1);
    ASSERT_EQ(edgeFlag(mesh, P2D(0, 1.5), P2D(2, 1.5)), 0);
    ASSERT_EQ(mesh.insertEdge(P2D(1, 0), P2D(1, 3)), 1);
    EXPECT_EQ(edgeFlag(mesh, P2D(1, 0), P2D(1, 3)), 1);
    EXPECT_EQ(edgeFlag(mesh, P2D(0, 1.5), P2D(2, 1.5)), -1);
    // The circle through (0,1.5), (1,0) and (1,3) has its centre at (1.625,1.5) and radius 1.625.
    // The fourth point (2,1.5) is only 0.375 from that centre, so the forced diagonal breaks the
    // Delaunay rule and 0 is the expected answer.
    EXPECT_EQ(mesh.checkDelaunay(0), 0);
    EXPECT_TRUE(mesh.unconstrainEdge(P2D(1, 0), P2D(1, 3), nullptr));
    EXPECT_EQ(edgeFlag(mesh, P2D(0, 1.5), P2D(2, 1.5)), 0);
    EXPECT_EQ(edgeFlag(mesh, P2D(1, 0), P2D(1, 3)), -1);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(mesh.checkDelaunay(0), 1);
}

TEST(DelaunayEdges, RemovePointOnConstrainedLine) {
    test::KexCapture cap;
    DelaunayMesh2D mesh(P2D(0, 0), P2D(4, 4), 5, 5, 2);
    ASSERT_EQ(mesh.insertEdge(P2D(0, 2), P2D(4, 2)), 1);
    const int v = vertexAt(mesh, P2D(2, 2));
    ASSERT_EQ(mesh.removePoint(v, nullptr, nullptr, nullptr), 1);
    // The removed vertex joined two constrained pieces in a straight line. They must merge into
    // one constrained edge from (1,2) to (3,2), or the line would have a gap.
    EXPECT_EQ(edgeFlag(mesh, P2D(1, 2), P2D(3, 2)), 1);
    EXPECT_EQ(validate(mesh), "");

    // A bend and a single constrained edge cannot be joined.
    ASSERT_EQ(mesh.insertEdge(P2D(1, 1), P2D(3, 3)), 1);
    ASSERT_EQ(mesh.insertEdge(P2D(3, 3), P2D(4, 3)), 1);
    // At (3,3) one constrained edge arrives along the diagonal and the other leaves horizontally,
    // so no single straight edge can replace them. At (0,2) just one constrained edge ends. Both
    // calls must refuse and leave the mesh valid.
    EXPECT_EQ(mesh.removePointOnConstrEdge(vertexAt(mesh, P2D(3, 3))), 0);
    EXPECT_TRUE(cap.has(4, "cannot remove point (2) !"));
    EXPECT_EQ(mesh.removePointOnConstrEdge(vertexAt(mesh, P2D(0, 2))), 0);
    EXPECT_TRUE(cap.has(4, "cannot remove point (1) !"));
    EXPECT_EQ(validate(mesh), "");
}

TEST(DelaunayEdges, SplitAnEdgeByARunOfPoints) {
    struct Case {
        P2D a, b;  // the edge
        bool constrain;
    };
    const Case cases[] = {
        {P2D(1, 1), P2D(2, 2), false},  // inner edge
        {P2D(1, 1), P2D(2, 2), true},   // inner constrained edge
        {P2D(0, 0), P2D(1, 0), false},  // border edge
    };
    for (const Case& c : cases) {
        test::KexCapture cap;
        DelaunayMesh2D mesh(P2D(0, 0), P2D(2, 2), 3, 3, 2);
        if (c.constrain) {
            ASSERT_EQ(mesh.insertEdge(c.a, c.b), 1);
        }
        std::vector<P2D> pts;
        std::vector<int> ids;
        for (int k = 1; k <= 3; ++k) {
            // The parameters are 0.25, 0.5 and 0.75, in order from a to b. For the edge
            // (1,1)-(2,2) this gives (1.25,1.25), (1.5,1.5) and (1.75,1.75); the middle one is
            // used to locate the edge.
            const double t = k / 4.0;
            pts.emplace_back(c.a.x + t * (c.b.x - c.a.x), c.a.y + t * (c.b.y - c.a.y));
        }
        const MeshLocation where = mesh.getSurroundingEl(pts[1], nullptr);
        ASSERT_EQ(where.kind, 2);
        TriangulationState region = mesh.getEdgeSplitRegion(pts.data(), 3, where);
        ASSERT_EQ(region.mode, 3);
        // insertPointsOnEdge takes vertex numbers next to the coordinates, so the points must be
        // in the array first. AddVert appends, which makes the last index the new number: 9, 10
        // and 11 after the nine grid vertices.
        for (const P2D& p : pts)
            ids.push_back(mesh.getVertexArray()->AddVert(p) >= 0 ? mesh.getVertexArray()->getNumVertices() - 1
                                                                 : -1);
        PointerArray created, removed;
        ASSERT_EQ(mesh.insertPointsOnEdge(pts.data(), ids.data(), 3, region, &created, &removed), 1);
        EXPECT_EQ(validate(mesh), "");
        EXPECT_EQ(mesh.checkDelaunay(0), 1);
        EXPECT_EQ(edgeFlag(mesh, c.a, pts[0]), c.constrain ? 1 : 0);
        EXPECT_EQ(edgeFlag(mesh, pts[0], pts[1]), c.constrain ? 1 : 0);
        EXPECT_EQ(edgeFlag(mesh, pts[2], c.b), c.constrain ? 1 : 0);
        // A point on an inner edge splits the triangles on both sides and adds two, giving 6 for
        // three points. A border edge has a triangle on one side only, giving 3. Of the cases,
        // only the border one starts at y = 0.
        EXPECT_EQ(created.count - removed.count, c.a.y == 0 ? 3 : 6);
        EXPECT_TRUE(cap.empty());
    }
    DelaunayMesh2D mesh(P2D(0, 0), P2D(2, 2), 3, 3, 2);
    const P2D p(0.5, 0.5);
    // The location belongs to (0.2,0.7), which is inside a triangle and not on an edge, so there
    // is no edge to split and the mode is 0.
    EXPECT_EQ(mesh.getEdgeSplitRegion(&p, 1, mesh.getSurroundingEl(P2D(0.2, 0.7), nullptr)).mode, 0);
}

TEST(DelaunayEdges, EdgeLeavingTheMeshFails) {
    test::KexCapture cap;
    DelaunayMesh2D mesh(P2D(0, 0), P2D(4, 4), 5, 5, 2);
    // Cut a square hole [1, 3] x [1, 3] out of the mesh.
    PointerArray hole;
    for (MeshEl* t : liveTriangles(mesh)) {
        P2D c(0, 0);
        for (int k = 0; k < 3; ++k) {
            c.x += MeshView::at(mesh, t->getVertex(k)).x / 3;
            c.y += MeshView::at(mesh, t->getVertex(k)).y / 3;
        }
        // The hole follows grid lines, so a triangle is wholly inside or outside and its centroid
        // decides. Coordinates near the limit are 2/3 outside and 4/3 inside, so rounding cannot
        // matter. Triangles are collected first, so the mesh does not change during the loop.
        if (c.x > 1 && c.x < 3 && c.y > 1 && c.y < 3) hole.append(t);
    }
    mesh.removeElements(hole);
    ASSERT_EQ(validate(mesh), "");
    // From (0,1) to (4,2) the line is at y = 1.25 where x = 1 and at 1.75 where x = 3, so it must
    // cross the hole.
    EXPECT_EQ(
        mesh.insertEdge(vertexAt(mesh, P2D(0, 1)), vertexAt(mesh, P2D(4, 2)), nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(cap.has(4, "Cannot insert edge, edge crosses border"));
    EXPECT_EQ(validate(mesh), "");
}

TEST(DelaunayEdges, PolygonsBecomeConstrainedLoops) {
    test::KexCapture cap;
    Polygon2D square(4, false);
    const P2D corners[] = {P2D(0, 0), P2D(10, 0), P2D(10, 10), P2D(0, 10)};
    for (int i = 0; i < 4; ++i) square.setVertex(i, corners[i].x, corners[i].y);
    Polygon2D line(3, true);
    const P2D run[] = {P2D(2, 2), P2D(5, 7), P2D(8, 3)};
    for (int i = 0; i < 3; ++i) line.setVertex(i, run[i].x, run[i].y);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insertPolygon(square), 1);
    ASSERT_EQ(mesh.insertPolygon(line), 1);
    EXPECT_EQ(validate(mesh), "");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(edgeFlag(mesh, corners[i], corners[(i + 1) % 4]), 1) << i;
    EXPECT_EQ(edgeFlag(mesh, run[0], run[1]), 1);
    EXPECT_EQ(edgeFlag(mesh, run[1], run[2]), 1);
    // The edge from (8,3) back to (2,2) may exist as a plain triangulation edge or be absent; both
    // pass, and only a constraint on it fails.
    EXPECT_NE(edgeFlag(mesh, run[2], run[0]), 1) << "an open polyline is not closed";
    EXPECT_TRUE(cap.empty());

    Polygon2D dot(2, false);
    dot.setVertex(0, 1, 1);
    dot.setVertex(1, 1, 1);
    DelaunayMesh2D none;
    EXPECT_EQ(none.insertPolygon(dot), 0);
    EXPECT_TRUE(cap.has(4, "Vertices are coincident"));
}

TEST(DelaunayEdges, FailedStartPointWritesItsDiagnosisToTheTemporaryFolder) {
    test::KexCapture cap;
    TriangleMesh2D sweep(randomPoints(40, 4, 10.0), 2);
    DelaunayMesh2D mesh(sweep);
    ASSERT_EQ(mesh.isConvex, 0);
    // Outside a mesh not known to be convex the start point cannot be placed.
    EXPECT_EQ(mesh.insertEdge(P2D(50, 50), P2D(5, 5)), 0);
    EXPECT_TRUE(cap.has(4, "Cannot insert edge, error while inserting start point"));
    EXPECT_FALSE(std::filesystem::exists("startpoint.mesh"));
    std::string written;
    // The text "Mesh written to " has 16 characters, so substr(16) leaves the path. rfind with
    // position 0 matches at the start only. If several reports match, the last one is kept.
    for (const auto& r : cap.reports())
        if (r.message.rfind("Mesh written to ", 0) == 0) written = r.message.substr(16);
    ASSERT_FALSE(written.empty());
    const std::filesystem::path path(written);
    EXPECT_EQ(path.parent_path(), std::filesystem::temp_directory_path());
    EXPECT_NE(path.filename().string(), "startpoint.mesh");
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);
}

/*
 * Checks 2D meshes and polygons from their element layout up to files, point location and random
 * polygons. Most tests start from the unit square, whose one element is linked to a border element
 * running the other way round. The random polygon needs a Delaunay mesh builder registered in
 * global state, so the tests depend on that builder being reset to null after use. Files and
 * streams are written, read back and compared, and damaged input has to leave an empty mesh. Some
 * tests copy a mesh only to follow its neighbour references.
 */
#include "geometry/core/BBox2D.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/TriangulationServices.h"
#include "geometry/triangulation/DelaunayMesh2D.h"

#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives the unit square with corner i at index i, or at 3 - i for the clockwise form, which then
// starts at (0, 1). Several tests rely on index 2 being (1, 1) in the default form.
Polygon2D square(bool ccw = true) {
    Polygon2D p(4, 0);
    const std::vector<P2D> pts = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) p.setVertex(ccw ? i : 3 - i, pts[size_t(i)]);
    return p;
}

std::vector<int> vertices(const MeshEl* el) {
    std::vector<int> v;
    for (int k = 0; k < el->vertexCount(); ++k) v.push_back(el->getVertex(k));
    return v;
}

// The index array belongs to the caller, so it is copied and released with delete[]. Each
// element's indices end with a -1.
std::vector<int> indexArray(Polygon2D& p) {
    int total = 0;
    int* a = p.getElementIndexArray(total, nullptr);
    std::vector<int> v(a, a + total);
    delete[] a;
    return v;
}

}  // namespace

TEST(Polygon2D, LayoutLinksElementEdgesToReversedBorder) {
    Polygon2D p(4, 0);
    ASSERT_EQ(p.elementCount(), 1);
    ASSERT_EQ(p.borderElementCount(), 1);
    EXPECT_EQ(vertices(p.element(0)), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(vertices(p.borderElement(0)), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(p.borderElement(0)->isBorder, 1);
    // Edge k runs from vertex k to the next one. Element edge 0 is 0-1, and the border 3, 2, 1, 0
    // has 1-0 as its edge 2. Element edge 3 is 3-0 and meets border edge 3, which is 0-3.
    EXPECT_EQ(p.element(0)->neighbourElement(0), p.borderElement(0));
    EXPECT_EQ(p.element(0)->neighbourEdge(0), 2);
    EXPECT_EQ(p.element(0)->neighbourEdge(3), 3);
    // The link is symmetric: the border edge runs the same edge backwards.
    EXPECT_EQ(p.borderElement(0)->neighbourEdge(2), 0);
    EXPECT_TRUE(p.isClosed());
    // The reported type name depends on the state of the object, not only on its class: a polygon
    // without any points calls itself a polyline.
    EXPECT_EQ(p.typeInfo().name(), "Polygon2D");
    EXPECT_EQ(Polygon2D().typeInfo().name(), "PolyLine2D");
}

TEST(Mesh2D, OrientationOfElementsAndMesh) {
    test::KexCapture cap;
    Polygon2D ccw = square(true);
    // The answer is 2 for counter-clockwise, 1 for clockwise and 0 when the elements disagree. The
    // border runs backwards, so it has the opposite value.
    EXPECT_EQ(ccw.updateOrientation(), 2);
    EXPECT_EQ(ccw.elementOrientation(0), 2);
    EXPECT_EQ(ccw.borderElementOrientation(0), 1);
    EXPECT_DOUBLE_EQ(ccw.signedArea(0), 1.0);
    Polygon2D cw = square(false);
    EXPECT_EQ(cw.updateOrientation(), 1);
    EXPECT_TRUE(cap.empty());

    // The merged mesh holds one element of each orientation, so there is no common answer. The
    // capture is cleared to leave only the reports of updateOrientation.
    Mesh2D mixed(ccw, cw);
    cap.clear();
    EXPECT_EQ(mixed.updateOrientation(), 0);
    EXPECT_TRUE(cap.has(1, "there are 1 CCW, 1 CW and 0 NoW mesh-elements"));

    // Two vertices enclose no area. The same shortage is reported at level 1 for the element but
    // at level 4 for the border.
    Polygon2D two(2, 1);
    two.setVertex(1, P2D(1, 0));
    cap.clear();
    two.updateOrientation();
    EXPECT_TRUE(cap.has(1, "Mesh element 0 has less than 3 vertices"));
    EXPECT_TRUE(cap.has(1, "Mesh element 0 is collinear"));
    EXPECT_TRUE(cap.has(4, "Border element 0 has less than 3 vertices"));

    ccw.reverseOrientation();
    EXPECT_EQ(ccw.getOrientation(), 1);
}

TEST(Mesh2D, ElementContainment) {
    Polygon2D sq = square();
    struct Case {
        P2D p;
        int expected;
    };
    // The answer is 1 inside, 0 outside and 2 on the outline, where a corner such as (0, 0) counts
    // as outline.
    const Case cases[] = {{{0.5, 0.5}, 1}, {{2, 0.5}, 0},    {{1, 0.5}, 2},   {{0.5, 0}, 2},
                          {{0, 0}, 2},     {{-0.5, 0.5}, 0}, {{0.5, 1.5}, 0}, {{0, 0.5}, 2}};
    for (const Case& c : cases) EXPECT_EQ(sq.elementContains(c.p, 0), c.expected) << c.p.x << "," << c.p.y;
    // An element index that does not exist answers 0, the same as a point outside.
    EXPECT_EQ(sq.elementContains(P2D(0.5, 0.5), 5), 0);
    EXPECT_EQ(sq.firstElementContains(P2D(0.5, 0.5)), 1);
    EXPECT_EQ(sq.firstElementContains(P2D(1.5, 0.5)), 0);

    ElementLocation where;
    EXPECT_EQ(sq.locate(P2D(0.5, 0.5), where), 1);
    EXPECT_EQ(where.element, sq.element(0));
    // The location still points to the square's element from the call above. A search that finds
    // nothing must reset element and index, or the caller would go on with an element of another
    // mesh.
    Mesh2D empty;
    where.kind = 7;
    EXPECT_EQ(empty.locate(P2D(0, 0), where), 0);
    EXPECT_EQ(where.element, nullptr);
    EXPECT_EQ(where.index, 0);
}

TEST(Mesh2D, EpsOfUnitSquareIsWellFormed) {
    test::TempDir dir;
    Polygon2D sq = square();
    ASSERT_EQ(sq.writeEPS(dir.file("sq.eps").c_str(), 1), 1);
    const std::string eps = test::readFile(dir.file("sq.eps"));
    // The longer side is scaled to 500 units with a margin of 20: x = 1 becomes 20 + 500 = 520,
    // and the box ends at 540. The path repeats its first point to close.
    EXPECT_EQ(eps,
              "%!PS-Adobe-2.0 EPSF-2.0\n"
              "%%BoundingBox: 0 0 540 540\n"
              "newpath\n"
              "\t20 20 moveto\n\t520 20 lineto\n\t520 520 lineto\n\t20 520 lineto\n\t20 20 lineto\n"
              "closepath\n\t1 setlinewidth\nstroke\nshowpage\n");
    // A folder that does not exist: nothing written, failure answered.
    EXPECT_EQ(sq.writeEPS(dir.file("missing/sq.eps").c_str(), 1), 0);
}

TEST(Polygon2D, AddPointAndJoinToClosedPolygon) {
    Polygon2D line;
    line.addPoint(P2D(0, 0));
    line.addPoint(P2D(1, 0));
    line.addPoint(P2D(1, 1));
    EXPECT_EQ(line.vertexCount(), 3);
    // While the line is open, each segment is an element of its own, here 0-1 and 1-2.
    EXPECT_EQ(indexArray(line), (std::vector<int>{0, 1, -1, 1, 2, -1}));
    EXPECT_EQ(line.borderElementCount(), 1);

    Polygon2D back;
    // This line starts at the end of the other and ends at its start. Both shared points are
    // merged, so 3 + 3 - 2 = 4 vertices remain and the segments become one closed element.
    back.addPoint(P2D(1, 1));
    back.addPoint(P2D(0, 1));
    back.addPoint(P2D(0, 0));
    ASSERT_EQ(line.join(back), 1);
    EXPECT_TRUE(line.isClosed());
    EXPECT_EQ(line.vertexCount(), 4);
    EXPECT_EQ(indexArray(line), (std::vector<int>{0, 1, 2, 3, -1}));
    // A closed polygon has no end to attach a point to and answers 0.
    EXPECT_EQ(line.addPoint(P2D(5, 5)), 0);

    Polygon2D a, far;
    a.addPoint(P2D(0, 0));
    a.addPoint(P2D(1, 0));
    far.addPoint(P2D(5, 5));
    far.addPoint(P2D(6, 6));
    // Without a common end point the join is refused and the line keeps its two vertices. A closed
    // polygon cannot be joined to an open one either.
    EXPECT_EQ(a.join(far), 0);
    EXPECT_EQ(a.vertexCount(), 2);
    EXPECT_EQ(a.join(square()), 0);

    // Prepending: other ends where this one starts.
    Polygon2D b;
    b.addPoint(P2D(-1, 0));
    b.addPoint(P2D(0, 0));
    ASSERT_EQ(a.join(b), 1);
    EXPECT_EQ(a.getVertex(a.element(0)->getVertex(0)), P2D(-1, 0));
    EXPECT_TRUE(a.isOpen());
}

TEST(Polygon2D, TextFormRoundTripAndBadInput) {
    Polygon2D tri(3, 0);
    tri.setVertex(0, P2D(0, 0));
    tri.setVertex(1, P2D(3, 4));
    tri.setVertex(2, P2D(3, 0));
    // The sides are 5 and 4; the closing side of length 3 is not counted.
    EXPECT_DOUBLE_EQ(tri.polylineLength(), 9.0);
    std::stringstream ss;
    ASSERT_EQ(tri.write(ss), 1);
    EXPECT_EQ(ss.str().substr(0, 12), "Polygon2D\n3\n");
    Polygon2D back(ss);
    ASSERT_EQ(back.vertexCount(), 3);
    EXPECT_EQ(back.getVertex(1), P2D(3, 4));
    EXPECT_TRUE(back.isOpen());

    struct Case {
        const char* text;
        const char* message;
        int vertices;
    };
    // The messages separate a missing header, an impossible count, a list that ends too early and
    // a coordinate out of range. The largest float is about 3.4e38, so the y value 4e39 in the
    // last row is too big although a double holds it easily.
    const Case cases[] = {
        {"nothing here", "Data not found", 0},
        {"Polygon2D 1 0 (1,1)", "Construction of Polygon2D not possible", 0},
        {"Polygon2D -5", "Construction of Polygon2D not possible", 0},
        // A read that fails keeps nothing of the polygon.
        {"Polygon2D 3\n0 (1,2)\n1 (3,4)\n", "Read Error, Not able to read total polygon!", 0},
        // A count the text cannot hold is refused before anything is allocated.
        {"Polygon2D 2000000000\n0 (1,2)\n", "Read Error, Not able to read total polygon!", 0},
        // A coordinate the float vertex array cannot hold (it would be stored
        // as infinity and the polygon could not be saved and read again).
        {"Polygon2D 2\n0 (-1e300,0)\n1 (3,4)\n", "beyond the vertex array's range", 0},
        {"Polygon2D 2\n0 (1,2)\n1 (3,4e39)\n", "beyond the vertex array's range", 0},
    };
    for (const Case& c : cases) {
        test::KexCapture cap;
        std::istringstream in(c.text);
        Polygon2D p(in);
        EXPECT_TRUE(cap.has(4, c.message)) << c.text;
        EXPECT_EQ(p.vertexCount(), c.vertices) << c.text;
    }
    // An entry whose index lies outside the polygon is read and ignored.
    std::istringstream outside("Polygon2D 3\n0 (1,2)\n7 (9,9)\n2 (5,6)\n");
    test::KexCapture cap;
    Polygon2D p(outside);
    ASSERT_EQ(p.vertexCount(), 3);
    EXPECT_EQ(p.getVertex(0), P2D(1, 2));
    // The entry with index 7 took the place of the one for vertex 1, which therefore stays at the
    // origin.
    EXPECT_EQ(p.getVertex(1), P2D(0, 0));
    EXPECT_EQ(p.getVertex(2), P2D(5, 6));

    Polygon2D missing("/nonexistent/polygon.txt");
    EXPECT_TRUE(cap.has(4, "Data not found"));
    EXPECT_EQ(missing.vertexCount(), 0);
}

TEST(Mesh2D, TriangleConversion) {
    Polygon2D pent(5, 0);
    // Five vertices are not converted: the call answers 0 and leaves the element as it was.
    EXPECT_EQ(pent.createTriangleMesh(), 0);
    EXPECT_EQ(pent.element(0)->vertexCount(), 5);
    Polygon2D quad = square();
    ASSERT_EQ(quad.createTriangleMesh(), 1);
    ASSERT_EQ(quad.elementCount(), 2);
    // The quad is cut along the diagonal from 0 to 2, and both triangles keep its
    // counter-clockwise order.
    EXPECT_EQ(vertices(quad.element(0)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(vertices(quad.element(1)), (std::vector<int>{0, 2, 3}));
}

TEST(Mesh2D, FileRoundTripAsciiAndBinary) {
    test::TempDir dir;
    Polygon2D sq = square();
    for (int binary : {0, 1}) {
        const std::string path = dir.file("sq" + std::to_string(binary) + ".mesh");
        // The return values run opposite ways: write answers nonzero on success, read answers 0.
        // Reading gets no format flag and has to recognise ascii or binary by itself.
        ASSERT_NE(sq.write(path.c_str(), binary, nullptr), 0);
        Polygon2D back;
        EXPECT_EQ(back.read(path.c_str()), 0);
        ASSERT_EQ(back.vertexCount(), 4);
        EXPECT_EQ(back.getVertex(2), P2D(1, 1));
        ASSERT_EQ(back.elementCount(), 1);
        EXPECT_EQ(vertices(back.element(0)), (std::vector<int>{0, 1, 2, 3}));
    }
    const std::string text = test::readFile(dir.file("sq0.mesh"));
    EXPECT_NE(text.find("MESH 2D ascii\n  MESHTYPE Polygon2D\n"), std::string::npos);
}

TEST(Mesh2D, HostileFilesAreRefusedAndLeaveNothing) {
    test::TempDir dir;
    // The pieces are put together so that a case differs from a readable file by its named defect.
    const std::string head = "MESH 2D ascii\n  MESHTYPE Mesh2D\n";
    const std::string verts2 =
        "  VERTICES 3\n    VERTEXINFO\n    VERTEXDIM 2\n    VERTEXMODE 0\n    0 0\n    1 0\n    0 1\n  "
        "ENDVERTICES\n";
    const std::string tail =
        "  BORDERELEMENTS 0\n  ENDBORDER\n  NEIGHBOURINFOS 1\n    -1 0  -1 0  -1 0\n  ENDNEIGHBOURINFOS\n"
        "  BORDERNEIGHBOURINFOS 0\n  ENDBORDER\nENDMESH\n";
    struct Case {
        const char* name;
        std::string body;
    };
    // Three vertices allow the indices 0 to 2, so 7 and -1 are both refused. The huge count is
    // followed by a single vertex, and the truncated file ends right after announcing an element.
    const Case cases[] = {
        {"vertex index past the array", verts2 + "  MESHELEMENTS 1\n    0 1 7\n  ENDMESHELEMENTS\n" + tail},
        {"negative vertex index", verts2 + "  MESHELEMENTS 1\n    0 -1 2\n  ENDMESHELEMENTS\n" + tail},
        {"1D vertices in a 2D mesh",
         "  VERTICES 3\n    VERTEXINFO\n    VERTEXDIM 1\n    VERTEXMODE 0\n    0\n    1\n    2\n"
         "  ENDVERTICES\n  MESHELEMENTS 1\n    0 1 2\n  ENDMESHELEMENTS\n" +
             tail},
        {"huge vertex count",
         "  VERTICES 2000000000\n    VERTEXINFO\n    VERTEXDIM 2\n    VERTEXMODE 0\n    0 0\n"},
        {"truncated", verts2 + "  MESHELEMENTS 1\n"},
    };
    for (const Case& c : cases) {
        test::KexCapture cap;
        const std::string path = dir.file("bad.mesh");
        test::writeFile(path, head + c.body);
        Mesh2D m;
        // A refused file answers nonzero and leaves no vertices, not even where the vertex block
        // itself was read without trouble.
        EXPECT_NE(m.read(path.c_str()), 0) << c.name;
        EXPECT_EQ(m.vertexCount(), 0) << c.name;
        EXPECT_EQ(m.elementCount(), 0) << c.name;
    }
}

TEST(Mesh2D, ThreeDimensionalVerticesOfOlderFilesAreTakenInThePlane) {
    test::TempDir dir;
    const std::string path = dir.file("old.mesh");
    // The file ends after its elements, without border or neighbour sections, and must still be
    // accepted.
    test::writeFile(path,
                    "MESH 2D ascii\n  MESHTYPE Polygon2D\n"
                    "  VERTICES 3\n    VERTEXINFO\n    VERTEXDIM 3\n    VERTEXMODE 0\n"
                    "    0 0 0\n    2 0 0\n    0 3 0\n  ENDVERTICES\n"
                    "  MESHELEMENTS 1\n    0 1 2\n  ENDMESHELEMENTS\nENDMESH\n");
    test::KexCapture cap;
    Polygon2D p;
    ASSERT_EQ(p.read(path.c_str()), 0);
    // The vertices are stored with two coordinates and the third is dropped, so 0 3 0 becomes (0,
    // 3).
    EXPECT_EQ(p.getVertexArray()->getDimension(), 2);
    EXPECT_EQ(p.getVertex(2), P2D(0, 3));
}

TEST(Mesh2D, BorderPolygonSelectionAndBox) {
    Polygon2D sq = square();
    // The caller owns the returned polygon. It begins where the border element begins, at vertex 3
    // of the square, which is (0, 1).
    Polygon2D* border = sq.borderPolygon();
    ASSERT_NE(border, nullptr);
    EXPECT_TRUE(border->isClosed());
    EXPECT_EQ(border->getVertex(0), P2D(0, 1));
    delete border;
    // There is only one border element, so index 3 gives null.
    EXPECT_EQ(sq.borderPolygon(3), nullptr);

    const BBox2D box = sq.getBoundingBox();
    EXPECT_EQ(box.min, P2D(0, 0));
    EXPECT_EQ(box.max, P2D(1, 1));
    // The vertex is looked up by its position, not by an index; the call answers 0 if no vertex
    // lies there.
    EXPECT_EQ(sq.replaceVertex(P2D(1, 1), P2D(2, 2)), 1);
    EXPECT_EQ(sq.getVertex(2), P2D(2, 2));
    EXPECT_EQ(sq.replaceVertex(P2D(7, 7), P2D(0, 0)), 0);

    // The function gets the vertices of an element and their number, and a nonzero answer selects
    // the element. The caller deletes the returned array; the elements in it stay with the mesh
    // and are used again below.
    PointerArray* all = sq.selectElements([](const P2D*, int n) { return n == 4 ? 1 : 0; });
    EXPECT_EQ(all->count, 1);
    delete all;
    PointerArray* fromStart = sq.selectElements([](const P2D*, int) { return 1; }, sq.element(0));
    EXPECT_EQ(fromStart->count, 1);
    // A selection that begins at a given element must leave that element's mark at 0.
    EXPECT_EQ(sq.element(0)->mark, 0);
    delete fromStart;
}

TEST(Polygon2D, RandomPolygonNeedsTheTriangulation) {
    // Without a registered Delaunay mesh the polygon cannot be made.
    ASSERT_EQ(delaunayMeshBuilder(), nullptr);
    test::KexCapture cap;
    Polygon2D p;
    EXPECT_EQ(p.makeRandom(10), 0);
    EXPECT_TRUE(cap.has(4, "No Delaunay triangulation available"));
}

TEST(GeometryAdditions, BoxMeetsSegmentTrianglePointAtVertexPosition) {
    const BBox2D box(P2D(0, 0), P2D(1, 1));
    // A segment wholly inside crosses no side of the box and still counts as meeting it.
    EXPECT_TRUE(box.intersects(LineSegment2D(P2D(0.2, 0.2), P2D(0.4, 0.4))));
    EXPECT_TRUE(box.intersects(LineSegment2D(P2D(-1, 0.5), P2D(2, 0.5))));
    EXPECT_FALSE(box.intersects(LineSegment2D(P2D(2, 2), P2D(3, 3))));
    EXPECT_FALSE(box.intersects(LineSegment2D(P2D(-1, 1.5), P2D(1.5, 3))));

    const Tr2D t(P2D(0, 0), P2D(2, 0), P2D(0, 2));
    // The three weights add up to 1: 0.25 * (2, 0) + 0.25 * (0, 2) gives (0.5, 0.5).
    EXPECT_EQ(t.pointAt(0.5, 0.25, 0.25), P2D(0.5, 0.5));

    EXPECT_EQ(GrVertex(GRV_NORMAL, P2D(3, 4)).getP2D(), P2D(3, 4));
    EXPECT_EQ(GrVertex(P3D(1, 2, 3)).getP2D(), P2D(1, 2));
    EXPECT_EQ(GrVertex(1.5, GrVertex()).getP2D(), P2D(0, 0));
}

TEST(Mesh2D, EpsOfEmptyMeshAndFarPointsStaysWellFormed) {
    test::TempDir dir;
    Mesh2D empty;
    // Without any points only the two margins remain, 20 + 20 = 40 in each direction.
    ASSERT_EQ(empty.writeEPS(dir.file("e.eps").c_str(), 1), 1);
    EXPECT_EQ(test::readFile(dir.file("e.eps")),
              "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 0 40 40\nnewpath\nclosepath\n\t1 "
              "setlinewidth\nstroke\nshowpage\n");
    Polygon2D sq = square();
    sq.setVertex(2, P2D(1e300, 1e300));
    const BBox2D box(P2D(0, 0), P2D(1, 1));
    // The given box keeps the scale of the unit square despite the far vertex. That vertex is
    // limited to 2000000000 before the margin of 20 is added, which still fits a 32-bit integer.
    ASSERT_EQ(sq.writeEPS(dir.file("f.eps").c_str(), 1, &box), 1);
    EXPECT_NE(test::readFile(dir.file("f.eps")).find("\t2000000020 2000000020 lineto\n"), std::string::npos);
}

TEST(Mesh2D, TriangleConversionLeavesNoReferenceToDeletedElements) {
    Polygon2D quad = square();
    ASSERT_EQ(quad.createTriangleMesh(), 1);
    const MeshEl* border = quad.borderElement(0);
    // The conversion replaces the quad that the border edges were linked to. A link left in place
    // would point to a deleted element.
    for (int k = 0; k < border->vertexCount(); ++k) EXPECT_FALSE(border->hasNeighbour(k));
    Mesh2D copy(quad);  // follows the references: must find none dangling
    EXPECT_EQ(copy.elementCount(), 2);
}

TEST(Polygon2D, JoiningClosedPolygonsKeepsOneConsistentPolygon) {
    Polygon2D left = square();
    Polygon2D right(3, 0);
    right.setVertex(0, P2D(5, 0));
    right.setVertex(1, P2D(6, 0));
    right.setVertex(2, P2D(5, 1));
    // Unlike open lines, two closed polygons can be joined without a common point. The result must
    // again be one element with one border.
    ASSERT_NE(left.join(right), 0);
    EXPECT_EQ(left.elementCount(), 1);
    EXPECT_EQ(left.borderElementCount(), 1);
    EXPECT_TRUE(left.isClosed());
    Mesh2D copy(left);  // follows every reference
    EXPECT_EQ(copy.elementCount(), 1);
}

namespace {

// A stand-in for the triangulation's Delaunay mesh: a sweep triangulation of
// the points (any triangulation serves), its neighbours and hull loop built
// by the polygonal mesh.
Mesh2D* sweepTriangulation(const GrVertexArray& vertices) {
    const int n = vertices.getNumVertices();
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = i;
    auto pos = [&](int i) { return vertices.getP2D(i); };
    // In this order a new point is never inside the hull of the earlier ones, so it only has to be
    // connected outwards. Equal x values are ordered by y to keep that true for points above each
    // other.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const P2D p = pos(a), q = pos(b);
        return p.x < q.x || (p.x == q.x && p.y < q.y);
    });
    // Twice the signed area of the triangle: positive if c lies to the left of the line from a to
    // b.
    auto turn = [&](int a, int b, int c) { return cross(pos(b) - pos(a), pos(c) - pos(a)); };
    Mesh2D* m = new Mesh2D();
    m->setVertexArray(new GrVertexArray(vertices));
    if (n < 3 || std::fabs(turn(order[0], order[1], order[2])) < 1e-12) return m;
    std::vector<int> hull;  // counter-clockwise
    if (turn(order[0], order[1], order[2]) > 0)
        hull = {order[0], order[1], order[2]};
    else
        hull = {order[0], order[2], order[1]};
    m->elementList().append(m->newMeshEl3(hull[0], hull[1], hull[2]));
    for (int s = 3; s < n; ++s) {
        const int p = order[size_t(s)];
        const int h = int(hull.size());
        std::vector<bool> visible(static_cast<size_t>(h));
        bool any = false;
        for (int k = 0; k < h; ++k) {
            // The hull runs counter-clockwise, so a point to the right of an edge sees it from
            // outside. For the edge (0, 0) to (1, 0) and the point (2, -1) the value is -1. The
            // small limit keeps points on the line from producing flat triangles.
            visible[size_t(k)] = turn(hull[size_t(k)], hull[size_t((k + 1) % h)], p) < -1e-12;
            any = any || visible[size_t(k)];
        }
        // A point that sees no edge, such as a duplicate of a hull corner, gets no triangle.
        if (!any) continue;
        std::vector<int> next;
        for (int k = 0; k < h; ++k) {
            const int a = hull[size_t(k)], b = hull[size_t((k + 1) % h)];
            // The point lies to the right of a-b, so the order a, p, b is counter-clockwise.
            if (visible[size_t(k)]) m->elementList().append(m->newMeshEl3(a, p, b));
            // Corners between two visible edges disappear into the interior, and p enters once,
            // where the visible run begins. With hull A, B, C and A-B and B-C visible, A is kept
            // and followed by p, B is dropped and C is kept, which gives A, p, C.
            const bool before = visible[size_t((k + h - 1) % h)];
            if (!(before && visible[size_t(k)])) next.push_back(a);
            if (!before && visible[size_t(k)]) next.push_back(p);
        }
        hull = next;
    }
    // Neighbours are worked out once at the end, when all triangles are in the list.
    m->establishNeighbourInfos(0);
    return m;
}

}  // namespace

void checkRandomPolygon();
void checkRandomPolygon(unsigned seed);

// Over a stand-in triangulation and over the kit's own Delaunay mesh.
TEST(Polygon2D, RandomPolygonIsSimpleAndUsesEveryVertexOnce) {
    for (bool realDelaunay : {false, true}) {
        SCOPED_TRACE(realDelaunay ? "Delaunay mesh" : "stand-in");
        if (realDelaunay) registerDelaunayMeshBuilder();
        else setDelaunayMeshBuilder(sweepTriangulation);
        checkRandomPolygon();
        // Reached even after a failed ASSERT in the check, since that only leaves the function it
        // stands in.
        setDelaunayMeshBuilder(nullptr);
    }
}

TEST(TriangleMesh2D, LocatesThroughTheMeshInterface) {
    GrVertexArray va(0, 0, 2);
    // Four corners of a square and one point inside it, so the triangulation has an inner vertex.
    for (P2D q : {P2D(0, 0), P2D(4, 0), P2D(4, 4), P2D(0, 4), P2D(1, 3)}) va.AddVert(q);
    DelaunayMesh2D delaunay;
    delaunay.insert(va);
    Mesh2D* mesh = &delaunay;  // the 2D meshes' point location, answered by the triangulation
    struct Case { P2D p; bool inside; };
    for (const Case& c : {Case{P2D(2, 1), true}, Case{P2D(0.5, 3.2), true}, Case{P2D(5, 5), false}}) {
        ElementLocation where;
        const int kind = mesh->locate(c.p, where);
        EXPECT_EQ(kind != 0, c.inside) << c.p.x << " " << c.p.y;
        if (c.inside) {
            ASSERT_NE(where.element, nullptr);
            const MeshEl* el = where.element;
            // Checks the element that was found by itself, without assuming which triangles the
            // triangulation chose.
            const Tr2D t(mesh->getVertex(el->getVertex(0)), mesh->getVertex(el->getVertex(1)),
                         mesh->getVertex(el->getVertex(2)));
            EXPECT_NE(t.contains(c.p), 0);
        }
    }
}

void checkRandomPolygon() {
    for (unsigned seed : {1u, 2u, 17u, 4711u}) {
        SCOPED_TRACE(seed);
        checkRandomPolygon(seed);
    }
}

// Makes a polygon from 40 requested points and checks that it is closed, uses each of its vertices
// exactly once and does not cross itself. The final number of vertices is only required to be at
// least 3 and equal to the vertex count of the element.
void checkRandomPolygon(unsigned seed) {
    Polygon2D p;
    const int made = p.makeRandom(40, seed);
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(p.isClosed());
    const MeshEl* el = p.element(0);
    ASSERT_NE(el, nullptr);
    const int n = el->vertexCount();
    EXPECT_GE(n, 3);
    EXPECT_EQ(n, p.vertexCount());
    // Counting per vertex finds both a vertex left out, with 0, and one visited twice, with 2.
    std::vector<int> seen(size_t(p.vertexCount()), 0);
    for (int k = 0; k < n; ++k) ++seen[size_t(el->getVertex(k))];
    for (int c : seen) EXPECT_EQ(c, 1);
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            // The first and the last edge share vertex 0 of the loop. Like the neighbours skipped
            // by starting at i + 2, they touch without being a crossing.
            if (i == 0 && j == n - 1) continue;
            const LineSegment2D a(p.getVertex(el->getVertex(i)), p.getVertex(el->getVertex((i + 1) % n)));
            const LineSegment2D b(p.getVertex(el->getVertex(j)), p.getVertex(el->getVertex((j + 1) % n)));
            EXPECT_EQ(a.intersects(b), 0) << i << " " << j;
        }
}

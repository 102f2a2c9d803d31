/*
 * Checks the 1D, 3D and 4D polygons and meshes and the rectangle grid through their public calls:
 * building, joining, converting between dimensions, normals, plane sections and neighbour links,
 * and writing and reading files. Most tests build a small shape with coordinates that can be
 * worked out by hand and compare vertex positions and the index lists of the elements. Refused
 * input is checked twice over, by the message a KexCapture collects and by the state the object is
 * left in. File tests write into a temporary directory, and some edit the written text before
 * reading it again.
 */
#include "geometry/core/Plane.h"
#include "geometry/core/Poly.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"

#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies the element's vertex indices in element order, so that a whole index list, including its
// direction, is compared in one assertion.
std::vector<int> vertices(const MeshEl* el) {
    std::vector<int> v;
    for (int k = 0; k < el->vertexCount(); ++k) v.push_back(el->getVertex(k));
    return v;
}

// Follows the indices of element 0 into the vertex values, so the result is in the order the
// polygon runs through its points, whatever order they are stored in. Element 0 has to exist.
std::vector<double> values(const Polygon1D& p) {
    std::vector<double> v;
    for (int k = 0; k < p.element(0)->vertexCount(); ++k)
        v.push_back(p.getVertex(p.element(0)->getVertex(k)));
    return v;
}

// Starts from a default polygon and adds the points one by one; Join relies on the result being
// open.
Polygon1D line1D(std::vector<double> xs) {
    Polygon1D p;
    for (double x : xs) p.addPoint(x);
    return p;
}

}  // namespace

// ---------------------------------------------------------------- 1D

TEST(Polygon1D, ConstructionForms) {
    // A requested count of 1 still gives both ends of the interval.
    EXPECT_EQ(values(Polygon1D(0.0, 1.0, 1)), (std::vector<double>{0.0, 1.0}));
    // The third argument counts points, not intervals: 5 points give 4 steps of 0.25. Those values
    // are exact in binary, so comparing doubles with == works here.
    EXPECT_EQ(values(Polygon1D(0.0, 1.0, 5)), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    // Two integers select the constructor that takes a vertex count. It numbers the vertices 0, 1,
    // 2 and adds a border element that runs the other way.
    Polygon1D three(3, 1);
    EXPECT_EQ(vertices(three.element(0)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(vertices(three.borderElement(0)), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(three.vertexCount(), 3);
    EXPECT_EQ(three.typeInfo().name(), "Polygon1D");
    test::KexCapture cap;
    Polygon1D none(0, 1);
    EXPECT_TRUE(cap.has(4, "Construction of Polygon1D not possible"));
    EXPECT_EQ(none.vertexCount(), 0);
}

TEST(Polygon1D, TextFile) {
    test::TempDir dir;
    struct Case {
        const char* text;
        const char* message;
        int vertices;
    };
    // The count is checked in two stages: 101, -3 and x fail while it is read, whereas 1 is read
    // and then turned down by the construction. In the last case the count 2 was accepted before
    // the bad value on its second line, so the error is reported but both vertices remain.
    const Case cases[] = {
        {"POLYGON1D 101\n", "Read Error, Number of doubles", 0},
        {"POLYGON1D -3\n", "Read Error, Number of doubles", 0},
        {"POLYGON1D x\n", "Read Error, Number of doubles", 0},
        {"POLYGON1D 1\n", "Construction of Polygon1D not possible", 0},
        {"nothing\n", "Data not found", 0},
        {"POLYGON1D 2\n0 0.5\n1 oops\n", "ReadError", 2},
    };
    for (const Case& c : cases) {
        test::writeFile(dir.file("p.txt"), c.text);
        // A fresh capture for each case, so that a message from an earlier text cannot satisfy the
        // check.
        test::KexCapture cap;
        Polygon1D p(dir.file("p.txt").c_str());
        EXPECT_TRUE(cap.has(4, c.message)) << c.text;
        EXPECT_EQ(p.vertexCount(), c.vertices) << c.text;
    }
    // Index 7 does not exist in a polygon of two points: the line is passed over without a message
    // and vertex 1 keeps its initial 0.0.
    test::writeFile(dir.file("p.txt"), "# parameters\nPOLYGON1D 2\n0 0.5\n7 1.0\n");
    test::KexCapture cap;
    Polygon1D p(dir.file("p.txt").c_str());
    EXPECT_TRUE(cap.empty());
    EXPECT_DOUBLE_EQ(p.getVertex(0), 0.5);
    EXPECT_DOUBLE_EQ(p.getVertex(1), 0.0);
    Polygon1D missing(dir.file("none.txt").c_str());
    EXPECT_TRUE(cap.has(4, "Can't open file"));
}

TEST(Polygon1D, Join) {
    Polygon1D a = line1D({0, 1});
    // The shared end value 1 is stored once, so 2 + 2 points give 3.
    ASSERT_EQ(a.join(line1D({1, 2})), 1);
    EXPECT_EQ(values(a), (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(a.isOpen());
    // This piece starts at the current end 2 and finishes at the current start 0. That closes the
    // polygon, and neither shared value is stored a second time: 0, 1, 2 plus 3.
    ASSERT_EQ(a.join(line1D({2, 3, 0})), 1);
    EXPECT_TRUE(a.isClosed());
    EXPECT_EQ(values(a), (std::vector<double>{0, 1, 2, 3}));

    Polygon1D b = line1D({0, 1});
    // No end in common: join answers 0 and has to leave the polygon as it was.
    EXPECT_EQ(b.join(line1D({5, 6})), 0);
    EXPECT_EQ(values(b), (std::vector<double>{0, 1}));
    EXPECT_EQ(b.join(Polygon1D(3, 0)), 0);
}

TEST(Mesh1D, GeometryWriterNeedsVertices) {
    test::TempDir dir;
    test::KexCapture cap;
    Mesh1D empty;
    // For write 0 means failure and any other value success; for read, further down, 0 means
    // success.
    EXPECT_EQ(empty.write(dir.file("m.mesh").c_str(), 0, nullptr), 0);
    EXPECT_TRUE(cap.has(4, "Error occured while writing mesh geometry"));

    Polygon1D p(0.0, 2.0, 3);
    ASSERT_NE(p.write(dir.file("p.mesh").c_str(), 0, nullptr), 0);
    Polygon1D back;
    EXPECT_EQ(back.read(dir.file("p.mesh").c_str()), 0);
    EXPECT_EQ(values(back), (std::vector<double>{0, 1, 2}));
}

// ---------------------------------------------------------------- 3D

TEST(Mesh3D, FromPolygon2D) {
    Polygon2D tri(3, 0);
    tri.setVertex(0, P2D(0, 0));
    tri.setVertex(1, P2D(2, 0));
    tri.setVertex(2, P2D(2, 1));
    Mesh3D m(tri);
    ASSERT_EQ(m.vertexCount(), 3);
    EXPECT_EQ(m.getVertex(2), P3D(2, 1, 0));
    // The 2D position is kept as the texture coordinate, here (2, 0) for vertex 1, while the 3D
    // point gets z = 0.
    EXPECT_EQ(m.getVertexArray()->getTexCoord(1), P2D(2, 0));
    const RGBAColor c = m.getVertexArray()->getColor(2);
    // The three channels add up to 3 for white, the colour given to vertices that brought none.
    EXPECT_FLOAT_EQ(c.r + c.g + c.b, 3.0f);
    EXPECT_EQ(vertices(m.element(0)), (std::vector<int>{0, 1, 2}));

    Polygon3D p3(tri);
    EXPECT_EQ(p3.typeInfo().name(), "Polygon3D");
    EXPECT_EQ(p3.getVertex(1), P3D(2, 0, 0));
}

TEST(Mesh3D, VertexNormalsFromFaces) {
    Mesh3D m;
    GrVertexArray* va = new GrVertexArray(0, 0, 3);
    // Points 0 to 2 form the triangle. Points 3 and 4 are used by the two-point element alone, so
    // their normals show what that element contributes.
    for (const P3D& p : {P3D(0, 0, 0), P3D(1, 0, 0), P3D(0, 1, 0), P3D(5, 5, 5), P3D(9, 9, 9)})
        va->AddVert(p);
    m.setVertexArray(va);
    m.elementList().append(m.newMeshEl3(0, 1, 2));
    // Two points span no plane. The element is reported and adds nothing, which leaves the normal
    // of vertex 3 at (0, 0, 0) instead of stopping the calculation for the triangle.
    MeshEl* seg = m.newMeshElN(2);
    seg->setVertex(0, 3);
    seg->setVertex(1, 4);
    m.elementList().append(seg);
    test::KexCapture cap;
    m.calcMeshElMormals(1);
    EXPECT_TRUE(cap.has(0, "Not a Polygon"));
    EXPECT_TRUE(m.getVertexArray()->getMode() & GRV_NORMAL);
    // (1, 0, 0) x (0, 1, 0) = (0, 0, 1), following the vertex order 0, 1, 2.
    EXPECT_EQ(m.getNormal(0), V3D(0, 0, 1));
    EXPECT_EQ(m.getNormal(2), V3D(0, 0, 1));
    EXPECT_EQ(m.getNormal(3), V3D(0, 0, 0));
    // The argument is the sign of the normals: -1 turns (0, 0, 1) into (0, 0, -1) without touching
    // the vertex order.
    m.calcMeshElMormals(-1);
    EXPECT_EQ(m.getNormal(1), V3D(0, 0, -1));
}

TEST(Mesh3D, PlaneCrossSection) {
    Polygon3D tri(3, 0);
    tri.setVertex(0, P3D(0, 0, -1));
    tri.setVertex(1, P3D(1, 0, 1));
    tri.setVertex(2, P3D(0, 1, 1));
    const Plane z0(V3D(0, 0, 1), P3D(0, 0, 0));
    // Two edges run from z = -1 to z = 1 and meet the plane halfway, at (0.5, 0, 0) and (0, 0.5,
    // 0); the third stays at z = 1. This gives one element with two vertices. The returned mesh
    // belongs to the caller.
    Mesh3D* cut = tri.intersectPlane(z0);
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->elementCount(), 1);
    EXPECT_EQ(cut->element(0)->vertexCount(), 2);
    for (int i = 0; i < cut->vertexCount(); ++i) EXPECT_NEAR(cut->getVertex(i).z, 0.0, 1e-6);
    delete cut;

    const Plane below(V3D(0, 0, 1), P3D(0, 0, -5));
    // A plane that misses the mesh gives a null pointer, not an empty mesh, so callers have to
    // test the result before using it.
    EXPECT_EQ(tri.intersectPlane(below), nullptr);
}

TEST(Mesh3D, BuildFromPolysWeldsPointsAndSkipsRefusedOnes) {
    Poly a(P3D(0, 0, 0), P3D(1, 0, 0), P3D(0, 1, 0));
    Poly b(P3D(1, 0, 0), P3D(1, 1, 0), P3D(0, 1, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A single NaN coordinate is enough for the whole polygon to be refused.
    Poly bad(P3D(0, 0, 0), P3D(nan, 0, 0), P3D(1, 1, 0));
    Poly* polys[] = {&a, &b, &bad};
    Mesh3D m;
    test::KexCapture cap;
    // The result is still 1 although one polygon was left out; the message with its position in
    // the array, 2, is what tells the caller. The other two have 3 + 3 corners, of which (1, 0, 0)
    // and (0, 1, 0) coincide, leaving 4 vertices.
    EXPECT_EQ(m.buildFromPolys(polys, 3, 4), 1);
    EXPECT_EQ(m.vertexCount(), 4);
    ASSERT_EQ(m.elementCount(), 2);
    EXPECT_TRUE(cap.has(4, "polygon 2"));
    const std::vector<int> ea = vertices(m.element(0)), eb = vertices(m.element(1));
    int shared = 0;
    // Counts equal indices across both elements. Welding must make the triangles use the same
    // index for a common corner, not merely equal coordinates, and there are two such corners.
    for (int v : ea)
        for (int w : eb) shared += v == w;
    EXPECT_EQ(shared, 2);
    for (int i = 0; i < 2; ++i)
        for (int v : vertices(m.element(i))) EXPECT_TRUE(v >= 0 && v < m.vertexCount());
}

TEST(Mesh3D, OrientationCheck) {
    Mesh3D m;
    GrVertexArray* va = new GrVertexArray(0, 0, 3);
    for (const P3D& p : {P3D(0, 0, 0), P3D(1, 0, 0), P3D(0, 1, 0), P3D(1, 1, 0)}) va->AddVert(p);
    m.setVertexArray(va);
    m.elementList().append(m.newMeshEl3(0, 1, 2));
    m.elementList().append(m.newMeshEl3(2, 1, 3));
    // The check compares elements across their neighbour links, so these have to be set up first.
    m.establishNeighbourInfos(0);
    // The message is looked for on stderr, so the capture has to start before the failing check
    // and end before the text is searched.
    testing::internal::CaptureStderr();
    // The common edge runs 1 to 2 in the first triangle and 2 to 1 in the second. Opposite
    // directions mean equal orientation; once the second is reversed both run 1 to 2 and the
    // answer becomes -1.
    EXPECT_EQ(m.checkOrientation(0), 1);
    m.element(1)->reverse();
    EXPECT_EQ(m.checkOrientation(0), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Inconsistent orientation found between Mesh-Element "), std::string::npos);
}

TEST(Polygon3D, TextRoundTrip) {
    Polygon3D p(3, 1);
    p.setVertex(0, P3D(0, 0, 0));
    p.setVertex(1, P3D(3, 4, 0));
    p.setVertex(2, P3D(3, 4, 2.5));
    // 5 for the 3-4-5 step plus 2.5 upwards. An open polygon adds no edge back to its start.
    EXPECT_DOUBLE_EQ(p.length(), 7.5);
    std::stringstream ss;
    ASSERT_EQ(p.write(ss), 1);
    Polygon3D back(ss);
    ASSERT_EQ(back.vertexCount(), 3);
    EXPECT_EQ(back.getVertex(2), P3D(3, 4, 2.5));
    // The type name depends on whether the polygon is open, and the open state has survived the
    // text form.
    EXPECT_EQ(back.typeInfo().name(), "PolyLine3D");

    test::KexCapture cap;
    // The header announces far more points than follow. The reader has to refuse this and leave an
    // empty polygon.
    std::istringstream huge("Polygon3D 99999999 0 (1,2,3)");
    Polygon3D refused(huge);
    EXPECT_TRUE(cap.has(4, "Read Error, Not able to read total polygon!"));
    EXPECT_EQ(refused.vertexCount(), 0);
}

// ---------------------------------------------------------------- 4D and rectangle meshes

TEST(Polygon4D, ConstructionJoinBorderAndText) {
    test::KexCapture cap;
    Polygon4D none(0, 1);
    EXPECT_TRUE(cap.has(4, "Construction of Polygon4D not possible"));
    // Asking an empty polygon for a vertex answers with the point (0, 0, 0, 1).
    EXPECT_EQ(none.getVertex(0), P4D(0, 0, 0, 1));

    Polygon4D a;
    a.addPoint(P4D(0, 0, 0, 1));
    a.addPoint(P4D(1, 0, 0, 2));
    Polygon4D b;
    b.addPoint(P4D(1, 0, 0, 5));
    b.addPoint(P4D(2, 0, 0, 5));
    // The touching ends are (1, 0, 0, 2) and (1, 0, 0, 5): the match goes by the first three
    // coordinates and ignores the fourth.
    ASSERT_EQ(a.join(b), 1);
    ASSERT_EQ(a.vertexCount(), 3);
    EXPECT_EQ(a.getVertex(2), P4D(2, 0, 0, 1));

    Polygon4D tri(3, 0);
    for (int i = 0; i < 3; ++i) tri.setVertex(i, P4D(i, 0, 0, 1));
    // The border runs through the vertices backwards, 2, 1, 0, and is a new object that the caller
    // has to delete.
    Polygon4D* border = tri.borderPolygon();
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->getVertex(0), P4D(2, 0, 0, 1));
    EXPECT_EQ(border->getVertex(2), P4D(0, 0, 0, 1));
    delete border;

    std::istringstream in("Polygon4D 2\n0 (1,2,3,4)\n1 (5,6,7,8)\n");
    Polygon4D read(in);
    ASSERT_EQ(read.vertexCount(), 2);
    EXPECT_EQ(read.getVertex(1), P4D(5, 6, 7, 8));
    EXPECT_TRUE(read.isOpen());
}

TEST(RectangleMesh3D, GridElementsNeighboursAndBorder) {
    // 3 points along x and 2 along y. The y position runs fastest, so grid point (i, j) has index
    // 2 * i + j, for example (1, 1) is 3. The last argument 1 asks for stored quadrangles; 0
    // leaves the elements implicit.
    RectangleMesh3D r(P3D(0, 0, 0), P3D(2, 1, 0), 3, 2, 1);
    ASSERT_EQ(r.vertexCount(), 6);
    const std::vector<P3D> expected = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.getVertex(i), expected[size_t(i)]) << i;
    ASSERT_EQ(r.elementCount(), 2);
    EXPECT_EQ(vertices(r.element(0)), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(vertices(r.element(1)), (std::vector<int>{2, 4, 5, 3}));
    // Edge 1 of the first quadrangle goes from 2 to 3. The second one has the same edge as its
    // last, from 3 back to 2, which is edge 3.
    EXPECT_EQ(r.element(0)->neighbourElement(1), r.element(1));
    EXPECT_EQ(r.element(0)->neighbourEdge(1), 3);
    ASSERT_EQ(r.borderElementCount(), 1);
    // One closed outline around both cells, running against the direction of the quadrangles.
    EXPECT_EQ(vertices(r.borderElement(0)), (std::vector<int>{0, 1, 3, 5, 4, 2}));
    EXPECT_EQ(r.checkNeighbourInfos(), 0);

    RectangleMesh3D lifted(P3D(0, 0, 1), P3D(1, 1, 1), 2, 2, 0);
    EXPECT_EQ(lifted.getVertex(2).z, 0.0);  // grid (1, 0)
    EXPECT_EQ(lifted.getVertex(1).z, 0.0);  // grid (0, 1)

    test::KexCapture cap;
    // A single point along x spans no cell, so nothing is built.
    RectangleMesh3D thin(P3D(0, 0, 0), P3D(1, 1, 0), 1, 4, 1);
    EXPECT_TRUE(cap.has(4, "Construction of RectangleMesh3D not possiblel"));
    EXPECT_EQ(thin.vertexCount(), 0);
}

TEST(RectangleMesh3D, ImplicitTriangles) {
    RectangleMesh3D r(P3D(0, 0, 0), P3D(2, 2, 0), 3, 3, 0);
    // 2 x 2 cells with two triangles each.
    EXPECT_EQ(r.elementCount(), 8);
    struct Case {
        int i;
        std::vector<int> v;
    };
    // Both triangles of a cell contain its diagonal. With b as the cell's lowest index, the even
    // one is b, b + 4, b + 3 and the odd one b, b + 1, b + 4. Triangle 7 is the odd one of the
    // last cell, where b = 4, hence 4, 5, 8.
    const Case cases[] = {{0, {0, 4, 3}}, {1, {0, 1, 4}}, {7, {4, 5, 8}}};
    for (const Case& c : cases) {
        MeshEl* t = r.element(c.i);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(vertices(t), c.v) << c.i;
        // Implicit triangles are created by the call to element and belong to the caller, unlike
        // stored elements, which stay with the mesh.
        delete t;
    }
    EXPECT_EQ(r.element(8), nullptr);
}

TEST(RectangleMesh3D, ExtendedInformationRoundTripAndMismatch) {
    test::TempDir dir;
    RectangleMesh3D r(P3D(0, 0, 0), P3D(2, 1, 0), 3, 2, 1);
    // Values with exact binary fractions, so that text output does not round them.
    r.offsetX = 1.25;
    r.offsetY = -2.5;
    r.offsetZ = 1000.125;
    const std::string path = dir.file("r.mesh");
    ASSERT_NE(r.write(path.c_str(), 0, nullptr), 0);
    RectangleMesh3D back;
    ASSERT_EQ(back.read(path.c_str()), 0);
    EXPECT_EQ(back.sizeX, 3);
    EXPECT_EQ(back.sizeY, 2);
    EXPECT_DOUBLE_EQ(back.offsetX, 1.25);
    EXPECT_DOUBLE_EQ(back.offsetZ, 1000.125);

    // Grid sizes that do not match the vertex section are not taken: the
    // implicit triangles would index past the vertices.
    std::string text = test::readFile(path);
    const size_t at = text.find("SIZEX 3");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 7, "SIZEX 900");
    test::writeFile(path, text);
    test::KexCapture cap;
    RectangleMesh3D bad;
    bad.read(path.c_str());
    EXPECT_NE(bad.sizeX, 900);
    EXPECT_TRUE(cap.has(4, "does not fit"));
}

// Live elements as the display would draw them (implicit triangles freed).
static int liveElements(RectangleMesh3D& r) {
    // The qualified call counts the stored elements only. If there are none, element creates a
    // triangle on each call and it must be deleted here; stored elements must not be.
    const bool implicit = r.Mesh3D::elementCount() == 0;
    int live = 0;
    for (int i = 0; i < r.elementCount(); ++i) {
        MeshEl* e = r.element(i);
        live += e && !e->deleted ? 1 : 0;
        if (implicit) delete e;
    }
    return live;
}

TEST(RectangleMesh3D, AnnouncedElementsThatNeverCameReadAsTheImplicitTriangles) {
    // A 3 x 2 grid whose file announces one element and gives none: read as
    // the grid's four implicit triangles, as what the writer makes of it.
    test::TempDir dir;
    RectangleMesh3D read;
    ASSERT_EQ(read.read(test::dataPath("geometry/rectangle-grid-empty-element-list.mesh").c_str()), 0);
    EXPECT_EQ(read.vertexCount(), 6);
    // (3 - 1) * (2 - 1) = 2 cells give 4 triangles.
    EXPECT_EQ(liveElements(read), 4);
    const std::string path = dir.file("again.mesh");
    for (int binary = 0; binary < 2; ++binary) {
        ASSERT_NE(read.write(path.c_str(), binary, nullptr), 0);
        RectangleMesh3D again;
        ASSERT_EQ(again.read(path.c_str()), 0) << binary;
        EXPECT_EQ(again.vertexCount(), 6) << binary;
        EXPECT_EQ(liveElements(again), 4) << binary;
    }

    // Elements that did come are kept, the missing ones stay empty entries.
    std::string text = test::readFile(test::dataPath("geometry/rectangle-grid-empty-element-list.mesh"));
    const size_t at = text.find("MESHELEMENTS 1\n");
    ASSERT_NE(at, std::string::npos);
    // Two elements are announced and one line is given, so the list keeps two entries with one of
    // them null. As the list is no longer empty, no implicit triangles take its place.
    text.replace(at, 15, "MESHELEMENTS 2\n0 2 3\n");
    test::writeFile(path, text);
    RectangleMesh3D partial;
    ASSERT_EQ(partial.read(path.c_str()), 0);
    EXPECT_EQ(partial.elementCount(), 2);
    EXPECT_EQ(liveElements(partial), 1);
}

TEST(Mesh3D, LiftIntoAPlaneAndProjectBack) {
    Polygon2D sq(4, 0);
    const P2D pts[] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) sq.setVertex(i, pts[i]);
    const PlaneFrame frame(P3D(0, 0, 5), V3D(0, 1, 0), V3D(0, 0, 1));  // the plane x = 0
    Mesh3D lifted;
    lifted.liftFrom(sq, frame);
    ASSERT_EQ(lifted.vertexCount(), 4);
    // Origin + 2 * (0, 1, 0) + 1 * (0, 0, 1) = (0, 2, 6). The projection further down takes the
    // same steps back to (2, 1).
    EXPECT_EQ(lifted.getVertex(2), P3D(0, 2, 6));
    EXPECT_EQ(vertices(lifted.element(0)), (std::vector<int>{0, 1, 2, 3}));

    ASSERT_EQ(lifted.createTriangleMesh(), 1);
    // Gives the lifted mesh normals, so that their absence from the plane mesh means something.
    lifted.calcMeshElMormals(1);
    Mesh2D flat;
    flat.projectFrom(lifted, frame);
    ASSERT_EQ(flat.vertexCount(), 4);
    EXPECT_EQ(flat.getVertex(2), P2D(2, 1));
    // All normals equal: the plane mesh drops them.
    EXPECT_FALSE(flat.getVertexArray()->getMode() & GRV_NORMAL);
}

TEST(MeshFiles, VertexBlocksOfTheWrongDimensionAreRefused) {
    test::TempDir dir;
    const std::string path = dir.file("m.mesh");
    const std::string block2 =
        "  VERTICES 2\n    VERTEXINFO\n    VERTEXDIM 2\n    VERTEXMODE 0\n    0 0\n    1 0\n  ENDVERTICES\n"
        "  MESHELEMENTS 1\n    0 1\n  ENDMESHELEMENTS\nENDMESH\n";
    struct Case {
        const char* header;
        PolygonalMesh* mesh;
    };
    // Each header names the dimension of the mesh that reads it, so the header passes and the
    // refusal comes from VERTEXDIM 2 inside the vertex block.
    const Case cases[] = {
        {"MESH 1D ascii\n  MESHTYPE Mesh1D\n", new Mesh1D()},
        {"MESH 3D ascii\n  MESHTYPE Mesh3D\n", new Mesh3D()},
        {"MESH 4D ascii\n  MESHTYPE Mesh4D\n", new Mesh4D()},
    };
    for (const Case& c : cases) {
        test::writeFile(path, std::string(c.header) + block2);
        test::KexCapture cap;
        EXPECT_EQ(c.mesh->read(path.c_str()), 256) << c.header;
        EXPECT_TRUE(cap.has(4, "does not fit")) << c.header;
        EXPECT_EQ(c.mesh->vertexCount(), 0);
        EXPECT_EQ(c.mesh->elementCount(), 0);
        delete c.mesh;
    }
    test::KexCapture cap;
    std::istringstream huge("Polygon4D 2000000000\n0 (1,2,3,4)\n");
    Polygon4D refused(huge);
    EXPECT_TRUE(cap.has(4, "Read Error, Not able to read total polygon!"));
    EXPECT_EQ(refused.vertexCount(), 0);
}

TEST(Mesh3D, FromOneAndFourDimensionalPolygons) {
    const Polygon1D params(0.0, 1.0, 3);
    const Polygon3D fromParams(params);
    ASSERT_EQ(fromParams.vertexCount(), 3);
    EXPECT_TRUE(fromParams.isOpen());
    // Parameters become the first texture coordinate; the points themselves stay at the origin
    // until someone places them.
    EXPECT_EQ(fromParams.getVertexArray()->getTexCoord(1), P2D(0.5, 0));
    EXPECT_EQ(fromParams.getVertex(1), P3D(0, 0, 0));

    Polygon4D control(2, 0);
    control.setVertex(0, P4D(1, 2, 3, 1));
    control.setVertex(1, P4D(4, 5, 6, 2));
    const Polygon3D fromControl(control);
    EXPECT_TRUE(fromControl.isClosed());
    // The fourth coordinate is dropped, not divided by: (4, 5, 6, 2) becomes (4, 5, 6) and not (2,
    // 2.5, 3).
    EXPECT_EQ(fromControl.getVertex(1), P3D(4, 5, 6));
    EXPECT_EQ(fromControl.typeInfo().name(), "Polygon3D");
}

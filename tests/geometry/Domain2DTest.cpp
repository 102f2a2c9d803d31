/*
 * Builds planar domains from loops of curves and checks joining, orientation, inside tests,
 * meshes, merging and the text form. squareWithHole() supplies a shape of known area, 16 - 1 = 15,
 * and meshArea() measures a mesh against such a value. readBlock() sends text through a real
 * temporary file because readGeometry() takes a FILE pointer. Reports are observed through a
 * KexCapture that must exist before the call under test. The inside test mode and the global
 * locale are shared by the whole process, so a test that changes one sets it again before it ends.
 */
#include "geometry/triangulation/Domain2D.h"

#include "geometry/core/Tr2D.h"
#include "geometry/curves/ParamCurve2D.h"
#include "geometry/curves/PolygonalLine2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/PolygonalDomain2D.h"
#include "geometry/triangulation/RectangleMesh2D.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <locale>
#include <memory>
#include <string>

namespace {

// Square 0..4 with the square hole 1..2 x 1..2, both of straight curves.
void squareWithHole(Domain2D& d)
{
    // The outer corners run counter-clockwise and the hole corners clockwise.
    const P2D outer[4] = {P2D(0, 0), P2D(4, 0), P2D(4, 4), P2D(0, 4)};
    const P2D hole[4] = {P2D(1, 1), P2D(1, 2), P2D(2, 2), P2D(2, 1)};
    const int a = d.addLoop(4);
    const int b = d.addLoop(4);
    // The two loops are filled in turn, so outer side j becomes curve 2j and hole side j becomes
    // curve 2j + 1. CurvesAsVertices relies on this numbering. A failing ASSERT leaves only this
    // helper, not the calling test.
    for (int j = 0; j < 4; ++j) {
        ASSERT_EQ(d.setLoopLine(a, j, outer[j], outer[(j + 1) % 4]), 1);
        ASSERT_EQ(d.setLoopLine(b, j, hole[j], hole[(j + 1) % 4]), 1);
    }
}

// Sums the areas of the real elements, triangles or polygons with more corners, by the shoelace
// formula. Overlapping elements are counted twice, so a wrong mesh shows up as a wrong sum.
double meshArea(const Mesh2D& m)
{
    double area = 0.0;
    for (int i = 0; i < m.elementCount(); ++i) {
        // Element slots can be null or marked deleted, and border elements describe the outline
        // rather than covered area; counting any of them would spoil the sum.
        const MeshEl* t = m.element(i);
        if (!t || t->deleted || t->isBorder)
            continue;
        const int n = t->vertexCount();
        double s = 0.0;
        for (int k = 0; k < n; ++k) {
            const P2D a = m.getVertex(t->getVertex(k));
            const P2D b = m.getVertex(t->getVertex((k + 1) % n));
            // One cross product per side, with the last corner wrapping to the first. For (0,0),
            // (2,0), (0,2) the terms are 0, 4 and 0, which gives an area of 4 / 2 = 2.
            s += a.x * b.y - b.x * a.y;
        }
        // The absolute value makes the result independent of the direction in which an element
        // lists its corners.
        area += std::fabs(s) / 2.0;
    }
    return area;
}

// Reads a geometry block from a file holding `text` followed by a marker
// line; `rest` is the first line after the block (what the next reader sees).
int readBlock(Domain2D& d, const std::string& text, std::string* rest = nullptr)
{
    // The folder object must outlive the open file; it is destroyed on return, after fclose().
    test::TempDir dir;
    const std::string path = dir.file("block.txt");
    test::writeFile(path, text);
    FILE* f = std::fopen(path.c_str(), "rb");
    // EXPECT with an explicit return is used because ASSERT macros only work in functions
    // returning void. The -1 differs from each result code the tests expect.
    EXPECT_TRUE(f);
    if (!f)
        return -1;
    // The second argument 0 selects the text form; 1 asks for the binary form, which is refused.
    const int result = d.readGeometry(f, 0);
    if (rest) {
        char line[256] = {0};
        // At the end of the file fgets() gives null and rest becomes empty.
        rest->assign(std::fgets(line, sizeof line, f) ? line : "");
    }
    std::fclose(f);
    return result;
}

// Three curves of two kinds, each followed by its parameter range. The circle's end value 3.25 is
// unusual on purpose of comparison: it shows that the range was taken from the text. The last line
// lies behind the block and must stay unread.
const char* const kBlock =
    "CURVES 3\n"
    "ParamLine2D\n(0,0) (2.5,0)\n"
    "Domain1D 0 1\n"
    "Circle2D\n(1,1) 0.5\n"
    "Domain1D 0 3.25\n"
    "ParamLine2D\n(2.5,0) (0,0)\n"
    "Domain1D 0 1\n"
    "ENDCURVES\n"
    "NEXT SECTION\n";

// Numbers with a comma, as a German locale would write and read them.
struct CommaDecimal : std::numpunct<char> {
    // Only the decimal sign differs from the classic locale; 0.5 would be written as 0,5 by a
    // stream that picks this facet up.
    char do_decimal_point() const override { return ','; }
};

}  // namespace

TEST(RectangleDomain2D, CornersInEitherOrderMakeACounterClockwiseLoop)
{
    // The four pairs name the same box, 0..3 by 0..2, through both diagonals and in both
    // directions.
    const P2D pairs[][2] = {{P2D(0, 0), P2D(3, 2)}, {P2D(3, 2), P2D(0, 0)}, {P2D(0, 2), P2D(3, 0)},
                            {P2D(3, 0), P2D(0, 2)}};
    for (const auto& c : pairs) {
        RectangleDomain2D d(c[0], c[1]);
        ASSERT_EQ(d.vertexCount(), 4);
        ASSERT_EQ(d.loopSize(0), 4);
        // checkCCW() answers 2 for counter-clockwise and 1 for clockwise.
        EXPECT_EQ(d.checkCCW(0), 2);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(d.borderVertex(0, j)->getEndPoint(), d.borderVertex(0, (j + 1) % 4)->getStartPoint());
        // border entries reversed, neighbour infos pair edge j with 2 - j (mod 4)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(d.borderElement(0)->getVertex(j), 3 - j);
            // Side j runs from vertex j to j + 1, while border side k runs from 3 - k to 2 - k.
            // They are the same side when k = 2 - j, so sides 0, 1, 2, 3 pair with 2, 1, 0, 3.
            // Writing 6 - j keeps the operand of % positive.
            EXPECT_EQ(d.element(0)->getNeighbour(j).index(), (6 - j) % 4);
            // The link must also lead back from the border element to the domain element.
            EXPECT_EQ(d.borderElement(0)->getNeighbour((6 - j) % 4).element(), d.element(0));
        }
        const BBox2D box = d.getBoundingBox();
        EXPECT_EQ(box.min, P2D(0, 0));
        EXPECT_EQ(box.max, P2D(3, 2));
    }
}

TEST(RectangleDomain2D, CollinearCornersLeaveItEmpty)
{
    // The second corner equals the first, lies straight above it, or lies straight beside it; in
    // each case the rectangle would have no area.
    for (const P2D& b : {P2D(1, 1), P2D(1, 5), P2D(4, 1)}) {
        test::KexCapture cap;
        RectangleDomain2D d(P2D(1, 1), b);
        EXPECT_EQ(d.vertexCount(), 0);
        EXPECT_EQ(d.loopCount(), 0);
        EXPECT_TRUE(cap.has(4, "Cannot create rectangle domain, points are collinear!"));
        // Mesh requests on the empty domain answer with null, so callers have to check the
        // pointer.
        EXPECT_EQ(d.getNet(0.0), nullptr);
        EXPECT_EQ(d.triangulate(2, 2), nullptr);
    }
}

TEST(RectangleDomain2D, InsideTestsAndTriangleClasses)
{
    RectangleDomain2D d(P2D(0, 0), P2D(2, 1));
    EXPECT_NE(d.contains(P2D(1, 0.5)), 0);
    // A point 5e-7 beyond the right side still counts as inside.
    EXPECT_NE(d.contains(P2D(2 + 5e-7, 1)), 0);
    EXPECT_EQ(d.contains(P2D(2.1, 0.5)), 0);
    // In these cases a positive class is the number of corners inside: 3, then 1. With no corner
    // inside, 0 means that the triangle still overlaps the domain and -1 that it misses it.
    EXPECT_EQ(d.classifyTriangle(P2D(0.5, 0.5), P2D(1, 0.5), P2D(1, 0.8)), 3);
    EXPECT_EQ(d.classifyTriangle(P2D(1, 0.5), P2D(3, 0.5), P2D(3, 0.8)), 1);
    EXPECT_EQ(d.classifyTriangle(P2D(-1, -1), P2D(3, -1), P2D(1, 3)), 0);  // covers the box
    EXPECT_EQ(d.classifyTriangle(P2D(3, 3), P2D(4, 3), P2D(3, 4)), -1);
}

TEST(RectangleDomain2D, NetsAndGrids)
{
    RectangleDomain2D d(P2D(0, 0), P2D(2, 1));
    std::unique_ptr<ConstrDelMesh2D> net(d.getNet(0.3));
    ASSERT_TRUE(net);
    // Straight sides need no extra points, so the net has just the four corners even with a
    // tolerance of 0.3.
    EXPECT_EQ(net->vertexCount(), 4);
    EXPECT_NEAR(meshArea(*net), 2.0, 1e-9);

    // The arguments are points per axis, not cells: 3 * 2 gives 6 vertices.
    std::unique_ptr<ConstrDelMesh2D> grid(d.triangulate(3, 2));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->vertexCount(), 6);
    EXPECT_NE(grid->vertexQuadtree, nullptr);

    // The expected counts follow from side length divided by step, cut to an integer, used as
    // points per axis with at least 2. For the 2 by 1 box, step 0.3 gives 6.67 and 3.33, so 6 * 3;
    // step 5 gives 0 and 0, so 2 * 2. Step 0 also yields only the corners.
    struct Case {
        double step;
        int vertices;
    } cases[] = {{0.0, 4}, {0.5, 4 * 2}, {0.3, 6 * 3}, {5.0, 4}};
    for (const Case& c : cases) {
        std::unique_ptr<ConstrDelMesh2D> m(d.triangulate(c.step));
        ASSERT_TRUE(m) << c.step;
        EXPECT_EQ(m->vertexCount(), c.vertices) << c.step;
        std::unique_ptr<RectangleMesh2D> r(d.getRectangleMesh(c.step));
        ASSERT_TRUE(r) << c.step;
        EXPECT_EQ(r->vertexCount(), c.vertices) << c.step;
    }
    // A negative step is refused with null, unlike step 0.
    EXPECT_EQ(d.triangulate(-1.0), nullptr);
    EXPECT_EQ(d.getRectangleMesh(-1.0), nullptr);

    std::unique_ptr<RectangleMesh2D> quads(d.getRectangleMesh(3, 3));
    ASSERT_TRUE(quads);
    EXPECT_NEAR(meshArea(*quads), 2.0, 1e-9);
}

TEST(RectangleDomain2D, NormalizeMapsCurvesAndRectangle)
{
    RectangleDomain2D d(P2D(2, 2), P2D(6, 4));
    // Each point moves by minus the first two arguments and is then divided by the third: (6,4)
    // becomes ((6-2)/2, (4-2)/2) = (2,1).
    d.normalize(2, 2, 2);
    EXPECT_EQ(d.getBoundingBox().min, P2D(0, 0));
    EXPECT_EQ(d.getBoundingBox().max, P2D(2, 1));
    EXPECT_EQ(d.borderVertex(0, 2)->getStartPoint(), P2D(2, 1));
    // The point (3,3) was inside before the mapping; the inside test has to use the new
    // coordinates.
    EXPECT_EQ(d.contains(P2D(3, 3)), 0);
    EXPECT_NE(d.contains(P2D(1, 0.5)), 0);
    EXPECT_DOUBLE_EQ(d.scale(), 2.0);
}

TEST(Domain2D, LoopCurvesMustJoin)
{
    Domain2D d;
    // addLoop() reserves three unset entries and returns the loop's index; setLoopLine() fills
    // them one by one.
    const int loop = d.addLoop(3);
    EXPECT_EQ(d.loopSize(loop), 3);
    EXPECT_EQ(d.loopSize(7), 0);
    EXPECT_EQ(d.setLoopLine(loop, 0, P2D(0, 0), P2D(1, 0)), 1);
    // The next curve must start where entry 0 ends: the line is reversed.
    EXPECT_EQ(d.setLoopLine(loop, 1, P2D(0, 1), P2D(1, 0)), 1);
    EXPECT_EQ(d.borderVertex(loop, 1)->getStartPoint(), P2D(1, 0));
    // Neither direction joins.
    EXPECT_EQ(d.setLoopLine(loop, 2, P2D(5, 5), P2D(6, 6)), 0);
    // The refused line must not leave a curve behind, so the count stays at 2.
    EXPECT_EQ(d.vertexCount(), 2);
    // Out of range.
    EXPECT_EQ(d.setLoopLine(loop, 3, P2D(0, 1), P2D(0, 0)), 0);
    EXPECT_EQ(d.setLoopLine(4, 0, P2D(0, 1), P2D(0, 0)), 0);
    EXPECT_EQ(d.borderVertex(4, 0), nullptr);
    // This line fits at both ends: it starts at (0,1), where the reversed entry 1 ends, and closes
    // the loop at (0,0), where entry 0 starts.
    EXPECT_EQ(d.setLoopLine(loop, 2, P2D(0, 1), P2D(0, 0)), 1);
    EXPECT_EQ(d.borderElement(loop)->getVertex(0), 2);  // border entry n - 1 - position
    EXPECT_EQ(d.checkCCW(loop), 2);

    // Replacing a set entry keeps its index and releases the old curve.
    EXPECT_EQ(d.setLoopLine(loop, 0, P2D(0, 0), P2D(1, 0)), 1);
    // Still three curves: the replacement took over the slot of the old one.
    EXPECT_EQ(d.vertexCount(), 3);

    // A loop of one curve needs a closed curve.
    Domain2D c;
    c.addLoop(1);
    // The line starts at (0,0) and ends at (1,0), so it cannot follow itself.
    EXPECT_EQ(c.setLoopLine(0, 0, P2D(0, 0), P2D(1, 0)), 0);
    // The new circle carries the test's own reference. It is given back once the domain has taken
    // another, otherwise the circle would never be freed.
    Circle2D* circle = new Circle2D(0, 0, 1);
    EXPECT_EQ(c.setLoopCurve(0, 0, circle), 1);
    RefCounter_releaseAndDelete(circle);  // the domain keeps its own reference
    // Equal pointers show that the domain holds this very object and not a clone.
    EXPECT_EQ(c.borderVertex(0, 0), circle);
}

TEST(Domain2D, OrientationOfShortAndThreeCurveLoops)
{
    test::KexCapture cap;
    Domain2D d;
    d.addLoop(2);
    // Two entries have no orientation; the answer falls back to 2 with a report. The stored
    // orientation stays 0, so a later call works it out afresh.
    EXPECT_EQ(d.checkCCW(0), 2);
    EXPECT_TRUE(cap.has(4, "Mesh element has less than 3 vertices"));
    EXPECT_EQ(d.element(0)->orientation, 0);  // not cached
    // A loop index that does not exist gives the same fallback.
    EXPECT_EQ(d.checkCCW(5), 2);

    const int t = d.addLoop(3);
    // The path (0,0), (0,1), (1,0) turns clockwise, so 1 is expected below.
    d.setLoopLine(t, 0, P2D(0, 0), P2D(0, 1));
    d.setLoopLine(t, 1, P2D(0, 1), P2D(1, 0));
    d.setLoopLine(t, 2, P2D(1, 0), P2D(0, 0));
    EXPECT_EQ(d.checkCCW(t), 1);
}

TEST(Domain2D, CurvesAsVertices)
{
    Domain2D d;
    squareWithHole(d);
    EXPECT_EQ(d.vertexCount(), 8);
    // For these straight sides the value is the length: 4 on the outer square, 1 on the hole.
    // Index 8 is past the last curve and gives 0.
    EXPECT_DOUBLE_EQ(d.curveValue(2), 4.0);  // loops were set alternately: outer side 1
    EXPECT_DOUBLE_EQ(d.curveValue(1), 1.0);
    EXPECT_DOUBLE_EQ(d.curveValue(8), 0.0);
    EXPECT_EQ(d.curvesEqual(1, 1, nullptr), 1);
    EXPECT_EQ(d.curvesEqual(0, 1, nullptr), 0);
    // Index 8 is out of range, which counts as not equal.
    EXPECT_EQ(d.curvesEqual(0, 8, nullptr), 0);
    EXPECT_EQ(d.curveIndicesValid(0, 7), 1);
    EXPECT_EQ(d.curveIndicesValid(-1, 7), 0);
    const BBox2D box = d.getBoundingBox();
    EXPECT_EQ(box.min, P2D(0, 0));
    EXPECT_EQ(box.max, P2D(4, 4));
}

TEST(Domain2D, PolygonsNetsAndInsideTest)
{
    Domain2D d;
    squareWithHole(d);
    // The tolerance only matters for bent curves; straight sides give one point each, so both
    // loops keep four points.
    std::unique_ptr<PolygonalDomain2D> poly(d.getPolygon(0.01));
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->loopCount(), 2);
    EXPECT_EQ(poly->loopSize(0), 4);
    EXPECT_EQ(poly->checkLoops(), 1);
    std::unique_ptr<Polygon2D> hole(d.getPolygon(1, 0.01));
    ASSERT_TRUE(hole);
    EXPECT_EQ(hole->vertexCount(), 4);

    std::unique_ptr<ConstrDelMesh2D> net(d.getNet(0.01));
    ASSERT_TRUE(net);
    // The hole must stay unmeshed: 16 - 1 = 15.
    EXPECT_NEAR(meshArea(*net), 15.0, 1e-6);
    std::unique_ptr<ConstrDelMesh2D> start(d.getNet(0.0));  // the start triangulation of the border
    ASSERT_TRUE(start);
    EXPECT_EQ(start->vertexCount(), 8);
    EXPECT_NEAR(meshArea(*start), 15.0, 1e-6);

    std::unique_ptr<Mesh2D> quads(d.getQuadMesh(0.01, 0.5, 150, 20));
    ASSERT_TRUE(quads);
    EXPECT_NEAR(meshArea(*quads), 15.0, 1e-6);
    // The mesh may mix triangles and quadrilaterals, so only the presence of four-sided elements
    // is required.
    int fourSided = 0;
    for (int i = 0; i < quads->elementCount(); ++i)
        fourSided += quads->element(i)->vertexCount() == 4 ? 1 : 0;
    EXPECT_GT(fourSided, 0);

    EXPECT_NE(d.contains(P2D(0.5, 0.5)), 0);
    EXPECT_NE(d.contains(P2D(3, 3)), 0);
    // The centre of the hole lies within the outer square but does not belong to the domain.
    EXPECT_EQ(d.contains(P2D(1.5, 1.5)), 0);
    EXPECT_EQ(d.contains(P2D(5, 1)), 0);
    EXPECT_NE(d.getPolygonDomain(), nullptr);

    EXPECT_EQ(d.classifyTriangle(P2D(0.5, 0.5), P2D(0.8, 0.5), P2D(0.5, 0.8)), 3);
    EXPECT_EQ(d.classifyTriangle(P2D(1.2, 1.2), P2D(1.8, 1.2), P2D(1.5, 1.8)), -1);  // in the hole
    EXPECT_EQ(d.classifyTriangle(P2D(5, 5), P2D(6, 5), P2D(5, 6)), -1);
    // No corner inside, but the triangle reaches over the domain.
    EXPECT_EQ(d.classifyTriangle(P2D(-1, -1), P2D(5, -1), P2D(2, 6)), 0);
    // A degenerate triangle ends its sampling too.
    EXPECT_EQ(d.classifyTriangle(P2D(-1, 3), P2D(6, 3), P2D(9, 3)), 0);
    // The same flat triangle moved to y = 5 lies above the square, whose top is at 4, so it misses
    // the domain.
    EXPECT_EQ(d.classifyTriangle(P2D(-1, 5), P2D(6, 5), P2D(9, 5)), -1);
}

TEST(Domain2D, RefinedNet)
{
    Domain2D d;
    squareWithHole(d);
    std::unique_ptr<ConstrDelMesh2D> net(d.getRefinedNet(0.01, 0.5));
    ASSERT_TRUE(net);
    EXPECT_NEAR(meshArea(*net), 15.0, 1e-6);
    // The corners alone make 8 vertices; the radius limit can only be met by adding points.
    EXPECT_GT(net->vertexCount(), 8);
    EXPECT_NE(net->vertexQuadtree, nullptr);
    for (int i = 0; i < net->elementCount(); ++i) {
        const MeshEl* t = net->element(i);
        if (!t || t->deleted)
            continue;
        const Tr2D tri(net->getVertex(t->getVertex(0)), net->getVertex(t->getVertex(1)),
                       net->getVertex(t->getVertex(2)));
        // The second argument of getRefinedNet() limits the circumradius; 1e-6 allows for
        // rounding.
        EXPECT_LE(tri.circumradius(), 0.5 + 1e-6);
        // A centroid in the hole would mean that a triangle covers the hole.
        EXPECT_NE(d.contains(tri.centroid()), 0);
    }
    Domain2D empty;
    EXPECT_EQ(empty.getRefinedNet(0.01, 0.5), nullptr);
}

TEST(Domain2D, InsideTestThroughTheTriangulation)
{
    Domain2D d;
    squareWithHole(d);
    // Mode 0 answers through the triangulation, which is therefore present afterwards. The mode is
    // static and affects every domain.
    Domain2D::insideTestMode = 0;
    EXPECT_NE(d.contains(P2D(0.5, 0.5)), 0);
    EXPECT_EQ(d.contains(P2D(1.5, 1.5)), 0);
    EXPECT_EQ(d.contains(P2D(5, 1)), 0);
    EXPECT_NE(d.getTriangulation(), nullptr);
    // For a mode it does not know, contains() answers 0 even for a point that is inside.
    Domain2D::insideTestMode = 7;
    EXPECT_EQ(d.contains(P2D(0.5, 0.5)), 0);
    // Later tests in the same process rely on mode 1. The checks above use EXPECT, so a failing
    // one cannot skip this line.
    Domain2D::insideTestMode = 1;
}

TEST(Domain2D, UnsetLoopsYieldNothing)
{
    test::KexCapture cap;
    Domain2D d;
    d.addLoop(3);
    // Only one of three entries is set, so each request below must give up with null or 0 instead
    // of using the missing curves.
    d.setLoopLine(0, 0, P2D(0, 0), P2D(1, 0));
    EXPECT_EQ(d.getPolygon(0.1), nullptr);
    EXPECT_EQ(d.getPolygon(0, 0.1), nullptr);
    EXPECT_TRUE(cap.has(4, "Loop not correctly set"));
    EXPECT_EQ(d.getNet(0.1), nullptr);
    EXPECT_TRUE(cap.has(4, "Domain loop not correctly set"));
    EXPECT_EQ(d.contains(P2D(0.2, 0.1)), 0);
    EXPECT_EQ(d.getQuadMesh(0.1, 0.5, 150, 20), nullptr);
}

TEST(Domain2D, SmallCircleLoopIsSkippedByTheNet)
{
    Domain2D d;
    d.addLoop(1);
    Circle2D* circle = new Circle2D(0, 0, 1);
    ASSERT_EQ(d.setLoopCurve(0, 0, circle), 1);
    RefCounter_releaseAndDelete(circle);
    EXPECT_EQ(d.getNet(10.0), nullptr);  // a coarse polygon of fewer than 4 points
    // With 0.01 about 23 sides are needed, since 1 - cos(pi / 23) is just below 0.01. Their area
    // is 11.5 * sin(2 pi / 23), about 3.103, which is 0.039 short of pi and within the 0.05
    // allowed.
    std::unique_ptr<ConstrDelMesh2D> fine(d.getNet(0.01));
    ASSERT_TRUE(fine);
    EXPECT_NEAR(meshArea(*fine), M_PI, 0.05);  // inscribed polygon, sagitta 0.01
}

TEST(Domain2D, FromMeshAndTriangulationCache)
{
    PolygonalDomain2D source;
    const int l = source.addLoop(4);
    const P2D pts[4] = {P2D(0, 0), P2D(2, 0), P2D(2, 2), P2D(0, 2)};
    for (int j = 0; j < 4; ++j)
        source.setLoopPoint(l, j, pts[j]);
    Domain2D d(source);
    ASSERT_EQ(d.loopCount(), 1);
    // The four points become one closed curve, not four lines, so the loop has a single entry
    // whose start and end coincide.
    ASSERT_EQ(d.loopSize(0), 1);
    const ParamCurve2D* line = d.borderVertex(0, 0);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->getStartPoint(), line->getEndPoint());
    EXPECT_NE(d.getPolygonDomain(), nullptr);
    EXPECT_NE(d.contains(P2D(1, 1)), 0);
    EXPECT_EQ(d.contains(P2D(3, 1)), 0);

    std::unique_ptr<ConstrDelMesh2D> tri(source.triangulate(2, 2));
    ASSERT_TRUE(tri);
    PolygonalDomain2D two;
    two.addLoop(2);
    two.setLoopPoint(0, 0, P2D(0, 0));
    two.setLoopPoint(0, 1, P2D(1, 0));
    // A mesh whose only loop has two points is turned down with 2, and no triangulation is left in
    // the domain.
    EXPECT_EQ(d.setTriangulation(&two), 2);  // too small: not used
    EXPECT_EQ(d.getTriangulation(), nullptr);
    d.setTriangulation(tri.get());
    ASSERT_NE(d.getTriangulation(), nullptr);
    EXPECT_EQ(d.getTriangulation()->vertexCount(), 4);
    // Normalizing must move the stored triangulation along with the curves: (0 - 1) / 2 = -0.5 for
    // both.
    d.normalize(1, 1, 2);
    EXPECT_EQ(d.getTriangulation()->getVertex(0), P2D(-0.5, -0.5));
    EXPECT_EQ(d.borderVertex(0, 0)->getStartPoint(), P2D(-0.5, -0.5));
}

TEST(Domain2D, CopiesShareCurves)
{
    Domain2D d;
    squareWithHole(d);
    {
        // The inner scope destroys the copies before the last check, which would touch freed
        // curves if a copy had released more references than it took.
        Domain2D copy(d);
        // Same pointer, so copying a domain adds references and does not clone curves.
        EXPECT_EQ(copy.borderVertex(1, 2), d.borderVertex(1, 2));
        Domain2D assigned;
        assigned = d;
        EXPECT_EQ(assigned.loopCount(), 2);
        const Domain2D sum = copy + assigned;  // nothing shared to pair: four loops
        EXPECT_EQ(sum.loopCount(), 4);
    }
    // The copies are gone; the curves are still alive in d.
    EXPECT_EQ(d.borderVertex(0, 1)->getStartPoint(), P2D(4, 0));
}

TEST(Domain2D, MergeJoinsAdjacentRectangles)
{
    RectangleDomain2D a(P2D(0, 0), P2D(1, 1));
    RectangleDomain2D b(P2D(1, 0), P2D(2, 1));
    Domain2D merged(a);
    ASSERT_EQ(merged += b, 1);
    ASSERT_EQ(merged.loopCount(), 1);
    const int n = merged.loopSize(0);
    // Four sides each, minus the common side x = 1 from both: 4 + 4 - 2 = 6.
    EXPECT_EQ(n, 6);
    EXPECT_EQ(merged.vertexCount(), 6);  // the shared sides are dropped
    for (int j = 0; j < n; ++j) {
        const ParamCurve2D* c = merged.borderVertex(0, j);
        // The wrap-around also checks that the last curve leads back to the first.
        const ParamCurve2D* next = merged.borderVertex(0, (j + 1) % n);
        ASSERT_TRUE(c && next);
        EXPECT_EQ(c->getEndPoint(), next->getStartPoint()) << j;
    }
    EXPECT_NE(merged.contains(P2D(1.5, 0.5)), 0);
    EXPECT_NE(merged.contains(P2D(0.5, 0.5)), 0);
}

// ---------------------------------------------------------------- geometry block

TEST(Domain2DFile, ReadsTheCurveBlock)
{
    Domain2D d;
    std::string rest;
    ASSERT_EQ(readBlock(d, kBlock, &rest), 0);
    EXPECT_EQ(rest, "NEXT SECTION\n");  // the file is left right behind the block
    ASSERT_EQ(d.vertexCount(), 3);
    EXPECT_EQ(d.curve(0)->getEndPoint(), P2D(2.5, 0));
    // The keyword in the text decides the class of the curve, which the cast verifies.
    const Circle2D* circle = dynamic_cast<const Circle2D*>(d.curve(1));
    ASSERT_TRUE(circle);
    EXPECT_DOUBLE_EQ(circle->radius, 0.5);
    double s = 0, e = 0;
    d.curve(1)->getParams(s, e);
    EXPECT_DOUBLE_EQ(e, 3.25);

    // The keyword in any case, VERTICES as well.
    std::string lower = kBlock;
    // Both words have six letters, so the rest of the block keeps its place.
    lower.replace(0, 6, "curves");
    EXPECT_EQ(readBlock(d, lower), 0);
    std::string vertices = kBlock;
    vertices.replace(0, 6, "Vertices");
    // The closing keyword is changed together with the opening one. Unlike the opening word it is
    // case-sensitive: endcurves is refused with 64 in RejectsHostileBlocks.
    vertices.replace(vertices.find("ENDCURVES"), 9, "ENDVERTICES");
    EXPECT_EQ(readBlock(d, vertices), 0);
}

TEST(Domain2DFile, RejectsHostileBlocks)
{
    // In this table 4 stands for a premature end of the file, 64 for a missing end keyword and 256
    // for unusable content. Cutting the text inside the last number, after "Domain1D 0", still has
    // to be seen as an end of file.
    struct Case {
        std::string text;
        int result;
        const char* message;
    } cases[] = {
        {"", 4, "Read error: end of file"},
        {"POINTS 3\n", 256, "Curve list of domain not found"},
        {"CURVES -1\nENDCURVES\n", 256, "Bad curve count"},
        {"CURVES 2000000000\nENDCURVES\n", 256, "Bad curve count"},
        {"CURVES many\nENDCURVES\n", 256, "Bad curve count"},
        {"CURVES\nENDCURVES\n", 256, "Bad curve count"},
        {"CURVES 1\nSpiral2D (0,0) 3\nDomain1D 0 1\nENDCURVES\n", 256, "No valid curve in file"},
        {"CURVES 1\nParamLine2D\n(0,0) (1,0)\nDomain1D 0 1\nendcurves\n", 64,
         "Read error: no end of curve list found"},
        {"CURVES 1\nParamLine2D\n(0,0) (1,0)\nDomain1D 0 1\n", 4, "Read error: end of file"},
        {"CURVES 1\nParamLine2D\n(0,0) (1,0)\nDomain1D 0", 4, "Read error: end of file"},
        {"CURVES 2\nParamLine2D\n(0,0) (1,0)\nDomain1D 0 1\n", 4, "Read error: end of file"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case keeps the reports of an earlier case from satisfying the check.
        test::KexCapture cap;
        Domain2D d;
        EXPECT_EQ(readBlock(d, c.text), c.result) << c.text;
        EXPECT_EQ(d.vertexCount(), 0) << c.text;  // a failed block keeps no curve
        EXPECT_TRUE(cap.has(4, c.message)) << c.text;
        // Only reports with these texts have to name readGeometry(); others are left unchecked, as
        // they may come from a deeper reader.
        for (const auto& r : cap.reports()) {
            if (r.message.find("Bad curve") != std::string::npos || r.message.find("Read error") == 0 ||
                r.message.find("Curve list") == 0) {
                EXPECT_EQ(r.where, "Domain2D::readGeometry()");
            }
        }
    }

    test::KexCapture cap;
    Domain2D d;
    test::TempDir dir;
    test::writeFile(dir.file("b"), kBlock);
    FILE* f = std::fopen(dir.file("b").c_str(), "rb");
    ASSERT_TRUE(f);
    // The block itself is valid text, so the refusal comes from the binary flag alone.
    EXPECT_EQ(d.readGeometry(f, 1), 256);
    std::fclose(f);
    EXPECT_TRUE(cap.has(4, "Binary mode not implemented"));
}

// A curve that no curve kind accepts fails the whole block at once: the
// block used to parse the same text again for each of its curves. Curves
// read before it are not kept.
TEST(Domain2DFile, UnreadableCurveFailsTheBlock)
{
    const std::string many = test::readFile(test::dataPath("geometry/domain-unknown-curves.txt"));
    // Empty text would test the end of the file instead of an unknown curve.
    ASSERT_FALSE(many.empty());
    const std::string afterOne = "CURVES 2\nParamLine2D\n(0,0) (1,0)\nDomain1D 0 1\nSpiral2D (0,0) 3\n"
                                 "Domain1D 0 1\nENDCURVES\n";
    for (const std::string& text : {many, afterOne}) {
        test::KexCapture cap;
        Domain2D d;
        EXPECT_EQ(readBlock(d, text), 256);
        EXPECT_EQ(d.vertexCount(), 0);
        size_t reports = 0;
        for (const auto& r : cap.reports())
            reports += r.message == "No valid curve in file" && r.where == "Domain2D::readGeometry()";
        // One report for the whole block shows that reading stops at the first curve it cannot
        // accept.
        EXPECT_EQ(reports, 1u);
    }
}

TEST(Domain2DFile, WrittenBackAndReadAgainWhateverTheLocale)
{
    // Streams created from here on use the comma. The locale owns the facet and deletes it, and
    // the former locale is kept to be put back.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    Domain2D d;
    ASSERT_EQ(readBlock(d, "CURVES 2\nParamLine2D\n(0.5,0.25) (1.75,0)\nDomain1D 0 1\n"
                           "Circle2D\n(1.5,2.5) 0.125\nDomain1D 0.5 2.5\nENDCURVES\n"),
              0);
    test::TempDir dir;
    const std::string path = dir.file("out.txt");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // The writer returns nonzero for success, whereas the reader returns 0.
    EXPECT_NE(d.writeGeometry(f, 0), 0);
    std::fclose(f);
    const std::string text = test::readFile(path);
    // The first comma of the whole text must be the one between the coordinates, at offset 4 of
    // "(0.5,0.25)". A decimal comma in 0.5 would come earlier.
    EXPECT_EQ(text.find(','), text.find("(0.5,0.25)") + 4);  // only point separators use commas
    EXPECT_NE(text.find("Domain1D 0.5 2.5"), std::string::npos);

    Domain2D again;
    std::string rest;
    EXPECT_EQ(readBlock(again, text + "NEXT\n", &rest), 0);
    EXPECT_EQ(rest, "NEXT\n");
    ASSERT_EQ(again.vertexCount(), 2);
    EXPECT_EQ(again.curve(0)->getStartPoint(), P2D(0.5, 0.25));
    // Parameter 0 is the point to the right of the centre: 1.5 + 0.125 = 1.625.
    EXPECT_EQ(again.curve(1)->getPoint(0.0), P2D(1.625, 2.5));
    double s = 0, e = 0;
    again.curve(1)->getParams(s, e);
    EXPECT_DOUBLE_EQ(s, 0.5);
    // The process gets its locale back before the remaining checks.
    std::locale::global(saved);

    test::KexCapture cap;
    FILE* binary = std::fopen(dir.file("binary.out").c_str(), "wb");
    ASSERT_TRUE(binary);
    EXPECT_EQ(again.writeGeometry(binary, 1), 0);
    std::fclose(binary);
    EXPECT_TRUE(cap.has(4, "Binary mode not implemented"));
}

TEST(Domain2DFile, WholeMeshFileRoundTrip)
{
    Domain2D d;
    squareWithHole(d);
    test::TempDir dir;
    const std::string path = dir.file("domain.mesh");
    ASSERT_NE(d.write(path.c_str(), 0), 0);
    Domain2D back;
    ASSERT_EQ(back.read(path.c_str()), 0);
    EXPECT_EQ(back.vertexCount(), 8);
    EXPECT_EQ(back.loopCount(), 2);
    EXPECT_NE(back.contains(P2D(3, 3)), 0);
    EXPECT_EQ(back.contains(P2D(1.5, 1.5)), 0);

    // A loop naming a curve the block does not have is refused.
    std::string text = test::readFile(path);
    const std::string bad = dir.file("bad.mesh");
    const size_t at = text.find("CURVES 8");
    ASSERT_NE(at, std::string::npos);
    // The count is lowered and the last curve removed together, so the curve block is consistent
    // in itself. Only the loop that still names the eighth curve is wrong. Both strings have eight
    // characters, which keeps the other positions valid.
    text.replace(at, 8, "CURVES 7");
    const size_t last = text.rfind("Domain1D");
    const size_t end = text.find("ENDCURVES");
    // Searching backwards from the last Domain1D finds the start of the last curve, and everything
    // from there up to ENDCURVES goes.
    text.erase(text.rfind("ParamLine2D", last), end - text.rfind("ParamLine2D", last));
    test::writeFile(bad, text);
    test::KexCapture cap;
    Domain2D refused;
    EXPECT_NE(refused.read(bad.c_str()), 0);
    // A refused file leaves neither curves nor loops, although the curve block could be read.
    EXPECT_EQ(refused.vertexCount(), 0);
    EXPECT_EQ(refused.loopCount(), 0);
}

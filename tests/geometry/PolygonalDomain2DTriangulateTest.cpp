/*
 * Turns domains with and without holes into triangle, quad and rectangle meshes and checks the
 * results by invariants instead of fixed connectivity. The triangle tests mostly build a domain,
 * pick a method number and an orientation, and pass the mesh to summarize(), which counts
 * triangles and adds up their areas. For n vertices and h holes a full triangulation has n + 2h -
 * 2 triangles, and its area must equal that of the domain. The returned meshes are owned by the
 * caller, and a null result stands for failure.
 */
#include "geometry/triangulation/PolygonalDomain2D.h"

#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/RectangleMesh2D.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// addLoop() has to come first, since it fixes the number of entries and returns the index under
// which the points are set.
int addPointLoop(PolygonalDomain2D& d, const std::vector<P2D>& pts)
{
    const int loop = d.addLoop(static_cast<int>(pts.size()));
    for (size_t j = 0; j < pts.size(); ++j)
        d.setLoopPoint(loop, static_cast<int>(j), pts[j]);
    return loop;
}

// The outer square covers 16 and the hole 1, which leaves the area of 15 expected by the tests
// below.
void squareWithHole(PolygonalDomain2D& d)
{
    addPointLoop(d, {P2D(0, 0), P2D(4, 0), P2D(4, 4), P2D(0, 4)});
    addPointLoop(d, {P2D(1, 1), P2D(1, 2), P2D(2, 2), P2D(2, 1)});
}

// A star of n spikes: 2n vertices alternating between radius 5 and 2.
std::vector<P2D> star(int n)
{
    std::vector<P2D> pts;
    for (int i = 0; i < 2 * n; ++i) {
        const double a = M_PI * i / n;
        // Even entries are the tips and odd ones the notches. The angle grows with i, so the loop
        // is counterclockwise as an outer loop must be.
        const double r = i % 2 ? 2.0 : 5.0;
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

// Shoelace sum over the closed polygon, with the modulo supplying the last edge. The result is
// signed, positive for counterclockwise and negative for clockwise points, so the area of a hole
// can simply be added.
double polygonArea(const std::vector<P2D>& p)
{
    double s = 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
        const P2D& a = p[k];
        const P2D& b = p[(k + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2.0;
}

// The fields work together: a surplus in area points to overlaps, a shortfall to gaps, and a
// centroid outside to triangles that cover a hole or leave the outline. A triangle of zero area is
// counted under cw.
struct MeshSummary {
    int triangles = 0;
    double area = 0.0;  // sum of |signed area|
    int ccw = 0;
    int cw = 0;
    bool centroidsInside = true;
};

MeshSummary summarize(const Mesh2D& mesh, PolygonalDomain2D& domain)
{
    MeshSummary s;
    for (int i = 0; i < mesh.elementCount(); ++i) {
        const MeshEl* t = mesh.element(i);
        // Deleted and border elements can stand in the element list and must not count as
        // triangles.
        if (!t || t->deleted || t->isBorder)
            continue;
        EXPECT_EQ(t->vertexCount(), 3);
        const Tr2D tri(mesh.getVertex(t->getVertex(0)), mesh.getVertex(t->getVertex(1)),
                       mesh.getVertex(t->getVertex(2)));
        ++s.triangles;
        const double a = tri.signedArea();
        s.area += std::fabs(a);
        (a > 0 ? s.ccw : s.cw)++;
        // Only code 1, strictly inside, is accepted; a centroid on an edge of the domain fails as
        // well.
        if (domain.contains(tri.centroid()) != 1)
            s.centroidsInside = false;
    }
    return s;
}

}  // namespace

TEST(PolygonalDomain2DTriangulate, SquareWithHoleByEveryMethod)
{
    for (int method = 0; method <= 3; ++method) {
        test::KexCapture cap;
        PolygonalDomain2D d;
        squareWithHole(d);
        std::unique_ptr<ConstrDelMesh2D> mesh(d.triangulate(2, method));
        ASSERT_TRUE(mesh) << method;
        const MeshSummary s = summarize(*mesh, d);
        EXPECT_NEAR(s.area, 15.0, 1e-9) << method;
        EXPECT_TRUE(s.centroidsInside) << method;
        EXPECT_EQ(s.cw, 0) << method;
        EXPECT_EQ(s.triangles, 8) << method;  // n + 2h - 2 with n = 8, h = 1
        EXPECT_EQ(mesh->getOrientation(), 2);
    }
}

TEST(PolygonalDomain2DTriangulate, UnavailableAndUnknownMethods)
{
    // Methods 4 and 5 are known but not available, while 6 and -1 lie outside the known range.
    // Each gives null and its own report.
    struct Case {
        int method;
        const char* message;
    } cases[] = {
        {4, "No planesweep algorithm for polygon triangulation available"},
        {5, "No Delaunay wall algorithm for polygon triangulation available"},
        {6, "Triangulation method undefined"},
        {-1, "Triangulation method undefined"},
    };
    for (const Case& c : cases) {
        test::KexCapture cap;
        PolygonalDomain2D d;
        squareWithHole(d);
        EXPECT_EQ(d.triangulate(2, c.method), nullptr);
        EXPECT_TRUE(cap.has(4, c.message)) << c.method;
    }
    // A failing loop check comes first.
    test::KexCapture cap;
    PolygonalDomain2D cw;
    addPointLoop(cw, {P2D(0, 0), P2D(0, 1), P2D(1, 1), P2D(1, 0)});
    // Method 2 itself is valid, so the null result comes from the clockwise outer loop.
    EXPECT_EQ(cw.triangulate(2, 2), nullptr);
    EXPECT_TRUE(cap.has(4, "Loop 0 not ccw !"));
}

TEST(PolygonalDomain2DTriangulate, EarCuttingHonoursOrientationOne)
{
    for (int method : {2, 3}) {
        PolygonalDomain2D d;
        squareWithHole(d);
        std::unique_ptr<ConstrDelMesh2D> mesh(d.triangulate(1, method));
        ASSERT_TRUE(mesh) << method;
        const MeshSummary s = summarize(*mesh, d);
        // Orientation 1 turns each triangle clockwise without changing their number. The area
        // stays at 15 because summarize() adds absolute values.
        EXPECT_EQ(s.ccw, 0) << method;
        EXPECT_EQ(s.cw, 8) << method;
        EXPECT_NEAR(s.area, 15.0, 1e-9);
        EXPECT_EQ(mesh->getOrientation(), 1);
    }
}

TEST(PolygonalDomain2DTriangulate, StarWithManyVertices)
{
    const std::vector<P2D> pts = star(40);
    const double area = polygonArea(pts);
    for (int method = 0; method <= 3; ++method) {
        PolygonalDomain2D d;
        addPointLoop(d, pts);
        std::unique_ptr<ConstrDelMesh2D> mesh(d.triangulate(2, method));
        ASSERT_TRUE(mesh) << method;
        const MeshSummary s = summarize(*mesh, d);
        // 40 spikes make 80 vertices, and without holes that gives 80 - 2 = 78 triangles.
        EXPECT_EQ(s.triangles, 78) << method;
        EXPECT_NEAR(s.area, area, 1e-4) << method;  // float vertex positions
        EXPECT_TRUE(s.centroidsInside) << method;
    }
}

TEST(PolygonalDomain2DTriangulate, StarWithTwoHoles)
{
    const std::vector<P2D> pts = star(40);
    // Both holes run clockwise and fit into the circle of radius 2 through the notches: the
    // farthest corner, (1.2, 1), is about 1.56 from the centre.
    const std::vector<P2D> h1{P2D(-1, -0.5), P2D(-1, 0.5), P2D(-0.2, 0.5), P2D(-0.2, -0.5)};
    const std::vector<P2D> h2{P2D(0.3, -1), P2D(0.3, 1), P2D(1.2, 1), P2D(1.2, -1)};
    // The hole areas are negative, -0.8 and -1.8, so this sum takes 2.6 off the star.
    const double area = polygonArea(pts) + polygonArea(h1) + polygonArea(h2);
    for (int method = 0; method <= 3; ++method) {
        PolygonalDomain2D d;
        addPointLoop(d, pts);
        addPointLoop(d, h1);
        addPointLoop(d, h2);
        std::unique_ptr<ConstrDelMesh2D> mesh(d.triangulate(2, method));
        ASSERT_TRUE(mesh) << method;
        const MeshSummary s = summarize(*mesh, d);
        EXPECT_EQ(s.triangles, 88 + 4 - 2) << method;
        EXPECT_NEAR(s.area, area, 1e-4) << method;
        EXPECT_TRUE(s.centroidsInside) << method;
    }
}

TEST(PolygonalDomain2DTriangulate, EarCuttingWithManySmallHoles)
{
    // 800 star vertices and 100 tiny square holes on a ring: holes that joined
    // the outer front leave pinch vertices, whose copies on other fronts must
    // not be taken as third nodes.
    const int n = 400, holes = 100;
    // The hole centres lie on a circle of radius 30, so 60 pi / 100 is about 1.88 of arc per hole.
    // A quarter of that, about 0.47, is half a side, which keeps neighbouring squares apart.
    const double half = 60.0 * M_PI / holes / 4.0;
    for (int method : {2, 3}) {
        PolygonalDomain2D d;
        const int outer = d.addLoop(2 * n);
        for (int i = 0; i < 2 * n; ++i) {
            const double a = M_PI * i / n;
            // The notches at radius 60 stay well clear of the ring of holes at radius 30.
            const double r = i % 2 ? 60.0 : 100.0;
            d.setLoopPoint(outer, i, P2D(r * std::cos(a), r * std::sin(a)));
        }
        for (int h = 0; h < holes; ++h) {
            const double a = 2.0 * M_PI * h / holes;
            const P2D c(30.0 * std::cos(a), 30.0 * std::sin(a));
            addPointLoop(d, {P2D(c.x - half, c.y - half), P2D(c.x - half, c.y + half), P2D(c.x + half, c.y + half),
                             P2D(c.x + half, c.y - half)});
        }
        std::unique_ptr<ConstrDelMesh2D> mesh(d.triangulate(2, method));
        ASSERT_TRUE(mesh) << method;
        // 800 + 400 + 200 - 2 = 1398. This is the raw element count, so it leaves no room for
        // surplus or deleted entries.
        EXPECT_EQ(mesh->elementCount(), 2 * n + 4 * holes + 2 * holes - 2) << method;
    }
}

TEST(PolygonalDomain2DTriangulate, EarCuttingLinksNeighboursAndBorder)
{
    PolygonalDomain2D d;
    squareWithHole(d);
    std::unique_ptr<ConstrDelMesh2D> mesh(d.triangulate(2, 2));
    ASSERT_TRUE(mesh);
    // One border element for each loop, the outer one and the hole.
    ASSERT_EQ(mesh->borderElementCount(), 2);
    for (int i = 0; i < mesh->elementCount(); ++i) {
        MeshEl* t = mesh->element(i);
        for (int k = 0; k < 3; ++k) {
            const EdgeRef r = t->getNeighbour(k);
            // Even an edge on the outline has a neighbour, namely the border element, so null is
            // an error here.
            ASSERT_NE(r.element(), nullptr);
            // symmetric, and across the same two vertices
            EXPECT_EQ(r.element()->getNeighbour(r.index()).element(), t);
            const int a = t->getVertex(k), b = t->getVertex((k + 1) % 3);
            // A neighbour may be a border element with four vertices, so the modulo needs its own
            // count and not 3.
            const int n = r.element()->vertexCount();
            // The neighbour runs through the shared edge in the opposite direction, from b to a.
            EXPECT_EQ(r.element()->getVertex(r.index()), b);
            EXPECT_EQ(r.element()->getVertex((r.index() + 1) % n), a);
        }
    }
}

TEST(PolygonalDomain2DTriangulate, AdaptiveThinsByWeight)
{
    // A square with three extra points on each side: the light ones go, the
    // corners are protected.
    PolygonalDomain2D d;
    std::vector<P2D> pts;
    for (int i = 0; i < 4; ++i)
        pts.emplace_back(i, 0);
    for (int i = 0; i < 4; ++i)
        pts.emplace_back(4, i);
    for (int i = 0; i < 4; ++i)
        pts.emplace_back(4 - i, 4);
    for (int i = 0; i < 4; ++i)
        pts.emplace_back(0, 4 - i);
    // Each side contributes its starting corner and three inner points, so the corners are entries
    // 0, 4, 8 and 12.
    const int loop = d.addLoop(16);
    GrVertex proto(16, 2);  // 2D with alpha
    for (int j = 0; j < 16; ++j)
        d.setLoopGrVertex(loop, j, GrVertex(pts[j], proto));
    GrVertexArray* va = d.getVertexArray();
    // The alpha bit must have reached the array of the domain through the prototype, or the
    // weights set next would have nowhere to go.
    ASSERT_EQ(va->getMode() & 16, 16);
    // The strongly negative weight protects the corners, while 0.5 is light enough for the other
    // points to be dropped.
    for (int j = 0; j < 16; ++j)
        va->setAlpha(j, j % 4 == 0 ? -100.0f : 0.5f);

    std::unique_ptr<ConstrDelMesh2D> mesh(d.triangulateAdaptive());
    ASSERT_TRUE(mesh);
    const MeshSummary s = summarize(*mesh, d);
    // With the four corners left, two triangles cover the whole square.
    EXPECT_EQ(s.triangles, 2);
    EXPECT_NEAR(s.area, 16.0, 1e-9);

    // Without an alpha attribute every weight is 1: the square thins down to
    // a part of itself (corners may go as well).
    PolygonalDomain2D plain;
    addPointLoop(plain, pts);
    std::unique_ptr<ConstrDelMesh2D> thin(plain.triangulateAdaptive());
    ASSERT_TRUE(thin);
    const MeshSummary t = summarize(*thin, plain);
    EXPECT_GE(t.triangles, 1);
    // All 16 points would give 16 - 2 = 14 triangles, so a smaller number shows that points were
    // removed.
    EXPECT_LT(t.triangles, 14);
    EXPECT_GT(t.area, 0.0);
    EXPECT_LE(t.area, 16.0 + 1e-9);
    EXPECT_TRUE(t.centroidsInside);
}

TEST(PolygonalDomain2DTriangulate, QuadMeshOfSquareWithHole)
{
    PolygonalDomain2D d;
    squareWithHole(d);
    std::unique_ptr<Mesh2D> mesh(d.getQuadMesh(0.5, 200.0, 5.0));
    ASSERT_TRUE(mesh);
    int quads = 0, tris = 0;
    double area = 0.0;
    for (int i = 0; i < mesh->elementCount(); ++i) {
        const MeshEl* el = mesh->element(i);
        // Unlike summarize(), this allows no deleted entries: the finished quad mesh must be
        // compact.
        ASSERT_TRUE(el && !el->deleted);
        const int n = el->vertexCount();
        (n == 4 ? quads : tris)++;
        // c becomes the mean of the corners and s twice the signed area, for triangles and quads
        // alike.
        P2D c(0, 0);
        double s = 0.0;
        for (int k = 0; k < n; ++k) {
            const P2D a = mesh->getVertex(el->getVertex(k));
            const P2D b = mesh->getVertex(el->getVertex((k + 1) % n));
            c.x += a.x / n;
            c.y += a.y / n;
            s += a.x * b.y - b.x * a.y;
        }
        area += std::fabs(s) / 2.0;
        EXPECT_EQ(d.contains(c), 1) << c.x << "," << c.y;
    }
    EXPECT_GT(quads, 10);
    EXPECT_NEAR(area, 15.0, 1e-6);
    // Neighbour infos point to live elements only.
    for (int i = 0; i < mesh->elementCount(); ++i) {
        MeshEl* el = mesh->element(i);
        for (int k = 0; k < el->vertexCount(); ++k) {
            const MeshEl* n = el->getNeighbour(k).element();
            // Null is allowed here, for edges without a neighbour; what must not occur is a link
            // to a deleted element.
            EXPECT_TRUE(n == nullptr || !n->deleted);
        }
    }
}

TEST(PolygonalDomain2DTriangulate, RectangleMeshDropsCellsOutside)
{
    PolygonalDomain2D d;
    // An L-shaped outer loop 0..4 with the square 2..4 x 2..4 missing, and
    // a hole 0.5..1.5 x 0.5..1.5.
    addPointLoop(d, {P2D(0, 0), P2D(4, 0), P2D(4, 2), P2D(2, 2), P2D(2, 4), P2D(0, 4)});
    addPointLoop(d, {P2D(0.5, 0.5), P2D(0.5, 1.5), P2D(1.5, 1.5), P2D(1.5, 0.5)});
    // 9 by 9 grid lines enclose 8 * 8 = 64 cells, so a count below 64 shows that cells were
    // dropped.
    std::unique_ptr<RectangleMesh2D> mesh(d.getRectangleMesh(9, 9, 0.0, 0.0));
    ASSERT_TRUE(mesh);
    int cells = 0;
    for (int i = 0; i < mesh->elementCount(); ++i) {
        const MeshEl* el = mesh->element(i);
        if (!el || el->deleted)
            continue;
        ++cells;
        P2D c(0, 0);
        for (int k = 0; k < 4; ++k) {
            c.x += mesh->getVertex(el->getVertex(k)).x / 4;
            c.y += mesh->getVertex(el->getVertex(k)).y / 4;
        }
        // Centres are tested against 2.6 and not 2, which leaves some play for cells along the
        // inner corner of the L.
        EXPECT_FALSE(c.x > 2.6 && c.y > 2.6) << c.x << "," << c.y;
    }
    EXPECT_LT(cells, 64);
    EXPECT_GT(cells, 30);
    // A single grid line in one direction encloses no cell, so there is no mesh.
    EXPECT_EQ(d.getRectangleMesh(1, 9, 0.0, 0.0), nullptr);
}

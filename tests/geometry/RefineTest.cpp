#include "geometry/triangulation/ConstrDelMesh2D.h"

#include "geometry/core/Tr2D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/MeshElement.h"
#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

#include <cmath>
#include <vector>

using namespace tritest;

namespace {

double largestCircumradius(TriangleMesh2D& m)
{
    double r = 0.0;
    for (MeshEl* t : liveTriangles(m)) {
        Tr2D tr(MeshView::at(m, t->getVertex(0)), MeshView::at(m, t->getVertex(1)), MeshView::at(m, t->getVertex(2)));
        r = std::max(r, tr.circumradius());
    }
    return r;
}

double coveredArea(TriangleMesh2D& m)
{
    double a = 0.0;
    for (MeshEl* t : liveTriangles(m)) {
        Tr2D tr(MeshView::at(m, t->getVertex(0)), MeshView::at(m, t->getVertex(1)), MeshView::at(m, t->getVertex(2)));
        a += std::fabs(tr.signedArea());
    }
    return a;
}

// Every border edge still carries the constraint flag.
bool borderConstrained(TriangleMesh2D& m)
{
    for (int i = 0; i < m.borderList().count; ++i) {
        auto* b = static_cast<MeshEl*>(m.borderList().items[i]);
        for (int k = 0; k < b->vertexCount(); ++k)
            if (b->getNeighbour(k).flag != 1)
                return false;
    }
    return true;
}

}  // namespace

TEST(Refine, MeshWithinTheBoundIsLeftAlone)
{
    GrVertexArray va = randomPoints(50, 2, 10.0);
    DelaunayMesh2D mesh;
    mesh.insert(va);
    const auto before = edgeSet(mesh);
    const int vertices = mesh.vertexCount();
    mesh.refine(largestCircumradius(mesh) + 1.0);
    EXPECT_EQ(edgeSet(mesh), before);
    EXPECT_EQ(mesh.vertexCount(), vertices);
    EXPECT_EQ(mesh.compactThreshold, 200);
}

TEST(Refine, ConstrainedRectangleMeetsTheBound)
{
    test::KexCapture cap;
    ConstrDelMesh2D mesh(P2D(0, 0), P2D(12, 7), 2, 2, 2);
    const double r = 0.8;
    mesh.refine(r);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_LE(largestCircumradius(mesh), r + 1e-6);
    EXPECT_NEAR(coveredArea(mesh), 84.0, 1e-4);
    EXPECT_TRUE(borderConstrained(mesh));
    // A mesh meeting the bound needs some vertices per r^2 of area, not
    // thousands.
    EXPECT_GT(mesh.vertexCount(), 40);
    EXPECT_LT(mesh.vertexCount(), 1000);
    EXPECT_FALSE(cap.contains("stopped"));
}

TEST(Refine, DelaunayPointSetMeetsTheBound)
{
    GrVertexArray va = randomPoints(80, 6, 20.0);
    DelaunayMesh2D mesh;
    mesh.insert(va);
    const double area = coveredArea(mesh);
    mesh.refine(1.5);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_LE(largestCircumradius(mesh), 1.5 + 1e-6);
    EXPECT_NEAR(coveredArea(mesh), area, 1e-3);
}

TEST(Refine, ConstrainedEdgeIsSplitNotCrossed)
{
    // A square with an inner constrained segment; triangles beside the
    // segment must not put vertices beyond it, and its pieces stay flagged.
    ConstrDelMesh2D mesh(P2D(0, 0), P2D(10, 10), 3, 3, 2);
    ASSERT_GT(mesh.insertEdge(P2D(1, 4.2), P2D(9, 5.8)), 0);
    mesh.refine(1.0);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_LE(largestCircumradius(mesh), 1.0 + 1e-6);
    const Line2D line(P2D(1, 4.2), P2D(9, 5.8));
    int flaggedOnSegment = 0;
    for (MeshEl* t : liveTriangles(mesh))
        for (int i = 0; i < 3; ++i) {
            const P2D a = MeshView::at(mesh, t->getVertex(i)), b = MeshView::at(mesh, t->getVertex((i + 1) % 3));
            if (line.side(a) == 0 && line.side(b) == 0 && a.x >= 1 - 1e-6 && b.x <= 9 + 1e-6 &&
                b.x >= 1 - 1e-6 && a.x <= 9 + 1e-6) {
                EXPECT_EQ(t->getNeighbour(i).flag, 1);
                ++flaggedOnSegment;
            }
        }
    EXPECT_GT(flaggedOnSegment, 2);
}

TEST(Refine, SmallAngleStopsWithAReport)
{
    // Two constrained edges meeting at a very small angle: refinement must
    // end, meeting the bound or reporting why it stopped.
    GrVertexArray va(0, 0, 2);
    for (P2D p : {P2D(0, 0), P2D(100, 0), P2D(100, 0.2), P2D(50, 30)})
        va.AddVert(p);
    Mesh2D polygon;
    polygon.setVertexArray(new GrVertexArray(va));
    polygon.elementList().append(new MeshElN(0, 1, 2, 3));
    polygon.establishNeighbourInfos(0);
    ConstrDelMesh2D mesh;
    ASSERT_TRUE(mesh.triangulatePolygon(polygon, 2, 2));
    test::KexCapture cap;
    const double r = 0.5;
    mesh.refine(r);
    EXPECT_EQ(validate(mesh), "");
    const bool met = largestCircumradius(mesh) <= r + 1e-6;
    EXPECT_TRUE(met || cap.contains("stopped") || cap.contains("were left above the size bound"));
}

TEST(Refine, WallEdgeIsSplitInThirdsOrHalves)
{
    // A flat triangle whose circumcentre lies far below its 6 units long base.
    GrVertexArray va(0, 0, 2);
    for (P2D p : {P2D(0, 0), P2D(6, 0), P2D(3, 0.5)})
        va.AddVert(p);
    struct Case {
        double r;
        std::vector<P2D> firstNew;
    };
    // 2*sqrt(3)*r <= 6 < 4r splits in thirds: the point nearer the wall's
    // second vertex (0, 0) comes first. Otherwise the midpoint.
    for (const Case& c : {Case{1.7, {P2D(2, 0), P2D(4, 0)}}, Case{1.0, {P2D(3, 0)}}, Case{1.8, {P2D(3, 0)}}}) {
        SCOPED_TRACE(c.r);
        DelaunayMesh2D mesh;
        ASSERT_EQ(mesh.triangulate(va, 0), 1);
        mesh.refine(c.r);
        EXPECT_EQ(validate(mesh), "");
        ASSERT_GE(mesh.vertexCount(), 3 + static_cast<int>(c.firstNew.size()));
        for (size_t i = 0; i < c.firstNew.size(); ++i)
            EXPECT_TRUE(MeshView::at(mesh, 3 + static_cast<int>(i)) == c.firstNew[i]) << i;
        EXPECT_LE(largestCircumradius(mesh), c.r + 1e-6);
    }
}

TEST(Refine, ShortWallIsNotSplitAndReported)
{
    // A very flat triangle: its circumcircle (radius about 9000) lies far
    // beyond its 6 units long base, which is shorter than the wall length
    // below which refinement to a bound of 8000 no longer splits.
    GrVertexArray va(0, 0, 2);
    for (P2D p : {P2D(0, 0), P2D(6, 0), P2D(3, 5e-4)})
        va.AddVert(p);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.triangulate(va, 0), 1);
    test::KexCapture cap;
    mesh.refine(8000.0);
    EXPECT_EQ(mesh.vertexCount(), 3);
    EXPECT_EQ(liveTriangles(mesh).size(), 1u);
    EXPECT_TRUE(cap.has(4, "shorter than"));
    EXPECT_EQ(validate(mesh), "");
}

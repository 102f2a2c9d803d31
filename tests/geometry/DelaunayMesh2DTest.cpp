#include "geometry/triangulation/DelaunayMesh2D.h"

#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

using namespace tritest;

TEST(DelaunayMesh2D, RandomPointsAreDelaunayAndValid)
{
    test::KexCapture cap;
    GrVertexArray va = randomPoints(400, 7);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(va), 1);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(mesh.checkDelaunay(0), 1);
    EXPECT_EQ(mesh.checkDelaunay(1), 1);
    EXPECT_EQ(liveTriangles(mesh).size(), edgeSet(mesh).size() - 400 + 1);
    EXPECT_TRUE(cap.empty()) << (cap.empty() ? "" : cap.last().message);
}

#include "geometry/triangulation/DelaunayMesh2D.h"

#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

using namespace tritest;

// Mixed operations on one mesh: points, constrained edges crossing each other
// and existing vertices (the crossings stored as floats beside the edge they
// split), removals; the mesh stays a valid triangulation.
TEST(TriangulationStress, MixedOperationsKeepTheMeshValid) {
    test::KexCapture cap;
    DelaunayMesh2D mesh;
    mesh.buildSearchGrid(BBox2D(P2D(0, 0), P2D(100, 100)), 2);
    ASSERT_EQ(mesh.insert(randomPoints(400, 31)), 1);
    kex::srand(5);
    auto rnd = [] { return kex::randomUnit() * 90 + 5; };
    for (int round = 0; round < 40; ++round) {
        const P2D a(rnd(), rnd()), b(rnd(), rnd());
        EXPECT_EQ(mesh.insertEdge(a, b), 1) << round;
        ASSERT_EQ(validate(mesh), "") << "edge " << round;
        const int v = static_cast<int>(kex::randomUnit() * 399);
        const int r = mesh.removePoint(v, nullptr, nullptr, nullptr);
        EXPECT_GE(r, 0) << round;
        ASSERT_EQ(validate(mesh), "") << "removal " << round;
    }
    for (int i = 0; i < 200; ++i) mesh.insertVertex(P2D(rnd(), rnd()), nullptr, nullptr, nullptr);
    EXPECT_EQ(validate(mesh), "");
    // Reported: the recovery of a vertex trapped between the pockets, and a
    // vertex drawn for removal a second time.
    // The recovery is a debug note, never printed at the default level.
    for (const auto& r : cap.reports()) {
        if (r.message == "iai degenerated! Removing and reinserting point.")
            EXPECT_LT(r.level, 2) << r.where;
        else
            EXPECT_TRUE(r.level < 4 || r.message == "Vertex does not belong to triangulation")
                << r.where << ": " << r.message;
    }
}

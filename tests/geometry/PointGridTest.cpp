/*
 * Checks a grid that welds nearly equal points, sorts them into cells and hands out indices in
 * order of insertion. The constructor derives the cell size from the box diagonal divided by the
 * resolution, then the counts per axis; addNewPoint returns the index of an existing or new point,
 * or -1 with a logged error.
 */
#include "geometry/core/PointGrid.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PointGrid, WeldsEqualPointsOfACell) {
    test::KexCapture cap;
    PointGrid g(P3D(0, 0, 0), P3D(3, 4, 0), 5);  // diagonal 5: unit cells
    EXPECT_EQ(g.getNx(), 3);
    EXPECT_EQ(g.getNy(), 4);
    EXPECT_EQ(g.getNz(), 1);
    EXPECT_FLOAT_EQ(g.getCellSize(), 1.0f);

    const int a = g.addNewPoint(P3D(1.5, 1.5, 0));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(g.addNewPoint(P3D(1.5, 1.5, 0)), a);
    // A shift of 1e-7 still welds to the first point, while 2e-6 makes a new one in the same cell.
    EXPECT_EQ(g.addNewPoint(P3D(1.5 + 1e-7, 1.5, 0)), a);
    EXPECT_EQ(g.addNewPoint(P3D(1.5 + 2e-6, 1.5, 0)), 1);
    EXPECT_EQ(g.cellCount(1, 1, 0), 2);

    // On the max corner: the last cell. Below the min side: the first cell.
    EXPECT_EQ(g.addNewPoint(P3D(3, 4, 0)), 2);
    EXPECT_EQ(g.cellCount(2, 3, 0), 1);
    // x = -2 is moved to cell 0 for the lookup, but the point is accepted without an error.
    EXPECT_EQ(g.addNewPoint(P3D(-2, 0.5, 0)), 3);
    EXPECT_EQ(g.cellCount(0, 0, 0), 1);
    EXPECT_TRUE(cap.empty());

    // One cell beyond the max side is refused.
    EXPECT_EQ(g.addNewPoint(P3D(4.5, 1, 0)), -1);
    EXPECT_TRUE(cap.has(4, "Point is outside Bounding Box"));
    EXPECT_EQ(cap.last().where, "PointGrid::addNewPoint()");
    // NaN fails every ordered comparison, so it needs a range test that doesn't let it through to
    // a cell index.
    EXPECT_EQ(g.addNewPoint(P3D(NAN, 1, 0)), -1);

    PointerArray pts = g.points();
    ASSERT_EQ(pts.count, 4);
    EXPECT_EQ(*static_cast<P3D*>(pts.get(2)), P3D(3, 4, 0));
    EXPECT_EQ(g.cellCount(9, 0, 0), 0);
}

TEST(PointGrid, FlatAxesKeepOneLayerOfCells) {
    test::KexCapture cap;
    PointGrid line(P3D(0, 0, 0), P3D(10, 0, 0), 5);
    // A length of 10 at resolution 5 gives cells of 2. The flat axes would get 0 cells and are
    // held at 1.
    EXPECT_EQ(line.getNx(), 5);
    EXPECT_EQ(line.getNy(), 1);
    EXPECT_EQ(line.getNz(), 1);
    EXPECT_EQ(line.addNewPoint(P3D(3, 0, 0)), 0);
    EXPECT_EQ(line.addNewPoint(P3D(10, 0, 0)), 1);

    // A flat ground plate keeps all its vertices.
    PointGrid plate(P3D(0, 0, 2), P3D(8, 6, 2), 10);
    EXPECT_EQ(plate.getNz(), 1);
    int stored = 0;
    for (int x = 0; x <= 8; ++x)
        for (int y = 0; y <= 6; ++y) stored += plate.addNewPoint(P3D(x, y, 2)) >= 0;
    // 9 * 7 lattice points, including those on the max edges.
    EXPECT_EQ(stored, 63);
    EXPECT_EQ(plate.pointCount(), 63);

    // The diagonal is 0 here, so no cell size follows from it, yet welding must still work.
    PointGrid dot(P3D(1, 1, 1), P3D(1, 1, 1), 4);
    EXPECT_EQ(dot.addNewPoint(P3D(1, 1, 1)), 0);
    EXPECT_EQ(dot.addNewPoint(P3D(1, 1, 1)), 0);
    EXPECT_TRUE(cap.empty());
}

TEST(PointGrid, FractionalCountsGrowTheBox) {
    PointGrid g(P3D(0, 0, 0), P3D(1, 1, 1), 3);
    const double size = std::sqrt(3.0) / 3;
    const double f = 3 / std::sqrt(3.0);  // 1.73 cells per axis: 2 cells
    EXPECT_EQ(g.getNx(), 2);
    // 1.73 cells are rounded up to 2. The missing 0.27 of a cell is split over both sides, about
    // 0.077 each, so the box stays centred.
    const double grow = static_cast<float>(size) * (1 - (f - 1)) / 2;
    EXPECT_NEAR(g.getMin().x, -grow, 1e-9);
    EXPECT_NEAR(g.getMax().z, 1 + grow, 1e-9);
    EXPECT_NEAR(g.getMax().x - g.getMin().x, 2 * g.getCellSize(), 1e-6);
}

TEST(PointGrid, ResolutionZeroAndEmptyGrid) {
    test::KexCapture cap;
    PointGrid g(P3D(0, 0, 0), P3D(2, 0, 0), 0);
    EXPECT_TRUE(cap.has(4, "Grid resolution 0 not possible"));
    // Resolution 0 is reported but leaves a usable grid of one cell.
    EXPECT_EQ(g.getNx(), 1);
    EXPECT_EQ(g.addNewPoint(P3D(1, 0, 0)), 0);

    PointGrid empty;
    cap.clear();
    EXPECT_EQ(empty.addNewPoint(P3D(0, 0, 0)), -1);
    EXPECT_TRUE(cap.has(4, "Point is outside Bounding Box"));
}

}  // namespace

#pragma once
// Uniform 3D grid of buckets over a box that welds points.
//
// Adding a point equal (P3D equality) to a point already stored in its cell
// returns the old point's index instead of storing a new one; points are only
// welded with points of the same cell. The grid owns its buckets, the index
// holders and the stored points.

#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"

class PointGrid {
public:
    static constexpr double tolerance = 1e-6;

    PointGrid();
    PointGrid(const P3D& min, const P3D& max, int resolution);
    PointGrid(const PointGrid&) = delete;
    PointGrid& operator=(const PointGrid&) = delete;
    ~PointGrid();

    // The index of p in the point list; -1 (with a report) when p lies
    // outside the grid.
    int addNewPoint(const P3D& p);
    // Point indices held by cell (i, j, k); 0 for a cell without bucket or
    // outside the grid.
    int cellCount(int i, int j, int k) const;
    // A copy of the point list; the P3D objects stay owned by the grid.
    PointerArray points() const;

    int getNx() const { return nx; }
    int getNy() const { return ny; }
    int getNz() const { return nz; }
    float getCellSize() const { return cellSize; }
    const P3D& getMin() const { return min; }
    const P3D& getMax() const { return max; }
    int pointCount() const { return pointList.count; }

private:
    PointerArray*& cell(int i, int j, int k) const { return cells[(static_cast<long>(i) * ny + j) * nz + k]; }
    // Cell index along one axis: -1 when outside.
    int axisIndex(double offset, int cellCount) const;

    PointerArray** cells = nullptr;  // nx * ny * nz buckets of owned int*
    float cellSize = 0.0f;
    P3D min{0, 0, 0};
    P3D max{0, 0, 0};
    int nx = 0, ny = 0, nz = 0;
    int resolution = 0;
    PointerArray pointList;  // owned P3D*
};

#include "geometry/core/PointGrid.h"

#include "geometry/core/KexError.h"

#include <cmath>

PointGrid::PointGrid() { pointList.growStep = 20; }

PointGrid::PointGrid(const P3D& lo, const P3D& hi, int res) : min(lo), max(hi), resolution(res) {
    if (resolution == 0) {
        KexError(4, "PointGrid::PointGrid", "Grid resolution 0 not possible");
        resolution = 1;
    }
    P3D::setEpsilon(tolerance);

    const double d[3] = {max.x - min.x, max.y - min.y, max.z - min.z};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A box shrunk to one point has no extent to divide: one unit cell around
    // it keeps the grid usable.
    cellSize = length > 0.0 ? static_cast<float>(length / resolution) : 1.0f;

    double* lower[3] = {&min.x, &min.y, &min.z};
    double* upper[3] = {&max.x, &max.y, &max.z};
    int* counts[3] = {&nx, &ny, &nz};
    for (int axis = 0; axis < 3; ++axis) {
        const double f = length > 0.0 ? resolution * (d[axis] / length) : 0.0;
        int n = static_cast<int>(f);
        const double q = f - n;
        if (q > 0.0) {
            ++n;
            const double grow = cellSize * (1.0 - q) / 2.0;
            *lower[axis] -= grow;
            *upper[axis] += grow;
        }
        // A flat axis (a ground plate, a box of one point) still gets one
        // layer of cells, so its points are not all refused.
        *counts[axis] = n > 0 ? n : 1;
    }

    const long total = static_cast<long>(nx) * ny * nz;
    cells = new PointerArray*[total]();
    pointList.growStep = 1000;
}

PointGrid::~PointGrid() {
    const long total = static_cast<long>(nx) * ny * nz;
    for (long c = 0; c < total; ++c) {
        if (PointerArray* bucket = cells[c]) {
            for (int i = 0; i < bucket->count; ++i) delete static_cast<int*>(bucket->items[i]);
            delete bucket;
        }
    }
    delete[] cells;
    for (int i = 0; i < pointList.count; ++i) delete static_cast<P3D*>(pointList.items[i]);
}

int PointGrid::axisIndex(double offset, int count) const {
    if (count <= 0) return -1;
    const double f = cellSize > 0.0f ? offset / cellSize : 0.0;
    if (!(f < count + 1.0)) return -1;  // beyond the last cell, or not a number
    int i = f < 0.0 ? 0 : static_cast<int>(f);
    if (i == count) --i;  // a point on the max face belongs to the last cell
    return i;
}

int PointGrid::addNewPoint(const P3D& p) {
    const int i = axisIndex(p.x - min.x, nx);
    const int j = axisIndex(p.y - min.y, ny);
    const int k = axisIndex(p.z - min.z, nz);
    if (i < 0 || j < 0 || k < 0) {
        KexError(4, "PointGrid::addNewPoint()", "Point is outside Bounding Box");
        return -1;
    }

    PointerArray*& bucket = cell(i, j, k);
    if (bucket) {
        for (int n = 0; n < bucket->count; ++n) {
            const int index = *static_cast<int*>(bucket->items[n]);
            if (*static_cast<P3D*>(pointList.items[index]) == p) return index;
        }
    } else {
        bucket = new PointerArray;
        bucket->growStep = 20;
    }
    const int index = pointList.count;
    pointList.append(new P3D(p));
    bucket->append(new int(index));
    return index;
}

int PointGrid::cellCount(int i, int j, int k) const {
    if (i < 0 || i >= nx || j < 0 || j >= ny || k < 0 || k >= nz || !cells) return 0;
    const PointerArray* bucket = cell(i, j, k);
    return bucket ? bucket->count : 0;
}

PointerArray PointGrid::points() const { return pointList; }

#pragma once
// The loop geometry behind the polygonal domains, on plain point and index
// lists so that it does not depend on the mesh classes: the shoelace sums of
// the loop check, the parity and keep-flag scan of a regular grid against the
// loop edges, the subdivision points of the border edges, and the weighted
// thinning of the loops before an adaptive triangulation.

#include "geometry/core/Points.h"

#include <vector>

namespace domainalg {

using PointLoop = std::vector<P2D>;
using IndexLoop = std::vector<int>;

// Sum over the edges k -> k + 1 (the last back to the first) of
// x_k * y_k+1 - x_k+1 * y_k: positive for a counter-clockwise loop.
double shoelace(const PointLoop& loop);

// A regular grid of nx by ny points, point (i, k) = (x0 + i * sx, y0 + k * sy),
// stored column by column at index i * ny + k.
struct GridScan {
    int nx = 0;
    int ny = 0;
    double x0 = 0.0;
    double y0 = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    std::vector<short> parity;  // 0 outside, 2 inside
    std::vector<short> keep;    // 1 kept, 0 too close to a loop edge

    P2D point(int i, int k) const { return P2D(x0 + i * sx, y0 + k * sy); }
    int index(int i, int k) const { return i * ny + k; }
};

// Sets up the grid (parities 0, keep flags 1) and scans every edge of every
// loop: each counted crossing of a column with an edge flips the parity of the
// column's points at and above it. With spacing > 0 a point nearer than
// spacing / 2 to an edge, whose perpendicular foot lies within the edge, loses
// its keep flag. False (grid left empty) when nx or ny is below 2.
bool scanGrid(GridScan& grid, const std::vector<PointLoop>& loops, double spacing);

// Points subdividing every edge P -> Q of the loops (the last point back to
// the first) into parts no shorter than the spacing: P + (j * h / m) * (Q - P) / h
// for j = 1 .. m - 1 with h = |PQ| and m = truncate(h / spacing). Nothing for a
// spacing below 1e-6.
std::vector<P2D> subdivisionPoints(const std::vector<PointLoop>& loops, double spacing);

// Thins the loops (vertex indices into points) by weight, smallest first: a
// vertex goes when no other vertex lies in the triangle it forms with its two
// loop neighbours and its loop keeps its orientation and at least 3 vertices.
// Vertices of weight -100 or less always stay; each vertex is considered once.
// A loop with an index outside the point list is returned unchanged.
std::vector<IndexLoop> thinLoops(const std::vector<IndexLoop>& loops, const std::vector<P2D>& points,
                                 const std::vector<double>& weights);

}  // namespace domainalg

#pragma once
// The arithmetic of the line tools, on the 2D positions of a line's points
// (2D model coordinates, metres): the outlier filter, the rounding of sharp
// corners, the Douglas-Peucker ranking of the reduction and the pieces of a
// split at gaps. The dialogs apply the results to the line.

#include "geometry/core/Points.h"

#include <utility>
#include <vector>

namespace linetools {

// --- outlier filter
// Which points are outliers at the sensitivity s (0.0 to 1.0): the factor is
// 4 - 2.5 s; the first and the last point never are; fewer than 4 points:
// none.
std::vector<bool> outlierMarks(const std::vector<P2D>& points, double sensitivity);
// Distance of p from the straight line through a and b (the whole line, not
// the segment), with 0.0001 added under the root; from a when a equals b.
double chordDistance(const P2D& a, const P2D& b, const P2D& p);

// --- rounding
// The angle at b between its neighbours (pi for a straight run, 0 for a
// reversal); pi / 2 next to a segment shorter than 0.0001.
double cornerAngle(const P2D& a, const P2D& b, const P2D& c);
// One inserted point: its index in the line after the insertion (the new
// point's own index) and its position.
struct Insertion {
    int index;
    bool afterCorner;  // inserted after the corner (else before it)
    P2D position;
};
// Rounds the corners sharper than theta (radians) pass by pass, inserting
// into `points` and returning the insertions in order. Vertices next to a
// segment shorter than 0.0001 are skipped (their angle never changes), and at
// most 8 x the original point count are inserted, so every run ends.
std::vector<Insertion> roundCorners(std::vector<P2D>& points, double theta);

// --- reduction
struct PointRank {
    int index;
    double deviation;
};
// The ranking of a line of n >= 2 points and length L: the first and the last
// point with L, then every inner point by decreasing deviation from the
// chord of the range it splits (ranges taken first in, first out; of equal
// distances in a range the later point wins).
std::vector<PointRank> rankPoints(const std::vector<P2D>& points, double length);
// The number of ranked points whose deviation is at least d (0 when none).
int pointsForDeviation(const std::vector<PointRank>& ranking, int d);

// --- split
// The pieces (first and last point index) when the line is cut wherever two
// neighbouring points lie farther apart than the threshold; single points
// between two gaps are dropped; no gap gives no piece.
std::vector<std::pair<int, int>> splitPieces(const std::vector<P2D>& points, double threshold);

}  // namespace linetools

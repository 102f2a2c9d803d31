#pragma once
// Polyline simplification: a greedy, priority-driven Douglas-Peucker. The
// first and last points always stay; then the point farthest from the part of
// the reduced line that covers it is added, one at a time, until the point
// budget is used up, no point lies off the reduced line or (in tolerance mode)
// none lies farther off than the tolerance. Stopping at a budget B gives the
// same points as the first B - 2 splits of the unbounded run.

#include <vector>

#include "geometry/core/Points.h"

// One segment of the reduced line, the entry of the split queue.
struct SimplifySegment {
    P3D start;
    P3D end;
    int startIndex = 0;
    int endIndex = 0;
    double maxError = 0.0;
    int maxErrorIndex = -1;
};

// Distance of `point` from the segment start-end in 3D (from `start` when the
// segment is shorter than 1e-6).
double pointSegmentDistance3D(const P3D& point, const P3D& start, const P3D& end);

// Sets keep[i] for the points of the reduced line (keep is resized to the
// number of points) with at most maxPoints points. Answers true.
bool simplifyPolyline(const std::vector<P3D>& points, std::vector<bool>& keep, int maxPoints);

// The reduced line as a new array (new[]; the caller deletes it with
// delete[]), answering its number of points. A maxError above -1 selects the
// tolerance mode (points farther off than maxError are added, whatever
// maxPoints says); otherwise at most maxPoints points are kept. Writes
// "maxError: " and the error of the last segment looked at to standard output.
int simplifyPolylineToArray(const P3D* points, int count, P3D*& result, int maxPoints, double maxError);

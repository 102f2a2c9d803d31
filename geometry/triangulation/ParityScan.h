#pragma once
// The scan-line parity rule that decides which triangles lie outside a set
// of loops (ConstrDelMesh2D::removeOutsideTriangles): a point's count is the
// number of active loop edges whose x at the point's height exceeds the
// point's x by more than 1e-6. An edge (lower end first, never horizontal)
// is active at height y when yLow - y < 1e-6 and yUp - y >= 1e-6; its x at
// height y is xUp - (xUp - xLow)(yUp - y)/(yUp - yLow).

#include <cmath>
#include <vector>

struct ScanEdge {
    double xLow, yLow, xUp, yUp;
};

struct ScanPoint {
    double x, y;
};

// The edge between two loop vertices as the rule takes it, lower end first;
// false for an edge it leaves out (horizontal within 1e-6).
inline bool makeScanEdge(double x0, double y0, double x1, double y1, ScanEdge& edge) {
    if (std::fabs(y0 - y1) <= 1e-6) return false;
    edge = y0 < y1 ? ScanEdge{x0, y0, x1, y1} : ScanEdge{x1, y1, x0, y0};
    return true;
}

// Orders edges as the counts below take them: by yLow, ascending.
void sortScanEdges(std::vector<ScanEdge>& edges);

// Whether the edge counts for the point: active at its height and right of it.
bool countsRightOf(const ScanEdge& edge, const ScanPoint& point);

// The count of every point. Edges sorted by yLow, points by y, both
// ascending. The active edges are kept ordered from left to right, so each
// count is found by a search instead of a test of every active edge; loops
// whose edges cross, or touch where the order cannot be decided, make it
// fall back to testing every active edge. The counts are the same either way;
// `ordered` (when given) tells whether the ordered search gave them.
std::vector<int> countEdgesRight(const std::vector<ScanEdge>& edges, const std::vector<ScanPoint>& points,
                                 bool* ordered = nullptr);

// The same, testing every active edge for every point.
std::vector<int> countEdgesRightByScan(const std::vector<ScanEdge>& edges,
                                       const std::vector<ScanPoint>& points);

// The count of one point, testing every edge (the edges in any order).
int countEdgesRightOf(const std::vector<ScanEdge>& edges, const ScanPoint& point);

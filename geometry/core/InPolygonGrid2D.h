#pragma once
// Point-in-polygon test against the edges of a VisibilityGrid2D (even-odd
// rule). Queries write scratch marks into the grid, so one grid answers one
// query at a time.

#include "geometry/core/VisibilityGrid2D.h"

class InPolygonGrid2D : public VisibilityGrid2D {
public:
    InPolygonGrid2D() = default;
    InPolygonGrid2D(const BBox2D& box, int nx, int ny) : VisibilityGrid2D(box, nx, ny) {}
    InPolygonGrid2D(const BBox2D& box, int n) : VisibilityGrid2D(box, n) {}
    ~InPolygonGrid2D() override;

    // 1 inside or on an edge, 0 outside.
    int isInside(const P2D& p);

private:
    IntArray* marks = nullptr;  // per edge: tested during the current query
};

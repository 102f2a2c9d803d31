#pragma once
// A set of 2D edges in a uniform grid of cells over a box. Each cell lists the
// edges that pass through it, so that a query only looks at the edges near
// its path. Answers whether the straight connection of two points is free of
// edges. The grid owns its edges; there is no removal.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"

class VisibilityGrid2D {
public:
    VisibilityGrid2D();
    VisibilityGrid2D(const BBox2D& box, int nx, int ny);
    VisibilityGrid2D(const BBox2D& box, int n);
    VisibilityGrid2D(const VisibilityGrid2D&) = delete;
    VisibilityGrid2D& operator=(const VisibilityGrid2D&) = delete;
    virtual ~VisibilityGrid2D();

    void init(const BBox2D& box, int nx, int ny);
    // The shorter side gets n cells (n at least 1), the longer side as many
    // as keep the cells near square.
    void init(const BBox2D& box, int n);

    // Column and row of the cell holding p; false when the box does not
    // contain p.
    bool locate(const P2D& p, int& column, int& row) const;
    BBox2D cellBox(int i, int j) const;
    void addToCell(int i, int j, int edge);
    void addEdge(const P2D& a, const P2D& b);
    int isVisible(const P2D& p, const P2D& q) const;
    int cellIsClear(int i, int j, const LineSegment2D& segment) const;
    // Adds rows and columns until the grid covers p.
    void extend(const P2D& p);

    int getNx() const { return nx; }
    int getNy() const { return ny; }
    const BBox2D& getBox() const { return box; }
    double getCellWidth() const { return cellWidth; }
    double getCellHeight() const { return cellHeight; }
    int edgeCount() const { return edges.count; }
    const LineSegment2D* edge(int e) const { return static_cast<const LineSegment2D*>(edges.get(e)); }
    // The edge numbers listed in a cell; null for a cell without edges.
    const IntArray* cellEdges(int i, int j) const;

    // Calls visit(column, row) for every cell met on the way from cell
    // (i0, j0), which holds a, to cell (i1, j1), which holds b, until visit
    // returns false. With stopOutside the walk also ends where the indices
    // leave the grid.
    template <class Visit>
    void walkCells(const P2D& a, const P2D& b, int i0, int j0, int i1, int j1, bool stopOutside,
                   Visit visit) const;

protected:
    bool inGrid(int i, int j) const { return i >= 0 && i < nx && j >= 0 && j < ny; }
    // Column and row of a point known to lie on the box, clamped to the grid.
    void clampedCell(const P2D& p, int& column, int& row) const;
    bool blocks(const LineSegment2D& s, const LineSegment2D& e) const;

    PointerArray edges;  // owned LineSegment2D*
    BBox2D box;
    int nx = 0, ny = 0;
    double cellWidth = 0.0, cellHeight = 0.0;
    IntArray** cells = nullptr;  // nx * ny, column-major (i * ny + j)

private:
    void releaseCells();
};

template <class Visit>
void VisibilityGrid2D::walkCells(const P2D& a, const P2D& b, int i0, int j0, int i1, int j1,
                                 bool stopOutside, Visit visit) const {
    auto outside = [&](int i, int j) { return stopOutside && !inGrid(i, j); };
    if (i0 == i1 || j0 == j1) {
        const bool column = i0 == i1;
        const int from = column ? (j0 < j1 ? j0 : j1) : (i0 < i1 ? i0 : i1);
        const int to = column ? (j0 < j1 ? j1 : j0) : (i0 < i1 ? i1 : i0);
        for (int k = from; k <= to; ++k) {
            const int i = column ? i0 : k, j = column ? k : j0;
            if (outside(i, j) || !visit(i, j)) return;
        }
        return;
    }

    const double dx = b.x - a.x, dy = b.y - a.y;
    const int sx = b.x > a.x ? 1 : -1;
    const int sy = b.y > a.y ? 1 : -1;
    int cx = i1 > i0 ? i1 - i0 : i0 - i1;
    int cy = j1 > j0 ? j1 - j0 : j0 - j1;
    const BBox2D start = cellBox(i0, j0);
    double tx = (sx > 0 ? start.max.x : start.min.x) - a.x;
    double ty = (sy > 0 ? start.max.y : start.min.y) - a.y;
    double s = tx * dy / dx;

    int i = i0, j = j0;
    for (;;) {
        if (outside(i, j) || !visit(i, j)) return;
        if (cx == 0 && cy == 0) return;
        const double w = std::fabs(ty) - std::fabs(s);
        if (w > 1e-6 && cx > 0) {
            i += sx;
            --cx;
            ty -= s;
            tx = sx * cellWidth;
            s = tx * dy / dx;
        } else if (w < -1e-6 && cy > 0) {
            j += sy;
            --cy;
            tx -= ty * dx / dy;
            ty = sy * cellHeight;
            s = tx * dy / dx;
        } else if (std::fabs(w) <= 1e-6 && cx > 0 && cy > 0) {
            i += sx;
            j += sy;
            --cx;
            --cy;
            tx = sx * cellWidth;
            ty = sy * cellHeight;
            s = tx * dy / dx;
        } else if (cx > 0) {
            i += sx;
            --cx;
        } else {
            j += sy;
            --cy;
        }
    }
}

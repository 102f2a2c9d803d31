/*
 * Stores line segments by the grid cells they cross and tests whether the straight line between
 * two points hits one of them. Adding an edge first grows the grid when an end lies outside, then
 * walks the cells between the ends and notes the edge's number in each. A visibility query walks
 * the cells on its own path in the same way and stops at the first one with a blocking edge. Cells
 * hold numbers into the one edge array, so edges must keep their positions there.
 */
#include "geometry/core/VisibilityGrid2D.h"

#include <cmath>

namespace {

// The integer part of a cell count, kept within what the grid can index.
int cellCountOf(double f) {
    // The negated comparison also catches not-a-number, which must not reach the cast to int.
    if (!(f < 1 << 20)) return 1 << 20;
    return f < 1.0 ? 1 : static_cast<int>(f);
}

}  // namespace

VisibilityGrid2D::VisibilityGrid2D() = default;

VisibilityGrid2D::VisibilityGrid2D(const BBox2D& b, int columns, int rows) { init(b, columns, rows); }

VisibilityGrid2D::VisibilityGrid2D(const BBox2D& b, int n) { init(b, n); }

VisibilityGrid2D::~VisibilityGrid2D() {
    releaseCells();
    for (int e = 0; e < edges.count; ++e) delete static_cast<LineSegment2D*>(edges.items[e]);
    edges.count = 0;
}

// The number of cells to free comes from nx and ny, so this must run before either of them
// changes.
void VisibilityGrid2D::releaseCells() {
    if (cells) {
        const long total = static_cast<long>(nx) * ny;
        for (long c = 0; c < total; ++c) delete cells[c];
        delete[] cells;
        cells = nullptr;
    }
}

void VisibilityGrid2D::init(const BBox2D& b, int columns, int rows) {
    releaseCells();
    box = b;
    nx = columns;
    ny = rows;
    cellWidth = nx > 0 ? box.width() / nx : 0.0;
    cellHeight = ny > 0 ? box.height() / ny : 0.0;
    if (nx > 0 && ny > 0) cells = new IntArray*[static_cast<long>(nx) * ny]();
}

// For a box 10 wide and 25 high and n = 4, rows becomes 4 * 2.5 = 10 and each cell measures 2.5 by
// 2.5. If a side is 1e-6 or shorter the ratio is not used and the grid stays n by n.
void VisibilityGrid2D::init(const BBox2D& b, int n) {
    if (n < 1) n = 1;
    const double w = b.width(), h = b.height();
    int columns = n, rows = n;
    if (w > 1e-6 && h > 1e-6) {
        if (w < h)
            rows = cellCountOf(n * (h / w));
        else
            columns = cellCountOf(n * (w / h));
    }
    init(b, columns, rows);
}

bool VisibilityGrid2D::locate(const P2D& p, int& column, int& row) const {
    if (!cells || !box.contains(p)) return false;
    clampedCell(p, column, row);
    return true;
}

// The upper border needs the clamp: for x from 0 to 10 in 5 columns, x = 10 gives fx = 5, which
// becomes column 4.
void VisibilityGrid2D::clampedCell(const P2D& p, int& column, int& row) const {
    const double w = box.width(), h = box.height();
    const double fx = w > 0.0 ? (p.x - box.min.x) / w * nx : 0.0;
    const double fy = h > 0.0 ? (p.y - box.min.y) / h * ny : 0.0;
    column = fx >= nx ? nx - 1 : (fx > 0.0 ? static_cast<int>(fx) : 0);
    row = fy >= ny ? ny - 1 : (fy > 0.0 ? static_cast<int>(fy) : 0);
}

BBox2D VisibilityGrid2D::cellBox(int i, int j) const {
    if (!inGrid(i, j)) return BBox2D();
    const P2D lo(box.min.x + i * cellWidth, box.min.y + j * cellHeight);
    return BBox2D(lo, P2D(lo.x + cellWidth, lo.y + cellHeight));
}

const IntArray* VisibilityGrid2D::cellEdges(int i, int j) const {
    return inGrid(i, j) && cells ? cells[static_cast<long>(i) * ny + j] : nullptr;
}

void VisibilityGrid2D::addToCell(int i, int j, int e) {
    if (!inGrid(i, j) || !cells) return;
    IntArray*& list = cells[static_cast<long>(i) * ny + j];
    if (!list) {
        list = new IntArray;
        list->growStep = 10;
    }
    list->append(e);
}

void VisibilityGrid2D::addEdge(const P2D& a, const P2D& b) {
    int ia, ja, ib, jb;
    const bool bInside = locate(b, ib, jb);
    const bool aInside = locate(a, ia, ja);
    bool located = aInside && bInside;
    // Growth on the left or below shifts the cell numbers, so both ends are located again, even
    // one that was inside before.
    if (!located) {
        if (!bInside) extend(b);
        if (!aInside) extend(a);
        located = locate(b, ib, jb) && locate(a, ia, ja);
    }
    edges.append(new LineSegment2D(a, b));
    const int e = edges.count - 1;
    // Only a grid without cells (or without extent) cannot take the edge in.
    if (!located) return;
    walkCells(a, b, ia, ja, ib, jb, false, [&](int i, int j) {
        addToCell(i, j, e);
        return true;
    });
}

void VisibilityGrid2D::extend(const P2D& p) {
    if (!cells || !(cellWidth > 0.0) || !(cellHeight > 0.0)) return;
    const int code = box.outcode(p);
    // The extra cell keeps the point off the new border: 2.5 beyond with size 1 gives 3 cells, and
    // exactly 2 beyond also gives 3.
    auto steps = [](double beyond, double size) {
        const double f = std::floor(beyond / size);
        if (!(f < 1e8)) return 0;  // not a number, or too far to cover
        return f < 0.0 ? 1 : static_cast<int>(f) + 1;
    };

    // Moves the list pointers to their shifted places in a larger array; only the old pointer
    // array is deleted, since the lists live on.
    auto regrid = [&](int addLeft, int addRight, int addBelow, int addAbove) {
        const int newNx = nx + addLeft + addRight, newNy = ny + addBelow + addAbove;
        auto** grown = new IntArray*[static_cast<long>(newNx) * newNy]();
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                grown[static_cast<long>(i + addLeft) * newNy + j + addBelow] = cells[static_cast<long>(i) * ny + j];
        delete[] cells;
        cells = grown;
        nx = newNx;
        ny = newNy;
    };

    P2D lo = box.min, hi = box.max;
    if (code & 8) {
        const int k = steps(p.y - hi.y, cellHeight);
        if (k > 0) {
            regrid(0, 0, 0, k);
            hi.y += k * cellHeight;
        }
    }
    if (code & 4) {
        const int k = steps(lo.y - p.y, cellHeight);
        if (k > 0) {
            regrid(0, 0, k, 0);
            lo.y -= k * cellHeight;
        }
    }
    if (code & 1) {
        const int k = steps(p.x - hi.x, cellWidth);
        if (k > 0) {
            regrid(0, k, 0, 0);
            hi.x += k * cellWidth;
        }
    }
    if (code & 2) {
        const int k = steps(lo.x - p.x, cellWidth);
        if (k > 0) {
            regrid(k, 0, 0, 0);
            lo.x -= k * cellWidth;
        }
    }
    // The sides moved by whole cells, so cellWidth and cellHeight stay valid without being
    // recomputed.
    box = BBox2D(lo, hi);
}

// An edge that shares an end point with the segment does not block it, so a line of sight may
// start or end at an edge's own corner.
bool VisibilityGrid2D::blocks(const LineSegment2D& s, const LineSegment2D& e) const {
    const int r = s.intersects(e);
    if (r != 1 && r != 2) return false;
    return !(s.a == e.a || s.a == e.b || s.b == e.a || s.b == e.b);
}

int VisibilityGrid2D::cellIsClear(int i, int j, const LineSegment2D& segment) const {
    const IntArray* list = cellEdges(i, j);
    if (!list) return 1;
    for (int n = 0; n < list->count; ++n)
        if (const LineSegment2D* e = edge(list->items[n]); e && blocks(segment, *e)) return 0;
    return 1;
}

int VisibilityGrid2D::isVisible(const P2D& p, const P2D& q) const {
    if (!cells) return 1;
    const LineSegment2D s(p, q);
    // The clipped copies only choose which cells to walk; the edge tests use the unclipped segment
    // s.
    P2D pc = p, qc = q;
    int ip, jp, iq, jq;
    bool qInside = locate(qc, iq, jq);
    if (!locate(pc, ip, jp)) {
        if (!box.clipSegment(pc, qc)) return 1;
        clampedCell(pc, ip, jp);
        qInside = locate(qc, iq, jq);
    }
    if (!qInside) {
        if (!box.clipSegment(pc, qc)) return 1;
        clampedCell(qc, iq, jq);
    }
    int visible = 1;
    walkCells(pc, qc, ip, jp, iq, jq, true, [&](int i, int j) {
        if (cellIsClear(i, j, s)) return true;
        visible = 0;
        return false;
    });
    return visible;
}

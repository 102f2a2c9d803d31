#include "geometry/triangulation/TriangulateGrid2D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "geometry/core/KexError.h"
#include "geometry/core/RobustPredicates.h"

namespace {

TriangulateNode* nodeOf(void* p) { return static_cast<TriangulateNode*>(p); }

}  // namespace

// ---------------------------------------------------------------- construction

TriangulateGrid2D::TriangulateGrid2D() { build(); }

TriangulateGrid2D::TriangulateGrid2D(const GrVertexArray& vertices) : TriangulateStructure2D(vertices) {
    build();
}

TriangulateGrid2D::TriangulateGrid2D(const GrVertexArray& vertices, const PointerArray& elements)
    : TriangulateStructure2D(vertices, elements) {
    build();
}

TriangulateGrid2D::TriangulateGrid2D(const Mesh2D& mesh, int type) : TriangulateStructure2D(mesh, type) {
    build();
}

TriangulateGrid2D::TriangulateGrid2D(const TriangulateGrid2D& parent, int c0, int c1, int r0, int r1)
    : TriangulateStructure2D(parent, 1),
      cells(parent.cells),
      edgeCells(parent.edgeCells),
      coveredMinColumn(std::max(parent.coveredMinColumn, c0)),
      coveredMinRow(std::max(parent.coveredMinRow, r0)),
      coveredColumnEnd(std::min(parent.coveredColumnEnd, c1)),
      coveredRowEnd(std::min(parent.coveredRowEnd, r1)),
      cellWidth(parent.cellWidth),
      cellHeight(parent.cellHeight),
      key(parent.key),
      gridColumns(parent.gridColumns),
      gridRows(parent.gridRows),
      ownsCells(false),
      ownsEdgeCells(false),
      edgeChanges(parent.edgeChanges) {
    const P2D min(parent.box.min.x + (coveredMinColumn - parent.coveredMinColumn) * cellWidth,
                  parent.box.min.y + (coveredMinRow - parent.coveredMinRow) * cellHeight);
    const P2D max(parent.box.max.x - (parent.coveredColumnEnd - coveredColumnEnd) * cellWidth,
                  parent.box.max.y - (parent.coveredRowEnd - coveredRowEnd) * cellHeight);
    box = BBox2D(min, max);
}

TriangulateGrid2D::~TriangulateGrid2D() {
    if (!ownsNodes) {
        // What this sub-structure added to the shared cells goes with it.
        for (int i = sharedNodeCount; i < nodes.count; ++i)
            if (nodes.items[i]) unlinkNode(nodeOf(nodes.items[i]));
        for (int i = sharedConstraintCount; i < constraints.count; ++i)
            unregisterEdge(static_cast<TriangulateEdge*>(constraints.items[i]));
    }
    if (ownsEdgeCells && edgeCells) {
        for (int c = 0; c < gridColumns; ++c) {
            if (!edgeCells[c]) continue;
            for (int r = 0; r < gridRows; ++r) delete edgeCells[c][r];
            delete[] edgeCells[c];
        }
        delete[] edgeCells;
    }
    if (ownsCells && cells) {
        for (int i = 0; i < gridColumns * gridRows; ++i) {
            TriangulateBucket* b = cells[i].buckets;
            while (b) {
                TriangulateBucket* next = b->next;
                if (b != &cells[i].own) delete b;
                b = next;
            }
        }
        delete[] cells;
    }
}

void TriangulateGrid2D::build() {
    int perSide = static_cast<int>(std::sqrt(nodes.count / 5.0) + 0.5);
    // A grid always has a cell, also for fewer than three vertices.
    if (perSide < 1) perSide = 1;
    gridColumns = gridRows = perSide;
    coveredMinColumn = coveredMinRow = 0;
    coveredColumnEnd = coveredRowEnd = perSide;
    const bool hasBox = box.min.x <= box.max.x && box.min.y <= box.max.y;
    cellWidth = hasBox ? box.width() / perSide : 0.0;
    cellHeight = hasBox ? box.height() / perSide : 0.0;
    cells = new TriangulateCell[perSide * perSide]();
    for (int i = 0; i < nodes.count; ++i) {
        TriangulateNode* n = nodeOf(nodes.items[i]);
        if (!n) continue;
        cellOf(n->p, n->column, n->row);
        insertNode(n, key);
    }
    for (int i = 0; i < constraints.count; ++i)
        registerEdge(static_cast<TriangulateEdge*>(constraints.items[i]));
}

void TriangulateGrid2D::cellOf(const P2D& p, int& column, int& row) const {
    // Zero-width axes keep every node in cell 0; a position at (or beyond)
    // the box's maximum goes into the last cell.
    const double fx = cellWidth > 0.0 ? (p.x - originX()) / cellWidth : 0.0;
    const double fy = cellHeight > 0.0 ? (p.y - originY()) / cellHeight : 0.0;
    column = fx >= gridColumns ? gridColumns - 1 : (fx > 0.0 ? static_cast<int>(fx) : 0);
    row = fy >= gridRows ? gridRows - 1 : (fy > 0.0 ? static_cast<int>(fy) : 0);
}

// ---------------------------------------------------------------- buckets

TriangulateBucket* TriangulateGrid2D::newBucket(TriangulateCell* cell, int k) const {
    TriangulateBucket* b = &cell->own;
    if (cell->ownInUse)
        b = new TriangulateBucket();
    else
        *b = TriangulateBucket();
    cell->ownInUse = cell->ownInUse || b == &cell->own;
    b->key = k;
    b->next = cell->buckets;
    cell->buckets = b;
    return b;
}

void TriangulateGrid2D::insertNode(TriangulateNode* n, int k) {
    TriangulateCell* cell = cellAt(n->column, n->row);
    if (!cell) {
        cellOf(n->p, n->column, n->row);
        cell = cellAt(n->column, n->row);
        if (!cell) return;
    }
    TriangulateBucket* bucket = bucketOf(cell, k, true);
    n->bucketPrev = nullptr;
    n->bucketNext = bucket->first;
    if (bucket->first) bucket->first->bucketPrev = n;
    bucket->first = n;
}

void TriangulateGrid2D::unlinkNode(TriangulateNode* n) {
    if (n->bucketPrev) {
        n->bucketPrev->bucketNext = n->bucketNext;
        if (n->bucketNext) n->bucketNext->bucketPrev = n->bucketPrev;
    } else {
        TriangulateCell* cell = cellAt(n->column, n->row);
        if (!cell) return;
        TriangulateBucket** link = &cell->buckets;
        while (*link && (*link)->first != n) link = &(*link)->next;
        if (!*link) return;  // not filed
        TriangulateBucket* bucket = *link;
        bucket->first = n->bucketNext;
        if (n->bucketNext) n->bucketNext->bucketPrev = nullptr;
        if (!bucket->first) {
            *link = bucket->next;
            if (bucket == &cell->own)
                cell->ownInUse = false;
            else
                delete bucket;
        }
    }
    n->bucketNext = nullptr;
    n->bucketPrev = nullptr;
}

void TriangulateGrid2D::removeNode(TriangulateNode* n) {
    if (n) unlinkNode(n);
}

void TriangulateGrid2D::moveNode(TriangulateNode* n, int newKey) {
    if (!n) return;
    unlinkNode(n);
    insertNode(n, newKey);
}

TriangulateNode* TriangulateGrid2D::duplicateNode(const TriangulateNode* n) {
    if (!n) return nullptr;
    TriangulateNode* copy = new TriangulateNode(*n);
    insertNode(copy, key);
    appendNode(copy);
    return copy;
}

// ---------------------------------------------------------------- constrained edges

template <class Visit>
bool TriangulateGrid2D::walkCells(const P2D& s, const P2D& t, Visit visit) const {
    int cs, rs, ct, rt;
    cellOf(s, cs, rs);
    cellOf(t, ct, rt);
    if (cs == ct) {
        for (int r = std::min(rs, rt); r <= std::max(rs, rt); ++r)
            if (visit(cs, r)) return true;
        return false;
    }
    if (rs == rt) {
        for (int c = std::min(cs, ct); c <= std::max(cs, ct); ++c)
            if (visit(c, rs)) return true;
        return false;
    }
    const int sx = ct > cs ? 1 : -1, sy = rt > rs ? 1 : -1;
    int columnsLeft = std::abs(ct - cs), rowsLeft = std::abs(rt - rs);
    const double dx = t.x - s.x, dy = t.y - s.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double x0 = originX(), y0 = originY();
    // Distance along the segment to the next cell border on t's side.
    auto toVertical = [&](int c) {
        if (dx == 0.0) return HUGE_VAL;
        const double border = x0 + (sx > 0 ? c + 1 : c) * cellWidth;
        return (border - s.x) / dx * length;
    };
    auto toHorizontal = [&](int r) {
        if (dy == 0.0) return HUGE_VAL;
        const double border = y0 + (sy > 0 ? r + 1 : r) * cellHeight;
        return (border - s.y) / dy * length;
    };
    int c = cs, r = rs;
    if (visit(c, r)) return true;
    while (columnsLeft > 0 || rowsLeft > 0) {
        const double dv = columnsLeft > 0 ? toVertical(c) : HUGE_VAL;
        const double dh = rowsLeft > 0 ? toHorizontal(r) : HUGE_VAL;
        if (rowsLeft == 0 || dv < dh - 1e-6) {
            c += sx;
            --columnsLeft;
        } else if (columnsLeft == 0 || dh < dv - 1e-6) {
            r += sy;
            --rowsLeft;
        } else {
            // Through a cell corner: both neighbours, then diagonally.
            if (visit(c + sx, r) || visit(c, r + sy)) return true;
            c += sx;
            r += sy;
            --columnsLeft;
            --rowsLeft;
        }
        if (visit(c, r)) return true;
    }
    return false;
}

TriangulateEdgeList* TriangulateGrid2D::edgesAt(int column, int row) const {
    if (!edgeCells || column < 0 || column >= gridColumns || row < 0 || row >= gridRows || !edgeCells[column])
        return nullptr;
    return edgeCells[column][row];
}

void TriangulateGrid2D::registerEdge(TriangulateEdge* e) {
    const TriangulateNode* u = nodeAt(e->a);
    const TriangulateNode* v = nodeAt(e->b);
    if (!u || !v) return;
    const TriangulateEdgeEntry entry{u->p, v->p, e};
    ++*edgeChanges;
    walkCells(u->p, v->p, [&](int c, int r) {
        if (!edgeCells) {
            edgeCells = new TriangulateEdgeList**[gridColumns]();
            ownsEdgeCells = true;
        }
        if (!edgeCells[c]) edgeCells[c] = new TriangulateEdgeList*[gridRows]();
        if (!edgeCells[c][r]) edgeCells[c][r] = new TriangulateEdgeList();
        // Kept in the order of the boxes' left sides, so that a test stops
        // at the first box beginning right of its own.
        TriangulateEdgeList& list = *edgeCells[c][r];
        list.insert(std::upper_bound(list.begin(), list.end(), entry.left(),
                                     [](double x, const TriangulateEdgeEntry& y) { return x < y.left(); }),
                    entry);
        return false;
    });
}

void TriangulateGrid2D::unregisterEdge(TriangulateEdge* e) {
    const TriangulateNode* u = nodeAt(e->a);
    const TriangulateNode* v = nodeAt(e->b);
    if (!u || !v || !edgeCells) return;
    ++*edgeChanges;
    walkCells(u->p, v->p, [&](int c, int r) {
        if (TriangulateEdgeList* list = edgesAt(c, r)) {
            auto at = std::find_if(list->begin(), list->end(),
                                   [e](const TriangulateEdgeEntry& x) { return x.edge == e; });
            if (at != list->end()) list->erase(at);
        }
        return false;
    });
}

void TriangulateGrid2D::addConstraint(int a, int b) {
    TriangulateEdge* e = new TriangulateEdge(a, b);
    appendConstraint(e);
    registerEdge(e);
}

bool TriangulateGrid2D::checkConstrained(const TriangulateNode* a, const TriangulateNode* b,
                                         int& onConstraint) {
    onConstraint = 0;
    if (!a || !b || constraints.count == 0 || !edgeCells) return false;
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    std::uint64_t h = bits(a->p.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ bits(a->p.y)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ bits(b->p.x)) * 0x165667B19E3779F9ull;
    h = (h ^ bits(b->p.y)) * 0x9E3779B97F4A7C15ull;
    const auto slot = [&] { return static_cast<std::size_t>(h >> 40) & (answers.size() - 1); };
    if (!answers.empty()) {
        const ConstraintAnswer& known = answers[slot()];
        if (known.edgeChanges == *edgeChanges && known.a.x == a->p.x && known.a.y == a->p.y &&
            known.b.x == b->p.x && known.b.y == b->p.y) {
            onConstraint = known.onConstraint;
            return known.crossing;
        }
    }
    bool examined = false;
    const bool crossing = testConstrained(a, b, onConstraint, examined);
    if (examined) {
        if (answers.empty()) {
            // About one slot per node of the covered cells, 64 to 4096.
            const long covered =
                static_cast<long>(coveredColumnEnd - coveredMinColumn) * (coveredRowEnd - coveredMinRow);
            std::size_t slots = 64;
            while (slots < 4096 && static_cast<long>(slots) < 5 * covered) slots <<= 1;
            answers.resize(slots);
        }
        answers[slot()] =
            ConstraintAnswer{a->p, b->p, *edgeChanges, crossing, static_cast<signed char>(onConstraint)};
    }
    return crossing;
}

bool TriangulateGrid2D::testConstrained(const TriangulateNode* a, const TriangulateNode* b, int& onConstraint,
                                        bool& examined) const {
    bool crossing = false;
    const BBox2D abBox(a->p, b->p);
    // The box with the tolerance of the box tests: an entry is apart when
    // its box begins beyond reachMax or ends before reachMin.
    const P2D reachMax(abBox.max.x + 1e-6, abBox.max.y + 1e-6),
        reachMin(abBox.min.x - 1e-6, abBox.min.y - 1e-6);
    Line2D abLine;  // set when the first edge gets past the box test
    bool lineSet = false, lineValid = false;
    bool endsOnLine = false;  // a and b evaluate to the line within the margin
    // An edge meeting the segment passes through a cell the segment passes
    // through. The box filed beside it in the cell's list turns most edges
    // away, and its ends are read from the entry; an edge listed in several
    // of the cells may be tested again and gives the same answer.
    walkCells(a->p, b->p, [&](int c, int r) {
        const TriangulateEdgeList* list = edgesAt(c, r);
        if (!list) return false;
        examined = true;
        // The list is read with everything it needs in locals: a store to a
        // flag through a reference would make the compiler read the
        // captured values again for every entry.
        const P2D pa = a->p, pb = b->p;
        const double maxX = reachMax.x, maxY = reachMax.y, minX = reachMin.x, minY = reachMin.y;
        bool crossed = false, on = false;
        auto look = [&](const TriangulateEdgeEntry& entry) {
            const P2D u = entry.u, v = entry.v;
            // Both ends well on one side of the line through a and b: the
            // edge neither crosses the segment nor lies on its line (a margin
            // far above the rounding of the line's value; the exact test
            // decides everything else).
            if (!lineSet) {
                // The line is normalised (values are distances) only for
                // ends more than 1e-6 apart: closer ends go without the filter.
                const double dx = pb.x - pa.x, dy = pb.y - pa.y;
                lineValid = dx * dx + dy * dy > 1e-12;
                if (lineValid) {
                    abLine.set(pa, pb);
                    endsOnLine =
                        std::max(std::fabs(abLine.evaluate(pa)), std::fabs(abLine.evaluate(pb))) < 2e-6;
                }
                lineSet = true;
            }
            double du = 0.0, dv = 0.0;
            if (lineValid) {
                du = abLine.evaluate(u);
                dv = abLine.evaluate(v);
                if (((du > 2e-6) & (dv > 2e-6)) | ((du < -2e-6) & (dv < -2e-6))) return;
                // Ends well on either side: neither is at a or b (whose
                // values are below the margin), the edge is off the line, and
                // the orientations of a and b to the edge decide alone (the
                // margin settles those of the edge's ends to a-b).
                if ((std::fabs(du) > 2e-6) & (std::fabs(dv) > 2e-6) & endsOnLine) {
                    if (kex::orient2d(u, v, pa) * kex::orient2d(u, v, pb) < 0) crossed = true;
                    return;
                }
            }
            // An edge sharing an end position with the segment (the loop
            // edges at a loop vertex): they meet at that end (code 2), or
            // overlap when the edge's other end is on the segment's line
            // (code 3), as the exact test would find.
            const bool uShared = kex::samePosition(u, pa) | kex::samePosition(u, pb);
            const bool vShared = kex::samePosition(v, pa) | kex::samePosition(v, pb);
            if ((uShared || vShared) && !kex::samePosition(u, v) && !kex::samePosition(pa, pb)) {
                const P2D& far = uShared ? v : u;
                if (lineValid && std::fabs(uShared ? dv : du) > 2e-6) return;
                if (kex::orient2d(pa, pb, far) != 0) return;
                if (kex::onSegment(u, v, pa) && kex::onSegment(u, v, pb)) on = true;
                return;
            }
            const int code = constraintMeeting(u, v, pa, pb);
            if (code == 3)
                on = true;
            else if (code == 1)
                crossed = true;
        };
        // The boxes are compared in blocks without a branch per entry (about
        // a third of them meet the segment's box, in no predictable order):
        // the places of those that meet are noted, then looked at in list
        // order.
        const TriangulateEdgeEntry* const entries = list->data();
        const std::size_t count = list->size();
        constexpr std::size_t block = 32;
        bool beyond = false;
        for (std::size_t first = 0; first < count && !beyond; first += block) {
            const std::size_t last = std::min(count, first + block);
            unsigned char meets[block];
            std::size_t met = 0;
            for (std::size_t k = first; k < last; ++k) {
                const TriangulateEdgeEntry& entry = entries[k];
                if (entry.left() > maxX) {  // and so all that follow
                    beyond = true;
                    break;
                }
                meets[met] = static_cast<unsigned char>(k - first);
                met += !entry.apart(minX, minY, maxX, maxY);
            }
            for (std::size_t m = 0; m < met; ++m) look(entries[first + meets[m]]);
        }
        if (on) onConstraint = 1;
        if (crossed) crossing = true;
        return false;
    });
    if (onConstraint == 1 && crossing) {
        KexError(4, "TriangulateMatrix2D::checkConstrained", "Intersection detected");
        return false;
    }
    return crossing && onConstraint == 0;
}

bool TriangulateGrid2D::isVisible(const TriangulateNode* a, const TriangulateNode* b) {
    if (!a || !b) return false;
    if (!edgeCells) return true;
    const LineSegment2D ba(b->p, a->p);
    const bool blocked = walkCells(b->p, a->p, [&](int c, int r) {
        const TriangulateEdgeList* list = edgesAt(c, r);
        if (!list) return false;
        for (const TriangulateEdgeEntry& entry : *list) {
            const TriangulateEdge* e = entry.edge;
            const TriangulateNode* u = nodeAt(e->a);
            const TriangulateNode* v = nodeAt(e->b);
            if (!u || !v) continue;
            // An edge sharing an end position with the segment never blocks.
            if (u->p == a->p || u->p == b->p || v->p == a->p || v->p == b->p) continue;
            const int code = ba.intersects(LineSegment2D(u->p, v->p));
            if (code == 1 || code == 2) return true;
        }
        return false;
    });
    return !blocked;
}

// ---------------------------------------------------------------- windows

void TriangulateGrid2D::setBounds(TriangulateCandidate& w) const {
    const double x0 = originX(), y0 = originY();
    w.xmin = x0 + w.firstColumn * cellWidth;
    w.xmax = x0 + (w.lastColumn + 1) * cellWidth;
    w.ymin = y0 + w.firstRow * cellHeight;
    w.ymax = y0 + (w.lastRow + 1) * cellHeight;
}

void TriangulateGrid2D::windowOf(TriangulateCandidate& w, const TriangulateNode* a,
                                 const TriangulateNode* b) const {
    w.firstColumn = std::min(a->column, b->column);
    w.lastColumn = std::max(a->column, b->column);
    w.firstRow = std::min(a->row, b->row);
    w.lastRow = std::max(a->row, b->row);
    setBounds(w);
}

void TriangulateGrid2D::cellWindow(TriangulateCandidate& w, int c0, int c1, int r0, int r1) const {
    w.firstColumn = c0;
    w.lastColumn = c1;
    w.firstRow = r0;
    w.lastRow = r1;
    setBounds(w);
}

int TriangulateGrid2D::wallWindows(TriangulateCandidate& first, TriangulateCandidate& second,
                                   int axis) const {
    const int m = (coveredMinColumn + coveredColumnEnd) / 2;
    const int r = (coveredMinRow + coveredRowEnd) / 2;
    if (axis == 0) {
        if (!(coveredMinColumn < m && m < coveredColumnEnd)) return 0;
        cellWindow(first, m - 1, m - 1, r, r);
        cellWindow(second, m, m, r, r);
        return 1;
    }
    if (axis == 1) {
        if (!(coveredMinRow < r && r < coveredRowEnd)) return 0;
        cellWindow(first, m, m, r - 1, r - 1);
        cellWindow(second, m, m, r, r);
        return 1;
    }
    return 0;
}

int TriangulateGrid2D::estimateSize(int axis) const {
    const int columns = coveredColumnEnd - coveredMinColumn, rows = coveredRowEnd - coveredMinRow;
    if (axis == 0) return 3 * 5 * rows;
    if (axis == 1) return 3 * 5 * columns;
    return 3 * 5 * columns * rows;
}

int TriangulateGrid2D::chooseSplit(short& axis, short& nextAxis, double& splitValue) const {
    const int columns = coveredColumnEnd - coveredMinColumn, rows = coveredRowEnd - coveredMinRow;
    const double x = box.min.x + ((coveredMinColumn + coveredColumnEnd) / 2 - coveredMinColumn) * cellWidth;
    const double y = box.min.y + ((coveredMinRow + coveredRowEnd) / 2 - coveredMinRow) * cellHeight;
    return decideSplit(columns, rows, 2 * splitThreshold(), axis, nextAxis, splitValue, x, y);
}

void TriangulateGrid2D::split(TriangulateStructure2D*& first, TriangulateStructure2D*& second, int axis) {
    first = nullptr;
    second = nullptr;
    const int m = (coveredMinColumn + coveredColumnEnd) / 2;
    const int r = (coveredMinRow + coveredRowEnd) / 2;
    if (axis == 0) {
        first = new TriangulateGrid2D(*this, coveredMinColumn, m, coveredMinRow, coveredRowEnd);
        second = new TriangulateGrid2D(*this, m, coveredColumnEnd, coveredMinRow, coveredRowEnd);
    } else if (axis == 1) {
        first = new TriangulateGrid2D(*this, coveredMinColumn, coveredColumnEnd, coveredMinRow, r);
        second = new TriangulateGrid2D(*this, coveredMinColumn, coveredColumnEnd, r, coveredRowEnd);
    }
}

// ---------------------------------------------------------------- collection

template <class Take>
void TriangulateGrid2D::forCells(int c0, int c1, int r0, int r1, Take take) {
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, gridColumns - 1);
    r1 = std::min(r1, gridRows - 1);
    for (int c = c0; c <= c1; ++c) {
        for (int r = r0; r <= r1; ++r) {
            const TriangulateBucket* bucket = bucketOf(cellAt(c, r), key, false);
            // take may unlink the node it is given (and drop the bucket).
            for (TriangulateNode* n = bucket ? bucket->first : nullptr; n;) {
                TriangulateNode* next = n->bucketNext;
                take(c, r, n);
                n = next;
            }
        }
    }
}

void TriangulateGrid2D::collectNodes(PtrQueue& queue, const TriangulateCandidate& w,
                                     TriangulateNode* except) {
    forCells(w.firstColumn, w.lastColumn, w.firstRow, w.lastRow,
             [&](int, int, TriangulateNode* n) { takeNode(queue, n, except); });
}

void TriangulateGrid2D::candidateCells(PtrQueue& queue, const Line2D& line, int c0, int c1, int r0, int r1,
                                       TriangulateNode* a, TriangulateNode* b, bool nullLineTakesAll) {
    if (nullLineTakesAll && line.isNull()) {
        forCells(c0, c1, r0, r1, [&](int, int, TriangulateNode* n) {
            n->mark = 0;
            queue.append(n);
        });
        return;
    }
    const double x0 = originX(), y0 = originY();
    // The line's value at the four corners of a cell decides the whole cell
    // where it can: wholly on the right, every node is a candidate; wholly on
    // the left (or on the line), none is, and its nodes are not visited.
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, gridColumns - 1);
    r1 = std::min(r1, gridRows - 1);
    for (int c = c0; c <= c1; ++c) {
        const double xa = x0 + c * cellWidth, xb = xa + cellWidth;
        for (int r = r0; r <= r1; ++r) {
            const TriangulateBucket* bucket = bucketOf(cellAt(c, r), key, false);
            if (!bucket) continue;
            const double ya = y0 + r * cellHeight, yb = ya + cellHeight;
            const double f[4] = {line.evaluate(P2D(xa, ya)), line.evaluate(P2D(xb, ya)),
                                 line.evaluate(P2D(xa, yb)), line.evaluate(P2D(xb, yb))};
            const bool allRight = f[0] > 1e-6 && f[1] > 1e-6 && f[2] > 1e-6 && f[3] > 1e-6;
            const bool someNotLeft = f[0] > -1e-6 || f[1] > -1e-6 || f[2] > -1e-6 || f[3] > -1e-6;
            if (!someNotLeft) continue;
            // takeCandidate may unlink the node it is given (and drop the bucket).
            for (TriangulateNode* n = bucket->first; n;) {
                TriangulateNode* next = n->bucketNext;
                if (allRight) {
                    n->mark = 0;
                    queue.append(n);
                } else {
                    takeCandidate(queue, n, line, a, b);
                }
                n = next;
            }
        }
    }
}

void TriangulateGrid2D::collectCandidates(PtrQueue& queue, const Line2D& line, const TriangulateCandidate& w,
                                          TriangulateNode* a, TriangulateNode* b) {
    candidateCells(queue, line, w.firstColumn, w.lastColumn, w.firstRow, w.lastRow, a, b, false);
}

void TriangulateGrid2D::growWindow(PtrQueue& queue, TriangulateCandidate& w, int left, int right, int down,
                                   int up) {
    right = right && w.lastColumn < coveredColumnEnd - 1;
    left = left && w.firstColumn > coveredMinColumn;
    up = up && w.lastRow < coveredRowEnd - 1;
    down = down && w.firstRow > coveredMinRow;
    w.lastColumn += right;
    w.firstColumn -= left;
    w.lastRow += up;
    w.firstRow -= down;
    setBounds(w);
    auto take = [&](int, int, TriangulateNode* n) { takeNode(queue, n, nullptr); };
    if (up) forCells(w.firstColumn, w.lastColumn - right, w.lastRow, w.lastRow, take);
    if (down) forCells(w.firstColumn + left, w.lastColumn, w.firstRow, w.firstRow, take);
    if (right) forCells(w.lastColumn, w.lastColumn, w.firstRow + down, w.lastRow, take);
    if (left) forCells(w.firstColumn, w.firstColumn, w.firstRow, w.lastRow - up, take);
}

void TriangulateGrid2D::growCandidates(PtrQueue& queue, TriangulateCandidate& w, const Line2D& line,
                                       TriangulateNode* a, TriangulateNode* b, int left, int right, int down,
                                       int up) {
    right = right && w.lastColumn < coveredColumnEnd - 1;
    left = left && w.firstColumn > coveredMinColumn;
    up = up && w.lastRow < coveredRowEnd - 1;
    down = down && w.firstRow > coveredMinRow;
    w.lastColumn += right;
    w.firstColumn -= left;
    w.lastRow += up;
    w.firstRow -= down;
    setBounds(w);
    if (up)
        candidateCells(queue, line, w.firstColumn, w.lastColumn - right, w.lastRow, w.lastRow, a, b, true);
    if (down)
        candidateCells(queue, line, w.firstColumn + left, w.lastColumn, w.firstRow, w.firstRow, a, b, true);
    if (right)
        candidateCells(queue, line, w.lastColumn, w.lastColumn, w.firstRow + down, w.lastRow, a, b, true);
    if (left)
        candidateCells(queue, line, w.firstColumn, w.firstColumn, w.firstRow, w.lastRow - up, a, b, true);
}

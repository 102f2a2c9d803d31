/*
 * Sorts the nodes by x and by y, groups nearly equal values into one node list per column and per
 * row, and stores each node's list indices in the node itself. Windows are ranges of these
 * indices, and setBounds translates them into coordinates. Collecting and growing walk the lists
 * under a window and hand each node to a callback that may remove it. An emptied list becomes a
 * null entry, so the other indices stay valid. split cuts out two sub-structures that point to the
 * same nodes, then renumbers those nodes for their new lists.
 */
#include "geometry/triangulation/TriangulateMatrix2D.h"

#include <algorithm>
#include <cmath>

namespace {

TriangulateNode* nodeOf(void* p) { return static_cast<TriangulateNode*>(p); }

// Groups nodes sorted by one coordinate into lists of equal values (within
// 1e-6 of the group's first node); writes the group index with `assign`, the
// first value of each group to `values` and its largest to `upper`.
template <class Coord, class Assign>
void groupNodes(std::vector<TriangulateNode*>& sorted, PointerArray& lists, std::vector<double>& values,
                std::vector<double>& upper, Coord coord, Assign assign) {
    // The input must be sorted, because a group is one unbroken run. Values are compared with the
    // group's first value, not with their neighbour, so a chain of close values cannot stretch a
    // group. For 0, 0.6e-6 and 1.2e-6 the first two form group 0 with value 0 and upper 0.6e-6.
    // The third opens group 1, although it is only 0.6e-6 from the second.
    size_t i = 0;
    while (i < sorted.size()) {
        const double v = coord(sorted[i]);
        PointerArray* list = new PointerArray();
        const int index = lists.count;
        double top = v;
        // A finite first value differs from itself by 0, so each group takes at least one node and
        // the outer loop moves on.
        while (i < sorted.size() && std::fabs(coord(sorted[i]) - v) < 1e-6) {
            top = std::max(top, coord(sorted[i]));
            assign(sorted[i], index);
            list->append(sorted[i]);
            ++i;
        }
        list->shrink();
        lists.append(list);
        values.push_back(v);
        upper.push_back(top);
    }
    lists.shrink();
}

}  // namespace

TriangulateMatrix2D::TriangulateMatrix2D() = default;

TriangulateMatrix2D::TriangulateMatrix2D(const GrVertexArray& vertices) : TriangulateStructure2D(vertices) {
    build();
}

TriangulateMatrix2D::TriangulateMatrix2D(const GrVertexArray& vertices, const PointerArray& elements)
    : TriangulateStructure2D(vertices, elements) {
    build();
}

TriangulateMatrix2D::TriangulateMatrix2D(const Mesh2D& mesh, int type) : TriangulateStructure2D(mesh, type) {
    build();
}

// Both passes filter by the indices the nodes still have from the parent, so those must be
// unchanged while this runs. Empty lists are dropped, which closes the gaps: with c0 = 4 the
// parent's column 4 becomes entry 0 here, while its nodes still say 4. Until renumber has run, the
// indices, the coordinate vectors and the box do not match these lists.
TriangulateMatrix2D::TriangulateMatrix2D(const TriangulateMatrix2D& parent, int c0, int c1, int r0, int r1)
    : TriangulateStructure2D(parent, 1) {
    for (int c = std::max(c0, 0); c < c1 && c < parent.columns.count; ++c) {
        const PointerArray* list = parent.columnList(c);
        if (!list) continue;
        PointerArray* own = new PointerArray();
        for (int i = 0; i < list->count; ++i) {
            TriangulateNode* n = nodeOf(list->items[i]);
            if (n->row >= r0 && n->row < r1) own->append(n);
        }
        if (own->count > 0)
            columns.append(own);
        else
            delete own;
    }
    for (int r = std::max(r0, 0); r < r1 && r < parent.rows.count; ++r) {
        const PointerArray* list = parent.rowList(r);
        if (!list) continue;
        PointerArray* own = new PointerArray();
        for (int i = 0; i < list->count; ++i) {
            TriangulateNode* n = nodeOf(list->items[i]);
            if (n->column >= c0 && n->column < c1) own->append(n);
        }
        if (own->count > 0)
            rows.append(own);
        else
            delete own;
    }
}

// Only the lists are freed here, not the nodes in them, which other structures may list as well.
// Emptied entries are null, and deleting null does nothing.
TriangulateMatrix2D::~TriangulateMatrix2D() {
    for (int i = 0; i < columns.count; ++i) delete columnList(i);
    for (int i = 0; i < rows.count; ++i) delete rowList(i);
}

// Null entries of nodes are left out, as everything after this reads the nodes without a check.
// The same pointers are sorted twice, since a node belongs to one row and one column
// independently.
void TriangulateMatrix2D::build() {
    std::vector<TriangulateNode*> byX, byY;
    for (int i = 0; i < nodes.count; ++i)
        if (nodes.items[i]) byX.push_back(nodeOf(nodes.items[i]));
    byY = byX;
    std::sort(byY.begin(), byY.end(),
              [](const TriangulateNode* a, const TriangulateNode* b) { return a->p.y < b->p.y; });
    std::sort(byX.begin(), byX.end(),
              [](const TriangulateNode* a, const TriangulateNode* b) { return a->p.x < b->p.x; });
    groupNodes(
        byY, rows, rowY, rowYTop, [](const TriangulateNode* n) { return n->p.y; },
        [](TriangulateNode* n, int i) { n->row = i; });
    groupNodes(
        byX, columns, columnX, columnXTop, [](const TriangulateNode* n) { return n->p.x; },
        [](TriangulateNode* n, int i) { n->column = i; });
}

// Needs every entry to be a list with at least one node, which the sub-structure constructor
// ensures by dropping the empty ones. Afterwards a node's indices name its place in this structure
// and no longer in the parent.
void TriangulateMatrix2D::renumber() {
    columnX.assign(columns.count, 0.0);
    rowY.assign(rows.count, 0.0);
    columnXTop.assign(columns.count, 0.0);
    rowYTop.assign(rows.count, 0.0);
    box = BBox2D();
    for (int j = 0; j < columns.count; ++j) {
        const PointerArray* list = columnList(j);
        // The constructor kept the order of the parent's list, so the first node still supplies
        // the lower value, as in groupNodes.
        columnX[j] = nodeOf(list->items[0])->p.x;
        columnXTop[j] = columnX[j];
        for (int i = 0; i < list->count; ++i) {
            TriangulateNode* n = nodeOf(list->items[i]);
            n->column = j;
            // Each node is in exactly one column, so adding it in this pass alone completes the
            // box.
            box.add(n->p);
            columnXTop[j] = std::max(columnXTop[j], n->p.x);
        }
    }
    for (int j = 0; j < rows.count; ++j) {
        const PointerArray* list = rowList(j);
        rowY[j] = nodeOf(list->items[0])->p.y;
        rowYTop[j] = rowY[j];
        for (int i = 0; i < list->count; ++i) {
            nodeOf(list->items[i])->row = j;
            rowYTop[j] = std::max(rowYTop[j], nodeOf(list->items[i])->p.y);
        }
    }
}

// ---------------------------------------------------------------- windows

void TriangulateMatrix2D::setBounds(TriangulateCandidate& w) const {
    // Without columns or rows the upper limit below would be -1, under the lower limit 0, which
    // std::clamp does not allow. The window is reset to its default instead.
    if (columns.count == 0 || rows.count == 0) {
        w = TriangulateCandidate();
        return;
    }
    // Each last index is clamped against the first one already clamped, so a window never ends
    // before it begins. With 4 columns, a request for columns 5 to 2 gives 3 to 3.
    w.firstColumn = std::clamp(w.firstColumn, 0, columns.count - 1);
    w.lastColumn = std::clamp(w.lastColumn, w.firstColumn, columns.count - 1);
    w.firstRow = std::clamp(w.firstRow, 0, rows.count - 1);
    w.lastRow = std::clamp(w.lastRow, w.firstRow, rows.count - 1);
    // An emptied column keeps its values in columnX and columnXTop, so a window may begin or end
    // on a null list.
    w.xmin = columnX[w.firstColumn];
    // The upper bounds reach the largest coordinate of the last column and
    // row, so that the window holds every node it has collected.
    w.xmax = columnXTop[w.lastColumn];
    w.ymin = rowY[w.firstRow];
    w.ymax = rowYTop[w.lastRow];
}

void TriangulateMatrix2D::windowOf(TriangulateCandidate& w, const TriangulateNode* a,
                                   const TriangulateNode* b) const {
    w.firstColumn = std::min(a->column, b->column);
    w.lastColumn = std::max(a->column, b->column);
    w.firstRow = std::min(a->row, b->row);
    w.lastRow = std::max(a->row, b->row);
    setBounds(w);
}

// c1 and r1 are included in the window, unlike the half-open ranges of the sub-structure
// constructor.
void TriangulateMatrix2D::cellWindow(TriangulateCandidate& w, int c0, int c1, int r0, int r1) const {
    w.firstColumn = c0;
    w.lastColumn = c1;
    w.firstRow = r0;
    w.lastRow = r1;
    setBounds(w);
}

int TriangulateMatrix2D::wallWindows(TriangulateCandidate& first, TriangulateCandidate& second,
                                     int axis) const {
    // The wall lies where split cuts, between entries count / 2 - 1 and count / 2. With 9 columns,
    // 7 rows and axis 0 the windows are the cells (3, 3) and (4, 3), one on each side. A single
    // column has no wall, so the answer is 0 and the windows stay untouched.
    const int c = columns.count / 2, r = rows.count / 2;
    if (axis == 0) {
        if (c == 0) return 0;
        cellWindow(first, c - 1, c - 1, r, r);
        cellWindow(second, c, c, r, r);
        return 1;
    }
    if (axis == 1) {
        if (r == 0) return 0;
        cellWindow(first, c, c, r - 1, r - 1);
        cellWindow(second, c, c, r, r);
        return 1;
    }
    return 0;
}

int TriangulateMatrix2D::estimateSize(int axis) const {
    if (axis == 2) return columns.count;
    // The cast cuts off the fraction: 10 columns give 3.16 + 1, hence 4. An empty structure still
    // gives 1.
    return static_cast<int>(std::sqrt(double(columns.count)) + 1.0);
}

int TriangulateMatrix2D::chooseSplit(short& axis, short& nextAxis, double& splitValue) const {
    // The split values offered are the lower coordinates of the first column and row of the upper
    // half, matching the cut in split. With 9 columns that is columnX[4]. The checks on c and r
    // keep an empty structure from reading its empty vectors.
    const int c = columns.count, r = rows.count;
    return decideSplit(c, r, 2 * splitThreshold(), axis, nextAxis, splitValue, c > 0 ? columnX[c / 2] : 0.0,
                       r > 0 ? rowY[r / 2] : 0.0);
}

// ---------------------------------------------------------------- collection

template <class Take>
void TriangulateMatrix2D::forColumn(int c, int r0, int r1, Take take) {
    // The list is fetched again after each take because removeNode deletes a list that becomes
    // empty. The index advances only if n is still in its place. If the list is A, B, C and B is
    // removed at index 1, C now stands at 1 and would be skipped by an advance.
    PointerArray* list = columnList(c);
    int i = 0;
    while (list && i < list->count) {
        TriangulateNode* n = nodeOf(list->items[i]);
        if (n->row >= r0 && n->row <= r1) take(n);
        // take may have removed n (and even the whole list).
        list = columnList(c);
        if (list && i < list->count && list->items[i] == n) ++i;
    }
}

template <class Take>
void TriangulateMatrix2D::forRow(int r, int c0, int c1, Take take) {
    PointerArray* list = rowList(r);
    int i = 0;
    while (list && i < list->count) {
        TriangulateNode* n = nodeOf(list->items[i]);
        if (n->column >= c0 && n->column <= c1) take(n);
        list = rowList(r);
        if (list && i < list->count && list->items[i] == n) ++i;
    }
}

void TriangulateMatrix2D::collectNodes(PtrQueue& queue, const TriangulateCandidate& w,
                                       TriangulateNode* except) {
    // Walking the columns is enough: each node is in one column, so it is offered once, and the
    // row range is checked inside forColumn.
    for (int c = w.firstColumn; c <= w.lastColumn; ++c)
        forColumn(c, w.firstRow, w.lastRow, [&](TriangulateNode* n) { takeNode(queue, n, except); });
}

void TriangulateMatrix2D::collectCandidates(PtrQueue& queue, const Line2D& line,
                                            const TriangulateCandidate& w, TriangulateNode* a,
                                            TriangulateNode* b) {
    for (int c = w.firstColumn; c <= w.lastColumn; ++c)
        forColumn(c, w.firstRow, w.lastRow, [&](TriangulateNode* n) { takeCandidate(queue, n, line, a, b); });
}

// The four flags must be 0 or 1, because they also serve as offsets when the new cells are
// collected.
template <class Take>
void TriangulateMatrix2D::growBy(TriangulateCandidate& w, int left, int right, int down, int up, Take take) {
    if (columns.count == 0 || rows.count == 0) return;
    // Each open side steps to the next list that still holds nodes, never
    // past the last entry.
    if (right && w.lastColumn < columns.count - 1) {
        // With column 6 emptied, a window ending at 5 goes straight to 7. If all the remaining
        // columns are empty, the step ends on the last one, and forColumn finds nothing there.
        int c = w.lastColumn + 1;
        while (c < columns.count - 1 && !columnList(c)) ++c;
        w.lastColumn = c;
    } else {
        // A side at the border did not move. Clearing its flag keeps its old cells from being
        // collected again and removes its offset from the neighbouring sides.
        right = 0;
    }
    if (left && w.firstColumn > 0) {
        int c = w.firstColumn - 1;
        while (c > 0 && !columnList(c)) --c;
        w.firstColumn = c;
    } else {
        left = 0;
    }
    if (up && w.lastRow < rows.count - 1) {
        int r = w.lastRow + 1;
        while (r < rows.count - 1 && !rowList(r)) ++r;
        w.lastRow = r;
    } else {
        up = 0;
    }
    if (down && w.firstRow > 0) {
        int r = w.firstRow - 1;
        while (r > 0 && !rowList(r)) --r;
        w.firstRow = r;
    } else {
        down = 0;
    }
    setBounds(w);
    // Every added cell is taken once.
    if (right) forColumn(w.lastColumn, w.firstRow + down, w.lastRow, take);
    // The offsets give each corner to one side only. A window over columns and rows 3 to 4 that
    // grows on all sides becomes 2 to 5: the right column takes rows 3 to 5, the left one rows 2
    // to 4, the lower row columns 3 to 5 and the upper row columns 2 to 4. That is 12 cells, the
    // 16 new ones less the 4 old ones.
    if (left) forColumn(w.firstColumn, w.firstRow, w.lastRow - up, take);
    if (down) forRow(w.firstRow, w.firstColumn + left, w.lastColumn, take);
    if (up) forRow(w.lastRow, w.firstColumn, w.lastColumn - right, take);
}

void TriangulateMatrix2D::growWindow(PtrQueue& queue, TriangulateCandidate& w, int left, int right, int down,
                                     int up) {
    growBy(w, left, right, down, up, [&](TriangulateNode* n) { takeNode(queue, n, nullptr); });
}

void TriangulateMatrix2D::growCandidates(PtrQueue& queue, TriangulateCandidate& w, const Line2D& line,
                                         TriangulateNode* a, TriangulateNode* b, int left, int right,
                                         int down, int up) {
    growBy(w, left, right, down, up, [&](TriangulateNode* n) { takeCandidate(queue, n, line, a, b); });
}

// ---------------------------------------------------------------- model changes

void TriangulateMatrix2D::removeNode(TriangulateNode* n) {
    if (!n) return;
    // The node must carry this structure's indices, and it is not deleted here. A list is freed
    // only when this call took its last node. Its entry is set to null rather than closed up,
    // since a shift would break the indices in the other nodes and the match with columnX and
    // rowY.
    PointerArray* column = columnList(n->column);
    if (column && column->remove(n) && column->count == 0) {
        delete column;
        columns.items[n->column] = nullptr;
    }
    PointerArray* row = rowList(n->row);
    if (row && row->remove(n) && row->count == 0) {
        delete row;
        rows.items[n->row] = nullptr;
    }
}

TriangulateNode* TriangulateMatrix2D::duplicateNode(const TriangulateNode* n) {
    if (!n) return nullptr;
    // The copy takes over position, column and row, so it belongs in the same lists as n and the
    // stored bounds still hold. If removals had emptied such a list, it is made anew at its old
    // index.
    TriangulateNode* copy = new TriangulateNode(*n);
    if (copy->column >= 0 && copy->column < columns.count) {
        if (!columnList(copy->column)) columns.items[copy->column] = new PointerArray();
        columnList(copy->column)->append(copy);
    }
    if (copy->row >= 0 && copy->row < rows.count) {
        if (!rowList(copy->row)) rows.items[copy->row] = new PointerArray();
        rowList(copy->row)->append(copy);
    }
    appendNode(copy);
    return copy;
}

// Nine columns are cut into 0 to 3 and 4 to 8. For an axis other than 0 or 1 both results stay
// null. After a split the shared nodes carry the indices of the halves, so this structure's own
// index-based searches must not be used any more.
void TriangulateMatrix2D::split(TriangulateStructure2D*& first, TriangulateStructure2D*& second, int axis) {
    first = nullptr;
    second = nullptr;
    const int c = columns.count, r = rows.count;
    TriangulateMatrix2D* low = nullptr;
    TriangulateMatrix2D* high = nullptr;
    if (axis == 0) {
        low = new TriangulateMatrix2D(*this, 0, c / 2, 0, r);
        high = new TriangulateMatrix2D(*this, c / 2, c, 0, r);
    } else if (axis == 1) {
        low = new TriangulateMatrix2D(*this, 0, c, 0, r / 2);
        high = new TriangulateMatrix2D(*this, 0, c, r / 2, r);
    } else {
        return;
    }
    // Renumbering overwrites this structure's indices of the nodes: only
    // after both halves have been cut out.
    low->renumber();
    high->renumber();
    first = low;
    second = high;
}

// ---------------------------------------------------------------- constraints and visibility

bool TriangulateMatrix2D::checkConstrained(const TriangulateNode* a, const TriangulateNode* b,
                                           int& onConstraint) {
    return constraintTest(a, b, onConstraint, true);
}

bool TriangulateMatrix2D::isVisible(const TriangulateNode* a, const TriangulateNode* b) {
    if (!a || !b) return false;
    const LineSegment2D ba(b->p, a->p);
    // Comparing index ranges is a cheap rejection before the exact intersection. If a and b are in
    // columns 2 and 5, an edge between columns 6 and 8 is dismissed because 6 > 5. Ranges that
    // share a column or row go on to the exact test.
    const int c0 = std::min(a->column, b->column), c1 = std::max(a->column, b->column);
    const int r0 = std::min(a->row, b->row), r1 = std::max(a->row, b->row);
    // Only a proper crossing blocks here; an edge merely touching does not.
    return !anyLoopEdge(a, b, [&](const TriangulateNode* e, const TriangulateNode* f) {
        if (std::max(e->column, f->column) < c0 || std::min(e->column, f->column) > c1) return false;
        if (std::max(e->row, f->row) < r0 || std::min(e->row, f->row) > r1) return false;
        return ba.intersects(LineSegment2D(e->p, f->p)) == 1;
    });
}

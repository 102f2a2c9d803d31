/*
 * Keeps the nodes in one flat list, active, and answers each search by scanning all of it against
 * the coordinate bounds of a window. There are no cells: windows carry index 0 throughout and get
 * their extent from the box, so growing them does nothing. Removing a node takes it off active,
 * and duplicating one adds the copy there. split halves the box and gives each half those active
 * nodes that its own box contains.
 */
#include "geometry/triangulation/TriangulateNone2D.h"

#include <cmath>

namespace {

TriangulateNode* nodeOf(void* p) { return static_cast<TriangulateNode*>(p); }

void setWindow(TriangulateCandidate& w, const P2D& min, const P2D& max) {
    w.firstColumn = w.lastColumn = w.firstRow = w.lastRow = 0;
    w.xmin = min.x;
    w.xmax = max.x;
    w.ymin = min.y;
    w.ymax = max.y;
}

}  // namespace

TriangulateNone2D::TriangulateNone2D() = default;

TriangulateNone2D::TriangulateNone2D(const GrVertexArray& vertices) : TriangulateStructure2D(vertices) {
    fillActive();
}

TriangulateNone2D::TriangulateNone2D(const GrVertexArray& vertices, const PointerArray& elements)
    : TriangulateStructure2D(vertices, elements) {
    fillActive();
}

TriangulateNone2D::TriangulateNone2D(const Mesh2D& mesh, int type) : TriangulateStructure2D(mesh, type) {
    fillActive();
}

// The nodes are shared with the parent, whose own list stays as it is. Unlike in the matrix
// structure, nothing is written into the nodes, so the halves can be made in any order.
TriangulateNone2D::TriangulateNone2D(const TriangulateNone2D& parent, const BBox2D& half)
    : TriangulateStructure2D(parent, 1) {
    box = intersection(parent.box, half);
    for (int i = 0; i < parent.active.count; ++i)
        if (box.contains(nodeOf(parent.active.items[i])->p)) active.append(parent.active.items[i]);
}

TriangulateNone2D::~TriangulateNone2D() = default;

void TriangulateNone2D::fillActive() {
    // Null entries are filtered out here because scan reads each node's position without a check.
    active.count = 0;
    for (int i = 0; i < nodes.count; ++i)
        if (nodes.items[i]) active.append(nodes.items[i]);
}

int TriangulateNone2D::estimateSize(int axis) const {
    // For 100 nodes, axis 2 gives 100 and any other axis gives 10 + 1 = 11.
    if (axis == 2) return active.count;
    return static_cast<int>(std::sqrt(double(active.count)) + 1.0);
}

int TriangulateNone2D::chooseSplit(short& axis, short& nextAxis, double& splitValue) const {
    // With no columns or rows to count, the number of nodes stands for both. The values offered
    // are the middle of the box, the same line at which wallWindows divides it.
    const P2D middle = AffinComb(box.min, 0.5, box.max);
    return decideSplit(active.count, active.count, 2 * splitThreshold(), axis, nextAxis, splitValue, middle.x,
                       middle.y);
}

// The two nodes do not matter: the window is the whole box, which leaves nothing to add by growing
// it.
void TriangulateNone2D::windowOf(TriangulateCandidate& w, const TriangulateNode*,
                                 const TriangulateNode*) const {
    setWindow(w, box.min, box.max);
}

void TriangulateNone2D::cellWindow(TriangulateCandidate& w, int, int, int, int) const {
    setWindow(w, box.min, box.max);
}

int TriangulateNone2D::wallWindows(TriangulateCandidate& first, TriangulateCandidate& second,
                                   int axis) const {
    if (axis != 0 && axis != 1) return 0;
    // A box from (0, 0) to (8, 4) with axis 0 gives windows over x 0 to 4 and 4 to 8, both with y
    // 0 to 4. They share the middle line.
    const P2D middle = AffinComb(box.min, 0.5, box.max);
    if (axis == 0) {
        setWindow(first, box.min, P2D(middle.x, box.max.y));
        setWindow(second, P2D(middle.x, box.min.y), box.max);
    } else {
        setWindow(first, box.min, P2D(box.max.x, middle.y));
        setWindow(second, P2D(box.min.x, middle.y), box.max);
    }
    return 1;
}

template <class Take>
void TriangulateNone2D::scan(const TriangulateCandidate& w, Take take) {
    const BBox2D bounds(P2D(w.xmin, w.ymin), P2D(w.xmax, w.ymax));
    // The count is read anew on every turn, because take may shorten active while the scan runs.
    int i = 0;
    while (i < active.count) {
        TriangulateNode* n = nodeOf(active.items[i]);
        if (bounds.contains(n->p)) take(n);
        // A node removed as a duplicate leaves its successor at index i.
        if (i < active.count && active.items[i] == n) ++i;
    }
}

void TriangulateNone2D::collectNodes(PtrQueue& queue, const TriangulateCandidate& w,
                                     TriangulateNode* except) {
    scan(w, [&](TriangulateNode* n) { takeNode(queue, n, except); });
}

void TriangulateNone2D::collectCandidates(PtrQueue& queue, const Line2D& line, const TriangulateCandidate& w,
                                          TriangulateNode* a, TriangulateNode* b) {
    scan(w, [&](TriangulateNode* n) { takeCandidate(queue, n, line, a, b); });
}

void TriangulateNone2D::growWindow(PtrQueue&, TriangulateCandidate&, int, int, int, int) {}

void TriangulateNone2D::growCandidates(PtrQueue&, TriangulateCandidate&, const Line2D&, TriangulateNode*,
                                       TriangulateNode*, int, int, int, int) {}

// The node leaves the searches only; it is neither deleted nor taken out of nodes.
void TriangulateNone2D::removeNode(TriangulateNode* n) { active.remove(n); }

TriangulateNode* TriangulateNone2D::duplicateNode(const TriangulateNode* n) {
    if (!n) return nullptr;
    TriangulateNode* copy = new TriangulateNode(*n);
    // The copy has to enter both lists: active makes it visible to the searches, and appendNode
    // records it with the structure's nodes.
    active.append(copy);
    appendNode(copy);
    return copy;
}

void TriangulateNone2D::split(TriangulateStructure2D*& first, TriangulateStructure2D*& second, int axis) {
    first = nullptr;
    second = nullptr;
    TriangulateCandidate low, high;
    // An axis other than 0 or 1 has no wall, so both results stay null. Otherwise the two windows
    // serve directly as the boxes of the halves.
    if (!wallWindows(low, high, axis)) return;
    first = new TriangulateNone2D(*this, BBox2D(P2D(low.xmin, low.ymin), P2D(low.xmax, low.ymax)));
    second = new TriangulateNone2D(*this, BBox2D(P2D(high.xmin, high.ymin), P2D(high.xmax, high.ymax)));
}

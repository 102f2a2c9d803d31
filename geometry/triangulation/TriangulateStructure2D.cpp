#include "geometry/triangulation/TriangulateStructure2D.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "geometry/core/Circ2D.h"
#include "geometry/core/KexError.h"
#include "geometry/core/KexRandom.h"
#include "geometry/core/RobustPredicates.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"

namespace {

TriangulateNode* nodeOf(void* p) { return static_cast<TriangulateNode*>(p); }

// The bounding square of a circle, widened by a little more than the
// rounding error of its construction, so that window growth and the box test
// never cut off a node that the exact circle test would take.
BBox2D squareOf(const Circ2D& c) {
    const double slack = 1e-9 * c.radius + 1e-15 * (std::fabs(c.centre.x) + std::fabs(c.centre.y));
    const V2D r(c.radius + slack, c.radius + slack);
    return BBox2D(c.centre - r, c.centre + r);
}

// The search square around the circle through a, b and c (c off their
// line, so the circle exists).
BBox2D squareThrough(const TriangulateNode* a, const TriangulateNode* b, const TriangulateNode* c) {
    Circ2D circle;
    kex::circumcircle(a->p, b->p, c->p, circle.centre, circle.radius);
    return squareOf(circle);
}

// The normalised line from p to q (as Line2D::set), also for points closer
// together than the kit's 1e-6; the null line only for one position.
Line2D lineThrough(const P2D& p, const P2D& q) {
    Line2D line;
    const double a = q.y - p.y, b = p.x - q.x;
    const double n = std::sqrt(a * a + b * b);
    if (n > 0.0) {
        line.a = a / n;
        line.b = b / n;
        line.c = -(line.a * q.x) - line.b * q.y;
    }
    return line;
}

double deficit(const TriangulateNode* x) {
    if (!x || x->angle > 180.0) return 0.0;
    return 180.0 - x->angle;
}

const char* const cocircularWhere = "TriangulateMatrix2D::getThird()";
const char* const cocircularText = "Cocircular vertices detected";

}  // namespace

// ---------------------------------------------------------------- construction

TriangulateStructure2D::TriangulateStructure2D() = default;

TriangulateStructure2D::TriangulateStructure2D(const GrVertexArray& vertices) { loadVertices(vertices); }

TriangulateStructure2D::TriangulateStructure2D(const GrVertexArray& vertices, const PointerArray& elements) {
    loadVertices(vertices);
    addConstraints(elements);
}

TriangulateStructure2D::TriangulateStructure2D(const Mesh2D& mesh, int type) {
    const GrVertexArray* va = mesh.getVertexArray();
    const int n = va ? va->getNumVertices() : 0;
    if (n > 0) nodes.growStep = n;
    for (int i = 0; i < n; ++i) {
        nodes.append(nullptr);
        box.add(va->getP2D(i));
    }
    const int loops = mesh.borderElementCount();
    if (type == 2) {
        for (int j = 0; j < loops; ++j) {
            const MeshEl* border = mesh.borderElement(j);
            if (!border) continue;
            for (int i = 0; i < border->vertexCount(); ++i) {
                const int v = border->getVertex(i);
                if (v >= 0 && v < n && !nodes.items[v])
                    nodes.items[v] = new TriangulateNode(v, va->getP2D(v));
            }
        }
        for (int j = 0; j < loops; ++j) {
            const MeshEl* el = mesh.element(j);
            if (!el) continue;
            const int count = el->vertexCount();
            for (int i = 0; i < count; ++i) {
                const int v = el->getVertex(i), w = el->getVertex((i + 1) % count);
                TriangulateNode* nv = nodeAt(v);
                TriangulateNode* nw = nodeAt(w);
                if (nv && nw) {
                    nv->right = nw;
                    nw->left = nv;
                }
                constraints.append(new TriangulateEdge(v, w));
            }
            for (int i = 0; i < count; ++i) updateAngle(nodeAt(el->getVertex(i)));
        }
        mode = loops == 1 ? 1 : 2;
        return;
    }
    for (int i = 0; i < n; ++i) nodes.items[i] = new TriangulateNode(i, va->getP2D(i));
    if (type == 1) {
        for (int j = 0; j < loops; ++j) {
            const MeshEl* el = mesh.element(j);
            if (!el) continue;
            const int count = el->vertexCount();
            for (int i = 0; i < count; ++i)
                constraints.append(new TriangulateEdge(el->getVertex(i), el->getVertex((i + 1) % count)));
        }
    }
}

TriangulateStructure2D::TriangulateStructure2D(const TriangulateStructure2D& parent, int)
    : mode(parent.mode),
      earRule(parent.earRule),
      ownsNodes(0),
      sharedNodeCount(parent.nodes.count),
      sharedConstraintCount(parent.constraints.count) {
    // The parent's slots are read in place (a copy per sub-structure would
    // make the recursive division quadratic); capacity 0 keeps the array
    // from ever writing into them.
    nodes.items = parent.nodes.items;
    nodes.count = parent.nodes.count;
    nodes.growStep = parent.nodes.growStep;
    borrowedNodes = true;
    constraints.items = parent.constraints.items;
    constraints.count = parent.constraints.count;
    constraints.growStep = parent.constraints.growStep;
    borrowedConstraints = true;
}

TriangulateStructure2D::~TriangulateStructure2D() {
    const int firstNode = ownsNodes ? 0 : sharedNodeCount;
    const int firstEdge = ownsNodes ? 0 : sharedConstraintCount;
    const TriangulateNode* blockEnd = nodeBlock.get() + nodeBlockSize;
    for (int i = firstNode; i < nodes.count; ++i) {
        TriangulateNode* n = nodeOf(nodes.items[i]);
        if (!(n >= nodeBlock.get() && n < blockEnd)) delete n;
    }
    for (int i = firstEdge; i < constraints.count; ++i)
        delete static_cast<TriangulateEdge*>(constraints.items[i]);
    if (borrowedNodes) {
        nodes.items = nullptr;
        nodes.count = 0;
    }
    if (borrowedConstraints) {
        constraints.items = nullptr;
        constraints.count = 0;
    }
}

void TriangulateStructure2D::ownArray(PointerArray& array, bool& borrowed) {
    if (!borrowed) return;
    const int step = array.growStep;
    const PointerArray own(array);
    array.items = nullptr;
    array.count = 0;
    array = own;
    array.growStep = step;
    borrowed = false;
}

void TriangulateStructure2D::appendNode(TriangulateNode* n) {
    ownArray(nodes, borrowedNodes);
    nodes.append(n);
}

void TriangulateStructure2D::appendConstraint(TriangulateEdge* e) {
    ownArray(constraints, borrowedConstraints);
    constraints.append(e);
}

void TriangulateStructure2D::loadVertices(const GrVertexArray& vertices) {
    const int n = vertices.getNumVertices();
    if (n <= 0) return;
    nodes.growStep = n;
    std::vector<P2D> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        points[static_cast<std::size_t>(i)] = vertices.getP2D(i);
        box.add(points[static_cast<std::size_t>(i)]);
        nodes.append(nullptr);
    }
    // The nodes lie in one block, cell by cell of a coarse grid (column by
    // column), so that nodes near each other lie near each other in memory:
    // the searches walk them by neighbourhood, not by index. (Made one by
    // one, they would take whatever slots earlier work freed, in any order.)
    const int side = std::max(1, static_cast<int>(std::sqrt(n / 5.0) + 0.5));
    const double w = box.width(), h = box.height();
    auto cellOf = [&](const P2D& p) {
        const double fx = w > 0.0 ? (p.x - box.min.x) / w * side : 0.0;
        const double fy = h > 0.0 ? (p.y - box.min.y) / h * side : 0.0;
        const int c = std::clamp(static_cast<int>(fx), 0, side - 1);
        const int r = std::clamp(static_cast<int>(fy), 0, side - 1);
        return c * side + r;
    };
    std::vector<int> start(static_cast<std::size_t>(side) * side + 1, 0);
    std::vector<int> cellIndex(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        cellIndex[static_cast<std::size_t>(i)] = cellOf(points[static_cast<std::size_t>(i)]);
        ++start[static_cast<std::size_t>(cellIndex[static_cast<std::size_t>(i)]) + 1];
    }
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(start[static_cast<std::size_t>(cellIndex[static_cast<std::size_t>(i)])]++)] = i;
    nodeBlock.reset(new TriangulateNode[static_cast<std::size_t>(n)]);
    nodeBlockSize = n;
    for (int k = 0; k < n; ++k) {
        const int i = order[static_cast<std::size_t>(k)];
        TriangulateNode& node = nodeBlock[static_cast<std::size_t>(k)];
        node.index = i;
        node.p = points[static_cast<std::size_t>(i)];
        nodes.items[i] = &node;
    }
}

void TriangulateStructure2D::addConstraints(const PointerArray& elements) {
    // Room for all of them at once: the list grows by its step, and a step
    // of a few dozen would copy it again and again for long loops.
    long edges = 0;
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* el = static_cast<const MeshEl*>(elements.items[i]);
        const int n = el ? el->vertexCount() : 0;
        edges += n < 2 ? 0 : (n == 2 ? 1 : n);
    }
    if (edges > constraints.growStep && edges < (1L << 30)) constraints.growStep = static_cast<int>(edges);
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* el = static_cast<const MeshEl*>(elements.items[i]);
        if (!el) continue;
        const int n = el->vertexCount();
        if (n < 2) continue;
        if (n == 2) {
            appendConstraint(new TriangulateEdge(el->getVertex(0), el->getVertex(1)));
            continue;
        }
        for (int k = 0; k < n; ++k)
            appendConstraint(new TriangulateEdge(el->getVertex(k), el->getVertex((k + 1) % n)));
    }
}

// ---------------------------------------------------------------- node examination

bool TriangulateStructure2D::takeNode(PtrQueue& queue, TriangulateNode* n, const TriangulateNode* except) {
    if (n == except) return false;
    if (mode == 0 && except && kex::samePosition(n->p, except->p)) {
        removeNode(n);
        return false;
    }
    n->mark = 0;
    queue.append(n);
    return true;
}

bool TriangulateStructure2D::takeCandidate(PtrQueue& queue, TriangulateNode* n, const Line2D& line,
                                           const TriangulateNode* a, const TriangulateNode* b) {
    // Nodes clearly on the left go first (about half of those looked at);
    // a node at the position of a or b is on the line, never among them.
    if (line.side(n->p) == -1) return false;
    if (n == a || n == b) return false;
    // A vertex at the position of an edge end is a duplicate: it drops out.
    if (mode == 0 && (kex::samePosition(n->p, a->p) | kex::samePosition(n->p, b->p))) {
        removeNode(n);
        return false;
    }
    // Strictly right of a->b, decided exactly; the line's 1e-6 test only
    // turned away the nodes clearly on the left.
    if (kex::orient2d(a->p, b->p, n->p) >= 0) return false;
    n->mark = 0;
    queue.append(n);
    return true;
}

int TriangulateStructure2D::decideSplit(int c, int r, int threshold, short& axis, short& nextAxis,
                                        double& splitValue, double columnValue, double rowValue) {
    if (c < threshold && r < threshold) return 0;
    if (c >= threshold && (axis == 0 || r < threshold)) {
        axis = 0;
        nextAxis = 1;
        splitValue = columnValue;
        return 1;
    }
    if (c < threshold || axis == 1) {
        axis = 1;
        nextAxis = 0;
        splitValue = rowValue;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- constraints and visibility

bool TriangulateStructure2D::constraintTest(const TriangulateNode* a, const TriangulateNode* b,
                                            int& onConstraint, bool indexFilter) {
    onConstraint = 0;
    if (!a || !b || constraints.count == 0) return false;
    bool crossing = false;
    const BBox2D abBox(a->p, b->p);
    const int c0 = std::min(a->column, b->column), c1 = std::max(a->column, b->column);
    const int r0 = std::min(a->row, b->row), r1 = std::max(a->row, b->row);
    for (int i = 0; i < constraints.count; ++i) {
        const TriangulateEdge* e = static_cast<const TriangulateEdge*>(constraints.items[i]);
        const TriangulateNode* u = nodeAt(e->a);
        const TriangulateNode* v = nodeAt(e->b);
        if (!u || !v) continue;
        if (indexFilter) {
            if (std::max(u->column, v->column) < c0 || std::min(u->column, v->column) > c1) continue;
            if (std::max(u->row, v->row) < r0 || std::min(u->row, v->row) > r1) continue;
        } else if (BBox2D(u->p, v->p).isDisjoint(abBox)) {
            continue;
        }
        const int code = constraintMeeting(u->p, v->p, a->p, b->p);
        if (code == 3)
            onConstraint = 1;
        else if (code == 1)
            crossing = true;
    }
    if (onConstraint == 1 && crossing) {
        KexError(4, "TriangulateMatrix2D::checkConstrained", "Intersection detected");
        return false;
    }
    return crossing && onConstraint == 0;
}

bool TriangulateStructure2D::checkConstrained(const TriangulateNode* a, const TriangulateNode* b,
                                              int& onConstraint) {
    return constraintTest(a, b, onConstraint, false);
}

bool TriangulateStructure2D::isVisible(const TriangulateNode* a, const TriangulateNode* b) {
    if (!a || !b) return false;
    const LineSegment2D ba(b->p, a->p);
    return !anyLoopEdge(a, b, [&](const TriangulateNode* e, const TriangulateNode* f) {
        const int code = ba.intersects(LineSegment2D(e->p, f->p));
        return code == 1 || code == 2;
    });
}

// ---------------------------------------------------------------- direction tests

int TriangulateStructure2D::growableDirections(const TriangulateCandidate& w, int& left, int& right,
                                               int& down, int& up) const {
    right = w.lastColumn < columnEnd() - 1;
    left = minColumn() < w.firstColumn;
    up = w.lastRow < rowEnd() - 1;
    down = minRow() < w.firstRow;
    return 4 - (left + right + down + up);
}

int TriangulateStructure2D::lineDirections(const Line2D& line, const TriangulateCandidate& w, int& left,
                                           int& right, int& down, int& up) const {
    growableDirections(w, left, right, down, up);
    if (!line.isNull()) {
        auto behind = [&](double x, double y) { return line.side(P2D(x, y)) == -1; };
        if (left && behind(w.xmin, w.ymin) && behind(w.xmin, w.ymax)) left = 0;
        if (right && behind(w.xmax, w.ymin) && behind(w.xmax, w.ymax)) right = 0;
        if (down && behind(w.xmin, w.ymin) && behind(w.xmax, w.ymin)) down = 0;
        if (up && behind(w.xmin, w.ymax) && behind(w.xmax, w.ymax)) up = 0;
    }
    return 4 - (left + right + down + up);
}

int TriangulateStructure2D::circleDirections(const P2D& min, const P2D& max, const TriangulateCandidate& w,
                                             int& left, int& right, int& down, int& up) const {
    growableDirections(w, left, right, down, up);
    const P2D c = AffinComb(min, 0.5, max);
    const double radius = (max.x - min.x) / 2.0;
    const double r2 = radius * radius;
    // Generous for a corner near the circle: a side left open only costs
    // a few more nodes to test.
    const double slack = 1e-6 + 1e-9 * r2 + 1e-15 * (c.x * c.x + c.y * c.y);
    auto inCircle = [&](double x, double y) {
        const double dx = x - c.x, dy = y - c.y;
        return dx * dx + dy * dy - r2 < slack;
    };
    const bool betweenY = c.y > w.ymin && c.y < w.ymax;
    const bool betweenX = c.x > w.xmin && c.x < w.xmax;
    if (right) right = max.x > w.xmax && (betweenY || inCircle(w.xmax, w.ymin) || inCircle(w.xmax, w.ymax));
    if (left) left = min.x < w.xmin && (betweenY || inCircle(w.xmin, w.ymin) || inCircle(w.xmin, w.ymax));
    if (up) up = max.y > w.ymax && (betweenX || inCircle(w.xmin, w.ymax) || inCircle(w.xmax, w.ymax));
    if (down) down = min.y < w.ymin && (betweenX || inCircle(w.xmin, w.ymin) || inCircle(w.xmax, w.ymin));
    return 4 - (left + right + down + up);
}

// ---------------------------------------------------------------- candidate filters

void TriangulateStructure2D::filterCandidates(PtrQueue& queue, TriangulateNode* a, TriangulateNode* b) {
    if (mode == 1 || mode == 2) {
        if (mode == 1) filterSameLoop(queue, a);
        filterVisible(queue, a, b);
    } else if (mode == 0 && constraints.count > 0) {
        filterConstrained(queue, a, b);
    }
}

bool TriangulateStructure2D::candidateUsable(TriangulateNode* n, TriangulateNode* a, TriangulateNode* b) {
    if (mode != 0 || constraints.count == 0) return true;
    int on = 0;
    return !checkConstrained(a, n, on) && !checkConstrained(b, n, on);
}

void TriangulateStructure2D::filterSameLoop(PtrQueue& queue, const TriangulateNode* a) {
    for (int k = queue.count; k > 0; --k) {
        TriangulateNode* n = nodeOf(queue.takeFirst());
        if (inSameLoop(n, a)) queue.append(n);
    }
}

void TriangulateStructure2D::filterVisible(PtrQueue& queue, TriangulateNode* a, TriangulateNode* b) {
    for (int k = queue.count; k > 0; --k) {
        TriangulateNode* n = nodeOf(queue.takeFirst());
        if (!isVisible(n, a) || !isVisible(n, b)) continue;
        if (n->left && n->right) {
            // a must lie within the inner angle at n.
            const Line2D l1(n->right->p, n->p);
            const Line2D l2(n->p, n->left->p);
            const bool reflex = l2.side(n->right->p) == -1;
            const bool in1 = l1.side(a->p) != -1;
            const bool in2 = l2.side(a->p) != -1;
            if (reflex ? !(in1 || in2) : !(in1 && in2)) continue;
        }
        queue.append(n);
    }
}

void TriangulateStructure2D::filterConstrained(PtrQueue& queue, TriangulateNode* a, TriangulateNode* b) {
    // Only the front is filtered: the third-point search takes the first
    // usable candidate and then tests the others against the circle first,
    // and only a node inside it needs the constraint test (candidateUsable),
    // which is the costly one. The queue order, and so the answer, is that
    // of filtering every candidate.
    while (queue.count > 0 && !candidateUsable(nodeOf(queue.first()), a, b)) queue.takeFirst();
}

// ---------------------------------------------------------------- searches

bool TriangulateStructure2D::thirdInCircleOrder(TriangulateNode* a, TriangulateNode* b,
                                                TriangulateNode*& third) {
    third = nullptr;
    std::vector<CircleCandidate>& candidates = circleCandidates;
    candidates.clear();
    // For p right of a->b: the centre of the circle through a, b and p is
    // m + order * (dy, -dx), m the midpoint of a-b; the circles through a
    // and b are nested on the right side in this order.
    const double dx = b->p.x - a->p.x, dy = b->p.y - a->p.y;
    const double mx = a->p.x + dx / 2.0, my = a->p.y + dy / 2.0;
    const double halfSquared = (dx * dx + dy * dy) / 4.0;
    bool finite = true;
    PtrQueue queue;
    auto drain = [&]() {
        while (queue.count > 0) {
            TriangulateNode* n = nodeOf(queue.takeFirst());
            const double qx = n->p.x - mx, qy = n->p.y - my;
            const double order = (qx * qx + qy * qy - halfSquared) / (2.0 * (qx * dy - qy * dx));
            finite = finite && std::isfinite(order);
            candidates.push_back(CircleCandidate{order, n, -1});
        }
    };
    // The untested candidate of the least order below `limit`, or -1.
    auto nextUntested = [&](double limit) {
        int best = -1;
        double least = limit;
        for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
            const CircleCandidate& x = candidates[static_cast<std::size_t>(i)];
            if (x.usable < 0 && x.order < least) {
                best = i;
                least = x.order;
            }
        }
        return best;
    };
    auto ask = [&](int k) {
        CircleCandidate& x = candidates[static_cast<std::size_t>(k)];
        x.usable = candidateUsable(x.n, a, b) ? 1 : 0;
        return x.usable == 1;
    };

    TriangulateCandidate w;
    windowOf(w, a, b);
    const Line2D line = lineThrough(a->p, b->p);
    collectCandidates(queue, line, w, a, b);
    drain();
    int left, right, down, up;
    // The usable candidate of the least order among those collected, the
    // window growing as the scan's does until there is one.
    int c = -1;
    for (;;) {
        if (!finite) return false;
        for (int k = nextUntested(HUGE_VAL); k >= 0 && c < 0; k = nextUntested(HUGE_VAL))
            if (ask(k)) c = k;
        if (c >= 0) break;
        const int closed = lineDirections(line, w, left, right, down, up);
        if (closed == 4) return true;  // no usable candidate at all
        growCandidates(queue, w, line, a, b, left, right, down, up);
        drain();
    }
    BBox2D square = squareThrough(a, b, candidates[static_cast<std::size_t>(c)].n);
    for (;;) {
        for (int k = nextUntested(candidates[static_cast<std::size_t>(c)].order); k >= 0;
             k = nextUntested(candidates[static_cast<std::size_t>(c)].order)) {
            if (!ask(k)) continue;
            c = k;
            square = squareThrough(a, b, candidates[static_cast<std::size_t>(c)].n);
        }
        const int closed = circleDirections(square.min, square.max, w, left, right, down, up);
        if (closed == 4) break;
        growCandidates(queue, w, line, a, b, left, right, down, up);
        drain();
        if (!finite) return false;
    }
    // Decided exactly: no other candidate inside or on the circle unless it
    // failed the constraint tests, and none within a hair of it in the
    // order (there the scan's order and its rounding could choose another).
    const CircleCandidate& best = candidates[static_cast<std::size_t>(c)];
    for (const CircleCandidate& x : candidates) {
        if (x.n == best.n) continue;
        if (std::fabs(x.order - best.order) <= 1e-9 * (1.0 + std::fabs(best.order))) return false;
        if (x.usable != 0 && kex::incircle(a->p, b->p, best.n->p, x.n->p) <= 0) return false;
    }
    best.n->mark = 1;
    third = best.n;
    return true;
}

TriangulateNode* TriangulateStructure2D::getThird(TriangulateNode* a, TriangulateNode* b, int& flag1,
                                                  int& flag2) {
    if (!a || !b) return nullptr;
    if (mode == 0 && constraints.count > 0) {
        TriangulateNode* third = nullptr;
        if (thirdInCircleOrder(a, b, third)) {
            flag1 = 0;
            flag2 = 0;
            return third;
        }
    }
    PtrQueue queue;
    TriangulateCandidate w;
    windowOf(w, a, b);
    const Line2D line = lineThrough(a->p, b->p);
    collectCandidates(queue, line, w, a, b);
    filterCandidates(queue, a, b);

    int left, right, down, up;
    while (queue.count == 0) {
        const int closed = lineDirections(line, w, left, right, down, up);
        growCandidates(queue, w, line, a, b, left, right, down, up);
        filterCandidates(queue, a, b);
        if (closed == 4 && queue.count == 0) return nullptr;
    }

    TriangulateNode* c = nodeOf(queue.takeFirst());
    c->mark = 1;
    BBox2D square = squareThrough(a, b, c);

    // Every queued node inside or on the current circle replaces c, unless it
    // has already served as a candidate. (a, b, c) turns clockwise (c lies
    // right of a->b), so a positive in-circle sign is outside.
    auto scan = [&]() {
        while (queue.count > 0) {
            TriangulateNode* n = nodeOf(queue.takeFirst());
            if (n == c || !square.contains(n->p) || kex::incircle(a->p, b->p, c->p, n->p) > 0) continue;
            if (!candidateUsable(n, a, b)) continue;
            if (n->mark == 1) {
                KexError(4, cocircularWhere, cocircularText);
                continue;
            }
            c = n;
            c->mark = 1;
            square = squareThrough(a, b, c);
        }
    };
    scan();
    for (;;) {
        const int closed = circleDirections(square.min, square.max, w, left, right, down, up);
        growCandidates(queue, w, line, a, b, left, right, down, up);
        // With constraints (mode 0) the scan tests every node inside the
        // circle itself and passes over the others: filtering the front of
        // the queue here would only test nodes the scan never takes.
        if (mode != 0) filterCandidates(queue, a, b);
        scan();
        if (closed == 4) break;
    }
    flag1 = 0;
    flag2 = 0;
    return c;
}

void TriangulateStructure2D::getFirstSecond(TriangulateNode*& first, TriangulateNode*& second, short axis) {
    first = nullptr;
    second = nullptr;
    TriangulateCandidate w1, w2;
    if (!wallWindows(w1, w2, axis)) return;

    // Closes the flag of the side facing the dividing line (the right or
    // upper side of the low window, the left or lower side of the high one).
    auto closeLineSide = [axis](bool low, int& left, int& right, int& down, int& up) {
        if (axis == 0)
            (low ? right : left) = 0;
        else
            (low ? up : down) = 0;
    };
    // With the line's side closed: the number of closed sides among the
    // other three (the line's side counts as open).
    auto closedOthers = [](int left, int right, int down, int up) { return 3 - (left + right + down + up); };

    PtrQueue queue;
    auto gather = [&](TriangulateCandidate& w, bool low, PointerArray& list) {
        collectNodes(queue, w, nullptr);
        int left, right, down, up;
        while (queue.count == 0) {
            growableDirections(w, left, right, down, up);
            closeLineSide(low, left, right, down, up);
            const int closed = closedOthers(left, right, down, up);
            growWindow(queue, w, left, right, down, up);
            if (closed >= 3 && queue.count == 0) return false;
        }
        while (queue.count > 0) list.append(queue.takeFirst());
        return true;
    };

    PointerArray lowNodes, highNodes;
    if (!gather(w1, true, lowNodes)) return;
    if (!gather(w2, false, highNodes)) return;
    // Windows that share the nodes on the dividing line (the unaccelerated
    // variant) must not give one node to both sides.
    {
        std::unordered_set<void*> low(lowNodes.items, lowNodes.items + lowNodes.count);
        int k = 0;
        for (int i = 0; i < highNodes.count; ++i)
            if (!low.count(highNodes.items[i])) highNodes.items[k++] = highNodes.items[i];
        highNodes.count = k;
        if (k == 0) return;
    }
    first = nodeOf(lowNodes.items[0]);
    first->mark = 1;
    second = nodeOf(highNodes.items[0]);
    second->mark = 1;

    Circ2D circle;
    BBox2D square;
    auto setCircle = [&]() {
        circle.set(AffinComb(first->p, 0.5, second->p), distance(first->p, second->p) / 2.0);
        square = squareOf(circle);
    };
    // Where a node lies to the circle with diameter first-second, decided
    // exactly: 1 inside, 2 on it, 0 outside (the answers of Circ2D).
    auto diametral = [&](const TriangulateNode* n) {
        const int s = kex::dotSign(first->p, second->p, n->p);
        return s < 0 ? 1 : (s == 0 ? 2 : 0);
    };
    // Replaces `end` by the first node of the list inside the circle, or on
    // it when it has not served yet; true when it did. A node that served
    // before may lie strictly inside again once the other end has moved, and
    // must then be taken: each such step shortens the pair, while the marks
    // stop ties on one circle from going round.
    auto improve = [&](PointerArray& list, TriangulateNode*& end) {
        for (int i = 0; i < list.count; ++i) {
            TriangulateNode* n = nodeOf(list.items[i]);
            const int inCircle = n == end ? 0 : diametral(n);
            if (inCircle == 0) continue;
            if (n->mark == 1 && inCircle == 2) {
                KexError(4, cocircularWhere, cocircularText);
                continue;
            }
            end = n;
            n->mark = 1;
            return true;
        }
        return false;
    };
    // One growth step of a window towards the circle; new nodes go to the
    // list and, while `test`, may replace `end`. Answers the closed sides.
    auto growTowards = [&](TriangulateCandidate& w, bool low, PointerArray& list, TriangulateNode*& end,
                           bool test, bool& changed, const char* where) {
        int left, right, down, up;
        circleDirections(square.min, square.max, w, left, right, down, up);
        closeLineSide(low, left, right, down, up);
        const int closed = closedOthers(left, right, down, up);
        growWindow(queue, w, left, right, down, up);
        while (queue.count > 0) {
            TriangulateNode* n = nodeOf(queue.takeFirst());
            list.append(n);
            if (!test || changed || n == end) continue;
            const int inCircle = diametral(n);
            if (inCircle == 0) continue;
            if (n->mark == 1 && inCircle == 2) {
                KexError(4, where, cocircularText);
                continue;
            }
            end = n;
            n->mark = 1;
            changed = true;
        }
        return closed;
    };

    for (;;) {
        do setCircle();
        while (improve(lowNodes, first) || improve(highNodes, second));

        bool changed1 = false, changed2 = false;
        int closed1, closed2;
        do
            closed1 = growTowards(w1, true, lowNodes, first, true, changed1,
                                  "TriangulateStructure2D::getFirstSecond()");
        while (!changed1 && closed1 < 3);
        if (changed1) {
            // The high window still grows once towards the old circle.
            closed2 = growTowards(w2, false, highNodes, second, false, changed2, cocircularWhere);
        } else {
            do closed2 = growTowards(w2, false, highNodes, second, true, changed2, cocircularWhere);
            while (!changed2 && closed2 < 3);
        }
        if (!changed1 && !changed2 && closed1 >= 3 && closed2 >= 3) break;
    }
}

TriangulateNode* TriangulateStructure2D::nearestSearch(TriangulateCandidate& w, const P2D& q,
                                                       TriangulateNode* except, int* onConstraint) {
    PtrQueue queue;
    collectNodes(queue, w, except);
    double best = 1e15;
    TriangulateNode* result = nullptr;
    int resultOn = -1;
    bool closedLeft = false, closedRight = false, closedDown = false, closedUp = false;
    for (;;) {
        while (queue.count > 0) {
            TriangulateNode* n = nodeOf(queue.takeFirst());
            if (n == except) continue;
            const double d = distance(n->p, q);
            if (!(d < best && d > 0.0)) continue;
            if (onConstraint) {
                int on = 0;
                if (checkConstrained(except, n, on)) continue;
                resultOn = on;
            }
            best = d;
            result = n;
        }
        int left, right, down, up;
        growableDirections(w, left, right, down, up);
        closedLeft = closedLeft || !left;
        closedRight = closedRight || !right;
        closedDown = closedDown || !down;
        closedUp = closedUp || !up;
        const double dl = closedLeft ? HUGE_VAL : q.x - w.xmin;
        const double dr = closedRight ? HUGE_VAL : w.xmax - q.x;
        const double dd = closedDown ? HUGE_VAL : q.y - w.ymin;
        const double du = closedUp ? HUGE_VAL : w.ymax - q.y;
        const double nearestSide = std::min(std::min(dl, dr), std::min(dd, du));
        if (!(best > nearestSide)) break;
        growWindow(queue, w, !closedLeft, !closedRight, !closedDown, !closedUp);
    }
    if (onConstraint) *onConstraint = result ? resultOn : -1;
    return result;
}

TriangulateNode* TriangulateStructure2D::nearestToCell(int column, int row) {
    if (column < minColumn() || column >= columnEnd() || row < minRow() || row >= rowEnd()) return nullptr;
    TriangulateCandidate w;
    cellWindow(w, column, column, row, row);
    const P2D q((w.xmin + w.xmax) / 2.0, (w.ymin + w.ymax) / 2.0);
    return nearestSearch(w, q, nullptr, nullptr);
}

TriangulateNode* TriangulateStructure2D::nearestNode(TriangulateNode* node, int& onConstraint) {
    onConstraint = -1;
    if (!node || columnEnd() <= minColumn() || rowEnd() <= minRow()) return nullptr;
    const int column = std::clamp(node->column, minColumn(), columnEnd() - 1);
    const int row = std::clamp(node->row, minRow(), rowEnd() - 1);
    TriangulateCandidate w;
    cellWindow(w, column, column, row, row);
    return nearestSearch(w, node->p, node, &onConstraint);
}

// ---------------------------------------------------------------- polygon mode

bool TriangulateStructure2D::inSameLoop(const TriangulateNode* n, const TriangulateNode* a) const {
    if (!n || !a) return false;
    if (n == a) return true;
    const TriangulateNode* e = a->left;
    for (int steps = 0; e && e != a && steps <= nodes.count; ++steps, e = e->left)
        if (e == n) return true;
    return false;
}

int TriangulateStructure2D::loopLength(const TriangulateNode* start) const {
    int length = 1;
    for (const TriangulateNode* e = start->left; e && e != start && length <= nodes.count; e = e->left)
        ++length;
    return length;
}

int TriangulateStructure2D::loopOrientation(const TriangulateNode* node) const {
    if (!node) return 2;
    double s = 0.0;
    const TriangulateNode* p = node;
    for (int steps = 0; p && p->left && steps <= nodes.count; ++steps) {
        const TriangulateNode* q = p->left;
        s += p->p.x * q->p.y - q->p.x * p->p.y;
        p = q;
        if (p == node) break;
    }
    return s > 0.0 ? 1 : 2;
}

void TriangulateStructure2D::flipAngles(TriangulateNode* node) {
    TriangulateNode* e = node;
    for (int steps = 0; e && steps <= nodes.count; ++steps) {
        e->angle = 360.0 - e->angle;
        e = e->left;
        if (e == node) break;
    }
}

void TriangulateStructure2D::updateAngle(TriangulateNode* node) {
    if (!node || !node->left || !node->right) return;
    const Tr2D t(node->right->p, node->p, node->left->p);
    node->angle = t.angle(1);
    if (Line2D(node->p, node->left->p).side(node->right->p) == -1) node->angle = 360.0 - node->angle;
}

TriangulateNode* TriangulateStructure2D::chooseEar(TriangulateNode* start) const {
    if (!start) return nullptr;
    if (earRule == 6) {
        const int length = loopLength(start);
        const int k = static_cast<int>(kex::rand() * length / 32767.0);
        TriangulateNode* n = start;
        for (int i = 0; i < k && n->left; ++i) n = n->left;
        return n;
    }
    if (earRule < 1 || earRule > 5) return start;

    auto score = [this](const TriangulateNode* n, const TriangulateNode* m) {
        switch (earRule) {
            case 1:
                return n->angle + m->angle;
            case 2:
                return deficit(n) + deficit(m);
            case 3:
                return 3.0 * (deficit(n) + deficit(m)) + deficit(n->right) + deficit(m->left);
            case 4:
                return std::max(deficit(n), deficit(m));
            default:
                return std::max(2.0 * deficit(n) + deficit(n->right), 2.0 * deficit(m) + deficit(m->left));
        }
    };
    TriangulateNode* best = start;
    double bestScore = 0.0;
    bool scored = false;
    TriangulateNode* n = start;
    for (int steps = 0; n && n->left && steps <= nodes.count; ++steps) {
        TriangulateNode* m = n->left;
        if (m == start) break;
        const double s = score(n, m);
        // The earlier pair wins a tie.
        if (!scored || (earRule == 1 ? s > bestScore : s < bestScore)) {
            best = n;
            bestScore = s;
            scored = true;
        }
        n = m;
    }
    return best;
}

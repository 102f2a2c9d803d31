#include "geometry/triangulation/SweepLine.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/core/Heap.h"
#include "geometry/core/RobustPredicates.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/PolygonalMesh.h"

namespace {

bool isSentinel(const SweepArc* a) { return a->state == 2 || a->state == 3; }

// The kit's side answers (-1 left of p->q, +1 right, 0 on the line), decided
// exactly.
int exactSide(const P2D& p, const P2D& q, const P2D& r) { return -kex::orient2d(p, q, r); }

}  // namespace

// ---------------------------------------------------------------- arcs

double SweepArc::circleEvent(int& converging) const {
    converging = 0;
    if (!left || !right || left->state == 2 || right->state == 3) return 0.0;
    if (exactSide(site, right->site, left->site) != -1) return 0.0;
    converging = 1;
    P2D centre;
    double radius = 0.0;
    kex::circumcircle(left->site, site, right->site, centre, radius);
    return centre.y + radius;
}

void SweepArc::giveLink(EdgeRef* l) {
    if (twin) {
        // A twin still pointing at an older link would lose it; the pair
        // holds one pending link at a time.
        delete twin->link;
        twin->link = l;
        twin->twin = nullptr;
        twin = nullptr;
    } else {
        link = l;
    }
}

int arcOrder(const void* a, const void* b) {
    const SweepArc* x = static_cast<const SweepArc*>(a);
    const SweepArc* y = static_cast<const SweepArc*>(b);
    if (x->site.x < y->site.x) return -1;
    if (x->site.x > y->site.x) return 1;
    const auto px = reinterpret_cast<std::uintptr_t>(a), py = reinterpret_cast<std::uintptr_t>(b);
    return px < py ? -1 : (px > py ? 1 : 0);
}

// ---------------------------------------------------------------- event heap

SweepEventHeap::SweepEventHeap(int growStep) { items.growStep = growStep > 0 ? growStep : 20; }

int SweepEventHeap::moveUp(int i) {
    SweepArc* arc = at(i);
    // An arc equal to its parent ends above it.
    while (i > 0) {
        const int parent = (i - 1) / 2;
        if (at(parent)->key < arc->key) break;
        place(i, at(parent));
        i = parent;
    }
    place(i, arc);
    return i;
}

int SweepEventHeap::moveDown(int i) {
    SweepArc* arc = at(i);
    const int n = items.count;
    for (;;) {
        int child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && at(child)->key > at(child + 1)->key) ++child;
        if (at(child)->key >= arc->key) break;
        place(i, at(child));
        i = child;
    }
    place(i, arc);
    return i;
}

void SweepEventHeap::push(SweepArc* arc) {
    if (!arc || !items.append(arc)) return;
    arc->heapIndex = items.count - 1;
    moveUp(items.count - 1);
}

SweepArc* SweepEventHeap::pop() {
    if (items.count == 0) return nullptr;
    SweepArc* first = at(0);
    SweepArc* last = at(items.count - 1);
    --items.count;
    if (items.count > 0) {
        place(0, last);
        moveDown(0);
    }
    first->heapIndex = -1;
    return first;
}

void SweepEventHeap::remove(SweepArc* arc) {
    if (!arc || arc->heapIndex < 0 || arc->heapIndex >= items.count || at(arc->heapIndex) != arc) return;
    const int i = arc->heapIndex;
    SweepArc* last = at(items.count - 1);
    --items.count;
    arc->heapIndex = -1;
    if (i == items.count) return;
    place(i, last);
    if (moveUp(i) == i) moveDown(i);
}

void SweepEventHeap::update(SweepArc* arc, double key, int converging) {
    if (!arc) return;
    if (!converging) {
        remove(arc);
        return;
    }
    if (arc->heapIndex < 0) {
        arc->key = key;
        push(arc);
        return;
    }
    const double old = arc->key;
    arc->key = key;
    if (key < old)
        moveUp(arc->heapIndex);
    else if (key > old)
        moveDown(arc->heapIndex);
}

// ---------------------------------------------------------------- beach line

SweepLine::SweepLine()
    : leftEnd(new SweepArc(P2D(-HUGE_VAL, -HUGE_VAL), -1)),
      rightEnd(new SweepArc(P2D(HUGE_VAL, -HUGE_VAL), -1)),
      minX(HUGE_VAL),
      maxX(-HUGE_VAL),
      tree(arcOrder) {
    leftEnd->state = 2;
    leftEnd->inTree = -1;
    rightEnd->state = 3;
    rightEnd->inTree = -1;
    leftEnd->right = rightEnd;
    rightEnd->left = leftEnd;
}

SweepLine::~SweepLine() {
    delete leftEnd;
    delete rightEnd;
}

double SweepLine::breakpointX(const P2D& a, const P2D& b, double y) {
    const double dy = a.y - b.y;
    if (dy == 0.0) return (a.x + b.x) / 2.0;
    const double alpha = y - a.y, beta = y - b.y;
    const double e = b.x * alpha - a.x * beta;
    const double c = beta * (a.x * a.x + a.y * a.y - y * y) - alpha * (b.x * b.x + b.y * b.y - y * y);
    const double d = e * e - dy * c;
    const double w = d > 0.0 ? std::sqrt(d) : 0.0;
    const double r1 = (w - e) / dy, r2 = (-w - e) / dy;
    if (exactSide(a, b, P2D(r1, y)) == 1 && exactSide(a, b, P2D(r2, y)) != 1) return r2;
    return r1;
}

bool SweepLine::isAbove(const SweepArc* arc, const SweepArc* s) const {
    const SweepArc* h = arc->left;
    const SweepArc* l = arc->right;
    const V2D d = s->site - arc->site;
    // The arc of a site at the sweep line's height has no width yet.
    if (d.y == 0.0) return false;
    // The circle through arc's site touching the sweep line at s: its centre
    // lies on arc's parabola straight below s.
    if (h->state != 2 && kex::inTangentCircle(s->site, arc->site, h->site) == 1) return false;
    if (l->state != 3 && kex::inTangentCircle(s->site, arc->site, l->site) == 1) return false;
    int leftSide = -1, rightSide = -1;
    // The sites placed together at the lowest height leave copies of the
    // ones further right on the far left of the line; such a copy as left
    // neighbour at the same height bounds nothing.
    const bool wrapCopy = arc->site.y == h->site.y && h->site.x > arc->site.x;
    if (!(arc->site.y > h->site.y || h->state == 2 || wrapCopy))
        leftSide = exactSide(h->site, arc->site, s->site);
    if (!(arc->site.y > l->site.y || l->state == 3)) rightSide = exactSide(arc->site, l->site, s->site);
    return leftSide == -1 && rightSide == -1;
}

SweepArc* SweepLine::locateArc(SweepArc* s) {
    if (!s) return nullptr;
    // Circle events may have emptied the tree while arcs remain on the line:
    // the walk then starts at the line's first arc (a null answer would make
    // splitArc drop the whole line).
    SweepArc* start = tree.getCount() > 0 ? static_cast<SweepArc*>(tree.findNearest(s))
                                          : (leftEnd->right != rightEnd ? leftEnd->right : nullptr);
    if (!start) return nullptr;
    int direction = 0;  // -1 left, 1 right
    for (SweepArc* arc = start; arc && !isSentinel(arc);) {
        if (isAbove(arc, s)) return arc;
        if (direction == 0) {
            const double x =
                arc->left->state == 2 ? -HUGE_VAL : breakpointX(arc->left->site, arc->site, s->site.y);
            direction = x > s->site.x ? -1 : 1;
        }
        arc = direction < 0 ? arc->left : arc->right;
    }
    for (SweepArc* arc = start; arc && !isSentinel(arc); arc = direction < 0 ? arc->right : arc->left)
        if (isAbove(arc, s)) return arc;
    return rightEnd->left != leftEnd ? rightEnd->left : nullptr;
}

void SweepLine::splitArc(SweepArc* p, SweepArc* q) {
    if (!q) return;
    if (!p) {
        leftEnd->right = q;
        q->left = leftEnd;
        q->right = rightEnd;
        rightEnd->left = q;
    } else {
        SweepArc* s = new SweepArc(*p);
        SweepArc* before = p->left;
        before->right = s;
        s->left = before;
        s->right = q;
        q->left = s;
        q->right = p;
        p->left = q;
        s->link = nullptr;
        s->twin = q;
        q->link = nullptr;
        q->twin = s;
    }
    tree.insert(q);
    q->inTree = 1;
    // Keep the tree a run of arcs around the newest insertion; the sentinels
    // stop every walk.
    if (q->site.x > maxX) {
        for (SweepArc* a = q->right; a->inTree == 1; a = a->right) {
            tree.remove(a);
            a->inTree = 0;
        }
        for (SweepArc* a = q->left; a->inTree == 0; a = a->left) {
            tree.insert(a);
            a->inTree = 1;
        }
        maxX = q->site.x;
    }
    if (minX > q->site.x) {
        for (SweepArc* a = q->left; a->inTree == 1; a = a->left) {
            tree.remove(a);
            a->inTree = 0;
        }
        for (SweepArc* a = q->right; a->inTree == 0; a = a->right) {
            tree.insert(a);
            a->inTree = 1;
        }
        minX = q->site.x;
    }
}

void SweepLine::removeArc(SweepArc* a) {
    if (!a || !a->left || !a->right) return;
    SweepArc* l = a->left;
    l->right = a->right;
    a->right->left = l;
    a->left = nullptr;
    a->right = nullptr;
    // A link still pending at the vanished breakpoint has no triangle left
    // to take it.
    delete l->link;
    l->link = nullptr;
    l->twin = nullptr;
    if (a->inTree == 1) tree.remove(a);
    a->inTree = 0;
}

void SweepLine::listArcs(PtrQueue& queue) const {
    for (SweepArc* a = leftEnd->right; a && a != rightEnd; a = a->right) queue.append(a);
}

void SweepLine::initFirstSites(SweepEventHeap& heap) {
    SweepArc* first = heap.pop();
    if (!first) return;
    const double y0 = first->key;
    // Greatest x on top.
    Heap lowest(arcOrder, 50);
    lowest.push(first);
    while (!heap.isEmpty() && heap.top()->key == y0) lowest.push(heap.pop());
    SweepArc* previous = nullptr;
    while (SweepArc* a = static_cast<SweepArc*>(lowest.pop())) {
        a->state = 1;
        splitArc(previous, a);
        previous = a;
    }
}

// ---------------------------------------------------------------- the sweep

int sweepTriangulate(PolygonalMesh& mesh, const GrVertexArray& vertices) {
    const int n = vertices.getNumVertices();
    if (n <= 0) return 0;
    SweepLine line;
    // About 2n triangles: the list grows linearly, so a small step would copy
    // it over and over.
    if (mesh.elements.growStep < 2 * n) mesh.elements.growStep = 2 * n;
    // The site events come from the sites sorted by y (ties by index); only
    // circle events go through the heap, which then stays as small as the
    // beach line. A circle event goes first at a site's height.
    std::vector<std::pair<double, int>> order;
    order.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order.emplace_back(vertices.getP2D(i).y, i);
    std::sort(order.begin(), order.end());
    std::vector<SweepArc*> sites;
    sites.reserve(static_cast<std::size_t>(n));
    for (const auto& o : order) sites.push_back(new SweepArc(vertices.getP2D(o.second), o.second));
    std::size_t nextSite = 0;
    SweepEventHeap heap(64);
    {
        const double y0 = sites[0]->key;
        while (nextSite < sites.size() && sites[nextSite]->key == y0) heap.push(sites[nextSite++]);
    }
    line.initFirstSites(heap);
    auto nextEvent = [&]() -> SweepArc* {
        const SweepArc* top = heap.top();
        if (nextSite < sites.size() && (!top || sites[nextSite]->key < top->key)) return sites[nextSite++];
        return heap.pop();
    };

    auto rekey = [&heap](SweepArc* a) {
        if (!a) return;
        int converging = 0;
        const double key = a->circleEvent(converging);
        heap.update(a, key, converging);
    };
    int triangles = 0;
    while (SweepArc* e = nextEvent()) {
        if (e->state == 0) {
            line.insertSite(e);
            rekey(e->rightArc());
            rekey(e->leftArc());
            e->state = 1;
            rekey(e);
            continue;
        }
        SweepArc* l = e->left;
        SweepArc* r = e->right;
        MeshEl* t = mesh.newMeshEl3(l->index, e->index, r->index);
        if (!t) break;
        t->orientation = 2;
        mesh.elements.append(t);
        ++triangles;
        if (l->link) {
            t->linkNeighbour(0, *l->link);
            delete l->link;
            l->link = nullptr;
        } else {
            l->giveLink(new EdgeRef(0, t, 0));
        }
        if (e->link) {
            t->linkNeighbour(1, *e->link);
            delete e->link;
            e->link = nullptr;
        } else {
            e->giveLink(new EdgeRef(1, t, 0));
        }
        line.removeArc(e);
        l->giveLink(new EdgeRef(2, t, 0));
        rekey(r->state == 3 ? nullptr : r);
        rekey(l->state == 2 ? nullptr : l);
        // Nothing may keep pointing at the arc once it is gone.
        if (e->twin && e->twin->twin == e) e->twin->twin = nullptr;
        delete e->link;
        delete e;
    }

    // Sites not reached when the loop stopped early.
    for (std::size_t i = nextSite; i < sites.size(); ++i) delete sites[i];

    PtrQueue arcs;
    line.listArcs(arcs);
    const int k = arcs.count;
    MeshEl* border = k >= 2 ? mesh.newMeshElN(k - 1) : nullptr;
    for (int i = 0; arcs.count > 0; ++i) {
        SweepArc* a = static_cast<SweepArc*>(arcs.takeFirst());
        if (border && i < k - 1) {
            border->setVertex(i, a->index);
            if (a->link) border->linkNeighbour(i, *a->link);
        }
        delete a->link;
        delete a;
    }
    if (border) {
        border->isBorder = 1;
        border->orientation = 1;
        mesh.borderElements.append(border);
    }
    return triangles;
}

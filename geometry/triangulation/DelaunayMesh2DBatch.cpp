// Batch Delaunay triangulations of the Delaunay mesh: the advancing front
// (triangulate), the plane sweep (triangulateSweep) and the divide-and-conquer
// wall algorithm (triangulateDewall / dewall), and the constructors that pick
// one of them or the incremental insertion by a method code.
//
// All of them replace the mesh's content by a triangulation of the given
// vertex array and close it with one border element along the convex hull.

#include "geometry/triangulation/DelaunayMesh2D.h"

#include "geometry/core/HashTable.h"
#include "geometry/core/KexError.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/SlotPool.h"
#include "geometry/triangulation/SweepLine.h"
#include "geometry/triangulation/TriangulateGrid2D.h"
#include "geometry/triangulation/TriangulateMatrix2D.h"
#include "geometry/triangulation/TriangulateNone2D.h"
#include "geometry/triangulation/TriangulateStructure2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace {

// One active edge of the wall algorithm: the directed edge first->second with
// the reference of the triangle on its left. Keyed by (higher, lower) so that
// an edge and its reverse meet in the hash table.
struct ActiveEdge {
    int first;
    int second;
    int lower;
    int higher;
    EdgeRef ref;

#ifndef GLIDORA_PLAIN_ELEMENTS
    // Millions are made and dropped one by one: from a slot pool.
    static void* operator new(std::size_t size) {
        if (size == sizeof(ActiveEdge))
            if (void* p = kex::SlotPool<sizeof(ActiveEdge)>::allocate()) return p;
        return ::operator new(size);
    }
    static void operator delete(void* p, std::size_t size) noexcept {
        if (size == sizeof(ActiveEdge))
            kex::SlotPool<sizeof(ActiveEdge)>::release(p);
        else
            ::operator delete(p);
    }
#endif
};

int activeKeyHigh(const void* item) { return static_cast<const ActiveEdge*>(item)->higher; }
int activeKeyLow(const void* item) { return static_cast<const ActiveEdge*>(item)->lower; }

ActiveEdge* newActive(int a, int b, MeshEl* el, int edge)
{
    auto* e = new ActiveEdge;
    e->first = a;
    e->second = b;
    e->lower = a < b ? a : b;
    e->higher = a < b ? b : a;
    e->ref.assign(edge, el, 0);
    return e;
}

// Deletes every entry left in an active-edge table.
void dropActive(HashTable& table)
{
    while (void* p = table.takeFirst())
        delete static_cast<ActiveEdge*>(p);
}

// Position of an edge end along the axis (x for 0, y for 1).
double along(const TriangulateNode* n, int axis) { return axis == 0 ? n->p.x : n->p.y; }

// Removes one occurrence of n from the work list, preferring the given end.
void takeOut(std::deque<TriangulateNode*>& list, TriangulateNode* n, bool fromFront)
{
    if (list.empty())
        return;
    if (fromFront && list.front() == n) {
        list.pop_front();
        return;
    }
    if (!fromFront && list.back() == n) {
        list.pop_back();
        return;
    }
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == n) {
            list.erase(it);
            return;
        }
    }
}

// The directed edges x->y that already have a triangle of the wall
// construction on their left, with that triangle and the edge's number in
// it (its third vertex is the triangle's vertex after the edge). Cocircular
// vertices let the third-point search answer differently for the edges of
// one circle; the table keeps the triangles from overlapping.
struct Claim {
    MeshEl* triangle;
    int edge;
    int third;
};
// The claims of each vertex x lie together in a run of slots of their own,
// the runs in the order of the vertices' x positions: the wall construction
// works on one region of the plane at a time, whose claims then share cache
// lines and pages. A full run spills into the next ones (linear probing).
// Entries are never removed; a later claim of the same edge replaces it.
class ClaimTable {
public:
    // run[v] is the place of vertex v among the runs (a permutation).
    explicit ClaimTable(std::vector<int> runOf)
        : run(std::move(runOf)),
          slots(static_cast<std::size_t>(runLength) * (run.empty() ? 1 : run.size())) {}
    void set(int x, int y, MeshEl* triangle, int edge) {
        if (8 * (used + 1) > 7 * slots.size()) grow();
        Slot& slot = probe(x, y);
        if (slot.x == empty) {
            slot.x = static_cast<std::uint32_t>(x);
            slot.y = static_cast<std::uint32_t>(y);
            ++used;
        }
        // Triangles are aligned to at least 8 bytes: the edge number rides
        // in the low bits.
        slot.tagged = reinterpret_cast<std::uintptr_t>(triangle) | static_cast<std::uintptr_t>(edge);
    }
    bool find(int x, int y, Claim& claim) const {
        const Slot& slot = const_cast<ClaimTable*>(this)->probe(x, y);
        if (slot.x == empty) return false;
        claim.triangle = reinterpret_cast<MeshEl*>(slot.tagged & ~std::uintptr_t(3));
        claim.edge = static_cast<int>(slot.tagged & 3);
        claim.third = claim.triangle->getVertex((claim.edge + 2) % 3);
        return true;
    }

private:
    static constexpr int runLength = 8;  // about six claims per vertex
    static constexpr std::uint32_t empty = ~std::uint32_t(0);
    struct Slot {
        std::uint32_t x = empty;
        std::uint32_t y = 0;
        std::uintptr_t tagged = 0;
    };
    Slot& probe(int x, int y) {
        const std::size_t size = slots.size();
        const std::size_t place = x >= 0 && static_cast<std::size_t>(x) < run.size() ? run[x] : 0;
        std::size_t i = place * runLength;
        if (i >= size) i %= size;
        while (slots[i].x != empty &&
               !(slots[i].x == static_cast<std::uint32_t>(x) && slots[i].y == static_cast<std::uint32_t>(y)))
            i = i + 1 == size ? 0 : i + 1;
        return slots[i];
    }
    void grow() {
        std::vector<Slot> old(2 * slots.size());
        old.swap(slots);
        used = 0;
        for (const Slot& s : old)
            if (s.x != empty) {
                Slot& slot = probe(static_cast<int>(s.x), static_cast<int>(s.y));
                slot = s;
                ++used;
            }
    }
    std::vector<int> run;
    std::vector<Slot> slots;
    std::size_t used = 0;
};
thread_local ClaimTable* wallClaims = nullptr;

// For each vertex whether it repeats the position of a vertex of lower index
// exactly; only the first of several coincident vertices is used.
// placeInOrder (when given) receives each vertex's place in the order of
// the positions (by x, then y).
std::vector<char> laterCopies(const GrVertexArray& vertices, std::vector<int>* placeInOrder = nullptr) {
    const int n = vertices.getNumVertices();
    // The positions are sorted with their indices beside them (one pass
    // over contiguous records, not a look-up per comparison).
    struct Site {
        P2D p;
        int index;
    };
    std::vector<Site> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = {vertices.getP2D(i), i};
    std::sort(order.begin(), order.end(), [](const Site& a, const Site& b) {
        return a.p.x < b.p.x || (a.p.x == b.p.x && (a.p.y < b.p.y || (a.p.y == b.p.y && a.index < b.index)));
    });
    std::vector<char> copy(static_cast<std::size_t>(n), 0);
    const Site* last = nullptr;
    for (const Site& s : order) {
        if (last && last->p.x == s.p.x && last->p.y == s.p.y) {
            copy[static_cast<std::size_t>(s.index)] = 1;
            continue;
        }
        last = &s;
    }
    if (placeInOrder) {
        placeInOrder->resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            (*placeInOrder)[static_cast<std::size_t>(order[static_cast<std::size_t>(i)].index)] = i;
    }
    return copy;
}

} // namespace

TriangulateStructure2D* DelaunayMesh2D::makeStructure(const GrVertexArray& vertices, const PointerArray* loops,
                                                      int structureCode)
{
    static const PointerArray noLoops;
    const PointerArray& l = loops ? *loops : noLoops;
    switch (structureCode) {
    case 0:
        return new TriangulateGrid2D(vertices, l);
    case 1:
        return new TriangulateMatrix2D(vertices, l);
    default:
        return new TriangulateNone2D(vertices, l);
    }
}

void DelaunayMesh2D::replaceVertexArray(const GrVertexArray& vertices)
{
    GrVertexArray* copy = new GrVertexArray(vertices);
    delete vertexArray;
    vertexArray = copy;
}

// ---------------------------------------------------------------- constructors

DelaunayMesh2D::DelaunayMesh2D(const GrVertexArray& vertices, int orientationCode, int method)
    : DelaunayMesh2D()
{
    buildByMethod(vertices, nullptr, orientationCode, method);
}

DelaunayMesh2D::DelaunayMesh2D(const GrVertexArray& vertices, const PointerArray& loops, int orientationCode,
                               int method)
    : DelaunayMesh2D()
{
    buildByMethod(vertices, &loops, orientationCode, method);
}

void DelaunayMesh2D::buildByMethod(const GrVertexArray& vertices, const PointerArray* loops, int orientationCode,
                                   int method)
{
    orientation = orientationCode;
    isConvex = 1;
    const bool withLoops = loops && loops->count > 0;
    switch (method) {
    case 0:
        insert(vertices);
        break;
    case 1: {
        BBox2D box;
        for (int i = 0; i < vertices.getNumVertices(); ++i)
            box.add(vertices.getP2D(i));
        buildSearchGrid(box, 1);
        insert(vertices);
        break;
    }
    case 2:
    case 3:
        triangulate(vertices, loops ? *loops : PointerArray(), method - 2);
        return;
    case 4:
        triangulateSweep(vertices);
        break;
    case 5:
        triangulateDewall(vertices, 0);
        return;
    default:
        return;
    }
    if (!withLoops)
        return;
    // Incremental and sweep constructions: the loops become constrained edges.
    for (int i = 0; i < loops->count; ++i) {
        auto* loop = static_cast<MeshEl*>(loops->items[i]);
        if (!loop)
            continue;
        const int n = loop->vertexCount();
        if (n < 2)
            continue;
        const int edges = n == 2 ? 1 : n;
        for (int k = 0; k < edges; ++k) {
            const int a = loop->getVertex(k);
            const int b = loop->getVertex((k + 1) % n);
            if (a < 0 || b < 0 || a >= vertexCount() || b >= vertexCount())
                continue;
            insertEdge(getVertex(a), getVertex(b));
        }
    }
}

// ---------------------------------------------------------------- advancing front

int DelaunayMesh2D::triangulate(const GrVertexArray& vertices, int structureCode)
{
    return triangulate(vertices, PointerArray(), structureCode);
}

int DelaunayMesh2D::triangulate(const GrVertexArray& vertices, const PointerArray& loops, int structureCode)
{
    clear();
    replaceVertexArray(vertices);
    const int n = vertices.getNumVertices();
    elements.growStep = 3 * n > 20 ? 3 * n : 20;

    auto dropVertices = [this]() {
        delete vertexArray;
        vertexArray = nullptr;
    };
    if (n < 3) {
        KexError(4, "DelaunayMesh2D::triangulate", "Vertices are collinear");
        dropVertices();
        return 0;
    }

    TriangulateStructure2D* s = makeStructure(vertices, &loops, structureCode);
    const int c = orientation != 1 ? 1 : 0;
    // Edge numbers of a triangle (first, second, third) made over first->second.
    const int edgeFirstThird = c ? 1 : 2;
    const int edgeThirdSecond = c ? 2 : 1;
    auto makeOver = [&](TriangulateNode* a, TriangulateNode* b, TriangulateNode* t) {
        MeshEl* tri = c ? makeTriangle(b->index, a->index, t->index) : makeTriangle(a->index, b->index, t->index);
        elements.append(tri);
        return tri;
    };

    int onConstraint = 0;
    int f1 = 0, f2 = 0;
    TriangulateNode* A =
        s->nearestToCell((s->columnEnd() - s->minColumn()) / 2, (s->rowEnd() - s->minRow()) / 2);
    TriangulateNode* B = A ? s->nearestNode(A, onConstraint) : nullptr;
    if (onConstraint < 0)
        onConstraint = 0;
    TriangulateNode* C = (A && B) ? s->getThird(A, B, f1, f2) : nullptr;
    if (A && B && !C) {
        C = s->getThird(B, A, f1, f2);
        std::swap(A, B);
    }
    if (!C) {
        KexError(4, "DelaunayMesh2D::triangulate", "Vertices are collinear");
        delete s;
        dropVertices();
        return 0;
    }

    MeshEl* first = makeOver(A, B, C);
    A->edge.assign(edgeFirstThird, first, f1);
    B->edge.assign(0, first, onConstraint);
    C->edge.assign(edgeThirdSecond, first, f2);
    A->state = B->state = C->state = 1;
    A->left = C;
    A->right = B;
    B->left = A;
    B->right = C;
    C->left = B;
    C->right = A;

    std::deque<TriangulateNode*> work{A, B, C};
    TriangulateNode* endNode = nullptr;
    int hullEdges = 0;
    // Consecutive passes that built nothing: a front that no longer changes
    // would otherwise keep the loop going.
    std::size_t idle = 0;
    while (!work.empty()) {
        TriangulateNode* g = work.back();
        work.pop_back();
        // A node may wait in the list more than once; one that has left the
        // front has no front edge any more.
        if (g->state != 1)
            continue;
        TriangulateNode* p = g->left;
        TriangulateNode* h = s->getThird(g, p, f1, f2);
        if (!h) {
            ++hullEdges;
            idle = 0;
            if (work.empty()) {
                endNode = g;
            } else {
                work.push_back(work.front());
                work.pop_front();
            }
            continue;
        }
        if (h->state == 0) {
            MeshEl* tri = makeOver(g, p, h);
            tri->linkNeighbour(0, g->edge);
            g->edge.assign(edgeFirstThird, tri, f1);
            h->edge.assign(edgeThirdSecond, tri, f2);
            h->right = g;
            h->left = p;
            g->left = h;
            p->right = h;
            h->state = 1;
            work.push_back(h);
            work.push_back(g);
            idle = 0;
        } else if (h->left == g) {
            MeshEl* tri = makeOver(g, p, h);
            takeOut(work, h, true);
            tri->linkNeighbour(0, g->edge);
            // Edge between h and g of the new triangle.
            tri->linkNeighbour(c ? 1 : 2, h->edge);
            h->edge.assign(edgeThirdSecond, tri, f2);
            p->right = h;
            h->left = p;
            work.push_back(h);
            g->state = 2;
            idle = 0;
        } else if (h->right == p) {
            MeshEl* tri = makeOver(g, p, h);
            takeOut(work, p, false);
            tri->linkNeighbour(0, g->edge);
            // Edge between p and h of the new triangle.
            tri->linkNeighbour(c ? 2 : 1, p->edge);
            g->edge.assign(edgeFirstThird, tri, f1);
            g->left = h;
            h->right = g;
            work.push_back(g);
            p->state = 2;
            idle = 0;
        } else {
            work.push_back(g);
            work.push_back(work.front());
            work.pop_front();
            if (++idle > 2 * work.size() + 2) {
                KexError(4, "DelaunayMesh2D::triangulate", "Front cannot be closed");
                break;
            }
        }
    }
    if (!endNode && !work.empty())
        endNode = work.back();

    // The border element along the final front.
    std::vector<TriangulateNode*> ring;
    if (endNode) {
        TriangulateNode* x = endNode;
        do {
            ring.push_back(x);
            x = orientation == 2 ? x->right : x->left;
        } while (x && x != endNode && ring.size() <= static_cast<std::size_t>(n));
    }
    const int k = static_cast<int>(ring.size());
    MeshEl* border = makeBorder(k, orientation == 1 ? 2 : 1);
    for (int i = 0; i < k; ++i) {
        TriangulateNode* x = ring[i];
        border->setVertex(i, orientation == 2 ? x->left->index : x->index);
        border->linkNeighbour(i, x->edge);
    }
    borderElements.append(border);
    (void)hullEdges;
    delete s;
    return 1;
}

// ---------------------------------------------------------------- plane sweep

void DelaunayMesh2D::triangulateSweep(const GrVertexArray& vertices)
{
    clear();
    replaceVertexArray(vertices);
    const int n = vertices.getNumVertices();
    if (n == 0)
        return;

    // The sweep has no notion of coincident sites: it runs on the distinct
    // positions, and the other copies stay outside the
    // triangulation, as with the other constructions.
    const std::vector<char> copy = laterCopies(vertices);
    std::vector<int> kept;
    kept.reserve(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v)
        if (!copy[static_cast<std::size_t>(v)])
            kept.push_back(v);
    const bool distinct = static_cast<int>(kept.size()) == n;
    GrVertexArray sites(0, 0, 2);
    if (!distinct) {
        sites.setGrowStep(static_cast<int>(kept.size()) + 1);
        for (int v : kept)
            sites.AddVert(vertices.getP2D(v));
    }

    // The sweep builds counter-clockwise triangles; a clockwise mesh gets
    // them reversed so that its triangles keep the mesh's orientation.
    const int wanted = orientation;
    sweepTriangulate(*this, distinct ? vertices : sites);
    if (!distinct) {
        auto renumber = [&](PointerArray& list) {
            for (int i = 0; i < list.count; ++i) {
                auto* e = static_cast<MeshEl*>(list.items[i]);
                for (int k = 0; e && k < e->vertexCount(); ++k) {
                    const int v = e->getVertex(k);
                    if (v >= 0 && v < static_cast<int>(kept.size()))
                        e->setVertex(k, kept[static_cast<std::size_t>(v)]);
                }
            }
        };
        renumber(elements);
        renumber(borderElements);
    }
    if (elements.count == 0) {
        // All sites on one line: no triangle, and no border around nothing.
        clear();
        KexError(4, "DelaunayMesh2D::triangulateSweep", "Vertices are collinear");
        return;
    }
    if (wanted == 1) {
        orientation = 2;
        reverseOrientation();
    }
}

// ---------------------------------------------------------------- DeWall

void DelaunayMesh2D::triangulateDewall(const GrVertexArray& vertices, int structureCode)
{
    // Unlike the wall recursion itself, the whole construction starts from an
    // empty mesh: old triangles would be left unconnected beside the new ones.
    clear();
    replaceVertexArray(vertices);
    const int n = vertices.getNumVertices();
    elements.growStep = 3 * n > 20 ? 3 * n : 20;
    if (n < 1)
        return;

    TriangulateStructure2D* s = makeStructure(vertices, nullptr, structureCode);
    // Coincident vertices leave the search at once: a copy found on the
    // other side of a dividing line would otherwise enter the triangulation.
    std::vector<int> place;
    const std::vector<char> copy = laterCopies(vertices, &place);
    for (int v = 0; v < n; ++v)
        if (copy[static_cast<std::size_t>(v)] && s->nodeAt(v))
            s->removeNode(s->nodeAt(v));
    HashTable active(activeKeyHigh, activeKeyLow, 3);
    EdgeRef hull;
    ClaimTable claims(std::move(place));
    wallClaims = &claims;
    dewall(*s, active, hull, 1);
    wallClaims = nullptr;
    dropActive(active);
    delete s;

    // The border element along the hull, from the hull reference found.
    std::vector<EdgeRef> edges;
    std::vector<int> verts;
    if (hull.elem) {
        MeshEl* st = hull.elem;
        int d = hull.edge;
        const std::size_t limit = 3 * static_cast<std::size_t>(elements.count) + 3;
        do {
            d = (d + 2) % 3;
            std::size_t turns = 0;
            while (st->hasNeighbour(d) && turns++ <= limit) {
                EdgeRef nb = st->getNeighbour(d);
                st = nb.elem;
                d = (nb.edge + 2) % 3;
            }
            edges.emplace_back(d, st, st->getNeighbour(d).flag);
            verts.push_back(st->getVertex((d + 1) % 3));
        } while (!(st == hull.elem && d == hull.edge) && edges.size() <= limit);
    }
    const int k = static_cast<int>(edges.size());
    MeshEl* border = makeBorder(k, orientation == 1 ? 2 : 1);
    for (int i = 0; i < k; ++i) {
        border->setVertex(i, verts[i]);
        border->linkNeighbour(i, edges[i]);
    }
    borderElements.append(border);
}

int DelaunayMesh2D::dewall(TriangulateStructure2D& s, HashTable& active, EdgeRef& hullEdge, short axis)
{
    const int code1 = orientation == 1;
    // Triangle (a, b, t) for orientation 1, else (b, a, t); edge numbers of
    // its edges a-t and t-b.
    const int edgeAT = code1 ? 2 : 1;
    const int edgeTB = code1 ? 1 : 2;
    auto makeOver = [&](TriangulateNode* a, TriangulateNode* b, TriangulateNode* t) {
        MeshEl* tri = code1 ? makeTriangle(a->index, b->index, t->index) : makeTriangle(b->index, a->index, t->index);
        elements.append(tri);
        if (wallClaims) {
            wallClaims->set(b->index, a->index, tri, 0);
            wallClaims->set(a->index, t->index, tri, edgeAT);
            wallClaims->set(t->index, b->index, tri, edgeTB);
        }
        return tri;
    };
    Claim found{};
    auto claimOf = [&](int x, int y) -> const Claim* {
        return wallClaims && wallClaims->find(x, y, found) ? &found : nullptr;
    };
    // The third vertex for the active edge a->b: the search's answer, moved
    // on along the triangles already made when it would overlap one of them.
    auto resolveThird = [&](TriangulateNode* a, TriangulateNode* b, TriangulateNode* t) -> TriangulateNode* {
        for (int guard = 0; t && guard < 64; ++guard) {
            const Claim* c = claimOf(a->index, t->index);
            if (!c)
                c = claimOf(t->index, b->index);
            if (!c)
                return t;
            TriangulateNode* next = s.nodeAt(c->third);
            if (!next || next == a || next == b || triSide(a->p, b->p, next->p) != 1)
                return nullptr;
            t = next;
        }
        return nullptr;
    };
    // Handles an active edge whose far side is already a triangle: links the
    // two and answers true.
    auto alreadyClosed = [&](const ActiveEdge* e) {
        const Claim* c = claimOf(e->second, e->first);
        if (!c)
            return false;
        if (!c->triangle->hasNeighbour(c->edge) && e->ref.elem)
            c->triangle->linkNeighbour(c->edge, e->ref);
        return true;
    };
    auto firstTriangle = [&](TriangulateNode* A, TriangulateNode* B, HashTable& table) -> bool {
        int f1 = 0, f2 = 0;
        TriangulateNode* C = (A && B) ? s.getThird(A, B, f1, f2) : nullptr;
        if (A && B && !C) {
            std::swap(A, B);
            C = s.getThird(A, B, f1, f2);
        }
        if (!C) {
            KexError(4, "DelaunayMesh2D::dewall()", "Vertices are coplanar");
            return false;
        }
        MeshEl* tri = makeOver(A, B, C);
        table.insert(newActive(A->index, C->index, tri, edgeAT));
        table.insert(newActive(B->index, A->index, tri, 0));
        table.insert(newActive(C->index, B->index, tri, edgeTB));
        return true;
    };
    auto nodeOf = [&](int index) { return s.nodeAt(index); };
    // Toggles the new edge in its table: when the other side is already
    // waiting there, the two triangles are linked and both entries go.
    auto toggle = [&](HashTable& table, ActiveEdge* e, MeshEl* tri, int edge) {
        auto* found = static_cast<ActiveEdge*>(table.insertOrRemove(e));
        if (found) {
            tri->linkNeighbour(edge, found->ref);
            delete found;
            delete e;
        }
    };

    int hullCount = 0;
    short nextAxis = axis;
    double splitValue = 0.0;
    int splitting = s.chooseSplit(axis, nextAxis, splitValue);

    TriangulateNode* A = nullptr;
    TriangulateNode* B = nullptr;
    if (splitting && active.getCount() == 0) {
        s.getFirstSecond(A, B, axis);
        // Nothing on one side of the line (duplicates may empty it): the
        // structure is triangulated as a whole.
        if (!A || !B)
            splitting = 0;
    }

    // 0 below the dividing line, 1 at or above it, 2 across it.
    auto sideOf = [&](const ActiveEdge* e) {
        const double va = along(nodeOf(e->first), axis), vb = along(nodeOf(e->second), axis);
        if (va < splitValue && vb < splitValue)
            return 0;
        if (va >= splitValue && vb >= splitValue)
            return 1;
        return 2;
    };
    if (splitting && active.getCount() == 0) {
        if (!firstTriangle(A, B, active))
            return 0;
        // A first pair lying on the dividing line gives no wall edge: the
        // structure is then triangulated as a whole.
        PtrQueue* entries = active.items();
        bool crosses = false;
        while (void* p = entries->takeFirst())
            crosses = crosses || sideOf(static_cast<ActiveEdge*>(p)) == 2;
        delete entries;
        if (!crosses)
            splitting = 0;
    }

    if (splitting) {
        const int m = s.estimateSize(axis);
        HashTable low(activeKeyHigh, activeKeyLow, m);
        HashTable high(activeKeyHigh, activeKeyLow, m);
        HashTable wall(activeKeyHigh, activeKeyLow, 2);
        auto tableFor = [&](const ActiveEdge* e) -> HashTable& {
            const int side = sideOf(e);
            return side == 0 ? low : side == 1 ? high : wall;
        };
        while (void* p = active.takeFirst()) {
            auto* e = static_cast<ActiveEdge*>(p);
            tableFor(e).insert(e);
        }
        while (void* p = wall.takeFirst()) {
            auto* e = static_cast<ActiveEdge*>(p);
            int f1 = 0, f2 = 0;
            TriangulateNode* a = nodeOf(e->first);
            TriangulateNode* b = nodeOf(e->second);
            if (alreadyClosed(e)) {
                delete e;
                continue;
            }
            TriangulateNode* t = s.getThird(a, b, f1, f2);
            if (!t) {
                hullEdge = e->ref;
                ++hullCount;
                delete e;
                continue;
            }
            t = resolveThird(a, b, t);
            if (!t) {
                delete e;
                continue;
            }
            MeshEl* tri = makeOver(a, b, t);
            tri->linkNeighbour(0, e->ref);
            ActiveEdge* at = newActive(a->index, t->index, tri, edgeAT);
            toggle(tableFor(at), at, tri, edgeAT);
            ActiveEdge* tb = newActive(t->index, b->index, tri, edgeTB);
            toggle(tableFor(tb), tb, tri, edgeTB);
            delete e;
        }
        TriangulateStructure2D* s1 = nullptr;
        TriangulateStructure2D* s2 = nullptr;
        s.split(s1, s2, axis);
        EdgeRef h1, h2;
        if (low.getCount() > 0 && s1)
            hullCount += dewall(*s1, low, h1, nextAxis);
        if (high.getCount() > 0 && s2)
            hullCount += dewall(*s2, high, h2, nextAxis);
        if (h1.elem)
            hullEdge = h1;
        if (h2.elem)
            hullEdge = h2;
        delete s1;
        delete s2;
        dropActive(low);
        dropActive(high);
        dropActive(wall);
        return hullCount;
    }

    HashTable* table = &active;
    std::unique_ptr<HashTable> renewed;
    if (active.getCount() == 0) {
        renewed = std::make_unique<HashTable>(activeKeyHigh, activeKeyLow, s.estimateSize(2));
        table = renewed.get();
        A = s.nearestToCell((s.columnEnd() + s.minColumn()) / 2, (s.rowEnd() + s.minRow()) / 2);
        int onConstraint = 0;
        B = A ? s.nearestNode(A, onConstraint) : nullptr;
        if (!firstTriangle(A, B, *renewed))
            return 0;
    }
    while (void* p = table->takeFirst()) {
        auto* e = static_cast<ActiveEdge*>(p);
        int f1 = 0, f2 = 0;
        TriangulateNode* a = nodeOf(e->first);
        TriangulateNode* b = nodeOf(e->second);
        if (alreadyClosed(e)) {
            delete e;
            continue;
        }
        TriangulateNode* t = s.getThird(a, b, f1, f2);
        if (!t) {
            hullEdge = e->ref;
            ++hullCount;
            delete e;
            continue;
        }
        t = resolveThird(a, b, t);
        if (!t) {
            delete e;
            continue;
        }
        MeshEl* tri = makeOver(a, b, t);
        tri->linkNeighbour(0, e->ref);
        toggle(*table, newActive(a->index, t->index, tri, edgeAT), tri, edgeAT);
        toggle(*table, newActive(t->index, b->index, tri, edgeTB), tri, edgeTB);
        delete e;
    }
    return hullCount;
}

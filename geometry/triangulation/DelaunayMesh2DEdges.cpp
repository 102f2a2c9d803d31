// Constrained edges in the Delaunay mesh: forcing an edge in (the crossed
// triangles are cut out and the two pockets refilled), polygons, releasing a
// constraint, removing a vertex inside a straight constrained line, splitting
// an edge by a run of points, and a constrained grid.

#include "geometry/core/Heap.h"
#include "geometry/core/KexError.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/RobustPredicates.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/triangulation/DelaunayMesh2D.h"

#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

inline void link(MeshEl* a, int i, MeshEl* b, int j, int flag) {
    a->setNeighbour(i, j, b, flag);
    b->setNeighbour(j, i, a, flag);
}

inline void linkRef(MeshEl* a, int i, const EdgeRef& r) { link(a, i, r.elem, r.edge, r.flag); }

// linkRef from one of the mesh's own triangles: its side set directly.
inline void linkRefFrom(MeshEl3* t, int i, const EdgeRef& r) {
    t->refs[i].assign(r.edge, r.elem, r.flag);
    r.elem->setNeighbour(r.edge, i, t, r.flag);
}

// link for two of the mesh's own triangles, their references set directly.
inline void linkTriangles(MeshEl3* a, int i, MeshEl3* b, int j, int flag) {
    a->refs[i].assign(j, b, flag);
    b->refs[j].assign(i, a, flag);
}

inline int startVertex(const EdgeRef& r) { return r.elem->getVertex(r.edge); }

// PointerArray::append where a free slot is at hand, written in place (the
// array's owner may set its slots and count within the capacity).
inline void appendInPlace(PointerArray& list, void* p) {
    if (list.count < list.capacity) {
        list.items[list.count++] = p;
        list.sorted = 0;
    } else {
        list.append(p);
    }
}

// Writes the mesh for diagnosis to a new file with an unpredictable name in
// the temporary folder; the name is reported.
void writeDiagnosticMesh(Mesh& mesh, const char* where) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string name = (dir / "startpoint-XXXXXX.mesh").string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), 5);
    if (fd < 0) return;
    close(fd);
    if (mesh.write(buffer.data(), 0, "startpoint")) KexError(4, where, "Mesh written to %s", buffer.data());
}

}  // namespace

// ------------------------------------------------------------- insertEdge

void DelaunayMesh2D::compactAfterEdge() {
    if (compactThreshold > 0 && compactThreshold < pendingCompactions) compactNow();
}

int DelaunayMesh2D::splitAtCrossing(int a, int b, MeshEl* crossed, int edge, PointerArray* newElements,
                                    PointerArray* removedElements) {
    const P2D k = pos(crossed->getVertex(edge)), m = pos(crossed->getVertex((edge + 1) % 3));
    int status = 0;
    const P2D x = LineSegment2D(pos(a), pos(b)).intersection(LineSegment2D(k, m), status);
    const GrVertex vertex(x, vertexArray->getVertex(0));
    vertexArray->addGrVertex(vertex, 1);
    const int c = vertexArray->getNumVertices() - 1;
    // The vertex array keeps floats: the stored crossing may lie a little
    // off the constrained edge, and located on its own it would land beside
    // the edge, which the new edges would then cross again. Unless it
    // coincides with a vertex, it is inserted as the split of that edge.
    const P2D stored = pos(c);
    MeshLocation where = getSurroundingEl(stored, crossed);
    if (where.kind == 3 && where.element) {
        vertexArray->remVertex(c);
        const int existing = where.element->getVertex(where.index);
        if (existing == a || existing == b) return 0;
        if (!insertEdgeAt(existing, a, newElements, removedElements, nullptr)) return 0;
        return insertEdgeAt(existing, b, newElements, removedElements, nullptr);
    }
    where = MeshLocation(crossed, static_cast<short>(edge), 2);
    TriangulationState region = getInsertionRegion(stored, where);
    PointerArray around, removed;
    if (!retriangulateRegion(c, region, &around, &removed)) {
        vertexArray->remVertex(c);
        return 0;
    }
    if (vertexQuadtree) vertexQuadtree->insertVertex(*vertexArray, c);
    if (newElements) newElements->appendAll(around);
    if (removedElements) removedElements->appendAll(removed);
    if (!insertEdgeAt(c, a, newElements, removedElements, &around)) return 0;
    return insertEdgeAt(c, b, newElements, removedElements, nullptr);
}

bool DelaunayMesh2D::innerVertexStar(int v, std::vector<void*>& out) const {
    out.clear();
    if (!vertexElList) return false;
    auto* start = static_cast<MeshEl*>(vertexElList->get(v));
    if (!start || start->isBorder) return false;
    // Away from the border every element is one of the mesh's triangles
    // (MeshEl3), as the walk takes them; the element before a triangle
    // around v lies across the edge that ends at v.
    auto before = [v](MeshEl* e) -> MeshEl* {
        const auto* t = static_cast<const MeshEl3*>(e);
        const int k = t->indexOfVertex(v);
        if (k < 0) return nullptr;
        MeshEl* n = t->refs[k == 0 ? 2 : k - 1].elem;
        return n && !n->isBorder ? n : nullptr;
    };
    if (static_cast<const MeshEl3*>(start)->indexOfVertex(v) < 0) return false;
    out.push_back(start);
    const int limit = elements.count + 1;
    MeshEl* cur = before(start);
    for (int steps = 0; cur && cur != start && steps++ < limit; cur = before(cur)) out.push_back(cur);
    // Open at the border: the full list puts the elements after the start
    // first.
    return cur == start;
}

int DelaunayMesh2D::insertEdge(int a, int b, PointerArray* newElements, PointerArray* removedElements,
                               PointerArray* aroundA) {
    return insertEdgeAt(a, b, newElements, removedElements, aroundA);
}

int DelaunayMesh2D::insertEdgeAt(int a, int b, PointerArray* newElements, PointerArray* removedElements,
                                 PointerArray* aroundA) {
    if (a == b) return 1;
    const int nv = vertexArray ? vertexArray->getNumVertices() : 0;
    if (a < 0 || b < 0 || a >= nv || b >= nv) {
        KexError(1, "DelaunayMesh2D::insertEdge", "No intersection found");
        return 0;
    }
    // The triangles around a as elementsAroundVertex lists them; around an
    // inner vertex read straight from the triangles into storage kept
    // between the calls (the recursive calls below start only once this
    // list is done with).
    thread_local std::vector<void*> aroundBuffer;
    PointerArray computed;
    void* const* aroundItems = nullptr;
    int aroundCount = 0;
    if (aroundA) {
        aroundItems = aroundA->items;
        aroundCount = aroundA->count;
    } else if (innerVertexStar(a, aroundBuffer)) {
        aroundItems = aroundBuffer.data();
        aroundCount = static_cast<int>(aroundBuffer.size());
    } else {
        computed = elementsAroundVertex(a, nullptr);
        aroundItems = computed.items;
        aroundCount = computed.count;
    }
    if (aroundCount == 0) {
        KexError(1, "DelaunayMesh2D::insertEdge", "No intersection found");
        return 0;
    }
    const P2D pa = pos(a), pb = pos(b);
    const bool segment = !kex::samePosition(pa, pb);
    // The side of a vertex to the line a->b, as kex::orient2d gives it:
    // around a each triangle's first corner after a is the last one of the
    // triangle before, whose side is kept.
    int lastVertex = -1, lastSide = 0;
    auto sideOf = [&](int v, const P2D& p) {
        if (v != lastVertex) {
            lastVertex = v;
            lastSide = kex::orient2d(pa, pb, p);
        }
        return lastSide;
    };
    MeshEl* h = nullptr;
    int J = -1;
    int sideK = 0, sideM = 0;  // of h's corners K and M
    for (int idx = 0; idx < aroundCount; ++idx) {
        auto* e = static_cast<MeshEl*>(aroundItems[idx]);
        if (!e || e->deleted || e->isBorder) continue;
        // (Away from the border one of the mesh's triangles, read directly.)
        const int* corner = static_cast<const MeshEl3*>(e)->v;
        const int ia = corner[0] == a ? 0 : corner[1] == a ? 1 : corner[2] == a ? 2 : -1;
        if (ia < 0) continue;
        const int j = (ia + 1) % 3;
        const int K = corner[j], M = corner[(j + 1) % 3];
        if (K == b) {
            e->linkEdgeFlag((j + 2) % 3, 1);
            return 1;
        }
        if (M == b) {
            e->linkEdgeFlag((j + 1) % 3, 1);
            return 1;
        }
        const P2D pk = pos(K), pm = pos(M);
        // segmentsMeetOrApart (kex::segmentsMeet) from the sides: apart
        // where K and M lie strictly on one side, crossing where they lie
        // strictly on both and a and b strictly on both sides of K-M.
        const int sk = segment ? sideOf(K, pk) : 0;
        const int sm = segment ? sideOf(M, pm) : 0;
        const bool edge = segment && !kex::samePosition(pk, pm);
        int hit;
        if (edge && sk * sm > 0)
            hit = 0;
        else if (edge && sk * sm < 0 && kex::orient2d(pk, pm, pa) * kex::orient2d(pk, pm, pb) < 0)
            hit = 1;
        else
            hit = kex::segmentsMeet(pa, pb, pk, pm);
        if (hit == 0) continue;
        if (hit == 2) {
            if (kex::onSegment(pa, pb, pk)) {
                e->linkEdgeFlag((j + 2) % 3, 1);
                return insertEdgeAt(K, b, newElements, removedElements, nullptr);
            }
            if (kex::onSegment(pa, pb, pm)) {
                e->linkEdgeFlag((j + 1) % 3, 1);
                return insertEdgeAt(M, b, newElements, removedElements, nullptr);
            }
            if (idx == aroundCount - 1) break;
        }
        h = e;
        J = j;
        sideK = segment ? sideOf(K, pk) : kex::orient2d(pa, pb, pk);
        sideM = segment ? sideOf(M, pm) : kex::orient2d(pa, pb, pm);
        break;
    }
    if (!h) {
        KexError(1, "DelaunayMesh2D::insertEdge", "No intersection found");
        return 0;
    }

    EdgeRef n = h->getNeighbour(J);
    if (n.flag) return splitAtCrossing(a, b, h, J, newElements, removedElements);

    // Kept between calls (an edge after another along a polygon); the calls
    // this one makes start only once it is done with them.
    thread_local TriangulationState state;
    state.reset();
    state.mode = 2;
    thread_local std::vector<EdgeRef*> rightSide;  // stack R (side of K)
    thread_local std::vector<EdgeRef*> leftSide;   // queue S (side of M)
    rightSide.clear();
    leftSide.clear();
    rightSide.push_back(h->neighbourRef((J + 2) % 3));
    leftSide.push_back(h->neighbourRef((J + 1) % 3));
    appendInPlace(state.elementList, h);
    int through = -1;  // a vertex on the segment where the walk ended
    MeshEl* w = n.elem;
    int we = n.edge;
    long guard = static_cast<long>(elementList().count) + 4;
    while (guard-- > 0) {
        if (w->isBorder) {
            KexError(4, "DelaunayMesh2D::insertEdge()", "Cannot insert edge, edge crosses border");
            return 0;
        }
        appendInPlace(state.elementList, w);
        // Away from the border one of the mesh's triangles: its corners and
        // references are read directly.
        auto* t = static_cast<MeshEl3*>(w);
        const int w1 = we == 2 ? 0 : we + 1, w2 = w1 == 2 ? 0 : w1 + 1;
        // One of the other two neighbours is entered next, the other borders
        // the pockets: both are read soon, their corners as well (which lie
        // in the second cache line of every other triangle).
        for (const EdgeRef* r : {&t->refs[w1], &t->refs[w2]}) {
            __builtin_prefetch(r->elem);
            __builtin_prefetch(reinterpret_cast<const char*>(r->elem) + 40);
        }
        // The pocket filling looks up its entry in the list.
        if (static_cast<unsigned>(t->number) < static_cast<unsigned>(elementList().count))
            __builtin_prefetch(elementList().items + t->number, 1);
        const int nn = t->v[w2];
        if (nn == b) {
            leftSide.push_back(&t->refs[w2]);
            rightSide.push_back(&t->refs[w1]);
            break;
        }
        const P2D pk = pos(t->v[w1]), pn = pos(nn), pm = pos(t->v[we]);
        // crossStrictly(a, b, k, n) and crossStrictly(a, b, n, m) with the
        // sides of K and M to a->b carried from the edge entered through.
        const int sideN = kex::orient2d(pa, pb, pn);
        int next = -1;
        if (segment && !kex::samePosition(pk, pn) && sideK * sideN < 0 &&
            kex::orient2d(pk, pn, pa) * kex::orient2d(pk, pn, pb) < 0) {
            leftSide.push_back(&t->refs[w2]);
            next = w1;
            sideM = sideN;
        } else if (segment && !kex::samePosition(pn, pm) && sideN * sideM < 0 &&
                   kex::orient2d(pn, pm, pa) * kex::orient2d(pn, pm, pb) < 0) {
            rightSide.push_back(&t->refs[w1]);
            next = w2;
            sideK = sideN;
        } else {
            leftSide.push_back(&t->refs[w2]);
            rightSide.push_back(&t->refs[w1]);
            through = nn;
            break;
        }
        const EdgeRef across = t->refs[next];
        if (across.flag) return splitAtCrossing(a, b, w, next, newElements, removedElements);
        w = across.elem;
        we = across.edge;
    }
    if (guard < 0) return 0;
    for (EdgeRef* r : leftSide) appendInPlace(state.boundaryList, r);
    for (auto it = rightSide.rbegin(); it != rightSide.rend(); ++it) appendInPlace(state.boundaryList, *it);
    state.vertexA = 0;
    state.vertexB = static_cast<int>(leftSide.size());

    const int end = through >= 0 ? through : b;
    const int inner = findPocketInnerVertex(state);
    if (inner >= 0) {
        // Recovered here and now: a note for whoever debugs, below the level
        // that reaches the terminal.
        KexError(1, "DelaunayMesh2D::insertEdge", "iai degenerated! Removing and reinserting point.");
        if (removePoint(inner, nullptr, nullptr, nullptr) != 1) return 0;
        if (!insertEdgeAt(a, end, newElements, removedElements, nullptr)) return 0;
        return insertVertex(inner, nullptr, nullptr, nullptr) >= 0 ? 1 : 0;
    }
    if (!fillEdgePockets(state, newElements, removedElements)) return 0;
    if (through >= 0) return insertEdgeAt(through, b, newElements, removedElements, nullptr);
    return 1;
}

int DelaunayMesh2D::findPocketInnerVertex(TriangulationState& state) {
    // A handful of crossed triangles: searched in place, where a mask of
    // bits of their addresses does not already rule the element out.
    void* const* crossed = state.elementList.items;
    void* const* crossedEnd = crossed + state.elementList.count;
    auto bitOf = [](const void* p) {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        return std::uint64_t{1} << ((a ^ (a >> 6) ^ (a >> 12)) & 63);
    };
    std::uint64_t mask = 0;
    for (void* const* e = crossed; e != crossedEnd; ++e) mask |= bitOf(*e);
    bool dropped = false;
    for (int i = state.boundaryList.count - 1; i >= 0; --i) {
        auto* r = static_cast<EdgeRef*>(state.boundaryList.items[i]);
        if ((mask & bitOf(r->elem)) && std::find(crossed, crossedEnd, static_cast<void*>(r->elem)) != crossedEnd) {
            state.boundaryList.removeAt(i);
            dropped = true;
        }
    }
    if (!dropped) return -1;
    std::vector<int> ring;
    for (int i = 0; i < state.boundaryList.count; ++i)
        ring.push_back(startVertex(*static_cast<EdgeRef*>(state.boundaryList.items[i])));
    for (int i = 0; i < state.elementList.count; ++i) {
        auto* e = static_cast<MeshEl*>(state.elementList.items[i]);
        for (int k = 0; k < 3; ++k) {
            const int v = e->getVertex(k);
            if (std::find(ring.begin(), ring.end(), v) == ring.end()) return v;
        }
    }
    return -1;
}

namespace {

struct PocketCandidate {
    double distance;
    int position;
    bool notFlat;  // the angle at the base's start is not tiny (see below)
};

int comparePocketCandidates(const void* a, const void* b) {
    const auto* x = static_cast<const PocketCandidate*>(a);
    const auto* y = static_cast<const PocketCandidate*>(b);
    if (x->distance == y->distance) return 0;
    return x->distance < y->distance ? -1 : 1;
}

// The candidates of one pocket triangle in the kit's heap, farthest from the
// base first (among points on one circle the first one taken stays, so the
// heap's order decides the triangles of cocircular pockets); the heap and
// the candidates' storage serve one triangle after another.
class PocketHeap : public Heap {
public:
    PocketHeap() : Heap(comparePocketCandidates) {}
    void clear() {
        size = 0;
        used = 0;
    }
    bool empty() const { return size == 0; }
    void reserve(std::size_t n) {
        if (pool.size() < n) pool.resize(n);
    }
    void push(const PocketCandidate& c) {
        pool[used] = c;
        Heap::push(&pool[used++]);
    }
    PocketCandidate pop() { return *static_cast<PocketCandidate*>(Heap::pop()); }

private:
    std::vector<PocketCandidate> pool;
    std::size_t used = 0;
};

// Work storage of the pocket filling, kept between the calls of a thread:
// a polygon's edges are forced in one after another, tens of thousands of
// pockets in a row.
struct PocketWork {
    std::vector<EdgeRef> ring;
    std::vector<int> d;
    std::vector<P2D> at;
    std::vector<std::pair<int, int>> pending;
    std::vector<MeshEl3*> order;
    std::vector<PocketCandidate> candidates;
    std::vector<MeshEl3*> spare;
    PocketHeap heap;
};

// Sorts the candidates farthest first, the order in which the heap hands
// them out when no two distances are equal; false when two are equal (or a
// distance is not a number): the heap's own order then decides.
bool sortFarthestFirst(std::vector<PocketCandidate>& c) {
    const std::size_t n = c.size();
    for (std::size_t i = 1; i < n; ++i) {
        const PocketCandidate x = c[i];
        std::size_t j = i;
        for (; j > 0 && c[j - 1].distance < x.distance; --j) c[j] = c[j - 1];
        c[j] = x;
    }
    for (std::size_t i = 1; i < n; ++i)
        if (!(c[i - 1].distance > c[i].distance)) return false;
    return true;
}

}  // namespace

int DelaunayMesh2D::fillEdgePockets(TriangulationState& state, PointerArray* newElements,
                                    PointerArray* removedElements) {
    if (state.mode != 2) return 0;
    const int m = state.boundaryList.count;
    const int s = state.vertexB;
    if (m < 3 || s <= 0 || s >= m) return 0;
    thread_local PocketWork work;
    std::vector<EdgeRef>& ring = work.ring;
    std::vector<int>& d = work.d;
    std::vector<P2D>& at = work.at;
    ring.resize(static_cast<size_t>(m));
    d.resize(static_cast<size_t>(m));
    at.resize(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) __builtin_prefetch(static_cast<EdgeRef*>(state.boundaryList.items[i])->elem);
    for (int i = 0; i < m; ++i) {
        ring[i] = *static_cast<EdgeRef*>(state.boundaryList.items[i]);
        d[i] = startVertex(ring[i]);
        at[i] = pos(d[i]);
    }
    const int want = orientation == 1 ? 1 : -1;
    std::vector<std::pair<int, int>>& pending = work.pending;
    std::vector<MeshEl3*>& order = work.order;
    pending.clear();
    order.clear();
    PointerArray& list = elementList();
    // The crossed triangles make room for the new ones where the caller
    // collects neither (and so holds no crossed triangle it would expect to
    // find deleted): a crossed triangle of the mesh's own kind whose number
    // names its entry in the list leaves a null entry (a dead entry, as a
    // deleted one is) and is written over as a new triangle, which the list
    // then takes at its end like any new one. The list's live elements,
    // their order and contents stay as with new triangles; the memory the
    // crossed ones held, just read, is written again instead of fresh slots.
    std::vector<MeshEl3*>& spare = work.spare;
    spare.clear();
    if (!newElements && !removedElements) {
        for (int i = 0; i < state.elementList.count; ++i) {
            auto* e = static_cast<MeshEl*>(state.elementList.items[i]);
            if (!e || typeid(*e) != typeid(MeshEl3) || e->deleted) continue;
            const int at = e->number;
            if (at < 0 || at >= list.count || list.items[at] != e) continue;
            list.items[at] = nullptr;
            spare.push_back(static_cast<MeshEl3*>(e));
        }
    }
    std::size_t spareUsed = 0;
    auto newTriangle = [&](int a, int b, int c) {
        if (spareUsed < spare.size()) {
            // As makeTriangle leaves a new one.
            MeshEl3* t = spare[spareUsed++];
            t->v[0] = a;
            t->v[1] = b;
            t->v[2] = c;
            for (EdgeRef& r : t->refs) r = EdgeRef();
            t->mark = 0;
            t->label = 0;
            t->recycled = 0;
            t->number = 0;
            t->isBorder = 0;
            t->orientation = orientation;
            t->deleted = 0;
            t->userWord = 0;
            return t;
        }
        return makeTriangle(a, b, c);
    };
    MeshEl3* t0 = newTriangle(d[0], d[s], -1);
    MeshEl3* t1 = newTriangle(d[s], d[0], -1);
    linkTriangles(t0, 0, t1, 0, 1);
    order.push_back(t0);
    order.push_back(t1);
    pending.emplace_back(0, s);
    pending.emplace_back(s, 0);
    PocketHeap& heap = work.heap;
    heap.reserve(static_cast<size_t>(m));
    work.candidates.reserve(static_cast<size_t>(m));
    // The ring position after i (positions run from 0 to m - 1).
    auto nextOnRing = [m](int i) { return i + 1 == m ? 0 : i + 1; };
    size_t next = 0;
    while (next < order.size()) {
        MeshEl3* t = order[next];
        const auto [start, end] = pending[next];
        ++next;
        const int first = nextOnRing(start);
        int chosen = -1;
        if (nextOnRing(first) == end) {
            chosen = first;
        } else {
            const P2D ps = at[start], pe = at[end];
            // Signed distance from the base line (the kit's Line2D sign:
            // positive right of ps->pe), also for a base shorter than 1e-6.
            const double baseLength = distance(ps, pe);
            auto baseDistance = [&](const P2D& x) {
                return ((pe.y - ps.y) * (x.x - ps.x) + (ps.x - pe.x) * (x.y - ps.y)) / baseLength;
            };
            std::vector<PocketCandidate>& candidates = work.candidates;
            candidates.clear();
            // The numerator of the base distance is the orientation
            // determinant of (ps, pe, x) with ps as origin, negated: where
            // the floating-point filter leaves its sign certain, that sign
            // is triSide's answer and the quotient is the distance.
            const double ex = pe.x - ps.x, ey = pe.y - ps.y;
            const double flatBound = 0x1p-26 * (ex * ex + ey * ey);
            for (int c = first; c != end; c = c + 1 == m ? 0 : c + 1) {
                const P2D& x = at[c];
                const double cx = x.x - ps.x, cy = x.y - ps.y;
                const double along = ey * cx, across = ex * cy;
                const double numerator = along - across;
                int side;
                if ((along > 0.0 && across <= 0.0) || (along < 0.0 && across >= 0.0) || along == 0.0)
                    side = numerator > 0.0 ? 1 : (numerator < 0.0 ? -1 : 0);
                else if (std::fabs(numerator) > kex::predicates::orientBound * std::fabs(along + across))
                    side = numerator > 0.0 ? 1 : -1;
                else
                    side = triSide(ps, pe, x);
                if (side != want) continue;
                // (The numerator is twice the area of (ps, pe, x), negated.)
                candidates.push_back({std::fabs(numerator / baseLength), c,
                                      numerator * numerator >= flatBound * (cx * cx + cy * cy)});
            }
            if (candidates.empty()) {
                chosen = first;
            } else {
                // Reach of the circumcircle on the candidates' side, measured
                // from the base line.
                // (With a margin for the rounding of the circle: a candidate
                // beyond the reach is never inside, the exact test decides.)
                auto reach = [&](int c) {
                    P2D centre;
                    double radius = 0.0;
                    kex::circumcircle(ps, pe, at[c], centre, radius);
                    const double along = baseDistance(centre) * (want == 1 ? 1.0 : -1.0);
                    return along + radius * (1.0 + 1e-9) +
                           1e-15 * (std::fabs(centre.x) + std::fabs(centre.y));
                };
                // Where the angle at ps between the base and c is not tiny (its
                // sine at least 2^-13), the circle is computed to within about
                // 1e-11 of its radius, well inside the reach's margin: the
                // reach then exceeds c's own distance (c lies on the circle),
                // so no candidate nearer than c is beyond it.
                // (notFlat of its candidate entry.)
                auto reachExceedsOwnDistance = [&](int c) {
                    const double cx = at[c].x - ps.x, cy = at[c].y - ps.y;
                    const double twiceArea = ex * cy - ey * cx;
                    return twiceArea * twiceArea >= flatBound * (cx * cx + cy * cy);
                };
                // The search below takes the candidates farthest first and
                // moves to each one strictly inside the circle through the
                // base and its choice, and no candidate lies beyond a choice's
                // reach. Through the base the circles are nested on the
                // candidates' side, so it ends with the smallest circle and,
                // among the candidates on that one, the one it meets first:
                // the farthest, unless two lie equally far. Where every
                // distance is a number and every candidate's reach exceeds
                // its distance, that candidate is found in one pass over them
                // in ring order; where two on the smallest circle lie equally
                // far, the order of the search decides and it runs as it is.
                bool direct = true;
                std::size_t best = 0;
                bool tied = false;
                for (std::size_t k = 0; k < candidates.size() && direct; ++k) {
                    const PocketCandidate& cand = candidates[k];
                    if (!(cand.distance == cand.distance) || !cand.notFlat) {
                        direct = false;
                    } else if (k > 0) {
                        const int inside =
                            triInCircle(ps, pe, at[candidates[best].position], orientation, at[cand.position]);
                        if (inside == 1) {
                            best = k;
                            tied = false;
                        } else if (inside == 2) {
                            if (cand.distance > candidates[best].distance) {
                                best = k;
                                tied = false;
                            } else if (cand.distance == candidates[best].distance) {
                                tied = true;
                            }
                        }
                    }
                }
                if (direct && !tied) {
                    chosen = candidates[best].position;
                } else {
                    // Most triangles have a handful of candidates with distinct
                    // distances: sorted, they come in the heap's order without it.
                    const bool sorted = sortFarthestFirst(candidates);
                    if (sorted) {
                        // The candidates after a choice come nearer and nearer:
                        // when the first of them lies beyond the choice's reach,
                        // the search ends with that choice; otherwise none does.
                        // So the reach is needed only where a candidate would
                        // replace the choice.
                        chosen = candidates[0].position;
                        double firstAfter = 0.0;
                        bool firstKnown = false;
                        for (std::size_t k = 1; k < candidates.size(); ++k) {
                            const PocketCandidate& cand = candidates[k];
                            if (!firstKnown) {
                                firstAfter = cand.distance;
                                firstKnown = true;
                            }
                            if (triInCircle(ps, pe, at[chosen], orientation, at[cand.position]) == 1) {
                                // (firstAfter is below the choice's own distance.)
                                if (!reachExceedsOwnDistance(chosen) && firstAfter > reach(chosen)) break;
                                chosen = cand.position;
                                firstKnown = false;
                            }
                        }
                    } else {
                        heap.clear();
                        for (const PocketCandidate& c : candidates) heap.push(c);
                        chosen = heap.pop().position;
                        // The reach is worked out when the next candidate needs it.
                        double limit = 0.0;
                        bool limitKnown = false;
                        while (!heap.empty()) {
                            const PocketCandidate cand = heap.pop();
                            if (!limitKnown) {
                                limit = reach(chosen);
                                limitKnown = true;
                            }
                            if (cand.distance > limit) break;
                            if (triInCircle(ps, pe, at[chosen], orientation, at[cand.position]) == 1) {
                                chosen = cand.position;
                                limitKnown = false;
                            }
                        }
                    }
                }
            }
        }
        t->v[2] = d[chosen];
        if (nextOnRing(start) == chosen) {
            linkRefFrom(t, 2, ring[start]);
        } else {
            MeshEl3* nt = newTriangle(d[start], d[chosen], -1);
            linkTriangles(nt, 0, t, 2, 0);
            order.push_back(nt);
            pending.emplace_back(start, chosen);
        }
        if (nextOnRing(chosen) == end) {
            linkRefFrom(t, 1, ring[chosen]);
        } else {
            MeshEl3* nt = newTriangle(d[chosen], d[end], -1);
            linkTriangles(nt, 0, t, 1, 0);
            order.push_back(nt);
            pending.emplace_back(chosen, end);
        }
    }
    ++pendingCompactions;
    if (spare.empty()) {
        deleteElements(&state.elementList, 0);
    } else {
        // The crossed triangles not written over are deleted; those that
        // were, are live again at the end of the list. (A pocket has as many
        // new triangles as crossed ones.)
        for (std::size_t i = spareUsed; i < spare.size(); ++i) spare[i]->deleted = 1;
        for (int i = 0; i < state.elementList.count; ++i) {
            auto* e = static_cast<MeshEl*>(state.elementList.items[i]);
            if (e && std::find(spare.begin(), spare.end(), e) == spare.end()) e->deleted = 1;
        }
    }
    if (list.count + static_cast<long long>(order.size()) > list.capacity) {
        // Grown by its step alone, the list would be copied once per step
        // as the edges of a polygon go in, each a few triangles: here it
        // grows by its length instead (its step stays as it was).
        const int step = list.growStep;
        const long long wanted = std::max<long long>({step, list.count, static_cast<long long>(order.size())});
        list.growStep = static_cast<int>(std::min<long long>(wanted, INT_MAX - static_cast<long long>(list.capacity)));
        if (list.growStep < step) list.growStep = step;
        for (MeshEl3* t : order) {
            t->number = list.count;
            appendInPlace(list, t);
        }
        list.growStep = step;
    } else {
        for (MeshEl3* t : order) {
            t->number = list.count;
            appendInPlace(list, t);
        }
    }
    for (MeshEl3* t : order) pointVerticesTo(t);
    if (removedElements) removedElements->appendAll(state.elementList);
    if (newElements)
        for (MeshEl3* t : order) newElements->append(t);
    return 1;
}

// ------------------------------------------------------------- edges of points

int DelaunayMesh2D::insertEdge(const P2D& from, const P2D& to) {
    if (!vertexArray) {
        KexError(4, "DelaunayMesh2D::insertEdge()", "Can't insert line segment, vertex list empty!");
        return 0;
    }
    const int b = insertVertex(to, nullptr, nullptr, nullptr);
    if (b < 0) {
        KexError(4, "DelaunayMesh2D::insertEdge()", "Cannot insert edge, error while inserting end point");
        return 0;
    }
    const MeshLocation where = getSurroundingEl(from, nullptr);
    PointerArray around;
    int a;
    if (where.kind == 3 && where.element) {
        a = where.element->getVertex(where.index);
        around = elementsAroundVertex(a, where.element);
    } else {
        TriangulationState region;
        if (where.element) region = getInsertionRegion(from, where);
        if (!where.element || region.mode == 0) {
            KexError(4, "DelaunayMesh2D::insertEdge()",
                     "Cannot insert edge, error while inserting start point");
            writeDiagnosticMesh(*this, "DelaunayMesh2D::insertEdge()");
            return 0;
        }
        a = vertexArray->getNumVertices();
        vertexArray->AddVert(from);
        PointerArray removed;
        retriangulateRegion(a, region, &around, &removed);
        if (vertexQuadtree) vertexQuadtree->insertVertex(*vertexArray, a);
    }
    const int result = insertEdgeAt(a, b, nullptr, nullptr, &around);
    compactAfterEdge();
    return result;
}

int DelaunayMesh2D::insertEdge(const GrVertex& from, const GrVertex& to) {
    if (!vertexArray) {
        KexError(4, "DelaunayMesh2D::insertEdge()", "Can't insert line segment, vertex list empty!");
        return 0;
    }
    const int b = insertVertex(to, nullptr, nullptr, nullptr);
    if (b < 0) {
        KexError(4, "DelaunayMesh2D::insertEdge()", "Cannot insert edge, error while inserting end point");
        return 0;
    }
    const P2D p = from.getP2D();
    const MeshLocation where = getSurroundingEl(p, nullptr);
    PointerArray around;
    int a;
    if (where.kind == 3 && where.element) {
        a = where.element->getVertex(where.index);
        around = elementsAroundVertex(a, where.element);
    } else {
        TriangulationState region;
        if (where.element) region = getInsertionRegion(p, where);
        if (!where.element || region.mode == 0) {
            KexError(4, "DelaunayMesh2D::insertEdge()",
                     "Cannot insert edge, error while inserting start point");
            return 0;
        }
        a = vertexArray->getNumVertices();
        vertexArray->addGrVertex(from, 1);
        PointerArray removed;
        retriangulateRegion(a, region, &around, &removed);
        if (vertexQuadtree) vertexQuadtree->insertVertex(*vertexArray, a);
    }
    const int result = insertEdgeAt(a, b, nullptr, nullptr, &around);
    compactAfterEdge();
    return result;
}

int DelaunayMesh2D::insertPolygon(Mesh2D& polygon) {
    GrVertexArray* pva = polygon.getVertexArray();
    if (!pva) return 0;
    const int pn = pva->getNumVertices();
    if (!vertexArray) {
        const P2D p0 = pva->getP2D(0);
        int far = -1;
        double best = -1.0;
        for (int i = 1; i < pn; ++i) {
            const double dd = distance(p0, pva->getP2D(i));
            if (dd > best) {
                best = dd;
                far = i;
            }
        }
        if (pn < 2 || best < 1e-6) {
            KexError(4, "DelaunayMesh2D::insertPolygon", "Vertices are coincident");
            return 0;
        }
        const Line2D line(p0, pva->getP2D(far));
        int third = -1;
        best = -1.0;
        for (int i = 0; i < pn; ++i) {
            const double dd = std::fabs(line.evaluate(pva->getP2D(i)));
            if (dd > best) {
                best = dd;
                third = i;
            }
        }
        if (best < 1e-6) {
            KexError(4, "DelaunayMesh2D::insert", "Vertices are collinear");
            return 0;
        }
        vertexArray = new GrVertexArray(0, pva->getMode(), 2);
        vertexArray->addVertex(*pva, 0);
        vertexArray->addVertex(*pva, far);
        vertexArray->addVertex(*pva, third);
        const int k = orientation == 2 ? -1 : 1;
        if (triSide(pos(0), pos(1), pos(2)) == k)
            startTriangle(0, 1, 2);
        else
            startTriangle(0, 2, 1);
        if (vertexQuadtree)
            for (int v = 0; v < 3; ++v) vertexQuadtree->insertVertex(*vertexArray, v);
        pointVerticesTo(static_cast<MeshEl*>(elementList().items[elementList().count - 1]));
        isConvex = 1;
    }
    vertexArray->setGrowStep(std::max(1, pn));
    elementList().growStep = std::max(20, 18 * pn);
    // Polygons and plain polygon meshes are closed; an open polyline is not.
    auto* asPolygon = dynamic_cast<Polygon2D*>(&polygon);
    const bool closed = !asPolygon || asPolygon->isClosed();
    int ok = 1;
    PointerArray& elements = polygon.elementList();
    for (int e = 0; e < elements.count; ++e) {
        auto* el = static_cast<MeshEl*>(elements.items[e]);
        if (!el || el->deleted) continue;
        const int k = el->vertexCount();
        for (int i = 0; i + 1 < k; ++i)
            if (insertEdge(pva->getVertex(el->getVertex(i)), pva->getVertex(el->getVertex(i + 1))) != 1)
                ok = 0;
        if (closed && k > 2)
            if (insertEdge(pva->getVertex(el->getVertex(k - 1)), pva->getVertex(el->getVertex(0))) != 1)
                ok = 0;
    }
    compactAfterEdge();
    return ok;
}

// ------------------------------------------------------------- releasing constraints

int DelaunayMesh2D::unconstrainFrom(const P2D& p, const P2D& q, MeshLocation* location, bool segment) {
    MeshLocation where = location ? *location : getSurroundingEl(p, nullptr);
    if (where.kind != 3 || !where.element) return -1;
    if (classify(where.element, p) == 0) {
        where = getSurroundingEl(p, nullptr);
        if (where.kind != 3 || !where.element) return -1;
    }
    int a = -1;
    for (int k = 0; k < 3 && a < 0; ++k)
        if (pos(where.element->getVertex(k)) == p) a = where.element->getVertex(k);
    if (a < 0) return -1;

    struct Pending {
        MeshEl* element;
        int edge;
    };
    std::deque<Pending> z;
    const BBox2D box(p, q);
    int continueFrom = -1;
    PointerArray around = elementsAroundVertex(a, where.element);
    for (int i = 0; i < around.count; ++i) {
        auto* e = static_cast<MeshEl*>(around.items[i]);
        const int c = e->indexOfVertex(a);
        const int after = e->getVertex((c + 1) % 3), before = e->getVertex((c + 2) % 3);
        int edge = -1;
        if (pos(after) == q)
            edge = c;
        else if (pos(before) == q)
            edge = (c + 2) % 3;
        else if (segment) {
            if (triSide(p, q, pos(after)) == 0 && box.contains(pos(after)) && pos(after) != p) {
                edge = c;
                continueFrom = after;
            } else if (triSide(p, q, pos(before)) == 0 && box.contains(pos(before)) && pos(before) != p) {
                edge = (c + 2) % 3;
                continueFrom = before;
            }
        }
        if (edge >= 0) {
            e->linkEdgeFlag(edge, 0);
            z.push_back({e, edge});
            break;
        }
    }

    std::vector<MeshEl*> fresh;
    std::vector<MeshEl*> old;
    while (!z.empty()) {
        const Pending item = z.front();
        z.pop_front();
        MeshEl* n = item.element;
        const int i = item.edge;
        if (n->isBorder || n->deleted || n->mark == 1 || n->mark == 3) continue;
        const EdgeRef across = n->getNeighbour(i);
        if (across.flag) continue;
        const int o = n->getVertex((i + 2) % 3);
        const P2D po = pos(o);
        std::vector<EdgeRef> hull;
        std::vector<MeshEl*> taken;
        std::vector<EdgeRef*> stack{n->neighbourRef(i)};
        while (!stack.empty()) {
            EdgeRef* r = stack.back();
            stack.pop_back();
            MeshEl* x = r->elem;
            if (x->isBorder || r->flag || x == n || x->mark == 1 || x->mark == 3) {
                hull.push_back(*r);
                continue;
            }
            if (inCircle(x, po) != 0) {
                taken.push_back(x);
                x->mark = x->mark == 4 ? 3 : 1;
                const int k = r->edge;
                stack.push_back(x->neighbourRef((k + 1) % 3));
                stack.push_back(x->neighbourRef((k + 2) % 3));
            } else {
                hull.push_back(*r);
            }
        }
        if (hull.size() <= 1) {
            for (MeshEl* x : taken) x->mark = x->mark == 3 ? 4 : 0;
            continue;
        }
        const EdgeRef nPrev = n->getNeighbour((i + 1) % 3);
        const EdgeRef nNext = n->getNeighbour((i + 2) % 3);
        z.push_back({nPrev.elem, nPrev.edge});
        z.push_back({nNext.elem, nNext.edge});
        MeshEl3* prevTri = nullptr;
        for (size_t h = 0; h < hull.size(); ++h) {
            const EdgeRef& r = hull[h];
            const int c = r.elem->vertexCount();
            MeshEl3* t = makeTriangle(r.elem->getVertex((r.edge + 1) % c), r.elem->getVertex(r.edge), o);
            t->mark = 4;
            t->label = n->label;
            linkRef(t, 0, r);
            if (prevTri)
                link(t, 1, prevTri, 2, 0);
            else
                linkRef(t, 1, nPrev);
            prevTri = t;
            fresh.push_back(t);
        }
        linkRef(prevTri, 2, nNext);
        n->mark = n->mark == 4 ? 3 : 1;
        taken.push_back(n);
        for (MeshEl* x : taken) old.push_back(x);
    }

    PointerArray created, removed;
    for (MeshEl* t : fresh) {
        if (t->mark == 3) {
            delete t;
            continue;
        }
        t->mark = 0;
        created.append(t);
    }
    for (MeshEl* x : old)
        if (x->mark == 1) {
            x->mark = 0;
            removed.append(x);
        }
    if (!fresh.empty()) {
        deleteElements(&removed, 0);
        appendElements(created);
        ++pendingCompactions;
        for (int i = 0; i < created.count; ++i) pointVerticesTo(static_cast<MeshEl*>(created.items[i]));
    }
    if (segment && continueFrom >= 0 && pos(continueFrom) != q)
        unconstrainFrom(pos(continueFrom), q, nullptr, true);
    return 1;
}

bool DelaunayMesh2D::unconstrainEdge(const P2D& p, const P2D& q, MeshLocation* location) {
    return unconstrainFrom(p, q, location, false) == 1;
}

int DelaunayMesh2D::unconstrainSegment(const P2D& p, const P2D& q, MeshLocation* location) {
    return unconstrainFrom(p, q, location, true);
}

int DelaunayMesh2D::removePointOnConstrEdge(int v) {
    std::vector<P2D> ends;
    PointerArray around = elementsAroundVertex(v, nullptr);
    for (int i = 0; i < around.count; ++i) {
        auto* e = static_cast<MeshEl*>(around.items[i]);
        const int c = e->indexOfVertex(v);
        if (c < 0) continue;
        if (e->getNeighbour(c).flag)
            ends.push_back(pos(e->getVertex((c + 1) % 3)));
        else if (e->getNeighbour((c + 2) % 3).flag)
            ends.push_back(pos(e->getVertex((c + 2) % 3)));
    }
    if (ends.size() != 4) {
        KexError(4, "Delaunay2D::removePointOnConstrEdge", "cannot remove point (1) !");
        return 0;
    }
    const P2D a = ends[0];
    const P2D b = ends[1] != a ? ends[1] : ends[2];
    const P2D pv = pos(v);
    if (triSide(a, b, pv) != 0) {
        KexError(4, "Delaunay2D::removePointOnConstrEdge", "cannot remove point (2) !");
        return 0;
    }
    if (!unconstrainEdge(a, pv, nullptr)) return 0;
    if (!unconstrainEdge(pv, b, nullptr)) return 0;
    const int removed = removePoint(v, nullptr, nullptr, nullptr);
    if (removed != 1) return removed;
    return insertEdge(a, b);
}

// ------------------------------------------------------------- grid

void DelaunayMesh2D::insertConstrainedGrid(double x0, double y0, double x1, double y1, int n) {
    if (n <= 0) return;
    auto at = [&](int i, int j) { return P2D(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * j / n); };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            insertVertex(at(i, j), nullptr, nullptr, nullptr);
            if (i > 0 && j > 0) {
                if (j < n) insertEdge(at(i, j), at(i - 1, j));
                if (i < n) insertEdge(at(i, j), at(i, j - 1));
            }
        }
}

// ------------------------------------------------------------- splitting an edge by points

TriangulationState DelaunayMesh2D::getEdgeSplitRegion(const P2D* points, int count,
                                                      const MeshLocation& where) {
    TriangulationState region(3);
    MeshEl* b = where.element;
    if (!b || where.kind != 2) {
        region.mode = 0;
        return region;
    }
    std::vector<EdgeRef*> stack;
    auto take = [&](MeshEl* e) {
        region.elementList.append(e);
        e->mark = 1;
    };
    const int i = where.index;
    EdgeRef* n = b->neighbourRef(i);
    MeshEl* c = n->elem;
    const int j = n->edge;
    if (n->flag) {
        region.vertexA = b->getVertex(i);
        region.vertexB = b->getVertex((i + 1) % b->vertexCount());
    }
    if (c->isBorder) {
        region.firstEdge = region.lastEdge = j;
        region.edgeCount = 1;
        region.startElement = c;
    }
    if (b->isBorder) {
        region.firstEdge = region.lastEdge = i;
        region.edgeCount = 1;
        region.startElement = b;
    }
    if (!b->isBorder) {
        stack.push_back(b->neighbourRef((i + 1) % 3));
        stack.push_back(b->neighbourRef((i + 2) % 3));
        take(b);
    }
    if (!c->isBorder) {
        stack.push_back(c->neighbourRef((j + 1) % 3));
        stack.push_back(c->neighbourRef((j + 2) % 3));
        take(c);
    }
    bool failed = false;
    while (!stack.empty()) {
        EdgeRef* r = stack.back();
        stack.pop_back();
        MeshEl* x = r->elem;
        if (x->mark) {
            failed = true;
            break;
        }
        bool joins = false;
        if (!x->isBorder && !r->flag)
            for (int k = 0; k < count && !joins; ++k) joins = inCircle(x, points[k]) != 0;
        if (!joins) {
            region.boundaryList.append(r);
            continue;
        }
        take(x);
        stack.push_back(x->neighbourRef((r->edge + 1) % 3));
        stack.push_back(x->neighbourRef((r->edge + 2) % 3));
    }
    for (int e = 0; e < region.elementList.count; ++e)
        static_cast<MeshEl*>(region.elementList.items[e])->mark = 0;
    if (failed) {
        region.reset();
        region.mode = 0;
    }
    return region;
}

int DelaunayMesh2D::insertPointsOnEdge(const P2D* points, int* vertices, int count, TriangulationState& state,
                                       PointerArray* newElements, PointerArray* removedElements) {
    if (state.mode != 3 || state.boundaryList.count == 0 || count <= 0) return 0;
    const int m = state.boundaryList.count;
    std::vector<EdgeRef> ring(static_cast<size_t>(m));
    std::vector<int> r(static_cast<size_t>(m + 1));
    for (int i = 0; i < m; ++i) __builtin_prefetch(static_cast<EdgeRef*>(state.boundaryList.items[i])->elem);
    for (int i = 0; i < m; ++i) {
        ring[i] = *static_cast<EdgeRef*>(state.boundaryList.items[i]);
        r[i] = startVertex(ring[i]);
    }
    r[m] = ring[m - 1].elem->getVertex((ring[m - 1].edge + 1) % ring[m - 1].elem->vertexCount());
    std::vector<int> run(vertices, vertices + count);
    if (count > 1 && distance(points[count - 1], pos(r[0])) < distance(points[0], pos(r[0])))
        std::reverse(run.begin(), run.end());
    const int firstRun = run.front(), lastRun = run.back();
    MeshEl* oldBorder = state.startElement;
    std::vector<int> x = run;
    if (!oldBorder)
        for (int i = count - 2; i >= 0; --i) x.push_back(run[static_cast<size_t>(i)]);
    const int len = static_cast<int>(x.size());
    const bool constrained = state.vertexA >= 0;
    auto spokeFlag = [&](int ringVertex, int runVertex) {
        return (ringVertex == state.vertexA || ringVertex == state.vertexB) && ringVertex >= 0 &&
                       (runVertex == firstRun || runVertex == lastRun)
                   ? 1
                   : 0;
    };
    const int k = orientation == 2 ? 1 : -1;
    struct Made {
        MeshEl3* t;
        int consume;
        int create;
    };
    std::vector<Made> made;
    std::vector<MeshEl3*> runTriangles;
    int i = 0, j = 0;
    while (i < len - 1 || j < m) {
        bool join;
        if (i >= len - 1) {
            join = true;
        } else if (j >= m) {
            join = false;
        } else {
            const P2D xi = pos(x[i]), rj = pos(r[j]);
            join = triSide(xi, rj, pos(r[j + 1])) == k;
            if (join && triSide(xi, rj, pos(x[i + 1])) == k)
                join = triInCircle(pos(r[j + 1]), rj, xi, orientation, pos(x[i + 1])) == 0;
        }
        Made step;
        if (join) {
            step = {makeTriangle(r[j + 1], r[j], x[i]), 1, 2};
            linkRef(step.t, 0, ring[j]);
            ++j;
        } else {
            step = {makeTriangle(x[i], x[i + 1], r[j]), 2, 1};
            runTriangles.push_back(step.t);
            ++i;
        }
        if (!made.empty()) {
            const Made& prev = made.back();
            // The shared spoke runs between x[i] (run) and r[j] (ring).
            const int a = prev.t->v[prev.create], bEnd = prev.t->v[(prev.create + 1) % 3];
            const bool aIsRing =
                std::find(r.begin(), r.end(), a) != r.end() && std::find(x.begin(), x.end(), a) == x.end();
            link(step.t, step.consume, prev.t, prev.create,
                 aIsRing ? spokeFlag(a, bEnd) : spokeFlag(bEnd, a));
        }
        made.push_back(step);
    }
    if (made.empty()) return 0;
    // Run edges: the forward pass against the backward pass, or the border.
    const int runFlag = constrained ? 1 : 0;
    PointerArray created;
    for (const Made& s : made) created.append(s.t);
    if (!oldBorder) {
        const int pairs = count - 1;
        for (int f = 0; f < pairs; ++f)
            link(runTriangles[static_cast<size_t>(f)], 0,
                 runTriangles[static_cast<size_t>(2 * pairs - 1 - f)], 0, runFlag);
        const Made& first = made.front();
        const Made& last = made.back();
        link(last.t, last.create, first.t, first.consume, spokeFlag(r[0], x[0]));
    } else {
        const int d = oldBorder->vertexCount();
        const int keep = d - state.edgeCount + 1;
        auto* border = new MeshElN(keep + count);
        border->isBorder = 1;
        border->orientation = oldBorder->orientation;
        int p = 0;
        for (int q = 0; q < keep; ++q, ++p) {
            const int oldIndex = (state.lastEdge + 1 + q) % d;
            border->setVertex(p, oldBorder->getVertex(oldIndex));
            if (q < keep - 1) {
                const EdgeRef o = oldBorder->getNeighbour(oldIndex);
                link(border, p, o.elem, o.edge, o.flag);
            }
        }
        // keep - 1: from the last old vertex (r[m]) to the last run vertex.
        const Made& last = made.back();
        link(border, keep - 1, last.t, last.create, spokeFlag(r[m], x[len - 1]));
        for (int q = count - 1; q >= 0; --q, ++p) {
            border->setVertex(p, run[static_cast<size_t>(q)]);
            if (q > 0) link(border, p, runTriangles[static_cast<size_t>(q - 1)], 0, runFlag);
        }
        const Made& first = made.front();
        link(border, keep + count - 1, first.t, first.consume, spokeFlag(r[0], x[0]));
        borderList().remove(oldBorder);
        delete oldBorder;
        state.startElement = border;
        borderList().append(border);
    }
    ++pendingCompactions;
    deleteElements(&state.elementList, 0);
    appendElements(created);
    for (int e = 0; e < created.count; ++e) pointVerticesTo(static_cast<MeshEl*>(created.items[e]));
    if (newElements) newElements->appendAll(created);
    if (removedElements) removedElements->appendAll(state.elementList);
    return 1;
}

// Lawson edge flips over a region of the triangle mesh, with the virtual
// flip test needsFlip (never true for the plain mesh).

#include "geometry/core/RobustPredicates.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <algorithm>
#include <deque>
#include <set>
#include <utility>
#include <vector>

namespace {

// Sets both directions at once, so edge i of a and edge j of b name each other and carry the same
// flag.
inline void link(MeshEl* a, int i, MeshEl* b, int j, int flag) {
    a->setNeighbour(i, j, b, flag);
    b->setNeighbour(j, i, a, flag);
}

// Attaches a to the element that r names and passes r's flag on, so an outer edge keeps its flag
// when the triangle behind it is replaced.
inline void linkRef(MeshEl* a, int i, const EdgeRef& r) { link(a, i, r.elem, r.edge, r.flag); }

// Mark 4 is a region triangle not yet replaced, mark 2 one made by a flip. Any other mark bars the
// flip, which confines optimize to its region.
inline bool flippable(const MeshEl* e) {
    return e && !e->isBorder && e->vertexCount() == 3 && (e->mark == 4 || e->mark == 2);
}

}  // namespace

// The references are not compared, so two records of one edge count as equal whichever side they
// came from. Order example: (7, 3), (7, 2), (5, 4).
int compareEdgePairs(const EdgePair& a, const EdgePair& b) {
    if (a.higher != b.higher) return a.higher > b.higher ? -1 : 1;
    if (a.lower != b.lower) return a.lower > b.lower ? -1 : 1;
    return 0;
}

// Direction does not matter: EdgeKey(5, 2) and EdgeKey(2, 5) both have low 2 and high 5 and
// compare equal.
int compareEdgeKeys(const EdgeKey& a, const EdgeKey& b) {
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    return 0;
}

// Replaces the two triangles at the edge by two new ones on the other diagonal and returns 1, or
// returns 0 with nothing changed. It relies on the marks set by optimize, which also updates the
// element list and the vertices' elements afterwards.
int TriangleMesh2D::flipEdge(PtrQueue& queue, const EdgeRef& edge, PointerArray& created,
                             PointerArray& removed) {
    MeshEl* s = edge.elem;
    const int b = edge.edge;
    if (!flippable(s) || s->getNeighbour(b).flag != 0) return 0;
    const EdgeRef across = s->getNeighbour(b);
    MeshEl* p = across.elem;
    const int f = across.edge;
    if (!flippable(p)) return 0;
    // The neighbour runs the shared edge the other way, so its opposite corner is again two steps
    // on. With b = 2 the edge joins corners 2 and 0, and corner 1 is opposite.
    int e0 = s->getVertex(b), e1 = s->getVertex((b + 1) % 3), o0 = s->getVertex((b + 2) % 3),
        o1 = p->getVertex((f + 2) % 3);
    if (kex::segmentsMeet(pos(o0), pos(o1), pos(e0), pos(e1)) != 1) return 0;
    if (!needsFlip(e0, e1, o0, o1)) return 0;
    // 4 becomes 1 (replaced region triangle) and 2 becomes 3 (replaced product of an earlier
    // flip). Neither passes flippable, so references still waiting in the queue to these triangles
    // have no effect.
    s->mark = s->mark == 4 ? 1 : 3;
    p->mark = p->mark == 4 ? 1 : 3;
    removed.append(s);
    removed.append(p);
    const EdgeRef pPrev = p->getNeighbour((f + 2) % 3), sNext = s->getNeighbour((b + 1) % 3),
                  sPrev = s->getNeighbour((b + 2) % 3), pNext = p->getNeighbour((f + 1) % 3);
    MeshEl3* w = makeTriangle(o0, o1, e1);
    MeshEl3* c = makeTriangle(o1, o0, e0);
    w->label = s->label;
    c->label = p->label;
    w->mark = c->mark = 2;
    link(w, 0, c, 0, 0);
    linkRef(w, 1, pPrev);
    linkRef(w, 2, sNext);
    linkRef(c, 1, sPrev);
    linkRef(c, 2, pNext);
    created.append(w);
    created.append(c);
    // Edge 0 is the new diagonal and is not queued. The four outer edges may need a flip now that
    // the triangle on this side has changed.
    for (MeshEl3* t : {w, c})
        for (int i = 1; i <= 2; ++i)
            if (flippable(t->refs[i].elem)) queue.append(new EdgeRef(t->refs[i]));
    return 1;
}

void TriangleMesh2D::optimize(PointerArray* region, PointerArray* created, PointerArray* removed) {
    PointerArray localRegion, localCreated, localRemoved;
    const bool destroyRemoved = removed == nullptr;
    if (!region) {
        localRegion = elementList();
        region = &localRegion;
    }
    if (!created) created = &localCreated;
    if (!removed) removed = &localRemoved;
    PointerArray& list = elementList();
    // Marks are cleared over the whole list, not just the region, because a leftover 2 or 4
    // outside it would let flips cross the region's border.
    for (int i = 0; i < list.count; ++i)
        if (auto* e = static_cast<MeshEl*>(list.items[i])) e->mark = 0;
    PtrQueue queue;
    for (int i = 0; i < region->count; ++i) {
        auto* q = static_cast<MeshEl*>(region->items[i]);
        if (!q || q->deleted || q->isBorder || q->vertexCount() != 3) continue;
        for (int k = 0; k < 3; ++k) {
            const EdgeRef r = q->getNeighbour(k);
            // The neighbour has mark 4 only if it was visited earlier, so an inner edge is queued
            // by the second of its two triangles and an edge on the region's rim not at all.
            if (r.elem && !r.elem->isBorder && r.elem->mark == 4)
                queue.append(new EdgeRef(q->getNeighbour(k)));
        }
        q->mark = 4;
    }
    PointerArray made, gone;
    while (auto* r = static_cast<EdgeRef*>(queue.takeFirst())) {
        // The queued reference names the element across the edge to test.
        const EdgeRef edge = *r;
        delete r;
        flipEdge(queue, edge, made, gone);
    }
    for (int i = 0; i < made.count; ++i) {
        auto* t = static_cast<MeshEl*>(made.items[i]);
        if (t->mark == 3) {
            delete t;
            continue;
        }
        t->mark = 0;
        created->append(t);
    }
    for (int i = 0; i < gone.count; ++i) {
        auto* t = static_cast<MeshEl*>(gone.items[i]);
        if (t->mark == 1) removed->append(t);
    }
    // The vertices may still name replaced triangles.
    for (int i = 0; i < created->count; ++i) pointVerticesTo(static_cast<MeshEl*>(created->items[i]));
    for (int i = 0; i < region->count; ++i)
        if (auto* e = static_cast<MeshEl*>(region->items[i])) e->mark = 0;
    if (removed->count) {
        // If the caller asked for the removed triangles, they are only counted as pending here,
        // and a later compaction drops them from the list.
        deleteElements(removed, destroyRemoved ? 2 : 0);
        if (!destroyRemoved) ++pendingCompactions;
    }
    appendElements(*created);
}

// Flips by rewriting the two triangles themselves, so no element is created or removed. Unlike
// optimize, it does not stop at the region: an edge to a neighbour outside is queued too, and
// flips can spread from there. Marks must be 0 on entry, since a marked triangle is not reported
// as changed.
void TriangleMesh2D::optimizeInPlace(PointerArray& region, PointerArray* changed) {
    // Each edge once, keyed by its higher and lower vertex number.
    auto before = [](const EdgePair& a, const EdgePair& b) { return compareEdgePairs(a, b) < 0; };
    std::set<EdgePair, decltype(before)> held(before);
    std::deque<EdgePair> queue;
    auto enqueue = [&](MeshEl* e, int i) {
        const EdgeRef r = e->getNeighbour(i);
        if (!r.elem || r.elem->isBorder || e->isBorder) return;
        const int a = e->getVertex(i), b = e->getVertex((i + 1) % 3);
        EdgePair pair;
        pair.higher = std::max(a, b);
        pair.lower = std::min(a, b);
        pair.first = EdgeRef(i, e, r.flag);
        pair.second = r;
        if (held.insert(pair).second) queue.push_back(pair);
    };
    for (int i = 0; i < region.count; ++i) {
        auto* t = static_cast<MeshEl*>(region.items[i]);
        if (!t || t->deleted || t->isBorder || t->vertexCount() != 3) continue;
        for (int k = 0; k < 3; ++k) enqueue(t, k);
    }
    if (changed) changed->count = 0;
    std::vector<MeshEl*> touched;
    bool flipped = false;
    while (!queue.empty()) {
        const EdgePair item = queue.front();
        queue.pop_front();
        // Once taken, the edge may be queued again by a later flip next to it.
        held.erase(item);
        // The pair's element may have been rewritten since it was queued:
        // find the edge again by its two vertices.
        MeshEl* e = item.first.elem;
        const int ia = e->indexOfVertex(item.higher), ib = e->indexOfVertex(item.lower);
        if (ia < 0 || ib < 0 || e->deleted) continue;
        // The edge starts at whichever vertex is followed by the other: positions 2 and 0 give i =
        // 2, and so do 0 and 2.
        const int i = (ia + 1) % 3 == ib ? ia : ib;
        const EdgeRef r = e->getNeighbour(i);
        if (!r.elem || r.flag || r.elem->isBorder || e->isBorder) continue;
        // l is the side on which the edge runs from the lower to the higher number.
        MeshEl* l = e->getVertex(i) == item.lower ? e : r.elem;
        const int li = l == e ? i : r.edge;
        MeshEl* m = l == e ? r.elem : e;
        const int mi = l == e ? r.edge : i;
        int g = item.higher, h = item.lower;
        int C = l->getVertex((li + 2) % 3), G = m->getVertex((mi + 2) % 3);
        const int want = orientation;
        auto orientedAs = [&](int x, int y, int z) {
            const int turn = kex::orient2d(pos(x), pos(y), pos(z));
            return (want == 2 && turn > 0) || (want != 2 && turn < 0);
        };
        // The first two tests check the present triangles, the last two those after the flip. A
        // zero turn fails as well: with h (0, 0), g (2, 0), C (1, 1) and G (3, -1), the points C,
        // G, g are collinear and the edge stays.
        if (!orientedAs(g, C, h) || !orientedAs(h, G, g) || !orientedAs(C, G, g) || !orientedAs(G, C, h))
            continue;
        if (!needsFlip(g, h, C, G)) continue;
        // l = (h, g, C), m = (g, h, G): outer edges g-C and C-h of l, h-G and G-g of m.
        const EdgeRef lgC = l->getNeighbour((li + 1) % 3), lCh = l->getNeighbour((li + 2) % 3);
        const EdgeRef mhG = m->getNeighbour((mi + 1) % 3), mGg = m->getNeighbour((mi + 2) % 3);
        auto* L = static_cast<MeshEl3*>(l);
        auto* M = static_cast<MeshEl3*>(m);
        L->v[0] = C;
        L->v[1] = G;
        L->v[2] = g;
        M->v[0] = G;
        M->v[1] = C;
        M->v[2] = h;
        link(L, 0, M, 0, 0);
        linkRef(L, 1, mGg);
        linkRef(L, 2, lgC);
        linkRef(M, 1, lCh);
        linkRef(M, 2, mhG);
        flipped = true;
        // The mark lets a triangle flipped several times enter the lists once.
        for (MeshEl* t : {l, m})
            if (!t->mark) {
                t->mark = 1;
                touched.push_back(t);
                if (changed) changed->append(t);
            }
        enqueue(L, 1);
        enqueue(L, 2);
        enqueue(M, 1);
        enqueue(M, 2);
    }
    for (MeshEl* t : touched) {
        t->mark = 0;
        if (flipped) pointVerticesTo(t);
    }
}

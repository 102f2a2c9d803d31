// Vertex removal from the Delaunay mesh: the star of the vertex is cut out
// and refilled (interior vertex: Delaunay third vertex per base edge; border
// vertex: empty-circle ears, the rest becomes border).

#include "geometry/core/KexError.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/DelaunayMesh2D.h"

#include <limits>
#include <vector>

namespace {

// Both sides get the same flag; the walks around a vertex rely on this symmetry.
inline void link(MeshEl* a, int i, MeshEl* b, int j, int flag) {
    a->setNeighbour(i, j, b, flag);
    b->setNeighbour(j, i, a, flag);
}

inline void linkRef(MeshEl* a, int i, const EdgeRef& r) { link(a, i, r.elem, r.edge, r.flag); }

// Edge i runs from vertex i to vertex i + 1, modulo the vertex count, so edge 2 of a triangle ends
// at vertex 0.
inline int startVertex(const EdgeRef& r) { return r.elem->getVertex(r.edge); }

inline int endVertex(const EdgeRef& r) { return r.elem->getVertex((r.edge + 1) % r.elem->vertexCount()); }

}  // namespace

// Returns 1 when v is removed, 0 on an error and -1 when the border polygon is too small to lose a
// vertex. A constrained interior edge at v passes the work on to removePointOnConstrEdge(). The
// first turn around v only classifies it and the second collects the star, so the mesh stays
// unchanged until a fill method runs.
int DelaunayMesh2D::removePoint(int v, PointerArray* newElements, PointerArray* removedElements,
                                MeshEl* hint) {
    PointerArray localNew, localRemoved;
    PointerArray& created = newElements ? *newElements : localNew;
    PointerArray& removed = removedElements ? *removedElements : localRemoved;
    created.count = 0;
    created.growStep = 20;
    removed.count = 0;
    removed.growStep = 20;
    TriangulationState star(4);

    MeshEl* start = nullptr;
    int n = -1;
    const int nv = vertexArray ? vertexArray->getNumVertices() : 0;
    if (v >= 0 && v < nv) {
        if (vertexElList) {
            auto* e = v < vertexElList->count ? static_cast<MeshEl*>(vertexElList->items[v]) : nullptr;
            if (e && !e->deleted && !e->isBorder) {
                start = e;
                n = e->indexOfVertex(v);
            }
        } else {
            // Only a hit on a corner that carries index v counts; another vertex found at the same
            // position is not taken for v.
            const MeshLocation where = getSurroundingEl(pos(v), hint);
            if (where.kind == 3 && where.element && where.element->getVertex(where.index) == v) {
                start = where.element;
                n = where.index;
            }
        }
    }
    if (!start || n < 0) {
        KexError(4, "DelaunayMesh2D::removePoint()", "Vertex does not belong to triangulation");
        return 0;
    }

    // First turn around v: is it on the border, on a constrained line?
    MeshEl* border = nullptr;
    {
        MeshEl* cur = start;
        int leave = n;
        long guard = static_cast<long>(elementList().count) + 4;
        // Edge leave starts at v in cur. The neighbour sees it reversed, as its edge r ending at
        // v, so its edge r + 1 starts at v again. The border polygon is crossed like a triangle,
        // and guard ends the walk if the links do not lead back to start.
        while (guard-- > 0) {
            const EdgeRef across = cur->getNeighbour(leave);
            MeshEl* w = across.elem;
            if (!w) break;
            const int r = across.edge;
            if (w->isBorder) {
                border = w;
                // In the border polygon firstEdge ends at v and lastEdge starts there. The flags
                // of these two edges go to vertexA and vertexB for fillBorderNotch().
                star.firstEdge = r;
                star.lastEdge = (r + 1) % w->vertexCount();
                star.startElement = w;
                star.edgeCount = 2;
                if (across.flag) star.vertexA = 1;
            } else if (cur->isBorder) {
                if (across.flag) star.vertexB = 1;
            } else if (across.flag) {
                star.reset();
                return removePointOnConstrEdge(v);
            }
            cur = w;
            leave = (r + 1) % w->vertexCount();
            if (cur == start) break;
        }
    }
    if (border && border->vertexCount() <= 3) return -1;

    Tr2D notch;
    if (border) {
        const int c = border->vertexCount();
        const P2D prev = pos(border->getVertex(star.firstEdge));
        const P2D next = pos(border->getVertex((star.lastEdge + 1) % c));
        notch.set(prev, pos(v), next);
    }

    // Second turn: the star's triangles and the references opposite v.
    {
        MeshEl* cur;
        int entered;
        // At the border the walk runs from one border edge to the other. Inside, it begins at the
        // neighbour of start, so start itself is collected last.
        if (border) {
            const EdgeRef first = border->getNeighbour(star.lastEdge);
            cur = first.elem;
            entered = first.edge;
        } else {
            const EdgeRef first = start->getNeighbour(n);
            cur = first.elem;
            entered = first.edge;
        }
        long guard = static_cast<long>(elementList().count) + 4;
        while (cur && guard-- > 0) {
            if (cur->isBorder) break;
            star.elementList.append(cur);
            // With entry edge 0, v is corner 1, edge 2 lies opposite v and edge 1 leads to the
            // next triangle. The stored reference names the outer neighbour, which outlives the
            // star.
            star.boundaryList.append(cur->neighbourRef((entered + 2) % 3));
            const EdgeRef next = cur->getNeighbour((entered + 1) % 3);
            // A border vertex at the far end of an inner spoke that lies in the triangle of v and
            // its two border neighbours stops the removal.
            if (border && !next.elem->isBorder) {
                const int far = cur->getVertex((entered + 2) % 3);
                if (findBorderElement(far, cur) && notch.contains(pos(far)) != 0) {
                    KexError(4, "DelaunayMesh2D::removePoint()", "Cannot remove point!");
                    return 0;
                }
            }
            if (!border && cur == start) break;
            cur = next.elem;
            entered = next.edge;
        }
    }

    const int filled =
        border ? fillBorderNotch(star, created, removed) : fillStarHole(star, created, removed);
    if (!filled) return 0;

    ++pendingCompactions;
    appendElements(created);
    if (vertexElList) {
        // Entries of the ring vertices may still point into the star, so they are redirected
        // before it is deleted. The null entry makes a later call for v end in the error above.
        for (int i = 0; i < created.count; ++i) pointVerticesTo(static_cast<MeshEl*>(created.items[i]));
        vertexElList->setAt(v, nullptr);
    }
    if (vertexQuadtree) vertexQuadtree->removeVertex(*vertexArray, v);
    // A threshold of 0 or less switches compaction off; with 10 it runs once the count reaches 11.
    if (compactThreshold > 0 && compactThreshold < pendingCompactions) compactNow();
    deleteElements(&removed, 0);
    return 1;
}

// Fills a closed ring of m vertices with m - 2 triangles. created[t] and pending[t] belong
// together: that triangle has its base edge (a, b) and waits for its third vertex. The ring
// indices between a and b are still to be filled, with b = 0 standing for m.
int DelaunayMesh2D::fillStarHole(TriangulationState& state, PointerArray& created, PointerArray& removed) {
    if (state.mode != 4) return 0;
    created.count = 0;
    created.growStep = 20;
    const int m = state.boundaryList.count;
    if (m < 3) return 0;
    std::vector<EdgeRef> ring(static_cast<size_t>(m));
    std::vector<int> d(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        ring[i] = *static_cast<EdgeRef*>(state.boundaryList.items[i]);
        d[i] = startVertex(ring[i]);
    }
    const int k = orientation == 1 ? 1 : -1;
    std::vector<std::pair<int, int>> pending;
    pending.reserve(static_cast<size_t>(m));
    MeshEl3* first = makeTriangle(d[1], d[0], -1);
    linkRef(first, 0, ring[0]);
    created.append(first);
    pending.emplace_back(1, 0);
    auto follows = [m](int x, int y) { return y - x == 1 || x - y == m - 1; };  // y follows x
    for (int t = 0; t <= m - 3 && t < static_cast<int>(pending.size()); ++t) {
        const int a = pending[t].first, b = pending[t].second;
        auto* tri = static_cast<MeshEl3*>(created.items[t]);
        // Candidates run from a + 1 to f, the vertex before b: for m = 5 and base (1, 0) they are
        // 2, 3 and 4.
        const int f = (b + m - 1) % m;
        int h;
        if (a + 1 == f) {
            h = f;
        } else {
            h = -1;
            int i = a + 1;
            for (; i <= f; ++i)
                if (triSide(pos(d[a]), pos(d[b]), pos(d[i])) == k) {
                    h = i;
                    break;
                }
            if (h < 0) {
                h = f;
            } else {
                // A later candidate on the right side replaces h if it lies inside the circle
                // through a, b and h, so one pass settles the choice.
                for (++i; i <= f; ++i)
                    if (triSide(pos(d[a]), pos(d[b]), pos(d[i])) == k &&
                        triInCircle(pos(d[a]), pos(d[b]), pos(d[h]), orientation, pos(d[i])) == 1)
                        h = i;
            }
        }
        tri->v[2] = d[h];
        // A side between ring neighbours links to the outer element and keeps its flag; any other
        // side becomes the base of a new triangle. With m = 5 and h = 3 for base (1, 0), both (1,
        // 3) and (3, 0) are queued, which makes three triangles.
        if (follows(a, h)) {
            linkRef(tri, 2, ring[a]);
        } else {
            MeshEl3* nt = makeTriangle(d[a], d[h], -1);
            link(nt, 0, tri, 2, 0);
            created.append(nt);
            pending.emplace_back(a, h);
        }
        if (follows(h, b)) {
            linkRef(tri, 1, ring[h]);
        } else {
            MeshEl3* nt = makeTriangle(d[h], d[b], -1);
            link(nt, 0, tri, 1, 0);
            created.append(nt);
            pending.emplace_back(h, b);
        }
    }
    removed = state.elementList;
    return 1;
}

// Works on the open chain d[0] to d[m], whose ends are the border neighbours of v and are not cut.
// Ears are cut until none fits, then a new border polygon replaces the old one.
int DelaunayMesh2D::fillBorderNotch(TriangulationState& state, PointerArray& created, PointerArray& removed) {
    created.count = 0;
    created.growStep = 20;
    MeshEl* old = state.startElement;
    const int m = state.boundaryList.count;
    if (!old || m < 1) return 0;
    std::vector<EdgeRef> o(static_cast<size_t>(m));
    std::vector<int> d(static_cast<size_t>(m + 1)), prev(static_cast<size_t>(m + 1)),
        next(static_cast<size_t>(m + 1));
    std::vector<char> alive(static_cast<size_t>(m + 1), 1);
    for (int i = 0; i < m; ++i) {
        o[i] = *static_cast<EdgeRef*>(state.boundaryList.items[i]);
        d[i] = startVertex(o[i]);
    }
    d[m] = endVertex(o[m - 1]);
    for (int i = 0; i <= m; ++i) {
        prev[i] = i - 1;
        next[i] = i < m ? i + 1 : -1;
    }
    // The sign is opposite to fillStarHole() because triSide() gets the corners as i, q, p while
    // the triangle is built as i, p, q.
    const int k = orientation == 1 ? -1 : 1;
    int ears = 0;
    bool cut = m > 1;
    while (cut) {
        cut = false;
        for (int i = 1; i < m; ++i) {
            if (!alive[i]) continue;
            const int p = prev[i], q = next[i];
            const P2D pi = pos(d[i]), pp = pos(d[p]), pq = pos(d[q]);
            if (triSide(pi, pq, pp) != k) continue;
            bool empty = true;
            for (int j = 0; j <= m && empty; ++j)
                if (alive[j] && j != i && j != p && j != q &&
                    triInCircle(pi, pp, pq, orientation, pos(d[j])) == 1)
                    empty = false;
            if (!empty) continue;
            MeshEl3* t = makeTriangle(d[i], d[p], d[q]);
            linkRef(t, 0, o[p]);
            linkRef(t, 2, o[i]);
            // Edge 1 of t runs from d[p] to d[q] and replaces the two cut edges, so later ears and
            // the new border link to t.
            o[p] = EdgeRef(1, t, 0);
            created.append(t);
            next[p] = q;
            prev[q] = p;
            alive[i] = 0;
            ++ears;
            cut = true;
            break;
        }
    }

    const int h = old->vertexCount();
    // The old polygon loses v and gains the uncut inner chain vertices: h = 6, m = 4 and one ear
    // give 6 - 1 + 2 = 7.
    const int count = h + m - ears - 2;
    auto* border = new MeshElN(count);
    border->isBorder = 1;
    border->orientation = old->orientation;
    int pos0 = 0;
    for (int idx = (state.lastEdge + 1) % h; idx != state.firstEdge; idx = (idx + 1) % h) {
        border->setVertex(pos0, old->getVertex(idx));
        const EdgeRef r = old->getNeighbour(idx);
        if (r.elem) link(border, pos0, r.elem, r.edge, r.flag);
        ++pos0;
    }
    const int flag = (state.vertexA == 1 && state.vertexB == 1) ? 1 : 0;
    // The border runs against the chain order, hence the walk from d[m] back. d[0] is left out
    // because the copied part already begins with it.
    for (int q = m; q >= 0 && prev[q] >= 0; q = prev[q]) {
        border->setVertex(pos0, d[q]);
        const EdgeRef& r = o[prev[q]];
        link(border, pos0, r.elem, r.edge, flag);
        ++pos0;
    }
    borderList().remove(old);
    delete old;
    state.startElement = border;
    borderList().append(border);
    if (vertexElList) {
        MeshEl* lastEl = nullptr;
        // Surviving chain vertices get the element behind their own border edge. d[m] starts no
        // chain edge and shares the last one.
        for (int i = 0; i < m; ++i)
            if (alive[i]) {
                vertexElList->setAt(d[i], o[i].elem);
                lastEl = o[i].elem;
            }
        if (lastEl) vertexElList->setAt(d[m], lastEl);
    }
    removed = state.elementList;
    return 1;
}

// Fills the same kind of closed ring as fillStarHole(), but by cutting the ear with the smallest
// circumradius m - 2 times. It returns 0 when no vertex forms an ear.
int DelaunayMesh2D::fillStarHoleByEars(int vertex, TriangulationState& state, PointerArray& created,
                                       PointerArray& removed) {
    created.count = 0;
    created.growStep = 20;
    const int m = state.boundaryList.count;
    if (m < 3) return 0;
    std::vector<EdgeRef> o(static_cast<size_t>(m));
    std::vector<int> d(static_cast<size_t>(m)), prev(static_cast<size_t>(m)), next(static_cast<size_t>(m));
    std::vector<double> priority(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        o[i] = *static_cast<EdgeRef*>(state.boundaryList.items[i]);
        d[i] = startVertex(o[i]);
        prev[i] = (i + m - 1) % m;
        next[i] = (i + 1) % m;
    }
    const int k = orientation == 1 ? -1 : 1;
    const P2D centre = pos(vertex);
    // Negative means no ear at i. An ear that contains the removed vertex gets infinity, so it is
    // cut only when no finite one is left.
    auto rate = [&](int i) {
        const P2D a = pos(d[i]), b = pos(d[next[i]]), c = pos(d[prev[i]]);
        if (triSide(a, b, c) != k) return -1.0;
        const Tr2D t(a, b, c, orientation);
        if (t.containsExact(centre) == 1) return std::numeric_limits<double>::infinity();
        return t.circumradius();
    };
    for (int i = 0; i < m; ++i) priority[i] = rate(i);
    for (int step = 0; step < m - 2; ++step) {
        int c = -1;
        for (int i = 0; i < m; ++i)
            if (priority[i] > 0.0 && (c < 0 || priority[i] <= priority[c])) c = i;
        if (c < 0) return 0;
        const int p = prev[c], q = next[c];
        MeshEl3* t = makeTriangle(d[c], d[p], d[q]);
        linkRef(t, 0, o[p]);
        linkRef(t, 2, o[c]);
        // The last triangle closes the hole, so its edge 1 meets the remaining ring edge, which
        // starts at q.
        if (step == m - 3)
            linkRef(t, 1, o[q]);
        else
            o[p] = EdgeRef(1, t, 0);
        created.append(t);
        next[p] = q;
        prev[q] = p;
        priority[c] = -1.0;
        if (step < m - 3) {
            // Only p and q have new neighbours; rate() reads next and prev, so both must be
            // updated before.
            priority[p] = rate(p);
            priority[q] = rate(q);
        }
    }
    removed = state.elementList;
    return 1;
}

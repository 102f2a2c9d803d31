// Vertex insertion into the triangle mesh: the insertion region of a located
// point, the fan that replaces it (with new triangles or rewriting the old
// ones in place), single and bulk insertion.

#include "geometry/core/KexError.h"
#include "geometry/core/Line2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <algorithm>
#include <vector>

namespace {

// Adds points to a triangle mesh by locating the point, collecting a region (the triangles to
// replace and the edges around them) and joining each boundary edge to the new vertex. Edge i of
// an element runs from corner i to corner i + 1, and two neighbours see their shared edge in
// opposite directions. The boundary holds edges as the elements beyond the region see them, each
// starting where the one before ended; both retriangulate methods rely on that order to link
// consecutive fan triangles. Space outside the mesh is represented by border elements, and a fan
// that touches one replaces it.
inline void link(MeshEl* a, int i, MeshEl* b, int j, int flag) {
    a->setNeighbour(i, j, b, flag);
    b->setNeighbour(j, i, a, flag);
}

// link for two of the mesh's own triangles, their references set directly.
inline void linkTriangles(MeshEl3* a, int i, MeshEl3* b, int j, int flag) {
    a->refs[i].assign(j, b, flag);
    b->refs[j].assign(i, a, flag);
}

// Stops at the first entry that is neither null nor deleted, so the result is 1 or 0 and tells
// whether something is live, not how many.
inline int liveCount(const PointerArray& list) {
    for (int i = 0; i < list.count; ++i) {
        auto* e = static_cast<MeshEl*>(list.items[i]);
        if (e && !e->deleted) return 1;
    }
    return 0;
}

}  // namespace

// ------------------------------------------------------------- hooks

int TriangleMesh2D::getCavitySize(const P2D&, MeshEl*) { return 0; }

bool TriangleMesh2D::needsFlip(int&, int&, int&, int&) { return false; }

void TriangleMesh2D::getInsertionRegion(const P2D&, const MeshLocation&, TriangulationState&) {}

TriangulationState TriangleMesh2D::getInsertionRegion(const P2D& point, const MeshLocation& where) {
    TriangulationState region(1);
    MeshEl* t = where.element;
    // Mode 0 marks a region that must not be built: both retriangulate methods return 0 for it. A
    // point on an existing vertex (kind 3) ends here too, as it would produce flat fan triangles.
    if (!t || where.kind == 3) {
        region.mode = 0;
        return region;
    }
    switch (where.kind) {
        // Inside triangle (v0, v1, v2) the references are taken in the order 2, 1, 0. From
        // outside, these edges run v0 to v2, v2 to v1 and v1 to v0, which is the unbroken chain
        // the fan needs.
        case 1:
            region.elementList.append(t);
            region.boundaryList.append(t->neighbourRef(2));
            region.boundaryList.append(t->neighbourRef(1));
            region.boundaryList.append(t->neighbourRef(0));
            break;
        case 2: {
            const int c = where.index;
            EdgeRef* across = t->neighbourRef(c);
            MeshEl* n = across->elem;
            const int f = across->edge;
            // A point on a border edge splits just that edge, so the visible range is the single
            // edge f and the fan stays open there instead of closing into a ring.
            if (n->isBorder) {
                region.startElement = n;
                region.firstEdge = region.lastEdge = f;
                region.edgeCount = 1;
            }
            // The point cuts a constrained edge in two. Its ends are remembered so that the fan
            // edges running from the new vertex to them can take over the flag.
            if (across->flag) {
                region.vertexA = t->getVertex(c);
                region.vertexB = t->getVertex((c + 1) % 3);
            }
            region.elementList.append(t);
            // With triangles on both sides, the chain goes round the apex of n first and then
            // round the apex of t, giving four edges. At the border only the two edges of t
            // remain.
            if (!n->isBorder) {
                region.elementList.append(n);
                region.boundaryList.append(n->neighbourRef((f + 2) % 3));
                region.boundaryList.append(n->neighbourRef((f + 1) % 3));
            }
            region.boundaryList.append(t->neighbourRef((c + 2) % 3));
            region.boundaryList.append(t->neighbourRef((c + 1) % 3));
            break;
        }
        case 0: {
            MeshEl* b = t;
            const int d = b->vertexCount();
            const int c = where.index;
            // A border element winds opposite to the triangles, so a point beyond one of its edges
            // has the same triSide sign that a triangle's own interior has.
            const int want = orientation == 1 ? 1 : -1;
            auto visible = [&](int k) {
                return triSide(pos(b->getVertex(k)), pos(b->getVertex((k + 1) % d)), point) == want;
            };
            // The located edge is taken as visible without a test, then the range grows forwards
            // and backwards. An edge collinear with the point stops it, since it would give a flat
            // triangle. Both loops share count, so no edge is taken twice even if the range goes
            // round the element. With d = 6, c = 2 and edges 1 to 3 visible, first = 1, last = 3
            // and count = 3.
            int first = c, last = c, count = 1;
            for (int e = (c + 1) % d; count < d && visible(e); e = (e + 1) % d) {
                last = e;
                ++count;
            }
            for (int e = (c - 1 + d) % d; count < d && visible(e); e = (e - 1 + d) % d) {
                first = e;
                ++count;
            }
            region.startElement = b;
            region.firstEdge = first;
            region.lastEdge = last;
            region.edgeCount = count;
            // Runs from last down to first because the triangles behind the border see its edges
            // reversed; only this direction makes one edge end where the next begins. elementList
            // stays empty, as an outside point replaces no triangle.
            for (int k = 0, e = last; k < count; ++k, e = (e - 1 + d) % d)
                region.boundaryList.append(b->neighbourRef(e));
            break;
        }
        default:
            break;
    }
    return region;
}

// ------------------------------------------------------------- fans

namespace {

// Builds the border element that replaces `old` after a fan around p: p, then
// the old vertices from lastEdge + 1 up to firstEdge (each border edge keeps
// its old neighbour), closed by the fan's first and last triangles.
MeshEl* rebuildBorder(MeshEl* old, const TriangulationState& region, int p, MeshEl* firstTri,
                      MeshEl* lastTri) {
    const int d = old->vertexCount();
    // Number of old edges that survive; adding 2 * d keeps the left operand of % positive when the
    // range wraps. With d = 6, first = 1 and last = 3 this is 9 % 6 = 3, edges 4, 5 and 0, so the
    // new border is p, v4, v5, v0, v1. Splitting one edge gives keep = d - 1 and a border one
    // corner longer.
    const int keep = (region.firstEdge - region.lastEdge - 1 + 2 * d) % d;  // L+1 .. F-1
    const int count = keep + 2;
    auto* border = new MeshElN(count);
    border->isBorder = 1;
    border->orientation = old->orientation;
    border->setVertex(0, p);
    for (int j = 0; j < keep; ++j) {
        const int oldEdge = (region.lastEdge + 1 + j) % d;
        border->setVertex(j + 1, old->getVertex(oldEdge));
        const EdgeRef r = old->getNeighbour(oldEdge);
        // The neighbour must be redirected to the new element, because the caller deletes the old
        // border right after this returns.
        if (r.elem) link(border, j + 1, r.elem, r.edge, r.flag);
    }
    border->setVertex(count - 1, old->getVertex(region.firstEdge));
    // The border's edge from p to its second corner meets edge 1 of the first fan triangle, and
    // its edge back to p meets edge 2 of the last one. These are the two fan edges left without a
    // partner when the ring is open.
    link(border, 0, firstTri, 1, 0);
    link(border, count - 1, lastTri, 2, 0);
    return border;
}

}  // namespace

// Builds the fan from new triangles, leaving the replaced ones as separate objects that can be
// reported in removed. Returns 0 before touching the lists or the mesh if the region is rejected
// or has no boundary. Otherwise both lists are emptied and refilled.
int TriangleMesh2D::retriangulateRegion(int vertex, TriangulationState& region, PointerArray* created,
                                        PointerArray* removed) {
    if (region.mode != 1 || region.boundaryList.count == 0) return 0;
    PointerArray localCreated, localRemoved;
    PointerArray& out = created ? *created : localCreated;
    PointerArray& gone = removed ? *removed : localRemoved;
    out.count = 0;
    gone.count = 0;
    const int m = region.boundaryList.count;
    std::vector<EdgeRef> refs(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) refs[k] = *static_cast<EdgeRef*>(region.boundaryList.items[k]);
    // A fan edge is constrained exactly when it ends at one of the two remembered ends of a split
    // constrained edge.
    auto flagOf = [&](int v) { return (v == region.vertexA || v == region.vertexB) && v >= 0 ? 1 : 0; };
    MeshEl3* firstTri = nullptr;
    MeshEl3* prev = nullptr;
    for (int k = 0; k < m; ++k) {
        MeshEl* e = refs[k].elem;
        const int b = refs[k].edge;
        const int eb = e->getVertex(b);
        const int eb1 = e->getVertex((b + 1) % e->vertexCount());
        // Corner order (eb1, eb, vertex) gives the new triangle the winding of the one it
        // replaces. Edge 0 is the boundary edge, edge 1 leads to the new vertex and edge 2 leaves
        // it, so edge 1 always meets edge 2 of the previous triangle.
        MeshEl3* t = makeTriangle(eb1, eb, vertex);
        link(t, 0, e, b, refs[k].flag);
        if (prev)
            link(t, 1, prev, 2, flagOf(eb));
        else
            firstTri = t;
        // The list pointed into the references of the replaced elements; it now points into the
        // fan, so the caller can go on using the region.
        region.boundaryList.items[k] = t->neighbourRef(0);
        out.append(t);
        prev = t;
    }
    // Without a border element the chain is a closed ring, and the last triangle meets the first.
    if (!region.startElement) {
        link(prev, 2, firstTri, 1, flagOf(firstTri->v[1]));
    } else {
        MeshEl* old = region.startElement;
        MeshEl* border = rebuildBorder(old, region, vertex, firstTri, prev);
        borderList().remove(old);
        delete old;
        region.startElement = border;
        borderList().append(border);
    }
    // Moves the vertex entries to the fan before the old triangles are given up, so that lookups
    // by vertex do not end at a removed one.
    for (int k = 0; k < out.count; ++k) pointVerticesTo(static_cast<MeshEl*>(out.items[k]));
    gone.appendAll(region.elementList);
    deleteElements(&region.elementList, 0);
    ++pendingCompactions;
    appendElements(out);
    return 1;
}

int TriangleMesh2D::retriangulateRegionInPlace(int vertex, TriangulationState& region, PointerArray* changed,
                                               short label) {
    if (region.mode != 1 || region.boundaryList.count == 0) return 0;
    const int m = region.boundaryList.count;
    EdgeRef* refs = ensureEdgeRefBuffer(m);
    // The copy is essential: the list items point into the references of the very triangles that
    // the loop below overwrites.
    for (int k = 0; k < m; ++k) refs[k] = *static_cast<EdgeRef*>(region.boundaryList.items[k]);
    if (changed) changed->count = 0;
    const int reuse = region.elementList.count;
    auto flagOf = [&](int v) { return (v == region.vertexA || v == region.vertexB) && v >= 0 ? 1 : 0; };
    PointerArray& list = elementList();
    MeshEl3* firstTri = nullptr;
    MeshEl3* prev = nullptr;
    for (int k = 0; k < m; ++k) {
        MeshEl* e = refs[k].elem;
        const int b = refs[k].edge;
        const int eb = e->getVertex(b);
        const int eb1 = e->getVertex((b + 1) % e->vertexCount());
        MeshEl3* t;
        // Old triangles are rewritten first and only the shortfall is created. A point inside a
        // triangle has 3 edges and 1 old triangle, so 2 are appended; on an inner edge it is 4
        // edges and 2 old ones, again 2 appended.
        if (k < reuse) {
            t = static_cast<MeshEl3*>(region.elementList.items[k]);
            t->v[0] = eb1;
            t->v[1] = eb;
            t->v[2] = vertex;
            t->label = 0;
            t->recycled = 1;
        } else {
            t = makeTriangle(eb1, eb, vertex);
            // Taken before the append, so the number equals the triangle's index in the list.
            t->number = list.count;
            list.append(t);
        }
        if (label >= 0) t->label = label;
        link(t, 0, e, b, refs[k].flag);
        if (prev)
            linkTriangles(t, 1, prev, 2, flagOf(eb));
        else
            firstTri = t;
        if (changed) changed->append(t);
        // A rewritten triangle loses corners: (v0, v1, v2) becoming (v2, v0, p) no longer touches
        // v1, so an entry of v1 that named it has to move to another fan triangle.
        if (vertexElList) {
            // Every ring vertex starts one fan edge; a border region's last
            // vertex ends the last one.
            setVertexEl(eb, t);
            if (k == m - 1 && region.startElement) setVertexEl(eb1, t);
        }
        prev = t;
    }
    if (vertexElList) setVertexEl(vertex, prev);
    if (!region.startElement) {
        linkTriangles(prev, 2, firstTri, 1, flagOf(firstTri->v[1]));
    } else {
        MeshEl* old = region.startElement;
        MeshEl* border = rebuildBorder(old, region, vertex, firstTri, prev);
        borderList().remove(old);
        delete old;
        region.startElement = border;
        borderList().append(border);
    }
    if (reuse > m) {
        // More old triangles than fan triangles cannot come from a valid
        // region; the rest is dropped like any replaced triangle.
        for (int k = m; k < reuse; ++k) static_cast<MeshEl*>(region.elementList.items[k])->deleted = 1;
        ++pendingCompactions;
    }
    return 1;
}

// ------------------------------------------------------------- insertion

int TriangleMesh2D::insertVertex(int vertex, PointerArray* created, PointerArray* removed, MeshEl* hint) {
    if (!vertexArray || vertex < 0 || vertex >= vertexArray->getNumVertices()) return -1;
    if (!liveCount(elementList())) {
        KexError(4, "TriangleMesh2D::insert", "mesh is empty!");
        return -1;
    }
    // Cleared here as well, because a failed location or a rejected region returns before
    // retriangulateRegion would empty them.
    if (created) created->count = 0;
    if (removed) removed->count = 0;
    const P2D p = pos(vertex);
    const MeshLocation where = getSurroundingEl(p, hint);
    // The point coincides with a mesh vertex, so that vertex's number is returned and the mesh
    // stays as it was.
    if (where.kind == 3 && where.element) return where.element->getVertex(where.index);
    ++pendingCompactions;
    if (compactThreshold > 0 && pendingCompactions >= compactThreshold) compactNow();
    if (!where.element) return -1;
    TriangulationState region = getInsertionRegion(p, where);
    // A caller asking for lists needs old and new triangles as distinct objects; rewriting in
    // place would make one object both.
    const int done = (created || removed) ? retriangulateRegion(vertex, region, created, removed)
                                          : retriangulateRegionInPlace(vertex, region, nullptr, -1);
    if (!done) return -1;
    if (vertexQuadtree) vertexQuadtree->insertVertex(*vertexArray, vertex);
    return vertex;
}

int TriangleMesh2D::insertVertex(const GrVertex& vertex, PointerArray* created, PointerArray* removed,
                                 MeshEl* hint) {
    if (!vertexArray) return -1;
    vertexArray->addGrVertex(vertex, 1);
    const int n = vertexArray->getNumVertices() - 1;
    const int result = insertVertex(n, created, removed, hint);
    // A result below n is either -1 or the number of a coincident older vertex, and in both cases
    // the appended copy is taken out again. With 10 vertices before the call n is 10: success
    // returns 10, a match with vertex 4 returns 4.
    if (result < n) vertexArray->remVertex(n);
    return result;
}

int TriangleMesh2D::insertVertex(const P2D& point, PointerArray* created, PointerArray* removed,
                                 MeshEl* hint) {
    if (!vertexArray) return -1;
    vertexArray->AddVert(point);
    const int n = vertexArray->getNumVertices() - 1;
    const int result = insertVertex(n, created, removed, hint);
    if (result < n) vertexArray->remVertex(n);
    return result;
}

// Returns 1 once the points have been worked through, even if some were skipped, and 0 for an
// empty array or when no first triangle can be formed. Those checks come before the mesh is
// changed.
int TriangleMesh2D::insert(const GrVertexArray& vertices) {
    const int n = vertices.getNumVertices();
    if (n == 0) return 0;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[i] = i;
    int position = 0;
    int offset = 0;
    if (!vertexArray) {
        if (n <= 2) {
            KexError(4, "TriangleMesh2D::insert()", "Cannot triangulate %d vertices!", n);
            return 0;
        }
        const P2D p0 = vertices.getP2D(0), p1 = vertices.getP2D(1);
        int t = 2, side = 0;
        // Finds the first vertex off the line through vertices 0 and 1, since the starting
        // triangle needs a non-zero area.
        for (; t < n; ++t) {
            side = triSide(p0, p1, vertices.getP2D(t));
            if (side != 0) break;
        }
        if (t >= n) {
            KexError(4, "TriangleMesh2D::insert()", "All vertices are collinear, cannot traingulate!");
            return 0;
        }
        vertexArray = new GrVertexArray(vertices);
        // The side of vertex t decides the corner order, so the first triangle follows the mesh
        // orientation whichever way the input runs.
        MeshEl3* tri = side == (orientation == 1 ? 1 : -1) ? makeTriangle(0, 1, t) : makeTriangle(0, t, 1);
        // The border has the same corners in reverse, which pairs triangle edges 0, 1 and 2 with
        // border edges 1, 0 and 2.
        auto* border = new MeshEl3(tri->v[2], tri->v[1], tri->v[0]);
        border->isBorder = 1;
        border->orientation = orientation == 2 ? 1 : 2;
        link(tri, 0, border, 1, 0);
        link(tri, 1, border, 0, 0);
        link(tri, 2, border, 2, 0);
        // Brings the three used vertices to the front so the loop can start at position 3. With n
        // = 5 and t = 4 the order becomes 0, 1, 4, 3, 2.
        std::swap(order[2], order[static_cast<size_t>(t)]);
        elementList().append(tri);
        borderList().append(border);
        if (vertexQuadtree) {
            vertexQuadtree->reserve(n);
            for (int k = 0; k < 3; ++k) vertexQuadtree->insertVertex(*vertexArray, tri->v[k]);
        }
        pointVerticesTo(tri);
        // getSurroundingEl accepts a walk that ends outside only in a convex mesh and otherwise
        // scans all triangles.
        isConvex = 1;
        position = 3;
    } else {
        // New vertices go behind the existing ones, so input i becomes mesh vertex offset + i.
        offset = vertexArray->getNumVertices();
        vertexArray->setGrowStep(n);
        for (int i = 0; i < n; ++i) vertexArray->addVertex(vertices, i);
    }
    elementList().growStep = std::max(20, 18 * n);
    if (vertexQuadtree) vertexQuadtree->reserve(vertexArray->getNumVertices());
    for (; position < n; ++position) {
        const int v = offset + order[static_cast<size_t>(position)];
        const P2D p = pos(v);
        const MeshLocation where = getSurroundingEl(p, nullptr);
        // A duplicate point is skipped but stays in the vertex array without a triangle, which
        // keeps the numbering of the input intact.
        if (where.kind != 3 && where.element) {
            TriangulationState region = getInsertionRegion(p, where);
            if (retriangulateRegionInPlace(v, region, nullptr, -1) && vertexQuadtree)
                vertexQuadtree->insertVertex(*vertexArray, v);
        }
        compactIfDue();
    }
    return 1;
}

int TriangleMesh2D::insert(int vertex, short label) {
    if (!vertexArray || vertex < 0 || vertex >= vertexArray->getNumVertices()) return -1;
    if (!liveCount(elementList())) {
        KexError(4, "TriangleMesh2D::insert", "mesh is empty!");
        return -1;
    }
    const P2D p = pos(vertex);
    const MeshLocation where = getSurroundingEl(p, nullptr);
    if (where.kind == 3 && where.element) return where.element->getVertex(where.index);
    if (!where.element) return -1;
    TriangulationState region(1);
    // The region is filled by the three-argument overload here. If it adds no boundary edge, the
    // rebuild below returns 0 and the result is -1 with the mesh unchanged.
    getInsertionRegion(p, where, region);
    if (!retriangulateRegionInPlace(vertex, region, nullptr, label)) return -1;
    if (vertexQuadtree) vertexQuadtree->insertVertex(*vertexArray, vertex);
    return vertex;
}

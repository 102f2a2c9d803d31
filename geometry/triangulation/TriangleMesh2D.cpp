/*
 * Builds triangle meshes from a subdivided triangle, a subdivided rectangle or a free point set,
 * and then copies, joins, measures, searches and converts them. The builders share one pattern:
 * fill vertexArray, create triangles wound by the orientation code, link them across shared edges
 * and close them with one border element that runs the opposite way. Point tests and neighbour
 * walks rely on that winding and on links set from both sides. The search grid is an optional
 * index over the vertices, so operations that replace or join meshes drop it, and it has to be
 * built again afterwards.
 */
#include "geometry/triangulation/TriangleMesh2D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/RobustPredicates.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/RectangleMesh2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <unordered_map>

namespace {

inline void link(MeshEl* a, int i, MeshEl* b, int j, int flag = 0) {
    a->setNeighbour(i, j, b, flag);
    b->setNeighbour(j, i, a, flag);
}

// Packs a directed edge into one key, start vertex in the upper half, so 3 to 0 and 0 to 3 stay
// distinct. Going through uint32 first keeps a negative index from spreading its sign bits over
// the other half.
inline std::uint64_t edgeKey(int from, int to) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
           static_cast<std::uint32_t>(to);
}

// Links the triangles that share an edge, then the border loop (its edge m
// runs from loop[m] to loop[m + 1]) with the triangle edges it reverses.
void linkTriangles(const std::vector<MeshEl3*>& tris, MeshEl* border, const std::vector<int>& loop) {
    // Holds the directed edges still waiting for a partner. Two neighbours with the same winding
    // run along their common edge in opposite directions: (0, 2, 3) stores 3 to 0 as its edge 2,
    // and (0, 3, 1) finds it when its edge 0 looks up the reverse of 0 to 3. What remains after
    // the loop is the outline, which the border is matched against.
    std::unordered_map<std::uint64_t, std::pair<MeshEl*, int>> open;
    open.reserve(tris.size() * 2);
    for (MeshEl3* t : tris) {
        for (int i = 0; i < 3; ++i) {
            const int a = t->v[i], b = t->v[(i + 1) % 3];
            auto it = open.find(edgeKey(b, a));
            if (it != open.end()) {
                link(t, i, it->second.first, it->second.second);
                open.erase(it);
            } else {
                open.emplace(edgeKey(a, b), std::make_pair(static_cast<MeshEl*>(t), i));
            }
        }
    }
    if (!border) return;
    const int m = static_cast<int>(loop.size());
    for (int k = 0; k < m; ++k) {
        border->setVertex(k, loop[k]);
        auto it = open.find(edgeKey(loop[(k + 1) % m], loop[k]));
        if (it != open.end()) link(border, k, it->second.first, it->second.second);
    }
}

}  // namespace

// ------------------------------------------------------------- helpers

MeshEl3* TriangleMesh2D::makeTriangle(int a, int b, int c) {
    // Takes its code from the orientation member, so a constructor must set that member before it
    // calls a builder.
    auto* t = new MeshEl3(a, b, c);
    t->orientation = orientation;
    return t;
}

MeshEl* TriangleMesh2D::makeBorder(int n, int orientationCode) {
    MeshEl* b = new MeshElN(n);
    b->isBorder = 1;
    b->orientation = orientationCode;
    return b;
}

void TriangleMesh2D::setVertexEl(int v, MeshEl* e) {
    if (!vertexElList) return;
    // The unsigned comparison sends negative indices, as well as those past the end, to setAt.
    if (static_cast<unsigned>(v) < static_cast<unsigned>(vertexElList->count))
        vertexElList->items[v] = e;
    else
        vertexElList->setAt(v, e);
}

// Makes e the recorded element of each of its vertices, giving vertexNeighbours a place to start;
// without a vertexElList there is nothing to keep up to date.
void TriangleMesh2D::pointVerticesTo(MeshEl* e) {
    if (!vertexElList) return;
    const int n = e->vertexCount();
    for (int k = 0; k < n; ++k) {
        // PointerArray::setAt, its slot already there.
        const int v = e->getVertex(k);
        if (static_cast<unsigned>(v) < static_cast<unsigned>(vertexElList->count)) {
            vertexElList->items[v] = e;
            vertexElList->sorted = 0;
        } else {
            vertexElList->setAt(v, e);
        }
    }
}

int TriangleMesh2D::classify(const MeshEl* e, const P2D& p) const {
    // The answers of Tr2D::contains: 3 on a vertex, 0 outside, 2 on an edge,
    // 1 inside, from the three exact side tests.
    P2D v[3];
    trianglePoints(e, v[0], v[1], v[2]);
    for (const P2D& c : v)
        if (kex::samePosition(p, c)) return 3;
    // s is the side answer that means outside for this winding. A zero answer alone doesn't
    // decide: for the counter-clockwise triangle (0,0), (2,0), (0,2), the point (3,0) lies on the
    // line of edge 0 but is rejected by edge 1. So all three edges are tested before an edge hit
    // is reported.
    const int s = orientationSign();
    int onLine = 0;
    for (int i = 0; i < 3; ++i) {
        const int side = triSide(v[i], v[i == 2 ? 0 : i + 1], p);
        if (side == s) return 0;
        if (side == 0) ++onLine;
    }
    return onLine ? 2 : 1;
}

MeshLocation TriangleMesh2D::edgeLocation(MeshEl* e, const P2D& p) const {
    P2D v[3];
    trianglePoints(e, v[0], v[1], v[2]);
    // Expects p on the outline of e: edge 2 is assumed, not tested, when the other two don't
    // match. At a corner two edges match, so the corner test below has the last word and returns
    // kind 3 with the corner's number.
    short edge = 2;
    if (triSide(v[0], v[1], p) == 0)
        edge = 0;
    else if (triSide(v[1], v[2], p) == 0)
        edge = 1;
    for (short k = 0; k < 3; ++k)
        if (kex::samePosition(p, v[k])) return MeshLocation(e, k, 3);
    return MeshLocation(e, edge, 2);
}

// Returns a scratch buffer owned by the mesh. Growing doubles the size until it fits, so n = 25000
// gives 40000 entries at first use. Old contents are not carried over, and pointers from an
// earlier call become invalid when it grows.
EdgeRef* TriangleMesh2D::ensureEdgeRefBuffer(int n) {
    if (n > edgeRefBufferSize) {
        int size = edgeRefBufferSize > 0 ? edgeRefBufferSize : 10000;
        while (size < n) size *= 2;
        delete[] edgeRefBuffer;
        edgeRefBuffer = new EdgeRef[size];
        edgeRefBufferSize = size;
    }
    return edgeRefBuffer;
}

void TriangleMesh2D::compactNow() {
    deleteElements(nullptr, 2);
    pendingCompactions = 0;
}

void TriangleMesh2D::compactIfDue() {
    // A threshold of zero or less switches this off. The comparison is strict, so a threshold of 5
    // acts at the sixth pending compaction. The statistics methods come through here, which means
    // that reading a value can change the element list.
    if (compactThreshold > 0 && pendingCompactions > compactThreshold) compactNow();
}

void TriangleMesh2D::releaseStatsIfDue() { compactIfDue(); }

// ------------------------------------------------------------- construction

TriangleMesh2D::TriangleMesh2D() { orientation = 2; }

// The search grid of other is not carried over; the copy needs its own buildSearchGrid call.
TriangleMesh2D::TriangleMesh2D(const TriangleMesh2D& other) : Mesh2D(other) { isConvex = other.isConvex; }

TriangleMesh2D::TriangleMesh2D(const P2D& a, const P2D& b, const P2D& c, int n, int orientationCode) {
    orientation = orientationCode;
    buildTriangleGrid(a, b, c, n, orientationCode);
}

TriangleMesh2D::TriangleMesh2D(const P2D& p, const P2D& q, int nx, int ny, int orientationCode) {
    orientation = orientationCode;
    buildRectangleGrid(p, q, nx, ny, orientationCode);
}

TriangleMesh2D::TriangleMesh2D(const GrVertexArray& vertices, int orientationCode) {
    orientation = orientationCode;
    buildSweep(vertices, orientationCode);
}

TriangleMesh2D::~TriangleMesh2D() {
    delete vertexQuadtree;
    vertexQuadtree = nullptr;
    delete[] edgeRefBuffer;
    edgeRefBuffer = nullptr;
}

void TriangleMesh2D::buildTriangleGrid(P2D a, P2D b, P2D c, int n, int o) {
    if (n < 2) {
        KexError(4, "TriangleMesh2D::TriangleMesh2D()", "Construction of TriangleMesh2D not possible");
        return;
    }
    // Three collinear corners have no winding and would give only flat triangles, so they are
    // refused before any vertex is made.
    const int side = triSide(a, b, c);
    if (side == 0) {
        KexError(4, "TriangleMesh2D::TriangleMesh2D()", "Cannot create a triangle mesh, vertices collinear");
        return;
    }
    // The triangles below are wound in the order a, b, c. Exchanging a and b when that order
    // disagrees with o fixes the winding of the whole grid at once, but vertex 0 is then the
    // caller's b.
    if (side == (o == 2 ? 1 : -1)) std::swap(a, b);
    // Row j holds n - j vertices, so the rows shrink toward b. For n = 4 they start at 0, 4, 7 and
    // 9, with 10 vertices in all.
    auto start = [n](int j) { return j * n - j * (j - 1) / 2; };
    vertexArray = new GrVertexArray(0, 0, 2);
    vertexArray->setGrowStep(n * (n + 1) / 2);
    for (int j = 0; j < n; ++j) {
        const double w = static_cast<double>(j) / (n - 1);
        for (int k = 0; k < n - j; ++k) {
            const double u = static_cast<double>(k) / (n - 1);
            const double t = 1.0 - u - w;
            vertexArray->AddVert(P2D(t * a.x + w * b.x + u * c.x, t * a.y + w * b.y + u * c.y));
        }
    }
    std::vector<MeshEl3*> tris;
    tris.reserve(static_cast<size_t>((n - 1) * (n - 1)));
    for (int j = 0; j + 1 < n; ++j) {
        const int s = start(j), s2 = start(j + 1);
        // Each step fills one slanted cell between rows j and j + 1 with two triangles; the end of
        // the row has room for only one more, added after the loop. For n = 4 the rows give 5, 3
        // and 1 triangles, matching the (n - 1)(n - 1) reserved.
        for (int k = 0; k <= n - j - 3; ++k) {
            tris.push_back(makeTriangle(s + k, s2 + k, s + k + 1));
            tris.push_back(makeTriangle(s + k + 1, s2 + k, s2 + k + 1));
        }
        tris.push_back(makeTriangle(s + n - j - 2, s2 + n - j - 2, s + n - j - 1));
    }
    std::vector<int> loop;
    // Walks the outline from a to c, then to b and back to a, against the triangles, as
    // linkTriangles expects. For n = 4 the loop is 0, 1, 2, 3, 6, 8, 9, 7, 4; each part leaves out
    // its final corner because the next one starts with it.
    for (int k = 0; k <= n - 2; ++k) loop.push_back(k);
    for (int j = 0; j <= n - 2; ++j) loop.push_back(start(j) + n - j - 1);
    for (int j = n - 1; j >= 1; --j) loop.push_back(start(j));
    MeshEl* border = makeBorder(static_cast<int>(loop.size()), o == 2 ? 1 : 2);
    linkTriangles(tris, border, loop);
    PointerArray& list = elementList();
    for (MeshEl3* t : tris) list.append(t);
    borderList().append(border);
    isConvex = 1;
}

void TriangleMesh2D::buildRectangleGrid(const P2D& p, const P2D& q, int nx, int ny, int o) {
    if (nx < 2 || ny < 2) {
        KexError(4, "TriangleMesh2D::TriangleMesh2D", "Construction of TriangleMesh2D not possible");
        return;
    }
    P2D t(p.x, q.y), u(q.x, p.y);
    // Puts t on the side of p to q that makes the triangles below wind as o asks; the vertex
    // numbering then runs along the swapped sides.
    if (triSide(p, q, t) == (o == 2 ? 1 : -1)) std::swap(t, u);
    vertexArray = new GrVertexArray(0, 0, 2);
    vertexArray->setGrowStep(nx * ny);
    for (int i = 0; i < nx; ++i) {
        const double sg = static_cast<double>(i) / (nx - 1);
        const P2D w(sg * u.x + (1 - sg) * p.x, sg * u.y + (1 - sg) * p.y);
        const P2D z(sg * q.x + (1 - sg) * t.x, sg * q.y + (1 - sg) * t.y);
        for (int j = 0; j < ny; ++j) {
            const double tau = static_cast<double>(j) / (ny - 1);
            vertexArray->AddVert(P2D(tau * z.x + (1 - tau) * w.x, tau * z.y + (1 - tau) * w.y));
        }
    }
    std::vector<MeshEl3*> tris;
    tris.reserve(static_cast<size_t>(2 * (nx - 1) * (ny - 1)));
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j) {
            // Both triangles share the diagonal from L to L + ny + 1. With ny = 3 and L = 0 they
            // are (0, 3, 4) and (0, 4, 1), meeting at edge 2 of the first and edge 0 of the
            // second.
            const int L = i * ny + j;
            tris.push_back(makeTriangle(L, L + ny, L + ny + 1));
            tris.push_back(makeTriangle(L, L + ny + 1, L + 1));
        }
    std::vector<int> loop;
    for (int j = 0; j <= ny - 2; ++j) loop.push_back(j);
    for (int i = 0; i <= nx - 2; ++i) loop.push_back(i * ny + ny - 1);
    for (int j = ny - 1; j >= 1; --j) loop.push_back((nx - 1) * ny + j);
    for (int i = nx - 1; i >= 1; --i) loop.push_back(i * ny);
    MeshEl* border = makeBorder(static_cast<int>(loop.size()), o == 2 ? 1 : 2);
    linkTriangles(tris, border, loop);
    PointerArray& list = elementList();
    for (MeshEl3* tr : tris) list.append(tr);
    borderList().append(border);
    isConvex = 1;
}

namespace {
// One outline edge, directed as its triangle runs it. The end of an entry is the start of the
// next, and the last entry closes onto the first.
struct HullEntry {
    EdgeRef ref;  // the triangle edge on the hull
    int start;
    int end;
};
}  // namespace

// Adds the points in order of x, joining each one to the outline edges it can see. No edges are
// flipped, so the triangles are not Delaunay in general. After the sort, each outline edge enters
// and leaves the deque at most once, which keeps the sweep linear.
void TriangleMesh2D::buildSweep(const GrVertexArray& input, int o) {
    const int n = input.getNumVertices();
    std::vector<P2D> sorted(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) sorted[i] = input.getP2D(i);
    std::stable_sort(sorted.begin(), sorted.end(), [](const P2D& a, const P2D& b) { return a.x < b.x; });
    vertexArray = new GrVertexArray(input);
    // Vertex numbers in the mesh follow the sorted order, not the order of input. With fewer than
    // three points, or when the first three are collinear, the mesh keeps these vertices but gets
    // no triangles.
    for (int i = 0; i < n; ++i) vertexArray->setP2D(i, sorted[i]);
    if (n < 3) return;
    const int s = o == 2 ? 1 : -1;
    const int side = triSide(sorted[0], sorted[1], sorted[2]);
    if (side == 0) {
        KexError(4, "TriangleMesh2D::TriangleMesh2D()", "Cannot handle this case");
        return;
    }
    PointerArray& list = elementList();
    list.growStep = std::max(20, 2 * n);
    MeshEl3* first = side == s ? makeTriangle(0, 2, 1) : makeTriangle(0, 1, 2);
    list.append(first);
    std::deque<HullEntry> hull;
    // The deque is cut open at the newest joined vertex: the front edge starts there and the back
    // edge ends there. Since x never decreases, the search for visible edges can begin at these
    // two ends.
    const int at2 = first->indexOfVertex(2);
    for (int k = 0; k < 3; ++k) {
        const int e = (at2 + k) % 3;
        hull.push_back({EdgeRef(e, first, 0), first->v[e], first->v[(e + 1) % 3]});
    }
    auto outside = [&](const HullEntry& h, const P2D& p) {
        return triSide(pos(h.start), pos(h.end), p) == s;
    };
    auto fanTriangle = [&](const HullEntry& h, int i) {
        // Edge 2 of the new triangle runs back along the hull edge. Edge 0 leads to the new point
        // and edge 1 leads away from it, and these two are where neighbouring fan triangles meet.
        MeshEl3* t = makeTriangle(h.start, i, h.end);
        link(t, 2, h.ref.elem, h.ref.edge);
        list.append(t);
        return t;
    };
    for (int i = 3; i < n; ++i) {
        const P2D p = sorted[i];
        MeshEl3* firstSide = nullptr;
        if (outside(hull.front(), p)) {
            firstSide = fanTriangle(hull.front(), i);
            hull.pop_front();
        } else if (outside(hull.back(), p)) {
            firstSide = fanTriangle(hull.back(), i);
            hull.pop_back();
        } else {
            // A point that sees neither end edge, such as a duplicate of the newest joined vertex,
            // stays in vertexArray but belongs to no triangle.
            continue;
        }
        MeshEl3* lastSide = firstSide;
        // The fan grows from the cut in both directions. firstSide is its outermost triangle at
        // the front and lastSide the one at the back; their free edges 1 and 0 become the new end
        // edges, which moves the cut to vertex i.
        while (hull.size() > 1 && outside(hull.front(), p)) {
            MeshEl3* t = fanTriangle(hull.front(), i);
            link(t, 0, firstSide, 1);
            hull.pop_front();
            firstSide = t;
        }
        hull.push_front({EdgeRef(1, firstSide, 0), i, firstSide->v[2]});
        while (hull.size() > 1 && outside(hull.back(), p)) {
            MeshEl3* t = fanTriangle(hull.back(), i);
            link(t, 1, lastSide, 0);
            hull.pop_back();
            lastSide = t;
        }
        hull.push_back({EdgeRef(0, lastSide, 0), lastSide->v[0], i});
    }
    const int m = static_cast<int>(hull.size());
    MeshEl* border = makeBorder(m, o == 2 ? 1 : 2);
    for (int k = 0; k < m; ++k) {
        // Reading the deque backwards and taking each edge from its end to its start gives a ring
        // that runs against the triangles.
        const HullEntry& h = hull[static_cast<size_t>(m - 1 - k)];
        border->setVertex(k, h.end);
        link(border, k, h.ref.elem, h.ref.edge);
    }
    borderList().append(border);
}

// ------------------------------------------------------------- copying

TriangleMesh2D& TriangleMesh2D::operator=(const TriangleMesh2D& other) {
    if (this == &other) return *this;
    isConvex = other.isConvex;
    Mesh2D::operator=(other);
    // The grid indexes the vertices just replaced, so it can't outlive the assignment.
    delete vertexQuadtree;
    vertexQuadtree = nullptr;
    pendingCompactions = 0;
    return *this;
}

int TriangleMesh2D::operator+=(const TriangleMesh2D& other) {
    // Two joined meshes need not form a convex region, so the flag is cleared even if append then
    // answers 0.
    isConvex = 0;
    delete vertexQuadtree;
    vertexQuadtree = nullptr;
    return append(other);
}

TriangleMesh2D TriangleMesh2D::operator+(const TriangleMesh2D& other) const {
    TriangleMesh2D result(*this);
    result.isConvex = 0;
    // append works on a second copy, so a failed join still leaves result as a plain copy of this
    // mesh, though with isConvex cleared.
    TriangleMesh2D joined(result);
    if (joined.append(other)) return joined;
    return result;
}

Mesh* TriangleMesh2D::newMesh() const { return new TriangleMesh2D(); }

int TriangleMesh2D::locate(const P2D& point, ElementLocation& where, MeshEl* hint) {
    const MeshLocation found = getSurroundingEl(point, hint);
    where.element = found.element;
    where.index = found.index;
    where.kind = found.kind;
    return found.kind;
}

// Writes three vertex numbers and a -1 for each live element: (0, 3, 4) and (0, 4, 1) become 0, 3,
// 4, -1, 0, 4, 1, -1, with total 8 and elementCount 2. The caller must free the array with
// delete[], also when total is 0.
int* TriangleMesh2D::getElementIndexArray(int& total, int* elementCount) {
    const PointerArray& list = elementList();
    int live = 0;
    for (int i = 0; i < list.count; ++i) {
        auto* e = static_cast<MeshEl*>(list.items[i]);
        if (e && !e->deleted) ++live;
    }
    int* out = new int[static_cast<size_t>(live) * 4 + 1];
    int k = 0;
    for (int i = 0; i < list.count; ++i) {
        auto* e = static_cast<MeshEl*>(list.items[i]);
        if (!e || e->deleted) continue;
        out[k++] = e->getVertex(0);
        out[k++] = e->getVertex(1);
        out[k++] = e->getVertex(2);
        out[k++] = -1;
    }
    total = k;
    if (elementCount) *elementCount = k / 4;
    return out;
}

bool TriangleMesh2D::quadtreeHolds(int v) const {
    return vertexQuadtree && vertexArray && vertexQuadtree->holdsVertex(*vertexArray, v);
}

int TriangleMesh2D::renumberVertices(const IndexTable& table) {
    const int result = Mesh2D::renumberVertices(table);
    if (vertexQuadtree && vertexArray) {
        // A negative table entry marks a vertex that goes away. It is removed under its old
        // number, so this must happen before the grid takes over the new numbers.
        for (int v = 0; v < table.size; ++v)
            if (table.at(v) < 0 && quadtreeHolds(v)) vertexQuadtree->removeVertex(*vertexArray, v);
        vertexQuadtree->renumberVertices(table);
    }
    return result;
}

// ------------------------------------------------------------- statistics

namespace {
template <class F>
void forLiveTriangles(PointerArray& list, F&& f) {
    for (int i = 0; i < list.count; ++i) {
        auto* e = static_cast<MeshEl*>(list.items[i]);
        if (e && !e->deleted && !e->isBorder) f(e, i);
    }
}
}  // namespace

void TriangleMesh2D::minMaxAngle(double& minAngle, double& maxAngle) {
    releaseStatsIfDue();
    // With no live triangles the start values come back, so a minimum above the maximum means
    // there was nothing to measure.
    minAngle = 1000.0;
    maxAngle = 0.0;
    Tr2D t;
    forLiveTriangles(elementList(), [&](MeshEl* e, int) {
        P2D a, b, c;
        trianglePoints(e, a, b, c);
        t.set(a, b, c, orientation);
        double lo, hi;
        t.minMaxAngle(lo, hi);
        minAngle = std::min(minAngle, lo);
        maxAngle = std::max(maxAngle, hi);
    });
}

double TriangleMesh2D::area() {
    releaseStatsIfDue();
    double sum = 0.0;
    forLiveTriangles(elementList(), [&](MeshEl* e, int) {
        P2D a, b, c;
        trianglePoints(e, a, b, c);
        // The areas are signed by winding and no absolute value is taken, so the two orientations
        // give sums of opposite sign.
        sum += cross(b - a, c - a) / 2.0;
    });
    return sum;
}

void TriangleMesh2D::minMaxRadiusRatio(double& minRatio, double& maxRatio) {
    releaseStatsIfDue();
    minRatio = 1e12;
    maxRatio = 0.0;
    Tr2D t;
    forLiveTriangles(elementList(), [&](MeshEl* e, int) {
        P2D a, b, c;
        trianglePoints(e, a, b, c);
        t.set(a, b, c, orientation);
        const double r = t.circumradius();
        // The ratio is at most 0.5, reached by an equilateral triangle, and falls toward 0 as a
        // triangle flattens; sides 3, 4, 5 give 1 / 2.5 = 0.4. A zero circumradius counts as the
        // worst case instead of dividing by zero.
        const double ratio = r > 0.0 ? t.inradius() / r : 0.0;
        minRatio = std::min(minRatio, ratio);
        maxRatio = std::max(maxRatio, ratio);
    });
}

void TriangleMesh2D::countAngles(double limit, int& below, int& atOrAbove) {
    releaseStatsIfDue();
    below = atOrAbove = 0;
    Tr2D t;
    forLiveTriangles(elementList(), [&](MeshEl* e, int) {
        P2D a, b, c;
        trianglePoints(e, a, b, c);
        t.set(a, b, c, orientation);
        const double a0 = t.angle(0), a1 = t.angle(1);
        // The third angle follows from the sum of 180 degrees. An angle equal to the limit counts
        // as atOrAbove, which is how countNonAcuteAngles includes right angles.
        const double angles[3] = {a0, a1, 180.0 - a0 - a1};
        for (double x : angles) {
            if (x < limit)
                ++below;
            else
                ++atOrAbove;
        }
    });
}

int TriangleMesh2D::countNonAcuteAngles() {
    int below = 0, above = 0;
    countAngles(90.0, below, above);
    return above;
}

void TriangleMesh2D::minMaxEdgeLength(double& minLength, double& maxLength) {
    releaseStatsIfDue();
    minLength = 1e12;
    maxLength = 0.0;
    forLiveTriangles(elementList(), [&](MeshEl* e, int) {
        P2D p[3];
        trianglePoints(e, p[0], p[1], p[2]);
        for (int k = 0; k < 3; ++k) {
            const double d = distance(p[k], p[(k + 1) % 3]);
            minLength = std::min(minLength, d);
            maxLength = std::max(maxLength, d);
        }
    });
}

// ------------------------------------------------------------- utilities

int TriangleMesh2D::checkDegenerate() {
    int found = 0;
    forLiveTriangles(elementList(), [&](MeshEl* e, int i) {
        P2D a, b, c;
        trianglePoints(e, a, b, c);
        const double area = cross(b - a, c - a) / 2.0;
        // The limit is absolute and does not scale with the mesh: a right triangle with legs of
        // 0.001 has area 0.0000005 and is reported.
        if (std::fabs(area) < 1e-6) {
            std::fprintf(stderr, "Degeneriertes Dreieck %d mit Flaecheninhalt %f\n", i, area);
            found = 1;
        }
    });
    return found;
}

void TriangleMesh2D::vertexNeighbours(int vertex, PointerArray& out) {
    MeshEl* start = nullptr;
    if (vertexElList && vertex >= 0 && vertex < vertexElList->count)
        start = static_cast<MeshEl*>(vertexElList->items[vertex]);
    // The recorded element may be deleted or may no longer contain the vertex; a scan of the list
    // then finds another one. If none exists, out is left as it was.
    if (start && (start->deleted || start->indexOfVertex(vertex) < 0)) start = nullptr;
    if (!start) {
        PointerArray& list = elementList();
        for (int i = 0; i < list.count && !start; ++i) {
            auto* e = static_cast<MeshEl*>(list.items[i]);
            if (e && !e->deleted && e->indexOfVertex(vertex) >= 0) start = e;
        }
    }
    if (!start) return;
    // Vertex numbers are stored in the pointer slots themselves, so entries of out must be cast
    // back to integers and never dereferenced.
    auto asItem = [](int v) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(v)); };
    MeshEl* cur = start;
    bool hitBorder = false;
    // Bounds the walk in case the links never lead back to start.
    int guard = elementList().count + 2;
    do {
        const int i = cur->indexOfVertex(vertex);
        out.append(asItem(cur->getVertex((i + 2) % 3)));
        cur = cur->neighbourElement((i + 2) % 3);
        if (!cur || cur->isBorder) {
            hitBorder = true;
            break;
        }
    } while (cur != start && --guard > 0);
    if (!hitBorder) return;
    // The first walk stopped at the border, so the rest of the fan is collected from start in the
    // other direction. For vertex 0 of (0, 3, 4) and (0, 4, 1), the first walk gives 4 and 1 and
    // this one adds 3, so the result is not in order around the vertex.
    cur = start;
    guard = elementList().count + 2;
    while (--guard > 0) {
        const int i = cur->indexOfVertex(vertex);
        out.append(asItem(cur->getVertex((i + 1) % 3)));
        cur = cur->neighbourElement(i);
        if (!cur || cur->isBorder || cur == start) break;
    }
}

// Splits each live triangle into three quadrangles around its centroid, joined at the edge
// midpoints. The caller owns the returned mesh.
RectangleMesh2D* TriangleMesh2D::toQuadMesh() {
    auto* quads = new RectangleMesh2D();
    PointerArray& list = elementList();
    GrVertexArray* va = vertexArray ? new GrVertexArray(*vertexArray) : new GrVertexArray(0, 0, 2);
    va->setGrowStep(std::max(1, list.count));
    quads->setVertexArray(va);
    PointerArray out;
    out.growStep = std::max(20, 3 * list.count);
    forLiveTriangles(list, [&](MeshEl* e, int) {
        const int v0 = e->getVertex(0), v1 = e->getVertex(1), v2 = e->getVertex(2);
        const P2D a = pos(v0), b = pos(v1), c = pos(v2);
        // Four vertices are added per triangle, the centroid at ci and the midpoints after it.
        // Midpoints are not shared: an edge between two triangles gets one from each, so 4
        // vertices and 2 triangles become 12 vertices and 6 quadrangles.
        const int ci = va->getNumVertices();
        va->AddVert(P2D((a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0));
        va->AddVert(AffinComb(a, 0.5, b));
        va->AddVert(AffinComb(b, 0.5, c));
        va->AddVert(AffinComb(c, 0.5, a));
        const int m01 = ci + 1, m12 = ci + 2, m20 = ci + 3;
        out.append(new MeshEl4(v0, m01, ci, m20));
        out.append(new MeshEl4(v1, m12, ci, m01));
        out.append(new MeshEl4(v2, m20, ci, m12));
    });
    quads->setElements(out);
    return quads;
}

int TriangleMesh2D::buildSearchGrid(int resolution) { return buildSearchGrid(getBoundingBox(), resolution); }

int TriangleMesh2D::buildSearchGrid(const BBox2D& box, int resolution) {
    // box and resolution take effect only when no grid exists yet; a later call files vertices
    // into the present one.
    if (!vertexQuadtree) {
        // A mesh without vertices has an empty box; the grid then starts on
        // the unit square and grows with the vertices filed into it.
        const bool empty = !(box.min.x <= box.max.x && box.min.y <= box.max.y);
        vertexQuadtree = new VertexQuadtreeGrid(empty ? BBox2D(P2D(0, 0), P2D(1, 1)) : box, resolution);
    }
    if (vertexArray) {
        const int n = vertexArray->getNumVertices();
        // Only vertices used by a listed element are filed, so points that buildSweep passed over
        // don't turn up in searches.
        std::vector<char> used(static_cast<size_t>(n), 0);
        PointerArray& list = elementList();
        for (int i = 0; i < list.count; ++i) {
            auto* e = static_cast<MeshEl*>(list.items[i]);
            if (!e) continue;
            for (int k = 0; k < e->vertexCount(); ++k) {
                const int v = e->getVertex(k);
                if (v >= 0 && v < n) used[v] = 1;
            }
        }
        vertexQuadtree->reserve(n);
        for (int v = 0; v < n; ++v)
            if (used[v]) vertexQuadtree->insertVertex(*vertexArray, v);
    }
    buildVertexElList();
    return 1;
}

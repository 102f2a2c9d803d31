#include "geometry/triangulation/ConstrDelMesh2D.h"

#include "geometry/core/HashTable.h"
#include "geometry/core/KexError.h"
#include "geometry/core/RobustPredicates.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/triangulation/EdgePairTable.h"
#include "geometry/triangulation/ParityScan.h"
#include "geometry/triangulation/TriangulateGrid2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <typeinfo>
#include <unordered_set>
#include <vector>

// ---------------------------------------------------------------- construction

ConstrDelMesh2D::ConstrDelMesh2D() { isConvex = 0; }

ConstrDelMesh2D::ConstrDelMesh2D(const ConstrDelMesh2D& other) : DelaunayMesh2D(other) {}

ConstrDelMesh2D::ConstrDelMesh2D(const GrVertexArray& vertices, int orientationCode)
{
    isConvex = 1;
    orientation = orientationCode;
    triangulate(vertices, PointerArray(), 0);
}

ConstrDelMesh2D::ConstrDelMesh2D(const P2D& p, const P2D& q, int nx, int ny, int orientationCode)
    : DelaunayMesh2D(p, q, nx, ny, orientationCode)
{
    isConvex = 1;
    for (int i = 0; i < borderElements.count; ++i) {
        auto* b = static_cast<MeshEl*>(borderElements.items[i]);
        if (!b)
            continue;
        for (int k = 0; k < b->vertexCount(); ++k)
            b->linkEdgeFlag(k, 1);
    }
}

ConstrDelMesh2D::ConstrDelMesh2D(const Mesh2D& mesh, int source, int orientationCode)
{
    initFromMesh(mesh, source, orientationCode);
}

ConstrDelMesh2D::~ConstrDelMesh2D() = default;

ConstrDelMesh2D& ConstrDelMesh2D::operator=(const ConstrDelMesh2D& other)
{
    if (this != &other) {
        DelaunayMesh2D::operator=(other);
        isConvex = other.isConvex;
    }
    return *this;
}

int ConstrDelMesh2D::operator+=(const TriangleMesh2D& other) { return TriangleMesh2D::operator+=(other); }

ConstrDelMesh2D ConstrDelMesh2D::operator+(const TriangleMesh2D& other) const
{
    ConstrDelMesh2D result(*this);
    result.isConvex = 0;
    result += other;
    return result;
}

Mesh* ConstrDelMesh2D::newMesh() const { return new ConstrDelMesh2D(); }

void ConstrDelMesh2D::dropAll()
{
    clear();
    delete vertexArray;
    vertexArray = nullptr;
}

int ConstrDelMesh2D::initFromMesh(const Mesh2D& mesh, int source, int orientationCode)
{
    orientation = orientationCode;
    isConvex = 1;
    PointerArray loops;
    if (source == 0)
        loops = mesh.copyBorderList();
    else if (source == 1)
        loops = mesh.copyElementList();
    const GrVertexArray* vertices = mesh.getVertexArray();
    if (&mesh != this)
        dropAll();
    if (source != 0 && source != 1)
        return 0;
    int live = 0;
    for (int i = 0; i < loops.count; ++i) {
        auto* e = static_cast<MeshEl*>(loops.items[i]);
        if (e && !e->deleted)
            ++live;
    }
    if (live == 0 || !vertices) {
        if (source == 0)
            KexError(4, "ConstrDelMesh2D(const Mesh2D&)", "Cannot triangulate border of mesh");
        return 0;
    }
    // The loops and the vertices belong to the other mesh, which this
    // operation leaves untouched. The search runs over the bucket grid: the
    // unaccelerated list tests every vertex for every third point, which
    // takes minutes from 10^4 vertices on, and the grid finds the same
    // third points.
    if (!triangulate(*vertices, loops, 0)) return 0;
    removeOutsideTriangles(*vertices, loops, 0);
    return 1;
}

int ConstrDelMesh2D::initFromBorder(const Mesh2D& mesh, int orientationCode)
{
    orientation = orientationCode;
    isConvex = 1;
    if (&mesh == this)
        return 0;
    dropAll();
    insertPolygon(const_cast<Mesh2D&>(mesh));
    removeOutside(mesh, 0);
    return 1;
}

int ConstrDelMesh2D::fromTriangulation(const Mesh2D& mesh)
{
    if (&mesh == this)
        return 1;
    dropAll();
    copyTopology(mesh);
    orientation = mesh.getOrientation();
    if (mesh.getVertexArray())
        vertexArray = new GrVertexArray(*mesh.getVertexArray());
    isConvex = 0;
    delete vertexQuadtree;
    vertexQuadtree = nullptr;
    PointerArray all = elements;
    optimize(&all, nullptr, nullptr);
    return 1;
}

// ---------------------------------------------------------------- outside triangles

namespace {

struct Centroid {
    double x, y;
    int live;  // entry in the live triangles
};

// Flags by undirected edge key.
class EdgeFlagTable {
public:
    explicit EdgeFlagTable(std::size_t expected) : table(expected) {}

    static std::uint64_t key(int a, int b) { return EdgePairTable<Entry>::key(a, b); }

    // Sets the flag unless the key holds one set with a higher rank.
    void set(std::uint64_t k, int flag, int rank) {
        bool made = false;
        Entry& e = table.at(k, made);
        if (!made && e.rank > rank) return;
        e.flag = flag;
        e.rank = rank;
    }

    // The flag of the key, or 0 when it has none.
    int flagOf(std::uint64_t k) const {
        const Entry* e = table.find(k);
        return e ? e->flag : 0;
    }

    bool empty() const { return table.empty(); }

private:
    struct Entry {
        int flag = 0;
        int rank = 0;
    };
    EdgePairTable<Entry> table;
};

// The bucket of a vertex key in the pairing table of
// PolygonalMesh::establishNeighbourInfos (the same rule as there).
inline std::uint32_t pairingBucket(int key, std::uint32_t buckets) {
    const std::uint32_t a = key < 0 ? 0u - static_cast<std::uint32_t>(key) : static_cast<std::uint32_t>(key);
    return a % buckets;
}

} // namespace

void ConstrDelMesh2D::removeOutsideTriangles(const GrVertexArray& vertices, const PointerArray& loops, int parity)
{
    const int nv = vertices.getNumVertices();
    std::vector<ScanEdge> edges;
    for (int i = 0; i < loops.count; ++i) {
        auto* loop = static_cast<MeshEl*>(loops.items[i]);
        if (!loop || loop->deleted)
            continue;
        const int n = loop->vertexCount();
        for (int k = 0; k < n; ++k) {
            const int d = loop->getVertex(k);
            const int c = loop->getVertex((k + 1) % n);
            if (d < 0 || c < 0 || d >= nv || c >= nv)
                continue;
            const P2D pd = vertices.getP2D(d);
            const P2D pc = vertices.getP2D(c);
            if (ScanEdge e; makeScanEdge(pd.x, pd.y, pc.x, pc.y, e)) edges.push_back(e);
        }
    }

    LiveTriangles live;
    live.triangle.reserve(elements.count);
    live.listIndex.reserve(elements.count);
    live.corner.reserve(3 * static_cast<std::size_t>(elements.count));
    live.ref.reserve(3 * static_cast<std::size_t>(elements.count));
    live.centroid.reserve(elements.count);
    // getVertex, read inline.
    auto cornerAt = [this](int v) { return vertexArray ? pos(v) : P2D(0.0, 0.0); };
    // The list holds the triangles that edge insertion replaced as well:
    // elements are fetched a few places ahead.
    for (int i = 0; i < elements.count; ++i) {
        elements.fetchAhead(i);
        auto* t = static_cast<MeshEl*>(elements.items[i]);
        if (!t || t->deleted)
            continue;
        // The mesh's own triangles are read directly, other elements through
        // their interface.
        const auto* own = typeid(*t) == typeid(MeshEl3) ? static_cast<const MeshEl3*>(t) : nullptr;
        const int n = own ? 3 : t->vertexCount();
        if (n != 3 || t->isBorder)
            live.onlyTriangles = false;
        if (n != 3)
            continue;
        if (!own) live.ownTriangles = false;
        // (Its entry, by which outsideByRegions finds a neighbour's.)
        t->number = static_cast<int>(live.triangle.size());
        const int corners[3] = {own ? own->v[0] : t->getVertex(0), own ? own->v[1] : t->getVertex(1),
                                own ? own->v[2] : t->getVertex(2)};
        const P2D a = cornerAt(corners[0]);
        const P2D b = cornerAt(corners[1]);
        const P2D c = cornerAt(corners[2]);
        live.centroid.emplace_back((a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0);
        live.triangle.push_back(t);
        live.listIndex.push_back(i);
        for (int k = 0; k < 3; ++k) {
            live.corner.push_back(corners[k]);
            live.ref.push_back(own ? own->refs[k] : t->getNeighbour(k));
        }
    }
    // The centroids in the order of the scan, by height (made when needed).
    std::vector<Centroid> centroids;
    auto sortCentroids = [&] {
        if (!centroids.empty()) return;
        centroids.reserve(live.centroid.size());
        for (std::size_t i = 0; i < live.centroid.size(); ++i)
            centroids.push_back({live.centroid[i].x, live.centroid[i].y, static_cast<int>(i)});
        std::sort(centroids.begin(), centroids.end(),
                  [](const Centroid& a, const Centroid& b) { return a.y < b.y; });
    };

    // The parity rule: a centroid with an even count (plus parity) of loop
    // edges right of it lies outside.
    std::vector<char> isOutside(live.triangle.size(), 0);
    if (!outsideByRegions(vertices, loops, edges, parity, live, isOutside)) {
        live.twin.clear();
        sortCentroids();
        std::vector<ScanPoint> points;
        points.reserve(centroids.size());
        for (const Centroid& ct : centroids) points.push_back({ct.x, ct.y});
        sortScanEdges(edges);
        const std::vector<int> right = countEdgesRight(edges, points);
        for (std::size_t i = 0; i < centroids.size(); ++i)
            if ((parity + right[i]) % 2 == 0) isOutside[centroids[i].live] = 1;
    }
    PointerArray outside;
    outside.growStep = std::max(20, static_cast<int>(live.triangle.size()));
    for (std::size_t i = 0; i < live.triangle.size(); ++i)
        if (isOutside[i]) outside.append(live.triangle[i]);

    isConvex = 0;
    if (outside.count == 0)
        return;
    if (removeKeepingLinks(live, isOutside, outside)) {
        // The vertex table as buildVertexElList fills it from the list that
        // remains (the live triangles in list order without the removed
        // ones), from the corners read above.
        if (vertexElList) {
            PointerArray& table = *vertexElList;
            for (std::size_t i = 0; i < live.triangle.size(); ++i) {
                if (isOutside[i])
                    continue;
                for (int k = 0; k < 3; ++k) {
                    const int v = live.corner[3 * i + k];
                    if (v < 0)
                        continue;
                    if (v < table.count) {
                        table.items[v] = live.triangle[i];
                        table.sorted = 0;
                    } else {
                        table.setAt(v, live.triangle[i]);
                    }
                }
            }
        }
        return;
    }
    // Rebuilding the neighbour links below clears every edge flag: the
    // constrained edges are noted first and flagged again afterwards.
    // The triangles are read in list order (their order in memory); where
    // the two sides of an edge disagree, the flag of the triangle with the
    // later centroid in the scan holds.
    sortCentroids();
    std::vector<int> rank(static_cast<std::size_t>(elements.count), -1);
    for (std::size_t i = 0; i < centroids.size(); ++i) rank[live.listIndex[centroids[i].live]] = static_cast<int>(i);
    std::size_t flagged = 0;
    for (int i = 0; i < elements.count; ++i)
        if (rank[i] >= 0)
            for (int k = 0; k < 3; ++k)
                flagged += static_cast<MeshEl*>(elements.items[i])->getNeighbour(k).flag ? 1 : 0;
    EdgeFlagTable constrained(flagged);
    for (int i = 0; flagged && i < elements.count; ++i) {
        if (rank[i] < 0) continue;
        auto* t = static_cast<MeshEl*>(elements.items[i]);
        for (int k = 0; k < 3; ++k)
            if (const int flag = t->getNeighbour(k).flag)
                constrained.set(EdgeFlagTable::key(t->getVertex(k), t->getVertex((k + 1) % 3)), flag,
                                rank[i]);
    }
    deleteElements(&outside, 2);
    establishNeighbourInfos(0);
    if (!constrained.empty()) {
        for (int i = 0; i < elements.count; ++i) {
            auto* t = static_cast<MeshEl*>(elements.items[i]);
            if (!t || t->deleted)
                continue;
            for (int k = 0; k < t->vertexCount(); ++k)
                if (const int flag = constrained.flagOf(
                        EdgeFlagTable::key(t->getVertex(k), t->getVertex((k + 1) % t->vertexCount()))))
                    t->linkEdgeFlag(k, flag);
        }
    }
    if (vertexElList)
        buildVertexElList();
}

// Where every live element is a triangle, no directed edge occurs twice,
// every triangle edge refers to the triangle holding the reverse edge (with
// the same flag) or, where no triangle holds it, to a border element, and
// the remaining triangles meet the new border at no vertex more than once,
// the rebuild from scratch (establishNeighbourInfos, then the flags put
// back) pairs the edges exactly as they are linked already, keeps every
// flag, and makes border elements of the edges left facing a removed
// triangle or the old border. Those border elements are built here from
// the links, in the rebuild's order: it files every unpaired edge of the
// remaining list under its end vertex in a table of
// HashTable::bucketCountFor(n) buckets (n the number of edges), the later
// edge first within a bucket, and starts each border loop at its first
// edge in that order, the loops in the order of their starts; a loop runs
// against the triangles, each vertex is the end of the edge it links.
bool ConstrDelMesh2D::removeKeepingLinks(const LiveTriangles& live, const std::vector<char>& isOutside,
                                         const PointerArray& outside)
{
    const int count = static_cast<int>(live.triangle.size());
    if (!live.onlyTriangles || !vertexArray || count == 0 || outside.count >= count)
        return false;
    const int nv = vertexArray->getNumVertices();
    const int halfEdges = 3 * count;
    const std::vector<int>& corner = live.corner;
    // Edge r runs from corner r to the next corner of its triangle.
    auto endOf = [&corner](int r) { return corner[r % 3 == 2 ? r - 2 : r + 1]; };

    // The reverse of each edge: where the regions decided the outside, the
    // edge its link names (their check showed the links to be those of one
    // sheet of triangles, each directed edge once, a reverse linked wherever
    // there is one); otherwise looked up among the edges by start vertex,
    // each vertex's edges ordered by end vertex.
    std::vector<int> first;
    std::vector<std::pair<int, int>> leaving;  // (end, edge)
    if (live.twin.empty()) {
        first.assign(static_cast<std::size_t>(nv) + 1, 0);
        for (const int c : corner) {
            if (c < 0 || c >= nv) return false;
            ++first[static_cast<std::size_t>(c) + 1];
        }
        for (int v = 0; v < nv; ++v) first[v + 1] += first[v];
        leaving.resize(static_cast<std::size_t>(halfEdges));
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (int r = 0; r < halfEdges; ++r) leaving[fill[corner[r]]++] = {endOf(r), r};
        for (int v = 0; v < nv; ++v) {
            const auto from = leaving.begin() + first[v], to = leaving.begin() + first[v + 1];
            if (to - from > 1) {
                // A handful of edges per vertex, all different (their numbers
                // differ): sorted in place by insertion.
                if (to - from <= 16) {
                    for (auto p = from + 1; p < to; ++p) {
                        const std::pair<int, int> x = *p;
                        auto q = p;
                        for (; q > from && x < *(q - 1); --q) *q = *(q - 1);
                        *q = x;
                    }
                } else {
                    std::sort(from, to);
                }
                for (auto p = from + 1; p < to; ++p)
                    if (p->first == (p - 1)->first) return false;  // a directed edge twice
            }
        }
    }
    auto reverseOf = [&](int r) {
        if (!live.twin.empty()) return live.twin[r];
        const int b = endOf(r), a = corner[r];
        const auto from = leaving.begin() + first[b], to = leaving.begin() + first[b + 1];
        const auto p = std::lower_bound(from, to, std::pair<int, int>(a, -1));
        return p != to && p->first == a ? p->second : -1;
    };

    std::vector<const MeshEl*> oldBorder;
    for (int i = 0; i < borderElements.count; ++i) oldBorder.push_back(static_cast<const MeshEl*>(borderElements.items[i]));
    std::sort(oldBorder.begin(), oldBorder.end());

    // The links must be those the pairing finds; the edges of remaining
    // triangles that face a removed triangle or the border become border
    // edges, at most one leaving and one reaching each vertex.
    std::vector<int> borderEdges;
    std::vector<int> leavingBorder(static_cast<std::size_t>(nv), -1), reachingBorder(static_cast<std::size_t>(nv), -1);
    for (int r = 0; r < halfEdges; ++r) {
        const int back = reverseOf(r);
        if (!live.twin.empty()) {
            // (The regions' check of the links.)
        } else if (const EdgeRef& ref = live.ref[r]; back >= 0) {
            if (ref.elem != live.triangle[back / 3] || ref.edge != back % 3 || ref.flag != live.ref[back].flag)
                return false;
        } else if (!ref.elem || !std::binary_search(oldBorder.begin(), oldBorder.end(), ref.elem)) {
            return false;
        }
        if (isOutside[r / 3] || (back >= 0 && !isOutside[back / 3]))
            continue;
        const int a = corner[r], b = endOf(r);
        if (leavingBorder[a] >= 0 || reachingBorder[b] >= 0)
            return false;
        leavingBorder[a] = static_cast<int>(borderEdges.size());
        reachingBorder[b] = static_cast<int>(borderEdges.size());
        borderEdges.push_back(r);
    }
    for (const int r : borderEdges)
        if (reachingBorder[corner[r]] < 0 || leavingBorder[endOf(r)] < 0)
            return false;

    // Positions in the list that remains, the pairing table's order of the
    // border edges, and the loops: the edge after r is the border edge that
    // reaches r's start.
    std::vector<int> position(static_cast<std::size_t>(count), -1);
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (!isOutside[i])
            position[i] = kept++;
    const std::uint32_t buckets = static_cast<std::uint32_t>(HashTable::bucketCountFor(3 * kept));
    auto before = [&](int r, int s) {  // r filed before s
        const std::uint32_t br = pairingBucket(endOf(r), buckets), bs = pairingBucket(endOf(s), buckets);
        if (br != bs)
            return br < bs;
        return 3 * position[r / 3] + r % 3 > 3 * position[s / 3] + s % 3;
    };
    struct Loop {
        int start;   // first edge of the loop
        int offset;  // its place in `ring`
        int length;
    };
    std::vector<Loop> borderLoops;
    std::vector<int> ring;
    ring.reserve(borderEdges.size());
    std::vector<char> taken(borderEdges.size(), 0);
    for (std::size_t e = 0; e < borderEdges.size(); ++e) {
        if (taken[e])
            continue;
        Loop loop{borderEdges[e], static_cast<int>(ring.size()), 0};
        for (int x = static_cast<int>(e); !taken[x]; x = reachingBorder[corner[borderEdges[x]]]) {
            taken[x] = 1;
            ring.push_back(borderEdges[x]);
            if (before(borderEdges[x], loop.start))
                loop.start = borderEdges[x];
            ++loop.length;
        }
        borderLoops.push_back(loop);
    }
    std::sort(borderLoops.begin(), borderLoops.end(),
              [&](const Loop& a, const Loop& b) { return before(a.start, b.start); });

    // The border's orientation follows the last remaining element.
    int lastKept = count - 1;
    while (isOutside[lastKept]) --lastKept;
    const int o = live.triangle[lastKept]->orientation;
    const int borderOrientation = o == 1 ? 2 : o == 2 ? 1 : 0;

    deleteElements(&outside, 2);
    for (int i = borderElements.count - 1; i >= 0; --i)
        deleteMeshEl(static_cast<MeshEl*>(borderElements.items[i]));
    borderElements.count = 0;
    for (const Loop& loop : borderLoops) {
        MeshEl* border = newMeshElN(loop.length);
        if (!border) {
            KexError(7, "PolygonalMesh::establishNeighbourInfos", "Out of memory");
            return true;
        }
        border->isBorder = 1;
        border->orientation = borderOrientation;
        int at = loop.offset;
        while (ring[at] != loop.start) ++at;
        // The triangles along a loop lie anywhere in memory: each is fetched
        // a few edges ahead. (The flag is the one the triangle's edge had
        // when the triangles were read, as nothing has set it since.)
        constexpr int ahead = 8;
        auto edgeAt = [&](int q) { return ring[loop.offset + (at - loop.offset + q) % loop.length]; };
        for (int q = 0; q < loop.length; ++q) {
            if (q + ahead < loop.length) {
                const int r = edgeAt(q + ahead);
                __builtin_prefetch(live.triangle[r / 3], 1);
                __builtin_prefetch(reinterpret_cast<const char*>(live.triangle[r / 3]) + 64, 1);
            }
            const int r = edgeAt(q);
            MeshEl* t = live.triangle[r / 3];
            const int flag = t->getNeighbour(r % 3).flag;
            border->setVertex(q, endOf(r));
            border->setNeighbour(q, r % 3, t, flag);
            t->setNeighbour(r % 3, q, border, flag);
        }
        if (!borderElements.append(border)) {
            KexError(7, "PolygonalMesh::establishNeighbourInfos", "Out of memory");
            deleteMeshEl(border);
            return true;
        }
    }
    return true;
}

void ConstrDelMesh2D::removeOutside(const Mesh2D& mesh, int parity)
{
    if (!mesh.getVertexArray())
        return;
    PointerArray loops = mesh.copyElementList();
    removeOutsideTriangles(*mesh.getVertexArray(), loops, parity);
}

void ConstrDelMesh2D::clipToPolygon(const GrVertexArray& vertices)
{
    const int n = vertices.getNumVertices();
    MeshElN loop(n);
    for (int i = 0; i < n; ++i)
        loop.setVertex(i, i);
    PointerArray loops;
    loops.append(&loop);
    removeOutsideTriangles(vertices, loops, 0);
}

// ---------------------------------------------------------------- polygon triangulation

bool ConstrDelMesh2D::triangulatePolygon(const Mesh2D& polygon, short earRule, int orientationCode)
{
    if (&polygon == this)
        return false;
    isConvex = 0;
    dropAll();
    orientation = orientationCode;
    copyTopology(polygon);
    if (polygon.getVertexArray())
        vertexArray = new GrVertexArray(*polygon.getVertexArray());
    const int o = orientationCode;
    if (updateOrientation() == 1)
        reverseOrientation();
    orientation = o;

    auto fail = [this]() {
        KexError(4, "ConstrDelMesh2D::triangulatePolygon()", "Possibly intersection found");
        dropAll();
        return false;
    };
    if (!vertexArray || borderElements.count == 0)
        return fail();

    // The loops are the first k elements, k the number of border elements.
    const int k = borderElements.count;
    PointerArray loops;
    for (int i = 0; i < k && i < elements.count; ++i)
        loops.append(elements.items[i]);
    TriangulateGrid2D grid(*vertexArray, loops);
    TriangulateStructure2D& s = grid;
    s.earRule = earRule;
    s.mode = k == 1 ? 1 : 2;

    // Loop links: walking `left` runs against each loop element, like its
    // border element; a node's `edge` is the border edge leaving it.
    std::vector<char> used(static_cast<std::size_t>(vertexArray->getNumVertices()), 0);
    for (int i = 0; i < loops.count; ++i) {
        auto* e = static_cast<MeshEl*>(loops.items[i]);
        const int n = e->vertexCount();
        for (int j = 0; j < n; ++j) {
            const int v = e->getVertex(j);
            const int w = e->getVertex((j + 1) % n);
            TriangulateNode* nv = s.nodeAt(v);
            TriangulateNode* nw = s.nodeAt(w);
            if (!nv || !nw)
                return fail();
            nv->right = nw;
            nw->left = nv;
            used[static_cast<std::size_t>(v)] = 1;
        }
    }
    for (int i = 0; i < s.nodes.count; ++i) {
        auto* n = static_cast<TriangulateNode*>(s.nodes.items[i]);
        if (n && !used[static_cast<std::size_t>(n->index)])
            s.removeNode(n);
    }
    for (int i = 0; i < k; ++i) {
        auto* b = static_cast<MeshEl*>(borderElements.items[i]);
        const int n = b->vertexCount();
        for (int j = 0; j < n; ++j) {
            TriangulateNode* nd = s.nodeAt(b->getVertex(j));
            if (nd)
                nd->edge.assign(j, b, b->getNeighbour(j).flag);
            b->setNeighbour(j, EdgeRef());
        }
    }
    for (int i = 0; i < s.nodes.count; ++i) {
        auto* n = static_cast<TriangulateNode*>(s.nodes.items[i]);
        if (n && n->left && n->right)
            s.updateAngle(n);
    }
    // The loop elements go; the border elements stay and take the triangles.
    for (int i = 0; i < elements.count; ++i)
        deleteMeshEl(static_cast<MeshEl*>(elements.items[i]));
    elements.count = 0;

    std::unordered_set<TriangulateNode*> removed;
    auto drop = [&](TriangulateNode* n) {
        s.removeNode(n);
        removed.insert(n);
    };
    auto makeTri = [&](TriangulateNode* N, TriangulateNode* L, TriangulateNode* T) {
        MeshEl* tri = o == 1 ? makeTriangle(N->index, L->index, T->index) : makeTriangle(L->index, N->index, T->index);
        elements.append(tri);
        tri->linkNeighbour(0, N->edge);
        return tri;
    };
    auto linkEdge = [](MeshEl* tri, int edge, const EdgeRef& ref) {
        if (ref.elem)
            tri->linkNeighbour(edge, ref);
    };

    int counter = 0;
    std::deque<TriangulateNode*> queue;
    for (int i = 0; i < s.nodes.count && queue.empty(); ++i) {
        auto* n = static_cast<TriangulateNode*>(s.nodes.items[i]);
        if (n && n->left)
            queue.push_back(n);
    }
    while (!queue.empty()) {
        TriangulateNode* N = queue.front();
        queue.pop_front();
        if (removed.count(N) || !N->left)
            continue;
        grid.key = N->state;
        TriangulateNode* L = N->left;
        TriangulateNode* LL = L->left;
        if (N == L) {
            drop(N);
            continue;
        }
        if (N == LL) {
            // Two nodes left: the two front edges face each other.
            if (N->edge.elem && L->edge.elem)
                N->edge.elem->linkNeighbour(N->edge.edge, L->edge);
            drop(N);
            drop(L);
            continue;
        }
        TriangulateNode* T = nullptr;
        if (N != LL->left) {
            N = s.chooseEar(N);
            L = N->left;
            int f1 = 0, f2 = 0;
            T = s.getThird(N, L, f1, f2);
        } else {
            T = LL;
        }
        if (!T)
            return fail();
        MeshEl* tri = makeTri(N, L, T);
        const int edgeLT = o == 1 ? 1 : 2;
        const int edgeTN = o == 1 ? 2 : 1;
        if (T == L->left && N == T->left) {
            linkEdge(tri, edgeLT, L->edge);
            linkEdge(tri, edgeTN, T->edge);
            drop(N);
            drop(L);
            drop(T);
        } else if (T == L->left) {
            linkEdge(tri, edgeLT, L->edge);
            drop(L);
            N->left = T;
            T->right = N;
            N->edge.assign(edgeTN, tri, 0);
            queue.push_back(N);
            s.updateAngle(T);
            s.updateAngle(N);
        } else if (N == T->left) {
            linkEdge(tri, edgeTN, T->edge);
            drop(N);
            T->left = L;
            L->right = T;
            T->edge.assign(edgeLT, tri, 0);
            queue.push_back(T);
            s.updateAngle(T);
            s.updateAngle(L);
        } else {
            // T elsewhere on the front: the loop splits (or two loops join);
            // a copy of T serves the part that continues from N.
            ++counter;
            TriangulateNode* D = s.duplicateNode(T);
            N->left = D;
            D->right = N;
            if (D->left)
                D->left->right = D;
            T->left = L;
            L->right = T;
            N->edge.assign(edgeTN, tri, 0);
            T->edge.assign(edgeLT, tri, 0);
            TriangulateNode* x = D;
            std::size_t steps = 0;
            do {
                x->state = static_cast<short>(counter);
                grid.moveNode(x, counter);
                x = x->left;
            } while (x && x != D && ++steps <= static_cast<std::size_t>(s.nodes.count));
            queue.push_back(T);
            queue.push_back(N);
            s.updateAngle(T);
            s.updateAngle(D);
            s.updateAngle(N);
            s.updateAngle(L);
        }
    }
    grid.key = 0;
    return true;
}

// ---------------------------------------------------------------- border edge replacement

int ConstrDelMesh2D::replaceEdge(int a, int newVertex, int b, PointerArray* changed, short label)
{
    static const char* where = "ConstrDelMesh2D::replaceEdge()";
    if (changed)
        changed->count = 0;
    const int nv = vertexCount();
    if (a < 0 || b < 0 || newVertex < 0 || a >= nv || b >= nv || newVertex >= nv) {
        KexError(4, where, "Vertex %d does not belong to triangulation", a < 0 || a >= nv ? a : newVertex);
        return -1;
    }
    const P2D pn = getVertex(newVertex);
    if (pn == getVertex(a) || pn == getVertex(b)) {
        KexError(4, where, "Cannot insert new vertex %d because it is coincident", newVertex);
        return -1;
    }

    // A triangle at a.
    MeshEl* start = nullptr;
    if (vertexElList) {
        start = vertexElement(a);
    } else {
        MeshLocation at = getSurroundingEl(getVertex(a), nullptr);
        if (at.kind == 3)
            start = at.element;
    }
    if (!start || start->indexOfVertex(a) < 0) {
        KexError(4, where, "Vertex %d does not belong to triangulation", a);
        return -1;
    }

    // Turn around a through the edges leaving it until the element entered
    // holds the edge b -> a.
    MeshEl* from = start;
    int leave = start->indexOfVertex(a);
    MeshEl* entered = nullptr;
    int e = -1;
    const int limit = 4 * (elements.count + borderElements.count) + 4;
    for (int steps = 0; steps < limit; ++steps) {
        const EdgeRef across = from->getNeighbour(leave);
        if (!across.elem)
            break;
        MeshEl* w = across.elem;
        const int j = across.edge;
        if (w->getVertex(j) == b && w->getVertex((j + 1) % w->vertexCount()) == a) {
            entered = w;
            e = j;
            break;
        }
        if (w == start)
            break;
        from = w;
        leave = (j + 1) % w->vertexCount();
    }
    if (!entered) {
        KexError(4, where, "Edge (%d, %d) not found", a, b);
        return -1;
    }
    MeshEl* other = entered->getNeighbour(e).elem;
    const int otherEdge = entered->getNeighbour(e).edge;
    MeshEl* I = nullptr;
    MeshEl* B = nullptr;
    int q = -1;
    if (entered->isBorder && other && !other->isBorder) {
        B = entered;
        q = e;
        I = other;
    } else if (other && other->isBorder && !entered->isBorder) {
        B = other;
        q = otherEdge;
        I = entered;
    }
    if (!B) {
        KexError(4, where, "Edge (%d, %d) is not on border", a, b);
        return -1;
    }

    PointerArray created, removedList;
    int result = 0;
    const MeshLocation edgeLocation(entered, static_cast<short>(e), 4);
    auto insertAt = [&](const MeshLocation& loc) {
        TriangulationState region = getInsertionRegion(pn, loc);
        return retriangulateRegion(newVertex, region, &created, &removedList);
    };

    if (inCircle(I, pn) != 0) {
        result = insertAt(edgeLocation);
    } else {
        MeshLocation loc = getSurroundingEl(pn, other);
        if (loc.kind == 0) {
            result = insertAt(edgeLocation);
        } else {
            TriangulationState region;
            if (loc.element)
                region = getInsertionRegion(pn, loc);
            if (!loc.element || region.mode == 0) {
                KexError(4, where, "Cannot insert edge, error while inserting start point");
                return -1;
            }
            result = retriangulateRegion(newVertex, region, &created, &removedList);
            if (vertexQuadtree && vertexArray)
                vertexQuadtree->insertVertex(*vertexArray, newVertex);
            int ok = 1;
            for (int pass = 0; pass < 2; ++pass) {
                const int u = pass == 0 ? a : newVertex;
                const int v = pass == 0 ? newVertex : b;
                PointerArray made, gone;
                if (insertEdge(u, v, &made, &gone, nullptr) <= 0) {
                    KexError(4, where, "Cannot insert edge from %d to %d", u, v);
                    ok = 0;
                }
                for (int i = 0; i < made.count; ++i)
                    created.append(made.items[i]);
            }
            result = result && ok ? 1 : 0;

            // Find the border element again (the edge insertions left it in
            // place) and flood the triangles cut off between a-b and the new
            // edges.
            const P2D pa = getVertex(a), pb = getVertex(b);
            // (Exactly, as insertEdge decided which vertices lie on them.)
            auto onNewEdges = [&](int u, int v) {
                const P2D pu = getVertex(u), pv = getVertex(v);
                return (kex::onSegment(pa, pn, pu) && kex::onSegment(pa, pn, pv)) ||
                       (kex::onSegment(pn, pb, pu) && kex::onSegment(pn, pb, pv));
            };
            const EdgeRef inside = B->getNeighbour(q);
            std::vector<MeshEl*> cut;
            EdgeRef refA, refB;
            std::vector<MeshEl*> stack;
            if (inside.elem && !inside.elem->isBorder) {
                inside.elem->mark = 1;
                stack.push_back(inside.elem);
            }
            while (!stack.empty()) {
                MeshEl* t = stack.back();
                stack.pop_back();
                cut.push_back(t);
                for (int i = 0; i < 3; ++i) {
                    const int u = t->getVertex(i), v = t->getVertex((i + 1) % 3);
                    const EdgeRef nb = t->getNeighbour(i);
                    if (nb.elem == B)
                        continue;
                    if ((u == a && v == newVertex) || (u == newVertex && v == a)) {
                        refA = nb;
                        continue;
                    }
                    if ((u == b && v == newVertex) || (u == newVertex && v == b)) {
                        refB = nb;
                        continue;
                    }
                    if (onNewEdges(u, v)) {
                        KexError(4, where, "Inner vertex becomes a border vertex!");
                        continue;
                    }
                    if (!nb.elem || nb.elem->isBorder)
                        continue;
                    if (nb.elem->mark) {
                        if (std::find(stack.begin(), stack.end(), nb.elem) == stack.end() &&
                            std::find(cut.begin(), cut.end(), nb.elem) == cut.end())
                            KexError(4, where, "Vertex becomes outside vertex and will be removed from topology");
                        continue;
                    }
                    nb.elem->mark = 1;
                    stack.push_back(nb.elem);
                }
            }
            for (MeshEl* t : cut)
                t->mark = 0;
            if (!cut.empty() && refA.elem && refB.elem) {
                const int n = B->vertexCount();
                MeshEl* nb = makeBorder(n + 1, B->orientation);
                nb->setVertex(0, newVertex);
                for (int i = 0; i < n; ++i) {
                    const int src = (q + 1 + i) % n;
                    nb->setVertex(i + 1, B->getVertex(src));
                }
                for (int i = 0; i + 1 < n; ++i) {
                    const EdgeRef old = B->getNeighbour((q + 1 + i) % n);
                    if (old.elem)
                        nb->linkNeighbour(i + 1, old);
                }
                nb->linkNeighbour(0, refA);
                nb->linkNeighbour(n, refB);
                const int at = borderElements.indexOf(B);
                if (at >= 0)
                    borderElements.setAt(at, nb);
                deleteMeshEl(B);
                PointerArray gone;
                for (MeshEl* t : cut)
                    gone.append(t);
                deleteElements(&gone, 0);
                ++pendingCompactions;
                if (vertexElList)
                    buildVertexElList();
            }
        }
    }

    if (changed) {
        for (int i = 0; i < created.count; ++i) {
            auto* t = static_cast<MeshEl*>(created.items[i]);
            if (t && !t->deleted)
                changed->append(t);
        }
    }
    if (result > 0 && vertexQuadtree && vertexArray)
        vertexQuadtree->insertVertex(*vertexArray, newVertex);
    for (int i = 0; i < created.count; ++i) {
        auto* t = static_cast<MeshEl*>(created.items[i]);
        if (t && !t->deleted)
            t->label = label;
    }
    return result;
}

// ---------------------------------------------------------------- smoothing

void ConstrDelMesh2D::smoothVertex(MeshEl* start, int position)
{
    const int v = start->getVertex(position);
    P2D sum = getVertex(start->getVertex((position + 1) % 3));
    int count = 1;
    MeshEl* t = neighbourBeforeVertex(v, start);
    const int limit = 1000;
    for (int steps = 0; t && t != start && steps < limit; ++steps) {
        const int k = t->indexOfVertex(v);
        if (k < 0)
            return;
        const P2D p = getVertex(t->getVertex((k + 1) % 3));
        sum.x += p.x;
        sum.y += p.y;
        ++count;
        t = neighbourBeforeVertex(v, t);
    }
    if (t != start)
        return;
    setVertex(v, P2D(sum.x / count, sum.y / count));
}

void ConstrDelMesh2D::smooth(int passes)
{
    compactNow();
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < elements.count; ++i) {
            auto* t = static_cast<MeshEl*>(elements.items[i]);
            if (!t || t->deleted || t->vertexCount() != 3)
                continue;
            for (int k = 0; k < 3; ++k)
                smoothVertex(t, k);
        }
    }
}

void ConstrDelMesh2D::smoothBorderNeighbours(int passes)
{
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < borderElements.count; ++i) {
            auto* b = static_cast<MeshEl*>(borderElements.items[i]);
            if (!b)
                continue;
            for (int k = 0; k < b->vertexCount(); ++k) {
                const EdgeRef in = b->getNeighbour(k);
                if (!in.elem || in.elem->isBorder || in.elem->vertexCount() != 3)
                    continue;
                smoothVertex(in.elem, (in.edge + 2) % 3);
            }
        }
    }
}

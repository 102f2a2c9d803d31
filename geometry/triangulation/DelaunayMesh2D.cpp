#include "geometry/triangulation/DelaunayMesh2D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/KexRandom.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/TriangulationServices.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

inline void link(MeshEl* a, int i, MeshEl* b, int j, int flag) {
    a->setNeighbour(i, j, b, flag);
    b->setNeighbour(j, i, a, flag);
}

// The work containers of the insertion region that fills a caller's state;
// shared by all meshes (the triangulation is used from one thread).
std::vector<EdgeRef*>& sharedStack() {
    static std::vector<EdgeRef*> s;
    return s;
}

Mesh2D* buildDelaunayMesh(const GrVertexArray& vertices) {
    auto* mesh = new DelaunayMesh2D();
    if (!mesh->insert(vertices)) {
        delete mesh;
        return nullptr;
    }
    return mesh;
}

}  // namespace

void registerDelaunayMeshBuilder() { setDelaunayMeshBuilder(buildDelaunayMesh); }

// ------------------------------------------------------------- construction

DelaunayMesh2D::DelaunayMesh2D() {
    orientation = 2;
    isConvex = 1;
}

DelaunayMesh2D::DelaunayMesh2D(const TriangleMesh2D& mesh) : TriangleMesh2D(mesh) { orientation = 2; }

DelaunayMesh2D::DelaunayMesh2D(const DelaunayMesh2D& other) : TriangleMesh2D(other) {}

DelaunayMesh2D::DelaunayMesh2D(const P2D& a, const P2D& b, const P2D& c, int orientationCode)
    : TriangleMesh2D(a, b, c, 2, orientationCode) {}

DelaunayMesh2D::DelaunayMesh2D(const P2D& p, const P2D& q, int nx, int ny, int orientationCode)
    : TriangleMesh2D(p, q, nx, ny, orientationCode) {}

DelaunayMesh2D::DelaunayMesh2D(const GrVertexArray& vertices, int a, int b, int c, int orientationCode) {
    orientation = orientationCode;
    const int n = vertices.getNumVertices();
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
        KexError(4, "DelaunayMesh2D::DelaunayMesh2D()",
                 "Start triangle is collinear, cannot create Delaunay triangulation");
        return;
    }
    const int s = triSide(vertices.getP2D(a), vertices.getP2D(b), vertices.getP2D(c));
    if (s == 0) {
        KexError(4, "DelaunayMesh2D::DelaunayMesh2D()",
                 "Start triangle is collinear, cannot create Delaunay triangulation");
        return;
    }
    vertexArray = new GrVertexArray(vertices);
    const bool keep = orientationCode == 2 ? s == -1 : s == 1;
    if (keep)
        startTriangle(a, b, c);
    else
        startTriangle(a, c, b);
    isConvex = 1;
}

DelaunayMesh2D::~DelaunayMesh2D() = default;

void DelaunayMesh2D::startTriangle(int a, int b, int c) {
    MeshEl3* tri = makeTriangle(a, b, c);
    auto* border = new MeshEl3(c, b, a);
    border->isBorder = 1;
    border->orientation = orientation == 2 ? 1 : 2;
    link(tri, 0, border, 1, 0);
    link(tri, 1, border, 0, 0);
    link(tri, 2, border, 2, 0);
    elementList().append(tri);
    borderList().append(border);
}

DelaunayMesh2D& DelaunayMesh2D::operator=(const DelaunayMesh2D& other) {
    TriangleMesh2D::operator=(other);
    return *this;
}

int DelaunayMesh2D::operator+=(const TriangleMesh2D&) {
    KexError(4, "DelaunayMesh2D::operator+=", "Cannot add Delaunay meshes");
    return 0;
}

Mesh* DelaunayMesh2D::newMesh() const { return new DelaunayMesh2D(); }

// ------------------------------------------------------------- predicates

int DelaunayMesh2D::inCircle(const MeshEl* t, const P2D& p) const {
    P2D a, b, c;
    trianglePoints(t, a, b, c);
    return triInCircle(a, b, c, orientation, p);
}

bool DelaunayMesh2D::needsFlip(int& a, int& b, int& c, int& d) {
    // The circle test follows the actual rotation of (a, b, d): the flip pass
    // passes that triangle in either rotation.
    const P2D pa = pos(a), pb = pos(b), pd = pos(d);
    const int rotation = triSide(pa, pb, pd) == -1 ? 2 : 1;
    return triInCircle(pa, pb, pd, rotation, pos(c)) == 1;
}

int DelaunayMesh2D::getCavitySize(const P2D& point, MeshEl* hint) {
    const MeshLocation where = getSurroundingEl(point, hint);
    if (where.kind == 3 || where.kind == 0 || !where.element) return 0;
    TriangulationState region = getInsertionRegion(point, where);
    return region.mode ? region.elementList.count : 0;
}

// ------------------------------------------------------------- insertion region

TriangulationState DelaunayMesh2D::getInsertionRegion(const P2D& point, const MeshLocation& where) {
    TriangulationState region(1);
    getInsertionRegion(point, where, region);
    return region;
}

void DelaunayMesh2D::getInsertionRegion(const P2D& point, const MeshLocation& where,
                                        TriangulationState& region) {
    region.reset();
    region.elementList.growStep = 20;
    region.boundaryList.growStep = 20;
    region.mode = 1;
    MeshEl* b = where.element;
    if (!b || where.kind == 3) {
        region.mode = 0;
        return;
    }
    std::vector<EdgeRef*>& stack = sharedStack();
    stack.clear();
    auto take = [&](MeshEl* e) {
        region.elementList.append(e);
        e->mark = 1;
    };
    const int i = where.index;
    switch (where.kind) {
        case 1:
            stack.push_back(b->neighbourRef(0));
            stack.push_back(b->neighbourRef(1));
            stack.push_back(b->neighbourRef(2));
            take(b);
            break;
        case 2:
        case 4: {
            EdgeRef* n = b->neighbourRef(i);
            MeshEl* c = n->elem;
            const int j = n->edge;
            if (where.kind == 4 || n->flag) {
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
            if (where.kind == 2) {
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
            } else {
                n->flag = 0;
                c->neighbourRef(j)->flag = 0;
                if (!c->isBorder) stack.push_back(n);
                if (!b->isBorder) stack.push_back(c->neighbourRef(j));
            }
            break;
        }
        case 0: {
            const int d = b->vertexCount();
            const int want = orientation == 1 ? 1 : -1;
            auto visible = [&](int e) {
                return triSide(pos(b->getVertex(e)), pos(b->getVertex((e + 1) % d)), point) == want;
            };
            int first = i, last = i, count = 1;
            std::vector<EdgeRef*> backward;
            std::vector<EdgeRef*> forward{b->neighbourRef(i)};
            for (int e = (i + 1) % d; count < d && visible(e); e = (e + 1) % d) {
                forward.push_back(b->neighbourRef(e));
                last = e;
                ++count;
            }
            for (int e = (i - 1 + d) % d; count < d && visible(e); e = (e - 1 + d) % d) {
                backward.push_back(b->neighbourRef(e));
                first = e;
                ++count;
            }
            for (auto it = backward.rbegin(); it != backward.rend(); ++it) stack.push_back(*it);
            for (EdgeRef* r : forward) stack.push_back(r);
            region.firstEdge = first;
            region.lastEdge = last;
            region.edgeCount = static_cast<int>(stack.size());
            region.startElement = b;
            break;
        }
        default:
            region.mode = 0;
            return;
    }

    bool failed = false;
    while (!stack.empty()) {
        EdgeRef* r = stack.back();
        stack.pop_back();
        MeshEl* x = r->elem;
        const int k = r->edge;
        if (x->mark) {
            // A valid region is reached from its seeds by one path only.
            failed = true;
            break;
        }
        if (x->isBorder || r->flag) {
            region.boundaryList.append(r);
            continue;
        }
        // Inside the mesh every element that is not a border element is a
        // triangle of the mesh's own kind (MeshEl3): its corners are read
        // directly, as the walk reads them.
        const auto* t = static_cast<const MeshEl3*>(x);
        if (triInCircle(pos(t->v[0]), pos(t->v[1]), pos(t->v[2]), orientation, point) == 1) {
            take(x);
            EdgeRef* left = x->neighbourRef((k + 1) % 3);
            EdgeRef* right = x->neighbourRef((k + 2) % 3);
            // Both are tested next: fetch them together.
            __builtin_prefetch(left->elem);
            __builtin_prefetch(right->elem);
            stack.push_back(left);
            stack.push_back(right);
        } else {
            region.boundaryList.append(r);
        }
    }
    for (int e = 0; e < region.elementList.count; ++e)
        static_cast<MeshEl*>(region.elementList.items[e])->mark = 0;
    if (failed) {
        stack.clear();
        region.reset();
        region.mode = 0;
    }
}

// ------------------------------------------------------------- bulk insertion

namespace {
inline bool isLiveStart(const MeshEl* e) { return e && !e->deleted && !e->isBorder && e->vertexCount() == 3; }
inline double distanceSquared(const P2D& a, const P2D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The vertex inserted last in each cell of a uniform grid over the points
// of a bulk insertion, about one cell per point: a start for the walk a
// step or two from the point to be located, once the cell has one.
class RecentVertexGrid {
public:
    RecentVertexGrid(const float* values, std::size_t stride, int first, int n) {
        if (n <= 0) return;
        float x0 = values[static_cast<std::size_t>(first) * stride], y0 = values[static_cast<std::size_t>(first) * stride + 1];
        float x1 = x0, y1 = y0;
        for (int i = 1; i < n; ++i) {
            const float* r = values + static_cast<std::size_t>(first + i) * stride;
            x0 = std::min(x0, r[0]);
            x1 = std::max(x1, r[0]);
            y0 = std::min(y0, r[1]);
            y1 = std::max(y1, r[1]);
        }
        const double w = static_cast<double>(x1) - x0, h = static_cast<double>(y1) - y0;
        if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h)) return;
        // Square cells, n of them in all.
        const double side = std::sqrt(w * h / n);
        nx = std::clamp(static_cast<int>(w / side) + 1, 1, 1 << 14);
        ny = std::clamp(static_cast<int>(h / side) + 1, 1, 1 << 14);
        left = x0;
        bottom = y0;
        scaleX = nx / w;
        scaleY = ny / h;
        cells.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), -1);
    }
    bool empty() const { return cells.empty(); }
    // The cell of a point (clamped to the grid).
    std::size_t cellOf(const P2D& p) const {
        const double fx = (p.x - left) * scaleX, fy = (p.y - bottom) * scaleY;
        const int cx = fx >= 0.0 ? (fx < nx ? static_cast<int>(fx) : nx - 1) : 0;
        const int cy = fy >= 0.0 ? (fy < ny ? static_cast<int>(fy) : ny - 1) : 0;
        return static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(cx);
    }
    int& at(std::size_t cell) { return cells[cell]; }
    const int* slot(std::size_t cell) const { return cells.data() + cell; }

private:
    std::vector<int> cells;
    int nx = 0, ny = 0;
    double left = 0.0, bottom = 0.0, scaleX = 0.0, scaleY = 0.0;
};
}  // namespace


// ------------------------------------------------------------- compact insertion

// The bulk insertion of DelaunayMesh2D::insert, step for step as it runs on
// the mesh, on a compact copy of it: triangles of three corners and three
// neighbour codes in 32 bytes (the mesh's own take 96), the border element as
// two arrays, the vertex table as triangle numbers. The insertion's random
// order makes nearly every access a cache miss; the copy's triangles are a
// third of the memory and one cache line each.
//
// It takes the steps whose outcome it reproduces exactly: a point strictly
// inside a triangle or strictly outside the convex hull (the walk ends in
// that triangle, or at a border edge the point sees, from any start, and the
// region from any edge it sees is the same), the insertion region as
// getInsertionRegion finds it (its triangles and border edges in the same
// order), the fan as retriangulateRegionInPlace builds it (the same
// triangles rewritten, the new ones appended, the border element rebuilt the
// same way), and what the usual location does besides (the report of an
// empty start, the random start drawn). At the first point it does not take
// (on an edge or a vertex, a region the insertion would refuse, a walk that
// would need the scan) it stops before anything for that point is done,
// writes the mesh as the insertion would have left it (the elements in list
// order, the border element, the vertex table), and the usual insertion goes
// on from that point. The quadtree is kept as usual all along.
class CompactInsertion {
public:
    // Whether the mesh is one this reproduces: a fresh Delaunay or
    // constrained Delaunay mesh (no other hooks), oriented, with the quadtree
    // and the vertex table the insertion uses.
    static bool applies(const DelaunayMesh2D& mesh) {
        const auto& type = typeid(mesh);
        if (!((type == typeid(DelaunayMesh2D) || type == typeid(ConstrDelMesh2D)) &&
              (mesh.orientation == 1 || mesh.orientation == 2) && mesh.vertexQuadtree && mesh.vertexElList &&
              mesh.vertexArray && mesh.vertexArray->getDimension() >= 2 && mesh.elements.count == 0 &&
              mesh.borderElements.count == 0 && mesh.pendingCompactions == 0))
            return false;
        // The quadtree holds no vertex yet (the location's starts are the
        // vertices this places).
        const VertexQuadtreeGrid& grid = *mesh.vertexQuadtree;
        for (int row = 0; row < grid.getNy(); ++row)
            for (int column = 0; column < grid.getNx(); ++column)
                if (const VertexQuadtree* cell = grid.vcellAt(column, row); cell && cell->count > 0) return false;
        return true;
    }

    CompactInsertion(DelaunayMesh2D& mesh, int n)
        : m(mesh),
          values(mesh.vertexArray->getValues()),
          stride(static_cast<std::size_t>(mesh.vertexArray->getNumValues())),
          s(mesh.orientation == 2 ? 1 : -1),
          want(mesh.orientation == 1 ? 1 : -1) {
        tris.reserve(2 * static_cast<std::size_t>(n) + 8);
        vel.assign(static_cast<std::size_t>(mesh.vertexArray->getNumVertices()), -1);
    }

    // startTriangle(a, b, c) and the vertex table pointed to it.
    void start(int a, int b, int c) {
        // Edge k of the triangle faces edge 1, 0, 2 of the border (c, b, a).
        tris.push_back(Tri{{a, b, c}, {border(1), border(0), border(2)}, 0, 0});
        bv = {c, b, a};
        bnb = {code(0, 1), code(0, 0), code(0, 2)};
        startBorder = true;
        vel[a] = vel[b] = vel[c] = 0;
    }

    // Inserts order[g] from g on while it can; the position it stopped at.
    int run(const std::vector<int>& order, int g, int n, RecentVertexGrid& recent, bool useRecent) {
        VertexQuadtreeGrid& quadtree = *m.vertexQuadtree;
        std::size_t aheadCell[4] = {0, 0, 0, 0};
        int aheadVertex[4] = {-1, -1, -1, -1};
        for (; g < n; ++g) {
            if (useRecent) {
                // The memory the next points touch first, in stages (as the
                // usual loop fetches it).
                if (g + 4 < n) __builtin_prefetch(values + static_cast<std::size_t>(order[g + 4]) * stride);
                if (g + 3 < n) {
                    aheadCell[(g + 3) & 3] = recent.cellOf(pos(order[g + 3]));
                    __builtin_prefetch(recent.slot(aheadCell[(g + 3) & 3]));
                }
                if (g + 2 < n) {
                    const int v = recent.at(aheadCell[(g + 2) & 3]);
                    aheadVertex[(g + 2) & 3] = v;
                    if (v >= 0) __builtin_prefetch(&vel[static_cast<std::size_t>(v)]);
                }
                if (g + 1 < n)
                    if (const int v = aheadVertex[(g + 1) & 3]; v >= 0)
                        if (const int t = vel[static_cast<std::size_t>(v)]; t >= 0) __builtin_prefetch(&tris[t]);
            }
            const int w = order[g];
            const P2D p = pos(w);
            const std::size_t cell = useRecent ? recent.cellOf(p) : 0;
            // The usual location's start from the quadtree (getSurroundingEl
            // without a hint), which decides its side effects.
            const Quadtree* leaf = quadtree.findCell(p);
            int usual = -1;
            if (leaf) {
                const int vertex = leaf->count > 0 ? leaf->first : leaf->parent ? leaf->parent->first : -1;
                if (vertex >= 0) {
                    // A vertex the insertion has not placed: the table entry
                    // would decide, which this does not keep.
                    if (static_cast<std::size_t>(vertex) >= vel.size() || vel[vertex] < 0) break;
                    usual = vel[vertex];
                }
            }
            int startTri = -1;
            if (useRecent)
                if (const int v = recent.at(cell); v >= 0) startTri = vel[static_cast<std::size_t>(v)];
            if (startTri < 0) startTri = usual >= 0 ? usual : static_cast<int>(tris.size()) - 1;
            int where = -1;
            const int kind = walk(p, startTri, where);
            if (kind < 0 || !region(p, kind, where)) break;
            if (usual < 0) {
                if (leaf && leaf->count > 0)
                    KexError(4, "TriangleMesh2D::getSurroundingEl", "Quadtree not empty - no MeshEl found");
                kex::rand();
            }
            fan(w, kind == 0);
            quadtree.insertVertex(*m.vertexArray, w);
            if (useRecent) recent.at(cell) = w;
        }
        materialize();
        return g;
    }

private:
    struct Tri {
        int v[3];
        int nb[3];  // code(triangle, edge), or border(edge) for an edge of the border element
        unsigned stamp;
        int recycled;
    };
    static int code(int t, int e) { return 4 * t + e; }
    static int border(int e) { return -1 - e; }

    P2D pos(int v) const {
        const float* r = values + static_cast<std::size_t>(v) * stride;
        return P2D(r[0], r[1]);
    }

    // TriangleMesh2D::walk (mode 0) from triangle t: 1 with the triangle
    // holding the point strictly inside, 0 with the border edge it leaves
    // through, -1 for every other end.
    int walk(const P2D& point, int t, int& where) {
        int entered = -1;
        long steps = static_cast<long>(tris.size()) + 2;
        P2D v[3] = {pos(tris[t].v[0]), pos(tris[t].v[1]), pos(tris[t].v[2])};
        while (steps-- > 0) {
            const Tri& tri = tris[t];
            for (int i = 0; i < 3; ++i)
                if (i != entered && tri.nb[i] >= 0) __builtin_prefetch(&tris[tri.nb[i] >> 2]);
            bool onLine = false;
            bool moved = false;
            for (int i = 0; i < 3; ++i) {
                if (i == entered) continue;
                const int i1 = i == 2 ? 0 : i + 1;
                const P2D& a = v[i];
                const P2D& b = v[i1];
                const int side = triSide(a, b, point);
                if (side == s) {
                    const int n = tri.nb[i];
                    if (n < 0) {
                        where = -1 - n;
                        return 0;
                    }
                    t = n >> 2;
                    entered = n & 3;
                    const int e1 = entered == 2 ? 0 : entered + 1;
                    const int e2 = e1 == 2 ? 0 : e1 + 1;
                    const P2D from = b, to = a;
                    v[entered] = from;
                    v[e1] = to;
                    v[e2] = pos(tris[t].v[e2]);
                    moved = true;
                    break;
                }
                if (side == 0) onLine = true;
            }
            if (moved) continue;
            // On an edge's line (on the edge, a vertex, or the scan's case).
            if (onLine) return -1;
            where = t;
            return 1;
        }
        return -1;
    }

    // DelaunayMesh2D::getInsertionRegion for a point inside triangle `where`
    // (kind 1) or outside the border edge `where` (kind 0); false where the
    // insertion would refuse it.
    bool region(const P2D& point, int kind, int where) {
        if (++stampNow == 0) {
            for (Tri& t : tris) t.stamp = 0;
            stampNow = 1;
        }
        taken.clear();
        boundary.clear();
        stack.clear();
        if (kind == 1) {
            const Tri& b = tris[where];
            stack.push_back(b.nb[0]);
            stack.push_back(b.nb[1]);
            stack.push_back(b.nb[2]);
            take(where);
        } else {
            const int d = static_cast<int>(bv.size());
            const int i = where;
            auto visible = [&](int e) { return triSide(pos(bv[e]), pos(bv[(e + 1) % d]), point) == want; };
            int first = i, last = i, count = 1;
            backward.clear();
            forward.clear();
            forward.push_back(bnb[i]);
            for (int e = (i + 1) % d; count < d && visible(e); e = (e + 1) % d) {
                forward.push_back(bnb[e]);
                last = e;
                ++count;
            }
            for (int e = (i - 1 + d) % d; count < d && visible(e); e = (e - 1 + d) % d) {
                backward.push_back(bnb[e]);
                first = e;
                ++count;
            }
            for (auto it = backward.rbegin(); it != backward.rend(); ++it) stack.push_back(*it);
            for (const int r : forward) stack.push_back(r);
            firstEdge = first;
            lastEdge = last;
        }
        while (!stack.empty()) {
            const int r = stack.back();
            stack.pop_back();
            if (r < 0) {
                boundary.push_back(r);
                continue;
            }
            const int x = r >> 2, k = r & 3;
            Tri& t = tris[x];
            if (t.stamp == stampNow) return false;
            if (triInCircle(pos(t.v[0]), pos(t.v[1]), pos(t.v[2]), m.orientation, point) == 1) {
                take(x);
                const int left = t.nb[k == 2 ? 0 : k + 1], right = t.nb[k == 0 ? 2 : k - 1];
                if (left >= 0) __builtin_prefetch(&tris[left >> 2]);
                if (right >= 0) __builtin_prefetch(&tris[right >> 2]);
                stack.push_back(left);
                stack.push_back(right);
            } else {
                boundary.push_back(r);
            }
        }
        return !boundary.empty() && taken.size() <= boundary.size();
    }
    void take(int t) {
        taken.push_back(t);
        tris[t].stamp = stampNow;
    }

    // The ends of the edge a boundary code names: its start and its end.
    void ends(int r, int& from, int& to) const {
        if (r >= 0) {
            const Tri& t = tris[r >> 2];
            const int e = r & 3;
            from = t.v[e];
            to = t.v[e == 2 ? 0 : e + 1];
        } else {
            const int e = -1 - r, d = static_cast<int>(bv.size());
            from = bv[e];
            to = bv[(e + 1) % d];
        }
    }
    // Sets the reference of the edge a code names.
    void setRef(int r, int value) {
        if (r >= 0)
            tris[r >> 2].nb[r & 3] = value;
        else
            bnb[-1 - r] = value;
    }

    // TriangleMesh2D::retriangulateRegionInPlace of the region found last
    // (no constrained edges: every flag 0), and rebuildBorder for a point
    // outside the hull.
    void fan(int vertex, bool hull) {
        const int count = static_cast<int>(boundary.size());
        const int reuse = static_cast<int>(taken.size());
        int firstTri = -1, prev = -1;
        for (int k = 0; k < count; ++k) {
            const int r = boundary[k];
            int eb = 0, eb1 = 0;
            ends(r, eb, eb1);
            int t;
            if (k < reuse) {
                t = taken[k];
                tris[t].recycled = 1;
            } else {
                t = static_cast<int>(tris.size());
                tris.push_back(Tri{{0, 0, 0}, {0, 0, 0}, 0, 0});
            }
            Tri& tri = tris[t];
            tri.v[0] = eb1;
            tri.v[1] = eb;
            tri.v[2] = vertex;
            tri.nb[0] = r;
            setRef(r, code(t, 0));
            if (prev >= 0) {
                tri.nb[1] = code(prev, 2);
                tris[prev].nb[2] = code(t, 1);
            } else {
                firstTri = t;
            }
            vel[static_cast<std::size_t>(eb)] = t;
            if (k == count - 1 && hull) vel[static_cast<std::size_t>(eb1)] = t;
            prev = t;
        }
        vel[static_cast<std::size_t>(vertex)] = prev;
        if (!hull) {
            tris[prev].nb[2] = code(firstTri, 1);
            tris[firstTri].nb[1] = code(prev, 2);
            return;
        }
        // rebuildBorder: the point, then the old vertices from lastEdge + 1
        // up to firstEdge (each kept edge with its neighbour), closed by the
        // fan's first and last triangles.
        const int d = static_cast<int>(bv.size());
        const int keep = (firstEdge - lastEdge - 1 + 2 * d) % d;
        const int size = keep + 2;
        nbv.assign(static_cast<std::size_t>(size), 0);
        nbnb.assign(static_cast<std::size_t>(size), 0);
        nbv[0] = vertex;
        for (int j = 0; j < keep; ++j) {
            const int oldEdge = (lastEdge + 1 + j) % d;
            nbv[j + 1] = bv[oldEdge];
            const int r = bnb[oldEdge];
            nbnb[j + 1] = r;
            tris[r >> 2].nb[r & 3] = border(j + 1);
        }
        nbv[size - 1] = bv[firstEdge];
        nbnb[0] = code(firstTri, 1);
        tris[firstTri].nb[1] = border(0);
        nbnb[size - 1] = code(prev, 2);
        tris[prev].nb[2] = border(size - 1);
        bv.swap(nbv);
        bnb.swap(nbnb);
        startBorder = false;
    }

    // The mesh as the insertion leaves it after the same steps.
    void materialize() {
        const int count = static_cast<int>(tris.size());
        std::vector<MeshEl3*> made(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const Tri& t = tris[i];
            MeshEl3* e = m.makeTriangle(t.v[0], t.v[1], t.v[2]);
            // (Its place in the list, as the insertion numbers what it appends.)
            e->number = i;
            e->recycled = static_cast<std::uint8_t>(t.recycled);
            made[i] = e;
        }
        MeshEl* b = nullptr;
        const int d = static_cast<int>(bv.size());
        if (startBorder) {
            b = new MeshEl3(bv[0], bv[1], bv[2]);
        } else {
            b = new MeshElN(d);
            for (int j = 0; j < d; ++j) b->setVertex(j, bv[j]);
        }
        b->isBorder = 1;
        b->orientation = m.orientation == 2 ? 1 : 2;
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k) {
                const int r = tris[i].nb[k];
                if (r >= 0)
                    made[i]->refs[k].assign(r & 3, made[r >> 2], 0);
                else
                    made[i]->refs[k].assign(-1 - r, b, 0);
            }
        for (int j = 0; j < d; ++j) b->setNeighbour(j, bnb[j] & 3, made[bnb[j] >> 2], 0);
        PointerArray& list = m.elementList();
        for (MeshEl3* e : made) list.append(e);
        m.borderList().append(b);
        for (std::size_t v = 0; v < vel.size(); ++v)
            if (vel[v] >= 0) m.setVertexEl(static_cast<int>(v), made[vel[v]]);
        m.vertexElList->sorted = 0;
    }

    DelaunayMesh2D& m;
    const float* values;
    std::size_t stride;
    int s;     // the walk's side outside an edge
    int want;  // the side of a point outside the border seen from a border edge
    std::vector<Tri> tris;
    std::vector<int> vel;
    // The border element: its vertices and the codes its edges refer to;
    // while the start border stands, the reversed start triangle.
    std::vector<int> bv, bnb, nbv, nbnb;
    bool startBorder = false;
    // The region found last.
    unsigned stampNow = 0;
    std::vector<int> taken, boundary, stack, forward, backward;
    int firstEdge = -1, lastEdge = -1;
};

std::vector<int> DelaunayMesh2D::insertionOrder(int n) {
    // Fixed pseudo-random order, the same on every run.
    kex::srand(1);
    std::vector<int> order(static_cast<size_t>(n > 0 ? n : 0)), work(order.size());
    for (int i = 0; i < n; ++i) work[i] = i;
    for (int m = n; m >= 1; --m) {
        const int r = kex::rand();
        const int j = static_cast<int>(r * static_cast<double>(m - 1) / 32767.0);
        order[m - 1] = work[j];
        work[j] = work[m - 1];
    }
    return order;
}

int DelaunayMesh2D::insert(const GrVertexArray& vertices) {
    const int n = vertices.getNumVertices();
    if (n == 0) return 0;
    std::vector<int> order = insertionOrder(n);
    elementList().growStep = std::max(20, n);
    if (vertexElList) vertexElList->growStep = std::max(20, n);

    int position = 0;
    int offset = 0;
    // The first part of a fresh insertion over a compact copy (see
    // CompactInsertion).
    std::unique_ptr<CompactInsertion> compact;
    if (!vertexArray) {
        const P2D u = vertices.getP2D(order[0]);
        int far = -1;
        double best = -1.0;
        for (int g = 1; g < n; ++g) {
            const double dist = distance(u, vertices.getP2D(order[g]));
            if (dist > best) {
                best = dist;
                far = g;
            }
        }
        if (n == 1 || !(best > 0.0)) {
            KexError(4, "DelaunayMesh2D::insert", "Vertices are coincident");
            return 0;
        }
        std::swap(order[1], order[far]);
        const P2D v = vertices.getP2D(order[1]);
        const double a = v.y - u.y, b = u.x - v.x;
        const double norm = std::sqrt(a * a + b * b);
        const double c = -(a * v.x) - b * v.y;
        int third = -1;
        best = -1.0;
        for (int g = 2; g < n; ++g) {
            const P2D w = vertices.getP2D(order[g]);
            const double dist = std::fabs((a * w.x + b * w.y + c) / norm);
            if (dist > best) {
                best = dist;
                third = g;
            }
        }
        // The farthest point may still lie on the line exactly; any other
        // point off it serves as well.
        for (int g = 2; n > 2 && g < n && triSide(u, v, vertices.getP2D(order[third])) == 0; ++g) third = g;
        if (n == 2 || triSide(u, v, vertices.getP2D(order[third])) == 0) {
            KexError(4, "DelaunayMesh2D::insert", "Vertices are collinear");
            return 0;
        }
        std::swap(order[2], order[third]);
        vertexArray = new GrVertexArray(vertices);
        const int k = orientation == 2 ? -1 : 1;
        const bool turnsRight = triSide(u, v, vertices.getP2D(order[2])) == k;
        const int first = order[0], second = turnsRight ? order[1] : order[2],
                  third3 = turnsRight ? order[2] : order[1];
        if (CompactInsertion::applies(*this)) {
            compact = std::make_unique<CompactInsertion>(*this, n);
            compact->start(first, second, third3);
        } else {
            startTriangle(first, second, third3);
        }
        if (vertexQuadtree) {
            vertexQuadtree->reserve(n);
            for (int g = 0; g < 3; ++g) vertexQuadtree->insertVertex(*vertexArray, order[g]);
        }
        if (!compact) pointVerticesTo(static_cast<MeshEl*>(elementList().items[elementList().count - 1]));
        isConvex = 1;
        position = 3;
    } else {
        offset = vertexArray->getNumVertices();
        vertexArray->setGrowStep(n);
        for (int i = 0; i < n; ++i) vertexArray->addVertex(vertices, i);
    }
    compactThreshold = n;
    if (vertexQuadtree) vertexQuadtree->reserve(vertexArray->getNumVertices());

    TriangulationState region(1);
    int deferLimit = n - 1;
    MeshEl* hint = nullptr;
    (void)hint;
    // The insertions run in random order, so nearly every access of one
    // misses the caches. While one vertex is inserted, the memory that the
    // next ones will touch first is fetched in stages: the position four
    // ahead, the start entry of the vertex table three ahead, the start
    // triangle two ahead and its corners one ahead. Only prefetches: the
    // insertion itself reads everything afresh.
    const int total = vertexArray->getNumVertices();
    const bool lookAhead = vertexQuadtree && vertexElList && vertexArray->getDimension() >= 2;
    const float* values = vertexArray->getValues();
    const size_t stride = static_cast<size_t>(vertexArray->getNumValues());
    int aheadVertex[4] = {-1, -1, -1, -1};
    // The grid of the vertices inserted last: a point strictly inside a
    // triangle has that one triangle from any start, and the walk from a
    // vertex in its cell is short. Anything else (on an edge or a vertex,
    // outside, no start) is left to the usual location below.
    RecentVertexGrid recent = lookAhead ? RecentVertexGrid(values, stride, offset, n) : RecentVertexGrid(nullptr, 0, 0, 0);
    const bool useRecent = !recent.empty();
    auto startVertexOf = [&](int g) {
        const P2D q = pos(offset + order[g]);
        if (useRecent)
            if (const int v = recent.at(recent.cellOf(q)); v >= 0) return v;
        auto* cell = static_cast<VertexQuadtree*>(vertexQuadtree->findCell(q));
        if (!cell) return -1;
        if (cell->count > 0) return cell->first;
        return cell->parent ? static_cast<VertexQuadtree*>(cell->parent)->first : -1;
    };
    auto entryOf = [&](int v) -> MeshEl* {
        return v >= 0 && v < vertexElList->count ? static_cast<MeshEl*>(vertexElList->items[v]) : nullptr;
    };
    // A leaf at the tree's depth limit may hold far more vertices than a
    // leaf is split at (hundreds along a dense boundary), and the walk from
    // the head of its chain is then long. In such a leaf it starts from the
    // nearest of the first few vertices of the chain instead; a point found
    // strictly inside a triangle has that one triangle from any start. On
    // an edge, on a vertex or outside, where the walk's end can depend on
    // its start, and wherever the usual start would not serve, the usual
    // location decides.
    // The location below without the recent start makes its last attempt
    // with getSurroundingEl, which reports a quadtree leaf without a start
    // triangle and draws a random start where the quadtree gives none; a
    // point the recent start located does the same.
    auto searchAsUsual = [&](const P2D& p) {
        const Quadtree* leaf = vertexQuadtree->findCell(p);
        bool started = false;
        if (leaf) {
            const int vertex = leaf->count > 0 ? leaf->first : leaf->parent ? leaf->parent->first : -1;
            started = vertex >= 0 && isLiveStart(entryOf(vertex));
            if (!started && leaf->count > 0)
                KexError(4, "TriangleMesh2D::getSurroundingEl", "Quadtree not empty - no MeshEl found");
        }
        if (!started && elementList().count > 0) kex::rand();
    };
    auto locate = [&](const P2D& p, std::size_t cell) {
        if (useRecent) {
            const int v = recent.at(cell);
            if (MeshEl* start = v >= 0 ? entryOf(v) : nullptr; isLiveStart(start)) {
                const MeshLocation found = walk(p, start, 0);
                if (found.kind == 1 && found.element) {
                    searchAsUsual(p);
                    return found;
                }
            }
        }
        if (lookAhead) {
            const auto* cell = static_cast<const VertexQuadtree*>(vertexQuadtree->findCell(p));
            if (cell && cell->count > VertexQuadtree::maxPoints && cell->isLeaf() &&
                isLiveStart(entryOf(cell->first))) {
                int nearest = cell->first;
                double best = distanceSquared(pos(nearest), p);
                int v = vertexQuadtree->nextVertex(nearest);
                for (int k = 1; k < 8 && v >= 0; ++k, v = vertexQuadtree->nextVertex(v)) {
                    const double d = distanceSquared(pos(v), p);
                    if (d < best) {
                        best = d;
                        nearest = v;
                    }
                }
                if (MeshEl* start = entryOf(nearest); isLiveStart(start)) {
                    const MeshLocation found = walk(p, start, 0);
                    if (found.kind == 1 && found.element) return found;
                }
            }
        }
        return getSurroundingEl(p, nullptr);
    };
    int g = position;
    if (compact) {
        g = compact->run(order, g, n, recent, useRecent);
        compact.reset();
    }
    for (; g < n;) {
        if (lookAhead) {
            if (g + 4 < n) __builtin_prefetch(values + static_cast<size_t>(offset + order[g + 4]) * stride);
            if (g + 3 < n) {
                const int v = startVertexOf(g + 3);
                aheadVertex[(g + 3) & 3] = v;
                if (v >= 0 && v < vertexElList->count) __builtin_prefetch(vertexElList->items + v);
            }
            if (g + 2 < n)
                if (MeshEl* e = entryOf(aheadVertex[(g + 2) & 3])) {
                    __builtin_prefetch(e);
                    __builtin_prefetch(reinterpret_cast<const char*>(e) + 64);
                }
            if (g + 1 < n)
                if (MeshEl* e = entryOf(aheadVertex[(g + 1) & 3]); e && !e->isBorder && e->vertexCount() == 3)
                    for (int k = 0; k < 3; ++k) {
                        const int c = e->getVertex(k);
                        if (c >= 0 && c < total) __builtin_prefetch(values + static_cast<size_t>(c) * stride);
                    }
        }
        const int w = offset + order[g];
        const P2D p = pos(w);
        const std::size_t cell = useRecent ? recent.cellOf(p) : 0;
        const MeshLocation where = locate(p, cell);
        if (where.kind == 3) {
            KexError(4, "DelaunayMesh2D::insert()", "Can't insert vertex %d, vertex is coincident", order[g]);
            ++g;
            continue;
        }
        int done = 0;
        if (where.element) {
            getInsertionRegion(p, where, region);
            done = retriangulateRegionInPlace(w, region, nullptr, -1);
            if (done && vertexQuadtree) vertexQuadtree->insertVertex(*vertexArray, w);
            if (done && useRecent) recent.at(cell) = w;
        }
        if (compactThreshold > 0 && compactThreshold < pendingCompactions) compactNow();
        if (done) {
            ++g;
        } else if (g < deferLimit) {
            std::swap(order[g], order[deferLimit]);
            --deferLimit;
        } else {
            KexError(4, "DelaunayMesh2D::insert()", "Can't insert vertex %d", order[g]);
            ++g;
        }
    }
    return 1;
}

// ------------------------------------------------------------- check

int DelaunayMesh2D::checkDelaunay(int mode) {
    PointerArray& list = elementList();
    if (mode == 0) {
        const int nv = vertexArray ? vertexArray->getNumVertices() : 0;
        std::vector<char> used(static_cast<size_t>(nv), 0);
        for (int i = 0; i < list.count; ++i) {
            auto* e = static_cast<MeshEl*>(list.items[i]);
            if (!e || e->deleted) continue;
            for (int k = 0; k < e->vertexCount(); ++k) {
                const int v = e->getVertex(k);
                if (v >= 0 && v < nv) used[v] = 1;
            }
        }
        int ok = 1, counted = 0;
        for (int i = 0; i < list.count; ++i) {
            auto* e = static_cast<MeshEl*>(list.items[i]);
            if (!e || e->deleted) continue;
            const int number = counted++;
            for (int v = 0; v < nv; ++v) {
                if (!used[v] || e->indexOfVertex(v) >= 0) continue;
                if (inCircle(e, pos(v)) == 1) {
                    KexError(4, "DelaunayMesh2D::checkDelaunay()", "Triangle %d is not Delaunay!", number);
                    ok = 0;
                    break;
                }
            }
        }
        return ok;
    }
    if (mode != 1) return 0;
    int ok = 1, counted = 0;
    const long guardSteps = static_cast<long>(list.count) + static_cast<long>(borderList().count) + 8;
    for (int i = 0; i < list.count; ++i) {
        auto* t = static_cast<MeshEl*>(list.items[i]);
        if (!t || t->deleted) continue;
        const int number = counted++;
        bool bad = false;
        for (int corner = 0; corner < 3 && !bad; ++corner) {
            const EdgeRef from = t->getNeighbour(corner);
            const EdgeRef to = t->getNeighbour((corner + 1) % 3);
            if (!from.elem || from.elem == to.elem) continue;
            MeshEl* cur = from.elem;
            int entered = from.edge;
            for (long steps = 0; cur && cur != to.elem && steps < guardSteps; ++steps) {
                const int c = cur->vertexCount();
                const int edge = (entered + c - 1) % c;
                const int v = cur->getVertex(edge);
                if (t->indexOfVertex(v) < 0 && inCircle(t, pos(v)) == 1) {
                    bad = true;
                    break;
                }
                const EdgeRef next = cur->getNeighbour(edge);
                cur = next.elem;
                entered = next.edge;
            }
        }
        if (bad) {
            KexError(4, "DelaunayMesh2D::checkDelaunay()", "Triangle %d is not Delaunay!", number);
            ok = 0;
        }
    }
    return ok;
}

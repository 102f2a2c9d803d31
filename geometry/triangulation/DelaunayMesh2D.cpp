#include "geometry/triangulation/DelaunayMesh2D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/KexRandom.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/TriangulationServices.h"

#include <algorithm>
#include <cmath>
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
}  // namespace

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
        if (triSide(u, v, vertices.getP2D(order[2])) == k)
            startTriangle(order[0], order[1], order[2]);
        else
            startTriangle(order[0], order[2], order[1]);
        if (vertexQuadtree) {
            vertexQuadtree->reserve(n);
            for (int g = 0; g < 3; ++g) vertexQuadtree->insertVertex(*vertexArray, order[g]);
        }
        pointVerticesTo(static_cast<MeshEl*>(elementList().items[elementList().count - 1]));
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
    auto startVertexOf = [&](int g) {
        const P2D q = pos(offset + order[g]);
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
    auto locate = [&](const P2D& p) {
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
    for (int g = position; g < n;) {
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
        const MeshLocation where = locate(p);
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

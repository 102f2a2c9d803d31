/*
 * Implements polygons and polylines in the plane as a mesh of one element and one border element,
 * with openFlag telling the two kinds apart. The elements hold indices into vertexArray, so
 * operations that change the point sequence rebuild the element pair through the helpers of
 * MeshSupport. join and makeRandom can change openFlag and with it the type that typeInfo reports.
 * Text input is collected completely before topology and vertices are built from it.
 */
#include "geometry/core/KexError.h"
#include "geometry/core/KexRandom.h"
#include "geometry/core/NumberText.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/MeshSupport.h"
#include "geometry/meshes/TriangulationServices.h"

#include <ctime>
#include <fstream>
#include <istream>
#include <ostream>
#include <vector>

namespace {

const char* const ctorWhere = "Polygon2D::Polygon2D";

}  // namespace

Polygon2D::Polygon2D() = default;

Polygon2D::Polygon2D(int n, int open) : openFlag(open) {
    if (n <= 0) return;
    setPolygonRange(*this, n);
    vertexArray = new GrVertexArray(n, 0, 2);
}

Polygon2D::Polygon2D(const Polygon2D& other) : Mesh2D(other), openFlag(other.openFlag) {}

// The flag is taken over from polygons of one or two dimensions; for other meshes openFlag keeps
// its default.
Polygon2D::Polygon2D(const PolygonalMesh& m) : Mesh2D(m) {
    if (const Polygon1D* p = dynamic_cast<const Polygon1D*>(&m))
        openFlag = p->openFlagValue();
    else if (const Polygon2D* q = dynamic_cast<const Polygon2D*>(&m))
        openFlag = q->openFlag;
}

Polygon2D::Polygon2D(const Polygon2D& a, const Polygon2D& b) : Polygon2D(a) {
    // join answers 0 when the two do not fit together; the result is then a copy of a alone.
    if (!join(b)) *this = a;
}

Polygon2D::Polygon2D(const char* path) {
    std::ifstream in(path ? path : "");
    readText(in);
}

Polygon2D::Polygon2D(std::istream& is) { readText(is); }

Polygon2D& Polygon2D::operator=(const Polygon2D& other) {
    if (this == &other) return *this;
    Mesh2D::operator=(other);
    openFlag = other.openFlag;
    return *this;
}

Polygon2D::~Polygon2D() = default;

MeshTypeInfo Polygon2D::typeInfo() const {
    // The name follows the present state: a polyline whose ends meet in join loses the PolyLine2D
    // type.
    static const MeshTypeInfo polyLine("PolyLine2D");
    return openFlag ? polyLine : classTypeInfo();
}

int* Polygon2D::getElementIndexArray(int& total, int* count) {
    return polygonElementIndexArray(*this, openFlag, total, count);
}

int Polygon2D::setVertex(int i, double x, double y) {
    if (!vertexArray) return 0;
    Mesh2D::setVertex(i, P2D(x, y));
    return 1;
}

void Polygon2D::setGrVertex(int i, const GrVertex& vertex) {
    if (!vertexArray || i < 0 || i >= vertexArray->getNumVertices()) return;
    vertexArray->setVertex(i, vertex, 1);
}

int Polygon2D::addPoint(const P2D& p) {
    return addPolylinePoint(*this, vertexArray, openFlag, 2, p, "Polygon2D::addPoint");
}

int Polygon2D::join(const Polygon2D& other) {
    if (openFlag && other.openFlag) {
        // An open polyline without an element has no ends to compare, so it simply becomes a copy
        // of other.
        if (!element(0)) {
            *this = other;
            return 1;
        }
        if (!other.element(0) || !other.vertexArray || !vertexArray) return 0;
        return joinOpenPolylineCopies(*this, other, *vertexArray, *other.vertexArray, openFlag);
    }
    // append brings in the elements of other, and rebuildJoinedPolygon reduces them to one. A
    // closed polygon and an open one do not join.
    if (!openFlag && !other.openFlag) return rebuildJoinedPolygon(*this, append(other));
    return 0;
}

// The seed is the clock in seconds, so two calls within one second get the same seed.
int Polygon2D::makeRandom(int n) { return makeRandom(n, unsigned(std::time(nullptr))); }

int Polygon2D::makeRandom(int n, unsigned seed) {
    const char* where = "Polygon2D::makeRandom()";
    // The old polygon is dropped before n is tested; a failed call leaves no elements and a closed
    // flag.
    clear();
    delete vertexArray;
    vertexArray = nullptr;
    openFlag = 0;
    if (n < 3) {
        KexError(4, where, "Cannot make a random polygon of %d points", n);
        return 0;
    }
    kex::srand(seed);
    vertexArray = new GrVertexArray(0, 0, 2);
    vertexArray->setGrowStep(n);
    for (int i = 0; i < n; ++i) vertexArray->AddVert(P2D(kex::rand() / 32767.0, kex::rand() / 32767.0));

    Mesh2D* del = newDelaunayMesh(*vertexArray);
    if (!del) {
        KexError(4, where, "No Delaunay triangulation available");
        return 0;
    }
    MeshEl* hull = del->borderElement(0);
    if (!hull) {
        delete del;
        KexError(4, where, "No Delaunay triangulation available");
        return 0;
    }
    struct Entry {
        EdgeRef ref;
        bool blocked;
    };
    // The growing polygon, in border order. An entry refers to the triangle edge just inside one
    // polygon edge; blocked means that no triangle there can be taken in any more. It starts as
    // the hull of the points.
    std::vector<Entry> list;
    std::vector<char> used(size_t(del->vertexCount()), 0);
    const int hc = hull->vertexCount();
    for (int k = 0; k < hc; ++k) {
        list.push_back(Entry{hull->getNeighbour(k), false});
        const int v = hull->getVertex(k);
        if (v >= 0 && size_t(v) < used.size()) used[size_t(v)] = 1;
    }
    int blocked = 0;
    // Random edges are pushed inwards until all are blocked. A blocked entry may be drawn again
    // but is counted once.
    while (blocked < int(list.size())) {
        const int c = int(list.size());
        int idx = int(c * (kex::rand() / 32767.0));
        // A quotient of 1 would give idx == c, one past the last entry.
        if (idx >= c) idx = c - 1;
        Entry& entry = list[size_t(idx)];
        MeshEl* t = entry.ref.element();
        const int e = entry.ref.index();
        // Edge e joins the corners e and e + 1, so the corner opposite is e + 2: for edge 1 of a
        // triangle that is corner 0. A used corner would make the polygon touch itself.
        const int w = t ? t->getVertex((e + 2) % 3) : -1;
        if (!t || w < 0 || size_t(w) >= used.size() || used[size_t(w)]) {
            if (!entry.blocked) {
                entry.blocked = true;
                ++blocked;
            }
            continue;
        }
        used[size_t(w)] = 1;
        const EdgeRef after = t->getNeighbour((e + 2) % 3);
        const EdgeRef before = t->getNeighbour((e + 1) % 3);
        if (entry.blocked) --blocked;
        entry = Entry{after, false};
        // The edge is replaced by the two other sides of its triangle, with before in front to
        // keep the border order. The insertion may move the storage, so entry is not valid after
        // it.
        list.insert(list.begin() + idx, Entry{before, false});
    }
    std::vector<int> w;
    for (const Entry& entry : list) w.push_back(entry.ref.element()->getVertex(entry.ref.index()));
    // The entries point into the triangulation, so it can go only now that the indices have been
    // collected.
    delete del;
    setPolygonPattern(*this, w.data(), int(w.size()));
    // Points that the polygon did not reach are dropped, so the result may have fewer than n
    // vertices.
    removeUnusedVertices();
    return 1;
}

// ---------------------------------------------------------------- text format

int Polygon2D::write(std::ostream& os) const {
    kex::num::ClassicStream classic(os);
    const int n = vertexCount();
    os << "Polygon2D\n" << n << "\n";
    for (int i = 0; i < n; ++i) os << i << "  " << getVertex(i) << "\n";
    return os.good() ? 1 : 0;
}

int Polygon2D::write(const char* path) const {
    return writePolygonTextFile(*this, path, "Polygon2D::write()");
}

void Polygon2D::readText(std::istream& is) {
    kex::num::ClassicStream classic(is);
    const long long n = readPolygonTextHeader(is, "Polygon2D", ctorWhere, openFlag);
    if (n == 0) return;
    std::vector<std::pair<int, P2D>> entries;
    const auto readEntry = [](std::istream& in, int& index, P2D& p) { return bool(in >> index >> p); };
    if (!readPolygonTextEntries(is, n, ctorWhere, readEntry, entries)) return;
    setPolygonRange(*this, int(n));
    vertexArray = new GrVertexArray(int(n), 0, 2);
    // Entries outside 0 .. n-1 are ignored, and of two entries with one index the later one
    // counts.
    for (const auto& [index, p] : entries)
        if (index >= 0 && index < n) vertexArray->setP2D(index, p);
}

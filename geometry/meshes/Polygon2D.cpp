#include "geometry/core/AtomicFile.h"
#include "geometry/core/KexError.h"
#include "geometry/core/KexRandom.h"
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
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const ctorWhere = "Polygon2D::Polygon2D";

// The vertex indices of element 0, in order.
std::vector<int> firstElementIndices(const PolygonalMesh& m) {
    std::vector<int> w;
    const MeshEl* el = m.element(0);
    if (!el) return w;
    const int n = el->vertexCount();
    for (int k = 0; k < n; ++k) w.push_back(el->getVertex(k));
    return w;
}

std::vector<int> range(int n) {
    std::vector<int> w(size_t(n > 0 ? n : 0));
    for (int k = 0; k < n; ++k) w[size_t(k)] = k;
    return w;
}

}  // namespace

Polygon2D::Polygon2D() = default;

Polygon2D::Polygon2D(int n, int open) : openFlag(open) {
    if (n <= 0) return;
    const std::vector<int> w = range(n);
    setPolygonPattern(*this, w.data(), n);
    vertexArray = new GrVertexArray(n, 0, 2);
}

Polygon2D::Polygon2D(const Polygon2D& other) : Mesh2D(other), openFlag(other.openFlag) {}

Polygon2D::Polygon2D(const PolygonalMesh& m) : Mesh2D(m) {
    if (const Polygon1D* p = dynamic_cast<const Polygon1D*>(&m))
        openFlag = p->openFlagValue();
    else if (const Polygon2D* q = dynamic_cast<const Polygon2D*>(&m))
        openFlag = q->openFlag;
}

Polygon2D::Polygon2D(const Polygon2D& a, const Polygon2D& b) : Polygon2D(a) {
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
    static const MeshTypeInfo polyLine("PolyLine2D");
    return openFlag ? polyLine : classTypeInfo();
}

int* Polygon2D::getElementIndexArray(int& total, int* count) {
    const int n = elementCount();
    size_t size = 0;
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = element(i);
        if (!el) continue;
        const int m = el->vertexCount();
        size += openFlag ? size_t(m > 0 ? 3 * (m - 1) : 0) : size_t(m + 1);
    }
    int* out = new int[size > 0 ? size : 1];
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = element(i);
        if (!el) continue;
        const int m = el->vertexCount();
        if (openFlag) {
            for (int k = 0; k + 1 < m; ++k) {
                out[pos++] = el->getVertex(k);
                out[pos++] = el->getVertex(k + 1);
                out[pos++] = -1;
            }
        } else {
            for (int k = 0; k < m; ++k) out[pos++] = el->getVertex(k);
            out[pos++] = -1;
        }
    }
    total = int(pos);
    if (count) *count = n;
    return out;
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
    if (!openFlag) return 0;
    if (!vertexArray) vertexArray = new GrVertexArray(0, 0, 2);
    const int m = vertexArray->getNumVertices();
    if (!vertexArray->AddVert(p)) {
        KexError(7, "Polygon2D::addPoint", "Out of memory");
        return 0;
    }
    // The new point is the polyline's new last vertex (its index is the old
    // element's vertex count as long as the polyline uses every vertex).
    std::vector<int> w = firstElementIndices(*this);
    w.push_back(m);
    setPolygonPattern(*this, w.data(), int(w.size()));
    return 1;
}

int Polygon2D::join(const Polygon2D& other) {
    if (openFlag && other.openFlag) {
        if (!element(0)) {
            *this = other;
            return 1;
        }
        if (!other.element(0) || !other.vertexArray || !vertexArray) return 0;
        const std::vector<int> a = firstElementIndices(*this);
        const std::vector<int> b = firstElementIndices(other);
        const int k = int(a.size()), m = int(b.size());
        if (k < 1 || m < 1) return 0;
        const P2D a0 = getVertex(a[0]), aEnd = getVertex(a[size_t(k - 1)]);
        const P2D b0 = other.getVertex(b[0]), bEnd = other.getVertex(b[size_t(m - 1)]);
        const bool endStart = aEnd == b0, startEnd = a0 == bEnd;
        if (!endStart && !startEnd) return 0;
        auto appendFrom = [&](int from, int to, std::vector<int>& w) {
            for (int j = from; j <= to; ++j) {
                w.push_back(vertexArray->getNumVertices());
                vertexArray->addVertex(*other.vertexArray, b[size_t(j)]);
            }
        };
        std::vector<int> w;
        if (endStart && startEnd) {
            w = a;
            appendFrom(1, m - 2, w);
            openFlag = 0;
        } else if (endStart) {
            w = a;
            appendFrom(1, m - 1, w);
        } else {
            appendFrom(0, m - 2, w);
            w.insert(w.end(), a.begin(), a.end());
        }
        setPolygonPattern(*this, w.data(), int(w.size()));
        return 1;
    }
    if (!openFlag && !other.openFlag) {
        const int r = append(other);
        if (!r) return 0;
        MeshEl* border = borderElement(0);
        if (!border) return r;
        const int c = border->vertexCount();
        MeshEl* e = newMeshElN(c);
        for (int k = 0; k < c; ++k) e->setVertex(k, border->getVertex(c - 1 - k));
        for (int k = 0; k < c; ++k) e->linkNeighbour(k, EdgeRef((2 * c - 2 - k) % c, border, 0));
        PointerArray& list = elementList();
        for (int i = list.count - 1; i >= 0; --i) deleteMeshEl(static_cast<MeshEl*>(list.get(i)));
        list.count = 0;
        list.append(e);
        // A polygon keeps one border element; further loops referred to the
        // elements just deleted.
        PointerArray& borders = borderList();
        for (int i = borders.count - 1; i >= 1; --i) deleteMeshEl(static_cast<MeshEl*>(borders.get(i)));
        if (borders.count > 1) borders.count = 1;
        return r;
    }
    return 0;
}

int Polygon2D::makeRandom(int n) {
    const char* where = "Polygon2D::makeRandom()";
    clear();
    delete vertexArray;
    vertexArray = nullptr;
    openFlag = 0;
    if (n < 3) {
        KexError(4, where, "Cannot make a random polygon of %d points", n);
        return 0;
    }
    kex::srand(unsigned(std::time(nullptr)));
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
    std::vector<Entry> list;
    std::vector<char> used(size_t(del->vertexCount()), 0);
    const int hc = hull->vertexCount();
    for (int k = 0; k < hc; ++k) {
        list.push_back(Entry{hull->getNeighbour(k), false});
        const int v = hull->getVertex(k);
        if (v >= 0 && size_t(v) < used.size()) used[size_t(v)] = 1;
    }
    int blocked = 0;
    while (blocked < int(list.size())) {
        const int c = int(list.size());
        int idx = int(c * (kex::rand() / 32767.0));
        if (idx >= c) idx = c - 1;
        Entry& entry = list[size_t(idx)];
        MeshEl* t = entry.ref.element();
        const int e = entry.ref.index();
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
        list.insert(list.begin() + idx, Entry{before, false});
    }
    std::vector<int> w;
    for (const Entry& entry : list) w.push_back(entry.ref.element()->getVertex(entry.ref.index()));
    delete del;
    setPolygonPattern(*this, w.data(), int(w.size()));
    removeUnusedVertices();
    return 1;
}

// ---------------------------------------------------------------- text format

int Polygon2D::write(std::ostream& os) const {
    const int n = vertexCount();
    os << "Polygon2D\n" << n << "\n";
    for (int i = 0; i < n; ++i) os << i << "  " << getVertex(i) << "\n";
    return os.good() ? 1 : 0;
}

int Polygon2D::write(const char* path) const {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    write(text);
    AtomicFile out(path);
    if (!out.file()) {
        KexError(4, "Polygon2D::write()", "Can't open file %s", path ? path : "(null)");
        return 0;
    }
    const std::string s = text.str();
    std::fwrite(s.data(), 1, s.size(), out.file());
    return out.commit() ? 1 : 0;
}

void Polygon2D::readText(std::istream& is) {
    is.imbue(std::locale::classic());
    std::string word;
    while (is >> word && word != "Polygon2D") {
    }
    if (word != "Polygon2D") {
        KexError(4, ctorWhere, "Data not found");
        return;
    }
    long long n = 0;
    is >> n;
    openFlag = 1;
    if (!is || n <= 1) {
        KexError(4, ctorWhere, "Construction of Polygon2D not possible");
        return;
    }
    // Each entry takes at least an index, a blank and "(x,y)": a count that
    // the rest of the stream cannot hold is refused before allocating.
    const long long left = streamBytesLeft(is);
    const long long limit = left >= 0 ? left / 4 + 1 : (1LL << 24);
    if (n > limit || n > (1LL << 30)) {
        KexError(4, ctorWhere, "Read Error, Not able to read total polygon!");
        return;
    }
    const std::vector<int> w = range(int(n));
    setPolygonPattern(*this, w.data(), int(n));
    vertexArray = new GrVertexArray(int(n), 0, 2);
    for (long long read = 0; read < n; ++read) {
        int index = 0;
        P2D p;
        if (!(is >> index >> p)) {
            KexError(4, ctorWhere, "Read Error, Not able to read total polygon!");
            return;
        }
        if (index >= 0 && index < n) vertexArray->setP2D(index, p);
    }
}

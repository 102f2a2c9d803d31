#include "geometry/core/AtomicFile.h"
#include "geometry/core/KexError.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"
#include "geometry/meshes/MeshSupport.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const p3Where = "Polygon3D::Polygon3D";

std::vector<int> indexRange(int n) {
    std::vector<int> w(size_t(n > 0 ? n : 0));
    for (int k = 0; k < n; ++k) w[size_t(k)] = k;
    return w;
}

std::vector<int> elementIndices(const PolygonalMesh& m) {
    std::vector<int> w;
    if (const MeshEl* el = m.element(0))
        for (int k = 0; k < el->vertexCount(); ++k) w.push_back(el->getVertex(k));
    return w;
}

}  // namespace

Polygon3D* Mesh3D::borderPolygon(int i) const {
    const MeshEl* b = borderElement(i);
    if (!b) return nullptr;
    const int n = b->vertexCount();
    Polygon3D* poly = new Polygon3D(n, 0);
    for (int k = 0; k < n; ++k) poly->setVertex(k, getVertex(b->getVertex(k)));
    return poly;
}

Polygon3D::Polygon3D() = default;

Polygon3D::Polygon3D(int n, int open) : openFlag(open) {
    if (n <= 0) return;
    const std::vector<int> w = indexRange(n);
    setPolygonPattern(*this, w.data(), n);
    vertexArray = new GrVertexArray(n, 0, 3);
}

Polygon3D::Polygon3D(const Polygon1D& p) : Mesh3D(p), openFlag(p.openFlagValue()) {}
Polygon3D::Polygon3D(const Polygon2D& p) : Mesh3D(p), openFlag(p.openFlagValue()) {}
Polygon3D::Polygon3D(const Polygon4D& p) : Mesh3D(p), openFlag(p.openFlagValue()) {}

Polygon3D::Polygon3D(std::istream& is) { readText(is); }

Polygon3D::Polygon3D(const char* path) {
    std::ifstream in(path ? path : "");
    readText(in);
}

Polygon3D::Polygon3D(const Polygon3D& other) : Mesh3D(other), openFlag(other.openFlag) {}

Polygon3D::Polygon3D(const Polygon3D& a, const Polygon3D& b) : Polygon3D(a) {
    if (!join(b)) *this = a;
}

Polygon3D& Polygon3D::operator=(const Polygon3D& other) {
    if (this == &other) return *this;
    Mesh3D::operator=(other);
    openFlag = other.openFlag;
    return *this;
}

Polygon3D::~Polygon3D() = default;

MeshTypeInfo Polygon3D::typeInfo() const {
    static const MeshTypeInfo polyLine("PolyLine3D");
    return openFlag ? polyLine : classTypeInfo();
}

int* Polygon3D::getElementIndexArray(int& total, int* count) {
    std::vector<int> out;
    const int n = elementCount();
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = element(i);
        if (!el) continue;
        const int m = el->vertexCount();
        if (openFlag) {
            for (int k = 0; k + 1 < m; ++k)
                out.insert(out.end(), {el->getVertex(k), el->getVertex(k + 1), -1});
        } else {
            for (int k = 0; k < m; ++k) out.push_back(el->getVertex(k));
            out.push_back(-1);
        }
    }
    int* arr = new int[out.empty() ? 1 : out.size()];
    std::copy(out.begin(), out.end(), arr);
    total = int(out.size());
    if (count) *count = n;
    return arr;
}

int Polygon3D::addPoint(const P3D& p) {
    if (!openFlag) return 0;
    if (!vertexArray) vertexArray = new GrVertexArray(0, 0, 3);
    const int m = vertexArray->getNumVertices();
    if (!vertexArray->AddVert(p)) {
        KexError(7, "Polygon3D::addPoint", "Out of memory");
        return 0;
    }
    std::vector<int> w = elementIndices(*this);
    w.push_back(m);
    setPolygonPattern(*this, w.data(), int(w.size()));
    return 1;
}

int Polygon3D::join(const Polygon3D& other) {
    if (openFlag && other.openFlag) {
        if (!element(0)) {
            *this = other;
            return 1;
        }
        if (!other.element(0) || !other.vertexArray || !vertexArray) return 0;
        const std::vector<int> a = elementIndices(*this);
        const std::vector<int> b = elementIndices(other);
        const int k = int(a.size()), m = int(b.size());
        if (k < 1 || m < 1) return 0;
        const P3D a0 = getVertex(a[0]), aEnd = getVertex(a[size_t(k - 1)]);
        const P3D b0 = other.getVertex(b[0]), bEnd = other.getVertex(b[size_t(m - 1)]);
        const bool endStart = aEnd == b0, startEnd = a0 == bEnd;
        if (!endStart && !startEnd) return 0;
        auto take = [&](int from, int to, std::vector<int>& w) {
            for (int j = from; j <= to; ++j) {
                w.push_back(vertexArray->getNumVertices());
                vertexArray->addVertex(*other.vertexArray, b[size_t(j)]);
            }
        };
        std::vector<int> w;
        if (endStart && startEnd) {
            w = a;
            take(1, m - 2, w);
            openFlag = 0;
        } else if (endStart) {
            w = a;
            take(1, m - 1, w);
        } else {
            take(0, m - 2, w);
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

double Polygon3D::length() const {
    const int n = vertexCount();
    double sum = 0.0;
    for (int k = 0; k + 1 < n; ++k) sum += distance(getVertex(k), getVertex(k + 1));
    return sum;
}

int Polygon3D::write(std::ostream& os) const {
    const int n = vertexCount();
    os << "Polygon3D\n" << n << "\n";
    for (int i = 0; i < n; ++i) {
        os << i << "  ";
        writeV3D(os, getVertex(i) - P3D(0.0, 0.0, 0.0));
        os << "\n";
    }
    return os.good() ? 1 : 0;
}

int Polygon3D::write(const char* path) const {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    write(text);
    AtomicFile out(path);
    if (!out.file()) {
        KexError(4, "Polygon3D::write()", "Can't open file %s", path ? path : "(null)");
        return 0;
    }
    const std::string s = text.str();
    std::fwrite(s.data(), 1, s.size(), out.file());
    return out.commit() ? 1 : 0;
}

void Polygon3D::readText(std::istream& is) {
    is.imbue(std::locale::classic());
    std::string word;
    while (is >> word && word != "Polygon3D") {
    }
    if (word != "Polygon3D") {
        KexError(4, p3Where, "Data not found");
        return;
    }
    long long n = 0;
    is >> n;
    openFlag = 1;
    if (!is || n <= 1) {
        KexError(4, p3Where, "Construction of Polygon3D not possible");
        return;
    }
    const long long left = streamBytesLeft(is);
    const long long limit = left >= 0 ? left / 4 + 1 : (1LL << 24);
    if (n > limit || n > (1LL << 30)) {
        KexError(4, p3Where, "Read Error, Not able to read total polygon!");
        return;
    }
    const std::vector<int> w = indexRange(int(n));
    setPolygonPattern(*this, w.data(), int(n));
    vertexArray = new GrVertexArray(int(n), 0, 3);
    for (long long read = 0; read < n; ++read) {
        int index = 0;
        V3D v;
        if (!(is >> index) || !readV3D(is, v)) {
            KexError(4, p3Where, "Read Error, Not able to read total polygon!");
            return;
        }
        if (index >= 0 && index < n) vertexArray->setP3D(index, P3D(v.x, v.y, v.z));
    }
}

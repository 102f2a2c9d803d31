#include "geometry/meshes/Mesh4D.h"

#include "geometry/core/C_Str.h"
#include "geometry/core/KexError.h"
#include "geometry/core/KexUtils.h"
#include "geometry/core/NumberText.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/MeshSupport.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const p4Where = "Polygon4D::Polygon4D";

}  // namespace

// ---------------------------------------------------------------- Mesh4D

Mesh4D::Mesh4D() { dimension = 4; }

Mesh4D::Mesh4D(const Mesh4D& other)
    : PolygonalMesh(other),
      vertexArray(other.vertexArray ? new GrVertexArray(*other.vertexArray) : nullptr) {}

Mesh4D::Mesh4D(const Mesh4D& a, const Mesh4D& b) : Mesh4D(a) { append(b); }

Mesh4D& Mesh4D::operator=(const Mesh4D& other) {
    if (this == &other) return *this;
    delete vertexArray;
    vertexArray = other.vertexArray ? new GrVertexArray(*other.vertexArray) : nullptr;
    PolygonalMesh::operator=(other);
    return *this;
}

Mesh4D::~Mesh4D() {
    delete vertexArray;
    vertexArray = nullptr;
    clear();
}

Mesh* Mesh4D::newMesh() const { return new Mesh4D(); }

MeshTypeInfo Mesh4D::typeInfo() const { return classTypeInfo(); }

int Mesh4D::writeGeometry(FILE* file, int binary) { return writeVertexGeometry(vertexArray, file, binary); }

int Mesh4D::readGeometry(FILE* file, int binary) {
    return readVertexGeometry(vertexArray, file, binary, 4, "Mesh4D::readGeometry()");
}

void Mesh4D::discardAfterFailedRead() {
    delete vertexArray;
    vertexArray = nullptr;
    PolygonalMesh::discardAfterFailedRead();
}

PolygonalMesh& Mesh4D::copy2(const PolygonalMesh& other) {
    if (const Mesh4D* m = dynamic_cast<const Mesh4D*>(&other)) return *this = *m;
    return PolygonalMesh::copy2(other);
}

int Mesh4D::getVertexMode() const { return vertexArray ? vertexArray->getMode() : 0; }

int Mesh4D::vertexCount() const { return vertexArray ? vertexArray->getNumVertices() : 0; }

float* Mesh4D::getPositionArray() {
    const int n = vertexCount();
    float* out = new float[size_t(n) * 3];
    for (int i = 0; i < n; ++i) {
        const P4D p = vertexArray->getP4D(i);
        out[3 * i] = float(p.x);
        out[3 * i + 1] = float(p.y);
        out[3 * i + 2] = float(p.z);
    }
    return out;
}

int Mesh4D::compactVertices(const IndexTable& table) {
    compactVertexArray(vertexArray, table);
    return 1;
}

GrVertexArray* Mesh4D::getVertexArray() const { return vertexArray; }

int Mesh4D::append(const Mesh4D& other) {
    if (!vertexArray) {
        *this = other;
        return 1;
    }
    if (!other.vertexArray) return 1;
    const int n = other.vertexArray->getNumVertices();
    for (int i = 0; i < n; ++i) vertexArray->addVertex(*other.vertexArray, i);
    appendTopology(other);
    mergeIdenticalVertices(0);
    return 1;
}

void Mesh4D::setVertexArray(GrVertexArray* array) { vertexArray = array; }

// ---------------------------------------------------------------- Polygon4D

Polygon4D::Polygon4D() = default;

Polygon4D::Polygon4D(int n, int open) : openFlag(open) {
    if (n <= 0) {
        KexError(4, p4Where, "Construction of Polygon4D not possible");
        return;
    }
    setPolygonRange(*this, n);
    vertexArray = new GrVertexArray(n, 0, 4);
}

Polygon4D::Polygon4D(const Polygon4D& other) : Mesh4D(other), openFlag(other.openFlag) {}

Polygon4D::Polygon4D(const Polygon4D& a, const Polygon4D& b) : Polygon4D(a) {
    if (!join(b)) *this = a;
}

Polygon4D::Polygon4D(const char* path) {
    std::ifstream in(path ? path : "");
    Polygon4D read(in);
    *this = read;
}

Polygon4D::Polygon4D(std::istream& is) { readText(is); }

Polygon4D& Polygon4D::operator=(const Polygon4D& other) {
    if (this == &other) return *this;
    Mesh4D::operator=(other);
    openFlag = other.openFlag;
    return *this;
}

Polygon4D::~Polygon4D() = default;

MeshTypeInfo Polygon4D::typeInfo() const {
    static const MeshTypeInfo polyLine("PolyLine4D");
    return openFlag ? polyLine : classTypeInfo();
}

int* Polygon4D::getElementIndexArray(int& total, int* count) {
    return polygonElementIndexArray(*this, openFlag, total, count);
}

void Polygon4D::setVertex(int i, const P4D& p) {
    if (!vertexArray || i < 0 || i >= vertexArray->getNumVertices()) return;
    vertexArray->setP4D(i, p);
}

void Polygon4D::setVertex(int i, double x, double y, double z, double w) { setVertex(i, P4D(x, y, z, w)); }

P4D Polygon4D::getVertex(int i) const {
    if (!vertexArray || i < 0 || i >= vertexArray->getNumVertices()) return P4D(0.0, 0.0, 0.0, 1.0);
    return vertexArray->getP4D(i);
}

void Polygon4D::setGrVertex(int i, const GrVertex& vertex) {
    if (!vertexArray || i < 0 || i >= vertexArray->getNumVertices()) return;
    vertexArray->setVertex(i, vertex, 1);
}

int Polygon4D::replaceVertex(const P4D& p, const P4D& q) {
    if (!vertexArray) return 0;
    const int n = vertexArray->getNumVertices();
    for (int i = 0; i < n; ++i) {
        if (vertexArray->getP4D(i) == p) {
            vertexArray->setP4D(i, q);
            return 1;
        }
    }
    return 0;
}

Polygon4D* Polygon4D::borderPolygon(int i) const {
    const MeshEl* b = borderElement(i);
    if (!b) return nullptr;
    const int n = b->vertexCount();
    Polygon4D* poly = new Polygon4D(n, 0);
    for (int k = 0; k < n; ++k) poly->setVertex(k, getVertex(b->getVertex(k)));
    return poly;
}

int Polygon4D::addPoint(const P4D& p) {
    return addPolylinePoint(*this, vertexArray, openFlag, 4, p, "Polygon4D::addPoint");
}

int Polygon4D::join(const Polygon4D& other) {
    if (openFlag && other.openFlag) {
        if (!element(0)) {
            *this = other;
            return 1;
        }
        if (!other.element(0) || !other.vertexArray || !vertexArray) return 0;
        // The ends are compared by x, y and z; the taken points get w = 1.
        auto xyz = [](const P4D& p) { return P3D(p.x, p.y, p.z); };
        return joinOpenPolylines(
            *this, other, openFlag,
            [&](int i, int j) { return xyz(getVertex(i)) == xyz(other.getVertex(j)); },
            [&](int j) {
                const P4D q = other.getVertex(j);
                const int at = vertexArray->getNumVertices();
                vertexArray->AddVert(P4D(q.x, q.y, q.z, 1.0));
                return at;
            });
    }
    if (!openFlag && !other.openFlag) return rebuildJoinedPolygon(*this, append(other));
    return 0;
}

int Polygon4D::write(std::ostream& os) const {
    kex::num::ClassicStream classic(os);
    const int n = vertexCount();
    os << "Polygon4D\n" << n << "\n";
    for (int i = 0; i < n; ++i) {
        const P4D p = getVertex(i);
        os << i << "  (" << p.x << "," << p.y << "," << p.z << "," << p.w << ")\n";
    }
    return os.good() ? 1 : 0;
}

int Polygon4D::write(const char* path) const {
    return writePolygonTextFile(*this, path, "Polygon4D::write()");
}

void Polygon4D::readText(std::istream& is) {
    kex::num::ClassicStream classic(is);
    const long long n = readPolygonTextHeader(is, "Polygon4D", p4Where, openFlag);
    if (n == 0) return;
    // Each number keeps the previous entry's value where the stream supplies
    // none.
    P4D last(0.0, 0.0, 0.0, 1.0);
    const auto readEntry = [&last](std::istream& in, int& index, P4D& p) {
        char sep = 0;
        if (!(in >> index)) return false;
        double v[4] = {last.x, last.y, last.z, last.w};
        in >> sep;
        for (int c = 0; c < 4 && in; ++c) {
            double d = 0.0;
            if (in >> d)
                v[c] = d;
            else
                break;
            in >> sep;
        }
        if (!in) return false;
        last = P4D(v[0], v[1], v[2], v[3]);
        p = last;
        return true;
    };
    std::vector<std::pair<int, P4D>> entries;
    if (!readPolygonTextEntries(is, n, p4Where, readEntry, entries)) return;
    setPolygonRange(*this, int(n));
    vertexArray = new GrVertexArray(int(n), 0, 4);
    for (const auto& [index, p] : entries)
        if (index >= 0 && index < n) vertexArray->setP4D(index, p);
}

// ---------------------------------------------------------------- RectangleMesh3D

RectangleMesh3D::RectangleMesh3D() = default;

RectangleMesh3D::RectangleMesh3D(const P3D& min, const P3D& max, int nx, int ny, int type)
    : sizeX(nx), sizeY(ny) {
    if (nx < 2 || ny < 2) {
        KexError(4, "RectangleMesh3D::RectangleMesh3D", "Construction of RectangleMesh3D not possiblel");
        return;
    }
    if (double(nx) * double(ny) > 2.0e9) {
        KexError(4, "RectangleMesh3D::RectangleMesh3D", "Construction of RectangleMesh3D not possiblel");
        sizeX = sizeY = 0;
        return;
    }
    vertexArray = new GrVertexArray(nx * ny, 0, 3);
    const P3D a(max.x, min.y, 0.0), b(min.x, max.y, 0.0);
    for (int i = 0; i < nx; ++i) {
        const double s = double(i) / (nx - 1);
        const P3D e(min.x * (1 - s) + a.x * s, min.y * (1 - s) + a.y * s, min.z * (1 - s) + a.z * s);
        const P3D f(b.x * (1 - s) + max.x * s, b.y * (1 - s) + max.y * s, b.z * (1 - s) + max.z * s);
        for (int j = 0; j < ny; ++j) {
            const double t = double(j) / (ny - 1);
            vertexArray->setP3D(
                i * ny + j, P3D(e.x * (1 - t) + f.x * t, e.y * (1 - t) + f.y * t, e.z * (1 - t) + f.z * t));
        }
    }
    if (type < 1 || type > 4) return;
    PointerArray& list = elementList();
    auto cell = [&](int i, int j) { return static_cast<MeshEl*>(list.get(i * (ny - 1) + j)); };
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j)
            list.append(newMeshEl4(i * ny + j, (i + 1) * ny + j, (i + 1) * ny + j + 1, i * ny + j + 1));
    if (type == 1 || type == 4) {
        for (int i = 0; i + 1 < nx; ++i)
            for (int j = 0; j + 1 < ny; ++j) {
                if (i + 2 < nx) cell(i, j)->linkNeighbour(1, EdgeRef(3, cell(i + 1, j), 0));
                if (j + 2 < ny) cell(i, j)->linkNeighbour(2, EdgeRef(0, cell(i, j + 1), 0));
            }
    }
    if (type == 1 || type == 3) {
        const int nb = 2 * (nx + ny) - 4;
        MeshEl* border = newMeshElN(nb);
        border->isBorder = 1;
        int pos = 0;
        auto put = [&](int vi, int vj, MeshEl* el, int edge) {
            border->setVertex(pos, vi * ny + vj);
            border->linkNeighbour(pos, EdgeRef(edge, el, 0));
            ++pos;
        };
        for (int j = 0; j <= ny - 2; ++j) put(0, j, cell(0, j), 3);
        for (int i = 0; i <= nx - 2; ++i) put(i, ny - 1, cell(i, ny - 2), 2);
        for (int j = ny - 1; j >= 1; --j) put(nx - 1, j, cell(nx - 2, j - 1), 1);
        for (int i = nx - 1; i >= 1; --i) put(i, 0, cell(i - 1, 0), 0);
        borderList().append(border);
    }
}

RectangleMesh3D::RectangleMesh3D(const RectangleMesh3D& other)
    : Mesh3D(other),
      sizeX(other.sizeX),
      sizeY(other.sizeY),
      offsetX(other.offsetX),
      offsetY(other.offsetY),
      offsetZ(other.offsetZ) {}

RectangleMesh3D::RectangleMesh3D(const RectangleMesh3D& a, const PolygonalMesh& b) : RectangleMesh3D(a) {
    if (!append(b)) *this = a;
}

RectangleMesh3D& RectangleMesh3D::operator=(const RectangleMesh3D& other) {
    if (this == &other) return *this;
    Mesh3D::operator=(other);
    sizeX = other.sizeX;
    sizeY = other.sizeY;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    offsetZ = other.offsetZ;
    return *this;
}

RectangleMesh3D::~RectangleMesh3D() = default;

Mesh* RectangleMesh3D::newMesh() const { return new RectangleMesh3D(); }

MeshTypeInfo RectangleMesh3D::typeInfo() const { return classTypeInfo(); }

void RectangleMesh3D::discardAfterFailedRead() {
    sizeX = sizeY = 0;
    offsetX = offsetY = offsetZ = 0.0;
    Mesh3D::discardAfterFailedRead();
}

int RectangleMesh3D::readTopology(FILE* file, int binary) {
    const int result = Mesh3D::readTopology(file, binary);
    if (result != MESH_READ_OK) return result;
    PointerArray& list = elementList();
    for (int i = 0; i < list.count; ++i)
        if (list.items[i]) return result;
    list.count = 0;
    return result;
}

int RectangleMesh3D::writeExtendedInfo(FILE* file, int /*binary*/) {
    const std::string text = "\n  EXTENDEDINFO\n    SIZEX " + std::to_string(sizeX) + "\n    SIZEY " +
                             std::to_string(sizeY) + "\n    OFFSETx " + toC_Str(offsetX).c_str() +
                             "\n    OFFSETy " + toC_Str(offsetY).c_str() + "\n    OFFSETz " +
                             toC_Str(offsetZ).c_str() + "\n  ENDINFO\n";
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() ? 1 : 0;
}

int RectangleMesh3D::readExtendedInfo(FILE* file, int /*binary*/) {
    // The five lines "SIZEX nx", "SIZEY ny", "OFFSETx x", "OFFSETy y" and
    // "OFFSETz z". Reading stops in front of the closing ENDINFO line, which
    // the frame reads itself.
    std::vector<std::string> tokens;
    C_Str line;
    for (int lines = 0; lines < 5 && tokens.size() < 10; ++lines) {
        const long pos = std::ftell(file);
        if (!readDataLine(file, line)) break;
        std::istringstream in(line.c_str());
        std::string t;
        std::vector<std::string> words;
        while (in >> t) words.push_back(t);
        if (!words.empty()) {
            std::string first = words[0];
            for (char& ch : first) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            if (first == "ENDINFO") {
                if (pos >= 0) std::fseek(file, pos, SEEK_SET);
                break;
            }
        }
        tokens.insert(tokens.end(), words.begin(), words.end());
    }
    auto number = [&](size_t k, double& out) {
        if (k >= tokens.size()) return false;
        std::istringstream in(tokens[k]);
        kex::num::ClassicStream classic(in);
        return bool(in >> out);
    };
    double nx = 0, ny = 0, ox = 0, oy = 0, oz = 0;
    if (!number(1, nx) || !number(3, ny)) return 256;
    if (!number(5, ox) || !number(7, oy) || !number(9, oz)) return 256;
    if (nx < 0 || ny < 0 || nx > 2e9 || ny > 2e9) return 256;
    // The grid must be the one the vertex section holds: element() builds
    // the implicit triangles from these sizes.
    if (nx >= 2 && ny >= 2 && nx * ny != double(vertexCount())) {
        KexError(4, "RectangleMesh3D::readExtendedInfo()", "Grid size %.0f x %.0f does not fit %d vertices",
                 nx, ny, vertexCount());
        return 256;
    }
    sizeX = int(nx);
    sizeY = int(ny);
    offsetX = float(ox);
    offsetY = float(oy);
    offsetZ = float(oz);
    return 0;
}

int RectangleMesh3D::elementCount() const {
    const int n = Mesh3D::elementCount();
    if (n > 0 || sizeX < 2 || sizeY < 2) return n;
    return 2 * (sizeX - 1) * (sizeY - 1);
}

MeshEl* RectangleMesh3D::element(int i) const {
    if (Mesh3D::elementCount() > 0) return Mesh3D::element(i);
    if (i < 0 || sizeX < 2 || sizeY < 2 || double(sizeX) * sizeY > double(vertexCount())) return nullptr;
    const int c = 2 * (sizeY - 1);
    const int r = i / c, j = (i % c) / 2;
    if (r >= sizeX - 1) return nullptr;
    const int b = r * sizeY + j;
    if (i % 2 == 0) return new MeshEl3(b, b + sizeY + 1, b + sizeY);
    return new MeshEl3(b, b + 1, b + sizeY + 1);
}

void RectangleMesh3D::addTexCoords() {
    if (!vertexArray || (vertexArray->getMode() & GRV_TEXTURE)) return;
    vertexArray->changeMode(vertexArray->getMode() | GRV_TEXTURE);
    if (sizeX < 2 || sizeY < 2) return;
    for (int i = 0; i < sizeX; ++i)
        for (int j = 0; j < sizeY; ++j)
            vertexArray->setTexCoord(i * sizeY + j, P2D(double(i) / (sizeX - 1), double(j) / (sizeY - 1)));
}

/*
 * Implements polygons and polylines in space and the conversion of a border loop of a 3D mesh into
 * such a polygon. As in the planar class, one element and one border element index the points of
 * vertexArray, and openFlag separates polylines from closed polygons. Joining, index lists and
 * text files run through the MeshSupport helpers, so topology and vertices are built together.
 */
#include "geometry/core/KexError.h"
#include "geometry/core/NumberText.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"
#include "geometry/meshes/MeshSupport.h"

#include <fstream>
#include <istream>
#include <ostream>

namespace {

const char* const p3Where = "Polygon3D::Polygon3D";

}  // namespace

// Gives a new closed polygon with its own vertices, numbered in the order of border loop i, or
// null when there is no such loop. The caller owns it.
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
    setPolygonRange(*this, n);
    vertexArray = new GrVertexArray(n, 0, 3);
}

// The base class converts the vertices to three dimensions; the open or closed state is not part
// of it and is carried over here.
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
    // When the two cannot be joined the polygon ends as a copy of a.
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
    return polygonElementIndexArray(*this, openFlag, total, count);
}

int Polygon3D::addPoint(const P3D& p) {
    return addPolylinePoint(*this, vertexArray, openFlag, 3, p, "Polygon3D::addPoint");
}

int Polygon3D::join(const Polygon3D& other) {
    if (openFlag && other.openFlag) {
        // Without an element there are no ends to match, so other is taken over whole.
        if (!element(0)) {
            *this = other;
            return 1;
        }
        if (!other.element(0) || !other.vertexArray || !vertexArray) return 0;
        return joinOpenPolylineCopies(*this, other, *vertexArray, *other.vertexArray, openFlag);
    }
    // Two closed polygons are merged into one element; a closed and an open one give 0.
    if (!openFlag && !other.openFlag) return rebuildJoinedPolygon(*this, append(other));
    return 0;
}

double Polygon3D::length() const {
    const int n = vertexCount();
    double sum = 0.0;
    // Adds the n - 1 distances between consecutively numbered vertices; fewer than two vertices
    // give 0.
    for (int k = 0; k + 1 < n; ++k) sum += distance(getVertex(k), getVertex(k + 1));
    return sum;
}

int Polygon3D::write(std::ostream& os) const {
    kex::num::ClassicStream classic(os);
    const int n = vertexCount();
    os << "Polygon3D\n" << n << "\n";
    for (int i = 0; i < n; ++i) {
        os << i << "  ";
        // The point is written as its vector from the origin, the form that readV3D takes back in
        // readText.
        writeV3D(os, getVertex(i) - P3D(0.0, 0.0, 0.0));
        os << "\n";
    }
    return os.good() ? 1 : 0;
}

int Polygon3D::write(const char* path) const {
    return writePolygonTextFile(*this, path, "Polygon3D::write()");
}

void Polygon3D::readText(std::istream& is) {
    kex::num::ClassicStream classic(is);
    const long long n = readPolygonTextHeader(is, "Polygon3D", p3Where, openFlag);
    if (n == 0) return;
    std::vector<std::pair<int, V3D>> entries;
    const auto readEntry = [](std::istream& in, int& index, V3D& v) {
        return (in >> index) && readV3D(in, v);
    };
    // A faulty entry ends the reading here, before elements or vertices exist.
    if (!readPolygonTextEntries(is, n, p3Where, readEntry, entries)) return;
    setPolygonRange(*this, int(n));
    vertexArray = new GrVertexArray(int(n), 0, 3);
    for (const auto& [index, v] : entries)
        if (index >= 0 && index < n) vertexArray->setP3D(index, P3D(v.x, v.y, v.z));
}

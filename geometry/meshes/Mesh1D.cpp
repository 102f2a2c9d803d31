/*
 * Stores one-dimensional meshes as parameter values in a vertex array that the mesh owns, and
 * builds polygons and polylines on top of it. Mesh1D covers copying, file sections, display arrays
 * and checked vertex access; Polygon1D adds the open or closed flag and ways to fill, extend and
 * join. The array pointer may be null, which stands for no vertices, so the methods test it or go
 * through vertexCount(). Polygon1D's filling constructors set up the index range and the vertex
 * array with the same count, and the two have to stay in step.
 */
#include "geometry/meshes/Mesh1D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/NumberText.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/MeshSupport.h"

#include <cstdio>
#include <fstream>
#include <string>

// ---------------------------------------------------------------- Mesh1D

Mesh1D::Mesh1D() { dimension = 1; }

// The array is duplicated because each mesh deletes its own; a shared pointer would be freed
// twice.
Mesh1D::Mesh1D(const Mesh1D& other)
    : PolygonalMesh(other), vertices(other.vertices ? new GrVertexArray(*other.vertices) : nullptr) {}

Mesh1D& Mesh1D::operator=(const Mesh1D& other) {
    // Without this test, self-assignment would delete the array it is about to copy.
    if (this == &other) return *this;
    delete vertices;
    vertices = other.vertices ? new GrVertexArray(*other.vertices) : nullptr;
    dimension = other.dimension;
    PolygonalMesh::operator=(other);
    return *this;
}

Mesh1D::~Mesh1D() {
    delete vertices;
    vertices = nullptr;
}

MeshTypeInfo Mesh1D::typeInfo() const { return classTypeInfo(); }

int Mesh1D::writeGeometry(FILE* file, int binary) { return writeVertexGeometry(vertices, file, binary); }

int Mesh1D::readGeometry(FILE* file, int binary) {
    return readVertexGeometry(vertices, file, binary, 1, "Mesh1D::readGeometry()");
}

void Mesh1D::discardAfterFailedRead() {
    delete vertices;
    // Null makes vertexCount() answer 0 and keeps the destructor from deleting the array again.
    vertices = nullptr;
    PolygonalMesh::discardAfterFailedRead();
}

PolygonalMesh& Mesh1D::copy2(const PolygonalMesh& other) {
    // A source that is a Mesh1D or derived from it brings its vertices along; any other source is
    // left to the base class.
    if (const Mesh1D* m = dynamic_cast<const Mesh1D*>(&other)) return *this = *m;
    return PolygonalMesh::copy2(other);
}

int Mesh1D::getVertexMode() const { return vertices ? vertices->getMode() : 0; }

int Mesh1D::vertexCount() const { return vertices ? vertices->getNumVertices() : 0; }

// Gives x, y, z triples with the parameter as x: the values 0.5 and 2 become 0.5 0 0 2 0 0. A mesh
// without vertices gives an array of length zero, not null, which the caller still has to
// delete[].
float* Mesh1D::getPositionArray() {
    const int n = vertexCount();
    float* out = new float[size_t(n) * 3];
    for (int i = 0; i < n; ++i) {
        out[3 * i] = float(vertices->getP1D(i));
        out[3 * i + 1] = 0.0f;
        out[3 * i + 2] = 0.0f;
    }
    return out;
}

float* Mesh1D::getNormalArray() { return vertexNormalArray(vertices, vertexCount()); }

int Mesh1D::compactVertices(const IndexTable& table) {
    compactVertexArray(vertices, table);
    return 1;
}

GrVertexArray* Mesh1D::getVertexArray() const { return vertices; }

void Mesh1D::setVertex(int i, double x) {
    if (!vertices || i < 0 || i >= vertices->getNumVertices()) return;
    vertices->setP1D(i, x);
}

double Mesh1D::getVertex(int i) const {
    // A bad index answers 0.0, which a caller cannot tell from a stored zero.
    if (!vertices || i < 0 || i >= vertices->getNumVertices()) return 0.0;
    return vertices->getP1D(i);
}

void Mesh1D::setVertex(int i, const GrVertex& vertex) {
    if (!vertices || i < 0 || i >= vertices->getNumVertices()) return;
    vertices->setVertex(i, vertex, 1);
}

void Mesh1D::setVertexArray(GrVertexArray* array) { vertices = array; }

// ---------------------------------------------------------------- Polygon1D

namespace {

const char* const p1Where = "Polygon1D::Polygon1D";

}  // namespace

Polygon1D::Polygon1D() = default;

Polygon1D::Polygon1D(int n, int open) : openFlag(open) {
    if (n <= 0) {
        KexError(4, p1Where, "Construction of Polygon1D not possible");
        return;
    }
    setPolygonRange(*this, n);
    vertices = new GrVertexArray(n, 0, 1);
}

Polygon1D::Polygon1D(double a, double b, int n) {
    // At least two points keep the divisor m - 1 below from being zero.
    const int m = n > 2 ? n : 2;
    setPolygonRange(*this, m);
    vertices = new GrVertexArray(m, 0, 1);
    // For a = 0, b = 1 and n = 5 this gives 0, 0.25, 0.5, 0.75 and 1. The product with i is formed
    // in double first, so no integer division takes place.
    for (int i = 0; i < m; ++i) vertices->setP1D(i, a + (b - a) * i / (m - 1));
}

Polygon1D::Polygon1D(const char* path) {
    std::ifstream in(path ? path : "");
    if (!in) {
        KexError(4, p1Where, "Can't open file");
        return;
    }
    kex::num::ClassicStream classic(in);
    std::string word;
    // Everything before the keyword is ignored. The match is case-sensitive, and the loop also
    // ends when the file runs out, hence the second test of the word.
    while (in >> word && word != "POLYGON1D") {
    }
    if (word != "POLYGON1D") {
        KexError(4, p1Where, "Data not found");
        return;
    }
    int n = 0;
    // Together with the test for 1 below, counts from 2 to 100 are accepted.
    if (!(in >> n) || n < 1 || n > 100) {
        KexError(4, p1Where, "Read Error, Number of doubles");
        return;
    }
    if (n == 1) {
        KexError(4, p1Where, "Construction of Polygon1D not possible");
        return;
    }
    openFlag = 1;
    setPolygonRange(*this, n);
    vertices = new GrVertexArray(n, 0, 1);
    int index = 0;
    double value = 0.0;
    // Pairs may come in any order: a repeated index overwrites the earlier value, and an index
    // outside 0 to n - 1 is dropped silently.
    while (in >> index >> value)
        if (index >= 0 && index < n) vertices->setP1D(index, value);
    // The loop ends on the first failed read, so the end-of-file flag tells normal end of data
    // from a word that is not a number. The values read so far are kept in both cases.
    if (!in.eof()) KexError(4, p1Where, "ReadError");
}

Polygon1D::Polygon1D(const Polygon1D& other) : Mesh1D(other), openFlag(other.openFlag) {}

Polygon1D::Polygon1D(const Polygon1D& a, const Polygon1D& b) : Polygon1D(a) {
    // Assigning a again undoes whatever a failed join may have changed.
    if (!join(b)) *this = a;
}

Polygon1D& Polygon1D::operator=(const Polygon1D& other) {
    if (this == &other) return *this;
    Mesh1D::operator=(other);
    openFlag = other.openFlag;
    return *this;
}

Polygon1D::~Polygon1D() = default;

MeshTypeInfo Polygon1D::typeInfo() const { return classTypeInfo(); }

int Polygon1D::addPoint(double x) {
    return addPolylinePoint(*this, vertices, openFlag, 1, x, "Polygon1D::addPoint");
}

// Joins two open polylines or two closed polygons; a mixed pair answers 0 and changes nothing.
int Polygon1D::join(const Polygon1D& other) {
    if (openFlag && other.openFlag) {
        // An open polyline without an element has no end to attach to, so it simply becomes a copy
        // of the other.
        if (!element(0)) {
            *this = other;
            return 1;
        }
        if (!other.element(0) || !other.vertices || !vertices) return 0;
        return joinOpenPolylineCopies(*this, other, *vertices, *other.vertices, openFlag);
    }
    if (!openFlag && !other.openFlag) {
        appendTopology(other);
        return 1;
    }
    return 0;
}

/*
 * Implements a polygon as a vertex array plus a cached face normal on the heap, owned by the Poly;
 * a null pointer means not computed yet. Setting or copying a corner drops the cache, and
 * getNormal and area fill it again when needed. Vertex normals are separate, per-corner data and
 * leave it alone.
 */
#include "geometry/core/Poly.h"

#include <cmath>
#include <cstdio>

Poly::Poly() : corners(0, 0, 3), normal(nullptr) {}

Poly::Poly(int count, int mode) : corners(count, mode, 3), normal(nullptr) {}

Poly::Poly(const P3D& a, const P3D& b, const P3D& c, int mode) : corners(3, mode, 3), normal(nullptr) {
    corners.setP3D(0, a);
    corners.setP3D(1, b);
    corners.setP3D(2, c);
    // The corner order sets the direction: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping
    // the last two flips it.
    normal = new V3D((b - a).cross(c - a).getNormalized());
}

Poly::Poly(const P3D& a, const P3D& b, const P3D& c, const P3D& d, int mode)
    : corners(4, mode, 3), normal(nullptr) {
    corners.setP3D(0, a);
    corners.setP3D(1, b);
    corners.setP3D(2, c);
    corners.setP3D(3, d);
    normal = new V3D((b - a).cross(c - a).getNormalized());
}

Poly::Poly(const Poly& o) : corners(o.corners), normal(o.normal ? new V3D(*o.normal) : nullptr) {}

Poly& Poly::operator=(const Poly& o) {
    // Without this test, self-assignment would delete the normal before it could be copied.
    if (this == &o) return *this;
    corners = o.corners;
    dropNormal();
    if (o.normal) normal = new V3D(*o.normal);
    return *this;
}

Poly::~Poly() { dropNormal(); }

void Poly::dropNormal() {
    delete normal;
    normal = nullptr;
}

P3D Poly::getP3D(int i) const { return corners.getP3D(i); }

int Poly::copyVertex(const GrVertexArray& source, int a, int b) {
    const int r = corners.copyVertex(source, a, b);
    // A corner may have moved: the cached normal no longer holds.
    if (r) dropNormal();
    return r;
}

int Poly::setP3D(int i, const P3D& p) {
    const int r = corners.setP3D(i, p);
    dropNormal();
    return r;
}

// For collinear corners getNormalized reports and returns (0, 0, 0); that value is cached too, so
// the report is not repeated until a corner changes.
V3D Poly::getNormal() {
    if (!normal && corners.getNumVertices() > 2) {
        const P3D p0 = corners.getP3D(0);
        normal = new V3D((corners.getP3D(1) - p0).cross(corners.getP3D(2) - p0).getNormalized());
    }
    return normal ? *normal : V3D(0.0, 0.0, 0.0);
}

V3D Poly::getVertexNormal(int i) const { return corners.getNormal(i); }

int Poly::setVertexNormal(int i, const V3D& n) { return corners.setNormal(i, n); }

RGBAColor Poly::getColor(int i) const { return corners.getColor(i); }

int Poly::setColor(int i, const RGBAColor& c) { return corners.setColor(i, c); }

int Poly::getNumVertices() const { return corners.getNumVertices(); }

double Poly::area() {
    const int n = corners.getNumVertices();
    if (n < 3) return 0.0;
    const P3D p0 = corners.getP3D(0);
    const V3D c = (corners.getP3D(1) - p0).cross(corners.getP3D(2) - p0);
    // s sums twice the triangle areas. The first cross product defines the normal's direction, so
    // its plain length is already its signed share. A unit square gives 1 here and 1 from the
    // loop, hence 2 / 2 = 1.
    double s = c.length();
    if (!normal) normal = new V3D(c.getNormalized());
    for (int i = 3; i < n; ++i) s += dot(*normal, (corners.getP3D(i - 1) - p0).cross(corners.getP3D(i) - p0));
    return std::fabs(s) / 2.0;
}

double Poly::length() const {
    double l = 0.0;
    for (int i = 1; i < corners.getNumVertices(); ++i)
        l += distance(corners.getP3D(i - 1), corners.getP3D(i));
    return l;
}

P3D Poly::centroid() const {
    const int n = corners.getNumVertices();
    if (n < 1) return P3D(0.0, 0.0, 0.0);
    double x = 0.0, y = 0.0, z = 0.0;
    for (int i = 0; i < n; ++i) {
        const P3D p = corners.getP3D(i);
        x += p.x;
        y += p.y;
        z += p.z;
    }
    // This is the mean of the corners, not the centre of area: a square of side 2 from the origin
    // gives (1, 1, 0), but an extra corner at (1, 0, 0) pulls y down to 4 / 5 = 0.8.
    return P3D(x / n, y / n, z / n);
}

void Poly::print() const {
    for (int i = 0; i < corners.getNumVertices(); ++i) corners.getP3D(i).print();
    std::printf("\n");
}

float* Poly::vertexData(int i) {
    float* v = corners.getValues();
    // Records lie getNumValues() floats apart. The index is not checked, so i must be an existing
    // corner.
    return v ? v + size_t(i) * size_t(corners.getNumValues()) : nullptr;
}

float* Poly::normalData(int i) {
    if (!(corners.getMode() & GRV_NORMAL)) return nullptr;
    float* v = vertexData(i);
    return v ? v + corners.getNormalOffset() : nullptr;
}

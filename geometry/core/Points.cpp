/*
 * Holds the parts of the coordinate types that can fail or do text output and input. Normalising
 * and homogeneous division test the length or divisor first; when it is too small they report
 * through KexError and carry on with a zero or unchanged value.
 */
#include "geometry/core/Points.h"

#include <cstdio>
#include <istream>
#include <ostream>

#include "geometry/core/KexError.h"

void V2D::normalize() {
    const double len = length();
    // Only an exact zero is refused, unlike the 1e-6 limit of V3D: a length of 1e-9 is still
    // scaled up to 1.
    if (len == 0.0) {
        KexError(4, "V2D::normalize()", "Can't normalize a null-vector");
        return;
    }
    const double inv = 1.0 / len;
    x *= inv;
    y *= inv;
}

V2D V2D::getNormalized() const {
    const double len = length();
    if (len == 0.0) {
        KexError(4, "V2D::getNormalized()", "Can't normalize a null-vector");
        return V2D(0.0, 0.0);
    }
    const double inv = 1.0 / len;
    return V2D(x * inv, y * inv);
}

void V2D::print() const { std::fprintf(stderr, "(%lf, %lf)", x, y); }

// The arc cosine covers [0, pi]; the sign of the arc sine picks the half plane. (0, -1) has beta
// -pi/2, so adding 2*pi gives about 4.712. A null vector is reported and yields pi/2.
double angle(const V2D& v) {
    const V2D n = v.getNormalized();
    const double alpha = std::acos(n.x);
    const double beta = std::asin(n.y);
    if (beta >= 0.0) return alpha;
    // The constants are the kit's historic decimal values, kept so that
    // results stay identical to the ones stored by earlier versions.
    if (alpha <= 1.570796326795) return beta + 6.28318530718;
    return 3.14159265359 - beta;
}

void P2D::print() const { std::fprintf(stderr, "(%lf, %lf)", x, y); }

double V3D::normalize() {
    const double len = length();
    if (len <= 1e-6) {
        KexError(4, "V3D::normalize()", "Can't normalize; length <= epsilon.");
        // The length comes back on failure too, so a result of at most 1e-6 tells the caller that
        // nothing was scaled.
        return len;
    }
    const double inv = 1.0 / len;
    x *= inv;
    y *= inv;
    z *= inv;
    return len;
}

V3D V3D::getNormalized() const {
    const double len = length();
    if (len <= 1e-6) {
        KexError(4, "V3D::getNormalized()", "Can't normalize; length <= epsilon.");
        return V3D(0.0, 0.0, 0.0);
    }
    const double inv = 1.0 / len;
    return V3D(x * inv, y * inv, z * inv);
}

int V3D::refract(const V3D& n, float eta, V3D& out) const {
    const double e = eta;
    const double c = dot(*this, n);
    // With both vectors of unit length, k is the squared cosine of the refracted angle. For c =
    // 0.6 and eta = 1.5 it is -0.64 * 2.25 + 1 = -0.44: no refracted ray, and no valid square
    // root.
    const double k = (c * c - 1.0) * e * e + 1.0;
    if (k < 1e-6) return 1;
    out = (c * e - std::sqrt(k)) * n - e * (*this);
    return 0;
}

void V3D::print() const { std::fprintf(stderr, "(%lf, %lf, %lf)", x, y, z); }

P3D::operator P2D() const {
    if (std::fabs(z) < eps_) {
        KexError(4, "P3D::op P2D()", "Can't normalize");
        return P2D(0.0, 0.0);
    }
    return P2D(x / z, y / z);
}

void P3D::print() const { std::fprintf(stderr, "(%lf, %lf, %lf)", x, y, z); }

P4D::operator P3D() const {
    if (std::fabs(w) < 1e-6) {
        KexError(4, "P4D::op P3D()", "Can't normalize");
        return P3D(0.0, 0.0, 0.0);
    }
    return P3D(x / w, y / w, z / w);
}

P3D V4D::getP3D() const {
    if (std::fabs(w) < 1e-6) {
        KexError(4, "V4D::getP3D()", "Can't normalize");
        return P3D(0.0, 0.0, 0.0);
    }
    return P3D(x / w, y / w, z / w);
}

std::ostream& writeV3D(std::ostream& os, const V3D& v) {
    return os << "(" << v.x << "," << v.y << "," << v.z << ")";
}

std::istream& readV3D(std::istream& is, V3D& v) {
    char sep;
    return is >> sep >> v.x >> sep >> v.y >> sep >> v.z >> sep;
}

std::ostream& operator<<(std::ostream& os, const P2D& p) { return os << "(" << p.x << "," << p.y << ")"; }

std::istream& operator>>(std::istream& is, P2D& p) {
    char sep;
    // The last separator takes the closing bracket, so another point can be read straight after.
    return is >> sep >> p.x >> sep >> p.y >> sep;
}

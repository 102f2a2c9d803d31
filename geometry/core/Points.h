#pragma once
// Points and vectors of the geometry kit: P2D V2D P3D V3D P4D V4D and
// IntTriple, small value types of double coordinates with affine rules
// (point - point = vector, point +/- vector = point).
//
// Tolerances are absolute. P2D, V2D and P4D equality is strict (every
// coordinate differs by less than 1e-6), V3D equality is non-strict (at most
// 1e-6). P3D equality and the P3D -> P2D division use one process-wide value,
// initially 1e-6 (P3D::setEpsilon, set again by the point grid).
//
// Everything that cannot fail is inline; the failure paths report through
// KexError and return a neutral value.

#include <cmath>
#include <iosfwd>

struct P2D;
struct V2D;
struct P3D;
struct V3D;
struct P4D;
struct V4D;
class Trans;  // Trans.h; the invtrans members below are defined with it

struct IntTriple {
    int i = 0, j = 0, k = 0;

    IntTriple() = default;
    IntTriple(int a, int b, int c) : i(a), j(b), k(c) {}
    void set(int a, int b, int c) { i = a; j = b; k = c; }
};

// ---------------------------------------------------------------- V2D

struct V2D {
    double x = 0.0, y = 0.0;

    V2D() = default;
    V2D(double xx, double yy) : x(xx), y(yy) {}

    bool operator==(const V2D& o) const { return std::fabs(x - o.x) < 1e-6 && std::fabs(y - o.y) < 1e-6; }
    bool operator!=(const V2D& o) const { return !(*this == o); }
    V2D operator+(const V2D& o) const { return V2D(x + o.x, y + o.y); }
    V2D operator-(const V2D& o) const { return V2D(x - o.x, y - o.y); }
    V2D operator-() const { return V2D(-x, -y); }
    V2D operator*(double s) const { return V2D(x * s, y * s); }

    double length() const { return std::sqrt(x * x + y * y); }

    // Divides by the length in place; a vector of length exactly 0 is
    // reported and left unchanged.
    void normalize();
    // The normalised copy; (0, 0) after a report.
    V2D getNormalized() const;
    // (x, y, 0) through the inverse of the transformation; x and y of it.
    V2D invtrans(const Trans& t) const;
    void print() const;
};

inline V2D operator*(double s, const V2D& v) { return V2D(s * v.x, s * v.y); }
inline double dot(const V2D& a, const V2D& b) { return a.x * b.x + a.y * b.y; }
// The scalar a.x*b.y - a.y*b.x.
inline double cross(const V2D& a, const V2D& b) { return a.x * b.y - a.y * b.x; }
// Direction angle in [0, 2*pi).
double angle(const V2D& v);

// ---------------------------------------------------------------- P2D

struct P2D {
    double x = 0.0, y = 0.0;

    P2D() = default;
    P2D(double xx, double yy) : x(xx), y(yy) {}

    bool operator==(const P2D& o) const { return std::fabs(x - o.x) < 1e-6 && std::fabs(y - o.y) < 1e-6; }
    bool operator!=(const P2D& o) const { return !(*this == o); }
    P2D operator+(const V2D& v) const { return P2D(x + v.x, y + v.y); }
    P2D operator-(const V2D& v) const { return P2D(x - v.x, y - v.y); }
    V2D operator-(const P2D& p) const { return V2D(x - p.x, y - p.y); }
    P2D operator-() const { return P2D(-x, -y); }
    P2D& operator+=(const V2D& v) { x += v.x; y += v.y; return *this; }
    P2D& operator-=(const V2D& v) { x -= v.x; y -= v.y; return *this; }
    P2D operator*(double s) const { return P2D(x * s, y * s); }
    P2D operator/(double s) const { return P2D(x / s, y / s); }
    P2D& operator*=(double s) { x *= s; y *= s; return *this; }

    P2D scale(const P2D& s) const { return P2D(x * s.x, y * s.y); }
    void scaleInPlace(const P2D& s) { x *= s.x; y *= s.y; }
    P2D divide(const P2D& s) const { return P2D(x / s.x, y / s.y); }
    // (x, y, 0) through the inverse of the transformation; x and y of it.
    P2D invtrans(const Trans& t) const;

    void print() const;
};

// ---------------------------------------------------------------- V3D

struct V3D {
    double x = 0.0, y = 0.0, z = 0.0;

    V3D() = default;
    V3D(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    bool operator==(const V3D& o) const {
        return std::fabs(x - o.x) <= 1e-6 && std::fabs(y - o.y) <= 1e-6 && std::fabs(z - o.z) <= 1e-6;
    }
    bool operator!=(const V3D& o) const { return !(*this == o); }
    V3D operator+(const V3D& o) const { return V3D(x + o.x, y + o.y, z + o.z); }
    V3D operator-(const V3D& o) const { return V3D(x - o.x, y - o.y, z - o.z); }
    V3D operator-() const { return V3D(-x, -y, -z); }
    V3D operator*(double s) const { return V3D(x * s, y * s, z * s); }

    double length() const { return std::sqrt(x * x + y * y + z * z); }

    // this x b
    V3D cross(const V3D& b) const { return V3D(y * b.z - b.y * z, b.x * z - x * b.z, b.y * x - y * b.x); }

    // Normalises in place and returns the former length; a length <= 1e-6 is
    // reported and leaves the vector unchanged.
    double normalize();
    // The normalised copy; (0, 0, 0) after a report.
    V3D getNormalized() const;

    // v - 2(v.n)n for a unit normal n.
    V3D reflect(const V3D& n) const;
    // Refraction of this vector (pointing away from the surface on the side of
    // the unit normal n) into out; returns 1 for total reflection (out is then
    // untouched), else 0.
    int refract(const V3D& n, float eta, V3D& out) const;

    double maxComponent() const { return x > y ? (x > z ? x : z) : (y > z ? y : z); }
    double minComponent() const { return y > x ? (x < z ? x : z) : (y < z ? y : z); }
    // Index of the coordinate of largest / smallest magnitude; ties go to the
    // higher index.
    int maxAbsIndex() const {
        const double a = std::fabs(x), b = std::fabs(y), c = std::fabs(z);
        return a > b ? (a > c ? 0 : 2) : (b > c ? 1 : 2);
    }
    int minAbsIndex() const {
        const double a = std::fabs(x), b = std::fabs(y), c = std::fabs(z);
        return b > a ? (a < c ? 0 : 2) : (b < c ? 1 : 2);
    }
    V3D abs() const { return V3D(std::fabs(x), std::fabs(y), std::fabs(z)); }
    void absInPlace() { x = std::fabs(x); y = std::fabs(y); z = std::fabs(z); }
    // Some vector perpendicular to this one, not normalised; (0, 0, 0) for the
    // zero vector.
    V3D perpendicular() const {
        if (x != 0.0) return V3D(-y / x, 1.0, 0.0);
        if (y != 0.0) return V3D(1.0, -x / y, 0.0);
        if (z != 0.0) return V3D(1.0, 0.0, -x / z);
        return V3D(0.0, 0.0, 0.0);
    }
    IntTriple toIntTriple() const { return IntTriple(int(x), int(y), int(z)); }
    // This vector through the inverse of the transformation.
    V3D invtrans(const Trans& t) const;

    void print() const;
};

inline V3D operator*(double s, const V3D& v) { return V3D(s * v.x, s * v.y, s * v.z); }
inline double dot(const V3D& a, const V3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline V3D V3D::reflect(const V3D& n) const { return *this - (2.0 * dot(*this, n)) * n; }

// ---------------------------------------------------------------- P3D

struct P3D {
    double x = 0.0, y = 0.0, z = 0.0;

    P3D() = default;
    P3D(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    // The process-wide tolerance of equality and of the conversion to P2D.
    static double epsilon() { return eps_; }
    static void setEpsilon(double eps) { eps_ = eps; }

    bool operator==(const P3D& o) const {
        return std::fabs(x - o.x) < eps_ && std::fabs(y - o.y) < eps_ && std::fabs(z - o.z) < eps_;
    }
    bool operator!=(const P3D& o) const { return !(*this == o); }
    P3D operator+(const V3D& v) const { return P3D(x + v.x, y + v.y, z + v.z); }
    P3D operator-(const V3D& v) const { return P3D(x - v.x, y - v.y, z - v.z); }
    V3D operator-(const P3D& p) const { return V3D(x - p.x, y - p.y, z - p.z); }
    P3D& operator+=(const V3D& v) { x += v.x; y += v.y; z += v.z; return *this; }
    P3D& operator-=(const V3D& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    P3D operator*(double s) const { return P3D(x * s, y * s, z * s); }
    P3D operator/(double s) const { return P3D(x / s, y / s, z / s); }
    P3D& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }

    P3D scale(const P3D& s) const { return P3D(x * s.x, y * s.y, z * s.z); }
    void scaleInPlace(const P3D& s) { x *= s.x; y *= s.y; z *= s.z; }
    P3D divide(const P3D& s) const { return P3D(x / s.x, y / s.y, z / s.z); }
    // This point through the inverse of the transformation.
    P3D invtrans(const Trans& t) const;

    // Homogeneous division (x/z, y/z); (0, 0) and a report when |z| < epsilon.
    operator P2D() const;

    void print() const;

private:
    static inline double eps_ = 1e-6;
};

// ---------------------------------------------------------------- P4D, V4D

struct P4D {
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;

    P4D() = default;
    P4D(double xx, double yy, double zz, double ww) : x(xx), y(yy), z(zz), w(ww) {}

    bool operator==(const P4D& o) const {
        return std::fabs(x - o.x) < 1e-6 && std::fabs(y - o.y) < 1e-6 && std::fabs(z - o.z) < 1e-6 &&
               std::fabs(w - o.w) < 1e-6;
    }
    bool operator!=(const P4D& o) const { return !(*this == o); }

    // (x/w, y/w, z/w); (0, 0, 0) and a report when |w| < 1e-6.
    operator P3D() const;
};

struct V4D {
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;

    V4D() = default;
    V4D(double xx, double yy, double zz, double ww) : x(xx), y(yy), z(zz), w(ww) {}

    // (x/w, y/w, z/w); (0, 0, 0) and a report when |w| < 1e-6.
    P3D getP3D() const;
};

// ---------------------------------------------------------------- free functions

// t*a + (1 - t)*b
inline P2D AffinComb(const P2D& a, double t, const P2D& b) {
    const double s = 1.0 - t;
    return P2D(t * a.x + s * b.x, t * a.y + s * b.y);
}
// alpha*a + beta*b + gamma*c; the weights are taken as given.
inline P2D AffinComb(double alpha, const P2D& a, double beta, const P2D& b, double gamma, const P2D& c) {
    return P2D(alpha * a.x + beta * b.x + gamma * c.x, alpha * a.y + beta * b.y + gamma * c.y);
}
// t*a + (1 - t)*b
inline P3D AffinComb(const P3D& a, double t, const P3D& b) {
    const double s = 1.0 - t;
    return P3D(t * a.x + s * b.x, t * a.y + s * b.y, t * a.z + s * b.z);
}

inline double distance2(const P2D& a, const P2D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
inline double distance(const P2D& a, const P2D& b) { return std::sqrt(distance2(a, b)); }
inline double distance2(const P3D& a, const P3D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
inline double distance(const P3D& a, const P3D& b) { return std::sqrt(distance2(a, b)); }

inline P2D minP2D(const P2D& a, const P2D& b) { return P2D(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y); }
inline P2D maxP2D(const P2D& a, const P2D& b) { return P2D(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y); }
inline P3D minP3D(const P3D& a, const P3D& b) {
    return P3D(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline P3D maxP3D(const P3D& a, const P3D& b) {
    return P3D(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
inline P3D midPoint(const P3D& a, const P3D& b) {
    return P3D((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5);
}

// Text forms "(x,y,z)" and "(x,y)" in the stream's current number format.
// Reading takes any single non-blank character as a separator; a failed
// extraction leaves the stream failed and the value partly filled.
std::ostream& writeV3D(std::ostream& os, const V3D& v);
std::istream& readV3D(std::istream& is, V3D& v);
std::ostream& operator<<(std::ostream& os, const P2D& p);
std::istream& operator>>(std::istream& is, P2D& p);

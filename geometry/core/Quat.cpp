/*
 * Converts rotations between quaternions, matrices and axis-angle form and interpolates between
 * orientations. The two 3x3 outputs share one formula that needs unit input, while the Mat4 output
 * does its own scaling. Vectors are rotated through the quaternion product, and squad chains three
 * slerp calls. rotate, slerp and log expect unit quaternions and do not normalise their input.
 */
#include "geometry/core/Quat.h"

#include "geometry/core/KexError.h"

#include <cmath>
#include <iostream>

Quat::Quat(const Mat& m) {
    if (m.getRows() != 4 || m.getCols() != 4) {
        std::cerr << " Quat::Quat(Mat& mat) : Wrong Matrix-Dimension !! " << std::endl;
        return;
    }
    // For a rotation the trace is 4w^2 - 1, so r is 2|w|, and each off-diagonal difference is 4w
    // times one vector component.
    const double trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0.0) {
        const double r = std::sqrt(trace + 1.0);
        const double s = 0.5 / r;
        w = r / 2.0;
        x = (m(2, 1) - m(1, 2)) * s;
        y = (m(0, 2) - m(2, 0)) * s;
        z = (m(1, 0) - m(0, 1)) * s;
        return;
    }
    static const int next[3] = {1, 2, 0};
    int i = 0;
    // Starting from the largest diagonal entry keeps r at 1 or more for a rotation, so the
    // division is well conditioned. A half turn about z has diagonal (-1, -1, 1): i = 2, r =
    // sqrt(4) = 2, z = 1, w = 0.
    if (m(0, 0) < m(1, 1)) i = 1;
    if (m(i, i) < m(2, 2)) i = 2;
    const int j = next[i], k = next[j];
    const double r = std::sqrt(m(i, i) - (m(j, j) + m(k, k)) + 1.0);
    const double s = 0.5 / r;
    double v[3];
    v[i] = r / 2.0;
    w = (m(k, j) - m(j, k)) * s;
    v[j] = (m(j, i) + m(i, j)) * s;
    v[k] = (m(k, i) + m(i, k)) * s;
    x = v[0];
    y = v[1];
    z = v[2];
}

Quat Quat::operator*(const Quat& q) const {
    // Eight products of sums replace the sixteen of the expanded form. For i * j: C = -1, E = 1, F
    // = -1, T = 1, which gives (0, 0, 0, 1).
    const double A = (w + x) * (q.w + q.x);
    const double B = (z - y) * (q.y - q.z);
    const double C = (w - x) * (q.y + q.z);
    const double D = (y + z) * (q.w - q.x);
    const double E = (x + z) * (q.x + q.y);
    const double F = (x - z) * (q.x - q.y);
    const double G = (w + y) * (q.w - q.z);
    const double H = (w - y) * (q.w + q.z);
    const double T = (E + G + H - F) / 2.0;
    return Quat(B + T - E, A + T - (E + G + H), C + T - H, D + T - G);
}

double Quat::norm() const { return std::sqrt(w * w + x * x + y * y + z * z); }

Quat Quat::normalize() {
    const double n = norm();
    if (std::fabs(n) >= 1e-6) {
        w /= n;
        x /= n;
        y /= n;
        z /= n;
    }
    return *this;
}

Quat Quat::inverse() const {
    Quat q(*this);
    return q.normalize().conjugate();
}

Quat Quat::conjugateBy(const Quat& q) const { return q * *this * q.conjugate(); }

V3D Quat::rotate(const V3D& v) const {
    // The conjugate serves as inverse, so v is also scaled by the squared norm: (2, 0, 0, 0) would
    // return 4v.
    const Quat r = *this * Quat(0.0, v) * conjugate();
    return r.vectorPart();
}

namespace {

Mat unitRotation(double w, double x, double y, double z) {
    const double values[9] = {
        1.0 - 2.0 * y * y - 2.0 * z * z, 2.0 * x * y - 2.0 * w * z,       2.0 * x * z + 2.0 * w * y,
        2.0 * x * y + 2.0 * w * z,       1.0 - 2.0 * x * x - 2.0 * z * z, 2.0 * y * z - 2.0 * w * x,
        2.0 * x * z - 2.0 * w * y,       2.0 * y * z + 2.0 * w * x,       1.0 - 2.0 * x * x - 2.0 * y * y,
    };
    return Mat(3, 3, values);
}

}  // namespace

Mat Quat::getRotationMatrix() const {
    Quat q(*this);
    q.normalize();
    return unitRotation(q.w, q.x, q.y, q.z);
}

Mat4 Quat::getMat4() const {
    const double sum = w * w + x * x + y * y + z * z;
    // Scaling by the squared norm needs no square root; a zero quaternion gets s = 0 and yields
    // the identity.
    const double s = sum > 0.0 ? 2.0 / sum : 0.0;
    return Mat4(1.0 - s * (y * y + z * z), s * (x * y + w * z), s * (x * z - w * y), 0.0,
                s * (x * y - w * z), 1.0 - s * (x * x + z * z), s * (y * z + w * x), 0.0,
                s * (x * z + w * y), s * (y * z - w * x), 1.0 - s * (x * x + y * y), 0.0,
                0.0, 0.0, 0.0, 1.0);
}

void Quat::print() const { std::cout << "(" << w << "," << x << "," << y << "," << z << ")\n"; }

Mat rotationMatrix(const V3D& axis, double angle) {
    const V3D n = axis.getNormalized();
    const double s = std::sin(angle / 2.0);
    return unitRotation(std::cos(angle / 2.0), s * n.x, s * n.y, s * n.z);
}

Quat slerp(const Quat& a, const Quat& b, double t, bool shortest) {
    const double c = a.dot(b);
    const double g = std::fabs(c);
    double ka = 1.0 - t, kb = t;
    // For nearly parallel inputs sin(theta) approaches zero, so the linear weights stay: g = 0.995
    // keeps them, g = 0.5 does not.
    if (1.0 - g >= 0.01) {
        const double theta = std::acos(g);
        const double st = std::sin(theta);
        ka = std::sin((1.0 - t) * theta) / st;
        kb = std::sin(t * theta) / st;
    }
    const bool flip = shortest && c < 0.0;
    // Negating a leaves its rotation unchanged but brings it within a quarter circle of b.
    if (flip) ka = -ka;
    Quat r = a * ka + b * kb;
    if (flip) r.normalize();
    return r;
}

Quat Quat::squad(const Quat& p, const Quat& a, const Quat& b, const Quat& q, double t) {
    if (t > 1.0 || t < 0.0) {
        KexError(4, "Quat::squad()", "t=%lf out of range [0,1]", t);
        return Quat();
    }
    const Quat s1 = slerp(p, q, t, true);
    const Quat s2 = slerp(a, b, t, false);
    // The weight is 0 at t = 0 and t = 1 and peaks at 0.5 midway, so unit p and q are met at the
    // ends, up to sign.
    return slerp(s1, s2, 2.0 * t * (1.0 - t), true);
}

Quat exp(const Quat& q) {
    const V3D v = q.vectorPart();
    const double theta = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (theta > 1e-6) {
        const double f = std::sin(theta) / theta;
        return Quat(std::cos(theta), v.x * f, v.y * f, v.z * f);
    }
    return Quat(std::cos(theta), v);
}

Quat log(const Quat& q) {
    // Keeps acos within its domain and the divisor sin(theta) off zero.
    if (q.w >= 1.0 || q.w <= -1.0) return Quat(0.0, q.x, q.y, q.z);
    const double theta = std::acos(q.w);
    const double s = std::sin(theta);
    return Quat(0.0, q.x * theta / s, q.y * theta / s, q.z * theta / s);
}

#pragma once
// Quaternions (w, x, y, z): w is the scalar part, (x, y, z) the vector part.
// A unit quaternion (cos(a/2), sin(a/2) n) stands for the right-handed
// rotation by a about the unit axis n.

#include "geometry/core/Mat.h"
#include "geometry/core/Mat4.h"
#include "geometry/core/Points.h"

class Quat {
public:
    Quat() = default;
    Quat(double ww, double xx, double yy, double zz) : w(ww), x(xx), y(yy), z(zz) {}
    Quat(double ww, const V3D& v) : w(ww), x(v.x), y(v.y), z(v.z) {}
    // From the rotation in the upper-left 3x3 of a 4x4 matrix; any other size
    // gives (0, 0, 0, 0) and a message on the error stream.
    explicit Quat(const Mat& m);

    Quat operator+(const Quat& q) const { return Quat(w + q.w, x + q.x, y + q.y, z + q.z); }
    Quat operator-(const Quat& q) const { return Quat(w - q.w, x - q.x, y - q.y, z - q.z); }
    Quat operator-() const { return Quat(-w, -x, -y, -z); }
    // Hamilton product this * q.
    Quat operator*(const Quat& q) const;
    Quat operator*(double s) const { return Quat(w * s, x * s, y * s, z * s); }

    Quat conjugate() const { return Quat(w, -x, -y, -z); }
    // Conjugate of the normalised copy (the inverse of a unit quaternion).
    Quat inverse() const;
    double dot(const Quat& q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }
    double norm() const;
    // Divides by the norm in place when the norm is at least 1e-6 (otherwise
    // changes nothing) and returns a copy of the result.
    Quat normalize();
    double scalarPart() const { return w; }
    V3D vectorPart() const { return V3D(x, y, z); }

    // q * this * conj(q)
    Quat conjugateBy(const Quat& q) const;
    // v rotated by this (unit) quaternion.
    V3D rotate(const V3D& v) const;
    // 3x3 rotation (column vectors) of the normalised copy.
    Mat getRotationMatrix() const;
    // Mat4 holding the transpose of that rotation, scaled by 2 / |q|^2 without
    // normalising: the inverse rotation for a unit quaternion.
    Mat4 getMat4() const;
    void print() const;

    // Spherical cubic interpolation between p and q with the inner control
    // quaternions a and b; t must lie in [0, 1].
    static Quat squad(const Quat& p, const Quat& a, const Quat& b, const Quat& q, double t);

    double w = 0.0, x = 0.0, y = 0.0, z = 0.0;
};

// 3x3 rotation by angle (radians) about the axis.
Mat rotationMatrix(const V3D& axis, double angle);
// Spherical linear interpolation; with shortest set the shorter arc is taken.
Quat slerp(const Quat& a, const Quat& b, double t, bool shortest);
Quat exp(const Quat& q);
Quat log(const Quat& q);

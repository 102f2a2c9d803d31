#pragma once
// Fixed-size 4x4 matrix for homogeneous 3D transformations. Acts on column
// vectors from the left; the translation sits in the last column. Allocates
// nothing and checks no indices. Knows whether it is exactly the identity.

#include "geometry/core/Points.h"

#include <iosfwd>

class Mat4 {
public:
    Mat4() { setIdentity(); }
    explicit Mat4(double v);
    Mat4(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
         double m13, double m20, double m21, double m22, double m23, double m30, double m31,
         double m32, double m33);
    Mat4(const Mat4&) = default;
    Mat4& operator=(const Mat4&) = default;

    // Read access to row i.
    const double* operator[](int i) const { return m[i]; }
    double getCoeff(int row, int col) const { return m[row][col]; }
    // 1 when all sixteen values equal the identity's exactly.
    int isIdentity() const { return identity; }

    Mat4 operator+(const Mat4& b) const;
    Mat4 operator-(const Mat4& b) const;
    Mat4 operator*(const Mat4& b) const;
    Mat4 operator*(double s) const;
    Mat4& operator+=(const Mat4& b);
    Mat4& operator-=(const Mat4& b);
    Mat4& operator*=(const Mat4& b);
    Mat4& operator*=(double s);

    void setCoeff(int row, int col, double value);
    void setZero();
    void setIdentity();
    void transpose();
    // Inverts in place; a singular matrix is reported and left unchanged.
    void invert();

    // Affine image of a point (first three rows, no homogeneous division).
    P3D operator*(const P3D& p) const {
        return P3D(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                   m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                   m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
    }
    // Upper-left 3x3 times the vector.
    V3D operator*(const V3D& v) const {
        return V3D(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                   m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    }

    // Factories: overwrite this matrix and return it.
    Mat4& translation(double tx, double ty, double tz);
    Mat4& translation(const V3D& t) { return translation(t.x, t.y, t.z); }
    Mat4& scaling(double sx, double sy, double sz);
    Mat4& scaling(const V3D& s) { return scaling(s.x, s.y, s.z); }
    // Axis code 0 (x), 1 (y), 2 (z); any other code gives the identity.
    Mat4& rotation(int axis, double angle);
    Mat4& rotation(const V3D& axis, double angle);
    Mat4& shearXY(double a, double b);
    Mat4& shearXZ(double a, double b);
    Mat4& shearYZ(double a, double b);

private:
    void testIdentity();

    double m[4][4];
    int identity;
};

Mat4 operator*(double s, const Mat4& a);
// Row vector times the upper-left 3x3.
V3D operator*(const V3D& v, const Mat4& a);
std::ostream& operator<<(std::ostream& os, const Mat4& a);

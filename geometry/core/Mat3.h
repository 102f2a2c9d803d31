#pragma once
// Fixed-size 3x3 matrix for homogeneous 2D transformations. Acts on column
// vectors from the left; the translation sits in the last column. Allocates
// nothing and checks no indices.

#include "geometry/core/Points.h"

#include <iosfwd>

class Mat3 {
public:
    Mat3() { setIdentity(); }
    explicit Mat3(double v);
    Mat3(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
         double m21, double m22);

    double* operator[](int i) { return m[i]; }
    const double* operator[](int i) const { return m[i]; }

    Mat3 operator+(const Mat3& b) const;
    Mat3 operator-(const Mat3& b) const;
    Mat3 operator*(const Mat3& b) const;
    Mat3 operator*(double s) const;
    Mat3& operator+=(const Mat3& b);
    Mat3& operator-=(const Mat3& b);
    Mat3& operator*=(const Mat3& b);
    Mat3& operator*=(double s);

    // Affine image of a point (translation applied).
    P2D operator*(const P2D& p) const {
        return P2D(m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]);
    }
    // Linear part only, for vectors.
    V2D linearTimes(const V2D& v) const {
        return V2D(m[0][0] * v.x + m[0][1] * v.y, m[1][0] * v.x + m[1][1] * v.y);
    }

    void setZero();
    void setIdentity();
    int isIdentity() const;
    void transpose();
    // Inverts in place; a singular matrix is reported and left unchanged.
    void invert();

    // Factories: overwrite this matrix and return it.
    Mat3& translation(double tx, double ty);
    Mat3& scaling(double sx, double sy);
    Mat3& rotation(double angle);
    Mat3& rotationAbout(double cx, double cy, double angle);
    Mat3& shearX(double s);
    Mat3& shearY(double s);

    double m[3][3];
};

Mat3 operator*(double s, const Mat3& a);
// Row vector times the upper-left 2x2.
V2D operator*(const V2D& v, const Mat3& a);
std::ostream& operator<<(std::ostream& os, const Mat3& a);

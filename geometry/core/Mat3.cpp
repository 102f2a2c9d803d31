#include "geometry/core/Mat3.h"

#include "geometry/core/FixedInvert.h"
#include "geometry/core/KexError.h"

#include <cmath>
#include <ostream>

Mat3::Mat3(double v) {
    for (auto& row : m)
        for (double& x : row) x = v;
}

Mat3::Mat3(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
           double m21, double m22)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

Mat3 Mat3::operator+(const Mat3& b) const {
    Mat3 r(*this);
    return r += b;
}

Mat3 Mat3::operator-(const Mat3& b) const {
    Mat3 r(*this);
    return r -= b;
}

Mat3 Mat3::operator*(const Mat3& b) const {
    Mat3 r(0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    return r;
}

Mat3 Mat3::operator*(double s) const {
    Mat3 r(*this);
    return r *= s;
}

Mat3 operator*(double s, const Mat3& a) { return a * s; }

Mat3& Mat3::operator+=(const Mat3& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] += b.m[i][j];
    return *this;
}

Mat3& Mat3::operator-=(const Mat3& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] -= b.m[i][j];
    return *this;
}

Mat3& Mat3::operator*=(const Mat3& b) {
    *this = *this * b;
    return *this;
}

Mat3& Mat3::operator*=(double s) {
    for (auto& row : m)
        for (double& x : row) x *= s;
    return *this;
}

V2D operator*(const V2D& v, const Mat3& a) {
    return V2D(a.m[0][0] * v.x + a.m[1][0] * v.y, a.m[0][1] * v.x + a.m[1][1] * v.y);
}

void Mat3::setZero() {
    for (auto& row : m)
        for (double& x : row) x = 0.0;
}

void Mat3::setIdentity() {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

int Mat3::isIdentity() const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != (i == j ? 1.0 : 0.0)) return 0;
    return 1;
}

void Mat3::transpose() {
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const double t = m[i][j];
            m[i][j] = m[j][i];
            m[j][i] = t;
        }
}

void Mat3::invert() {
    if (!kex::detail::invertInPlace<3>(m)) KexError(4, "Mat3::invert()", "Mat not invertable");
}

Mat3& Mat3::translation(double tx, double ty) {
    setIdentity();
    m[0][2] = tx;
    m[1][2] = ty;
    return *this;
}

Mat3& Mat3::scaling(double sx, double sy) {
    setIdentity();
    m[0][0] = sx;
    m[1][1] = sy;
    return *this;
}

Mat3& Mat3::rotation(double angle) {
    setIdentity();
    const double c = std::cos(angle), s = std::sin(angle);
    m[0][0] = m[1][1] = c;
    m[1][0] = s;
    m[0][1] = -s;
    return *this;
}

Mat3& Mat3::rotationAbout(double cx, double cy, double angle) {
    Mat3 to, rot, back;
    to.translation(cx, cy);
    rot.rotation(angle);
    back.translation(-cx, -cy);
    *this = to * rot * back;
    return *this;
}

Mat3& Mat3::shearX(double s) {
    setIdentity();
    m[0][1] = s;
    return *this;
}

Mat3& Mat3::shearY(double s) {
    setIdentity();
    m[1][0] = s;
    return *this;
}

std::ostream& operator<<(std::ostream& os, const Mat3& a) {
    for (int k = 0; k < 9; ++k) {
        if (k) os << ' ';
        os << a.m[k / 3][k % 3];
    }
    return os;
}

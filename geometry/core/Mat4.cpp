/*
 * Builds and combines 4x4 transformation matrices and keeps a flag beside the sixteen values that
 * tells whether they are exactly the identity. Code that changes the values either rescans them
 * with testIdentity() or sets the flag directly where the result is known from the arguments. The
 * value-returning sums and scalar products copy the matrix and run the compound operator on the
 * copy, so the arithmetic stands in one place. For the matrix product it is the reverse:
 * operator*= calls operator*. The transformation builders start from setIdentity() and then write
 * only the entries that differ.
 */
#include "geometry/core/Mat4.h"

#include "geometry/core/FixedInvert.h"
#include "geometry/core/KexError.h"

#include <cmath>
#include <ostream>

// Compares exactly, without a tolerance: an entry of 1.0 + 1e-15 clears the flag, and so does a
// NaN, while -0.0 passes as 0.0. The scan stops at the first mismatch.
void Mat4::testIdentity() {
    identity = 1;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != (i == j ? 1.0 : 0.0)) {
                identity = 0;
                return;
            }
}

Mat4::Mat4(double v) {
    for (auto& row : m)
        for (double& x : row) x = v;
    // No scan is needed, since one value cannot be both 1 on the diagonal and 0 beside it.
    identity = 0;
}

Mat4::Mat4(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
           double m13, double m20, double m21, double m22, double m23, double m30, double m31,
           double m32, double m33)
    : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {
    testIdentity();
}

Mat4 Mat4::operator+(const Mat4& b) const {
    Mat4 r(*this);
    return r += b;
}

Mat4 Mat4::operator-(const Mat4& b) const {
    Mat4 r(*this);
    return r -= b;
}

// In a * b the right factor acts first on a column vector. The flag is rescanned because two
// non-identity factors can cancel: scaling by 2 times scaling by 0.5 gives the exact identity.
Mat4 Mat4::operator*(const Mat4& b) const {
    Mat4 r(0.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + m[i][3] * b.m[3][j];
    r.testIdentity();
    return r;
}

Mat4 Mat4::operator*(double s) const {
    Mat4 r(*this);
    return r *= s;
}

Mat4 operator*(double s, const Mat4& a) { return a * s; }

Mat4& Mat4::operator+=(const Mat4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] += b.m[i][j];
    testIdentity();
    return *this;
}

Mat4& Mat4::operator-=(const Mat4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] -= b.m[i][j];
    testIdentity();
    return *this;
}

Mat4& Mat4::operator*=(const Mat4& b) {
    // The product is finished in a separate matrix before anything is overwritten, so a *= a also
    // reads only old values.
    const Mat4 product = *this * b;
    *this = product;
    return *this;
}

Mat4& Mat4::operator*=(double s) {
    for (auto& row : m)
        for (double& x : row) x *= s;
    testIdentity();
    return *this;
}

void Mat4::setCoeff(int row, int col, double value) {
    m[row][col] = value;
    // Each call rescans the matrix, so isIdentity() is right even between the steps of an
    // entry-by-entry fill.
    testIdentity();
}

void Mat4::setZero() {
    for (auto& row : m)
        for (double& x : row) x = 0.0;
    identity = 0;
}

void Mat4::setIdentity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
    identity = 1;
}

// Swaps each pair above and below the diagonal once, as j starts at i + 1; a full double loop
// would swap everything back. The flag stays valid because only the identity transposes to the
// identity.
void Mat4::transpose() {
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const double t = m[i][j];
            m[i][j] = m[j][i];
            m[j][i] = t;
        }
}

void Mat4::invert() {
    if (!kex::detail::invertInPlace<4>(m)) KexError(4, "Mat4::invert()", "Mat not invertable");
}

// Uses the columns of a where the member operator uses its rows, which equals multiplying by the
// transpose. For a pure rotation this turns the vector back by the same angle.
V3D operator*(const V3D& v, const Mat4& a) {
    return V3D(a[0][0] * v.x + a[1][0] * v.y + a[2][0] * v.z,
               a[0][1] * v.x + a[1][1] * v.y + a[2][1] * v.z,
               a[0][2] * v.x + a[1][2] * v.y + a[2][2] * v.z);
}

Mat4& Mat4::translation(double tx, double ty, double tz) {
    setIdentity();
    m[0][3] = tx;
    m[1][3] = ty;
    m[2][3] = tz;
    // Three comparisons replace the full scan, as the other entries were just set to the
    // identity's.
    identity = (tx == 0.0 && ty == 0.0 && tz == 0.0) ? 1 : 0;
    return *this;
}

Mat4& Mat4::scaling(double sx, double sy, double sz) {
    setIdentity();
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
    identity = (sx == 1.0 && sy == 1.0 && sz == 1.0) ? 1 : 0;
    return *this;
}

// The angle is in radians and positive turns are counter-clockwise seen from the tip of the axis:
// axis 2 with a quarter turn takes x to y, since m[1][0] is the sine.
Mat4& Mat4::rotation(int axis, double angle) {
    setIdentity();
    const double c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
        case 0:
            m[1][1] = m[2][2] = c;
            m[2][1] = s;
            m[1][2] = -s;
            break;
        case 1:
            m[0][0] = m[2][2] = c;
            m[0][2] = s;
            m[2][0] = -s;
            break;
        case 2:
            m[0][0] = m[1][1] = c;
            m[1][0] = s;
            m[0][1] = -s;
            break;
        default:
            return *this;
    }
    identity = (c == 1.0 && s == 0.0) ? 1 : 0;
    return *this;
}

// Rodrigues' formula on the normalized axis. For the axis (0, 0, 1) it reduces to the entries of
// rotation(2, angle), up to rounding.
Mat4& Mat4::rotation(const V3D& axisIn, double angle) {
    const V3D n = axisIn.getNormalized();
    const double x = n.x, y = n.y, z = n.z;
    const double s = std::sin(angle), c = std::cos(angle), t = 1.0 - c;
    setIdentity();
    m[0][0] = t * x * x + c;
    m[0][1] = t * x * y - z * s;
    m[0][2] = t * x * z + y * s;
    m[1][0] = t * x * y + z * s;
    m[1][1] = t * y * y + c;
    m[1][2] = t * y * z - x * s;
    m[2][0] = t * x * z - y * s;
    m[2][1] = t * y * z + x * s;
    m[2][2] = t * z * z + c;
    testIdentity();
    return *this;
}

// Adds a times z to x and b times z to y: with a = 2, the point (1, 0, 3) moves to x = 1 + 2 * 3 =
// 7.
Mat4& Mat4::shearXY(double a, double b) {
    setIdentity();
    m[0][2] = a;
    m[1][2] = b;
    identity = (a == 0.0 && b == 0.0) ? 1 : 0;
    return *this;
}

Mat4& Mat4::shearXZ(double a, double b) {
    setIdentity();
    m[0][1] = a;
    m[2][1] = b;
    identity = (a == 0.0 && b == 0.0) ? 1 : 0;
    return *this;
}

Mat4& Mat4::shearYZ(double a, double b) {
    setIdentity();
    m[1][0] = a;
    m[2][0] = b;
    identity = (a == 0.0 && b == 0.0) ? 1 : 0;
    return *this;
}

std::ostream& operator<<(std::ostream& os, const Mat4& a) {
    for (int k = 0; k < 16; ++k) {
        if (k) os << ' ';
        os << a[k / 4][k % 4];
    }
    return os;
}

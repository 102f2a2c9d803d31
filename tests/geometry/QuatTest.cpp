/*
 * Checks quaternion products, rotation, conversion from matrices, interpolation and exp/log
 * against values worked out in the tests. Many cases build unit quaternions with aboutAxis and
 * compare the result component by component through expectQuat. Where a report matters, a capture
 * is opened before the call, so that both the message and the returned value can be checked.
 */
#include "geometry/core/Quat.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// A tol of 0 demands equal components, though 0 and -0 still match because EXPECT_NEAR looks at
// the absolute difference.
void expectQuat(const Quat& q, double w, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(q.w, w, tol);
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
}

// n must have length 1, or the result is no unit quaternion. The angle is halved because rotating
// a vector applies q twice, as q * v * conj(q): a quarter turn about z gives (0.7071, 0, 0,
// 0.7071).
Quat aboutAxis(const V3D& n, double angle) { return Quat(std::cos(angle / 2), n * std::sin(angle / 2)); }

// Quat's matrix constructor refuses a 3x3, so the rotation goes into the upper left corner of a
// 4x4 identity.
Mat homogeneous(const Mat& r) {
    Mat m(4, 1.0);
    m.putSubmatrix(0, 0, r);
    return m;
}

TEST(Quat, HamiltonProductMatchesTheUsualFormula) {
    const Quat cases[][2] = {
        {Quat(1, 2, 3, 4), Quat(-0.5, 0.25, 2, -3)},
        {Quat(0, 1, 0, 0), Quat(0, 0, 1, 0)},
        {Quat(0.3, -1.7, 2.2, 0.9), Quat(1.1, 0.4, -0.8, 2.5)},
    };
    for (const auto& c : cases) {
        const Quat& a = c[0];
        const Quat& b = c[1];
        const Quat p = a * b;
        expectQuat(p, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                   a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                   a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                   a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, 1e-12);
    }
    expectQuat(Quat(0, 1, 0, 0) * Quat(0, 0, 1, 0), 0, 0, 0, 1);  // i j = k
}

TEST(Quat, BasicOperations) {
    const Quat q(1, 2, 3, 4);
    expectQuat(q.conjugate(), 1, -2, -3, -4, 0);
    expectQuat(-q, -1, -2, -3, -4, 0);
    expectQuat(q + q - q, 1, 2, 3, 4, 0);
    EXPECT_EQ(q.dot(q), 30.0);
    EXPECT_DOUBLE_EQ(q.norm(), std::sqrt(30.0));
    EXPECT_EQ(q.scalarPart(), 1.0);
    EXPECT_EQ(q.vectorPart(), V3D(2, 3, 4));

    Quat n = q;
    const Quat copy = n.normalize();
    EXPECT_NEAR(n.norm(), 1.0, 1e-15);
    expectQuat(copy, n.w, n.x, n.y, n.z, 0);
    expectQuat(q * q.inverse(), q.norm(), 0, 0, 0, 1e-12);

    test::KexCapture cap;
    Quat zero;
    // A zero quaternion has no direction; normalize() leaves it at zero and, unlike rotationMatrix
    // with a zero axis, reports nothing.
    expectQuat(zero.normalize(), 0, 0, 0, 0, 0);
    EXPECT_TRUE(cap.empty());
}

TEST(Quat, Rotations) {
    const Quat qz = aboutAxis(V3D(0, 0, 1), kPi / 2);
    EXPECT_EQ(qz.rotate(V3D(1, 0, 0)), V3D(0, 1, 0));

    // The matrix forms agree with rotating vectors.
    const V3D axis(1, -2, 0.5);
    const double angle = 0.8;
    const Quat q = aboutAxis(axis.getNormalized(), angle);
    // The axis goes in with its length of about 2.29, while aboutAxis needs it normalised; the
    // results agree only if rotationMatrix normalises it itself.
    const Mat r = rotationMatrix(axis, angle);
    const Mat g = (q * 3.0).getRotationMatrix();  // normalises first
    const V3D v(0.3, 1.2, -0.7);
    EXPECT_EQ(r * v, q.rotate(v));
    EXPECT_EQ(g * v, q.rotate(v));

    // getMat4 holds the transpose: the inverse rotation.
    const Mat4 m4 = q.getMat4();
    EXPECT_EQ(m4 * v, q.conjugate().rotate(v));
    EXPECT_EQ(m4.isIdentity(), 0);
    EXPECT_EQ(Quat(1, 0, 0, 0).getMat4().isIdentity(), 1);
    EXPECT_EQ(Quat().getMat4().isIdentity(), 1);  // s = 0 for the zero quaternion

    // conjugateBy is q * this * conj(q).
    const Quat pure(0, v);
    EXPECT_EQ(pure.conjugateBy(q).vectorPart(), q.rotate(v));

    test::KexCapture cap;
    const Mat id = rotationMatrix(V3D(0, 0, 0), 1.0);
    EXPECT_TRUE(cap.has(4, "Can't normalize"));
    EXPECT_EQ(id(0, 0), 1.0);
    EXPECT_EQ(id(0, 1), 0.0);
}

TEST(Quat, FromRotationMatrix) {
    expectQuat(Quat(Mat(4, 1.0)), 1, 0, 0, 0, 0);
    // Trace -1: the second branch with the largest diagonal value at z.
    expectQuat(Quat(homogeneous(rotationMatrix(V3D(0, 0, 1), kPi))), 0, 0, 0, 1, 1e-12);

    // Round trips through both branches.
    const struct {
        V3D axis;
        // The 3x3 trace of a rotation is 1 + 2 cos(angle): about 2.76 for 0.5, but -0.98 for 3.0.
        // Axes (1, 1, 0) and (0, 1, 1) also make two diagonal values tie for the largest.
        double angle;
    } cases[] = {
        {V3D(1, 2, 3), 0.5},  {V3D(1, 0, 0), 3.0}, {V3D(0, 1, 0), 3.0},
        {V3D(1, 1, 0), 2.9},  {V3D(0, 1, 1), 3.1}, {V3D(-1, 0.2, 0.1), 2.5},
    };
    for (const auto& c : cases) {
        const Quat expected = aboutAxis(c.axis.getNormalized(), c.angle);
        const Quat got(homogeneous(rotationMatrix(c.axis, c.angle)));
        // q and -q stand for the same rotation.
        const double sign = got.dot(expected) < 0 ? -1.0 : 1.0;
        expectQuat(got * sign, expected.w, expected.x, expected.y, expected.z, 1e-12);
    }

    // This report goes to stderr, not through KexCapture. Capturing must start before the
    // constructor runs, and GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    const Quat bad(rotationMatrix(V3D(0, 0, 1), 1.0));  // 3x3
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " Quat::Quat(Mat& mat) : Wrong Matrix-Dimension !! \n");
    expectQuat(bad, 0, 0, 0, 0, 0);
}

TEST(Quat, Slerp) {
    const Quat a = aboutAxis(V3D(0, 0, 1), 0.0);
    const Quat b = aboutAxis(V3D(0, 0, 1), kPi / 2);
    // Halfway is an eighth turn, (0.9239, 0, 0, 0.3827). A plain average of a and b would have
    // norm 0.924 and fail.
    const Quat mid = slerp(a, b, 0.5, false);
    const Quat expected = aboutAxis(V3D(0, 0, 1), kPi / 4);
    expectQuat(mid, expected.w, expected.x, expected.y, expected.z);

    // Opposite quaternions: linear weights, ka negated, normalised: -a.
    const Quat u = aboutAxis(V3D(1, 0, 0), 0.6);
    // The blend is -0.5 * u + 0.5 * (-u) = -u. Without the negated weight the two terms would
    // cancel to zero.
    const Quat r = slerp(u, -u, 0.5, true);
    expectQuat(r, -u.w, -u.x, -u.y, -u.z);

    // Dot product 0.995: within the threshold, so the plain linear blend.
    const Quat p(1, 0, 0, 0), q(0.995, std::sqrt(1 - 0.995 * 0.995), 0, 0);
    const Quat lin = slerp(p, q, 0.25, false);
    // The result is not normalised here: w is 0.75 + 0.25 * 0.995 = 0.99875 and the norm stays
    // near 0.9991, which the tight tolerance pins.
    expectQuat(lin, 0.75 * p.w + 0.25 * q.w, 0.25 * q.x, 0, 0, 1e-15);

    // Shortest arc: interpolating towards -b gives the same rotations.
    const Quat s1 = slerp(a, -b, 0.5, true);
    const double sign = s1.dot(mid) < 0 ? -1.0 : 1.0;
    expectQuat(s1 * sign, mid.w, mid.x, mid.y, mid.z);
}

TEST(Quat, Squad) {
    const Quat p = aboutAxis(V3D(0, 0, 1), 0.1), a = aboutAxis(V3D(0, 1, 0), 0.4),
               b = aboutAxis(V3D(1, 0, 0), 0.7), q = aboutAxis(V3D(0, 0, 1), 1.3);
    // At t = 0 and t = 1 the inner points a and b must have no influence, and the end points come
    // back with their own sign.
    const Quat at0 = Quat::squad(p, a, b, q, 0.0);
    expectQuat(at0, p.w, p.x, p.y, p.z);
    const Quat at1 = Quat::squad(p, a, b, q, 1.0);
    expectQuat(at1, q.w, q.x, q.y, q.z);

    for (const double t : {1.5, -0.25}) {
        test::KexCapture cap;
        expectQuat(Quat::squad(p, a, b, q, t), 0, 0, 0, 0, 0);
        // ASSERT leaves the test if nothing was captured, so last() below always has an entry to
        // read.
        ASSERT_EQ(cap.count(), 1u);
        EXPECT_EQ(cap.last().level, 4);
        EXPECT_EQ(cap.last().where, "Quat::squad()");
        EXPECT_EQ(cap.last().message, test::localeDecimals(t > 1 ? "t=1.500000 out of range [0,1]"
                                                                  : "t=-0.250000 out of range [0,1]"));
    }
}

TEST(Quat, ExpAndLog) {
    expectQuat(log(Quat(1, 0, 0, 0)), 0, 0, 0, 0, 0);
    expectQuat(exp(Quat(0, 0, 0, 0)), 1, 0, 0, 0, 0);
    // At w = -1 the sine of the angle vanishes, so the usual factor angle / sin(angle) is no use;
    // the vector part comes back unscaled.
    expectQuat(log(Quat(-1, 1, 2, 3)), 0, 1, 2, 3, 0);

    const Quat u = aboutAxis(V3D(0, 0.6, 0.8), 1.2);
    const Quat l = log(u);
    // The log is half the angle times the axis: 0.6 * (0, 0.6, 0.8) = (0, 0.36, 0.48).
    expectQuat(l, 0, 0, 0.6 * 0.6, 0.8 * 0.6);
    const Quat back = exp(l);
    expectQuat(back, u.w, u.x, u.y, u.z);
}

}  // namespace

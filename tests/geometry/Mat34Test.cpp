/*
 * Tests the 3x3 and 4x4 matrices used for transforms. Factory methods such as rotation and
 * translation overwrite the matrix they are called on and can be chained, and products apply the
 * right-hand factor first. A vector multiplied from the left uses the transpose, and translations
 * move points but not vectors. Inverses are checked against known results or by multiplying back,
 * and singular input must be reported and leave the matrix as it was.
 */
#include "geometry/core/Mat3.h"
#include "geometry/core/Mat4.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr double kPi = std::numbers::pi;

// N is given by the caller because the matrix type is only indexed here. A tolerance of 0 demands
// exact equality.
template <typename M, int N>
void expectNear(const M& a, const M& b, double tol = 1e-12) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

TEST(Mat3, FactoriesAndProducts) {
    Mat3 r;
    r.rotation(kPi / 2);
    const P2D p = r * P2D(1, 0);
    EXPECT_NEAR(p.x, 0.0, 1e-15);
    EXPECT_NEAR(p.y, 1.0, 1e-15);

    Mat3 about;
    // Relative to (1, 1) the point is (1, 0); half a turn makes it (-1, 0), which is (0, 1) in
    // absolute terms.
    const P2D q = about.rotationAbout(1, 1, kPi) * P2D(2, 1);
    EXPECT_NEAR(q.x, 0.0, 1e-15);
    EXPECT_NEAR(q.y, 1.0, 1e-15);

    Mat3 t;
    t.translation(3, 4);
    EXPECT_EQ(t * P2D(1, 1), P2D(4, 5));
    EXPECT_EQ(t.linearTimes(V2D(1, 1)), V2D(1, 1));  // vectors ignore the translation

    Mat3 sh;
    // x becomes 1 + 2 * 3 = 7. The next call replaces this shear instead of adding to it.
    EXPECT_EQ(sh.shearX(2) * P2D(1, 3), P2D(7, 3));
    EXPECT_EQ(sh.shearY(2) * P2D(1, 3), P2D(1, 5));
    EXPECT_EQ(sh.scaling(2, 3) * P2D(1, 1), P2D(2, 3));

    // Row vector times the upper-left 2x2 uses the transpose.
    const Mat3 m(1, 2, 9, 3, 4, 9, 9, 9, 9);
    // Columns are summed here, 1 + 3 and 2 + 4, and rows in the next check, 1 + 2 and 3 + 4; the
    // nines stay out.
    EXPECT_EQ(V2D(1, 1) * m, V2D(4, 6));
    EXPECT_EQ(m.linearTimes(V2D(1, 1)), V2D(3, 7));

    Mat3 prod = t;
    prod *= r;  // first rotate, then translate
    const P2D pr = prod * P2D(1, 0);
    EXPECT_NEAR(pr.x, 3.0, 1e-15);
    EXPECT_NEAR(pr.y, 5.0, 1e-15);

    EXPECT_EQ(Mat3().isIdentity(), 1);
    EXPECT_EQ(t.isIdentity(), 0);
    Mat3 tr = m;
    tr.transpose();
    EXPECT_EQ(tr[0][1], 3.0);
    // m + m - 2m is the zero matrix, which is not the identity.
    EXPECT_EQ((m + m - m * 2.0).isIdentity(), 0);
    EXPECT_EQ((2.0 * Mat3())[1][1], 2.0);

    std::ostringstream os;
    os << Mat3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(os.str(), "1 2 3 4 5 6 7 8 9");
}

TEST(Mat3, Invert) {
    Mat3 r;
    r.rotation(0.7);
    Mat3 inv = r;
    inv.invert();
    Mat3 tr = r;
    tr.transpose();
    // A rotation's inverse is its transpose, so the result can be checked without a second
    // inversion.
    expectNear<Mat3, 3>(inv, tr);

    Mat3 d(2, 0, 0, 0, 4, 0, 0, 0, 8);
    d.invert();
    // Reciprocals of powers of two are exact in binary, hence tolerance 0.
    expectNear<Mat3, 3>(d, Mat3(0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125), 0.0);

    // Zero on the diagonal: full pivoting is needed.
    const Mat3 a(0, 2, 1, 1, 0, 3, 4, 1, 0);
    Mat3 ai = a;
    ai.invert();
    expectNear<Mat3, 3>(a * ai, Mat3());
    expectNear<Mat3, 3>(ai * a, Mat3());
}

TEST(Mat3, InvertSingularReportsAndKeepsMatrix) {
    const Mat3 cases[] = {
        Mat3(1, 2, 3, 1, 2, 3, 0, 0, 1),  // two equal rows
        Mat3(0.0),
        Mat3(1, 0, 0, 0, 0, 0, 0, 0, 1),
    };
    for (const Mat3& c : cases) {
        // A fresh capture per case keeps an earlier report from satisfying this check.
        test::KexCapture cap;
        Mat3 m = c;
        m.invert();
        EXPECT_TRUE(cap.has(4, "Mat not invertable"));
        EXPECT_EQ(cap.last().where, "Mat3::invert()");
        // Compared exactly: a failed inversion must not leave partly eliminated rows behind.
        expectNear<Mat3, 3>(m, c, 0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(m[i][j]));
    }
}

TEST(Mat4, IdentityFlag) {
    Mat4 m;
    // The answer must match the coefficients, not the way they arose: opposite translations cancel
    // to the identity, and a turn by 0 keeps it. Axis 3 lies outside 0 to 2 and leaves the matrix
    // unrotated.
    const std::pair<Mat4, int> cases[] = {
        {Mat4(), 1},
        {Mat4(1.0), 0},
        {Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 1},
        {Mat4().rotation(3, 1.2), 1},
        {Mat4().rotation(2, 0.0), 1},
        {Mat4().rotation(0, 0.3), 0},
        {Mat4().translation(0, 0, 0), 1},
        {Mat4().translation(V3D(0, 1, 0)), 0},
        {Mat4().scaling(1, 1, 1), 1},
        {Mat4().scaling(V3D(1, 2, 1)), 0},
        {Mat4().shearXY(0, 0), 1},
        {Mat4().shearXZ(0, 1), 0},
        {Mat4().shearYZ(1, 0), 0},
        {Mat4().translation(1, 2, 3) * Mat4().translation(-1, -2, -3), 1},
        {Mat4() * 2.0, 0},
        {2.0 * Mat4() - Mat4(), 1},
        {Mat4(0.0) + Mat4(), 1},
    };
    for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(cases[k].first.isIdentity(), cases[k].second) << k;

    m.setCoeff(0, 1, 0.5);
    EXPECT_EQ(m.isIdentity(), 0);
    m.setCoeff(0, 1, 0.0);
    EXPECT_EQ(m.isIdentity(), 1);
    m.setZero();
    EXPECT_EQ(m.isIdentity(), 0);
    m.setIdentity();
    m *= Mat4().translation(1, 0, 0);
    EXPECT_EQ(m.isIdentity(), 0);
    // Translation minus identity leaves a lone 1 in the last column; subtracting it undoes the
    // product above.
    m -= Mat4().translation(1, 0, 0) - Mat4();
    EXPECT_EQ(m.isIdentity(), 1);

    // A rotation times its transpose is the identity only up to rounding.
    Mat4 r;
    r.rotation(V3D(1, 2, 3), 0.9);
    Mat4 rt = r;
    rt.transpose();
    expectNear<Mat4, 4>(r * rt, Mat4(), 1e-15);
}

TEST(Mat4, PointsVectorsAndRotations) {
    Mat4 t;
    t.translation(1, 2, 3);
    EXPECT_EQ(t * P3D(0, 0, 0), P3D(1, 2, 3));
    EXPECT_EQ(t * V3D(1, 1, 1), V3D(1, 1, 1));

    // Right-handed rotations by a quarter turn about each axis.
    struct Case {
        int axis;
        V3D in, out;
    };
    const Case cases[] = {
        {0, V3D(0, 1, 0), V3D(0, 0, 1)},
        {1, V3D(0, 0, 1), V3D(1, 0, 0)},
        {2, V3D(1, 0, 0), V3D(0, 1, 0)},
    };
    for (const Case& c : cases) {
        Mat4 r;
        EXPECT_EQ(r.rotation(c.axis, kPi / 2) * c.in, c.out) << c.axis;
        V3D axis(0, 0, 0);
        (c.axis == 0 ? axis.x : c.axis == 1 ? axis.y : axis.z) = 5.0;  // length does not matter
        expectNear<Mat4, 4>(Mat4().rotation(axis, kPi / 2), r, 1e-15);
    }

    Mat4 r;
    r.rotation(V3D(1, 1, 1), 2 * kPi / 3);  // cycles the axes
    EXPECT_EQ(r * V3D(1, 0, 0), V3D(0, 1, 0));
    EXPECT_EQ(V3D(0, 1, 0) * r, V3D(1, 0, 0));  // row vector: the inverse rotation

    Mat4 sh;
    // x and y shift by 1 and 2 times z; the two calls below do the same with y and then x as the
    // driving coordinate.
    EXPECT_EQ(sh.shearXY(1, 2) * P3D(0, 0, 1), P3D(1, 2, 1));
    EXPECT_EQ(sh.shearXZ(1, 2) * P3D(0, 1, 0), P3D(1, 1, 2));
    EXPECT_EQ(sh.shearYZ(1, 2) * P3D(1, 0, 0), P3D(1, 1, 2));

    {
        test::KexCapture cap;
        Mat4 z;
        z.rotation(V3D(0, 0, 0), 1.0);  // reported by the normalisation
        EXPECT_TRUE(cap.has(4, "Can't normalize"));
    }

    std::ostringstream os;
    os << Mat4().translation(1, 2, 3);
    // Written row by row, with the translation at the end of the first three rows.
    EXPECT_EQ(os.str(), "1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1");
}

TEST(Mat4, Invert) {
    Mat4 r;
    r.rotation(V3D(1, -2, 0.5), 1.1);
    Mat4 inv = r;
    inv.invert();
    Mat4 tr = r;
    tr.transpose();
    expectNear<Mat4, 4>(inv, tr);

    Mat4 d;
    d.scaling(2, 4, 8);
    d.invert();
    EXPECT_EQ(d.getCoeff(0, 0), 0.5);
    EXPECT_EQ(d.getCoeff(1, 1), 0.25);
    EXPECT_EQ(d.getCoeff(2, 2), 0.125);

    const Mat4 a(0, 1, 0, 3, 1, 0, 2, 1, 4, 1, 1, 0, 0, 2, 1, 1);
    // The first coefficient of a is 0, so elimination has to exchange rows or columns before
    // dividing.
    Mat4 ai = a;
    ai.invert();
    expectNear<Mat4, 4>(a * ai, Mat4());

    test::KexCapture cap;
    // The second row is twice the first, so no inverse exists.
    const Mat4 singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 0, 1);
    Mat4 s = singular;
    s.invert();
    EXPECT_TRUE(cap.has(4, "Mat not invertable"));
    EXPECT_EQ(cap.last().where, "Mat4::invert()");
    expectNear<Mat4, 4>(s, singular, 0.0);
}

}  // namespace

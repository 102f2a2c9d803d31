/*
 * Checks Mat and VnD through what callers can observe: construction, element access, arithmetic,
 * submatrices, determinant, inverse, singular value decomposition and text output. Failure cases
 * create a KexCapture, provoke the error, then compare the reported level, message and place with
 * the neutral result that the call still returns. Captured reports add up until clear(), so
 * several tests clear between steps before they look at last() or count(). The helpers compare
 * whole matrices, exactly or within a tolerance.
 */
#include "geometry/core/Mat.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Compares exactly, without tolerance. A matrix without rows or columns passes too, so callers
// check the dimensions separately where they matter.
bool allZero(const Mat& m) {
    for (int i = 0; i < m.getRows(); ++i)
        for (int j = 0; j < m.getCols(); ++j)
            if (m(i, j) != 0.0) return false;
    return true;
}

// The dimensions come first, because the loop takes its bounds from a alone. A failed ASSERT
// leaves only this helper; the calling test runs on. A tolerance of 0.0 demands equal values.
void expectNear(const Mat& a, const Mat& b, double tol = 1e-9) {
    ASSERT_EQ(a.getRows(), b.getRows());
    ASSERT_EQ(a.getCols(), b.getCols());
    for (int i = 0; i < a.getRows(); ++i)
        for (int j = 0; j < a.getCols(); ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << i << "," << j;
}

TEST(Mat, ConstructionCopyAndAssignment) {
    const double v[6] = {1, 2, 3, 4, 5, 6};
    // The values fill the matrix row by row, so the fourth one lands at (1, 0).
    Mat a(2, 3, v);
    EXPECT_EQ(a(1, 0), 4.0);
    Mat b(a);
    b.setCoeff(0, 0, 9);
    EXPECT_EQ(a(0, 0), 1.0);  // deep copy

    // One dimension and one value give a square matrix with that value on the diagonal and 0
    // elsewhere.
    const Mat id(3, 1.0);
    EXPECT_EQ(id(1, 1), 1.0);
    EXPECT_EQ(id(0, 1), 0.0);

    b = Mat();  // empty source leaves an empty matrix
    EXPECT_TRUE(b.isEmpty());
    // The target is empty here, so assignment has to take over the dimensions as well. The
    // self-assignment that follows must not lose the values.
    b = a;
    b = b;
    EXPECT_EQ(b(1, 2), 6.0);

    const Mat t = a.getTransposed();
    EXPECT_EQ(t.getRows(), 3);
    EXPECT_EQ(t(2, 1), 6.0);

    // The row swap gives 4 5 6 / 1 2 3, the column swap then 6 5 4 / 3 2 1, so the corner goes
    // from 4 to 6.
    b.swapRows(0, 1);
    EXPECT_EQ(b(0, 0), 4.0);
    b.swapCols(0, 2);
    EXPECT_EQ(b(0, 0), 6.0);

    // The dimensions stay the same, and the old values must still be cleared.
    b.resize(2, 3);
    EXPECT_TRUE(allZero(b));
}

TEST(Mat, OutOfRangeAccessReportsAndChangesNothing) {
    test::KexCapture cap;
    Mat m(2, 2);
    m.fill(1.0);
    // Leaves ones only off the diagonal. In a row by row layout, column 2 of row 0 would be
    // element (1, 0), so a write that slipped through would change the sum checked at the end.
    m.setCoeff(0, 0, 0.0);
    m.setCoeff(1, 1, 0.0);
    EXPECT_EQ(m(2, 0), 0.0);
    EXPECT_EQ(m(0, -1), 0.0);
    EXPECT_EQ(m.getCoeff(0, 2), 0.0);
    m.setCoeff(-1, 0, 5.0);
    m.setCoeff(0, 2, 5.0);
    // Two reads by operator, one by getCoeff and two writes; hence the report indices 0, 2 and 3
    // used below.
    EXPECT_EQ(cap.count(), 5u);
    for (const auto& r : cap.reports()) {
        EXPECT_EQ(r.level, 4);
        EXPECT_EQ(r.message, "Indices out of range");
    }
    EXPECT_EQ(cap.reports()[0].where, "Mat::op()");
    EXPECT_EQ(cap.reports()[2].where, "Mat::getCoeff()");
    EXPECT_EQ(cap.reports()[3].where, "Mat::setCoeff()");
    EXPECT_EQ(m(0, 0) + m(0, 1) + m(1, 0) + m(1, 1), 2.0);
}

TEST(Mat, ArithmeticAndDimensionErrors) {
    const double av[4] = {1, 2, 3, 4}, bv[4] = {0, 1, 1, 0};
    const Mat a(2, 2, av), b(2, 2, bv);
    // Multiplying by b from the right swaps the columns of a: 1 2 / 3 4 becomes 2 1 / 4 3.
    const Mat p = a * b;
    EXPECT_EQ(p(0, 0), 2.0);
    EXPECT_EQ(p(0, 1), 1.0);
    EXPECT_EQ((a + b)(1, 0), 4.0);
    EXPECT_EQ((a - b)(0, 1), 1.0);
    EXPECT_EQ((2.0 * a)(1, 1), 8.0);
    EXPECT_EQ(a.spur(), 5.0);
    EXPECT_EQ(a * V2D(1, 1), V2D(3, 7));

    test::KexCapture cap;
    const Mat r23(2, 3);
    // A refused product has the rows of the left and the columns of the right operand, filled with
    // zeros.
    const Mat bad = r23 * r23;
    EXPECT_TRUE(cap.has(4, "wrong dimension"));
    EXPECT_EQ(bad.getRows(), 2);
    EXPECT_EQ(bad.getCols(), 3);
    EXPECT_TRUE(allZero(bad));

    cap.clear();
    // A refused sum takes its dimensions from the left operand, here 2x2.
    const Mat sum = a + r23;
    EXPECT_TRUE(cap.has(4, "wrong dimension"));
    EXPECT_EQ(sum.getCols(), 2);
    EXPECT_TRUE(allZero(sum));

    cap.clear();
    EXPECT_EQ(r23.spur(), 0.0);
    EXPECT_EQ(cap.last().message, " : Mat not square");
    EXPECT_EQ(cap.last().where, "Mat::spur");

    cap.clear();
    // Each of the five products below has a vector length that differs from the column count, and
    // each reports once.
    EXPECT_EQ(r23 * V2D(1, 1), V2D(0, 0));
    EXPECT_EQ(a * V3D(1, 1, 1), V3D(0, 0, 0));
    EXPECT_EQ(a * P3D(1, 1, 1), P3D(0, 0, 0));
    const V4D v4 = a * V4D(1, 1, 1, 1);
    EXPECT_EQ(v4.w, 0.0);
    const P4D p4 = a * P4D(1, 1, 1, 1);
    EXPECT_EQ(p4.w, 1.0);  // the neutral homogeneous point
    EXPECT_EQ(cap.count(), 5u);
}

TEST(Mat, ProductsWithPointsAndVectors) {
    Mat t(4, 1.0);
    // A shift by 5 along x. It acts through w: the point with w = 1 moves to 1 + 5 = 6, the vector
    // with w = 0 keeps its x of 1.
    t.setCoeff(0, 3, 5.0);
    const P4D p = t * P4D(1, 2, 3, 1);
    EXPECT_EQ(p, P4D(6, 2, 3, 1));
    const V4D v = t * V4D(1, 2, 3, 0);
    EXPECT_EQ(v.x, 1.0);

    // A quarter turn about z, which takes the x axis to the y axis and the y axis to the negative
    // x axis.
    const double r[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const Mat rot(3, 3, r);
    EXPECT_EQ(rot * V3D(1, 0, 0), V3D(0, 1, 0));
    EXPECT_EQ(rot * P3D(0, 1, 0), P3D(-1, 0, 0));

    // Column vector and row vector products with VnD.
    const double m23[6] = {1, 2, 3, 4, 5, 6};
    const Mat a(2, 3, m23);
    // Row vector times matrix needs as many values as the matrix has columns;
    // the third value meets no row of this 2x3 matrix and adds nothing.
    const VnD left = VnD(3, 1.0) * a;
    // The entries are column sums, 1 + 4 = 5 and 3 + 6 = 9.
    ASSERT_EQ(left.getDim(), 3);
    EXPECT_EQ(left[0], 5.0);
    EXPECT_EQ(left[2], 9.0);

    const double sq[4] = {1, 2, 3, 4};
    const VnD mv = Mat(2, 2, sq) * VnD(2, 1.0);
    EXPECT_EQ(mv[0], 3.0);
    EXPECT_EQ(mv[1], 7.0);

    test::KexCapture cap;
    const VnD bad = a * VnD(3, 1.0);  // rows 2 != 3
    EXPECT_TRUE(cap.has(4, "Wrong dimension"));
    EXPECT_EQ(bad.getDim(), 3);
    cap.clear();
    // The result takes its dimension from the matrix's 3 columns, not from the 4 values of the
    // vector.
    const VnD bad4 = VnD(4, 1.0) * a;
    EXPECT_EQ(cap.last().where, "VnD::op*(Mat&)");
    EXPECT_EQ(bad4.getDim(), 3);
}

TEST(Mat, Submatrices) {
    const double v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Mat m(3, 3, v);
    // The arguments are first row, first column, number of rows and number of columns; this cuts
    // out 5 6 / 8 9.
    const Mat lr = m.getSubmatrix(1, 1, 2, 2);
    EXPECT_EQ(lr(0, 0), 5.0);
    EXPECT_EQ(lr(1, 1), 9.0);
    const Mat lastCol = Mat(2, 3, v).getSubmatrix(0, 2, 2, 1);
    EXPECT_EQ(lastCol(0, 0), 3.0);
    EXPECT_EQ(lastCol(1, 0), 6.0);

    struct Case {
        int r0, c0, nr, nc;
        const char* message;
    };
    // A block may end at the matrix edge but not pass it: start 2 plus size 2 gives 4, more than
    // 3. The second case overruns in the columns only.
    const Case cases[] = {
        {2, 2, 2, 2, "Index too large"},
        {0, 2, 1, 2, "Index too large"},
        {-1, 0, 1, 1, "Negative index! Not allowed."},
        {0, -1, 1, 1, "Negative index! Not allowed."},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so that a report from an earlier case cannot satisfy the
        // check.
        test::KexCapture cap;
        const Mat s = m.getSubmatrix(c.r0, c.c0, c.nr, c.nc);
        EXPECT_TRUE(cap.has(4, c.message)) << c.r0 << "," << c.c0;
        EXPECT_EQ(cap.last().where, "Mat::getSubmatrix");
        EXPECT_EQ(s.getRows(), c.nr);
        EXPECT_TRUE(allZero(s));
    }

    Mat target(3, 3);
    Mat ones(2, 2);
    ones.fill(1.0);
    // Covers rows 1 to 2 and columns 0 to 1; the two zeros checked below lie just outside that
    // block.
    target.putSubmatrix(1, 0, ones);
    EXPECT_EQ(target(2, 1), 1.0);
    EXPECT_EQ(target(0, 0), 0.0);
    EXPECT_EQ(target(1, 2), 0.0);

    test::KexCapture cap;
    Mat untouched(3, 3);
    // One element of the block would still fit at (2, 2), but the block is refused as a whole and
    // not clipped.
    untouched.putSubmatrix(2, 2, ones);
    untouched.putSubmatrix(-1, 0, ones);
    EXPECT_TRUE(cap.has(4, "Index too large"));
    EXPECT_TRUE(cap.has(4, "Negative index! Not allowed."));
    EXPECT_TRUE(allZero(untouched));
}

TEST(Mat, Determinant) {
    const double swap[4] = {0, 1, 1, 0};
    EXPECT_EQ(determinant(Mat(2, 2, swap)), -1.0);
    const double sparse[9] = {0, 0, 5, 1, 2, 0, 3, 4, 0};
    // Expanding along the first row leaves only the 5, so the value is 5 * (4 - 6) = -10.
    EXPECT_EQ(determinant(Mat(3, 3, sparse)), 5.0 * (1 * 4 - 2 * 3));
    const double full[16] = {2, 1, 0, 3, 1, 0, 2, 1, 4, 1, 1, 0, 0, 2, 1, 1};
    EXPECT_DOUBLE_EQ(determinant(Mat(4, 4, full)), -48.0);
    EXPECT_EQ(determinant(Mat(2, 3)), 0.0);
    const double seven = 7.0;
    EXPECT_EQ(determinant(Mat(1, 1, &seven)), 7.0);
}

TEST(Mat, Invert) {
    expectNear(invert(Mat(4, 1.0)), Mat(4, 1.0), 0.0);

    // Needs row exchanges: the first pivot is 0.
    const double v[16] = {0, 1, 0, 3, 1, 0, 2, 1, 4, 1, 1, 0, 0, 2, 1, 1};
    const Mat a(4, 4, v);
    // Both orders are checked, so the result has to be a left and a right inverse.
    expectNear(a * invert(a), Mat(4, 1.0));
    expectNear(invert(a) * a, Mat(4, 1.0));

    test::KexCapture cap;
    const double twoEqual[9] = {1, 2, 3, 1, 2, 3, 0, 1, 4};
    const Mat s = invert(Mat(3, 3, twoEqual));
    EXPECT_TRUE(cap.has(4, "Mat not invertable"));
    EXPECT_EQ(cap.last().where, "Mat invert( Mat&)");
    EXPECT_EQ(s.getRows(), 3);
    EXPECT_TRUE(allZero(s));

    cap.clear();
    // A matrix that is not square gets a square zero result with its row count, here 2x2.
    Mat wide(2, 3);
    wide.fill(1.0);
    const Mat r = invert(wide);
    EXPECT_TRUE(cap.has(4, "Mat not invertable"));
    EXPECT_EQ(r.getRows(), 2);
    EXPECT_EQ(r.getCols(), 2);
    EXPECT_TRUE(allZero(r));
}

// Tests the defining properties instead of fixed numbers, since signs and order of the singular
// values may differ: no negative value in w, u * w * v transposed gives a again, and the columns
// of u and v are orthonormal. The caller of svdcmp sizes w and v by the columns of a, while u may
// start empty.
void expectReconstructs(const Mat& a) {
    Mat u, w(a.getCols(), a.getCols()), v(a.getCols(), a.getCols());
    svdcmp(a, u, w, v);
    for (int i = 0; i < w.getRows(); ++i) EXPECT_GE(w(i, i), 0.0);
    expectNear(u * w * v.getTransposed(), a);
    expectNear(v.getTransposed() * v, Mat(a.getCols(), 1.0));
    expectNear(u.getTransposed() * u, Mat(a.getCols(), 1.0));
}

TEST(Mat, SingularValueDecomposition) {
    {
        Mat u, w(2, 2), v(2, 2);
        svdcmp(Mat(2, 1.0), u, w, v);
        expectNear(w, Mat(2, 1.0));
    }
    {
        // Singular values are magnitudes, so -2 counts as 2. The test takes maximum and minimum
        // because it assumes no order.
        const double d[4] = {3, 0, 0, -2};
        const Mat a(2, 2, d);
        Mat u, w(2, 2), v(2, 2);
        svdcmp(a, u, w, v);
        EXPECT_NEAR(std::max(w(0, 0), w(1, 1)), 3.0, 1e-12);
        EXPECT_NEAR(std::min(w(0, 0), w(1, 1)), 2.0, 1e-12);
        expectReconstructs(a);
    }
    const double tall[12] = {1, 2, 3, 4, 5, 6, 7, 8, 10, -1, 0.5, 2};
    expectReconstructs(Mat(4, 3, tall));
    // The second row is twice the first, so one singular value is 0. The matching column of u must
    // still be a unit vector at right angles to the others.
    const double rankDeficient[9] = {1, 2, 3, 2, 4, 6, 1, 0, 1};
    expectReconstructs(Mat(3, 3, rankDeficient));
}

TEST(Mat, SingularValueDecompositionNeedsEnoughRows) {
    const double wide[6] = {1, 2, 3, 4, 5, 6};
    const double five = 5.0;
    // The preset 5 in a 1x1 matrix shows whether the refused call touched its output.
    Mat u(1, 1, &five), w(3, 3), v(3, 3);
    test::KexCapture cap;
    svdcmp(Mat(2, 3, wide), u, w, v);
    EXPECT_TRUE(cap.has(4, "SVDCMP: You must augment A with extra zero rows"));
    EXPECT_EQ(u.getRows(), 1);  // nothing computed
    EXPECT_EQ(u(0, 0), 5.0);
}

TEST(VnD, ConstructionAccessAndArithmetic) {
    const double vals[3] = {1, 2, 3};
    VnD a(3, vals, 3);
    // Only the first two values are copied; the remaining entry is 0.
    const VnD partial(3, vals, 2);
    EXPECT_EQ(partial[2], 0.0);
    const VnD all(3, vals, 0);  // count out of range: n values
    EXPECT_EQ(all, a);
    EXPECT_EQ(VnD(2), VnD(2, 0.0));
    EXPECT_TRUE(VnD(0) == VnD(0));
    EXPECT_TRUE(VnD(2, 1.0) != VnD(3, 1.0));

    // An index outside reads as 0, even after something was written there, and the three real
    // entries keep their values.
    EXPECT_EQ(a[-1], 0.0);
    a[3] = 42.0;  // lands on the dummy
    a[-1] = 43.0;
    EXPECT_EQ(a[3], 0.0);
    EXPECT_EQ(a, VnD(3, vals, 3));

    EXPECT_EQ((a + a)[2], 6.0);
    EXPECT_EQ((a - a).norm(), 0.0);
    EXPECT_EQ((-a)[0], -1.0);
    EXPECT_EQ((2.0 * a)[1], 4.0);
    EXPECT_EQ((a / 2.0)[1], 1.0);
    EXPECT_EQ(a | a, 14.0);
    const VnD n = VnD(2, 3.0).normalize();
    EXPECT_NEAR(n.norm(), 1.0, 1e-15);

    VnD b;
    b = a;
    a[0] = 7;
    EXPECT_EQ(b[0], 1.0);
    b.resize(5);
    EXPECT_EQ(b, VnD(5, 0.0));
}

TEST(VnD, Errors) {
    test::KexCapture cap;
    const VnD a(2, 1.0), b(3, 1.0);
    // The result keeps the dimension of the left operand.
    const VnD s = a + b;
    EXPECT_EQ(s.getDim(), 2);
    EXPECT_EQ(cap.last().where, "VnD::op+");
    (void)(a - b);
    EXPECT_EQ(cap.last().where, "VnD::op-");
    EXPECT_EQ(a | b, 0.0);
    EXPECT_EQ(cap.last().where, "VnD::op|");
    EXPECT_EQ(cap.count(), 3u);
    for (const auto& r : cap.reports()) EXPECT_EQ(r.message, "Vectors have different dimensions");

    cap.clear();
    // Length about 7.1e-4, but the sum of squares 5e-7 is below the limit.
    const VnD n = VnD(2, 0.0005).normalize();
    EXPECT_TRUE(cap.has(4, "Can't normalize a null vector."));
    EXPECT_EQ(n.getDim(), 2);
    (void)VnD(0).normalize();
    // The vector without entries has a sum of squares of 0 and is reported like the short one.
    EXPECT_EQ(cap.count(), 2u);
}

TEST(VnD, FileText) {
    test::TempDir dir;
    struct Case {
        const char* text;
        double expected[4];
    };
    // Reading stops at the first word that is not a number, so the 3 after it is not picked up.
    // Missing values become 0 and surplus ones are ignored.
    const Case cases[] = {
        {"1.5 2.5 word 3\n", {1.5, 2.5, 0, 0}},
        {"7 8\n", {7, 8, 0, 0}},
        {"1 2 3 4 5\n", {1, 2, 3, 4}},
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("v.txt");
        test::writeFile(path, c.text);
        FILE* f = std::fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);
        // Prefilled with 9 to show that entries without a value in the file are really set to 0.
        VnD v(4, 9.0);
        v.read(f);
        std::fclose(f);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.expected[i]) << c.text << " " << i;
    }

    const double vals[3] = {1.25, -2.75, 3};
    const std::string out = dir.file("out.txt");
    FILE* f = std::fopen(out.c_str(), "w");
    ASSERT_NE(f, nullptr);
    VnD(3, vals, 3).write(f);
    // writeInt cuts off towards zero: -2.75 becomes -2, not -3.
    VnD(3, vals, 3).writeInt(f);
    std::fclose(f);
    EXPECT_EQ(test::readFile(out), "1.250000 -2.750000 3.000000 \n1 -2 3 \n");
}

}  // namespace

/*
 * Tries out arrays with freely chosen index bounds, then uses them for solving linear systems and
 * for Newton's method. Arrays are released with the bounds they are addressed by, since the
 * pointers are offset.
 */
#include "geometry/curves/NumericHelpers.h"

#include <gtest/gtest.h>

TEST(NumericHelpers, OffsetVectorsAndMatricesAreUsableOverTheirRange) {
    float* v = vector(1, 3);
    for (int i = 1; i <= 3; ++i) v[i] = float(i);
    EXPECT_EQ(v[1] + v[2] + v[3], 6.0f);
    release_vector(v, 1, 3);

    double** m = dmatrix(-1, 1, 5, 6);
    for (int r = -1; r <= 1; ++r)
        for (int c = 5; c <= 6; ++c) m[r][c] = r * 10 + c;
    EXPECT_EQ(m[1][6], 16.0);
    release_dmatrix(m, -1, 1, 5, 6);

    float store[6] = {1, 2, 3, 4, 5, 6};
    float** view = convert_matrix(store, 1, 2, 1, 3);
    // Row 2 starts after the three columns of row 1, at store[3], which holds 4.
    EXPECT_EQ(view[2][1], 4.0f);
    // Rows 1 to 2 and columns 2 to 3 are renumbered from 0, so sub[1][1] is view[2][3], or 6.
    float** sub = submatrix(view, 1, 2, 2, 3, 0, 0);
    EXPECT_EQ(sub[0][0], 2.0f);
    EXPECT_EQ(sub[1][1], 6.0f);
    release_submatrix(sub, 0, 1, 0, 1);
    release_convert_matrix(view, 1, 2, 1, 3);
}

TEST(NumericHelpers, LuDecomposeExchangesRowsAndDetectsZeroRow) {
    float** a = matrix(1, 2, 1, 2);
    int* indx = ivector(1, 2);
    float d = 0;
    a[1][1] = 0;
    a[1][2] = 1;
    a[2][1] = 1;
    a[2][2] = 0;
    ASSERT_EQ(lu_decompose(a, 2, indx, &d), 1);
    // The zero at the first pivot forces one row exchange, which flips the sign; indx[1] records
    // that row 2 was taken.
    EXPECT_EQ(d, -1.0f);
    EXPECT_EQ(indx[1], 2);
    EXPECT_EQ(indx[2], 2);
    float* b = vector(1, 2);
    b[1] = 3;
    b[2] = 4;
    lu_solve(a, 2, indx, b);
    EXPECT_FLOAT_EQ(b[1], 4.0f);
    EXPECT_FLOAT_EQ(b[2], 3.0f);

    // The matrix is filled again because the decomposition overwrote it. An all-zero row makes it
    // return 0.
    a[1][1] = 0;
    a[1][2] = 0;
    a[2][1] = 1;
    a[2][2] = 2;
    EXPECT_EQ(lu_decompose(a, 2, indx, &d), 0);
    release_vector(b, 1, 2);
    release_ivector(indx, 1, 2);
    release_matrix(a, 1, 2, 1, 2);
}

namespace {
// Solves x * x = 4. The residual is handed over negated, so the Newton step is r / J: from 1 it is
// 3 / 2, giving 2.5, then 2.05.
void square(void*, float* x, float** J, float* r) {
    J[1][1] = 2.0f * x[1];
    r[1] = -(x[1] * x[1] - 4.0f);
}
}  // namespace

TEST(NumericHelpers, NewtonConvergesOrStopsOnSingularJacobian) {
    float* x = vector(1, 1);
    x[1] = 1.0f;
    EXPECT_EQ(newton_solve(5, x, 1, 1e-4f, 1e-4f, nullptr, square), 0);
    EXPECT_NEAR(x[1], 2.0f, 1e-4);
    x[1] = 0.0f;
    // At x = 0 the derivative 2x is 0, so no step can be computed and the result is 1.
    EXPECT_EQ(newton_solve(5, x, 1, 1e-4f, 1e-4f, nullptr, square), 1);
    x[1] = 1000.0f;
    // Far from the root a step about halves x; two steps from 1000 end near 250, and the result 2
    // reports that the steps ran out.
    EXPECT_EQ(newton_solve(2, x, 1, 1e-4f, 1e-4f, nullptr, square), 2);
    release_vector(x, 1, 1);
}

TEST(NumericHelpersDeathTest, FailedAllocationEndsTheProcess) {
    EXPECT_EXIT(numeric_error("allocation failure in vector()"), ::testing::ExitedWithCode(1),
                "Numerical Recipes run-time error");
}

/*
 * Checks the numeric kernels behind the curves against equations or values known by other means.
 * The spline solver gets points, knots and the two end second derivatives, and its answer is put
 * back into the continuity condition instead of being compared with stored numbers. The two point
 * evaluators are checked at t = 0.5, where the result is easy to work out.
 */
#include "geometry/curves/CurveNumerics.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace curve_detail;

namespace {

// Second derivatives of the interpolating spline checked against the
// defining equations: continuity of the first derivative at inner knots.
double worstResidual(const std::vector<P3D>& p, const std::vector<double>& t, const std::vector<V3D>& m) {
    // Only inner knots have an interval on both sides, so r runs from 1 to size - 2; with fewer
    // than three points the result is 0.
    double worst = 0.0;
    for (size_t r = 1; r + 1 < p.size(); ++r) {
        const double h0 = t[r] - t[r - 1], h1 = t[r + 1] - t[r];
        // Slope at knot r from the left and from the right interval.
        const V3D left = (p[r] - p[r - 1]) * (1.0 / h0) + (m[r - 1] * (1.0 / 6.0) + m[r] * (1.0 / 3.0)) * h0;
        const V3D right = (p[r + 1] - p[r]) * (1.0 / h1) - (m[r] * (1.0 / 3.0) + m[r + 1] * (1.0 / 6.0)) * h1;
        worst = std::max(worst, (left - right).length());
    }
    return worst;
}

}  // namespace

TEST(SplineSecondDerivatives, SmallAndLargeSystemsSolveTheSameEquations) {
    for (int n : {3, 4, 5, 40}) {
        std::vector<P3D> p;
        std::vector<double> t;
        double u = 0.0;
        for (int i = 0; i < n; ++i) {
            // The knot steps cycle through 0.5, 0.75 and 1.0, so neighbouring intervals differ in
            // length and a solver that mixes up h0 and h1 fails.
            u += 0.5 + (i % 3) * 0.25;
            t.push_back(u);
            p.push_back(P3D(std::cos(u), std::sin(2 * u), u * 0.1));
        }
        const V3D a(1, 0, 0), b(0, -2, 0);
        const std::vector<V3D> m = splineSecondDerivatives(p, t, a, b);
        EXPECT_LT(worstResidual(p, t, m), 1e-9) << n;
        EXPECT_EQ(m.front(), a) << n;
        EXPECT_EQ(m.back(), b) << n;
    }
}

TEST(SplineSecondDerivatives, ThousandPointsBuildInMilliseconds) {
    const int n = 1000;
    std::vector<P3D> p;
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        t.push_back(i);
        p.push_back(P3D(i, std::sin(i * 0.1), 0));
    }
    const auto begin = std::chrono::steady_clock::now();
    const std::vector<V3D> m = splineSecondDerivatives(p, t, V3D(), V3D());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    // A solve of cubic cost would take on the order of 10^9 steps for this size, so the limit
    // guards the use of the banded structure.
    EXPECT_LT(ms, 200.0);
    EXPECT_LT(worstResidual(p, t, m), 1e-9);
}

TEST(SplineSecondDerivatives, SingularSystemIsReportedForEverySize) {
    // Knots out of order can make the system singular: through the general
    // inverse for four points, through the elimination for five.
    for (const std::vector<double>& t :
         {std::vector<double>{0, 1, -1, 0}, std::vector<double>{0, 1, -2, 3, 0}}) {
        // For knots 0, 1, -1, 0 the steps are 1, -2, 1, and both inner equations get the
        // coefficients -2, -2, so the determinant is 0. The five knots give steps 1, -3, 5, -3 and
        // a determinant of 36 - 36 = 0.
        test::KexCapture cap;
        std::vector<P3D> p;
        for (size_t i = 0; i < t.size(); ++i) p.push_back(P3D(double(i), double(i * i), 0));
        const std::vector<V3D> m = splineSecondDerivatives(p, t, V3D(1, 1, 1), V3D(1, 1, 1));
        EXPECT_TRUE(cap.has(4, "Mat not invertable")) << t.size();
        // On failure the end values are zero as well, although (1,1,1) was passed for both.
        for (const V3D& v : m) EXPECT_EQ(v, V3D(0, 0, 0)) << t.size();
    }
}

TEST(DeCasteljau, ReducesHomogeneousPointsAtT) {
    P4D work[3] = {P4D(0, 0, 0, 1), P4D(1, 2, 0, 1), P4D(2, 0, 0, 1)};
    // The first round gives (0.5,1) and (1.5,1), the second their middle (1,1).
    const P4D mid = deCasteljau(work, 3, 0.5);
    EXPECT_EQ(mid, P4D(1, 1, 0, 1));
}

TEST(DeBoor, ClampedKnotsGiveTheBezierCurve) {
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    P3D work[4] = {P3D(0, 0, 1), P3D(1, 3, 1), P3D(3, 3, 1), P3D(4, 0, 1)};
    // At 0.5 the cubic Bernstein weights are 1, 3, 3, 1 over 8, so the point is (2, 2.25). The
    // third coordinate stays 1 because the weights sum to 1.
    const P3D q = deBoor(work, 4, knots, 8, 0.5);
    EXPECT_EQ(q, P3D((0 + 3 * 1 + 3 * 3 + 4) / 8.0, (0 + 9 + 9 + 0) / 8.0, 1));
}

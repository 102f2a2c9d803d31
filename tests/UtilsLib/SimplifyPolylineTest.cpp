#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UtilsLib/SimplifyPolyline.h"
#include "geometry/core/KexRandom.h"

namespace {

std::vector<int> kept(const std::vector<P3D>& pts, int budget) {
    std::vector<bool> keep;
    EXPECT_TRUE(simplifyPolyline(pts, keep, budget));
    EXPECT_EQ(keep.size(), pts.size());
    std::vector<int> idx;
    for (size_t i = 0; i < keep.size(); ++i)
        if (keep[i]) idx.push_back(int(i));
    return idx;
}

std::vector<P3D> line(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<P3D> pts;
    for (auto [x, y] : xy) pts.emplace_back(x, y, 0.0);
    return pts;
}

}  // namespace

TEST(SimplifyPolyline, DistanceToSegment) {
    const P3D a(0, 0, 0), b(10, 0, 0);
    EXPECT_DOUBLE_EQ(pointSegmentDistance3D(P3D(5, 3, 4), a, b), 5.0);    // above the middle
    EXPECT_DOUBLE_EQ(pointSegmentDistance3D(P3D(-3, 4, 0), a, b), 5.0);   // before the start
    EXPECT_DOUBLE_EQ(pointSegmentDistance3D(P3D(13, 0, 4), a, b), 5.0);   // past the end
    EXPECT_DOUBLE_EQ(pointSegmentDistance3D(P3D(10, 0, 0), a, b), 0.0);   // on the end point
    EXPECT_DOUBLE_EQ(pointSegmentDistance3D(P3D(3, 4, 0), a, P3D(0, 0, 1e-7)), 5.0);  // short segment
}

TEST(SimplifyPolyline, BudgetModeKeepsTheWorstPointsFirst) {
    const auto zigzag = line({{0, 0}, {1, 1}, {2, -3}, {3, 0.5}, {4, 0}});
    struct Case {
        std::vector<P3D> pts;
        int budget;
        std::vector<int> expected;
    } cases[] = {
        {line({{0, 0}, {5, 5}}), 10, {0, 1}},
        {line({{0, 0}, {3, 4}, {6, 8}, {9, 12}}), 10, {0, 3}},  // collinear
        {zigzag, 2, {0, 4}},
        {zigzag, 0, {0, 4}},
        {zigzag, 3, {0, 2, 4}},
        {zigzag, 5, {0, 1, 2, 3, 4}},
        {line({{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 1}}), 10, {0, 3, 4}},  // duplicates lie on the line
        // Height counts: the highest point wins over a small bend in the plane.
        {{P3D(0, 0, 0), P3D(3, 0.5, 0), P3D(6, 0, 4), P3D(10, 0, 0)}, 3, {0, 2, 3}},
        // Closed line: first errors are distances from the start point.
        {line({{0, 0}, {1, 0}, {3, 0}, {1, 1}, {0, 0}}), 3, {0, 2, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(kept(c.pts, c.budget), c.expected) << "budget " << c.budget;
}

TEST(SimplifyPolyline, LargerBudgetsExtendSmallerOnes) {
    kex::srand(7);
    std::vector<P3D> pts;
    for (int i = 0; i < 200; ++i) pts.emplace_back(i, kex::rand() % 100, 0.0);
    std::vector<int> previous = kept(pts, 2);
    for (int budget = 3; budget < 60; ++budget) {
        std::vector<int> now = kept(pts, budget);
        ASSERT_EQ(int(now.size()), budget);
        for (int i : previous) ASSERT_TRUE(std::find(now.begin(), now.end(), i) != now.end()) << budget;
        previous = now;
    }
    // The worst points come first, so a tolerance keeps what the budget of
    // the same size keeps.
    testing::internal::CaptureStdout();
    for (double tol : {50.0, 20.0, 5.0, 0.5}) {
        P3D* out = nullptr;
        const int n = simplifyPolylineToArray(pts.data(), int(pts.size()), out, 0, tol);
        std::vector<int> byBudget = kept(pts, n);
        ASSERT_EQ(int(byBudget.size()), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], pts[size_t(byBudget[size_t(i)])]) << tol;
        delete[] out;
    }
    testing::internal::GetCapturedStdout();
}

TEST(SimplifyPolyline, ArrayFormInBothModes) {
    const auto pts = line({{0, 0}, {1, 2}, {2, 0}, {3, 1}, {4, 0}});
    const auto bump = line({{0, 0}, {1, 0.5}, {2, 1}, {4, 0}});
    testing::internal::CaptureStdout();
    P3D* out = nullptr;
    // Tolerance: the point at distance exactly 1 stays out; maxPoints is ignored.
    int n = simplifyPolylineToArray(bump.data(), int(bump.size()), out, 2, 1.0);
    EXPECT_EQ(n, 2);
    delete[] out;
    n = simplifyPolylineToArray(bump.data(), int(bump.size()), out, 2, 0.999);
    EXPECT_EQ(n, 3);
    if (n == 3) {
        EXPECT_EQ(out[1], P3D(2, 1, 0));
    }
    delete[] out;
    // Budget mode.
    n = simplifyPolylineToArray(pts.data(), int(pts.size()), out, 4, -1.0);
    EXPECT_EQ(n, 4);
    if (n == 4) {
        EXPECT_EQ(out[2], P3D(2, 0, 0));
    }
    delete[] out;
    // Fewer than two points come back as they are.
    n = simplifyPolylineToArray(pts.data(), 1, out, 10, -1.0);
    EXPECT_EQ(n, 1);
    if (n == 1) {
        EXPECT_EQ(out[0], pts[0]);
    }
    delete[] out;
    out = nullptr;
    EXPECT_EQ(simplifyPolylineToArray(nullptr, 0, out, 10, -1.0), 0);
    delete[] out;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("maxError: ", 0), 0u);

    std::vector<bool> keep{true, true, true};
    EXPECT_TRUE(simplifyPolyline({}, keep, 5));
    EXPECT_TRUE(keep.empty());
}

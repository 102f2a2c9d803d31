// Smoothing and thinning a height profile for the training software
// (hand-worked averages; the search's bounds and its progress lines).
#include "services/TrainingProfile.h"

#include "geometry/core/NumberText.h"
#include "geometry/meshes/Mesh2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>

namespace {

Polygon2D profileOf(int n, double step, double (*height)(double))
{
    Polygon2D p(n, 1);
    for (int i = 0; i < n; ++i) p.setVertex(i, P2D(i * step, height(i * step)));
    return p;
}

}  // namespace

TEST(ServicesTrainingProfile, MovingAverageWindows)
{
    Polygon2D p = profileOf(10, 10.0, [](double x) { return x * x / 100.0; });  // heights i^2
    smoothProfileHeights(p, 4);
    const auto mean = [](int a, int b) {
        double s = 0;
        for (int i = a; i <= b; ++i) s += i * i;
        return s / (b - a + 1);
    };
    EXPECT_DOUBLE_EQ(p.getVertex(0).y, mean(0, 3));
    EXPECT_DOUBLE_EQ(p.getVertex(5).y, mean(3, 6));
    EXPECT_DOUBLE_EQ(p.getVertex(7).y, mean(5, 8));
    EXPECT_DOUBLE_EQ(p.getVertex(8).y, mean(6, 9));
    EXPECT_DOUBLE_EQ(p.getVertex(9).y, mean(6, 9));
    EXPECT_DOUBLE_EQ(p.getVertex(9).x, 90.0);
    for (int window : {0, 10, 11}) {
        Polygon2D q = profileOf(10, 10.0, [](double x) { return x * x / 100.0; });
        smoothProfileHeights(q, window);
        EXPECT_DOUBLE_EQ(q.getVertex(3).y, 9.0) << window;
    }
}

TEST(ServicesTrainingProfile, ThinsBelowTheWantedCountAndReportsTheClimb)
{
    // 1,234.5 m in 10 m samples over two hills.
    Polygon2D p = profileOf(124, 10.0, [](double x) { return 500.0 + 40.0 * std::sin(x / 90.0) + 0.02 * x; });
    p.setVertex(123, P2D(1234.5, p.getVertex(123).y));
    float slope = -1.0f;
    testing::internal::CaptureStdout();
    std::unique_ptr<Mesh2D> course(profileSimplifyForTraining(&p, slope, 1, 40, 0.0f, 1234 / 300));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(course, nullptr);
    const int n = course->vertexCount();
    EXPECT_GE(n, 3);
    EXPECT_LE(n, 40);
    double steepest = 0.0;
    for (int i = 1; i < n; ++i) {
        const P2D a = course->getVertex(i - 1), b = course->getVertex(i);
        ASSERT_GT(b.x, a.x);
        steepest = std::max(steepest, (b.y - a.y) / (b.x - a.x) * 100.0);
    }
    EXPECT_NEAR(slope, steepest, 1e-3);
    EXPECT_GT(slope, 0.0f);
    EXPECT_NEAR(course->getVertex(0).x, 0.0, 1e-9);
    EXPECT_NEAR(course->getVertex(n - 1).x, 1234.5, 1e-6);
    // A line feed, progress lines numbered from 2 with '.' decimals, the climb.
    EXPECT_EQ(out.front(), '\n');
    EXPECT_TRUE(std::regex_search(out, std::regex("^Try:   2, eps: [0-9]+\\.[0-9]{5}, factor: 0\\.[0-9]{5}, "
                                                  "cur number: [0-9]+$",
                                                  std::regex::multiline)))
        << out;
    EXPECT_NE(out.find("\nMaximum Slope: "), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 10), " percent \n");
}

TEST(ServicesTrainingProfile, FlatAndExactProfiles)
{
    Polygon2D flat = profileOf(50, 10.0, [](double) { return 300.0; });
    float slope = -1.0f;
    testing::internal::CaptureStdout();
    std::unique_ptr<Mesh2D> course(profileSimplifyForTraining(&flat, slope, 1, 250, 0.0f, 1));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->vertexCount(), 2);
    EXPECT_EQ(slope, 0.0f);
    // The search ends by its tolerance floor or after 250 rounds (251 at most).
    EXPECT_EQ(out.find("Try: 252"), std::string::npos);

    // Two points: the first approximation already has the wanted count.
    Polygon2D two = profileOf(2, 100.0, [](double x) { return x; });
    testing::internal::CaptureStdout();
    course.reset(profileSimplifyForTraining(&two, slope, 1, 2, 0.0f, 0));
    const std::string quiet = testing::internal::GetCapturedStdout();
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->vertexCount(), 2);
    EXPECT_EQ(quiet.find("Try:"), std::string::npos);
    EXPECT_FLOAT_EQ(slope, 100.0f);

    Polygon2D one = profileOf(1, 10.0, [](double) { return 1.0; });
    EXPECT_EQ(profileSimplifyForTraining(&one, slope, 1, 250, 0.0f, 0), nullptr);
    EXPECT_EQ(profileSimplifyForTraining(&two, slope, 2, 250, 0.0f, 0), nullptr);
}

TEST(ServicesTrainingProfile, TheCallSmoothsTheProfileItIsHanded)
{
    // Heights i^2 in 10 samples, window 4: samples 0, 5, 7, 8 and 9 are the
    // means of 0..3, 3..6, 5..8 and 6..9.
    Polygon2D p = profileOf(10, 10.0, [](double x) { return x * x / 100.0; });
    float slope = 0.0f;
    testing::internal::CaptureStdout();
    std::unique_ptr<Mesh2D> course(profileSimplifyForTraining(&p, slope, 1, 250, 0.0f, 4));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(course, nullptr);
    EXPECT_DOUBLE_EQ(p.getVertex(0).y, (0 + 1 + 4 + 9) / 4.0);
    EXPECT_DOUBLE_EQ(p.getVertex(5).y, (9 + 16 + 25 + 36) / 4.0);
    EXPECT_DOUBLE_EQ(p.getVertex(7).y, (25 + 36 + 49 + 64) / 4.0);
    EXPECT_DOUBLE_EQ(p.getVertex(8).y, (36 + 49 + 64 + 81) / 4.0);
    EXPECT_DOUBLE_EQ(p.getVertex(9).y, (36 + 49 + 64 + 81) / 4.0);
}

TEST(ServicesTrainingProfile, StandardOutputOfTheSearch)
{
    // A flat profile: two points, a slope of 0, and rounds numbered from 2
    // without a gap until the tolerance floor or round 251.
    Polygon2D flat = profileOf(30, 10.0, [](double) { return 250.0; });
    float slope = -1.0f;
    testing::internal::CaptureStdout();
    std::unique_ptr<Mesh2D> course(profileSimplifyForTraining(&flat, slope, 1, 250, 0.0f, 3));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->vertexCount(), 2);
    const std::regex line("Try: +([0-9]+), eps: ([0-9]+\\.[0-9]{5}), factor: ([0-9]\\.[0-9]{5}), cur number: 2\n");
    ASSERT_EQ(out.front(), '\n');
    size_t at = 1;
    int expected = 2;
    double eps = 0.0;
    for (std::smatch m; std::regex_search(out.cbegin() + static_cast<long>(at), out.cend(), m, line,
                                          std::regex_constants::match_continuous);
         at += static_cast<size_t>(m.length(0)), ++expected) {
        EXPECT_EQ(std::stoi(m[1].str()), expected);
        // Every candidate has fewer points than wanted, so each round takes
        // it and the factor shrinks by 0.9: 0.81 in round 2, 0.9^n in round n.
        EXPECT_NEAR(kex::num::atofC(m[3].str().c_str()), std::pow(0.9, expected), 6e-6) << expected;
        const double next = kex::num::atofC(m[2].str().c_str());
        if (expected > 2) EXPECT_LE(next, eps);
        eps = next;
    }
    EXPECT_GT(expected, 2);
    EXPECT_TRUE(expected - 1 == 251 || eps <= 0.00001) << expected << " " << eps;
    EXPECT_EQ(out.substr(at), "\nMaximum Slope: 0.0 percent \n");
    EXPECT_EQ(slope, 0.0f);

    // A corner that the first approximation keeps with the wanted three
    // points: no round at all; a descent alone reports no climb.
    Polygon2D corner(3, 1);
    corner.setVertex(0, P2D(0, 0));
    corner.setVertex(1, P2D(100, 50));
    corner.setVertex(2, P2D(200, 0));
    testing::internal::CaptureStdout();
    course.reset(profileSimplifyForTraining(&corner, slope, 1, 3, 0.0f, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nMaximum Slope: 50.0 percent \n");
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->vertexCount(), 3);
    Polygon2D down = profileOf(3, 100.0, [](double x) { return 100.0 - x / 10.0; });
    testing::internal::CaptureStdout();
    course.reset(profileSimplifyForTraining(&down, slope, 1, 2, 0.0f, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nMaximum Slope: 0.0 percent \n");
    EXPECT_EQ(slope, 0.0f);
}

// Smoothing and thinning a height profile for the training software
// (hand-worked averages; the search's bounds and its progress lines).
#include "services/TrainingProfile.h"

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

// The slope profile of a point list: walking speeds and times, extreme
// slopes with their rounding, ascent with the smoothing setting, and the
// queries on empty and one-point lists.
#include "LCGeoObj/Profile/SlopeProfile.h"

#include "app/ConfigManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

SlopeProfile* profileOf(SlopeProfile& s, std::initializer_list<P2D> points) {
    PointList2D list(static_cast<int>(points.size()));
    for (const P2D& p : points) list.append(p);
    s.setPoints(list);
    return &s;
}

}  // namespace

TEST(SlopeProfile, BlendedSpeedsAndTimes) {
    struct Case {
        double slope, speed;
    };
    // Uphill 4, flat 10, downhill 12 km/h.
    for (const Case& c : {Case{5, 7}, Case{12, 4}, Case{-5, 11}, Case{0, 10}, Case{10, 4}, Case{-10, 12},
                          Case{-30, 12}, Case{2.5, 8.5}})
        EXPECT_DOUBLE_EQ(blendSpeed(4, 10, 12, c.slope), c.speed) << c.slope;

    SlopeProfile s;
    profileOf(s, {{0, 100}, {1000, 100}, {1100, 105}, {1200, 93}});
    // 1000 m at 10 km/h, 100 m at 7 km/h (+5 %), 100 m at 4 km/h (-12 %
    // gives the downhill speed, here 4 as well).
    const double total = s.computeTimes(4, 4, 10);
    ASSERT_NE(s.times(), nullptr);
    EXPECT_DOUBLE_EQ(s.times()[0], 0.0);
    EXPECT_DOUBLE_EQ(s.times()[1], 6.0);
    EXPECT_NEAR(s.times()[2], 6.0 + 100.0 / 7000.0 * 60.0, 1e-12);
    EXPECT_NEAR(total, 6.0 + 100.0 / 7000.0 * 60.0 + 1.5, 1e-12);
    EXPECT_DOUBLE_EQ(s.speeds()[2], 7.0);
    EXPECT_DOUBLE_EQ(s.speeds()[3], 4.0);
    EXPECT_DOUBLE_EQ(s.computeTimes(4, 12, 10), 6.0 + 100.0 / 7000.0 * 60.0 + 0.5);
}

TEST(SlopeProfile, ExtremeSlopesIgnoreStepsThatRoundToZero) {
    SlopeProfile up;
    // Steps of 0.4 %, 0.6 %, a zero-length step and 2 %.
    profileOf(up, {{0, 0}, {100, 0.4}, {200, 1.0}, {200, 5.0}, {300, 7.0}});
    EXPECT_NEAR(up.steepestClimb(), 2.0, 1e-9);
    EXPECT_NEAR(up.gentlestClimb(), 0.6, 1e-9);
    EXPECT_EQ(up.steepestDescent(), 0.0);
    SlopeProfile flat;
    profileOf(flat, {{0, 0}, {100, 0.4}});
    EXPECT_EQ(flat.gentlestClimb(), 0.0);
    EXPECT_EQ(flat.steepestClimb(), 0.0);

    SlopeProfile down;
    profileOf(down, {{0, 3}, {100, 2.6}, {200, 2.0}, {300, 0.0}});
    EXPECT_NEAR(down.steepestDescent(), -2.0, 1e-9);
    EXPECT_NEAR(down.gentlestDescent(), -0.6, 1e-9);
    // Between a and b: the whole range agrees with the whole list; inside one
    // step that step decides.
    EXPECT_NEAR(down.steepestDescentBetween(0, 300), -2.0, 1e-9);
    EXPECT_NEAR(down.gentlestDescentBetween(0, 300), -0.6, 1e-9);
    EXPECT_NEAR(down.steepestDescentBetween(210, 290), -2.0, 1e-9);
    EXPECT_NEAR(down.gentlestDescentBetween(20, 80), 0.0, 1e-9);
    EXPECT_NEAR(down.gradientBetween(100, 300), -1.3, 1e-9);
    EXPECT_NEAR(down.overallGradient(), -1.0, 1e-9);
    EXPECT_NEAR(up.steepestClimbBetween(50, 150), 0.6, 1e-9);
}

TEST(SlopeProfile, AscentFollowsTheSmoothingSetting) {
    ConfigManager* config = ConfigManager::instance();
    const int old = config->getSmoothing();
    SlopeProfile s;
    profileOf(s, {{0, 0}, {10, 0}, {20, 0}, {30, 7}, {40, 0}, {50, 0}, {60, 0}});
    // Every seven-point mean (ends clamped) is 1 here.
    struct Case {
        int percent;
        double ascent;
    };
    for (const Case& c : {Case{0, 7.0}, Case{100, 0.0}, Case{50, 3.5}}) {
        config->setSmoothing(c.percent);
        EXPECT_NEAR(s.ascent(), c.ascent, 1e-9) << c.percent;
        EXPECT_NEAR(s.descent(), c.ascent, 1e-9) << c.percent;
    }
    config->setSmoothing(old);
    // The raw heights between two distances, also inside a single step.
    EXPECT_NEAR(s.ascentBetween(25, 45), 3.5, 1e-9);
    EXPECT_NEAR(s.descentBetween(25, 45), 7.0, 1e-9);
    EXPECT_NEAR(s.ascentBetween(21, 29), 5.6, 1e-9);
    EXPECT_NEAR(s.descentBetween(21, 29), 0.0, 1e-9);
    EXPECT_NEAR(s.maxHeightBetween(21, 29), 6.3, 1e-9);
    EXPECT_NEAR(s.minHeightBetween(35, 60), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(s.maxHeight(), 7.0);
}

TEST(SlopeProfile, GeometryOfTheList) {
    SlopeProfile s;
    PointList3D source(4);
    for (const P3D& p : {P3D(0, 0, 100), P3D(3, 4, 110), P3D(3, 4, 120), P3D(9, 12, 90)}) source.append(p);
    s.setSourcePoints(source);
    s.buildFromSource();
    ASSERT_EQ(s.pointCount(), 4);
    EXPECT_EQ(s.point(3).x, 15.0);
    EXPECT_EQ(s.point(2).y, 120.0);
    EXPECT_DOUBLE_EQ(s.length(), 15.0);
    // Outside the list the first and last steps go on.
    EXPECT_DOUBLE_EQ(s.heightAt(-5.0), 90.0);
    EXPECT_DOUBLE_EQ(s.heightAt(20.0), 75.0);
    EXPECT_DOUBLE_EQ(s.heightAt(2.5), 105.0);
    // Only the steps that end before the position count.
    EXPECT_DOUBLE_EQ(s.slopeLengthTo(5.0), 0.0);
    EXPECT_DOUBLE_EQ(s.slopeLengthTo(6.0), std::hypot(5.0, 10.0) + 10.0);
    EXPECT_DOUBLE_EQ(s.slopeLengthTo(100.0), std::hypot(5.0, 10.0) + 10.0 + std::hypot(10.0, 30.0));
    // Source points along x: exact, between and beyond.
    EXPECT_EQ(s.sourcePointAt(3.0), P3D(3, 4, 110));
    EXPECT_EQ(s.sourcePointAt(6.0), P3D(6, 8, 105));
    EXPECT_EQ(s.sourcePointAt(20.0), P3D(0, 0, 0));
    EXPECT_THROW(s.point(4), std::out_of_range);
}

TEST(SlopeProfile, EmptyAndOnePointLists) {
    SlopeProfile empty;
    EXPECT_EQ(empty.lowerIndex(5.0), -1);
    EXPECT_EQ(empty.overallGradient(), 0.0);
    EXPECT_EQ(empty.heightAt(3.0), 0.0);
    EXPECT_EQ(empty.steepestClimbBetween(0, 10), 0.0);
    EXPECT_EQ(empty.ascentBetween(0, 10), 0.0);
    EXPECT_EQ(empty.maxHeightBetween(0, 10), 0.0);
    EXPECT_EQ(empty.ascent(), 0.0);
    EXPECT_EQ(empty.computeTimes(4, 12, 10), 0.0);
    EXPECT_EQ(empty.sourcePointAt(1.0), P3D(0, 0, 0));
    EXPECT_EQ(empty.length(), 0.0);

    SlopeProfile one;
    profileOf(one, {{5, 42}});
    EXPECT_EQ(one.lowerIndex(100.0), 0);
    EXPECT_EQ(one.upperIndex(-100.0), 0);
    EXPECT_EQ(one.overallGradient(), 0.0);
    EXPECT_EQ(one.heightAt(100.0), 42.0);
    EXPECT_EQ(one.gradientBetween(0, 10), 0.0);
    EXPECT_EQ(one.gentlestDescentBetween(0, 10), 0.0);
    EXPECT_EQ(one.steepestClimbBetween(0, 10), 0.0);
    EXPECT_EQ(one.descentBetween(0, 10), 0.0);
    EXPECT_EQ(one.minHeightBetween(0, 10), 42.0);
    EXPECT_EQ(one.ascent(), 0.0);
    EXPECT_EQ(one.slopeLengthTo(10), 0.0);
    EXPECT_EQ(one.computeTimes(4, 12, 10), 0.0);
}

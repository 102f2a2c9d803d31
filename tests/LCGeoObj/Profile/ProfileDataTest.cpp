// The profile data of a line: resampling, bridges, derived series, smoothing,
// totals and look-ups, against values worked by hand for small lines.
#include "LCGeoObj/Profile/ProfileData.h"
#include "LCGeoObj/Profile/SpeedProfile.h"

#include "tests/LCGeoObj/GeoTestSupport.h"

#include "terrain/demo/DemoTerrain.h"
#include "terrain/height/HeightModel.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace geotest;

namespace {

// Test lines lie 100 km south of the demo area, away from any height model
// another test may have left behind.
constexpr double kLineY = -100000.0;

// One node of a test line along x (y fixed), with the values it carries.
struct Node {
    double x;
    std::optional<double> height = {}, slope = {}, speed = {}, pulse = {};
    int bridge = 0;
    QDateTime time = {};
};

class ProfileDataTest : public GeoTest {
protected:
    Path* line(const std::vector<Node>& nodes) {
        auto* p = new Path(Path::kLine);
        for (const Node& n : nodes) {
            PathPoint q = pointAt(n.x, y_);
            if (n.height) q.setHeight(*n.height);
            if (n.slope) q.setInclination(*n.slope);
            if (n.speed) q.setSpeed(*n.speed);
            if (n.pulse) q.setPulse(*n.pulse);
            q.setBridgeMode(n.bridge);
            q.setDateTime(n.time);
            p->addPoint(q, true);
        }
        gom()->addObject(p);
        return p;
    }
    // A profile of the line, updated.
    std::unique_ptr<ProfileData> profile(Path* p, double window = 0.0) {
        auto data = std::make_unique<ProfileData>(p);
        data->setSmoothingWindow(window);
        data->update();
        return data;
    }
    static std::vector<double> heights(const ProfileData& d) {
        std::vector<double> out;
        for (int i = 0; i < d.getPointCount(); ++i) out.push_back(d.getPoint(i)->height());
        return out;
    }
    double y_ = kLineY;
    static QDateTime at(int day, int h, int m, int s) {
        return QDateTime(QDate(2026, 3, day), QTime(h, m, s), Qt::UTC);
    }
};

// The speed (m/s) of the default profile at 10, 8, 4, 12, 16 km/h.
double kmh(float v) { return static_cast<double>(v / 3.6f); }

}  // namespace

TEST_F(ProfileDataTest, ResamplesBelowTwentyMetresKeepingTheNodes) {
    struct Case {
        double gap;
        int steps;
    };
    for (const Case& c : {Case{50.0, 3}, Case{40.0, 3}, Case{39.9, 2}, Case{0.0, 1}, Case{19.99, 1}}) {
        auto data = profile(line({{0.0, 10.0}, {c.gap, 10.0}}));
        ASSERT_EQ(data->getPointCount(), 1 + c.steps) << c.gap;
        for (int i = 0; i <= c.steps; ++i) {
            const PathPoint* p = data->getPoint(i);
            EXPECT_NEAR(p->cached2DPosition().x, c.gap * i / c.steps, 1e-6) << c.gap << " " << i;
            const bool node = i == 0 || i == c.steps;
            EXPECT_EQ((p->flags() & ProfileData::kNodeFlag) != 0, node) << c.gap << " " << i;
        }
        EXPECT_NEAR(data->getLength(), c.gap, 1e-6);
    }
    EXPECT_EQ(profile(line({{0.0, 10.0}, {1.0, 10.0}}))->getPoint(2), nullptr);

    // One node: one point with the node flag and no axis.
    auto one = profile(line({{0.0, 10.0}}));
    ASSERT_EQ(one->getPointCount(), 1);
    EXPECT_TRUE(one->getPoint(0)->flags() & ProfileData::kNodeFlag);
    EXPECT_EQ(one->getAxisValues(false, false), nullptr);
    EXPECT_EQ(one->getPoint(-1), nullptr);

    // The node arrays hold one entry per node, every point array one per point.
    auto three = profile(line({{0.0, 1.0}, {50.0, 2.0}, {90.0, 3.0}}));
    ASSERT_EQ(three->getPointCount(), 7);
    std::unique_ptr<double[]> km(three->getAxisValues(false, true));
    std::unique_ptr<double[]> h(three->getSeriesValues(ProfileHeight, false, true));
    ASSERT_TRUE(km && h);
    EXPECT_DOUBLE_EQ(km[0], 0.0);
    EXPECT_NEAR(km[1], 0.05, 1e-9);
    EXPECT_NEAR(km[2], 0.09, 1e-9);
    EXPECT_DOUBLE_EQ(h[1], 2.0);
    EXPECT_DOUBLE_EQ(h[2], 3.0);
    std::unique_ptr<double[]> all(three->getAxisValues(false, false));
    EXPECT_NEAR(all[6], 0.09, 1e-9);
}

TEST_F(ProfileDataTest, BridgeHeightsRunFromStartToEnd) {
    // A run 3, 1, 4 over 200 m from 100 m to 140 m; the interior node's own
    // height does not count.
    auto run = profile(line({{0.0, 90.0},
                             {100.0, 100.0, {}, {}, {}, 3},
                             {200.0, 500.0, {}, {}, {}, 1},
                             {300.0, 140.0, {}, {}, {}, 4},
                             {400.0, 150.0}}));
    ASSERT_EQ(run->getPointCount(), 1 + 4 * 6);
    const std::vector<double> h = heights(*run);
    // Points every 100/6 m: the run starts at index 6 and ends at 18.
    EXPECT_DOUBLE_EQ(h[6], 100.0);
    EXPECT_NEAR(h[9], 110.0, 1e-9);
    EXPECT_NEAR(h[12], 120.0, 1e-9);
    EXPECT_NEAR(h[15], 130.0, 1e-9);
    EXPECT_NEAR(h[18], 140.0, 1e-9);
    // Outside the run the node heights are interpolated as usual.
    EXPECT_NEAR(h[3], 95.0, 1e-9);
    EXPECT_NEAR(h[21], 145.0, 1e-9);

    // A run without an end is left alone.
    auto open = profile(
        line({{0.0, 100.0, {}, {}, {}, 3}, {100.0, 500.0, {}, {}, {}, 1}, {200.0, 140.0, {}, {}, {}, 1}}));
    EXPECT_NEAR(heights(*open)[3], 300.0, 1e-9);
    EXPECT_NEAR(heights(*open)[9], 320.0, 1e-9);
}

TEST_F(ProfileDataTest, SlopesFromHeightsAndHeightsFromSlopes) {
    // Nodes 10 m apart, heights 0, 1, 3: the guard term 0.01 is in every
    // divisor; the ends take their one-sided slope.
    auto up = profile(line({{0.0, 0.0}, {10.0, 1.0}, {20.0, 3.0}}));
    ASSERT_TRUE(up->hasSlopes());
    ASSERT_EQ(up->getPointCount(), 3);
    EXPECT_NEAR(up->getPoint(0)->inclination(), 1.0 / 10.01, 1e-12);
    EXPECT_NEAR(up->getPoint(1)->inclination(), 1.5 / 10.01, 1e-12);
    EXPECT_NEAR(up->getPoint(2)->inclination(), 2.0 / 10.01, 1e-12);

    // Slopes only: the sum of mean slopes times distance, from 0.
    auto rising = profile(line({{0.0, {}, 0.1}, {10.0, {}, 0.1}, {20.0, {}, 0.3}}));
    ASSERT_TRUE(rising->hasHeights());
    EXPECT_EQ(heights(*rising), (std::vector<double>{0.0, 1.0, 3.0}));
    // First descending: shifted up so that the lowest point is at 0.
    auto falling = profile(line({{0.0, {}, -0.1}, {10.0, {}, -0.1}, {20.0, {}, 0.1}}));
    const std::vector<double> f = heights(*falling);
    EXPECT_NEAR(f[0], 1.0, 1e-12);
    EXPECT_NEAR(f[1], 0.0, 1e-12);
    EXPECT_NEAR(f[2], 0.0, 1e-12);
}

TEST_F(ProfileDataTest, SpeedsFromTheDefaultSpeedProfile) {
    struct Case {
        double slope;
        double speed;
    };
    // Worked by hand from 10, 8, 4, 12, 16 km/h (single precision).
    const double c = kmh(4.0f);
    for (const Case& k : {Case{0.0, kmh(10.0f)}, Case{0.10, c}, Case{0.075, 6.0 / 3.6},
                          Case{0.12, c * c / (2 * c - (-0.4 * kmh(8.0f) + 1.4 * c))}, Case{-0.20, 6.0 / 0.9},
                          Case{-0.05, kmh(12.0f)}}) {
        auto data = profile(line({{0.0, {}, k.slope}, {10.0, {}, k.slope}}));
        ASSERT_TRUE(data->hasSpeeds()) << k.slope;
        EXPECT_NEAR(data->getPoint(1)->speed(), k.speed, 1e-6) << k.slope;
    }
    EXPECT_NEAR(c * c / (2 * c - (-0.4 * kmh(8.0f) + 1.4 * c)), 0.794, 5e-4);
    // +10 % is the +10 % speed itself.
    EXPECT_EQ(profile(line({{0.0, {}, 0.1}, {10.0, {}, 0.1}}))->getPoint(0)->speed(), kmh(4.0f));
}

TEST_F(ProfileDataTest, TimesFromSpeeds) {
    // Flat speed 0: 5 m/s until a point with a speed (a point between nodes
    // has a value only when both nodes have it): 2 s, 2 s, then 5 s at 2 m/s.
    Path* p = line({{0.0}, {10.0}, {20.0, {}, {}, 2.0}, {30.0, {}, {}, 2.0}});
    ProfileData data(p);
    data.setSpeedProfile(0.0, 1.0, 1.0, 1.0, 1.0);
    data.update();
    ASSERT_TRUE(data.hasTimes());
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    EXPECT_EQ(data.getPoint(0)->getDateTime(), start);
    EXPECT_EQ(start.secsTo(data.getPoint(1)->getDateTime()), 2);
    EXPECT_EQ(start.secsTo(data.getPoint(2)->getDateTime()), 4);
    EXPECT_EQ(start.secsTo(data.getPoint(3)->getDateTime()), 9);
    EXPECT_DOUBLE_EQ(data.getTotalTime(), 9.0);
    // The default flat speed: 10 m take 3.6 s, rounded to whole seconds.
    auto flat = profile(line({{0.0}, {10.0}, {20.0}, {21.0, {}, {}, 2.0}}));
    EXPECT_EQ(start.secsTo(flat->getPoint(1)->getDateTime()), 4);
    EXPECT_EQ(start.secsTo(flat->getPoint(2)->getDateTime()), 7);

    // A point speed of 0 walks at 0.01 m/s: 10 m take 1000 s.
    auto stop = profile(line({{0.0, {}, {}, 0.0}, {10.0, {}, {}, 0.0}}));
    EXPECT_EQ(start.secsTo(stop->getPoint(1)->getDateTime()), 1000);
}

TEST_F(ProfileDataTest, SmoothingSpreadsASpikeByTheGaussianWeights) {
    // Nodes 5 m apart, a spike of 100 m at 40 m.
    std::vector<Node> nodes;
    for (int i = 0; i <= 16; ++i) nodes.push_back({5.0 * i, i == 8 ? 100.0 : 0.0});
    Path* p = line(nodes);
    EXPECT_EQ(heights(*profile(p, 9.99))[8], 100.0);

    // Table entry i = exp(-(i/25)^2/2), read between entries k and k + 1 at
    // 100 r = k + f; r = 1 weighs nothing.
    const auto entry = [](int i) { return std::exp(-(i / 25.0) * (i / 25.0) / 2.0); };
    // Window 10 m: the neighbours at r = 1/2 (entry 50), r = 1 beyond.
    const double half = entry(50);
    const std::vector<double> h10 = heights(*profile(p, 10.0));
    EXPECT_NEAR(h10[8], 100.0 / (1.0 + 2.0 * half), 1e-9);
    EXPECT_NEAR(h10[7], 100.0 * half / (1.0 + 2.0 * half), 1e-9);
    EXPECT_NEAR(h10[6], 0.0, 1e-12);

    // Window 30 m: r = 1/6 ... 5/6.
    const double g[5] = {(1.0 / 3) * entry(16) + (2.0 / 3) * entry(17),
                         (2.0 / 3) * entry(33) + (1.0 / 3) * entry(34), entry(50),
                         (1.0 / 3) * entry(66) + (2.0 / 3) * entry(67),
                         (2.0 / 3) * entry(83) + (1.0 / 3) * entry(84)};
    double sum = 1.0;
    for (double w : g) sum += 2.0 * w;
    const std::vector<double> h30 = heights(*profile(p, 30.0));
    EXPECT_NEAR(h30[8], 100.0 / sum, 1e-9);
    for (int k = 1; k <= 5; ++k) {
        // Each neighbour has the spike at its distance and zeros within reach.
        double own = 1.0;
        for (int j = 1; j <= 5; ++j) own += (8 - k - j >= 0 ? g[j - 1] : 0.0) + g[j - 1];
        EXPECT_NEAR(h30[8 - k], 100.0 * g[k - 1] / own, 1e-9) << k;
    }
    EXPECT_NEAR(h30[2], 0.0, 1e-12);
}

TEST_F(ProfileDataTest, Totals) {
    const QDateTime t0 = at(2, 10, 0, 0);
    auto data = profile(line({{0.0, 0.0, {}, {}, 100.0, 0, t0},
                              {10.0, 10.0, {}, {}, {}, 0, t0.addSecs(10)},
                              {25.0, 40.0, {}, {}, 140.0, 0, t0.addSecs(25)},
                              {35.0, 39.995, {}, {}, 120.0, 0, t0.addSecs(35)},
                              {45.0, 39.99, {}, {}, {}, 0, t0.addSecs(45)},
                              {55.0, 30.0, {}, {}, {}, 0, t0.addSecs(55)}}));
    ASSERT_EQ(data->getPointCount(), 6);
    EXPECT_DOUBLE_EQ(data->getLength(), 55.0);
    const double l3 = std::sqrt(1e-6) + std::sqrt(100 + 100 + 1e-6) + std::sqrt(900 + 225 + 1e-6) +
                      std::sqrt(0.005 * 0.005 + 100 + 1e-6) * 2 + std::sqrt(9.99 * 9.99 + 100 + 1e-6);
    EXPECT_NEAR(data->getLength3D(), l3, 1e-9);
    // Steps of 0.005 m lie inside the dead band.
    EXPECT_NEAR(data->getAscent(), 40.0, 1e-9);
    EXPECT_NEAR(data->getDescent(), 9.99, 1e-9);
    EXPECT_DOUBLE_EQ(data->getMaxHeight(), 40.0);
    EXPECT_DOUBLE_EQ(data->getMinHeight(), 0.0);
    // Heights weighted by the distance that leads to them.
    EXPECT_NEAR(data->getAvgHeight(), (10 * 10 + 40 * 15 + 39.995 * 10 + 39.99 * 10 + 30 * 10) / 55.0, 1e-9);
    // Pulse at nodes 0, 2 and 3: points between nodes have it only when
    // both nodes have it, so points 0 and 3 carry it, and point 3 weighs the
    // 35 m before it (the first point weighs nothing).
    EXPECT_DOUBLE_EQ(data->getMinPulse(), 100.0);
    EXPECT_DOUBLE_EQ(data->getMaxPulse(), 120.0);
    EXPECT_DOUBLE_EQ(data->getAvgPulse(), 120.0);
    EXPECT_DOUBLE_EQ(data->getTotalTime(), 55.0);
    EXPECT_NEAR(data->getAvgSpeed(), l3 / 55.0, 1e-9);
    // Steepest: the point between 10 m and 40 m (slopes 1.0 and 2.0 around it).
    EXPECT_NEAR(data->getMaxClimb(), (10.0 / 10.01 + 30.0 / 15.01) / 2.0, 1e-9);
    EXPECT_NEAR(data->getMaxDescent(), 9.99 / 10.01, 1e-9);
    EXPECT_EQ(data->getAvailableSeries(), ProfileHeight | ProfileSlope | ProfileSpeed | ProfilePulse);
}

TEST_F(ProfileDataTest, LookUpsByDistanceAndTime) {
    const QDateTime t0 = at(2, 10, 0, 0);
    auto data = profile(line({{0.0, 0.0, {}, {}, {}, 0, t0},
                              {10.0, 10.0, {}, {}, {}, 0, t0.addSecs(10)},
                              {25.0, 40.0, {}, {}, {}, 0, t0.addSecs(40)}}));
    EXPECT_DOUBLE_EQ(data->getTimeAtDistance(0.025), 40.0 / 60.0);
    EXPECT_DOUBLE_EQ(data->getDistanceAtTime(40.0 / 60.0), 25.0);
    EXPECT_NEAR(data->getTimeAtDistance(0.015), (10.0 + 30.0 * 5.0 / 15.0) / 60.0, 1e-12);
    EXPECT_NEAR(data->getDistanceAtTime(25.0 / 60.0), 17.5, 1e-12);
    EXPECT_EQ(data->getTimeAtDistance(-1.0), 0.0);
    EXPECT_EQ(data->getDistanceAtTime(0.0), 0.0);
    EXPECT_NEAR(data->getHeightAt(17.5), 25.0, 1e-9);
    EXPECT_NEAR(data->getPositionAt(17.5).x, 17.5, 1e-9);
    EXPECT_NEAR(data->getPositionAt(17.5).y, kLineY, 1e-9);
    EXPECT_NEAR(data->getValueAt(25.0, true, ProfileHeight, false), 25.0, 1e-9);
    EXPECT_EQ(data->getValueAt(25.1, false, ProfileHeight, false), 0.0);
    EXPECT_EQ(data->getValueAt(41.0, true, ProfileHeight, false), 0.0);
    EXPECT_EQ(data->getValueAt(5.0, false, 64, false), 0.0);
    EXPECT_EQ(data->getSeriesValues(3, false, false), nullptr);
    EXPECT_DOUBLE_EQ(data->getHeightAt(99.0), 40.0);
    EXPECT_DOUBLE_EQ(data->getHeightAt(-1.0), 0.0);
    // The cached cursor point answers again, also after a fresh update.
    EXPECT_NEAR(data->getHeightAt(5.0), 5.0, 1e-9);
    EXPECT_NEAR(data->getHeightAt(5.0), 5.0, 1e-9);
    std::unique_ptr<double[]> minutes(data->getAxisValues(true, false));
    ASSERT_TRUE(minutes);
    EXPECT_DOUBLE_EQ(minutes[2], 40.0 / 60.0);
}

TEST_F(ProfileDataTest, PaceAtTenKilometresAnHour) {
    const double v = kmh(10.0f);
    auto data = profile(line({{0.0, {}, {}, v}, {10.0, {}, {}, v}}));
    EXPECT_NEAR(data->getValueAt(5.0, false, ProfileSpeed, true), 6.0, 1e-4);
    EXPECT_NEAR(data->getValueAt(5.0, false, ProfileSpeed, false), v, 1e-12);
    std::unique_ptr<double[]> pace(data->getSeriesValues(ProfileSpeed, true, false));
    EXPECT_NEAR(pace[0], 5.996, 5e-4);
    std::unique_ptr<double[]> speed(data->getSeriesValues(ProfileSpeed, false, false));
    EXPECT_NEAR(speed[1], 10.0, 1e-5);

    // A stop: a large but finite pace.
    auto stop = profile(line({{0.0, {}, {}, 0.0}, {10.0, {}, {}, 0.0}}));
    const double atStop = stop->getValueAt(5.0, false, ProfileSpeed, true);
    EXPECT_TRUE(std::isfinite(atStop));
    EXPECT_GT(atStop, 1e6);
}

TEST_F(ProfileDataTest, UpdateRecomputesOnlyOnChange) {
    Path* p = line({{0.0, 1.0}, {50.0, 2.0}});
    ProfileData data(p);
    // The profile's own points change on the first pass, so it runs twice.
    EXPECT_TRUE(data.update());
    EXPECT_TRUE(data.update());
    EXPECT_FALSE(data.update());
    const PathPoint* kept = data.getPoint(1);
    data.setSmoothingWindow(0.0);
    EXPECT_FALSE(data.update());
    EXPECT_EQ(data.getPoint(1), kept);
    data.setSmoothingWindow(20.0);
    EXPECT_TRUE(data.update());
    double s[5];
    ProfileData::defaultSpeedProfile(s);
    data.setSpeedProfile(s[0], s[1], s[2], s[3], s[4]);
    data.update();
    EXPECT_FALSE(data.update());
    data.setSpeedProfile(s[0], s[1], s[2], s[3], 5.0);
    EXPECT_TRUE(data.update());
    EXPECT_FALSE(data.update());
    // An edit of the line's points.
    p->movePoint(1, 60.0, kLineY);
    EXPECT_TRUE(data.update());
    EXPECT_NEAR(data.getLength(), 60.0, 1e-6);
    // A node added since the last update: the node arrays still hold one
    // entry per node, the new one empty until the profile is updated.
    p->addPoint(pointAt(70.0, kLineY), true);
    std::unique_ptr<double[]> km(data.getAxisValues(false, true));
    ASSERT_TRUE(km);
    EXPECT_NEAR(km[1], 0.06, 1e-9);
    EXPECT_EQ(km[2], 0.0);
}

TEST_F(ProfileDataTest, SpeedsFromTimeStampsAcrossMidnightAndDays) {
    // 10 m every 5 s; the middle point's neighbours lie on both sides of
    // midnight, the last pair two days apart.
    auto data = profile(line({{0.0, 1.0, {}, {}, {}, 0, at(2, 23, 59, 55)},
                              {10.0, 1.0, {}, {}, {}, 0, at(3, 0, 0, 0)},
                              {20.0, 1.0, {}, {}, {}, 0, at(3, 0, 0, 5)},
                              {30.0, 1.0, {}, {}, {}, 0, at(5, 0, 0, 5)}}));
    ASSERT_TRUE(data->hasSpeeds());
    EXPECT_DOUBLE_EQ(data->getPoint(0)->speed(), 2.0);
    EXPECT_DOUBLE_EQ(data->getPoint(1)->speed(), 2.0);
    EXPECT_NEAR(data->getPoint(2)->speed(), 20.0 / (2 * 86400.0 + 5.0), 1e-12);
    EXPECT_DOUBLE_EQ(data->getTotalTime(), 2 * 86400.0 + 10.0);
}

TEST_F(ProfileDataTest, SpeedsThatAreNoNumberLeaveTheTimesWhole) {
    // A speed profiles file is read as it stands, and its reader takes "nan"
    // and 1e308 as numbers; a slope then gives no speed that is a number.
    test::TempDir dir;
    const QString file = QString::fromStdString(dir.path()) + QStringLiteral("/SpeedProfiles.xml");
    SpeedProfileList stored;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double& v : stored.current) v = nan;
    stored.current[SpeedUp10] = 1e308;
    ASSERT_TRUE(stored.saveTo(file));
    SpeedProfileList read;
    ASSERT_TRUE(read.loadFrom(file));
    ASSERT_TRUE(std::isnan(read.current[SpeedFlat]));
    const double* s = read.current;

    // Heights only, 100 m: the walk keeps 5 m/s, the speed for a flat speed
    // that is none, and takes 20 s.
    ProfileData data(line({{0.0, 10.0}, {50.0, 12.0}, {100.0, 10.0}}));
    data.setSpeedProfile(s[0], s[1], s[2], s[3], s[4]);
    data.update();
    ASSERT_TRUE(data.hasTimes());
    for (int i = 0; i < data.getPointCount(); ++i)
        EXPECT_TRUE(data.getPoint(i)->getDateTime().isValid()) << i;
    EXPECT_DOUBLE_EQ(data.getTotalTime(), 20.0);

    // A line's own speed that is no number leaves the walking speed as it
    // was: the point at the third node is interpolated from the second
    // node's speed too, so two steps of 10 m at 10 km/h (3.6 s each), then
    // 10 m at 2 m/s.
    auto own =
        profile(line({{0.0, {}, {}, nan}, {10.0, {}, {}, nan}, {20.0, {}, {}, 2.0}, {30.0, {}, {}, 2.0}}));
    ASSERT_TRUE(own->hasTimes());
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    EXPECT_EQ(start.secsTo(own->getPoint(1)->getDateTime()), 4);
    EXPECT_EQ(start.secsTo(own->getPoint(2)->getDateTime()), 7);
    EXPECT_EQ(start.secsTo(own->getPoint(3)->getDateTime()), 12);

    // Slopes of a line that are huge or no number give no index outside the
    // five speeds.
    auto steep = profile(line({{0.0, {}, 1e300}, {10.0, {}, nan}, {20.0, {}, -1e300}}));
    ASSERT_TRUE(steep->hasTimes());
    EXPECT_TRUE(steep->getPoint(2)->getDateTime().isValid());
}

TEST_F(ProfileDataTest, PositionsNoWhereOnEarthGiveOneStep) {
    // A node far beyond the globe or without a number for a position (a
    // damaged file): its segments are not resampled, so the point count
    // stays that of the nodes and the smoothing finds no index outside its
    // weights.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto far = profile(line({{0.0, 10.0}, {1e15, 10.0}, {1e15 + 50.0, 10.0}}), 50.0);
    EXPECT_EQ(far->getPointCount(), 1 + 1 + 3);
    // The far segment takes no time: only the last 50 m at 10 km/h (18 s).
    ASSERT_TRUE(far->hasTimes());
    EXPECT_DOUBLE_EQ(far->getTotalTime(), 18.0);
    auto none = profile(line({{0.0, 10.0}, {nan, 10.0}, {50.0, 10.0}}), 50.0);
    EXPECT_EQ(none->getPointCount(), 3);
}

TEST_F(ProfileDataTest, DerivedSeriesWhereverTheLineLies) {
    // Latitudes in the south, the tropics and the north.
    for (double lat : {-33.0, 5.0, 48.0}) {
        auto* p = new Path(Path::kLine);
        for (int i = 0; i < 3; ++i) {
            PathPoint q;
            q.setGeoPosition(9.0 + 0.0002 * i, lat);
            q.setHeight(100.0 + 2.0 * i);
            p->addPoint(q, true);
        }
        gom()->addObject(p);
        auto data = profile(p);
        EXPECT_TRUE(data->hasPositions()) << lat;
        EXPECT_TRUE(data->hasSlopes()) << lat;
        EXPECT_TRUE(data->hasSpeeds()) << lat;
        EXPECT_TRUE(data->hasTimes()) << lat;
        EXPECT_GT(data->getMaxClimb(), 0.05) << lat;
    }
    // Nodes without any geographic position derive nothing.
    auto* p = new Path(Path::kLine);
    p->addPoint(PathPoint(), true);
    p->addPoint(PathPoint(), true);
    gom()->addObject(p);
    auto none = profile(p);
    EXPECT_FALSE(none->hasPositions());
    EXPECT_FALSE(none->hasSpeeds());
}

namespace {

class ProfileTerrainTest : public ProfileDataTest {
protected:
    static void SetUpTestSuite() {
        dir = new test::TempDir;
        DemoTerrainSizes sizes;
        sizes.heightSamples = 128;
        sizes.pyramidPixels = 64;
        sizes.pyramidSegment = 32;
        sizes.overviewPixels = 32;
        sizes.tileSetDepth = 1;
        sizes.tileSetTile = 32;
        sizes.fieldRealDepth = 1;
        sizes.fieldMaxDepth = 2;
        DemoTerrainNames names;
        testing::internal::CaptureStdout();
        written = writeDemoTerrain(dir->path(), names, sizes, &error);
        testing::internal::GetCapturedStdout();
        HeightModel::instance()->setBasePath(dir->path() + "/" + names.heightBase);
        loaded = HeightModel::instance()->readDescriptor(names.heightMap);
    }
    static void TearDownTestSuite() {
        HeightModel::instance()->clearParts();
        HeightModel::instance()->setBasePath(std::string());
        delete dir;
    }
    static test::TempDir* dir;
    static bool written, loaded;
    static std::string error;
};

test::TempDir* ProfileTerrainTest::dir = nullptr;
bool ProfileTerrainTest::written = false;
bool ProfileTerrainTest::loaded = false;
std::string ProfileTerrainTest::error;

}  // namespace

TEST_F(ProfileTerrainTest, HeightsFromTheHeightModel) {
    ASSERT_TRUE(written) << error;
    ASSERT_TRUE(loaded);
    y_ = 4000.0;
    auto data = profile(line({{3000.0}, {3100.0}, {3150.0, 777.0}}));
    ASSERT_TRUE(data->hasHeights());
    ASSERT_EQ(data->getPointCount(), 1 + 6 + 3);
    // The hills' formula is the oracle; the model's samples are whole metres.
    // The points towards the last node carry no height of their own (only
    // values both nodes have are interpolated), so they take the model's too.
    for (int i = 0; i < 10; ++i) {
        const P2D at = data->getPoint(i)->cached2DPosition();
        EXPECT_NEAR(data->getPoint(i)->height(), demoHillHeight(kWest + at.x, kSouth + at.y), 1.0) << i;
    }
}

// The arithmetic of the line tools, the point at a bearing and the circle area, with the worked
// examples of each tool (hand-worked values).
#include "gui/ObjectManager/LineTools.h"
#include "gui/ObjectManager/BearingCircle.h"

#include "coords/CoordManager.h"
#include "tests/LCGeoObj/DemoArea.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lt = linetools;
namespace sp = bearingcircle;

namespace {

std::vector<P2D> straight(int n, double step = 10.0)
{
    std::vector<P2D> p;
    for (int i = 0; i < n; ++i) p.emplace_back(i * step, 0.0);
    return p;
}

std::vector<int> marked(const std::vector<P2D>& p, double s)
{
    std::vector<int> out;
    const auto m = lt::outlierMarks(p, s);
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i]) out.push_back(int(i));
    return out;
}

constexpr double kDeg = 3.1415926535897 / 180.0;

}  // namespace

TEST(LineToolsOutliers, WindowsOfTheWorkedExamples)
{
    for (double s : {0.0, 0.5, 1.0}) {
        EXPECT_EQ(marked(straight(4), s), std::vector<int>{1}) << s;  // point 1's window: the last point only
        EXPECT_TRUE(marked(straight(6), s).empty()) << s;
        EXPECT_TRUE(marked(straight(3), s).empty()) << s;
    }
    EXPECT_TRUE(marked(straight(5), 0.8).empty());
    EXPECT_EQ(marked(straight(5), 0.81), (std::vector<int>{1, 2}));
    std::vector<P2D> bump = straight(12);
    bump[5].y = 30.0;
    EXPECT_EQ(marked(bump, 0.0), (std::vector<int>{5, 6}));
    EXPECT_EQ(marked(bump, 0.5), (std::vector<int>{5, 6}));
    EXPECT_EQ(marked(bump, 1.0), (std::vector<int>{4, 5, 6}));
}

TEST(LineToolsRounding, CornersAndTheirEnds)
{
    EXPECT_NEAR(lt::cornerAngle(P2D(0, 0), P2D(1, 0), P2D(2, 0)), M_PI, 1e-12);
    EXPECT_NEAR(lt::cornerAngle(P2D(0, 0), P2D(1, 0), P2D(0, 0)), 0.0, 1e-12);
    EXPECT_EQ(lt::cornerAngle(P2D(0, 0), P2D(0, 0), P2D(1, 1)), 1.57079632679485);

    std::vector<P2D> v{P2D(0, 0), P2D(30, 0), P2D(30, 30)};
    auto ins = lt::roundCorners(v, 100 * kDeg);
    ASSERT_EQ(ins.size(), 1u);
    EXPECT_EQ(ins[0].index, 2);
    EXPECT_TRUE(ins[0].afterCorner);
    EXPECT_NEAR(ins[0].position.x, 37.07, 0.005);
    EXPECT_NEAR(ins[0].position.y, 7.07, 0.005);
    v = {P2D(0, 0), P2D(30, 0), P2D(30, 30)};
    EXPECT_EQ(lt::roundCorners(v, 120 * kDeg).size(), 2u);
    v = {P2D(0, 0), P2D(30, 0), P2D(30, 30)};
    EXPECT_TRUE(lt::roundCorners(v, 90 * kDeg).empty());  // 90 degrees lies just below pi / 2
    v = {P2D(0, 0), P2D(30, 0), P2D(30, 30)};
    EXPECT_TRUE(lt::roundCorners(v, 0.0).empty());

    // A hairpin: the new point lies perpendicular to the incoming segment.
    v = {P2D(0, 0), P2D(10, 0), P2D(0, 0)};
    ins = lt::roundCorners(v, 10 * kDeg);
    ASSERT_FALSE(ins.empty());
    EXPECT_NEAR(ins[0].position.x, 10.0, 1e-9);
    EXPECT_NEAR(ins[0].position.y, -10.0 / 3.0, 1e-9);

    // Two coinciding points beside a corner at a threshold above 90 degrees:
    // the run ends, within 8 x n insertions.
    v = {P2D(0, 0), P2D(10, 0), P2D(10, 0), P2D(10, 10), P2D(0, 10)};
    ins = lt::roundCorners(v, 175 * kDeg);
    EXPECT_LE(ins.size(), 40u);
    EXPECT_EQ(v.size(), 5 + ins.size());
}

TEST(LineToolsReduction, RankingOfTheWorkedLine)
{
    const std::vector<P2D> p{P2D(0, 0), P2D(10, 5), P2D(20, 0), P2D(30, 10), P2D(40, 0)};
    const double len = 2 * std::sqrt(125.0) + 2 * std::sqrt(200.0);
    const auto r = lt::rankPoints(p, len);
    ASSERT_EQ(r.size(), 5u);
    const int order[] = {0, 4, 3, 2, 1};
    const double dev[] = {50.64, 50.64, 10.0, 6.32, 5.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r[i].index, order[i]) << i;
        EXPECT_NEAR(r[i].deviation, dev[i], 0.005) << i;
    }
    EXPECT_EQ(int(r[2].deviation + 1.99), 11);  // the deviation slider's maximum
    EXPECT_EQ(lt::pointsForDeviation(r, 6), 4);
    EXPECT_EQ(lt::pointsForDeviation(r, 10), 3);
    EXPECT_EQ(lt::pointsForDeviation(r, 99), 0);
    // Of equal distances the later point wins; three points rank three.
    const auto eq = lt::rankPoints({P2D(0, 0), P2D(10, 5), P2D(20, 5), P2D(30, 0)}, 40.0);
    EXPECT_EQ(eq[2].index, 2);
    EXPECT_EQ(lt::rankPoints({P2D(0, 0), P2D(5, 5), P2D(10, 0)}, 14.1).size(), 3u);
}

TEST(LineToolsSplit, PiecesAtGaps)
{
    std::vector<P2D> p = straight(10);
    for (int i = 5; i < 10; ++i) p[i].x += 1000;
    EXPECT_EQ(lt::splitPieces(p, 100.0), (std::vector<std::pair<int, int>>{{0, 4}, {5, 9}}));
    p = straight(10);
    p[0].x = -500;
    p[9].x = 5000;
    EXPECT_EQ(lt::splitPieces(p, 100.0), (std::vector<std::pair<int, int>>{{1, 8}}));
    EXPECT_TRUE(lt::splitPieces(straight(10), 10.0).empty());  // a gap equal to the threshold
    EXPECT_EQ(lt::splitPieces(straight(3), 0.0).size(), 0u);   // single points make no piece
}

TEST(BearingCircleMath, BearingDialAndCircle)
{
    struct Typed {
        int typed, bearing;
        bool ok;
    };
    for (const Typed& t : {Typed{370, 10, true}, Typed{360, 0, true}, Typed{45, 45, true}, Typed{-5, 0, false}}) {
        int b = 0;
        EXPECT_EQ(sp::typedBearing(t.typed, b), t.ok) << t.typed;
        if (t.ok) {
            EXPECT_EQ(b, t.bearing) << t.typed;
        }
    }
    EXPECT_EQ(sp::bearingFromDial(180), 0);
    EXPECT_EQ(sp::bearingFromDial(0), 180);
    EXPECT_EQ(sp::dialFromBearing(sp::bearingFromDial(37)), 37);

    // Bearing 0 over 100 m lands on the same meridian, 100 m north, which
    // away from the central meridian is not straight up the map.
    geotest::useDemoArea();
    CoordManager* cm = CoordManager::instance();
    const P2D p(9000.0, 5000.0);  // east of the zone's central meridian
    const P2D geo = cm->convert2DToGeo(p.x, p.y, true);
    const P2D north = cm->convertGeoTo2D(geo.x, geo.y + 1.0, true);
    const P2D q = sp::pointAtBearing(p, north, 0.0, 100.0);
    const P2D qGeo = cm->convert2DToGeo(q.x, q.y, true);
    EXPECT_NEAR(qGeo.x, geo.x, 1e-7);
    EXPECT_NEAR((qGeo.y - geo.y) * 111195.0, 100.0, 0.5);
    EXPECT_GT(std::fabs(q.x - p.x), 0.01);
    const P2D east = sp::pointAtBearing(p, north, 90.0, 0.0);
    EXPECT_EQ(east.x, p.x);

    EXPECT_EQ(sp::circlePointCount(1000.0f, 0.0f), 5);
    EXPECT_EQ(sp::circlePointCount(100000.0f, 0.0f), 5);
    EXPECT_EQ(sp::circlePointCount(1000.0f, 0.3f), 13);
    EXPECT_EQ(sp::circlePointCount(100000.0f, 1.0f), 363);
    const auto c = sp::circleOutline(P2D(100, 200), 1000.0f, 0.3f);
    ASSERT_EQ(c.size(), 13u);
    EXPECT_DOUBLE_EQ(c[0].x, 1100.0);
    EXPECT_DOUBLE_EQ(c[0].y, 200.0);
    EXPECT_GT(c[1].y, 200.0);  // counter-clockwise
}

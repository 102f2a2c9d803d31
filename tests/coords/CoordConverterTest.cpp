#include "coords/CoordConverter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(CoordConverter, UnitBoxesAndMapping) {
    CoordConverter cc;
    EXPECT_EQ(cc.source.min, P3D(0, 0, 0));
    EXPECT_EQ(cc.target.max, P3D(1, 1, 1));
    const P3D same = mapBoxToBox3D(P3D(0.25, 0.5, 2.0), cc.source, cc.target);
    EXPECT_EQ(same, P3D(0.25, 0.5, 2.0));

    const BBox2D s(P2D(10, 20), P2D(30, 60));
    const BBox2D t(P2D(0, 0), P2D(100, 400));
    EXPECT_EQ(mapBoxToBox2D(s.min, s, t), t.min);
    EXPECT_EQ(mapBoxToBox2D(s.max, s, t), t.max);
    EXPECT_EQ(mapBoxToBox2D(P2D(20, 40), s, t), P2D(50, 200));
    EXPECT_EQ(mapBoxToBox2D(P2D(40, 0), s, t), P2D(150, -200));  // outside maps outside

    // The converter-taking form writes the result back into x and y.
    double x = 20, y = 40;
    mapBoxToBox2D(cc, x, y, s, t);
    EXPECT_EQ(P2D(x, y), P2D(50, 200));
    x = 10;
    y = 60;
    mapBoxToBox2D(cc, x, y, s, BBox2D(P2D(0, 0), P2D(1, 1)));
    EXPECT_EQ(P2D(x, y), P2D(0, 1));
}

TEST(CoordConverter, GaussKruegerZones) {
    CoordConverter cc;
    const P2D a = cc.gkZoneToGeo(3, 3500000, 5540000);
    EXPECT_NEAR(a.x, 9.0, 0.01);
    EXPECT_NEAR(a.y, 50.0, 0.01);
    // Zone 4: 4 * 10^6 is removed whatever the Rechtswert carries, so the
    // position lies 1000 km west of the 12 degree meridian.
    const P2D b = cc.gkZoneToGeo(4, 3500000, 5540000);
    EXPECT_LT(b.x, 0.0);
}

TEST(CoordConverter, ReadsPointsFromStreams) {
    P2D p;
    std::istringstream a("(1.5,2.5)");
    ASSERT_TRUE(a >> p);
    EXPECT_EQ(p, P2D(1.5, 2.5));
    std::istringstream b("( 1.5 ,2.5)");
    ASSERT_TRUE(b >> p);
    EXPECT_EQ(p, P2D(1.5, 2.5));
    // Without brackets the "1" is taken as the first separator.
    std::istringstream c("1.5,2.5");
    EXPECT_FALSE(c >> p);
    EXPECT_DOUBLE_EQ(p.x, 0.5);
    EXPECT_DOUBLE_EQ(p.y, 2.5);
}

}  // namespace

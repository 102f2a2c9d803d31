// Bridge heights over the demo terrain's height model: the ends take the
// terrain height, the points between are interpolated by distance.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "terrain/demo/DemoTerrain.h"
#include "terrain/height/HeightModel.h"

using namespace geotest;

namespace {

// The terrain is written once for the whole suite and shared through static members, since the
// tests just read it. Each test asserts the stored outcome first, as heights mean nothing without
// a loaded model.
class BridgeHeightTest : public GeoTest {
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
        // Swallows what the generator prints. The capture has to be ended by GetCapturedStdout
        // before another can begin.
        testing::internal::CaptureStdout();
        written = writeDemoTerrain(dir->path(), names, sizes, &error);
        testing::internal::GetCapturedStdout();
        // The base path must be set before the descriptor is read, because the descriptor is given
        // by name alone.
        HeightModel::instance()->setBasePath(dir->path() + "/" + names.heightBase);
        loaded = HeightModel::instance()->readDescriptor(names.heightMap);
    }
    static void TearDownTestSuite() {
        // The height model is a process-wide instance that outlives the suite, so its parts and
        // path are dropped before the directory behind them is deleted.
        HeightModel::instance()->clearParts();
        HeightModel::instance()->setBasePath(std::string());
        delete dir;
    }

    static test::TempDir* dir;
    static DemoTerrainNames names;
    static bool written;
    static bool loaded;
    static std::string error;
};

test::TempDir* BridgeHeightTest::dir = nullptr;
DemoTerrainNames BridgeHeightTest::names;
bool BridgeHeightTest::written = false;
bool BridgeHeightTest::loaded = false;
std::string BridgeHeightTest::error;

}  // namespace

TEST_F(BridgeHeightTest, EndsOnTheTerrainInteriorByDistance) {
    ASSERT_TRUE(written) << error;
    ASSERT_TRUE(loaded);
    auto* p = new Path(Path::kLine);
    // Unequal steps, so that the distance weighs in.
    const double xs[] = {3000, 3100, 3200, 3250, 3450, 3500, 3600};
    for (double x : xs) p->addPoint(pointAt(x, 4000.0), true);
    gom()->addObject(p);
    // The bridge runs from x = 3100 to 3500, 400 m long; points 0 and 6 stay outside.
    p->markRange(1, 5);
    ASSERT_TRUE(p->setBridge());
    // Dereferences the optional unchecked, so it may be used for points 1 to 5 only.
    const auto height = [&](int i) { return *p->point(i)->bridgeHeight(); };
    // The formula of the demo hills is the oracle; the model's samples are
    // whole metres.
    EXPECT_NEAR(height(1), demoHillHeight(kWest + 3100.0, kSouth + 4000.0), 1.0);
    EXPECT_NEAR(height(5), demoHillHeight(kWest + 3500.0, kSouth + 4000.0), 1.0);
    const double ha = height(1), hb = height(5);
    EXPECT_NEAR(height(2), ha + (hb - ha) * 100.0 / 400.0, 1e-6);
    // Point 3 lies 150 m along, a share of 0.375. Interpolating by index would give 0.5, so this
    // line tells the two methods apart; point 2 has 0.25 either way.
    EXPECT_NEAR(height(3), ha + (hb - ha) * 150.0 / 400.0, 1e-6);
    EXPECT_NEAR(height(4), ha + (hb - ha) * 350.0 / 400.0, 1e-6);
    EXPECT_FALSE(p->point(0)->bridgeHeight().has_value());
}

TEST_F(BridgeHeightTest, ABridgeOfCoincidentPointsKeepsTheStartsHeight) {
    ASSERT_TRUE(loaded);
    auto* p = new Path(Path::kLine);
    for (int i = 0; i < 4; ++i) p->addPoint(pointAt(3000.0, 4000.0), true);
    gom()->addObject(p);
    // The length from start to end is 0 here, and dividing by it would turn the interpolated
    // heights into NaN.
    p->markRange(0, 3);
    ASSERT_TRUE(p->setBridge());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(p->point(i)->bridgeHeight().has_value());
        EXPECT_TRUE(std::isfinite(*p->point(i)->bridgeHeight())) << i;
        EXPECT_NEAR(*p->point(i)->bridgeHeight(), *p->point(0)->bridgeHeight(), 1e-9) << i;
    }
}

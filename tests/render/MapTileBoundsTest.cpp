// Bundle outlines in the 2D view, read through a fake outline source.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "GLTestSupport.h"
#include "coords/CoordManager.h"
#include "render/viewer2d/BundleOutlineSource.h"
#include "render/viewer2d/MapTileBoundsDrawable.h"

namespace {

class FakeOutlines : public BundleOutlineSource {
public:
    bool hasMainDatabase() const override { return open; }
    std::vector<std::vector<BundleOutlinePoint>> bundleOutlines() const override {
        ++calls;
        return outlines;
    }
    bool open = true;
    mutable int calls = 0;
    std::vector<std::vector<BundleOutlinePoint>> outlines;
};

class MapTileBounds : public ::testing::Test {
protected:
    void SetUp() override {
        saved = *CoordManager::instance();
        CoordManager* cm = CoordManager::instance();
        cm->system2D = csGK;
        cm->zone2D = 3;
        cm->origin2D = P2D(3500000, 5400000);
        setBundleOutlineSource(&source);
    }
    void TearDown() override {
        setBundleOutlineSource(nullptr);
        *CoordManager::instance() = saved;
    }
    FakeOutlines source;
    CoordManager saved;
};

TEST_F(MapTileBounds, OutlinesAreClosedExceptSinglePoints) {
    source.outlines = {
        {{48.75, 9.0}, {48.75, 9.1}, {48.80, 9.1}},  // latitude, longitude
        {{48.76, 9.05}},
        {},
    };
    const auto strips = MapTileBoundsDrawable::outlineStrips();
    ASSERT_EQ(strips.size(), 2u);  // the empty outline draws nothing
    ASSERT_EQ(strips[0].size(), 4u);
    EXPECT_EQ(strips[0].front(), strips[0].back());
    // Longitude 9 is the central meridian of zone 3: easting 3,500,000, so
    // local x 0 but for the datum shift of the German grid (below 200 m);
    // the points further east lie to the right.
    EXPECT_NEAR(strips[0][0].x, 0.0, 200.0);
    EXPECT_GT(strips[0][1].x, 7000.0);
    EXPECT_GT(strips[0][2].y, strips[0][1].y + 5000.0);
    EXPECT_EQ(strips[1].size(), 1u);  // one point: not closed
}

TEST_F(MapTileBounds, RebuildsOnlyWhenInvalidatedOrTheModelSystemChanges) {
    test::GLTarget target(32, 32);
    ASSERT_TRUE(target.ok());
    source.outlines = {{{48.75, 9.0}, {48.76, 9.0}}};
    MapTileBoundsDrawable bounds;
    source.open = false;
    bounds.draw();
    EXPECT_EQ(source.calls, 0);  // no main database: nothing
    source.open = true;
    bounds.visible = false;
    bounds.draw();
    EXPECT_EQ(source.calls, 0);
    bounds.visible = true;
    bounds.draw();
    bounds.draw();
    EXPECT_EQ(source.calls, 1);
    EXPECT_NE(bounds.displayList, 0u);
    bounds.invalidate();
    bounds.draw();
    EXPECT_EQ(source.calls, 2);
    CoordManager::instance()->zone2D = 4;
    bounds.draw();
    EXPECT_EQ(source.calls, 3);
    CoordManager::instance()->system2D = csUTM;
    bounds.draw();
    bounds.draw();
    EXPECT_EQ(source.calls, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

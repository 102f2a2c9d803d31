// The 2D map navigation: drags, the wheel, home and the height limits. The
// camera looks straight down from 1000 units with a half opening angle of
// 30 degrees over 600 rows: one pixel is 2 * tan(30 deg) * 1000 / 600 =
// 1.92450 units wide (square pixels).
#include <gtest/gtest.h>

#include <cmath>

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "render/Camera.h"
#include "render/viewer2d/Map2DViewer.h"

namespace {

constexpr double kPixel = 1.9245008973;  // map units per pixel at height 1000

class Map2DViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCoords = *CoordManager::instance();
        savedWheel = ConfigManager::instance()->getMouseWheelFunc();
        savedProduct = Product::current();
        CoordManager::instance()->origin2D = P2D(0, 0);
        viewer.camera = &camera;
        viewer.minHeight = 10.0f;
        viewer.maxHeight = 100000.0f;
    }
    void TearDown() override {
        *CoordManager::instance() = savedCoords;
        ConfigManager::instance()->setMouseWheelFunc(savedWheel);
        Product::setCurrent(savedProduct);
    }

    // One mouse event as the 2D window hands it over.
    void event(int buttons, int x, int y, int shift = 0, int control = 0, int alt = 0) {
        viewer.mode = buttons;
        viewer.cursorX = x;
        viewer.cursorY = y;
        viewer.shiftHeld = shift;
        viewer.controlHeld = control;
        viewer.altHeld = alt;
        viewer.update();
        viewer.lastMode = buttons;
    }

    Camera camera{P3D(0, 0, 1000), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 800, 600};
    Map2DViewer viewer;
    CoordManager savedCoords;
    int savedWheel = 0;
    Product* savedProduct = nullptr;
};

TEST_F(Map2DViewerTest, PanFollowsTheMouseFromEachPress) {
    event(2, 100, 100);  // middle press: nothing moves yet
    EXPECT_EQ(camera.EyePos, P3D(0, 0, 1000));
    event(2, 110, 100);
    EXPECT_NEAR(camera.EyePos.x, -10 * kPixel, 1e-3);
    event(2, 110, 90);  // up 10 pixels: the map follows, the eye goes north
    EXPECT_NEAR(camera.EyePos.x, -10 * kPixel, 1e-3);
    EXPECT_NEAR(camera.EyePos.y, -10 * kPixel, 1e-3);
    EXPECT_NEAR(camera.Poi.x - camera.EyePos.x, 0.0, 1e-9);  // still straight down
    EXPECT_EQ(camera.up, V3D(0, 1, 0));
    event(0, 400, 400);  // release far away: nothing moves
    EXPECT_NEAR(camera.EyePos.x, -10 * kPixel, 1e-3);
    // A new drag (left with Shift) measures from its own press.
    event(1, 300, 300, 1);
    EXPECT_NEAR(camera.EyePos.x, -10 * kPixel, 1e-3);
    event(1, 305, 300, 1);
    EXPECT_NEAR(camera.EyePos.x, -15 * kPixel, 1e-3);
    EXPECT_NEAR(camera.EyePos.y, -10 * kPixel, 1e-3);
    EXPECT_EQ(camera.EyePos.z, 1000.0);
}

TEST_F(Map2DViewerTest, ZoomDragsAndModifiers) {
    struct Case {
        const char* what;
        int buttons, shift, control, alt;
        double speed, minHeight;
        int dy;
        double height;  // eye height after the drag
    } cases[] = {
        {"right up 10 px, speed 80", 4, 0, 0, 0, 80, 10, -10, 920},
        {"right down 10 px, speed 80", 4, 0, 0, 0, 80, 10, 10, 1080},
        {"limited by minHeight", 4, 0, 0, 0, 80, 950, -10, 950},
        {"speed 1 after reset", 4, 0, 0, 0, 1, 10, -10, 999},
        {"left with Alt zooms", 1, 0, 0, 1, 80, 10, -10, 920},
        {"left with Control: nothing", 1, 0, 1, 0, 80, 10, -10, 1000},
        {"plain left: nothing", 1, 0, 0, 0, 80, 10, -10, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.setEyePOIUp(P3D(0, 0, 1000), P3D(0, 0, 0), V3D(0, 1, 0));
        viewer.moveSpeed = static_cast<float>(c.speed);
        viewer.minHeight = static_cast<float>(c.minHeight);
        viewer.lastX = viewer.lastY = 7;  // left over from an earlier gesture
        viewer.lastMode = 0;
        event(c.buttons, 200, 200, c.shift, c.control, c.alt);
        event(c.buttons, 200, 200 + c.dy, c.shift, c.control, c.alt);
        EXPECT_NEAR(camera.EyePos.z, c.height, 1e-3);
        EXPECT_NEAR(camera.EyePos.x, 0.0, 1e-9);
        EXPECT_NEAR(camera.Poi.z, c.height - 1000.0, 1e-3);  // the offset to Poi stays
        event(0, 200, 200);
    }
}

TEST_F(Map2DViewerTest, ResetSetsTheSpeedsBack) {
    viewer.moveSpeed = 80.0f;
    viewer.lastX = viewer.lastY = 5;
    viewer.zoomOffset = 3.0;
    viewer.reset();
    EXPECT_EQ(viewer.moveSpeed, 1.0f);
    EXPECT_EQ(viewer.panSpeed, 1.0f);
    EXPECT_EQ(viewer.lastX, -1);
    EXPECT_EQ(viewer.lastMode, -1);
    EXPECT_EQ(viewer.zoomOffset, 0.0);
}

TEST_F(Map2DViewerTest, WheelAboutTheViewCentreOrTheMouse) {
    // One notch (120) at speed 80 and height 1000: 80 * 120 * 1000 / 200000 = 48.
    viewer.moveSpeed = 80.0f;

    ConfigManager::instance()->setMouseWheelFunc(0);
    camera.setEyePOIUp(P3D(100, 200, 1000), P3D(100, 200, 0), V3D(0, 1, 0));
    viewer.zoomAt(0, 0, 120);
    EXPECT_NEAR(camera.EyePos.x, 100.0, 1e-9);
    EXPECT_NEAR(camera.EyePos.y, 200.0, 1e-9);
    EXPECT_NEAR(camera.EyePos.z, 952.0, 1e-3);

    ConfigManager::instance()->setMouseWheelFunc(1);
    camera.setEyePOIUp(P3D(100, 200, 1000), P3D(100, 200, 0), V3D(0, 1, 0));
    viewer.zoomAt(400, 300, 120);  // the centre stays
    EXPECT_NEAR(camera.EyePos.x, 100.0, 1e-9);
    EXPECT_NEAR(camera.EyePos.y, 200.0, 1e-9);
    EXPECT_NEAR(camera.EyePos.z, 952.0, 1e-3);

    // The top-left corner: the map point under it is (100 - 400 px, 200 +
    // 300 px) before and after.
    camera.setEyePOIUp(P3D(100, 200, 1000), P3D(100, 200, 0), V3D(0, 1, 0));
    const double mx = 100 - 400 * kPixel, my = 200 + 300 * kPixel;
    viewer.zoomAt(0, 0, -240);  // zoom out: 1000 + 96
    ASSERT_NEAR(camera.EyePos.z, 1096.0, 1e-3);
    const double pixel = kPixel * 1.096;
    EXPECT_NEAR(camera.EyePos.x - 400 * pixel, mx, 1e-3);
    EXPECT_NEAR(camera.EyePos.y + 300 * pixel, my, 1e-3);
}

TEST_F(Map2DViewerTest, WheelKeepsTheEyeNearTheProductArea) {
    Product product;
    product.setCoordLUX(3500000);
    product.setCoordLUY(5400000);
    product.setCoordROX(3510000);
    product.setCoordROY(5410000);
    Product::setCurrent(&product);
    CoordManager::instance()->origin2D = P2D(3500000, 5400000);

    // Far to the south-west of the area: pulled back to 5000 outside it.
    camera.setEyePOIUp(P3D(-90000, -70000, 1000), P3D(-90000, -70000, 0), V3D(0, 1, 0));
    ConfigManager::instance()->setMouseWheelFunc(1);
    viewer.zoomAt(400, 300, 120);
    EXPECT_NEAR(camera.EyePos.x, -5000.0, 1e-9);
    EXPECT_NEAR(camera.EyePos.y, -5000.0, 1e-9);
    // North-east: 10000 + 5000.
    camera.setEyePOIUp(P3D(90000, 70000, 1000), P3D(90000, 70000, 0), V3D(0, 1, 0));
    viewer.zoomAt(400, 300, 120);
    EXPECT_NEAR(camera.EyePos.x, 15000.0, 1e-9);
    EXPECT_NEAR(camera.EyePos.y, 15000.0, 1e-9);
    // Without the mouse function the eye keeps its place.
    ConfigManager::instance()->setMouseWheelFunc(0);
    camera.setEyePOIUp(P3D(90000, 70000, 1000), P3D(90000, 70000, 0), V3D(0, 1, 0));
    viewer.zoomAt(400, 300, 120);
    EXPECT_NEAR(camera.EyePos.x, 90000.0, 1e-9);
    EXPECT_NEAR(camera.EyePos.y, 70000.0, 1e-9);
}

TEST_F(Map2DViewerTest, HomeAndExtremeHeights) {
    CoordManager::instance()->origin2D = P2D(3500000, 5400000);
    BBox3D box;
    box.min = P3D(3500000, 5400000, 0);
    box.max = P3D(3510000, 5404000, 500);
    viewer.setSceneBox(box);
    EXPECT_NEAR(viewer.moveScale, std::sqrt(3.0) * 10000 / 100, 1e-9);
    for (double height : {50.0, 20000.0}) {
        camera.setEyePOIUp(P3D(-3000, 9000, height), P3D(-3000, 9000, height - 700), V3D(0, 1, 0));
        viewer.home();
        EXPECT_NEAR(camera.EyePos.x, 5000.0, 1e-6);
        EXPECT_NEAR(camera.EyePos.y, 2000.0, 1e-6);
        EXPECT_NEAR(camera.EyePos.z, 500.0, 1e-6);
        EXPECT_NEAR(camera.Poi.z, 500.0 - 700.0, 1e-6);
    }
    viewer.minHeight = 100.0f;
    viewer.maxHeight = 60000.0f;
    viewer.setExtremeHeight(true);
    EXPECT_EQ(camera.EyePos, P3D(5000, 2000, 60000));
    EXPECT_NEAR(camera.Poi.z, 60000.0 - 700.0, 1e-6);
    viewer.setExtremeHeight(false);
    EXPECT_EQ(camera.EyePos, P3D(5000, 2000, 100));
}

}  // namespace

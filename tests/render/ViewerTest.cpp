// The fly-through viewer and the window list.
#include <gtest/gtest.h>

#include <cmath>

#include "render/DispOpenGL.h"
#include "render/Viewer.h"

namespace {

constexpr double kDeg = M_PI / 180.0;

// The window is declared last because it takes the addresses of the viewer and the display;
// members are destroyed in reverse order, so it also goes first.
class FlyViewer : public ::testing::Test {
protected:
    // Eye 1000 above the origin, looking north (+y) and `down` degrees down.
    void look(double down) {
        const P3D eye(0.0, 0.0, 1000.0);
        // The point looked at lies 100 from the eye; 30 degrees down gives the direction (0,
        // 0.866, -0.5).
        display.camera = Camera(eye, eye + V3D(0.0, std::cos(down * kDeg), -std::sin(down * kDeg)) * 100.0,
                                V3D(0.0, 0.0, 1.0), 30, 30, 800, 800);
    }
    // Presses the left button at (100, 100); the first update only records.
    void press(int buttons) {
        viewer.cursorX = viewer.cursorY = 100;
        viewer.mode = buttons;
        viewer.update();
    }
    V3D direction() const { return (display.camera.Poi - display.camera.EyePos).getNormalized(); }

    DispOpenGL display;
    FlyPlaneViewer viewer{BBox3D(P3D(0, 0, 0), P3D(10000, 8000, 500))};
    ViewerWindow window{&viewer, &display, 0, 0};
};

TEST_F(FlyViewer, SceneBoxGivesTheMoveScale) {
    // About 173.2 for this box; the expected steps in the flight tests below are built from the
    // same number.
    EXPECT_FLOAT_EQ(viewer.moveScale, static_cast<float>(std::sqrt(3.0) * 100.0));
    EXPECT_EQ(viewer.camera, &display.camera);
}

TEST_F(FlyViewer, FirstUpdateAfterAButtonChangeOnlyRecords) {
    look(30);
    const Camera before = display.camera;
    viewer.cursorX = viewer.cursorY = 50;
    viewer.mode = Viewer::LeftButton;
    // Measured against this position, the cursor at 50 would count as a move of 50 pixels each way
    // and jerk the camera.
    viewer.lastX = 0;  // a stale position from before the press
    viewer.lastY = 0;
    EXPECT_EQ(viewer.update(), &display.camera);
    EXPECT_EQ(display.camera.EyePos, before.EyePos);
    EXPECT_EQ(display.camera.Poi, before.Poi);
    EXPECT_EQ(viewer.lastX, 50);
    EXPECT_EQ(viewer.lastMode, Viewer::LeftButton);
}

TEST_F(FlyViewer, DeadZoneControlAndYaw) {
    look(30);
    press(Viewer::LeftButton);
    const P3D poi = display.camera.Poi;
    viewer.moveCursor(1, 1);
    viewer.update();
    EXPECT_EQ(display.camera.Poi, poi);
    EXPECT_EQ(display.cursorX, 101);  // the display knows where the cursor is

    // Movement under control is used up, not saved: the next 10 pixels alone must give the yaw of
    // 1 degree.
    viewer.controlHeld = 1;
    viewer.moveCursor(10, 0);
    viewer.update();
    EXPECT_EQ(display.camera.Poi, poi);
    viewer.controlHeld = 0;

    viewer.moveCursor(10, 0);
    viewer.update();
    EXPECT_DOUBLE_EQ(viewer.yaw, -1.0);
    // Turned by 1 degree about the camera's own up axis, to the right (east):
    // the direction gains sin(1 degree) in x.
    EXPECT_NEAR(direction().x, std::sin(1.0 * kDeg), 1e-9);
    // The up axis is tilted by 30 degrees, so the turn changes z slightly, from -0.5 to -0.49992.
    // A turn about the vertical would leave it at -0.5.
    EXPECT_NEAR(direction().z, -std::sin(30.0 * kDeg) * std::cos(1.0 * kDeg), 1e-9);
    EXPECT_EQ(display.camera.EyePos, P3D(0, 0, 1000));
}

TEST_F(FlyViewer, ForwardFlightKeepsTheHeightUnlessLookingSteeplyDown) {
    // 10 pixels at a scale of 173.2 give about 123.7. The tolerances of 1e-3 allow for the scale
    // being a float.
    const double forward = 1.0 / 14.0 * std::sqrt(3.0) * 100.0 * 10.0;
    look(30);
    press(Viewer::LeftButton);
    viewer.moveCursor(0, -10);
    viewer.update();
    EXPECT_NEAR(viewer.forward, forward, 1e-3);
    EXPECT_NEAR(display.camera.EyePos.y, forward * std::cos(30.0 * kDeg), 1e-3);
    // Only the horizontal part of the step is flown, about 107.1 north, and it is not stretched to
    // make up for the kept height.
    EXPECT_DOUBLE_EQ(display.camera.EyePos.z, 1000.0);

    // This replaces the camera but not the viewer's recorded button and cursor, so the next move
    // counts without another press.
    look(85);
    viewer.moveCursor(0, -10);
    viewer.update();
    // At 85 degrees the eye follows the view down, to about 876.8.
    EXPECT_NEAR(display.camera.EyePos.z, 1000.0 - forward * std::sin(85.0 * kDeg), 1e-3);

    look(30);
    viewer.fixedHeight = true;
    viewer.fixedHeightValue = 250.0;
    viewer.moveCursor(0, -10);
    viewer.update();
    // The fixed height replaces the eye's height in one update instead of approaching it from
    // 1000.
    EXPECT_DOUBLE_EQ(display.camera.EyePos.z, 250.0);
}

TEST_F(FlyViewer, MiddleButtonPansSidewaysAndUp) {
    look(30);
    press(Viewer::MiddleButton);
    viewer.moveCursor(3, 0);
    viewer.update();
    // 3 pixels give about 34.6; panning divides by 15 where forward flight divides by 14.
    const double step = 3.0 / 15.0 * std::sqrt(3.0) * 100.0;
    EXPECT_NEAR(viewer.sideStep, -step, 1e-3);
    // side = upAxis x view = -x, so the eye moves to +x.
    EXPECT_NEAR(display.camera.EyePos.x, step, 1e-3);
    // The cursor's x has not changed since the last update, so only the lift acts here.
    viewer.moveCursor(0, -2);
    viewer.update();
    const double lift = 2.0 / 15.0 * std::sqrt(3.0) * 100.0;
    EXPECT_NEAR(viewer.lift, lift, 1e-3);
    // The lift runs along the camera's tilted up axis: 23.09 * 0.866 = 20, so the eye ends at
    // 1020.
    EXPECT_NEAR(display.camera.EyePos.z, 1000.0 + lift * std::cos(30.0 * kDeg), 1e-3);
}

TEST_F(FlyViewer, HomeLooksNorthAndThirtyDegreesDown) {
    look(30);
    viewer.home();
    // The x is the middle of the scene box, 10000 / 2.
    EXPECT_EQ(display.camera.EyePos, P3D(5000.0, 100.0, 850.0));  // fovY 30 / 30 * 100 north of the edge
    EXPECT_NEAR(direction().y, std::cos(30.0 * kDeg), 1e-9);
    EXPECT_NEAR(direction().z, -0.5, 1e-9);
}

TEST_F(FlyViewer, FitClipPlanes) {
    // With the eye at the origin looking along +y, a box's y range is its depth range.
    display.camera = Camera(P3D(0, 0, 0), P3D(0, 100, 0), V3D(0, 0, 1), 30, 30, 800, 800);
    // 100 to 300 ahead: near 80 and far 320 widened to a 1000 range.
    viewer.fitClipPlanes(BBox3D(P3D(-10, 100, -10), P3D(10, 300, 10)), 0.1, 0.1, false);
    EXPECT_FLOAT_EQ(display.camera.nearClip, 10.0f);
    // 320 plus half of the 1000. Taking 500 from the near distance of 80 would put it behind the
    // eye, and a perspective view needs a positive near plane.
    EXPECT_FLOAT_EQ(display.camera.farClip, 820.0f);
    // A deep scene: far away, near raised to 50.
    viewer.fitClipPlanes(BBox3D(P3D(-10, 100, -10), P3D(10, 20100, 10)), 0.0, 0.0, false);
    EXPECT_FLOAT_EQ(display.camera.nearClip, 50.0f);
    // With margins of 0 the far plane lies exactly on the back of the box.
    EXPECT_FLOAT_EQ(display.camera.farClip, 20100.0f);
    // Behind the eye.
    viewer.fitClipPlanes(BBox3D(P3D(-10, -300, -10), P3D(10, -100, 10)), 0.1, 0.1, false);
    // All depths are negative here, yet the near plane must stay positive.
    EXPECT_FLOAT_EQ(display.camera.nearClip, 10.0f);
}

TEST(ViewerWindow, WindowsAreFoundByNumberWhileTheyLive) {
    DispOpenGL display;
    FlyPlaneViewer viewer;
    EXPECT_EQ(ViewerWindow::windowForId(100000), nullptr);
    // Declared outside the block so that the number can still be looked up after its window is
    // gone.
    int id;
    {
        ViewerWindow window(&viewer, &display, 0, 7);
        id = window.windowId();
        EXPECT_EQ(ViewerWindow::windowForId(id), &window);
        EXPECT_EQ(window.flag, 1);
    }
    // The destructor must take the window off the list, or the look-up would return a dangling
    // pointer.
    EXPECT_EQ(ViewerWindow::windowForId(id), nullptr);
    ViewerWindow next(&viewer, &display, 0, 0);
    // Numbers are not reused: an old number must not lead to a newer window.
    EXPECT_EQ(next.windowId(), id + 1);
}

}  // namespace

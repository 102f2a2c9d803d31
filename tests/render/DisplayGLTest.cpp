// The display in a GL context: frames, picking, read-back, passes, stereo
// and lights.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "SceneSupport.h"
#include "render/Action.h"
#include "render/DispOpenGL.h"
#include "render/Light.h"
#include "render/ProjectiveCamera.h"

namespace {

// Draws small scenes into a 64 x 64 target and checks pixels, picked drawables, the order of
// action calls and GL state. The DisplayGL fixture provides the target, a camera from topView()
// and a blue background; each test adds its objects and calls display() or pick(). Matrices and
// lights are read inside a test::Probe, which runs while the scene is being drawn.
const RGBAColor kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1);

// 64 x 64 view of the plane z = 0 from 10 above; clip values unset.
Camera topView(int width = 64, int height = 64) {
    // The view reaches 10 * tan(30) = 5.77 units from the centre, so at 64 pixels one unit in the
    // plane covers about 5.5 pixels. The pixel positions in the tests rely on this.
    return Camera(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, width, height);
}

class DisplayGL : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so no test draws without a
        // target.
        ASSERT_TRUE(target.ok());
        display.setCamera(topView());
        display.setBackgroundColour(0, 0, 1);
    }
    // Members are built in order and destroyed in reverse, so the target exists before the display
    // and outlives it. Keep it first.
    test::GLTarget target{64, 64};
    DispOpenGL display;
};

TEST_F(DisplayGL, DrawablesRenderThroughTheCamera) {
    test::Rect rect(-1, -1, 1, 1, 0, kRed);
    display.addDrawableToDefaultQueue(&rect);
    display.display();
    const QImage image = target.image();
    EXPECT_EQ(image.pixel(32, 32), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
    // Half height of the view at the plane: 10 tan 30; the rectangle spans
    // 1 / (10 tan 30) of the half window, about 5.5 pixels.
    EXPECT_EQ(image.pixel(32 + 4, 32), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(32 + 7, 32), qRgb(0, 0, 255));
}

TEST_F(DisplayGL, SubImageIsReadTopRowFirst) {
    // Lower half red, upper half green: the boundary runs between pixel rows
    // 31 and 32 (counted from the bottom).
    test::Rect lower(-10, -10, 10, 0, 0, kRed), upper(-10, 0, 10, 10, 0, kGreen);
    display.addDrawable(&lower, 1);
    display.addDrawable(&upper, 1);
    display.display();
    // Starts at column 31 and row 31 from the bottom, 3 wide and 2 high, so it straddles the
    // colour boundary.
    const std::unique_ptr<RawImage> image = display.getSubImage(31, 31, 3, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->channels, 3);
    // 3 * 2 pixels of 3 bytes: the 9-byte rows follow each other without padding.
    ASSERT_EQ(image->pixels.size(), 18u);
    const std::vector<unsigned char> expected = {0,   255, 0, 0,   255, 0, 0,   255, 0,
                                                 255, 0,   0, 255, 0,   0, 255, 0,   0};
    EXPECT_EQ(image->pixels, expected);

    const std::unique_ptr<RawImage> whole = display.getImage();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 64);
    EXPECT_EQ(whole->pixel(0, 0)[1], 255);   // top left green
    EXPECT_EQ(whole->pixel(0, 63)[0], 255);  // bottom left red
}

TEST_F(DisplayGL, PickFindsTheNearerDrawableAndSetsItsHitPoint) {
    // From the eye at z = 10, nearRect covers 32 / (8 * tan(30)) = 6.9 pixels to each side of the
    // centre and far about 11. A pick 8 pixels off centre therefore meets only far.
    test::Rect far(-2, -2, 2, 2, 0, kRed), nearRect(-1, -1, 1, 1, 2, kGreen);
    display.addDrawable(&far, 1);
    display.addDrawable(&nearRect, 1);
    EXPECT_EQ(display.pick(32, 32), &nearRect);
    // The drawable added second has the name 1; unused entries hold -1.
    EXPECT_EQ(display.names[0], 1);
    EXPECT_EQ(display.names[1], -1);
    ASSERT_TRUE(nearRect.hasHitPoint);
    EXPECT_NEAR(nearRect.getHitPoint().z, 2.0, 1e-3);
    // At z = 2 a pixel is 2 * 8 * tan(30) / 64 = 0.14 units wide, so the centre of pixel 32 lies
    // about 0.07 off the axis.
    EXPECT_NEAR(nearRect.getHitPoint().x, 0.0, 0.1);
    EXPECT_FALSE(far.hasHitPoint);

    // Outside the near one only the far one is hit.
    EXPECT_EQ(display.pick(32 + 8, 32), &far);

    // A nearer drawable that is not pickable is never the answer.
    nearRect.pickable = false;
    EXPECT_EQ(display.pick(32, 32), &far);

    // Culled drawables are skipped.
    far.boundingBox.mark2 = 1;
    // nearRect is still not pickable and far is now culled, so nothing is left to hit.
    EXPECT_EQ(display.pick(32, 32), nullptr);
    // The cursor is the pick centre when the position is negative.
    far.boundingBox.mark2 = -1;
    display.cursorX = 32 + 8;
    display.cursorY = 32;
    EXPECT_EQ(display.pick(-1, -1), &far);
}

TEST_F(DisplayGL, PickTieGoesToTheFirstRecordAndEmptyDisplayFindsNothing) {
    EXPECT_EQ(display.pick(32, 32), nullptr);
    for (int n : display.names) EXPECT_EQ(n, -1);

    test::Rect first(-1, -1, 1, 1, 0, kRed), second(-1, -1, 1, 1, 0, kGreen);
    display.addDrawable(&first, 1);
    display.addDrawable(&second, 1);
    // Both rectangles have the same depth, and an equal depth doesn't replace the record found
    // first.
    EXPECT_EQ(display.pick(32, 32), &first);
}

// Logs the order of the calls and requests an abort on entering pass 1. The log belongs to the
// test and must outlive the action's use.
struct PassLog : Action {
    explicit PassLog(std::vector<std::string>* l, int passes) : log(l) { passCount = passes; }
    void begin(DispManager* d) override {
        display = d;
        log->push_back("begin");
    }
    void beginPass(int pass) override {
        log->push_back("pass" + std::to_string(pass));
        if (pass == 1) display->requestAbort();
    }
    void endPass() override { log->push_back("endPass"); }
    void end() override { log->push_back("end"); }
    std::vector<std::string>* log;
};

TEST_F(DisplayGL, AnAbortInPassOneSkipsTheRestButEndRuns) {
    std::vector<std::string> log;
    auto* action = new PassLog(&log, 3);
    display.addAction(action);
    display.display();
    // Pass 1 still gets its endPass after the abort; of the three passes only pass 2 is never
    // begun.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "pass0", "endPass", "pass1", "endPass", "end"}));
    // The next display starts with the abort flag cleared.
    log.clear();
    // With a single pass, beginPass(1) is not reached and no new abort is requested.
    action->passCount = 1;
    display.display();
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "pass0", "endPass", "end"}));
}

// The eye position of the current modelview matrix (a rigid transform).
P3D eyeOfModelview() {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // OpenGL stores matrices by column, so elements 12 to 14 are the translation.
    const double t[3] = {m[12], m[13], m[14]};
    double e[3];
    // The inverse of a rotation is its transpose, so the eye is minus the transposed rotation
    // times t. For topView() t is (0, 0, -10), which gives (0, 0, 10).
    for (int i = 0; i < 3; ++i) e[i] = -(m[4 * i] * t[0] + m[4 * i + 1] * t[1] + m[4 * i + 2] * t[2]);
    return P3D(e[0], e[1], e[2]);
}

TEST_F(DisplayGL, StereoShiftsTheEyesAlongTheSideAxis) {
    std::vector<P3D> eyes;
    test::Probe probe([&] { eyes.push_back(eyeOfModelview()); });
    display.addDrawable(&probe, 1);
    display.display();
    ASSERT_EQ(eyes.size(), 1u);
    EXPECT_NEAR(eyes[0].x, 0.0, 1e-5);
    EXPECT_NEAR(eyes[0].z, 10.0, 1e-4);

    eyes.clear();
    display.stereo = true;
    display.display();
    // Stereo draws the scene once per eye, so the probe runs twice in one display() call.
    ASSERT_EQ(eyes.size(), 2u);
    EXPECT_NEAR(eyes[0].x, -0.04, 1e-5);  // left eye first
    EXPECT_NEAR(eyes[1].x, 0.04, 1e-5);
    EXPECT_NEAR(eyes[1].z, 10.0, 1e-4);
}

TEST_F(DisplayGL, HeadlightTakesTheFirstLightNumber) {
    display.passRenderMode = RenderMode(10);  // lit
    auto* lamp = new GLOmniLight;
    lamp->position[0] = 5.0f;
    // The lamp is added before the headlight is set, so the numbers checked below don't simply
    // follow the order of the calls.
    display.addLight(lamp);
    GLOmniLight head;
    head.followsEye = true;
    display.setHeadlight(&head);
    bool enabled[3] = {};
    GLfloat headPosition[4] = {}, lampPosition[4] = {};
    test::Probe probe([&] {
        for (int i = 0; i < 3; ++i) enabled[i] = glIsEnabled(GL_LIGHT0 + i);
        glGetLightfv(GL_LIGHT0, GL_POSITION, headPosition);
        glGetLightfv(GL_LIGHT1, GL_POSITION, lampPosition);
    });
    display.addDrawable(&probe, 1);
    display.display();
    EXPECT_TRUE(enabled[0]);
    EXPECT_TRUE(enabled[1]);
    EXPECT_FALSE(enabled[2]);
    // Positions are kept in eye coordinates: the headlight sits at the eye.
    EXPECT_NEAR(headPosition[0], 0.0f, 1e-5);
    EXPECT_NEAR(headPosition[2], 0.0f, 1e-4);
    EXPECT_NEAR(lampPosition[0], 5.0f, 1e-5);
    // The lamp stands at z = 0 and the eye at z = 10 looking down, which puts the lamp at -10 in
    // eye coordinates.
    EXPECT_NEAR(lampPosition[2], -10.0f, 1e-4);
    // head is a local object while the display belongs to the fixture and lives longer, so the
    // pointer is cleared before head goes away.
    display.headlight = nullptr;
}

TEST_F(DisplayGL, LightMarkerIsDrawnInItsColour) {
    display.passRenderMode = RenderMode(10);
    auto* lamp = new GLOmniLight;
    lamp->showMarker = true;
    lamp->markerSize = 3;
    display.addLight(lamp);
    display.display();
    const QImage image = target.image();
    // The background has full blue, so some red with little blue marks a marker pixel. Counting
    // them leaves room for shading and the exact outline.
    int reddish = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (qRed(image.pixel(x, y)) > 30 && qBlue(image.pixel(x, y)) < 100) ++reddish;
    EXPECT_GT(reddish, 20);
}

TEST_F(DisplayGL, ProjectiveCameraCapturesTheViewMatrices) {
    display.setCamera(topView(721, 577));
    ProjectiveCamera camera(display.camera, 1);
    P3D centre;
    test::Probe probe([&] {
        // Has to run during drawing, while the camera's matrices are the current ones.
        camera.updateFromGL();
        centre = camera.glCamera.project(0, 0, 0);
    });
    display.addDrawable(&probe, 1);
    display.display();
    // Odd sizes show the integer halving: 721 / 2 gives 360 and 577 / 2 gives 288.
    EXPECT_EQ(camera.glCamera.halfWidth, 360);
    EXPECT_EQ(camera.glCamera.halfHeight, 288);
    // The camera looks at the origin, so it projects to the middle of the view, at the two half
    // sizes.
    EXPECT_NEAR(centre.x, 360.0, 1e-3);
    EXPECT_NEAR(centre.y, 288.0, 1e-3);
}

TEST_F(DisplayGL, OpenGLVersionComesFromTheContext) {
    // glGetString() needs a current context, which the fixture's target provides.
    const double expected = parseOpenGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_GE(expected, 1.3);
    EXPECT_DOUBLE_EQ(getOpenGLVersion(), expected);
}

}  // namespace

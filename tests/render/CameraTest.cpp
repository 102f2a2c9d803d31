// Cameras: derived values, setters, copies and camera list files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "render/Camera.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

namespace {

// Compares Camera's derived values with geometry worked out in the tests, then writes and reads
// camera list files. The first tests build cameras directly and look at angles, half vectors,
// setters, copies and callbacks. The CameraList tests go through writeCameraList() and
// readCameraList(), reach the entries with at() and hand each non-empty list they read to
// deleteCameraList(). Field angles are in degrees from the view axis to the image edge, half of
// the full opening, so kDeg is applied before each std::tan(). Error reports are seen through a
// KexCapture created before the call under test.
constexpr double kDeg = M_PI / 180.0;

TEST(Camera, DefaultCameraHasSquarePixelsWithTheVerticalAngleWinning) {
    Camera c;
    EXPECT_EQ(c.xRes, 720.0);
    EXPECT_EQ(c.yRes, 576.0);
    EXPECT_FLOAT_EQ(c.distance, 1.0f);
    EXPECT_FLOAT_EQ(c.fovY, 45.0f);
    // tan(fovX) = tan(fovY) * 720 / 576 = 1.25
    EXPECT_NEAR(std::tan(c.fovX * kDeg), 1.25, 1e-6);
    // At distance 1 and 45 degrees the image plane is 2 * tan(45) = 2 units high, shared by 576
    // rows.
    EXPECT_NEAR(c.pixelWidth, 2.0 / 576.0, 1e-9);
    EXPECT_DOUBLE_EQ(c.pixelWidth, c.pixelHeight);
    // Looking down -z with up +y: right is +x, the true up +y.
    EXPECT_NEAR(c.HorizHalfVector.x, 1.25, 1e-6);
    EXPECT_NEAR(c.HorizHalfVector.y, 0.0, 1e-12);
    EXPECT_NEAR(c.VertHalfVector.y, 1.0, 1e-6);
    EXPECT_EQ(c.nearClip, -1.0f);
    EXPECT_EQ(c.orientationInterpolationProperty, 1);
    EXPECT_EQ(c.changed, 1);
}

TEST(Camera, UpdateKeepsItsInvariantsForArbitraryViews) {
    // The fixed seed repeats the same views on each run, so a failing index can be looked at
    // again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0), angle(5.0, 60.0), res(50.0, 4000.0);
    for (int i = 0; i < 200; ++i) {
        const P3D eye(coord(rng), coord(rng), coord(rng)), poi(coord(rng), coord(rng), coord(rng));
        // Both angles and both resolutions are drawn independently and rarely fit square pixels,
        // so the camera has to adjust an angle. That is why the checks below use c.fovX and c.fovY
        // and not the values passed in.
        const Camera c(eye, poi, V3D(0.0, 0.0, 1.0), angle(rng), angle(rng), res(rng), res(rng));
        const V3D v = poi - eye;
        SCOPED_TRACE(i);
        // The tolerance is relative: points at opposite corners of the range are about 3464 units
        // apart, which allows an error of about 0.0035.
        EXPECT_NEAR(c.distance, v.length(), v.length() * 1e-6);
        EXPECT_NEAR(c.pixelWidth, c.pixelHeight, 1e-12);
        EXPECT_NEAR(c.HorizHalfVector.length(), std::tan(c.fovX * kDeg) * v.length(), 1e-6 * v.length());
        EXPECT_NEAR(c.VertHalfVector.length(), std::tan(c.fovY * kDeg) * v.length(), 1e-6 * v.length());
        // A dot product grows with both lengths. Scaling the bound by them limits the cosine of
        // the angle to 1e-9, whatever the size of the view.
        const double scale = v.length() * c.HorizHalfVector.length();
        EXPECT_NEAR(dot(c.HorizHalfVector, v), 0.0, 1e-9 * scale);
        EXPECT_NEAR(dot(c.VertHalfVector, v), 0.0, 1e-9 * v.length() * c.VertHalfVector.length());
        EXPECT_NEAR(dot(c.HorizHalfVector, c.VertHalfVector), 0.0,
                    1e-9 * c.HorizHalfVector.length() * c.VertHalfVector.length());
        // Square pixels: both half vectors span the same pixel size.
        EXPECT_NEAR(2.0 * c.HorizHalfVector.length() / c.xRes, 2.0 * c.VertHalfVector.length() / c.yRes,
                    1e-5 * c.pixelHeight + 1e-9);
    }
}

TEST(Camera, UpParallelToTheViewGivesZeroHalfVectorsAndTwoReports) {
    test::KexCapture capture;
    // The view direction (0, 0, -10) is parallel to up, so their cross product is zero and no side
    // axis exists.
    Camera c(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 0, 1), 30, 30, 100, 100);
    EXPECT_EQ(c.HorizHalfVector.length(), 0.0);
    EXPECT_EQ(c.VertHalfVector.length(), 0.0);
    // Drops whatever the constructor reported, so that the count below belongs to a single
    // update().
    capture.clear();
    c.update();
    EXPECT_EQ(capture.count(), 2u);
    EXPECT_TRUE(capture.has(4, "Can't normalize; length <= epsilon."));
}

TEST(Camera, SettersRecomputeAndRefuseBadValues) {
    Camera c(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 1, 0), 45, 45, 400, 300);
    // Zero and negative sizes are refused and the old 400 x 300 stays.
    c.setResolution(0, -5);
    EXPECT_EQ(c.xRes, 400.0);
    EXPECT_EQ(c.yRes, 300.0);
    // Width and height are judged separately: 300 is taken, 0 is refused, which leaves 300 x 300.
    c.setResolution(300, 0);
    EXPECT_EQ(c.xRes, 300.0);
    EXPECT_EQ(c.yRes, 300.0);
    // At 400 x 300 the tangent of fovX was 400 / 300, about 53.1 degrees. With equal sides it
    // falls back to the unchanged fovY.
    EXPECT_NEAR(c.fovX, 45.0, 1e-4);  // square again
    c.setEye(P3D(0, 0, 20));
    EXPECT_FLOAT_EQ(c.distance, 20.0f);

    c.setClip(5.0f, 100.0f);
    EXPECT_EQ(c.nearClip, 5.0f);
    EXPECT_EQ(c.farClip, 100.0f);

    // The image plane reaches 20 world units to each side.
    c.setWindow(-25.0, -1.0, 1.0, 1.0);
    // The left edge at -25 lies beyond -20, so the whole window is refused.
    EXPECT_EQ(c.hasWindow, 0);
    // The order is left, bottom, right, top. All four lie within 20 units of the centre, so this
    // window is accepted.
    c.setWindow(-5.0, -1.0, 1.0, 19.0);
    EXPECT_EQ(c.hasWindow, 1);
    P2D lowerLeft, upperRight;
    c.getWindow(lowerLeft, upperRight);
    EXPECT_EQ(lowerLeft, P2D(-5.0, -1.0));
    EXPECT_EQ(upperRight, P2D(1.0, 19.0));
}

// The callback is a plain function without arguments, so it can only count in a global. A test has
// to reset it before the calls it wants to count.
int callbackCalls = 0;
void countCall() { ++callbackCalls; }

// Counts the virtual update() calls and still runs the base version, so the derived values stay
// right. Calls made while the Camera constructor runs don't reach this override and are not
// counted.
struct CountingCamera : Camera {
    int updates = 0;
    void update() override {
        ++updates;
        Camera::update();
    }
};

TEST(Camera, CopiesDropCallbacksAndAssignmentHonoursAutoUpdate) {
    Camera source(P3D(1, 2, 3), P3D(4, 5, 6), V3D(0, 0, 1), 30, 20, 640, 480);
    source.addCallback(&countCall);
    callbackCalls = 0;
    source.setEye(P3D(1, 2, 4));
    EXPECT_EQ(callbackCalls, 1);

    Camera copy(source);
    // The copy takes the geometry but not the callback registered on the source.
    EXPECT_EQ(copy.callbacks.count, 0);
    EXPECT_EQ(copy.EyePos, source.EyePos);

    CountingCamera target;
    target.addCallback(&countCall);
    source.autoUpdate = 0;
    // Clears the changed flag and the counter, so that what is checked next comes from the
    // assignment alone.
    target.setChanged(0);
    target.updates = 0;
    // The derived class's own operator= hides Camera's and takes no plain Camera, hence the cast.
    // A virtual update() called from the assignment still reaches the counting override.
    static_cast<Camera&>(target) = source;
    // Assignment also removes the callback that the target had registered itself.
    EXPECT_EQ(target.callbacks.count, 0);
    EXPECT_EQ(target.updates, 0);
    // Even with the update held back, the target is marked as changed.
    EXPECT_EQ(target.isChanged(), 1);
    source.autoUpdate = 1;
    static_cast<Camera&>(target) = source;
    // The counter was still 0 after the first assignment, so this one update comes from autoUpdate
    // = 1 in the source.
    EXPECT_EQ(target.updates, 1);
}

// ------------------------------------------------------------ camera files

Camera* at(const PointerArray& list, int i) { return static_cast<Camera*>(list.get(i)); }

TEST(CameraList, RoundTripKeepsCountDecimalsAndTheFirstResolution) {
    test::TempDir dir;
    const std::string file = dir.file("path.cam");
    PointerArray cameras;
    // The eye has more digits than a double holds, and the three cameras differ in resolution, so
    // the test shows what the file keeps and what it loses.
    Camera a(P3D(3512345.123456789012, 5401234.987654321, 812.5), P3D(3512000.25, 5402000.5, 400.0),
             V3D(0, 0, 1), 40, 33.123456789, 800, 600);
    a.setClip(12.3456789f, 98765.4321f);
    a.velocity = 2.75f;
    a.Tension = 0.3333333f;
    a.Bias = -0.125f;
    Camera b(P3D(1, 2, 3), P3D(1, 12, 3), V3D(0, 0, 1), 45, 45, 1024, 768);
    b.orientationInterpolationProperty = 0;
    b.setWindow(-1.0, -2.0, 3.0, 4.0);
    Camera c(P3D(-1, -2, -3), P3D(0, 0, 0), V3D(0, 0, 1), 20, 10, 320, 200);
    // The list holds pointers to cameras on the stack, so only the list read back goes to
    // deleteCameraList().
    cameras.append(&a);
    cameras.append(&b);
    cameras.append(&c);
    {
        test::GermanLocale german;  // numbers keep their decimal point
        ASSERT_TRUE(writeCameraList(cameras, file.c_str()));
    }
    const std::string text = test::readFile(file);
    // rfind() with position 0 can match only at the start of the text, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("RESOLUTION  800  600\n\nBEGIN_CAMERAS\n\n# Camera 1:\n", 0), 0u);
    // fovY is a float: the nearest one to 33.123456789 prints as 33.123455 with six decimals.
    EXPECT_NE(text.find("FOVY  33.123455\n"), std::string::npos);
    // Doubles near 3512345 are about 4.7e-10 apart, so the printed digits leave the literal after
    // the ninth decimal.
    EXPECT_NE(text.find("EYE 3512345.1234567891806364 5401234.9876543208956718 812.5000000000000000\n"),
              std::string::npos);
    EXPECT_NE(text.find("ORIENTATION_INTERPOLATION_PROPERTY   linear\nWINDOW  -1.000000 -2.000000 3.000000 "
                        "4.000000\nCALCFRAME\n# Camera 3:"),
              std::string::npos);

    PointerArray back = readCameraList(file.c_str());
    ASSERT_EQ(back.count, 3);
    for (int i = 0; i < 3; ++i) {
        // Cameras 2 and 3 were 1024 x 768 and 320 x 200, but the single header with the first
        // camera's size applies to all three.
        EXPECT_EQ(at(back, i)->xRes, 800.0) << i;
        EXPECT_EQ(at(back, i)->yRes, 600.0) << i;
    }
    EXPECT_NEAR(at(back, 0)->EyePos.x, a.EyePos.x, 1e-9);
    EXPECT_NEAR(at(back, 0)->EyePos.y, a.EyePos.y, 1e-9);
    EXPECT_FLOAT_EQ(at(back, 0)->fovY, 33.123455f);
    EXPECT_FLOAT_EQ(at(back, 0)->nearClip, 12.345679f);
    EXPECT_FLOAT_EQ(at(back, 0)->farClip, 98765.429688f);
    EXPECT_FLOAT_EQ(at(back, 0)->velocity, 2.75f);
    // Six decimals reach the file. The original 0.3333333 is about 3e-7 away, too far for
    // EXPECT_FLOAT_EQ to accept.
    EXPECT_FLOAT_EQ(at(back, 0)->Tension, 0.333333f);
    EXPECT_FLOAT_EQ(at(back, 0)->Bias, -0.125f);
    EXPECT_EQ(at(back, 0)->orientationInterpolationProperty, 1);
    EXPECT_EQ(at(back, 1)->orientationInterpolationProperty, 0);
    EXPECT_EQ(at(back, 1)->hasWindow, 1);
    EXPECT_EQ(at(back, 1)->window[3], 4.0);
    // Clip values never set (-1) are not taken back.
    EXPECT_EQ(at(back, 1)->nearClip, -1.0f);
    deleteCameraList(back);
    EXPECT_EQ(back.count, 0);
}

// A long flight: the heap work of reading grows with the number of cameras,
// not with its square (a list growing by a fixed step copies itself over
// and over: 200,000 lines took 22 s).
TEST(CameraList, ReadingGrowsLinearlyWithTheCameras) {
    if (!test::AllocationWatch::available()) GTEST_SKIP() << "needs the AddressSanitizer build";
    test::TempDir dir;
    // Returns the bytes allocated while reading a list of the given length, as a double so that
    // the ratio below is not an integer division.
    auto bytesToRead = [&](int cameras) {
        const std::string file = dir.file("flight" + std::to_string(cameras) + ".cam");
        std::string text = "RESOLUTION 720 576\nBEGIN_CAMERAS\n";
        // Each x is the camera's index, so the last entry must show cameras - 1 if nothing was
        // lost or reordered.
        for (int i = 0; i < cameras; ++i) text += "EYE " + std::to_string(i) + " 0 100\nCALCFRAME\n";
        test::writeFile(file, text);
        // Started after the text is built and written, so those allocations don't count.
        test::AllocationWatch watch;
        PointerArray list = readCameraList(file.c_str());
        // Taken before the checks and the deletion can add allocations of their own.
        const size_t bytes = watch.total();
        EXPECT_EQ(list.count, cameras);
        EXPECT_EQ(static_cast<Camera*>(list.get(cameras - 1))->EyePos.x, cameras - 1);
        deleteCameraList(list);
        return double(bytes);
    };
    const double few = bytesToRead(5000);
    const double many = bytesToRead(20000);
    // Four times the cameras: four times the bytes and some slack; a list
    // growing by a fixed step asks for about sixteen times as much.
    EXPECT_LT(many / few, 6.0) << few << " bytes for 5,000 cameras, " << many << " for 20,000";
}

TEST(CameraList, EmptyListCreatesNoFileAndUnwritablePathIsReported) {
    test::TempDir dir;
    PointerArray none;
    // Nothing to write counts as success, and the file is not even created.
    EXPECT_TRUE(writeCameraList(none, dir.file("empty.cam").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.cam")));

    test::KexCapture capture;
    Camera c;
    PointerArray one;
    one.append(&c);
    EXPECT_FALSE(writeCameraList(one, dir.file("missing/folder/x.cam").c_str()));
    // last() is read next, so the test stops here if nothing was reported.
    ASSERT_FALSE(capture.empty());
    EXPECT_EQ(capture.last().where, "writeCameraList()");
    EXPECT_EQ(capture.last().message, "Can't open camera file");
}

TEST(CameraList, MissingFileIsReportedAndGivesNoCamera) {
    test::KexCapture capture;
    PointerArray list = readCameraList(test::dataPath("render/does_not_exist.cam").c_str());
    // A file without BEGIN_CAMERAS gives the same empty list, so the count alone doesn't tell a
    // caller that opening failed; the report does.
    EXPECT_EQ(list.count, 0);
    ASSERT_EQ(capture.count(), 1u);
    EXPECT_EQ(capture.last().level, 4);
    EXPECT_EQ(capture.last().where, "readCameraList()");
    EXPECT_EQ(capture.last().message, "Can't open camera file");
}

TEST(CameraList, FileWithoutBeginCamerasHasNoCamera) {
    PointerArray list = readCameraList(test::dataPath("render/no_begin.cam").c_str());
    EXPECT_EQ(list.count, 0);
}

TEST(CameraList, BlockWithoutAnglesOrResolutionStartsFromTheCameraDefaults) {
    PointerArray list = readCameraList(test::dataPath("render/defaults.cam").c_str());
    ASSERT_EQ(list.count, 1);
    // Refers to a camera owned by the list, so it must not be used after deleteCameraList().
    const Camera& c = *at(list, 0);
    EXPECT_EQ(c.xRes, 720.0);
    EXPECT_EQ(c.yRes, 576.0);
    EXPECT_FLOAT_EQ(c.fovY, 45.0f);
    EXPECT_NEAR(std::tan(c.fovX * kDeg), 1.25, 1e-6);
    EXPECT_EQ(c.nearClip, -1.0f);
    EXPECT_EQ(c.velocity, 1.0f);
    deleteCameraList(list);
}

TEST(CameraList, AWindowOnceReadAppliesToEveryLaterCameraThatCanTakeIt) {
    PointerArray list = readCameraList(test::dataPath("render/windows.cam").c_str());
    // Stops the test before at() could be asked for an entry that isn't there.
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(at(list, 0)->hasWindow, 0);
    EXPECT_EQ(at(list, 1)->hasWindow, 1);
    EXPECT_EQ(at(list, 1)->window[0], 1.0);
    EXPECT_EQ(at(list, 1)->window[3], 3.0);
    // Eye at distance 1: the image plane reaches only 1 unit, the window 3.
    EXPECT_EQ(at(list, 2)->hasWindow, 0);
    // The third camera couldn't take the window, yet the fourth has it: a refusal doesn't discard
    // the value carried along.
    EXPECT_EQ(at(list, 3)->hasWindow, 1);
    EXPECT_EQ(at(list, 3)->xRes, 400.0);
    deleteCameraList(list);
}

TEST(CameraList, KeysAreCaseInsensitiveAndKeyFrameValuesResetPerCamera) {
    PointerArray list = readCameraList(test::dataPath("render/keys.cam").c_str());
    ASSERT_EQ(list.count, 3);
    const Camera& first = *at(list, 0);
    EXPECT_EQ(first.EyePos, P3D(5, 6, 7));  // "EYE 1 2" has too few numbers
    EXPECT_EQ(first.Poi, P3D(5, 6, 0));
    EXPECT_EQ(first.xRes, 1024.0);  // no RESOLUTION header: XRES counts, "%d" of 1024.5
    EXPECT_EQ(first.yRes, 480.0);
    EXPECT_FLOAT_EQ(first.nearClip, 1.5f);
    EXPECT_FLOAT_EQ(first.farClip, 2000.0f);
    EXPECT_FLOAT_EQ(first.velocity, 2.5f);
    EXPECT_FLOAT_EQ(first.Tension, 0.25f);
    EXPECT_FLOAT_EQ(first.Bias, -0.5f);
    EXPECT_EQ(first.orientationInterpolationProperty, 0);  // "linear" wins over "cubic"

    // Tension, Bias and the interpolation go back to 0, 0 and 1 for each block, while velocity and
    // the clip values stay until a later line replaces them.
    const Camera& second = *at(list, 1);
    EXPECT_EQ(second.Tension, 0.0f);
    EXPECT_EQ(second.Bias, 0.0f);
    EXPECT_EQ(second.orientationInterpolationProperty, 1);
    EXPECT_FLOAT_EQ(second.velocity, 2.5f);  // carried over
    EXPECT_FLOAT_EQ(second.nearClip, 1.5f);
    // "Linear" does not match case-sensitively: the value stays cubic.
    EXPECT_EQ(at(list, 2)->orientationInterpolationProperty, 1);
    deleteCameraList(list);
}

}  // namespace

// The demo data's 3D start camera list.
#include <gtest/gtest.h>

#include <QFile>

#include "render/Camera.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

namespace {

// Writes the demo camera lists to a temporary folder and reads them back with readCameraList(), so
// writer and reader are checked as a pair. Each test first asserts that writing worked and that
// the count is right, because the entries are then reached by index.
TEST(DemoData, StartCameraListLooksAcrossTheArea) {
    test::TempDir dir;
    QString error;
    ASSERT_TRUE(demo::writeStartCameras(QString::fromStdString(dir.path()), demo::Options(), &error))
        << error.toStdString();
    PointerArray cameras = readCameraList((dir.path() + "/" + demo::kStartCameras3D).c_str());
    ASSERT_EQ(cameras.count, 1);
    const Camera& c = *static_cast<Camera*>(cameras.get(0));
    EXPECT_EQ(c.xRes, 720.0);
    EXPECT_EQ(c.yRes, 576.0);
    EXPECT_EQ(c.EyePos, P3D(5000.0, -2000.0, 3000.0));
    EXPECT_EQ(c.Poi, P3D(5000.0, 5000.0, 0.0));
    EXPECT_EQ(c.up, V3D(0.0, 0.0, 1.0));
    EXPECT_EQ(c.nearClip, -1.0f);
    deleteCameraList(cameras);
}

TEST(DemoData, FlightCrossesTheAreaNorthward) {
    test::TempDir dir;
    QString error;
    ASSERT_TRUE(demo::writeFlightCameras(QString::fromStdString(dir.path()), demo::Options(), &error))
        << error.toStdString();
    PointerArray cameras = readCameraList((dir.path() + "/" + demo::kFlightCameras3D).c_str());
    ASSERT_EQ(cameras.count, 300);
    // Positions count from the area's corner, and this one length bounds both x and y.
    const double side = demo::kAreaEast - demo::kAreaWest;
    // Lies below every allowed y, so the first camera passes the strictly increasing check too.
    double lastY = -1;
    for (int i = 0; i < cameras.count; ++i) {
        const Camera& c = *static_cast<Camera*>(cameras.get(i));
        EXPECT_EQ(c.xRes, 800.0);
        EXPECT_GT(c.EyePos.y, lastY);
        lastY = c.EyePos.y;
        EXPECT_TRUE(c.EyePos.x > 0 && c.EyePos.x < side && c.EyePos.y > 0 && c.EyePos.y < side) << i;
        EXPECT_GT(c.EyePos.z, 800.0);
        // The target is lower than the eye, so each view looks downwards.
        EXPECT_LT(c.Poi.z, c.EyePos.z);
    }
    deleteCameraList(cameras);
}

}  // namespace

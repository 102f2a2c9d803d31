// Hierarchical map pyramids: reading, the view's level choice, the loader
// (in the view update and on its own thread) and the node uploads.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "render/Camera.h"
#include "terrain/texture/HierTexData.h"
#include "tests/render/GLTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

tt::Pixels solid(int w, int h, uint8_t v) {
    return tt::pattern(w, h, 3, [=](int, int, int) { return v; });
}

class HierGL : public ::testing::Test {
protected:
    void SetUp() override {
        target = std::make_unique<test::GLTarget>(64, 64);
        if (!target->ok()) GTEST_SKIP() << "no GL context";
        // 2 x 2 nodes of 32 x 32 over a picture of 58 x 64 (90 % wide),
        // stored levels 0 and 1; rows are named from the bottom.
        tt::writeText(dir.file("m.mpf"),
                      "[BASENAME]\nm\n[RESOLUTION]\n64 64\n[SIZE]\n58 64\n[PARTS]\n2 2\n"
                      "[MAXLEVEL]\n1\n[BBOXES]\n(0,0,0) (100,100,0)\n(0,0,0) (1,1,0)\n"
                      "(0,0,0) (1,1,0)\n(0,0,0) (1,1,0)\n");
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 2; ++r) {
                const std::string stem =
                    dir.file("m.") + char('a') + char('a' + c) + char('a') + char('a' + r);
                tt::writeTiff(stem + "a.tiff", solid(32, 32, uint8_t(40 + 50 * c + 20 * r)));
                tt::writeTiff(stem + "b.tiff", solid(16, 16, uint8_t(41 + 50 * c + 20 * r)));
            }
    }
    Camera overhead(double height) {
        Camera camera;
        camera.EyePos = P3D(50, 50, height);
        camera.xRes = 64;
        camera.yRes = 64;
        camera.fovX = camera.fovY = 30;
        return camera;
    }
    test::TempDir dir;
    std::unique_ptr<test::GLTarget> target;
};

TEST_F(HierGL, PlainDescriptionIsOneLevelHierarchy) {
    OGCHMap2DTexData p;
    p.threaded = false;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(p.readMpf(dir.file("m.mpf")));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.hLevelCount, 1);
    ASSERT_TRUE(p.topNode());
    EXPECT_EQ(p.topNode()->fileName, dir.file("m.mpf"));
    EXPECT_EQ(p.topNode()->segments.size(), 4u);
    EXPECT_EQ(p.maxLevel, 1);
    // (32 - (64 - 58)) / 32
    EXPECT_FLOAT_EQ(p.lastFractionX, 26.0f / 32.0f);
    EXPECT_FLOAT_EQ(p.lastFractionY, 1.0f);
    double origin[2], corner[2];
    p.segmentTexRect(1, 0, origin, corner);
    EXPECT_DOUBLE_EQ(corner[0] - origin[0], 26.0 / 32.0);
    p.segmentTexRect(0, 0, origin, corner);
    EXPECT_DOUBLE_EQ(corner[0], 1.0);
}

TEST_F(HierGL, ViewUpdateLoadsStepByStepAndUploads) {
    OGCHMap2DTexData p;
    p.threaded = false;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(p.readMpf(dir.file("m.mpf")));
    testing::internal::GetCapturedStderr();
    p.computeBoxes();
    const double extent[1] = {1.0};
    const int offset[1] = {-10};  // finer than anything stored: level 0
    p.setLayers(1, extent, offset);
    EXPECT_EQ(p.updateView(overhead(400)), 3);
    OGCTexData* node = static_cast<OGCTexData*>(p.topNode()->segment(0, 0));
    EXPECT_EQ(node->wantedLevel, 0);
    EXPECT_EQ(node->loadedLevel, 0);  // level 1 first, then level 0
    EXPECT_EQ(p.loads.load(), 8);
    EXPECT_GT(p.loadedBytes.load(), 0);
    // Row 0 of the grid is the top row: its tile is the bottom-counted row 1.
    EXPECT_EQ(node->getPixel(0, 1, 1)[0], 60.0f);
    p.bindSegment(0, 0);
    EXPECT_EQ(node->nodeState.load(), 0);
    EXPECT_GT(p.nodeUploads, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const int uploads = p.nodeUploads;
    p.bindSegment(0, 0);  // nothing new to upload
    EXPECT_EQ(p.nodeUploads, uploads);
    testing::internal::CaptureStderr();
    p.bindSegment(5, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Segment-index out of bounds!!"),
              std::string::npos);

    // Without layers every top node falls back to the coarsest level; the
    // finer pictures are dropped and the coarse one uploaded by a forced bind.
    p.setLayers(0, nullptr, nullptr);
    p.updateView(overhead(400));
    EXPECT_EQ(node->loadedLevel, 1);
    EXPECT_TRUE(node->images[0].empty());
    EXPECT_EQ(node->nodeState.load(), 2);
    p.bindSegmentForced(0, 0);
    EXPECT_EQ(node->nodeState.load(), 0);
}

TEST_F(HierGL, LoaderThreadStartsRefinesAndStops) {
    auto p = std::make_unique<OGCHMap2DTexData>();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(p->readMpf(dir.file("m.mpf")));
    testing::internal::GetCapturedStderr();
    p->computeBoxes();
    const double extent[1] = {1.0};
    const int offset[1] = {-10};
    p->setLayers(1, extent, offset);
    EXPECT_FALSE(p->loaderRunning());
    p->updateView(overhead(400));
    EXPECT_TRUE(p->loaderRunning());
    OGCTexData* node = static_cast<OGCTexData*>(p->topNode()->segment(1, 1));
    for (int i = 0; i < 500 && p->loads.load() < 8; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(p->loads.load(), 8);
    {
        std::lock_guard<std::mutex> guard(node->nodeLock());
        EXPECT_EQ(node->loadedLevel, 0);
    }
    p->stopLoader();
    EXPECT_FALSE(p->loaderRunning());
    p.reset();  // a second stop in the destructor is harmless
}

TEST_F(HierGL, HierarchicalDescriptionChecks) {
    tt::writeText(dir.file("h.txt"), "[BASENAME]\nm\n[RESOLUTION]\n64 64\n[PARTS]\n1 1\n[MAXLEVEL]\n1\n");
    OGCHMap2DTexData p;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p.readMpf(dir.file("h.txt")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Couldn't read # of HLevels."),
              std::string::npos);
    EXPECT_EQ(subPyramidLetters(1, 2), "bc");
    EXPECT_TRUE(hasMpfExtension("a.MPF"));
    EXPECT_FALSE(hasMpfExtension("a.mPf"));
}

// A description whose size lies at the limit of int reads without an
// overflow in the share of the last segment column.
TEST(HierTexData, SizeAtTheLimitOfInt) {
    OGCHMap2DTexData p;
    p.threaded = false;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    p.readMpf(test::dataPath("terrain/size-int-min.mpf"));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::isfinite(p.lastFractionX));
    EXPECT_TRUE(std::isfinite(p.lastFractionY));
}

TEST_F(HierGL, FastStartCutsTheOverviewPicture) {
    // 32 x 32 overview at level 1 ('b'): the top-left quarter 10, the rest 90.
    tt::writeTiff(dir.file("m.minpic.b.tiff"), tt::pattern(32, 32, 3, [](int x, int y, int) {
                      return uint8_t(x < 16 && y < 16 ? 10 : 90);
                  }));
    OGCHMap2DTexData p;
    p.threaded = false;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(p.readMpf(dir.file("m.mpf")));
    testing::internal::GetCapturedStderr();
    p.loadStart();
    auto* topLeft = static_cast<OGCTexData*>(p.topNode()->segment(0, 0));
    auto* bottomLeft = static_cast<OGCTexData*>(p.topNode()->segment(0, 1));
    EXPECT_EQ(topLeft->loadedLevel, 1);
    EXPECT_EQ(topLeft->wantedLevel, 1);
    EXPECT_EQ(topLeft->levelWidth[1], 16);
    EXPECT_EQ(topLeft->getPixel(1, 3, 3)[0], 10.0f);
    EXPECT_EQ(bottomLeft->getPixel(1, 3, 3)[0], 90.0f);
    EXPECT_EQ(topLeft->nodeState.load(), 0);  // bound and uploaded at once
    EXPECT_EQ(p.loads.load(), 0);             // no tile file was read
}

TEST_F(HierGL, NodesOpenTheirSubPyramidsAndRefine) {
    // Two hierarchy levels: a top pyramid of 2 x 1 nodes, each with a
    // sub-pyramid of 2 x 1 finer nodes in the folder named by its letters.
    const std::string root = dir.file("hb");
    std::filesystem::create_directories(root + "/taa");
    std::filesystem::create_directories(root + "/tba");
    tt::writeText(dir.file("h.txt"),
                  "[BASENAME]\nhb\n[RESOLUTION]\n64 32\n[PARTS]\n2 1\n[MAXLEVEL]\n1\n"
                  "[MAXHLEVELS]\n2\n[HLEVELS]\n2 1 2 2 1\n2 1 2 1 1\n");
    tt::writeText(root + "/d.mpf", "[BASENAME]\nt\n[RESOLUTION]\n64 32\n[PARTS]\n2 1\n[MAXLEVEL]\n1\n");
    for (const char* c : {"a", "b"}) {
        tt::writeTiff(root + "/t.a" + c + "aaa.tiff", solid(32, 32, 20));
        tt::writeTiff(root + "/t.a" + c + "aab.tiff", solid(16, 16, 21));
        const std::string sub = root + "/t" + c + "a";
        tt::writeText(sub + "/d.mpf", "[BASENAME]\ns\n[RESOLUTION]\n64 32\n[PARTS]\n2 1\n[MAXLEVEL]\n1\n");
        for (const char* d : {"a", "b"}) {
            tt::writeTiff(sub + "/s.a" + d + "aaa.tiff", solid(32, 32, 70));
            tt::writeTiff(sub + "/s.a" + d + "aab.tiff", solid(16, 16, 71));
        }
    }
    OGCHMap2DTexData p;
    p.threaded = false;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(p.readMpf(dir.file("h.txt")));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.hLevelCount, 2);
    EXPECT_EQ(p.finestColumns(), 4);
    EXPECT_EQ(p.levelToH[0], 1);
    EXPECT_EQ(p.levelToH[2], 0);
    EXPECT_EQ(p.levelInH[2], 0);
    p.boxes.assign(1, BBox3D(P3D(0, 0, 0), P3D(100, 100, 0)));
    p.header.segmentBoxes.assign(1, BBox3D(P3D(0, 0, 0), P3D(100, 100, 0)));
    p.computeBoxes();
    const double extent[1] = {10.0};
    const int offset[1] = {-10};
    p.setLayers(1, extent, offset);
    p.updateView(overhead(400));
    auto* node = static_cast<OGCTexData*>(p.topNode()->segment(1, 0));
    EXPECT_EQ(node->loadedLevel, 0);
    ASSERT_TRUE(node->opened);
    ASSERT_EQ(node->segments.size(), 2u);
    p.updateView(overhead(400));  // the new children get their wanted levels
    auto* child = static_cast<OGCTexData*>(node->segment(1, 0));
    EXPECT_EQ(child->loadedLevel, 0);
    EXPECT_EQ(child->getPixel(0, 2, 2)[0], 70.0f);
    p.bindSegment(3, 0);
    EXPECT_EQ(p.currentNode, child);
    EXPECT_EQ(p.currentHIndex, 1);
}

}  // namespace

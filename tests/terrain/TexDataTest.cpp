// Pyramid textures of the display engine: tile levels with their dummy and
// white fallbacks, uploads per chosen level, overviews, and the display
// engine's texture set-up through the installed hooks.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "render/DispOpenGL.h"
#include "render/TextureAccess.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/texture/TexData.h"
#include "tests/render/GLTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

tt::Pixels solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    return tt::pattern(w, h, 3, [=](int, int, int c) { return c == 0 ? r : c == 1 ? g : b; });
}

class TexDataGL : public ::testing::Test {
protected:
    void SetUp() override {
        target = std::make_unique<test::GLTarget>(64, 64);
        if (!target->ok()) GTEST_SKIP() << "no GL context";
        installTerrainDisplayHooks();
        // Two segments of 32 x 32, two stored levels; the second segment's
        // level-0 tile is missing, its level-1 tile comes from the dummy.
        tt::writeText(dir.file("terrain.mpf"),
                      "[BASENAME]\nt\n[RESOLUTION]\n64 32\n[PARTS]\n2 1\n[MAXLEVEL]\n1\n");
        tt::writeTiff(dir.file("t.aaaaa.tiff"), solid(32, 32, 200, 10, 10));
        tt::writeTiff(dir.file("t.aaaab.tiff"), solid(16, 16, 10, 200, 10));
        tt::writeTiff(dir.file("t.abaab.tiff"), solid(16, 16, 10, 10, 200));
        tt::writeTiff(dir.file("t.dummy.aaaab.tiff"), solid(16, 16, 1, 2, 3));
        tt::writeTiff(dir.file("terrain.lr.tiff"), solid(8, 4, 50, 60, 70));
    }
    // Reads a description of the fixture, its warnings kept off the log.
    bool readQuietly(OGCTexData& p, const std::string& name = "terrain.mpf") {
        testing::internal::CaptureStderr();
        const bool ok = p.readMpf(dir.file(name));
        testing::internal::GetCapturedStderr();
        return ok;
    }
    test::TempDir dir;
    std::unique_ptr<test::GLTarget> target;
};

TEST_F(TexDataGL, SegmentsLevelsAndFallbacks) {
    OGCTexData p;
    ASSERT_TRUE(readQuietly(p));
    ASSERT_EQ(p.segments.size(), 2u);
    OGTexData* a = p.segment(0, 0);
    EXPECT_EQ(a->levelWidth[0], 32);
    EXPECT_EQ(a->levelWidth[1], 16);
    EXPECT_EQ(a->levelWidth[5], 1);  // derived from the last stored level
    EXPECT_EQ(a->getPixel(0, 3, 3)[0], 200.0f);
    EXPECT_EQ(a->format, unsigned(GL_RGB8));
    // Column 1 at level 0: neither tile nor dummy, so white 1024 x 1024.
    OGTexData* b = p.segment(1, 0);
    EXPECT_EQ(b->levelWidth[0], 1024);
    EXPECT_EQ(b->getPixel(0, 100, 100)[1], 255.0f);
    // Level 1 has its own tile; the dummy serves only missing tiles.
    EXPECT_EQ(b->getPixel(1, 1, 1)[2], 200.0f);
    EXPECT_EQ(p.segment(2, 0), nullptr);

    OGTexData lone;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(lone.loadTileLevel(dir.file("t"), 1, 0, 1, 1, false));
    testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(lone.loadTileLevel(dir.file("t"), 5, 5, 1, 1, false));  // dummy
    EXPECT_NE(testing::internal::GetCapturedStderr().find("twice loaded"), std::string::npos);
    EXPECT_EQ(lone.getPixel(1, 0, 0)[0], 1.0f);
    EXPECT_FALSE(lone.loadTileLevel(dir.file("t"), 5, 5, 0, 1, true));
    EXPECT_FALSE(lone.loadTileLevel(dir.file("t"), 0, 0, -1, 1, false));

    // More segments than the two letters of a name can tell apart.
    tt::writeText(dir.file("wide.mpf"),
                  "[BASENAME]\nt\n[RESOLUTION]\n64 32\n[PARTS]\n677 1\n[MAXLEVEL]\n0\n");
    OGCTexData wide;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(wide.readMpf(dir.file("wide.mpf")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Too many Parts"), std::string::npos);
    EXPECT_TRUE(wide.segments.empty());
}

TEST_F(TexDataGL, BindAtLevelTwoThenFourUploadsOnce) {
    OGCTexData p;
    ASSERT_TRUE(readQuietly(p));
    OGTexData* a = p.segment(0, 0);
    p.chosenLevel[0] = 2;
    p.bindSegment(0, 0);
    const int afterFirst = a->uploads;
    EXPECT_GT(afterFirst, 0);
    EXPECT_EQ(a->loadedLevel, 2);
    p.chosenLevel[0] = 4;
    p.bindSegment(0, 0);
    EXPECT_EQ(a->uploads, afterFirst);
    EXPECT_EQ(a->loadedLevel, 2);
    p.chosenLevel[0] = 0;
    p.bindSegment(0, 0);
    EXPECT_GT(a->uploads, afterFirst);
    EXPECT_EQ(a->loadedLevel, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const int before = a->uploads;
    p.chosenLevel[0] = 27;
    testing::internal::CaptureStderr();
    p.bindSegment(0, 0);
    p.bindSegment(7, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error in Part (0/0)"), std::string::npos);
    EXPECT_NE(err.find("Segment-index out of bounds!!"), std::string::npos);
    EXPECT_EQ(a->uploads, before);

    // Release policy 2 frees each uploaded level picture.
    p.setReleasePolicy(2);
    p.chosenLevel[1] = 1;
    p.bindSegment(1, 0);
    EXPECT_TRUE(p.segment(1, 0)->images[1].empty());
}

TEST_F(TexDataGL, UploadTextureScalesAndRamps) {
    OGTexData t;
    std::vector<uint8_t> rgb(300 * 200 * 3, 90);
    ASSERT_TRUE(t.uploadTexture(rgb, GL_RGB, 300, 200, 1, 0, nullptr));
    EXPECT_EQ(t.levelWidth[0], 256);
    EXPECT_EQ(t.levelHeight[0], 128);
    EXPECT_DOUBLE_EQ(t.scaleS, double(300.0f / 256.0f));
    EXPECT_EQ(t.levelCount, 9);

    OGTexData r;
    std::vector<uint8_t> rgba(8 * 8 * 4, 255);
    ASSERT_TRUE(r.uploadTexture(rgba, GL_RGBA, 8, 8, 0, 2, nullptr));
    EXPECT_EQ(r.getPixel(0, 0, 3)[3], 0.0f);    // outer ring
    EXPECT_EQ(r.getPixel(0, 1, 3)[3], 127.0f);  // second ring: 1 / 2 x 255
    EXPECT_EQ(r.getPixel(0, 4, 4)[3], 255.0f);  // inside

    // Pixel layouts other than the listed ones, and too few pixels, make no
    // texture at all.
    OGTexData refused;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(refused.uploadTexture(rgb, GL_BGR, 300, 200, 1, 0, nullptr));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(refused.uploadTexture(std::vector<uint8_t>(8 * 8 * 3), GL_RGBA, 8, 8, 1, 0, nullptr));
    EXPECT_EQ(refused.glName, 0u);
    EXPECT_EQ(refused.channels, 3);
}

TEST_F(TexDataGL, SplitNamesAndOverview) {
    OGTexData t;
    const std::string a = "a", b = "b", c = "c";
    t.setSplitFileNames(&a, &b, &c, &a);
    testing::internal::CaptureStderr();
    t.setSplitFileNames(&b, &b, &b, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.splitStems[0], "a");
    EXPECT_NE(err.find("some to Null; but that's not allowed!!"), std::string::npos);

    OGCTexData p;
    ASSERT_TRUE(readQuietly(p));
    p.createLowRes(1);
    ASSERT_TRUE(p.lowRes);
    EXPECT_EQ(p.lowRes->levelWidth[0], 32);
    EXPECT_EQ(p.lowRes->getPixel(0, 2, 2)[1], 200.0f);   // segment 0 at level 1 is green
    EXPECT_EQ(p.lowRes->getPixel(0, 20, 2)[2], 200.0f);  // segment 1 blue
    p.setUseLowRes(true);
    EXPECT_TRUE(p.bindLowRes(0));

    p.extendSegmentBox(1, 0, P3D(1, 2, 3));
    EXPECT_TRUE(p.boxes[1].contains(P3D(1, 2, 3)));
    testing::internal::CaptureStderr();
    p.setSegmentBox(2, 0, BBox3D());
    p.extendSegmentBox(0, 1, P3D(0, 0, 0));
    const std::string boxErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(boxErr.find("BBox adress not in array!\n"), std::string::npos);
    EXPECT_NE(boxErr.find("BBox adress not in array!  (0/1)"), std::string::npos);
}

TEST_F(TexDataGL, DisplaySharesByNameAndLoadsOverview) {
    DispOpenGL display;
    display.setTextureFolder(dir.path() + "/");
    testing::internal::CaptureStderr();
    DisplayTexture* pyramid = display.setupTextureFile("terrain.mpf", 0, nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(pyramid, nullptr);
    auto* data = dynamic_cast<OGCTexData*>(pyramid);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->lowRes);
    EXPECT_EQ(data->lowRes->levelWidth[0], 8);
    EXPECT_EQ(display.setupTextureFile("terrain.mpf", 0, nullptr), pyramid);

    tt::writePng(dir.file("sign.png"), solid(16, 8, 1, 2, 3));
    DisplayTexture* image = display.setupTextureFile("sign.png", 0, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(dynamic_cast<OGTexData*>(image)->glName, 0u);
    EXPECT_EQ(display.setupTextureFile("sign.png", 0, nullptr), image);
    EXPECT_EQ(display.setupTextureFile("missing.png", 0, nullptr), nullptr);
    EXPECT_EQ(readDisplayPicture(dir.file("sign.png").c_str())->width, 16);
}

TEST_F(TexDataGL, MaterialsReachTheTextureManager) {
    TextureAccess* access = textureAccess();
    ASSERT_NE(access, nullptr);
    TextureDesc request;
    request.set(dir.file("terrain.lr.tiff").c_str(), 1, 255, 0, 1, 0);
    const unsigned int handle = access->createTexture(request);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(access->textureWidth(handle), 8);
    EXPECT_EQ(access->getImageWidth(handle), 0);
    EXPECT_FALSE(access->isMpfTexture(handle));
    EXPECT_TRUE(access->bindTexture(handle, 0));
    EXPECT_EQ(access->createTexture(request), handle);
    EXPECT_TRUE(access->getActiveArea(handle).direct);
    access->unloadUnused(1);
}

TEST_F(TexDataGL, SeamBordersUploadWithTheirRing) {
    OGCTexData p;
    ASSERT_TRUE(readQuietly(p));
    p.makeSeamBorders();
    OGTexData* a = p.segment(0, 0);
    ASSERT_EQ(a->levelWidth[1], 18);
    // Level 1 of both segments is 16 x 16: the ring's right column is the
    // neighbour's (blue) left column; the outer left column repeats red-green.
    EXPECT_EQ(a->getPixel(1, 17, 5)[2], 200.0f);
    EXPECT_EQ(a->getPixel(1, 0, 5)[1], 200.0f);
    p.chosenLevel[0] = 1;
    p.bindSegment(0, 0);
    EXPECT_EQ(a->loadedLevel, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TexDataGL, DescriptionWrittenFromThePyramid) {
    OGCTexData p;
    ASSERT_TRUE(readQuietly(p));
    p.setSegmentBox(1, 0, BBox3D(P3D(1, 2, 3), P3D(4.5, 5, 6)));
    ASSERT_TRUE(p.writeMpf(dir.file("copy.mpf")));
    MpfHeader back;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(readMpfHeader(dir.file("copy.mpf"), std::string(), false, back));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(back.resolution[0], 64);
    EXPECT_EQ(back.resolution[1], 32);
    EXPECT_EQ(back.parts[0], 2);
    EXPECT_EQ(back.parts[1], 1);
    EXPECT_EQ(back.maxLevel, 1);
    EXPECT_EQ(back.baseName, dir.file("t"));
    ASSERT_EQ(back.segmentBoxes.size(), 2u);
    EXPECT_EQ(back.segmentBoxes[1].max, P3D(4.5, 5, 6));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(p.writeMpf(dir.file("no/such/folder/x.mpf")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Couldn't save to mpf file: "), std::string::npos);
}

TEST_F(TexDataGL, OverviewLeavesOddSegmentsWhite) {
    OGCTexData p;
    ASSERT_TRUE(readQuietly(p));
    // Level 0 of the second segment is the 1024 x 1024 white fallback; paint
    // it so that rows copied at the first segment's width would show.
    OGTexData* b = p.segment(1, 0);
    ASSERT_EQ(b->levelWidth[0], 1024);
    std::fill(b->images[0].begin(), b->images[0].end(), uint8_t(7));
    p.createLowRes(0);
    ASSERT_TRUE(p.lowRes);
    EXPECT_EQ(p.lowRes->levelWidth[0], 64);
    EXPECT_EQ(p.lowRes->getPixel(0, 3, 3)[0], 200.0f);
    EXPECT_EQ(p.lowRes->getPixel(0, 40, 3)[0], 255.0f);

    // A grey segment does not fit the RGB overview: white as well.
    b->images[1].assign(16 * 16, 90);
    b->channels = 1;
    p.createLowRes(1);
    EXPECT_EQ(p.lowRes->getPixel(0, 20, 2), (std::array<float, 4>{255, 255, 255, 0}));
    EXPECT_EQ(p.lowRes->getPixel(0, 2, 2)[1], 200.0f);

    // "[CREATELOWRES]" makes the overview while reading.
    tt::writeText(dir.file("made.mpf"),
                  "[BASENAME]\nt\n[RESOLUTION]\n64 32\n[PARTS]\n2 1\n[MAXLEVEL]\n1\n"
                  "[CREATELOWRES]\n1\n");
    OGCTexData made;
    ASSERT_TRUE(readQuietly(made, "made.mpf"));
    ASSERT_TRUE(made.lowRes);
    EXPECT_EQ(made.lowRes->levelWidth[0], 32);
    EXPECT_EQ(made.lowRes->getPixel(0, 20, 2)[2], 200.0f);

    // Installing the overview the pyramid already owns keeps it alive.
    OGTexData* overview = p.lowRes.get();
    p.setLowResTexture(overview);
    EXPECT_EQ(p.lowRes.get(), overview);
    EXPECT_EQ(p.lowRes->levelWidth[0], 32);
}

TEST_F(TexDataGL, ProbedTextureSizes) {
    GLint max2D = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max2D);
    // A 1D texture of the largest size is small enough for any driver.
    EXPECT_EQ(probeTextureSize(GL_PROXY_TEXTURE_1D, GL_RGBA8), max2D);
    const int size = probeTextureSize(GL_PROXY_TEXTURE_2D, GL_RGBA8);
    EXPECT_GE(size, 1024);
    EXPECT_LE(size, max2D);
    EXPECT_TRUE(isNonZeroPowerOfTwo(unsigned(size)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace

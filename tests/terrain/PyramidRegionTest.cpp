// Region reads of a texture pyramid: the areas put together from the segment
// files match the picture the pyramid was made from.
#include <gtest/gtest.h>

#include <cstdio>

#include "terrain/core/FutureHandOver.h"
#include "terrain/files/FileManager.h"
#include "terrain/pictures/TextureConverter.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pyramid/MpfDescription.h"
#include "terrain/pyramid/PyramidRegionReader.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// A picture whose every pixel tells its position: red = x, green = y (both
// mod 256), blue = 7.
PicImage positionPicture(int width, int height) {
    PicImage p = *makePicture(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = p.row(y) + size_t(x) * 3;
            px[0] = uint8_t(x), px[1] = uint8_t(y), px[2] = 7;
        }
    return p;
}

class PyramidRegionTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = positionPicture(256, 256);
        PyramidOptions o;
        o.segmentSize = 128;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(writeTexturePyramid(source, dir.file("karte"), dir.file("karte"), o));
        testing::internal::GetCapturedStdout();
    }
    std::optional<PicImage> area(int x0, int y0, int x1, int y1, int level) {
        FileHandle h;
        FileHandle pyramid = fm.openFile(h, dir.file("karte.mpf"));
        EXPECT_FALSE(pyramid.isNull());
        auto* description = fm.pyramids().peek(pyramid);
        if (!description) return std::nullopt;
        auto* reader = dynamic_cast<CImageFileResourcePyramid*>(description->regionReader(1));
        if (!reader) return std::nullopt;
        return reader->readArea(x0, y0, x1, y1, level);
    }
    test::TempDir dir;
    CFileManager fm;
    PicImage source;
};

TEST(PyramidLevel, CoarsestLevelThatHoldsTheTarget) {
    const struct {
        int sw, sh, tw, th, maxLevel, level;
    } cases[] = {
        {256, 256, 256, 256, 3, 0}, {256, 256, 128, 128, 3, 1}, {256, 256, 100, 100, 3, 1},
        {256, 256, 64, 128, 3, 1},  {512, 512, 1, 1, 3, 3},      {100, 100, 200, 200, 3, 0},
        {256, 256, 1, 1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pyramidLevelFor(c.sw, c.sh, c.tw, c.th, c.maxLevel), c.level)
            << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th;
}

TEST_F(PyramidRegionTest, AreasAcrossSegmentsMatchThePicture) {
    // Level 0 across the four segments' meeting point: every pixel is the
    // picture's own (rows from the top).
    auto a = area(100, 90, 160, 140, 0);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->width, 61);
    ASSERT_EQ(a->height, 51);
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x) {
            const uint8_t* px = a->row(y) + size_t(x) * 3;
            ASSERT_EQ(px[0], 100 + x) << x << "," << y;
            ASSERT_EQ(px[1], 90 + y) << x << "," << y;
            ASSERT_EQ(px[2], 7);
        }
    // Level 1: each pixel is the mean of a 2 x 2 block, so red and green are
    // 2x + 0.5 truncated (hand-worked: (2x + 2x + 2x+1 + 2x+1) / 4 = 2x).
    auto b = area(0, 0, 255, 255, 1);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->width, 128);
    ASSERT_EQ(b->height, 128);
    for (int y : {0, 63, 64, 127})
        for (int x : {0, 63, 64, 127}) {
            const uint8_t* px = b->row(y) + size_t(x) * 3;
            EXPECT_EQ(px[0], uint8_t(2 * x)) << x << "," << y;
            EXPECT_EQ(px[1], uint8_t(2 * y)) << x << "," << y;
        }
    // Outside the picture: nothing; partly outside: the inside part.
    EXPECT_FALSE(area(300, 300, 400, 400, 0));
    auto c = area(250, 250, 400, 400, 0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width, 6);
    EXPECT_EQ(c->height, 6);
    EXPECT_EQ(c->row(5)[5 * 3], 255);      // x = 255
    EXPECT_EQ(c->row(5)[5 * 3 + 1], 255);  // y = 255
}

TEST_F(PyramidRegionTest, FileManagerAnswersRegionsOfTheDescribedPicture) {
    FileHandle h;
    FileHandle pyramid = fm.openFile(h, dir.file("karte.mpf"));
    ASSERT_TRUE(fm.isMpfFile(pyramid));
    RegionRequest q;
    q.width = q.height = 64;
    q.x0 = 128, q.y0 = 0, q.x1 = 255, q.y1 = 127;  // the north-east segment
    q.right = q.bottom = 64;
    q.key = "ne";
    ImageRegion r;
    r = terrain::waitForAnswer(fm.requestRegionRGB(pyramid, q));
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.pixels);
    ASSERT_EQ(r.pixels->size(), size_t(64) * 64 * 3);
    // Level 1 of that segment: pixel (x, y) shows the picture near (128 + 2x, 2y).
    const auto at = [&](int x, int y) { return r.pixels->data() + (size_t(y) * 64 + x) * 3; };
    EXPECT_EQ(at(0, 0)[0], 128);
    EXPECT_EQ(at(0, 0)[1], 0);
    EXPECT_EQ(at(63, 63)[0], uint8_t(128 + 126));
    EXPECT_EQ(at(63, 63)[1], 126);

    // A destination rectangle fills only its part; the rest stays white.
    q.left = 32, q.top = 0, q.right = 64, q.bottom = 32;
    q.key = "part";
    r = terrain::waitForAnswer(fm.requestRegionRGB(pyramid, q));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(at(0, 40)[0], 255);
    EXPECT_EQ(at(0, 40)[2], 255);
    EXPECT_EQ(at(40, 10)[2], 7);

    // A missing segment fails the region instead of answering white.
    std::remove(dir.file("karte." + segmentName(0, 1, 0) + ".tiff").c_str());
    q = RegionRequest();
    q.width = q.height = 128;
    q.x0 = 0, q.y0 = 128, q.x1 = 127, q.y1 = 255;
    q.key = "sw";
    r = terrain::waitForAnswer(fm.requestRegionRGB(pyramid, q));
    EXPECT_FALSE(r.ok);
}

}  // namespace

// The raster-view layer on JPEG 2000 content, the ECW reader's regions and
// its I/O callbacks.
#include <gtest/gtest.h>

#include <cstring>

#include "UtilsLib/BlobFile.h"
#include "UtilsLib/BlobSourceList.h"
#include "terrain/formats/EcwImageResource.h"
#include "terrain/raster/EcwIo.h"
#include "terrain/raster/RasterView.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

using tt::Pixels;

// Blocks of 10 x 10 pixels, each of one colour.
Pixels blocks(int w, int h) {
    // Sums wrap at 256, so colours repeat across a large picture. Pixel (45, 55) has 4 * 20 + 5 *
    // 3 = 95 in channel 0, then 145 and 195; pixel (199, 159) reaches 425 in channel 0 and is
    // stored as 169.
    return tt::pattern(w, h, 3,
                       [](int x, int y, int c) { return uint8_t((x / 10) * 20 + (y / 10) * 3 + c * 50); });
}

// Gives each test its own folder, picture and opened reader. Members are destroyed in reverse
// order, so the reader goes before the folder that holds its file.
class RasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        picture = blocks(200, 160);
        // Five resolutions mean four halvings, so a reduction to an eighth can come from the
        // file's own levels.
        ASSERT_TRUE(tt::writeJp2(dir.file("a.jp2"), picture, false, 5));
        ecw.openByName(dir.file("a.jp2"));
        // A failed assertion here keeps the test body from running on a reader without content.
        ASSERT_EQ(ecw.getWidth(), 200) << ecw.getLastError();
        EXPECT_EQ(ecw.getChannels(), 3);
    }
    ImageRegion read(RegionRequest r) {
        r.bytesPerPixel = r.bytesPerPixel ? r.bytesPerPixel : 3;
        return ecw.readRegion(r);
    }
    test::TempDir dir;
    Pixels picture;
    CImageFileResourceECW ecw;
};

// Corners are inclusive source pixels: 40 to 69 covers 30 columns. Width and height are the output
// size, so the two together set the scale.
RegionRequest region(int w, int h, int x0, int y0, int x1, int y1) {
    RegionRequest r;
    r.bytesPerPixel = 3;
    r.width = w;
    r.height = h;
    r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
    return r;
}

TEST_F(RasterTest, SameSizeRegionsAreExactInEveryFormat) {
    for (int bpp = 1; bpp <= 4; ++bpp) {
        RegionRequest r = region(30, 20, 40, 50, 69, 69);
        r.bytesPerPixel = bpp;
        ImageRegion g = ecw.readRegion(r);
        ASSERT_TRUE(g.loaded) << bpp;
        const uint8_t* src = picture.at(45, 55);
        // Source pixel (45, 55) lies 5 columns and 5 rows inside the region, so it is output pixel
        // 5 * 30 + 5 = 155.
        const uint8_t* got = &(*g.pixels)[(size_t(5) * 30 + 5) * bpp];
        // Below three bytes the first byte is a weighted grey: (95 + 2 * 145 + 195) >> 2 = 145
        // here.
        if (bpp >= 3)
            EXPECT_EQ(std::memcmp(got, src, 3), 0);
        else
            EXPECT_EQ(got[0], (src[0] + 2 * src[1] + src[2]) >> 2);
    }
}

TEST_F(RasterTest, BorderAtThePictureEdgeStaysUnwritten) {
    // The 20 source columns plus one border column on each side make the 22 output columns.
    RegionRequest r = region(22, 10, 0, 0, 19, 9);
    r.borderX = 1;
    ImageRegion g = read(r);
    ASSERT_TRUE(g.loaded);
    // No column left of column 0: the first output column stays as it was,
    // the picture starts in the second one; on the right a real neighbour.
    EXPECT_EQ((*g.pixels)[0], 0);
    EXPECT_EQ(std::memcmp(&(*g.pixels)[3], picture.at(0, 0), 3), 0);
    EXPECT_EQ(std::memcmp(&(*g.pixels)[21 * 3], picture.at(20, 0), 3), 0);
}

TEST_F(RasterTest, SmallSourceIsReadAtItsSizeAndScaledByArea) {
    ImageRegion g = read(region(256, 256, 50, 30, 149, 129));
    ASSERT_TRUE(g.loaded);
    // Output pixels whose cell lies inside one source block take its colour.
    for (int y : {5, 100, 250})
        for (int x : {5, 128, 250}) {
            // Maps the centre of the output pixel back to the source: x = 5 gives 50 + 5.5 * 100 /
            // 256 = 52.1.
            const double sx = 50 + (x + 0.5) * 100 / 256, sy = 30 + (y + 0.5) * 100 / 256;
            // Next to a block edge the area step may mix two colours. This skips x = 128 (source
            // 100.2) and y = 100 (source 69.3), which leaves the four corner samples to compare.
            if (int(sx) % 10 == 0 || int(sx) % 10 == 9 || int(sy) % 10 == 0 || int(sy) % 10 == 9) continue;
            EXPECT_EQ(std::memcmp(&(*g.pixels)[(size_t(y) * 256 + x) * 3], picture.at(int(sx), int(sy)), 3),
                      0)
                << x << "," << y;
        }
}

TEST_F(RasterTest, DestinationRectangleFillsAQuarterAndClearsTheRest) {
    // 128 x 128 source pixels go unscaled into the top left quarter of a 256 x 256 output.
    RegionRequest r = region(256, 256, 0, 0, 127, 127);
    r.left = r.top = 0;
    r.right = r.bottom = 128;
    r.bytesPerPixel = 4;
    ImageRegion g = ecw.readRegion(r);
    ASSERT_TRUE(g.loaded);
    EXPECT_EQ(std::memcmp(&(*g.pixels)[(size_t(3) * 256 + 3) * 4], picture.at(3, 3), 3), 0);
    EXPECT_EQ((*g.pixels)[(size_t(3) * 256 + 3) * 4 + 3], 255);
    // One pixel right of the rectangle, one below it and the last of the buffer; their alpha must
    // be 0 too, unlike the 255 of written pixels.
    for (int at : {200, 200 * 256 + 5, 255 * 256 + 255}) {
        const uint8_t zero[4] = {};
        EXPECT_EQ(std::memcmp(&(*g.pixels)[size_t(at) * 4], zero, 4), 0) << at;
    }
}

TEST_F(RasterTest, ReductionByResolutionLevelsKeepsTheAverage) {
    // 200 x 160 to 25 x 20: three levels of reduction, no area step; each
    // output pixel of a smooth picture stays near the mean of its 8 x 8 cell
    // (the wavelet levels sample the cell from its corner, half a cell off).
    const Pixels smooth = tt::ramp(200, 160);
    ASSERT_TRUE(tt::writeJp2(dir.file("r.jp2"), smooth, false, 5));
    CImageFileResourceECW ramp;
    ramp.openByName(dir.file("r.jp2"));
    ImageRegion g = ramp.readRegion(region(25, 20, 0, 0, 199, 159));
    ASSERT_TRUE(g.loaded);
    for (int oy : {2, 10, 17})
        for (int ox : {3, 12, 22})
            for (int c = 0; c < 3; ++c) {
                double mean = 0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) mean += smooth.at(8 * ox + x, 8 * oy + y)[c];
                // The ramp rises by 255 / 159 = 1.6 a row, so sampling 3.5 rows from the cell's
                // centre shifts the value by about 5.6, inside the tolerance of 7.
                EXPECT_NEAR((*g.pixels)[(size_t(oy) * 25 + ox) * 3 + c], mean / 64, 7) << ox << "," << oy;
            }
}

TEST_F(RasterTest, BadViewsAndContentFailWithTheirTexts) {
    EXPECT_FALSE(read(region(10, 10, 190, 0, 209, 9)).loaded);  // past the right edge
    EXPECT_NE(ecw.getLastError().find("Error setting view in file"), std::string::npos);
    // The explicit length keeps the zero bytes; without it the string would end at the first of
    // them.
    tt::writeText(dir.file("real.ecw"), std::string("\x01\x0c\x00\x00 ecw content", 16));
    CImageFileResourceECW real;
    real.openByName(dir.file("real.ecw"));
    EXPECT_EQ(real.getWidth(), 0);
    EXPECT_NE(real.getLastError().find("Could not open view"), std::string::npos);
    RasterView* view = nullptr;
    // The same file through the lower layer shows the status itself, which must differ from that
    // of a missing file.
    const int status = rasterOpenFileView(dir.file("real.ecw").c_str(), &view);
    EXPECT_EQ(status, kRasterUnsupported);
    EXPECT_NE(std::string(rasterErrorText(status)).find("ECW"), std::string::npos);
    EXPECT_EQ(rasterOpenFileView(dir.file("none.jp2").c_str(), &view), kRasterFileNotFound);
}

TEST(RasterIo, ArchiveEntriesThroughTheCallbacks) {
    test::TempDir dir;
    // The callbacks outlive this test unless they are reset, which the last line does.
    installEcwIoCallbacks();
    Pixels p = blocks(64, 48);
    ASSERT_TRUE(tt::writeJp2(dir.file("x.jp2"), p));
    ASSERT_TRUE(tt::writeTiff(dir.file("y.tif"), p));
    {
        // The scope ends the writer's life before the list opens the same archive for reading.
        BlobFile archive;
        ASSERT_TRUE(archive.open(dir.file("data.blob").c_str(), 2, 1));
        ASSERT_TRUE(archive.writeFile(dir.file("x.jp2").c_str(), false, false));
        const std::string tif = tt::readText(dir.file("y.tif"));
        ASSERT_TRUE(archive.writeEntry("y.tif", tif.data(), int(tif.size()), false, true));
        const std::string jp2 = tt::readText(dir.file("x.jp2"));
        ASSERT_TRUE(archive.writeEntry("x.jp2", jp2.data(), int(jp2.size()), false, false));
        ASSERT_TRUE(archive.close());
    }
    BlobSourceList list;
    ASSERT_TRUE(list.addArchive(dir.file("data.blob").c_str()));
    std::mutex lock;
    // The registration gets the addresses of two locals, so id 77 is unregistered before they go
    // out of scope.
    registerEcwDataArchive(77, {&list, &lock, 1});
    // Names have the form entry*id. The first entry comes again after another one, so a second
    // open of the same name is covered as well.
    for (const char* name : {"x.jp2*77", "y.tif*77", "x.jp2*77"}) {
        auto picture = readEcwView(name, 0, 0, 63, 47, 64, 48);
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(std::memcmp(picture->pixels.data(), p.bytes.data(), p.bytes.size()), 0) << name;
    }
    // A name without an id is read from disk while the callbacks are installed.
    auto plain = readEcwView(dir.file("x.jp2"), 10, 10, 19, 19, 10, 10);
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::memcmp(plain->row(0), p.at(10, 10), 30), 0);
    EXPECT_FALSE(readEcwView("x.jp2*78", 0, 0, 9, 9, 10, 10));   // no tile set 78
    EXPECT_FALSE(readEcwView("x.jp2*77x", 0, 0, 9, 9, 10, 10));  // the id parses whole
    RasterView* view = nullptr;
    EXPECT_EQ(rasterOpenFileView("x.jp2*78", &view), kRasterFileNotFound);
    // A replaced archive fails reads of views opened before.
    ASSERT_EQ(rasterOpenFileView("x.jp2*77", &view), kRasterSuccess);
    // Same id, list and lock; just the last value changes from 1 to 2, and that is enough to make
    // the older view fail.
    registerEcwDataArchive(77, {&list, &lock, 2});
    const int bands[] = {0, 1, 2};
    EXPECT_NE(rasterSetFileView(view, 3, bands, 0, 0, 63, 47, 64, 48), kRasterSuccess);
    // The view is closed even though its archive was replaced.
    rasterCloseFileView(view);
    unregisterEcwDataArchive(77);
    rasterSetIoCallbacks(nullptr);
}

}  // namespace

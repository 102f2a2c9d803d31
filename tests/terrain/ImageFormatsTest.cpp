// The picture kinds of the image file resources: every kind in the four
// pixel formats, borders, and damaged files.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "UtilsLib/BlobNameKey.h"
#include "UtilsLib/BlobObject.h"
#include "app/mapservices/MapTileService.h"
#include "terrain/core/FutureHandOver.h"
#include "terrain/files/FileManager.h"
#include "terrain/formats/ImageFormats.h"
#include "terrain/pictures/TileFiles.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

using tt::Pixels;

// The source pixel (x, y) in a format index, by the conversion rules:
// gray (R + 2G + B) / 4, alpha 255 when the source has none.
std::vector<uint8_t> expected(const Pixels& src, int x, int y, int format) {
    // A one-channel source repeats its value as R, G and B, so its gray is the value itself: (4 *
    // v) >> 2 = v. For (10, 20, 30) the gray is (10 + 40 + 30) >> 2 = 20.
    const uint8_t* p = src.at(x, y);
    const int r = p[0], g = src.channels >= 3 ? p[1] : p[0], b = src.channels >= 3 ? p[2] : p[0];
    const int a = src.channels == 4 ? p[3] : 255;
    const uint8_t gray = uint8_t((r + 2 * g + b) >> 2);
    switch (format) {
        case 0:
            return {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
        case 1:
            return {uint8_t(r), uint8_t(g), uint8_t(b)};
        case 2:
            return {gray, uint8_t(a)};
        default:
            return {gray};
    }
}

// Largest difference between a region and the source at the same size.
int compare(const ImageRegion& region, const Pixels& src, int format, int bx = 0, int by = 0) {
    // Format indexes 0 to 3 stand for 4 to 1 bytes per pixel: RGBA, RGB, gray with alpha, gray.
    // The vector from expected() has the same length, so each comparison covers exactly one pixel.
    const int ch = 4 - format;
    int worst = 0;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            const auto e = expected(src, x, y, format);
            // Rows are stepped by the region's width, which includes the borders, while the loops
            // run over the source. With a border of 1 around 8 x 6 the region is 10 wide, so
            // source pixel (0, 0) is pixel 11, byte 33 in RGB.
            const uint8_t* got = region.pixels->data() + (size_t(y + by) * region.width + x + bx) * ch;
            worst = std::max(worst, tt::maxDifference(got, e.data(), e.size()));
        }
    return worst;
}

// Asks for the whole w x h picture at its own size. Width and height include the border on both
// sides, while x0 to x1 and y0 to y1 are inclusive source pixels without it: 8 x 6 with a border
// of 1 gives a 10 x 8 region over 0..7 and 0..5.
RegionRequest whole(int w, int h, int format, int bx = 0, int by = 0) {
    RegionRequest r;
    r.bytesPerPixel = 4 - format;
    r.borderX = bx;
    r.borderY = by;
    r.width = w + 2 * bx;
    r.height = h + 2 * by;
    r.x0 = r.y0 = 0;
    r.x1 = w - 1;
    r.y1 = h - 1;
    r.key = "k";
    return r;
}

class FormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The values wrap at 256: the last pixel's third channel is 210 + 35 + 120 = 365, stored
        // as 109. Such jumps suit the lossless kinds, where equality is asked for; the JPEG tests
        // take a ramp instead.
        src = tt::pattern(8, 6, 3, [](int x, int y, int c) { return uint8_t(30 * x + 7 * y + 60 * c); });
    }
    // Reads a region through a resource of the file's kind.
    ImageRegion read(const std::string& name, const RegionRequest& r) {
        // Each call makes, opens and releases a resource of its own, so no state passes from one
        // read to the next. The result of open() is not checked here, which lets the damaged-file
        // tests go on to the read and see how that fails too.
        auto res = createImageFileResource(name);
        EXPECT_TRUE(res);
        // EXPECT_TRUE does not leave the function, so a missing resource has to be caught before
        // it is used. The empty region then fails the caller's own checks.
        if (!res) return {};
        FileOpenRequest o;
        o.fileName = name;
        res->open(o);
        lastError = res->getLastError();
        ImageRegion out = res->readRegion(r);
        // The message from open() is kept and that of the failed read is added after it, so a test
        // can search for an error from either step.
        if (!out.ok) lastError += " | " + res->getLastError();
        res->release();
        return out;
    }
    std::string file(const std::string& n) { return dir.file(n); }
    test::TempDir dir;
    Pixels src;
    std::string lastError;
};

TEST_F(FormatTest, LosslessKindsInEveryFormat) {
    ASSERT_TRUE(tt::writeTiff(file("a.tif"), src));
    tt::writeBmp(file("a.bmp"), src);
    ASSERT_TRUE(tt::writeJp2(file("a.jp2"), src));
    ASSERT_TRUE(tt::writeJp2(file("a.jpc"), src, true));
    for (const char* name : {"a.tif", "a.bmp", "a.jp2", "a.jpc"}) {
        for (int format = 0; format < 4; ++format) {
            ImageRegion r = read(file(name), whole(8, 6, format));
            ASSERT_TRUE(r.loaded) << name << " " << format << " " << lastError;
            // The region reports the format index, not the bytes per pixel that were asked for: 3
            // bytes come back as index 1.
            EXPECT_EQ(r.format, format);
            EXPECT_EQ(compare(r, src, format), 0) << name << " format " << format;
        }
    }
    // PNG regions are RGB only.
    ASSERT_TRUE(tt::writePng(file("a.png"), src));
    EXPECT_EQ(compare(read(file("a.png"), whole(8, 6, 1)), src, 1), 0);
    for (int format : {0, 2, 3}) EXPECT_FALSE(read(file("a.png"), whole(8, 6, format)).loaded);
    // An RGBA PNG still gives RGB.
    Pixels rgba =
        tt::pattern(8, 6, 4, [this](int x, int y, int c) { return c < 3 ? src.at(x, y)[c] : uint8_t(7); });
    // The alpha of 7 would darken or shift the colours if it were blended in or taken for a colour
    // byte. Equality with the three-channel source shows that it is dropped.
    ASSERT_TRUE(tt::writePng(file("b.png"), rgba));
    EXPECT_EQ(compare(read(file("b.png"), whole(8, 6, 1)), src, 1), 0);
}

TEST_F(FormatTest, JpegInEveryFormat) {
    // JPEG is lossy even at quality 100, so the picture is smooth and the checks below allow a
    // difference of 6 per byte.
    Pixels smooth = tt::ramp(32, 24);
    tt::writeJpeg(file("a.jpg"), smooth, 100);
    for (int format = 0; format < 4; ++format) {
        ImageRegion r = read(file("a.jpg"), whole(32, 24, format));
        ASSERT_TRUE(r.loaded);
        if (format < 2) {
            EXPECT_LE(compare(r, smooth, format), 6) << format;
            continue;
        }
        // Gray formats are decoded as the JPEG's luminance.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint8_t* p = smooth.at(x, y);
                // These weights differ from the (R + 2G + B) / 4 rule in expected(), which is why
                // compare() can't serve here. For (200, 100, 0) the luminance is 118.5 but that
                // rule gives 100, well outside the tolerance.
                const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                const uint8_t* got = &(*r.pixels)[(size_t(y) * 32 + x) * size_t(4 - format)];
                EXPECT_NEAR(got[0], luma, 6) << x << "," << y;
                if (format == 2) {
                    EXPECT_EQ(got[1], 255);
                }
            }
    }
}

TEST_F(FormatTest, Borders) {
    ASSERT_TRUE(tt::writeTiff(file("a.tif"), src));
    tt::writeBmp(file("a.bmp"), src);
    // TIFF: the picture framed by white.
    ImageRegion t = read(file("a.tif"), whole(8, 6, 1, 1, 1));
    ASSERT_TRUE(t.loaded);
    EXPECT_EQ(compare(t, src, 1, 1, 1), 0);
    for (int x = 0; x < 10; ++x) EXPECT_EQ((*t.pixels)[size_t(x) * 3], 255);
    // This looks at the right border in row 3: pixel 3 * 10 + 9 = 39, green byte 39 * 3 + 1 = 118.
    // The loop above covers the red bytes of the top row.
    EXPECT_EQ((*t.pixels)[(size_t(3) * 10 + 9) * 3 + 1], 255);
    // BMP: the picture in the inner area, the border left unwritten.
    ImageRegion b = read(file("a.bmp"), whole(8, 6, 0, 1, 1));
    ASSERT_TRUE(b.loaded);
    EXPECT_EQ(compare(b, src, 0, 1, 1), 0);
    // Byte 3 is the alpha of the corner border pixel. Picture pixels carry 255 there, so 0 shows
    // that neither the picture nor a white frame reached it.
    EXPECT_EQ((*b.pixels)[3], 0);
    // PNG ignores the borders and scales the picture to the whole region.
    ASSERT_TRUE(tt::writePng(file("a.png"), src));
    ImageRegion p = read(file("a.png"), whole(8, 6, 1, 1, 1));
    ASSERT_TRUE(p.loaded);
    // The source corner has red 0, while a white frame as in the TIFF case would give 255 here.
    EXPECT_EQ((*p.pixels)[0], src.at(0, 0)[0]);
}

TEST_F(FormatTest, GrayBmpToRgbaAndScaledJpeg) {
    Pixels gray = tt::pattern(5, 3, 1, [](int x, int y, int) { return uint8_t(40 * x + y); });
    tt::writeBmp(file("g.bmp"), gray);
    auto bmp = createImageFileResource(file("g.bmp"));
    // The resource is opened by hand, not through read(), because the channel count has to be
    // asked while it is still open.
    bmp->openByName(file("g.bmp"));
    EXPECT_EQ(bmp->getChannels(), 1);  // from the info header
    ImageRegion r = bmp->readRegion(whole(5, 3, 0));
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(compare(r, gray, 0), 0);  // (g, g, g, 255)

    // 1000 x 800 asked at 100 x 100: decoded at 1/8 (125 x 100), then
    // centre-sampled. The oracle decodes with libjpeg at the same scale.
    Pixels big = tt::ramp(1000, 800);
    tt::writeJpeg(file("big.jpg"), big, 90);
    ImageRegion s = read(file("big.jpg"), whole(100, 100, 1));
    ASSERT_TRUE(s.loaded);
    FILE* f = std::fopen(file("big.jpg").c_str(), "rb");
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_decompress, which may already report
    // errors through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    // jpeg_read_header fills in default decoding parameters, so the scale and colour space are set
    // after it, and before jpeg_start_decompress, which fixes the output size.
    c.scale_num = 1;
    c.scale_denom = 8;
    c.out_color_space = JCS_RGB;
    jpeg_start_decompress(&c);
    ASSERT_EQ(c.output_width, 125u);
    std::vector<uint8_t> small(125 * 100 * 3);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = &small[size_t(c.output_scanline) * 125 * 3];
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    std::fclose(f);
    for (int y : {0, 37, 99})
        for (int x : {0, 50, 99}) {
            // Sampling takes the centre of each target pixel. For x = 50 that is 50.5 * 1.25 =
            // 63.125, so column 63; x = 99 gives column 124, the last one. The height is already
            // 100, so rows map to themselves.
            const int sx = int((x + 0.5) * 125 / 100), sy = int((y + 0.5) * 100 / 100);
            EXPECT_EQ(
                std::memcmp(&(*s.pixels)[(size_t(y) * 100 + x) * 3], &small[(size_t(sy) * 125 + sx) * 3], 3),
                0);
        }
}

TEST_F(FormatTest, DamagedFilesFailCleanly) {
    tt::writeText(file("short.bmp"), "BM123");
    tt::writeText(file("junk.tif"), "II*\0garbage that is not a TIFF directory");
    auto j = tt::jpegBytes(tt::ramp(16, 16));
    tt::writeText(file("cut.jpg"), std::string(j.begin(), j.begin() + 20));
    tt::writeText(file("junk.jp2"), "not a raster at all");
    // A PNG header claiming 100000 x 100000 pixels.
    auto png = tt::pngBytes(tt::ramp(4, 4));
    // A PNG keeps its width in bytes 16 to 19 and its height in bytes 20 to 23, high byte first,
    // after the signature and the chunk's length and type. 0x000186a0 is 100000.
    png[16] = 0, png[17] = 1, png[18] = 0x86, png[19] = 0xa0;
    png[20] = 0, png[21] = 1, png[22] = 0x86, png[23] = 0xa0;
    tt::writeText(file("huge.png"), std::string(png.begin(), png.end()));
    // A BMP header claiming 2147483647 x 2147483647 pixels: the size check
    // itself must not overflow.
    std::filesystem::copy_file(test::dataPath("terrain/huge-sides.bmp"), file("huge-sides.bmp"));
    struct Case {
        const char* name;
        const char* error;
    };
    // The texts are searched as substrings with case respected, so "invalid image" and "Invalid
    // image" are different messages. The last name has no file written for it and covers a path
    // that does not exist.
    const Case cases[] = {
        {"short.bmp", "invalid image"},
        {"junk.tif", "Invalid image"},
        {"cut.jpg", "invalid image"},
        {"junk.jp2", "Could not open view for file"},
        {"huge.png", ""},
        {"huge-sides.bmp", "Out Of Memory"},
        {"missing.tif", "doesn't exist"},
    };
    for (const Case& c : cases) {
        ImageRegion r = read(file(c.name), whole(4, 4, 1));
        EXPECT_FALSE(r.loaded) << c.name;
        // A failure must clear ok as well as loaded: a region with ok set but not loaded is how a
        // request that was dropped without reading is answered.
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(lastError.find(c.error), std::string::npos) << c.name << ": " << lastError;
    }
}

// Once the image library has read a TIFF, libtiff's process-wide handlers
// are its own, and those end the process outside its reads: the terrain's
// TIFF readers report a damaged file through handlers of their own.
TEST_F(FormatTest, DamagedTiffAfterTheImageLibraryReadOne) {
    ASSERT_TRUE(tt::writeTiff(file("tiff-inside.bmp"), src));  // ".bmp" goes to the image library
    // This read has to come first, since it is what puts the image library's handlers in place for
    // the calls below.
    ASSERT_TRUE(readPictureFile(file("tiff-inside.bmp"), nullptr));
    const std::string damaged = test::dataPath("terrain/bad-directory.tif");
    EXPECT_FALSE(readTiffPicture(damaged, true));
    const std::string bytes = tt::readText(damaged);
    EXPECT_FALSE(readTiffFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    for (const char* name : {"damaged.tif", "damaged.jp2"}) {  // the TIFF kind and the raster layer
        tt::writeText(file(name), bytes);
        EXPECT_FALSE(read(file(name), whole(4, 4, 1)).loaded) << name;
    }
}

TEST_F(FormatTest, BlobPneFindsTilesInLaterArchives) {
    // Two simple blob files with name directories; the tile is only in the
    // second.
    auto makeArchive = [this](const std::string& name, const std::string& entry,
                              const std::vector<uint8_t>& bytes) {
        {
            // The inner block ends the blob object's life before the name directory is written
            // beside its file, and well before a resource opens the archive.
            blobObject b(file(name).c_str(), true);
            b.appendRecord(bytes.data(), int(bytes.size()), false);
        }
        BlobNameKey key(entry.c_str());
        // The directory stores the 16-byte digest as four 32-bit words in the machine's byte
        // order, written in decimal and joined by '#'.
        const uint32_t* m = reinterpret_cast<const uint32_t*>(key.digest.bytes());
        tt::writeText(file(name) + ".xml", "<?xml version=\"1.0\"?>\n<root><directory n=\"1\"/><hash t=\"" +
                                               std::to_string(key.hash) + "\" b=\"0\" m=\"" +
                                               std::to_string(m[0]) + "#" + std::to_string(m[1]) + "#" +
                                               std::to_string(m[2]) + "#" + std::to_string(m[3]) +
                                               "\"/></root>\n");
    };
    Pixels tile = tt::pattern(16, 16, 3, [](int x, int y, int c) { return uint8_t(x * 10 + y + c); });
    // A tile's name is the prefix from the list file followed by the source rectangle x0, y0, x1,
    // y1. The first archive holds a different rectangle, so the search must go on past it.
    makeArchive("one.pne", "p_0_0_9_9.png", tt::pngBytes(tile));
    makeArchive("two.pne", "p_0_0_255_255.png", tt::pngBytes(tile));
    // The second archive is listed in capitals although its file is in small letters, so the
    // lookup must also cope with a difference in case.
    tt::writeText(file("set.blobpne"), "512 512\n2\none.pne\nTWO.PNE\np\n");
    RegionRequest q = whole(16, 16, 1);
    // The area is 256 x 256 source pixels while the output stays 16 x 16. The area decides the
    // name, p_0_0_255_255.png; the gray request below keeps x1 = y1 = 15, and neither archive has
    // that tile.
    q.x1 = q.y1 = 255;
    ImageRegion r = read(file("set.blobpne"), q);
    ASSERT_TRUE(r.loaded) << lastError;
    EXPECT_EQ(compare(r, tile, 1), 0);
    ImageRegion g = read(file("set.blobpne"), whole(16, 16, 3));  // no such tile
    EXPECT_FALSE(g.loaded);
    q.bytesPerPixel = 2;
    ImageRegion ga = read(file("set.blobpne"), q);
    ASSERT_TRUE(ga.loaded);
    EXPECT_EQ(compare(ga, tile, 2), 0);
    // Hostile list files: a count beyond the names given, a huge count.
    tt::writeText(file("bad.blobpne"), "512 512\n5\none.pne\np\n");
    EXPECT_FALSE(read(file("bad.blobpne"), q).loaded);
    // No names follow the count. Making room for two billion entries before reading them would
    // exhaust the memory instead of failing the read.
    tt::writeText(file("bad2.blobpne"), "512 512\n2000000000\n");
    EXPECT_FALSE(read(file("bad2.blobpne"), q).loaded);
}

TEST_F(FormatTest, CompoundBlendsMembersAndReportsAFailedOne) {
    ASSERT_TRUE(tt::writeTiff(file("base.tif"), src));
    // The overlay is a flat 200 with alpha 0 in the left half and 128 in the right, so one picture
    // covers both the untouched and the blended case.
    Pixels over = tt::pattern(8, 6, 4, [](int x, int, int c) {
        return uint8_t(c < 3 ? 200 : x < 4 ? 0 : 128);
    });
    ASSERT_TRUE(tt::writeTiff(file("over.tif"), over));
    tt::writeText(file("c.cmp"), "2\nbase.tif\nover.tif\n");
    ImageRegion r = read(file("c.cmp"), whole(8, 6, 1));
    ASSERT_TRUE(r.loaded);
    for (int x : {0, 5}) {
        const uint8_t* got = &(*r.pixels)[size_t(x) * 3];
        const int a = x < 4 ? 0 : 128;
        // The weights add up to 256, so alpha 0 leaves the base exact and 128 is an even mix. At x
        // = 5 the base red is 150: (150 * 128 + 200 * 128) >> 8 = 175.
        EXPECT_EQ(got[0], (src.at(x, 0)[0] * (256 - a) + 200 * a) >> 8) << x;
    }
    tt::writeText(file("d.cmp"), "2\nbase.tif\nmissing.tif\n");
    // The loader reports the failed member on standard output, so the output is captured both to
    // check it and to keep it off the test log. One failed member fails the region, although the
    // base picture is readable.
    testing::internal::CaptureStdout();
    ImageRegion d = read(file("d.cmp"), whole(8, 6, 1));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: loading file"), std::string::npos);
    EXPECT_FALSE(d.loaded);
    // Gray from a compound goes through the converter.
    ImageRegion g = read(file("c.cmp"), whole(8, 6, 3));
    EXPECT_TRUE(g.loaded);
}

class FakeService : public MapTileService {
public:
    void openMaps() override {
        Maptype map;
        map.setKey("fake");
        map.setRasterWidth(4096);
        map.setRasterHeight(2048);
        map.setTileWidth(256);
        map.setTileHeight(256);
        // 4096 / 256 is 16 tiles, which would suggest four halvings. A depth of 12 read back later
        // must therefore come from these levels and not from the raster size.
        map.setLevels(0, 12);
        map.setBounds(BBox2D(P2D(0, 0), P2D(10, 20)));
        addMapAndSelect(map);
    }
    bool renderTile(int format, uint8_t* buffer, const MapTileRequest& r) override {
        lastKey = r.key;
        // The buffer must hold width * height * (4 - format) bytes, here 4 * 4 * 4 = 64 for the
        // RGBA request.
        std::memset(buffer, 42, size_t(r.width) * r.height * (4 - format));
        return true;
    }
    std::string lastKey;
};

TEST_F(FormatTest, MapTileServiceRendersThroughTheService) {
    auto service = std::make_shared<FakeService>();
    // The file manager finds the service by this name, so it is registered before openFile. The
    // service manager is shared by the whole process, hence the removal at the end, which keeps
    // the fake out of other tests.
    MapTileServiceManager::instance().registerService("2D.maptileservice", service);
    CFileManager fm;
    FileHandle h;
    fm.openFile(h, "2D.maptileservice");
    EXPECT_EQ(fm.getImageWidth(h), 4096);
    EXPECT_EQ(fm.getTileWidth(h), 256);
    EXPECT_EQ(fm.getMaxQuadtreeDepth(h), 12);
    EXPECT_EQ(fm.getModelBBox(h).max.y, 20.0);
    RegionRequest q = whole(4, 4, 0);
    q.key = "0123";
    ImageRegion r;
    r = terrain::waitForAnswer(fm.requestImageRegion(h, q));
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ((*r.pixels)[0], 42);
    EXPECT_EQ(service->lastKey, "0123");
    MapTileServiceManager::instance().removeService("2D.maptileservice");
    FileHandle none = fm.openFile(h, "3D.maptileservice");
    EXPECT_EQ(fm.getImageWidth(none), 0);
}

TEST(FormatFactory, KindsAndNames) {
    EXPECT_EQ(createImageFileResource("a.jpg")->typeId(), 14);
    EXPECT_EQ(createImageFileResource("a.pne")->typeId(), 16);
    // The cast relies on the type id checked just above. The temporary owner lives until the end
    // of the full expression, so the raw pointer stays valid for the call.
    EXPECT_TRUE(static_cast<CImageFileResourcePNG*>(createImageFileResource("a.pne").get())->scrambled());
    EXPECT_EQ(createImageFileResource("a.ecw")->typeId(), 13);
    EXPECT_EQ(createImageFileResource("a.qtf")->typeId(), 19);
    EXPECT_EQ(createImageFileResource("a.cmp")->typeId(), 27);
    EXPECT_EQ(createImageFileResource("a.mpf"), nullptr);
    EXPECT_EQ(createImageFileResource("a.qthf"), nullptr);
    EXPECT_EQ(tileExtensionName(4), "epf");
    EXPECT_EQ(tileExtensionName(2), "png");
    EXPECT_EQ(tileExtensionName(5), "");
    auto cmr = createImageFileResource("x.cmr");
    cmr->openByName("x.cmr");
    // getLastError holds the latest message, so it is asked right after opening; the read that
    // follows replaces the text with its own.
    EXPECT_EQ(cmr->getLastError(), "CMR is not supported");
    EXPECT_FALSE(cmr->readRegion(whole(2, 2, 1)).loaded);
    EXPECT_EQ(cmr->getLastError(), "ECW is not supported");
}

}  // namespace

// Tile picture files, picture operations, scramblers and the texture
// converter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "terrain/core/BuiltinKeys.h"
#include "terrain/pictures/Scramblers.h"
#include "terrain/pictures/TextureConverter.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pyramid/MpfDescription.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// Leaves every field it does not set at its default. The bytes keep their order, so tests can
// compare a picture's pixels directly with the source bytes.
PicImage fromPixels(const tt::Pixels& p) {
    PicImage out;
    out.width = p.width;
    out.height = p.height;
    out.channels = p.channels;
    out.pixels = p.bytes;
    return out;
}

// Endings are matched by certain spellings and not by ignoring case: "a.TIF" is a TIFF name and
// "a.tIf" is not. A bare ".tif" has no stem and is refused. Each name is put to all three
// functions, so a name of one kind must also be refused by the others.
TEST(TileFiles, NameTests) {
    const struct {
        const char* name;
        bool tiff, png, epf;
    } cases[] = {
        {"a.TIF", true, false, false},  {"a.tIf", false, false, false}, {".tif", false, false, false},
        {"a.Tiff", true, false, false}, {"a.PNG", false, true, false},  {"a.Epf", false, false, true},
        {"a.ePf", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isTiffName(c.name), c.tiff) << c.name;
        EXPECT_EQ(isPngName(c.name), c.png) << c.name;
        EXPECT_EQ(isEpfName(c.name), c.epf) << c.name;
    }
    EXPECT_TRUE(isBlobName("x.blOb"));
    EXPECT_FALSE(isBlobName("x.Blob"));
    EXPECT_TRUE(isPneName("x.Pne"));
    EXPECT_TRUE(isJpcName("x.JPC"));
    EXPECT_TRUE(isJpgName("x.Jpg"));
}

TEST(TileFiles, TiffWriterAndReaders) {
    test::TempDir dir;
    // No value occurs twice: y * 5 + c reaches at most 22, below the step of 30 for x, and the
    // largest value is 180 + 20 + 2 = 202, so nothing wraps. Swapped rows, columns or channels
    // therefore show up in a comparison.
    const tt::Pixels src =
        tt::pattern(7, 5, 3, [](int x, int y, int c) { return uint8_t(x * 30 + y * 5 + c); });
    PicImage p = fromPixels(src);
    ASSERT_TRUE(writeTiffPicture(p, dir.file("a.tiff")));
    auto top = readTiffPicture(dir.file("a.tiff"), true);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->pixels, src.bytes);
    auto bottom = readTiffBottomUp(dir.file("a.tiff"));
    ASSERT_TRUE(bottom);
    EXPECT_EQ(std::memcmp(bottom->row(0), src.at(0, 4), 21), 0);
    const std::string bytes = tt::readText(dir.file("a.tiff"));
    auto memory = readTiffFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->pixels, src.bytes);
    EXPECT_FALSE(readTiffFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), 10));
    // A gray picture is written with one sample.
    p.grey = true;
    ASSERT_TRUE(writeTiffPicture(p, dir.file("g.tiff")));
    auto g = readTiffPicture(dir.file("g.tiff"), true);
    ASSERT_TRUE(g);
    // Pixel (1, 0) is 30, 31, 32 in the source, so 30 shows that the writer takes the first
    // channel and not a mean, which would be 31. Index 3 is that pixel only if the reader has
    // spread the one sample to three channels again.
    EXPECT_EQ(g->pixels[3], src.bytes[3]);  // the first byte of pixel (1, 0), repeated
    EXPECT_FALSE(writeTiffPicture(p, dir.path() + "/no/such/dir/x.tiff"));
}

TEST(TileFiles, PngRowsAndPermutation) {
    test::TempDir dir;
    const tt::Pixels rows = tt::pattern(3, 5, 3, [](int, int y, int) { return uint8_t(y * 10); });
    ASSERT_TRUE(tt::writePng(dir.file("a.png"), rows));
    // The second argument turns the row permutation on, the third asks for the top row first.
    // Source row 4 holds 40, so it is found at row 4 here and at row 0 in the next read.
    auto top = readPngFile(dir.file("a.png"), false, true);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->row(4)[0], 40);
    auto bottom = readPngFile(dir.file("a.png"), false, false);
    EXPECT_EQ(bottom->row(0)[0], 40);

    // 5 rows with a 1024 table: blocks of 4 and 1; rows 0 to 3 move within the
    // first block, row 4 stays.
    RowPermutation::build(1024, 12345);
    std::vector<int> seen;
    // Only the set of targets is checked, not a fixed order: the four values 0 to 3, once each,
    // prove that no row is lost or doubled.
    for (int j = 0; j < 4; ++j) seen.push_back(RowPermutation::map(5, j));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(RowPermutation::map(5, 4), 4);
    auto permuted = readPngFile(dir.file("a.png"), true, true);
    ASSERT_TRUE(permuted);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(permuted->row(RowPermutation::map(5, j))[0], j * 10);
    // The table belongs to no object and would outlive the test. Once it is cleared, a row maps to
    // itself.
    RowPermutation::clear();
    EXPECT_EQ(RowPermutation::map(5, 2), 2);

    // Memory PNGs: RGBA without alpha, 16-bit gray kept in two bytes.
    const tt::Pixels rgba =
        tt::pattern(2, 2, 4, [](int x, int, int c) { return uint8_t(c == 3 ? 9 : x + c); });
    auto bytes = tt::pngBytes(rgba);
    auto m = readPngImage(bytes.data(), bytes.size(), true);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->channels, 3);
    // Byte 3 is the first colour of pixel (1, 0), which is 1, only when alpha is dropped; with
    // four channels it would be the alpha value 9.
    EXPECT_EQ(m->pixels[3], 1);
    EXPECT_FALSE(readPngImage(bytes.data(), bytes.size() / 2, true));  // reading past the end fails
}

TEST(TileFiles, JpegAndEnciphered) {
    test::TempDir dir;
    const tt::Pixels src = tt::ramp(32, 16);
    PicImage p = fromPixels(src);
    ASSERT_TRUE(writeJpegFile(p, dir.file("a.jpg"), 95));
    auto back = readJpegFile(dir.file("a.jpg"), false);
    ASSERT_TRUE(back);
    EXPECT_LE(tt::maxDifference(back->pixels.data(), src.bytes.data(), src.bytes.size()), 8);

    const std::string password = terrain_keys::pyramidPassword();
    ASSERT_TRUE(writeEpfFile(p, dir.file("a.epf"), 95, password));
    EXPECT_FALSE(readJpegFile(dir.file("a.epf"), false));  // enciphered
    auto epf = readEpfPicture(dir.file("a.epf"), password);
    ASSERT_TRUE(epf);
    EXPECT_EQ(std::memcmp(epf->row(15), back->row(0), 96), 0);  // bottom row first
    EXPECT_FALSE(readEpfPicture(dir.file("a.epf"), ""));
    EXPECT_FALSE(readEpfPicture(dir.file("a.epf"), "WRONGPWD"));

    // Masked JPEGs and the conversion of a JPEG file into ".epf".
    ASSERT_TRUE(writeMaskedJpegFile(p, dir.file("m.jpg"), 90, 64, 0x5a));
    EXPECT_FALSE(readJpegFile(dir.file("m.jpg"), false));
    EXPECT_TRUE(readMaskedJpegFile(dir.file("m.jpg"), 64, 0x5a));
    ASSERT_TRUE(writeJpegFile(p, dir.file("c.jpg"), 90));
    // The path is given without an ending: the call reads "c.jpg", writes "c.epf" and removes the
    // JPEG.
    ASSERT_TRUE(convertJpgToEpf(dir.file("c"), password));
    EXPECT_FALSE(fileExists(dir.file("c.jpg")));
    EXPECT_TRUE(readEpfPicture(dir.file("c.epf"), password));

    // A fixed-capacity destination reports a size above its capacity.
    std::vector<uint8_t> small(100);
    // Callers must compare the returned size with the capacity before they use the buffer.
    EXPECT_GT(writeJpegToMemory(p, 95, 100, small.data(), true), 100);
}

TEST(TileFiles, StripWriters) {
    test::TempDir dir;
    PicImage p = fromPixels(
        tt::pattern(64, 40, 3, [](int x, int y, int c) { return uint8_t((x * 7 + y * 13 + c * 50) & 255); }));
    std::vector<int> rows;
    const int files = writeJpegStripsBySplitting(p, dir.file("s"), 90, 1200, 16, rows);
    // 40 rows in strips of 16 give 16 + 16 + 8, which is 3 files; more than 3 means that at least
    // one strip went over 1200 bytes and was cut further.
    EXPECT_GT(files, 3);  // strips too large are split
    int total = 0;
    for (int r : rows) total += r;
    EXPECT_EQ(total, 40);
    EXPECT_TRUE(fileExists(dir.file("s.0.jpg")));
    std::vector<std::vector<uint8_t>> buffers;
    // This variant keeps 20 rows per strip, so 40 rows give exactly 2 buffers and the 1500 byte
    // limit has to be met without more cuts.
    EXPECT_EQ(encodeJpegStripsByQuality(p, buffers, 90, 1500, 20), 2);
    for (const auto& b : buffers) EXPECT_LE(b.size(), 1500u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(writeJpegStripsByQuality(p, dir.file("q"), 90, 1500, 20), 2);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("stripnumber  1"), std::string::npos);
}

TEST(PictureOps, HalvingScalingPaddingCutting) {
    PicImage one = fromPixels(tt::pattern(1, 1, 3, [](int, int, int c) { return uint8_t(c); }));
    auto h1 = halveImage(one);
    ASSERT_TRUE(h1);
    EXPECT_EQ(h1->width, 1);
    EXPECT_EQ(h1->pixels, one.pixels);
    PicImage p = fromPixels(tt::pattern(4, 2, 1, [](int x, int y, int) { return uint8_t(x * 4 + y * 40); }));
    auto h = halveImage(p);
    EXPECT_EQ(h->pixels, (std::vector<uint8_t>{(0 + 4 + 40 + 44) >> 2, (8 + 12 + 48 + 52) >> 2}));
    auto padded = padOrCropImage(5, 3, p);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->row(1)[0], 0);   // source rows aligned with the last rows
    EXPECT_EQ(padded->row(0)[0], 40);  // a row without source repeats the last one
    EXPECT_EQ(padded->row(2)[4], 52);  // columns beyond repeat the row's last pixel
    // The last two arguments are numbers of segments, not sizes: 2 by 2 segments of a 4 x 2
    // picture are 2 x 1 each, so segment (1, 1) is columns 2 and 3 of row 1, with 8 + 40 and 12 +
    // 40.
    auto cut = cutSegment(p, 1, 1, 2, 2);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixels, (std::vector<uint8_t>{48, 52}));
    auto scaled = scaleImage(8, 4, p);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->row(0)[1], 2);  // halfway between 0 and 4
    EXPECT_FALSE(scaleImage(0, 4, p));
    EXPECT_EQ(pictureLevelCount(p), 3);
    EXPECT_EQ(levelsAbove1000Pixels(256, 256), 4);  // 256, 128, 64, 32 (1024 pixels)
}

TEST(PictureOps, ComputeTiling) {
    struct Case {
        int w, h, size;
        int columns, rows, segW, segH;
    };
    // The size is an upper bound for a segment side, and each axis takes the side with the least
    // cost, padding times number of segments. For 1500 across, 6 x 256 costs (1536 - 1500) x 6 =
    // 216 and 12 x 128 costs 432, so 256 stays. With -1 there is no bound, and 300 x 100 fits in
    // one segment of 512 x 128.
    const Case cases[] = {
        {1000, 1000, 512, 2, 2, 512, 512}, {512, 512, 512, 1, 1, 512, 512}, {300, 100, -1, 1, 1, 512, 128},
        {1500, 600, 256, 6, 5, 256, 128},  // 5 x 128 costs (640 - 600) x 5 = 200 < 504
        {100, 100, 32, 64, 64, 0, 0},
    };
    for (const Case& c : cases) {
        PicImage p = *makePicture(c.w, c.h, 3);
        testing::internal::CaptureStderr();
        Tiling t = computeTiling(p, false, c.size);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(t.columns, c.columns) << c.w;
        EXPECT_EQ(t.rows, c.rows) << c.w;
        EXPECT_EQ(t.segmentWidth, c.segW) << c.w;
        EXPECT_EQ(t.segmentHeight, c.segH) << c.w;
        // The size 32 is refused with a message on standard error. The segment sides of 0 show the
        // refusal; columns and rows are 64 even then.
        if (c.size == 32) {
            EXPECT_EQ(err, "Minimale Texturgroesse von 64x64 nicht akzeptiert !?!\n");
            EXPECT_EQ(p.width, c.w);  // unchanged
        } else {
            // computeTiling resizes the picture it is given to the whole grid, 1500 x 600 to 1536
            // x 640, so a caller that needs the old size has to keep it beforehand.
            EXPECT_EQ(p.width, t.columns * t.segmentWidth);
            EXPECT_EQ(p.height, t.rows * t.segmentHeight);
        }
    }
}

TEST(Scramblers, StreamIsSymmetricAndDescramblingItsOwnInverse) {
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    const auto original = data;
    // XOR with the same stream twice restores the data, provided the stream starts again from the
    // password on each call. The check in between keeps a call that does nothing from passing.
    xorStreamScramble(data.data(), data.size(), "PASSWORD");
    EXPECT_NE(data, original);
    xorStreamScramble(data.data(), data.size(), "PASSWORD");
    EXPECT_EQ(data, original);
    PicImage p = fromPixels(tt::pattern(9, 20, 3, [](int x, int y, int c) { return uint8_t(x + y + c); }));
    const auto pixels = p.pixels;
    descrambleRows(p);
    EXPECT_NE(p.pixels, pixels);
    descrambleRows(p);
    EXPECT_EQ(p.pixels, pixels);
    // This call starts its stream at the last row. Once the rows are swapped end for end, that row
    // is row 0, so the top-down call meets the same bytes with the same part of the stream and
    // cancels it. The second swap restores the row order before the comparison.
    unscrambleImageBottomUp(p, "PW1");
    for (int y = 0, n = p.height; y < n / 2; ++y)
        std::swap_ranges(p.row(y), p.row(y) + p.rowBytes(), p.row(n - 1 - y));
    unscrambleImage(p, "PW1");  // the same stream in the other row order
    for (int y = 0, n = p.height; y < n / 2; ++y)
        std::swap_ranges(p.row(y), p.row(y) + p.rowBytes(), p.row(n - 1 - y));
    EXPECT_EQ(p.pixels, pixels);
}

TEST(TextureConverter, WritesTilesLevelsAndDescription) {
    test::TempDir dir;
    PicImage p = fromPixels(tt::ramp(300, 200));
    PyramidOptions o;
    o.segmentSize = 128;
    std::ostringstream lines;
    o.progress = &lines;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(writeTexturePyramid(p, dir.file("tiles"), dir.file("karte"), o));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // all of it went to the stream given
    EXPECT_NE(lines.str().find("Schreibe Segment (4,1) ... 1  - OK.\n"), std::string::npos);
    EXPECT_NE(lines.str().find("Alles Fertig."), std::string::npos);
    MpfHeader h;
    ASSERT_TRUE(readMpfHeader(dir.file("karte.mpf"), "", false, h));
    // 300 across: 5 x 64 (cost (320 - 300) x 5 = 100) beats 3 x 128 (252);
    // 200 down: 2 x 128.
    EXPECT_EQ(h.parts[0], 5);
    EXPECT_EQ(h.parts[1], 2);
    // The resolution is that of the padded grid, 5 x 64 by 2 x 128, while size keeps the 300 of
    // the picture passed in.
    EXPECT_EQ(h.resolution[0], 320);
    EXPECT_EQ(h.resolution[1], 256);
    EXPECT_EQ(h.size[0], 300);
    EXPECT_EQ(h.maxLevel, 1);  // 64 x 128, then 32 x 64 (512 pixels)
    EXPECT_EQ(h.baseName, dir.file("tiles"));
    // maxLevel is the highest index and not a count, so 1 means two files per segment.
    for (int level = 0; level <= 1; ++level)
        EXPECT_TRUE(fileExists(dir.file("tiles." + segmentName(4, 1, level) + ".tiff"))) << level;
    auto seg = readTiffPicture(dir.file("tiles." + segmentName(1, 0, 0) + ".tiff"), true);
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->row(0)[0], p.row(0)[64 * 3]);
    // The area corners are inclusive, hence 320 - 1 and 256 - 1.
    EXPECT_NE(tt::readText(dir.file("karte.mpf")).find("[C AREA]\n(0,0)\n(319,255)\n"), std::string::npos);
}

TEST(TextureConverter, EncipheredTilesAreWrittenAsEpf) {
    test::TempDir dir;
    PicImage p = fromPixels(tt::ramp(128, 128));
    const std::string password = terrain_keys::pyramidPassword();
    PyramidOptions o;
    o.segmentSize = 128;
    // The options hold only a pointer, so the string must live until the conversion is done.
    o.password = &password;
    o.encipher = true;
    o.progress = nullptr;  // quiet, and no less written
    testing::internal::CaptureStdout();
    ASSERT_TRUE(writeTexturePyramid(p, dir.file("e"), dir.file("e"), o));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(fileExists("temp012345.tiff"));
    // The tiles are 128, 64 and 32 wide; the last has 1024 pixels.
    for (int level = 0; level <= 2; ++level) {
        auto tile = readTilePicture(dir.file("e." + segmentName(0, 0, level) + ".epf"), &password);
        ASSERT_TRUE(tile) << level;
        EXPECT_EQ(tile->width, 128 >> level);
    }
    MpfHeader h;
    ASSERT_TRUE(readMpfHeader(dir.file("e.mpf"), "", false, h));
    EXPECT_TRUE(h.fileEncrypted);
    EXPECT_EQ(h.password, password);  // the readers' built-in password
    // A tile that cannot be written fails the conversion.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(writeTexturePyramid(p, dir.path() + "/missing/e", dir.file("f"), o));
    testing::internal::GetCapturedStdout();
    // The directory for the description exists, only the one for the tiles does not. The absent
    // "f.mpf" thus shows that no description is left behind for tiles that could not be written.
    EXPECT_FALSE(fileExists(dir.file("f.mpf")));
}

TEST(TileReaders, ByKind) {
    test::TempDir dir;
    const tt::Pixels src = tt::pattern(4, 3, 3, [](int x, int y, int c) { return uint8_t(x * 50 + y + c); });
    tt::writeTiff(dir.file("a.tiff"), src);
    tt::writePng(dir.file("a.png"), src);
    tt::writeBmp(dir.file("a.bmp"), src);
    auto t = readTilePicture(dir.file("a.tiff"), nullptr);
    auto n = readTilePicture(dir.file("a.png"), nullptr);
    auto b = readTilePicture(dir.file("a.bmp"), nullptr);  // through the image library, top row first
    ASSERT_TRUE(t && n && b);
    // Row order depends on the kind of file: TIFF and PNG tiles come bottom row first, so row 0 is
    // source row 2 (4 x 3 = 12 bytes), while the BMP keeps the source order.
    EXPECT_EQ(std::memcmp(t->row(0), src.at(0, 2), 12), 0);
    EXPECT_EQ(std::memcmp(n->row(0), src.at(0, 2), 12), 0);
    EXPECT_EQ(b->pixels, src.bytes);
    auto d = readPictureFile(dir.file("a.bmp"), nullptr);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pixels, src.bytes);
    EXPECT_FALSE(readTilePicture(dir.file("a.jpc"), nullptr));
    EXPECT_FALSE(readTilePicture(dir.file("a.blob"), nullptr));
    // Blob pictures come from a settable reader. This one ignores the path, so the read succeeds
    // although no "a.blob" was written.
    setBlobPictureReader([](const std::string&) { return makePicture(2, 2, 3); });
    EXPECT_TRUE(readTilePicture(dir.file("a.blob"), nullptr));
    // The reader is shared by the whole process and has to be taken out again, or later tests
    // would get this picture.
    setBlobPictureReader(nullptr);
    EXPECT_FALSE(readTilePicture(dir.file("missing.gif"), nullptr));
}

}  // namespace

// Quadtree tile sets: headers, tile names, decoding and resampling, ECW tile
// sets reading from their data archive, and quadtree keys.
#include <gtest/gtest.h>

#include <cstring>

#include "UtilsLib/BlobFile.h"
#include "terrain/core/FutureHandOver.h"
#include "terrain/files/FileManager.h"
#include "terrain/tileservices/QuadIndex.h"
#include "terrain/tilesets/QtfImageResource.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// Builds small quadtree tile sets on disk and reads tiles back, through CFileManager or directly
// through CImageFileResourceQTF. A set is a chain of files: the header set.qtf names a list file,
// the list names a blob archive, and the archive holds one entry for each tile key. Tests
// therefore write header and archive before the first read, then compare the decoded and resampled
// pixels with the source picture. Sets of ECW tiles add a second chain for the picture data, and
// the last test checks the arithmetic of quadtree keys by itself.
class QtfTest : public ::testing::Test {
protected:
    // The header says LIST.TXT while writeArchive() creates list.txt, so each successful read also
    // depends on the name being found regardless of case. The prefix "t" and the extension frame
    // the key in entry names: key 0123 with "jpg" is t0123.jpg.
    void writeHeader(const std::string& extension, const std::string& dataBlob = "") {
        tt::writeText(
            dir.file("set.qtf"),
            "<?xml version=\"1.0\"?><Root FileFormat=\"QTF-File\"><Width>1024</Width><Height>1024</Height>"
            "<Blobname>LIST.TXT</Blobname><DataBlobname>" +
                dataBlob +
                "</DataBlobname>"
                "<TileFileExtension>" +
                extension +
                "</TileFileExtension><TileFilePrefix>t</TileFilePrefix>"
                "<ModelBBoxMin X=\"10\" Y=\"20\"/><ModelBBoxMax X=\"30\" Y=\"40\"/>"
                "<QTBBoxMin X=\"0\" Y=\"0\"/><QTBBoxMax X=\"4\" Y=\"4\"/>"
                "<TileWidth>256</TileWidth><TileHeight>256</TileHeight><MaxQuadtreeDepth>4</"
                "MaxQuadtreeDepth></Root>");
    }
    // The list file is rewritten on each call, so a second call with another archive name
    // redirects the whole set. An ASSERT failing in here leaves only this helper; the calling test
    // runs on.
    void writeArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                      const std::string& archive = "tiles.blob") {
        BlobFile f;
        ASSERT_TRUE(f.open(dir.file(archive).c_str(), 2, 1));
        for (const auto& [name, bytes] : entries)
            ASSERT_TRUE(f.writeEntry(name.c_str(), bytes.data(), int(bytes.size()), false, true));
        ASSERT_TRUE(f.close());
        tt::writeText(dir.file("list.txt"), archive + "\n");
    }
    RegionRequest tile(const std::string& key, int size, int bpp = 3) {
        RegionRequest r;
        r.bytesPerPixel = bpp;
        r.width = r.height = size;
        r.key = key;
        return r;
    }
    test::TempDir dir;
};

TEST_F(QtfTest, JpegTilesByKeyWithHeaderValues) {
    const tt::Pixels p = tt::ramp(256, 256);
    writeHeader("jpg");
    writeArchive({{"t0123.jpg", tt::jpegBytes(p, 100)}});
    CFileManager fm;
    FileHandle h;
    fm.openFile(h, dir.file("set.qtf"));
    EXPECT_EQ(fm.getImageWidth(h), 1024);
    EXPECT_EQ(fm.getTileWidth(h), 256);
    EXPECT_EQ(fm.getMaxQuadtreeDepth(h), 4);
    EXPECT_EQ(fm.getModelBBox(h).max.y, 40.0);
    EXPECT_EQ(fm.getQuadtreeBBox(h).max.x, 4.0);
    ImageRegion r;
    r = terrain::waitForAnswer(fm.requestImageRegion(h, tile("0123", 256)));
    ASSERT_TRUE(r.loaded);
    // JPEG is lossy even at quality 100, hence a tolerance instead of equality.
    EXPECT_LE(tt::maxDifference(r.pixels->data(), p.bytes.data(), p.bytes.size()), 6);
    // 256 x 256 to 128 x 128 by area: a 2 x 2 mean.
    r = terrain::waitForAnswer(fm.requestImageRegion(h, tile("0123", 128)));
    ASSERT_TRUE(r.loaded);
    // Pixel (20, 10) of the half-size tile covers source columns 40 to 41 and rows 20 to 21. The
    // expected value averages row 20 only, and the tolerance takes up the difference to row 21
    // along with the JPEG loss.
    EXPECT_NEAR((*r.pixels)[(size_t(10) * 128 + 20) * 3], (p.at(40, 20)[0] + p.at(41, 20)[0]) / 2.0, 6);
    // Other formats through the converters; a missing tile fails silently.
    r = terrain::waitForAnswer(fm.requestImageRegion(h, tile("0123", 64, 4)));
    EXPECT_TRUE(r.loaded);
    // JPEG has no alpha, so the fourth byte is filled with 255.
    EXPECT_EQ((*r.pixels)[3], 255);
    r = terrain::waitForAnswer(fm.requestImageRegion(h, tile("0122", 64)));
    EXPECT_FALSE(r.loaded);
    EXPECT_FALSE(r.ok);
}

TEST_F(QtfTest, PngTilesAndReload) {
    const tt::Pixels p = tt::pattern(16, 16, 3, [](int x, int y, int c) { return uint8_t(x * 9 + y + c); });
    writeHeader("PNG");
    writeArchive({{"t3.PNG", tt::pngBytes(p)}});
    CImageFileResourceQTF q;
    q.openByName(dir.file("set.qtf"));
    EXPECT_EQ(q.entryName("3"), "t3.PNG");
    ImageRegion r = q.readRegion(tile("3", 16));
    ASSERT_TRUE(r.loaded);
    // PNG is lossless and the request has the tile's own 16 x 16 size, so the bytes must match
    // exactly, although the header announces tiles of 256 x 256.
    EXPECT_EQ(*r.pixels, p.bytes);
    // A replaced data set is read after the reload mark.
    const tt::Pixels other = tt::pattern(16, 16, 3, [](int, int, int) { return uint8_t(5); });
    writeArchive({{"t3.PNG", tt::pngBytes(other)}}, "tiles2.blob");
    // The resource is already open on the first archive; the mark makes the next read follow the
    // rewritten list to tiles2.blob.
    q.reloadMark = true;
    r = q.readRegion(tile("3", 16));
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ((*r.pixels)[0], 5);
}

TEST_F(QtfTest, DamagedSetsFail) {
    tt::writeText(dir.file("set.qtf"),
                  "<Root><Blobname>none.txt</Blobname><TileFileExtension>jpg</TileFileExtension></Root>");
    CImageFileResourceQTF q;
    q.openByName(dir.file("set.qtf"));
    // Opening reports nothing to the test here; the missing list file shows up as a failed read.
    EXPECT_FALSE(q.readRegion(tile("3", 8)).loaded);  // the archives never opened
    writeHeader("jpg");
    // The entry exists and begins with the JPEG start marker ff d8, so the failure has to come
    // from decoding and not from the lookup.
    writeArchive({{"t3.jpg", {0xff, 0xd8, 0xff, 0x00, 1, 2, 3}}});
    CImageFileResourceQTF broken;
    broken.openByName(dir.file("set.qtf"));
    EXPECT_FALSE(broken.readRegion(tile("3", 8)).loaded);
    CImageFileResourceQTF missing;
    missing.openByName(dir.file("missing.qtf"));
    EXPECT_EQ(missing.getLastError(), "file '" + dir.file("missing.qtf") + "' doesn't exist.");
}

TEST_F(QtfTest, EcwTilesFromTheDataArchive) {
    const tt::Pixels p = tt::ramp(512, 512);
    ASSERT_TRUE(tt::writeJp2(dir.file("a.jp2"), p));
    writeHeader("ecw", "data.txt");
    // For ECW sets the tile entry is a text, stored as .txt, that names a picture in the data
    // archive and the pixel rectangle to read, with both corners included: 0 to 511 is 512 pixels.
    const std::string text = "a.ecw 0 0 511 511";
    std::vector<uint8_t> entry(text.begin(), text.end());
    entry.push_back(0);  // the last byte ends the text
    writeArchive({{"t30.txt", entry}});
    {
        BlobFile f;
        ASSERT_TRUE(f.open(dir.file("data.blob").c_str(), 2, 1));
        const std::string jp2 = tt::readText(dir.file("a.jp2"));
        // JPEG 2000 data is stored under the .ecw name, so the picture must be readable whatever
        // its extension says.
        ASSERT_TRUE(f.writeEntry("a.ecw", jp2.data(), int(jp2.size()), false, false));
        ASSERT_TRUE(f.close());
        tt::writeText(dir.file("data.txt"), "data.blob\n");
    }
    CImageFileResourceQTF q;
    q.openByName(dir.file("set.qtf"));
    ImageRegion r = q.readRegion(tile("30", 128));
    ASSERT_TRUE(r.loaded) << q.getLastError();
    // The rectangle (0, 0)-(511, 511) read at 128 x 128.
    EXPECT_NEAR((*r.pixels)[(size_t(64) * 128 + 64) * 3], p.at(258, 258)[0], 8);
}

TEST(QuadIndex, KeysToBoxes) {
    uint64_t index = 0;
    int levels = 0;
    ASSERT_TRUE(quadIndexFromString("103", index, levels));
    EXPECT_EQ(levels, 2);
    // The first character lands in the lowest two bits: 1 + 0 * 4 + 3 * 16 = 49. Three digits make
    // two levels because one of them stands for the root.
    EXPECT_EQ(index, 1u | (0u << 2) | (3u << 4));
    const BBox2D b = quadIndexToBox(index, levels, BBox2D(P2D(0, 0), P2D(4, 4)));
    // The box results from reading the key from its end: the final 3 is the root, 0 picks the
    // upper left quarter (0, 2)-(2, 4), and 1 picks the upper right quarter of that, (1, 3)-(2,
    // 4).
    EXPECT_EQ(b.min, P2D(1, 3));
    EXPECT_EQ(b.max, P2D(2, 4));
    ASSERT_TRUE(quadIndexFromString("3", index, levels));
    // A single digit is the root alone, with no split, so the whole box comes back.
    EXPECT_EQ(quadIndexToBox(index, levels, BBox2D(P2D(0, 0), P2D(4, 4))).max, P2D(4, 4));
    ASSERT_TRUE(quadIndexFromString("33", index, levels));  // right lower quarter
    EXPECT_EQ(quadIndexToBox(index, levels, BBox2D(P2D(0, 0), P2D(4, 4))).min, P2D(2, 0));
    EXPECT_FALSE(quadIndexFromString("", index, levels));
    EXPECT_FALSE(quadIndexFromString("14", index, levels));
    // Two bits a digit let 64 bits hold 32 digits; 33 would need 66. The keys before it fail for
    // having no digit and for a digit above 3.
    EXPECT_FALSE(quadIndexFromString(std::string(33, '0'), index, levels));
}

}  // namespace

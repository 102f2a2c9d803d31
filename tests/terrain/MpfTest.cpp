// Texture pyramid descriptions: the texture readers, the writer and the file
// manager's resource.
#include <gtest/gtest.h>

#include "terrain/core/BuiltinKeys.h"
#include "terrain/pyramid/MpfDescription.h"
#include "terrain/pyramid/MpfFileResource.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// Checks how texture pyramid descriptions become headers or resources, and how a header is written
// back. Each text goes to a temporary file first, then through readMpfHeader into an MpfHeader or
// through openByName into a CMpfFileResource, and the test compares parsed values, console output
// or the last error. Tests add keys around kBase, which describes 2048 x 1024 pixels in 4 x 2
// segments with a maximum level of 3. The two readers do not agree on every rule, so an
// expectation for one cannot be carried over to the other.
const char* kBase =
    "# Mipmap-Pyramid-File\n[BASENAME]\ntiles\\karte\n[RESOLUTION]\n2048 1024\n[PARTS]\n4 2\n[MAXLEVEL]\n3\n";

class MpfTest : public ::testing::Test {
protected:
    // Both streams are captured around the one call, so out and err hold just what this read
    // printed, and an exact comparison also catches extra messages. The captures end before the
    // return whether or not the read succeeded, and h keeps the result for the test.
    bool read(const std::string& text, bool hierarchical = false) {
        tt::writeText(dir.file("d.mpf"), text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = readMpfHeader(dir.file("d.mpf"), "", hierarchical, h);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return ok;
    }
    // Reuses the one res object, so several calls in a test also check that it can be opened again
    // after a failure.
    bool readResource(const std::string& text) {
        tt::writeText(dir.file("r.mpf"), text);
        return res.openByName(dir.file("r.mpf"));
    }
    test::TempDir dir;
    MpfHeader h;
    CMpfFileResource res;
    std::string out, err;
};

TEST_F(MpfTest, KeysOfTheTextureReader) {
    ASSERT_TRUE(
        read(std::string(kBase) +
             "[MODE]\nGL_RGB5\n[OFFSET]\n26 0\n[FILEFORMAT]\n2\n[PASSWORD]\nab\n[LOWRESPIC]\nlow.tiff\n"
             "[BASENAME] \nstray line\n[UNKNOWN]\n[SIZE]\n0 0\n"));
    EXPECT_EQ(h.baseName, dir.path() + "/tiles/karte");  // beside the description, separators normalised
    EXPECT_EQ(h.mode, 0x8050);
    EXPECT_EQ(h.size[0], 2048);  // 0 takes the resolution
    EXPECT_EQ(h.size[1], 1024);
    EXPECT_EQ(h.offset[0], 26);
    // Column 26 is the first to need the leading letter: 26 = 1 * 26 + 0 gives "ba", then "aa" for
    // row 0 and "a" for level 0.
    EXPECT_EQ(segmentName(0 + h.offset[0], 0, 0), "baaaa");
    EXPECT_TRUE(h.password.empty());  // two characters do not count
    EXPECT_EQ(h.lowResPicture, "low.tiff");
    EXPECT_EQ(h.levelWidth[1], 1024);
    // The shorter side sets the count: 1024 halved ten times is 1, which makes levels 0 to 10. The
    // [MAXLEVEL] of 3 does not shorten this table.
    EXPECT_EQ(h.levelHeight[10], 1);
    EXPECT_EQ(h.levelCount, 11);
    // 4 x 2 parts give 8 slots, which exist and are empty even without a [BBOXES] key.
    EXPECT_EQ(h.segmentBoxes.size(), 8u);
    EXPECT_TRUE(h.segmentBoxes[0].isEmpty());
    EXPECT_EQ(out, "WARNING: Cannot parse >>stray line<< !!\n");  // "[BASENAME] " and "[UNKNOWN]" are silent
}

TEST_F(MpfTest, ChecksAndTheirMessages) {
    struct Case {
        std::string text;
        const char* message;
    };
    // The first three texts each leave out one required key, and the fourth combines split names
    // with 4 x 2 parts. The last one does have [MAXLEVEL], but its line of 300 digits must end in
    // the same message as a missing value.
    const Case cases[] = {
        {"[BASENAME]\nx\n[RESOLUTION]\n4 4\n[PARTS]\n1 1\n", "Error: Couldn't read Max.Mip.Level."},
        {"[RESOLUTION]\n4 4\n[MAXLEVEL]\n0\n", "Error: Couldn't read # of Parts."},
        {"[PARTS]\n1 1\n[MAXLEVEL]\n0\n", "Error: Couldn't read Resolution."},
        {std::string(kBase) + "[SPLITFILENAMES]\na b c d\n",
         "Error: Can't read split-files in MPF-texture > 1x1."},
        {"[PARTS]\n1 1\n[RESOLUTION]\n4 4\n[MAXLEVEL]\n" + std::string(300, '1') + "\n",
         "Error: Couldn't read Max.Mip.Level."},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(read(c.text));
        EXPECT_EQ(err, std::string(c.message) + "\n");
    }
    EXPECT_TRUE(read("[RESOLUTION]\n4 4\n[PARTS]\n1 1\n[MAXLEVEL]\n0\n[SPLITFILENAMES]\na b c d\n"));
    EXPECT_EQ(h.isDeranged, 1);
    // Called directly because read() would create the file first.
    EXPECT_FALSE(readMpfHeader(dir.file("none.mpf"), "", false, h));
}

TEST_F(MpfTest, AreasFramesAndBoxes) {
    ASSERT_TRUE(read("[PIXEL AREA]\n(0,10)\n(10,10)\n(0,0)\n(10,0)\n[SIZE]\n100 50\n" + std::string(kBase) +
                     "[C AREA]\n(0,0)\n(100,50)\n[D AREA]\n(10,5)\n(60,5)\n(10,30)\n(60,30)\n"
                     "[C FRAME]\n(0,0)\n(10,10)\n[D "
                     "FRAME]\n(2,3)\n(7,8)\n[BBOXES]\n(1,2,3)\n(4,5,6)\n(0,0,0)\n(1,1,1)\n"));
    // The corners are the [D AREA] points as fractions of [C AREA]: 10 / 100 and 5 / 50 give (0.1,
    // 0.1), 60 / 100 and 30 / 50 give (0.6, 0.6). The earlier [PIXEL AREA] leaves no trace in
    // them.
    EXPECT_EQ(h.area.corner0, P2D(0.1, 0.1));
    EXPECT_EQ(h.area.corner3, P2D(0.6, 0.6));
    EXPECT_TRUE(h.area.dIsParallelogram);
    EXPECT_FALSE(h.area.dIsUnitSquare);
    EXPECT_EQ(h.area.mapUnitSquare(1, 1), P2D(0.6, 0.6));
    EXPECT_EQ(h.area.mapUnitSquare(0.5, 0.5), P2D(0.35, 0.35));
    // The offset is D's start in units of C's width, 2 / 10 = 0.2. The scale is C's extent over
    // D's, 10 / (8 - 3) = 2.
    EXPECT_DOUBLE_EQ(h.area.frameOffset[0], 0.2);
    EXPECT_DOUBLE_EQ(h.area.frameScale[1], 2.0);
    EXPECT_FALSE(h.area.framesAreDefault);
    ASSERT_TRUE(h.hasBoxes);
    EXPECT_EQ(h.segmentBoxes[0].max.z, 6.0);
    EXPECT_EQ(h.segmentBoxes[1].max.x, 1.0);
    EXPECT_TRUE(h.segmentBoxes[2].isEmpty());  // boxes the file does not give
    // [PIXEL AREA] before [SIZE] flips y against 0; a trapezoid is projective.
    ASSERT_TRUE(read(std::string(kBase) + "[PIXEL AREA]\n(0,0)\n(1,0)\n(0,1)\n(1,1)\n"));
    EXPECT_EQ(h.area.corner0, P2D(0, 0));
    // The edge keeps its length of 1: without a [SIZE], the coordinates are not divided by the
    // resolution.
    EXPECT_EQ(h.area.edgeY, V2D(0, -1));
    ASSERT_TRUE(read(std::string(kBase) + "[D AREA]\n(0,0)\n(1,0)\n(0.25,1)\n(0.75,1)\n"));
    // A parallelogram would have its fourth corner at (0.25, 1) + (1, 0) = (1.25, 1), not (0.75,
    // 1), so the mapping is checked at the corners an affine one could not all meet.
    EXPECT_FALSE(h.area.dIsParallelogram);
    EXPECT_EQ(h.area.mapUnitSquare(0, 1), P2D(0.25, 1));
    EXPECT_EQ(h.area.mapUnitSquare(1, 1), P2D(0.75, 1));
    EXPECT_EQ(h.area.mapUnitSquare(1, 0), P2D(1, 0));
}

TEST_F(MpfTest, WriterRoundTrip) {
    ASSERT_TRUE(read(std::string(kBase) + "[SIZE]\n2000 1000\n[MODE]\nGL_RGBA\n[FILE ENCRYPTED]\n[BBOXES]\n" +
                     "(1,2,3)\n(4.5,5,6)\n"));
    // [FILE ENCRYPTED] without a [PASSWORD] makes the reader fill in the built-in password, so the
    // writer is handed one that it has to leave out.
    EXPECT_EQ(h.password, terrain_keys::pyramidPassword());
    ASSERT_TRUE(writeMpf(h, dir.file("w.mpf")));
    const std::string text = tt::readText(dir.file("w.mpf"));
    EXPECT_EQ(text.find("[PASSWORD]"), std::string::npos);  // the built-in password is never written
    EXPECT_EQ(text.find(h.password), std::string::npos);
    MpfHeader back;
    ASSERT_TRUE(readMpfHeader(dir.file("w.mpf"), "", false, back));
    EXPECT_EQ(back.resolution[0], 2048);
    EXPECT_EQ(back.size[0], 2000);
    EXPECT_EQ(back.parts[0], 4);
    EXPECT_EQ(back.maxLevel, 3);
    EXPECT_EQ(back.mode, 0x1908);
    EXPECT_TRUE(back.fileEncrypted);
    EXPECT_EQ(back.segmentBoxes[0].max.x, 4.5);
    EXPECT_EQ(back.segmentBoxes[1].max.x, 0.0);  // written as (0,0,0) twice
    EXPECT_EQ(back.baseName, h.baseName);        // carries its folder

    // With the size equal to the resolution, [SIZE] can be left out, since a reader falls back to
    // the resolution. A mode without a word is written as "-".
    h.size[0] = h.resolution[0];
    h.size[1] = h.resolution[1];
    h.mode = 0x9999;  // not a table word
    ASSERT_TRUE(writeMpf(h, dir.file("w.mpf")));
    EXPECT_EQ(tt::readText(dir.file("w.mpf")).find("[SIZE]"), std::string::npos);
    EXPECT_NE(tt::readText(dir.file("w.mpf")).find("[MODE]\n-\n"), std::string::npos);
}

TEST_F(MpfTest, HierarchicalReader) {
    ASSERT_TRUE(read(
        std::string(kBase) + "[FILEFORMAT]\n2\n[MAXHLEVELS]\n2\n[HLEVELS]\n1 1 3 4 4\n2 2 2 2 2\n", true));
    EXPECT_EQ(h.fileFormat, 0);  // not a key of this reader
    ASSERT_EQ(h.hLevels.size(), 2u);
    // The outer index is the line under [HLEVELS], the inner one the number within it.
    EXPECT_EQ(h.hLevels[1][2], 2);
    EXPECT_FALSE(read(kBase, true));
}

TEST_F(MpfTest, FileManagerResource) {
    ASSERT_TRUE(
        readResource(std::string(kBase) +
                     "[ISDERANGED]\n1\n[CREATELOWRES]\n2\n[FILE ENCRYPTED]\n[FILEFORMAT]\n4\n[NO MODE]\n"
                     "[BBOXES]\n(1,2,3)\n(4,5,6)\n(7,8,9)\n(9,9,9)\n"));
    EXPECT_TRUE(res.flag(1));  // the key alone, its value line skipped
    EXPECT_TRUE(res.flag(0));
    EXPECT_TRUE(res.flag(2));
    EXPECT_TRUE(res.flag(3));
    // Both readers supply a built-in password for [FILE ENCRYPTED] alone, but not the same one.
    EXPECT_EQ(res.password(), terrain_keys::descriptionPassword());
    EXPECT_NE(res.password(), terrain_keys::pyramidPassword());
    EXPECT_EQ(res.createLowRes(), 2);
    EXPECT_EQ(res.fileFormat(), 4);
    EXPECT_EQ(res.modeWord(), "-");
    EXPECT_EQ(res.baseName(), "tiles/karte");  // as written, without a base directory
    EXPECT_EQ(res.value(CMpfFileResource::kSizeX), 2048);
    // Four corner lines make two boxes, yet this resource keeps just the first pair, unlike
    // MpfHeader with its slot for each part.
    ASSERT_EQ(res.boxes().size(), 1u);
    EXPECT_EQ(res.boxes()[0].max.z, 6.0);
    // The directory is joined on when baseName() is asked, so it takes effect without opening the
    // file again.
    res.setBaseDirectory("/data/");
    EXPECT_EQ(res.baseName(), "/data/tiles/karte");
    EXPECT_GT(res.memorySize(), 0);

    // A maximum level of 0 fails here, although readMpfHeader accepts it.
    EXPECT_FALSE(readResource("[RESOLUTION]\n4 4\n[PARTS]\n1 1\n[MAXLEVEL]\n0\n"));
    EXPECT_EQ(res.getLastError(), "max mipmap level is zero");
    EXPECT_FALSE(readResource("[RESOLUTION]\n4 4\n[MAXLEVEL]\n2\n"));
    EXPECT_EQ(res.getLastError(), "no Parts");
    EXPECT_FALSE(readResource("[PARTS]\n1 1\n[MAXLEVEL]\n2\n"));
    EXPECT_EQ(res.getLastError(), "no resoultion");
    EXPECT_FALSE(readResource(std::string(kBase) + "[SPLITFILENAMES]\na b c d\n"));
    EXPECT_EQ(res.getLastError(), "split filenames are incorrect");
    EXPECT_FALSE(res.openByName(dir.file("missing.mpf")));
    EXPECT_EQ(res.getLastError(), "couldn't open MPF file " + dir.file("missing.mpf") + ".");
    EXPECT_TRUE(readResource(std::string(kBase) + "[PASSWORD]\nsecret\n"));
    EXPECT_EQ(res.password(), "secret");
    EXPECT_TRUE(res.flag(0));
}

TEST(MpfNames, SegmentsAndPaths) {
    EXPECT_EQ(segmentName(0, 0, 0), "aaaaa");
    // Two letters for the column, two for the row, one for the level: 27 = 1 * 26 + 1 is "bb", 3
    // is "ad", 2 is "c".
    EXPECT_EQ(segmentName(27, 3, 2), "bbadc");
    EXPECT_EQ(segmentExtension(1, false), ".jpc");
    EXPECT_EQ(segmentExtension(4, false), ".blob");
    EXPECT_EQ(segmentExtension(9, false), ".tiff");
    EXPECT_EQ(segmentExtension(2, true), ".epf");
    EXPECT_EQ(siblingPath("a/b.mpf", "x"), "a/x");
    // A drive colon ends the directory part just as a slash does.
    EXPECT_EQ(siblingPath("c:b.mpf", "x"), "c:x");
    EXPECT_EQ(prefixDirectory("a\\b\\c.mpf", "x"), "a\\b\\x");
    EXPECT_FALSE(isRelativePath("c:\\x"));
    EXPECT_FALSE(isRelativePath("/x"));
    EXPECT_TRUE(isRelativePath("x/y"));
    EXPECT_EQ(modeFromWord("GL_RGB8"), 0);
    EXPECT_EQ(modeFromWord("GL_LUMINANCE6_ALPHA2"), 0x8044);
}

}  // namespace

// The file manager: kinds, tables, sharing by name and closing.
#include <gtest/gtest.h>

#include "terrain/core/FutureHandOver.h"
#include "terrain/files/FileKind.h"
#include "terrain/files/FileManager.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// Checks how a file name decides a kind number, and how CFileManager turns paths into handles,
// gives the same handle for the same name and lets go of it on close. The manager tests each get a
// fresh folder and a fresh manager from the fixture, so no name or handle carries over between
// them. A handle's table number tells which resource table it belongs to, and getters asked with a
// handle of another table or a dead one answer with a neutral value.
TEST(FileKind, ByExtension) {
    // Letter case does not matter and the last dot counts, so archive.tar.qtf is 13. A dot in a
    // folder name does not count, so dir.jpg/x is 0.
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"A.JPG", 7},
        {"x.tiff", 6},
        {"x.TIF", 6},
        {"x.jpeg", 0},
        {"archive.tar.qtf", 13},
        {"noext", 0},
        {"a.epf", 1},
        {"a.epc", 2},
        {"a.bmp", 3},
        {"a.png", 4},
        {"a.mpf", 5},
        {"a.jpc", 8},
        {"a.jp2", 8},
        {"a.cfg", 9},
        {"a.ecw", 10},
        {"a.pne", 11},
        {"a.blobpne", 12},
        {"a.qthf", 14},
        {"a.cmr", 15},
        {"a.cwm", 16},
        {"2D.maptileservice", 17},
        {"a.qthi", 18},
        {"a.map", 19},
        {"a.cmp", 20},
        {"dir.jpg/x", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(fileKindOf(c.name), c.kind) << c.name;
    EXPECT_TRUE(isImageKind(7));
    EXPECT_FALSE(isImageKind(5));
    EXPECT_FALSE(isImageKind(14));
    EXPECT_TRUE(isImageKind(20));
    EXPECT_TRUE(isHeightfieldKind(18));
}

class FileManagerTest : public ::testing::Test {
protected:
    std::string file(const std::string& name) { return dir.file(name); }
    test::TempDir dir;
    // Declared after dir and so destroyed before it: the manager ends while the folder object
    // still exists.
    CFileManager fm;
};

TEST_F(FileManagerTest, EncipheredKindsAreRefusedOnce) {
    FileHandle h;
    // The file is never written, so the kind alone decides the refusal.
    EXPECT_TRUE(fm.openFile(h, file("a.epf")).isNull());
    EXPECT_EQ(fm.getLastError(), "unsupported type");
    EXPECT_TRUE(fm.openFile(h, file("a.epf")).isNull());
    EXPECT_EQ(fm.getLastError(), "no error");  // answered from the name map
}

TEST_F(FileManagerTest, TablesByKindAndSharingByName) {
    tt::writeText(file("m.mpf"), "[BASENAME]\nx\n[RESOLUTION]\n4 4\n[PARTS]\n1 1\n[MAXLEVEL]\n1\n");
    tt::writeText(file("s.cfg"), "SIZEX 3\n");
    tt::writeText(file("h.qthf"), "<Root/>");
    tt::writeText(file("h.qthi"), "<Root/>");
    tt::writeText(file("x.map"), "");
    tt::writeJpeg(file("a.jpg"), tt::ramp(8, 8));
    FileHandle h;
    EXPECT_EQ(fm.openFile(h, file("m.mpf")).table(), 1u);
    EXPECT_EQ(fm.openFile(h, file("s.cfg")).table(), 2u);
    EXPECT_EQ(fm.openFile(h, file("h.qthf")).table(), 3u);
    EXPECT_EQ(fm.openFile(h, file("h.qthi")).table(), 3u);
    // Even an empty .map gets a handle. The zero bits of a null handle would also read as table 0,
    // hence the null check first.
    FileHandle map = fm.openFile(h, file("x.map"));
    EXPECT_FALSE(map.isNull());
    EXPECT_EQ(map.table(), 0u);
    EXPECT_TRUE(fm.openFile(h, file("unknown.xyz")).isNull());

    FileHandle a = fm.openFile(h, file("a.jpg"));
    EXPECT_EQ(fm.openFile(h, file("a.jpg")), a);
    // Nothing was written under this spelling: the name map finds the open a.jpg regardless of
    // case.
    EXPECT_EQ(fm.openFile(h, file("A.JPG")), a);
    EXPECT_EQ(fm.getImageWidth(a), 8);
    EXPECT_TRUE(fm.isRGB8(a));
    EXPECT_TRUE(fm.isImageFile(a));

    FileHandle m = fm.openFile(h, file("m.mpf"));
    EXPECT_EQ(fm.getImageWidth(m), 0);  // not an image handle
    EXPECT_EQ(fm.getPyramidMaxLevel(m), 1);
    EXPECT_EQ(fm.getPyramidMaxLevel(a), 0);
    EXPECT_EQ(fm.getCfgSizeX(fm.openFile(h, file("s.cfg"))), 3);
    EXPECT_EQ(fm.getHeightfieldValue(a, CFileManager::kCoordSystem), -1.0);
    EXPECT_TRUE(fm.getHeightfieldModelBox(a).isEmpty());
}

TEST_F(FileManagerTest, ClosingALockedFileForgetsItsName) {
    tt::writeJpeg(file("b.jpg"), tt::ramp(8, 8));
    FileHandle h;
    FileHandle b = fm.openFile(h, file("b.jpg"));
    EXPECT_EQ(fm.lockFile(b), 1u);
    fm.closeFile(b);
    EXPECT_EQ(fm.getImageWidth(b), 8);  // the locked resource survives
    // The close dropped the name but not the locked resource, so the same path now makes a second
    // resource with its own handle.
    FileHandle again = fm.openFile(h, file("b.jpg"));
    EXPECT_NE(again, b);
    EXPECT_EQ(fm.unlockFile(b), 0u);
    fm.closeFile(b);
    EXPECT_EQ(fm.getImageWidth(b), 0);
    fm.closeFile(again);
    EXPECT_EQ(fm.getImageWidth(again), 0);
    EXPECT_TRUE(fm.getFileName(again).empty());
}

TEST_F(FileManagerTest, BadHandlesAnswerNeutrally) {
    // Table 2, check byte 1, index 5: a new manager has no such entry.
    FileHandle bad(0x02010005u);
    ImageRegion r;
    RegionRequest q;
    q.width = q.height = 4;
    r = terrain::waitForAnswer(fm.requestRegionRGB(bad, q));  // answered at once, never left open
    EXPECT_FALSE(r.loaded);
    EXPECT_FALSE(r.ok);
    CTileFileResource::Data d;
    d = terrain::waitForAnswer(fm.requestTile(bad, std::make_unique<HeightfieldFileRequest>()));
    // The refusal comes as an object with valid unset, not as a null pointer; the assert guards
    // the dereference below.
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->valid);
    EXPECT_EQ(fm.getMaterialCount(bad), 0);
    EXPECT_TRUE(fm.getMaterialName(bad, 3).empty());
    EXPECT_EQ(fm.invalidateFile(bad), nullptr);
    EXPECT_FALSE(fm.setCacheFlag(bad, true, true));
}

}  // namespace

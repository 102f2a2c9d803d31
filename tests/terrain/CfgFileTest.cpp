// Scene configuration files, line by line.
#include <gtest/gtest.h>

#include "terrain/config/CfgFileResource.h"
#include "terrain/files/FileManager.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// Each test gets a fresh fixture from googletest, so cfg starts without values from another test
// and dir is a new folder.
class CfgTest : public ::testing::Test {
protected:
    // Goes through a real file, since the parser opens by name; the result lands in ok, which
    // tests assert before they look at cfg.
    CCfgFileResource& read(const std::string& text) {
        tt::writeText(dir.file("s.cfg"), text);
        ok = cfg.openByName(dir.file("s.cfg"));
        return cfg;
    }
    test::TempDir dir;
    CCfgFileResource cfg;
    bool ok = false;
};

TEST_F(CfgTest, CommentsAndBlanksOnlyGiveTheResetValues) {
    // The last line holds a real keyword behind the comment sign, so an empty modelFileName shows
    // that it wasn't parsed.
    read("# only a comment\n\n   \n#PARAMMRMODEL x\n");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(cfg.modelFileName.empty());
    EXPECT_EQ(cfg.north[0], 1.0f);
    EXPECT_TRUE(cfg.materials.empty());
}

TEST_F(CfgTest, SceneLines) {
    // Also covers leading blanks, a keyword in lower case, text after the value, and an unknown
    // keyword, none of which may fail the file.
    read(
        "   north 1 2 3\nSOUTH 1 2\nPARAMMRMODEL  data\\Terrain.qthf rest\nCAMERAS cams.txt\nSIZEX 640\n"
        "SIZEY abc\nSCALEZ 1.5\nSPHEREPOS 1.5 2.5\nSPHEREPOS 3\nBACKGROUND\nARBITRARY_DIRECTION\nFIXED_EPS "
        "0.25\n"
        "FOG 1\nUNKNOWN 5\n");
    ASSERT_TRUE(ok);
    EXPECT_EQ(cfg.north[0], 1.0f);
    EXPECT_EQ(cfg.north[1], 2.0f);
    EXPECT_EQ(cfg.north[2], 3.0f);
    // The line gives three numbers; the fourth component stays 1.
    EXPECT_EQ(cfg.north[3], 1.0f);
    EXPECT_EQ(cfg.south[0], 0.0f);  // fewer than three numbers
    EXPECT_EQ(cfg.south[3], 1.0f);
    // The backslash has become a slash and the trailing word is dropped.
    EXPECT_EQ(cfg.modelFileName, "data/Terrain.qthf");
    EXPECT_EQ(cfg.cameraFileName, "cams.txt");
    EXPECT_EQ(cfg.sizeX, 640);
    EXPECT_EQ(cfg.sizeY, 0);  // unreadable value leaves it
    EXPECT_FLOAT_EQ(cfg.scaleZ, 1.5f);
    // Two SPHEREPOS lines but one position: the second has a single number and adds nothing.
    ASSERT_EQ(cfg.spherePositions.size(), 1u);
    EXPECT_EQ(cfg.spherePositions[0], P2D(1.5, 2.5));
    EXPECT_EQ(cfg.flags & 1, 1);
    EXPECT_EQ(cfg.directionMode, 1);
    EXPECT_FLOAT_EQ(cfg.fixedEpsilon, 0.25f);
}

TEST_F(CfgTest, MaterialBlocks) {
    // The first line ends in CR LF, and the CR must not end up in the name. The last block has no
    // ENDMATERIAL, so three names give two materials.
    read(
        "MATERIALNAME   Red rock\r\nTEXTUREMODE modulate\nDETAILPIC rock.png 2.5\nDETAILPIC r2.png -1\n"
        "DETAILPIC grass.png\nDETAILPIC\nMESHDISPLAYMODE abc\nAMBIENT 0.1 0.2 0.3 0.4\nDIFFUSE 1 2\n"
        "SHININESS x\nMIPMAPPING_FOR_THIS_TEXTURE 1\nTEXTUREPIC maps\\a.qtf\nENDMATERIAL\n"
        "MATERIALNAME second\nTEXTUREMODE BLEND\nMESHDISPLAYMODE\nENDMATERIAL\n"
        "MATERIALNAME dropped\n");
    ASSERT_TRUE(ok);
    ASSERT_EQ(cfg.materials.size(), 2u);
    const CfgMaterial& a = cfg.materials[0];
    EXPECT_EQ(a.name, "Red rock");
    // Lower-case modulate leaves decal here, while BLEND in the second block gives blend.
    EXPECT_EQ(a.textureMode, "decal");
    // Four DETAILPIC lines give three pictures, as the one without a file name is skipped.
    ASSERT_EQ(a.detailPictures.size(), 3u);
    EXPECT_EQ(a.detailPictures[0].fileName, "rock.png");
    // Weights end up within 0 to 1: 2.5 becomes 1, -1 becomes 0, and a missing weight counts as 1.
    EXPECT_EQ(a.detailPictures[0].weight, 1.0f);
    EXPECT_EQ(a.detailPictures[1].weight, 0.0f);
    EXPECT_EQ(a.detailPictures[2].weight, 1.0f);
    // An unreadable mode gives -1, whereas the keyword with no value, in the second block, gives
    // 0.
    EXPECT_EQ(a.meshDisplayMode, -1);
    EXPECT_FLOAT_EQ(a.ambient.v[3], 0.4f);
    EXPECT_FLOAT_EQ(a.diffuse.v[0], 0.8f);  // default for fewer than four numbers
    EXPECT_EQ(a.shininess, 0.0f);
    EXPECT_EQ(a.flags & 8, 8);
    EXPECT_EQ(a.texturePicture, "maps/a.qtf");
    const CfgMaterial& b = cfg.materials[1];
    EXPECT_EQ(b.name, "second");
    EXPECT_EQ(b.textureMode, "blend");
    EXPECT_EQ(b.meshDisplayMode, 0);
    EXPECT_TRUE(b.detailPictures.empty());
    // The second block has no AMBIENT line: it shows the default 0.2, not the 0.1 read for the
    // first.
    EXPECT_FLOAT_EQ(b.ambient.v[0], 0.2f);
}

TEST_F(CfgTest, LongLinesComeInPiecesAndNameBuffersDoNotOverflow) {
    const std::string longName(600, 'n');
    // The first ENDMATERIAL closes a block that never had a MATERIALNAME, and it still counts as a
    // material.
    read("DETAILPIC " + std::string(300, 'd') + " 0.5\nENDMATERIAL\nMATERIALNAME " + longName +
         "\nENDMATERIAL\n");
    ASSERT_TRUE(ok);
    ASSERT_EQ(cfg.materials.size(), 2u);
    ASSERT_EQ(cfg.materials[0].detailPictures.size(), 1u);
    EXPECT_EQ(cfg.materials[0].detailPictures[0].fileName.size(), 300u);
    // Only a non-empty name is required; how much of the 600 characters survives is left open.
    EXPECT_FALSE(cfg.materials[1].name.empty());
}

TEST_F(CfgTest, MissingFileFailsThroughTheFileManager) {
    CFileManager fm;
    FileHandle h;
    EXPECT_TRUE(fm.openFile(h, dir.file("missing.cfg")).isNull());
    EXPECT_EQ(fm.getLastError(), "Can't open file");
    tt::writeText(dir.file("ok.cfg"), "PARAMMRMODEL t.qthf\nMATERIALNAME m\nTEXTUREPIC x.qtf\nENDMATERIAL\n");
    FileHandle c = fm.openFile(h, dir.file("ok.cfg"));
    EXPECT_EQ(fm.getCfgModelName(c), "t.qthf");
    EXPECT_EQ(fm.getMaterialCount(c), 1);
    EXPECT_EQ(fm.getMaterialTexture(c, 0), "x.qtf");
    // Index 5 is past the single material: the answer is a zeroed material, not one with the
    // parser's default diffuse of 0.8.
    EXPECT_EQ(fm.getMaterial(c, 5).diffuse.v[0], 0.0f);
}

}  // namespace

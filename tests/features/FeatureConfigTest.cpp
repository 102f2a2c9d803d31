// features.cfg and designs.cfg as small files in a product folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <array>
#include <cstdio>

#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "tests/features/FeatureFixture.h"

namespace {

// The folder is declared before the manager and so is destroyed after it. The constructor just
// points the manager at the folder, so a test that never calls read() sees the state without a
// configuration file.
struct Product {
    test::TempDir dir;
    FeatureManager manager{false};
    Product() { manager.setDataFolder(QString::fromStdString(dir.path())); }
    bool read(const std::string& cfg) {
        test::putFile(dir.path(), "features/features.cfg", cfg);
        return manager.readConfig();
    }
};

// Street blocks for the types from..to, as a designs.cfg writes them.
std::string streets(int from, int to) {
    std::string out;
    // Each block is written as pairs of a key line and a value line; END has "-" as its value so
    // that the next STREET starts a pair again. Type 12 gets the width line "12 12.5", a width of
    // 12.5 at level 12. With from beyond to the result is empty.
    for (int t = from; t <= to; ++t)
        out += "STREET\n" + std::to_string(t) + "\nWIDTH\n12 " + std::to_string(t) + ".5\nBACKCOLOR\n1 0.5 0\nEND\n-\n";
    return out;
}

}  // namespace

TEST(FeatureConfig, DefaultsAndMissingFile) {
    Product p;
    // The read fails, yet the getters below must still give usable defaults.
    EXPECT_FALSE(p.manager.readConfig());
    EXPECT_EQ(p.manager.defaultLevel(), 12);
    EXPECT_EQ(p.manager.streetNameLevel(), 10);
    EXPECT_EQ(p.manager.cityMaxLevel(), 7);
    EXPECT_EQ(p.manager.poiMinLevel(), 8);
    EXPECT_EQ(p.manager.postcodeLength(), 5);
    EXPECT_EQ(p.manager.cityLevels(), (std::vector<int>{1, 2, 2, 3, 3, 3, 4, 5}));
    // The default list has eight entries, indices 0 to 7; an index on either side of it gives 0
    // instead of reading past the list.
    EXPECT_EQ(p.manager.cityLevel(8), 0);
    EXPECT_EQ(p.manager.cityLevel(-1), 0);
    EXPECT_EQ(p.manager.configuredCellLimit(), 500);
    EXPECT_FALSE(p.manager.hasZCoordinates());
    EXPECT_EQ(p.manager.poi3D(), P3D(-1, -1, -1));
    // A box that was never set has its minimum beyond any map coordinate, so it cannot be taken
    // for a real area.
    EXPECT_GT(p.manager.bbox().min.x, 1e300);
}

TEST(FeatureConfig, Values) {
    Product p;
    // The folder on disk is "features"; a product may spell it otherwise.
    ASSERT_TRUE(p.read("BBOX\n10 0 0 20\nMAXCACHED\n0\nDEFLEVEL\nabc\nSTREETNAMELEVEL\n9\n"
                       "VIEWDIST3D\n8 5000\nVIEWDIST3D\n8 100\nVIEWDIST3D\n12 1000.5\nPOI3D\n1500 2.5\n"
                       "DATABASEWITHZCOORDS\n1\nCOLLATIONSUPPORT\n2\nZSCALEFACTOR\n1.5\nPLZLEN\n4\n"
                       "CITYLEVELS\nBEGIN\n1\n2\nx\nEND\nPOIMINLEVEL\n6\n"));
    // The file gives the corners (10, 0) and (0, 20); the box sorts x and y separately into
    // minimum and maximum.
    const BBox2D b = p.manager.bbox();
    EXPECT_EQ(b.min, P2D(0, 0));  // any pair of opposite corners
    EXPECT_EQ(b.max, P2D(10, 20));
    // A written 0 is a value of its own and must not fall back to the default of 500.
    EXPECT_EQ(p.manager.configuredCellLimit(), 0);
    EXPECT_EQ(p.manager.effectiveCellLimit(), 0);
    EXPECT_EQ(p.manager.defaultLevel(), 12);  // unreadable: the default
    EXPECT_EQ(p.manager.streetNameLevel(), 9);
    // Level 8 is given twice, 5000 and then 100: the first entry for a level stays.
    EXPECT_EQ(p.manager.viewDistances3D(), (std::map<int, double>{{8, 5000.0}, {12, 1000.5}}));
    // The line has two numbers, so the third keeps its -1.
    EXPECT_EQ(p.manager.poi3D(), P3D(1500, 2.5, -1));
    EXPECT_TRUE(p.manager.hasZCoordinates());
    EXPECT_FALSE(p.manager.hasCollationSupport());  // only 1 is true
    EXPECT_FLOAT_EQ(p.manager.zScaleFactor(), 1.5f);
    EXPECT_EQ(p.manager.postcodeLength(), 4);
    // The list replaces the eight defaults as a whole. The unreadable "x" becomes 0 and keeps its
    // place, so that later entries would not move to another index.
    EXPECT_EQ(p.manager.cityLevels(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(p.manager.poiMinLevel(), 6);
}

// The reader takes two lines at a time, key and value. In the first case the pairs are DEFLEVEL/9,
// blank/POIMINLEVEL, 5/DEFLEVEL, and 7 is left over, so 9 and the default 8 remain. "DEFLEVEL "
// with a trailing blank is an unknown key: its pair is skipped whole and the next key is still
// found.
TEST(FeatureConfig, PairingOfLines) {
    struct Case {
        const char* name;
        std::string file;
        int defLevel, poiMin;
        std::vector<int> cityLevels;
    } cases[] = {
        // A blank line takes the next line as its value: later keys become
        // values and are lost.
        {"blank line", "DEFLEVEL\n9\n\nPOIMINLEVEL\n5\nDEFLEVEL\n7\n", 9, 8, {1, 2, 2, 3, 3, 3, 4, 5}},
        {"CRLF", "DEFLEVEL\r\n9\r\nPOIMINLEVEL\r\n5\r\n", 9, 5, {1, 2, 2, 3, 3, 3, 4, 5}},
        {"key with blanks", "DEFLEVEL \n9\nPOIMINLEVEL\n5\n", 12, 5, {1, 2, 2, 3, 3, 3, 4, 5}},
        {"CITYLEVELS without BEGIN", "CITYLEVELS\n1\nPOIMINLEVEL\n5\n", 12, 5, {1, 2, 2, 3, 3, 3, 4, 5}},
        {"CITYLEVELS to the end", "CITYLEVELS\nBEGIN\n4\n5\n", 12, 8, {4, 5}},
        {"no value line", "POIMINLEVEL\n5\nDEFLEVEL", 12, 5, {1, 2, 2, 3, 3, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, as the expected defaults must not be values left by the
        // case before.
        Product p;
        // None of these layouts makes the read fail; a key that is not understood or has no value
        // just leaves its default.
        ASSERT_TRUE(p.read(c.file));
        EXPECT_EQ(p.manager.defaultLevel(), c.defLevel);
        EXPECT_EQ(p.manager.poiMinLevel(), c.poiMin);
        EXPECT_EQ(p.manager.cityLevels(), c.cityLevels);
    }
}

TEST(FeatureConfig, BuilderSettings) {
    Product p;
    // The name is looked up in the data folder. The same manager reads the file successfully
    // further down, so a failed attempt must not spoil it.
    EXPECT_FALSE(p.manager.readBuilderConfig("build.cfg"));
    EXPECT_FALSE(p.manager.writesBackCells()) << "a missing file switches nothing on";

    // HIGHWAYS and CITY lines start with the index of their entry, followed by its two levels.
    // UNKNOWN takes the following POIS as its value, so that POIS is not read as a key and the
    // levels 12 and 8 stay.
    test::putFile(p.dir.path(), "build.cfg",
                  "BBOX\n0 0 4096 4096\nPOIS\n12 8\nNAMES\n10 6\nHIGHWAYS\n0 12 4\nHIGHWAYS\n19 12 9\n"
                  "CITY\n4 7 2\nUNKNOWN\nPOIS\nSTREETS\n3\nLEVEL\n5\nMAXCACHED\n40\nDATABASEWITHZCOORDS\n1\n"
                  "DEFLEVEL\n13\n");
    ASSERT_TRUE(p.manager.readBuilderConfig("build.cfg"));
    const FeatureManager::BuilderLevels& l = p.manager.builderLevels();
    EXPECT_TRUE(p.manager.writesBackCells());
    EXPECT_EQ(p.manager.bbox().max, P2D(4096, 4096));
    EXPECT_EQ(l.pois, (std::array<int, 2>{12, 8}));
    EXPECT_EQ(l.names, (std::array<int, 2>{10, 6}));
    EXPECT_EQ(l.highways[0], (std::array<int, 2>{12, 4}));
    // 19 is the last highway index accepted and 4 the last city index; the cases below try 20 and
    // 5, and negative ones.
    EXPECT_EQ(l.highways[19], (std::array<int, 2>{12, 9}));
    EXPECT_EQ(l.highways[5], (std::array<int, 2>{0, 0}));
    EXPECT_EQ(l.cities[4], (std::array<int, 2>{7, 2}));
    EXPECT_EQ(p.manager.configuredCellLimit(), 40);
    EXPECT_TRUE(p.manager.hasZCoordinates());
    EXPECT_EQ(p.manager.defaultLevel(), 13);

    // An index beyond its table ends the reading; what came before stays.
    struct Bad {
        const char* text;
        const char* message;
    } const bad[] = {
        {"HIGHWAYS\n20 1 1\n", "Highway-Index"},
        {"HIGHWAYS\n-1 1 1\n", "Highway-Index"},
        {"CITY\n5 1 1\n", "City-Index"},
        {"CITY\n-3 1 1\n", "City-Index"},
    };
    // DEFLEVEL is 9 before the bad line and 14 after it. A result of 9 shows both that the earlier
    // value was kept and that nothing after the bad line was read.
    for (const Bad& b : bad) {
        Product q;
        test::putFile(q.dir.path(), "build.cfg", std::string("DEFLEVEL\n9\n") + b.text + "DEFLEVEL\n14\n");
        test::FeatureLogCapture log;
        EXPECT_FALSE(q.manager.readBuilderConfig("build.cfg")) << b.text;
        EXPECT_TRUE(log.has(std::string("Boeser Fehler: ") + b.message + " im Config ist Muell!\n"))
            << log.text;
        EXPECT_EQ(q.manager.defaultLevel(), 9) << b.text;
    }
}

// A design file counts as good when it is read to its end without an error and all street types 1
// to 19 have a design. Designs of blocks closed before an error stay: with type 20 after types 1
// to 3, those three remain and 4 to 19 are never reached. A block still open at the error is
// dropped, so a POI inside the block of type 1 leaves none.
TEST(FeatureDesigns, DesignFiles) {
    struct Case {
        const char* name;
        std::string file;
        bool ok;
        int streetsKept;  // types 1..n with a design afterwards
    } cases[] = {
        {"complete", "# designs\n\n" + streets(1, 19), true, 19},
        {"type 20", streets(1, 3) + "STREET\n20\nEND\n-\n" + streets(4, 19), false, 3},
        {"only 18 types", streets(1, 18), false, 18},
        {"POI inside a block", "STREET\n1\nPOI\n5\n" + streets(2, 19), false, 0},
        {"WIDTH outside", "WIDTH\n3 4\n" + streets(1, 19), false, 0},
        {"END outside", streets(1, 2) + "END\nx\n", false, 2},
        {"no value line", streets(1, 19) + "POI", false, 19},
        {"missing file", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        FeatureManager source(false);
        source.setDataFolder(QString::fromStdString(dir.path()));
        FeatureDesignManager designs(&source);
        const std::string path = dir.file("designs.cfg");
        // The case "missing file" is recognised by its first letter, so the name of another case
        // must not begin with "m" if its file is to be written.
        if (*c.name != 'm') test::writeFile(path, c.file);
        EXPECT_EQ(designs.readDesignFile(QString::fromStdString(path)), c.ok);
        for (int t = 1; t <= 19; ++t) EXPECT_EQ(designs.streetDesign(t) != nullptr, t <= c.streetsKept) << t;
    }
}

TEST(FeatureDesigns, Blocks) {
    test::TempDir dir;
    FeatureManager source(false);
    source.setDataFolder(QString::fromStdString(dir.path()));
    FeatureDesignManager designs(&source);
    const std::string path = dir.file("designs.cfg");
    test::writeFile(path, "POI\n17\nICONFILE\n../../etc/passwd\nBACKCOLOR\n0 0 1\nBORDERCOLOR\n1 0 0\nEND\n-\n"
                          "POI\nnone\nICONFILE\nx.png\nEND\n-\nPOI\n30000\nEND\n-\n" +
                              streets(1, 19));
    // The street blocks are needed here too: without all 19 types the result would be false
    // however good the POI blocks are.
    EXPECT_TRUE(designs.readDesignFile(QString::fromStdString(path)));
    const FeaturePOIDesign* poi = designs.poiDesign(17);
    ASSERT_NE(poi, nullptr);
    // A name from the file never leaves the icon folder.
    EXPECT_EQ(poi->iconFile(), dir.path() + "/Features/icons/passwd");
    // The 3D name is the 2D name with "3d" appended, after the folders of the given name were
    // dropped.
    EXPECT_EQ(poi->iconFile3D(), dir.path() + "/Features/icons/passwd3d");
    EXPECT_EQ(poi->borderColor.r, 1.0f);
    EXPECT_EQ(poi->backColor.b, 1.0f);
    EXPECT_EQ(designs.poiDesignCount(), 3);  // all three kept, two without a subtype entry
    EXPECT_EQ(designs.poiDesign(30000), nullptr);
    EXPECT_EQ(designs.poiDesign(-1), nullptr);
    const StreetDesign* s = designs.streetDesign(12);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width(12), 12.5);
    EXPECT_TRUE(s->hasBorder());  // orange over the black default border
    // The factor also reaches a design fetched before it was set: 12.5 times 2 gives 25 through
    // the same pointer.
    designs.setStreetWidthFactor(2.0);
    EXPECT_EQ(s->width(12), 25.0);
}

// A name ends at its first NUL byte, as the file system reads it: what
// follows leads nowhere, and "..", cut there, is no name.
TEST(FeatureDesigns, IconNamesEndAtANulByte) {
    test::TempDir dir;
    FeatureManager source(false);
    source.setDataFolder(QString::fromStdString(dir.path()));
    FeatureDesignManager designs(&source);
    const std::string path = dir.file("designs.cfg");
    // The NUL is made as a string of its own, because a literal converted to std::string would end
    // at it and the rest of the name would never reach the file.
    const std::string nul(1, '\0');
    test::writeFile(path, "POI\n18\nICONFILE\n.." + nul + "x.png\nEND\n-\nPOI\n19\nICONFILE\nok.png" + nul +
                              "/../../y\nEND\n-\nPOI\n20\nICONFILE\n" + nul + "z.png\nEND\n-\n" + streets(1, 19));
    ASSERT_TRUE(designs.readDesignFile(QString::fromStdString(path)));
    ASSERT_NE(designs.poiDesign(18), nullptr);
    EXPECT_EQ(designs.poiDesign(18)->iconFile(), "");
    // The name must be cut at the NUL before its folders are dropped; the other way round, the
    // last part "y" would be taken as the name.
    EXPECT_EQ(designs.poiDesign(19)->iconFile(), dir.path() + "/Features/icons/ok.png");
    EXPECT_EQ(designs.poiDesign(20)->iconFile(), "");
}

// The icon picture is tried on the first request only (symbols ask every
// frame); one that cannot be read gives the program's default picture, in
// 2D and 3D. A copy tries its picture anew.
TEST(FeatureDesigns, IconPictureTriedOnce) {
    test::TempDir dir;
    const std::string good = dir.file("good.png");
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(good)));
    auto isDefault = [](const std::string& file) {
        // "/default.jpg" has 12 characters. The size is tested first because file.size() - 12
        // would wrap around for a shorter name and compare() would throw.
        return file.size() > 12 && file.compare(file.size() - 12, 12, "/default.jpg") == 0;
    };

    FeaturePOIDesign design;
    design.setIconFile(good);
    EXPECT_EQ(design.textureFile(false), good);
    // The file is removed between two requests, so the second can give its name only from what the
    // first one found.
    ASSERT_EQ(std::remove(good.c_str()), 0);
    EXPECT_EQ(design.textureFile(false), good);  // not read again
    EXPECT_EQ(design.iconFile(), good);

    // The copy takes over the icon name but not the result of the earlier try. The file is gone by
    // now, so its own first try ends at the default picture while iconFile() is unchanged.
    const FeaturePOIDesign copy(design);
    EXPECT_TRUE(isDefault(copy.textureFile(false))) << copy.textureFile(false);
    EXPECT_TRUE(isDefault(copy.textureFile(true))) << copy.textureFile(true);
    EXPECT_EQ(copy.iconFile3D(), copy.iconFile() + "3d");

    FeaturePOIDesign missing;
    missing.setIconFile(dir.file("missing.png"));
    // Here the very first request is the 3D one, so the default cannot come from an earlier 2D
    // try.
    EXPECT_TRUE(isDefault(missing.textureFile(true)));
    EXPECT_EQ(missing.iconFile(), dir.file("missing.png"));  // a 3D request leaves the 2D icon
}

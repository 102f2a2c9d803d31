// Cell loads from small feature databases written with SQL: which rows a
// cell gets, in which lists and order, with and without the second database
// and heights, and what damaged blobs give.
#include <gtest/gtest.h>

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

#include "features/Feature.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "render/streets/StreetShape.h"
#include "tests/features/FeatureFixture.h"
#include "UtilsLib/SQLiteConnection.h"

namespace {

// A code holds one quadrant digit per level, two bits each from bit 28 up and then downwards,
// followed by a single 1 bit as end marker. The root has no digits, so only the marker at bit 28
// remains. Digit 1 gives 1 << 28 plus the marker 1 << 26, that is 0x14000000; digits 1, 0 move the
// marker down to bit 24, that is 0x11000000.
constexpr std::uint32_t kRoot = 0x10000000u;
constexpr std::uint32_t kNorthEast = 0x14000000u;      // digit 1
constexpr std::uint32_t kNorthEastNW = 0x11000000u;    // digits 1, 0
constexpr std::uint32_t kNorthWest = 0x04000000u;      // digit 0

// Gives an SQL blob literal, two hex digits per byte with the high half first, so 0x1F becomes 1F
// and an empty vector becomes X''. The text holds nothing but hex digits between its quotes, so it
// can be pasted into a statement without escaping.
std::string blobLiteral(const std::vector<std::uint8_t>& bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "X'";
    for (std::uint8_t b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out + "'";
}

std::string shapeBlob() { return blobLiteral(StreetShape{P2D(1, 1), P2D(5, 5)}.toBlob()); }

// A product folder with features.cfg and databases written by the test.
class Product {
public:
    // sub is appended to the path as it is, so it must bring its own leading slash. The folder is
    // spelled "features" here and "Features" in database(); the tests count on both leading to the
    // same place.
    explicit Product(const std::string& sub = "") {
        folder = dir.path() + sub;
        test::putFile(folder, "features/features.cfg", "");
    }
    // extra must consist of whole lines, a keyword and then its value, each ended by a newline,
    // because it is joined directly to the BBOX lines.
    void config(const std::string& extra) {
        test::putFile(folder, "features/features.cfg", "BBOX\n0 0 1024 1024\n" + extra);
    }
    // Creates a database with the builder's tables and runs the statements.
    void database(const std::string& name, bool withZ, const std::vector<std::string>& sql) {
        // ASSERT_TRUE returns from the enclosing function, which therefore has to be void. A
        // failure here ends this method but not the calling test, which runs on with an incomplete
        // database.
        FeatureManager builder(false);
        builder.setHasZCoordinates(withZ);
        ASSERT_TRUE(builder.createDatabase(QString::fromStdString(folder + "/Features/" + name)));
        for (const std::string& s : sql) ASSERT_TRUE(builder.connection()->execute(s.c_str())) << s;
        // The file is closed before open() lets another manager read it.
        builder.closeDatabase();
    }
    // Returns a value, so it can't use the ASSERT macros; after a failed step the caller still
    // gets a manager, though the test is marked failed. The folder has to be set first, as both
    // the settings and the databases are looked up in it.
    std::unique_ptr<FeatureManager> open() {
        auto m = std::make_unique<FeatureManager>(false);
        m->setDataFolder(QString::fromStdString(folder));
        EXPECT_TRUE(m->readConfig());
        EXPECT_TRUE(m->openDatabase());
        return m;
    }
    // Declare a Product before the managers that use it: locals are destroyed in reverse order, so
    // the managers are gone before the folder object.
    test::TempDir dir;
    std::string folder;
};

// An empty z leaves out the Z column altogether, which a table created without heights needs,
// since naming a missing column would make the INSERT fail. The position is the same for every row
// and does not follow from tree, so a row is found by its TreeID and not by where it lies.
std::string poi(int id, std::uint32_t tree, int subType = 5, const char* z = "") {
    return "INSERT INTO FeaturePOI (FeatureID, TreeID, POIType, POISubType, XGK, YGK" + std::string(*z ? ", Z" : "") +
           ") VALUES (" + std::to_string(id) + ", " + std::to_string(tree) + ", 1, " + std::to_string(subType) +
           ", 100.5, 200.25" + (*z ? std::string(", ") + z : "") + ")";
}

// No column names are given, so the values depend on the table's order: TreeID, type, blob.
std::string shape(std::uint32_t tree, int type) {
    return "INSERT INTO FeatureShapes VALUES (" + std::to_string(tree) + ", " + std::to_string(type) + ", " +
           shapeBlob() + ")";
}

// Kind and, for highways, street type of each list.
std::vector<int> listKinds(const FeatureSet& set) {
    // Looks at the first feature of each list only. An empty list gives 0, a highway its street
    // type, another feature 100 plus its kind, so a POI list shows as 101. A highway of type 0
    // could not be told from an empty list.
    std::vector<int> out;
    for (int i = 0; i < set.listCount(); ++i) {
        const Feature* f = set.list(i)->at(0);
        if (!f) out.push_back(0);
        else if (f->featureType() == Feature::KindHighway) out.push_back(static_cast<const FeatureHighway*>(f)->type());
        else out.push_back(100 + f->featureType());
    }
    return out;
}

std::vector<int> poiIds(const FeatureSet& set) {
    std::vector<int> out;
    for (int i = 0; i < set.listCount(); ++i)
        for (int j = 0; j < set.list(i)->size(); ++j)
            if (set.list(i)->at(j)->featureType() == Feature::KindPOI) out.push_back(set.list(i)->at(j)->id());
    std::sort(out.begin(), out.end());  // rows come in index order
    return out;
}

}  // namespace

// Codes below digit 1 run from 0x10000000 to 0x1FFFFFFF, and the low end is exactly kRoot. A plain
// range query for the north-east cell would therefore pick up row 1 as well. Row 4 at 0x04000000
// lies below the range.
TEST(FeatureCell, RangeLeavesOutTheAncestor) {
    Product p;
    p.config("POIMINLEVEL\n0\nCITYMAXLEVEL\n-1\n");
    p.database("FeatureData.dbc", false,
               {poi(1, kRoot), poi(2, kNorthEast), poi(3, kNorthEastNW), poi(4, kNorthWest)});
    auto m = p.open();
    FeatureSet ne(TreeID(kNorthEast), m.get());
    ASSERT_TRUE(ne.loadCell());
    EXPECT_TRUE(ne.isLoaded());
    // The root's row shares the code of the range's low end and stays out.
    EXPECT_EQ(poiIds(ne), (std::vector<int>{2, 3}));
    FeatureSet root(TreeID(kRoot), m.get());
    root.loadCell();
    EXPECT_EQ(poiIds(root), (std::vector<int>{1, 2, 3, 4}));
}

TEST(FeatureCell, ListsAndOrder) {
    Product p;
    // Level 9 with street names from 10: only route names (SubType above 13).
    p.config("POIMINLEVEL\n9\nSTREETNAMELEVEL\n10\nCITYMAXLEVEL\n9\nCITYLEVELS\nBEGIN\n0\n0\n0\n0\n0\n0\n0\n0\n0\n2\nEND\n");
    // At level 9 the square of 1024 has 512 cells a side, each 2 units wide.
    const TreeID cell = FeatureManager::computeTreeId(BBox2D(P2D(0, 0), P2D(1024, 1024)), 3, 3, 9);
    const std::string c = std::to_string(cell.code());
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it. In StreetNamePositions the fourth value is the SubType:
    // 15 passes the limit of 13, while 3 does not.
    p.database("FeatureData.dbc", false,
               {shape(cell.code(), 9), shape(cell.code(), 13), shape(cell.code(), 10), shape(cell.code(), 1),
                shape(cell.code(), 0), shape(cell.code(), 20), shape(cell.code() + 1, 2),  // another cell
                "INSERT INTO StreetNames VALUES (1, 'Fahrradroute'), (2, 'Hauptstra\xDF" "e')",
                "INSERT INTO StreetNamePositions VALUES (" + c + ", 1, X'00', 15, 77), (" + c + ", 2, X'00', 3, 78)",
                "INSERT INTO FeatureCity VALUES (10, " + c + ", 2, 'Stadt', 1, 2), (11, " + c + ", 3, 'Dorf', 1, 2)",
                "INSERT INTO POICategory VALUES (1, 1, 0, 'Essen', 'essen.png')"});
    p.database("FeatureData2.dbc", false, {shape(cell.code(), 1), poi(7, cell.code())});
    auto m = p.open();
    ASSERT_TRUE(m->hasSecondSchema());
    FeatureSet set(cell, m.get());
    set.loadCell();
    // Highway lists come first, in an order that is neither numeric nor that of the INSERTs, then
    // route names, cities and POIs. Types 0 and 20 give no list, and type 2 belongs to the
    // neighbouring cell.
    EXPECT_EQ(listKinds(set), (std::vector<int>{1, 10, 13, 9, 102, 107, 101}));
    EXPECT_EQ(set.list(0)->size(), 2);  // main and second database in one list
    const FeatureList* names = set.list(4);
    ASSERT_EQ(names->size(), 1);
    const auto* name = static_cast<const FeatureStreetName*>(names->at(0));
    EXPECT_STREQ(name->data()->name(0), "Fahrradroute");
    EXPECT_EQ(name->subType(), 15);
    EXPECT_EQ(name->osmId(), 77);
    ASSERT_EQ(set.list(5)->size(), 1);  // AdminLevel up to CITYLEVELS[9] = 2
    EXPECT_EQ(static_cast<const FeatureCity*>(set.list(5)->at(0))->data()->name(), "Stadt");
    EXPECT_EQ(poiIds(set), (std::vector<int>{7}));
    const auto* h = static_cast<const FeatureHighway*>(set.list(0)->at(0));
    EXPECT_EQ(h->shape()->pointCount(), 2);
    EXPECT_EQ(h->enabled(), 0);  // nothing sets it

    // A coarser cell: no POI list, no names; a finer one with no rows still
    // gets its (empty) lists.
    FeatureSet coarse(cell.parent(), m.get());
    coarse.loadCell();
    // Names are gathered from the cells below, as the route name stored at level 9 turns up here
    // at level 8. Shapes are not: the child's streets give no list. The city list exists but is
    // empty, since AdminLevel 2 is above the limit of 0.
    EXPECT_EQ(listKinds(coarse), (std::vector<int>{102, 0}));  // route names, no places at CITYLEVELS[8] = 0
    FeatureSet fine(cell.child(3), m.get());
    fine.loadCell();
    // Level 10 is past CITYMAXLEVEL 9, so the city list is missing rather than empty. Rows of the
    // parent cell are not handed down.
    EXPECT_EQ(listKinds(fine), (std::vector<int>{0, 0}));  // names and POIs, both empty
}

TEST(FeatureCell, Heights) {
    struct Case {
        // column says whether the table has a Z column, configured whether features.cfg announces
        // heights. The stored 412.5 is read when both hold; a column that is not announced gives
        // 0.
        bool column, configured;
        double z;
    } cases[] = {{true, true, 412.5}, {true, false, 0.0}, {false, false, 0.0}};
    for (const Case& c : cases) {
        Product p;
        p.config(std::string("POIMINLEVEL\n0\n") + (c.configured ? "DATABASEWITHZCOORDS\n1\n" : ""));
        p.database("FeatureData.dbc", c.column, {poi(1, kNorthEast, 5, c.column ? "412.5" : "")});
        auto m = p.open();
        EXPECT_FALSE(m->hasSecondSchema());
        EXPECT_EQ(m->secondSchemaName(), "");
        // Without a second database its statement is not there at all, so callers have to expect
        // null.
        EXPECT_EQ(m->statement(FeatureManager::SelectCellPOIsSecond), nullptr);
        FeatureSet set(TreeID(kNorthEast), m.get());
        set.loadCell();
        ASSERT_GT(set.listCount(), 0);
        // The POI list comes last, whatever lists precede it. The count was checked above, so the
        // index can't become -1, and casting a null feature stays null for the check that follows.
        const auto* f = static_cast<const FeaturePOI*>(set.list(set.listCount() - 1)->at(0));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->position(), P3D(100.5, 200.25, c.z));
    }
}

TEST(FeatureCell, DamagedBlobs) {
    Product p;
    // The cell is at level 1, so POIs from level 20 and cities up to -1 are switched off. What
    // remains is four highway lists and one of names.
    p.config("STREETNAMELEVEL\n0\nPOIMINLEVEL\n20\nCITYMAXLEVEL\n-1\n");
    const std::string c = std::to_string(kNorthEast);
    p.database("FeatureData.dbc", false,
               {// tag 0, 3 points announced, 21 bytes: two points
                "INSERT INTO FeatureShapes VALUES (" + c + ", 1, X'0003000000" + std::string(32, '0') + "')",
                // tag 0 announcing two billion points in 5 bytes; tag 2; empty
                "INSERT INTO FeatureShapes VALUES (" + c + ", 2, X'00FFFFFF7F')",
                "INSERT INTO FeatureShapes VALUES (" + c + ", 3, X'02" + std::string(32, '0') + "')",
                "INSERT INTO FeatureShapes VALUES (" + c + ", 4, X'')",
                "INSERT INTO StreetNames VALUES (1, 'A')",
                // a huge count, one whole entry and a cut one
                "INSERT INTO StreetNamePositions VALUES (" + c + ", 1, X'00FFFFFF7F0112" + std::string(36, '0') +
                    "0112000000', 1, 1)"});
    auto m = p.open();
    FeatureSet set(TreeID(kNorthEast), m.get());
    set.loadCell();
    ASSERT_EQ(set.listCount(), 5);
    // The first blob has 21 bytes: 5 for tag and count, and 16 for points of 8 bytes each, so two
    // of the three announced points are there. The other rows keep their feature, with a shape of
    // no points, instead of being dropped.
    const int expected[] = {2, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<const FeatureHighway*>(set.list(i)->at(0))->shape()->pointCount(), expected[i]) << i;
    // After the 5 bytes of tag and count come one entry of 20 bytes and 5 bytes of a second one.
    // Reading stops at the cut entry and keeps the whole one.
    EXPECT_EQ(static_cast<const FeatureStreetName*>(set.list(4)->at(0))->positionCount(), 1);
}

TEST(FeatureCell, SecondDatabaseNameIsBound) {
    // A folder name with a quote would break a spliced statement.
    Product p("/it's");
    p.config("POIMINLEVEL\n0\n");
    p.database("FeatureData.dbc", false, {poi(1, kNorthEast)});
    p.database("FeatureData2.dbc", false, {poi(2, kNorthEast)});
    auto m = p.open();
    ASSERT_TRUE(m->hasSecondSchema());
    EXPECT_EQ(m->secondSchemaName(), "secondDB");
    FeatureSet set(TreeID(kNorthEast), m.get());
    set.loadCell();
    // Each database holds one of the two rows, so both ids together show that the second one was
    // attached and queried.
    EXPECT_EQ(poiIds(set), (std::vector<int>{1, 2}));

    // Outside data: both databases stay unwritten, the schema is not
    // trusted and no extension can be loaded.
    SQLiteConnection* db = m->connection();
    EXPECT_FALSE(db->execute("INSERT INTO FeaturePOI (FeatureID) VALUES (3)"));
    EXPECT_FALSE(db->execute("INSERT INTO secondDB.FeaturePOI (FeatureID) VALUES (3)"));
    std::unique_ptr<SQLDataSet> rows(db->query("PRAGMA trusted_schema"));
    ASSERT_TRUE(rows && !rows->isEof());
    EXPECT_EQ(rows->getInt(0), 0);
    rows.reset();
    // Starting at -1, a value that sqlite3_db_config does not fill in fails both checks below.
    int defensive = -1, extensions = -1;
    // A new value of -1 leaves the setting unchanged and just reports its current state.
    sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, -1, &extensions);
    EXPECT_EQ(defensive, 1);
    EXPECT_EQ(extensions, 0);
}

TEST(FeatureCell, NoDatabase) {
    Product p;
    p.config("");
    FeatureManager m(false);
    m.setDataFolder(QString::fromStdString(p.folder));
    int opened = 0;
    // The first hook counts its calls; the other two stay empty. An open that fails must not call
    // it.
    m.setServiceHooks(1, {[&] { ++opened; }, {}, {}});
    EXPECT_FALSE(m.openDatabase());
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(m.connection(), nullptr);
    EXPECT_EQ(m.poiCategories().count(), 0);
    FeatureSet set(TreeID(kNorthEast), &m);
    EXPECT_TRUE(set.loadCell());  // loads empty
    EXPECT_EQ(set.listCount(), 0);
}

TEST(FeatureCell, StoreWritesNewFeaturesOnce) {
    test::TempDir dir;
    FeatureManager builder(false);
    builder.setBBox(BBox2D(P2D(0, 0), P2D(1024, 1024)));
    ASSERT_TRUE(builder.createDatabase(QString::fromStdString(dir.file("f.dbc"))));
    FeatureSet set(TreeID(kNorthEast), &builder);
    // The test deletes none of these objects: the shape goes to its highway, and the features go
    // to the set with addFeature().
    auto* h = new FeatureHighway;
    h->setType(3);
    h->setShape(new StreetShape{P2D(600, 600), P2D(700, 650)});
    h->setStoreFlag(Feature::New);
    auto* loaded = new FeatureHighway;  // as loaded: never written
    loaded->setType(3);
    loaded->setShape(new StreetShape{P2D(1, 1), P2D(2, 2)});
    auto* city = new FeatureCity;
    city->setId(9);
    city->setName("M\xFCnchen");
    city->setPosition(600, 600, 0);
    city->setStoreFlag(Feature::New);
    ASSERT_TRUE(set.addFeature(h));
    ASSERT_TRUE(set.addFeature(loaded));
    ASSERT_TRUE(set.addFeature(city));
    // Both highways have type 3 and share one list; the city has the other.
    EXPECT_EQ(set.listCount(), 2);
    EXPECT_EQ(set.highwayList(3), set.list(0));
    set.storeAll();
    // The second call must add nothing, so the one expected row also shows that a stored feature
    // no longer counts as new.
    set.storeAll();
    std::unique_ptr<SQLDataSet> rows(builder.connection()->query("SELECT COUNT(*), MIN(TreeID) FROM FeatureShapes"));
    EXPECT_EQ(rows->getInt(0), 1);
    // The row carries the code of the set it was added to, even though the whole shape would fit
    // into a smaller cell. The cast makes both sides of the comparison unsigned.
    EXPECT_EQ(std::uint32_t(rows->getInt(1)), kNorthEast);
    rows.reset(builder.connection()->query("SELECT Name, AdminLevel FROM FeatureCity"));
    EXPECT_STREQ(rows->getText(0), "M\xFCnchen");
    // Finishes the running SELECT before the set changes the tables again.
    rows.reset();
    // Removes the lists from memory and their rows from the database too, as the count of 0 below
    // shows; the city list stays.
    set.removeHighwayLists();
    EXPECT_EQ(set.listCount(), 1);
    rows.reset(builder.connection()->query("SELECT COUNT(*) FROM FeatureShapes"));
    EXPECT_EQ(rows->getInt(0), 0);
}

// With the builder's settings read, a changed cell is written when the cache
// drops it; without them it is not.
TEST(FeatureCell, WriteBackOnEviction) {
    for (const bool builderConfig : {false, true}) {
        test::TempDir dir;
        // The file is written in both rounds; what differs is whether the builder reads it.
        test::putFile(dir.path(), "build.cfg", "BBOX\n0 0 1024 1024\nMAXCACHED\n1\n");
        FeatureManager builder(false);
        builder.setDataFolder(QString::fromStdString(dir.path()));
        builder.setBBox(BBox2D(P2D(0, 0), P2D(1024, 1024)));
        if (builderConfig) {
            ASSERT_TRUE(builder.readBuilderConfig("build.cfg"));
        }
        ASSERT_TRUE(builder.createDatabase(QString::fromStdString(dir.file("f.dbc"))));
        // The cache owns this cell. The pointer must not be used once another getCell() or
        // evictAllCells() may have dropped it.
        FeatureSet* set = builder.getCell(TreeID(kNorthEast));
        ASSERT_NE(set, nullptr);
        auto* poi = new FeaturePOI;
        poi->setId(5);
        poi->setPoiType(1);
        poi->setPoiSubType(2);
        poi->setPosition(600, 600, 0);
        poi->setStoreFlag(Feature::New);
        ASSERT_TRUE(set->addFeature(poi));
        builder.getCell(TreeID(kNorthWest));  // the limit of 1 drops the first cell
        // Without the settings the limit of 1 is not in force, so the cell is dropped by hand. The
        // row count of 0 then shows that eviction alone does not write.
        if (!builderConfig) builder.evictAllCells();
        EXPECT_FALSE(builder.isCached(TreeID(kNorthEast)));
        std::unique_ptr<SQLDataSet> rows(builder.connection()->query("SELECT COUNT(*) FROM FeaturePOI"));
        EXPECT_EQ(rows->getInt(0), builderConfig ? 1 : 0);
    }
}

TEST(FeatureCell, CategoriesAndRouteRelations) {
    for (bool names : {true, false}) {
        Product p;
        p.config("");
        // Rows with 0 in the third column head a category, and the others become children of the
        // category with the same second value: 101 goes under 10, 201 under 20, and 30 stays
        // without children. This gives three entries.
        p.database("FeatureData.dbc", false,
                   {"INSERT INTO POICategory VALUES (1, 10, 0, 'Essen', 'essen.png'), (2, 10, 101, 'Caf\xE9', "
                    "'..\\..\\cafe.png'), (3, 20, 0, 'Sport', ''), (4, 20, 201, 'Bad', 'bad.png'), "
                    "(5, 30, 0, 'Leer', '')",
                    "INSERT INTO RouteRelations (id, relation_Id, name, name_de, description, description_de, "
                    "route_from, route_to, reference, symbol) VALUES (1, 500, 'Ring', 'R', 'long', 'lang', "
                    "'A', 'B', 'R1', 'sym')",
                    "INSERT INTO RelationMember VALUES (500, 42)"});
        FeatureManager m(false);
        m.setDataFolder(QString::fromStdString(p.folder));
        // Has to come before openDatabase(), which fills the category list.
        m.setCategoryNamesRead(names);
        m.readConfig();
        ASSERT_TRUE(m.openDatabase());
        const POICategoryList& list = m.poiCategories();
        ASSERT_EQ(list.count(), 3);
        EXPECT_EQ(list.at(0)->count(), 1);
        EXPECT_EQ(list.at(2)->count(), 0);
        EXPECT_EQ(list.at(3), nullptr);
        EXPECT_EQ(list.at(0)->child(1), nullptr);
        EXPECT_EQ(list.at(0)->child(0)->imageName, "cafe.png");  // no folder part
        // The database holds the name in Latin-1, where E9 is one byte; the list gives it as
        // Unicode, hence the two-byte UTF-8 form on the expected side.
        EXPECT_EQ(list.nameOfSubType(101), names ? QString::fromUtf8("Caf\xC3\xA9") : QString());
        EXPECT_EQ(list.nameOfSubType(999), QString());
        const FeaturePOIDesign* d = m.designs().poiDesign(201);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->iconFile(), p.folder + "/Features/icons/bad.png");

        RouteRelationText t;
        // RelationMember links member 42 to relation 500, and the reference must match as well:
        // the same member with "R2" finds nothing.
        ASSERT_TRUE(m.routeRelationInfo(42, "R1", t));
        EXPECT_EQ(t.name, "Ring");  // name_de of one character is not taken
        EXPECT_EQ(t.description, "lang");
        EXPECT_EQ(t.from, "A");
        EXPECT_EQ(t.symbol, "sym");
        EXPECT_FALSE(m.routeRelationInfo(42, "R2", t));
    }
}

TEST(FeatureCell, PathsIgnoreLetterCase) {
    // The product spells its folders and files otherwise than the program.
    test::TempDir dir;
    test::putFile(dir.path(), "FEATURES/Features.CFG", "BBOX\n0 0 1024 1024\nPOIMINLEVEL\n0\n");
    {
        FeatureManager builder(false);
        ASSERT_TRUE(builder.createDatabase(QString::fromStdString(dir.path() + "/FEATURES/FeatureData.DBC")));
        ASSERT_TRUE(builder.connection()->execute(poi(1, kNorthEast).c_str()));
        // Closed here so that the second manager finds a finished file.
        builder.closeDatabase();
    }
    FeatureManager m(false);
    m.setDataFolder(QString::fromStdString(dir.path()));
    ASSERT_TRUE(m.readConfig());
    EXPECT_EQ(m.poiMinLevel(), 0);
    ASSERT_TRUE(m.openDatabase());
    FeatureSet set(TreeID(kNorthEast), &m);
    set.loadCell();
    EXPECT_EQ(poiIds(set), (std::vector<int>{1}));
}

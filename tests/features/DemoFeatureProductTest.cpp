// The demo town built into a product folder: the OpenStreetMap file passes
// osmium's check, and cell loads deliver what the sqlite3 program counts in
// the written database.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "app/Product.h"
#include "features/Feature.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "tests/features/FeatureFixture.h"
#include "tools/demodata/DemoData.h"
#include "UtilsLib/SQLiteConnection.h"

namespace {

// The product is built once for all tests of the suite.
class DemoFeatures : public testing::Test {
protected:
    // Builds the product once and only records the outcome; SetUp then reports it for each test.
    // The directory must exist before folder() is called, because folder() reads its path through
    // dir_.
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        demo::Options options;
        options.size = 64;
        QString error;
        ok_ = demo::writeFeatureFiles(folder(), options, &error);
        error_ = error.toStdString();
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // A fatal failure here keeps the test body from running, so no test works on a half-written
    // product, and each one shows the builder's error text.
    void SetUp() override { ASSERT_TRUE(ok_) << error_; }

    // Valid only between SetUpTestSuite and TearDownTestSuite, while dir_ points to the directory.
    static QString folder() { return QString::fromStdString(dir_->path()); }
    static QString database() { return folder() + QStringLiteral("/Features/FeatureData.dbc"); }

    // Rows of a query as the sqlite3 program prints them ("a|b").
    static QStringList sqlite(const QString& file, const QString& sql) {
        // A program that fails or runs longer than a minute yields the single row "sqlite3
        // failed". Comparisons with expected rows then fail with a readable text, and a caller
        // expecting no output notices it too. Empty lines are dropped, so the newline that ends
        // the output adds no row.
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file, sql});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return {QStringLiteral("sqlite3 failed")};
        return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // TreeID -> count of a grouped query.
    static std::map<std::uint32_t, int> counts(const QString& file, const QString& table) {
        // A row "795|4" becomes out[795] = 4. Cells without rows in the table have no entry, so a
        // caller has to read a missing key as zero.
        std::map<std::uint32_t, int> out;
        for (const QString& row : sqlite(file, QStringLiteral("SELECT TreeID, COUNT(*) FROM %1 GROUP BY TreeID").arg(table)))
            out[row.section(QLatin1Char('|'), 0, 0).toUInt()] = row.section(QLatin1Char('|'), 1, 1).toInt();
        return out;
    }
    // The folder has to be set before the configuration is read, and both come before the
    // database. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value; a manager comes back even when a step failed.
    static std::unique_ptr<FeatureManager> open(const QString& product) {
        auto m = std::make_unique<FeatureManager>(false);
        m->setDataFolder(product);
        EXPECT_TRUE(m->readConfig());
        EXPECT_TRUE(m->openDatabase());
        return m;
    }

    // Shared by all tests of the suite, since gtest makes a new fixture object for each test and
    // ordinary members would not last.
    static test::TempDir* dir_;
    static bool ok_;
    static std::string error_;
};

test::TempDir* DemoFeatures::dir_ = nullptr;
bool DemoFeatures::ok_ = false;
std::string DemoFeatures::error_;

// Looks at every feature of every list instead of judging a list by its first entry, so the count
// does not depend on how the loader groups features.
int countKind(const FeatureSet& set, int kind) {
    int n = 0;
    for (int i = 0; i < set.listCount(); ++i)
        for (int j = 0; j < set.list(i)->size(); ++j)
            if (set.list(i)->at(j)->featureType() == kind) ++n;
    return n;
}

}  // namespace

// No cell of the product delivers a street piece without a line to draw.
TEST_F(DemoFeatures, EveryStreetPieceHasALine) { EXPECT_EQ(test::shapesWithoutLine(folder()), 0); }

TEST_F(DemoFeatures, OsmFileIsDeterministicAndValid) {
    // Written with the same size as the product's own file; another size would make a different
    // town and the byte comparison would mean nothing.
    const QString again = folder() + QStringLiteral("/again.osm");
    demo::Options options;
    options.size = 64;
    ASSERT_TRUE(demo::writeFeatureOsm(again, options, nullptr));
    const QString first = folder() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm);
    // Stands before the skip, so that determinism is checked even where osmium is not installed.
    EXPECT_EQ(test::readFile(first.toStdString()), test::readFile(again.toStdString()));
    if (QStandardPaths::findExecutable(QStringLiteral("osmium")).isEmpty()) GTEST_SKIP() << "osmium not installed";
    // Asks osmium for a single value per call: -g prints just the named one, and -e makes it read
    // the whole file, which the counts and the order of objects need.
    auto info = [&](const char* key) {
        QProcess p;
        p.start(QStringLiteral("osmium"), {QStringLiteral("fileinfo"), QStringLiteral("-e"), QStringLiteral("-g"),
                                           QLatin1String(key), first});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput().trimmed().toStdString();
    };
    EXPECT_EQ(info("file.format"), "XML");
    EXPECT_EQ(info("data.objects_ordered"), "yes");
    EXPECT_EQ(info("data.multiple_versions"), "no");
    // Six routes, the relations 101 to 106 that the database test lists, and one boundary.
    EXPECT_EQ(info("data.count.relations"), "7");  // the routes and the country's boundary
    EXPECT_EQ(info("data.count.ways"), "33");
}

TEST_F(DemoFeatures, CellLoadsMatchTheDatabase) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
    auto m = open(folder());
    EXPECT_TRUE(m->hasSecondSchema());  // the search database, without features
    const auto shapes = counts(database(), QStringLiteral("FeatureShapes"));
    const auto pois = counts(database(), QStringLiteral("FeaturePOI"));
    ASSERT_FALSE(shapes.empty());
    // The expected numbers are fixed by the demo town of size 64; a change to the town's content
    // or size has to be followed here.
    EXPECT_EQ(sqlite(database(), QStringLiteral("SELECT COUNT(*) FROM FeaturePOI")), QStringList{QStringLiteral("10")});
    EXPECT_EQ(sqlite(database(), QStringLiteral("SELECT COUNT(*) FROM FeatureCity")), QStringList{QStringLiteral("6")});
    // A rectangle per member way: the ring's four quarters, the hiking route's four pieces.
    EXPECT_EQ(sqlite(database(), QStringLiteral("SELECT relation_Id, COUNT(*) FROM RelationBBox GROUP BY relation_Id")),
              (QStringList{"101|4", "102|4", "103|1", "104|1", "105|1", "106|1"}));

    // Every cell with shapes: the same number of streets in the load.
    const std::vector<int> order = {1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 9, 11, 12, 14, 15, 16, 17, 18, 19};
    std::set<int> typesSeen;
    for (const auto& [code, n] : shapes) {
        const TreeID id(code);
        FeatureSet set(id, m.get());
        set.loadCell();
        EXPECT_EQ(countKind(set, Feature::KindHighway), n) << std::hex << code;
        // An index into the order list that only moves forward within a cell. Lists of types 5,
        // 13, 9 move it to 4, 9 and 10 and pass. A type 10 after 9 would be searched from 10
        // onwards, run to the end at 19 and fail. Two lists of the same type in a row leave it
        // where it is.
        size_t at = 0;
        for (int i = 0; i < set.listCount(); ++i) {
            // The first feature stands for its whole list here, so the check sees the order of the
            // lists and not the order within one.
            const Feature* f = set.list(i)->at(0);
            if (!f || f->featureType() != Feature::KindHighway) continue;
            const int type = static_cast<const FeatureHighway*>(f)->type();
            typesSeen.insert(type);
            while (at < order.size() && order[at] != type) ++at;
            EXPECT_LT(at, order.size()) << "type " << type << " out of order in " << std::hex << code;
        }
        // POIs are stored in the finest cells: a cell at or below the POI
        // level finds exactly its own.
        if (id.level() == m->defaultLevel()) {
            // A cell can have streets and no POI; it is then missing from the map and zero is
            // expected.
            const auto p = pois.find(code);
            EXPECT_EQ(countKind(set, Feature::KindPOI), p == pois.end() ? 0 : p->second);
        }
    }
    // The town's streets, water and railway, and its routes.
    EXPECT_EQ(typesSeen, (std::set<int>{3, 4, 5, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19}));

    // The root holds all places of its levels and no POIs.
    FeatureSet root(TreeID::root(), m.get());
    root.loadCell();
    EXPECT_EQ(countKind(root, Feature::KindPOI), 0);
    // Compared as text, because the program's answer is text. If it gave no row at all, value(0)
    // would be an empty string, which equals no number.
    EXPECT_EQ(QString::number(countKind(root, Feature::KindCity)),
              sqlite(database(), QStringLiteral("SELECT COUNT(*) FROM FeatureCity WHERE AdminLevel <= %1")
                                     .arg(m->cityLevel(0))).value(0));
    // Keeps the comparison above from passing with zero on both sides.
    EXPECT_GT(countKind(root, Feature::KindCity), 0);
}

// Street names and places of the cells above the stored ones gather the rows
// of their subtree: all names from STREETNAMELEVEL on (route names only from
// level 8 up to it), none in coarser cells; places by CITYLEVELS. The label
// positions are counted from the blob lengths (5 bytes, then 20 per position).
TEST_F(DemoFeatures, NamesAndPlacesOfCoarserCells) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 not installed";
    auto m = open(folder());
    // Holds each cell that stores label positions and all cells above it up to the root.
    // Neighbouring cells share their ancestors, and the set keeps each of those once.
    std::set<TreeID> cells;
    for (const QString& row :
         sqlite(database(), QStringLiteral("SELECT DISTINCT TreeID FROM StreetNamePositions")))
        for (TreeID id(row.toUInt()); id.isValid(); id = id.parent()) {
            cells.insert(id);
            if (id == TreeID::root()) break;
        }
    ASSERT_FALSE(cells.empty());
    int withNames = 0, withoutNames = 0;
    for (TreeID id : cells) {
        SCOPED_TRACE(std::to_string(id.code()));
        const int level = id.level();
        // The codes of a cell's subtree form one interval, with the lower end left out and the
        // upper end included. The same condition serves the names and the places below.
        const QString range = QStringLiteral("TreeID > %1 AND TreeID <= %2")
                                  .arg(id.rangeLow().code())
                                  .arg(id.rangeHigh().code());
        // The answer for a cell without names, spelled as the program prints it: COUNT gives an
        // integer, while TOTAL always gives a floating point number, 0.0 when there are no rows.
        QString expectedNames = QStringLiteral("0|0.0");
        if (level >= m->streetNameLevel() || level >= 8) {
            // Three cases by level: at STREETNAMELEVEL or finer all names count, from level 8 up
            // to it only those with a SubType above 13, and in coarser cells the query is not run.
            // A blob of 45 bytes holds (45 - 5) / 20 = 2 positions.
            const QStringList rows = sqlite(
                database(),
                QStringLiteral("SELECT COUNT(*), TOTAL((length(Data) - 5) / 20) FROM StreetNamePositions "
                               "JOIN StreetNames USING (NameID) WHERE ") +
                    range +
                    (level >= m->streetNameLevel() ? QString() : QStringLiteral(" AND SubType > 13")));
            ASSERT_EQ(rows.size(), 1);
            expectedNames = rows[0];
        }
        FeatureSet set(id, m.get());
        set.loadCell();
        int names = 0, positions = 0;
        for (int i = 0; i < set.listCount(); ++i)
            for (int j = 0; j < set.list(i)->size(); ++j)
                if (const Feature* f = set.list(i)->at(j); f->featureType() == Feature::KindStreetName) {
                    ++names;
                    positions += static_cast<const FeatureStreetName*>(f)->positionCount();
                }
        // The added ".0" matches the floating point form of TOTAL: 3 names with 7 positions read
        // "3|7.0".
        EXPECT_EQ(QStringLiteral("%1|%2.0").arg(names).arg(positions), expectedNames);
        // Raises exactly one of the two counters; the checks after the loop use them to make sure
        // that cells with names and cells without were both met.
        ++(names > 0 ? withNames : withoutNames);
        // Cells finer than the last city level are left out of the comparison of places.
        if (level <= m->cityMaxLevel()) {
            const QStringList places = sqlite(
                database(), QStringLiteral("SELECT COUNT(*) FROM FeatureCity WHERE AdminLevel <= %1 AND ")
                                    .arg(m->cityLevel(level)) +
                                range);
            EXPECT_EQ(QString::number(countKind(set, Feature::KindCity)), places.value(0));
        }
    }
    EXPECT_GT(withNames, 1);     // the stored cells and a coarser one
    EXPECT_GT(withoutNames, 0);  // below STREETNAMELEVEL
}

TEST_F(DemoFeatures, SecondDatabaseDoublesTheRows) {
    test::TempDir other;
    const QString product = QString::fromStdString(other.path());
    for (const char* f : {"features/features.cfg", "Features/FeatureData.dbc", "Features/designs.cfg"}) {
        // QFile::copy creates no folders. The paths differ in the case of their first letter, so
        // on a case-sensitive file system they are two folders and both have to be made.
        std::filesystem::create_directories(std::filesystem::path(other.path() + "/" + f).parent_path());
        ASSERT_TRUE(QFile::copy(folder() + QLatin1Char('/') + QLatin1String(f), product + QLatin1Char('/') + QLatin1String(f)));
    }
    // The feature database takes the place of the search database, so the second file brings the
    // same feature rows again.
    ASSERT_TRUE(QFile::copy(database(), product + QStringLiteral("/Features/FeatureData2.dbc")));
    auto single = open(folder());
    auto twice = open(product);
    ASSERT_TRUE(twice->hasSecondSchema());
    // The middle of the product's area, on the level whose cells store the POIs. Both managers
    // read the same configuration, so one cell id fits both.
    const TreeID centre = twice->treeIdAt(twice->bbox().min.x + twice->bbox().width() / 2,
                                          twice->bbox().min.y + twice->bbox().height() / 2, twice->defaultLevel());
    FeatureSet a(centre, single.get()), b(centre, twice.get());
    a.loadCell();
    b.loadCell();
    // Without this the doubling below would also hold for a cell with no streets, as 2 * 0 = 0.
    EXPECT_GT(countKind(a, Feature::KindHighway), 0);
    EXPECT_EQ(countKind(b, Feature::KindHighway), 2 * countKind(a, Feature::KindHighway));
    EXPECT_EQ(countKind(b, Feature::KindPOI), 2 * countKind(a, Feature::KindPOI));
    EXPECT_EQ(countKind(b, Feature::KindCity), countKind(a, Feature::KindCity));  // no second place table read
}

TEST_F(DemoFeatures, NamesCategoriesAndRoutes) {
    auto m = open(folder());
    EXPECT_TRUE(m->designs().streetDesign(19) != nullptr);  // designs.cfg is complete
    const POICategoryList& categories = m->poiCategories();
    ASSERT_EQ(categories.count(), 3);
    // The literal is split because a hex escape takes in all hex digits that follow, and the "c"
    // of the name would be one of them.
    EXPECT_EQ(categories.nameOfSubType(202), QString::fromUtf8("B\xC3\xA4" "ckerei"));
    // Each subcategory names an icon file relative to the product's icon folder; the file has to
    // be part of the product.
    for (int i = 0; i < categories.count(); ++i)
        for (int j = 0; j < categories.at(i)->count(); ++j)
            EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Features/Icons/") + categories.at(i)->child(j)->imageName));
    // The names are compared as Latin-1 bytes, one byte per umlaut or sharp s. They cover
    // characters that are special in SQL: an apostrophe, doubled inside the literal, and the
    // percent sign and underscore, which are wildcards for LIKE but plain characters for IN. All
    // five must be found.
    std::unique_ptr<SQLDataSet> rows(m->connection()->query("SELECT COUNT(*) FROM StreetNames WHERE Name IN "
                                                            "('Hauptstra\xDF" "e', 'St. Peter''s Weg', '100%-Gasse', "
                                                            "'Weg_am_Bach', '\xC4hrenfeldstra\xDF" "e')"));
    EXPECT_EQ(rows->getInt(0), 5);
    // The ring has several member ways, and MIN settles on one of them whatever order the rows
    // come in.
    rows.reset(m->connection()->query("SELECT MIN(ref) FROM RelationMember WHERE relation_Id = 101"));
    // The number is copied out before the reset, which deletes the data set it is read from.
    const int ringWay = rows->getInt(0);
    rows.reset();
    RouteRelationText t;
    ASSERT_TRUE(m->routeRelationInfo(ringWay, "GR", t));
    EXPECT_EQ(t.name, "Glidorfer Ring");
    rows.reset(m->connection()->query("SELECT MIN(ref) FROM RelationMember WHERE relation_Id = 102"));
    const int hikingWay = rows->getInt(0);
    rows.reset();
    // Fills the same object again, so the name and description checked next must have replaced
    // those of the ring.
    ASSERT_TRUE(m->routeRelationInfo(hikingWay, "BW", t));
    EXPECT_EQ(t.name, "Bachweg");  // name:de has one character
    EXPECT_EQ(t.description, "Am Glidbach entlang");
}

// A place sign stands in the 3D view up to the CITY3D distance from the eye:
// from eyes just inside that distance in eight directions, every town and
// district lies in one of the cells the 3D layer collects (the coarsest
// cells hold places up to their level), the main town as its districts.
TEST_F(DemoFeatures, PlacesWithinTheSignDistanceLieInCollected3DCells) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 not installed";
    auto m = open(folder());
    ASSERT_FALSE(m->viewDistances3D().empty());
    // The first entry is taken as the coarsest level of the 3D layer. Its city level sets which
    // places the query returns, so places that only finer cells hold are not asked for.
    const int coarsest = m->viewDistances3D().begin()->first;
    const double reach = m->city3D().x;
    ASSERT_GT(reach, 0.0);
    const QStringList places = sqlite(
        database(), QStringLiteral("SELECT FeatureID, Name, XGK, YGK FROM FeatureCity WHERE AdminLevel <= %1")
                        .arg(m->cityLevel(coarsest)));
    // Also catches a failed query, which would give one row only.
    ASSERT_GE(places.size(), 3) << places.join('\n').toStdString();
    bool town = false;
    for (const QString& row : places) {
        const QStringList f = row.split(QLatin1Char('|'));
        // The fields are split at the bars of the program's output, so a name containing a bar
        // would shift the coordinates after it.
        ASSERT_EQ(f.size(), 4);
        town = town || f[1] == QStringLiteral("Glidorf");
        const P2D at(f[2].toDouble(), f[3].toDouble());
        for (int k = 0; k < 8; ++k) {
            // Steps of 45 degrees at 99 percent of the reach: with a reach of 1000 the eye stands
            // 990 from the place, and for k = 2 straight along the y axis.
            const double a = k * 3.141592653589793 / 4.0, r = 0.99 * reach;
            // Gathers the cells for this eye position; wantedCells3D() then gives the cells to
            // search, so the call has to come first for each direction.
            m->collectCells3DAt(P2D(at.x + r * std::cos(a), at.y + r * std::sin(a)));
            bool found = false;
            for (TreeID id : m->wantedCells3D()) {
                FeatureSet set(id, m.get());
                set.loadCell();
                for (int i = 0; i < set.listCount() && !found; ++i)
                    for (int j = 0; j < set.list(i)->size() && !found; ++j) {
                        const Feature* feature = set.list(i)->at(j);
                        // The number is compared only for places, so a street or POI that happens
                        // to have the same id does not count as a find.
                        found = feature->featureType() == Feature::KindCity && feature->id() == f[0].toInt();
                    }
                if (found) break;
            }
            EXPECT_TRUE(found) << f[1].toStdString() << " seen from direction " << k;
        }
    }
    // The loop alone would pass for districts without their town, so the main town must have been
    // among the rows.
    EXPECT_TRUE(town);
}

// A copy of the product whose feature or search database is missing, cut
// short, empty, fails its check or lacks tables the windows read: each
// finding is told once, naming the file and what is missing; without the
// feature database nothing opens, without the search database the map's
// features still load. Both files are checked whatever the other's state.
TEST_F(DemoFeatures, MissingAndDamagedDatabasesAreToldByName) {
    // What is done to one of the two files of a copy. DropTables works together with the table
    // list for that file; the other kinds ignore the list.
    enum Damage { Keep, Remove, CutToHalf, Empty, Scramble, DropTables };
    // One expected line of damagedDatabases(). The uses are bits: the line must appear in
    // dataProblems() for each use that is set and must be absent for the others.
    struct Said {
        const char* file;
        std::vector<const char*> phrases;  // one of them
        int uses;
    };
    // The expected lines are given in the order in which they are told, the feature database
    // before the search database.
    struct Case {
        const char* what;
        Damage main, second;
        std::vector<std::string> dropMain, dropSecond;
        bool opens;
        std::vector<Said> says;
    };
    const char* const unreadable = "kann nicht ganz gelesen werden";
    // A feature database that cannot be opened affects every use, a bad search database the search
    // alone. A single dropped table touches only the use that reads it, as the last cases show.
    const int all = FeatureManager::MapData | FeatureManager::SearchData | FeatureManager::RoutingData;
    const int search = FeatureManager::SearchData;
    // The two search tables are dropped in one order and expected in the other, so the line does
    // not follow the order of dropping. The wording also changes with the number of tables, from
    // "fehlt die Tabelle" to "fehlen die Tabellen".
    const Case cases[] = {
        {"intact", Keep, Keep, {}, {}, true, {}},
        {"feature database cut to half", CutToHalf, Keep, {}, {}, false, {{"FeatureData.dbc", {unreadable}, all}}},
        {"feature database empty", Empty, Keep, {}, {}, false,
         {{"FeatureData.dbc", {"enthält keine Kartendaten"}, all}}},
        {"search database cut to half", Keep, CutToHalf, {}, {}, true, {{"FeatureData2.dbc", {unreadable}, search}}},
        {"search database empty", Keep, Empty, {}, {}, true,
         {{"FeatureData2.dbc", {"enthält keine Kartendaten"}, search}}},
        {"both cut to half", CutToHalf, CutToHalf, {}, {}, false,
         {{"FeatureData.dbc", {unreadable}, all}, {"FeatureData2.dbc", {unreadable}, search}}},
        {"feature database missing", Remove, Keep, {}, {}, false, {{"FeatureData.dbc", {"fehlt:"}, all}}},
        {"search database missing", Keep, Remove, {}, {}, true, {{"FeatureData2.dbc", {"fehlt:"}, search}}},
        {"both missing", Remove, Remove, {}, {}, false,
         {{"FeatureData.dbc", {"fehlt:"}, all}, {"FeatureData2.dbc", {"fehlt:"}, search}}},
        {"search database scrambled", Keep, Scramble, {}, {}, true,
         {{"FeatureData2.dbc", {unreadable, "ist beschädigt"}, search}}},
        {"feature database missing, search database scrambled", Remove, Scramble, {}, {}, false,
         {{"FeatureData.dbc", {"fehlt:"}, all}, {"FeatureData2.dbc", {unreadable, "ist beschädigt"}, search}}},
        {"search tables dropped", Keep, DropTables, {}, {"Strassen", "Ortsnamen"}, true,
         {{"FeatureData2.dbc", {"fehlen die Tabellen Ortsnamen, Strassen: die Suche"}, search}}},
        {"street names dropped", DropTables, Keep, {"StreetNamePositions"}, {}, true,
         {{"FeatureData.dbc", {"fehlt die Tabelle StreetNamePositions: der Karte fehlen"},
           FeatureManager::MapData}}},
        {"categories dropped", DropTables, Keep, {"POICategory"}, {}, true,
         {{"FeatureData.dbc", {"fehlt die Tabelle POICategory: die Suche"}, search}}},
    };
    // The current search panel reads the search database.
    test::TempDir productDir;
    const QString productFile = QString::fromStdString(productDir.file("Product.xml"));
    test::writeFile(productFile.toStdString(),
                    "<Root FileFormat=\"Product-Config-File\"><VERSION_TEXT>8.0</VERSION_TEXT><PRODUCT>TEST</PRODUCT>"
                    "<HASREGIONS>False</HASREGIONS><SEARCHVERSION>5</SEARCHVERSION></Root>");
    Product product;
    ASSERT_TRUE(product.readProductXml(productFile, false));
    ASSERT_EQ(product.getSearchVersion(), 5);
    // The current product is shared by the whole process; the earlier pointer is put back at the
    // end, before the local product goes out of scope.
    Product* const previous = Product::current();
    Product::setCurrent(&product);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one damage from reaching the next case or the product
        // the other tests share.
        test::TempDir copy;
        const std::filesystem::path to(copy.path());
        std::filesystem::copy(folder().toStdString(), to, std::filesystem::copy_options::recursive);
        const std::filesystem::path files[2] = {to / "Features" / "FeatureData.dbc",
                                                to / "Features" / "FeatureData2.dbc"};
        const Damage damages[2] = {c.main, c.second};
        const std::vector<std::string>* drops[2] = {&c.dropMain, &c.dropSecond};
        for (int i = 0; i < 2; ++i) {
            const std::filesystem::path& f = files[i];
            // Read before the damage is done: file_size throws for a missing file, and both
            // halving and scrambling start from the original length.
            const auto size = std::filesystem::file_size(f);
            if (damages[i] == Remove) std::filesystem::remove(f);
            // The start of the file stays, so it still looks like a database, but half of the
            // content its header speaks of is gone.
            if (damages[i] == CutToHalf) std::filesystem::resize_file(f, size / 2);
            // SQLite opens a file of zero length as a valid database without tables, so this case
            // is told as missing map data and not as an unreadable file.
            if (damages[i] == Empty) std::filesystem::resize_file(f, 0);
            if (damages[i] == Scramble) {
                // Every page after the first three overwritten, the header kept.
                QFile file(QString::fromStdString(f.string()));
                // ReadWrite writes over the old bytes in place and does not cut the file first, so
                // the header pages survive.
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                const qint64 from = 3 * 4096;
                // Makes sure that more than one page lies behind the 12288 bytes that are kept;
                // otherwise there would be hardly anything to damage.
                ASSERT_GT(qint64(size), from + 4096);
                file.seek(from);
                QByteArray noise(int(qint64(size) - from), '\0');
                // A fixed pattern instead of random bytes, 17, 148, 23 and so on, so the damage is
                // the same in each run. As it fills exactly the rest, the file keeps its length.
                for (int k = 0; k < noise.size(); ++k) noise[k] = char((k * 131 + 17) & 0xff);
                file.write(noise);
            }
            if (damages[i] == DropTables) {
                for (const std::string& table : *drops[i]) {
                    // DROP TABLE prints nothing when it succeeds, so an empty result means the
                    // table was there and is gone.
                    const QStringList out = sqlite(QString::fromStdString(f.string()),
                                                   QStringLiteral("DROP TABLE %1;").arg(QString::fromStdString(table)));
                    ASSERT_TRUE(out.isEmpty()) << out.join(QLatin1Char(' ')).toStdString();
                }
            }
        }
        // Set up by hand and not through open(), because that helper expects the database to open,
        // which here depends on the case.
        FeatureManager m(false);
        m.setDataFolder(QString::fromStdString(copy.path()));
        ASSERT_TRUE(m.readConfig());
        int opened = 0;
        // The hook has to be in place before openDatabase(), which is expected to call it once on
        // success and not at all on failure. The other two hooks stay empty.
        m.setServiceHooks(1, {[&] { ++opened; }, {}, {}});
        EXPECT_EQ(m.openDatabase(), c.opens);
        EXPECT_EQ(opened, c.opens ? 1 : 0);  // the search services start only with a database
        const QStringList lines = m.damagedDatabases();
        // Fatal, because the loop below takes a line for each expected entry by its index.
        ASSERT_EQ(lines.size(), int(c.says.size())) << lines.join(QLatin1Char('\n')).toStdString();
        for (size_t k = 0; k < c.says.size(); ++k) {
            const Said& said = c.says[k];
            const QString line = lines[int(k)];
            // The line must quote the full path of the copy's file, so that a message about the
            // wrong file of the two is noticed.
            const QString file = QString::fromStdString((to / "Features" / said.file).string());
            EXPECT_TRUE(line.contains(QStringLiteral("„") + file + QStringLiteral("“"))) << line.toStdString();
            EXPECT_TRUE(std::any_of(said.phrases.begin(), said.phrases.end(),
                                    [&](const char* p) { return line.contains(QString::fromUtf8(p)); }))
                << line.toStdString();
            // The windows that read those data tell the line; the others not.
            for (const int use : {FeatureManager::MapData, FeatureManager::SearchData, FeatureManager::RoutingData})
                EXPECT_EQ(m.dataProblems(use).contains(line), (said.uses & use) != 0) << use << line.toStdString();
        }
        if (c.says.empty()) {
            EXPECT_TRUE(m.hasSecondSchema());
            EXPECT_TRUE(m.dataProblems(all).isEmpty());
        }
        // The remaining checks need an open database, so a case that does not open ends here.
        if (!c.opens) {
            EXPECT_EQ(m.connection(), nullptr);
            continue;
        }
        // (A scrambled file may still be read for what it gives.)
        if (c.second != Scramble) {
            // Dropped tables do not keep the search database from being attached; a missing, cut
            // or empty file does.
            EXPECT_EQ(m.hasSecondSchema(), c.second == Keep || c.second == DropTables);
        }
        if (c.main != Keep) continue;
        // The map still draws the streets.
        const auto shapes = counts(database(), QStringLiteral("FeatureShapes"));
        ASSERT_FALSE(shapes.empty());
        // The cell with the highest code among those that have streets. Its expected count comes
        // from the undamaged product, since the damaged copy differs only in the search database
        // at this point.
        FeatureSet set(TreeID(shapes.rbegin()->first), &m);
        ASSERT_TRUE(set.loadCell());
        EXPECT_EQ(countKind(set, Feature::KindHighway), shapes.rbegin()->second);
        // Opening again says it again, once.
        m.openDatabase();
        // The list must be built anew on each opening: a case with one finding still has one line
        // afterwards, not two.
        EXPECT_EQ(m.damagedDatabases().size(), int(c.says.size()));
    }
    Product::setCurrent(previous);
}

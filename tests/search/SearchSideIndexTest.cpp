// The side index of the fast searches and of the search panel's place and
// street searches: it answers every typed prefix with the rows, the order
// and the limits of the statements it stands for
// (checked against the statements on a place table with umlauts, ties,
// districts, names with blanks and odd values), and against FTS5 prefix
// queries on a scale-up of distinct made-up names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "search/SearchEngineV6.h"
#include "search/SearchSideIndex.h"
#include "tests/search/SearchFixture.h"
#include "tests/support/StreetSearchCoverage.h"

namespace {

using test::application;

bool exec(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The demo town's product copied into a folder of its own.
bool copyProduct(const QString& from, const QString& to) {
    for (const char* f : {"features/features.cfg", "Features/FeatureData.dbc", "Features/FeatureData2.dbc"}) {
        QDir().mkpath(QFileInfo(to + QLatin1Char('/') + QLatin1String(f)).path());
        if (!QFile::copy(from + QLatin1Char('/') + QLatin1String(f), to + QLatin1Char('/') + QLatin1String(f)))
            return false;
    }
    return true;
}

// Every answer of the three fast searches, written out field by field.
std::vector<std::string> places(SearchEngineV6& e, const QString& text) {
    SearchRequestV6 r;
    r.text = text;
    const SearchEngineV6::Outcome o = e.doFastSearchCity(r);
    std::vector<std::string> out;
    if (!o.holder) return {"no holder"};
    for (const FastPlaceResult& p : *static_cast<FastPlaceResultList*>(o.holder.get()))
        out.push_back(std::to_string(p.id) + "|" + p.name + "|" + std::to_string(p.postcodes.at(0)));
    return out;
}

std::vector<std::string> routePlaces(SearchEngineV6& e, const QString& text) {
    SearchRequestV6 r;
    r.text = text;
    const SearchEngineV6::Outcome o = e.doFastSearchCityAndStreet(r);
    std::vector<std::string> out;
    if (!o.holder) return {"no holder"};
    for (const FastSearchResult& p : *static_cast<FastSearchResultList*>(o.holder.get()))
        out.push_back(std::to_string(p.id) + "|" + p.name + "|" + std::to_string(p.postcode) + "|" +
                      std::to_string(p.x) + "|" + std::to_string(p.y));
    return out;
}

std::vector<std::string> streets(SearchEngineV6& e, const QString& text) {
    SearchRequestV6 r;
    r.text = text;
    const SearchEngineV6::Outcome o = e.doFastSearchStreet(r);
    std::vector<std::string> out;
    if (!o.holder) return {"no holder"};
    for (const FastStreetResult& s : *static_cast<FastStreetResultList*>(o.holder.get()))
        out.push_back(std::to_string(s.id) + "|" + s.name);
    return out;
}

// The search panel's place search and street searches, row by row.
std::vector<std::string> panelPlaces(SearchEngineV6& e, const QString& text) {
    SearchRequestV6 r;
    r.text = text;
    const SearchEngineV6::Outcome o = e.doSearchCity(r);
    std::vector<std::string> out;
    if (!o.holder) return {"no holder"};
    for (const SearchResultV6& p : static_cast<SearchResultListV6*>(o.holder.get())->items)
        out.push_back(std::to_string(p.id) + "|" + p.name + "|" + std::to_string(p.postcode) + "|" +
                      std::to_string(p.x) + "|" + std::to_string(p.y));
    return out;
}

// The names and postcodes of panel place rows, sorted: rows of equal
// weight come in either order from its statements, so of the rows of one
// name and postcode (one result) either may stand for it, and where a
// statement reaches its limit either may be cut.
std::vector<std::string> namesAndPostcodes(std::vector<std::string> rows) {
    for (std::string& r : rows) {
        const size_t first = r.find('|'), third = r.find('|', r.find('|', first + 1) + 1);
        r = r.substr(first + 1, third - first - 1);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::string> panelAddresses(SearchEngineV6& e, const QString& place, const QString& street) {
    SearchRequestV6 r;
    r.text = place.isEmpty() ? street : place;
    r.text2 = street;
    const SearchEngineV6::Outcome o = place.isEmpty() ? e.doSearchStreet(r) : e.doSearchStreetInCity(r);
    std::vector<std::string> out;
    if (!o.holder) return {"no holder"};
    for (const StreetResultItem& i : static_cast<StreetSearchResult*>(o.holder.get())->items)
        out.push_back(std::to_string(i.id) + "|" + i.name + "|" + i.houseText + "|" + i.placeName + "|" +
                      i.postcodeText + "|" + std::to_string(i.x) + "|" + std::to_string(i.y));
    return out;
}

class SideIndexSearch : public testing::Test {
protected:
    void SetUp() override {
        application();
        test::SearchProduct* town = test::SearchProduct::get();
        ASSERT_TRUE(town->error.empty()) << town->error;
        folder = QString::fromStdString(dir.path());
        ASSERT_TRUE(copyProduct(town->folder(), folder));
        SearchEngineV6::setPostcodeLengthOverride(5);
    }
    void TearDown() override {
        indexed.reset();
        plain.reset();
        if (features) features->closeDatabase();
        SearchEngineV6::setPostcodeLengthOverride(0);
    }
    std::string searchFile() const { return (folder + QStringLiteral("/Features/FeatureData2.dbc")).toStdString(); }
    void open() {
        features = std::make_unique<FeatureManager>(false);
        features->setDataFolder(folder);
        ASSERT_TRUE(features->readConfig());
        ASSERT_TRUE(features->openDatabase());
        ASSERT_TRUE(features->hasSecondSchema());
        search::registerLatin1Lower(features->connection());
        indexed = std::make_unique<SearchEngineV6>(features.get());
        plain = std::make_unique<SearchEngineV6>(features.get());
        plain->setSideIndexEnabled(false);
        ASSERT_NE(indexed->ensureSideIndex(), nullptr) << indexed->sideIndexReport();
        EXPECT_EQ(plain->ensureSideIndex(), nullptr);
    }

    test::TempDir dir;
    QString folder;
    std::unique_ptr<FeatureManager> features;
    std::unique_ptr<SearchEngineV6> indexed, plain;
};

// Places and streets that make the statements' rules show: umlauts in
// both cases, ties of weight, names with blanks, districts, a name in upper
// case, NULL and number values, more rows than the limits.
const char kTrickyRows[] =
    "INSERT INTO Ortsnamen (ID, Ortsname, Ortsteil, Zusatz, PLZ, Lat, Lon, HCount, TreeID, Land) VALUES "
    "(1001, 'Überlingen', '', 'am See', 88662, 47767000, 9158000, 500, 0, 1),"
    "(1002, 'Übach-Palenberg', '', '', 52531, 50920000, 6070000, 300, 0, 1),"
    "(1003, 'überall', NULL, NULL, 10000, 0, 0, 300, 0, 1),"
    "(1004, 'ÜBERSEE', '', '', 83236, 0, 0, 300, 0, 1),"
    "(1005, 'Ubstadt', 'Weiher', '', 76698, 0, 0, 40, 0, 1),"
    "(1006, 'Bad Urach', '', '', 72574, 0, 0, 900, 0, 1),"
    "(1007, 'Bad', 'Urach', '', 72574, 0, 0, 800, 0, 1),"
    "(1008, 'Bad Dürkheim', 'Ungstein', '', 67098, 0, 0, 600, 0, 1),"
    "(1009, 'O''Brien', '', '', 12345, 0, 0, 5, 0, 1),"
    "(1010, NULL, 'Überland', '', 88000, 0, 0, 70, 0, 1),"
    "(1011, 'Neustadt', 'Überberg', '', 88001, 0, 0, 700, 0, 1),"
    "(1012, 'Bad Urach', '', '', 72574.0, 0, 0, NULL, 0, 1),"
    "(1013, 'Bad Urach', '', '', NULL, 0, 0, 'viel', 0, 1),"
    "(1014, 12345, '', '', 12345, 0, 0, 1, 0, 1);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70) "
    "INSERT INTO Ortsnamen (ID, Ortsname, Ortsteil, Zusatz, PLZ, Lat, Lon, HCount, TreeID, Land) "
    "SELECT 2000 + i, 'Tiefenbach', CASE WHEN i % 3 = 0 THEN 'Unterdorf' ELSE '' END, '', 70000 + i % 5, i, i, "
    "i % 4, 0, 1 FROM n;"
    "INSERT INTO Strassen (ID, Name) VALUES (5001, 'Überweg'), (5002, 'überstraße'), (5003, 'ÜBER'), "
    "(5004, 'Hauptstraße'), (5005, 'Hauptstraße'), (5006, NULL), (5007, 42), (5008, 'O''Neill-Ring');"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
    "INSERT INTO Strassen (ID, Name) SELECT 6000 + i, 'Allee ' || (i % 7) FROM n;";

TEST_F(SideIndexSearch, AnswersAsTheStatements) {
    // Latin-1 bytes as the database holds them.
    ASSERT_TRUE(exec(searchFile(), QString::fromUtf8(kTrickyRows).toLatin1().toStdString()));
    open();
    const char* const prefixes[] = {
        "",          "ü",        "üb",         "ÜB",       "Über",       "u",         "U",          "b",
        "bad",       "bad u",    "Bad Urach",  "Bad/Urach", "bad,urach", "bad urach x", "72574 bad", "72574",
        "725",       "7",        "725XX",      "88 ü",     "tiefenbach", "t",        "tief unter", "unter",
        "o'b",       "o'",       "12345",      "1",        "Überlingen", "überlingen am see", "xyzzy", "%",
        "Ü",         "neustadt überberg", "70000 tiefenbach", "  bad   urach  ", "h", "haupt", "allee", "allee 3",
        "42",        "über 7",   "hauptstraße 12a"};
    for (const char* p : prefixes) {
        const QString text = QString::fromUtf8(p);
        EXPECT_EQ(places(*indexed, text), places(*plain, text)) << p;
        EXPECT_EQ(routePlaces(*indexed, text), routePlaces(*plain, text)) << p;
        EXPECT_EQ(streets(*indexed, text), streets(*plain, text)) << p;
        EXPECT_EQ(namesAndPostcodes(panelPlaces(*indexed, text)), namesAndPostcodes(panelPlaces(*plain, text)))
            << p;
        EXPECT_EQ(panelAddresses(*indexed, QString(), text), panelAddresses(*plain, QString(), text)) << p;
        for (const char* place : {"glid", "bad u", "12345", "t"})
            EXPECT_EQ(panelAddresses(*indexed, QString::fromUtf8(place), text),
                      panelAddresses(*plain, QString::fromUtf8(place), text))
                << place << ", " << p;
    }
    // Worked by hand: "üb" and "ÜB" find the names beginning with Ü or ü, the
    // heaviest first, and the ties of weight newest first; then (below 20)
    // the districts; u finds no Ü. (Überau is the demo town's.)
    const std::vector<std::string> ueb = {
        "1001|Überlingen am See|88662", "1004|ÜBERSEE|83236", "1003|überall|10000", "1002|Übach-Palenberg|52531",
        "7|Überau|12360", "1011|Neustadt Überberg|88001", "1010| Überland|88000"};
    std::vector<std::string> latin1;
    for (const std::string& s : ueb) latin1.push_back(QString::fromUtf8(s.c_str()).toLatin1().toStdString());
    EXPECT_EQ(places(*indexed, QStringLiteral("üb")), latin1);
    EXPECT_EQ(places(*indexed, QStringLiteral("ÜB")), latin1);
    for (const std::string& s : places(*indexed, QStringLiteral("u"))) EXPECT_EQ(s.find('\xDC'), std::string::npos);
    EXPECT_EQ(places(*indexed, QStringLiteral("tiefenbach")).size(), 51u);
    EXPECT_EQ(routePlaces(*indexed, QStringLiteral("tiefenbach")).size(), 70u);
    EXPECT_EQ(streets(*indexed, QStringLiteral("allee")).size(), 51u);
    EXPECT_TRUE(places(*indexed, QStringLiteral("xyzzy")).empty());
}

// Whole numbers keep their values whatever their range: at each width's
// edges, below zero, counting up, and across the whole int64 range
// (refused beyond 32 bits, nothing kept).
TEST(PackedInts, KeepsEveryValueOfTheirRange) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max(), small = std::numeric_limits<std::int64_t>::min();
    const std::vector<std::vector<std::int64_t>> cases = {
        {7, 7, 7},
        {-3, 252},
        {0, 255, 256},
        {-40000, 25535, 0},
        {1, 16777216, 5},
        {-2147483648LL, 2147483647LL},
        {small, small + 0xFFFFFFFFLL},
        {big - 0xFFFFFFFFLL, big, big - 1},
        {41, 42, 43, 44, 45},            // counting up: no bytes
        {1000000, 1000001, 1000003, 1000002},
        {-7, -8, -9, 300},
        {0, 0x100000000LL},              // wider than 32 bits, but not beside the position
        {}};
    for (const auto& values : cases) {
        search::PackedInts packed;
        ASSERT_TRUE(packed.assign(values.size(), [&](std::size_t i) { return values[i]; }));
        ASSERT_EQ(packed.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(packed[i], values[i]) << i;
    }
    for (const std::vector<std::int64_t>& wide :
         {std::vector<std::int64_t>{0, 0x100000001LL}, std::vector<std::int64_t>{small, big}}) {
        search::PackedInts packed;
        EXPECT_FALSE(packed.assign(wide.size(), [&](std::size_t i) { return wide[i]; }));
        EXPECT_EQ(packed.size(), 0u);
    }
}

// A postcode that is no whole number and row ids further apart than 32
// bits: the places still answer as the statements.
TEST_F(SideIndexSearch, OddNumbersAnswerAsTheStatements) {
    ASSERT_TRUE(exec(searchFile(), QString::fromUtf8(kTrickyRows).toLatin1().toStdString()));
    ASSERT_TRUE(exec(searchFile(),
                     "INSERT INTO Ortsnamen (ID, Ortsname, Ortsteil, Zusatz, PLZ, Lat, Lon, HCount, TreeID, Land) "
                     "VALUES (1020, 'Bruchhausen', '', '', 72574.5, 0, 0, 950, 0, 1);"
                     "INSERT INTO Strassen (ID, Name) VALUES (-5000000000, 'Bruchweg');"));
    open();
    const search::SideIndex* index = indexed->ensureSideIndex();
    EXPECT_TRUE(index->hasPlaces);
    EXPECT_FALSE(index->hasStreets);
    for (const char* p : {"72574", "72574 b", "7257", "bruch", "b", "bad urach", "88662"}) {
        const QString text = QString::fromUtf8(p);
        EXPECT_EQ(places(*indexed, text), places(*plain, text)) << p;
        EXPECT_EQ(routePlaces(*indexed, text), routePlaces(*plain, text)) << p;
        EXPECT_EQ(streets(*indexed, text), streets(*plain, text)) << p;
    }
    EXPECT_EQ(streets(*indexed, QStringLiteral("bruch")).size(), 1u);
    EXPECT_NE(indexed->sideIndexReport().find("streets by statement"), std::string::npos);
}

// Postcodes stored in a column of text affinity compare as texts: the
// index leaves the places to the statements and keeps the streets.
TEST_F(SideIndexSearch, LeavesPostcodesOfTextAffinityToTheStatements) {
    ASSERT_TRUE(exec(searchFile(),
                     "ALTER TABLE Ortsnamen RENAME TO Alt;"
                     "CREATE TABLE Ortsnamen (ID INTEGER PRIMARY KEY, Ortsname TEXT, Ortsteil TEXT, Zusatz TEXT, "
                     "PLZ TEXT, Lat INTEGER, Lon INTEGER, HCount INTEGER, TreeID INTEGER, Land INTEGER);"
                     "INSERT INTO Ortsnamen SELECT * FROM Alt; DROP TABLE Alt;"
                     "DROP TABLE Strassen; CREATE TABLE Strassen (ID INTEGER PRIMARY KEY, Name TEXT);"
                     "INSERT INTO Strassen VALUES (1, 'Zu den Wiesen');"));
    open();
    const search::SideIndex* index = indexed->ensureSideIndex();
    EXPECT_FALSE(index->hasPlaces);
    EXPECT_TRUE(index->hasStreets);
    EXPECT_NE(indexed->sideIndexReport().find("places by statement"), std::string::npos);
    for (const char* p : {"glid", "1", "1234", "6 g"})
        EXPECT_EQ(places(*indexed, QString::fromUtf8(p)), places(*plain, QString::fromUtf8(p))) << p;
    EXPECT_EQ(streets(*indexed, QStringLiteral("zu")), std::vector<std::string>{"1|Zu den Wiesen"});
}

// Street ids that are not the rowids (stored in the reverse order): the
// panel's street searches read them from the rows and find the statements'
// addresses.
TEST_F(SideIndexSearch, PanelStreetsWhoseIdsAreNotRowids) {
    ASSERT_TRUE(exec(searchFile(), "CREATE TABLE S2 (ID INTEGER, Name TEXT);"
                                   "INSERT INTO S2 SELECT ID, Name FROM Strassen ORDER BY ID DESC;"
                                   "DROP TABLE Strassen; ALTER TABLE S2 RENAME TO Strassen;"
                                   "CREATE INDEX StrassenName ON Strassen (Name);"));
    open();
    ASSERT_TRUE(indexed->ensureSideIndex()->hasStreets) << indexed->sideIndexReport();
    size_t rows = 0;
    for (const char* p : {"h", "haupt", "l", "ring", "k", "glidorfer ring", "hauptstraße 3", "z"}) {
        const QString text = QString::fromUtf8(p);
        const std::vector<std::string> ours = panelAddresses(*indexed, QString(), text);
        EXPECT_EQ(ours, panelAddresses(*plain, QString(), text)) << p;
        EXPECT_EQ(panelAddresses(*indexed, QStringLiteral("glid"), text),
                  panelAddresses(*plain, QStringLiteral("glid"), text))
            << p;
        rows += ours.size();
    }
    EXPECT_GT(rows, 20u);
}

// A scale-up of distinct made-up names: prefixes from one letter to whole
// names, common and rare, against FTS5 prefix queries on a UTF-8 copy of
// the names (first word, by weight, newest first among equal weights).
TEST_F(SideIndexSearch, ScaleUpAgreesWithFts5) {
    featuredb::OsmData data;
    QString error;
    test::SearchProduct* town = test::SearchProduct::get();
    ASSERT_TRUE(featuredb::readOsmFile(town->folder() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm), data,
                                       &error))
        << error.toStdString();
    featuredb::BuildOptions options;
    options.coordSystem = csGK;
    options.zone = demo::kGKZone;
    options.extraPlaces = 20000;
    options.madeUpNames = true;
    ASSERT_TRUE(featuredb::buildFeatures(data, folder, options, &error)) << error.toStdString();
    open();

    sqlite3* fts = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &fts), SQLITE_OK);
    auto run = [&](const std::string& sql) { return sqlite3_exec(fts, sql.c_str(), nullptr, nullptr, nullptr); };
    ASSERT_EQ(run("CREATE VIRTUAL TABLE f USING fts5(ortsname, ortsteil, hcount UNINDEXED, "
                  "tokenize='unicode61 remove_diacritics 0'); BEGIN"),
              SQLITE_OK);
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
        ASSERT_EQ(sqlite3_open_v2(searchFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_prepare_v2(db, "SELECT ID, Ortsname, Ortsteil, HCount FROM Ortsnamen", -1, &read, nullptr);
        sqlite3_prepare_v2(fts, "INSERT INTO f (rowid, ortsname, ortsteil, hcount) VALUES (?, ?, ?, ?)", -1, &write,
                           nullptr);
        ASSERT_TRUE(read && write);
        while (sqlite3_step(read) == SQLITE_ROW) {
            auto utf8 = [&](int c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(read, c));
                return QString::fromLatin1(t ? t : "").toUtf8();
            };
            const QByteArray name = utf8(1), district = utf8(2);
            sqlite3_bind_int64(write, 1, sqlite3_column_int64(read, 0));
            sqlite3_bind_text(write, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(write, 3, district.constData(), int(district.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(write, 4, sqlite3_column_int64(read, 3));
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        sqlite3_close(db);
    }
    ASSERT_EQ(run("COMMIT"), SQLITE_OK);
    auto match = [&](const char* column, const QString& prefix) {
        const std::string sql = std::string("SELECT rowid FROM f WHERE f MATCH '") + column + " : ^\"" +
                                prefix.toUtf8().toStdString() + "\"*' ORDER BY hcount DESC, rowid DESC LIMIT 51";
        sqlite3_stmt* s = nullptr;
        std::vector<int> ids;
        EXPECT_EQ(sqlite3_prepare_v2(fts, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
        while (s && sqlite3_step(s) == SQLITE_ROW) ids.push_back(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
        return ids;
    };
    std::vector<QString> typed;
    for (int i : {0, 7, 1234, 19999}) {
        const QString name = QString::fromLatin1(featuredb::madeUpName(i, 0).c_str());
        for (int n : {1, 2, 3, 4, 6, 12}) typed.push_back(name.left(n));
    }
    for (const char* p : {"übe", "ÜBEB", "grü", "g", "glid", "nord", "zz", "q"}) typed.push_back(QString::fromUtf8(p));
    size_t rows = 0;
    for (const QString& p : typed) {
        std::vector<int> expected = match("ortsname", p);
        if (expected.size() < 20) {
            const std::vector<int> districts = match("ortsteil", p);
            expected.insert(expected.end(), districts.begin(), districts.end());
        }
        SearchRequestV6 r;
        r.text = p;
        const SearchEngineV6::Outcome o = indexed->doFastSearchCity(r);
        ASSERT_TRUE(o.holder);
        std::vector<int> got;
        for (const FastPlaceResult& f : *static_cast<FastPlaceResultList*>(o.holder.get())) got.push_back(f.id);
        EXPECT_EQ(got, expected) << p.toStdString();
        rows += got.size();
    }
    EXPECT_GT(rows, 500u);
    sqlite3_close(fts);

    // The panel's place search as its window starts it (queued to the
    // started worker, answered by the event): the names and postcodes of
    // the statements.
    SearchEngineV6 window(features.get());
    window.start();
    test::SearchV6Receiver receiver;
    for (const QString& p : typed) {
        unsigned id = 0;
        window.searchCity(&id, p, -1, false, BBox2D(), nullptr, &receiver);
        ASSERT_TRUE(receiver.waitFor(id)) << p.toStdString();
        SearchResultListV6* out = nullptr;
        ASSERT_TRUE(window.searchCity(&id, QString(), -1, false, BBox2D(), &out, nullptr));
        std::vector<std::string> got;
        for (const SearchResultV6& r : out->items) got.push_back(r.name + "|" + std::to_string(r.postcode));
        delete out;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, namesAndPostcodes(panelPlaces(*plain, p))) << p.toStdString();
    }
    window.stop();
}

}  // namespace

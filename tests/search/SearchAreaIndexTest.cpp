// The side index of the search panel's place and street searches answers
// every typed text with the rows, the order and the duplicate rules of the
// statements: both engines, one with and one without the index, over the
// demo town with extra areas, postcodes and street names stored as Latin-1
// bytes (umlauts in both cases, a name stored as UTF-8, LIKE's own
// characters, NULL names, an area id of 0, twins of municipality and part).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "features/FeatureManager.h"
#include "search/SearchAreaIndex.h"
#include "search/SearchEngine.h"
#include "tests/search/SearchFixture.h"

namespace {

using test::application;

struct Area {
    int id;
    const char* name;  // Latin-1 bytes; null: NULL
    int typ;
    std::vector<int> postcodes;
};

// Rows whose names show the statements' rules.
const Area kAreas[] = {
    {9001, "\xDC" "ber", 4, {88662}},
    {9002, "\xFC" "ber", 5, {88662}},
    {9003, "\xC4" "bach", 4, {52531, 52532}},
    {9004, "Uber", 4, {88000}},
    {9005, "\xDC" "BERSEE", 4, {83236}},
    {9006, "\xC3\x9C" "bersee", 4, {83237}},  // stored as UTF-8
    {9007, "Tiefenbach", 4, {70001}},
    {9008, "Tiefenbach", 5, {70001}},  // the municipality's twin part
    {9009, "Tiefenbach", 5, {70001}},
    {9010, "Tiefenbach", 5, {70002}},
    {9011, "100%", 4, {10000}},
    {9012, "A_b", 4, {10001}},
    {9013, "Axb", 4, {10001}},
    {9014, "A\\b", 4, {10002}},
    {9015, nullptr, 4, {12345}},
    {9016, "\xC4\xB0x", 4, {12346}},  // a lead byte and a trail byte: one character to LIKE
    {9017, "abc", 4, {1067}},
};

const char* const kStreetNames[] = {"\xDC" "berweg", "\xFC" "berstra\xDF" "e", "\xDC" "BERSTR",
                                    "Hauptstra\xDF" "e", "HAUPTWEG", "Weg_1", "Weg%1", "A\\b"};

// Without the indexes on NameID and AreaID (true) SQLite walks the segment
// and area tables by row, else by id.
class AreaIndexSearch : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        application();
        test::SearchProduct* town = test::SearchProduct::get();
        ASSERT_TRUE(town->error.empty()) << town->error;
        folder = QString::fromStdString(dir.path());
        for (const char* f : {"features/features.cfg", "Features/FeatureData.dbc", "Features/FeatureData2.dbc"}) {
            const QString to = folder + QLatin1Char('/') + QLatin1String(f);
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(town->folder() + QLatin1Char('/') + QLatin1String(f), to));
        }
        ASSERT_TRUE(addRows((folder + QStringLiteral("/Features/FeatureData.dbc")).toStdString(), GetParam()));
        features = std::make_unique<FeatureManager>(false);
        features->setDataFolder(folder);
        ASSERT_TRUE(features->readConfig());
        ASSERT_TRUE(features->openDatabase());
        ASSERT_FALSE(features->hasCollationSupport());
        indexed = std::make_unique<SearchEngine>(features.get());
        plain = std::make_unique<SearchEngine>(features.get());
        plain->setSideIndexEnabled(false);
        // Without a worker every search runs on this thread.
        indexed->reset(true);
        plain->reset(true);
        ASSERT_NE(indexed->ensureSideIndex(), nullptr) << indexed->sideIndexReport();
        EXPECT_EQ(indexed->sideIndexReport().find("by statement"), std::string::npos) << indexed->sideIndexReport();
        EXPECT_EQ(plain->ensureSideIndex(), nullptr);
    }
    void TearDown() override {
        indexed.reset();
        plain.reset();
        if (features) features->closeDatabase();
    }
    static bool addRows(const std::string& file, bool byRow) {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
        // Segments of the added names, the later names first (their row
        // order is not their name order), over areas of two names each (the
        // lower row id names the area), one name id that is no whole number, one
        // shape. The made-up name ids follow the demo town's.
        const char* segments =
            "INSERT INTO AdminBndy VALUES (8999, 9010, 'Vorderbach', 5);"
            "INSERT INTO AdminBndy VALUES (9100, 9007, 'Hinterbach', 5);"
            "CREATE TEMP TABLE added AS SELECT NameID, Name FROM StreetNames ORDER BY NameID DESC LIMIT 8;"
            "INSERT INTO FeatureStreet (ID, NameID, LeftStartNumber, LeftEndNumber, RightStartNumber, "
            "RightEndNumber, LeftArea, RightArea, X, Y, LeftPostalCode, RightPostalCode, Flags, Flags2, TreeID, "
            "VecData) SELECT (SELECT MAX(ID) FROM FeatureStreet) + 2 * added.rowid - k, NameID, 1, 9, 2, 10, "
            "CASE k WHEN 0 THEN 9007 ELSE 9001 END, CASE k WHEN 0 THEN 9010 ELSE 9007 END, 9.5 + added.rowid * 1e-3, "
            "48.25, 70001, 70001 + k, 25165824 * k, 0, 0, NULL FROM added, (SELECT 0 AS k UNION SELECT 1);"
            "INSERT INTO FeatureStreet (ID, NameID, X, Y, LeftArea, RightArea) "
            "SELECT MAX(ID) + 1, MAX(NameID) + 0.5, 9.5, 48.2, 9001, 9001 FROM FeatureStreet;"
            "UPDATE FeatureStreet SET VecData = (SELECT VecData FROM FeatureStreet WHERE VecData IS NOT NULL LIMIT 1) "
            "WHERE ID = (SELECT MAX(ID) - 1 FROM FeatureStreet);";
        const char* walks = "DROP INDEX FeatureStreetName; DROP INDEX AdminBndyArea;";
        sqlite3_stmt *area = nullptr, *code = nullptr, *street = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "INSERT INTO AdminBndy VALUES (?,?,?,?)", -1, &area, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "INSERT INTO PLZ VALUES (?,?,?,?,0)", -1, &code, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "INSERT INTO StreetNames VALUES ((SELECT MAX(NameID) + 1 FROM StreetNames), ?)",
                                -1, &street, nullptr) == SQLITE_OK;
        auto run = [&](sqlite3_stmt* s) {
            const bool done = sqlite3_step(s) == SQLITE_DONE;
            sqlite3_reset(s);
            return done;
        };
        for (const Area& a : kAreas) {
            if (!ok) break;
            sqlite3_bind_int(area, 1, a.id);
            sqlite3_bind_int(area, 2, a.id == 9017 ? 0 : a.id);  // area id 0: never a place
            if (a.name) sqlite3_bind_text(area, 3, a.name, -1, SQLITE_STATIC);
            else sqlite3_bind_null(area, 3);
            sqlite3_bind_int(area, 4, a.typ);
            ok = run(area);
            for (int postcode : a.postcodes) {
                sqlite3_bind_int(code, 1, a.id == 9017 ? 0 : a.id);
                sqlite3_bind_int(code, 2, postcode);
                sqlite3_bind_double(code, 3, 9.0 + a.id * 1e-4);
                sqlite3_bind_double(code, 4, 48.0);
                ok = ok && run(code);
            }
        }
        for (const char* name : kStreetNames) {
            sqlite3_bind_text(street, 1, name, -1, SQLITE_STATIC);
            ok = ok && run(street);
        }
        sqlite3_finalize(area);
        sqlite3_finalize(code);
        sqlite3_finalize(street);
        ok = ok && sqlite3_exec(db, segments, nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = ok && (!byRow || sqlite3_exec(db, walks, nullptr, nullptr, nullptr) == SQLITE_OK);
        if (!ok) ADD_FAILURE() << sqlite3_errmsg(db);
        sqlite3_close(db);
        return ok;
    }
    static std::vector<std::string> places(SearchEngine& e, const std::string& text, int kind) {
        int id = 0;
        auto* p = new SearchParameters;
        p->kind = kind;
        EXPECT_TRUE(e.searchPlace(id, text.c_str(), p, nullptr, nullptr));
        PlaceSearchResult* out = nullptr;
        EXPECT_TRUE(e.searchPlace(id, nullptr, nullptr, &out, nullptr));
        std::unique_ptr<PlaceSearchResult> r(out);
        std::vector<std::string> rows;
        if (!r) return {"no result"};
        for (const auto& m : r->items)
            rows.push_back(std::to_string(m.id) + "|" + std::to_string(m.type) + "|" + std::string(m.name) +
                           "|" + std::to_string(m.typeCode) + "|" + m.levelText.toStdString() + "|" +
                           m.postcodeText().toStdString() + "|" + m.placeText.toStdString() + "|" +
                           std::to_string(m.x) + "|" + std::to_string(m.y) + "|" + std::to_string(m.areaId));
        return rows;
    }
    static std::vector<std::string> streets(SearchEngine& e, const std::string& place, const std::string& street,
                                            const std::string& number) {
        int id = 0;
        EXPECT_TRUE(e.searchStreet(id, place.c_str(), street.c_str(), number.c_str(), nullptr, nullptr, nullptr));
        StreetSearchResult* out = nullptr;
        EXPECT_TRUE(e.searchStreet(id, nullptr, nullptr, nullptr, nullptr, &out, nullptr));
        std::unique_ptr<StreetSearchResult> r(out);
        std::vector<std::string> rows;
        if (!r) return {"no result"};
        for (const auto& i : r->items)
            rows.push_back(std::to_string(i.id) + "|" + i.name + "|" + i.houseText + "|" + i.placeName + "|" +
                           i.postcodeText + "|" + std::to_string(i.x) + "|" + std::to_string(i.y));
        return rows;
    }
    // The first column of a statement's rows.
    static std::vector<int> wholeNumbers(sqlite3* db, const char* sql) {
        std::vector<int> values;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sql;
        while (s && sqlite3_step(s) == SQLITE_ROW) values.push_back(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
        return values;
    }
    static bool hasName(const std::vector<std::string>& rows, const std::string& name) {
        for (const std::string& r : rows)
            if (r.find("|" + name + "|") != std::string::npos) return true;
        return false;
    }

    test::TempDir dir;
    QString folder;
    std::unique_ptr<FeatureManager> features;
    std::unique_ptr<SearchEngine> indexed, plain;
};

TEST_P(AreaIndexSearch, PlacesAsTheStatements) {
    const std::string texts[] = {
        "\xFC" "b", "\xDC" "B", "\xDC", "\xE4", "U", "u", "uber", "T", "Tiefenbach", "tiefenbach", "Tiefenbachx",
        "Zzz", "100%", "10", "A_", "A\\", "a", "\xC4\xB0", "\xC4", "\xC3\x9C" "b", "abc",
        // postcodes, alone and with a name
        "8", "88662", "5253", "70001", "1", "01", "0", "99999", "88662 \xFC" "b", "Tiefenbach 70001"};
    for (const std::string& t : texts)
        for (int kind : {0, 1}) EXPECT_EQ(places(*indexed, t, kind), places(*plain, t, kind)) << t << " kind " << kind;

    // What the statements' LIKE finds, by hand: a Latin-1 umlaut reads as the
    // replacement character, so "üb" finds Über and Äbach, not the name
    // stored as UTF-8; LIKE's own characters are taken as they stand.
    const std::vector<std::string> ub = places(*indexed, "\xFC" "b", 1);
    EXPECT_TRUE(hasName(ub, "\xDC" "ber"));
    EXPECT_TRUE(hasName(ub, "\xC4" "bach"));
    EXPECT_TRUE(hasName(ub, "\xDC" "BERSEE"));
    EXPECT_FALSE(hasName(ub, "\xC3\x9C" "bersee"));
    EXPECT_EQ(ub, places(*indexed, "\xDC" "B", 1));
    EXPECT_FALSE(hasName(places(*indexed, "A_", 1), "Axb"));
    EXPECT_TRUE(places(*indexed, "Zzz", 1).empty());
    // Äbach has two postcodes: two marks; of the four Tiefenbach marks of
    // 70001 and 70002 the municipality's twin parts go.
    const std::vector<std::string> ab = places(*indexed, "\xC4" "b", 1);
    EXPECT_EQ(ab, ub);
    EXPECT_EQ(std::count_if(ab.begin(), ab.end(),
                            [](const std::string& r) { return r.find("|\xC4" "bach|") != std::string::npos; }),
              2);
    const std::vector<std::string> tiefenbach = places(*indexed, "Tiefenbach", 1);
    ASSERT_EQ(tiefenbach.size(), 2u);
    EXPECT_EQ(tiefenbach[0].substr(0, 5) + tiefenbach[1].substr(0, 5) == "9008|9010|" ||
                  tiefenbach[0].substr(0, 5) + tiefenbach[1].substr(0, 5) == "9010|9008|",
              true)
        << tiefenbach[0] << "\n" << tiefenbach[1];
}

TEST_P(AreaIndexSearch, StreetsAsTheStatements) {
    const std::string names[] = {"\xFC" "b", "\xDC" "BERSTR.", "h", "Haupt", "hauptstra\xDF" "e", "Weg_", "Weg%",
                                 "A\\", "Zzz", "B", "w", ""};
    for (const std::string& n : names)
        for (const char* place : {"", "Tiefenbach", "88662"})
            for (const char* number : {"", "3", "4", "12"})
                EXPECT_EQ(streets(*indexed, place, n, number), streets(*plain, place, n, number))
                    << n << " in " << place << " at " << number;
    // The segments of the added names, by hand: both of each name, the
    // area named by its lower row id.
    const std::vector<std::string> weg = streets(*indexed, "", "W", "");
    EXPECT_EQ(std::count_if(weg.begin(), weg.end(), [](const std::string& r) { return r.find("|Weg_1|") != std::string::npos; }), 2);
    const std::vector<std::string> haupt = streets(*indexed, "", "hauptweg", "");
    ASSERT_EQ(haupt.size(), 2u);
    EXPECT_TRUE(haupt[0].find("|Tiefenbach|") != std::string::npos || haupt[1].find("|Tiefenbach|") != std::string::npos);
    EXPECT_TRUE(haupt[0].find("|\xDC" "ber|") != std::string::npos || haupt[1].find("|\xDC" "ber|") != std::string::npos);
}

// The first area of each id within the statement's first rows, by id, at
// limits that cut the list before, within and after the rows of an id.
TEST_P(AreaIndexSearch, FirstAreasWithinTheLimit) {
    const std::string file = (folder + QStringLiteral("/Features/FeatureData.dbc")).toStdString();
    const auto side = search::AreaSideIndex::build(file, nullptr, nullptr);
    ASSERT_NE(side, nullptr);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Every area id twice, latest first, and one no row has.
    std::vector<int> ids = wholeNumbers(db, "SELECT DISTINCT AreaID FROM AdminBndy ORDER BY AreaID DESC");
    ASSERT_GT(ids.size(), 20u);
    const std::size_t distinct = ids.size();
    ids.insert(ids.end(), ids.begin(), ids.end());
    ids.push_back(987654321);
    std::string list;
    for (int id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    for (std::size_t limit : {std::size_t(1), std::size_t(2), std::size_t(7), distinct / 2, distinct, distinct + 1,
                              std::size_t(100001)}) {
        // The statement's first limit rows; of each id the row of the lowest row id.
        std::vector<std::pair<int, std::pair<long long, std::string>>> expected;
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, ("SELECT rowid, AreaID, Name FROM AdminBndy WHERE AreaID IN (" + list + ")").c_str(),
                                     -1, &s, nullptr),
                  SQLITE_OK);
        for (std::size_t n = 0; n < limit && sqlite3_step(s) == SQLITE_ROW; ++n) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            const int id = sqlite3_column_int(s, 1);
            const long long row = sqlite3_column_int64(s, 0);
            auto at = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == id; });
            if (at == expected.end()) expected.push_back({id, {row, t ? t : ""}});
            else if (row < at->second.first) at->second = {row, t ? t : ""};
        }
        sqlite3_finalize(s);
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> want, got;
        for (const auto& e : expected) want.push_back(std::to_string(e.first) + "|" + e.second.second);
        std::vector<int> rowOf;
        ASSERT_TRUE(side->firstAreas(
            ids, limit, [&](int id, std::string_view name) { got.push_back(std::to_string(id) + "|" + std::string(name)); },
            &rowOf));
        EXPECT_EQ(got, want) << "limit " << limit;
        // Each position names the row of its id, or none.
        ASSERT_EQ(rowOf.size(), ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::string head = std::to_string(ids[i]) + "|";
            const auto at = std::find_if(got.begin(), got.end(), [&](const std::string& g) { return g.rfind(head, 0) == 0; });
            EXPECT_EQ(rowOf[i], at == got.end() ? -1 : int(at - got.begin())) << "limit " << limit << " at " << i;
        }
    }
    sqlite3_close(db);
}

// The segments of name ids: the statement's first rows in its order, each
// with the first position of its name id in the list, at limits that cut
// the rows anywhere.
TEST_P(AreaIndexSearch, SegmentsWithinTheLimit) {
    const std::string file = (folder + QStringLiteral("/Features/FeatureData.dbc")).toStdString();
    const auto side = search::AreaSideIndex::build(file, nullptr, nullptr);
    ASSERT_NE(side, nullptr);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(db, sqlite3_close);
    // The name ids, latest first, less a few and with some twice and one no
    // row has: no longer than the names, the longest list a search makes.
    std::vector<int> ids = wholeNumbers(db, "SELECT DISTINCT NameID FROM FeatureStreet ORDER BY NameID DESC");
    ASSERT_GT(ids.size(), 20u);
    ids.resize(ids.size() - 6);
    ids.insert(ids.end(), ids.begin(), ids.begin() + 5);
    ids.push_back(987654321);
    std::string list;
    for (int id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    std::size_t rows = 0;
    for (std::size_t limit : {std::size_t(1), std::size_t(2), std::size_t(17), std::size_t(100001)}) {
        std::vector<std::string> want, got;
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(
                      db, (std::string(search::kSegmentColumns) + "FROM FeatureStreet WHERE NameID IN (" + list + ") ").c_str(),
                      -1, &s, nullptr),
                  SQLITE_OK);
        for (std::size_t n = 0; n < limit && sqlite3_step(s) == SQLITE_ROW; ++n) {
            const int name = sqlite3_column_int(s, 1);
            const auto first = std::find(ids.begin(), ids.end(), name) - ids.begin();
            want.push_back(std::to_string(sqlite3_column_int(s, 0)) + "|" + std::to_string(name) + "|" +
                           std::to_string(sqlite3_column_int(s, 6)) + "|" + std::to_string(sqlite3_column_double(s, 8)) +
                           "|" + std::to_string(first));
        }
        sqlite3_finalize(s);
        // A count told comes before the first row and is the rows given.
        std::vector<std::size_t> told;
        std::size_t toldBeforeFirst = 0;
        ASSERT_TRUE(side->segmentsNamed(
            ids, limit,
            [&](const search::AreaSideIndex::Segment& g, std::size_t nameAt) {
                if (got.empty()) toldBeforeFirst = told.size();
                got.push_back(std::to_string(g.id) + "|" + std::to_string(g.nameId) + "|" +
                              std::to_string(g.leftArea) + "|" + std::to_string(g.x) + "|" + std::to_string(nameAt));
                return true;
            },
            [&](std::size_t n) { told.push_back(n); }));
        EXPECT_EQ(got, want) << "limit " << limit;
        // The walk by row always knows.
        if (GetParam() || !told.empty()) {
            EXPECT_EQ(told, std::vector<std::size_t>{got.size()}) << "limit " << limit;
            EXPECT_EQ(toldBeforeFirst, 1u) << "limit " << limit;
        }
        rows = std::max(rows, got.size());
    }
    EXPECT_GT(rows, 17u);
    // A row that answers false stops the walk.
    std::size_t calls = 0;
    ASSERT_TRUE(side->segmentsNamed(ids, 100001, [&](const auto&, std::size_t) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3u);
}

INSTANTIATE_TEST_SUITE_P(Walks, AreaIndexSearch, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "ByRow" : "ById"; });

}  // namespace

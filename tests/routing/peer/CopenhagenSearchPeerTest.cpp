// The fast street search on a real extract (central Copenhagen in
// ../shared/data/osm; Data (c) OpenStreetMap contributors, ODbL 1.0)
// against SQLite's FTS5: prefixes of 1 to 6 letters of the first words of
// its street names give the names of an FTS5 prefix query on the first
// word, in name order and up to the engine's row limit. The search panel's
// place and street searches give the same rows with their side index as
// with the plain statements; the V6 panel finds the streets by their names
// and prefixes. Skipped when the extract is missing.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"
#include "search/SearchEngine.h"
#include "search/SearchEngineV6.h"
#include "search/SearchRecords.h"
#include "tests/support/CopenhagenExtract.h"
#include "tests/support/StreetSearchCoverage.h"
#include "tests/support/TestData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

QCoreApplication* application() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_routing_peer";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    return QCoreApplication::instance();
}

using Receiver = test::SearchV6Receiver;

// The search tables made from the extract in a folder of their own.
bool buildProduct(const QString& folder, QString* error) {
    featuredb::OsmData data;
    featuredb::BuildOptions options;
    return featuredb::readOsmFile(test::copenhagenExtract(), data, error) &&
           featuredb::gridForData(data, options.coordSystem, options.zone, error) &&
           featuredb::buildFeatures(data, folder, options, error);
}

// The first column of a statement's rows, as stored (Latin-1 bytes).
std::vector<std::string> texts(const std::string& file, const char* sql) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) out.emplace_back(t);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

std::vector<std::string> places(SearchEngine& e, const std::string& text) {
    int id = 0;
    auto* p = new SearchParameters;
    p->kind = 1;
    EXPECT_TRUE(e.searchPlace(id, text.c_str(), p, nullptr, nullptr));
    PlaceSearchResult* out = nullptr;
    EXPECT_TRUE(e.searchPlace(id, nullptr, nullptr, &out, nullptr));
    std::unique_ptr<PlaceSearchResult> r(out);
    if (!r) return {"no result"};
    std::vector<std::string> rows;
    for (const auto& m : r->items)
        rows.push_back(std::to_string(m.id) + "|" + std::string(m.name) + "|" + m.postcodeText().toStdString() + "|" +
                       m.placeText.toStdString() + "|" + std::to_string(m.x) + "|" + std::to_string(m.y));
    return rows;
}

std::vector<std::string> streets(SearchEngine& e, const std::string& place, const std::string& street,
                                 const std::string& number) {
    int id = 0;
    EXPECT_TRUE(e.searchStreet(id, place.c_str(), street.c_str(), number.c_str(), nullptr, nullptr, nullptr));
    StreetSearchResult* out = nullptr;
    EXPECT_TRUE(e.searchStreet(id, nullptr, nullptr, nullptr, nullptr, &out, nullptr));
    std::unique_ptr<StreetSearchResult> r(out);
    if (!r) return {"no result"};
    std::vector<std::string> rows;
    for (const auto& i : r->items)
        rows.push_back(std::to_string(i.id) + "|" + i.name + "|" + i.houseText + "|" + i.placeName + "|" +
                       i.postcodeText + "|" + std::to_string(i.x) + "|" + std::to_string(i.y));
    return rows;
}

}  // namespace

// The panel's searches over the real names (Danish letters as Latin-1
// bytes, names of several words, streets in several areas): the side index
// gives the statements' rows in their order.
TEST(CopenhagenSearchPeer, PanelSearchesAsTheStatements) {
    if (!QFile::exists(test::copenhagenExtract()))
        GTEST_SKIP() << "no extract at " << test::copenhagenExtract().toStdString();
    application();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QString error;
    ASSERT_TRUE(buildProduct(folder, &error)) << error.toStdString();
    const std::string file = dir.path() + "/Features/FeatureData.dbc";
    const std::vector<std::string> streetNames = texts(dir.path() + "/Features/FeatureData2.dbc", "SELECT Name FROM Strassen");
    const std::vector<std::string> areaNames = texts(file, "SELECT DISTINCT Name FROM AdminBndy");
    ASSERT_GT(streetNames.size(), 500u);
    ASSERT_FALSE(areaNames.empty());

    FeatureManager features(false);
    features.setDataFolder(folder);
    ASSERT_TRUE(features.readConfig());
    ASSERT_TRUE(features.openDatabase());
    SearchEngine indexed(&features), plain(&features);
    plain.setSideIndexEnabled(false);
    indexed.reset(true);  // every search on this thread
    plain.reset(true);
    ASSERT_NE(indexed.ensureSideIndex(), nullptr) << indexed.sideIndexReport();
    EXPECT_EQ(indexed.sideIndexReport().find("by statement"), std::string::npos) << indexed.sideIndexReport();

    // Prefixes of 1 to 4 bytes and whole names drawn with a fixed seed, some
    // with a Danish letter; alone, in an area, with a house number.
    std::set<std::string> prefixes;
    std::mt19937 random(4711);
    for (int i = 0; i < 12; ++i) {
        const std::string& name = streetNames[random() % streetNames.size()];
        for (std::size_t n = 1; n <= std::min<std::size_t>(4, name.size()); ++n) prefixes.insert(name.substr(0, n));
        prefixes.insert(name);
    }
    int danish = 0;
    for (const std::string& name : streetNames) {
        const std::size_t at = name.find_first_of("\xE6\xF8\xE5\xC6\xD8\xC5");
        if (at != std::string::npos && prefixes.insert(name.substr(0, at + 1)).second && ++danish == 15) break;
    }
    EXPECT_EQ(danish, 15);
    const std::string area = areaNames[random() % areaNames.size()];
    int rows = 0;
    for (const std::string& p : prefixes)
        for (const std::string& place : {std::string(), area})
            for (const char* number : {"", "2"}) {
                const std::vector<std::string> ours = streets(indexed, place, p, number);
                EXPECT_EQ(ours, streets(plain, place, p, number)) << p << " in " << place << " at " << number;
                rows += int(ours.size());
            }
    EXPECT_GT(rows, 1000);
    for (const std::string& name : areaNames)
        for (std::size_t n : {std::size_t(1), std::size_t(3), name.size()})
            EXPECT_EQ(places(indexed, name.substr(0, n)), places(plain, name.substr(0, n))) << name.substr(0, n);
    features.closeDatabase();
}

TEST(CopenhagenSearchPeer, StreetPrefixesAgreeWithFts5) {
    if (!QFile::exists(test::copenhagenExtract()))
        GTEST_SKIP() << "no extract at " << test::copenhagenExtract().toStdString();
    application();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    {
        QString error;
        ASSERT_TRUE(buildProduct(folder, &error)) << error.toStdString();
    }

    // The oracle: the names in UTF-8 in an FTS5 table of their own.
    SQLiteConnection fts;
    fts.setPath(dir.file("fts.db").c_str());
    ASSERT_TRUE(fts.open());
    ASSERT_TRUE(
        fts.execute("CREATE VIRTUAL TABLE f USING fts5(name, tokenize='unicode61 remove_diacritics 0')"));
    ASSERT_TRUE(
        fts.execute(("ATTACH DATABASE '" + dir.path() + "/Features/FeatureData2.dbc' AS search").c_str()));
    std::vector<QString> names;
    {
        std::unique_ptr<SQLDataSet> rows(fts.query("SELECT Name FROM search.Strassen"));
        for (; rows && !rows->isEof(); rows->next(0)) names.push_back(QString::fromLatin1(rows->getText(0)));
    }
    ASSERT_GT(names.size(), 500u);
    std::unique_ptr<SQLPreparedCommand> insert(fts.prepare("INSERT INTO f VALUES (?)"));
    fts.execute("BEGIN");
    for (const QString& n : names) {
        insert->reset();
        insert->bindText(0, n.toUtf8().constData());
        ASSERT_TRUE(insert->execute());
    }
    fts.execute("COMMIT");
    insert.reset();

    // Prefixes of the first words of names drawn with a fixed seed.
    std::set<QString> prefixes;
    std::mt19937 random(17103);
    while (prefixes.size() < 90) {
        const QString& name = names[random() % names.size()];
        int word = 0;
        while (word < name.size() && name[word].isLetterOrNumber()) ++word;
        // A leading number would be read as a house number.
        if (word > 0 && name[0].isLetter())
            for (int n = 1; n <= std::min(6, word); ++n) prefixes.insert(name.left(n).toLower());
    }

    FeatureManager features(false);
    features.setDataFolder(folder);
    ASSERT_TRUE(features.readConfig());
    ASSERT_TRUE(features.openDatabase());
    ASSERT_TRUE(features.hasSecondSchema());
    auto engine = std::make_unique<SearchEngineV6>(&features);
    engine->start();
    Receiver receiver;
    std::unique_ptr<SQLPreparedCommand> match(
        fts.prepare("SELECT name FROM f WHERE f MATCH ? ORDER BY name LIMIT 51"));
    int compared = 0;
    for (const QString& prefix : prefixes) {
        unsigned id = 0;
        FastStreetResultList* out = nullptr;
        EXPECT_FALSE(engine->fastSearchStreet(&id, prefix, -1, &out, &receiver));
        QElapsedTimer t;
        t.start();
        while (!receiver.done.count(int(id)) && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(engine->fastSearchStreet(&id, prefix, -1, &out, &receiver)) << prefix.toStdString();
        std::unique_ptr<FastStreetResultList> found(out);
        std::vector<std::string> ours;
        for (const FastStreetResult& s : *found) ours.push_back(s.name);

        match->reset();
        match->bindText(0, (QStringLiteral("^\"") + prefix + QStringLiteral("\"*")).toUtf8().constData());
        std::vector<std::string> expected;
        std::unique_ptr<SQLDataSet> rows(match->executeQuery());
        for (; rows && !rows->isEof(); rows->next(0))
            expected.push_back(QString::fromUtf8(rows->getText(0)).toLatin1().toStdString());
        rows.reset();
        EXPECT_EQ(ours, expected) << prefix.toStdString();
        compared += !expected.empty();
    }
    EXPECT_EQ(compared, int(prefixes.size()));
    match.reset();
    fts.close();
    engine.reset();
    features.closeDatabase();
}

// The panel's street search as its window runs it finds the streets by
// their names, each row with its place, and by the prefixes of their first
// words as an FTS5 prefix query over the same names does; "København K"
// (an addr:city that no place node has) is a place of its own.
TEST(CopenhagenSearchPeer, PanelFindsTheStreetsWithTheirPlaces) {
    if (!QFile::exists(test::copenhagenExtract()))
        GTEST_SKIP() << "no extract at " << test::copenhagenExtract().toStdString();
    application();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    featuredb::OsmData data;
    featuredb::BuildOptions options;
    QString error;
    ASSERT_TRUE(featuredb::readOsmFile(test::copenhagenExtract(), data, &error) &&
                featuredb::gridForData(data, options.coordSystem, options.zone, &error) &&
                featuredb::buildFeatures(data, folder, options, &error))
        << error.toStdString();

    const test::StreetCoverage c = test::streetCoverage(data, folder, dir.file("fts.db"), 120);
    ASSERT_TRUE(c.error.empty()) << c.error;
    std::string missed;
    for (const std::string& m : c.missed) missed += m + "\n";
    // The streets the panel cannot find by their whole name are those whose
    // name holds a letter beyond Latin-1, each listed with its reason; names
    // that end in a number ("Vej 2" to "Vej 10") are found.
    EXPECT_GT(c.streets, 1400);
    EXPECT_GE(c.found * 100, c.streets * 99) << c.found << " of " << c.streets << " found\n" << missed;
    for (const std::string& m : c.missed) EXPECT_NE(m.find(": a letter beyond Latin-1"), std::string::npos) << m;
    std::printf("panel street search: %d of %d streets found by their names (%.2f %%), %d more by the words "
                "before a number\n%s",
                c.found, c.streets, 100.0 * c.found / c.streets, c.foundByPrefix, missed.c_str());
    EXPECT_GE(c.prefixes, 60);
    for (const std::string& m : c.prefixMismatches) ADD_FAILURE() << m;

    // "Vej 2": the street of that name with all its rows first, then the
    // houses numbered 2 of the streets whose names begin with "Vej", as
    // many as the data has (counted from its address nodes).
    int houses = 0;
    for (const featuredb::OsmNode& n : data.nodes.tagged()) {
        const auto street = n.tags.find("addr:street"), house = n.tags.find("addr:housenumber");
        if (street != n.tags.end() && house != n.tags.end() &&
            QString::fromStdString(street->second).toLower().startsWith(QLatin1String("vej")) &&
            QString::fromStdString(house->second).section(QRegularExpression(QStringLiteral("[^0-9]")), 0, 0) ==
                QLatin1String("2"))
            ++houses;
    }
    {
        FeatureManager features(false);
        features.setDataFolder(folder);
        ASSERT_TRUE(features.readConfig() && features.openDatabase());
        auto engine = std::make_unique<SearchEngineV6>(&features);
        engine->start();
        Receiver receiver;
        const std::unique_ptr<StreetSearchResult> r = test::panelStreetSearch(*engine, receiver, QStringLiteral("Vej 2"));
        engine.reset();
        features.closeDatabase();
        ASSERT_TRUE(r);
        std::size_t named = 0;
        while (named < r->items.size() && std::string(r->items[named].name) == "Vej 2") ++named;
        EXPECT_GT(named, 0u);
        int numbered = 0;
        for (std::size_t i = named; i < r->items.size(); ++i) {
            const StreetResultItem& item = r->items[i];
            EXPECT_EQ(item.houseNumber, 2) << item.name;
            EXPECT_EQ(QString::fromLatin1(item.name).left(3).toLower(), QStringLiteral("vej")) << item.name;
            numbered += item.houseNumber == 2;
        }
        EXPECT_GE(numbered, houses);
        std::printf("\"Vej 2\": %zu rows of the street, then %d houses numbered 2 (%d address nodes)\n", named,
                    numbered, houses);
    }

    // Every address row has its place; København K is a place with the
    // streets of its addresses.
    const std::string search = dir.path() + "/Features/FeatureData2.dbc";
    SQLiteConnection db;
    db.setPath(search.c_str());
    ASSERT_TRUE(db.open());
    auto count = [&](const char* sql) {
        std::unique_ptr<SQLDataSet> rows(db.query(sql));
        return rows && !rows->isEof() ? rows->getInt(0) : -1;
    };
    EXPECT_EQ(count("SELECT COUNT(*) FROM LCAdressen m LEFT JOIN Ortsnamen o ON o.ID=m.OrtsID WHERE o.ID IS NULL"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM LCAdressen m JOIN Ortsnamen o ON o.ID=m.OrtsID "
                    "WHERE o.Ortsname = 'K\xF8" "benhavn K'"),
              5000);
    EXPECT_GT(count("SELECT COUNT(*) FROM Ortsnamen WHERE Ortsname = 'K\xF8" "benhavn K' AND PLZ BETWEEN 1000 AND 1499"),
              0);
    db.close();
}

// The search panel on a real extract (central Copenhagen in
// ../shared/data/osm; Data (c) OpenStreetMap contributors, ODbL 1.0): its
// street search, as the window runs it, finds the extract's streets by
// their names, each row with its place, and by the prefixes of their first
// words as an FTS5 prefix query over the same names does; "København K"
// (an addr:city that no place node has) is a place of its own. Skipped
// when the extract is missing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <string>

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

TEST(CopenhagenStreetCoveragePeer, PanelFindsTheStreetsWithTheirPlaces) {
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
    // name ends in a number (read as the house number) or holds a letter
    // beyond Latin-1; each is listed with its reason.
    EXPECT_GT(c.streets, 1400);
    EXPECT_GE(c.found * 100, c.streets * 99) << c.found << " of " << c.streets << " found\n" << missed;
    for (const std::string& m : c.missed) EXPECT_EQ(m.find(": no row"), std::string::npos) << m;
    for (const std::string& m : c.missed) EXPECT_EQ(m.find(": a row without place"), std::string::npos) << m;
    std::printf("panel street search: %d of %d streets found by their names (%.2f %%), %d more by the words "
                "before a number\n%s",
                c.found, c.streets, 100.0 * c.found / c.streets, c.foundByPrefix, missed.c_str());
    EXPECT_GE(c.prefixes, 60);
    for (const std::string& m : c.prefixMismatches) ADD_FAILURE() << m;

    // Every address row has its place; København K is a place with the
    // streets of its addresses.
    const std::string search = dir.path() + "/Features/FeatureData2.dbc";
    const QString file = QString::fromStdString(search);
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
    (void)file;
}

}  // namespace

// The search tables that the builder writes for the demo town, read back by
// the sqlite3 program.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "tests/search/SearchFixture.h"
#include "tests/support/StreetSearchCoverage.h"
#include "tools/demodata/DemoData.h"

namespace {

class SearchTables : public testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
        product = test::SearchProduct::get();
        ASSERT_TRUE(product->error.empty()) << product->error;
    }
    QStringList rows(const char* sql) { return test::sqliteRows(product->searchDatabase(), QString::fromLatin1(sql)); }
    test::SearchProduct* product = nullptr;
};

TEST_F(SearchTables, PlacesWithDistrictsPostcodesAndAdditions) {
    EXPECT_EQ(rows("SELECT Ortsname, Ortsteil, Zusatz, PLZ, HCount, Land FROM Ortsnamen ORDER BY ID"),
              (QStringList{QStringLiteral("Glidorf||am Glidbach|12345|4200|1"),
                           QStringLiteral("Glidorf||am Glidbach|12346|4200|1"),
                           QStringLiteral("Glidorf|Nordviertel||12345|50|1"),
                           QString::fromLatin1("Glidorf|S\xFC" "dstadt||12346|50|1"),
                           QString::fromLatin1("\xC4hrenfeld|||12350|100|1"),
                           QString::fromLatin1("Klein\xF6" "d|||1067|10|1"),
                           QString::fromLatin1("\xDC" "berau|||12360|100|1")}));
    // Positions in millionths of a degree inside the demo area, cell keys set.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Ortsnamen WHERE Lat BETWEEN 40000000 AND 60000000 AND "
                   "Lon BETWEEN 5000000 AND 15000000 AND TreeID > 0"),
              QStringList{QStringLiteral("7")});
    // The town's country from the ISO code of the extract's boundary
    // relation, and the row of no country.
    EXPECT_EQ(rows("SELECT * FROM Laender ORDER BY ID"),
              (QStringList{QStringLiteral("0|"), QStringLiteral("1|Deutschland")}));
}

TEST_F(SearchTables, StreetsNumbersAndAddresses) {
    const QStringList streets = rows("SELECT Name FROM Strassen ORDER BY ID");
    EXPECT_TRUE(streets.contains(QString::fromLatin1("Hauptstra\xDF" "e")));
    EXPECT_TRUE(streets.contains(QStringLiteral("100%-Gasse")));
    EXPECT_TRUE(streets.contains(QStringLiteral("St. Peter's Weg")));
    EXPECT_EQ(rows("SELECT Hausnummer || Hausnummerzusatz FROM Hausnummern WHERE Hausnummerzusatz <> ''"),
              QStringList{QStringLiteral("12a")});
    // Twelve numbers and 12a in the Hauptstraße in Glidorf 12346, and the
    // restaurant at number 3 without postcode (the first Glidorf row, 12345).
    EXPECT_EQ(rows("SELECT COUNT(*), MIN(h.Hausnummer), MAX(h.Hausnummer), MIN(o.PLZ), MAX(o.PLZ), "
                   "MAX(o.Ortsteil) FROM LCAdressen m JOIN Strassen s ON s.ID=m.StrassenID "
                   "JOIN Hausnummern h ON h.ID=m.HNrID JOIN Ortsnamen o ON o.ID=m.OrtsID "
                   "WHERE s.Name LIKE 'Hauptstra%'"),
              QStringList{QStringLiteral("14|1|12|12345|12346|")});
    // 13 + 3 house numbers and the 8 POIs with a number.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM LCAdressen m JOIN Hausnummern h ON h.ID=m.HNrID WHERE h.Hausnummer > 0"),
              QStringList{QStringLiteral("24")});
}

// Every named street has a row in a place, those without an address one
// without number; every address row has its place.
TEST_F(SearchTables, EveryStreetHasRowsInItsPlace) {
    EXPECT_EQ(rows("SELECT COUNT(*) FROM LCAdressen m LEFT JOIN Ortsnamen o ON o.ID=m.OrtsID WHERE o.ID IS NULL"),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Strassen s WHERE NOT EXISTS (SELECT 1 FROM LCAdressen m WHERE "
                   "m.StrassenID=s.ID)"),
              QStringList{QStringLiteral("0")});
    // The Ringstraße has no address: a row without number (number 0, no
    // suffix) in each district whose place node is near enough.
    EXPECT_EQ(rows("SELECT DISTINCT h.Hausnummer, h.Hausnummerzusatz, o.Ortsname, o.Ortsteil FROM LCAdressen m JOIN Strassen s ON "
                   "s.ID=m.StrassenID JOIN Hausnummern h ON h.ID=m.HNrID JOIN Ortsnamen o ON o.ID=m.OrtsID "
                   "WHERE s.Name LIKE 'Ringstra_e' ORDER BY o.ID"),
              (QStringList{QStringLiteral("0||Glidorf|Nordviertel"), QString::fromLatin1("0||Glidorf|S\xFC" "dstadt")}));
}

// The panel's street search as the window runs it finds every street of
// the demo town by its name, with its place, and by the prefixes of the
// first words as FTS5 does.
TEST_F(SearchTables, PanelFindsEveryStreet) {
    test::application();
    featuredb::OsmData data;
    QString error;
    ASSERT_TRUE(featuredb::readOsmFile(product->folder() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm), data,
                                       &error))
        << error.toStdString();
    test::TempDir dir;
    const test::StreetCoverage c = test::streetCoverage(data, product->folder(), dir.file("fts.db"), 40);
    ASSERT_TRUE(c.error.empty()) << c.error;
    EXPECT_GT(c.streets, 10);
    std::string missed;
    for (const std::string& m : c.missed) missed += m + "\n";
    // Names that end in a number ("Umgehung B 42", "100%-Gasse") as well.
    EXPECT_EQ(c.found, c.streets) << missed;
    EXPECT_TRUE(c.missed.empty()) << missed;
    EXPECT_GE(c.prefixes, 20);
    for (const std::string& m : c.prefixMismatches) ADD_FAILURE() << m;
}

}  // namespace

// The search tables that the builder writes for the demo town, read back by
// the sqlite3 program.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "tests/search/SearchFixture.h"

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
    EXPECT_EQ(rows("SELECT * FROM Laender"), QStringList{QStringLiteral("1|Deutschland")});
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
    EXPECT_EQ(rows("SELECT COUNT(*) FROM LCAdressen"), QStringList{QStringLiteral("24")});
}

}  // namespace

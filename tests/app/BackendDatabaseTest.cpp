// The service library's back-end: its databases in the configuration
// folder, checked with the sqlite3 program, and the bundles they hold.
#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/SQLiteConnection.h"
#include "app/mapservices/DunmereHelper.h"
#include "app/mapservices/LCBlob.h"
#include "app/mapservices/LCGuidance.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCTileBundle.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the command-line program rather than the library, so the check does not depend on the code
// under test. Arguments go as a list without a shell, which keeps spaces and quotes in them whole.
// If the program cannot start or returns an error, the marker text makes the caller's comparison
// fail; a statement without output gives an empty string.
QString sqlite3(const QString& file, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return QStringLiteral("<sqlite3 failed>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class BackendTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, and before dir is destroyed, so the databases are shut down
    // while their folder still exists. Some tests have shut down already, so a repeated call has
    // to be harmless.
    void TearDown() override { DunmereHelper::shutdown(); }
    QTemporaryDir dir;
    // QTemporaryDir makes only its own folder, so init has to create both levels below it. The
    // space and the ü put path handling to the test.
    std::string folder() const { return (dir.path() + QStringLiteral("/conf dir/ü")).toStdString(); }
    QString file(const char* name) const {
        return dir.path() + QStringLiteral("/conf dir/ü/") + QLatin1String(name);
    }
};

TEST_F(BackendTest, CreatesBothDatabasesWithTheirTables) {
    ASSERT_TRUE(DunmereHelper::init(folder()));
    ASSERT_NE(LCRegistry::instance().getMainDatabase(), nullptr);
    ASSERT_NE(LCRegistry::instance().getTileDatabase(), nullptr);
    const std::vector<LCLatLng> outline = {{48.1, 11.5}, {48.2, 11.5}, {48.2, 11.7}, {48.1, 11.7}};
    ASSERT_TRUE(LCTileBundle::save(LCRegistry::instance().getMainDatabase(),
                                   LCTileBundle("Süd'; DROP TABLE bundles;--", outline)));
    // The databases are closed before another process opens the files.
    DunmereHelper::shutdown();
    EXPECT_EQ(LCRegistry::instance().getMainDatabase(), nullptr);

    for (const char* name : {"main.db", "tile.db"})
        EXPECT_EQ(sqlite3(file(name), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"))
            << name;
    EXPECT_EQ(sqlite3(file("main.db"), QStringLiteral("SELECT name FROM bundles;")),
              QStringLiteral("Süd'; DROP TABLE bundles;--"));
    // The outline column holds the encoded polyline text of the outline.
    EXPECT_EQ(sqlite3(file("main.db"), QStringLiteral("SELECT encodedPolygon FROM bundles;")),
              QString::fromStdString(LCTileBundle::encodePolygon(outline)));
    EXPECT_EQ(sqlite3(file("tile.db"), QStringLiteral("SELECT count(*) FROM tiles;")), QStringLiteral("0"));

    // Opening again keeps the rows.
    ASSERT_TRUE(DunmereHelper::init(folder()));
    LCTileBundle found;
    ASSERT_TRUE(LCTileBundle::findByName(LCRegistry::instance().getMainDatabase(),
                                         "Süd'; DROP TABLE bundles;--", found));
    ASSERT_EQ(found.getPolygon().size(), 4u);
    // Point 2 is {48.2, 11.7}; its value has passed through the encoded text and back.
    EXPECT_DOUBLE_EQ(found.getPolygon()[2].getLng(), 11.7);
    EXPECT_FALSE(LCTileBundle::findByName(LCRegistry::instance().getMainDatabase(), "Nord", found));
}

TEST_F(BackendTest, BundlesByNameAndAClosedDatabaseReopened) {
    ASSERT_TRUE(DunmereHelper::init(folder()));
    SQLiteConnection* db = LCRegistry::instance().getMainDatabase();
    ASSERT_TRUE(LCTileBundle::save(db, LCTileBundle("B", {{1.0, 2.0}})));
    ASSERT_TRUE(LCTileBundle::save(db, LCTileBundle("A", {{3.0, 4.0}})));
    ASSERT_TRUE(LCTileBundle::save(db, LCTileBundle("B", {{5.0, 6.0}, {7.0, 8.0}})));  // replaces
    // Closes the connection behind the registry's back; the next getMainDatabase call must hand
    // out an open one again for loadAll to find the rows.
    db->close();
    const auto all = LCTileBundle::loadAll(LCRegistry::instance().getMainDatabase());
    ASSERT_EQ(all.size(), 2u);
    // A comes first though it was saved after B, so the result is ordered by name. B has the two
    // points of its second save.
    EXPECT_EQ(all[0].getName(), "A");
    EXPECT_EQ(all[1].getPolygon().size(), 2u);
}

// The guidance service's address and key come from the program's settings;
// without them the address is the default one over https.
TEST_F(BackendTest, InstallsTheGuidanceSettings) {
    LCRoutingRequest route;
    route.setLocations({LCLatLng(48.0, 11.0), LCLatLng(48.5, 11.5)});
    ASSERT_TRUE(DunmereHelper::init(folder()));
    // rfind with position 0 can match only at the start, so a result of 0 means the address begins
    // with this text. The route was made before init, so getUrl must pick up the settings when it
    // is called.
    EXPECT_EQ(route.getUrl().rfind("https://guidance.lumicarta.de/route?key=&", 0), 0u) << route.getUrl();
    DunmereHelper::shutdown();

    LocalSettings::setValue(QStringLiteral("Web/GuidanceServer"), QStringLiteral("guide.example.invalid"));
    LocalSettings::setValue(QStringLiteral("Keys/GuidanceService"), QStringLiteral("K 1"));
    // The result is kept and checked only after both settings are removed; a failing ASSERT here
    // would leave them behind for later tests.
    const bool ok = DunmereHelper::init(folder());
    QSettings(LocalSettings::filePath(), QSettings::IniFormat).remove(QStringLiteral("Web/GuidanceServer"));
    QSettings(LocalSettings::filePath(), QSettings::IniFormat).remove(QStringLiteral("Keys/GuidanceService"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(LCRegistry::instance().getValue("Keys/GuidanceService"), "K 1");
    // The bare host name gains the scheme, and the space in the key is escaped as %20.
    EXPECT_EQ(route.getUrl().rfind("https://guide.example.invalid/route?key=K%201&locations=", 0), 0u)
        << route.getUrl();
}

TEST_F(BackendTest, MalformedOutlinesAndForeignTables) {
    // This first run only creates the tables that the sqlite3 program fills below.
    ASSERT_TRUE(DunmereHelper::init(folder()));
    DunmereHelper::shutdown();
    // Rows written by someone else: a broken text, an overflowing one.
    // The largest latitude twice: the running sum overflows.
    LCBlobType wide("wide");
    wide.addField(LCBlobField("lat", LCBlobField::Int64));
    wide.addField(LCBlobField("lng", LCBlobField::Int64));
    LCBlob blob(wide, LCBlobRecord(std::string()));
    LCModelData largest;
    largest.set8ByteValue2("lat", INT64_MAX);
    ASSERT_TRUE(blob.store(largest));
    const QString overflow = QString::fromStdString(blob.text());
    ASSERT_EQ(sqlite3(file("main.db"), QStringLiteral("INSERT INTO bundles(name, encodedPolygon) VALUES "
                                                      "('bad', '_p~iF~ps|U_ulL'), ('big', '%1%1');")
                                           .arg(overflow)),
              QString());
    ASSERT_TRUE(DunmereHelper::init(folder()));
    // A text that cannot be decoded must give an empty outline rather than the points read up to
    // the error.
    for (const LCTileBundle& b : LCTileBundle::loadAll(LCRegistry::instance().getMainDatabase()))
        EXPECT_TRUE(b.getPolygon().empty()) << b.getName();
    DunmereHelper::shutdown();

    // A main database whose bundle table has another layout is refused.
    QTemporaryDir other;
    ASSERT_EQ(sqlite3(other.path() + QStringLiteral("/main.db"), QStringLiteral("CREATE TABLE bundles(x);")),
              QString());
    EXPECT_FALSE(DunmereHelper::init(other.path().toStdString()));
    // A refused init must not leave a main database behind in the registry.
    EXPECT_EQ(LCRegistry::instance().getMainDatabase(), nullptr);
}

}  // namespace

// NMEA recordings read into one line: one point per new position, heights,
// speeds and UTC time stamps, skipped sentences, long lines, the refused
// files and the parser hook.
#include "GPSModels/GpsFormatHooksInstall.h"
#include "LCGeoObj/ImportExport/GpsFormatHooks.h"
#include "LCGeoObj/ImportExport/LOGFormat.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

#include <QSignalSpy>

namespace {

class LOGFormatTest : public iotest::FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        installGpsFormatHooks();
    }
    Path* import(const QByteArray& text) {
        LOGFormat log;
        const QString file = write("rec.log", text);
        EXPECT_TRUE(log.import(file));
        EXPECT_EQ(log.errorCode, 0);
        const QList<LCGeoObject*> all = gom()->objects();
        EXPECT_EQ(all.size(), 1);
        auto* line = all.isEmpty() ? nullptr : dynamic_cast<Path*>(all.last());
        EXPECT_TRUE(line && line->name() == file);
        return line;
    }
};

TEST_F(LOGFormatTest, OnePointPerNewPosition) {
    // GGA and RMC of one fix, a stop of three fixes, a broken sentence, a
    // sentence of another type, a line that is no sentence.
    const QByteArray rec =
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
        "garbage\r\n"
        "$GPGGA,123520,4807.100,N,01131.000,E,1,08,0.9,546.0,M,46.9,M,,\r\n"
        "$GPGGA,123521,4807.100,N,01131.000,E,1,08,0.9,546.0,M,46.9,M,,\r\n"
        "$GPGGA,123522,4807.1002,N,01131.000,E,1,08,0.9,546.0,M,46.9,M,,\r\n"
        "$GPGGA,123523,4900.000,N,01131.000,E,1,08,0.9,546.0,M,46.9,M,,*00\r\n"
        "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1\r\n"
        "\r\n";
    Path* line = import(rec);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->pointCount(), 2);
    const PathPoint& a = *line->point(0);
    EXPECT_NEAR(a.latitude(), 48.1173, 1e-12);
    EXPECT_NEAR(a.longitude(), 11.0 + 31.0 / 60.0, 1e-12);
    EXPECT_DOUBLE_EQ(a.height(), 545.4);
    // The RMC of the same fix brings its speed and date to the point.
    EXPECT_NEAR(a.speed(), 22.4 * 1852.0 / 3600.0, 1e-9) << "metres per second";
    EXPECT_EQ(a.getDateTime(), QDateTime(QDate(1994, 3, 23), QTime(12, 35, 19), Qt::UTC));
    const PathPoint& b = *line->point(1);
    EXPECT_NEAR(b.latitude(), 48.0 + 7.1 / 60.0, 1e-12);
    EXPECT_DOUBLE_EQ(b.height(), 546.0);
    EXPECT_NEAR(b.speed(), 22.4 * 1852.0 / 3600.0, 1e-9) << "metres per second";
    // NMEA times are UTC.
    EXPECT_EQ(b.getDateTime(), QDateTime(QDate(1994, 3, 23), QTime(12, 35, 20), Qt::UTC));
    EXPECT_EQ(b.getDateTime().toUTC().time(), QTime(12, 35, 20));
}

TEST_F(LOGFormatTest, ValuesComeFromTheFixOfThePoint) {
    // RMC before GGA: each point's height is that of its own fix, not the
    // one of the fix before; a sentence of an older fix changes nothing.
    Path* line = import(
        "$GPRMC,100000,A,4800.000,N,00900.000,E,10.0,0,150624,,\n"
        "$GPGGA,100000,4800.000,N,00900.000,E,1,08,0.9,100.0,M,46.9,M,,\n"
        "$GPRMC,100001,A,4800.010,N,00900.000,E,20.0,0,150624,,\n"
        "$GPGGA,100001,4800.010,N,00900.000,E,1,08,0.9,200.0,M,46.9,M,,\n"
        "$GPGGA,100000,4800.010,N,00900.000,E,1,08,0.9,999.0,M,46.9,M,,\n");
    ASSERT_TRUE(line);
    ASSERT_EQ(line->pointCount(), 2);
    EXPECT_DOUBLE_EQ(line->point(0)->height(), 100.0);
    EXPECT_DOUBLE_EQ(line->point(1)->height(), 200.0);
    EXPECT_NEAR(line->point(1)->speed(), 20.0 * 1852.0 / 3600.0, 1e-9);
    EXPECT_EQ(line->point(1)->getDateTime(), QDateTime(QDate(2024, 6, 15), QTime(10, 0, 1), Qt::UTC));
}

TEST_F(LOGFormatTest, TimesFirstFixAndPieces) {
    // The very first fix at (0, 0) is no new position; an RMC at 10:15:00
    // stamps 10:15:00 UTC of its date; a GGA-only recording has no times.
    Path* line = import(
        "$GPRMC,101500,A,0000.000,N,00000.000,E,0,0,150624,,\n"
        "$GPRMC,101500,A,0000.000,N,00000.001,E,0,0,150624,,\n");
    ASSERT_TRUE(line);
    ASSERT_EQ(line->pointCount(), 1);
    EXPECT_EQ(line->point(0)->getDateTime(), QDateTime(QDate(2024, 6, 15), QTime(10, 15), Qt::UTC));
    EXPECT_EQ(line->point(0)->getDateTime().timeSpec(), Qt::UTC);

    gom()->clear();
    line = import("$GPGGA,101500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    ASSERT_TRUE(line);
    ASSERT_EQ(line->pointCount(), 1);
    EXPECT_FALSE(line->point(0)->getDateTime().isValid());

    // A line of 2000 characters goes to the parser in two pieces: the second
    // piece is a sentence of its own.
    gom()->clear();
    QByteArray longLine(1023, 'x');
    longLine += "$GPGGA,101500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    line = import(longLine);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->pointCount(), 1);
    gom()->clear();
    line = import(QByteArray(1022, 'x') + longLine.mid(1023));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->pointCount(), 0) << "a sentence that does not start a piece";
}

TEST_F(LOGFormatTest, RefusedFilesAndTheHook) {
    QSignalSpy spy(gom(), &GeoObjectManager::sigObjectListChanged);
    LOGFormat empty;
    ASSERT_TRUE(empty.import(write("empty.log", "no fix at all\n")));
    EXPECT_EQ(gom()->count(), 1) << "an empty line is added";
    EXPECT_EQ(spy.count(), 1);
    gom()->clear();
    spy.clear();

    LOGFormat missing;
    EXPECT_FALSE(missing.import(path("missing.log")));
    EXPECT_EQ(missing.errorCode, 20);
    LOGFormat capped;
    capped.setMaxBytes(8);
    EXPECT_FALSE(capped.import(write("big.log", "123456789")));
    EXPECT_EQ(capped.errorCode, 20);
    EXPECT_FALSE(LOGFormat().exportAll(path("out.log")));

    const auto kept = GpsFormatHooks::current().createNmeaParser;
    GpsFormatHooks::current().createNmeaParser = nullptr;
    LOGFormat noParser;
    EXPECT_FALSE(noParser.import(write("a.log", "x\n")));
    EXPECT_EQ(noParser.errorCode, 50);
    GpsFormatHooks::current().createNmeaParser = kept;
    EXPECT_EQ(gom()->count(), 0);
    EXPECT_EQ(spy.count(), 0);
}

}  // namespace

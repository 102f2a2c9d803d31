// A Garmin unit mounted as a drive, through the GPS assistant and the older
// GPS window, against GPSBabel: the unit's current track is GPSBabel's GPX
// (with Garmin's heart-rate and cadence extension) of the hand-written ride
// in tests/data/GPSModels; its values arrive in the project (counts,
// positions within 1e-6 degrees, UTC times, heights, heart rate, cadence).
// Lines and points sent to the unit are new files in "Garmin/GPX" that
// GPSBabel reads back and xmllint finds well-formed. Skipped when gpsbabel
// or xmllint is not installed.
#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/ProjectManager.h"
#include "gui/GPS/WinGPS.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "tests/gui/GpsTestSupport.h"
#include "tests/gui/peer/DemoTourRecording.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using gpstest::gom;

namespace {

bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) return false;
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The unit folder with GPSBabel's GPX of the ride as its current track.
bool makeUnit(const QString& unit) {
    if (!QDir().mkpath(unit + "/Garmin/GPX/Current")) return false;
    QFile device(unit + "/Garmin/GarminDevice.xml");
    if (!device.open(QIODevice::WriteOnly)) return false;
    device.write("<?xml version=\"1.0\"?><Device/>");
    device.close();
    return run("gpsbabel", {"-i", "gpx", "-f", QString::fromStdString(test::dataPath("GPSModels/garmin-ride.gpx")),
                            "-o", "gpx,garminextensions", "-F", unit + "/Garmin/GPX/Current/Current.gpx"});
}

struct Fix {
    double lat, lon;
};

// GPSBabel's reading of a sent file: the points of its tracks ("-t") or
// waypoints ("-w").
std::vector<Fix> babelPoints(const QString& gpx, const char* kind) {
    QByteArray csv;
    std::vector<Fix> out;
    if (!run("gpsbabel", {kind, "-i", "gpx", "-f", gpx, "-o", "unicsv", "-F", "-"}, &csv)) return out;
    const QList<QByteArray> rows = csv.split('\n');
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> f = rows[i].split(',');
        if (f.size() >= 3) out.push_back({f[1].toDouble(), f[2].toDouble()});
    }
    return out;
}

QStringList newFiles(const QString& unit) {
    QStringList out;
    for (const QString& n : QDir(unit + "/Garmin/GPX").entryList(QDir::Files, QDir::Name))
        out << unit + "/Garmin/GPX/" + n;
    return out;
}

class GarminUnitPeer : public gpstest::ProjectTest {
protected:
    void SetUp() override {
        gpstest::ProjectTest::SetUp();
        if (QStandardPaths::findExecutable("gpsbabel").isEmpty() || QStandardPaths::findExecutable("xmllint").isEmpty())
            GTEST_SKIP() << "gpsbabel or xmllint is not installed";
        ASSERT_TRUE(dir.isValid());
        unit = dir.filePath("GARMIN");
        ASSERT_TRUE(makeUnit(unit));
        qputenv("GLIDORA_GARMIN_MOUNTS", unit.toLocal8Bit());
    }
    void TearDown() override {
        qputenv("GLIDORA_GARMIN_MOUNTS", "");
        gpstest::ProjectTest::TearDown();
    }

    // The two tracks of the ride as imported lines.
    void expectRide() {
        QList<Path*> lines;
        for (LCGeoObject* o : gom()->allObjects())
            if (auto* p = dynamic_cast<Path*>(o)) lines << p;
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0]->name(), QStringLiteral("Morgenrunde"));
        EXPECT_TRUE(lines[0]->isLocked());
        ASSERT_EQ(lines[0]->pointCount(), 3);
        ASSERT_EQ(lines[1]->pointCount(), 2);
        const PathPoint& first = *lines[0]->point(0);
        EXPECT_NEAR(first.latitude(), 48.100001, 1e-6);
        EXPECT_NEAR(first.longitude(), 11.500002, 1e-6);
        EXPECT_NEAR(first.height(), 501.2, 1e-6);
        EXPECT_EQ(first.getDateTime().toUTC(), QDateTime(QDate(2024, 6, 15), QTime(5, 30, 0), Qt::UTC));
        EXPECT_EQ(first.pulse(), 92);
        EXPECT_TRUE(first.hasRPM());
        EXPECT_EQ(first.rpm(), 71);
        EXPECT_FALSE(lines[0]->point(2)->hasRPM());
        const PathPoint& last = *lines[1]->point(1);
        EXPECT_NEAR(last.longitude(), 151.2154, 1e-6);
        EXPECT_EQ(last.getDateTime().toUTC(), QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1), Qt::UTC));
    }

    QTemporaryDir dir;
    QString unit;
};

}  // namespace

TEST_F(GarminUnitPeer, TheAssistantReadsAndWritesTheUnit) {
    WinGPS_Assistent gps(nullptr, "WinGPS_Assistent", true);
    gps.selectModel(QStringLiteral("Garmin GPS"));
    gps.slotLoadAllTracks();
    EXPECT_TRUE(prompt.boxes().isEmpty()) << prompt.boxes().value(0).text.toStdString();
    EXPECT_EQ(gps.GPSAssistent_stack->currentIndex(), 11);
    expectRide();

    // The first line sent as a track: a new file on the unit.
    Path* line = dynamic_cast<Path*>(gom()->allObjects().front());
    ASSERT_TRUE(line);
    line->setSelected(true);
    prompt.answerChoice(0);  // the name is kept
    gps.slotExportTrack();
    ASSERT_FALSE(prompt.boxes().isEmpty());
    EXPECT_EQ(prompt.boxes().back().title, QStringLiteral("Übertragung erfolgreich"));
    const QStringList files = newFiles(unit);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith("/Morgenrunde.gpx"));
    EXPECT_TRUE(run("xmllint", {"--noout", files[0]}));
    const std::vector<Fix> back = babelPoints(files[0], "-t");
    ASSERT_EQ(back.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(back[size_t(i)].lat, line->point(i)->latitude(), 1e-6) << i;
        EXPECT_NEAR(back[size_t(i)].lon, line->point(i)->longitude(), 1e-6) << i;
    }
}

TEST_F(GarminUnitPeer, TheOlderWindowReadsAndWritesTheUnit) {
    WinGPS gps(nullptr, "WinGPS");
    ASSERT_EQ(gps.currentModel()->deviceName(), QStringLiteral("Garmin GPS"));
    gps.slotLoadAllTracks();
    EXPECT_TRUE(prompt.boxes().isEmpty()) << prompt.boxes().value(0).text.toStdString();
    expectRide();
    gps.slotLoadAllWaypoints();
    int points = 0;
    for (LCGeoObject* o : gom()->allObjects()) points += o->geoObjectType() == 0;
    EXPECT_EQ(points, 2);

    for (LCGeoObject* o : gom()->allObjects()) o->setSelected(o->geoObjectType() == 0);
    gps.slotExportWaypoints();
    ASSERT_FALSE(prompt.boxes().isEmpty());
    EXPECT_EQ(prompt.boxes().back().title, QStringLiteral("Übertragung erfolgreich"));
    const QStringList files = newFiles(unit);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(run("xmllint", {"--noout", files[0]}));
    const std::vector<Fix> back = babelPoints(files[0], "-w");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NEAR(back[0].lat, 48.1234567, 1e-6);
    EXPECT_NEAR(back[0].lon, 11.7654321, 1e-6);
}

// The assistant opened for the Garmin model starts on USB (the unit's
// drive), not on the GPS mouse's serial port, which does not reach it. A
// line sent to the unit keeps its whole name, in the file name and in the
// file, and its heights: GPSBabel reads them back.
TEST_F(GarminUnitPeer, TheWholeNameAndTheHeightsReachTheUnit) {
    WinGPS_Assistent gps(nullptr, "WinGPS_Assistent", true);
    gps.selectModel(QStringLiteral("Garmin GPS"));
    EXPECT_TRUE(gps.radio_USBConnect->isChecked());
    EXPECT_FALSE(gps.radio_SerialConnect->isEnabled());
    gps.slotContinue1();
    EXPECT_EQ(gps.currentModel()->connectionType, 1);

    auto* line = new Path(Path::kLine);
    const double heights[] = {412.5, 430.0, 455.5};  // GPSBabel writes one decimal
    for (int i = 0; i < 3; ++i) {
        PathPoint p;
        p.setGeoPosition(11.5 + i * 1e-3, 48.1 + i * 1e-3);
        p.setHeight(heights[i]);
        line->addPoint(p, true);
    }
    gom()->addObjectNamed(line, QStringLiteral("Eichberg-Runde"));
    line->setSelected(true);
    prompt.answerChoice(0);  // the name is kept
    gps.slotExportTrack();
    ASSERT_FALSE(prompt.boxes().isEmpty());
    EXPECT_EQ(prompt.boxes().back().title, QStringLiteral("Übertragung erfolgreich"));
    const QStringList files = newFiles(unit);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith("/Eichberg-Runde.gpx")) << files[0].toStdString();
    QByteArray csv;
    ASSERT_TRUE(run("gpsbabel", {"-t", "-i", "gpx", "-f", files[0], "-o", "unicsv", "-F", "-"}, &csv));
    const QList<QByteArray> rows = csv.trimmed().split('\n');
    ASSERT_EQ(rows.size(), 4) << csv.toStdString();
    const qsizetype altitude = rows[0].trimmed().split(',').indexOf("Altitude");
    ASSERT_GE(altitude, 0) << rows[0].toStdString();
    for (int i = 0; i < 3; ++i) {
        const QList<QByteArray> f = rows[i + 1].trimmed().split(',');
        ASSERT_GT(f.size(), altitude) << rows[i + 1].toStdString();
        EXPECT_NEAR(f[altitude].toDouble(), heights[i], 1e-6) << rows[i + 1].toStdString();
    }
    QFile gpx(files[0]);
    ASSERT_TRUE(gpx.open(QIODevice::ReadOnly));
    EXPECT_TRUE(gpx.readAll().contains("<name>Eichberg-Runde</name>"));
}

// The unit as `make gps-demo` lays it out (the demo tour's recording as
// GPSBabel's current track): the assistant's import page counts the unit's
// tracks as it opens, offers "Aktualisieren", and imports as many lines as
// it counted, the tracks of GPSBabel's file.
TEST_F(GarminUnitPeer, TheImportPageCountsTheDemoUnitsTracks) {
    QString log;
    ASSERT_NO_FATAL_FAILURE(writeDemoTourRecording(dir, log));

    const QString demoUnit = dir.filePath(QStringLiteral("garmin-unit"));
    const QString current = demoUnit + "/Garmin/GPX/Current/Current.gpx";
    ASSERT_TRUE(QDir().mkpath(demoUnit + "/Garmin/GPX/Current"));
    ASSERT_TRUE(run("gpsbabel", {"-t", "-i", "nmea", "-f", log, "-o", "gpx,garminextensions", "-F", current}));
    {
        QFile device(demoUnit + "/Garmin/GarminDevice.xml");
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        device.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Device "
                     "xmlns=\"http://www.garmin.com/xmlschemas/GarminDevice/v2\"><Model><Description>Glidora "
                     "Demo</Description></Model></Device>\n");
    }
    QFile babel(current);
    ASSERT_TRUE(babel.open(QIODevice::ReadOnly));
    const int tracks = int(babel.readAll().count("<trk>"));
    ASSERT_GT(tracks, 0);
    qputenv("GLIDORA_GARMIN_MOUNTS", demoUnit.toLocal8Bit());

    WinGPS_Assistent gps(nullptr, "WinGPS_Assistent", true);
    gps.selectModel(QStringLiteral("Garmin GPS"));
    gps.button_Continue->click();
    gps.radio_ImportTrack->setChecked(true);
    gps.button_Continue_2->click();
    ASSERT_EQ(gps.GPSAssistent_stack->currentIndex(), 2);
    EXPECT_TRUE(prompt.boxes().isEmpty()) << prompt.boxes().value(0).text.toStdString();
    EXPECT_EQ(gps.text_TrackAnz->text(), QString::number(tracks));
    EXPECT_TRUE(gps.button_UpdateTracks->isEnabled());
    EXPECT_TRUE(gps.group_TrackInfo->isEnabled());
    gps.button_UpdateTracks->click();
    EXPECT_EQ(gps.text_TrackAnz->text(), QString::number(tracks));
    EXPECT_EQ(gps.combo_ChooseTrack->count(), tracks);

    gps.button_LoadAllTracks->click();
    EXPECT_TRUE(prompt.boxes().isEmpty()) << prompt.boxes().value(0).text.toStdString();
    int lines = 0;
    for (LCGeoObject* o : gom()->allObjects()) lines += o->geoObjectType() == 1 && o->isLocked();
    EXPECT_EQ(lines, tracks);
}

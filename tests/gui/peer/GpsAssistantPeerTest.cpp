// The GPS assistant against GPSBabel: the Navibe emulator program, loaded
// with the demo tour's NMEA recording ("Demo Hochwald.log", as the demo data
// writes it), is imported through the assistant; the imported track equals
// GPSBabel's track of the same recording point by point (1e-6 degrees, the
// same UTC second). Skipped when gpsbabel is not installed.

#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/ProjectManager.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "tests/gui/GpsTestSupport.h"
#include "tests/gui/peer/DemoTourRecording.h"
#include "tools/demodata/DemoData.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

using gpstest::gom;

namespace {

struct Fix {
    double lon, lat;
    QDateTime time;
};

// The track points of gpsbabel's GPX of the recording, from its RMC
// sentences (date, time and position; a GGA alone carries no date).
bool babelTrack(const QString& log, const QString& gpx, std::vector<Fix>* out) {
    QProcess p;
    p.start(QStringLiteral("gpsbabel"),
            {QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("nmea,gpgga=0"), QStringLiteral("-f"),
             log, QStringLiteral("-o"), QStringLiteral("gpx"), QStringLiteral("-F"), gpx});
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000) || p.exitCode() != 0) return false;
    QFile f(gpx);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression point(
        QStringLiteral("<trkpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">\\s*<time>([^<]+)</time>"));
    for (auto it = point.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out->push_back({m.captured(2).toDouble(), m.captured(1).toDouble(),
                        QDateTime::fromString(m.captured(3), Qt::ISODate)});
    }
    return !out->empty();
}

class GpsAssistantPeer : public gpstest::ProjectTest {};

}  // namespace

#ifdef NAVIBE_EMU_PROGRAM
TEST_F(GpsAssistantPeer, ImportFromTheEmulatorEqualsGpsBabelsTrack) {
    if (QStandardPaths::findExecutable(QStringLiteral("gpsbabel")).isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The demo tour's recording, byte for byte as the demo data writes it.
    QString log;
    ASSERT_NO_FATAL_FAILURE(writeDemoTourRecording(dir, log));

    std::vector<Fix> babel;
    ASSERT_TRUE(babelTrack(log, dir.filePath(QStringLiteral("babel.gpx")), &babel));
    ASSERT_EQ(babel.size(), 36u);

    const QString link = dir.filePath(QStringLiteral("gps-navibe"));
    QProcess emu;
    emu.start(QStringLiteral(NAVIBE_EMU_PROGRAM), {QStringLiteral("--file"), log, link});
    ASSERT_TRUE(emu.waitForStarted(20000));
    ASSERT_TRUE(emu.waitForReadyRead(20000));
    ASSERT_EQ(emu.readLine().trimmed(), QByteArray("ready"));
    qputenv("GLIDORA_SERIAL_PORTS", ("2=" + link).toLocal8Bit());

    WinGPS_Assistent gps(nullptr, "WinGPS_Assistent", true);
    gps.selectModel(QStringLiteral("Navibe GPS"));
    gps.combo_SerialPort->setCurrentIndex(1);
    gps.slotPortChanged(1);
    gps.slotLoadAllTracks();
    qunsetenv("GLIDORA_SERIAL_PORTS");
    emu.terminate();
    EXPECT_TRUE(emu.waitForFinished(20000));

    EXPECT_TRUE(prompt.boxes().isEmpty())
        << (prompt.boxes().isEmpty() ? "" : prompt.boxes()[0].text.toStdString());
    EXPECT_EQ(gps.GPSAssistent_stack->currentIndex(), 11);
    ASSERT_EQ(gom()->allObjects().size(), 1);
    auto* line = dynamic_cast<Path*>(gom()->allObjects().front());
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isLocked());
    ASSERT_EQ(size_t(line->pointCount()), babel.size());
    for (int i = 0; i < line->pointCount(); ++i) {
        const PathPoint& p = *line->point(i);
        const Fix& q = babel[size_t(i)];
        EXPECT_NEAR(p.longitude(), q.lon, 1e-6) << i;
        EXPECT_NEAR(p.latitude(), q.lat, 1e-6) << i;
        EXPECT_EQ(p.getDateTime().toUTC().toSecsSinceEpoch(), q.time.toSecsSinceEpoch()) << i;
    }
}
#endif

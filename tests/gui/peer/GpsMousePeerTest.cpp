// The GPS mouse window against GPSBabel: an NMEA recording of a tour, as the
// demo data writes it, is played on a pseudo terminal; every point the window
// records is one of the positions GPSBabel reads from the same recording
// (within 1e-6 degrees), and each of GPSBabel's positions is recorded.
// Skipped when gpsbabel is not installed.

#include "GPSModels/NMEAGPS.h"
#include "LCGeoObj/PathPoint.h"
#include "gui/GPS/WinGPSMaus.h"
#include "tests/gui/GpsTestSupport.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace {

struct LonLat {
    double lon, lat;
};

// The track positions of gpsbabel's unicsv output of the NMEA file.
bool babelPositions(const QString& log, const QString& csv, std::vector<LonLat>* out) {
    QProcess p;
    p.start(QStringLiteral("gpsbabel"),
            {QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("nmea"), QStringLiteral("-f"), log,
             QStringLiteral("-o"), QStringLiteral("unicsv"), QStringLiteral("-F"), csv});
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000) || p.exitCode() != 0) return false;
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QList<QByteArray> lines = f.readAll().split('\n');
    const QList<QByteArray> head = lines.takeFirst().trimmed().split(',');
    const qsizetype latColumn = head.indexOf("Latitude"), lonColumn = head.indexOf("Longitude");
    if (latColumn < 0 || lonColumn < 0) return false;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> cells = line.trimmed().split(',');
        if (cells.size() <= std::max(latColumn, lonColumn)) continue;
        bool okLat = false, okLon = false;
        const double lat = cells[latColumn].toDouble(&okLat), lon = cells[lonColumn].toDouble(&okLon);
        // The sentences of one fix may give one row each: consecutive
        // equal positions are one fix.
        if (okLat && okLon && (out->empty() || out->back().lon != lon || out->back().lat != lat))
            out->push_back({lon, lat});
    }
    return !out->empty();
}

bool near(const PathPoint& p, const LonLat& q) {
    return std::abs(p.geoPosition().x - q.lon) <= 1e-6 && std::abs(p.geoPosition().y - q.lat) <= 1e-6;
}

class GpsMousePeer : public gpstest::ProjectTest {};

}  // namespace

TEST_F(GpsMousePeer, RecordsGpsBabelsPositionsOfTheReplayedLog) {
    if (QStandardPaths::findExecutable(QStringLiteral("gpsbabel")).isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // A tour of twelve points a minute apart, recorded as the demo data does.
    GPSTrack tour(QStringLiteral("Hochwald"));
    for (int i = 0; i < 12; ++i) {
        GPSTrackPoint p(9.51234 + 0.00137 * i, 48.50321 + 0.00071 * i * (i % 3), 410.0 + i);
        p.setTime(QDateTime(QDate(2024, 5, 4), QTime(9, i, 7), Qt::UTC));
        tour.addPoint(p);
    }
    const Path line(tour);
    const QByteArray log = demo::nmeaRecording(line);
    const QList<QByteArray> recorded = log.split('\n');
    // gpsbabel reads the fixes from the recording's RMC sentences (date, time
    // and position); given both sentences of a time it joins each GGA to the
    // fix before it.
    const QString logFile = dir.filePath(QStringLiteral("Demo Hochwald.log"));
    {
        QFile f(logFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray& sentence : recorded)
            if (sentence.startsWith("$GPRMC")) f.write(sentence + '\n');
    }
    std::vector<LonLat> babel;
    ASSERT_TRUE(babelPositions(logFile, dir.filePath(QStringLiteral("babel.csv")), &babel));
    ASSERT_EQ(babel.size(), 12u) << "one position per fix";

    gpstest::Pty pty;
    ASSERT_TRUE(pty.ok());
    Path* target = gpstest::addLine(QStringLiteral("Aufnahme"), 0, false);
    WinGPSMaus live;
    live.show();
    live.slotStartReceive();
    ASSERT_TRUE(live.receiver()->isTracking());
    live.receiver()->setPollInterval(10);
    live.receiver()->setArea(BBox2D(P2D(9, 48), P2D(10, 49)));
    live.slotStartTracking();
    ASSERT_TRUE(live.isRecording());

    // Sentence pairs in order; each is sent until the receiver has moved on
    // and a tick has recorded it.
    for (qsizetype i = 0; i + 1 < recorded.size(); i += 2) {
        const QByteArray pair = recorded[i].trimmed() + "\r\n" + recorded[i + 1].trimmed();
        double lon0 = 0, lat0 = 0;
        live.receiver()->receiver().position(&lon0, &lat0);
        const int before = target->pointCount();
        ASSERT_TRUE(gpstest::eventually([&] {
            pty.send(pair);
            double lon = 0, lat = 0;
            if (!live.receiver()->receiver().position(&lon, &lat) || (lon == lon0 && lat == lat0))
                return false;
            const int n = target->pointCount();
            return n > before && target->point(n - 1)->geoPosition() == P2D(lon, lat);
        })) << "pair "
            << i / 2;
    }
    live.slotEndReceive();
    for (int i = 0; i < target->pointCount(); ++i) {
        bool found = false;
        for (const LonLat& q : babel) found = found || near(*target->point(i), q);
        EXPECT_TRUE(found) << "recorded point " << i;
    }
    for (const LonLat& q : babel) {
        bool found = false;
        for (int i = 0; i < target->pointCount(); ++i) found = found || near(*target->point(i), q);
        EXPECT_TRUE(found) << "gpsbabel's " << q.lon << " " << q.lat;
    }
    live.hide();
}

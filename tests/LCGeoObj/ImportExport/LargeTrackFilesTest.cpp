// Large track files read without holding the document several times over:
// the heap grows by less than four times the file while a TCX recording or a
// KML file in GPSBabel's layout (a placemark per track point and the track as
// one line) is imported, and every point arrives.
#include <QDateTime>

#include <cmath>
#include <functional>
#include <memory>

#include "LCGeoObj/ImportExport/KMLFormat.h"
#include "LCGeoObj/ImportExport/TCXFormat.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"
#include "tests/support/AllocationWatch.h"

namespace {

using iotest::FormatTest;

class LargeTrackFilesTest : public FormatTest {};

// Track points of the TCX recording; the KML holds fewer (each of its
// placemarks becomes a named point object, which takes longer to add).
constexpr int kPoints = 20000;
// Serves twice in the KML: as the count of placemarks and as the count of points in its closing
// line, so both expectations of the "track.kml" case use it.
constexpr int kPlacemarks = 4000;

double latOf(int i) { return 48.0 + i * 1e-5; }
double lonOf(int i) { return 11.0 + i * 2e-5; }

// Fixed notation keeps exponents out of the files, and QByteArray::number ignores the locale, so
// the decimal sign is a point on any machine.
QByteArray number(double v, int decimals) { return QByteArray::number(v, 'f', decimals); }

// Puts every point into one Track of one Lap, because the test expects the import to yield a
// single line.
QByteArray tcxRecording() {
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">\n"
        "  <Activities>\n    <Activity Sport=\"Biking\">\n      <Id>2020-01-01T00:00:00Z</Id>\n"
        "      <Lap StartTime=\"2020-01-01T00:00:00Z\">\n        <Track>\n";
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < kPoints; ++i) {
        // Times run one second apart from midnight, so the last of 20000 points lies at 05:33:19.
        // Height cycles through 500 to 599 and pulse through 100 to 149.
        out += "          <Trackpoint>\n            <Time>" +
               start.addSecs(i).toString(Qt::ISODate).toLatin1() +
               "</Time>\n            <Position>\n              <LatitudeDegrees>" + number(latOf(i), 6) +
               "</LatitudeDegrees>\n              <LongitudeDegrees>" + number(lonOf(i), 6) +
               "</LongitudeDegrees>\n            </Position>\n            <AltitudeMeters>" +
               number(500 + i % 100, 1) + "</AltitudeMeters>\n            <HeartRateBpm><Value>" +
               QByteArray::number(100 + i % 50) + "</Value></HeartRateBpm>\n          </Trackpoint>\n";
    }
    out += "        </Track>\n      </Lap>\n    </Activity>\n  </Activities>\n</TrainingCenterDatabase>\n";
    return out;
}

// GPSBabel's KML of a track: a placemark with a description per point, then
// the track as one line.
QByteArray kmlInGpsBabelLayout() {
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
        "  <Document>\n    <name>GPS device</name>\n    <Folder>\n      <name>Tracks</name>\n"
        "      <Folder>\n        <name>Points</name>\n";
    for (int i = 0; i < kPlacemarks; ++i) {
        const QByteArray lat = number(latOf(i), 6), lon = number(lonOf(i), 6);
        // Each position is written three times, in the description table, in LookAt and in Point,
        // which makes the file large for its number of points. One placemark must still become one
        // point object.
        out += "          <Placemark>\n            <name>T-" + QByteArray::number(i) +
               "</name>\n            <snippet/>\n            <description><![CDATA[\n<table>\n"
               "<tr><td>Longitude: " +
               lon + " </td></tr>\n<tr><td>Latitude: " + lat +
               " </td></tr>\n</table>\n]]></description>\n            <LookAt>\n              <longitude>" +
               lon + "</longitude>\n              <latitude>" + lat +
               "</latitude>\n              <tilt>66</tilt>\n            </LookAt>\n            <TimeStamp>\n"
               "              <when>2020-01-01T00:00:00Z</when>\n            </TimeStamp>\n"
               "            <styleUrl>#track</styleUrl>\n            <Point>\n              <coordinates>" +
               lon + "," + lat + ",500.00</coordinates>\n            </Point>\n          </Placemark>\n";
    }
    out +=
        "        </Folder>\n        <Placemark>\n          <name>Path</name>\n          <LineString>\n"
        "            <coordinates>\n";
    // Same indices in the same order as the placemarks, with the constant height 500.00, hence the
    // plain 500 expected for the line's last point.
    for (int i = 0; i < kPlacemarks; ++i)
        out += number(lonOf(i), 6) + "," + number(latOf(i), 6) + ",500.00\n";
    out +=
        "            </coordinates>\n          </LineString>\n        </Placemark>\n      </Folder>\n"
        "  </Document>\n</kml>\n";
    return out;
}

}  // namespace

TEST_F(LargeTrackFilesTest, ReadWithLessThanFourTimesTheFile) {
    // Without a working watch the growth figure would prove nothing, so the test stops here
    // instead of passing.
    ASSERT_TRUE(test::AllocationWatch::available()) << "needs the sanitizer build (make test)";
    struct Case {
        const char* file;
        QByteArray bytes;
        std::function<BaseFormat*()> make;
        int points;      // point objects expected
        int linePoints;  // points of the one line expected
        double height;   // of the line's last point
    };
    // The TCX height follows the generator's cycle: 500 + 19999 % 100 = 599. Both documents are
    // built here, before any watch exists, and stay alive through the loop.
    const Case cases[] = {
        {"recording.tcx", tcxRecording(), [] { return new TCXFormat(); }, 0, kPoints,
         500 + (kPoints - 1) % 100},
        {"track.kml", kmlInGpsBabelLayout(), [] { return new KMLFormat(); }, kPlacemarks, kPlacemarks, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Objects of the previous case would otherwise be counted in this one.
        gom()->clear();
        const QString file = write(c.file, c.bytes);
        const size_t size = size_t(c.bytes.size());
        std::unique_ptr<BaseFormat> format(c.make());
        size_t growth = 0;
        {
            // The file is already written and the format constructed, so the watch spans just the
            // import. The peak has to be read before this block ends and destroys the watch.
            test::AllocationWatch watch;
            ASSERT_TRUE(format->import(file)) << format->errorCode;
            growth = watch.peakGrowth();
        }
        EXPECT_LT(growth, 4 * size) << "file " << size << " bytes, heap grew by " << growth;
        int points = 0, lines = 0;
        for (LCGeoObject* o : gom()->objects()) {
            if (dynamic_cast<POI*>(o)) ++points;
            if (Path* l = dynamic_cast<Path*>(o)) {
                ++lines;
                // Must stop the test on a mismatch, since the next statement dereferences the
                // point at linePoints - 1.
                ASSERT_EQ(l->pointCount(), c.linePoints);
                const PathPoint& last = *l->point(c.linePoints - 1);
                // Neighbouring points differ by at least 1e-5 degrees, so a track shifted by a
                // single point fails this tolerance clearly.
                EXPECT_NEAR(last.latitude(), latOf(c.linePoints - 1), 1e-9);
                EXPECT_NEAR(last.longitude(), lonOf(c.linePoints - 1), 1e-9);
                EXPECT_DOUBLE_EQ(last.height(), c.height);
            }
        }
        // For the TCX this expects 0, so track points turned into point objects would show up
        // here.
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(lines, 1);
    }
}

// The exchange formats against GPSBabel, both ways: GPSBabel writes files
// from a CSV of known values that our readers must reproduce, and GPSBabel
// reads our files back into CSV that must hold what we wrote (counts,
// positions within 1e-6 degrees, UTC times, heights within 0.05 m). Skipped
// when gpsbabel is not installed.
#include <QFile>

#include "GPSModels/GpsFormatHooksInstall.h"
#include "GPSModels/MagellanFile.h"
#include "LCGeoObj/ImportExport/CRSFormat.h"
#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/GPXFormat.h"
#include "LCGeoObj/ImportExport/LOGFormat.h"
#include "LCGeoObj/ImportExport/OVLFormat.h"
#include "LCGeoObj/ImportExport/PointListFormat.h"
#include "LCGeoObj/ImportExport/TCXFormat.h"
#include "LCGeoObj/ImportExport/XOLFormat.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

// Latitude comes first here, while setGeoPosition(), P2D and the GPS classes below take the
// longitude first.
struct Fix {
    double lat, lon, ele;
    QDateTime time;  // UTC
};

// The values the CSV hands to GPSBabel (heights exact in one decimal).
const Fix kFixes[] = {
    {50.1234567, 7.1234567, 312.4, QDateTime(QDate(2013, 6, 1), QTime(8, 15, 30), Qt::UTC)},
    {-33.5000001, -70.2500009, 5.5, QDateTime(QDate(2013, 6, 1), QTime(8, 16, 30), Qt::UTC)},
    {0.0000004, 179.9999996, -12.5, QDateTime(QDate(2013, 6, 1), QTime(23, 59, 59), Qt::UTC)},
};

// Builds the one input that the tests on kFixes feed to GPSBabel. The first arg() fills both %1
// markers, so the number also ends up in the name, and the last call fills %5 and %6 together. The
// first row becomes "1,50.1234567,7.1234567,312.4,2013/06/01,08:15:30,P1". Seven decimals keep
// even the latitude 0.0000004 from turning into zero.
QByteArray csvOfFixes() {
    QByteArray s = "No,Latitude,Longitude,Altitude,Date,Time,Name\n";
    int n = 1;
    for (const Fix& f : kFixes)
        s += QStringLiteral("%1,%2,%3,%4,%5,%6,P%1\n")
                 .arg(n++)
                 .arg(f.lat, 0, 'f', 7)
                 .arg(f.lon, 0, 'f', 7)
                 .arg(f.ele, 0, 'f', 1)
                 .arg(f.time.toString(QStringLiteral("yyyy/MM/dd")),
                      f.time.toString(QStringLiteral("HH:mm:ss")))
                 .toLatin1();
    return s;
}

// Rows of a CSV written by GPSBabel, as column -> text.
QList<QHash<QString, QString>> readCsv(const QByteArray& text) {
    QList<QHash<QString, QString>> rows;
    QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty()) return rows;
    // The cells are keyed by the header's names, so the tests don't depend on the order in which
    // GPSBabel writes its columns.
    const QStringList head = QString::fromUtf8(lines.takeFirst()).trimmed().split(u',');
    for (const QByteArray& line : lines) {
        // The newline that ends the last row leaves an empty piece after split(), which must not
        // count as a row.
        if (line.trimmed().isEmpty()) continue;
        // Quotes are not interpreted: a quoted name keeps its quotes, which is why the tests
        // expect "\"Gipfel\"", and a comma inside quotes would split the cell.
        const QStringList cells = QString::fromUtf8(line).trimmed().split(u',');
        QHash<QString, QString> row;
        for (int i = 0; i < head.size() && i < cells.size(); ++i) row[head[i]] = cells[i];
        rows << row;
    }
    return rows;
}

class GpsBabelPeerTest : public iotest::FormatTest {
protected:
    void SetUp() override {
        // The base class sets up first, since a skip leaves SetUp() at once but TearDown() still
        // runs afterwards.
        FormatTest::SetUp();
        if (!iotest::haveProgram(QStringLiteral("gpsbabel"))) GTEST_SKIP() << "gpsbabel is not installed";
    }
    // gpsbabel with the arguments; fails the test when it fails.
    QByteArray babel(const QStringList& arguments) {
        QByteArray out;
        const int rc = iotest::runProgram(QStringLiteral("gpsbabel"), arguments, &out);
        // ASSERT_EQ can't be used in a function that returns a value, so a failed run is recorded
        // and the caller goes on with whatever output there was. The row and point counts checked
        // by the callers then stop them.
        EXPECT_EQ(rc, 0) << arguments.join(u' ').toStdString() << "\n" << out.toStdString();
        return out;
    }
    // Reads a file GPSBabel made from kFixes and checks every point.
    void expectFixes(const Path& line, bool heights = true) {
        // A wrong count leaves this helper before point(i) is reached. It ends only the helper,
        // not the test that called it.
        ASSERT_EQ(line.pointCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const PathPoint& p = *line.point(i);
            EXPECT_NEAR(p.latitude(), kFixes[i].lat, 1e-6) << i;
            EXPECT_NEAR(p.longitude(), kFixes[i].lon, 1e-6) << i;
            if (heights) {
                EXPECT_NEAR(p.height(), kFixes[i].ele, 0.05) << i;
            }
            EXPECT_EQ(p.getDateTime().toUTC(), kFixes[i].time) << i;
        }
    }
    // Our line of kFixes with heights and UTC times, selected.
    Path* selectedLine(bool withPulse) {
        // The line is handed to gom() below, and the returned pointer is just for further use by
        // the caller. With pulses the three points get 120, 121 and 122.
        auto* line = new Path(Path::kLine);
        line->setName(QStringLiteral("Tour"));
        int pulse = 120;
        for (const Fix& f : kFixes) {
            PathPoint p;
            p.setGeoPosition(f.lon, f.lat);
            p.setHeight(f.ele);
            p.setDateTime(f.time);
            if (withPulse) p.setPulse(pulse++);
            line->addPoint(p, true);
        }
        line->pointsChanged();
        gom()->addObject(line);
        // This selects everything gom() holds at this moment; objects added later need a selection
        // of their own.
        gom()->setAllSelected(true);
        return line;
    }
    // GPSBabel's CSV of our track compared with kFixes.
    void expectCsvFixes(const QByteArray& csv) {
        // Callers pass "utc=0" to the CSV writer, so the date and time columns are in UTC and can
        // be compared with kFixes as text.
        const auto rows = readCsv(csv);
        ASSERT_EQ(rows.size(), 3) << csv.toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(rows[i]["Latitude"].toDouble(), kFixes[i].lat, 1e-6) << i;
            EXPECT_NEAR(rows[i]["Longitude"].toDouble(), kFixes[i].lon, 1e-6) << i;
            EXPECT_NEAR(rows[i]["Altitude"].toDouble(), kFixes[i].ele, 0.05) << i;
            EXPECT_EQ(rows[i]["Date"] + u' ' + rows[i]["Time"],
                      kFixes[i].time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")))
                << i;
        }
    }
};

TEST_F(GpsBabelPeerTest, OurReadersTakeGpsBabelFiles) {
    const QString csv = write("fixes.csv", csvOfFixes());
    const QString gpxFile = path("peer.gpx");
    // "utc=0" makes GPSBabel take the CSV's times as UTC instead of local time, so the expected
    // times hold in any time zone. Without a filter the rows stay waypoints.
    babel({"-i", "unicsv,utc=0", "-f", csv, "-o", "gpx,gpxver=1.1", "-F", path("wpt.gpx")});
    // The transform filter makes a track of the waypoints, and "del" drops the waypoints
    // themselves. Without it the import below would find points beside the line and the count of 1
    // would fail.
    babel({"-i", "unicsv,utc=0", "-f", csv, "-x", "transform,trk=wpt,del", "-o", "gpx,gpxver=1.1", "-F",
           gpxFile});
    // The same course output is written under two suffixes, so that the loop at the end can read
    // it through two import numbers.
    babel({"-i", "unicsv,utc=0", "-f", csv, "-x", "transform,trk=wpt,del", "-o", "gtrnctr,course", "-F",
           path("peer.crs")});
    babel({"-i", "unicsv,utc=0", "-f", csv, "-x", "transform,trk=wpt,del", "-o", "gtrnctr,course", "-F",
           path("peer.tcx")});

    GPXFormat gpx;
    ASSERT_TRUE(gpx.import(path("wpt.gpx")));
    ASSERT_EQ(gom()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        // The objects are expected in the order of the CSV rows, so index i stands for fix i and
        // name P(i+1).
        auto* poi = dynamic_cast<POI*>(gom()->object(i));
        ASSERT_TRUE(poi);
        EXPECT_EQ(poi->name(), QStringLiteral("P%1").arg(i + 1));
        EXPECT_NEAR(poi->geoPosition().y, kFixes[i].lat, 1e-6);
        EXPECT_NEAR(poi->geoPosition().x, kFixes[i].lon, 1e-6);
        EXPECT_NEAR(poi->height(), kFixes[i].ele, 0.05);
        EXPECT_EQ(poi->dateTime().toUTC(), kFixes[i].time);
    }
    // Imports add to what gom() already holds, so it is emptied before each one whose count is
    // checked.
    gom()->clear();
    ASSERT_TRUE(gpx.import(gpxFile));
    ASSERT_EQ(gom()->count(), 1);
    expectFixes(*dynamic_cast<Path*>(gom()->object(0)));

    // Import numbers: 9 CRS, 11 TCX.
    for (const auto& [name, number] : {std::pair{"peer.crs", 9}, std::pair{"peer.tcx", 11}}) {
        gom()->clear();
        ASSERT_TRUE(ImportFacade::instance()->import(number, path(name)))
            << name << " " << ImportFacade::instance()->lastError();
        ASSERT_EQ(gom()->count(), 1) << name;
        // The course format keeps heights to one decimal: within 0.05 m.
        expectFixes(*dynamic_cast<Path*>(gom()->object(0)));
    }
}

TEST_F(GpsBabelPeerTest, GpsBabelReadsOurFiles) {
    selectedLine(true);
    auto* poi = new POI(1, 1);
    poi->setGeoPosition(P2D(kFixes[0].lon, kFixes[0].lat));
    poi->setHeight(kFixes[0].ele);
    // The waypoint gets its time as local time while the line's points have UTC. The check for
    // "08:15:30" below thus also covers the conversion to UTC on export.
    poi->setDateTime(kFixes[0].time.toLocalTime());
    poi->setName(QStringLiteral("Gipfel"));
    gom()->addObject(poi);
    // selectedLine() made its selection before the waypoint existed, so the selection is made
    // again for both objects.
    gom()->setAllSelected(true);

    GPXFormat gpx;
    ASSERT_TRUE(gpx.exportAll(path("ours.gpx")));
    // With "-t" GPSBabel handles the tracks of the file, without it the waypoints. The two calls
    // thus take three track rows and one waypoint row from the same file. "-F -" sends the CSV to
    // standard output, where babel() collects it.
    expectCsvFixes(babel({"-t", "-i", "gpx", "-f", path("ours.gpx"), "-o", "unicsv,utc=0", "-F", "-"}));
    const auto waypoints =
        readCsv(babel({"-i", "gpx", "-f", path("ours.gpx"), "-o", "unicsv,utc=0", "-F", "-"}));
    ASSERT_EQ(waypoints.size(), 1);
    EXPECT_EQ(waypoints[0]["Name"], QStringLiteral("\"Gipfel\""));
    EXPECT_EQ(waypoints[0]["Date"] + u' ' + waypoints[0]["Time"], QStringLiteral("2013/06/01 08:15:30"));
    // Heart rates survive a GPSBabel round trip through its own GPX writer.
    babel({"-i", "gpx", "-f", path("ours.gpx"), "-o", "gpx,gpxver=1.1", "-F", path("again.gpx")});
    const QByteArray again = QByteArray::fromStdString(test::readFile(path("again.gpx").toStdString()));
    // 121 is the pulse of the second point, as selectedLine() counts up from 120.
    EXPECT_TRUE(again.contains("<gpxtpx:hr>121</gpxtpx:hr>")) << again.toStdString();

    CRSFormat crs;
    ASSERT_TRUE(crs.exportAll(path("ours.crs")));
    // GPSBabel's "gtrnctr" format reads both the CRS and the TCX file, so the same comparison
    // serves for both.
    expectCsvFixes(babel({"-t", "-i", "gtrnctr", "-f", path("ours.crs"), "-o", "unicsv,utc=0", "-F", "-"}));
    TCXFormat tcx;
    ASSERT_TRUE(tcx.exportAll(path("ours.tcx")));
    expectCsvFixes(babel({"-t", "-i", "gtrnctr", "-f", path("ours.tcx"), "-o", "unicsv,utc=0", "-F", "-"}));
}

// Point lists ("tomtom_asc"): GPSBabel writes 6 decimals, our reader keeps
// single precision and adds the points from the last to the first.
TEST_F(GpsBabelPeerTest, PointListsBothWays) {
    // Unlike Fix, this one puts the longitude first, in the order of a point list's records; the
    // CSV below needs them the other way round.
    struct Place {
        double lon, lat;
        const char* name;  // UTF-8
    };
    const Place places[] = {
        {7.1234567, 50.1234567, "Gipfelkreuz"},
        {11.25, 48.5, "Hütte am Sattel"},
        {29.9999990, 69.9999990, "Nordkap"},
        {1.0, 30.0, "Ecke"},
    };
    QByteArray csv = "No,Latitude,Longitude,Name\n";
    int n = 1;
    for (const Place& p : places)
        csv += QStringLiteral("%1,%2,%3,%4\n")
                   .arg(n++)
                   .arg(p.lat, 0, 'f', 7)
                   .arg(p.lon, 0, 'f', 7)
                   .arg(QString::fromUtf8(p.name))
                   .toUtf8();
    babel({"-i", "unicsv", "-f", write("places.csv", csv), "-o", "tomtom_asc", "-F", path("places.asc")});
    RecordingPrompt prompt;
    ASCFormat format;
    ASSERT_TRUE(format.import(path("places.asc")));
    ASSERT_EQ(gom()->count(), 4);
    // The prompt records message boxes, and none may have come up during the import.
    EXPECT_TRUE(prompt.boxes().isEmpty());
    for (int i = 0; i < 4; ++i) {
        // The last record is added first, so record i is object 3 - i: "Gipfelkreuz" is object 3
        // and "Ecke" object 0.
        auto* poi = dynamic_cast<POI*>(gom()->object(3 - i));
        ASSERT_TRUE(poi);
        // Near 30 neighbouring single precision values are about 1.9e-6 apart, so storing costs up
        // to 9.5e-7, and the sixth decimal up to 5e-7 more. Near 70 the spacing is 7.6e-6, which
        // gives up to 3.8e-6 + 5e-7 = 4.3e-6 and explains the wider 5e-6 for the latitude.
        EXPECT_NEAR(poi->geoPosition().x, places[i].lon, 3e-6) << i;
        EXPECT_NEAR(poi->geoPosition().y, places[i].lat, 5e-6) << i;
        EXPECT_EQ(poi->text(0, nullptr), QString::fromUtf8(places[i].name)) << i;
    }

    // The other way: a list our reader takes reads alike in GPSBabel, which
    // passes over four lines of prologue (ours have no comma, which our
    // reader skips).
    gom()->clear();
    // The byte \xfc is a Latin-1 u umlaut, so the list is not UTF-8. The third record starts with
    // a blank, which both readers must accept. All coordinates are sums of powers of two (49.0625
    // = 49 + 1/16), so single precision holds them exactly.
    const QByteArray list =
        "Glidora\r\nListe\r\nPunkte\r\nohne Komma\r\n"
        "7.500000,50.250000,\"H\xfctte\"\r\n8.125000,49.062500,\"Aussicht Nord\"\r\n "
        "9.5,48.75,\"Quelle\"\r\n";
    ASSERT_TRUE(format.import(write("ours.asc", list)));
    ASSERT_EQ(gom()->count(), 3);
    const auto rows = readCsv(babel({"-i", "tomtom_asc", "-f", path("ours.asc"), "-o", "unicsv", "-F", "-"}));
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* poi = dynamic_cast<POI*>(gom()->object(2 - i));
        ASSERT_TRUE(poi);
        EXPECT_NEAR(poi->geoPosition().y, rows[i]["Latitude"].toDouble(), 2e-6) << i;
        EXPECT_NEAR(poi->geoPosition().x, rows[i]["Longitude"].toDouble(), 1e-6) << i;
        // readCsv() leaves the quotes on the name, so they are put around our text before
        // comparing.
        EXPECT_EQ(u'"' + poi->text(0, nullptr) + u'"', rows[i]["Name"]) << i;
    }
}

// ---- Overlays, NMEA recordings and Magellan files -----------------------------------

TEST_F(GpsBabelPeerTest, OverlayFilesBothWays) {
    const QString csv = write("fixes.csv", csvOfFixes());
    // One overlay comes from a track and one from waypoints, as the reader turns the first into a
    // single line and the second into three markers.
    babel({"-i", "unicsv,utc=0", "-f", csv, "-x", "transform,trk=wpt,del", "-o", "ggv_ovl", "-F",
           path("t.ovl")});
    babel({"-i", "unicsv,utc=0", "-f", csv, "-o", "ggv_ovl", "-F", path("w.ovl")});
    OVLFormat ovl;
    ASSERT_TRUE(ovl.import(path("t.ovl"))) << ovl.errorCode;
    ASSERT_EQ(gom()->count(), 1);
    const Path& line = *dynamic_cast<Path*>(gom()->object(0));
    ASSERT_EQ(line.pointCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // The CSV carries seven decimals, and the overlay must not lose any of them: the tolerance
        // is a tenth of the one for GPX.
        EXPECT_NEAR(line.point(i)->latitude(), kFixes[i].lat, 1e-7) << i;
        EXPECT_NEAR(line.point(i)->longitude(), kFixes[i].lon, 1e-7) << i;
    }
    gom()->clear();
    ASSERT_TRUE(ovl.import(path("w.ovl")));
    ASSERT_EQ(gom()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* marker = dynamic_cast<POI*>(gom()->object(i));
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->drawType2D(), 2);
        EXPECT_NEAR(marker->geoPosition().y, kFixes[i].lat, 1e-7) << i;
        EXPECT_NEAR(marker->geoPosition().x, kFixes[i].lon, 1e-7) << i;
    }

    // GPSBabel reads our lines as tracks (positions at 6 decimals).
    gom()->clear();
    selectedLine(false);
    ASSERT_TRUE(OVLFormat().exportAll(path("ours.ovl")));
    const auto rows =
        readCsv(babel({"-t", "-i", "ggv_ovl", "-f", path("ours.ovl"), "-o", "unicsv", "-F", "-"}));
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Six decimals cost at most 5e-7 degrees: 50.1234567 comes back as 50.123457, which is
        // 3e-7 off.
        EXPECT_NEAR(rows[i]["Latitude"].toDouble(), kFixes[i].lat, 1e-6) << i;
        EXPECT_NEAR(rows[i]["Longitude"].toDouble(), kFixes[i].lon, 1e-6) << i;
    }
}

TEST_F(GpsBabelPeerTest, SwissOverlaysFromGpsBabel) {
    // Positions in the Swiss grid (GPSBabel writes whole metres): within
    // 2e-5 degrees, about 2 m.
    const struct {
        double lat, lon;
        const char* name;
    } swiss[] = {
        {46.9510828, 7.4386324, "Bern"}, {47.3686138, 8.5375049, "Zuerich"}, {46.4994481, 8.0899749, "Sued"}};
    QByteArray text = "No,Latitude,Longitude,Name\n";
    for (int i = 0; i < 3; ++i)
        text += QStringLiteral("%1,%2,%3,%4\n")
                    .arg(i + 1)
                    .arg(swiss[i].lat, 0, 'f', 7)
                    .arg(swiss[i].lon, 0, 'f', 7)
                    .arg(QLatin1String(swiss[i].name))
                    .toLatin1();
    const QString csv = write("swiss.csv", text);
    babel({"-i", "unicsv", "-f", csv, "-o", "xol", "-F", path("w.xol")});
    babel({"-i", "unicsv", "-f", csv, "-x", "transform,trk=wpt,del", "-o", "xol", "-F", path("t.xol")});
    // There is no clear() between the two imports, so the order matters: the waypoints become
    // objects 0 to 2 and the line made from the track becomes object 3.
    ASSERT_TRUE(XOLFormat().import(path("w.xol")));
    ASSERT_TRUE(XOLFormat().import(path("t.xol")));
    ASSERT_EQ(gom()->count(), 4);
    for (int i = 0; i < 3; ++i) {
        auto* poi = dynamic_cast<POI*>(gom()->object(i));
        ASSERT_TRUE(poi);
        EXPECT_EQ(poi->name(), QLatin1String(swiss[i].name));
        // Rounding to whole metres costs up to 0.5 m on each axis, here about 4.5e-6 degrees of
        // latitude and 6.6e-6 of longitude. The rest of the tolerance is left for differences
        // between the two grid conversions.
        EXPECT_NEAR(poi->geoPosition().y, swiss[i].lat, 2e-5) << i;
        EXPECT_NEAR(poi->geoPosition().x, swiss[i].lon, 2e-5) << i;
    }
    auto* line = dynamic_cast<Path*>(gom()->object(3));
    ASSERT_TRUE(line);
    ASSERT_EQ(line->pointCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(line->point(i)->latitude(), swiss[i].lat, 2e-5) << i;
        EXPECT_NEAR(line->point(i)->longitude(), swiss[i].lon, 2e-5) << i;
    }
}

TEST_F(GpsBabelPeerTest, NmeaRecordingsFromGpsBabel) {
    installGpsFormatHooks();
    const QString csv = write("fixes.csv", csvOfFixes());
    babel({"-i", "unicsv,utc=0", "-f", csv, "-x", "transform,trk=wpt,del", "-o", "nmea", "-F",
           path("rec.log")});
    LOGFormat log;
    ASSERT_TRUE(log.import(path("rec.log")));
    ASSERT_EQ(gom()->count(), 1);
    const Path& line = *dynamic_cast<Path*>(gom()->object(0));
    ASSERT_EQ(line.pointCount(), 3);
    // Minutes with three decimals: within 1e-5 degrees; heights and UTC
    // times of each fix.
    for (int i = 0; i < 3; ++i) {
        const PathPoint& p = *line.point(i);
        // A thousandth of a minute is 1.67e-5 degrees, so rounding costs up to 8.3e-6. The third
        // longitude has 59.999976 minutes, which round to 60.000 and thus to 180 degrees, only
        // 4e-7 off.
        EXPECT_NEAR(p.latitude(), kFixes[i].lat, 1e-5) << i;
        EXPECT_NEAR(p.longitude(), kFixes[i].lon, 1e-5) << i;
        EXPECT_NEAR(p.height(), kFixes[i].ele, 0.05) << i;
        // QDateTime compares points in time, so the result does not depend on the time zone the
        // reader sets.
        EXPECT_EQ(p.getDateTime(), kFixes[i].time) << i;
    }
}

TEST_F(GpsBabelPeerTest, MagellanFilesBothWays) {
    MagellanFile* file = MagellanFile::instance();
    // Ours read by GPSBabel: waypoints, tracks with UTC times, routes.
    std::vector<GPSWaypoint> waypoints;
    GPSTrack track(QStringLiteral("Tour"));
    GPSRoute route(QStringLiteral("Weg"));
    for (int i = 0; i < 3; ++i) {
        const Fix& f = kFixes[i];
        waypoints.emplace_back(QStringLiteral("P%1").arg(i + 1), f.lon, f.lat, f.ele);
        // A comma in a comment would shift GPSBabel's fields: written as a blank.
        waypoints.back().setComment(QStringLiteral("am Weg, links"));
        // The route takes the waypoint after its comment has been set, so both files are written
        // from the same data.
        route.addWaypoint(waypoints.back());
        GPSTrackPoint p(f.lon, f.lat, f.ele);
        p.setTime(f.time);
        track.addPoint(p);
    }
    const std::vector<GPSTrack> tracks{track};
    const std::vector<GPSRoute> routes{route};
    ASSERT_TRUE(file->writeWaypoints(path("ours.upt"), &waypoints));
    ASSERT_TRUE(file->writeTracks(path("ours.log"), &tracks));
    ASSERT_TRUE(file->writeRoutes(path("ours.rte"), &routes));
    // Four decimals of minutes: within 2e-6 degrees; altitudes as written
    // (whole metres).
    const auto w = readCsv(babel({"-i", "magellan", "-f", path("ours.upt"), "-o", "unicsv", "-F", "-"}));
    ASSERT_EQ(w.size(), 3);
    const auto t =
        readCsv(babel({"-t", "-i", "magellan", "-f", path("ours.log"), "-o", "unicsv,utc=0", "-F", "-"}));
    ASSERT_EQ(t.size(), 3);
    // Our route sentences carry the route's name before the waypoint names,
    // which GPSBabel does not expect (it finds no route): its waypoint
    // reading, which it chooses by the suffix, takes the file's waypoints.
    ASSERT_TRUE(QFile::copy(path("ours.rte"), path("route-waypoints.upt")));
    // "-w" asks for waypoints, to match the copy's suffix. QFile::copy() does not overwrite, so
    // the copy above needs a directory where that name is still free.
    const auto r = readCsv(
        babel({"-w", "-i", "magellan", "-f", path("route-waypoints.upt"), "-o", "unicsv", "-F", "-"}));
    ASSERT_EQ(r.size(), 3);
    for (int i = 0; i < 3; ++i) {
        for (const auto* rows : {&w, &t, &r}) {
            // A ten-thousandth of a minute costs up to 8.3e-7 degrees and the CSV's sixth decimal
            // up to 5e-7, together about 1.3e-6.
            EXPECT_NEAR((*rows)[i]["Latitude"].toDouble(), kFixes[i].lat, 2e-6) << i;
            EXPECT_NEAR((*rows)[i]["Longitude"].toDouble(), kFixes[i].lon, 2e-6) << i;
        }
        EXPECT_EQ(w[i]["Name"], QStringLiteral("\"P%1\"").arg(i + 1));
        // The blank that replaces the comma stands beside the one already there, hence two blanks
        // in a row.
        EXPECT_EQ(w[i]["Description"], QStringLiteral("\"am Weg  links\""));
        EXPECT_EQ(r[i]["Name"], QStringLiteral("\"P%1\"").arg(i + 1));
        // Heights must be cut, not rounded: 5.5 gives 5 and -12.5 gives -12, where rounding would
        // give 6 and -13. The tiny tolerance lets only the cut value pass.
        EXPECT_NEAR(w[i]["Altitude"].toDouble(), std::trunc(kFixes[i].ele), 1e-9) << i;
        // The route rows are left out of the time checks, since only the track points were given
        // times.
        EXPECT_EQ(t[i]["Time"], kFixes[i].time.toUTC().toString(QStringLiteral("HH:mm:ss"))) << i;
        EXPECT_EQ(t[i]["Date"], kFixes[i].time.toUTC().toString(QStringLiteral("yyyy/MM/dd"))) << i;
    }

    // GPSBabel's waypoint file, which has no layout line, read by us.
    babel({"-i", "unicsv,utc=0", "-f", write("fixes.csv", csvOfFixes()), "-o", "magellan", "-F",
           path("babel.upt")});
    std::vector<GPSWaypoint> babelWaypoints;
    ASSERT_TRUE(file->readWaypoints(path("babel.upt"), &babelWaypoints));
    ASSERT_EQ(babelWaypoints.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const GPSWaypoint& p = babelWaypoints[size_t(i)];
        EXPECT_NEAR(p.latitude, kFixes[i].lat, 1e-5) << i;
        EXPECT_NEAR(p.longitude, kFixes[i].lon, 1e-5) << i;
        EXPECT_EQ(p.name(), QStringLiteral("P%1").arg(i + 1));
    }

    // GPSBabel's track file read by us: positions, heights, times and the
    // dates it puts after the declared fields.
    const QString csv = write("fixes.csv", csvOfFixes());
    babel({"-t", "-i", "unicsv,utc=0", "-f", csv, "-x", "transform,trk=wpt,del", "-o", "magellan", "-F",
           path("babel.log")});
    std::vector<GPSTrack> back;
    ASSERT_TRUE(file->readTracks(path("babel.log"), &back));
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].points.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const GPSTrackPoint& p = back[0].points[size_t(i)];
        EXPECT_NEAR(p.latitude, kFixes[i].lat, 1e-5) << i;
        EXPECT_NEAR(p.longitude, kFixes[i].lon, 1e-5) << i;
        // One metre around the rounded height accepts both rounding and cutting: for 5.5 the
        // centre is 6, and 5 passes as well.
        EXPECT_NEAR(p.altitude, std::round(kFixes[i].ele), 1.0) << i;
        // The whole date and time is compared, so a reader that took only the time of day from
        // each record would fail.
        EXPECT_EQ(p.time(), kFixes[i].time) << i;
    }
}

}  // namespace

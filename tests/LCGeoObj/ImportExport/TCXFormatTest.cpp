// TCX reading (both versions, multisport names, held values) and writing
// (the worked times, clamps, course points, round trip).
#include <QSignalSpy>

#include "LCGeoObj/ImportExport/CRSFormat.h"
#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/TCXFormat.h"
#include "coords/CoordManager.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

using iotest::FormatTest;

// Checks reading and writing of TCX files in both directions. Small builders put XML together from
// byte strings, the reader turns it into lines and points in the object manager, and describe()
// flattens these into one string that a table of cases can compare. The writer tests go the other
// way: they select objects, export them, look for exact pieces of text and import the file again.
// The namespace decides which version's rules the reader applies, so the same element may be read
// differently under the two constants.
const QByteArray kV2 = "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2";
const QByteArray kV1 = "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v1";

// Sets the namespace as the default one on the root. A case that needs a prefix or another root
// has to write its document out in full.
QByteArray tcx(const QByteArray& ns, const QByteArray& body) {
    return "<?xml version=\"1.0\"?><TrainingCenterDatabase xmlns=\"" + ns + "\">" + body +
           "</TrainingCenterDatabase>";
}

// Coordinates are strings so that a case can pass unreadable ones such as "x". A null latitude
// leaves out the whole position, and the longitude is then not looked at.
QByteArray tp(const char* lat, const char* lon, const QByteArray& more = QByteArray()) {
    QByteArray s = "<Trackpoint>";
    if (lat)
        s += QByteArray("<Position><LatitudeDegrees>") + lat + "</LatitudeDegrees><LongitudeDegrees>" + lon +
             "</LongitudeDegrees></Position>";
    return s + more + "</Trackpoint>";
}

// The start is copied unchecked, since the reader uses it as part of the line's name; short marks
// such as "S1" do as well as a time.
QByteArray lap(const char* start, const QByteArray& points) {
    return QByteArray("<Lap StartTime=\"") + start + "\"><Track>" + points + "</Track></Lap>";
}

// Optional values are printed only if the point has them, so an expected string also proves that a
// value is absent. Latitude comes before longitude, as in the file.
QString describe() {
    QStringList out;
    for (LCGeoObject* o : GeoObjectManager::instance()->objects()) {
        if (POI* p = dynamic_cast<POI*>(o)) {
            out << QStringLiteral("P %1 %2/%3")
                       .arg(p->name())
                       .arg(p->geoPosition().y)
                       .arg(p->geoPosition().x);
        } else if (Path* l = dynamic_cast<Path*>(o)) {
            QStringList pts;
            for (int i = 0; i < l->pointCount(); ++i) {
                const PathPoint& q = *l->point(i);
                QString s = QStringLiteral("%1/%2").arg(q.latitude()).arg(q.longitude());
                if (q.hasHeight()) s += QStringLiteral(" h%1").arg(q.height());
                if (q.hasPulse()) s += QStringLiteral(" p%1").arg(q.pulse());
                if (q.hasRPM()) s += QStringLiteral(" c%1").arg(q.rpm());
                // The ISO form also shows the kind of time: Z for UTC, an offset such as +02:00,
                // and nothing for local time.
                if (q.getDateTime().isValid())
                    s += QStringLiteral(" t") + q.getDateTime().toString(Qt::ISODateWithMs);
                pts << s;
            }
            out << QStringLiteral("L %1 [%2]").arg(l->name(), pts.join(QStringLiteral(", ")));
        }
    }
    return out.join(QStringLiteral("; "));
}

// Adds nothing to the common fixture; it gives the tests their suite name.
class TCXFormatTest : public FormatTest {};

TEST_F(TCXFormatTest, ReaderCases) {
    // A track point with all values set, against which the following, sparser points show what is
    // held.
    const QByteArray full =
        "<Time>2010-05-01T10:00:00Z</Time><AltitudeMeters>5.5</AltitudeMeters>"
        "<HeartRateBpm><Value>142</Value></HeartRateBpm><Cadence>80</Cadence>";
    // Within a track, a point without its own values takes those of the point before: the one with
    // just a time repeats 1/2 with its height, pulse and cadence. Before any position is known a
    // point is dropped, and so is one with an unreadable latitude, while an unreadable longitude
    // becomes 0. A new track starts with nothing held, so 5/6 stands alone. Tracks of a course
    // join into one line, but each lap makes its own, and a lap without points makes none.
    const std::vector<iotest::ReaderCase> cases = {
        {"version 2 namespace with a prefix only", "<t:TrainingCenterDatabase xmlns:t=\"" + kV2 + "\"/>", 23,
         ""},
        {"wrong root", "<gpx xmlns=\"" + kV2 + "\"/>", 23, ""},
        {"unknown namespace", tcx("urn:x", "<Courses/>"), 23, ""},
        {"not well-formed", tcx(kV2, "<Courses>"), 24, ""},
        {"course of two tracks, course point kept without points",
         tcx(kV2, "<Courses><Course><Name>C</Name><Track>" + tp("1", "2") + "</Track><Track>" + tp("3", "4") +
                      "</Track><CoursePoint><Name>CP</Name><Position><LatitudeDegrees>5</LatitudeDegrees>"
                      "<LongitudeDegrees>6</LongitudeDegrees></Position></CoursePoint></Course>"
                      "<Course><Name>E</Name><CoursePoint><Name>Q</Name><Position><LatitudeDegrees>7"
                      "</LatitudeDegrees><LongitudeDegrees>8</LongitudeDegrees></Position></CoursePoint>"
                      "</Course></Courses>"),
         0, "L C [1/2, 3/4]; P CP 5/6; P Q 7/8"},
        {"held values and positions",
         tcx(kV2, "<Courses><Course><Name>C</Name><Track>" +
                      tp(nullptr, nullptr, "<Time>2010-05-01T09:00:00Z</Time>") + tp("1", "2", full) +
                      tp(nullptr, nullptr, "<Time>2010-05-01T10:00:01Z</Time>") + tp("x", "3") +
                      tp("4", "y") + "</Track><Track>" + tp("5", "6") + "</Track></Course></Courses>"),
         0,
         "L C [1/2 h5.5 p142 c80 t2010-05-01T10:00:00.000Z, 1/2 h5.5 p142 c80 t2010-05-01T10:00:01.000Z, "
         "4/0 h5.5 p142 c80 t2010-05-01T10:00:01.000Z, 5/6]"},
        {"times and pulses",
         tcx(kV2, "<Courses><Course><Name>C</Name><Track>" +
                      tp("1", "1",
                         "<Time>2010-05-01T10:00:00.500Z</Time><HeartRateBpm><Value>142.5</Value>"
                         "</HeartRateBpm>") +
                      tp("1", "1", "<Time>2010-05-01T12:00:00+02:00</Time>") +
                      tp("1", "1", "<Time>2010-05-01T10:00:00</Time>") + "</Track></Course></Courses>"),
         0,
         "L C [1/1 t2010-05-01T10:00:00.500Z, 1/1 t2010-05-01T12:00:00.000+02:00, 1/1 "
         "t2010-05-01T10:00:00.000]"},
        {"activity laps",
         tcx(kV2, "<Activities><Activity Sport=\"Biking\"><Id>x</Id>" +
                      lap("2010-05-01T10:00:00Z", tp("1", "1")) + lap("2010-05-01T11:00:00Z", tp("2", "2")) +
                      lap("2010-05-01T12:00:00Z", "") + "</Activity></Activities>"),
         0, "L Biking_2010-05-01T10:00:00Z [1/1]; L Biking_2010-05-01T11:00:00Z [2/2]"},
        {"multisport session read once under its names",
         tcx(kV2,
             "<Activities><MultiSportSession><Id>7</Id><FirstSport><Activity Sport=\"Running\">" +
                 lap("S1", tp("1", "1")) + "</Activity></FirstSport><NextSport>" +
                 lap("S2", tp("2", "2")).replace("<Lap ", "<Transition ").replace("</Lap>", "</Transition>") +
                 "<Activity Sport=\"Biking\">" + lap("S3", tp("3", "3")) +
                 "</Activity></NextSport></MultiSportSession></Activities>"),
         0,
         "L MultiSport_7_FirstSport_Running_S1 [1/1]; L MultiSport_7__0_Transition_S2 [2/2]; "
         "L MultiSport_7__0_ActivityBiking_S3 [3/3]"},
        {"version 1 pulse is the element's own text",
         tcx(kV1, "<Courses><CourseFolder Name=\"x\"><Folder><Course><Name>C</Name><Track>" +
                      tp("1", "1", "<HeartRateBpm>142</HeartRateBpm>") +
                      "</Track></Course></Folder></CourseFolder></Courses>"),
         0, "L C [1/1 p142]"},
        {"version 1 history in nested folders",
         tcx(kV1, "<History><Biking><Folder><Folder><Run>" + lap("S", tp("1", "1")) +
                      "</Run></Folder></Folder></Biking><MultiSport><MultiSportSession><FirstSport "
                      "Sport=\"Running\">"
                      "<Run>" +
                      lap("F", tp("2", "2")) +
                      "</Run></FirstSport></MultiSportSession></MultiSport></History>"),
         0, "L Biking_S [1/1]; L Multisport_Running_F [2/2]"},
        {"version 1 course with the track before its name",
         tcx(kV1, "<Courses><CourseFolder><Course><Track>" + tp("1", "1") +
                      "</Track><Name>C</Name>"
                      "</Course></CourseFolder></Courses>"),
         0, ""},
    };
    runReaderCases(
        cases, [] { return std::make_unique<TCXFormat>(); }, "case.tcx", describe);
}

TEST_F(TCXFormatTest, HostileFilesFailWithTheirCodes) {
    // The folders are never closed. Code 21 instead of 24 therefore shows that the depth limit
    // stops the reader before it reaches the broken end.
    QByteArray deep = "<TrainingCenterDatabase xmlns=\"" + kV2 + "\">";
    for (int i = 0; i < 20000; ++i) deep += "<Folder>";
    const struct {
        const char* what;
        QByteArray file;
        int code;
    } cases[] = {
        {"20000 deep", deep, 21},
        {"entity declarations",
         "<!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><TrainingCenterDatabase xmlns=\"" +
             kV2 + "\"><Courses><Course><Name>&b;</Name></Course></Courses></TrainingCenterDatabase>",
         24},
        {"truncated", tcx(kV2, "<Courses><Course><Name>C</Name><Track>" + tp("1", "1")).chopped(10), 24},
    };
    for (const auto& c : cases) {
        TCXFormat format;
        EXPECT_FALSE(format.import(write("hostile.tcx", c.file))) << c.what;
        EXPECT_EQ(format.errorCode, c.code) << c.what;
        // The truncated file holds a complete track point before its end, so this also checks that
        // a failed import leaves no partial line behind.
        EXPECT_EQ(gom()->count(), 0) << c.what;
    }
    TCXFormat format;
    XmlCaps caps;
    // Even the empty document is longer than 50 bytes: the XML declaration and the start of the
    // root already take 52. Size and depth limits share code 21.
    caps.maxBytes = 50;
    format.setCaps(caps);
    EXPECT_FALSE(format.import(write("big.tcx", tcx(kV2, ""))));
    EXPECT_EQ(format.errorCode, 21);
    EXPECT_FALSE(format.import(path("missing.tcx")));
    EXPECT_EQ(format.errorCode, 20);
}

// Both files are valid and hold no objects, so the signal depends on the version and not on
// whether something was added. The spy counts on across both imports; the 0 after the first is
// what assigns the 1 to version 2.
TEST_F(TCXFormatTest, OnlyVersion2EmitsTheListSignal) {
    QSignalSpy spy(gom(), &GeoObjectManager::sigObjectListChanged);
    TCXFormat format;
    ASSERT_TRUE(format.import(write("v1.tcx", tcx(kV1, ""))));
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(format.import(write("v2.tcx", tcx(kV2, ""))));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TCXFormatTest, WriterWorkedValuesAndRoundTrip) {
    auto* line = new Path(Path::kLine);
    line->setName(QStringLiteral("Eine Tour & mit 25 Zeichen"));
    // The points lie 0, 100 and 250 m from the start, from which the computed times below follow.
    for (double x : {0.0, 100.0, 250.0}) line->addPoint(geotest::pointAt(1000.0 + x, 2000.0), true);
    // Values beyond the upper bounds: the pulse is written as 255 and the cadence as 254. At the
    // lower end a pulse of 0 is left out, but a cadence of 0 is written.
    line->point(0)->setPulse(300);
    line->point(0)->setRPM(300);
    line->point(1)->setPulse(0);
    line->point(1)->setRPM(0);
    line->point(1)->setHeight(1234.567);
    line->point(2)->setPulse(142.7);
    // A single real time is not enough. Unless the points have their times, the writer computes
    // them for the whole line, and this one must not appear in the file.
    line->point(2)->setDateTime(QDateTime(QDate(2013, 6, 1), QTime(10, 0), Qt::UTC));  // only some times
    line->pointsChanged();
    gom()->addObject(line);
    auto* stop = new POI(1, 1);
    stop->setName(QStringLiteral("Rastplatz am See"));
    stop->setGeoPosition(line->point(1)->geoPosition());
    gom()->addObject(stop);
    // The link is what turns the text point into a course point of this line.
    line->point(1)->setLinkId(stop->id());
    // A line without points, to show that the writer still gives it a course with an empty track.
    gom()->addObject(geotest::makeLine(0, false, QStringLiteral("Leer")));
    gom()->setAllSelected(true);

    const QString file = path("out.tcx");
    ASSERT_TRUE(ExportFacade::instance()->exportAll(10, file));
    EXPECT_TRUE(iotest::wellFormed(file));
    const QString text = QString::fromStdString(test::readFile(file.toStdString()));
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"  standalone=\"no\"?>\n"
                                       "<TrainingCenterDatabase xmlns=\"") +
                        QString::fromLatin1(kV2)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Name>Eine Tour &amp; mit 25 Zeichen</Name>")));
    // Computed times start at 2000-01-01 and assume 10 km/h: 100 m take 36 s and 250 m take 90 s.
    // The "<" right after the seconds makes sure that no zone is written.
    for (const char* t : {"2000-01-01T00:00:00<", "2000-01-01T00:00:36<", "2000-01-01T00:01:30<"})
        EXPECT_TRUE(text.contains(QStringLiteral("<Time>") + QLatin1String(t))) << t;
    EXPECT_TRUE(text.contains(QStringLiteral("<Value>255</Value>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Value>142</Value>")));
    // Two for three points, because the pulse of 0 at the middle point has no element.
    EXPECT_EQ(text.count(QStringLiteral("<HeartRateBpm")), 2);
    // 300 is held at 254, one below the bound of the pulse.
    EXPECT_TRUE(text.contains(QStringLiteral("<Cadence>254</Cadence>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Cadence>0</Cadence>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<AltitudeMeters>1234.57</AltitudeMeters>")));
    // Names of course points are cut to 10 characters, here including the blank after "Rastplatz",
    // while the longer course name above is written in full.
    EXPECT_TRUE(text.contains(QStringLiteral("<Name>Rastplatz </Name>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Name>Leer</Name>\n   <Track/>")));

    // Copied before clear(), which deletes the line.
    const P2D p1 = line->point(1)->geoPosition();
    gom()->clear();
    ASSERT_TRUE(ImportFacade::instance()->import(11, file));
    ASSERT_EQ(gom()->count(), 2);  // the empty course adds no line
    Path* back = dynamic_cast<Path*>(gom()->object(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), QStringLiteral("Eine Tour & mit 25 Zeichen"));
    ASSERT_EQ(back->pointCount(), 3);
    // Half a unit of the seventh decimal is 5e-8, so this tolerance expects seven decimals in the
    // file.
    EXPECT_NEAR(back->point(1)->latitude(), p1.y, 5.1e-8);
    EXPECT_NEAR(back->point(1)->longitude(), p1.x, 5.1e-8);
    EXPECT_EQ(back->point(1)->getDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0, 36)));
    // A time without a zone is read as local time; comparing with UTC would make the result depend
    // on the machine's time zone.
    EXPECT_EQ(back->point(1)->getDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(back->point(0)->pulse(), 255);
    EXPECT_EQ(back->point(1)->pulse(), 255);  // a pulse of 0 is not written: held from the point before
    auto* cp = dynamic_cast<POI*>(gom()->object(1));
    ASSERT_TRUE(cp);
    EXPECT_EQ(cp->name(), QStringLiteral("Rastplatz "));
}

TEST_F(TCXFormatTest, WriterErrors) {
    TCXFormat format;
    // Nothing is selected, and the check for this comes before the file is opened, so no empty
    // file appears.
    EXPECT_FALSE(format.exportAll(path("none.tcx")));
    EXPECT_EQ(format.errorCode, 10);
    EXPECT_FALSE(QFileInfo::exists(path("none.tcx")));
    gom()->addObject(new POI(1, 1));
    gom()->setAllSelected(true);
    EXPECT_FALSE(format.exportAll(path("no/such/x.tcx")));
    EXPECT_EQ(format.errorCode, 20);
    {
        // Makes writing fail after the file was opened. The block ends the limit before the later
        // export, which has to succeed.
        iotest::FileSizeLimit limit(100);
        EXPECT_FALSE(format.exportAll(path("small.tcx")));
    }
    EXPECT_EQ(format.errorCode, 22);
    // The file begun before the failure must be removed again.
    EXPECT_FALSE(QFileInfo::exists(path("small.tcx")));
    // A selection without lines is no error for this format: it writes a valid document with an
    // empty list of courses. The line file format reports code 11 in that case.
    ASSERT_TRUE(format.exportAll(path("empty.tcx")));
    EXPECT_NE(test::readFile(path("empty.tcx").toStdString()).find("<Courses/>"), std::string::npos);
}

}  // namespace

namespace {

// Without a 2D model the distances of a line are meaningless and may be
// enormous: the computed times are held at their bound instead of
// overflowing (found by the fuzz target's seeds).
TEST_F(TCXFormatTest, ComputedTimesOfAnUnprojectedLineStayInRange) {
    // Removes the projection that distances are computed with. The points get geographic positions
    // directly, since model coordinates could not be converted any more.
    CoordManager::instance()->reset();
    auto* line = new Path(Path::kLine);
    for (int i = 0; i < 3; ++i) {
        PathPoint p;
        p.setGeoPosition(9.0 + i, 48.0);
        line->addPoint(p, true);
    }
    gom()->addObject(line);
    gom()->setAllSelected(true);
    // The local name hides the tcx() builder for the rest of this test.
    TCXFormat tcx;
    EXPECT_TRUE(tcx.exportAll(path("far.tcx")));
    // The CRS writer gets the same line, so its export has to cope with the huge distances too.
    CRSFormat crs;
    EXPECT_TRUE(crs.exportAll(path("far.crs")));
    const std::string text = test::readFile(path("far.tcx").toStdString());
    // Only the presence of a time is checked, because its value depends on distances that mean
    // nothing here.
    EXPECT_NE(text.find("<Time>"), std::string::npos);
}

}  // namespace

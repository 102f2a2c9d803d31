// Positions off the globe and numbers that are not finite: every reader
// refuses them (the point, the object or the file, as the format does with
// broken content), every writer leaves them out, and the project file does
// both.
#include <QRegularExpression>

#include <cmath>

#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "app/Product.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

using iotest::FormatTest;

class OffGlobePositionsTest : public FormatTest {};

// Worked by hand, not by the reader's own check.
bool onGlobe(double lon, double lat) {
    // The limits themselves count as on the globe: 180 and 90 pass, 91 does not.
    return std::isfinite(lon) && std::isfinite(lat) && lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90;
}

// Every object and point the manager holds is on the globe, with finite
// heights; the first offence is named.
QString firstOffGlobe() {
    // Returns at the first offence; an empty string means that none was found. Heights are tested
    // just where one is set, because a missing height is allowed.
    for (LCGeoObject* o : GeoObjectManager::instance()->objects()) {
        if (POI* p = dynamic_cast<POI*>(o)) {
            if (!onGlobe(p->geoPosition().x, p->geoPosition().y) ||
                (p->isHeightSet() && !std::isfinite(p->height())))
                return p->name();
        } else if (Path* l = dynamic_cast<Path*>(o)) {
            for (int i = 0; i < l->pointCount(); ++i) {
                const PathPoint& q = *l->point(i);
                if (!onGlobe(q.longitude(), q.latitude()) || (q.hasHeight() && !std::isfinite(q.height())))
                    return l->name() + QStringLiteral(" point %1").arg(i);
            }
        }
    }
    return QString();
}

// Announces two points, so a case has to append two coordinate rows.
const QByteArray kPthHead = "# Path2D file format V1.0 - Lumicarta\nPathsize: 2\nselectedPoint: -1\n";

// Takes the coordinates as text, so that "nan" can be put into the file as it stands.
QByteArray crsPoint(const char* lat, const char* lon) {
    return QByteArray("<Trackpoint><Position><LatitudeDegrees>") + lat +
           "</LatitudeDegrees><LongitudeDegrees>" + lon + "</LongitudeDegrees></Position></Trackpoint>";
}

}  // namespace

TEST_F(OffGlobePositionsTest, ReadersRefuseThem) {
    struct Case {
        const char* what;
        int format;  // import facade number
        const char* file;
        QByteArray bytes;
        int code;  // 0: the import succeeds
        const char* objects;
    };
    // The formats differ in how much they drop. GPX, OVL and CRS lose the bad point and keep the
    // line with the rest; PTH and ASCII refuse the file with code 24, good row included. In the
    // KML line, 1e308 is off the globe and the height 1e999 overflows, so two of four points
    // remain. The TCX point with an infinite height stays, without that height, while the one with
    // an infinite longitude goes.
    const Case cases[] = {
        {"GPX: waypoint at latitude 91, track point at nan", 0, "a.gpx",
         "<gpx><wpt lat=\"91\" lon=\"10\"><name>w</name></wpt><wpt lat=\"48\" lon=\"10\"><name>v</name></wpt>"
         "<trk><name>t</name><trkseg><trkpt lat=\"nan\" lon=\"10\"/><trkpt lat=\"48\" "
         "lon=\"11\"/></trkseg></trk>"
         "</gpx>",
         0, "P v | v\nL t 1"},
        {"KML: points at longitude 1e308 and latitude 91, a line through 1e308", 2, "a.kml",
         "<kml><Placemark><name>a</name><Point><coordinates>1e308,48</coordinates></Point></Placemark>"
         "<Placemark><name>b</name><Point><coordinates>10,91</coordinates></Point></Placemark>"
         "<Placemark><name>l</name><LineString><coordinates>10,48 1e308,48 11,48,1e999 12,48</coordinates>"
         "</LineString></Placemark></kml>",
         0, "L l 2"},
        {"PTH: easting 1e308", 3, "a.pth", kPthHead + "1e308 5400000\n3500000 5400000", 24, ""},
        {"PTH: northing inf", 3, "b.pth", kPthHead + "3500000 inf\n3500000 5400000", 24, ""},
        {"OVL: annotation and a line point at XKoord 1e308", 1, "a.ovl",
         "[Symbol 1]\nTyp=2\nXKoord=1e308\nYKoord=48\nText=a\n[Symbol 2]\nTyp=3\nPunkte=2\n"
         "XKoord0=1e308\nYKoord0=48\nXKoord1=10\nYKoord1=48\n[Symbol 3]\nTyp=5\nXKoord=nan\nYKoord=48\n",
         0, "L Linie 1"},
        {"XOL: waypoint at an easting of 1e308", 6, "a.xol",
         "<overlays><overlay><shapes><shape type=\"waypoint\" name=\"w\"><points>"
         "<point x=\"1e308\" y=\"200000\"/></points></shape></shapes></overlay></overlays>",
         0, ""},
        {"CRS: a point at nan", 9, "a.crs",
         "<Course><Name>c</Name>" + crsPoint("nan", "10") + crsPoint("48", "10") + "</Course>", 0, "L c 1"},
        {"ASCII: latitude 91", 5, "a.txt", "91.0,10.0\r\n48.0,10.0\r\n", 24, ""},
        {"ASCII: LUREF easting 1e308", 5, "b.txt", "1e308,100000\r\n48.0,10.0\r\n", 24, ""},
        {"TCX: longitude inf, height inf", 11, "a.tcx",
         "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">"
         "<Courses><Course><Name>c</Name><Track><Trackpoint><Position><LatitudeDegrees>48</LatitudeDegrees>"
         "<LongitudeDegrees>inf</LongitudeDegrees></Position></Trackpoint><Trackpoint><Position>"
         "<LatitudeDegrees>48</LatitudeDegrees><LongitudeDegrees>10</LongitudeDegrees></Position>"
         "<AltitudeMeters>inf</AltitudeMeters></Trackpoint></Track></Course></Courses></TrainingCenterDatabase>",
         0, "L c 1"},
    };
    for (const Case& c : cases) {
        // The expected text describes everything the manager holds, so leftovers of the previous
        // case would spoil it.
        gom()->clear();
        ImportFacade* in = ImportFacade::instance();
        const bool ok = in->import(c.format, write(c.file, c.bytes));
        EXPECT_EQ(ok, c.code == 0) << c.what;
        // The error code is compared after a refusal; for an accepted file the objects below
        // decide.
        if (!ok) {
            EXPECT_EQ(in->lastError(), c.code) << c.what;
        }
        // One line per object: "P" with name and text, "L" with name and number of points.
        EXPECT_EQ(iotest::describeObjects().join(u'\n'), QString::fromUtf8(c.objects)) << c.what;
        // The description shows counts but no coordinates, so the positions and heights that were
        // kept are checked separately.
        EXPECT_EQ(firstOffGlobe(), QString()) << c.what;
    }
}

TEST_F(OffGlobePositionsTest, WritersLeaveThemOut) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    auto* good = new POI(1, 1);
    good->setName(QStringLiteral("gut"));
    good->setText(2, QStringLiteral("gut"));
    good->setGeoPosition(P2D(10.0, 48.0));
    // Valid position, infinite height: here the height is what must not reach the files.
    good->setHeight(inf);
    gom()->addObject(good);
    auto* lost = new POI(1, 1);
    lost->setName(QStringLiteral("weg"));
    lost->setText(2, QStringLiteral("weg"));
    lost->setGeoPosition(P2D(nan, 48.0));
    gom()->addObject(lost);
    // No addObject follows: the selection loop below and the "_2" in the result names rely on the
    // line already being the manager's third object.
    Path* line = geotest::makeLine(0);
    // The bad point lies in the middle, so a writer has to skip it and carry on, not just stop
    // early.
    const double points[3][2] = {{10.0, 48.0}, {nan, 48.0}, {10.01, 48.01}};
    for (const auto& lonLat : points) {
        PathPoint p;
        p.setGeoPosition(lonLat[0], lonLat[1]);
        p.setHeight(inf);
        // An unusable pulse beside an unusable height, for formats that write either value.
        p.setPulse(nan);
        line->addPoint(p);
    }
    line->pointsChanged();
    for (LCGeoObject* o : gom()->objects()) o->setSelected(true);

    // The word boundaries keep words such as "info" from matching. They also stop "inf" from
    // matching inside "infinity", which is why that is listed itself.
    const QRegularExpression notFinite(QStringLiteral("\\b(nan|inf|infinity)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    struct Export {
        int format;          // export facade number
        const char* file;    // the name given
        const char* result;  // the file to look at (line formats number the third object)
    };
    // Formats 3, 4 and 5 append the object's index to the name, so the line, third in the manager,
    // is found under "_2". Formats 4 and 5 both write .txt and get different names, so that
    // neither result replaces the other.
    const Export exports[] = {{0, "x.gpx", "x.gpx"},   {1, "x.ovl", "x.ovl"},   {2, "x.kml", "x.kml"},
                              {3, "x.pth", "x_2.pth"}, {4, "x.txt", "x_2.txt"}, {5, "y.txt", "y_2.txt"},
                              {7, "x.crs", "x.crs"},   {10, "x.tcx", "x.tcx"}};
    for (const Export& e : exports) {
        // The return value is left aside; the contents of the file decide.
        ExportFacade::instance()->exportAll(e.format, path(e.file));
        const QString text = QString::fromStdString(test::readFile(dir_.file(e.result)));
        // An empty text would pass the search below without proving anything.
        EXPECT_FALSE(text.isEmpty()) << e.result;
        EXPECT_FALSE(notFinite.match(text).hasMatch()) << e.result << "\n" << text.toStdString();
    }
    // The line's two good points are kept.
    EXPECT_NE(QString::fromStdString(test::readFile(dir_.file("x_2.pth"))).indexOf(u"Pathsize: 2"), -1);

    const QString project = path("x.vxt");
    ProjectManager::instance()->newProject(QStringLiteral("x"));
    ASSERT_TRUE(ProjectManager::instance()->saveProjectAs(project, 2.0));
    const QString text = QString::fromStdString(test::readFile(project.toStdString()));
    EXPECT_FALSE(notFinite.match(text).hasMatch()) << text.toStdString();
}

TEST_F(OffGlobePositionsTest, ProjectRecordsWithThemAreRefused) {
    const std::string demo = test::readFile(test::dataPath("LCGeoObj/demo-2.0.vxt"));
    const QString intact = path("demo.vxt");
    test::writeFile(intact.toStdString(), demo);
    ProjectManager::instance()->reset();
    // The unchanged demo must open first: this shows that the later refusals come from the altered
    // value, and it supplies the object count they are measured against.
    ASSERT_TRUE(ProjectManager::instance()->openProject(intact));
    const int all = gom()->count();
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    };
    // The "from" texts must match the demo file to the last digit, as they are searched for
    // literally.
    const Case cases[] = {
        {"X nan", "<GeoPosition X=\"9.1078344349\"", "<GeoPosition X=\"nan\""},
        {"Y 91", "Y=\"48.7824521780\"", "Y=\"91\""},
        {"Height inf", "<Height>420.0000000000</Height>", "<Height>inf</Height>"},
    };
    for (const Case& c : cases) {
        std::string text = demo;
        const size_t at = text.find(c.from);
        // Stops if the demo no longer holds the text; otherwise an unaltered project would be
        // tested under this case's name.
        ASSERT_NE(at, std::string::npos) << c.what;
        // Changes the first occurrence and nothing else, so a single record becomes bad. The new
        // text may be shorter than the old.
        text.replace(at, std::strlen(c.from), c.to);
        const QString file = path("feind.vxt");
        test::writeFile(file.toStdString(), text);
        // Empties the state left by the previous round, so the count of 0 below says something
        // about this file.
        ProjectManager::instance()->reset();
        EXPECT_FALSE(ProjectManager::instance()->openProject(file)) << c.what;
        EXPECT_EQ(gom()->count(), 0) << c.what << ": a refused project is not opened in part";
        // The record steps read the demo's other records (the line of the
        // first point is the one refused).
        ProjectManager::instance()->reset();
        // The two calls differ on purpose: openProject keeps nothing of such a file, while
        // readProject reports failure too but leaves the good records in the manager, one fewer
        // than in the intact demo.
        EXPECT_FALSE(ProjectManager::instance()->readProject(file, false)) << c.what;
        EXPECT_EQ(gom()->count(), all - 1) << c.what;
        EXPECT_EQ(firstOffGlobe(), QString()) << c.what;
    }
}

// KML exchanged with gpsbabel both ways, our side under the German locale.
// These tests run in the "peer" discovery of the test program (GLIDORA_PEER
// set, ctest label peer) and skip elsewhere or when gpsbabel is not installed.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/KMLFormat.h"
#include "tests/support/GermanLocale.h"

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

using namespace geotest;

namespace {

// Checks KML against gpsbabel through GPX, in one test per direction. For export, the test builds
// a point and a line, writes KML, lets gpsbabel turn it into GPX and reads that with readGpx. For
// import, a handwritten GPX goes through gpsbabel to KML and then into the object manager. SetUp
// decides whether a test runs at all and finds the program that babel starts.
QString q(const std::string& s) { return QString::fromStdString(s); }

class KmlPeerTest : public GeoTest {
protected:
    void SetUp() override {
        // The base class comes first because GoogleTest still calls TearDown after a skip.
        GeoTest::SetUp();
        // A variable that is set but empty counts as not set. A skip raised in SetUp keeps the
        // test body from running.
        if (qEnvironmentVariableIsEmpty("GLIDORA_PEER"))
            GTEST_SKIP() << "peer tests run in the peer discovery only";
        gpsbabel_ = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
        if (gpsbabel_.isEmpty()) GTEST_SKIP() << "gpsbabel is not installed";
    }
    // Arguments go to the program as a list without a shell, so paths need no quoting. A nonzero
    // exit code is reported here with gpsbabel's error output; the result lets the caller stop
    // before reading a file that was not written.
    bool babel(const QStringList& args) {
        QProcess p;
        p.start(gpsbabel_, args);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // An exit code means something only after a normal exit, so both are tested.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString gpsbabel_;
    test::TempDir dir_;
};

struct GpxPoint {
    // NaN marks a missing height. It fails every EXPECT_NEAR, so a lost ele element cannot pass
    // for the real height 0 of the line's second point.
    double lat = 0, lon = 0, ele = NAN;
};

// The waypoints and track points of a GPX file, read with Qt's plain parser.
void readGpx(const std::string& path, std::vector<GpxPoint>& wpts, std::vector<GpxPoint>& trkpts) {
    QByteArray data = QByteArray::fromStdString(test::readFile(path));
    QXmlStreamReader r(data);
    // Set only between the start and end tag of a point, so an ele element elsewhere is ignored.
    // Route points join the track points.
    std::vector<GpxPoint>* list = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            if (name == QLatin1String("wpt") || name == QLatin1String("trkpt") ||
                name == QLatin1String("rtept")) {
                list = name == QLatin1String("wpt") ? &wpts : &trkpts;
                GpxPoint p;
                p.lat = r.attributes().value(QLatin1String("lat")).toDouble();
                p.lon = r.attributes().value(QLatin1String("lon")).toDouble();
                list->push_back(p);
            } else if (name == QLatin1String("ele") && list) {
                // Reads on past the closing ele tag; the point itself stays open until its own end
                // tag clears the list.
                list->back().ele = r.readElementText().toDouble();
            }
        } else if (r.isEndElement() &&
                   (r.name() == QLatin1String("wpt") || r.name() == QLatin1String("trkpt") ||
                    r.name() == QLatin1String("rtept"))) {
            list = nullptr;
        }
    }
    // The loop also ends on a parse error, and a truncated file would then look like a short one.
    // ASSERT needs a void function and leaves only this helper, not the calling test.
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
}

}  // namespace

TEST_F(KmlPeerTest, GpsbabelReadsOurDocument) {
    auto* poi = new POI(1, 1);
    poi->setName(QStringLiteral("Gipfel"));
    poi->setGeoPosition(P2D(7.12345678, 50.87654321));
    poi->setHeight(412.5);
    gom()->addObject(poi);
    poi->setSelected(true);
    auto* line = new Path(Path::kLine);
    line->setName(QStringLiteral("Runde"));
    // Longitude, latitude, height. The points include a zero height and negative coordinates on
    // both axes.
    const double pts[3][3] = {{7.1, 50.1, 100.25}, {7.2000001, 50.2000001, 0.0}, {-3.5, -40.25, 1234.56}};
    for (const auto& p : pts) {
        PathPoint pp;
        pp.setGeoPosition(p[0], p[1]);
        pp.setHeight(p[2]);
        line->addPoint(pp, true);
    }
    line->pointsChanged();
    gom()->addObject(line);
    line->setSelected(true);

    const std::string kml = dir_.file("ours.kml"), gpx = dir_.file("babel.gpx");
    {
        // KML separates coordinates with commas, so a German decimal comma would split 7,1 into
        // two values. The scope ends before gpsbabel runs.
        test::GermanLocale german;
        ASSERT_TRUE(ExportFacade::instance()->exportAll(2, q(kml)));
    }
    ASSERT_TRUE(babel({"-i", "kml", "-f", q(kml), "-o", "gpx", "-F", q(gpx)}));
    std::vector<GpxPoint> wpts, trkpts;
    readGpx(gpx, wpts, trkpts);
    ASSERT_EQ(wpts.size(), 1u);
    // 1e-6 degrees is about 0.1 m on the ground.
    EXPECT_NEAR(wpts[0].lon, 7.12345678, 1e-6);
    EXPECT_NEAR(wpts[0].lat, 50.87654321, 1e-6);
    EXPECT_NEAR(wpts[0].ele, 412.5, 0.05);
    ASSERT_EQ(trkpts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(trkpts[static_cast<std::size_t>(i)].lon, pts[i][0], 1e-6);
        EXPECT_NEAR(trkpts[static_cast<std::size_t>(i)].lat, pts[i][1], 1e-6);
        EXPECT_NEAR(trkpts[static_cast<std::size_t>(i)].ele, pts[i][2], 0.05);
    }
}

TEST_F(KmlPeerTest, WeReadGpsbabelsDocument) {
    const std::string gpx = dir_.file("in.gpx"), kml = dir_.file("babel.kml");
    test::writeFile(
        gpx,
        "<?xml version=\"1.0\"?>\n"
        "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "<wpt lat=\"50.87654321\" lon=\"7.12345678\"><ele>412.5</ele>"
        "<time>2024-05-01T10:00:00Z</time><name>Gipfel</name></wpt>\n"
        "<trk><name>Runde</name><trkseg>\n"
        "<trkpt lat=\"50.1\" lon=\"7.1\"><ele>100.25</ele><time>2024-05-01T10:00:00Z</time></trkpt>\n"
        "<trkpt lat=\"50.2000004\" lon=\"7.2000004\"><ele>110.5</ele></trkpt>\n"
        "<trkpt lat=\"-40.25\" lon=\"-3.5\"><ele>1234.56</ele></trkpt>\n"
        "</trkseg></trk></gpx>\n");
    // With points=0 gpsbabel writes no extra placemark for each track point; those would break the
    // expectation of exactly one POI below.
    ASSERT_TRUE(babel({"-i", "gpx", "-f", q(gpx), "-o", "kml,points=0", "-F", q(kml)}));
    {
        test::GermanLocale german;
        ASSERT_TRUE(ImportFacade::instance()->import(2, q(kml)));
    }
    QList<POI*> pois;
    QList<Path*> paths;
    // Objects that are neither points nor lines, such as folders, fail both casts and are passed
    // over.
    for (LCGeoObject* o : gom()->allObjects()) {
        if (auto* p = dynamic_cast<POI*>(o)) pois << p;
        if (auto* p = dynamic_cast<Path*>(o)) paths << p;
    }
    ASSERT_EQ(pois.size(), 1);
    EXPECT_EQ(pois[0]->name(), QStringLiteral("Gipfel"));
    EXPECT_NEAR(pois[0]->geoPosition().x, 7.12345678, 1e-6);
    EXPECT_NEAR(pois[0]->geoPosition().y, 50.87654321, 1e-6);
    EXPECT_NEAR(pois[0]->height(), 412.5, 0.05);
    EXPECT_EQ(pois[0]->dateTime().toUTC(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    ASSERT_EQ(paths.size(), 1);
    // Longitude comes first here, whereas the GPX text above names latitude first.
    const double pts[3][3] = {{7.1, 50.1, 100.25}, {7.2000004, 50.2000004, 110.5}, {-3.5, -40.25, 1234.56}};
    ASSERT_EQ(paths[0]->pointCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(paths[0]->point(i)->longitude(), pts[i][0], 1e-6);
        EXPECT_NEAR(paths[0]->point(i)->latitude(), pts[i][1], 1e-6);
        EXPECT_NEAR(paths[0]->point(i)->height(), pts[i][2], 0.05);
    }
}

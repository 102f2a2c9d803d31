// KML exchanged with GPSBabel both ways: GPSBabel reads our document into
// GPX and writes KML from a GPX of known values that our reader must
// reproduce (counts, positions within 1e-6 degrees, UTC times, heights within
// 0.05 m). Skipped when gpsbabel is not installed.
#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/KMLFormat.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

#include <QXmlStreamReader>

#include <cmath>
#include <vector>

namespace {

class KmlPeerTest : public iotest::FormatTest {
protected:
    void SetUp() override {
        // The base class must be set up even when the test is skipped, as its TearDown() runs in
        // either case.
        FormatTest::SetUp();
        if (!iotest::haveProgram(QStringLiteral("gpsbabel"))) GTEST_SKIP() << "gpsbabel is not installed";
    }
    // gpsbabel with the arguments; fails the test when it fails.
    bool babel(const QStringList& arguments) {
        QByteArray out;
        const int rc = iotest::runProgram(QStringLiteral("gpsbabel"), arguments, &out);
        EXPECT_EQ(rc, 0) << arguments.join(u' ').toStdString() << "\n" << out.toStdString();
        // The result lets the tests stop with ASSERT_TRUE before they read a file that GPSBabel
        // did not write.
        return rc == 0;
    }
};

// A height that is missing in the file stays NAN, and EXPECT_NEAR fails on NAN. A dropped height
// therefore can't pass as the real height 0.0 of the second track point.
struct GpxPoint {
    double lat = 0, lon = 0, ele = NAN;
};

// The waypoints and track points of a GPX file, read with Qt's plain parser.
void readGpx(const std::string& path, std::vector<GpxPoint>& wpts, std::vector<GpxPoint>& trkpts) {
    QByteArray data = QByteArray::fromStdString(test::readFile(path));
    QXmlStreamReader r(data);
    // Points to the vector whose last entry is the point being read, and is null outside of a
    // point. An "ele" element elsewhere is thus ignored.
    std::vector<GpxPoint>* list = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // The name is a view into the reader's own data, valid only until the reader moves on,
            // so it must not be used after readElementText().
            const auto name = r.name();
            if (name == QLatin1String("wpt") || name == QLatin1String("trkpt") ||
                name == QLatin1String("rtept")) {
                // Route points go in with the track points, so a route written beside the track
                // would show up as a wrong count.
                list = name == QLatin1String("wpt") ? &wpts : &trkpts;
                GpxPoint p;
                p.lat = r.attributes().value(QLatin1String("lat")).toDouble();
                p.lon = r.attributes().value(QLatin1String("lon")).toDouble();
                list->push_back(p);
            } else if (name == QLatin1String("ele") && list) {
                // readElementText() also consumes the closing tag, so the branch for end elements
                // does not see it. back() is valid here because list is set only together with a
                // push_back().
                list->back().ele = r.readElementText().toDouble();
            }
        } else if (r.isEndElement() &&
                   (r.name() == QLatin1String("wpt") || r.name() == QLatin1String("trkpt") ||
                    r.name() == QLatin1String("rtept"))) {
            list = nullptr;
        }
    }
    // A parse error ends the loop as well, so it can only be told from the real end afterwards.
    // ASSERT needs a function without a return value, which is why the points come back through
    // parameters.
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
    // The columns are longitude, latitude and height. The rows include a height of exactly zero,
    // which must be written and not taken for "no height", and a point south and west of zero.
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

    const QString kml = path("ours.kml"), gpx = path("babel.gpx");
    // Number 2 selects KML in the export facade, and the import facade uses the same number in the
    // next test.
    ASSERT_TRUE(ExportFacade::instance()->exportAll(2, kml));
    ASSERT_TRUE(babel({QStringLiteral("-i"), QStringLiteral("kml"), QStringLiteral("-f"), kml,
                       QStringLiteral("-o"), QStringLiteral("gpx"), QStringLiteral("-F"), gpx}));
    std::vector<GpxPoint> wpts, trkpts;
    readGpx(gpx.toStdString(), wpts, trkpts);
    ASSERT_EQ(wpts.size(), 1u);
    EXPECT_NEAR(wpts[0].lon, 7.12345678, 1e-6);
    EXPECT_NEAR(wpts[0].lat, 50.87654321, 1e-6);
    EXPECT_NEAR(wpts[0].ele, 412.5, 0.05);
    ASSERT_EQ(trkpts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(trkpts[static_cast<std::size_t>(i)].lon, pts[i][0], 1e-6);
        EXPECT_NEAR(trkpts[static_cast<std::size_t>(i)].lat, pts[i][1], 1e-6);
        // 100.25 and 1234.56 have two decimals: cut to 100.2 the first would be at the very edge
        // of the tolerance, and whole metres would fail.
        EXPECT_NEAR(trkpts[static_cast<std::size_t>(i)].ele, pts[i][2], 0.05);
    }
}

TEST_F(KmlPeerTest, WeReadGpsbabelsDocument) {
    const QString kml = path("babel.kml");
    // Only the waypoint and the first track point have a time, so the reader must also accept
    // points without one.
    const QString gpx =
        write("in.gpx",
              "<?xml version=\"1.0\"?>\n"
              "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
              "<wpt lat=\"50.87654321\" lon=\"7.12345678\"><ele>412.5</ele>"
              "<time>2024-05-01T10:00:00Z</time><name>Gipfel</name></wpt>\n"
              "<trk><name>Runde</name><trkseg>\n"
              "<trkpt lat=\"50.1\" lon=\"7.1\"><ele>100.25</ele><time>2024-05-01T10:00:00Z</time></trkpt>\n"
              "<trkpt lat=\"50.2000004\" lon=\"7.2000004\"><ele>110.5</ele></trkpt>\n"
              "<trkpt lat=\"-40.25\" lon=\"-3.5\"><ele>1234.56</ele></trkpt>\n"
              "</trkseg></trk></gpx>\n");
    // With "points=0" GPSBabel writes no placemark for each track point. Otherwise these would be
    // read as further POIs and the count of 1 below would fail.
    ASSERT_TRUE(babel({QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), gpx,
                       QStringLiteral("-o"), QStringLiteral("kml,points=0"), QStringLiteral("-F"), kml}));
    ASSERT_TRUE(ImportFacade::instance()->import(2, kml));
    QList<POI*> pois;
    QList<Path*> paths;
    // Sorting the objects by their type keeps the checks free of the order in which the reader
    // adds them.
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
    // The values of the document above, in the order longitude, latitude, height; the two must be
    // changed together.
    const double pts[3][3] = {{7.1, 50.1, 100.25}, {7.2000004, 50.2000004, 110.5}, {-3.5, -40.25, 1234.56}};
    ASSERT_EQ(paths[0]->pointCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(paths[0]->point(i)->longitude(), pts[i][0], 1e-6);
        EXPECT_NEAR(paths[0]->point(i)->latitude(), pts[i][1], 1e-6);
        EXPECT_NEAR(paths[0]->point(i)->height(), pts[i][2], 0.05);
    }
}

// GPX reading and writing: the reader's edge cases as one table, hostile
// files, the writer's document, photos in both directions and the NAVAD
// device search.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>

#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/GPXFormat.h"
#include "LCGeoObj/ImportExport/GPXFormatNavad.h"
#include "coords/CoordManager.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

using iotest::FormatTest;

// Exercises GPX import and export with small documents built as text and objects built by hand.
// The helpers wrap a body in a root element, and describe() turns what the object manager holds
// into one line, so reader results are compared as strings. Imports add to the shared manager, so
// the tests empty it before reading a file back or starting another round. The later tests cover
// pictures copied on import, pictures fitted on export by the NAVAD variant, and its search for a
// device folder.
const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
    "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\" "
    "xmlns:o=\"urn:other\" version=\"1.1\" creator=\"hand\">\n";

// The head declares the prefixes gpxtpx and o for use in a body; a row that uses another one, such
// as x or g, tests what happens when it is undeclared or declared further in.
QByteArray gpx(const QByteArray& body) { return kHead + body + "\n</gpx>\n"; }

QByteArray trkpt(const char* lat, const char* lon, const QByteArray& inner = QByteArray()) {
    return QByteArray("<trkpt lat=\"") + lat + "\" lon=\"" + lon + "\">" + inner + "</trkpt>";
}

QByteArray hr(const char* value) {
    return QByteArray("<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>") + value +
           "</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions>";
}

// Objects with the values the table looks at.
QString describe() {
    QStringList out;
    for (LCGeoObject* o : GeoObjectManager::instance()->objects()) {
        if (POI* p = dynamic_cast<POI*>(o)) {
            QString s = QStringLiteral("P '%1' '%2'").arg(p->name(), p->text(0, nullptr));
            if (p->isHeightSet()) s += QStringLiteral(" h=%1").arg(p->height());
            // Times are shown in UTC, so a local time in a file comes out shifted by the machine's
            // zone. The expected 06:15:30Z for 08:15:30 needs a zone two hours ahead of UTC in
            // June.
            if (p->dateTime().isValid())
                s += QStringLiteral(" t=") + p->dateTime().toUTC().toString(Qt::ISODate);
            out << s;
        } else if (Path* l = dynamic_cast<Path*>(o)) {
            QString s = QStringLiteral("L '%1' %2").arg(l->name()).arg(l->pointCount());
            if (l->anyPointHasPulse()) s += QStringLiteral(" hr=") + iotest::pulses(*l);
            if (l->anyPointHasSpeed()) s += QStringLiteral(" v=%1").arg(l->point(0)->speed());
            // Stops at the first point with a height and prints its index, so h1 also says that
            // point 0 has none.
            for (int i = 0; i < l->pointCount(); ++i)
                if (l->point(i)->hasHeight()) {
                    s += QStringLiteral(" h%1=%2").arg(i).arg(l->point(i)->height());
                    break;
                }
            out << s;
        }
    }
    return out.join(QStringLiteral("; "));
}

class GPXFormatTest : public FormatTest {};

// Each row gives a title, the file, the expected error code and the describe() text afterwards.
// Code 23 stands for another root element, 24 for a file that is not well-formed. In the truncated
// row waypoint A is complete, yet no object is expected: a file that breaks off adds nothing.
TEST_F(GPXFormatTest, ReaderEdgeCases) {
    // The pulse rows rest on two rules. A point without a readable pulse takes that of the point
    // before, but nothing is filled in backwards, so a first point without one stays at -. Values
    // are read in C notation: 0x78 is 7 x 16 + 8 = 120, while 12x is no number and repeats the
    // 120. In the row with prefix g the declaration ends with the first point, so the second
    // point's 88 is not recognised and 77 is carried on.
    const std::vector<iotest::ReaderCase> cases = {
        {"wrong root", "<?xml version=\"1.0\"?><kml><Placemark/></kml>", 23, ""},
        {"truncated after a waypoint",
         QByteArray(kHead) + "<wpt lat=\"50\" lon=\"7\"><name>A</name></wpt><trk><na", 24, ""},
        {"not XML at all", "garbage", 24, ""},
        {"undeclared prefix", gpx("<wpt lat=\"50\" lon=\"7\"><x:name>A</x:name></wpt>"), 0, "P 'A' 'A'"},
        {"extension namespace declared on the point",
         gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"1\" xmlns:g=\"http://www.garmin.com/xmlschemas/"
             "TrackPointExtension/v1\"><extensions><g:TrackPointExtension><g:hr>77</g:hr></"
             "g:TrackPointExtension>"
             "</extensions></trkpt><trkpt lat=\"1\" "
             "lon=\"1\"><extensions><g:TrackPointExtension><g:hr>88</g:hr>"
             "</g:TrackPointExtension></extensions></trkpt></trkseg></trk>"),
         0, "L 'Track' 2 hr=77 77"},
        {"name then desc", gpx("<wpt lat=\"50\" lon=\"7\"><name>A</name><desc>B</desc></wpt>"), 0,
         "P 'A' 'B'"},
        {"name with blanks and entities", gpx("<wpt lat=\"50\" lon=\"7\"><name>  A &amp; B  </name></wpt>"),
         0, "P '  A & B  ' '  A & B  '"},
        {"waypoint height and UTC time",
         gpx("<wpt lat=\"50\" lon=\"7\"><ele>12.5</ele><time>2013-06-01T08:15:30Z</time></wpt>"), 0,
         "P 'Wegpunkt' 'Wegpunkt' h=12.5 t=2013-06-01T08:15:30Z"},
        {"waypoint local time", gpx("<wpt lat=\"50\" lon=\"7\"><time>2013-06-01T08:15:30</time></wpt>"), 0,
         "P 'Wegpunkt' 'Wegpunkt' t=2013-06-01T06:15:30Z"},
        {"waypoints without usable position",
         gpx("<wpt lat=\"\" lon=\"7\"><name>A</name></wpt><wpt lat=\"x\" lon=\"7\"/><wpt lon=\"7\"/>"
             "<wpt lat=\"91\" lon=\"7\"/><wpt lat=\"nan\" lon=\"7\"/><wpt lat=\"50\" lon=\"inf\"/>"
             "<wpt lat=\"-0.5\" lon=\"-180\"><name>ok</name></wpt>"),
         0, "P 'ok' 'ok'"},
        {"two segments in one line",
         gpx("<trk><name>T</name><trkseg>" + trkpt("50", "7") + trkpt("50.1", "7") + "</trkseg><trkseg>" +
             trkpt("50.2", "7") + "</trkseg></trk>"),
         0, "L 'T' 3"},
        {"route without points and empty track", gpx("<rte><name>R</name></rte><trk><trkseg/></trk>"), 0, ""},
        {"route points", gpx("<rte><rtept lat=\"50\" lon=\"7\"/><rtept lat=\"51\" lon=\"7\"/></rte>"), 0,
         "L 'Route' 2"},
        {"pulse carried forward",
         gpx("<trk><trkseg>" + trkpt("50", "7") + trkpt("50", "7", hr("120")) + trkpt("50", "7") +
             trkpt("50", "7", hr("130")) + "</trkseg></trk>"),
         0, "L 'Track' 4 hr=- 120 120 130"},
        {"pulse in C notation",
         gpx("<trk><trkseg>" + trkpt("50", "7", hr("0x78")) + trkpt("50", "7", hr("12x")) +
             "</trkseg></trk>"),
         0, "L 'Track' 2 hr=120 120"},
        {"hr outside the extension or in another namespace",
         gpx("<trk><trkseg>" + trkpt("50", "7", "<extensions><gpxtpx:hr>99</gpxtpx:hr></extensions>") +
             trkpt(
                 "50", "7",
                 "<extensions><o:TrackPointExtension><o:hr>98</o:hr></o:TrackPointExtension></extensions>") +
             trkpt("50", "7",
                   "<extensions><gpxtpx:TrackPointExtension><o:hr>97</o:hr>"
                   "</gpxtpx:TrackPointExtension></extensions>") +
             "</trkseg></trk>"),
         0, "L 'Track' 3"},
        {"cadence after the pulse, satellites after the speed",
         gpx("<trk><trkseg>" +
             trkpt("50", "7",
                   "<speed>4.5</speed><sat>8</sat><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>120</"
                   "gpxtpx:hr>"
                   "<gpxtpx:cad>85</gpxtpx:cad></gpxtpx:TrackPointExtension></extensions>") +
             "</trkseg></trk>"),
         0, "L 'Track' 1 hr=120 v=4.5"},
        {"unreadable values stay unset",
         gpx("<trk><trkseg>" +
             trkpt("50", "7",
                   "<ele>x</ele><speed>1,5</speed>"
                   "<time>gestern</time>") +
             "</trkseg></trk>"),
         0, "L 'Track' 1"},
        {"point names do not rename the line",
         gpx("<trk><name>T</name><trkseg>" + trkpt("50", "7", "<name>p</name><ele>300.5</ele>") +
             "</trkseg></trk>"),
         0, "L 'T' 1 h0=300.5"},
        {"only metadata", gpx("<metadata><name>M</name></metadata>"), 0, ""},
        {"GPX 1.0",
         "<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.0\"><wpt lat=\"50\" "
         "lon=\"7\"><name>A</name>"
         "</wpt></gpx>",
         0, "P 'A' 'A'"},
        {"waypoint nested in a track is not taken",
         gpx("<trk><name>T</name><trkseg>" + trkpt("50", "7") + "<wpt lat=\"1\" lon=\"1\"/></trkseg></trk>"),
         0, "L 'T' 1"},
    };
    runReaderCases(
        cases, [] { return std::make_unique<GPXFormat>(); }, "case.gpx", describe, 1);
}

// Waypoints carry the positions the conversions give one by one, and the
// 3D sign state of a point placed after it was made, in every pairing of
// the models' systems; names the project holds already are numbered.
TEST_F(GPXFormatTest, WaypointsArePlacedAsConvertedOneByOne) {
    CoordManager* cm = CoordManager::instance();
    // The manager is one shared instance, so its 3D extent is kept here and put back after the
    // last round.
    const BBox2D oldExtent = cm->extent3D;
    // The second point lies 0.00123456 degrees north of the first, about 137 m, enough to fall
    // outside a small box around it. The third, at 7.05 east, belongs to Gauss-Krueger zone 2,
    // while the others belong to zone 3.
    const QString file = write("points.gpx", gpx("<wpt lat=\"49.8\" lon=\"9.2\"><name>A</name></wpt>"
                                                 "<wpt lat=\"49.80123456\" lon=\"9.2\"><name>A</name></wpt>"
                                                 "<wpt lat=\"50.1\" lon=\"7.05\"><name>A (1)</name></wpt>"));
    struct Models {
        const char* what;
        int system3D, zone3D;
    };
    for (const Models& m : {Models{"one zone", csGK, 3}, Models{"3D zone unset", csGK, kZoneUnset},
                            Models{"3D in UTM", csUTM, 32}}) {
        SCOPED_TRACE(m.what);
        gom()->clear();
        // System and zone have to be set before the conversion below, which finds the box in that
        // system.
        cm->system3D = m.system3D;
        cm->zone3D = m.zone3D;
        // Only the first waypoint lies inside the 3D model.
        const P2D first = cm->convertGeoTo3D(9.2, 49.8);
        // The converted values are relative to the model's origin, while the extent is in grid
        // coordinates, so the origin is added back. The box reaches 1 unit to each side of the
        // first waypoint.
        const P2D grid(first.x + cm->origin3D.x, first.y + cm->origin3D.y);
        cm->extent3D = BBox2D(P2D(grid.x - 1, grid.y - 1), P2D(grid.x + 1, grid.y + 1));
        ASSERT_TRUE(GPXFormat().import(file));
        const QList<LCGeoObject*> objects = gom()->objects();
        ASSERT_EQ(objects.size(), 3);
        // The second A becomes A (1). That name is then taken when the third waypoint brings it
        // along itself, so the third is numbered again to A (1) (1).
        const QStringList names = {"A", "A (1)", "A (1) (1)"};
        for (int i = 0; i < 3; ++i) {
            auto* poi = dynamic_cast<POI*>(objects[i]);
            ASSERT_NE(poi, nullptr);
            EXPECT_EQ(poi->name(), names[i]);
            const P2D g = poi->geoPosition();
            const P2D p2 = cm->convertGeoTo2D(g.x, g.y, true);
            const P2D p3 = cm->convertGeoTo3D(g.x, g.y);
            // Compared for exact equality: however the import converts its points, it has to give
            // the very numbers of the single calls.
            EXPECT_EQ(poi->position2D().x, p2.x);
            EXPECT_EQ(poi->position2D().y, p2.y);
            EXPECT_EQ(poi->position3D().x, p3.x);
            EXPECT_EQ(poi->position3D().y, p3.y);
            // This check ties the flag to the manager's own answer; the next one fixes the answer
            // itself, so a box that held all points, or none, would be noticed.
            EXPECT_EQ(poi->drawable3D()->outsideModel, !cm->isInside3DModel(g.x, g.y));
            EXPECT_EQ(poi->drawable3D()->outsideModel, i != 0);
            POI placed(1, 1);
            placed.setGeoPosition(g);
            EXPECT_EQ(poi->position3D().z, placed.position3D().z);
            EXPECT_EQ(poi->drawable3D()->boundingBox.min.x, placed.drawable3D()->boundingBox.min.x);
            EXPECT_EQ(poi->drawable3D()->boundingBox.max.y, placed.drawable3D()->boundingBox.max.y);
            EXPECT_EQ(poi->drawable3D()->textWidth, placed.drawable3D()->textWidth);
            // Both signs show the name as the file gives it.
            EXPECT_EQ(poi->text(0, nullptr), i < 2 ? "A" : "A (1)");
            EXPECT_EQ(poi->text(1, nullptr), poi->text(0, nullptr));
        }
    }
    cm->extent3D = oldExtent;
}

TEST_F(GPXFormatTest, HostileFilesFailAndAddNothing) {
    // The 20000 elements are never closed, so the file is malformed as well as deep. Expected is
    // 21, as for the oversize file, and not 24: the depth limit has to stop the reader before it
    // meets the wrong end tag.
    QByteArray deep = kHead;
    for (int i = 0; i < 20000; ++i) deep += "<extensions>";
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\">";
    // Entity a stands for 10 characters and each further one for ten of the one before: a1 gives
    // 100, a2 1000, and a9 10 to the power of 10. At i = 1 the reference carries no number because
    // the base entity is plain a.
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY a" + QByteArray::number(i) + " \"" +
                  QByteArray("&a" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ";").repeated(10) +
                  "\">";
    laughs += "]><gpx><wpt lat=\"1\" lon=\"1\"><name>&a9;</name></wpt></gpx>";
    // Well-formed, and wrong only in its length: the 5000 blanks take it over the 4000 bytes set
    // for its row.
    QByteArray big = gpx("<wpt lat=\"50\" lon=\"7\"><name>A</name></wpt>" + QByteArray(5000, ' '));
    const struct {
        const char* what;
        QByteArray file;
        qint64 maxBytes;
        int code;
    } cases[] = {
        {"20000 deep", deep + "</gpx>", 0, 21},
        {"billion laughs", laughs, 0, 24},
        {"oversize", big, 4000, 21},
    };
    for (const auto& c : cases) {
        GPXFormat format;
        // A maxBytes of 0 leaves the format's own caps in place. Otherwise the caps are copied and
        // only the size is changed, so the other limits still hold.
        if (c.maxBytes) {
            XmlCaps caps = format.caps();
            caps.maxBytes = c.maxBytes;
            format.setCaps(caps);
        }
        EXPECT_FALSE(format.import(write("hostile.gpx", c.file))) << c.what;
        EXPECT_EQ(format.errorCode, c.code) << c.what;
        EXPECT_EQ(objectCount(), 0) << c.what;
    }
    GPXFormat format;
    EXPECT_FALSE(format.import(path("missing.gpx")));
    EXPECT_EQ(format.errorCode, 24);
}

// A small picture file.
QString writePicture(const QString& file, int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The format is given by name, so the suffix does not choose it: a.png in the photo test holds
    // JPEG data. A failed save is reported, but the path is still returned.
    EXPECT_TRUE(image.save(file, "JPG"));
    return file;
}

TEST_F(GPXFormatTest, PhotosComeOnlyFromTheirFolderAndReplaceNothing) {
    const QString pictures = userPicturesFolder();
    ASSERT_FALSE(pictures.isEmpty());
    // Deletes the folder for real, so userPicturesFolder() must lead to a place used only by
    // tests. The file counts below rely on this empty start.
    QDir(pictures).removeRecursively();
    QDir().mkpath(pictures);
    // A picture of the same name already in the user's folder stays.
    writePicture(pictures + "/a.png", 4, 4, qRgb(1, 2, 3));
    const std::string before = test::readFile((pictures + "/a.png").toStdString());
    writePicture(path("Tour/a.jpg"), 30, 20, qRgb(200, 0, 0));
    writePicture(path("outside.jpg"), 30, 20, qRgb(0, 200, 0));
    // The link itself sits inside the photo folder and only its target lies outside, so a check of
    // the path as written would let it through.
    QFile::link(path("outside.jpg"), path("Tour/link.jpg"));
    // Photos are looked up in the folder named like the file, here Tour beside Tour.gpx. The
    // element is accepted as Photo and as photo.
    const QString file =
        write("Tour.gpx", gpx("<wpt lat=\"50\" lon=\"7\"><name>Mit Bild</name><extensions><Photo>a.jpg"
                              "</Photo></extensions></wpt>"
                              "<wpt lat=\"50\" lon=\"7\"><name>klein</name><extensions><photo>a.jpg"
                              "</photo></extensions></wpt>"
                              "<wpt lat=\"50\" lon=\"7\"><name>weg</name><extensions><Photo>"
                              "../outside.jpg</Photo></extensions></wpt>"
                              "<wpt lat=\"50\" lon=\"7\"><name>link</name><extensions><Photo>"
                              "link.jpg</Photo></extensions></wpt>"));
    GPXFormat format;
    ASSERT_TRUE(format.import(file));
    ASSERT_EQ(gom()->count(), 4);
    auto* first = dynamic_cast<POI*>(gom()->object(0));
    auto* second = dynamic_cast<POI*>(gom()->object(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name(), QStringLiteral("Mit Bild"));
    EXPECT_EQ(first->drawType2D(), 0);
    EXPECT_EQ(first->drawType3D(), 0);
    // a.png is taken, so the first copy becomes a_1.png. The second waypoint names the same
    // picture and gets a copy of its own, a_2.png.
    EXPECT_EQ(first->picFileName(0, nullptr), pictures + "/a_1.png");
    EXPECT_EQ(second->picFileName(0, nullptr), pictures + "/a_2.png");
    EXPECT_EQ(QImage(pictures + "/a_1.png").size(), QSize(30, 20));
    EXPECT_EQ(test::readFile((pictures + "/a.png").toStdString()), before);
    // A refused photo does not fail the import: the waypoint stays, drawn as type 1 instead of 0,
    // and has no path into the pictures folder.
    for (int i : {2, 3}) {
        auto* p = dynamic_cast<POI*>(gom()->object(i));
        EXPECT_EQ(p->drawType2D(), 1) << i;
        EXPECT_FALSE(p->picFileName(0, nullptr).startsWith(pictures)) << i;
    }
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files).size(), 3);

    // A file that fails to read copies no picture.
    gom()->clear();
    // Cutting the last 3 bytes breaks the closing gpx tag, so the error comes only after the
    // waypoint and its photo have been read. Copying therefore has to wait until the whole file is
    // through.
    write("Tour.gpx",
          gpx("<wpt lat=\"50\" lon=\"7\"><extensions><Photo>a.jpg</Photo></extensions></wpt>").chopped(3));
    EXPECT_FALSE(format.import(file));
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files).size(), 3);
}

TEST_F(GPXFormatTest, WriterDocument) {
    auto* wpt = new POI(1, 1);
    wpt->setGeoPosition(P2D(7.5, 50.25));
    // The name holds characters that need escaping and a control character that XML 1.0 cannot
    // carry at all. The writer drops the latter, which leaves the blank after the ampersand at the
    // end.
    wpt->setName(QStringLiteral("Gipfel <1> & \x01"));
    wpt->setText(2, QStringLiteral("Aussicht"));
    wpt->setDateTime(QDateTime(QDate(2013, 6, 1), QTime(8, 15, 30), Qt::UTC));
    gom()->addObject(wpt);
    auto* local = new POI(1, 1);
    local->setGeoPosition(P2D(7.5, 50.25));
    local->setHeight(0.0);
    local->setDateTime(QDateTime(QDate(2013, 6, 1), QTime(8, 15, 30)));
    gom()->addObject(local);
    Path* track = geotest::makeLine(3, true, QStringLiteral("Spur"));
    track->point(0)->setPulse(120);
    track->point(1)->setHeight(250.25);
    Path* route = geotest::makeLine(2, true, QStringLiteral("Weg"));
    route->setExportAsGPXRoute(true);
    // This pulse is set only to be left out of the file; 99 is checked for below.
    route->point(0)->setPulse(99);
    geotest::makeLine(0, true, QStringLiteral("Leer"));
    gom()->setAllSelected(true);

    const QString file = path("out.gpx");
    ASSERT_TRUE(ExportFacade::instance()->exportAll(0, file));
    EXPECT_EQ(ExportFacade::instance()->lastError(), 0);
    QString lint;
    EXPECT_TRUE(iotest::wellFormed(file, &lint)) << lint.toStdString();
    const QString text = QString::fromStdString(test::readFile(file.toStdString()));
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:xsi=\"http://www.w3.org/2001/"
        "XMLSchema-instance\" xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\" "
        "version=\"1.1\" creator=\"Lumicarta Vistaro\" xsi:schemaLocation=\"http://www.topografix.com/"
        "GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd http://www.garmin.com/xmlschemas/"
        "TrackPointExtension/v1 http://www.garmin.com/xmlschemas/TrackPointExtensionv1.xsd\">")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<wpt lat=\"50.250000000\" lon=\"7.500000000\">\n"
                                     "    <time>2013-06-01T08:15:30Z</time>\n"
                                     "    <name>Gipfel &lt;1&gt; &amp; </name>\n"
                                     "    <desc>Aussicht</desc>")))
        << text.toStdString();
    // Local time written as UTC; a stored height of 0 is written.
    EXPECT_TRUE(text.contains(QStringLiteral("<ele>0.0</ele>\n    <time>2013-06-01T06:15:30Z</time>")));
    // 250.25 is halfway between two values with one decimal, so either rounding passes here; the
    // read back below expects 250.2.
    EXPECT_TRUE(text.contains(QStringLiteral("<ele>250.2</ele>")) ||
                text.contains(QStringLiteral("<ele>250.3</ele>")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<extensions>\n          <gpxtpx:TrackPointExtension>\n"
                                     "            <gpxtpx:hr>120</gpxtpx:hr>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<rte>\n    <name>Weg</name>\n    <rtept")));
    EXPECT_FALSE(text.contains(QStringLiteral(">99<")));  // route points carry no extensions
    EXPECT_TRUE(text.contains(QStringLiteral("<trk>\n    <name>Leer</name>\n    <trkseg/>")));
    // The two are the 0.0 of the second waypoint and the height of point 1 in Spur.
    EXPECT_EQ(text.count(QStringLiteral("<ele>")), 2);  // no terrain: no other heights
    // Waypoints come before the lines.
    EXPECT_LT(text.lastIndexOf(QStringLiteral("<wpt")), text.indexOf(QStringLiteral("<trk>")));

    // Read back: the empty line is dropped, values survive.
    gom()->clear();
    ASSERT_TRUE(ImportFacade::instance()->import(0, file));
    // Only point 0 of Spur was given a pulse; the reader carries it forward to 120 120 120. The
    // second waypoint was given no name here and comes back as Textpunkt.
    EXPECT_EQ(describe(), QStringLiteral("P 'Gipfel <1> & ' 'Aussicht' t=2013-06-01T08:15:30Z; P 'Textpunkt' "
                                         "'Textpunkt' h=0 t=2013-06-01T06:15:30Z; L 'Spur' 3 hr=120 120 120 "
                                         "h1=250.2; L 'Weg' 2"))
        << describe().toStdString();
}

TEST_F(GPXFormatTest, WithoutPulsesTheExtensionNamespaceIsAbsent) {
    geotest::makeLine(2, true, QStringLiteral("Spur"));
    gom()->setAllSelected(true);
    GPXFormat format;
    const QString file = path("plain.gpx");
    ASSERT_TRUE(format.exportAll(file));
    const std::string text = test::readFile(file.toStdString());
    // Two searches, because the schema location names TrackPointExtension without the prefix, so
    // looking for gpxtpx alone would miss it.
    EXPECT_EQ(text.find("gpxtpx"), std::string::npos);
    EXPECT_EQ(text.find("TrackPointExtension"), std::string::npos);
}

// Three codes are told apart: 10 when there is nothing to export, be it an empty manager or a null
// object; 20 when the target's folder does not exist; 22 when the write itself fails.
TEST_F(GPXFormatTest, WriterErrors) {
    GPXFormat format;
    EXPECT_FALSE(format.exportAll(path("none.gpx")));
    EXPECT_EQ(format.errorCode, 10);
    EXPECT_FALSE(QFileInfo::exists(path("none.gpx")));
    EXPECT_FALSE(format.exportObject(nullptr, path("none.gpx")));
    EXPECT_EQ(format.errorCode, 10);
    Path* line = geotest::makeLine(2);
    EXPECT_FALSE(format.exportObject(line, path("no/such/folder/x.gpx")));
    EXPECT_EQ(format.errorCode, 20);
    // A write that fails (the file size limit) fails the commit; the old
    // file stays as it was.
    write("keep.gpx", "old");
    {
        // The limit is confined to this block, so that the last export, with the same format
        // object and target, can succeed.
        iotest::FileSizeLimit limit(200);
        EXPECT_FALSE(format.exportObject(line, path("keep.gpx")));
    }
    EXPECT_EQ(format.errorCode, 22);
    EXPECT_EQ(test::readFile(path("keep.gpx").toStdString()), "old");
    EXPECT_TRUE(format.exportObject(line, path("keep.gpx")));
    EXPECT_NE(test::readFile(path("keep.gpx").toStdString()), "old");
}

class GPXNavadTest : public FormatTest {
protected:
    // Two picture points whose pictures share the base name x.
    void addPicturePoints() {
        for (int i = 0; i < 2; ++i) {
            // The pictures differ in size and colour, so a mix-up shows: 100 x 100 in red and 200
            // x 100 in blue. The base name of x.1.jpg is x as well, since it ends at the first
            // dot.
            const QString picture = writePicture(path(i == 0 ? "p1/x.jpg" : "p2/x.1.jpg"), 100 + 100 * i, 100,
                                                 i == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
            auto* poi = new POI(0, 0);
            poi->setGeoPosition(P2D(7.0 + i, 50.0));
            poi->setText(2, QStringLiteral("Bild %1").arg(i));
            poi->storePicFileName(picture);
            gom()->addObject(poi);
        }
        gom()->setAllSelected(true);
    }
};

TEST_F(GPXNavadTest, ExportWritesFittedPicturesUnderOwnNames) {
    addPicturePoints();
    GPXFormatNavad format;
    const QString file = path("Tour.gpx");
    ASSERT_TRUE(format.exportAll(file));
    // The pictures land in a folder named after the GPX file. As x is taken by the first, the
    // second is written as x_1.
    const QImage a(path("Tour/x.png")), b(path("Tour/x_1.png"));
    ASSERT_EQ(a.size(), QSize(240, 400));
    ASSERT_EQ(b.size(), QSize(240, 400));
    // Fitted and centred on black: 100 x 100 -> 240 x 240 from y 80; 200 x 100 -> 240 x 120 from y 140.
    EXPECT_GE(qRed(a.pixel(120, 200)), 250);
    // Row 40 is above the picture, which starts at (400 - 240) / 2 = 80. The bars have to be
    // exactly black, whereas the picture colours may drop to 250 because the JPEG sources are
    // lossy.
    EXPECT_EQ(a.pixel(120, 40), qRgb(0, 0, 0));
    EXPECT_GE(qBlue(b.pixel(120, 200)), 250);
    EXPECT_EQ(b.pixel(120, 130), qRgb(0, 0, 0));
    const std::string text = test::readFile(file.toStdString());
    EXPECT_NE(text.find("<photo>x.png</photo>"), std::string::npos);
    EXPECT_NE(text.find("<photo>x_1.png</photo>"), std::string::npos);
    EXPECT_NE(text.find("<text>Bild 1</text>"), std::string::npos);
    EXPECT_TRUE(iotest::wellFormed(file));

    // exportObject never writes photos.
    ASSERT_TRUE(format.exportObject(gom()->object(0), path("One.gpx")));
    EXPECT_EQ(test::readFile(path("One.gpx").toStdString()).find("photo"), std::string::npos);

    // Read back (the writer's lower-case element): picture points again.
    gom()->clear();
    ASSERT_TRUE(format.import(file));
    ASSERT_EQ(gom()->count(), 2);
    // Type 0 shows that the photo was found and taken over; a refused one leaves type 1.
    EXPECT_EQ(dynamic_cast<POI*>(gom()->object(1))->drawType2D(), 0);
}

TEST_F(GPXNavadTest, PlainFileBesideTheTourMeansNoPhotos) {
    addPicturePoints();
    // Occupies the name of the picture folder before the export, which still succeeds and leaves
    // out only the photos.
    write("Tour", "not a folder");
    GPXFormatNavad format;
    ASSERT_TRUE(format.exportAll(path("Tour.gpx")));
    EXPECT_EQ(test::readFile(path("Tour.gpx").toStdString()).find("<extensions>"), std::string::npos);
}

class FakeVolumes : public MountedVolumeProvider {
public:
    QList<MountedVolume> list;
    QList<MountedVolume> volumes() const override { return list; }
};

TEST_F(GPXNavadTest, DeviceSearchTakesTheFirstRemovableVolumeWithMaps) {
    FakeVolumes volumes;
    // The provider is a pointer to a local object, so it has to be taken out again before the test
    // ends. Only EXPECT checks stand in between, so a failed one does not skip that.
    MountedVolumeProvider::install(&volumes);
    for (const char* f : {"fixed/User/Maps", "card1/Other", "card2/User/Maps", "card3/User/Maps"})
        QDir().mkpath(path(f));
    // Each volume rules out one shortcut: fixed has the maps folder but is not removable, card1 is
    // removable without it, card2 fits, and card3 fits too but comes later. The slash after card2
    // must not turn up twice in the result.
    volumes.list = {
        {path("fixed"), false}, {path("card1"), true}, {path("card2") + "/", true}, {path("card3"), true}};
    EXPECT_EQ(GPXFormatNavad::deviceMapsFolder(), path("card2") + "/User/Maps");
    // With the two fitting cards gone, the answer is empty and not the fixed volume's folder.
    volumes.list = {{path("fixed"), false}, {path("card1"), true}};
    EXPECT_TRUE(GPXFormatNavad::deviceMapsFolder().isEmpty());
    MountedVolumeProvider::install(nullptr);
    // The system's list answers without failing (whatever is mounted).
    (void)GPXFormatNavad::deviceMapsFolder();
}

}  // namespace

// KML and KMZ: the writer's document, the archive, the reader's objects and
// hostile files. Expected texts are worked by hand; xmllint, unzip and
// gpsbabel check from outside where they are installed.
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/KMLFormat.h"
#include "UtilsLib/ZipArchiveReader.h"
#include "app/Product.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/ZipBuilder.h"
#include "tools/demodata/DemoData.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTextStream>

#include <cmath>

using namespace geotest;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The one string serves as the object's name and as the text it shows, which is why "Gipfel"
// appears in both name and description of the worked document.
POI* textPoint(const QString& name, double lon, double lat, bool add = true) {
    auto* poi = new POI(1, 1);
    poi->setName(name);
    poi->setText(2, name);
    poi->setGeoPosition(P2D(lon, lat));
    if (add) GeoObjectManager::instance()->addObject(poi);
    return poi;
}

Path* geoLine(const QString& name, int kind, const std::vector<std::array<double, 3>>& pts) {
    auto* path = new Path(kind);
    path->setName(name);
    for (const auto& p : pts) {
        PathPoint pp;
        pp.setGeoPosition(p[0], p[1]);
        // NaN is the mark for "no height": the setter is skipped and the point stays without one.
        // The writer then prints 0, so {7.2, 50.2, NaN} becomes "7.20000000,50.20000000,0".
        if (!std::isnan(p[2])) pp.setHeight(p[2]);
        path->addPoint(pp, true);
    }
    // Called once after all points are in, not inside the loop, and before the manager gets to
    // know the line.
    path->pointsChanged();
    GeoObjectManager::instance()->addObject(path);
    return path;
}

// Runs the document writer alone, in memory, so a difference here points at the text and not at
// the saving of the file. The picture list that writeKml asks for is dropped.
QString writeSelection() {
    KMLFormat kml;
    QString text;
    QTextStream out(&text);
    QStringList pictures;
    kml.writeKml(out, pictures);
    out.flush();
    return text;
}

// Keeps the order of allObjects(), on which tests comparing a list of names depend. The cast also
// accepts classes derived from T. The list holds plain pointers and owns nothing, so fetch it
// again after the manager has been emptied or refilled.
template <typename T>
QList<T*> objectsOf() {
    QList<T*> out;
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
        if (auto* t = dynamic_cast<T*>(o)) out.append(t);
    return out;
}

class KmlTest : public iotest::FormatTest {
protected:
    // Imports a document given as text; the format's result and code.
    bool importText(const std::string& text, int* code = nullptr) {
        const std::string path = dir_.file("in.kml");
        test::writeFile(path, text);
        return importFile(path, code);
    }
    bool importFile(const std::string& path, int* code = nullptr) {
        // A new format for each call, so the error code of an earlier import cannot be mistaken
        // for that of this one.
        KMLFormat kml;
        const bool ok = kml.import(q(path));
        if (code) *code = kml.errorCode;
        return ok;
    }
};

// Compared byte for byte, so the blank after </PolyStyle> and the deeper indent of the polygon's
// coordinates count. The point comes first although makeWorkedSelection adds the line first. The
// area has three points but four tuples, since the first is repeated to close the ring. Its height
// of 1000000 is printed as 1e+06, and a missing height as 0.
const char* kWorkedDocument =
    "<kml xmlns=\"http://earth.google.com/kml/2.0\">\n"
    " <Folder>\n"
    "  <Placemark>\n"
    "    <name><![CDATA[Gipfel]]></name>\n"
    "    <description><![CDATA[Gipfel]]></description>\n"
    "    <LookAt>\n"
    "      <longitude>7.50000000</longitude>\n"
    "      <latitude>50.25000000</latitude>\n"
    "      <range>500</range>\n"
    "      <tilt>0</tilt>\n"
    "      <heading>3</heading>\n"
    "    </LookAt>\n"
    "    <Style>\n"
    "      <LabelStyle>\n"
    "        <color>ff0000ff</color>\n"
    "        <colorMode>normal</colorMode>\n"
    "      </LabelStyle>\n"
    "    </Style>\n"
    "    <Point>\n"
    "      <coordinates>7.50000000,50.25000000,0</coordinates>\n"
    "    </Point>\n"
    "  </Placemark>\n"
    "  <Placemark>\n"
    "    <name><![CDATA[Runde]]></name>\n"
    "    <Style>\n"
    "      <LineStyle>\n"
    "        <color>ff00ff00</color>\n"
    "        <width>4</width>\n"
    "      </LineStyle>\n"
    "    </Style>\n"
    "    <LineString>\n"
    "      <coordinates>\n"
    "        7.10000000,50.10000000,412.5\n"
    "        7.20000000,50.20000000,0\n"
    "      </coordinates>\n"
    "    </LineString>\n"
    "  </Placemark>\n"
    "  <Placemark>\n"
    "    <name><![CDATA[Wiese]]></name>\n"
    "    <Style>\n"
    "      <PolyStyle>\n"
    "        <color>80004080</color>\n"
    "        <colorMode>normal</colorMode>\n"
    "        <fill>1</fill>\n"
    "        <outline>1</outline>\n"
    "      </PolyStyle> \n"
    "    </Style>\n"
    "    <Polygon>\n"
    "      <outerBoundaryIs>\n"
    "        <LinearRing>\n"
    "          <coordinates>\n"
    "               7.00000000,50.00000000,1e+06\n"
    "               7.01000000,50.00000000,0\n"
    "               7.01000000,50.01000000,0\n"
    "               7.00000000,50.00000000,1e+06\n"
    "          </coordinates>\n"
    "        </LinearRing>\n"
    "      </outerBoundaryIs>\n"
    "    </Polygon>\n"
    "  </Placemark>\n"
    " </Folder>\n"
    "</kml>\n";

// The objects of the worked document, the line listed first.
void makeWorkedSelection() {
    const double none = std::nan("");
    Path* line = geoLine(QStringLiteral("Runde"), Path::kLine, {{7.1, 50.1, 412.5}, {7.2, 50.2, none}});
    line->setPathColor(2, RGBAColor(0, 1, 0, 1));
    POI* poi = textPoint(QStringLiteral("Gipfel"), 7.5, 50.25);
    // Opaque green reads ff00ff00 even with red and blue swapped. The red text (ff0000ff) and the
    // area's colour (80004080) are the ones that would show a wrong channel order.
    poi->setTextColor(2, RGBAColor(1, 0, 0, 1));
    Path* area = geoLine(QStringLiteral("Wiese"), Path::kArea,
                         {{7.0, 50.0, 1e6}, {7.01, 50.0, none}, {7.01, 50.01, none}});
    area->setPathColor(2, RGBAColor(0.5f, 0.25f, 0.0f, 0.5f));
    for (LCGeoObject* o :
         {static_cast<LCGeoObject*>(line), static_cast<LCGeoObject*>(poi), static_cast<LCGeoObject*>(area)})
        o->setSelected(true);
}

}  // namespace

// A channel is scaled by 255 and rounded to the nearest integer, not cut off: 0.5 gives 127.5 and
// so 128, hex 80, where cutting would give 7f. In the last row 0.3 blue becomes 77, hex 4d, and
// stands before green 51 (33) and red 26 (1a), after the alpha 00.
TEST_F(KmlTest, ColourTextIsAlphaBlueGreenRed) {
    struct Case {
        RGBAColor c;
        const char* text;
    } cases[] = {{RGBAColor(0, 0, 0, 1), "ff000000"},
                 {RGBAColor(1, 1, 1, 1), "ffffffff"},
                 {RGBAColor(1, 0, 0, 1), "ff0000ff"},
                 {RGBAColor(0.5f, 0.25f, 0.0f, 0.5f), "80004080"},  // 128, 64, 0, 128
                 {RGBAColor(0.1f, 0.2f, 0.3f, 0.0f), "004d331a"}};  // 26, 51, 77, 0
    for (const Case& c : cases) EXPECT_EQ(KMLFormat::kmlColor(c.c), QLatin1String(c.text));
}

TEST_F(KmlTest, WorkedDocumentIsWrittenExactlyUnderEveryLocale) {
    makeWorkedSelection();
    EXPECT_EQ(writeSelection().toStdString(), kWorkedDocument);
    const std::string file = dir_.file("worked.kml");
    // The facades pick a format by number: in these tests 2 saves KML, 9 saves KMZ, and 10 on the
    // import side reads both.
    EXPECT_TRUE(ExportFacade::instance()->exportAll(2, q(file)));
    EXPECT_EQ(ExportFacade::instance()->lastError(), 0);
    EXPECT_EQ(test::readFile(file), kWorkedDocument);
    QString message;
    EXPECT_TRUE(iotest::wellFormed(q(file), &message)) << message.toStdString();
}

TEST_F(KmlTest, ObjectsInsideFoldersAreWrittenWhenSelected) {
    auto* folder = new ObjectContainer();
    folder->setName(QStringLiteral("Ordner"));
    gom()->addObject(folder);
    Path* line = geoLine(QStringLiteral("Innen"), Path::kRouting, {{7, 50, 0}, {7.1, 50, 0}});
    // geoLine has already put the line at the top level, so it is taken out and added again below
    // the folder. This relies on removeObject leaving the object alive, as the pointer is used
    // afterwards.
    gom()->removeObject(line);
    gom()->addObject(line, folder);
    geoLine(QStringLiteral("Aussen"), Path::kLine, {{7, 50, 0}, {7.1, 50, 0}});
    line->setSelected(true);
    const QString text = writeSelection();
    // One placemark proves two things: the selected line is found inside a folder that is not
    // selected itself, and the unselected "Aussen" is left out. A routing line is written as a
    // LineString like any plain line.
    EXPECT_EQ(text.count(QLatin1String("<Placemark>")), 1);
    EXPECT_TRUE(text.contains(QLatin1String("Innen")));
    EXPECT_TRUE(text.contains(QLatin1String("<LineString>")));
    EXPECT_TRUE(text.contains(QLatin1String("<width>4</width>")));
}

TEST_F(KmlTest, NamesThatWouldBreakTheDocumentStayReadable) {
    // "]]>" would end a CDATA section early, and XML 1.0 forbids U+0001, U+FFFE and a surrogate
    // without its partner. The pair D83D DE00 is one valid character and has to survive; the
    // single D800 before "e" has to go.
    const QString hostile = QStringLiteral("a]]>b<&c") + QChar(0x01) + QStringLiteral("d") + QChar(0xFFFE) +
                            QStringLiteral("ü€") + QChar(0xD83D) + QChar(0xDE00) + QChar(0xD800) +
                            QStringLiteral("e");
    const QString expected =
        QStringLiteral("a]]>b<&cdü€") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("e");
    textPoint(hostile, 7, 50)->setSelected(true);
    const std::string file = dir_.file("hostile.kml");
    ASSERT_TRUE(ExportFacade::instance()->exportAll(2, q(file)));
    QString message;
    EXPECT_TRUE(iotest::wellFormed(q(file), &message)) << message.toStdString();
    // Empties the manager so that the one point found below can only come from the file.
    gom()->clear();
    ASSERT_TRUE(importFile(file));
    const auto pois = objectsOf<POI>();
    ASSERT_EQ(pois.size(), 1);
    EXPECT_EQ(pois[0]->name(), expected);
}

TEST_F(KmlTest, FailedSavesLeaveFilesAlone) {
    // Nothing selected: code 10 before any file is touched.
    const std::string kml = dir_.file("old.kml"), kmz = dir_.file("old.kmz");
    test::writeFile(kml, "precious");
    test::writeFile(kmz, "precious");
    KMLFormat format;
    EXPECT_FALSE(format.exportAll(q(kml)));
    EXPECT_EQ(format.errorCode, 10);
    EXPECT_EQ(test::readFile(kml), "precious");
    // Also a target that does not exist yet must stay absent, so a refused save may not leave an
    // empty archive behind.
    EXPECT_FALSE(format.exportAll(q(dir_.file("new.kmz"))));
    EXPECT_EQ(format.errorCode, 10);
    EXPECT_FALSE(QFile::exists(q(dir_.file("new.kmz"))));

    std::vector<std::array<double, 3>> many;
    // The output has to outgrow the 512 bytes allowed below, or the save would succeed. A tuple
    // such as "7.00000000,50.00000000,300" has 26 characters, so 500 of them make at least 13000.
    for (int i = 0; i < 500; ++i) many.push_back({7.0 + i * 1e-4, 50.0, 300.0});
    geoLine(QStringLiteral("Lang"), Path::kLine, many)->setSelected(true);
    EXPECT_FALSE(format.exportAll(q(dir_.file("no/such/folder.kml"))));
    EXPECT_EQ(format.errorCode, 20);
    // The disk fills up: code 22 and the old file stays as it was.
    for (const std::string& file : {kml, kmz}) {
        SCOPED_TRACE(file);
        {
            // The limit holds for the whole process, so it lives in its own block and ends before
            // the checks and before the second save. That save uses the same format object and
            // must succeed, which shows that a failure leaves nothing behind that blocks the next
            // attempt.
            iotest::FileSizeLimit limit(512);
            EXPECT_FALSE(format.exportAll(q(file)));
        }
        EXPECT_EQ(format.errorCode, 22);
        EXPECT_EQ(test::readFile(file), "precious");
        EXPECT_TRUE(format.exportAll(q(file)));
        EXPECT_NE(test::readFile(file), "precious");
    }
}

TEST_F(KmlTest, KmzPacksTheDocumentAtTheRootAndPicturesUnderFiles) {
    // Two folders are needed for two different pictures with the same base name.
    test::TempDir a, b;
    test::writeFile(a.file("Brücke.jpg"), "first picture");
    test::writeFile(b.file("Brücke.jpg"), "second picture");
    auto picturePoint = [&](const QString& name, const std::string& picture) {
        auto* poi = new POI(0, 0);
        poi->setName(name);
        poi->setGeoPosition(P2D(7, 50));
        poi->storePicFileName(q(picture));
        gom()->addObject(poi);
        poi->setSelected(true);
    };
    // Four points lead to two packed pictures. A and C store the same path and share
    // files/Brücke.jpg, hence two references to it below. B has the same base name but another
    // folder and gets the suffix _1. The file of D does not exist.
    picturePoint(QStringLiteral("A"), a.file("Brücke.jpg"));
    picturePoint(QStringLiteral("B"), b.file("Brücke.jpg"));
    picturePoint(QStringLiteral("C"), a.file("Brücke.jpg"));
    picturePoint(QStringLiteral("D"), a.file("fehlt.jpg"));

    const std::string file = dir_.file("Tour.KMZ");  // the suffix test ignores case
    // The export still reports success although the picture of D is missing; a picture that cannot
    // be read does not fail the save.
    ASSERT_TRUE(ExportFacade::instance()->exportAll(9, q(file)));
    ZipArchiveReader zip;
    ASSERT_TRUE(zip.openFile(q(file)));
    QStringList names;
    for (const auto& e : zip.entries()) names << QString::fromUtf8(e.name);
    EXPECT_EQ(names, QStringList({QStringLiteral("doc.kml"), QStringLiteral("files/Brücke.jpg"),
                                  QStringLiteral("files/Brücke_1.jpg")}));
    QByteArray doc, pic;
    ASSERT_TRUE(zip.readEntry(0, doc));
    // Index 2 is Brücke_1.jpg by the list checked above. Its content shows that the renamed entry
    // holds the picture from the second folder and not a copy of the first.
    ASSERT_TRUE(zip.readEntry(2, pic));
    EXPECT_EQ(pic, "second picture");
    const QString text = QString::fromUtf8(doc);
    EXPECT_EQ(text.count(QStringLiteral("<href><![CDATA[files/Brücke.jpg]]></href>")), 2);
    EXPECT_EQ(text.count(QStringLiteral("<href><![CDATA[files/Brücke_1.jpg]]></href>")), 1);
    // A picture that cannot be packed keeps the name the point stores.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<href><![CDATA[") + q(a.file("fehlt.jpg")) + QStringLiteral("]]>")));
    // These points are made with POI(0, 0) and get no label style, unlike the POI(1, 1) of
    // textPoint in the worked document.
    EXPECT_FALSE(text.contains(QStringLiteral("LabelStyle")));

    if (iotest::haveProgram(QStringLiteral("unzip"))) {
        EXPECT_EQ(iotest::runProgram(QStringLiteral("unzip"), {QStringLiteral("-tq"), q(file)}), 0);
    }
}

TEST_F(KmlTest, ReaderTurnsPlacemarksIntoTextPointsAndLines) {
    struct Case {
        const char* what;
        // A tuple ends at white space, so "7.1, 50.2 7.2, 50.3" falls into "7.1,", "50.2", "7.2,"
        // and "50.3". None of them holds two numbers, so no line results. A LinearRing directly in
        // a placemark becomes a line, while the one inside a Polygon is passed over. Element names
        // with a prefix are not matched.
        const char* body;  // inside <kml><Document>
        // The "multi" row counts through nesting: one line and one point in the outer
        // MultiGeometry and one line in the inner give 1 and 2. All three take over the name and
        // the hidden state of their placemark.
        int points, lines;
        const char* firstName;
        bool visible;
    } cases[] = {
        {"point",
         "<Placemark><name>P</name><Point><coordinates>7.5,50.25,0</coordinates></Point></Placemark>", 1, 0,
         "P", true},
        {"visible 1",
         "<Placemark><visible>1</visible><name>P</name><Point><coordinates>7,50</coordinates></Point></"
         "Placemark>",
         1, 0, "P", true},
        {"visible true",
         "<Placemark><visible> true "
         "</visible><name>P</name><Point><coordinates>7,50</coordinates></Point></Placemark>",
         1, 0, "P", true},
        {"visible 0",
         "<Placemark><visible>0</visible><name>P</name><Point><coordinates>7,50</coordinates></Point></"
         "Placemark>",
         1, 0, "P", false},
        {"visible false",
         "<Placemark><visible>false</visible><name>P</name><Point><coordinates>7,50</coordinates></Point></"
         "Placemark>",
         1, 0, "P", false},
        {"blanks after commas",
         "<Placemark><name>L</name><LineString><coordinates>7.1, 50.2 7.2, "
         "50.3</coordinates></LineString></Placemark>",
         0, 0, "", true},
        {"polygon and model",
         "<Placemark><name>A</name><Polygon><outerBoundaryIs><LinearRing><coordinates>7,50 8,50 8,51 7,50"
         "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark><Placemark><Model/></Placemark>",
         0, 0, "", true},
        {"prefixed names",
         "<kml:Placemark xmlns:kml=\"http://www.opengis.net/kml/2.2\"><kml:name>P</kml:name><kml:Point>"
         "<kml:coordinates>7,50</kml:coordinates></kml:Point></kml:Placemark>",
         0, 0, "", true},
        {"ring",
         "<Placemark><name>R</name><LinearRing><coordinates>7,50 8,50 "
         "8,51</coordinates></LinearRing></Placemark>",
         0, 1, "R", true},
        {"multi",
         "<Placemark><name>M</name><visible>0</visible><MultiGeometry><LineString><coordinates>7,50 7.1,50"
         "</coordinates></LineString><Point><coordinates>7,50</coordinates></"
         "Point><MultiGeometry><LineString><coordinates>"
         "8,50 8.1,50</coordinates></LineString></MultiGeometry></MultiGeometry></Placemark>",
         1, 2, "M", false},
        {"point without numbers",
         "<Placemark><name>P</name><Point><coordinates>7</coordinates></Point></Placemark>", 0, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gom()->clear();
        // Starts at a value that no row expects, so the check fails if the import leaves the code
        // unset.
        int code = -1;
        // Rows that add no object must succeed as well: geometry the reader cannot use is skipped
        // and is not an error.
        EXPECT_TRUE(importText(std::string("<kml><Document>") + c.body + "</Document></kml>", &code));
        EXPECT_EQ(code, 0);
        const auto pois = objectsOf<POI>();
        const auto paths = objectsOf<Path>();
        EXPECT_EQ(pois.size(), c.points);
        EXPECT_EQ(paths.size(), c.lines);
        QList<LCGeoObject*> all;
        for (auto* p : pois) all << p;
        for (auto* p : paths) all << p;
        for (LCGeoObject* o : all) {
            // Compared by its beginning, so a longer name passes too. An empty firstName would
            // match anything, but it stands only in rows that expect no objects, where this loop
            // does not run.
            EXPECT_TRUE(o->name().startsWith(QLatin1String(c.firstName)));
            EXPECT_EQ(o->isVisible(), c.visible);
            // Imported objects land at the top level; the enclosing Document does not turn into a
            // folder.
            EXPECT_EQ(o->parent(), nullptr);
        }
    }
}

TEST_F(KmlTest, ReaderKeepsUnicodeExponentsHeightsAndTimes) {
    // The numbers use both spellings of the exponent: 0.75e1 is 7.5, 5.025E1 is 50.25 and 1.5e3 is
    // 1500. The blanks and the line break around the point's coordinates have to be tolerated too.
    ASSERT_TRUE(importText(
        "<kml><Folder><Folder><Placemark><name>Brücke → Straße "
        "北</name><TimeStamp><when>2024-05-01T10:00:00Z</when>"
        "</TimeStamp><Point><coordinates>\n 0.75e1,5.025E1,412.5 </coordinates></Point></Placemark></Folder>"
        "<Placemark><name>Zweiter</name><LineString><coordinates>7.1,50.2,300 7.2,50.3 x,1 7.3,50.4,1.5e3"
        "</coordinates></LineString></Placemark></Folder></kml>"));
    const auto pois = objectsOf<POI>();
    ASSERT_EQ(pois.size(), 1);
    const POI* p = pois[0];
    EXPECT_EQ(p->name(), QStringLiteral("Brücke → Straße 北"));
    // The signs draw Latin-1 text; the name keeps every character.
    EXPECT_EQ(p->text(0, nullptr), QStringLiteral("Brücke ? Straße ?"));
    EXPECT_DOUBLE_EQ(p->geoPosition().x, 7.5);
    EXPECT_DOUBLE_EQ(p->geoPosition().y, 50.25);
    EXPECT_TRUE(p->isHeightSet());
    EXPECT_DOUBLE_EQ(p->height(), 412.5);
    // The Z must be honoured. The fixture pins the zone to Berlin, which is two hours ahead of UTC
    // in May, so a reader taking 10:00 as local time would be off by two hours here.
    EXPECT_EQ(p->dateTime(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(p->drawType2D(), 1);
    EXPECT_EQ(p->drawType3D(), 1);

    const auto paths = objectsOf<Path>();
    ASSERT_EQ(paths.size(), 1);
    const Path* line = paths[0];
    EXPECT_EQ(line->pathDrawType(), Path::kLine);
    ASSERT_EQ(line->pointCount(), 3);  // the tuple "x,1" gives no point
    EXPECT_DOUBLE_EQ(line->point(0)->height(), 300.0);
    // A tuple with two numbers leaves the height unset and does not set it to 0.
    EXPECT_FALSE(line->point(1)->hasHeight());
    EXPECT_DOUBLE_EQ(line->point(2)->longitude(), 7.3);
    EXPECT_DOUBLE_EQ(line->point(2)->height(), 1500.0);
    // The time stamp belongs to the placemark read before this one and must not carry over to the
    // line.
    EXPECT_FALSE(line->point(0)->getDateTime().isValid());
}

TEST_F(KmlTest, ImportAddsObjectsInOneBatchAndSignalsOnce) {
    // Both spies exist before the import, so they see its signals from the start. The lines have 4
    // and 3 points; signalling per point would give 7 instead of 2.
    QSignalSpy lists(gom(), &GeoObjectManager::sigObjectListChanged);
    QSignalSpy points(gom(), &GeoObjectManager::sigPathPointChanged);
    ASSERT_TRUE(
        importText("<kml><Placemark><name>A</name><LineString><coordinates>7,50 7.1,50 7.2,50 7.3,50"
                   "</coordinates></LineString></Placemark><Placemark><name>B</name><LineString><coordinates>"
                   "8,50 8.1,50 8.2,50</coordinates></LineString></Placemark></kml>"));
    EXPECT_EQ(lists.count(), 1);
    EXPECT_EQ(points.count(), 2);  // once per line, not once per point
    EXPECT_EQ(gom()->count(), 2);
}

TEST_F(KmlTest, WrittenFileReadsBack) {
    makeWorkedSelection();
    const std::string kml = dir_.file("round.kml"), kmz = dir_.file("round.kmz");
    ASSERT_TRUE(ExportFacade::instance()->exportAll(2, q(kml)));
    // Both files are written before the loop, because its clear() takes away the selected objects
    // that the export needs.
    ASSERT_TRUE(ExportFacade::instance()->exportAll(9, q(kmz)));
    for (const std::string& file : {kml, kmz}) {
        SCOPED_TRACE(file);
        gom()->clear();
        ASSERT_TRUE(ImportFacade::instance()->import(10, q(file)));
        EXPECT_EQ(ImportFacade::instance()->lastError(), 0);
        const auto pois = objectsOf<POI>();
        const auto paths = objectsOf<Path>();
        ASSERT_EQ(pois.size(), 1);
        ASSERT_EQ(paths.size(), 1);  // the area is not read back
        EXPECT_EQ(pois[0]->name(), QStringLiteral("Gipfel"));
        EXPECT_DOUBLE_EQ(pois[0]->geoPosition().x, 7.5);
        EXPECT_DOUBLE_EQ(pois[0]->geoPosition().y, 50.25);
        EXPECT_EQ(paths[0]->name(), QStringLiteral("Runde"));
        ASSERT_EQ(paths[0]->pointCount(), 2);
        EXPECT_DOUBLE_EQ(paths[0]->point(0)->latitude(), 50.1);
        // Only the first point's height is compared. The second point had none and was written
        // with 0, so the file no longer tells "no height" from "height 0".
        EXPECT_DOUBLE_EQ(paths[0]->point(0)->height(), 412.5);
    }
}

TEST_F(KmlTest, ArchivesAreReadWhateverTheirEntriesAreCalled) {
    const std::string doc =
        "<kml><Placemark><name>Alt</name><Point><coordinates>7,50</coordinates></Point></Placemark></kml>";
    // The content of an entry decides, not its name: tour.txt is read as a document, and 4000
    // bytes of 0xff ahead of the real one do no harm. An entry that inflates to 80 MiB is passed
    // over as long as a usable document stands beside it. Two documents are both read, giving two
    // objects.
    struct Case {
        const char* what;
        std::vector<test::ZipItem> items;
        int objects;
    } cases[] = {
        {"full source path, picture first",
         {test::deflatedItem("C:/Bilder/a.jpg", std::string(4000, '\xff')),
          test::deflatedItem("C:/Touren/tour.kml", doc)},
         1},
        {"document not named .kml", {test::storedItem("tour.txt", doc)}, 1},
        {"bomb beside a document",
         {test::zeroBomb("bomb.kml", 80u << 20), test::deflatedItem("doc.kml", doc)},
         1},
        {"two documents", {test::deflatedItem("a.kml", doc), test::deflatedItem("b.kml", doc)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gom()->clear();
        const std::string file = dir_.file("in.kmz");
        test::writeFile(file, test::buildZip(c.items));
        int code = -1;
        EXPECT_TRUE(importFile(file, &code));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(gom()->count(), c.objects);
    }
}

TEST_F(KmlTest, HostileFilesFailWithTheirCodesAndAddNothing) {
    const std::string point =
        "<Placemark><name>P</name><Point><coordinates>7,50</coordinates></Point></Placemark>";
    // The point stands before the nesting, so the reader already has a usable object when it gives
    // up. That object must not reach the manager.
    std::string deep = "<kml>" + point;
    for (int i = 0; i < 20000; ++i) deep += "<Folder>";
    // Each level repeats the one before ten times: b is 10, c is 100 and d is 1000 times "lol", so
    // the name would have just 3000 characters. The import has to fail with 21 even at this small
    // size.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE kml [<!ENTITY a \"lol\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<kml><Placemark><name>&d;</name><Point><coordinates>7,50</coordinates></Point></Placemark></kml>";
    const std::string good = "<kml>" + point + "</kml>";
    // Five entries of 60 MiB each, a good document first: the total cap ends
    // the import and the document read before it is dropped too.
    std::vector<test::ZipItem> items{test::deflatedItem("a.kml", good)};
    const test::ZipItem bomb = test::zeroBomb("b.kml", 60u << 20);
    for (const char* name : {"b.kml", "c.kml", "d.kml", "e.kml", "f.kml"}) {
        // The packed entry is built once and copied; only the name differs between the five.
        items.push_back(bomb);
        items.back().name = name;
    }
    const std::string manyBombs = test::buildZip(items);
    struct Case {
        const char* what;
        std::string bytes;
        // Code 21 covers documents and archives that are broken, too large or without a document.
        // 23 is a readable document with another root element, and 11 an empty file. For
        // "truncated", the last 8 characters are "</kml>" and the "k>" before it, so the text
        // stops inside the closing tag of the placemark.
        int code;
    } cases[] = {
        {"20000 deep", deep, 21},
        {"billion laughs", laughs, 21},
        {"truncated", good.substr(0, good.size() - 8), 21},
        {"wrong root", "<gpx>" + point + "</gpx>", 23},
        {"empty", "", 11},
        {"zip bomb", test::buildZip({test::zeroBomb("doc.kml", 100u << 20)}), 21},
        {"climbing entry", test::buildZip({test::deflatedItem("../x", good)}), 21},
        {"bombs below the entry cap pass the total", manyBombs, 21},
        {"archive of pictures", test::buildZip({test::storedItem("a.jpg", "\xff\xd8\xff")}), 21},
    };
    // One spy spans all the failing imports, the oversized file included, and is read once near
    // the end: a refused file must not even announce a change. No clear() is needed between rows,
    // since each has to leave the manager empty.
    QSignalSpy lists(gom(), &GeoObjectManager::sigObjectListChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir_.file("hostile.kml");
        test::writeFile(file, c.bytes);
        int code = -1;
        EXPECT_FALSE(importFile(file, &code));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(gom()->count(), 0);
    }
    // A file beyond the cap (sparse: the cap is large) is refused unread.
    const std::string big = dir_.file("big.kml");
    test::writeFile(big, good);
    // Enlarges the good document to one byte more than the cap.
    ASSERT_TRUE(QFile::resize(q(big), KMLFormat::kMaxDocumentBytes + 1));
    int code = -1;
    EXPECT_FALSE(importFile(big, &code));
    EXPECT_EQ(code, 21);
    EXPECT_EQ(gom()->count(), 0);
    EXPECT_EQ(lists.count(), 0);
    // A file that cannot be opened gives 20, the same code as a save into a folder that does not
    // exist.
    EXPECT_FALSE(importFile(dir_.file("missing.kml"), &code));
    EXPECT_EQ(code, 20);
}

TEST_F(KmlTest, AnArchiveClaimingMoreThanTheCapIsRefusedBeforeInflating) {
    // Five entries of 60 MiB in some hundred kilobytes: together beyond the
    // cap, each below it.
    const std::string good =
        "<kml><Placemark><name>P</name><Point><coordinates>7,50</coordinates></Point></Placemark></kml>";
    std::vector<test::ZipItem> items{test::deflatedItem("a.kml", good)};
    const test::ZipItem bomb = test::zeroBomb("b.kml", 60u << 20);
    for (const char* name : {"b.kml", "c.kml", "d.kml", "e.kml", "f.kml"}) {
        items.push_back(bomb);
        items.back().name = name;
    }
    const std::string file = dir_.file("bombs.kmz");
    test::writeFile(file, test::buildZip(items));
    // The archive itself stays below 1 MiB, so its own size cannot account for the memory growth
    // checked below.
    ASSERT_LT(QFileInfo(q(file)).size(), 1 << 20);
    // Started after the archive is built and written, so that the allocations made for building it
    // do not count.
    test::AllocationWatch watch;
    int code = -1;
    EXPECT_FALSE(importFile(file, &code));
    EXPECT_EQ(code, 21);
    EXPECT_EQ(gom()->count(), 0);
    if (test::AllocationWatch::available()) {
        // 8 MiB is far less than one entry of 60 MiB, so inflating even a single one in memory
        // would break the check. Where the watch is not available, only the code and the empty
        // manager are tested.
        EXPECT_LT(watch.peakGrowth(), size_t(8) << 20);
    }
}

TEST_F(KmlTest, DemoGeneratorWritesTheTourAsKmzIntoTheImportBase) {
    QString error;
    const QString folder = q(dir_.path());
    ASSERT_TRUE(demo::writeGeoObjects(folder, demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeKmzTour(folder, demo::Options(), &error)) << error.toStdString();
    // Besides the generator's own promise, this makes sure that the objects counted below come
    // from the import.
    EXPECT_EQ(gom()->count(), 0) << "the generator leaves the object list empty";
    // The archive is looked up in the product's import base and not in the folder handed to the
    // generator. The two parts are joined without a separator, so one of them has to bring it.
    const QString file = Product::current()->getImportBase() + QLatin1String(demo::kKmzTour);
    ASSERT_TRUE(KMLFormat::isZipArchive(file));
    ASSERT_TRUE(importFile(file.toStdString()));
    const auto paths = objectsOf<Path>();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths[0]->name(), QStringLiteral("Rundtour Hochwald"));
    // The count and the names mirror the demo data and have to change with it. The list of points
    // is compared in the manager's order, so a different order in the tour fails as well.
    EXPECT_EQ(paths[0]->pointCount(), 36);
    QStringList names;
    for (POI* p : objectsOf<POI>()) names << p->name();
    EXPECT_EQ(names, QStringList({QStringLiteral("Aussicht Nordhang"), QStringLiteral("Hütte am Sattel")}));
}

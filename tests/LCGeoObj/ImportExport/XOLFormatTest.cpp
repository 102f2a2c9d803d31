// Swiss overlay files: every shape type, names, colours and remarks, the
// counts that make a shape yield nothing, and the refused files. Positions
// are checked against PROJ (EPSG:21781 -> EPSG:4326, cs2cs) within 2e-4
// degrees, the tolerance of the grid's datum shift.
#include "LCGeoObj/ImportExport/XOLFormat.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

#include <QDomDocument>
#include <QFileInfo>

#include <cmath>

namespace {

// Feeds XOLFormat small overlay documents built from strings and checks both the objects left in
// the object manager and the error code. The three reference points serve twice: pointXml writes
// their metres into the input, and expectAt compares the imported position with their degrees. The
// first test covers a whole document of shapes and then inspects single objects by list position.
// The others cover colour text, refused input and the refused export.
class XOLFormatTest : public iotest::FormatTest {};

// cs2cs -f %.7f EPSG:21781 EPSG:4326
struct Reference {
    double x, y, lat, lon;
};
const Reference kBern{600000, 200000, 46.9510828, 7.4386324};
const Reference kZurich{683000, 247000, 47.3686138, 8.5375049};
const Reference kSouth{650000, 150000, 46.4994481, 8.0899749};
constexpr double kTol = 2e-4;

// Prints whole metres only, so a reference with a fraction would be rounded in the input and no
// longer match its degrees.
QByteArray pointXml(const Reference& r) {
    return QStringLiteral("<point x=\"%1\" y=\"%2\"/>").arg(r.x, 0, 'f', 0).arg(r.y, 0, 'f', 0).toLatin1();
}

// P2D carries longitude in x and latitude in y, whereas x and y of a Reference are metres. The
// tolerance of 2e-4 degrees is about 22 m in latitude.
void expectAt(const P2D& p, const Reference& r, const char* what) {
    EXPECT_NEAR(p.x, r.lon, kTol) << what;
    EXPECT_NEAR(p.y, r.lat, kTol) << what;
}

TEST_F(XOLFormatTest, ReadsEveryShape) {
    // The order in which these fragments are joined matters: it decides the numbering of
    // waypoints, the line direction and which point a text keeps.
    const QByteArray b = pointXml(kBern), z = pointXml(kZurich), s = pointXml(kSouth);
    const QByteArray file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OVERLAYS><overlay><shapes>"
        "<shape type=\"waypoint\" icon=\"P\" comment=\"Parken\"><points>" +
        b + z + s +
        "</points></shape>"
        "<shape type=\"waypoint\"><points>" +
        b +
        "</points></shape>"
        "<shape type=\"polyline\" name=\"Weg\" lineColor=\"#00FF00\"><waypoints>"
        "<shape type=\"Waypoint\"><points>" +
        b +
        "</points></shape>"
        "<shape type=\"other\"><points>" +
        s +
        "</points></shape>"
        "<shape type=\"waypoint\"><points>" +
        z +
        "</points></shape></waypoints></shape>"
        "<shape type=\"polyline\"><points>" +
        b + z +
        "</points></shape>"
        "<shape type=\"Polygon\" linecolor=\"FF0000\"><points>" +
        b + z + s +
        "</points></shape>"
        "<shape type=\"text\" name=\"Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac\" lineColor=\"0000FF\" "
        "fillColor=\"#FFFF00\" "
        "transparentBG=\"1\"><points>" +
        s + b +
        "</points><text>Hallo</text></shape>"
        "<shape type=\"text\"><points>" +
        b +
        "</points><text></text></shape>"
        "<shape type=\"text\"><text>ohne Ort</text></shape>"
        "<shape type=\"rect\" name=\"R\"><points>" +
        b + z +
        "</points></shape>"
        "<shape type=\"rect\"><points>" +
        b + z + s +
        "</points></shape>"
        "<shape type=\"ellipse\"><points>" +
        b + z +
        "</points></shape>"
        "<shape type=\"ellipse\"><points>" +
        b +
        "</points></shape>"
        "<shape type=\"triangle\"><points>" +
        b + z + s +
        "</points></shape>"
        "<shape type=\"triangle\"><points>" +
        b + z + s + b +
        "</points></shape>"
        "<shape type=\"circle\"><points>" +
        b +
        "</points></shape>"
        "</shapes></overlay><overlay><shapes><shape type=\"polygon\" name=\"Zweite\"/></shapes></overlay>"
        "<ignored><shapes><shape type=\"polygon\"/></shapes></ignored></OVERLAYS>";
    XOLFormat xol;
    ASSERT_TRUE(xol.import(write("all.xol", file)));
    EXPECT_EQ(xol.errorCode, 0);
    // Twelve objects remain. The three-point waypoint gives P, P (1) and P (2). Weg has 2 points
    // because the nested "other" shape is skipped, and a polyline with bare points but no
    // waypoints element has 0. An empty text, a text without a point, a rect with 3 points, an
    // ellipse with 1, a triangle with 4 and the circle give nothing. The euro sign turns into a
    // question mark, while umlauts survive.
    const QStringList expected = {
        "P P | P", "P P (1) | P",  "P P (2) | P", "P Markierung | Markierung",
        "L Weg 2", "L Linie 0",    "L Flaeche 3", "P Grüße ? | Hallo",
        "L R 4",   "L Ellipse 20", "L Dreieck 3", "L Zweite 0",
    };
    EXPECT_EQ(iotest::describeObjects(), expected);
    const QList<LCGeoObject*> all = gom()->objects();
    // Must stop the test on a mismatch: the unchecked casts below pick objects by position, so a
    // shape added to the input shifts their indices.
    ASSERT_EQ(all.size(), expected.size());

    auto* waypoint = static_cast<POI*>(all[2]);
    expectAt(waypoint->geoPosition(), kSouth, "third waypoint");
    EXPECT_EQ(waypoint->remark(), QStringLiteral("Parken"));
    // The shape with an icon attribute reads back as draw type 1; the one without, checked next,
    // as 2.
    EXPECT_EQ(waypoint->drawType2D(), 1);
    EXPECT_EQ(waypoint->drawType3D(), 1);
    EXPECT_EQ(static_cast<POI*>(all[3])->drawType2D(), 2);
    EXPECT_EQ(static_cast<POI*>(all[3])->drawType3D(), 2);

    auto* way = static_cast<Path*>(all[4]);
    expectAt(way->point(0)->geoPosition(), kBern, "line start");
    expectAt(way->point(1)->geoPosition(), kZurich, "line end");
    const RGBAColor green = way->pathColor(1);
    EXPECT_TRUE(green.r == 0 && green.g == 1 && green.b == 0 && green.a == 1);
    EXPECT_EQ(way->pathDrawType(), Path::kLine);

    auto* polygon = static_cast<Path*>(all[6]);
    EXPECT_EQ(polygon->pathDrawType(), Path::kArea);
    const RGBAColor black = polygon->pathColor(0);  // "linecolor" is not "lineColor"
    EXPECT_TRUE(black.r == 0 && black.g == 0 && black.b == 0 && black.a == 1);

    auto* note = static_cast<POI*>(all[7]);
    EXPECT_EQ(note->drawType2D(), 3);
    EXPECT_EQ(note->drawType3D(), 2);
    expectAt(note->geoPosition(), kBern, "the last point of a text wins");
    // The input sets transparentBG to 1, which is expected to leave a faint background of 0.1
    // rather than none. The cast compares at single precision.
    EXPECT_FLOAT_EQ(float(note->backAlpha(0, nullptr)), 0.1f);
    // For a text, lineColor ends up as the text colour and fillColor as the frame colour.
    const RGBAColor blue = note->textColor(0, nullptr), yellow = note->frameColor(0, nullptr);
    EXPECT_TRUE(blue.r == 0 && blue.g == 0 && blue.b == 1);
    EXPECT_TRUE(yellow.r == 1 && yellow.g == 1 && yellow.b == 0);

    // The rectangle's corners combine longitude and latitude of the two points.
    auto* rect = static_cast<Path*>(all[8]);
    // Only corners 0 and 2 come from the file. Corner 1 takes Zurich's longitude and Bern's
    // latitude, corner 3 the reverse, so these are compared almost exactly instead of within kTol.
    const P2D p0 = rect->point(0)->geoPosition(), p2 = rect->point(2)->geoPosition();
    expectAt(p0, kBern, "corner 0");
    expectAt(p2, kZurich, "corner 2");
    EXPECT_DOUBLE_EQ(rect->point(1)->longitude(), p2.x);
    EXPECT_DOUBLE_EQ(rect->point(1)->latitude(), p0.y);
    EXPECT_DOUBLE_EQ(rect->point(3)->longitude(), p0.x);
    EXPECT_DOUBLE_EQ(rect->point(3)->latitude(), p2.y);

    // The ellipse: centre, half-axes and the first point at angle 0.
    auto* ellipse = static_cast<Path*>(all[9]);
    // The ellipse was given the same two points as the rectangle, so the rectangle's corners
    // supply its bounding box.
    const double cx = (p0.x + p2.x) / 2, cy = (p0.y + p2.y) / 2, a = (p2.x - p0.x) / 2,
                 bb = (p2.y - p0.y) / 2;
    EXPECT_NEAR(ellipse->point(0)->longitude(), cx + a, 1e-12);
    EXPECT_NEAR(ellipse->point(0)->latitude(), cy, 1e-12);
    // With 20 points a step is 18 degrees, so index 5 is at 90 and index 10 at 180. Near 90
    // degrees a small angle error moves the longitude in proportion but hardly touches the
    // latitude, hence the looser bound here.
    EXPECT_NEAR(ellipse->point(5)->longitude(), cx, 1e-6);  // a quarter turn
    EXPECT_NEAR(ellipse->point(5)->latitude(), cy + bb, 1e-12);
    EXPECT_NEAR(ellipse->point(10)->longitude(), cx - a, 1e-12);
    EXPECT_EQ(ellipse->pathDrawType(), Path::kArea);
}

TEST_F(XOLFormatTest, Colours) {
    // A leading # is optional. The three-digit form and the empty text give black, a pair that is
    // not hexadecimal counts as 0 without spoiling the others, and digits after the sixth do not
    // change red, green or blue.
    const struct {
        const char* text;
        float r, g, b;
    } rows[] = {
        {"#FF8000", 1.0f, 128 / 255.0f, 0.0f},
        {"FF8000", 1.0f, 128 / 255.0f, 0.0f},
        {"#F80", 0, 0, 0},
        {"", 0, 0, 0},
        {"zz00ff", 0.0f, 0.0f, 1.0f},
        {"#0a0B0cFF", 10 / 255.0f, 11 / 255.0f, 12 / 255.0f},
    };
    for (const auto& row : rows) {
        const RGBAColor c = XOLFormat::parseColour(QString::fromLatin1(row.text));
        EXPECT_FLOAT_EQ(c.r, row.r) << row.text;
        EXPECT_FLOAT_EQ(c.g, row.g) << row.text;
        EXPECT_FLOAT_EQ(c.b, row.b) << row.text;
        EXPECT_EQ(c.a, 1.0f) << row.text;
    }
}

TEST_F(XOLFormatTest, RefusedFilesAndNoWriter) {
    // Each row gives a label, the file content, the expected error code and the expected object
    // description. The last row shows that a root without content is a success, and that the
    // root's name may be in mixed case.
    std::vector<iotest::ReaderCase> cases = {
        {"not well-formed", "<overlays><overlay>", 21, ""},
        {"other root", "<overlay><shapes><shape type=\"polygon\"/></shapes></overlay>", 21, ""},
        {"entity declarations", "<!DOCTYPE overlays [<!ENTITY a \"aaaa\">]><overlays>&a;</overlays>", 21, ""},
        {"empty overlays", "<Overlays/>", 0, ""},
    };
    runReaderCases(
        cases, [] { return std::make_unique<XOLFormat>(); }, "case.xol",
        [] { return iotest::describeObjects().join(u'/'); }, 1);
    XOLFormat missing;
    EXPECT_FALSE(missing.import(path("missing.xol")));
    EXPECT_EQ(missing.errorCode, 20);
    // The text has 23 bytes against a cap of 10. Its root is valid, so the size alone causes the
    // refusal, which shares code 21 with malformed content.
    XOLFormat capped;
    capped.setMaxBytes(10);
    EXPECT_FALSE(capped.import(write("big.xol", "<overlays>  </overlays>")));
    EXPECT_EQ(capped.errorCode, 21);

    // A selected line is present, so the export is not refused merely for lack of something to
    // write.
    geotest::makeLine(2);
    gom()->setAllSelected(true);
    XOLFormat writer;
    EXPECT_FALSE(writer.exportAll(path("out.xol")));
    EXPECT_EQ(writer.errorCode, 11);
    EXPECT_FALSE(QFileInfo::exists(path("out.xol")));
}

}  // namespace

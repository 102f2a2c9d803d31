// Coordinate lists: the separator choice, comments, LUREF values and the
// export of one or several lines. The LUREF and Gauss-Krueger values come
// from PROJ (cct) with the datum shifts of the coordinate tests' pipelines.
#include <QFileInfo>

#include "LCGeoObj/ImportExport/ASCIIFormat.h"
#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

using geotest::makeLine;
using iotest::FormatTest;

class ASCIIFormatTest : public FormatTest {};

// "lat/lon ..." of the manager's lines, rounded to 1e-9 degrees.
QString linePositions() {
    QStringList lines;
    for (LCGeoObject* o : GeoObjectManager::instance()->objects()) {
        const Path* line = dynamic_cast<Path*>(o);
        // Objects that are not lines are passed over. A line without points still gives "L0 " with
        // its blank, so an empty line differs from no line at all, which gives an empty string.
        if (!line) continue;
        QStringList points;
        for (int i = 0; i < line->pointCount(); ++i)
            points << QStringLiteral("%1/%2")
                          .arg(line->point(i)->latitude(), 0, 'g', 10)
                          .arg(line->point(i)->longitude(), 0, 'g', 10);
        lines << QStringLiteral("L%1 ").arg(line->pointCount()) + points.join(u' ');
    }
    return lines.join(QStringLiteral(" | "));
}

TEST_F(ASCIIFormatTest, ReaderCases) {
    // The short-line case shows that "1,2" is skipped although it holds two numbers, while
    // "0,11.5" is long enough to be read. One bad row refuses the whole file: in the zero case the
    // good first row leaves no line behind. With decimal commas, "48,1;11,5" cut at the semicolon
    // leaves "48,1", which is no number with a decimal point.
    const std::vector<iotest::ReaderCase> cases = {
        {"comma", "48.1,11.5\r\n", 0, "L1 48.1/11.5"},
        {"semicolon, blank after it", "48.1; 11.5\n47.25;12\n", 0, "L2 48.1/11.5 47.25/12"},
        {"blank", "48.1 11.5\n", 0, "L1 48.1/11.5"},
        {"tab", "48.1\t11.5\n", 0, "L1 48.1/11.5"},
        {"colon", "48.1:11.5\n", 0, "L1 48.1/11.5"},
        {"slash", "48.1/11.5\n", 0, "L1 48.1/11.5"},
        {"backslash", "48.1\\11.5\n", 0, "L1 48.1/11.5"},
        {"vertical bar", "48.1|11.5\n", 0, "L1 48.1/11.5"},
        {"third value cut at the separator", "48.1,11.5,520\n", 0, "L1 48.1/11.5"},
        {"comments and short lines", "# lat,lon\n  ; Kommentar\n\t* x\n1,2\nab\n48.1,11.5\n", 0,
         "L1 48.1/11.5"},
        {"a zero fails every separator", "48.1,11.5\n0,11.5\n", 24, ""},
        {"German decimal commas fit no separator", "48,1;11,5\n", 24, ""},
        {"a data line led by its separator", "48.1,11.5\n,48.1,11.5\n", 24, ""},
        {"empty file: a line without points", "", 0, "L0 "},
        {"only comments", "# nothing\n", 0, "L0 "},
    };
    runReaderCases(
        cases, [] { return std::make_unique<ASCIIFormat>(); }, "route.txt", linePositions, 0);
}

TEST_F(ASCIIFormatTest, FirstValuesFrom360OnAreLurefEastings) {
    // The LUREF row is easting then northing, unlike the latitude-first geographic rows. The
    // northing 80000.25 less the 0.14 m offset is the 80000.11 given to PROJ.
    ASCIIFormat format;
    ASSERT_TRUE(format.import(write("lu.txt", "75000.5;80000.25\n")));
    auto* line = dynamic_cast<Path*>(gom()->object(0));
    ASSERT_TRUE(line);
    ASSERT_EQ(line->pointCount(), 1);
    // PROJ: LUREF 75000.5 / 80000.11 (our northings lie 0.14 m higher).
    EXPECT_NEAR(line->point(0)->longitude(), 6.098886574, 1e-7);
    // 1e-7 degrees of latitude is about 1 cm on the ground.
    EXPECT_NEAR(line->point(0)->latitude(), 49.654565141, 1e-7);
    EXPECT_EQ(line->selectedPoint(), 0);
}

TEST_F(ASCIIFormatTest, SuffixIsCheckedWithoutCase) {
    const QByteArray text = "48.1,11.5\n";
    // Two formats are used so that the error code checked below can only come from the refused
    // file. Both files hold the same text, so the suffix alone decides.
    ASCIIFormat upper, other;
    EXPECT_TRUE(upper.import(write("Data.TXT", text)));
    EXPECT_FALSE(other.import(write("data.csv", text)));
    EXPECT_EQ(other.errorCode, 23);
    EXPECT_EQ(objectCount(), 1);
}

TEST_F(ASCIIFormatTest, ExportWritesGeographicOrLurefByFacadeNumber) {
    Path* line = makeLine(0);
    PathPoint p;
    // setGeoPosition takes the longitude first, while the exported row starts with the latitude.
    p.setGeoPosition(11.5, 48.1);
    line->addPoint(p);
    // The same point object is changed and added again. The first exported row keeps 48.1 and
    // 11.5, so the line must hold its own copy.
    p.setGeoPosition(6.1, 49.6);
    line->addPoint(p);
    line->setSelected(true);
    ExportFacade* facade = ExportFacade::instance();
    ASSERT_TRUE(facade->exportAll(4, path("geo.txt")));
    EXPECT_EQ(test::readFile(dir_.file("geo.txt")), "48.10000000,11.50000000\r\n49.60000000,6.10000000\r\n");
    ASSERT_TRUE(facade->exportAll(5, path("lu.txt")));
    const QStringList rows =
        QString::fromStdString(test::readFile(dir_.file("lu.txt"))).split(QStringLiteral("\r\n"));
    // Both rows end with a line break, so the split yields a third, empty part.
    ASSERT_EQ(rows.size(), 3);
    const QStringList second = rows[1].split(u',');
    ASSERT_EQ(second.size(), 2);
    // PROJ: 75075.4725 / 73931.1578, plus our 0.14 m.
    EXPECT_NEAR(second[0].toDouble(), 75075.4725, 0.002);
    EXPECT_NEAR(second[1].toDouble(), 73931.2978, 0.002);
    EXPECT_EQ(second[0].section(u'.', 1).size(), 8);
}

TEST_F(ASCIIFormatTest, SeveralSelectedObjectsGoToNumberedFiles) {
    Path* first = makeLine(2);
    auto* poi = new POI(1, 1);
    gom()->addObject(poi);
    Path* last = makeLine(3);
    // The casts give the braced list one common type; without them its type could not be deduced
    // from Path and POI pointers.
    for (LCGeoObject* o :
         {static_cast<LCGeoObject*>(first), static_cast<LCGeoObject*>(poi), static_cast<LCGeoObject*>(last)})
        o->setSelected(true);
    ASCIIFormat format;
    ASSERT_TRUE(format.exportAll(path("route.txt")));
    EXPECT_EQ(format.errorCode, 0);
    // The number is the object's place in the selection, not a count of files written: the point
    // takes number 1 without getting a file, so the second line becomes number 2.
    EXPECT_TRUE(QFileInfo::exists(path("route_0.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("route_1.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("route_2.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("route.txt")));
    EXPECT_EQ(QString::fromStdString(test::readFile(dir_.file("route_2.txt"))).count(QStringLiteral("\r\n")),
              3);
}

TEST_F(ASCIIFormatTest, ExportErrors) {
    // One format serves the whole test, so each code checked is either set by the call just before
    // it or left over from an earlier one.
    ASCIIFormat format;
    EXPECT_FALSE(format.exportAll(path("none.txt")));
    EXPECT_EQ(format.errorCode, 10);

    auto* poi = new POI(1, 1);
    gom()->addObject(poi);
    poi->setSelected(true);
    EXPECT_FALSE(format.exportAll(path("point.txt")));
    EXPECT_EQ(format.errorCode, 11) << "a selection without a line is no success";
    EXPECT_FALSE(QFileInfo::exists(path("point.txt")));

    // The point from above is still selected, so this selection holds a point and a line. This
    // time there is something to write, and the missing folder gives 24 instead of 11.
    makeLine(2)->setSelected(true);
    EXPECT_FALSE(format.exportAll(path("missing/folder.txt")));
    EXPECT_EQ(format.errorCode, 24);
    EXPECT_FALSE(format.exportObject(gom()->object(1), path("object.txt")));
    EXPECT_EQ(format.errorCode, 24) << "exportObject is not the format's: the code stays";
}

}  // namespace

// Line files: zones, linked text points, the header and count checks and
// the selected point. Gauss-Krueger values come from PROJ (cct) with the
// DHDN shift of the coordinate tests' pipeline.
#include <QFileInfo>

#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/PTHFormat.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

using geotest::makeLine;
using iotest::FormatTest;

// Writes and reads line files and compares both directions with known zone coordinates, rows and
// error codes. The helpers fill the object manager, a test exports to a temporary path, clears the
// manager and imports the same file, so lines and linked points are rebuilt from the file alone.
// The format object keeps its result in errorCode, which the next call overwrites, so each check
// directly follows its call. Handwritten files start from the shared header constant, because the
// reader compares that line exactly.
class PTHFormatTest : public FormatTest {
protected:
    // Positions are given as longitude first, then latitude. The empty line comes from makeLine,
    // which also registers it with the object manager, so a test has to clear the manager before
    // it counts imported objects.
    Path* lineAt(std::initializer_list<std::pair<double, double>> lonLat) {
        Path* line = makeLine(0);
        for (const auto& [lon, lat] : lonLat) {
            PathPoint p;
            p.setGeoPosition(lon, lat);
            line->addPoint(p);
        }
        return line;
    }
    // The point is handed to the object manager, so that a link id set on a path point refers to
    // an object found there. The manager disposes of it in clear(); the returned pointer must not
    // be used afterwards.
    POI* textPoint(const QString& text) {
        auto* poi = new POI(1, 1);
        poi->setText(2, text);
        gom()->addObject(poi);
        return poi;
    }
};

// Ends with its line feed, so cases append the Pathsize line directly. The CR LF case cuts this
// last character off to put its own line end in place.
const QByteArray kHead = "# Path2D file format V1.0 - Lumicarta\n";

TEST_F(PTHFormatTest, PointsAreWrittenInTheirNearestZone) {
    Path* line = lineAt({{10.2, 50.0}, {11.6, 50.0}, {-3.5, 50.0}});
    line->setSelectedPoint(1, true);
    PTHFormat format;
    ASSERT_TRUE(format.exportObject(line, path("zones.pth")));
    const QStringList rows = QString::fromStdString(test::readFile(dir_.file("zones.pth"))).split(u'\n');
    // Three header rows and three points: a line feed after the last point would make a seventh,
    // empty row.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], QStringLiteral("# Path2D file format V1.0 - Lumicarta"));
    EXPECT_EQ(rows[1], QStringLiteral("Pathsize: 3"));
    EXPECT_EQ(rows[2], QStringLiteral("selectedPoint: 1"));
    // PROJ: zone 3 (9 degrees), zone 4 (12), zone 119 (357 = -3 degrees).
    const double expected[3][2] = {
        {3586107.9523, 5541097.5766}, {4471427.0930, 5540481.2507}, {119464102.3552, 5540521.0945}};
    for (int i = 0; i < 3; ++i) {
        const QStringList cells = rows[3 + i].split(QStringLiteral(" \t "));
        ASSERT_EQ(cells.size(), 2) << rows[3 + i].toStdString();
        // Two decimals round by up to 0.005; the remaining 0.001 covers the difference between the
        // two projections.
        EXPECT_NEAR(cells[0].toDouble(), expected[i][0], 0.006) << i;
        EXPECT_NEAR(cells[1].toDouble(), expected[i][1], 0.006) << i;
        EXPECT_EQ(cells[1].section(u'.', 1).size(), 2);
    }

    gom()->clear();
    ASSERT_TRUE(format.import(path("zones.pth")));
    auto* back = dynamic_cast<Path*>(gom()->object(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), QStringLiteral("zones"));
    ASSERT_EQ(back->pointCount(), 3);
    const double lons[3] = {10.2, 11.6, -3.5};
    for (int i = 0; i < 3; ++i) {
        // The tolerance is about 2 cm on the ground, enough for coordinates rounded to
        // centimetres. Zone 119 has to come back as -3.5, not as 356.5.
        EXPECT_NEAR(back->point(i)->longitude(), lons[i], 2e-7) << i;
        EXPECT_NEAR(back->point(i)->latitude(), 50.0, 2e-7) << i;
    }
    EXPECT_EQ(back->selectedPoint(), 1);
}

TEST_F(PTHFormatTest, LinkedTextsOfTwoCharactersOrMoreAreWritten) {
    Path* line = lineAt({{9.1, 50.0}, {9.2, 50.0}, {9.3, 50.0}});
    line->point(0)->setLinkId(textPoint(QStringLiteral("A"))->id());
    line->point(1)->setLinkId(textPoint(QStringLiteral("Ab"))->id());
    line->point(2)->setLinkId(textPoint(QStringLiteral("Grüße\r\nzwei"))->id());
    PTHFormat format;
    ASSERT_TRUE(format.exportObject(line, path("texts.pth")));
    // Split as bytes, not as a QString, because the texts are stored in Latin-1 and would not
    // survive decoding as UTF-8.
    const QList<QByteArray> rows =
        QByteArray::fromStdString(test::readFile(dir_.file("texts.pth"))).split('\n');
    ASSERT_EQ(rows.size(), 6) << "a line break in a text stays inside its point line";
    EXPECT_FALSE(rows[3].contains('\t' + QByteArray("A")));
    EXPECT_TRUE(rows[4].endsWith("\tAb"));
    // CR and LF each become one blank, hence two blanks before "zwei". The literal is split after
    // \xdf because the following "e" is a hex digit and would be taken into the escape.
    EXPECT_TRUE(
        rows[5].endsWith("\tGr\xfc\xdf"
                         "e  zwei"))
        << rows[5].toStdString();

    gom()->clear();
    ASSERT_TRUE(format.import(path("texts.pth")));
    // Text points are added before the line that links to them, so the line is object 2. The
    // second point gets a counter because the default name is in use by then.
    EXPECT_EQ(iotest::describeObjects(),
              QStringList({"P Pfadpunkt | Ab", "P Pfadpunkt (1) | Grüße  zwei", "L texts 3"}));
    auto* back = dynamic_cast<Path*>(gom()->object(2));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->point(0)->hasLinkId());
    auto* ab = dynamic_cast<POI*>(gom()->object(0));
    EXPECT_EQ(back->point(1)->linkId(), ab->id());
    // The link is kept on both sides: the path point holds the id of the text point, and the text
    // point lists the path.
    EXPECT_EQ(ab->linkedPaths().count(back->id()), 1u);
    EXPECT_EQ(ab->drawType2D(), 1);
    EXPECT_EQ(ab->drawType3D(), 1);
    EXPECT_NEAR(ab->geoPosition().x, 9.2, 2e-7);
}

TEST_F(PTHFormatTest, ReaderCases) {
    const QByteArray one = "3500000.00 \t 5540000.00";
    // Each case gives the file content, the expected error code and the expected objects. In the
    // case with too high a count, valid point lines come before the mismatch, and still no object
    // is expected.
    const std::vector<iotest::ReaderCase> cases = {
        {"written layout", kHead + "Pathsize: 1\nselectedPoint: 0\n" + one, 0, "L track 1"},
        {"single blank and CR LF",
         kHead.left(kHead.size() - 1) + "\r\nPathsize: 2\nselectedPoint: -1\n"
                                        "3500000 5540000\n3500100.5 5540000\n\n",
         0, "L track 2"},
        {"third field: a text point", kHead + "Pathsize: 1\nselectedPoint: 0\n" + one + "\tH\xfctte", 0,
         "P Pfadpunkt | Hütte\nL track 1"},
        {"count higher than the point lines", kHead + "Pathsize: 3\nselectedPoint: 0\n" + one + "\tA\n" + one,
         24, ""},
        {"count lower than the point lines", kHead + "Pathsize: 0\nselectedPoint: 0\n" + one, 24, ""},
        {"header with a trailing blank",
         "# Path2D file format V1.0 - Lumicarta \nPathsize: 1\nselectedPoint: 0\n" + one, 24, ""},
        {"no Pathsize line", kHead + "Size: 1\nselectedPoint: 0\n" + one, 24, ""},
        {"no selectedPoint line", kHead + "Pathsize: 1\n" + one, 24, ""},
        {"a point line without separator", kHead + "Pathsize: 1\nselectedPoint: 0\n3500000.00", 24, ""},
        {"empty file", "", 24, ""},
    };
    // The objects are named after this file, which is why the expected lines read "track".
    runReaderCases(
        cases, [] { return std::make_unique<PTHFormat>(); }, "track.pth",
        [] { return iotest::describeObjects().join(u'\n'); }, 1);
}

TEST_F(PTHFormatTest, SelectedPointOnlyWithinTheLine) {
    // Two points allow the indexes 0 and 1. Other values do not fail the import; the line just
    // ends up without a selected point, which is -1.
    for (const auto& [selected, expected] : {std::pair{"1", 1}, std::pair{"2", -1}, std::pair{"-7", -1}}) {
        gom()->clear();
        PTHFormat format;
        ASSERT_TRUE(format.import(write("s.pth", kHead + "Pathsize: 2\nselectedPoint: " + selected +
                                                     "\n3500000 5540000\n3500100 5540000")));
        EXPECT_EQ(dynamic_cast<Path*>(gom()->object(0))->selectedPoint(), expected) << selected;
    }
}

TEST_F(PTHFormatTest, TheNameOfAnExistingTextPointIsNotTaken) {
    textPoint(QStringLiteral("x"))->setName(QStringLiteral("Pfadpunkt"));
    PTHFormat format;
    ASSERT_TRUE(
        format.import(write("n.pth", kHead + "Pathsize: 1\nselectedPoint: 0\n3500000 \t 5540000\tHof")));
    EXPECT_EQ(iotest::describeObjects(), QStringList({"P Pfadpunkt | x", "P Pfadpunkt (1) | Hof", "L n 1"}));
}

TEST_F(PTHFormatTest, ExportCodes) {
    PTHFormat format;
    // Code 10 stands for an export with nothing selected, code 11 for a selection without a line.
    // exportObject treats a text point differently: it succeeds and writes no file.
    EXPECT_FALSE(format.exportAll(path("none.pth")));
    EXPECT_EQ(format.errorCode, 10);
    POI* poi = textPoint(QStringLiteral("x"));
    poi->setSelected(true);
    EXPECT_FALSE(format.exportAll(path("point.pth")));
    EXPECT_EQ(format.errorCode, 11);
    EXPECT_TRUE(format.exportObject(poi, path("object.pth")));
    EXPECT_EQ(format.errorCode, 0);
    EXPECT_FALSE(QFileInfo::exists(path("object.pth")));

    Path* a = makeLine(2);
    Path* b = makeLine(2);
    a->setSelected(true);
    b->setSelected(true);
    ExportFacade* facade = ExportFacade::instance();
    // Two selected lines do not fit in one file, so the name gets a counter before its suffix. The
    // text point is still selected and is passed over.
    ASSERT_TRUE(facade->exportAll(3, path("tour.pth")));
    for (const char* name : {"tour_1.pth", "tour_2.pth"}) EXPECT_TRUE(QFileInfo::exists(path(name))) << name;
    EXPECT_FALSE(facade->exportObject(3, path("no/folder.pth"), a));
    EXPECT_EQ(facade->lastError(), 24);
    ASSERT_TRUE(ImportFacade::instance()->import(3, path("tour_2.pth")));
    // The text point, the two lines and the line just imported.
    EXPECT_EQ(objectCount(), 4);
}

}  // namespace

// The facades: numbers outside the tables, rows that share a class, the
// object export and the last error.
#include <QFileInfo>

#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

class FormatFacadesTest : public iotest::FormatTest {};

TEST_F(FormatFacadesTest, NumbersOutsideTheTableKeepTheLastError) {
    ImportFacade* in = ImportFacade::instance();
    const QString kml = write("wrong.gpx", "<kml/>");
    EXPECT_FALSE(in->import(0, kml));
    EXPECT_EQ(in->lastError(), 23);
    const QString good = write("good.gpx", "<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>");
    // Outside the table, and the numbers of formats not built here.
    for (int number : {13, -1}) {
        EXPECT_FALSE(in->import(number, good)) << number;
        EXPECT_EQ(in->lastError(), 23) << number;
    }
    EXPECT_EQ(gom()->count(), 0);
    EXPECT_TRUE(in->import(0, good));
    EXPECT_EQ(in->lastError(), 0);
    EXPECT_EQ(gom()->count(), 1);
}

TEST_F(FormatFacadesTest, RowsSharingAClassBehaveAlike) {
    const QString file = write("a.kml", "<kml/>");
    ImportFacade* in = ImportFacade::instance();
    const bool a = in->import(2, file);
    const int codeA = in->lastError();
    const int countA = gom()->count();
    gom()->clear();
    EXPECT_EQ(in->import(10, file), a);
    EXPECT_EQ(in->lastError(), codeA);
    EXPECT_EQ(gom()->count(), countA);

    geotest::makeLine(2);
    gom()->setAllSelected(true);
    ExportFacade* out = ExportFacade::instance();
    const bool b = out->exportAll(2, path("x2.kml"));
    const int codeB = out->lastError();
    EXPECT_EQ(out->exportAll(9, path("x9.kml")), b);
    EXPECT_EQ(out->lastError(), codeB);
    EXPECT_EQ(QFileInfo::exists(path("x2.kml")), QFileInfo::exists(path("x9.kml")));
}

TEST_F(FormatFacadesTest, ObjectExport) {
    Path* line = geotest::makeLine(2);
    ExportFacade* out = ExportFacade::instance();
    // GPX writes the one object.
    ASSERT_TRUE(out->exportObject(0, path("one.gpx"), line));
    EXPECT_EQ(out->lastError(), 0);
    EXPECT_TRUE(QFileInfo::exists(path("one.gpx")));
    // A format without an object export: false, code 0, no file.
    EXPECT_FALSE(out->exportObject(7, path("one.crs"), line));
    EXPECT_EQ(out->lastError(), 0);
    EXPECT_FALSE(QFileInfo::exists(path("one.crs")));
    // Number 10 only through exportAll: no format is made, the last error stays.
    EXPECT_FALSE(out->exportObject(0, path("x.gpx"), nullptr));
    EXPECT_EQ(out->lastError(), 10);
    EXPECT_FALSE(out->exportObject(10, path("one.tcx"), line));
    EXPECT_EQ(out->lastError(), 10);
    EXPECT_FALSE(QFileInfo::exists(path("one.tcx")));
    gom()->setAllSelected(true);
    EXPECT_TRUE(out->exportAll(10, path("all.tcx")));
    EXPECT_TRUE(QFileInfo::exists(path("all.tcx")));
    EXPECT_FALSE(out->exportAll(11, path("x.tcx")));
    EXPECT_FALSE(out->exportAll(-1, path("x.tcx")));
}

}  // namespace

namespace {

class OverlayFacadeRowsTest : public iotest::FormatTest {};

TEST_F(OverlayFacadeRowsTest, OverlayAndLogRows) {
    ImportFacade* in = ImportFacade::instance();
    EXPECT_TRUE(in->import(1, write("a.ovl", "Typ=5\r\nXKoord=7\r\nYKoord=47\r\n")));
    EXPECT_TRUE(in->import(6, write("a.xol", "<overlays/>")));
    EXPECT_EQ(gom()->count(), 1);
    EXPECT_FALSE(in->import(12, path("missing.log")));
    EXPECT_EQ(in->lastError(), 20);

    gom()->setAllSelected(true);
    ExportFacade* out = ExportFacade::instance();
    EXPECT_TRUE(out->exportAll(1, path("b.ovl")));
    EXPECT_EQ(out->lastError(), 0);
    // No XOL writer: refused, no file.
    EXPECT_FALSE(out->exportAll(6, path("b.xol")));
    EXPECT_EQ(out->lastError(), 11);
    EXPECT_FALSE(QFileInfo::exists(path("b.xol")));
    // OVL has no object export: false, code 0, no file.
    EXPECT_FALSE(out->exportObject(1, path("c.ovl"), gom()->objects().first()));
    EXPECT_EQ(out->lastError(), 0);
    EXPECT_FALSE(QFileInfo::exists(path("c.ovl")));
}

}  // namespace

// The demo generator's exchange files read back with the formats' readers.
#include <QDir>

#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ImportExport/GPXFormat.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"
#include "tools/demodata/DemoData.h"

namespace {

// Lets the demo generator write its files into the test folder, then imports the GPX, TCX and CRS
// files and checks that the tour arrives alike from all three. The GPX import comes first because
// its point count is the yardstick for the other two.
class DemoImportFilesTest : public iotest::FormatTest {};

TEST_F(DemoImportFilesTest, TheTourComesBackFromEveryFile) {
    const QString folder = QString::fromStdString(dir_.path());
    QString error;
    ASSERT_TRUE(demo::writeGeoObjects(folder, demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeImportFiles(folder, demo::Options(), &error)) << error.toStdString();
    EXPECT_EQ(gom()->count(), 0);
    const QDir base(demo::importBaseFolder(folder));
    EXPECT_TRUE(QFileInfo(base.filePath("Demo Hochwald/Aussicht Nordhang.png")).isFile());

    GPXFormat gpx;
    ASSERT_TRUE(gpx.import(base.filePath("Demo Hochwald.gpx")));
    QStringList names;
    for (LCGeoObject* o : gom()->objects()) names << o->name();
    EXPECT_EQ(names, QStringList({"Aussicht Nordhang", "Hütte am Sattel", "Rundtour Hochwald"}));
    // Index 2 holds because the import lists the two waypoints before the tour.
    auto* tour = dynamic_cast<Path*>(gom()->object(2));
    ASSERT_TRUE(tour);
    const int points = tour->pointCount();
    EXPECT_GT(points, 20);
    EXPECT_TRUE(tour->allPointsHavePulse());
    EXPECT_EQ(dynamic_cast<POI*>(gom()->object(0))->drawType2D(), 0) << "the view point keeps its picture";

    // Import numbers: 11 TCX, 9 CRS.
    for (const auto& [file, number] :
         {std::pair{"Demo Hochwald.tcx", 11}, std::pair{"Demo Hochwald.crs", 9}}) {
        // Without the clear, object 0 would still be one from the previous import.
        gom()->clear();
        ASSERT_TRUE(ImportFacade::instance()->import(number, base.filePath(file))) << file;
        auto* line = dynamic_cast<Path*>(gom()->object(0));
        ASSERT_TRUE(line) << file;
        // CRS gives the name back cut to its first 15 characters: 8 for Rundtour, the blank, and 6
        // of Hochwald.
        EXPECT_EQ(line->name(), QString(file).endsWith("crs") ? QStringLiteral("Rundtour Hochwa")
                                                              : QStringLiteral("Rundtour Hochwald"));
        EXPECT_EQ(line->pointCount(), points) << file;
    }
}

}  // namespace

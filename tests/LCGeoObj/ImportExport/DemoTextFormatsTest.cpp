// The demo generator's line file and coordinate list read back as the demo
// tour, within the precision of each format.
#include <QDir>

#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/ProjectManager.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"
#include "tools/demodata/DemoData.h"

namespace {

// Takes the tour's positions from the demo project as reference, then imports the line file and
// the coordinate list and compares them in degrees. Each import has to give the same number of
// points in the same order, since points are matched by index.
class DemoTextFormatsTest : public iotest::FormatTest {};

TEST_F(DemoTextFormatsTest, TheTourComesBackFromTheLineFileAndTheList) {
    const QString folder = QString::fromStdString(dir_.path());
    QString error;
    ASSERT_TRUE(demo::writeGeoObjects(folder, demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeTextFormatFiles(folder, demo::Options(), &error)) << error.toStdString();
    EXPECT_EQ(gom()->count(), 0);

    ASSERT_TRUE(
        ProjectManager::instance()->readProject(folder + QStringLiteral("/") + demo::kDemoProject, false));
    const auto* tour = dynamic_cast<Path*>(gom()->findObjectByName(QStringLiteral("Rundtour Hochwald")));
    ASSERT_TRUE(tour);
    QList<P2D> expected;
    // Positions are copied out because the manager is emptied before the imports; tour is not used
    // after that.
    for (int i = 0; i < tour->pointCount(); ++i) expected << tour->point(i)->geoPosition();
    ASSERT_GT(expected.size(), 20);
    gom()->clear();

    const QDir base(demo::importBaseFolder(folder));
    // 2-decimal Gauss-Krueger metres through the datum shift; 8 decimals of
    // degrees.
    for (const auto& [suffix, number, tolerance] :
         {std::tuple{".pth", 3, 3e-7}, std::tuple{".txt", 5, 6e-9}}) {
        gom()->clear();
        const QString file = base.filePath(QString::fromLatin1(demo::kTextTour) + QLatin1String(suffix));
        ASSERT_TRUE(ImportFacade::instance()->import(number, file)) << suffix;
        Path* line = nullptr;
        for (LCGeoObject* o : gom()->objects())
            if (auto* p = dynamic_cast<Path*>(o)) line = p;
        ASSERT_TRUE(line) << suffix;
        ASSERT_EQ(line->pointCount(), expected.size()) << suffix;
        for (int i = 0; i < line->pointCount(); ++i) {
            // Rounding to 8 decimals shifts a value by up to 5e-9, so 6e-9 leaves the list little
            // room. For the line file, 3e-7 degrees of latitude is about 3 cm.
            EXPECT_NEAR(line->point(i)->longitude(), expected[i].x, tolerance) << suffix << " " << i;
            EXPECT_NEAR(line->point(i)->latitude(), expected[i].y, tolerance) << suffix << " " << i;
        }
    }
    // Checked after the loop, so it sees the objects of the .txt import.
    EXPECT_EQ(dynamic_cast<Path*>(gom()->object(gom()->count() - 1))->name(), QStringLiteral("Linie"));
}

}  // namespace

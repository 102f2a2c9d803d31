// The demo generator's overlay and NMEA recording of the demo tour read back
// with the readers: the tour's points within each format's precision.
#include <QDir>

#include <cmath>

#include "GPSModels/GpsFormatHooksInstall.h"
#include "LCGeoObj/ImportExport/LOGFormat.h"
#include "LCGeoObj/ImportExport/OVLFormat.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"
#include "tools/demodata/DemoData.h"

namespace {

class DemoOverlayFormatsTest : public iotest::FormatTest {};

// The project file supplies the reference: the tour is read from it once, and each exported format
// is then imported into an emptied object manager and compared with it point by point.
TEST_F(DemoOverlayFormatsTest, TheTourComesBack) {
    installGpsFormatHooks();
    const QString folder = QString::fromStdString(dir_.path());
    QString error;
    ASSERT_TRUE(demo::writeGeoObjects(folder, demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeOverlayFormats(folder, demo::Options(), &error)) << error.toStdString();
    // The writers must leave no objects behind, or the lookup by name and the counts of 1 below
    // would not speak for the files alone.
    EXPECT_EQ(gom()->count(), 0);

    ASSERT_TRUE(
        ProjectManager::instance()->readProject(folder + u'/' + QLatin1String(demo::kDemoProject), false));
    auto* original = dynamic_cast<Path*>(gom()->findObjectByName(QStringLiteral("Rundtour Hochwald")));
    ASSERT_TRUE(original);
    std::vector<PathPoint> expected;
    // Copied by value, because the comparison outlives the project, which is reset before the
    // imports.
    for (int i = 0; i < original->pointCount(); ++i) expected.push_back(*original->point(i));
    // Guards against loops that compare nothing, and makes sure expected[1] exists for the speed
    // of the first point.
    ASSERT_GT(expected.size(), 20u);
    ProjectManager::instance()->reset();

    const QDir base(demo::importBaseFolder(folder));
    gom()->clear();
    ASSERT_TRUE(OVLFormat().import(base.filePath(QStringLiteral("Demo Hochwald.ovl"))));
    ASSERT_EQ(gom()->count(), 1);
    const Path& ovl = *dynamic_cast<Path*>(gom()->object(0));
    ASSERT_EQ(size_t(ovl.pointCount()), expected.size());
    for (int i = 0; i < ovl.pointCount(); ++i) {
        // Half a unit of the sixth decimal, the most that rounding to six decimals can shift a
        // coordinate. In latitude this is under 6 cm on the ground.
        EXPECT_NEAR(ovl.point(i)->longitude(), expected[size_t(i)].longitude(), 5e-7) << i;
        EXPECT_NEAR(ovl.point(i)->latitude(), expected[size_t(i)].latitude(), 5e-7) << i;
    }

    gom()->clear();
    ASSERT_TRUE(LOGFormat().import(base.filePath(QStringLiteral("Demo Hochwald.log"))));
    ASSERT_EQ(gom()->count(), 1);
    const Path& log = *dynamic_cast<Path*>(gom()->object(0));
    ASSERT_EQ(size_t(log.pointCount()), expected.size());
    for (int i = 0; i < log.pointCount(); ++i) {
        const PathPoint& p = *log.point(i);
        const PathPoint& e = expected[size_t(i)];
        EXPECT_NEAR(p.longitude(), e.longitude(), 1e-6) << i;
        EXPECT_NEAR(p.latitude(), e.latitude(), 1e-6) << i;
        EXPECT_NEAR(p.height(), e.height(), 0.05) << i;
        EXPECT_EQ(p.getDateTime(), e.getDateTime()) << i;
        // The recorded speed is the way from the point before over its time
        // (the first point: to the next), worked out here on a local plane.
        const PathPoint& from = expected[size_t(i > 0 ? i - 1 : 0)];
        const PathPoint& to = expected[size_t(i > 0 ? i : 1)];
        const double seconds = double(from.getDateTime().msecsTo(to.getDateTime())) / 1000.0;
        // Two points with the same time give no speed to compare, and dividing by zero must be
        // avoided. Position, height and time of the point have been checked by then.
        if (seconds <= 0.0) continue;
        const double north = (to.latitude() - from.latitude()) * M_PI / 180.0 * 6371008.8;
        // Meridians draw together towards the poles, hence the cosine of the mean latitude. At 48
        // degrees, 0.001 degrees of longitude is about 74 m, against 111 m for the same step in
        // latitude.
        const double east = (to.longitude() - from.longitude()) * M_PI / 180.0 * 6371008.8 *
                            std::cos((to.latitude() + from.latitude()) / 2.0 * M_PI / 180.0);
        ASSERT_TRUE(p.hasSpeed()) << i;
        const double metresPerSecond = std::hypot(north, east) / seconds;
        // A fixed part covers slow points and a relative part fast ones: at 5 m/s the allowance is
        // 0.01 + 0.025 = 0.035 m/s.
        EXPECT_NEAR(p.speed(), metresPerSecond, 0.01 + 0.005 * metresPerSecond) << i;
    }
}

}  // namespace

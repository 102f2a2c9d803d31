// The demo data for the height profile: the demo project's two profile lines
// and the user's speed profiles.
#include "LCGeoObj/Profile/ProfileData.h"
#include "LCGeoObj/Profile/SpeedProfile.h"
#include "tests/LCGeoObj/GeoTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <QFile>

using namespace geotest;

// Writes the demo project into a temporary folder, opens it and looks up two lines by name. A
// separate profile is built on each line, and its series and totals are read only after update()
// has filled them. The tour is expected to carry pulse, power and cadence, while the walk has no
// time stamps and still yields speeds and times. The last part writes the speed profiles and loads
// them back through a second list.
TEST_F(GeoTest, DemoProjectHasProfileLinesAndSpeedProfiles) {
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QString error;
    ASSERT_TRUE(demo::writeGeoObjects(folder, demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(ProjectManager::instance()->openProject(folder + QLatin1Char('/') + demo::kDemoProject));

    auto* ride = dynamic_cast<Path*>(gom()->findObjectByName(QString::fromUtf8(demo::kCycleTourName)));
    ASSERT_NE(ride, nullptr);
    ProfileData all(ride);
    all.update();
    EXPECT_EQ(all.getAvailableSeries(),
              ProfileHeight | ProfileSlope | ProfileSpeed | ProfilePulse | ProfilePower | ProfileCadence);
    EXPECT_TRUE(all.hasTimes());
    EXPECT_GT(all.getTotalTime(), 600.0);
    EXPECT_GT(all.getMaxWatt(), all.getMinWatt());

    auto* walk = dynamic_cast<Path*>(gom()->findObjectByName(QString::fromUtf8(demo::kRidgeWalkName)));
    ASSERT_NE(walk, nullptr);
    ProfileData heights(walk);
    heights.update();
    EXPECT_EQ(heights.getAvailableSeries(), ProfileHeight | ProfileSlope | ProfileSpeed);
    EXPECT_FALSE(walk->anyPointHasTime());
    EXPECT_TRUE(heights.hasTimes()) << "derived from the speed profile";

    // Removing the file first means that a copy left by an earlier run cannot satisfy the load
    // below.
    QFile::remove(SpeedProfileList::userFilePath());
    ASSERT_TRUE(demo::writeSpeedProfiles(folder, demo::Options(), &error)) << error.toStdString();
    SpeedProfileList list;
    ASSERT_TRUE(list.loadFrom(SpeedProfileList::userFilePath()));
    ASSERT_EQ(list.profiles.size(), 2u);
    EXPECT_EQ(list.profiles[0].name, QString::fromUtf8(demo::kSpeedProfileNames[0]));
    EXPECT_EQ(list.profiles[1].name, QString::fromUtf8(demo::kSpeedProfileNames[1]));
    // Speeds are held in m/s, so 22 km/h is stored as about 6.11.
    EXPECT_NEAR(list.profiles[1].speeds[SpeedFlat] * 3.6, 22.0, 1e-6);
    QFile::remove(SpeedProfileList::userFilePath());
}

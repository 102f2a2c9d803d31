// The height profile window on the demo project beside the 2D map and the
// object manager (needs a display): the chart tab with three lines and with
// one line over its slope fill, each compared with a reference (at most 1 %
// of the pixels off by more than 16 in a channel; GLIDORA_WRITE_REFERENCES
// writes them anew), and a click in the height plot that moves the map's
// marker, centres the map there and lets the object manager place a point.
#include "gui/ObjectManager/WinObject.h"
#include "gui/Profile/NQwtPlot.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Profile/WinProfileSelektor.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Viewer2D.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/Profile/ProfileData.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/ConfigManager.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <qcustomplot.h>

namespace {

Path* demoLine(const QString& name) {
    for (LCGeoObject* o : GeoObjectManager::instance()->objects())
        if (o->name() == name) return dynamic_cast<Path*>(o);
    return nullptr;
}

TEST(ProfileScreen, ChartsOnTheDemoProjectAndTheMarkerOnTheMap) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::prepareDemo());
    const QString folder = test::DemoProduct::instance().folder();
    QString error;
    ASSERT_TRUE(demo::writeGeoObjects(folder, demo::Options(), &error)) << error.toStdString();
    test::DemoProduct::instance().activate(0);
    geotest::useDemoArea();
    ASSERT_TRUE(ProjectManager::instance()->openProject(folder + "/" + demo::kDemoProject));
    const QFont previous = QApplication::font();
    QFont pinned(QStringLiteral("DejaVu Sans"));
    pinned.setPixelSize(12);
    QApplication::setFont(pinned);
    ConfigManager* config = ConfigManager::instance();
    config->setHpTime(false);
    config->setHpPace(false);
    config->setHpVisible(ProfileHeight | ProfileSlope);
    config->setHpSingleAccel(true);
    config->setHpSingleData(false);

    const QStringList names = {"Rundtour Hochwald", QString::fromUtf8(demo::kCycleTourName),
                               QString::fromUtf8(demo::kRidgeWalkName)};
    for (const QString& n : names) {
        Path* line = demoLine(n);
        ASSERT_TRUE(line) << n.toStdString();
        line->setSelected(true);
    }
    {
        auto win = std::make_unique<Win2D>();
        win->resize(680, 560);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        WinObject objects;
        WinProfile* profile = WinProfile::instance();
        EXPECT_FALSE(profile->windowIcon().isNull());
        profile->resize(960, 1000);
        profile->showProfile();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(profile));
        QApplication::processEvents();
        ASSERT_EQ(profile->lines().size(), 3);
        EXPECT_EQ(profile->shownLineCount(), 3);
        EXPECT_EQ(profile->tabWidget->currentIndex(), 2);
        NQwtPlot* heights = profile->plot(0);
        EXPECT_EQ(heights->graphCount(), 3);
        EXPECT_LT(
            test::differingFromReference(profile->TabPage2->grab().toImage(), "profile_three_lines.png", 16),
            0.01);

        // The cycle tour alone over its slope fill.
        profile->slotAllOff();
        for (WinProfileSelektor* e : profile->lines())
            if (e->line()->name() == names[1]) e->setColourIndex(2);
        profile->slotTabChanged(profile->TabPage2);
        QApplication::processEvents();
        EXPECT_LT(
            test::differingFromReference(profile->TabPage2->grab().toImage(), "profile_slope_fill.png", 16),
            0.01);

        // A click in the height plot: the marker on the map, the map centred there.
        profile->buttonShow2D->setChecked(true);
        profile->slot2DViewOn();
        profile->buttonCenter->setChecked(true);
        QSignalSpy marks(profile, &WinProfile::setMarkPoint2D);
        const QPoint at(int(heights->xAxis->coordToPixel(3.0)), heights->axisRect()->center().y());
        QTest::mousePress(heights, Qt::LeftButton, {}, at);
        ASSERT_GE(marks.count(), 1);
        const P2D p = marks.last().at(0).value<P2D>();
        Path* tour = demoLine(names[1]);
        EXPECT_TRUE(tour->profileMarkerVisible());
        EXPECT_EQ(tour->profileMarkerPosition(), p);
        EXPECT_NEAR(profile->markerDistance(), heights->xAxis->pixelToCoord(at.x()) * 1000.0, 1e-6);
        const P3D eye = win->view()->getCameraPosition();
        EXPECT_EQ(eye.x, double(int(p.x)));
        EXPECT_EQ(eye.y, double(int(p.y)));
        QTest::mouseRelease(heights, Qt::LeftButton, {}, at);

        // The object manager places a text point at the marker.
        const int before = int(GeoObjectManager::instance()->objects().size());
        profile->slotMarkActPos();
        const QList<LCGeoObject*> after = GeoObjectManager::instance()->objects();
        ASSERT_EQ(after.size(), before + 1);
        auto* point = dynamic_cast<POI*>(after.last());
        ASSERT_TRUE(point);
        EXPECT_EQ(point->name(), "Markierung");
        profile->hide();
    }
    QApplication::setFont(previous);
    ProjectManager::instance()->reset();
    GeoObjectManager::instance()->clear();
}

}  // namespace

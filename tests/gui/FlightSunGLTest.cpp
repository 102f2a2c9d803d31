// The flight and the sun panel on the program's own 3D view over the demo
// terrain, under a display (xvfb-run): they find the view, its camera, its
// terrain and its sun light without being told.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "gui/KorvanGUI/FlightManager.h"
#include "gui/Views/WGlidora.h"
#include "gui/Views/WSunlight.h"
#include "render/DispOpenGL.h"
#include "render/Light.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "tests/gui/View2DTestSupport.h"
#include "tools/demodata/DemoData.h"

namespace {

// Each test gets a freshly built view, but the product, the coordinate, flight and object managers
// and the published view are shared by the whole process. What SetUp() or a test changes there
// stays for the next test unless it is set again or undone in TearDown().
class OnTheDemoView : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        Product& product = test::DemoProduct::instance().product();
        QString error;
        const QString demoFolder = test::DemoProduct::instance().folder();
        // The chain stops at the first writer that fails, so the error text belongs to that step.
        // The files are written before the data set is chosen and applied.
        ASSERT_TRUE(demo::writeStartCameras(demoFolder, demo::Options(), &error) &&
                    demo::writeScene3DFiles(demoFolder, demo::Options(), &error) &&
                    demo::writeViewAidFiles(demoFolder, demo::Options(), &error))
            << error.toStdString();
        product.setCurrentDataSet3D(0);
        ASSERT_TRUE(product.applyCurrentDataSet3D());
        CoordManager* cm = CoordManager::instance();
        cm->system2D = cm->system3D = csGK;
        cm->zone2D = cm->zone3D = demo::kGKZone;
        ConfigManager::instance()->setScaleZ(100);

        view = std::make_unique<WGlidora>(nullptr, "3D");
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        folder = product.getDataFolder3D();
        ASSERT_NE(view->build(nullptr, scenePath(demo::kSceneFile3D).constData(), folder, 700, 500, 1),
                  nullptr);
        // From here on the view can be found without being passed along. The flight manager is
        // given a null view and the sun panel no view at all, so both rely on this call.
        WGlidora::publish(view.get(), view->display());
    }
    // GoogleTest calls this even if SetUp() skipped or failed, so the view may still be null. The
    // flight is ended first, while the view and the path it uses still exist.
    void TearDown() override {
        FlightManager::instance()->setActive(false);
        FlightManager::instance()->doCameraFlight(nullptr);
        // An empty function replaces the flight test's clock, which refers to a local variable of
        // that test and must not stay behind for later ones.
        FlightManager::instance()->setClock({});
        GeoObjectManager::instance()->clear();
        view.reset();
        WGlidora::publish(nullptr, nullptr);
    }
    // Folder and name are joined without a separator, so the folder has to end with one. Callers
    // pass constData() of the returned temporary, which is valid only until the end of that
    // statement.
    QByteArray scenePath(const char* scene) const { return QFile::encodeName(folder + QLatin1String(scene)); }

    std::unique_ptr<WGlidora> view;
    QString folder;
};

TEST_F(OnTheDemoView, TheFlightMovesTheViewsCameraAboveItsTerrain) {
    // The terrain's tiles come from the file workers: the flight starts once
    // the ground under the line is there.
    auto groundKnown = [this] {
        P3D p;
        // The points checked are the start, the middle and the end of the line flown below.
        for (double x : {2000.0, 5000.0, 8000.0})
            if (!view->terrainPointAt(P2D(x, 5000.0), p)) return false;
        return true;
    };
    // The number of steps is limited so that a tile that never arrives makes the next assertion
    // fail instead of hanging the test.
    for (int i = 0; i < 20000 && !groundKnown(); ++i) view->loadTerrainStep();
    ASSERT_TRUE(groundKnown());

    auto* path = new Path();
    // The line runs along x only, from 2000 to 8000 at y = 5000, so the distance flown can be read
    // directly from x.
    PathPoint a, b;
    a.set2DPosition(2000.0, 5000.0);
    b.set2DPosition(8000.0, 5000.0);
    path->addPoint(a, true);
    path->addPoint(b, true);
    GeoObjectManager::instance()->addObject(path);

    FlightManager* manager = FlightManager::instance();
    manager->setView(nullptr);
    // Time stands still unless the test moves it, which makes the distance flown independent of
    // the machine's speed. The lambda holds a reference, so the later change to clock is seen by
    // the manager.
    QTime clock(10, 0);
    manager->setClock([&clock] { return clock; });
    manager->setSpeed(7);
    manager->setHeight(23);
    manager->setConstantHeight(false);
    manager->setLine(path);
    manager->setPositionPercent(0);
    manager->setActive(true);
    QSignalSpy reported(view.get(), &WGlidora::sigCameraChanged);

    // The two calls see times exactly one second apart. At speed 7 that moves the line point by
    // 102.6, from x = 2000 to the 2102.6 checked below.
    manager->doCameraFlight(manager->line());
    clock = clock.addMSecs(1000);
    manager->doCameraFlight(manager->line());

    // The line point carries the view's terrain height under it.
    const P3D onLine = manager->linePoint();
    EXPECT_NEAR(onLine.z, view->map2DTo3D(P2D(2102.6, 5000.0)).z, 0.5);
    // The display's camera moved: 430 above the terrain under the new eye.
    const Camera& cam = view->display()->camera;
    EXPECT_EQ(cam.EyePos, manager->workEye());
    double ground = 0.0;
    // The ground is looked up under the eye and not under the line point, since the two need not
    // share the same x and y.
    ASSERT_TRUE(view->terrainMediator()->getHeightAt(cam.EyePos.x, cam.EyePos.y, ground));
    EXPECT_NEAR(cam.EyePos.z, ground + 430.0, 0.5);
    EXPECT_GE(reported.count(), 1);
}

TEST_F(OnTheDemoView, TheSunPanelPlacesTheSunOfTheSceneShownNow) {
    // The panel gets the address of this value, so it is declared first and outlives the panel.
    QDateTime light;
    WSunlight panel;
    panel.buildUi(nullptr, nullptr, &light);
    ASSERT_NE(view->sunLight(), nullptr);
    SunPosition sun = computeSunPosition(light);
    EXPECT_FLOAT_EQ(view->sunLight()->position[0], static_cast<float>(sun.x));
    EXPECT_FLOAT_EQ(view->sunLight()->position[2], static_cast<float>(sun.z));

    // Another scene brings its own sun light; the panel finds that one.
    ASSERT_NE(view->rebuild(nullptr, scenePath(demo::kSceneFile3DFog).constData(), folder, 700, 500, 1),
              nullptr);
    // The light is asked for again after the rebuild, as a pointer kept from the previous scene
    // would not show what the panel does to the new one.
    ASSERT_NE(view->sunLight(), nullptr);
    ASSERT_TRUE(panel.setFromInitString("12 24 18 30"));
    // The earlier result is a plain copy for the old time, so it has to be computed again after
    // the panel was set.
    sun = computeSunPosition(light);
    EXPECT_FLOAT_EQ(view->sunLight()->position[0], static_cast<float>(sun.x));
    EXPECT_FLOAT_EQ(view->sunLight()->position[1], static_cast<float>(sun.y));
    // In OpenGL a fourth component of 1 means a light at a place, while 0 would make the first
    // three a direction.
    EXPECT_FLOAT_EQ(view->sunLight()->position[3], 1.0f);
}

}  // namespace

// The object manager's off-screen picture of the 3D view on the demo
// terrain (needs a display): size, matrices, the failure warning, and the
// view's size and gadgets as they were.

#include "View2DTestSupport.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "UtilsLib/LocalSettings.h"
#include "gui/ObjectManager/TourExport.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Views/Win3D.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "render/ProjectiveCamera.h"
#include "render/gadgets/CameraGadget.h"
#include "render/gadgets/OverviewMap.h"
#include "tests/gui/ObjectManagerSupport.h"
#include "tools/demodata/DemoData.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

class ObjMgrRender3D : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        test::useDemoCoordinates3D();
        win = std::make_unique<Win3D>(QString(), QString());
        win->resize(640, 520);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        view = win->view();
        display = view->display();
        ASSERT_NE(display, nullptr);
        // Looking down at 45 degrees onto the middle of the terrain.
        const BBox3D& b = view->terrainBox();
        poi = P3D((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, (b.min.z + b.max.z) / 2);
        const double d = 0.4 * (b.max.x - b.min.x);
        Camera c = display->camera;
        c.setEyePOIUp(P3D(poi.x, poi.y - d, poi.z + d), poi, V3D(0, 0, 1));
        display->setCamera(c);
        objects = std::make_unique<WinObject>();
    }
    void TearDown() override {
        WinObject::setForceRenderTargetFailure(false);
        objects.reset();
        win.reset();
    }

    std::unique_ptr<Win3D> win;
    std::unique_ptr<WinObject> objects;
    WGlidora* view = nullptr;
    DispOpenGL* display = nullptr;
    P3D poi;
};

TEST_F(ObjMgrRender3D, PictureWithItsMatrices) {
    CameraGadget* gadget = view->cameraGadget();
    ASSERT_NE(gadget, nullptr);
    gadget->setVisible(true);
    if (OverviewMap* overview = view->overviewMap()) overview->setVisible(false);
    const int width = display->windowWidth, height = display->windowHeight;
    const double xRes = display->camera.xRes;

    QImage image;
    COGLCamera camera;
    objects->renderView3D(image, 525, 350, &camera);
    ASSERT_EQ(image.size(), QSize(525, 350));
    int white = 0;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5) white += image.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_LT(white, 105 * 70 / 2) << "the terrain was drawn";

    // The point looked at lands in the middle of the picture; a point beside
    // it by a quarter of its distance lands where the frustum puts it:
    // x = w/2 (1 + (1/4) / (aspect tan fovY)), the camera's fovY being half
    // the vertical angle.
    const P3D centre = camera.project(poi.x, poi.y, poi.z);
    EXPECT_NEAR(centre.x, 262, 1.0);
    EXPECT_NEAR(centre.y, 175, 1.0);
    const double dist = std::sqrt(2.0) * 0.4 * (view->terrainBox().max.x - view->terrainBox().min.x);
    const P3D side = camera.project(poi.x + dist / 4, poi.y, poi.z);
    const double expected = 262 * (1 + 0.25 / (1.5 * std::tan(display->camera.fovY * kPi / 180)));
    EXPECT_NEAR(side.x, expected, 2.0);
    EXPECT_NEAR(side.y, 175, 1.0);

    // The view keeps its size and its gadgets their visibility.
    EXPECT_EQ(display->windowWidth, width);
    EXPECT_EQ(display->windowHeight, height);
    EXPECT_EQ(display->camera.xRes, xRes);
    EXPECT_TRUE(gadget->visible);
    if (OverviewMap* overview = view->overviewMap()) {
        EXPECT_FALSE(overview->visible);
    }
    gadget->setVisible(false);
    objects->renderView3D(image, 525, 350, nullptr);
    EXPECT_FALSE(gadget->visible);
}

TEST_F(ObjMgrRender3D, AFailingTargetWarnsOnceAndGivesNoPicture) {
    RecordingPrompt prompt;
    const int width = display->windowWidth, height = display->windowHeight;
    CameraGadget* gadget = view->cameraGadget();
    ASSERT_NE(gadget, nullptr);
    gadget->setVisible(true);
    WinObject::setForceRenderTargetFailure(true);
    QImage image(10, 10, QImage::Format_RGB32);
    COGLCamera camera;
    objects->renderView3D(image, 525, 350, &camera);
    EXPECT_TRUE(image.isNull());
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Warning);
    EXPECT_EQ(prompt.boxes()[0].title, "Fehler");
    EXPECT_EQ(prompt.boxes()[0].text,
              "Nicht genug Grafikkartenspeicher vorhanden um diese Aktion durchzuführen");
    EXPECT_EQ(display->windowWidth, width);
    EXPECT_EQ(display->windowHeight, height);
    EXPECT_TRUE(gadget->visible);
}

}  // namespace

// The tour export for the training software on the demo terrain: a line of
// 1,234.5 m across the middle of the view gives four files, 124 height
// samples on the terrain and positions inside the picture.
TEST_F(ObjMgrRender3D, TourExportOnTheDemoTerrain) {
    QTemporaryDir settings, install;
    LocalSettings::setFolder(settings.path());
    LocalSettings::setMachineValue(tourexport::registryKey(), RegistryValue{QString(), RegistryValue::String,
                                                                            install.path()});
    objmgr_test::resetProject();
    auto* line = new Path(Path::kLine);
    const P3D mid = poi;
    for (double x : {0.0, 600.0, 1234.5}) {
        PathPoint p;
        p.set2DPosition(mid.x - 600.0 + x, mid.y);
        line->addPoint(p, true);
    }
    line->pointsChanged();
    GeoObjectManager::instance()->addObject(line);
    line->setSelected(true);
    RecordingPrompt prompt;
    prompt.answerText(QStringLiteral("Demotour"));
    objects->slotExportTourForVantaPulsorII();
    for (const auto& box : prompt.boxes())
        if (box.kind < RecordingPrompt::ColorBox) ADD_FAILURE() << box.text.toStdString();  // no message
    const QString base = install.path() + QStringLiteral("/ActionMap/Demotour");
    QFile ohp(base + ".OHP"), pm(base + ".PM");
    ASSERT_TRUE(ohp.open(QIODevice::ReadOnly));
    ASSERT_TRUE(pm.open(QIODevice::ReadOnly));
    const QList<QByteArray> heights = ohp.readAll().split('\n'), positions = pm.readAll().split('\n');
    ASSERT_EQ(heights.size(), 125);
    ASSERT_EQ(positions.size(), 125);
    int inside = 0;
    for (int k = 0; k < 124; ++k) {
        const QList<QByteArray> h = heights[k].trimmed().split(' ');
        ASSERT_EQ(h.size(), 2);
        EXPECT_EQ(h[0].toInt(), 10 * k);
        EXPECT_GT(h[1].toInt(), 0) << k;  // on the terrain
        const QList<QByteArray> p = positions[k].trimmed().split(' ');
        ASSERT_EQ(p.size(), 2);
        inside += p[0].toInt() > 0 && p[0].toInt() < 525 && p[1].toInt() > 0 && p[1].toInt() < 350;
    }
    EXPECT_EQ(inside, 124);
    EXPECT_EQ(QImage(base + ".jpg").size(), QSize(525, 350));
    EXPECT_TRUE(QFileInfo(base + ".FHP").isFile());
    LocalSettings::setFolder(QString());
    objmgr_test::resetProject();
}

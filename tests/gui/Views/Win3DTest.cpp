// The 3D map window on the generated demo terrain under a display: the status
// line's height, the vertical scale of the settings, the quarter turns, the
// arrow keys as drags of the fly-through viewer, the camera across product
// and data-set switches, the camera jump of the shared helpers, and the
// pictures to files. Expected camera values are worked by hand from the
// viewer's navigation rules (turn 0.1° x turning speed per pixel, forward
// 1/14 and lift 1/15 of the scene scale per pixel and speed).

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

#include "tests/gui/View2DTestSupport.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "render/Viewer.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "tools/demodata/DemoData.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

V3D unit(const V3D& v) { return v * (1.0 / v.length()); }

class Window3D : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        test::useDemoCoordinates3D();
        config()->setScaleZ(100);
        config()->setMap2DLink2D3D(0);
        win = std::make_unique<Win3D>(QString(), QString());
        win->resize(640, 520);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        view = win->view();
        ASSERT_EQ(WGlidora::instance(), view);
        display = view->display();
        ASSERT_NE(display, nullptr);
        ASSERT_EQ(WGlidora::display3D(), display);
        ASSERT_NE(view->terrainMediator(), nullptr);
        ASSERT_NE(view->getViewer(), nullptr);
    }
    void TearDown() override {
        Win3D::setForceRenderTargetFailure(false);
        win.reset();
    }
    static ConfigManager* config() { return ConfigManager::instance(); }
    const Camera& camera() const { return display->camera; }
    void place(const P3D& eye, const V3D& d, const V3D& up = V3D(0, 0, 1)) {
        Camera c = display->camera;
        c.setEyePOIUp(eye, eye + d, up);
        display->setCamera(c);
    }
    // A point high above the middle of the demo terrain.
    P3D above() const {
        const BBox3D& b = view->terrainBox();
        return P3D((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, b.max.z + 2000);
    }
    std::unique_ptr<Win3D> win;
    WGlidora* view = nullptr;
    DispOpenGL* display = nullptr;
};

TEST_F(Window3D, StatusLineReadsTheHeightOverTheScale) {
    // Whole part of z x 100 / (SCALEZ + 0.001).
    struct Case {
        double z;
        int scaleZ;
        const char* height;
    } cases[] = {{1500, 100, "1499"}, {100, 100, "99"}, {1500, 200, "749"}, {2000.5, 50, "4000"}};
    for (const Case& c : cases) {
        config()->setScaleZ(c.scaleZ);
        Camera cam = camera();
        cam.setEye(P3D(cam.EyePos.x, cam.EyePos.y, c.z));
        win->slotAktPosition(cam);
        EXPECT_TRUE(win->statusText().startsWith("Kameraposition (")) << win->statusText().toStdString();
        EXPECT_TRUE(win->statusText().endsWith(QStringLiteral("Höhe ca. %1 m über dem Meer.").arg(c.height)))
            << win->statusText().toStdString();
        EXPECT_EQ(win->statusBar()->currentMessage(), win->statusText());
    }
}

TEST_F(Window3D, SettingsGiveTheVerticalScale) {
    QSignalSpy elevation(win.get(), &Win3D::sigElevationChanged);
    struct Case {
        int scaleZ;
        double factor;
    } cases[] = {{0, 0.001}, {100, 1.0}, {250, 2.5}};
    for (const Case& c : cases) {
        config()->setScaleZ(c.scaleZ);
        win->slotApplyOptions();
        EXPECT_DOUBLE_EQ(view->terrainMediator()->heightScale(), c.factor) << c.scaleZ;
    }
    EXPECT_EQ(elevation.count(), 3);
}

TEST_F(Window3D, QuarterTurnsKeepTheTiltAndFourComeBack) {
    const P3D eye = above();
    const V3D start(0, 1, -0.5);
    place(eye, start);
    // Left of north is west, right of north is east; the tilt stays.
    win->slotLeft();
    const V3D left = camera().Poi - camera().EyePos;
    EXPECT_NEAR(left.x, -1, 1e-9);
    EXPECT_NEAR(left.y, 0, 1e-9);
    EXPECT_NEAR(left.z, -0.5, 1e-9);
    for (int i = 0; i < 3; ++i) win->slotLeft();
    V3D d = camera().Poi - camera().EyePos;
    EXPECT_NEAR(d.x, start.x, 1e-9);
    EXPECT_NEAR(d.y, start.y, 1e-9);
    EXPECT_NEAR(d.z, start.z, 1e-9);
    EXPECT_NEAR((camera().EyePos - eye).length(), 0, 1e-9);
    win->slotRight();
    d = camera().Poi - camera().EyePos;
    EXPECT_NEAR(d.x, 1, 1e-9);
    EXPECT_NEAR(d.y, 0, 1e-9);
    EXPECT_NEAR(d.z, -0.5, 1e-9);
}

// Each arrow key is one drag of the viewer from (100, 100). Left button
// alone: a sideways offset dx turns by -0.1° x t x dx, a vertical offset dy
// flies forward by -(1/14) x f x S x dy; with Shift dy pitches by 0.1° x t x dy;
// the middle button (Control, Alt) lifts by -(1/15) x p x S x dy.
TEST_F(Window3D, ArrowKeysDragTheViewer) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        double turnPixels, forwardPixels, pitchPixels, liftPixels, sidePixels;
    } cases[] = {
        {Qt::Key_Left, Qt::NoModifier, -120, 0, 0, 0, 0},
        {Qt::Key_Left, Qt::ShiftModifier, -120, 0, 0, 0, 0},  // Shift turns like the plain key
        {Qt::Key_Right, Qt::NoModifier, 120, 0, 0, 0, 0},
        {Qt::Key_Right, Qt::ShiftModifier, 120, 0, 0, 0, 0},
        {Qt::Key_Up, Qt::NoModifier, 0, -60, 0, 0, 0},
        {Qt::Key_Down, Qt::NoModifier, 0, 60, 0, 0, 0},
        {Qt::Key_Up, Qt::ShiftModifier, 0, 0, -120, 0, 0},
        {Qt::Key_Down, Qt::ShiftModifier, 0, 0, 120, 0, 0},
        {Qt::Key_Up, Qt::ControlModifier, 0, 0, 0, -60, 0},
        {Qt::Key_Down, Qt::AltModifier, 0, 0, 0, 60, 0},
        {Qt::Key_Right, Qt::ControlModifier, 0, 0, 0, 0, 60},
        {Qt::Key_Left, Qt::AltModifier, 0, 0, 0, 0, -60},
    };
    FlyPlaneViewer* viewer = view->getViewer();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " " << c.mods);
        const P3D eye = above();
        place(eye, V3D(0, 1, 0));
        view->updateView();
        const double t = viewer->turnSpeed, f = viewer->moveSpeed, p = viewer->panSpeed,
                     s = viewer->moveScale;
        QTest::keyClick(win.get(), c.key, c.mods);
        const V3D d = unit(camera().Poi - camera().EyePos);
        const double heading = -0.1 * t * c.turnPixels * kPi / 180;  // left positive
        const double pitch = -0.1 * t * c.pitchPixels * kPi / 180;   // up positive
        EXPECT_NEAR(d.x, -std::sin(heading) * std::cos(pitch), 1e-6);
        EXPECT_NEAR(d.y, std::cos(heading) * std::cos(pitch), 1e-6);
        EXPECT_NEAR(d.z, std::sin(pitch), 1e-6);
        const V3D moved = camera().EyePos - eye;
        EXPECT_NEAR(moved.y, -c.forwardPixels * f * s / 14, 1e-6);
        EXPECT_NEAR(moved.z, -c.liftPixels * p * s / 15, 1e-6);
        EXPECT_NEAR(moved.x, c.sidePixels * p * s / 15, 1e-6);
        if (c.forwardPixels != 0) {
            EXPECT_GT(std::fabs(moved.y), 0.0);
        }
        if (c.liftPixels != 0) {
            EXPECT_GT(std::fabs(moved.z), 0.0);
        }
    }
    // Keys do nothing while interaction is off.
    place(above(), V3D(0, 1, 0));
    win->setOverlaysVisible(false);
    QTest::keyClick(win.get(), Qt::Key_Left);
    EXPECT_NEAR(camera().Poi.x - camera().EyePos.x, 0, 1e-12);
    win->setOverlaysVisible(true);
}

TEST_F(Window3D, ProductSwitchKeepsTheCameraInsideTheTerrainElseTakesTheStartView) {
    const P3D startEye = above(), startPoi = startEye + V3D(0, 300, -400);
    config()->setStartEye(startEye);
    config()->setStartPoi(startPoi);
    config()->setStartUp(P3D(0, 0, 1));
    // Inside: the camera comes back at its geographic position (through
    // geographic coordinates, within a centimetre) and height.
    const P3D inside = above() + V3D(100, -200, 0);
    place(inside, V3D(0.6, 0.8, -0.2));
    win->slotPreSwitchProduct();
    EXPECT_EQ(view->overviewMap(), nullptr);
    win->slotSwitchProduct();
    EXPECT_NEAR(camera().EyePos.x, inside.x, 0.02);
    EXPECT_NEAR(camera().EyePos.y, inside.y, 0.02);
    EXPECT_NEAR(camera().EyePos.z, inside.z, 1e-9);
    const V3D d = camera().Poi - camera().EyePos;
    EXPECT_NEAR(d.x, 0.6, 1e-9);
    EXPECT_NEAR(d.z, -0.2, 1e-9);
    EXPECT_EQ(WGlidora::display3D(), view->display());
    // Outside: the start view of the settings, its point of interest one
    // unit ahead like every camera of the view.
    place(P3D(inside.x + 1e6, inside.y, inside.z), V3D(1, 0, 0));
    win->slotPreSwitchProduct();
    win->slotSwitchProduct();
    EXPECT_NEAR((camera().EyePos - startEye).length(), 0, 1e-9);
    EXPECT_NEAR((camera().Poi - (startEye + V3D(0, 0.6, -0.8))).length(), 0, 1e-9);
    EXPECT_EQ(win->pictureName(), "Karte3D");
}

TEST_F(Window3D, DataSetSwitchKeepsAnInsideCameraElseGoesToTheCentre) {
    ASSERT_GE(Product::current()->getNumDataSets3D(), 2);
    CoordManager* cm = CoordManager::instance();
    // Inside the terrain: the eye keeps its place.
    const P3D inside = above() + V3D(-300, 400, 0);
    place(inside, V3D(0, 3, -1));
    win->slotSelectDatabasis(1);
    EXPECT_EQ(win->currentDataSet(), 1);
    EXPECT_EQ(Product::current()->getCurrentDataSet3D(), 1);
    EXPECT_NEAR((camera().EyePos - inside).length(), 0, 1e-6);
    // The second data set has fog.
    EXPECT_TRUE(view->fogOn());
    // Outside: the eye goes to the terrain's centre at its height, looking as before.
    const P3D outside(-40000, 2000, 1234);
    place(outside, V3D(1, 0, -0.25));
    win->slotSelectDatabasis(0);
    EXPECT_NEAR(camera().EyePos.x, (demo::kAreaWest + demo::kAreaEast) / 2 - cm->origin3D.x, 1e-6);
    EXPECT_NEAR(camera().EyePos.y, (demo::kAreaSouth + demo::kAreaNorth) / 2 - cm->origin3D.y, 1e-6);
    EXPECT_NEAR(camera().EyePos.z, 1234, 1e-9);
    const V3D d = camera().Poi - camera().EyePos;
    EXPECT_NEAR(d.x, 1, 1e-9);
    EXPECT_NEAR(d.z, -0.25, 1e-9);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Window3D, ChoosingTheCurrentDataSetAgainDoesNothing) {
    const P3D eye = above();
    place(eye, V3D(0, 1, 0));
    QuadTreeMediator* mediator = view->terrainMediator();
    win->slotSelectDatabasis(win->currentDataSet());
    EXPECT_EQ(view->terrainMediator(), mediator);
    EXPECT_NEAR((camera().EyePos - eye).length(), 0, 1e-12);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The two windows' coupling commands through the published views. Both
// models share the demo's grid zone, so a map position is the same ground
// point in both, origins apart (through geographic coordinates, within a
// centimetre).
TEST_F(Window3D, ViewsShowEachOthersPosition) {
    Win2D win2D;
    win2D.resize(640, 520);
    win2D.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win2D));
    ASSERT_EQ(Viewer2D::instance(), win2D.view());
    CoordManager* cm = CoordManager::instance();
    const P2D shift(cm->origin2D.x - cm->origin3D.x, cm->origin2D.y - cm->origin3D.y);

    // 2D to 3D: the eye over the map position, its height cut to a whole
    // number, its direction kept.
    place(P3D(100, 100, 1234.75), V3D(0.6, 0.8, 0));
    win2D.view()->setCameraPosition(P3D(4000, 6000, 5000));
    win2D.slot2D3D();
    EXPECT_NEAR(camera().EyePos.x, 4000 + shift.x, 0.02);
    EXPECT_NEAR(camera().EyePos.y, 6000 + shift.y, 0.02);
    EXPECT_EQ(camera().EyePos.z, 1234.0);
    const V3D d = camera().Poi - camera().EyePos;
    EXPECT_NEAR(d.x, 0.6, 1e-9);
    EXPECT_NEAR(d.y, 0.8, 1e-9);

    // 3D to 2D: the map shows the square of +-2000 around the 3D eye (its
    // centre within a pixel, about 11 map units at that zoom).
    place(P3D(3000 + shift.x, 7000 + shift.y, 900), V3D(0, 1, 0));
    const P2D p = win->cameraPosition2D();
    EXPECT_NEAR(p.x, 3000, 0.02);
    EXPECT_NEAR(p.y, 7000, 0.02);
    win->slot3D2D();
    const BBox2D region = get2DViewRect();
    EXPECT_NEAR((region.min.x + region.max.x) / 2, 3000, 11.0);
    EXPECT_NEAR((region.min.y + region.max.y) / 2, 7000, 11.0);
    EXPECT_GE(std::min(region.width(), region.height()), 4000 - 1.0);
}

TEST_F(Window3D, CameraLookAtMovesTheRealView) {
    // Eye 500 south and 750 above the target, one unit towards it.
    EXPECT_TRUE(set3DCameraLookAt(1000, 2000, 300));
    EXPECT_NEAR(camera().EyePos.x, 1000, 1e-9);
    EXPECT_NEAR(camera().EyePos.y, 1500, 1e-9);
    EXPECT_NEAR(camera().EyePos.z, 1050, 1e-9);
    const double n = std::sqrt(500.0 * 500 + 750.0 * 750);
    EXPECT_NEAR(camera().Poi.x, 1000, 1e-9);
    EXPECT_NEAR(camera().Poi.y, 1500 + 500 / n, 1e-9);
    EXPECT_NEAR(camera().Poi.z, 1050 - 750 / n, 1e-9);
    const P2D ground = get3DCameraGroundPoint();
    EXPECT_NEAR(ground.x, 1000, 1e-9);
    EXPECT_NEAR(ground.y, 1500, 1e-9);
}

TEST_F(Window3D, SaveWritesThePictureAndCancelChangesNothing) {
    RecordingPrompt prompt;
    QTemporaryDir dir;
    prompt.answerFiles({dir.filePath("hills.png")});
    win->slotSave();
    QImageReader reader(dir.filePath("hills.png"));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(display->windowWidth, display->windowHeight));
    EXPECT_EQ(win->pictureFolder(), dir.path());
    EXPECT_EQ(win->pictureName(), "hills.png");
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Wählen Sie einen Dateinamen");
    // Cancelled: folder and name stay.
    win->slotSave();
    EXPECT_EQ(win->pictureFolder(), dir.path());
    EXPECT_EQ(win->pictureName(), "hills.png");
    EXPECT_EQ(prompt.boxes().size(), 2);
}

TEST_F(Window3D, AFailingOffscreenTargetWarnsAndWritesNothing) {
    RecordingPrompt prompt;
    QTemporaryDir dir;
    Win3D::setForceRenderTargetFailure(true);
    prompt.answerFiles({dir.filePath("x.png")});
    win->slotSave();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.png")));
    EXPECT_EQ(win->pictureName(), "Karte3D");
    win->slotPrint();
    QStringList warnings;
    for (const auto& box : prompt.boxes())
        if (box.kind == Prompt::Warning) warnings << box.text;
    EXPECT_EQ(warnings,
              QStringList(2, "Nicht genug Grafikkartenspeicher vorhanden um diese Aktion durchzuführen"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Win3D::setForceRenderTargetFailure(false);
    EXPECT_FALSE(win->captureView().isNull());
}

// Showing the window applies the picture rule of the 2D window (tested there
// by table) to its own three commands: off with their notices when the
// loader failed and OpenGL is below 1.3, on again otherwise.
TEST_F(Window3D, ShowingAppliesThePictureRule) {
    Win2D::setOpenGLFacts([] { return false; }, [] { return 1.2; });
    win->hide();
    win->show();
    EXPECT_FALSE(win->ACopy->isEnabled() || win->ASave->isEnabled() || win->APrint->isEnabled());
    EXPECT_EQ(QStringList({win->APrint->toolTip(), win->ACopy->toolTip(), win->ASave->toolTip()}),
              QStringList({"Druck deaktiviert.", "Ablage deaktiviert.", "Speichern deaktiviert."}));
    Win2D::setOpenGLFacts({}, {});
    win->hide();
    win->show();
    EXPECT_TRUE(win->ACopy->isEnabled() && win->ASave->isEnabled() && win->APrint->isEnabled());
    EXPECT_EQ(win->ASave->toolTip(), "Als Bilddatei speichern (F8)");
}

TEST_F(Window3D, ContextMenuOnlyWhileInteractive) {
    QMenu* menu = win->contextMenu();
    QStringList entries;
    for (QAction* a : menu->actions()) entries << a->text();
    EXPECT_EQ(entries,
              QStringList({"Startansicht", "Draufsicht", "Blick horizontal ausrichten", "Einstellungen..."}));
    win->setOverlaysVisible(false);
    emit view->sigOpenPopupMenu();
    EXPECT_FALSE(menu->isVisible());
    win->setOverlaysVisible(true);
    emit view->sigOpenPopupMenu();
    EXPECT_TRUE(menu->isVisible());
    menu->close();
}

}  // namespace

// The 3D terrain view over the generated demo product, under a display
// (xvfb-run): building and rebuilding from the scene description, the
// terrain rules (clearance, vertical scale, heights), the mouse flight and
// the wheel, the context menu and a picture of the demo hills.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <memory>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDrawable2D.h"
#include "LCGeoObj/POIDrawable3D.h"
#include "LCGeoObj/ViewHooks.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "render/Light.h"
#include "render/Simple2D.h"
#include "render/Viewer.h"
#include "render/gadgets/CameraGadget.h"
#include "terrain/demo/DemoTerrain.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "tests/gui/View2DTestSupport.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

namespace {

constexpr int kW = 560, kH = 360;
constexpr double kPi = 3.14159265358979323846;

void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = {}) {
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

void wheel(QWidget* w, int delta) {
    const QPoint p(kW / 3, kH / 3);
    QWheelEvent e(QPointF(p), w->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// The idle loop's repeat, delivered at once.
void repeat(WGlidora& view) {
    view.postRepeatMove();
    QCoreApplication::sendPostedEvents(&view);
}

// Pitch and heading (degrees) of a view direction.
void angles(const V3D& d, double& pitch, double& heading) {
    const V3D n = d.getNormalized();
    pitch = 90.0 - std::acos(n.z) * 180.0 / kPi;
    heading = std::atan2(n.x, n.y) * 180.0 / kPi;
}

// The 3D files of the demo product, written once beside the 2D ones.
bool write3DFiles(QString* error) {
    static bool written = false, ok = false;
    if (!written) {
        written = true;
        const QString folder = test::DemoProduct::instance().folder();
        ok = demo::writeStartCameras(folder, demo::Options(), error) &&
             demo::writeScene3DFiles(folder, demo::Options(), error) &&
             demo::writeViewAidFiles(folder, demo::Options(), error);
    }
    return ok;
}

class View3D : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        QString error;
        ASSERT_TRUE(write3DFiles(&error)) << error.toStdString();
        Product& product = test::DemoProduct::instance().product();
        product.setCurrentDataSet3D(0);
        ASSERT_TRUE(product.applyCurrentDataSet3D());
        CoordManager* cm = CoordManager::instance();
        cm->system2D = cm->system3D = csGK;
        cm->zone2D = cm->zone3D = demo::kGKZone;
        ConfigManager::instance()->setScaleZ(100);
        ConfigManager::instance()->setMap2DLink2D3D(0);

        view = std::make_unique<WGlidora>(nullptr, "3D");
        view->resize(kW, kH);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        folder = product.getDataFolder3D();
        ASSERT_NE(build(demo::kSceneFile3D), nullptr);
        WGlidora::publish(view.get(), view->display());
        view->setGroundClearance(product.getMinHeight());
    }
    void TearDown() override {
        WGlidora::publish(nullptr, nullptr);
        view.reset();
    }
    DispOpenGL* build(const char* scene) {
        const QByteArray path = QFile::encodeName(folder + QLatin1String(scene));
        return view->build(nullptr, path.constData(), folder, 700, 500, 1);
    }
    DispOpenGL* rebuild(const char* scene) {
        const QByteArray path = QFile::encodeName(folder + QLatin1String(scene));
        return view->rebuild(nullptr, path.constData(), folder, 700, 500, 1);
    }
    Camera& camera() { return view->display()->camera; }
    // Paints like the idle tick until nothing loads (and 15 frames after).
    bool settle(int maxFrames = 3000) {
        int quiet = 0;
        for (int i = 0; i < maxFrames; ++i) {
            view->repaint();
            QCoreApplication::processEvents();
            if (view->needsRepaint()) {
                quiet = 0;
                QTest::qWait(2);
            } else if (++quiet > 15) {
                return true;
            }
        }
        return false;
    }
    // The eye looking north, level, `height` above the sea at local (x, y).
    void place(double x, double y, double height) {
        camera().setEyePOIUp(P3D(x, y, height), P3D(x, y + 1000, height), V3D(0, 0, 1));
    }

    std::unique_ptr<WGlidora> view;
    QString folder;
};

TEST_F(View3D, BuildsTheSceneOfTheDataSet) {
    DispOpenGL* d = view->display();
    EXPECT_EQ(WGlidora::instance(), view.get());
    EXPECT_EQ(WGlidora::display3D(), d);
    EXPECT_EQ(d->defaultQueueKey, 50);
    ASSERT_NE(view->terrainMediator(), nullptr);
    ASSERT_NE(view->sky(), nullptr);
    EXPECT_EQ(d->queueGroup(WGlidora::kTerrainQueue) != nullptr, true);
    // Both cameras of the list; the first is the start camera, 30 degrees
    // (half angle) high.
    ASSERT_EQ(view->cameraList().size(), 2u);
    EXPECT_EQ(view->overviewCameraList().size(), 2u);
    EXPECT_EQ(camera().EyePos, demo::startCamera3D().EyePos);
    EXPECT_EQ(camera().fovY, 30.0f);
    // The sun and the two ordinary lights of the scene file.
    EXPECT_NE(view->sunLight(), nullptr);
    EXPECT_EQ(d->sunLight(), view->sunLight());
    EXPECT_EQ(d->lights.size(), 2u);
    EXPECT_EQ(view->terrainMaterial().name, "Gelaende");
    EXPECT_TRUE(view->terrainMaterial().textured);
    // The terrain box in local coordinates: the 10 km area from (0, 0).
    P2D lo, hi;
    ASSERT_TRUE(view->getTerrainBounds(lo, hi));
    EXPECT_NEAR(lo.x, 0.0, 1e-6);
    EXPECT_NEAR(hi.y, 10000.0, 1e-6);
    EXPECT_EQ(CoordManager::instance()->origin3D, P2D(demo::kAreaWest, demo::kAreaSouth));
    // The camera control's pictures come with the program, whatever the
    // working folder.
    ASSERT_NE(view->cameraGadget(), nullptr);
    EXPECT_EQ(view->cameraGadget()->imageNames[CameraGadget::Background],
              (QCoreApplication::applicationDirPath() + "/data/camview_background.tif").toStdString());
    // The view answers the geo objects' terrain point.
    EXPECT_EQ(map2DTo3DPoint(P2D(10, 20)), view->map2DTo3D(P2D(10, 20)));
}

// SCALEZ multiplies the cameras' heights; the view direction stays.
TEST_F(View3D, ScaleZLiftsTheCamerasOfTheList) {
    view.reset();
    QFile base(folder + QLatin1String(demo::kSceneFile3D));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    QByteArray text = base.readAll();
    ASSERT_TRUE(text.contains("SCALEZ 1.0\n"));
    text.replace("SCALEZ 1.0\n", "SCALEZ 2\n");
    const QString scene = folder + QStringLiteral("Scene/hoch.cfg");
    test::writeFile(scene.toStdString(), text.toStdString());

    view = std::make_unique<WGlidora>(nullptr, "3D");
    view->resize(kW, kH);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_NE(view->build(nullptr, QFile::encodeName(scene).constData(), folder, 700, 500, 1), nullptr);
    ASSERT_EQ(view->cameraList().size(), 2u);
    const Camera& start = view->cameraList()[0];
    const Camera written = demo::startCamera3D();
    EXPECT_EQ(start.EyePos, P3D(written.EyePos.x, written.EyePos.y, 2 * written.EyePos.z));
    const V3D before = (written.Poi - written.EyePos).getNormalized(), after = start.Poi - start.EyePos;
    EXPECT_NEAR(after.length(), 1.0, 1e-9);
    EXPECT_NEAR(dot(before, after), 1.0, 1e-12);
}

// A rebuild removes the lights of the scene before it reads them again.
TEST_F(View3D, LightsStayTheSameThroughRebuilds) {
    DispOpenGL* d = view->display();
    BackgroundGouraud* sky = view->sky();
    for (const char* scene : {demo::kSceneFile3DFog, demo::kSceneFile3D, demo::kSceneFile3D}) {
        SCOPED_TRACE(scene);
        ASSERT_EQ(rebuild(scene), d);
        EXPECT_EQ(d->lights.size(), 2u);
        ASSERT_NE(view->sunLight(), nullptr);
        EXPECT_EQ(d->sunLight(), view->sunLight());
        EXPECT_EQ(view->sky(), sky);
        ASSERT_NE(view->terrainMediator(), nullptr);
    }
    // The fog scene switched fog on; the sky takes the fog colour.
    EXPECT_TRUE(view->fogOn());
    EXPECT_TRUE(d->fogOn);
    EXPECT_FLOAT_EQ(sky->topLeft.r, 0.78f);
    ASSERT_TRUE(settle());
}

TEST_F(View3D, VerticalScaleOfTheSetting) {
    struct Case {
        int setting;
        double factor;
    } cases[] = {{0, 0.001}, {100, 1.0}, {250, 2.5}, {1, 0.01}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(WGlidora::verticalScaleFactor(c.setting), c.factor) << c.setting;
    ConfigManager::instance()->setScaleZ(0);
    ASSERT_NE(rebuild(demo::kSceneFile3D), nullptr);
    EXPECT_DOUBLE_EQ(view->terrainMediator()->heightScale(), 0.001);
    ConfigManager::instance()->setScaleZ(100);
}

TEST_F(View3D, CameraKeepsItsClearanceAboveTheTerrain) {
    // Eye 100 over ground 120, clearance 50: raised to 170, the point of
    // interest by 70 as well.
    Camera c(P3D(1, 2, 100), P3D(1, 50, 30), V3D(0, 0, 1), 45, 45, 100, 100);
    EXPECT_TRUE(WGlidora::keepAbove(c, 120.0, 50.0));
    EXPECT_EQ(c.EyePos, P3D(1, 2, 170));
    EXPECT_EQ(c.Poi, P3D(1, 50, 100));
    EXPECT_FALSE(WGlidora::keepAbove(c, 120.0, 50.0));
    EXPECT_EQ(c.EyePos.z, 170.0);

    // On the demo hills: the terrain's height comes from the generator's
    // formula.
    ASSERT_TRUE(settle());
    view->setGroundClearance(50.0);
    place(5000, 5000, 0.0);
    const P3D eye = view->getGroundPoint();
    const double ground = demoHillHeight(demo::kAreaWest + 5000, demo::kAreaSouth + 5000);
    EXPECT_NEAR(eye.z, ground + 50.0, 25.0);
    EXPECT_EQ(camera().EyePos, eye);
    EXPECT_NEAR(camera().Poi.z, eye.z, 1e-9);
}

TEST_F(View3D, TerrainPointsOfMapPositions) {
    ASSERT_TRUE(settle());
    // 2D positions are local to the 2D origin, the area's south-west corner.
    const P3D inside = view->map2DTo3D(P2D(2500, 7500));
    EXPECT_NEAR(inside.x, 2500.0, 1e-6);
    EXPECT_NEAR(inside.y, 7500.0, 1e-6);
    EXPECT_NEAR(inside.z, demoHillHeight(demo::kAreaWest + 2500, demo::kAreaSouth + 7500), 25.0);
    for (const P2D& outside : {P2D(-3000, 500), P2D(500, 12000)}) {
        const P3D p = view->map2DTo3D(outside);
        EXPECT_EQ(p, P3D(outside.x, outside.y, 0.0));
    }
}

TEST_F(View3D, SpeedFollowsTheHeightWithinItsLimits) {
    struct Case {
        double eye, low, high, ratio;
    } cases[] = {{100, 100, 600, 0.1},   {-50, 100, 600, 0.1},  {350, 100, 600, 0.5},  {5100, 100, 600, 10.0},
                 {9000, 100, 600, 10.0}, {160, 100, 600, 0.12}, {300, 200, 200, 10.0}, {200, 200, 200, 0.1}};
    for (const Case& c : cases)
        EXPECT_NEAR(WGlidora::speedRatio(c.eye, c.low, c.high), c.ratio, 1e-12) << c.eye;

    // Through the view: the height window is the height model's range.
    const double sensitivity = Product::current()->getSensibility();
    place(5000, 5000, 1.0e6);
    view->updateView();
    EXPECT_FLOAT_EQ(view->getViewer()->moveSpeed, float((10.0 + sensitivity) * 0.001));
    EXPECT_FLOAT_EQ(view->getViewer()->panSpeed, float((10.0 + sensitivity) * 0.002));
    place(5000, 5000, -100.0);
    view->updateView();
    EXPECT_FLOAT_EQ(view->getViewer()->moveSpeed, float((0.1 + sensitivity) * 0.001));
}

// A left drag 40 pixels upward flies forward; every repeat of the idle loop
// moves the camera by the same step again.
TEST_F(View3D, LeftDragFliesAndRepeatsTheStep) {
    place(5000, 3000, 2500);
    const QPoint start(kW / 3, kH / 2);
    mouse(view.get(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(camera().EyePos, P3D(5000, 3000, 2500)) << "a press alone does not move";
    mouse(view.get(), QEvent::MouseMove, start - QPoint(0, 40), Qt::NoButton, Qt::LeftButton);
    const P3D afterDrag = camera().EyePos;
    EXPECT_GT(afterDrag.y, 3000.0) << "forward is north";
    EXPECT_NEAR(afterDrag.x, 5000.0, 1e-6);
    EXPECT_NEAR(afterDrag.z, 2500.0, 1e-6);
    // The drag's step set the speeds for the height; from then on every
    // repeat flies the same distance.
    repeat(*view);
    P3D previous = camera().EyePos;
    const double step = previous.y - afterDrag.y;
    EXPECT_GT(step, 0.0);
    for (int i = 0; i < 3; ++i) {
        repeat(*view);
        const P3D now = camera().EyePos;
        EXPECT_NEAR(now.y - previous.y, step, 1e-6 * step) << i;
        EXPECT_NEAR(now.x, 5000.0, 1e-6);
        EXPECT_NEAR(now.z, 2500.0, 1e-6);
        previous = now;
    }
    mouse(view.get(), QEvent::MouseButtonRelease, start - QPoint(0, 40), Qt::LeftButton, Qt::NoButton);
    const P3D released = camera().EyePos;
    repeat(*view);
    EXPECT_EQ(camera().EyePos, released) << "no flight without a button";
}

TEST_F(View3D, WheelPitchesWithinLimits) {
    // Looking north and 10 degrees down from a heading of 30 degrees.
    const double h = 30.0 * kPi / 180.0, p = -10.0 * kPi / 180.0;
    const P3D eye(5000, 5000, 3000);
    camera().setEyePOIUp(eye,
                         eye + V3D(std::sin(h) * std::cos(p), std::cos(h) * std::cos(p), std::sin(p)) * 250.0,
                         V3D(0, 0, 1));
    double pitch, heading;
    wheel(view.get(), 120);
    angles(camera().Poi - camera().EyePos, pitch, heading);
    EXPECT_NEAR(pitch, -13.6, 1e-6);
    EXPECT_NEAR(heading, 30.0, 1e-6);
    EXPECT_NEAR((camera().Poi - camera().EyePos).length(), 1.0, 1e-9);
    EXPECT_EQ(camera().EyePos, eye);
    for (int i = 0; i < 40; ++i) wheel(view.get(), 120);
    angles(camera().Poi - camera().EyePos, pitch, heading);
    EXPECT_NEAR(pitch, -89.0, 1e-6);
    EXPECT_NEAR(heading, 30.0, 1e-6);
    for (int i = 0; i < 60; ++i) wheel(view.get(), -120);
    angles(camera().Poi - camera().EyePos, pitch, heading);
    EXPECT_NEAR(pitch, 89.0, 1e-6);
    EXPECT_NEAR(heading, 30.0, 1e-6);
}

TEST_F(View3D, RightButtonOpensTheMenuOncePerPress) {
    QSignalSpy menu(view.get(), &WGlidora::sigOpenPopupMenu);
    const QPoint at(kW / 3, kH / 2);
    const P3D before = camera().EyePos;
    for (int press = 1; press <= 2; ++press) {
        mouse(view.get(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        EXPECT_EQ(menu.count(), press);
        mouse(view.get(), QEvent::MouseMove, at + QPoint(20, 20), Qt::NoButton, Qt::RightButton);
        repeat(*view);
        repeat(*view);
        EXPECT_EQ(menu.count(), press) << "held button and idle repeats";
        mouse(view.get(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    }
    EXPECT_EQ(camera().EyePos, before);
}

// Picking an object selects it; picking it again opens its link or picture
// through the safe opener, which asks first (the link came from a file).
TEST_F(View3D, PickedObjectIsSelectedThenItsLinkOpensSafely) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    auto* linked = new POI(1, 0);
    linked->setLink(QStringLiteral("  https://example.org/hütte  "));
    auto* picture = new POI(0, 0);
    QTemporaryDir dir;
    const QString photo = dir.filePath("Aussicht.jpg");
    test::writeFile(photo.toStdString(), "\xff\xd8\xff");
    picture->drawable2D()->setPicFileName(QFile::encodeName(photo).toStdString());
    auto* dangerous = new POI(1, 0);
    dangerous->setLink(dir.filePath("start.desktop"));
    test::writeFile(dir.filePath("start.desktop").toStdString(), "[Desktop Entry]\n");
    ASSERT_TRUE(gom->addObject(linked) && gom->addObject(picture) && gom->addObject(dangerous));
    ASSERT_NE(linked->drawable3D(), nullptr);
    QSignalSpy selection(gom, &GeoObjectManager::sigSelectionChanged);
    RecordingPrompt prompt;
    prompt.answer(QMessageBox::No);
    prompt.answer(QMessageBox::No);

    view->slotGetSelectedDrawable3D(linked->drawable3D());
    EXPECT_TRUE(linked->isSelected());
    EXPECT_EQ(selection.count(), 1);
    EXPECT_TRUE(prompt.boxes().isEmpty()) << "the first pick only selects";
    view->slotGetSelectedDrawable3D(linked->drawable3D());
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_TRUE(prompt.boxes()[0].text.contains("https://example.org/h"))
        << prompt.boxes()[0].text.toStdString();

    view->slotGetSelectedDrawable3D(picture->drawable3D());
    EXPECT_TRUE(picture->isSelected());
    EXPECT_FALSE(linked->isSelected());
    view->slotGetSelectedDrawable3D(picture->drawable3D());
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_TRUE(prompt.boxes()[1].text.contains("Aussicht.jpg"));

    view->slotGetSelectedDrawable3D(dangerous->drawable3D());
    view->slotGetSelectedDrawable3D(dangerous->drawable3D());
    EXPECT_EQ(prompt.boxes().size(), 2) << "a desktop entry is refused without a question";
    gom->clear();
}

// The demo hills from the demo start camera, compared with a reference
// picture (mean channel difference).
TEST_F(View3D, DemoHillsLookLikeTheReference) {
    view->showGadgets(false);
    ASSERT_TRUE(settle());
    EXPECT_GT(view->terrainMediator()->drawnTileCount(), 0);
    const QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(kW, kH));
    const QString path = QString::fromStdString(test::dataPath("gui/view3d_demo.png"));
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) {
        picture.save(path);
        GTEST_SKIP() << "reference written";
    }
    const QImage reference(path);
    ASSERT_EQ(reference.size(), picture.size());
    double sum = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb a = picture.pixel(x, y), b = reference.pixel(x, y);
            sum +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LT(sum / (3.0 * kW * kH), 4.0);
    // Sky above, terrain below: the top row is the sky's gradient, the
    // bottom row not.
    const QRgb top = picture.pixel(kW / 2, 2), bottom = picture.pixel(kW / 2, kH - 3);
    EXPECT_GT(qBlue(top), qRed(top));
    EXPECT_NE(top, bottom);
}

// A CAMERAS list without cameras ends the program: the message on standard
// output and exit code -1.
TEST(View3DDeathTest, CameraListWithoutCamerasEndsTheProgram) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string scene = test::dataPath("scene3d/cameras_without_cameras.cfg");
    const QString folder = QString::fromStdString(test::dataPath("scene3d/"));
    EXPECT_EXIT(
        {
            // Standard output goes where the death test looks.
            dup2(fileno(stderr), fileno(stdout));
            WGlidora view(nullptr, "3D");
            view.build(nullptr, scene.c_str(), folder, 700, 500, 1);
        },
        ::testing::ExitedWithCode(255), "Can't open camerafile.");
}

}  // namespace

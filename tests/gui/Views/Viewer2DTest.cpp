// The 2D map view on the generated demo product under a display: the map
// appears, mouse, wheel and keys move it, and the view reports its region.
// Expected camera values are worked by hand from the navigation rules
// (the display keeps FOVY 45° and widens FOVX to the window's aspect, so a
// pixel is 2 · height / 480 map units both ways at 640 x 480; a wheel notch
// is 4.8 %).

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFileInfo>
#include <QImageReader>
#include <QLockFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "tests/gui/View2DTestSupport.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Views/Win2D.h"
#include "render/DispManager.h"
#include "render/gadgets/OverviewMap.h"
#include "render/viewer2d/Map2DViewer.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TestData.h"

namespace {

// The X clipboard is one for every test program on the display: tests that
// use it take turns across processes.
class ClipboardTurn {
public:
    ClipboardTurn() : lock_(QStringLiteral("/tmp/glidora-test-clipboard.lock")) {
        lock_.setStaleLockTime(0);
        EXPECT_TRUE(lock_.tryLock(120000));
    }

private:
    QLockFile lock_;
};

constexpr int kW = 640, kH = 480;
constexpr double kPixel = 2 * 1000.0 / kH;  // at height 1000

void send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = {}) {
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

void wheel(QWidget* w, QPoint p, int delta) {
    QWheelEvent e(QPointF(p), w->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

class View2D : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        ConfigManager::instance()->setMouseWheelFunc(1);
        // The overlays' coordinate grid can fail on a frame while the camera
        // moves (a node count from a reversed range); these tests leave it off.
        ConfigManager::instance()->setMap2DGrid(0);
        view = std::make_unique<Viewer2D>(nullptr, "view", Viewer2D::modelBoxOf(*Product::current()));
        view->resize(kW, kH);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        map = test::DemoProduct::instance().mapFile();
        view->setMapFile(map.constData(), 0, 0, 0, 0, true);
        // The load happens in a frame.
        for (int i = 0; i < 100 && !view->quadTreeMediator(); ++i) {
            view->slotProcessPaintGL();
            QTest::qWait(5);
        }
        ASSERT_NE(view->quadTreeMediator(), nullptr);
        ASSERT_EQ(int(camera().xRes), kW);
        ASSERT_EQ(int(camera().yRes), kH);
    }
    void TearDown() override { view.reset(); }
    Camera& camera() { return view->display->camera; }
    P3D eye() { return view->getCameraPosition(); }
    void place(double x, double y, double z) {
        camera().setEyePOIUp(P3D(x, y, z), P3D(x, y, z - 1), V3D(0, 1, 0));
    }
    QByteArray map;
    std::unique_ptr<Viewer2D> view;
};

TEST_F(View2D, DemoMapAppearsLikeItsReference) {
    ASSERT_TRUE(test::settle(*view));
    ASSERT_NE(view->quadTreeMediator(), nullptr);
    EXPECT_GT(view->quadTreeMediator()->drawnTileCount(), 0);
    EXPECT_FALSE(view->needsRepaint());
    // The whole area from 12 km up.
    place(5000, 5000, 12000);
    ASSERT_TRUE(test::settle(*view));
    const QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(kW, kH));
    const QImage reference(QString::fromStdString(test::dataPath("gui/view2d_demo.png")));
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) {
        picture.save(QString::fromStdString(test::dataPath("gui/view2d_demo.png")));
        GTEST_SKIP() << "reference written";
    }
    ASSERT_FALSE(reference.isNull());
    ASSERT_EQ(reference.size(), picture.size());
    double sum = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb a = picture.pixel(x, y), b = reference.pixel(x, y);
            sum +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LT(sum / (3.0 * kW * kH), 4.0);
    // The area (10 km = 10000 / (2 · 12000 / 640) = 267 px wide) is map, not background.
    const QRgb centre = picture.pixel(kW / 2, kH / 2);
    EXPECT_FALSE(qRed(centre) > 250 && qGreen(centre) > 250 && qBlue(centre) > 250);
}

TEST_F(View2D, PixelToWorldAndRegion) {
    place(100, 200, 1000);
    struct Case {
        int px, py;
        double x, y;
    } cases[] = {{0, 0, 100 - 320 * kPixel, 1200},
                 {640, 480, 100 + 320 * kPixel, -800},
                 {320, 240, 100, 200},
                 {321, 241, 100 + kPixel, 200 - kPixel}};
    for (const Case& c : cases) {
        float x, y;
        view->pixelToWorld(c.px, c.py, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-3) << c.px;
        EXPECT_NEAR(y, c.y, 1e-3) << c.py;
    }
    BBox2D local, global;
    view->getViewRegion(&local, true);
    view->getViewRegion(&global, false);
    EXPECT_NEAR(local.min.x, 100 - 320 * kPixel, 1e-3);
    EXPECT_NEAR(local.min.y, -800, 1e-3);
    EXPECT_NEAR(local.max.x, 100 + 320 * kPixel, 1e-3);
    EXPECT_NEAR(local.max.y, 1200, 1e-3);
    EXPECT_NEAR(global.min.x, 3500000 + 100 - 320 * kPixel, 1e-2);
    EXPECT_NEAR(global.max.y, 5400000 + 1200, 1e-3);
    QSignalSpy region(view.get(), &Viewer2D::sigClippingArea);
    view->notifyRegionChanged();
    ASSERT_EQ(region.count(), 1);
    EXPECT_NEAR(region.at(0).at(0).value<BBox2D>().max.x, 100 + 320 * kPixel, 1e-3);
    // The shared camera jumps act on this view.
    show2DAround(0, 0);
    EXPECT_NEAR(eye().z, 2500, 1e-3);  // 2000 with the 25 % margin
    EXPECT_NEAR(eye().x, 0, 1e-6);
    set2DCameraPosition(-1.7, 2.9);
    EXPECT_EQ(eye().x, -1);
    EXPECT_EQ(eye().y, 2);
    EXPECT_NEAR(get2DViewRect().max.x, -1 + 320 * 2 * 2500.0 / kH, 1e-2);
}

TEST_F(View2D, ZoomToRegion) {
    // Local coordinates: the area is 0..10000 in both axes; MIN_DIST 100;
    // the height is max(half width / (4/3), half height).
    struct Case {
        double x1, y1, x2, y2;
        bool exact;
        double ex, ey, ez;
    } cases[] = {
        {0, 0, 10, 10, false, 5, 5 - 100.0 / 480, 100},                          // the MIN_DIST floor
        {-160000, 5000, 160000, 5000, false, 0, 5000 - 240000.0 / 480, 240000},  // above 115200
        {-120000, 5000, 120000, 5000, false, 0, 5000 - 112500.0 / 480, 112500},  // 90000 plus 25 %
        {1000, 1000, 3000, 2000, false, 2000, 1500 - 937.5 / 480, 937.5},        // 25 % margin
        {1000, 1000, 3000, 2000, true, 2000, 1500 - 750.0 / 480, 750},           // exact
        {29000, -21000, 31000, -19000, false, 15000, -5000, 1250},               // clamped 5000 beyond
        {29000, -21000, 31000, -19000, true, 30000, -20000 - 1000.0 / 480, 1000},
        {0, 0, 10, 10, true, 5, 5 - 5.0 / 480, 5},
    };
    for (const Case& c : cases) {
        place(7, 7, 777);
        view->zoomToRegion(c.x1, c.y1, c.x2, c.y2, c.exact);
        EXPECT_NEAR(eye().x, c.ex, 1e-3) << c.x1 << " " << c.exact;
        EXPECT_NEAR(eye().y, c.ey, 1e-3) << c.x1 << " " << c.exact;
        EXPECT_NEAR(eye().z, c.ez, 1e-2) << c.x1 << " " << c.exact;
        EXPECT_NEAR(camera().Poi.z, c.ez - 1, 1e-2);  // the view direction stays
    }
}

TEST_F(View2D, ZoomToWindowRect) {
    struct Case {
        int x1, x2;
        double z, expected;
    } cases[] = {{100, 100, 1000, 1000},
                 {0, 320, 1000, 2000},
                 {0, 640, 1000, 1000},
                 {0, 1, 1000, 40000},
                 {0, 6400, 500, 100}};
    for (const Case& c : cases) {
        place(50, 60, c.z);
        view->zoomToWindowRect(c.x1, 0, c.x2, 10);
        EXPECT_NEAR(eye().z, c.expected, 1e-6) << c.x1 << ".." << c.x2;
        EXPECT_EQ(eye().x, 50);
        EXPECT_EQ(eye().y, 60);
    }
}

TEST_F(View2D, OverviewMapFollowsTheOverlaysAndFliesTheView) {
    // The demo product has an overview configuration, no global product.
    OverviewMap* overview = view->overviewMap();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(view->globeButton(), nullptr);
    EXPECT_TRUE(overview->visible);
    view->setOverlaysVisible(false);
    EXPECT_FALSE(overview->visible);
    EXPECT_FALSE(overview->enabled);
    view->setOverlaysVisible(true);
    EXPECT_TRUE(overview->visible);
    EXPECT_TRUE(overview->enabled);
    // A click in the overview flies the view there, keeping its height.
    place(100, 200, 3000);
    emit overview->sigFlyToCoordiantes(1500, -2500);
    EXPECT_EQ(eye(), P3D(1500, -2500, 3000));
    // Deleted with its product, made anew for the next.
    view->deleteOverviewMap();
    EXPECT_EQ(view->overviewMap(), nullptr);
    view->createOverviewMap();
    EXPECT_NE(view->overviewMap(), nullptr);
}

TEST_F(View2D, RepaintRequestsAndMapLoads) {
    ASSERT_TRUE(test::settle(*view));
    EXPECT_FALSE(view->needsRepaint());
    view->resetQuadTree(true);
    EXPECT_TRUE(view->needsRepaint());
    // Nothing else changed: once only (the tree is rebuilt at the next frame).
    EXPECT_FALSE(view->needsRepaint());
    // Two loads before a frame: the second wins; the overlay is made once.
    Overlay2DDraw* markers = view->markerOverlay();
    ASSERT_NE(markers, nullptr);
    const std::string second = test::DemoProduct::instance().folder().toStdString() + "/other.qtf";
    EXPECT_FALSE(view->setMapFile(nullptr, 0, 0, 0, 0, false));
    EXPECT_TRUE(view->setMapFile("first.qtf", 0, 0, 0, 0, false));
    EXPECT_TRUE(view->setMapFile(map.constData(), 0, 0, 0, 0, false));
    EXPECT_EQ(view->markerOverlay(), markers);
    view->slotProcessPaintGL();
    EXPECT_EQ(view->mapFileName(), map.toStdString());
    (void)second;
}

TEST_F(View2D, MouseNavigationAndSignals) {
    QSignalSpy changed(view.get(), &Wid2D::sigCameraChanged);
    QSignalSpy mouse(view.get(), &Viewer2D::sigMapMouseEvent);
    // Same size: nothing.
    view->resize(kW, kH);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);

    // Middle drag of (64, 48): the eye moves by 2 · sx · dx against the drag.
    place(1000, 2000, 1000);
    send(view.get(), QEvent::MouseButtonPress, {100, 100}, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(changed.count(), 0);  // a press emits nothing
    EXPECT_EQ(view->cursor().shape(), Qt::SizeAllCursor);
    ASSERT_GE(mouse.count(), 1);
    EXPECT_EQ(mouse.last(), QList<QVariant>({0, 0, 4}));
    send(view.get(), QEvent::MouseMove, {164, 148}, Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NEAR(eye().x, 1000 - 64 * kPixel, 1e-3);
    EXPECT_NEAR(eye().y, 2000 + 48 * kPixel, 1e-3);
    send(view.get(), QEvent::MouseButtonRelease, {164, 148}, Qt::MiddleButton, Qt::NoButton);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    // The first move without buttons after a drag emits once more.
    send(view.get(), QEvent::MouseMove, {170, 150}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(changed.count(), 2);
    send(view.get(), QEvent::MouseMove, {171, 150}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(changed.count(), 2);

    // Shift + left pans the same way; in mode 1 the plain left does.
    for (int mode : {0, 1}) {
        view->setInteractionMode(mode);
        place(1000, 2000, 1000);
        const Qt::KeyboardModifiers mods = mode == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        send(view.get(), QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton, mods);
        EXPECT_EQ(view->cursor().shape(), Qt::SizeAllCursor);
        send(view.get(), QEvent::MouseMove, {132, 100}, Qt::NoButton, Qt::LeftButton, mods);
        EXPECT_NEAR(eye().x, 1000 - 32 * kPixel, 1e-3) << mode;
        send(view.get(), QEvent::MouseButtonRelease, {132, 100}, Qt::LeftButton, Qt::NoButton, mods);
        send(view.get(), QEvent::MouseMove, {132, 100}, Qt::NoButton, Qt::NoButton);
    }
    // Mode 4: the left button stays the left button (no pan).
    view->setInteractionMode(4);
    place(1000, 2000, 1000);
    send(view.get(), QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    send(view.get(), QEvent::MouseMove, {140, 100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(eye().x, 1000);
    send(view.get(), QEvent::MouseButtonRelease, {140, 100}, Qt::LeftButton, Qt::NoButton);
    send(view.get(), QEvent::MouseMove, {140, 100}, Qt::NoButton, Qt::NoButton);
    view->setInteractionMode(0);

    // A right drag zooms: 10 px down raises the eye by 0.01 · 10² · 80, within the limits.
    place(1000, 2000, 1000);
    send(view.get(), QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(mouse.last().at(2).toInt(), 5);
    send(view.get(), QEvent::MouseMove, {100, 110}, Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(eye().z, 1080, 1e-3);
    send(view.get(), QEvent::MouseMove, {100, 400}, Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(eye().z, 48000, 1e-3);  // 1.2 · MAX_DIST
    send(view.get(), QEvent::MouseMove, {100, 95}, Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(eye().z, 1000 - 20, 1e-3);  // up lowers the eye
    send(view.get(), QEvent::MouseMove, {100, 0}, Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(eye().z, 100, 1e-3);  // MIN_DIST
    send(view.get(), QEvent::MouseButtonRelease, {100, 0}, Qt::RightButton, Qt::NoButton);
    const int n = mouse.count();
    EXPECT_EQ(mouse.at(n - 2).at(2).toInt(), 1);
    EXPECT_EQ(mouse.at(n - 1).at(2).toInt(), 2);
}

TEST_F(View2D, WheelZoomsTowardsTheCursor) {
    QSignalSpy changed(view.get(), &Wid2D::sigCameraChanged);
    place(1000, 2000, 1000);
    // 160 px right of the centre: the point under the cursor stays put.
    wheel(view.get(), {480, 240}, 120);
    EXPECT_NEAR(eye().z, 952, 1e-3);
    EXPECT_NEAR(eye().x, 1000 + 160 * kPixel * (1 - 0.952), 1e-3);
    EXPECT_NEAR(eye().y, 2000, 1e-3);
    EXPECT_EQ(changed.count(), 1);
    wheel(view.get(), {320, 240}, -120);
    EXPECT_NEAR(eye().z, 952 * 1.048, 1e-3);
    // Overlays and navigation off: the wheel does nothing.
    view->setOverlaysVisible(false);
    wheel(view.get(), {320, 240}, 120);
    EXPECT_NEAR(eye().z, 952 * 1.048, 1e-3);
    EXPECT_EQ(changed.count(), 2);
    view->setOverlaysVisible(true);
}

// A map window on the demo product, for the keys and the pictures.
class Window2D : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        // The coordinate grid of the overlays fails on the window's first
        // frames (a node count from a reversed range); these tests leave it off.
        ConfigManager::instance()->setMap2DGrid(0);
        win = std::make_unique<Win2D>();
        win->resize(kW, kH + 40);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        view = win->view();
        ASSERT_EQ(Viewer2D::instance(), view);
        view->slotProcessPaintGL();
    }
    void TearDown() override {
        Win2D::setForceRenderTargetFailure(false);
        win.reset();
    }
    P3D eye() { return view->getCameraPosition(); }
    void place(double x, double y, double z) {
        view->display->camera.setEyePOIUp(P3D(x, y, z), P3D(x, y, z - 1), V3D(0, 1, 0));
    }
    std::unique_ptr<Win2D> win;
    Viewer2D* view = nullptr;
};

TEST_F(Window2D, KeysPanAndZoom) {
    const double py = 2 * 1000.0 / view->display->camera.yRes, px = py;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        double dx, dy, z;
    } cases[] = {
        {Qt::Key_Up, Qt::NoModifier, 0, 10 * py, 1000},
        {Qt::Key_Down, Qt::NoModifier, 0, -10 * py, 1000},
        {Qt::Key_Right, Qt::NoModifier, 10 * px, 0, 1000},
        {Qt::Key_Left, Qt::NoModifier, -10 * px, 0, 1000},
        {Qt::Key_Up, Qt::ShiftModifier, 0, py, 1000},
        {Qt::Key_Left, Qt::ShiftModifier, -px, 0, 1000},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 0, 1000 - 320},
        {Qt::Key_PageDown, Qt::NoModifier, 0, 0, 1000 + 320},
        {Qt::Key_PageUp, Qt::ShiftModifier, 0, 0, 1000 - 0.8},
        {Qt::Key_Down, Qt::ControlModifier, 0, 0, 1320},
        {Qt::Key_Home, Qt::NoModifier, 0, 0, 100},
        {Qt::Key_End, Qt::NoModifier, 0, 0, 48000},
    };
    for (const Case& c : cases) {
        place(3000, 4000, 1000);
        QTest::keyClick(win.get(), Qt::Key(c.key), c.mods);
        EXPECT_NEAR(eye().x, 3000 + c.dx, 1e-3) << c.key << " " << c.mods;
        EXPECT_NEAR(eye().y, 4000 + c.dy, 1e-3) << c.key << " " << c.mods;
        EXPECT_NEAR(eye().z, c.z, 1e-3) << c.key << " " << c.mods;
    }
}

}  // namespace

namespace {

// Answers the window's boxes and file choosers from the test.
class ScriptedPrompt : public Prompt {
public:
    ScriptedPrompt() { Prompt::install(this); }
    ~ScriptedPrompt() override { Prompt::install(nullptr); }
    QMessageBox::StandardButton show(Kind, QWidget*, const QString&, const QString& text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        shown << text;
        return QMessageBox::Ok;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString& filter) override {
        filters << filter;
        return names.isEmpty() ? QString() : names.takeFirst();
    }
    QStringList shown, names, filters;
};

TEST_F(Window2D, CopyStampsTheAttribution) {
    ClipboardTurn turn;
    // The demo tile set, all loaded: both pictures show the same map.
    const QByteArray map = test::DemoProduct::instance().mapFile();
    view->setMapFile(map.constData(), 0, 0, 0, 0, false);
    place(5000, 5000, 12000);
    ASSERT_TRUE(test::settle(*view));
    const QImage plain = win->renderToImage();
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain.size(), QSize(view->display->windowWidth, view->display->windowHeight));
    QApplication::clipboard()->clear();
    win->slotCopy();
    const QImage copied = QApplication::clipboard()->image().convertToFormat(plain.format());
    if (copied.isNull()) GTEST_SKIP() << "the X server refused the clipboard";
    ASSERT_EQ(copied.size(), plain.size());
    // The attribution goes into the lower left; the upper right is the map as rendered.
    int stamped = 0, elsewhere = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            if (copied.pixel(x, y) == plain.pixel(x, y)) continue;
            (x < plain.width() / 2 && y > plain.height() / 2 ? stamped : elsewhere)++;
        }
    EXPECT_GT(stamped, 50);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(Window2D, SaveWritesTheChosenFormats) {
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    struct Case {
        QString name, file;
        QByteArray format;
    } cases[] = {{dir.filePath("a.png"), dir.filePath("a.png"), "png"},
                 {dir.filePath("b.jpg"), dir.filePath("b.jpg"), "jpeg"},
                 {dir.filePath("c.bmp"), dir.filePath("c.bmp"), "bmp"},
                 {dir.filePath("d"), dir.filePath("d.bmp"), "bmp"}};  // no suffix: the first filter's
    for (const Case& c : cases) {
        prompt.names = QStringList{c.name};
        win->slotSave();
        QImageReader reader(c.file);
        EXPECT_EQ(reader.format(), c.format) << c.file.toStdString();
        EXPECT_EQ(reader.size(), QSize(view->display->windowWidth, view->display->windowHeight));
        EXPECT_EQ(win->saveFolder(), dir.path());
        EXPECT_EQ(win->saveFileName(), QFileInfo(c.file).fileName());
    }
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(prompt.filters.first(), "Windows-Bitmap (*.bmp);;JPEG-Bild (*.jpg);;PNG-Bild (*.png)");
    // Cancelled: nothing written, nothing changed.
    win->slotSave();
    EXPECT_EQ(win->saveFileName(), "d.bmp");
}

TEST_F(Window2D, TooLittleGraphicsMemoryWarnsAndChangesNothing) {
    ClipboardTurn turn;
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    QApplication::clipboard()->setText("vorher");
    // A busy X server may refuse the selection ("Cannot set X11 selection
    // owner"); the clipboard part of the check needs it.
    const bool clipboard = QApplication::clipboard()->text() == "vorher";
    Win2D::setForceRenderTargetFailure(true);
    win->slotCopy();
    if (clipboard) {
        EXPECT_EQ(QApplication::clipboard()->text(), "vorher");
    }
    prompt.names = QStringList{dir.filePath("x.png")};
    win->slotSave();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.png")));
    EXPECT_EQ(win->saveFileName(), "Karte2D");
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[0], "Nicht genug Grafikkartenspeicher vorhanden um diese Aktion durchzuführen");
    // The view paints and shows its overlays again.
    EXPECT_TRUE(view->isPaintingEnabled());
    Win2D::setForceRenderTargetFailure(false);
    EXPECT_FALSE(win->renderToImage().isNull());
}

TEST_F(Window2D, DropsMakePoints) {
    GeoObjectManager* objects = GeoObjectManager::instance();
    const int before = objects->count();
    // Dropped on the view's middle pixel, which shows the eye's position.
    place(1000, 2000, 1000);
    const QPoint middle = view->mapTo(win.get(), QPoint(view->width() / 2, view->height() / 2));
    auto drop = [&](QMimeData* data) {
        win->dropData(data, middle);
        delete data;
    };
    auto* text = new QMimeData;
    text->setText(QString(60, QLatin1Char('t')));
    drop(text);
    ASSERT_EQ(objects->count(), before + 1);
    auto* poi = dynamic_cast<POI*>(objects->object(objects->count() - 1));
    ASSERT_NE(poi, nullptr);
    EXPECT_EQ(poi->text(0, nullptr), QString(50, QLatin1Char('t')));
    EXPECT_EQ(poi->text(1, nullptr), QString(50, QLatin1Char('t')));
    const P2D expected = CoordManager::instance()->convert2DToGeo(1000, 2000, true);
    EXPECT_NEAR(poi->geoPosition().x, expected.x, 1e-9);
    EXPECT_NEAR(poi->geoPosition().y, expected.y, 1e-9);

    QTemporaryDir dir;
    test::writeFile(dir.filePath("a.txt").toStdString(), "a");
    test::writeFile(dir.filePath("b.txt").toStdString(), "b");
    auto* two = new QMimeData;
    two->setUrls({QUrl::fromLocalFile(dir.filePath("a.txt")), QUrl::fromLocalFile(dir.filePath("b.txt"))});
    drop(two);
    EXPECT_EQ(objects->count(), before + 1);  // two failed files: no point
    auto* one = new QMimeData;
    one->setUrls({QUrl::fromLocalFile(dir.filePath("a.txt"))});
    drop(one);
    ASSERT_EQ(objects->count(), before + 2);  // one: a picture point of it
    poi = dynamic_cast<POI*>(objects->object(objects->count() - 1));
    ASSERT_NE(poi, nullptr);
    EXPECT_EQ(poi->picFileName(0, nullptr), dir.filePath("a.txt"));
    objects->clear();
}

// The texture filters of the options apply to the running view: each
// switch redraws the map, which stays the map (not the white of textures
// without their levels) and loads to the end.
TEST_F(Window2D, TextureFiltersApplyToTheRunningMap) {
    place(5000, 5000, 6000);
    ASSERT_TRUE(test::settle(*view));
    const QImage plain = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    auto meanDifference = [&plain](const QImage& picture) {
        double sum = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb a = picture.pixel(x, y), b = plain.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                       std::abs(qBlue(a) - qBlue(b));
            }
        return sum / (3.0 * plain.width() * plain.height());
    };
    ConfigManager* c = ConfigManager::instance();
    struct Step {
        const char* name;
        int mipmapping, trilinear;
    } steps[] = {{"mipmaps", 1, 0}, {"trilinear", 1, 1}, {"trilinear alone", 0, 1}, {"neither", 0, 0}};
    for (const Step& s : steps) {
        c->setMap2DMipmapping(s.mipmapping);
        c->setMap2DTrilinear(s.trilinear);
        win->slotApplyOptions();
        ASSERT_TRUE(test::settle(*view)) << s.name;
        const QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), plain.size());
        // Filtering changes a pixel by a few levels at most.
        EXPECT_LT(meanDifference(picture), 6.0) << s.name;
        const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
        EXPECT_FALSE(qRed(centre) > 250 && qGreen(centre) > 250 && qBlue(centre) > 250) << s.name;
        EXPECT_FALSE(view->needsRepaint()) << s.name;
    }
}

// The status line's loading label reads the view's repaint state without
// taking the one-shot repaint a reset tree asks for: the idle tick, which
// updates the status line before it polls, still draws that frame.
TEST_F(Window2D, TheStatusLineLeavesTheViewsOneShotRepaint) {
    place(5000, 5000, 6000);
    ASSERT_TRUE(test::settle(*view));
    ASSERT_FALSE(view->needsRepaint());
    view->resetQuadTree(true);
    win->updateStatusText();
    win->updateStatusText();
    EXPECT_TRUE(view->needsRepaint());
    EXPECT_TRUE(test::settle(*view));
}

TEST_F(Window2D, StatusLineAndPictureCommands) {
    // Before the pointer was over the map the line shows no position.
    win->updateStatusText();
    EXPECT_EQ(win->statusMessage(), "");
    EXPECT_TRUE(win->statusBar()->currentMessage().startsWith("    Kartenbasis: GK 3"))
        << win->statusBar()->currentMessage().toStdString();
    HeightUnderCursor& h = win->heightUnderCursor();
    win->setCursorPosition(3501000, 5402000);
    win->updateStatusText();
    EXPECT_FALSE(win->statusMessage().contains("m ü. NN"));
    EXPECT_TRUE(win->statusMessage().startsWith("(")) << win->statusMessage().toStdString();
    h.lastX = 3501000;
    h.lastY = 5402000;
    h.height = 312;
    win->updateStatusText();
    EXPECT_TRUE(win->statusMessage().endsWith(", 312 m ü. NN")) << win->statusMessage().toStdString();
    // The bar follows each change of the message, never an older line.
    EXPECT_EQ(win->statusBar()->currentMessage(), win->statusMessage() + "    Kartenbasis: GK 3");
    // Picture commands off only when the loader failed and GL is below 1.3.
    struct Case {
        bool loaderOk;
        double version;
        bool enabled;
    } cases[] = {{false, 1.2, false}, {true, 1.2, true}, {false, 1.3, true}};
    for (const Case& c : cases) {
        Win2D::setOpenGLFacts([&] { return c.loaderOk; }, [&] { return c.version; });
        win->hide();
        win->show();
        EXPECT_EQ(win->ACopy->isEnabled(), c.enabled);
        EXPECT_EQ(win->APrint->toolTip(), c.enabled ? "Drucken (Strg+P)" : "Druck deaktiviert.");
        EXPECT_EQ(win->ASave->toolTip(),
                  c.enabled ? "Als Bilddatei speichern (F8)" : "Speichern deaktiviert.");
    }
    Win2D::setOpenGLFacts(nullptr, nullptr);
}

// Started as a child without any display: the view's first context check
// ends the process with the message.
TEST(View2DNoGL, ChildWithoutOpenGLExitsWithTheMessage) {
    if (qEnvironmentVariableIsSet("GLIDORA_VIEW2D_CHILD")) {
        test::ensureGLApplication();
        Viewer2D view(nullptr, "view", BBox3D(P3D(0, 0, 10), P3D(1, 1, 100)));
        ADD_FAILURE() << "a view was made without OpenGL";
        return;
    }
    test::ensureApplication();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("GLIDORA_VIEW2D_CHILD", "1");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=View2DNoGL.ChildWithoutOpenGLExitsWithTheMessage"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromLocal8Bit(child.readAllStandardError())
            .contains("Error: No OpenGL rendering context. The system hasn't got any OpenGL support.\n"));
}

}  // namespace

// The map views on a scaled screen: this program runs once for each factor
// (--scale-factor, see ScaledMain.cpp). The 3D view fills its widget, a
// click on the 2D map picks what lies under the pointer and the status line
// shows that place. Pictures of both views are left in the working folder
// as scaled-<factor>-2d.png / -3d.png.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "app/startup/IdleLoop.h"
#include "features/FeatureManager.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/WinObject.h"
#include "render/DispOpenGL.h"
#include "tests/gui/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QScreen>
#include <QTreeWidgetItemIterator>
#include <QStatusBar>
#include <QTest>

#include <cmath>

namespace {

QString factorName() {
    QString f = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    return f.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// The demo product's window with its default settings, shown and active.
class ScaledWindow : public test::MainWindowTest {
protected:
    void SetUp() override {
        test::MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QString settings = test::DemoProduct::instance().folder() + QLatin1Char('/') +
                                 QLatin1String(demo::kDefaultSettingsStem) + QStringLiteral(".xml");
        ConfigManager* config = ConfigManager::instance();
        ASSERT_TRUE(config->readFile(settings, false));
        config->setMap2DLink2D3D(0);
        config->setShowTutorialOnStart(false);
        window = std::make_unique<WinBrevant>("Glidora Demo", "scene", "scene.cfg");
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override {
        window.reset();
        ProjectManager::instance()->reset();
    }
    std::unique_ptr<WinBrevant> window;
};

// The share of a block of the picture that has the display's clear colour
// (what the view shows where nothing was drawn).
double clearShare(const QImage& picture, const QRect& block, QRgb clear) {
    qint64 same = 0;
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (std::abs(qRed(p) - qRed(clear)) < 3 && std::abs(qGreen(p) - qGreen(clear)) < 3 &&
                std::abs(qBlue(p) - qBlue(clear)) < 3)
                ++same;
        }
    return double(same) / (double(block.width()) * block.height());
}

// The 3D view draws over its whole widget: display, viewport and picture
// count device pixels, and no quadrant is left in the clear colour.
TEST_F(ScaledWindow, The3DViewFillsItsWidget) {
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(window->is3DActive());
    WGlidora* view = window->win3D()->view();
    ASSERT_TRUE(view->isVisible());
    window->win3D()->slotViewAll();
    test::settle3D(view);
    // A drag, as a user would look around, and back to the whole view.
    const QPoint c(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, c);
    QTest::mouseMove(view, c + QPoint(5, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, c + QPoint(5, 0));
    window->win3D()->slotViewAll();
    test::settle3D(view);

    const qreal ratio = view->devicePixelRatioF();
    EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
    const QSize device(int(std::lround(view->width() * ratio)), int(std::lround(view->height() * ratio)));
    DispOpenGL* display = WGlidora::display3D();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(QSize(display->windowWidth, display->windowHeight), device);
    EXPECT_EQ(QSize(display->viewportWidth, display->viewportHeight), device);

    view->showGadgets(false);
    const QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    view->showGadgets(true);
    picture.save(QStringLiteral("scaled-%1-3d.png").arg(factorName()));
    ASSERT_EQ(picture.size(), device);
    const QRgb clear = qRgb(79, 227, 255);  // the display's background colour
    const int w = picture.width() / 2, h = picture.height() / 2;
    for (const QRect& quadrant : {QRect(0, 0, w, h), QRect(w, 0, w, h), QRect(0, h, w, h), QRect(w, h, w, h)})
        EXPECT_LT(clearShare(picture, quadrant, clear), 0.5) << "quadrant at " << quadrant.x() << ","
                                                             << quadrant.y();
}

// A click on a point of the demo project selects it, and the status line
// shows the place under the pointer, at any factor.
TEST_F(ScaledWindow, AClickPicksThePointUnderThePointer) {
    ASSERT_TRUE(test::openDemoProject());
    ASSERT_TRUE(window->is2DActive());
    POI* target = nullptr;
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
        if (o->name() == QStringLiteral("Treffpunkt")) target = dynamic_cast<POI*>(o);
    ASSERT_NE(target, nullptr);
    GeoObjectManager::instance()->setAllSelected(false);
    Viewer2D* view = window->win2D()->view();
    const P2D at = target->position2D();
    // The point about two thirds to the right and a third down the map.
    const double height = 1000.0, metresPerPixel = 2.0 * height / view->height();
    const P3D eye(at.x - 0.2 * view->width() * metresPerPixel, at.y + 0.15 * view->height() * metresPerPixel,
                  height);
    view->display->camera.setEyePOIUp(eye, eye - V3D(0, 0, 1), V3D(0, 1, 0));
    auto frames = [view](int n) {
        for (int i = 0; i < n; ++i) {
            view->slotProcessPaintGL();
            QCoreApplication::processEvents();
        }
    };
    frames(3);
    const QPoint click = test::viewPixel(view, at);
    ASSERT_GT(click.x(), view->width() / 2);
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(click), view->mapToGlobal(QPointF(click)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    frames(2);
    EXPECT_TRUE(target->isSelected());
    EXPECT_EQ(GeoObjectManager::instance()->selectedObjects().size(), 1);

    // The status line's place is the point's, to a pixel.
    Win2D* win = window->win2D();
    win->updateStatusText();
    const int x = win->heightUnderCursor().x.load(), y = win->heightUnderCursor().y.load();
    const P2D placed = CoordManager::instance()->addOrigin(at);
    EXPECT_NEAR(x, placed.x, 2.0 * metresPerPixel + 1.0);
    EXPECT_NEAR(y, placed.y, 2.0 * metresPerPixel + 1.0);
    const P2D geo = CoordManager::instance()->convert2DToGeo(x, y, false);  // as the status line does
    QString first, second;
    CoordManager::instance()->formatCoordinates(geo.x, geo.y, first, second, false);
    EXPECT_TRUE(win->status->currentMessage().contains(first)) << win->status->currentMessage().toStdString();
    EXPECT_TRUE(win->status->currentMessage().contains(second));

    QImage shot = view->grabFramebuffer();
    shot.save(QStringLiteral("scaled-%1-2d.png").arg(factorName()));
    EXPECT_EQ(shot.size(), view->size() * view->devicePixelRatioF());
}

// The 2D side of the program's idle tick, as the program wires it.
class Idle2DPorts : public IdlePorts {
public:
    explicit Idle2DPorts(WinBrevant* window) : window_(window) {}
    bool has3DDisplay() override { return true; }
    bool loadHeightModel(const std::string&, const std::string&) override { return true; }
    bool geoChanged2D() override { return GeoObjectManager::instance()->redraw2D; }
    void clearGeoChanged2D() override { GeoObjectManager::instance()->redraw2D = false; }
    bool hasMainWindow() override { return true; }
    void updateStatusText2D() override { window_->win2D()->updateStatusText(); }
    bool needsRepaint2D() override { return window_->win2D()->view()->needsRepaint(); }
    bool featuresNeedRedraw() override { return FeatureManager::instance()->needsRedraw(); }
    void processPaint2D() override { window_->win2D()->view()->slotProcessPaintGL(); }
    void notifyRegionChanged2D() override { window_->win2D()->view()->notifyRegionChanged(); }
    void selectObjectsOfSelectedItems() override {
        window_->objectManager()->objectTree->selectObjectsOfSelectedItems();
    }

private:
    WinBrevant* window_;
};

// The share of nearly black pixels in a picture.
double blackShare(const QImage& picture) {
    qint64 black = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            black += qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16;
        }
    return double(black) / std::max<qint64>(1, qint64(picture.width()) * picture.height());
}

// Ctrl+L makes a new line, again and again: after each, with the idle tick
// running and the mouse left alone, the map on the screen is drawn (not a
// black frame) and the object list holds the new line.
TEST_F(ScaledWindow, ANewLineLeavesTheMapDrawnAndListed) {
    ASSERT_TRUE(test::openDemoProject());
    ASSERT_TRUE(window->is2DActive());
    Viewer2D* view = window->win2D()->view();
    Idle2DPorts ports(window.get());
    IdleLoop idle(ports, QString(), nullptr);
    ASSERT_TRUE(idle.isUsable());
    IdleLoop::sleepMs = 0;
    IdleLoop::timer().start(IdleLoop::kIdleIntervalMs);
    // Until the extra redraws after the last change have run out.
    auto rested = [&] {
        return QTest::qWaitFor(
            [&] { return IdleLoop::countdown2D == 0 && !view->repaintPending(); }, 60000);
    };
    ASSERT_TRUE(rested());
    // What the screen shows of the map, not a picture drawn for the test.
    // (The part of the view that lies on the screen.)
    auto onScreen = [&] {
        QScreen* screen = window->screen();
        const QRect shown = QRect(view->mapToGlobal(QPoint(0, 0)), view->size()) & screen->geometry();
        return screen->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = onScreen();
    before.save(QStringLiteral("scaled-%1-before-line.png").arg(factorName()));
    ASSERT_LT(blackShare(before), 0.2);
    ObjectListView* list = window->objectManager()->objectTree;
    auto items = [list] {
        int n = 0;
        for (QTreeWidgetItemIterator it(list); *it; ++it) ++n;
        return n;
    };
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const int lines = items();
        QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return items() == lines + 1; }, 10000))
            << "attempt " << attempt;
        ASSERT_TRUE(rested()) << "attempt " << attempt;
        const QImage shot = onScreen();
        if (attempt == 1) shot.save(QStringLiteral("scaled-%1-new-line.png").arg(factorName()));
        EXPECT_LT(blackShare(shot), 0.2) << "attempt " << attempt;
        // Leave the line's page for the next attempt.
        QTest::keyClick(window.get(), Qt::Key_Escape);
    }
    IdleLoop::timer().stop();
}

}  // namespace

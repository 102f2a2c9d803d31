// The map views on a scaled screen: this program runs once for each factor
// (--scale-factor, see ScaledMain.cpp). The 3D view fills its widget, a
// click on the 2D map picks what lies under the pointer and the status line
// shows that place. Pictures of both views are left in the working folder
// as scaled-<factor>-2d.png / -3d.png.
#include "GPSModels/NMEAGPS.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "LCGeoObj/SignPicture.h"
#include "app/ConfigManager.h"
#include "app/startup/IdleLoop.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "gui/GPS/WinGPSMaus.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "render/DispOpenGL.h"
#include "routing/RoutingEngine.h"
#include "tests/gui/GpsTestSupport.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/gui/SearchChoiceSupport.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <sys/resource.h>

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
        EXPECT_LT(clearShare(picture, quadrant, clear), 0.5)
            << "quadrant at " << quadrant.x() << "," << quadrant.y();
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

// The demo project open in the window with the program's idle tick running;
// what the screen shows of the map once the view has come to rest.
class ScaledProject : public ScaledWindow {
protected:
    void SetUp() override {
        ScaledWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(test::openDemoProject());
        ASSERT_TRUE(window->is2DActive());
        view = window->win2D()->view();
        list = window->objectManager()->objectTree;
        ports = std::make_unique<Idle2DPorts>(window.get());
        idle = std::make_unique<IdleLoop>(*ports, QString(), nullptr);
        ASSERT_TRUE(idle->isUsable());
        IdleLoop::sleepMs = 0;
        IdleLoop::timer().start(IdleLoop::kIdleIntervalMs);
        ASSERT_TRUE(rested());
    }
    void TearDown() override {
        IdleLoop::timer().stop();
        idle.reset();
        ScaledWindow::TearDown();
    }
    // Until the extra redraws after the last change have run out and no
    // feature cell is still loading (the idle tick draws again for those).
    bool rested() {
        return QTest::qWaitFor(
            [&] {
                return IdleLoop::countdown2D == 0 && !view->repaintPending() &&
                       !FeatureManager::instance()->needsRedraw();
            },
            60000);
    }
    // The part of the view that lies on the screen, in view coordinates.
    QRect shownPart() const {
        const QRect global =
            QRect(view->mapToGlobal(QPoint(0, 0)), view->size()) & window->screen()->geometry();
        return QRect(view->mapFromGlobal(global.topLeft()), global.size());
    }
    // What the screen shows of the map, not a picture drawn for the test
    // (the window raised first: other test programs may share the screen).
    QImage onScreen() const {
        window->raise();
        const QRect shown(view->mapToGlobal(shownPart().topLeft()), shownPart().size());
        return window->screen()
            ->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    int items() const {
        int n = 0;
        for (QTreeWidgetItemIterator it(list); *it; ++it) ++n;
        return n;
    }
    QTreeWidgetItem* itemNamed(const QString& name) const {
        for (QTreeWidgetItemIterator it(list); *it; ++it)
            if ((*it)->text(0) == name) return *it;
        return nullptr;
    }
    Viewer2D* view = nullptr;
    ObjectListView* list = nullptr;
    std::unique_ptr<Idle2DPorts> ports;
    std::unique_ptr<IdleLoop> idle;
};

// Ctrl+L makes a new line, again and again: after each, with the idle tick
// running and the mouse left alone, the map on the screen is drawn (not a
// black frame) and the object list holds the new line.
TEST_F(ScaledProject, ANewLineLeavesTheMapDrawnAndListed) {
    const QImage before = onScreen();
    before.save(QStringLiteral("scaled-%1-before-line.png").arg(factorName()));
    ASSERT_LT(blackShare(before), 0.2);
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const int lines = items();
        QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return items() == lines + 1; }, 10000)) << "attempt " << attempt;
        ASSERT_TRUE(rested()) << "attempt " << attempt;
        const QImage shot = onScreen();
        if (attempt == 1) shot.save(QStringLiteral("scaled-%1-new-line.png").arg(factorName()));
        EXPECT_LT(blackShare(shot), 0.2) << "attempt " << attempt;
        // Leave the line's page for the next attempt.
        QTest::keyClick(window.get(), Qt::Key_Escape);
    }
}

// The number of pixels of a square around a picture point that differ
// clearly between two pictures of the same size.
int changedPixels(const QImage& a, const QImage& b, QPoint centre, int radius) {
    int changed = 0;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
            if (!a.valid(x, y) || !b.valid(x, y)) continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            changed += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                           std::abs(qBlue(p) - qBlue(q)) >
                       60;
        }
    return changed;
}

// Deleting and renaming in the object manager, as a user does it: the
// object picked in the list, then deleted with Shift+Del or the menu
// command, or renamed in the list (F2) or on its property page. At once,
// with the mouse left alone, the list shows the change and the map on the
// screen is drawn again: no black frame, a deleted object's pixels gone.
// Each case a few times (a deletion undone for the next try).
TEST_F(ScaledProject, DeletingOrRenamingRedrawsTheMapAndTheList) {
    enum class How { DeleteKey, DeleteCommand, RenameInList, RenameOnPage };
    struct Case {
        const char* object;
        How how;
    };
    const Case cases[] = {
        {"Rundtour Hochwald", How::DeleteKey},     {"Treffpunkt", How::DeleteKey},
        {"Rundtour Hochwald", How::DeleteCommand}, {"Treffpunkt", How::DeleteCommand},
        {"Rundtour Hochwald", How::RenameInList},  {"Treffpunkt", How::RenameInList},
        {"Rundtour Hochwald", How::RenameOnPage},  {"Treffpunkt", How::RenameOnPage},
    };
    // A click on the tab of a page of the tool box.
    auto showPage = [&](QWidget* page) {
        QTabBar* tabs = window->toolBox->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                          tabs->tabRect(window->toolBox->indexOf(page)).center());
        ASSERT_EQ(window->toolBox->currentWidget(), page);
    };
    GeoObjectManager* gom = GeoObjectManager::instance();
    int renames = 0;
    QHash<QString, QString> names;  // each object's name now
    for (const Case& c : cases) {
        const QString first = QString::fromUtf8(c.object);
        QString& name = names[first];
        if (name.isEmpty()) name = first;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(testing::Message() << c.object << ", way " << int(c.how) << ", attempt " << attempt);
            LCGeoObject* object = nullptr;
            for (LCGeoObject* o : gom->allObjects())
                if (o->name() == name) object = o;
            ASSERT_NE(object, nullptr);
            // The object in the middle of the shown part of the map.
            const bool point = dynamic_cast<POI*>(object) != nullptr;
            const P2D at = point ? static_cast<POI*>(object)->position2D()
                                 : static_cast<Path*>(object)->pointPosition(0);
            const QPoint centre = shownPart().center();
            const double height = 1000.0, metresPerPixel = 2.0 * height / view->height();
            const P3D eye(at.x - (centre.x() - view->width() / 2) * metresPerPixel,
                          at.y + (centre.y() - view->height() / 2) * metresPerPixel, height);
            view->display->camera.setEyePOIUp(eye, eye - V3D(0, 0, 1), V3D(0, 1, 0));
            view->notifyRegionChanged();
            // Picked in the list, as a click does.
            QTreeWidgetItem* item = itemNamed(name);
            ASSERT_NE(item, nullptr);
            list->scrollToItem(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(item).center());
            ASSERT_TRUE(object->isSelected());
            ASSERT_TRUE(rested());
            const QImage before = onScreen();
            ASSERT_LT(blackShare(before), 0.2);
            const QPoint inShot =
                (centre - shownPart().topLeft()) * (double(before.width()) / shownPart().width());
            const int radius = int(std::lround(12 * double(before.width()) / shownPart().width()));

            const int count = items();
            const QString renamed = QStringLiteral("Umbenannt %1").arg(++renames);
            switch (c.how) {
                case How::DeleteKey:
                    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
                    break;
                case How::DeleteCommand:
                    window->objectManager()->editDeleteObjectAction->trigger();
                    break;
                case How::RenameInList: {
                    QTest::keyClick(list, Qt::Key_F2);
                    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                    ASSERT_NE(editor, nullptr);
                    editor->selectAll();
                    QTest::keyClicks(editor, renamed);
                    QTest::keyClick(editor, Qt::Key_Return);
                    break;
                }
                case How::RenameOnPage: {
                    showPage(window->page_Eigenschaften);
                    // The name on the object's page, its tab brought up as a click does.
                    QWidget* page = window->objectManager()->propertyPanel()->widgetStack->currentWidget();
                    QLineEdit* edit = page->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"));
                    ASSERT_NE(edit, nullptr);
                    for (QWidget* w = edit; w != page; w = w->parentWidget()) {
                        auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
                        if (tabs && tabs->indexOf(w) >= 0)
                            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                                              tabs->tabBar()->tabRect(tabs->indexOf(w)).center());
                    }
                    ASSERT_TRUE(edit->isVisible());
                    ASSERT_EQ(edit->text(), name);
                    edit->setFocus();
                    edit->selectAll();
                    QTest::keyClicks(edit, renamed);
                    QTest::keyClick(edit, Qt::Key_Return);
                    showPage(window->page_Objekte);
                    break;
                }
            }
            const bool deleting = c.how == How::DeleteKey || c.how == How::DeleteCommand;
            // The list at once: the very events of the command.
            QCoreApplication::processEvents();
            if (deleting) {
                EXPECT_EQ(items(), count - 1);
                EXPECT_EQ(itemNamed(name), nullptr);
            } else {
                EXPECT_EQ(items(), count);
                EXPECT_NE(itemNamed(renamed), nullptr);
                EXPECT_EQ(itemNamed(name), nullptr);
            }
            ASSERT_TRUE(rested());
            // The screen may show the new frame a moment after the view has
            // drawn it (the X server takes the picture on another connection).
            QImage after = onScreen();
            if (deleting) {
                const bool gone = QTest::qWaitFor(
                    [&] {
                        after = onScreen();
                        return changedPixels(before, after, inShot, radius) > 2 * radius;
                    },
                    10000);
                EXPECT_TRUE(gone) << "the object still drawn";
            }
            if (attempt == 1)
                after.save(QStringLiteral("scaled-%1-%2-%3-%4.png")
                               .arg(factorName(),
                                    deleting ? QStringLiteral("deleted") : QStringLiteral("renamed"),
                                    point ? QStringLiteral("point") : QStringLiteral("line"))
                               .arg(int(c.how)));
            EXPECT_LT(blackShare(after), 0.2);
            if (deleting) {
                // Back for the next try.
                window->objectManager()->editUndoAction->trigger();
                QCoreApplication::processEvents();
                EXPECT_EQ(items(), count);
                ASSERT_TRUE(rested());
                EXPECT_LT(blackShare(onScreen()), 0.2);
            } else {
                name = renamed;
            }
        }
    }
}

// The pixels of a picture that differ clearly from another's and match a
// test: their bounding box (empty when none).
template <class Match>
QRect changedBox(const QImage& before, const QImage& after, const QRect& area, Match match) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!after.valid(x, y) || !before.valid(x, y)) continue;
            const QRgb p = after.pixel(x, y), q = before.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                        std::abs(qBlue(p) - qBlue(q)) >
                    60 &&
                match(p))
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The finished demo route "Route zum Gipfel" at street scale, with the demo
// product's flag pictures and marker offset as the program's start-up hands
// them to the routing: its start and destination flags stand on their
// poles' feet at the route's ends (to 2 pixels of the screen), and no frame
// is drawn around them (no pixel around the start flag, whose cloth is
// green, turns white).
TEST_F(ScaledProject, RouteFlagsStandOnTheRouteEnds) {
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    QString error;
    ASSERT_TRUE(demo::writeRouteFlags(pictures.path(), demo::Options(), &error)) << error.toStdString();
    setSignPictureFolder(QFile::encodeName(pictures.path()).toStdString());
    const P2D offset = test::DemoProduct::instance().product().getRoutingMarkerOffset2D();
    RoutingEngine::instance()->setMarkerOffset(V2D(offset.x, offset.y));
    struct Restore {
        ~Restore() {
            RoutingEngine::instance()->setMarkerOffset(V2D(0, 0));
            setSignPictureFolder(std::string());
        }
    } restore;
    // The project again: its lines take the flag pictures when first drawn.
    ASSERT_TRUE(test::openDemoProject());
    Path* route = nullptr;
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
        if (o->name() == QStringLiteral("Route zum Gipfel")) route = dynamic_cast<Path*>(o);
    ASSERT_NE(route, nullptr);
    ASSERT_FALSE(route->isEditedByRouting());
    ASSERT_GE(route->routingPointCount(), 2);
    GeoObjectManager::instance()->setAllSelected(false);

    const double ratio = view->devicePixelRatioF();
    struct End {
        int point;
        const char* name;
        std::function<bool(QRgb)> isFlag;  // the flag's own colours
    };
    const auto near = [](QRgb p, int r, int g, int b, int tolerance) {
        return std::abs(qRed(p) - r) < tolerance && std::abs(qGreen(p) - g) < tolerance &&
               std::abs(qBlue(p) - b) < tolerance;
    };
    const End ends[] = {
        {0, "start", [&](QRgb p) { return near(p, 40, 170, 60, 50) || near(p, 60, 60, 60, 30); }},
        {route->routingPointCount() - 1, "destination",
         [&](QRgb p) { return qMax(qMax(qRed(p), qGreen(p)), qBlue(p)) < 90; }},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        // The end in the middle of the shown part, 1,000 m above it.
        const P2D at = route->routingPoint(end.point).position();
        const QPoint centre = shownPart().center();
        const double height = 1000.0, metresPerPixel = 2.0 * height / view->height();
        const P3D eye(at.x - (centre.x() - view->width() / 2) * metresPerPixel,
                      at.y + (centre.y() - view->height() / 2) * metresPerPixel, height);
        view->display->camera.setEyePOIUp(eye, eye - V3D(0, 0, 1), V3D(0, 1, 0));
        route->setVisible(false);
        GeoObjectManager::instance()->redraw2D = true;
        ASSERT_TRUE(rested());
        const QImage before = onScreen();
        route->setVisible(true);
        GeoObjectManager::instance()->redraw2D = true;
        ASSERT_TRUE(rested());
        QImage after = onScreen();
        // The route's end on the screen picture, in its pixels.
        const double scale = double(after.width()) / shownPart().width();
        const QPointF foot = QPointF(test::viewPixel(view, at) - shownPart().topLeft()) * scale;
        const QRect around =
            QRect(foot.toPoint(), QSize(1, 1))
                .adjusted(-90, -60, 90, 60)
                .adjusted(-int(40 * ratio), -int(40 * ratio), int(40 * ratio), int(40 * ratio));
        // The screen may show the frame a moment after the view drew it.
        QRect flag;
        const bool drawn = QTest::qWaitFor(
            [&] {
                after = onScreen();
                flag = changedBox(before, after, around, end.isFlag);
                return !flag.isEmpty();
            },
            10000);
        after.save(QStringLiteral("scaled-%1-route-%2.png").arg(factorName(), QString::fromLatin1(end.name)));
        ASSERT_TRUE(drawn) << "no flag drawn";
        // The pole (from x = 2 of the picture) is the flag's left edge and
        // reaches below its cloth (to x = 71): its foot is the box's bottom
        // left, half a pole's width in.
        const double texel = flag.width() / (demo::kFlagWidth - 2.0);
        const QPointF standing(flag.left() + (demo::kFlagPoleX - 2.0) * texel, flag.bottom() + 1.0);
        EXPECT_NEAR(standing.x(), foot.x(), 2.0) << "flag from " << flag.left() << "," << flag.top()
                                                 << " size " << flag.width() << "x" << flag.height();
        EXPECT_NEAR(standing.y(), foot.y(), 2.0);
        // The flag picture's box and a few pixels around it: nothing turned
        // white (the destination's cloth has white squares of its own).
        if (end.point == 0) {
            const QRect frame = flag.adjusted(-3, -3, 3, 3);
            const QRect white =
                changedBox(before, after, frame, [&](QRgb p) { return near(p, 255, 255, 255, 25); });
            EXPECT_TRUE(white.isEmpty()) << "white from " << white.left() << "," << white.top() << " size "
                                         << white.width() << "x" << white.height();
        }
    }
}

// CPU seconds of the whole process, all its threads.
double processCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// An RMC sentence of a fix at a geographic position.
QByteArray rmcAt(const P2D& geo, int second) {
    const auto part = [](double degrees, int width) {
        const double a = std::fabs(degrees);
        const int whole = int(a);
        return QByteArray::number(whole).rightJustified(width, '0') +
               QByteArray::number((a - whole) * 60.0, 'f', 5).rightJustified(8, '0');
    };
    const QByteArray time = "1200" + QByteArray::number(second % 60).rightJustified(2, '0');
    return gpstest::withSum("GPRMC," + time + ",A," + part(geo.y, 2) + (geo.y < 0 ? ",S," : ",N,") +
                            part(geo.x, 3) + (geo.x < 0 ? ",W," : ",E,") + "10.0,090.0,301226,,");
}

// Following the GPS mouse at street scale ("2D-Karte auf Position
// zentrieren" on in the main window's own GPS window, one fix a second):
// the marker moves and the map centres on it in the fix's own frame, with no
// frames between fixes once the view has drawn the new place, and the
// process takes no more than 1.5 times what it takes to redraw the map once
// a second (a short pan, as by hand). The fixes walk 8 m apart, or 450 m as
// the demo tour's recording (which make gps-demo's mouse replays) has them:
// there every fix brings a third of a view of new map. All measured on the
// same window in one run, each over 8 seconds.
TEST_F(ScaledProject, FollowingTheGpsCostsNoMoreThanARedrawAFix) {
    gpstest::Pty pty;
    ASSERT_TRUE(pty.ok());
    WinGPSMaus* live = window->gpsMouse();
    ASSERT_NE(live, nullptr);
    window->slotLiveGPS(true);
    ASSERT_TRUE(live->isVisible());
    live->check_ShowPos->setChecked(true);
    window->raise();
    QApplication::setActiveWindow(window.get());

    // Street scale: about 1.5 m a pixel of the window.
    const double eyeHeight = 1.5 * view->height() / 2.0;
    const P3D start = view->getCameraPosition();
    const P3D eye0(start.x, start.y, eyeHeight);
    const double metresPerPixel = 2.0 * eyeHeight / view->height();
    constexpr int kFixes = 8;
    constexpr double kPanStep = 8.0;  // metres a second
    // The map's own renders: a window composition (a status bar label
    // changing, say) also swaps the view's frame without drawing the map.
    struct Renders : QObject {
        int n = 0;
        int count() const { return n; }
        void clear() { n = 0; }
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } frames;
    view->installEventFilter(&frames);
    const auto placeCamera = [&](const P3D& eye) {
        view->display->camera.setEyePOIUp(eye, eye - V3D(0, 0, 1), V3D(0, 1, 0));
        GeoObjectManager::instance()->redraw2D = true;
        return rested();
    };

    // A short pan once a second, the redraw the following is held to.
    ASSERT_TRUE(placeCamera(eye0));
    frames.clear();
    double panCpu = 0.0;
    {
        QElapsedTimer clock;
        clock.start();
        const double cpu = processCpuSeconds();
        for (int k = 1; k <= kFixes; ++k) {
            view->panBy(-int(std::lround(kPanStep / metresPerPixel)), 0);
            ASSERT_TRUE(rested());
            while (clock.elapsed() < k * 1000) QTest::qWait(20);
        }
        panCpu = (processCpuSeconds() - cpu) / (clock.elapsed() / 1000.0);
    }
    const int panFrames = frames.count();
    RecordProperty("pan_core_percent", QString::number(100.0 * panCpu, 'f', 1).toStdString());
    std::printf("panning %.0f m once a second: %.1f %% of a core, %d frames\n", kPanStep, 100.0 * panCpu,
                panFrames);

    struct Walk {
        const char* name;
        double step;  // metres between fixes, north-east as the demo tour climbs
    };
    const Walk walks[] = {{"8 m a fix", 8.0}, {"450 m a fix, as the demo recording", 450.0}};
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        // From the south-west, so that the walk stays on the demo map.
        const P3D from(eye0.x - 2.0 * walk.step, eye0.y - 2.0 * walk.step, eyeHeight);
        ASSERT_TRUE(placeCamera(from));
        live->check_CenterOnPos->setChecked(true);
        live->slotStartReceive();
        ASSERT_TRUE(live->receiver()->isTracking());
        live->receiver()->setPollInterval(20);
        frames.clear();
        // A fix a second; after each the view has come to rest before the next.
        int framesAfterRest = 0;
        double followCpu = 0.0;
        {
            QElapsedTimer clock;
            clock.start();
            const double cpu = processCpuSeconds();
            for (int k = 1; k <= kFixes; ++k) {
                const P2D at(from.x + k * walk.step * 0.6, from.y + k * walk.step * 0.8);
                const P2D geo = CoordManager::instance()->convert2DToGeo(at.x, at.y, true);
                const int beforeFix = frames.count();
                pty.send(rmcAt(geo, k));
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        // The camera on the fix and the fix's frame drawn (the
                        // first one may come a pass of the event loop later).
                        const P3D e = view->getCameraPosition();
                        return std::abs(e.x - at.x) < 1.01 && std::abs(e.y - at.y) < 1.01 &&
                               frames.count() > beforeFix;
                    },
                    10000))
                    << "fix " << k;
                ASSERT_TRUE(rested());
                const int atRest = frames.count();
                // The rest of the second: nothing to draw.
                while (clock.elapsed() < k * 1000) QTest::qWait(20);
                framesAfterRest += frames.count() - atRest;
            }
            followCpu = (processCpuSeconds() - cpu) / (clock.elapsed() / 1000.0);
        }
        const int followFrames = frames.count();
        live->slotEndReceive();
        live->check_CenterOnPos->setChecked(false);
        RecordProperty(walk.step < 100 ? "follow_core_percent" : "follow_demo_core_percent",
                       QString::number(100.0 * followCpu, 'f', 1).toStdString());
        std::printf("following %s: %.1f %% of a core, %d frames\n", walk.name, 100.0 * followCpu,
                    followFrames);
        EXPECT_EQ(framesAfterRest, 0);
        // A frame a fix: the fix's own frame shows the new place whole, the
        // idle tick finds nothing left to draw (the first fix may still take
        // one more while the walk's first cells arrive).
        EXPECT_LE(followFrames, kFixes + 2);
        EXPECT_LE(followCpu, 1.5 * panCpu + 0.02);
    }
    window->slotLiveGPS(false);
}

}  // namespace

// A street taken from the search popup is shown whole with its names at
// this scale factor too: the view's shape counts in device pixels.
TEST_F(ScaledWindow, AChosenStreetIsShownWholeWithItsNames) {
    const test::SharedNameTownInUse town;
    ASSERT_TRUE(town.ok);
    window->slot_orient_place_search();
    window->searchV5()->refreshResultList();
    ASSERT_TRUE(window->is2DActive());
    const test::Choice choices[] = {
        {"long street", QSize(900, 640), true, "Ringstr", "Ringstra\xC3\x9F" "e", P2D(0, 0)},
        {"wide map", QSize(1000, 520), true, "Lindena", "Lindenallee", P2D(0, 0)},
        {"tall map", QSize(560, 760), true, "Dorfstr", "Dorfstra\xC3\x9F" "e", P2D(3000, -1500)},
    };
    for (const test::Choice& c : choices) test::checkChoice(window.get(), c);
    SearchMarkManager::instance()->clearStreetMarks();
}

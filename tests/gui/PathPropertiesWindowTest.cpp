// The line page in the main window: it sits on the properties page, the
// ribbon's line commands reach it, its point count reaches the slide show,
// and a line (or an area) is drawn by clicks into the 2D map after
// Objekte › Linie (or Fläche).

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/QtUndoStack.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/ObjectManager/WinPathPointEdit.h"
#include "gui/Photos/WinDiashow.h"
#include "gui/Properties/WinObjectProperties.h"
#include "gui/Properties/WinPathProperties.h"
#include "gui/Properties/WinPolygonProperties.h"
#include "gui/Views/Win2D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Viewer2D.h"
#include "tests/gui/MainWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

class PathPageWindow : public test::MainWindowTest {
protected:
    void TearDown() override {
        window.reset();
        ProjectManager::instance()->reset();
    }
    WinObject* objects() const { return window->objectManager(); }
    WinPathProperties* linePage() const { return objects()->propertyPanel()->winPathProperties; }
    // The button and its group enabled, as a selection of a line does.
    void enable(QWidget* button) {
        for (QWidget* up = button; up && up != window.get(); up = up->parentWidget()) up->setEnabled(true);
    }
    void select(LCGeoObject* o) {
        objects()->objectTree->setCurrentItem(objects()->objectTree->findItemOfObject(o));
    }
    // A line of two points 100 m apart in the project.
    static Path* addLine(const QString& name) {
        auto* line = new Path(Path::kLine);
        for (double x : {0.0, 100.0}) {
            PathPoint p;
            p.set2DPosition(x, 0.0);
            line->addPoint(p, true);
        }
        line->pointsChanged();
        GeoObjectManager::instance()->addObjectNamed(line, name);
        GeoObjectManager::instance()->sendSigObjectListChanged();
        return line;
    }
    // The main window shown on a new project; its 2D view.
    Viewer2D* openOnNewProject() {
        ProjectManager* pm = ProjectManager::instance();
        pm->reset();
        pm->newProject(QStringLiteral("Zeichnen"));
        window = test::makeWindow();
        window->show();
        Viewer2D* view = window->win2D()->view();
        if (!view || !QTest::qWaitForWindowExposed(view)) return nullptr;
        QCoreApplication::processEvents();
        return view;
    }
    // A click at `at` of the view after the mouse moved there.
    static void clickAt(Viewer2D* view, const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
    }

    test::TestProduct product;
    std::unique_ptr<WinBrevant> window;
};

TEST_F(PathPageWindow, PanelAndLineCommandsReachTheLinePage) {
    window = test::makeWindow();
    WinObjectProperties* panel = objects()->propertyPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(window->page_Eigenschaften->isAncestorOf(panel));

    Path* line = addLine(QStringLiteral("Weg"));
    select(line);
    ASSERT_EQ(panel->widgetStack->currentIndex(), WinObjectProperties::PageLine);
    ASSERT_EQ(linePage()->line(), line);

    // Rasterising from the ribbon runs on the real page.
    enable(window->tb_line_edit_raster);
    window->slot_line_edit_raster();
    EXPECT_EQ(line->pointCount(), 6);
    // The point editor follows the ribbon's button.
    enable(window->tb_line_analyse_edit);
    window->tb_line_analyse_edit->setCheckable(true);
    window->tb_line_analyse_edit->setChecked(true);
    window->slot_line_analyse_edit();
    EXPECT_TRUE(linePage()->pointEditor()->isVisible());

    // The point count reaches the slide show's dialog.
    WinDiashow* diashow = window->diashowWindow();
    ASSERT_TRUE(diashow);
    EXPECT_TRUE(QObject::disconnect(linePage(), SIGNAL(sigNumWaypointsChanged()), diashow,
                                    SLOT(slotPathListChanged())));
}

TEST_F(PathPageWindow, ClicksIntoTheMapDrawANewLine) {
    Viewer2D* view = openOnNewProject();
    ASSERT_TRUE(view);

    objects()->createLineAction->trigger();
    auto* line = dynamic_cast<Path*>(linePage()->object());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->pointCount(), 0);
    const QPoint centre(view->width() / 2, view->height() / 2);
    for (const QPoint& offset : {QPoint(-60, 0), QPoint(0, 40), QPoint(60, 0)}) {
        const int before = line->pointCount();
        clickAt(view, centre + offset);
        ASSERT_TRUE(QTest::qWaitFor([&] { return line->pointCount() == before + 1; }));
    }
    // The points lie left to right as clicked.
    EXPECT_LT(line->pointPosition(0).x, line->pointPosition(1).x);
    EXPECT_LT(line->pointPosition(1).x, line->pointPosition(2).x);
    // Ctrl+Z takes the last point back.
    QtUndoStack::instance(qApp)->undo();
    ASSERT_EQ(line->pointCount(), 2);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("zeichnen.tir"));
    ASSERT_TRUE(ProjectManager::instance()->saveProjectAs(file, 2.0));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<PathPoints[^>]*>\\s*<count[^>]*>(\\d+)<")).match(text);
    ASSERT_TRUE(m.hasMatch()) << text.left(2000).toStdString();
    EXPECT_EQ(m.captured(1).toInt(), 2);
}

TEST_F(PathPageWindow, ClicksIntoTheMapDrawANewArea) {
    Viewer2D* view = openOnNewProject();
    ASSERT_TRUE(view);

    // A planned tour in the project, selected, as the user left it.
    Path* tour = addLine(QStringLiteral("Meine Tour"));
    select(tour);
    QCoreApplication::processEvents();
    // Objekte › Fläche in the ribbon.
    enable(window->tb_create_object_polygon);
    QTest::mouseClick(window->tb_create_object_polygon, Qt::LeftButton);
    auto* page = static_cast<WinPolygonProperties*>(
        propertyPageWidget(objects()->propertyPanel(), WinObjectProperties::PageArea));
    ASSERT_TRUE(page);
    Path* area = page->area();
    ASSERT_TRUE(area);
    EXPECT_FALSE(tour->isSelected());
    EXPECT_EQ(area->pathDrawType(), Path::kArea);
    EXPECT_EQ(area->pointCount(), 0);
    // Four corners of a 160 x 100 pixel rectangle, clockwise on the screen.
    const QPoint centre(view->width() / 2, view->height() / 2);
    for (const QPoint& offset : {QPoint(-80, -50), QPoint(80, -50), QPoint(80, 50), QPoint(-80, 50)}) {
        const int before = area->pointCount();
        clickAt(view, centre + offset);
        ASSERT_TRUE(QTest::qWaitFor([&] { return area->pointCount() == before + 1; }))
            << "click " << before + 1;
    }
    ASSERT_EQ(area->pointCount(), 4);
    // The corners in the order clicked: a rectangle of the map, so its
    // area is width times height.
    const P2D a = area->pointPosition(0), b = area->pointPosition(1), c = area->pointPosition(2),
              d = area->pointPosition(3);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(b.x, c.x, 1e-6);
    EXPECT_NEAR(c.y, d.y, 1e-6);
    EXPECT_NEAR(d.x, a.x, 1e-6);
    const double width = b.x - a.x, height = std::fabs(c.y - b.y);
    ASSERT_GT(width, 0.0);
    ASSERT_GT(height, 0.0);
    EXPECT_NEAR(width / height, 160.0 / 100.0, 0.02);
    const double km2 = width * height / 1e6;
    EXPECT_NEAR(area->area(), km2, km2 * 1e-9);
    EXPECT_NEAR(area->perimeter(), 2 * (width + height), 1e-6);
    // The page shows the value as it stands.
    EXPECT_EQ(page->polyAreaValue->text(), QLocale().toString(km2, 'f', km2 < 1.0 ? 3 : 1));
}

}  // namespace

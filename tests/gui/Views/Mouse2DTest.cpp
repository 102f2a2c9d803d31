// The mouse on the 2D map: the measuring read-outs, the search for a free
// place when overlapping points are spread, the link dialog, and (under a
// display, on the generated demo product) selecting, dragging, joining,
// linking, spreading, the selection rectangle, zooming and measuring with
// scripted mouse events. Expected positions come from the view's navigation
// rule (the display keeps FOVY 45°, so a pixel is 2 · height / window height
// map units) and from hand-worked values.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <chrono>
#include <cmath>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/QtUndoStack.h"
#include "UtilsLib/SQLiteConnection.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/WinLinePOIConnect.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"
#include "search/SearchEngine.h"
#include "tests/gui/View2DTestSupport.h"
#include "tools/demodata/DemoData.h"

namespace {

QString decimals(const char* text) {
    // The locale's decimal separator in place of the point.
    return QString::fromUtf8(text).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

TEST(Mouse2DReadouts, DistanceTexts) {
    test::ensureGLApplication();
    struct Case {
        double metres;
        const char* text;
    } cases[] = {{0.0, "0 m"},        {999.4, "999 m"},    {999.6, "1000 m"},
                 {1000.0, "1.00 km"}, {1234.5, "1.23 km"}, {56789.0, "56.79 km"}};
    // The locale's own numbers: decimal comma and the thousands dot in German.
    const QLocale locale;
    const QString group =
        locale.numberOptions() & QLocale::OmitGroupSeparator ? QString() : QString(locale.groupSeparator());
    for (const Case& c : cases)
        EXPECT_EQ(Win2D::distanceText(c.metres),
                  decimals(c.text).replace(QLatin1String("1000"), "1" + group + "000"))
            << c.metres;
}

TEST(Mouse2DReadouts, AzimuthWrapsBeforeRounding) {
    test::ensureGLApplication();
    const double rad = M_PI / 180.0;
    struct Case {
        double dx, dy;
        const char* shown;
    } cases[] = {
        {0.0, 1.0, "0.0"},
        {1.0, 0.0, "90.0"},
        {0.0, -1.0, "180.0"},
        {-1.0, 0.0, "270.0"},
        // 359.96° is rounded to 360.0 after the wrap.
        {std::sin(359.96 * rad), std::cos(359.96 * rad), "360.0"},
        // So little west of north that adding 360 gives 360 in single precision.
        {-1e-7, 1.0, "0.0"},
    };
    for (const Case& c : cases) {
        const QString message = Win2D::distanceMessage(1500.0, Win2D::azimuthDegrees(c.dx, c.dy), -12.34,
                                                       QStringLiteral("A"), QStringLiteral("B"));
        EXPECT_EQ(message,
                  QStringLiteral("Entfernung Luftlinie: %1; Azimuth: %2°; Höhenunterschied: %3 m. A → B")
                      .arg(decimals("1.50 km"), decimals(c.shown), decimals("-12.3")))
            << c.dx << " " << c.dy;
    }
    EXPECT_EQ(Win2D::azimuthDegrees(-1e-7, 1.0), 0.0f);
    EXPECT_NEAR(Win2D::azimuthDegrees(-1.0, 1.0), 315.0f, 1e-3);
}

BBox2D box(double x1, double y1, double x2, double y2) { return BBox2D(P2D(x1, y1), P2D(x2, y2)); }

TEST(Mouse2DFreeOffset, HandWorkedSearches) {
    // A 10 x 10 box (step 2) must leave the forbidden box ±5 around the
    // origin: on the ray at angle 0 it is clear at r = 6 and the kept value
    // is one step beyond, 8; the rays at 0.2 and 1.6 rad tie at 8 and the
    // first angle wins.
    const BBox2D forbidden = box(-5, -5, 5, 5);
    P2D o = findFreeOffset(P2D(0, 0), &forbidden, {}, box(0, 0, 10, 10), 0.0);
    EXPECT_NEAR(o.x, 8.0, 1e-9);
    EXPECT_NEAR(o.y, 0.0, 1e-9);
    // A placed box counts like the forbidden one.
    o = findFreeOffset(P2D(0, 0), nullptr, {forbidden}, box(0, 0, 10, 10), 0.0);
    EXPECT_NEAR(o.x, 8.0, 1e-9);
    // Minimum distance 20 from the centre for a 10 x 10 box around it (step
    // 2): at angle 0 the near corners need r >= 5 + sqrt(375) = 24.4, so
    // r = 26 is the first clear place and 28 is kept; the rays at 0.2 and
    // 1.6 rad need 25.5 and 24.6, tie, and lose to the first angle.
    o = findFreeOffset(P2D(0, 0), nullptr, {}, box(-5, -5, 5, 5), 20.0);
    EXPECT_NEAR(o.x, 28.0, 1e-9);
    EXPECT_NEAR(o.y, 0.0, 1e-9);
    // A 2 x 2 box steps one map unit, not a fifth of its side: r >= 1 +
    // sqrt(99) = 10.95 for distance 10 gives 11, kept 12.
    o = findFreeOffset(P2D(0, 0), nullptr, {}, box(-1, -1, 1, 1), 10.0);
    EXPECT_NEAR(o.x, 12.0, 1e-9);
    EXPECT_NEAR(o.y, 0.0, 1e-9);
    // Nothing in the way: one step, kept at two.
    o = findFreeOffset(P2D(0, 0), nullptr, {}, box(0, 0, 10, 20), 0.0);
    EXPECT_NEAR(o.x, 4.0, 1e-9);
    EXPECT_NEAR(o.y, 0.0, 1e-9);
}

TEST(Mouse2DFreeOffset, EndsForBoxesWithoutSize) {
    const BBox2D placed = box(-5, -5, 5, 5);
    struct Case {
        BBox2D b;
        double x;
    } cases[] = {
        // A point (step one map unit): clear of ±5 at r = 6, kept 7.
        {box(0, 0, 0, 0), 7.0},
        // No width, height 10 (step one map unit): the same ray.
        {box(0, -5, 0, 5), 7.0},
        // A sliver far smaller than a map unit.
        {box(0, 0, 1e-9, 1e-9), 7.0},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const P2D o = findFreeOffset(P2D(0, 0), nullptr, {placed}, c.b, 0.0);
        EXPECT_NEAR(o.x, c.x, 1e-9);
        EXPECT_NEAR(o.y, 0.0, 1e-9);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    // A box in the way wider than any ray reaches: every ray gives up after
    // its last step, all tie and the first angle is taken.
    const P2D o = findFreeOffset(P2D(0, 0), nullptr, {box(-1e25, -1e25, 1e25, 1e25)}, box(0, 0, 0, 0), 0.0);
    EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y));
    EXPECT_GT(o.x, 1000.0);
    EXPECT_EQ(o.y, 0.0);
}

TEST(Mouse2DFreeOffset, FanOutOrder) {
    POI small(2, 2), large(2, 2), wide(2, 2);
    small.drawable2D()->setHitBox(box(0, 0, 6, 8));  // larger side 8
    large.drawable2D()->setHitBox(box(0, 0, 9, 9));  // 9
    wide.drawable2D()->setHitBox(box(0, 0, 10, 4));  // 10
    Path line(Path::kLine);
    struct Case {
        const LCGeoObject *a, *b;
        bool before;
    } cases[] = {{&small, &large, true}, {&large, &small, false}, {&large, &wide, true},
                 {&wide, &small, false}, {&small, &small, false}, {&line, &small, true},
                 {&wide, &line, false},  {&line, &line, false}};
    for (const Case& c : cases) EXPECT_EQ(compareFanOutOrder(c.a, c.b), c.before);
}

TEST(Mouse2DLinkDialog, FormAndAnswers) {
    test::ensureGLApplication();
    WinLinePOIConnect dialog(nullptr, Qt::Popup);
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(dialog.objectName(), "DialogLinePOIConnect");
    EXPECT_EQ(dialog.windowTitle(), "Linie und Punkt verbinden?");
    EXPECT_EQ(dialog.checkBoxFixPathpointPosition->text(), "Linienposition beibehalten");
    EXPECT_FALSE(dialog.checkBoxFixPathpointPosition->isChecked());
    EXPECT_EQ(dialog.buttonBoxLinePOIConnect->standardButtons(),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dialog.listWidgetLinePOIConnect->addItems({"Hütte", "Gipfel"});
    // A double-clicked name accepts; OK accepts; Cancel rejects.
    dialog.open();
    emit dialog.listWidgetLinePOIConnect->itemDoubleClicked(dialog.listWidgetLinePOIConnect->item(1));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.open();
    emit dialog.buttonBoxLinePOIConnect->rejected();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.open();
    emit dialog.buttonBoxLinePOIConnect->accepted();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// ------------------------------------------------------------------ on the map

// Answers the link dialog: checks the box when asked, makes a row current
// (or double-clicks it) and returns the code.
class LinkPrompt : public RecordingPrompt {
public:
    int execDialog(QDialog& dialog) override {
        auto* link = qobject_cast<WinLinePOIConnect*>(&dialog);
        if (!link) return RecordingPrompt::execDialog(dialog);
        QListWidget* list = link->listWidgetLinePOIConnect;
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
        currentAtStart = list->currentRow();
        link->checkBoxFixPathpointPosition->setChecked(keepLinePosition);
        if (row >= 0) {
            list->setCurrentRow(row);
            if (doubleClick) {
                link->open();
                emit list->itemDoubleClicked(list->item(row));
                return link->result();
            }
        }
        return code;
    }
    QStringList listed;
    int currentAtStart = -2;
    int row = 0, code = 1;
    bool doubleClick = false, keepLinePosition = false;
};

class Mouse2D : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        ConfigManager::instance()->setMap2DGrid(0);
        // The product's map projection, as the program's start sets it.
        const Product* product = Product::current();
        CoordManager* coords = CoordManager::instance();
        coords->system2D = product->getCoordSystem();
        coords->zone2D = product->getGKZone();
        coords->system3D = product->getCoordSystem3D();
        coords->zone3D = product->getGKZone3D();
        QtUndoStack::instance(qApp)->clear();
        win = std::make_unique<Win2D>();
        win->resize(680, 560);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        view = win->view();
        // The main window's answer to a pick: the 2D display's drawables
        // under the point, when there are any.
        QObject::connect(
            win.get(), &Win2D::sigGetSelectedDrawables2D, win.get(), [this](P2D p, int distance) {
                const std::vector<DrawableObject*> hits = gom()->display2D()->drawablesAt(p.x, p.y, distance);
                if (!hits.empty()) win->slotGetSelectedDrawables2D(hits);
            });
        place(5000, 5000, 1000);
        frame();
    }
    void TearDown() override {
        if (win) {
            gom()->clear();
            gom()->highlightRunning = false;
            gom()->highlightCount = 0;
            QtUndoStack::instance(qApp)->clear();
        }
        win.reset();
    }
    static GeoObjectManager* gom() { return GeoObjectManager::instance(); }
    void place(double x, double y, double z) {
        view->display->camera.setEyePOIUp(P3D(x, y, z), P3D(x, y, z - 1), V3D(0, 1, 0));
    }
    P3D eye() const { return view->getCameraPosition(); }
    double pixel() const { return 2.0 * eye().z / view->height(); }
    // The map position of a window pixel and back.
    P2D world(QPoint p) const { return test::viewWorld(view, p); }
    QPoint at(const P2D& w) const { return test::viewPixel(view, w); }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            view->slotProcessPaintGL();
            QCoreApplication::processEvents();
        }
    }
    POI* marker(QPoint p, const QString& name) {
        auto* poi = new POI(2, 2);
        poi->setName(name);
        poi->setPosition2D(world(p));
        gom()->addObject(poi);
        return poi;
    }
    Path* line(const std::vector<QPoint>& points, const QString& name) {
        auto* path = new Path(Path::kLine);
        path->setName(name);
        for (QPoint p : points) {
            PathPoint q;
            const P2D w = world(p);
            q.set2DPosition(w.x, w.y);
            path->addPoint(q);
        }
        gom()->addObject(path);
        return path;
    }
    // Mouse actions as the user makes them (moves without a button first).
    void hover(QPoint p) { move(p, Qt::NoButton); }
    void move(QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, buttons,
                      QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(view, &e);
    }
    void click(QPoint p, Qt::KeyboardModifiers mods = {}) {
        hover(p);
        QTest::mouseClick(view, Qt::LeftButton, mods, p);
        frame();
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        hover(from);
        QTest::mousePress(view, Qt::LeftButton, mods, from);
        const QPoint step = (to - from) / 4;
        for (int i = 1; i < 4; ++i) move(from + step * i, Qt::LeftButton);
        move(to, Qt::LeftButton);
        QTest::mouseRelease(view, Qt::LeftButton, mods, to);
        frame();
    }
    std::vector<int> marks(const Path* path) {
        std::vector<int> out;
        for (int i = 0; i < path->pointCount(); ++i)
            if (path->point(i)->isMarked()) out.push_back(i);
        return out;
    }
    // Selects the line and its point i by clicks (the first click selects
    // the line, the second its nearest point).
    void selectLinePoint(Path* path, int i) {
        const QPoint p = at(path->pointPosition(i));
        click(p);
        ASSERT_TRUE(path->isSelected());
        click(p);
        ASSERT_EQ(path->selectedPoint(), i);
    }

    std::unique_ptr<Win2D> win;
    Viewer2D* view = nullptr;
};

TEST_F(Mouse2D, DragAPointAndUndoIt) {
    POI* poi = marker({200, 200}, "Hütte");
    frame();
    const P2D before = poi->position2D();
    QSignalSpy moved(win.get(), &Win2D::sigPoiPositionChanged);
    click({200, 200});
    ASSERT_TRUE(poi->isSelected());
    EXPECT_EQ(win->hoveredObject(), poi);
    drag({200, 200}, {260, 240});
    // The grab offset keeps the point where it was relative to the cursor
    // (the view reports whole map units).
    EXPECT_NEAR(poi->position2D().x, before.x + 60 * pixel(), 1.0);
    EXPECT_NEAR(poi->position2D().y, before.y - 40 * pixel(), 1.0);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(win->dragState(), 4);
    EXPECT_EQ(win->pressedFlag(), 0);
    // Undo returns the point through its geographic position (the grid
    // projection's round trip keeps about a centimetre).
    QtUndoStack::instance()->undo();
    EXPECT_NEAR(poi->position2D().x, before.x, 0.05);
    EXPECT_NEAR(poi->position2D().y, before.y, 0.05);
    // A locked point is selected but never moved.
    const P2D locked = poi->position2D();
    poi->setLocked(true);
    drag({200, 200}, {300, 300});
    EXPECT_EQ(poi->position2D(), locked);
}

TEST_F(Mouse2D, DragALinePointAndUndoIt) {
    Path* tour = line({{100, 300}, {200, 250}, {300, 300}, {400, 250}}, "Tour");
    frame();
    const P2D before = tour->pointPosition(2);
    selectLinePoint(tour, 2);
    // Clicking the selected point again arms the drag; the first move starts it.
    drag(at(before), {300, 380});
    EXPECT_NEAR(tour->pointPosition(2).x, before.x, 1.0);
    EXPECT_NEAR(tour->pointPosition(2).y, before.y - 80 * pixel(), 1.0);
    EXPECT_NEAR(tour->pointPosition(1).y, world({200, 250}).y, 1e-6) << "only the selected point moves";
    QtUndoStack::instance()->undo();
    EXPECT_NEAR(tour->pointPosition(2).x, before.x, 0.05);
    EXPECT_NEAR(tour->pointPosition(2).y, before.y, 0.05);
    // Clicking another point only selects it.
    click(at(tour->pointPosition(1)));
    click(at(tour->pointPosition(3)));
    EXPECT_EQ(tour->selectedPoint(), 3);
    EXPECT_EQ(win->dragState(), 4);
}

TEST_F(Mouse2D, ShiftAndCtrlClicksMarkRanges) {
    Path* tour = line({{100, 300}, {180, 300}, {260, 300}, {340, 300}, {420, 300}}, "Tour");
    frame();
    selectLinePoint(tour, 1);
    struct Step {
        int point;
        Qt::KeyboardModifiers mods;
        std::vector<int> marked;
    } steps[] = {
        {3, Qt::ShiftModifier, {1, 2, 3}},
        {2, Qt::ControlModifier, {1, 3}},
        {4, Qt::ShiftModifier, {1, 2, 3, 4}},
        // With several marks a plain click on a marked point keeps only it.
        {3, {}, {3}},
        {0, Qt::ShiftModifier, {0, 1, 2, 3}},
    };
    for (const Step& s : steps) {
        click(at(tour->pointPosition(s.point)), s.mods);
        EXPECT_EQ(marks(tour), s.marked) << "click on " << s.point << " with " << int(s.mods);
    }
    // Control deselects a selected point but never a selected line.
    win->setFocus();
    QTest::keyPress(win.get(), Qt::Key_Control);
    click(at(tour->pointPosition(2)), Qt::ControlModifier);
    EXPECT_TRUE(tour->isSelected());
    POI* poi = marker({300, 100}, "P");
    frame();
    click({300, 100}, Qt::ControlModifier);
    ASSERT_TRUE(poi->isSelected());
    click({300, 100}, Qt::ControlModifier);
    EXPECT_FALSE(poi->isSelected());
    QTest::keyRelease(win.get(), Qt::Key_Control);
}

TEST_F(Mouse2D, DropALineEndOnAnotherLinesEndJoinsThem) {
    Path* a = line({{100, 200}, {200, 200}, {300, 200}}, "A");
    line({{350, 260}, {450, 260}, {550, 260}}, "B");
    frame();
    RecordingPrompt prompt;
    prompt.answer(QMessageBox::Yes);
    selectLinePoint(a, 2);
    drag({300, 200}, {350, 260});
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Linien verbinden?");
    EXPECT_EQ(prompt.boxes()[0].text, "Wollen Sie die Linien verbinden?");
    ASSERT_EQ(gom()->count(), 1);
    EXPECT_EQ(gom()->object(0), a);
    EXPECT_EQ(a->pointCount(), 5);
    EXPECT_NEAR(a->pointPosition(4).x, world({550, 260}).x, 1e-6);
    EXPECT_EQ(QtUndoStack::instance()->undoText(), "Linie zusammengefügt");
    QtUndoStack::instance()->undo();
    EXPECT_EQ(gom()->count(), 2);
}

TEST_F(Mouse2D, NoJoinOnAMiddlePointOrWithoutYes) {
    Path* a = line({{100, 200}, {200, 200}, {300, 200}}, "A");
    line({{350, 160}, {350, 260}, {350, 360}}, "B");
    frame();
    RecordingPrompt prompt;
    selectLinePoint(a, 2);
    // The other line's middle point: no question.
    drag({300, 200}, {350, 260});
    EXPECT_TRUE(prompt.boxes().isEmpty());
    EXPECT_EQ(gom()->count(), 2);
    // Its end, answered "&Nein": nothing joined.
    prompt.answer(QMessageBox::No);
    drag({350, 260}, {350, 360});
    EXPECT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(gom()->count(), 2);
    EXPECT_EQ(a->pointCount(), 3);
}

TEST_F(Mouse2D, DropALinePointOnAPointOffersTheLink) {
    struct Case {
        bool keep, doubleClick;
        int code;
    } cases[] = {{false, false, 1}, {false, true, 0}, {true, false, 1}, {false, false, 0}};
    for (const Case& c : cases) {
        gom()->clear();
        POI* hut = marker({400, 300}, "Hütte");
        Path* tour = line({{100, 200}, {200, 200}, {300, 200}}, "Tour");
        frame();
        const P2D start = tour->pointPosition(2);
        LinkPrompt prompt;
        prompt.keepLinePosition = c.keep;
        prompt.doubleClick = c.doubleClick;
        prompt.code = c.code;
        selectLinePoint(tour, 2);
        drag({300, 200}, {400, 300});
        ASSERT_NE(win->linkDialog(), nullptr);
        EXPECT_EQ(prompt.listed, QStringList{"Hütte"});
        EXPECT_EQ(prompt.currentAtStart, 0);
        EXPECT_EQ(win->linkDialog()->listWidgetLinePOIConnect->count(), 0) << "the kept dialog starts empty";
        const LinkedPathPoint* p = tour->point(2);
        const bool linked = c.code == 1 || c.doubleClick;
        EXPECT_EQ(p->hasLinkId(), linked);
        if (!linked) {
            EXPECT_TRUE(hut->linkedPaths().empty());
            continue;
        }
        EXPECT_EQ(p->linkId(), hut->id());
        EXPECT_EQ(hut->linkedPaths().count(tour->id()), 1u);
        if (c.keep) {
            // The line point stays where it was; the point moves there.
            EXPECT_NEAR(tour->pointPosition(2).x, start.x, 1e-6);
            EXPECT_NEAR(hut->position2D().x, start.x, 1e-6);
            EXPECT_NEAR(hut->position2D().y, start.y, 1e-6);
        } else {
            EXPECT_NEAR(tour->pointPosition(2).x, hut->position2D().x, 1e-6);
            EXPECT_NEAR(tour->pointPosition(2).y, hut->position2D().y, 1e-6);
        }
    }
}

TEST_F(Mouse2D, DraggingALinkedLinePointAsksToUnlink) {
    POI* hut = marker({400, 300}, "Hütte");
    Path* tour = line({{100, 200}, {200, 200}, {300, 200}}, "Tour");
    tour->point(2)->setLinkId(hut->id());
    frame();
    RecordingPrompt prompt;
    prompt.answer(QMessageBox::Yes);
    selectLinePoint(tour, 2);
    drag({300, 200}, {250, 150});
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Verbindung zu POI trennen?");
    EXPECT_TRUE(prompt.boxes()[0].text.contains("('Hütte')"));
    EXPECT_FALSE(tour->point(2)->hasLinkId());
    // Linked or not, the line point returns onto the point.
    EXPECT_NEAR(tour->pointPosition(2).x, hut->position2D().x, 1e-6);
}

TEST_F(Mouse2D, OverlappingPointsSpreadAndAClickPicksOne) {
    std::vector<POI*> points{marker({320, 240}, "A"), marker({320, 240}, "B"), marker({321, 241}, "C")};
    frame();
    click({320, 240});
    ASSERT_TRUE(gom()->highlightRunning);
    EXPECT_EQ(gom()->highlightCount, 3);
    for (POI* p : points) EXPECT_FALSE(p->isSelected());
    // The spread boxes lie apart from each other.
    std::vector<BBox2D> spread;
    for (POI* p : points) EXPECT_TRUE(p->highlightRising());
    frame(8);
    for (POI* p : points) {
        ASSERT_FLOAT_EQ(p->highlightFactor(), 1.0f);
        spread.push_back(p->drawable2D()->hitBox);
    }
    for (size_t i = 0; i < spread.size(); ++i)
        for (size_t j = i + 1; j < spread.size(); ++j) EXPECT_TRUE(spread[i].isDisjoint(spread[j])) << i << j;
    // A click on one of them selects it and closes the spread.
    const BBox2D target = points[1]->drawable2D()->hitBox;
    const QPoint p = at(P2D((target.min.x + target.max.x) / 2, (target.min.y + target.max.y) / 2));
    const P2D before = points[1]->position2D();
    click(p);
    EXPECT_TRUE(points[1]->isSelected());
    EXPECT_FALSE(points[0]->isSelected());
    EXPECT_FALSE(points[2]->isSelected());
    for (POI* q : points) EXPECT_FALSE(q->highlightRising());
    EXPECT_NEAR(points[1]->position2D().x, before.x, 1.0) << "the picking click moves nothing";
    frame(10);
    EXPECT_FALSE(gom()->highlightRunning);
}

TEST_F(Mouse2D, HoverFadesPointsOverSelectedObjects) {
    POI* below = marker({300, 200}, "unten");
    POI* above = marker({306, 204}, "oben");  // later, so drawn over the first
    Path* road = line({{100, 400}, {250, 400}}, "Straße");
    POI* onRoad = marker({180, 400}, "am Weg");
    // Selected by the object list (a click on the two would spread them).
    below->setSelected(true);
    frame();
    // Hovering the selected point fades the one over it and shows the hand
    // and the point's name.
    hover({300, 200});
    EXPECT_EQ(win->hoveredObject(), below);
    EXPECT_TRUE(above->drawable2D()->fadeOut);
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(QToolTip::text(), "unten");
    // Away from every object: no marks, the arrow again.
    hover({600, 100});
    EXPECT_FALSE(above->drawable2D()->fadeOut);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    // A selected line fades every later point on it.
    click({120, 400});
    ASSERT_TRUE(road->isSelected());
    hover({600, 100});
    EXPECT_TRUE(onRoad->drawable2D()->fadeOut);
    EXPECT_FALSE(above->drawable2D()->fadeOut);
}

TEST_F(Mouse2D, SelectionRectangle) {
    POI* inside = marker({200, 200}, "innen");
    POI* outside = marker({500, 400}, "außen");
    Path* crossing = line({{150, 300}, {600, 300}}, "quer");
    frame();
    drag({100, 100}, {300, 350});
    EXPECT_TRUE(inside->isSelected());
    EXPECT_TRUE(crossing->isSelected());
    EXPECT_FALSE(outside->isSelected());
    // A click beside everything deselects.
    click({50, 450});
    EXPECT_FALSE(inside->isSelected());
    EXPECT_FALSE(crossing->isSelected());
}

TEST_F(Mouse2D, ZoomClicks) {
    // Region a quarter (zoom in) or twice (zoom out) of the shown one around
    // the click; the view adds its 25 % margin: height 0.25 z · 1.25 and
    // 2 z · 1.25, the eye below the centre by height / window height.
    struct Case {
        bool in;
        double factor;
    } cases[] = {{true, 0.3125}, {false, 2.5}};
    for (const Case& c : cases) {
        place(5000, 5000, 4000);
        frame();
        if (c.in)
            win->AZoom->trigger();
        else
            win->AZoomOut->trigger();
        EXPECT_EQ(win->tool(), c.in ? 1 : 4);
        const QPoint p(200, 150);
        const P2D centre = world(p);
        click(p);
        const double h = 4000 * c.factor;
        EXPECT_NEAR(eye().z, h, 1e-2);
        EXPECT_NEAR(eye().x, centre.x, 0.5);
        EXPECT_NEAR(eye().y, centre.y - h / view->height(), 0.5);
    }
    win->ASelect->trigger();
    EXPECT_EQ(win->tool(), -1);
}

TEST_F(Mouse2D, ReadTheDistanceThenTheArea) {
    win->ADistance->trigger();
    ASSERT_EQ(win->tool(), 2);
    // 100 pixels east at height 1000 (pixel 2000 / window height).
    const double metres = 100 * pixel();
    hover({200, 200});
    QTest::mousePress(view, Qt::LeftButton, {}, {200, 200});
    move({250, 200}, Qt::LeftButton);
    move({300, 200}, Qt::LeftButton);
    const QString expected = QStringLiteral("Entfernung Luftlinie: %1 m; Azimuth: %2°")
                                 .arg(std::lround(metres))
                                 .arg(decimals("90.0"));
    EXPECT_TRUE(win->statusMessage().startsWith(expected)) << win->statusMessage().toStdString();
    QTest::mouseRelease(view, Qt::LeftButton, {}, {300, 200});
    win->AArea->trigger();
    ASSERT_EQ(win->tool(), 3);
    for (QPoint p : {QPoint(200, 200), QPoint(300, 200), QPoint(300, 300)})
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
    QTest::mousePress(view, Qt::LeftButton, {}, {200, 300});
    // A square of 100 pixels: (metres)² in km², shown at once with a decimal point.
    const double km2 = metres * metres / 1e6;
    EXPECT_EQ(win->status->currentMessage(), QStringLiteral("Fläche: %1 km²").arg(km2, 0, 'f', 2));
    EXPECT_NEAR(view->areaPath().area(), km2, 1e-3);
    QTest::mouseRelease(view, Qt::LeftButton, {}, {200, 300});
    // The next event shows the status line's own text in the locale's numbers.
    EXPECT_TRUE(win->statusMessage().startsWith(
        QStringLiteral("Fläche: %1 km²").arg(decimals(QString::number(km2, 'f', 2).toUtf8().constData()))))
        << win->statusMessage().toStdString();
    // Switching the tool off hides the area line.
    win->AArea->trigger();
    EXPECT_EQ(win->tool(), -1);
    EXPECT_EQ(view->areaPath().pointCount(), 0);
}

TEST_F(Mouse2D, DoubleClickOpensTheLinkOfASelectedObject) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Bilder"));
    QFile picture(dir.filePath("Bilder/Gipfel.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("\xff\xd8\xff\xe0");
    picture.close();
    ASSERT_TRUE(ProjectManager::instance()->saveProjectAs(dir.filePath("Tour.vxt"), 2.0));
    POI* poi = marker({200, 200}, "Gipfel");
    poi->setLink(QStringLiteral("  Bilder/Gipfel.jpg "));
    frame();
    RecordingPrompt prompt;
    prompt.answer(QMessageBox::No);
    auto doubleClick = [this](QPoint p) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    // Not selected: nothing.
    hover({200, 200});
    doubleClick({200, 200});
    EXPECT_TRUE(prompt.boxes().isEmpty());
    // Selected: the link, relative to the project's folder, after asking.
    click({200, 200});
    ASSERT_TRUE(poi->isSelected());
    doubleClick({200, 200});
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_TRUE(prompt.boxes()[0].text.contains(QDir::toNativeSeparators(dir.filePath("Bilder/Gipfel.jpg"))))
        << prompt.boxes()[0].text.toStdString();
    ProjectManager::instance()->newProject(QString());
}

// The generated editing project: its stacked points, its locked line, its
// two lines whose ends meet and its line with a point linked to a point.
class Mouse2DDemoProject : public Mouse2D {
protected:
    void SetUp() override {
        Mouse2D::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QString folder = test::DemoProduct::instance().folder();
        QString error;
        ASSERT_TRUE(demo::writeEditProjects(folder, demo::Options(), &error)) << error.toStdString();
        ASSERT_TRUE(ProjectManager::instance()->openProject(folder + QLatin1Char('/') + demo::kEditProject));
        frame();
    }
    void TearDown() override {
        if (win) ProjectManager::instance()->newProject(QString());
        Mouse2D::TearDown();
    }
    template <typename T>
    T* named(const char* name) {
        return dynamic_cast<T*>(gom()->findObjectByName(QString::fromUtf8(name)));
    }
    // The camera straight above a map position at height 1000.
    void centreOn(const P2D& p) {
        place(p.x, p.y, 1000);
        frame(2);
    }
};

TEST_F(Mouse2DDemoProject, DragALinePointAndUndo) {
    auto* east = named<Path>(demo::kMeetingLines[1]);
    ASSERT_NE(east, nullptr);
    const P2D before = east->pointPosition(1);
    centreOn(before);
    selectLinePoint(east, 1);
    drag(at(before), at(before) + QPoint(40, 30));
    EXPECT_NEAR(east->pointPosition(1).x, before.x + 40 * pixel(), 1.0);
    EXPECT_NEAR(east->pointPosition(1).y, before.y - 30 * pixel(), 1.0);
    QtUndoStack::instance()->undo();
    EXPECT_NEAR(east->pointPosition(1).x, before.x, 0.05);
    EXPECT_NEAR(east->pointPosition(1).y, before.y, 0.05);
}

TEST_F(Mouse2DDemoProject, JoinTheMeetingLines) {
    auto* west = named<Path>(demo::kMeetingLines[0]);
    auto* east = named<Path>(demo::kMeetingLines[1]);
    ASSERT_TRUE(west && east);
    const int count = gom()->count();
    const int n = west->pointCount() + east->pointCount() - 1;
    const P2D end = west->pointPosition(west->pointCount() - 1);
    centreOn(end);
    RecordingPrompt prompt;
    prompt.answer(QMessageBox::Yes);
    // Where the lines meet a click selects one of them (nothing to spread).
    click(at(end));
    EXPECT_NE(west->isSelected(), east->isSelected());
    EXPECT_FALSE(gom()->highlightRunning);
    // The west line selected beside the junction, then its end point.
    click(at(west->pointPosition(west->pointCount() - 2)));
    ASSERT_TRUE(west->isSelected());
    click(at(end));
    ASSERT_EQ(west->selectedPoint(), west->pointCount() - 1);
    ASSERT_FALSE(east->isSelected());
    // Away and back onto the other line's first point.
    hover(at(end));
    QTest::mousePress(view, Qt::LeftButton, {}, at(end));
    move(at(end) + QPoint(0, 30), Qt::LeftButton);
    move(at(end), Qt::LeftButton);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(end));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Linien verbinden?");
    EXPECT_EQ(gom()->count(), count - 1);
    auto* joined = named<Path>(demo::kMeetingLines[0]);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->pointCount(), n);
    EXPECT_EQ(named<Path>(demo::kMeetingLines[1]), nullptr);
    EXPECT_EQ(QtUndoStack::instance()->undoText(), "Linie zusammengefügt");
    QtUndoStack::instance()->undo();
    EXPECT_EQ(gom()->count(), count);
}

TEST_F(Mouse2DDemoProject, TheLockedLineStays) {
    auto* locked = named<Path>(demo::kLockedLine);
    ASSERT_NE(locked, nullptr);
    const QList<P2D> before = locked->pointPositions();
    centreOn(before[1]);
    click(at(before[1]));
    ASSERT_TRUE(locked->isSelected());
    click(at(before[1]));
    drag(at(before[1]), at(before[1]) + QPoint(50, 50));
    EXPECT_EQ(locked->pointPositions(), before);
    EXPECT_EQ(win->dragState(), 4);
}

TEST_F(Mouse2DDemoProject, TheLinkedPointAsksBeforeItIsCut) {
    auto* feeder = named<Path>(demo::kLinkedLine);
    auto* spring = named<POI>(demo::kLinkedPoint);
    ASSERT_TRUE(feeder && spring);
    const int i = demo::kLinkedPointIndex;
    ASSERT_TRUE(feeder->point(i)->hasLinkId());
    const P2D at0 = feeder->pointPosition(i);
    centreOn(at0);
    RecordingPrompt prompt;
    prompt.answer(QMessageBox::No);
    // The line is picked beside the point, which lies on top of the line point.
    const P2D beside = feeder->pointPosition(i - 1);
    click(at(beside));
    ASSERT_TRUE(feeder->isSelected());
    feeder->setSelectedPoint(i, true);
    drag(at(at0), at(at0) + QPoint(40, 0));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Verbindung zu POI trennen?");
    // "Nein": still linked, and the line point is back on the point.
    EXPECT_TRUE(feeder->point(i)->hasLinkId());
    EXPECT_NEAR(feeder->pointPosition(i).x, spring->position2D().x, 1e-6);
    EXPECT_NEAR(feeder->pointPosition(i).y, spring->position2D().y, 1e-6);
}

TEST_F(Mouse2DDemoProject, TheStackedPointsSpreadAndOneIsPicked) {
    std::vector<POI*> stack;
    for (const char* name : demo::kOverlapPoints) stack.push_back(named<POI>(name));
    for (POI* p : stack) ASSERT_NE(p, nullptr);
    centreOn(stack[1]->position2D());
    const QPoint p = at(stack[1]->position2D());
    click(p);
    ASSERT_TRUE(gom()->highlightRunning);
    frame(8);
    const BBox2D target = stack[2]->drawable2D()->hitBox;
    EXPECT_FALSE(target.contains(P2D(world(p)))) << "spread away from the click";
    click(at(P2D((target.min.x + target.max.x) / 2, (target.min.y + target.max.y) / 2)));
    EXPECT_TRUE(stack[2]->isSelected());
    EXPECT_FALSE(stack[0]->isSelected() || stack[1]->isSelected());
}

}  // namespace

namespace {

// The demo town's feature and search databases behind the 2D window.
TEST_F(Mouse2D, RouteAndPoiTooltipsOfTheFeatureLayer) {
    QTemporaryDir town;
    demo::Options options;
    options.size = 64;
    ASSERT_TRUE(demo::writeFeatureFiles(town.path(), options, nullptr));
    FeatureManager* m = FeatureManager::instance();
    m->setDataFolder(town.path());
    ASSERT_TRUE(m->readConfig());
    ASSERT_TRUE(m->openDatabase());
    SearchEngine* engine = SearchEngine::instance();
    engine->open();
    engine->reset(true);  // details answered at once
    int museum = 0, ringWay = 0;
    {
        std::unique_ptr<SQLDataSet> row(
            m->connection()->query("SELECT FeatureID FROM FeaturePOI WHERE Name = 'Heimatmuseum'"));
        ASSERT_TRUE(row && !row->isEof());
        museum = row->getInt(0);
        row.reset(
            m->connection()->query("SELECT MIN(r.ref) FROM RelationMember r JOIN RouteRelations t ON "
                                   "t.relation_Id = r.relation_Id WHERE t.reference = 'GR'"));
        ASSERT_TRUE(row && !row->isEof());
        ringWay = row->getInt(0);
    }
    const P2D o = CoordManager::instance()->origin2D;
    auto grid = [&](QPoint p) { return P2D(world(p).x + o.x, world(p).y + o.y); };
    // A route label and a POI icon as the last frame drew them. Any frame
    // draws the layer anew and refills its hits (the tests share one display,
    // and another test's window over this one makes it draw), so they are set
    // again right before each event that reads them.
    const auto setHits = [&] {
        m->clearRouteHits();
        RouteHit label;
        label.a = grid({180, 260});
        label.b = grid({260, 300});
        label.routeType = 18;
        label.wayId = ringWay;
        label.reference = "GR";
        m->addRouteHit(label);
        m->clearPOIHits();
        const P2D icon = grid({450, 150});
        m->addPOIHit(icon.x, icon.y, 12 * pixel(), museum);
    };

    // The mouse as the view reports it, without the repaint of a real move.
    auto over = [&](QPoint p) {
        const P2D l = world(p);
        setHits();
        win->slotMapMouseEvent(int(l.x), int(l.y), 2);
    };
    over({220, 280});
    EXPECT_EQ(QToolTip::text(),
              QStringLiteral("<p>Regionaler Radweg <b>\"Glidorfer Ring\"</b></p>Kürzel: GR<br><br>"
                             "von Glidorf nach Glidorf<br>Betreiber: Verkehrsverein<br>"));
    over({452, 149});
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("\nHeimatmuseum")))
        << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Marktplatz 2"))) << QToolTip::text().toStdString();

    // Shift + right button: the POI box with its copy button.
    RecordingPrompt prompt;
    prompt.answerChoice(1);  // OK
    QTest::keyPress(win->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    const P2D l = world({452, 149});
    setHits();
    win->slotMapMouseEvent(int(l.x), int(l.y), 5);
    QTest::keyRelease(win->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("POI-Informationen"));
    EXPECT_TRUE(prompt.boxes()[0].text.contains(QStringLiteral("\nHeimatmuseum")));
    EXPECT_EQ(prompt.lastButtons(), QStringList({"In Textpunkt kopieren", "OK"}));
    // Without Shift the right button asks nothing.
    win->slotMapMouseEvent(int(l.x), int(l.y), 5);
    EXPECT_EQ(prompt.boxes().size(), 1);

    engine->reset(false);
    engine->close();
    m->clearRouteHits();
    m->clearPOIHits();
    m->closeDatabase();
    m->setDataFolder(QString());
}

}  // namespace

// The routing panel and its options over the demo town: route points from
// picked map positions, named after the nearest address (the address rows
// read with sqlite3), rows reordered by drag and drop and by the menu, a
// typed street chosen from the popup, the progress dialog and its cancel,
// the options editors built from the generated parameter table, and the
// no-route warning through the prompt.
#include "gui/Routing/WinRouting.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Routing/WinRoutingOptions.h"
#include "gui/Search/WinFastSearchPopup.h"
#include "gui/Views/Win2D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"
#include "routing/RoutingEngine.h"
#include "routing/RoutingOptions.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/gui/SearchTestSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tests/search/SearchFixture.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One address of the demo town as the place database holds it.
struct Address {
    P2D grid;  // its position in grid metres
    QString name;
};

// Houses (rows with a number) with a position no other address shares, in id order, named as
// the routing names a point: "PLZ Ort[ Ortsteil], Straße Nummer Zusatz".
std::vector<Address> townAddresses() {
    const QString file = test::SearchTown::get().folder() + QStringLiteral("/Features/FeatureData2.dbc");
    const QStringList rows = test::sqliteRows(
        file,
        QStringLiteral("SELECT m.Lon, m.Lat, o.PLZ, o.Ortsname, o.Ortsteil, s.Name, h.Hausnummer, "
                       "h.Hausnummerzusatz FROM LCAdressen m JOIN Strassen s ON s.ID=m.StrassenID JOIN "
                       "Ortsnamen o ON o.ID=m.OrtsID JOIN Hausnummern h ON h.ID=m.HNrID WHERE h.Hausnummer > 0 AND (SELECT "
                       "COUNT(*) FROM LCAdressen n WHERE n.Lat=m.Lat AND n.Lon=m.Lon)=1 ORDER BY m.ID;"));
    std::vector<Address> out;
    for (const QString& row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        if (f.size() != 8) continue;
        Address a;
        a.grid =
            CoordManager::instance()->convertGeoTo2D(f[0].toDouble() / 1e6, f[1].toDouble() / 1e6, false);
        a.name = f[2] + ' ' + f[3] + (f[4].isEmpty() ? QString() : ' ' + f[4]) + ", " + f[5] + ' ' + f[6] +
                 ' ' + f[7];
        out.push_back(a);
    }
    return out;
}

int undoCount() { return QtUndoStack::instance(QCoreApplication::instance())->stack()->count(); }

class RoutingPanel : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        // The router lets go of the database when the feature manager
        // reopens it, as in the program.
        RoutingEngine* engine = RoutingEngine::instance();
        engine->installServiceHooks();
        ASSERT_TRUE(test::useSearchTown());
        engine->clearRoute();
        engine->initLocalRouting();
        engine->createFlagPois();
        engine->clearParameters();
        QtUndoStack::instance(QCoreApplication::instance())->clear();
        addresses = townAddresses();
        ASSERT_GE(addresses.size(), 4u);
        panel = std::make_unique<WinRouting>();
        panel->resize(320, 560);
        panel->show();
        panel->loadRoutedPath(&line);
    }
    void TearDown() override {
        RoutingEngine::instance()->clearRoute();
        panel.reset();
        GeoObjectManager::instance()->clear();
        QtUndoStack::instance(QCoreApplication::instance())->clear();
    }
    RoutingEngine* engine() const { return RoutingEngine::instance(); }
    // A click at a grid position while the panel picks.
    // The event loop runs on before the next one, as between two clicks.
    void click(const P2D& grid) {
        panel->slotProcess2DPickPoint(CoordManager::instance()->subtractOrigin(grid));
        QCoreApplication::processEvents();
    }
    QString rowName(int i) const { return panel->items()->row(i)->leName->text(); }
    QString rowInfo(int i) const { return panel->items()->row(i)->lbInfo->text(); }
    QStringList pointNames() const {
        QStringList out;
        for (int i = 0; i < engine()->pointCount(); ++i)
            out << QString::fromLatin1(engine()->point(i)->name.c_str());
        return out;
    }
    // A route from the first to the last address by "++" of the first row.
    void routeOfTwo() {
        panel->slotAddPoint(0, true, false);
        click(addresses.front().grid);
        click(addresses.back().grid);
    }

    RecordingPrompt prompt;
    // The routed line, an object of the project (undo finds it by its id).
    static Path* newLine() {
        auto* p = new Path(Path::kRouting);
        GeoObjectManager::instance()->addObject(p, nullptr);
        return p;
    }
    Path& line = *newLine();
    std::vector<Address> addresses;
    std::unique_ptr<WinRouting> panel;
};

TEST_F(RoutingPanel, AnEmptyRouteShowsTheNewPointRow) {
    ASSERT_EQ(panel->items()->rowCount(), 1);
    EXPECT_TRUE(panel->items()->row(0)->lbIcon->pixmap().isNull());
    EXPECT_EQ(rowName(0), QString());
    EXPECT_EQ(rowInfo(0), QString());
    // Its "+" picks a start point.
    panel->items()->row(0)->pbAddPoint->click();
    EXPECT_TRUE(panel->isTakingPoint());
    EXPECT_EQ(panel->insertIndex(), -1);
    EXPECT_TRUE(panel->items()->row(0)->pbAddPoint->isChecked());
    // The progress dialog stays above the map, and only shows once a route
    // is computed: no timer of its own is left to show it by itself.
    EXPECT_TRUE(panel->progressDialog()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(panel->progressDialog()->isVisible());
    for (const QTimer* timer : panel->progressDialog()->findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive());
}

TEST_F(RoutingPanel, TwoClicksMakeANamedRouteWithOneUndoStep) {
    panel->slotAddPoint(0, true, false);
    click(addresses.front().grid);
    ASSERT_EQ(engine()->pointCount(), 1);
    const int before = undoCount();
    click(addresses.back().grid);
    ASSERT_EQ(engine()->pointCount(), 2);
    EXPECT_FALSE(engine()->noRoute());
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(pointNames(), QStringList({addresses.front().name, addresses.back().name}));
    ASSERT_EQ(panel->items()->rowCount(), 3);
    EXPECT_EQ(rowName(0), addresses.front().name);
    EXPECT_EQ(rowName(1), addresses.back().name);
    // Kilometres with two decimals in the locale's format, a leading blank.
    EXPECT_EQ(rowInfo(0), QStringLiteral(" %1 km").arg(QLocale().toString(0.0, 'f', 2)));
    // The second row: the route's length along the line, with a leading blank.
    double length = 0.0;
    for (int i = 1; i < line.pointCount(); ++i) {
        const P2D a = line.point(i - 1)->get2DPosition(), b = line.point(i)->get2DPosition();
        length += std::hypot(b.x - a.x, b.y - a.y);
    }
    ASSERT_GT(line.pointCount(), 2);
    const double straight = std::hypot(addresses.back().grid.x - addresses.front().grid.x,
                                       addresses.back().grid.y - addresses.front().grid.y);
    EXPECT_GE(length, straight * 0.95);
    EXPECT_EQ(rowInfo(1), QStringLiteral(" %1 km").arg(QLocale().toString(length / 1000.0, 'f', 2)));
    // Start and destination flags stand at the points.
    EXPECT_TRUE(engine()->startFlag->isVisible());
    EXPECT_TRUE(engine()->destinationFlag->isVisible());
    EXPECT_FALSE(panel->items()->row(0)->lbIcon->pixmap().isNull());
    EXPECT_FALSE(panel->items()->row(1)->lbIcon->pixmap().isNull());

    // Undo of the computation reloads the route as it was before it.
    QtUndoStack::instance(QCoreApplication::instance())->undo();
    EXPECT_EQ(line.pointCount(), 0);
    EXPECT_EQ(engine()->pointCount(), 1);
    EXPECT_EQ(panel->items()->rowCount(), 2);
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST_F(RoutingPanel, ViaPointDraggedFlagRowsMovedAndDeleteAll) {
    routeOfTwo();
    ASSERT_EQ(engine()->pointCount(), 2);
    // "+" of row 1: one point between start and destination, then picking ends.
    panel->items()->row(1)->pbAddPoint->click();
    EXPECT_EQ(panel->insertIndex(), 0);
    click(addresses[1].grid);
    ASSERT_EQ(engine()->pointCount(), 3);
    EXPECT_EQ(pointNames(), QStringList({addresses.front().name, addresses[1].name, addresses.back().name}));
    EXPECT_FALSE(panel->isTakingPoint());
    EXPECT_FALSE(panel->items()->row(1)->pbAddPoint->isChecked());
    EXPECT_EQ(engine()->point(1)->kind, 3);
    ASSERT_FALSE(engine()->viaFlags.empty());
    EXPECT_TRUE(engine()->viaFlags[0]->isVisible());

    // The via flag dragged onto another address renames its point.
    engine()->deselectFlagPois();
    engine()->viaFlags[0]->setSelected(true);
    engine()->viaFlags[0]->setPosition2D(CoordManager::instance()->subtractOrigin(addresses[2].grid));
    panel->slotPoiPositionChanged();
    EXPECT_EQ(pointNames()[1], addresses[2].name);
    engine()->deselectFlagPois();

    // Row 2 dropped on row 0: the destination becomes the start.
    auto dropOnto = [&](int target, QMimeData* data) {
        WinRoutingItem* row = panel->items()->row(target);
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(row, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(row, &drop);
        delete data;
        return accepted;
    };
    EXPECT_TRUE(dropOnto(0, panel->rowDragData(2)));
    EXPECT_EQ(pointNames(), QStringList({addresses.back().name, addresses.front().name, addresses[2].name}));
    // Drops of another panel, or with the panel's type but a forged token,
    // move nothing.
    WinRouting other;
    EXPECT_FALSE(dropOnto(0, other.rowDragData(2)));
    auto* forged = new QMimeData;
    forged->setData(QString::fromLatin1(kRoutingRowMime), "12345:2");
    EXPECT_FALSE(dropOnto(0, forged));
    EXPECT_EQ(pointNames(), QStringList({addresses.back().name, addresses.front().name, addresses[2].name}));

    // The context menu of row 2 moves its point up; the menu of row 0 and
    // then of row 1: deleting removes only row 1's point.
    panel->items()->row(2)->bindPointActions();
    panel->actionMoveRoutingPointOneUp->trigger();
    EXPECT_EQ(pointNames(), QStringList({addresses.back().name, addresses[2].name, addresses.front().name}));
    panel->items()->row(0)->bindPointActions();
    panel->items()->row(1)->bindPointActions();
    panel->actionDelRoutingPoint->trigger();
    EXPECT_EQ(pointNames(), QStringList({addresses.back().name, addresses.front().name}));
    // The action was bound to that one row and is free again.
    panel->actionDelRoutingPoint->trigger();
    EXPECT_EQ(engine()->pointCount(), 2);
    EXPECT_FALSE(engine()->noRoute());

    // Delete all: the points go, the line stays with the controller.
    panel->tbClearRouting->click();
    EXPECT_EQ(engine()->pointCount(), 0);
    EXPECT_EQ(line.pointCount(), 0);
    EXPECT_EQ(engine()->path(), &line);
    EXPECT_EQ(panel->items()->rowCount(), 1);
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST_F(RoutingPanel, ATypedPlaceChosenFromThePopupBecomesTheStart) {
    WinRoutingItem* row = panel->items()->row(0);
    row->leName->setFocus();
    QTest::keyClicks(row->leName, QStringLiteral("Glid"));
    WinFastSearchPopup* popup = panel->items()->popup();
    ASSERT_TRUE(test::waitFor([&] { return popup->isVisible() && popup->entryCount() > 0; }));
    const QString chosen = popup->selectedText();
    ASSERT_FALSE(chosen.isEmpty());
    emit popup->onSelect();
    ASSERT_EQ(engine()->pointCount(), 1);
    EXPECT_EQ(QString::fromLatin1(engine()->point(0)->name.c_str()), chosen);
    EXPECT_FALSE(engine()->point(0)->nameByUser);
    EXPECT_FALSE(popup->isVisible());
    // A name typed into an existing row is the user's and computes nothing.
    const int before = undoCount();
    QTest::keyClicks(panel->items()->row(0)->leName, QStringLiteral("x"));
    EXPECT_TRUE(engine()->point(0)->nameByUser);
    EXPECT_EQ(QString::fromLatin1(engine()->point(0)->name.c_str()), chosen + 'x');
    EXPECT_EQ(undoCount(), before);
    panel->items()->popup()->hide();
}

TEST_F(RoutingPanel, NoRouteIsReportedThroughThePrompt) {
    panel->slotAddPoint(0, true, false);
    click(addresses.front().grid);
    // Far outside the road network: no edge near the destination.
    click(P2D(addresses.front().grid.x + 500000.0, addresses.front().grid.y + 500000.0));
    ASSERT_EQ(engine()->pointCount(), 2);
    EXPECT_TRUE(engine()->noRoute());
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Routing"));
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Es wurde keine passende Route gefunden!"));
}

// Watches the controller's events to the panel: cancels from the dialog
// once a segment's search has begun.
class CancelOnSegment : public QObject {
public:
    explicit CancelOnSegment(WinRouting* panel) : panel_(panel) { panel->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (int(e->type()) == RoutingEngineEvent::kType) {
            const int kind = static_cast<RoutingEngineEvent*>(e)->kind;
            kinds.push_back(kind);
            if (kind == 3 && cancel) {
                shownAtStart = panel_->progressDialog()->isVisible();
                cancel = false;
                emit panel_->progressDialog()->canceled();
            }
        }
        return false;
    }
    WinRouting* panel_;
    std::vector<int> kinds;
    bool cancel = true;
    bool shownAtStart = false;
};

TEST_F(RoutingPanel, ProgressDialogShowsTheSegmentAndCancels) {
    // The events as the controller posts them.
    QProgressDialog* dialog = panel->progressDialog();
    QCoreApplication::postEvent(panel.get(), new RoutingEngineEvent(2));
    QCoreApplication::postEvent(panel.get(), new RoutingEngineEvent(0, 300.0, 1000.0, 0, 0, 0, 2));
    // The router's own value may fall back; the dialog keeps the highest.
    QCoreApplication::postEvent(panel.get(), new RoutingEngineEvent(0, 600.0, 1000.0, 0, 0, 0, 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->value(), 70);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Segment 1 von 2"));
    // Clicks while it shows are not taken.
    panel->slotAddPoint(0, true, false);
    click(addresses.front().grid);
    EXPECT_EQ(engine()->pointCount(), 0);
    QCoreApplication::postEvent(panel.get(), new RoutingEngineEvent(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());

    // A computation cancelled from the dialog: its segment stays out of the
    // line, no warning comes, and the next computation takes it up.
    click(addresses.front().grid);
    CancelOnSegment watch(panel.get());
    click(addresses.back().grid);
    ASSERT_EQ(engine()->pointCount(), 2);
    EXPECT_TRUE(std::find(watch.kinds.begin(), watch.kinds.end(), 3) != watch.kinds.end());
    EXPECT_TRUE(watch.shownAtStart);
    EXPECT_FALSE(engine()->isBusy());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(line.pointCount(), 0);
    EXPECT_FALSE(engine()->noRoute());
    EXPECT_TRUE(prompt.boxes().isEmpty());
    engine()->computeRoute();
    EXPECT_FALSE(engine()->noRoute());
    EXPECT_GT(line.pointCount(), 2) << watch.kinds.size();
}

TEST_F(RoutingPanel, AProductSwitchEndsPickingAndTheNameSearch) {
    panel->slotAddPoint(0, true, false);
    ASSERT_TRUE(panel->isTakingPoint());
    WinRoutingItem* row = panel->items()->row(0);
    row->leName->setFocus();
    QTest::keyClicks(row->leName, QStringLiteral("Glid"));
    panel->slotPreSwitchProduct();
    EXPECT_FALSE(panel->isTakingPoint());
    EXPECT_FALSE(panel->items()->row(0)->pbAddContinuesPoints->isChecked());
    // The answer of the dropped search opens no popup.
    QCoreApplication::processEvents();
    SearchEngineV6::instance()->stop();
    SearchEngineV6::instance()->start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->items()->popup()->isVisible());
}

TEST_F(RoutingPanel, WithoutLocalDataTheCreditShowsAndNamesHide) {
    EXPECT_FALSE(panel->creditFrame()->isVisible());
    // A product without feature database: routes come from the online
    // service, whose credit line shows; names are not searched.
    panel->slotPreSwitchProduct();
    test::useNoFeatures();
    panel->slotSwitchProduct();
    EXPECT_TRUE(engine()->isOnlineOnly());
    EXPECT_TRUE(panel->creditFrame()->isVisible());
    EXPECT_FALSE(panel->items()->row(0)->leName->isVisible());
    EXPECT_EQ(panel->options()->parameters()->editorCount(), 0);
    EXPECT_TRUE(panel->options()->typeBox()->isVisibleTo(panel->options()));
    // The type box chooses the online mode.
    panel->options()->typeBox()->setCurrentIndex(1);
    EXPECT_EQ(engine()->onlineRouteType, 1);
    panel->options()->typeBox()->setCurrentIndex(0);
    // And back.
    panel->slotPreSwitchProduct();
    ASSERT_TRUE(test::useSearchTown());
    panel->slotSwitchProduct();
    EXPECT_FALSE(panel->creditFrame()->isVisible());
    EXPECT_TRUE(panel->items()->row(0)->leName->isVisible());
    EXPECT_GT(panel->options()->parameters()->editorCount(), 0);
}

// ------------------------------------------------------------ options

TEST_F(RoutingPanel, EditorsFollowTheGeneratedParameterTable) {
    // The parameter table as written, read with sqlite3: the editors take
    // the used rows of the data types they know, in order.
    const QString file = test::SearchTown::get().folder() + QStringLiteral("/Features/FeatureData.dbc");
    const QStringList rows = test::sqliteRows(
        file, QStringLiteral("SELECT ColumnName, DataType, EnumValues FROM TrackObjectParameter WHERE "
                             "UseParameter=1 AND DataType IN ('enum','enum2','slider','bit') ORDER BY ID;"));
    WinRoutingParameters* editors = panel->options()->parameters();
    ASSERT_EQ(editors->editorCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList f = rows[i].split(QLatin1Char('|'));
        SCOPED_TRACE(f[0].toStdString());
        WinRoutingOption* e = editors->editor(i);
        EXPECT_EQ(QString::fromStdString(e->column()), f[0]);
        const int values = f.size() > 2 ? int(rows[i].count(QLatin1Char(';'))) + 1 : 0;
        if (f[1] == "bit") {
            EXPECT_EQ(e->kind(), WinRoutingOption::Switch);
            EXPECT_FALSE(e->isSet());
        } else if (f[1] == "slider") {
            EXPECT_EQ(e->kind(), WinRoutingOption::Slider);
            EXPECT_EQ(e->hsValue->maximum(), values - 1);
            EXPECT_TRUE(e->isSet());
        } else {
            EXPECT_EQ(e->kind(), WinRoutingOption::Choice);
            EXPECT_EQ(e->cbValueEnum->count(), values + 1);
            EXPECT_EQ(e->cbValueEnum->itemText(0), QStringLiteral("Nicht berücksichtigen"));
            EXPECT_FALSE(e->isSet());
        }
    }
    // A data type the editors do not know gets none.
    RoutingParameterInfo text;
    text.column = "Beleuchtung";
    text.dataType = "text";
    const int count = editors->editorCount();
    editors->addEditor(text);
    EXPECT_EQ(editors->editorCount(), count);
}

TEST_F(RoutingPanel, ClosingTheOptionsAppliesTheEditorsOnce) {
    routeOfTwo();
    ASSERT_EQ(engine()->pointCount(), 2);
    WinRoutingParameters* editors = panel->options()->parameters();
    auto editorOf = [&](const std::string& column) -> WinRoutingOption* {
        for (int i = 0; i < editors->editorCount(); ++i)
            if (editors->editor(i)->column() == column) return editors->editor(i);
        return nullptr;
    };
    WinRoutingOption* typ = editorOf("Typ");
    WinRoutingOption* height = editorOf("heightdifferenceOptimisation");
    WinRoutingOption* surface = editorOf("Streckenbeschaffenheit");
    ASSERT_TRUE(typ && height && surface);
    panel->tbParameter->setChecked(true);
    EXPECT_TRUE(panel->options()->isVisible());
    typ->cbValueEnum->setCurrentIndex(2);  // the second value of the list
    height->cbValue->setChecked(true);
    surface->hsValue->setValue(1);
    EXPECT_EQ(height->cbValue->text(), QStringLiteral("An"));

    // "Übernehmen", whose unchecking of the toggle closes the panel again:
    // one computation.
    const int before = undoCount();
    panel->options()->tbClose->click();
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_FALSE(panel->options()->isVisible());
    EXPECT_FALSE(panel->tbParameter->isChecked());
    // The unset choice lists are not passed; the slider always is.
    std::map<std::string, std::int32_t> want = {
        {"Typ", 3}, {"heightdifferenceOptimisation", 1}, {"Streckenbeschaffenheit", 10}};
    EXPECT_EQ(engine()->parameters, want);
    // The line keeps them; loading it shows them again.
    EXPECT_EQ(line.routingParameterCount(), 3);
    typ->setValue(0);
    height->setValue(0);
    panel->loadRoutedPath(&line);
    EXPECT_EQ(typ->cbValueEnum->currentIndex(), 2);
    EXPECT_TRUE(height->cbValue->isChecked());

    // Closing by the toggle applies once as well.
    panel->tbParameter->setChecked(true);
    panel->tbParameter->setChecked(false);
    EXPECT_EQ(undoCount(), before + 2);
}

// The panel with three points and the options shown, against its reference
// picture (at most 1 % of the pixels off by more than 16 of 255).
TEST_F(RoutingPanel, ScreenWithThreePointsAndOptions) {
    test::PinnedFont font;
    panel.reset();
    panel = std::make_unique<WinRouting>();
    panel->setFixedSize(320, 760);
    panel->show();
    panel->loadRoutedPath(&line);
    routeOfTwo();
    panel->slotAddPoint(1, false, false);
    click(addresses[addresses.size() / 2].grid);
    ASSERT_EQ(engine()->pointCount(), 3);
    panel->tbParameter->setChecked(true);
    QCoreApplication::processEvents();
    // Local routing: no credit line for the online service.
    EXPECT_FALSE(panel->creditFrame()->isVisible());
    EXPECT_LE(test::differingFromReference(panel->grab().toImage(), QStringLiteral("routing_panel.png"), 16),
              0.01);
}

// The ribbon's switches follow the routed line the object manager edits.
class RoutingRibbon : public test::MainWindowTest {};

TEST_F(RoutingRibbon, SwitchesFollowTheSelectedRoutedLine) {
    auto w = test::makeWindow();
    FeatureManager none(false);
    RoutingEngine writer(&none);
    struct Case {
        std::map<std::string, std::int32_t> stored;  // empty: written by applyTo
        LCButton* type;
        int difficulty;
        bool longDistance, traffic, cycleways, slope;
    };
    RoutingOptions mtb;
    mtb.profile = 4;
    mtb.difficulty = 2;
    mtb.network = true;
    mtb.traffic = true;
    mtb.height = true;
    mtb.applyTo(writer);
    const Case cases[] = {
        {writer.parameters, w->tb_route_type_mtb, 2, true, true, false, true},
        // A line of an older version: network and traffic stored the old way.
        {{{"Typ", 0},
          {"Streckenbeschaffenheit", 10},
          {"Fernweg", 1},
          {"Verkehrsbelastung", 3},
          {"Schwierigkeit_forth", 30}},
         w->tb_route_type_racing,
         3,
         true,
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        auto* routed = new Path(Path::kRouting);
        for (const auto& [name, value] : c.stored) routed->setRoutingParameter(name, value);
        GeoObjectManager::instance()->addObject(routed, nullptr);
        w->objectManager()->setCurrentObject(routed);
        w->objectManager()->slotEditRouting();
        EXPECT_TRUE(c.type->isChecked()) << c.type->objectName().toStdString();
        EXPECT_EQ(w->routeOptions().difficulty, c.difficulty);
        EXPECT_EQ(w->tb_route_option_long_distance->isChecked(), c.longDistance);
        EXPECT_EQ(w->tb_route_option_traffic->isChecked(), c.traffic);
        EXPECT_EQ(w->tb_route_option_only_cycleways->isChecked(), c.cycleways);
        EXPECT_EQ(w->tb_route_option_slope->isChecked(), c.slope);
        // Taken as applied: nothing to apply yet.
        EXPECT_FALSE(w->tb_route_option_apply->isEnabled());
        RoutingEngine::instance()->clearRoute();
    }
    GeoObjectManager::instance()->clear();
}

// The route from two clicks in the 2D map, as the program wires the map and
// the panel: the points named after the nearest address, the routed line
// drawn where the route runs, one undo step, a via point by "+", and delete
// all.
class RoutingInTheMap : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        // (A program that made its application for the widget tests first
        // runs on the offscreen platform, without GL.)
        if (!test::haveDisplay() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        RoutingEngine* engine = RoutingEngine::instance();
        engine->installServiceHooks();
        ASSERT_TRUE(test::useSearchTown());
        engine->clearRoute();
        engine->initLocalRouting();
        engine->clearParameters();
        QtUndoStack::instance(qApp)->clear();
        addresses = townAddresses();
        ASSERT_GE(addresses.size(), 4u);
        win = std::make_unique<Win2D>();
        win->resize(680, 560);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        view = win->view();
        // The main window's answer to a pick and its relays to the panel.
        QObject::connect(win.get(), &Win2D::sigGetSelectedDrawables2D, win.get(),
                         [this](P2D p, int distance) {
                             const std::vector<DrawableObject*> hits =
                                 GeoObjectManager::instance()->display2D()->drawablesAt(p.x, p.y, distance);
                             if (!hits.empty()) win->slotGetSelectedDrawables2D(hits);
                         });
        engine->createFlagPois();
        panel = std::make_unique<WinRouting>();
        panel->show();
        QObject::connect(win.get(), &Win2D::sig2DPointPicked, panel.get(),
                         &WinRouting::slotProcess2DPickPoint);
        QObject::connect(win.get(), &Win2D::sigPoiPositionChanged, panel.get(),
                         &WinRouting::slotPoiPositionChanged);
        line = new Path(Path::kRouting);
        GeoObjectManager::instance()->addObject(line, nullptr);
        panel->loadRoutedPath(line);
        // The camera over the route's two ends.
        const CoordManager* cm = CoordManager::instance();
        const P2D a = cm->subtractOrigin(addresses.front().grid),
                  b = cm->subtractOrigin(addresses.back().grid);
        const double span = std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) + 100.0;
        const P3D eye((a.x + b.x) / 2, (a.y + b.y) / 2, span * view->height() / (2.0 * 350.0));
        view->display->camera.setEyePOIUp(eye, P3D(eye.x, eye.y, eye.z - 1), V3D(0, 1, 0));
        frame();
    }
    void TearDown() override {
        RoutingEngine::instance()->clearRoute();
        panel.reset();
        GeoObjectManager::instance()->clear();
        QtUndoStack::instance(qApp)->clear();
        win.reset();
    }
    P2D world(QPoint p) const { return test::viewWorld(view, p); }
    QPoint at(const P2D& w) const { return test::viewPixel(view, w); }
    QPoint atGrid(const P2D& grid) const { return at(CoordManager::instance()->subtractOrigin(grid)); }
    void frame() {
        view->slotProcessPaintGL();
        QCoreApplication::processEvents();
    }
    void click(QPoint p) {
        // Moves without a button first, as the user's pointer comes.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
        ++clicks;
        QCoreApplication::processEvents();
        frame();
    }
    // The address nearest to where a window pixel lies.
    QString nearestName(QPoint p) const {
        const P2D g = CoordManager::instance()->addOrigin(world(p));
        const Address* best = nullptr;
        for (const Address& a : addresses)
            if (!best || std::hypot(a.grid.x - g.x, a.grid.y - g.y) <
                             std::hypot(best->grid.x - g.x, best->grid.y - g.y))
                best = &a;
        return best ? best->name : QString();
    }
    QStringList pointNames() const {
        QStringList out;
        RoutingEngine* e = RoutingEngine::instance();
        for (int i = 0; i < e->pointCount(); ++i) out << QString::fromLatin1(e->point(i)->name.c_str());
        return out;
    }

    RecordingPrompt prompt;
    std::vector<Address> addresses;
    std::unique_ptr<Win2D> win;
    Viewer2D* view = nullptr;
    std::unique_ptr<WinRouting> panel;
    Path* line = nullptr;
    int clicks = 0;
};

TEST_F(RoutingInTheMap, TwoClicksGiveANamedRouteDrawnInTheMap) {
    RoutingEngine* engine = RoutingEngine::instance();
    const QImage before = view->grabFramebuffer();
    // "++" of the first row: the map picks points.
    panel->items()->row(0)->pbAddContinuesPoints->click();
    win->setPointPickMode(true);
    const QPoint p1 = atGrid(addresses.front().grid), p2 = atGrid(addresses.back().grid);
    click(p1);
    ASSERT_EQ(engine->pointCount(), 1);
    const int undoBefore = undoCount();
    QSignalSpy picked(win.get(), &Win2D::sig2DPointPicked);

    click(p2);
    ASSERT_EQ(picked.count(), 1);
    ASSERT_EQ(engine->pointCount(), 2);
    EXPECT_EQ(undoCount(), undoBefore + 1);
    EXPECT_FALSE(engine->noRoute());
    EXPECT_EQ(pointNames(), QStringList({nearestName(p1), nearestName(p2)}));
    EXPECT_EQ(engine->point(0)->kind, 1);
    EXPECT_EQ(engine->point(1)->kind, 2);
    ASSERT_GT(line->pointCount(), 2);

    // The line's pixels: along every segment of the routed line the picture
    // changed against the map before the route.
    const QImage after = view->grabFramebuffer();
    ASSERT_EQ(after.size(), before.size());
    auto changedNear = [&](QPoint q) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint r = q + QPoint(dx, dy);
                if (!after.rect().contains(r)) continue;
                const QRgb x = after.pixel(r), y = before.pixel(r);
                if (std::abs(qRed(x) - qRed(y)) + std::abs(qGreen(x) - qGreen(y)) +
                        std::abs(qBlue(x) - qBlue(y)) >
                    60)
                    return true;
            }
        return false;
    };
    int samples = 0, changed = 0;
    for (int i = 1; i < line->pointCount(); ++i) {
        const P2D a = line->point(i - 1)->get2DPosition(), b = line->point(i)->get2DPosition();
        const QPoint mid = at(P2D((a.x + b.x) / 2, (a.y + b.y) / 2));
        if (at(a) == at(b)) continue;
        ++samples;
        if (changedNear(mid)) ++changed;
    }
    ASSERT_GT(samples, 0);
    EXPECT_GE(changed, samples * 9 / 10) << changed << " of " << samples;

    // Undo takes the computation back, the panel follows.
    QtUndoStack::instance(qApp)->undo();
    EXPECT_EQ(line->pointCount(), 0);
    EXPECT_EQ(engine->pointCount(), 1);
    // The destination again by "++" of the new-point row.
    win->setPointPickMode(false);
    panel->items()->row(1)->pbAddContinuesPoints->click();
    win->setPointPickMode(true);
    click(p2);
    ASSERT_EQ(engine->pointCount(), 2);
    EXPECT_GT(line->pointCount(), 2);
    panel->endPointPicking(false);

    // A via point by "+" of the destination's row.
    win->setPointPickMode(false);
    panel->items()->row(1)->pbAddPoint->click();
    win->setPointPickMode(true);
    const QPoint p3 = atGrid(addresses[addresses.size() / 2].grid);
    click(p3);
    ASSERT_EQ(engine->pointCount(), 3);
    EXPECT_EQ(pointNames()[1], nearestName(p3));
    EXPECT_EQ(engine->point(1)->kind, 3);
    // Its row shows the via flag with its number.
    const QImage plain = QPixmap(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/flag_yellow_item.png"))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage numbered =
        panel->items()->row(1)->lbIcon->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(test::differingShare(plain, numbered, 40), 0.0);

    // The via flag dragged in the map onto another address: the point
    // follows and takes that address's name.
    win->setPointPickMode(false);
    panel->endPointPicking(false);
    POI* via = engine->viaFlags[0].get();
    ASSERT_TRUE(via->isVisible());
    const QPoint from = at(via->position2D()), to = atGrid(addresses[1].grid);
    auto move = [&](QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    click(from);  // selects the flag
    ASSERT_TRUE(via->isSelected());
    move(from, Qt::NoButton);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) move(from + (to - from) * i / 4, Qt::LeftButton);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    EXPECT_EQ(pointNames()[1], nearestName(to));
    EXPECT_NE(nearestName(to), nearestName(p3));

    // Delete all.
    panel->tbClearRouting->click();
    EXPECT_EQ(engine->pointCount(), 0);
    EXPECT_EQ(line->pointCount(), 0);
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

}  // namespace

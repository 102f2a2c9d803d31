// The OSM route page: the tree and its description, the search's three
// passes, the region filter following the 2D view on the idle tick, and
// routes turned into lines with one undo step.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolBox>
#include <QUndoStack>

#include <functional>
#include <memory>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "app/Product.h"
#include "app/startup/IdleLoop.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "features/TourMarker.h"
#include "gui/Features/WinOsmTour.h"
#include "gui/Views/Viewer2D.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tests/support/TestData.h"

namespace {

// One route as a test states it. write() turns it into an OsmItem in the cache file, and id comes
// back later as the marker's pendingId when the route is selected.
struct Route {
    int id;
    const char* name;
    const char* reference;
    // Category number that picks the tree branch: in these tests 16 lands under hikingSupra, 14
    // under hikingLocal and 17 under cycleLocal.
    int type;
    BBox2D box;
};

// The point is the corner with the smallest coordinates, so square(0, 0, 10) spans 0 to 10 on both
// axes.
BBox2D square(double x, double y, double side) { return BBox2D(P2D(x, y), P2D(x + side, y + side)); }

// A data folder whose route cache file holds the routes (routes with an
// empty box have none).
class RoutePage : public testing::Test {
protected:
    // Call this before creating a WinOsmTour: the tests find the page filled as soon as it is
    // constructed, so the file and the data folder must be in place by then.
    void write(const std::vector<Route>& routes) {
        // items owns the routes while list only borrows them. The borrowed pointers stay valid as
        // items grows, because the vector moves the unique_ptrs and not the objects behind them.
        std::vector<std::unique_ptr<OsmItem>> items;
        std::vector<const OsmItem*> list;
        for (const Route& r : routes) {
            auto item = std::make_unique<OsmItem>();
            item->relationId = r.id;
            item->name = QString::fromUtf8(r.name);
            item->reference = QString::fromUtf8(r.reference);
            item->searchKey = item->name.toLower();
            item->type = r.type;
            item->box = r.box;
            item->boxes = {r.box};
            list.push_back(item.get());
            items.push_back(std::move(item));
        }
        QDir().mkpath(QString::fromStdString(dir.path()) + QStringLiteral("/Features"));
        ASSERT_TRUE(writeTourData(QString::fromStdString(dir.file("Features/TourData.dat")), list));
        // The manager is pointed at the folder only after the file is complete, so it cannot read
        // a folder that still lacks its routes.
        FeatureManager::instance()->setDataFolder(QString::fromStdString(dir.path()));
    }
    // The FeatureManager is shared by all tests, so the marking and the folder are taken back
    // here. This runs before the fixture's members are destroyed, so the manager has let go of the
    // folder before dir goes away.
    void TearDown() override {
        FeatureManager::instance()->tourMarker()->showRelation(0);
        FeatureManager::instance()->setDataFolder(QString());
    }
    // Keeps the order of the rows, so comparing the result checks the sorting as well as the
    // content.
    static QStringList texts(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    static QStringList children(const QTreeWidgetItem* node) {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i) out << node->child(i)->text(0);
        return out;
    }
    test::TempDir dir;
};

TEST_F(RoutePage, TreeByCategoryAndItsWidgets) {
    test::ensureApplication();
    const BBox2D b = square(0, 0, 10);
    // The names are deliberately out of alphabetical order, so that the sorted branches below
    // differ from the order in the file.
    write({{501, "Zugspitzweg", "Z", 16, b},
           {502, "Ahrweg", "A1", 16, b},
           {503, "Ring", "R", 17, b},
           {504, "Irgendwas", "I", 3, b},
           {505, "Nahe", "N", 18, b}});
    WinOsmTour page;
    WinOsmTourData* d = page.data();
    ASSERT_TRUE(d->ready);
    ASSERT_EQ(d->tree->topLevelItemCount(), 2);
    EXPECT_EQ(children(d->cycleRoot),
              QStringList({"Überregionale Radwege", "Regionale Radwege", "Lokale / Sonstige Radwege"}));
    // Sorted by name; an unknown type is a local cycle route.
    EXPECT_EQ(children(d->hikingSupra), QStringList({"Ahrweg", "Zugspitzweg"}));
    EXPECT_EQ(children(d->cycleLocal), QStringList({"Irgendwas", "Ring"}));
    // Of the five routes two are hiking routes, which leaves Ring, Irgendwas and Nahe for the
    // count.
    EXPECT_EQ(d->treeInfo->text(), QStringLiteral("3 Radwege"));
    EXPECT_EQ(d->toolBox->currentIndex(), 1);
    // The region filter stays disabled until the first idle tick has run.
    EXPECT_FALSE(d->regionCheck->isEnabled());
    page.idleUpdate();
    EXPECT_TRUE(d->regionCheck->isEnabled());

    // The widget tree of the page.
    QStringList tree;
    // Writes one line per widget, depth first and indented by two spaces per level. It is a
    // std::function because a lambda cannot call itself by its own name. A child that is not a
    // widget, such as a layout, ends its branch.
    std::function<void(const QObject*, int)> dump = [&](const QObject* o, int depth) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w) return;
        QString line = QString(depth * 2, QLatin1Char(' ')) + QLatin1String(w->metaObject()->className());
        if (auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
            line += QStringLiteral(" \"%1\"").arg(l->text());
        if (auto* c = qobject_cast<const QCheckBox*>(w)) line += QStringLiteral(" \"%1\"").arg(c->text());
        if (auto* f = qobject_cast<const QFrame*>(w); f && f->maximumHeight() == 190)
            line += QStringLiteral(" h190");
        tree << line;
        for (const QObject* child : o->children()) dump(child, depth + 1);
    };
    dump(&page, 0);
    EXPECT_EQ(d->toolBox->itemText(0), QStringLiteral("Tourenliste durchsuchen"));
    EXPECT_EQ(d->toolBox->itemText(1), QStringLiteral("Tourenliste"));
    const QString shown = tree.join(QLatin1Char('\n')) + QLatin1Char('\n');
    const QString reference = QString::fromStdString(test::dataPath("gui/osm_tour_page.txt"));
    // With the variable set, the reference is rewritten from the current page first, so the
    // comparison below then reads back what was just written.
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES"))
        test::writeFile(reference.toStdString(), shown.toStdString());
    EXPECT_EQ(shown.toStdString(), test::readFile(reference.toStdString()));
}

TEST_F(RoutePage, SearchListsKeyPrefixesThenInnerMatchesThenReferences) {
    test::ensureApplication();
    const BBox2D b = square(0, 0, 10);
    write({{601, "Zugspitzweg", "AHR5", 19, b},
           {602, "Am Ahrufer", "", 15, b},
           {603, "Ahrweg", "X1", 14, b},
           {604, "Ahrtal", "", 17, b}});
    WinOsmTour page;
    WinOsmTourData* d = page.data();
    // Blanks around the input and its case do not count, so this searches for "ahr". Ahrweg and
    // Ahrtal begin with it, Am Ahrufer contains it, and Zugspitzweg matches only through its
    // reference AHR5. Within the first group the file's order holds, not the alphabet. A route
    // without a reference is listed without brackets.
    d->slotInputChanged(QStringLiteral("  AHR "));
    EXPECT_EQ(texts(d->results), QStringList({"Ahrweg (X1)", "Ahrtal", "Am Ahrufer", "Zugspitzweg (AHR5)"}));
    d->slotInputChanged(QStringLiteral("ahrw"));
    EXPECT_EQ(texts(d->results), QStringList({"Ahrweg (X1)"}));
    // Choosing a result row does two things: it describes the route and asks the marker for its
    // relation.
    d->results->setCurrentRow(0);
    EXPECT_TRUE(d->searchInfo->text().startsWith(QStringLiteral("Wanderweg <b>\"Ahrweg\"</b>")));
    EXPECT_EQ(FeatureManager::instance()->tourMarker()->data()->pendingId, 603u);
    // Input of blanks alone counts as no search: it empties the list instead of matching every
    // route.
    d->slotInputChanged(QStringLiteral("   "));
    EXPECT_EQ(d->results->count(), 0);
    EXPECT_TRUE(d->searchInfo->text().isEmpty());
}

TEST_F(RoutePage, ClickingTheSelectedRouteAgainClearsTheMarking) {
    test::ensureApplication();
    write({{701, "Ahrweg", "A", 14, square(0, 0, 10)}});
    WinOsmTour page;
    page.resize(300, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    WinOsmTourData* d = page.data();
    QTreeWidgetItem* route = d->hikingLocal->child(0);
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the tree. An item has one only while it is laid out and its parents are expanded, hence
    // the shown window.
    const QPoint at = d->tree->visualItemRect(route).center();
    QTest::mouseClick(d->tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(FeatureManager::instance()->tourMarker()->data()->pendingId, 701u);
    EXPECT_TRUE(d->treeInfo->text().contains(QStringLiteral("Ahrweg")));
    QTest::mouseClick(d->tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(FeatureManager::instance()->tourMarker()->data()->pendingId, 0u);
    // The description falls back to the number of cycle routes, which is 0 because the only route
    // is a hiking route.
    EXPECT_EQ(d->treeInfo->text(), QStringLiteral("0 Radwege"));
}

TEST_F(RoutePage, RegionFilterFollowsTheViewOnTheIdleTick) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::prepareDemo());
    Viewer2D view(nullptr, "view", Viewer2D::modelBoxOf(*Product::current()));
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(test::settle(view));
    BBox2D shown;
    view.getViewRegion(&shown, false);
    const P2D c((shown.min.x + shown.max.x) / 2, (shown.min.y + shown.max.y) / 2);
    // Both lengths scale with the view. For a region 500 wide, side is 50 and far is 51000, so the
    // second route lies well outside whatever the zoom.
    const double side = shown.width() / 10, far = 1000 + 100 * shown.width();
    write({{801, "Hier", "H", 17, square(c.x, c.y, side)},
           {802, "Dort", "D", 17, square(c.x + far, c.y, side)}});
    WinOsmTour page;
    WinOsmTourData* d = page.data();
    QTreeWidgetItem* here = d->routes[0];
    QTreeWidgetItem* there = d->routes[1];
    page.idleUpdate();
    EXPECT_FALSE(here->isHidden());
    EXPECT_TRUE(there->isHidden());
    // Pan onto the far route: the next tick swaps them.
    const P2D o = CoordManager::instance()->origin2D;
    // The routes are placed in the coordinates getViewRegion reports, while zoomToRegion takes
    // them relative to the origin, so it is subtracted. The target is 10 by 10 around the far
    // route's corner.
    view.zoomToRegion(c.x + far - o.x - 5, c.y - o.y - 5, c.x + far - o.x + 5, c.y - o.y + 5, true);
    ASSERT_TRUE(test::settle(view));
    BBox2D moved;
    view.getViewRegion(&moved, false);
    // Makes sure the view really reached the far route; otherwise the checks below would blame the
    // filter for a failed pan.
    ASSERT_FALSE(moved.isDisjoint(square(c.x + far, c.y, side)));
    page.idleUpdate();
    EXPECT_TRUE(here->isHidden());
    EXPECT_FALSE(there->isHidden());
    // Unchecked: every route with boxes.
    d->regionCheck->setChecked(false);
    page.idleUpdate();
    EXPECT_FALSE(here->isHidden());
    EXPECT_FALSE(there->isHidden());
}

TEST_F(RoutePage, AllPartsOrTheLongestBecomeLinesInOneUndoStep) {
    test::ensureApplication();
    geotest::useDemoArea();
    objmgr_test::resetProject();
    write({{901, "Ahrweg", "A", 14, square(0, 0, 10)}});
    WinOsmTour page;
    TourMarker* marker = FeatureManager::instance()->tourMarker();
    // Fills the marker by hand in place of a loaded relation. It runs before each half, so both
    // commands start from the same segments.
    auto load = [&] {
        marker->clear();
        // A branch: three segments meeting at node 2, and a line beyond a gap.
        const P2D o = CoordManager::instance()->origin2D;
        // Adds one segment from node a to node b. Segments connect through equal node ids, and p
        // and q are offsets from the project origin.
        auto seg = [&](int a, int b, P2D p, P2D q) {
            auto* s = new TMShape;
            s->addPoint(P2D(o.x + p.x, o.y + p.y));
            s->addPoint(P2D(o.x + q.x, o.y + q.y));
            s->startId = a;
            s->endId = b;
            marker->data()->list.append(s);
        };
        seg(1, 2, {0, 0}, {300, 0});
        seg(2, 3, {300, 0}, {600, 300});
        seg(2, 4, {300, 0}, {300, 200});
        seg(10, 11, {0, 1000}, {150, 1000});
        marker->data()->loaded = true;
    };
    load();
    ASSERT_TRUE(page.data()->createLines(QStringLiteral("Ahrweg")));
    QStringList names;
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects()) names << o->name();
    EXPECT_EQ(names.size(), 4);
    EXPECT_TRUE(names.contains(QStringLiteral("Ahrweg")));
    // All four objects hang on a single undo command, so one undo has to empty the project.
    ASSERT_EQ(objmgr_test::undoStack()->stack()->count(), 1);
    objmgr_test::undoStack()->undo();
    EXPECT_TRUE(GeoObjectManager::instance()->allObjects().isEmpty());

    objmgr_test::resetProject();
    load();
    page.data()->createBiggest(QStringLiteral("Ahrweg"));
    const auto objects = GeoObjectManager::instance()->allObjects();
    // The longest chain of the branch (300 + 424) first, then the line (150).
    ASSERT_EQ(objects.size(), 2);
    // From node 1 the chain through node 3 measures 300 + 424 = 724, against 300 + 200 = 500
    // through node 4 and 424 + 200 = 624 between nodes 3 and 4. Its two segments share node 2,
    // which leaves three points.
    EXPECT_EQ(static_cast<Path*>(objects[0])->pointCount(), 3);
    EXPECT_EQ(static_cast<Path*>(objects[1])->pointCount(), 2);
    EXPECT_EQ(objmgr_test::undoStack()->stack()->count(), 1);
    // The flag is static and would outlast this test, so it must be clear again once the lines are
    // made.
    EXPECT_FALSE(IdleLoop::paused);
    objmgr_test::resetProject();
}

}  // namespace

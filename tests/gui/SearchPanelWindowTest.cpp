// The search panels in the main window on the demo product: the ribbon's
// place search opens the current panel's page, a shown result moves the 2D
// and the 3D view to it, a street or place taken from the popup is shown
// whole at a scale with street names and marked.
#include "gui/Search/WinSearchV5.h"

#include "UtilsLib/SQLiteConnection.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Views/WGlidora.h"
#include "gui/Widgets/GuiHelpers.h"
#include "render/DispOpenGL.h"
#include "render/search/SearchMarkManager.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/gui/SearchTestSupport.h"
#include "tools/featuredb/FeatureDbBuilder.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

class SearchPanelWindow : public test::MainWindowTest {};

TEST_F(SearchPanelWindow, PlaceSearchOpensThePanelAndShowsResultsInBothViews) {
    auto w = test::makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_EQ(Product::current()->getSearchVersion(), 5);
    w->slot_orient_place_search();
    EXPECT_EQ(w->toolBox->currentWidget(), w->page_SuchenV5);
    EXPECT_EQ(w->toolBox->indexOf(w->page_Suchen), -1);

    ASSERT_TRUE(test::useSearchTown());
    WinSearchV5* panel = w->searchV5();
    panel->refreshResultList();
    panel->leCityName->setText(QStringLiteral("Kleinöd"));
    panel->popup()->hide();
    panel->slotSearchHouse();
    ASSERT_TRUE(test::waitFor([&] { return !panel->isSearching(); }));
    ASSERT_EQ(panel->resultModel()->rowCount(), 1);
    const QModelIndex first = panel->resultModel()->index(0, 0);
    const SearchResultRow* row = panel->resultModel()->row(first);
    ASSERT_NE(row, nullptr);
    const CoordManager* cm = CoordManager::instance();

    ASSERT_TRUE(w->is2DActive());
    panel->slotResultDoubleClicked(first);
    const P2D map = cm->convertGeoTo2D(row->x, row->y, true);
    const BBox2D shown = get2DViewRect();
    EXPECT_NEAR((shown.min.x + shown.max.x) / 2, map.x, 50.0);
    EXPECT_NEAR((shown.min.y + shown.max.y) / 2, map.y, 50.0);

    w->slot3D(true);
    ASSERT_TRUE(w->is3DActive());
    panel->slotResultDoubleClicked(first);
    const P2D scene = cm->convertGeoTo3D(row->x, row->y);
    ASSERT_NE(WGlidora::display3D(), nullptr);
    const P3D eye = WGlidora::display3D()->camera.EyePos;
    // The camera looks at the place from 500 units south and 750 above.
    EXPECT_NEAR(eye.x, scene.x, 1.0);
    EXPECT_NEAR(eye.y, scene.y - 500.0, 1.0);
    EXPECT_NEAR(eye.z, w->convertGKtoGL(map).z + 750.0, 1.0);
    w->slot2D(true);
}

// The demo town with 60,000 streets whose names begin with "Rue", numbered
// in a scrambled order (the added place i and its street are "Ort nnnnn"
// and "Rue nnnnn", nnnnn = 7919 i modulo 60,000 in five digits), each
// street with its own address row (no house) in its place, so that the
// street search lists it; made once per test program run.
class RueTown {
public:
    static constexpr int Streets = 60000;
    static int numberOf(int i) { return int(std::int64_t(i) * 7919 % Streets); }
    static QString named(const char* word, int number) {
        return QStringLiteral("%1 %2").arg(QLatin1String(word)).arg(number, 5, 10, QLatin1Char('0'));
    }
    static QString street(int number) { return named("Rue", number); }
    static RueTown& get() {
        static RueTown town;
        return town;
    }
    QString folder() const { return town_.folder(); }
    QString error;

private:
    RueTown()
        : town_(Streets,
                [](int i, int salt) { return named(salt ? "Rue" : "Ort", numberOf(i)).toStdString(); }) {
        error = town_.error;
        if (!error.isEmpty()) return;
        // The builder lists the added streets for the suggestions only.
        SQLiteConnection db;
        const QByteArray path = (folder() + QStringLiteral("/Features/FeatureData2.dbc")).toUtf8();
        db.setPath(path.constData());
        if (!db.open() ||
            !db.execute("INSERT INTO Hausnummern (Hausnummer, Hausnummerzusatz) VALUES (0, '')") ||
            !db.execute("INSERT INTO LCAdressen (Lat, Lon, StrassenID, OrtsID, HNrID, TreeID) "
                        "SELECT o.Lat, o.Lon, s.ID, o.ID, (SELECT MAX(ID) FROM Hausnummern), 0 "
                        "FROM Strassen s JOIN Ortsnamen o ON o.Ortsname = 'Ort ' || substr(s.Name, 5) "
                        "WHERE s.Name LIKE 'Rue %'"))
            error = QStringLiteral("no addresses added to ") + QString::fromUtf8(path);
        db.close();
    }
    test::ScaledTown town_;
};

// A wall clock less the time the calling (GUI) thread waited meanwhile for
// a core the machine gave to others: on an idle machine the two are the
// same, on a busy one the queueing is not the program's.
class OwnClock {
public:
    void start() {
        queued_ = test::runQueueWaitNs(true);
        wall_.start();
    }
    bool isValid() const { return wall_.isValid(); }
    qint64 ownMs() const {
        const qint64 now = test::runQueueWaitNs(true);
        const qint64 queued = queued_ < 0 || now < 0 ? 0 : (now - queued_) / 1000000;
        return std::max<qint64>(wall_.elapsed() - queued, 0);
    }
    qint64 wallMs() const { return wall_.elapsed(); }

private:
    QElapsedTimer wall_;
    qint64 queued_ = 0;
};

// Starts its clock when the engine's answer to the panel's request reaches
// the panel.
class AnswerClock : public QObject {
public:
    explicit AnswerClock(WinSearchV5* panel) : panel_(panel) { panel->installEventFilter(this); }
    OwnClock clock;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!clock.isValid() && event->type() == QEvent::Type(SearchEngineEventV6::EventType) &&
            unsigned(static_cast<SearchEngineEventV6*>(event)->requestId()) == panel_->requestId())
            clock.start();
        return false;
    }

private:
    WinSearchV5* panel_;
};

// A street search with 60,000 hits: the list with their true count (in the
// locale's digit grouping) is shown soon after the click on "Suchen" (the
// engine's search and the list's filling together), in the order of their
// names, scrolls to its last row at once, and a double click on that row
// shows it on the map and remembers it.
TEST_F(SearchPanelWindow, SixtyThousandStreetsAreListedAtOnceAndScrollToTheLast) {
    RueTown& town = RueTown::get();
    ASSERT_TRUE(town.error.isEmpty()) << town.error.toStdString();
    auto w = test::makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(test::useFeatureFolder(town.folder()));
    // Timed once the engines' indexes stand, not against their building.
    ASSERT_TRUE(test::waitFor(
        [] {
            return !SearchEngineV6::instance()->sideIndexReport().empty() &&
                   !SearchEngine::instance()->sideIndexReport().empty();
        },
        600000));
    w->slot_orient_place_search();
    WinSearchV5* panel = w->searchV5();
    panel->refreshResultList();
    panel->leCityName->clear();
    panel->leStreetname->setText(QStringLiteral("Rue"));
    panel->popup()->hide();

    // The count as a German user reads it, whatever the test's locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString count = QStringLiteral("60.000 Treffer");

    AnswerClock answer(panel);
    OwnClock click;
    click.start();
    QTest::mouseClick(panel->pbSearchHouses, Qt::LeftButton);
    ASSERT_TRUE(panel->isSearching());
    ASSERT_TRUE(test::waitFor([&] { return !panel->isSearching() && panel->lbResultcount->text() == count; }, 600000))
        << panel->lbResultcount->text().toStdString();
    QTreeView* list = panel->lvSearchResult;
    list->viewport()->repaint();
    const qint64 clickMs = click.ownMs(), clickWallMs = click.wallMs();
    QLocale::setDefault(before);
    ASSERT_TRUE(answer.clock.isValid());
    const qint64 shownMs = answer.clock.ownMs(), shownWallMs = answer.clock.wallMs();

    const QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->rowCount(), RueTown::Streets)
        << test::shownColumn(list, 0).join(QLatin1Char(',')).left(300).toStdString();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Straße"));
    // Every street once, in the order of the names.
    QStringList streets;
    for (int n = 0; n < RueTown::Streets; ++n) streets << RueTown::street(n);
    EXPECT_TRUE(test::shownColumn(list, 0) == streets);

    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    OwnClock scroll;
    scroll.start();
    bar->setValue(bar->maximum());
    list->viewport()->repaint();
    const qint64 scrollMs = scroll.ownMs();
    const QModelIndex last = model->index(RueTown::Streets - 1, 0);
    const QRect lastRect = list->visualRect(last);
    ASSERT_TRUE(list->viewport()->rect().contains(lastRect.center()));
    EXPECT_EQ(list->indexAt(lastRect.center()), last);
    // The last street's place: the added place whose street it is.
    int i = 0;
    while (RueTown::numberOf(i) != RueTown::Streets - 1) ++i;
    const QString place =
        QStringLiteral("%1 ").arg(featuredb::extraPostcode(i)) + RueTown::named("Ort", RueTown::Streets - 1);
    EXPECT_EQ(last.data().toString(), RueTown::street(RueTown::Streets - 1));
    EXPECT_EQ(last.siblingAtColumn(1).data().toString(), place);

    RecordProperty("click_ms", int(clickMs));
    RecordProperty("click_wall_ms", int(clickWallMs));
    RecordProperty("shown_ms", int(shownMs));
    RecordProperty("shown_wall_ms", int(shownWallMs));
    RecordProperty("scroll_ms", int(scrollMs));
    std::printf(
        "%d rows shown %lld ms after the click (wall clock %lld ms), %lld ms after the answer (wall clock %lld "
        "ms), scrolled to the last in %lld ms\n",
        RueTown::Streets, static_cast<long long>(clickMs), static_cast<long long>(clickWallMs),
        static_cast<long long>(shownMs), static_cast<long long>(shownWallMs), static_cast<long long>(scrollMs));
    // The optimised build holds the list to 200 ms from the click (its
    // benchmark); this sanitised debug build takes several times longer.
    constexpr qint64 kClickBoundMs = 3000;
    EXPECT_LT(clickMs, kClickBoundMs) << "wall clock " << clickWallMs << " ms";
    EXPECT_LT(shownMs, 200) << "wall clock " << shownWallMs << " ms";
    EXPECT_LT(scrollMs, 200);

    // A double click on the last row: the map shows its street's position
    // (the added streets have no drawn pieces) and the result is remembered.
    ASSERT_TRUE(w->is2DActive());
    // A double click as the window system gives it: press, release, the
    // second press as a double click, release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, lastRect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, lastRect.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, lastRect.center());
    const SearchResultRow* row = panel->resultModel()->row(last);
    ASSERT_NE(row, nullptr);
    const P2D map = CoordManager::instance()->convertGeoTo2D(row->x, row->y, true);
    const BBox2D shown = get2DViewRect();
    EXPECT_NEAR((shown.min.x + shown.max.x) / 2, map.x, 50.0);
    EXPECT_NEAR((shown.min.y + shown.max.y) / 2, map.y, 50.0);
    // (Remembered once: an earlier run of the test may have remembered it.)
    EXPECT_GE(
        panel->cbLastResults->findText(RueTown::street(RueTown::Streets - 1) + QStringLiteral(", ") + place),
        1);
    ASSERT_TRUE(test::useSearchTown());
}

// The cell level the vector layer loads for a 2D view: the first whose
// cells are no wider than the view's wider side, at most the finest.
int loadedLevel(const BBox2D& view) {
    const FeatureManager* features = FeatureManager::instance();
    const double root = features->bbox().width(), e = std::max(view.width(), view.height());
    int level = 1;
    while (root / std::pow(2.0, level) > e) ++level;
    return std::min(level, features->defaultLevel());
}

TEST_F(SearchPanelWindow, PopupChoiceShowsTheStreetOrPlaceWithStreetNames) {
    auto w = test::makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(test::useSearchTown());
    w->slot_orient_place_search();
    WinSearchV5* panel = w->searchV5();
    panel->refreshResultList();
    ASSERT_TRUE(w->is2DActive());
    SearchMarkManager* marks = SearchMarkManager::instance();
    WinFastSearchPopup* popup = panel->popup();

    // The Lindenallee's nodes in the town's OSM file.
    featuredb::OsmData data;
    QString error;
    ASSERT_TRUE(featuredb::readOsmFile(test::SearchTown::get().folder() + QLatin1Char('/') +
                                           QLatin1String(demo::kFeatureOsm),
                                       data, &error))
        << error.toStdString();
    const CoordManager* cm = CoordManager::instance();
    BBox2D street;
    for (const featuredb::OsmWay& way : data.ways) {
        const auto name = way.tags.find("name");
        if (name == way.tags.end() || name->second != "Lindenallee") continue;
        for (std::int64_t ref : way.nodes) {
            const featuredb::OsmNode& n = data.nodes.at(ref);
            street.add(cm->convertGeoTo2D(n.lon, n.lat, true));
        }
    }
    ASSERT_GT(street.width() + street.height(), 100.0);

    // One click on the suggestion takes it.
    panel->leStreetname->setFocus();
    QTest::keyClicks(panel->leStreetname, QStringLiteral("Lindena"));
    ASSERT_TRUE(test::waitFor([&] { return popup->isVisible() && popup->entryCount() > 0; }));
    QTest::mouseClick(popup->entry(0), Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(panel->leStreetname->text(), QStringLiteral("Lindenallee"));
    EXPECT_FALSE(marks->streetMarks.empty());
    BBox2D shown = get2DViewRect();
    EXPECT_TRUE(shown.contains(street)) << shown.min.x << " " << shown.min.y << " " << shown.max.x << " "
                                        << shown.max.y;
    EXPECT_GE(loadedLevel(shown), FeatureManager::instance()->streetNameLevel());

    // Return in the place field takes the first suggestion: the place is
    // shown around its addresses and streets, with street names.
    panel->leCityName->setFocus();
    QTest::keyClicks(panel->leCityName, QStringLiteral("Klein"));
    ASSERT_TRUE(test::waitFor([&] { return popup->isVisible() && popup->entryCount() > 0; }));
    const QString first = popup->entry(0)->plainText();
    QTest::keyClick(panel->leCityName, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(panel->leCityName->text(), first);
    ASSERT_EQ(marks->placeMarks.size(), 1u);
    EXPECT_TRUE(marks->streetMarks.empty());
    const P2D place = cm->convertGeoTo2D(marks->placeMarks[0].longitude, marks->placeMarks[0].latitude, true);
    shown = get2DViewRect();
    EXPECT_TRUE(shown.contains(place));
    EXPECT_GE(loadedLevel(shown), FeatureManager::instance()->streetNameLevel());
    marks->clearPlaceMarks();
    marks->clearStreetMarks();
}

}  // namespace

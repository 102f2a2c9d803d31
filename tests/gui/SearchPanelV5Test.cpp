// The search panel of the current generation on the demo town: the popup
// while typing, address, POI and coordinate searches, marks, objects and
// route points from results, the remembered results, a product switch with
// a search pending, and the online address search against the loopback
// server.
#include "gui/Search/WinSearchV5.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "UtilsLib/SQLiteConnection.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/UserDatabase.h"
#include "app/mapservices/LCGuidance.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCRemoteService.h"
#include "render/search/SearchMarkManager.h"
#include "routing/RoutingEngine.h"
#include "tests/gui/SearchTestSupport.h"
#include "tests/search/SearchFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestData.h"
#include "tools/featuredb/FeatureDbBuilder.h"
#include "tiles/HttpsClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSslCertificate>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// Takes the message boxes.
class Boxes : public Prompt {
public:
    Boxes() { Prompt::install(this); }
    ~Boxes() override { Prompt::install(nullptr); }
    QMessageBox::StandardButton show(Kind, QWidget*, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        seen << title + QLatin1Char('|') + text;
        return QMessageBox::Ok;
    }
    QStringList seen;
};

class SearchPanelV5 : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::useOwnUserDatabase(); }
    void SetUp() override {
        ASSERT_TRUE(test::useSearchTown());
        panel = std::make_unique<WinSearchV5>();
        panel->show();
    }
    void TearDown() override {
        panel.reset();
        SearchMarkManager* marks = SearchMarkManager::instance();
        marks->clearPlaceMarks();
        marks->clearStreetMarks();
        marks->clearAddressMarks();
        marks->clearFeatureMarks();
    }
    // Runs a search from the address page and waits for its rows.
    void searchAddress(const QString& place, const QString& street) {
        panel->SearchBoxes->setCurrentIndex(0);
        panel->leCityName->setText(place);
        panel->leStreetname->setText(street);
        panel->popup()->hide();
        panel->slotSearchHouse();
        ASSERT_TRUE(test::waitFor([&] { return !panel->isSearching(); }));
    }
    // Starts an address search and leaves it running.
    void searchAddressStart() {
        panel->SearchBoxes->setCurrentIndex(0);
        panel->leCityName->setText(QStringLiteral("Glidorf"));
        panel->leStreetname->clear();
        panel->popup()->hide();
        panel->slotSearchHouse();
        ASSERT_TRUE(panel->isSearching());
    }
    // The texts the list shows in a column, top to bottom, its header
    // and its number of rows.
    QStringList column(int c) const { return test::shownColumn(panel->lvSearchResult, c); }
    QString header(int c) const {
        return panel->lvSearchResult->model()->headerData(c, Qt::Horizontal).toString();
    }
    int rows() const { return panel->lvSearchResult->model()->rowCount(); }
    QModelIndex at(int row) const { return panel->lvSearchResult->model()->index(row, 0); }
    std::unique_ptr<WinSearchV5> panel;
    Boxes boxes;
};

TEST_F(SearchPanelV5, TypingShowsSuggestionsReturnTakesOneTheNextSearches) {
    panel->leCityName->setFocus();
    QTest::keyClicks(panel->leCityName, QStringLiteral("Glid"));
    WinFastSearchPopup* popup = panel->popup();
    ASSERT_TRUE(test::waitFor([&] { return popup->isVisible() && popup->entryCount() > 0; }));
    // Glidorf has two postcodes: one suggestion each.
    QStringList texts;
    for (int i = 0; i < popup->entryCount(); ++i) texts << popup->entry(i)->plainText();
    EXPECT_TRUE(texts.contains(QStringLiteral("12345 Glidorf am Glidbach"))) << texts.join(',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("12346 Glidorf am Glidbach")));
    const QPoint under = panel->leCityName->mapToGlobal(QPoint(0, panel->leCityName->height()));
    EXPECT_EQ(popup->pos(), under);
    EXPECT_EQ(popup->width(), panel->leCityName->width());
    EXPECT_EQ(popup->height(), WinFastSearchPopup::EntryPitch * (popup->entryCount() + 1));
    EXPECT_EQ(popup->selectedIndex(), 0);

    QTest::keyClick(panel->leCityName, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(panel->isSearching());
    EXPECT_EQ(panel->leCityName->text(), texts.first());
    EXPECT_EQ(panel->placeId(), popup->entry(0)->id());

    QTest::keyClick(panel->leCityName, Qt::Key_Return);
    EXPECT_TRUE(panel->isSearching());
    EXPECT_EQ(panel->pbSearchHouses->text(), QStringLiteral("Abbrechen"));
    ASSERT_TRUE(test::waitFor([&] { return !panel->isSearching(); }));
    EXPECT_EQ(panel->pbSearchHouses->text(), QStringLiteral("Suchen"));
    EXPECT_EQ(header(0), QStringLiteral("PLZ"));
    EXPECT_TRUE(column(1).join(',').contains(QStringLiteral("Glidorf"))) << column(1).join(',').toStdString();

    // Typing on forgets the chosen place.
    QTest::keyClicks(panel->leCityName, QStringLiteral("x"));
    EXPECT_EQ(panel->placeId(), -1);
}

// Place and street typed by keys, the street suggestions closed with
// Escape: the button searches the street in the place.
TEST_F(SearchPanelV5, SearchButtonAfterEscapeSearchesTheStreetInThePlace) {
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    WinFastSearchPopup* popup = panel->popup();
    QTest::mouseClick(panel->leCityName, Qt::LeftButton);
    QTest::keyClicks(panel->leCityName, QStringLiteral("Glid"));
    ASSERT_TRUE(test::waitFor([&] { return popup->isVisible() && popup->searchText() == QStringLiteral("glid"); }));
    QTest::mouseClick(panel->leStreetname, Qt::LeftButton);
    QTest::keyClicks(panel->leStreetname, QStringLiteral("S"));
    ASSERT_TRUE(test::waitFor([&] { return popup->isVisible() && popup->searchText() == QStringLiteral("s"); }));
    QTest::keyClick(panel->leStreetname, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    QTest::mouseClick(panel->pbSearchHouses, Qt::LeftButton);
    ASSERT_TRUE(panel->isSearching());
    ASSERT_TRUE(test::waitFor([&] { return !panel->isSearching(); }));
    EXPECT_EQ(panel->leCityName->text(), QStringLiteral("Glid"));
    EXPECT_EQ(panel->leStreetname->text(), QStringLiteral("S"));
    EXPECT_EQ(header(0), QStringLiteral("Straße"));
    ASSERT_GT(rows(), 0);
    for (const QString& street : column(0)) EXPECT_TRUE(street.startsWith(QLatin1Char('S'))) << street.toStdString();
    for (const QString& place : column(1)) EXPECT_TRUE(place.contains(QStringLiteral("Glidorf"))) << place.toStdString();
}

TEST_F(SearchPanelV5, AnswerToAnOlderTextIsNotShown) {
    SearchEngineV6::instance()->stop();
    panel->leCityName->setText(QStringLiteral("Glid"));
    const unsigned first = panel->requestId();
    panel->leCityName->setText(QStringLiteral("Klein"));
    EXPECT_NE(panel->requestId(), first);
    SearchEngineV6::instance()->start();
    ASSERT_TRUE(test::waitFor([&] { return panel->popup()->isVisible(); }));
    ASSERT_EQ(panel->popup()->entryCount(), 1);
    EXPECT_EQ(panel->popup()->entry(0)->plainText(), QStringLiteral("01067 Kleinöd"));
}

TEST_F(SearchPanelV5, AddressSearchesByWhatIsTyped) {
    struct Case {
        const char* place;
        const char* street;
        const char* header0;
        bool lines;
    };
    const Case cases[] = {{"Glidorf", "", "PLZ", false},
                          {"", "Hauptstr", "Straße", true},
                          {"Glidorf", "Kirchgasse", "Straße", true},
                          {"Kleinöd", "", "PLZ", false}};
    for (const Case& c : cases) {
        searchAddress(QString::fromUtf8(c.place), QString::fromUtf8(c.street));
        EXPECT_EQ(header(0), QString::fromUtf8(c.header0)) << c.street;
        EXPECT_GT(rows(), 0) << c.street;
        EXPECT_EQ(panel->actionPfad_erstellen->isVisible(), c.lines) << c.street;
    }
    // The hamlet's postcode below 10000 keeps its leading zero.
    EXPECT_EQ(column(0), QStringList{QStringLiteral("01067")});
    EXPECT_EQ(panel->lbResultcount->text(), QStringLiteral("1 Treffer"));

    // Neither place nor street nor map area: a box, no search.
    panel->leCityName->clear();
    panel->leStreetname->clear();
    panel->popup()->hide();
    panel->slotSearchHouse();
    EXPECT_FALSE(panel->isSearching());
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_TRUE(boxes.seen[0].startsWith(QStringLiteral("Sucheingabe|Bitte begrenzen Sie")));

    searchAddress(QStringLiteral("Nirgendwo"), QString());
    EXPECT_EQ(column(0), QStringList{QStringLiteral("Es wurden keine Einträge gefunden!")});
    EXPECT_EQ(panel->lbResultcount->text(), QStringLiteral("0 Treffer"));

    // Street names that end in a number, typed whole: the streets' rows,
    // not the houses of that number; a number after the name is the house.
    searchAddress(QString(), QStringLiteral("100%-Gasse"));
    EXPECT_EQ(column(0), QStringList{QStringLiteral("100%-Gasse   7")});
    searchAddress(QString(), QStringLiteral("100%-Gasse 7"));
    EXPECT_EQ(column(0), QStringList{QStringLiteral("100%-Gasse   7")});
    searchAddress(QString(), QStringLiteral("Umgehung B 42"));
    EXPECT_FALSE(column(0).isEmpty());
    for (const QString& street : column(0)) EXPECT_EQ(street, QStringLiteral("Umgehung B 42"));
}

// Whether the list draws the text of a cell whole, not elided in its
// section.
bool notElided(QTreeView* list, const QModelIndex& cell) {
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualRect(cell);
    option.text = cell.data().toString();
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QRect textRect = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return list->fontMetrics().horizontalAdvance(option.text) <= textRect.width() - 2 * margin;
}

TEST_F(SearchPanelV5, ResultRowsAreShownWholeAtTheDefaultSize) {
    EXPECT_EQ(panel->size(), QSize(298, 500));
    // The addresses of the Hauptstraße (numbers 1 to 12 and 12a), and
    // places.
    for (const auto& [place, street] : {std::pair{"", "Hauptstr"}, {"Glidorf", ""}}) {
        searchAddress(QString::fromUtf8(place), QString::fromUtf8(street));
        QTreeView* list = panel->lvSearchResult;
        const QAbstractItemModel* model = list->model();
        ASSERT_GT(model->rowCount(), 0) << street;
        // The first column (the street with its house number) in view.
        EXPECT_LT(list->header()->sectionViewportPosition(1), list->viewport()->width()) << street;
        for (int i = 0; i < model->rowCount(); ++i)
            for (int c = 0; c < model->columnCount(); ++c)
                EXPECT_TRUE(notElided(list, model->index(i, c)))
                    << model->index(i, c).data().toString().toStdString();
    }
}

// A click on a header sorts the rows by its column, a second click the
// other way round; the selected row stays selected whatever its place.
TEST_F(SearchPanelV5, HeaderClicksSortTheRowsAndTheSelectionKeepsItsRow) {
    searchAddress(QStringLiteral("Glidorf"), QString());
    ASSERT_GE(rows(), 3);
    QStringList names = column(1);
    std::sort(names.begin(), names.end());
    QTreeView* list = panel->lvSearchResult;
    QHeaderView* header = list->header();
    const QModelIndex chosen = panel->lvSearchResult->model()->index(0, 1);
    const QString name = chosen.data().toString();
    list->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_LT(header->sectionViewportPosition(1) + 4, header->viewport()->width());
    const QPoint second(header->sectionViewportPosition(1) + 4, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(column(1), names);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    std::reverse(names.begin(), names.end());
    EXPECT_EQ(column(1), names);
    const QModelIndexList selected = list->selectionModel()->selectedRows(1);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].data().toString(), name);
}

TEST_F(SearchPanelV5, PoiSearchByCategoryAndName) {
    ASSERT_GT(panel->categoryTree()->topLevelItemCount(), 0);
    panel->SearchBoxes->setCurrentIndex(1);
    panel->leSearchText->setText(QStringLiteral("Heimat"));
    panel->slotSearchCity();
    EXPECT_FALSE(panel->leSearchText->isEnabled());
    ASSERT_TRUE(test::waitFor([&] { return !panel->isSearching(); }));
    EXPECT_TRUE(panel->leSearchText->isEnabled());
    EXPECT_EQ(header(1), QStringLiteral("Kategorie"));
    EXPECT_EQ(column(0), QStringList{QStringLiteral("Heimatmuseum")});
}

TEST_F(SearchPanelV5, ResultsAreMarkedAndBecomeObjectsWithOneUndoStepEach) {
    searchAddress(QString(), QStringLiteral("Kirchgasse"));
    QTreeView* list = panel->lvSearchResult;
    ASSERT_GE(rows(), 1);
    SearchMarkManager* marks = SearchMarkManager::instance();
    list->selectionModel()->select(at(0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(marks->streetMarks.size() + marks->addressMarks.size(), 1u);

    GeoObjectManager* gom = GeoObjectManager::instance();
    QtUndoStack* undo = QtUndoStack::instance(QCoreApplication::instance());
    // The steps up to the stack's index: a step pushed drops the undone
    // steps an earlier window left above it.
    const int objects = gom->objectCount(), steps = undo->stack()->index();
    panel->actionPfad_erstellen->trigger();
    panel->actionTextpunkt_erstellen->trigger();
    ASSERT_EQ(gom->objectCount(), objects + 2);
    EXPECT_EQ(undo->stack()->index(), steps + 2);
    EXPECT_EQ(undo->stack()->count(), steps + 2);
    undo->undo();
    undo->undo();
    EXPECT_EQ(gom->objectCount(), objects);

    // The town's places: every selected row is marked.
    searchAddress(QStringLiteral("Glidorf"), QString());
    list->selectAll();
    EXPECT_EQ(int(marks->placeMarks.size()), rows());
    EXPECT_TRUE(marks->streetMarks.empty());
}

TEST_F(SearchPanelV5, ShownResultsAreRememberedOnceInTheUserDatabase) {
    searchAddress(QStringLiteral("Kleinöd"), QString());
    const int before = panel->cbLastResults->count();
    panel->slotResultDoubleClicked(at(0));
    panel->slotResultDoubleClicked(at(0));
    ASSERT_EQ(panel->cbLastResults->count(), before + 1);
    EXPECT_EQ(panel->cbLastResults->itemText(before), panel->displayName(panel->resultModel()->row(at(0))));
    EXPECT_TRUE(panel->cbLastResults->itemText(before).startsWith(QStringLiteral("01067 Kleinöd")));
    const QString file = Product::getVendorDataDir() + QStringLiteral("/bookmark.dbc");
    const QStringList rows = test::sqliteRows(
        file, QStringLiteral("SELECT Typ, HouseNr FROM SearchResults WHERE Name LIKE '01067 Klein%';"));
    EXPECT_EQ(rows, QStringList{QStringLiteral("1|-1")});
    // The first entry of the box does nothing, the others show again.
    panel->slotLastResultsActivated(0);
    panel->SearchBoxes->setCurrentWidget(panel->pageCoord);
    panel->cbCoordMarker->setChecked(true);
    const int objects = GeoObjectManager::instance()->objectCount();
    panel->slotLastResultsActivated(before);
    EXPECT_EQ(GeoObjectManager::instance()->objectCount(), objects + 1);
    QtUndoStack::instance(QCoreApplication::instance())->undo();
}

TEST_F(SearchPanelV5, RoutePointsGoToTheRoutingController) {
    searchAddress(QStringLiteral("Glidorf"), QString());
    RoutingEngine* routing = RoutingEngine::instance();
    Path routed(7);
    routing->loadFromPath(&routed);
    panel->lvSearchResult->setCurrentIndex(at(0));
    panel->actionStartRoute->trigger();
    ASSERT_EQ(routing->pointCount(), 1);
    searchAddress(QStringLiteral("Kleinöd"), QString());
    panel->lvSearchResult->setCurrentIndex(at(0));
    panel->actionEndeRoute->trigger();
    ASSERT_EQ(routing->pointCount(), 2);
    searchAddress(QStringLiteral("Nordviertel"), QString());
    panel->lvSearchResult->setCurrentIndex(at(0));
    panel->actionZwischenpunktRoute->trigger();
    ASSERT_EQ(routing->pointCount(), 3);
    const CoordManager* cm = CoordManager::instance();
    const SearchResultRow* row = panel->resultModel()->row(at(0));
    ASSERT_NE(row, nullptr);
    const P2D via = cm->convertGeoTo2D(row->x, row->y, false);
    EXPECT_NEAR(routing->point(1)->position.x, via.x, 0.01);
    // Without local road data (the router was not started) and without an
    // online service no route is found: the warning box comes.
    EXPECT_TRUE(routing->noRoute());
    EXPECT_TRUE(boxes.seen.contains(QStringLiteral("Routing|Es wurde keine passende Route gefunden!")))
        << boxes.seen.join(';').toStdString();
    routing->clearRoute();
}

TEST_F(SearchPanelV5, LeavesTheSearchingStateWhenNoAnswerWillCome) {
    // Queued while the worker stands: "Abbrechen" ends it at once.
    SearchEngineV6::instance()->stop();
    searchAddressStart();
    panel->slotSearchHouse();
    EXPECT_FALSE(panel->isSearching());
    EXPECT_EQ(panel->pbSearchHouses->text(), QStringLiteral("Suchen"));
    EXPECT_TRUE(panel->pbSearchHouses->isEnabled());
    EXPECT_EQ(column(0), QStringList{QStringLiteral("Die Suche wurde abgebrochen!")});

    // A request the engine drops unanswered: the panel sees it is no longer
    // pending and leaves the searching state.
    searchAddressStart();
    SearchEngineV6::instance()->cancel(int(panel->requestId()));
    SearchEngineV6::instance()->start();
    ASSERT_TRUE(test::waitFor([&] { return !panel->isSearching(); }));
    EXPECT_TRUE(panel->pbSearchHouses->isEnabled());
    EXPECT_EQ(column(0), QStringList{QStringLiteral("Die Suche wurde abgebrochen!")});
    SearchEngineV6::instance()->stop();

    // A product switch with a search pending.
    searchAddressStart();
    FeatureManager::instance()->reload();
    panel->slotSwitchProduct();
    EXPECT_FALSE(panel->isSearching());
    EXPECT_TRUE(panel->leCityName->isEnabled());
    EXPECT_EQ(panel->pbSearchHouses->text(), QStringLiteral("Suchen"));
    // The old request's answer does not fill the list afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(column(0), QStringList{QStringLiteral("Die Suche wurde abgebrochen!")});
}

// Without the place and street tables of the search database an empty
// result says why, naming the file and the tables.
TEST_F(SearchPanelV5, AnEmptyResultSaysWhichSearchTablesAreMissing) {
    test::TempDir copy;
    std::filesystem::copy(test::SearchTown::get().folder().toStdString(), copy.path(),
                          std::filesystem::copy_options::recursive);
    const std::string second = copy.file("Features/FeatureData2.dbc");
    {
        SQLiteConnection db;
        db.setPath(second.c_str());
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.execute("DROP TABLE Strassen"));
        ASSERT_TRUE(db.execute("DROP TABLE Ortsnamen"));
        db.close();
    }
    ASSERT_TRUE(test::useFeatureFolder(QString::fromStdString(copy.path())));
    searchAddress(QStringLiteral("Glidorf"), QString());
    const QStringList rows = column(0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Es wurden keine Einträge gefunden!\n"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QString::fromStdString(second))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("fehlen die Tabellen Ortsnamen, Strassen"))) << rows[0].toStdString();
    panel.reset();
    FeatureManager::instance()->setDataFolder(QString());
}

// A large product, made once per test program run: the demo town with
// 400,000 places and 400,000 streets of distinct made-up names: large enough
// that a keystroke which scanned the names would show, small enough that
// building it (a single thread, some 15 s alone) stays well inside the
// test's time on a busy machine.
struct LargeProduct {
    static constexpr int Places = 400000;
    static test::ScaledTown& get() {
        static test::ScaledTown product(Places);
        return product;
    }
};

// Whether the condition came true while events were processed, waiting for
// the events (a timer wakes the loop every 20 ms) rather than spinning: a
// GUI thread that spins takes a core from the workers it waits for, which on
// a busy machine is the one they would have had.
template <class Condition>
bool waitSleeping(Condition done, int boundMs) {
    QTimer wake;
    wake.start(20);
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// CPU time of the whole process, in nanoseconds.
qint64 processCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// What one keystroke took, in milliseconds: the wall clock from the key to
// the popup showing the answer to the text typed so far, the part of it the
// program's threads spent waiting for a core the machine gave to others, and
// the CPU time of the process meanwhile. The wait the program itself causes
// is the wall clock less that queueing: on an idle machine the two are the
// same, on a busy one the queueing is not the program's.
struct Keystroke {
    qint64 wallMs = 0, queuedMs = 0, cpuMs = 0;
    qint64 ownMs() const { return std::max<qint64>(wallMs - queuedMs, 0); }
};

// Types the text into the line edit key by key, each key once the answer to
// the one before it shows.
std::vector<Keystroke> typeAndTime(QLineEdit* edit, WinFastSearchPopup* popup, const QString& text) {
    std::vector<Keystroke> times;
    for (int n = 1; n <= int(text.size()); ++n) {
        const qint64 queued = test::runQueueWaitNs(), cpu = processCpuNs();
        QElapsedTimer clock;
        clock.start();
        const QChar c = text.at(n - 1);
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        const QString typed = text.left(n).toLower();
        if (!waitSleeping([&] { return popup->isVisible() && popup->searchText() == typed; }, 120000)) {
            ADD_FAILURE() << "no answer to " << typed.toStdString();
            return times;
        }
        Keystroke k;
        k.wallMs = clock.elapsed();
        k.cpuMs = (processCpuNs() - cpu) / 1000000;
        const qint64 queuedNow = test::runQueueWaitNs();
        k.queuedMs = queued < 0 || queuedNow < 0 ? 0 : (queuedNow - queued) / 1000000;
        times.push_back(k);
    }
    return times;
}

std::string timesText(const std::vector<Keystroke>& times, qint64 Keystroke::*part) {
    std::string out;
    for (const Keystroke& k : times) out += (out.empty() ? "" : " ") + std::to_string(k.*part);
    return out;
}

std::string ownText(const std::vector<Keystroke>& times) {
    std::string out;
    for (const Keystroke& k : times) out += (out.empty() ? "" : " ") + std::to_string(k.ownMs());
    return out;
}

// Typing a rare name (a place, then a street of the town) letter by letter
// on a large product: every keystroke's suggestions arrive without a wait
// the user would see, for the prefixes that many generated names share
// ("K", "Kir") as for those that only the town's name has. The wait the
// program causes is measured, not the machine's load: each keystroke's wall
// clock less the time its threads waited for a core.
TEST_F(SearchPanelV5, TypingARareNameOnALargeProductAnswersEveryKeystroke) {
    test::ScaledTown& large = LargeProduct::get();
    ASSERT_TRUE(large.error.isEmpty()) << large.error.toStdString();
    RecordProperty("product_build_ms", int(large.buildMs));
    QElapsedTimer indexes;
    indexes.start();
    ASSERT_TRUE(test::useFeatureFolder(large.folder()));
    SearchEngineV6* engine = SearchEngineV6::instance();
    // Both engines build their indexes on their workers; the keystrokes are
    // timed once both stand, not against them.
    ASSERT_TRUE(waitSleeping(
        [&] { return !engine->sideIndexReport().empty() && !SearchEngine::instance()->sideIndexReport().empty(); },
        600000));
    // The town's 7 places and the made-up ones.
    EXPECT_NE(engine->sideIndexReport().find(std::to_string(LargeProduct::Places + 7) + " places"),
              std::string::npos)
        << engine->sideIndexReport();
    const qint64 indexesMs = indexes.elapsed();
    RecordProperty("indexes_ms", int(indexesMs));

    panel->SearchBoxes->setCurrentIndex(0);
    panel->leCityName->setFocus();
    WinFastSearchPopup* popup = panel->popup();
    const std::vector<Keystroke> place = typeAndTime(panel->leCityName, popup, QStringLiteral("Kleinöd"));
    ASSERT_EQ(popup->entryCount(), 1);
    EXPECT_EQ(popup->entry(0)->plainText(), QStringLiteral("01067 Kleinöd"));
    // A street of the town, among streets that begin with "Kir".
    panel->leStreetname->setFocus();
    const std::vector<Keystroke> street = typeAndTime(panel->leStreetname, popup, QStringLiteral("Kirchgasse"));
    ASSERT_EQ(popup->entryCount(), 1);
    EXPECT_EQ(popup->entry(0)->plainText(), QStringLiteral("Kirchgasse"));

    std::vector<Keystroke> all = place;
    all.insert(all.end(), street.begin(), street.end());
    ASSERT_EQ(all.size(), 17u);
    std::vector<qint64> own;
    for (const Keystroke& k : all) own.push_back(k.ownMs());
    std::sort(own.begin(), own.end());
    const qint64 median = own[own.size() / 2], slowest = own.back();
    const std::string wall = timesText(place, &Keystroke::wallMs) + " / " + timesText(street, &Keystroke::wallMs);
    const std::string queued =
        timesText(place, &Keystroke::queuedMs) + " / " + timesText(street, &Keystroke::queuedMs);
    const std::string cpu = timesText(place, &Keystroke::cpuMs) + " / " + timesText(street, &Keystroke::cpuMs);
    const std::string ownTimes = ownText(place) + " / " + ownText(street);
    RecordProperty("keystrokes_ms", ownTimes);
    RecordProperty("keystrokes_wall_ms", wall);
    RecordProperty("keystrokes_queued_ms", queued);
    RecordProperty("keystrokes_cpu_ms", cpu);
    RecordProperty("median_keystroke_ms", int(median));
    RecordProperty("slowest_keystroke_ms", int(slowest));
    std::printf("product built in %lld ms, indexes stood after %lld ms; keystrokes (ms) less waits for a core: "
                "%s; wall clock %s; waited for a core %s; CPU %s; median %lld, slowest %lld\n",
                static_cast<long long>(large.buildMs), static_cast<long long>(indexesMs),
                ownTimes.c_str(), wall.c_str(), queued.c_str(), cpu.c_str(), static_cast<long long>(median),
                static_cast<long long>(slowest));
    // A wait the user would see.
    EXPECT_LT(slowest, 500) << "slowest keystroke " << slowest << " ms (wall clock " << wall << ")";
    ASSERT_TRUE(test::useSearchTown());
}

}  // namespace

namespace {

// Sends each request on a thread of its own through the web client, as the
// cloud connection does; a held reply ends by the client's time-out.
class ThreadService : public LCRemoteService {
public:
    ~ThreadService() override {
        for (std::thread& t : workers) t.join();
    }
    void send(std::shared_ptr<LCHttpRequest> request, std::shared_ptr<LCHttpResponse> response) override {
        workers.emplace_back([request, response] {
            HttpsOptions options;
            options.timeoutMs = 3000;
            const HttpsResult result = HttpsClient::send(
                "GET", QUrl(QString::fromStdString(request->getUrl()), QUrl::StrictMode), {}, {}, options);
            if (!result.ok()) return response->notifyFailed();
            response->appendData(result.body.constData(), size_t(result.body.size()));
            response->notifyFinished();
        });
    }
    std::vector<std::thread> workers;
};

class OnlineAddressSearch : public ::testing::Test {
protected:
    void SetUp() override {
        test::useNoFeatures();
        // The server needs the application's event loop.
        server = std::make_unique<apptest::LoopbackServer>();
        HttpsClient::addCaCertificate(
            QStringLiteral("127.0.0.1"),
            QSslCertificate(QByteArray::fromStdString(test::readFile(test::dataPath("app/loopback.crt"))),
                            QSsl::Pem));
        LCRegistry::instance().setValue("Web/GuidanceServer", server->origin().toStdString());
        LCRegistry::instance().setValue("Keys/GuidanceService", "K9");
        LCRegistry::instance().setRemoteService(&service);
        panel = std::make_unique<WinSearchV5>();
        panel->leCityName->setText(QStringLiteral("Bad Dürkheim"));
        panel->leStreetname->setText(QStringLiteral("a&b=c"));
    }
    void TearDown() override {
        panel.reset();
        for (std::thread& t : service.workers) t.join();
        service.workers.clear();
        LCRegistry::instance().setRemoteService(nullptr);
        LCRegistry::instance().setValue("Web/GuidanceServer", "");
        LCRegistry::instance().setValue("Keys/GuidanceService", "");
        HttpsClient::clearCaCertificates();
        WinSearchV5::setOnlineTimeout(WinSearchV5::OnlineTimeoutMs);
    }
    // The path the panel asks for with the texts above.
    static QString path() {
        return QStringLiteral("/geocode?key=K9&city=Bad%20D%C3%BCrkheim&street=a%26b%3Dc&country=&language=");
    }
    QStringList rows() const { return test::shownColumn(panel->lvSearchResult, 0); }
    std::unique_ptr<apptest::LoopbackServer> server;
    ThreadService service;
    std::unique_ptr<WinSearchV5> panel;
};

TEST_F(OnlineAddressSearch, WithoutSearchDatabaseTheAddressPageAsksTheService) {
    EXPECT_FALSE(panel->SearchBoxes->isItemEnabled(1));
    EXPECT_FALSE(panel->leCountry->isHidden());
    EXPECT_FALSE(panel->frMapQuestCopyright->isHidden());
    EXPECT_TRUE(panel->cbAddress2D->isHidden());

    struct Case {
        const char* name;
        apptest::LoopbackServer::Reply reply;
        QStringList rows;
    };
    const QList<QPair<QPair<double, double>, QString>> two = {
        {{49.46, 8.17}, QStringLiteral("Bad Dürkheim, Deutschland")},
        {{49.47, 8.18}, QStringLiteral("Bad Dürkheim <Ost> & Co")}};
    const Case cases[] = {
        {"two results", {200, apptest::LoopbackServer::geocodeAnswer(two)}, {two[0].second, two[1].second}},
        {"one result", {200, apptest::LoopbackServer::geocodeAnswer({two[0]})}, {two[0].second}},
        {"none", {200, apptest::LoopbackServer::geocodeAnswer({})}, {}},
        {"a position outside the globe", {200, R"({"results":[{"lat":91,"lng":8,"address":"x"}]})"}, {}},
        {"server error", {500, "kaputt"}, {}},
    };
    for (const Case& c : cases) {
        server->serve(path(), c.reply);
        const int asked = int(server->requests().size());
        panel->slotSearchHouse();
        EXPECT_FALSE(WinSearchV5::isOnlineSearchRunning()) << c.name;
        ASSERT_EQ(server->requests().size(), asked + 1) << c.name;
        EXPECT_EQ(server->requests().last(), path()) << c.name;
        EXPECT_EQ(rows(), c.rows) << c.name;
        EXPECT_EQ(panel->lbResultcount->text(), QStringLiteral("%1 Treffer").arg(c.rows.size())) << c.name;
    }
}

TEST_F(OnlineAddressSearch, APanelGoesAfterItsAnswersWereHandedOver) {
    server->serve(path(), {200, apptest::LoopbackServer::geocodeAnswer({{{49.46, 8.17}, QStringLiteral("Ort")}})});
    panel->slotSearchHouse();
    ASSERT_EQ(rows(), QStringList{QStringLiteral("Ort")});
    // The answer's listeners went with its worker: the panel's guard has no
    // other owner than the panel's entry when the panel goes.
    for (std::thread& t : service.workers) t.join();
    service.workers.clear();
    panel.reset();
    // A new panel searches as the first did.
    panel = std::make_unique<WinSearchV5>();
    panel->leCityName->setText(QStringLiteral("Bad Dürkheim"));
    panel->leStreetname->setText(QStringLiteral("a&b=c"));
    panel->slotSearchHouse();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Ort")});
}

TEST_F(OnlineAddressSearch, AWaitWithoutAnswerEndsByTimeOrButton) {
    server->serve(path(), {200, {}, true});
    WinSearchV5::setOnlineTimeout(200);
    panel->slotSearchHouse();
    EXPECT_FALSE(WinSearchV5::isOnlineSearchRunning());
    EXPECT_TRUE(rows().isEmpty());

    // The search button while waiting ends the wait; the late failure of
    // the given-up request changes nothing.
    WinSearchV5::setOnlineTimeout(WinSearchV5::OnlineTimeoutMs);
    QTimer::singleShot(0, panel.get(), [this] {
        ASSERT_TRUE(WinSearchV5::isOnlineSearchRunning());
        panel->pbSearchHouses->click();
    });
    panel->slotSearchHouse();
    EXPECT_FALSE(WinSearchV5::isOnlineSearchRunning());
    EXPECT_TRUE(rows().isEmpty());
}

}  // namespace

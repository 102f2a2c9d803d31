/*
 * Runs a search panel that answers from the local database or, for addresses while none is open,
 * from an online service. Typing starts suggestion searches and the buttons start full ones, both
 * through the SearchEngineV6 singleton, which stores a number in requestId_. The engine's event
 * brings number and kind to collect(), which fetches the result and fills the popup or the list.
 * Suggestion and full searches share requestId_, so a new one cancels its predecessor and late
 * answers are told by their number. The online search waits in a nested event loop while listeners
 * queue its results to the panel.
 */
#include "gui/Search/WinSearchV5.h"

#include "UtilsLib/SQLiteConnection.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "app/mapservices/LCGuidance.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCRemoteService.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Widgets/VectorElementItem.h"
#include "search/SearchEngineV6.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <functional>
#include <map>
#include <mutex>

// Shared by all panels of the class. It is set when an online request is sent and cleared on its
// answer, when it is given up, or by the destructor of a panel still waiting.
std::atomic<bool> WinSearchV5::onlineRunning_{false};
int WinSearchV5::onlineTimeoutMs_ = WinSearchV5::OnlineTimeoutMs;

namespace {

SearchEngineV6* engine() { return SearchEngineV6::instance(); }

// The most rows the widths of the result list's columns are taken from:
// those in view and the nearest around them (a list of many thousand rows
// is not walked whole).
constexpr int kWidthSampleRows = 250;

// Takes each byte as one Latin-1 character and stops at the first zero byte, because it goes
// through c_str().
QString latin1(const std::string& text) { return QString::fromLatin1(text.c_str()); }

// The full percent-encoded UTF-8 form of a text for a query value.
std::string encoded(const QString& text) { return QUrl::toPercentEncoding(text).toStdString(); }

// One row of the kind per item of a result (its id and position, no house
// number), the rest filled in by `fill`.
template <class Items, class Fill>
SearchResultRows rowsOf(const Items& items, int kind, Fill fill) {
    SearchResultRows rows(items.size());
    for (const auto& item : items) {
        SearchResultRow& row = rows.add();
        row.kind = kind;
        row.id = item.id;
        row.houseNumber = -1;
        row.x = item.x;
        row.y = item.y;
        // The common fields are set before `fill` runs, so it may replace them, as fillStreetRow
        // does with the house number. It also gets the row collection, since the texts are put
        // there.
        fill(item, row, rows);
    }
    return rows;
}

// A street row: its house number and drawn piece, the street with its
// house, and its place with the postcode.
void fillStreetRow(const StreetResultItem& item, SearchResultRow& row, SearchResultRows& texts) {
    // For the name "Hauptstr." and the house text "5", street becomes "Hauptstr." and texts[0]
    // becomes "Hauptstr. 5". Both are taken from the same mark, the second after more text was
    // put.
    row.houseNumber = item.houseNumber;
    // The row gets its own copy of the shape, because collect() frees the engine's result once the
    // rows are built.
    if (item.shape) row.piece = std::make_shared<const StreetShape>(*item.shape);
    const int street = texts.mark();
    texts.put(QLatin1String(item.name));
    row.street = texts.since(street);
    // houseText must not be null: its first character is read to see whether there is a house text
    // at all. An empty one adds neither text nor blank.
    if (*item.houseText) texts.put(QLatin1String(" ")).put(QLatin1String(item.houseText));
    row.texts[0] = texts.since(street);
    // A place without a postcode is named alone; only a postcode of four
    // characters may change.
    const int place = texts.mark();
    if (const QLatin1String code(item.postcodeText); code.size() == 4)
        texts.put(searchpanel::postcodeText(code)).put(QLatin1String(" "));
    else if (!code.isEmpty())
        texts.put(code).put(QLatin1String(" "));
    texts.put(QLatin1String(item.placeName));
    row.texts[1] = texts.since(place);
}

// Takes longitude before latitude. The bounds count as valid, so a longitude of 180.0 passes and
// 180.1 does not; NaN and infinity are refused.
bool positionOk(double lon, double lat) {
    return std::isfinite(lon) && std::isfinite(lat) && lon >= -180.0 && lon <= 180.0 && lat >= -90.0 &&
           lat <= 90.0;
}

// The way back of the online answers: the panel is told only while it
// lives (its destructor clears the pointer under the lock).
struct OnlineGuard {
    // Held for the whole call into the panel, not just for the look at the pointer, so a panel
    // being destroyed waits until a running listener has returned.
    std::mutex lock;
    WinSearchV5* panel = nullptr;
};

}  // namespace

// The guard of the panel's online requests, shared with their listeners.
static std::shared_ptr<OnlineGuard> guardOf(WinSearchV5* panel, bool drop = false) {
    // There is one guard per panel, made at its first online request and reused for later ones.
    // mapLock covers the map alone; the listeners take the guard's lock and never mapLock, so
    // holding both in the drop branch cannot deadlock with them.
    static std::mutex mapLock;
    static std::map<WinSearchV5*, std::shared_ptr<OnlineGuard>> guards;
    std::lock_guard<std::mutex> l(mapLock);
    auto it = guards.find(panel);
    if (drop) {
        // A panel that never searched online has no entry, and dropping it does nothing.
        if (it != guards.end()) {
            // The map's entry may be the last owner of the guard: it is kept
            // here until its lock is let go.
            const std::shared_ptr<OnlineGuard> guard = std::move(it->second);
            // The entry must go, as the map is keyed by address: a later panel at the same address
            // would otherwise get a guard whose pointer is null, and its answers would be lost.
            guards.erase(it);
            std::lock_guard<std::mutex> g(guard->lock);
            guard->panel = nullptr;
        }
        // Null is the result of a drop; callers that want a guard must leave `drop` false.
        return nullptr;
    }
    if (it != guards.end()) return it->second;
    auto guard = std::make_shared<OnlineGuard>();
    guard->panel = panel;
    guards[panel] = guard;
    return guard;
}

WinSearchV5::WinSearchV5(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setupUi(this);
    accepting_ = false;
    resultModel_ = new SearchResultModel(this);
    // setModel() gives the view a new selection model, so this has to come before selectionChanged
    // is connected below.
    lvSearchResult->setModel(resultModel_);
    lvSearchResult->header()->setResizeContentsPrecision(kWidthSampleRows);
    connect(cbLastResults, qOverload<int>(&QComboBox::activated), this,
            &WinSearchV5::slotLastResultsActivated);
    connect(pbSearchCity, &QPushButton::clicked, this, &WinSearchV5::slotSearchCity);
    connect(leSearchText, &QLineEdit::returnPressed, this, &WinSearchV5::slotSearchCity);
    connect(actionMarkierte_auf_Karte_anzeigen, &QAction::triggered, this, &WinSearchV5::slotShowResult);
    connect(lvSearchResult->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WinSearchV5::slotShowSelection);
    connect(lvSearchResult, &QAbstractItemView::doubleClicked, this, &WinSearchV5::slotResultDoubleClicked);
    connect(pbSearchHouses, &QPushButton::clicked, this, &WinSearchV5::slotSearchHouse);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(leCityName), static_cast<QLineEdit*>(leStreetname),
                            static_cast<QLineEdit*>(leCountry)})
        connect(edit, &QLineEdit::returnPressed, this, &WinSearchV5::slotSearchHouse);
    connect(pbShowCoord, &QPushButton::clicked, this, &WinSearchV5::slotShowCoord);
    connect(SearchBoxes, &QToolBox::currentChanged, this, &WinSearchV5::slotPageChanged);
    connect(leStreetname, &QLineEdit::textChanged, this, &WinSearchV5::slotStreetNameChanged);
    connect(leCityName, &QLineEdit::textChanged, this, &WinSearchV5::slotCityNameChanged);
    connect(cbPOIKategorie, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &WinSearchV5::slotPOICatCurrentIndexChanged);
    connect(actionTextpunkt_erstellen, &QAction::triggered, this, &WinSearchV5::slotCreatePOI);
    connect(actionPfad_erstellen, &QAction::triggered, this, &WinSearchV5::slotCreatePath);
    connect(actionStartRoute, &QAction::triggered, this, &WinSearchV5::slotSetRouteStart);
    connect(actionEndeRoute, &QAction::triggered, this, &WinSearchV5::slotSetRouteEnd);
    connect(actionZwischenpunktRoute, &QAction::triggered, this, &WinSearchV5::slotSetRouteBetween);
    // Focus is watched for the whole application because the popup is a window of its own, outside
    // this panel's widget tree.
    connect(qApp, &QApplication::focusChanged, this, &WinSearchV5::slotFocusChanged);

    // The coordinate page starts at the configured start position, converted from the scene's
    // coordinates to geographic ones; the height is not used.
    const P3D eye = ConfigManager::instance()->getStartEye();
    const P2D start = CoordManager::instance()->convert3DToGeo(eye.x, eye.y);
    coordWidget->setCoordinate(start.x, start.y);

    requestId_ = 0;
    searching_ = false;
    contextMenu_ = new QMenu(lvSearchResult);
    for (QAction* a : {actionTextpunkt_erstellen, actionPfad_erstellen, actionMarkierte_auf_Karte_anzeigen,
                       actionStartRoute, actionZwischenpunktRoute, actionEndeRoute})
        contextMenu_->addAction(a);
    // Without a parent widget the popup belongs to popup_ alone. The street and the city field
    // share it, and popupOwner_ tells whose suggestions it shows.
    popup_ = std::make_unique<WinFastSearchPopup>(nullptr);
    leStreetname->setPopup(popup_.get());
    leCityName->setPopup(popup_.get());
    connect(popup_.get(), &WinFastSearchPopup::onSelect, this, &WinSearchV5::slotSearchHouse);
    refreshResultList();
    // -1 stands for "nothing picked from the popup": the searches then have just the typed text to
    // go by.
    placeId_ = streetId_ = -1;
    popupOwner_ = nullptr;

    // The combo box owns its view, the category tree.
    categoryTree_ = new QTreeWidget;
    categoryTree_->setRootIsDecorated(false);
    categoryTree_->header()->hide();
    categoryTree_->setSelectionMode(QAbstractItemView::SingleSelection);
    fillPOICategories();
    // The combo box works on the tree's own model, so refilling the tree after a product switch
    // also changes the combo box. Qt wants the model set before the view when the view is a
    // convenience widget like this one.
    cbPOIKategorie->setModel(categoryTree_->model());
    cbPOIKategorie->setView(categoryTree_);
    SearchBoxes->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal {height: 0px;width: 0px;}QScrollBar:vertical {height: 0px;width: 0px;}"));

    // A full search whose event will not come (the engine dropped it, or
    // its database closed) ends all the same.
    auto* watch = new QTimer(this);
    watch->setInterval(250);
    connect(watch, &QTimer::timeout, this, [this] {
        // Nothing to do while no full search is on or the engine still has the request. Suggestion
        // searches do not set searching_ and are not watched.
        if (!searching_ || requestId_ == 0 || engine()->isPending(int(requestId_))) return;
        // The result may be there although its event was not handled, so it is asked for first.
        // fullType_ stands in for the kind the event would have carried. Only if there is nothing
        // to fetch are the controls released and the search reported as cancelled.
        if (!collect(fullType_, requestId_)) {
            endSearching(addressSearch_);
            showMessageRow(tr("Die Suche wurde abgebrochen!"));
        }
    });
    watch->start();
}

WinSearchV5::~WinSearchV5() {
    // The focus changes while the widgets go must not reach this panel.
    disconnect(qApp, nullptr, this, nullptr);
    popup_.reset();
    // From here on a listener finds a null pointer and does nothing. If one is inside the panel
    // right now, this call waits for it.
    guardOf(this, true);
    // The flag is shared by the panels and would stay set, since the answer of this request no
    // longer reaches anyone who clears it.
    if (onlineRequest_ != 0) onlineRunning_.store(false, std::memory_order_release);
    if (requestId_ != 0) engine()->cancel(int(requestId_));
}

// "Offline" means that a local database is open, not that the network is missing. It decides
// whether addresses are searched in the engine or online.
bool WinSearchV5::isOffline() {
    SQLiteConnection* c = FeatureManager::instance()->connection();
    return c && c->isOpen();
}

// --- Availability, remembered results, product switch ----------------------------

void WinSearchV5::applyAvailability() {
    const bool offline = isOffline();
    // Page 1 holds the search for points of interest, which needs the local database. Page 0 stays
    // usable without it, because addresses can be searched online.
    SearchBoxes->setItemEnabled(1, offline);
    cbAddress2D->setVisible(offline);
    label_3->setVisible(!offline);
    leCountry->setVisible(!offline);
    label_HNr->setVisible(!offline);
    leHNr->setVisible(!offline);
    leHNr->setEnabled(offline);
    frMapQuestCopyright->setVisible(!offline);
}

void WinSearchV5::refreshResultList() {
    history_.refresh(cbLastResults);
    applyAvailability();
}

void WinSearchV5::slotSwitchProduct() {
    // Nothing asked of the old product's data is still answered.
    if (requestId_ != 0) engine()->cancel(int(requestId_));
    // The controls locked by the running search are released here, since its answer will be
    // dropped and could no longer do it.
    if (searching_) {
        endSearching(addressSearch_);
        showMessageRow(tr("Die Suche wurde abgebrochen!"));
        unsetWaitCursor();
    }
    // With the number at 0, an event of the old product that is already queued no longer matches
    // in collect(): its result is fetched and freed, but not shown.
    requestId_ = 0;
    popup_->hide();
    abandonOnlineSearch();
    refreshResultList();
    fillPOICategories();
}

void WinSearchV5::slotLastResultsActivated(int index) {
    // An index without a remembered entry gives null and is ignored.
    if (const SearchResultEntry* e = history_.atBoxIndex(index))
        showPosition(e->getPosition().x, e->getPosition().y, e->getName());
}

// --- Popup ------------------------------------------------------------------------

bool WinSearchV5::takePopupChoice() {
    // True means that the key press or click was used up by the popup. That holds even if no
    // suggestion was selected: the popup just closes and the caller must not start a search.
    if (!popup_->isVisible()) return false;
    // While this is set, the textChanged slots return at once. Without it, setText() below would
    // reset the picked id and start a new suggestion search for the text just accepted.
    accepting_ = true;
    const QString text = popup_->selectedText();
    if (!text.isEmpty()) {
        if (popupOwner_ == leCityName) {
            leCityName->setText(text);
            placeId_ = popup_->selectedId();
        } else if (popupOwner_ == leStreetname) {
            leStreetname->setText(text);
            streetId_ = popup_->selectedId();
        }
    }
    // Owner and id are read before the popup closes, and the map is moved last, when accepting_ is
    // off again.
    WinFastSearchLineEdit* owner = popupOwner_;
    const int id = popup_->selectedId();
    popup_->close();
    accepting_ = false;
    if (!text.isEmpty() && (owner == leCityName || owner == leStreetname))
        showPopupChoice(owner == leStreetname, id, text);
    return true;
}

void WinSearchV5::startFastSearch(WinFastSearchLineEdit* owner, const QString& text) {
    // Each change of the text replaces the request before it, so at most the newest one can still
    // open the popup.
    engine()->cancel(int(requestId_));
    requestId_ = 0;
    popupOwner_ = owner;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    // A null result pointer starts a search and has its number written to requestId_; collect()
    // calls the same methods with a pointer to fetch the answer. Street suggestions are given the
    // picked place, or -1 if there is none.
    if (owner == leCityName)
        engine()->fastSearchCity(&requestId_, trimmed, nullptr, this);
    else
        engine()->fastSearchStreet(&requestId_, trimmed, placeId_, nullptr, this);
}

void WinSearchV5::slotCityNameChanged(const QString& text) {
    if (accepting_) return;
    // Edited text no longer stands for the place picked before, so its id must not go into the
    // next search.
    placeId_ = -1;
    startFastSearch(leCityName, text);
}

void WinSearchV5::slotStreetNameChanged(const QString& text) {
    if (accepting_) return;
    // Only the street's id is dropped; placeId_ stays, so the suggestions can still be tied to the
    // picked place.
    streetId_ = -1;
    startFastSearch(leStreetname, text);
}

void WinSearchV5::slotPOISearchCityChanged(const QString& text) {
    if (accepting_) return;
    placeId_ = -1;
    engine()->cancel(int(requestId_));
    requestId_ = 0;
    popupOwner_ = nullptr;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    engine()->fastSearchCity(&requestId_, trimmed, nullptr, this);
}

void WinSearchV5::showFastAnswer(WinFastSearchLineEdit* owner, QWidget* page) {
    // The popup is a top-level window and needs screen coordinates: the field's lower left corner
    // is mapped through the page to the screen.
    const QPoint below = page->mapToGlobal(owner->mapTo(page, QPoint(0, owner->height())));
    popup_->move(below);
    popup_->resize(owner->width(), WinFastSearchPopup::PopupHeight);
    popup_->show();
    popup_->adjustSize();
    // The height is final only after adjustSize(), so the upward position is worked out here. With
    // the field's top at y = 900 and a popup 200 high, it moves to y = 700 and ends where the
    // field begins.
    if (popup_->isBottomUp()) {
        const QPoint above = page->mapToGlobal(owner->mapTo(page, QPoint(0, 0)));
        popup_->move(above.x(), above.y() - popup_->height());
    }
    // The answer is used up. At 0, no later answer is taken for the current one until a new search
    // starts.
    requestId_ = 0;
}

void WinSearchV5::slotFocusChanged(QWidget* old, QWidget* now) {
    auto inPopup = [this](QWidget* w) { return w && (w == popup_.get() || popup_->isAncestorOf(w)); };
    // Focus has left a suggestion field for another widget of the application: the popup stays
    // only if the focus went into it, so that a suggestion can be chosen.
    if (now && (old == leStreetname || old == leCityName)) {
        if (!inPopup(now)) popup_->hide();
        return;
    }
    // Here `now` may be null, when the application loses the focus. Focus returning to the popup's
    // owner leaves the popup open, and so does focus leaving the popup itself.
    if (!old || now == popupOwner_) return;
    if (!inPopup(old)) popup_->hide();
}

// --- Searches ---------------------------------------------------------------------

void WinSearchV5::clearList() {
    // The selection is cleared first and by its own call, so that selectionChanged is sent and
    // slotShowSelection learns of it. A selection model that is merely reset with its model sends
    // no such signal.
    lvSearchResult->selectionModel()->clear();
    resultModel_->clear();
}

void WinSearchV5::showRows(const QStringList& headers, SearchResultRows rows) {
    clearList();
    resultModel_->setRows(headers, std::move(rows));
}

void WinSearchV5::showMessageRow(const QString& text) {
    // A full address search disables the list at its start, and the message would otherwise appear
    // in a disabled list.
    lvSearchResult->setEnabled(true);
    SearchResultRows rows(1);
    SearchResultRow& row = rows.add();
    row.texts[0] = rows.text(text);
    // Marks the row as a notice, to be told apart from a search result.
    row.message = true;
    showRows({tr("Name")}, std::move(rows));
}

void WinSearchV5::endSearching(bool addressPage) {
    searching_ = false;
    if (addressPage) {
        // Not simply enabled: without an open database page 1 has to stay locked, as in
        // applyAvailability().
        SearchBoxes->setItemEnabled(1, isOffline());
        SearchBoxes->setItemEnabled(2, true);
        leStreetname->setEnabled(true);
        leCityName->setEnabled(true);
        pbSearchHouses->setText(tr("Suchen"));
        pbSearchHouses->setEnabled(true);
    } else {
        // Only the other pages were locked when the search began; its own page kept the cancel
        // button within reach.
        SearchBoxes->setItemEnabled(0, true);
        SearchBoxes->setItemEnabled(2, true);
        leSearchText->setEnabled(true);
        cbPOIKategorie->setEnabled(true);
        pbSearchCity->setText(tr("Suchen"));
        pbSearchCity->setEnabled(true);
    }
    cbLastResults->setEnabled(true);
    lvSearchResult->setEnabled(true);
}

void WinSearchV5::cancelSearch(bool addressPage) {
    searching_ = false;
    QPushButton* button = addressPage ? pbSearchHouses : pbSearchCity;
    // The disabled button also serves as a state: the search slots return at once while a search
    // is on and its button is disabled, so a cancel is not asked for twice. endSearching() enables
    // it again.
    button->setEnabled(false);
    // Either the engine took the request back or it no longer has it; in both cases nothing is
    // left to wait for. For a request already running, the other branch keeps the page locked.
    if (engine()->cancel(int(requestId_)) || !engine()->isPending(int(requestId_))) {
        // No result will come for it: the page is ready again now.
        endSearching(addressPage);
        showMessageRow(tr("Die Suche wurde abgebrochen!"));
    } else {
        // It runs: it ends with its aborted flag, and the watch or its
        // event restores the page. The state stays "searching" until then.
        searching_ = true;
        addressSearch_ = addressPage;
    }
    unsetWaitCursor();
}

void WinSearchV5::slotSearchHouse() {
    if (!isOffline()) {
        searchAddressOnline();
        return;
    }
    // Comes before the check for a running search, since Enter in a field with an open popup is
    // meant for the suggestion and not for a full search.
    if (takePopupChoice()) return;
    if (searching_) {
        if (!pbSearchHouses->isEnabled()) return;
        cancelSearch(true);
        return;
    }
    const QString place = leCityName->text(), street = leStreetname->text();
    // Both texts may be blank only when the search is limited to the 2D view; otherwise nothing
    // would narrow it down.
    if (place.trimmed().isEmpty() && street.trimmed().isEmpty() && !cbAddress2D->isChecked()) {
        Prompt::information(
            this, tr("Sucheingabe"),
            tr("Bitte begrenzen Sie die Suche auf den 2D Kartenbereich oder geben Sie mindestens "
               "einen Ortsnamen bzw. PLZ oder einen Straßennamen ein!"));
        return;
    }
    searchpanel::beginSearch(
        lvSearchResult, [this] { clearList(); }, lbResultcount, tr("%Ln Treffer", nullptr, 0), false);
    // A suggestion search may still be pending from the last key press. It is cancelled so that
    // its answer does not open the popup over the locked page.
    engine()->cancel(int(requestId_));
    requestId_ = 0;
    searching_ = true;
    addressSearch_ = true;
    SearchBoxes->setItemEnabled(1, false);
    SearchBoxes->setItemEnabled(2, false);
    leStreetname->setEnabled(false);
    leCityName->setEnabled(false);
    lvSearchResult->setEnabled(false);
    cbLastResults->setEnabled(false);
    pbSearchHouses->setText(tr("Abbrechen"));
    const bool restrict = cbAddress2D->isChecked();
    // The area counts only together with `restrict`; without it a default box is passed as a
    // filler.
    const BBox2D area = restrict ? get2DViewRect() : BBox2D();
    // The filled fields choose the search: no street gives places, no place gives streets, and
    // both give streets within the place. With both empty and the view as limit, this branch asks
    // for the places in the view.
    if (street.isEmpty()) {
        fullType_ = SearchEngineV6::SearchCity;
        engine()->searchCity(&requestId_, place, placeId_, restrict, area, nullptr, this);
    } else if (place.isEmpty()) {
        fullType_ = SearchEngineV6::SearchStreet;
        engine()->searchStreet(&requestId_, street, streetId_, restrict, area, nullptr, this);
    } else {
        fullType_ = SearchEngineV6::SearchStreetInCity;
        engine()->searchStreetInCity(&requestId_, place, street, placeId_, streetId_, restrict, area, nullptr,
                                     this);
    }
}

void WinSearchV5::slotSearchCity() {
    if (takePopupChoice()) return;
    if (searching_) {
        if (!pbSearchCity->isEnabled()) return;
        cancelSearch(false);
        return;
    }
    searchpanel::beginSearch(
        lvSearchResult, [this] { clearList(); }, lbResultcount, tr("%Ln Treffer", nullptr, 0), true);
    engine()->cancel(int(requestId_));
    requestId_ = 0;
    searching_ = true;
    addressSearch_ = false;
    // In spite of the slot's name this looks for points of interest, by the text and the chosen
    // categories. The kind is kept for the timer, which has no event to read it from.
    fullType_ = SearchEngineV6::SearchPOI;
    SearchBoxes->setItemEnabled(0, false);
    SearchBoxes->setItemEnabled(2, false);
    leSearchText->setEnabled(false);
    cbLastResults->setEnabled(false);
    const bool restrict = cbPOI2D->isChecked();
    engine()->searchPOI(&requestId_, QString(), placeId_, leSearchText->text(), selectedPOICategories(),
                        restrict, restrict ? get2DViewRect() : BBox2D(), nullptr, this);
    pbSearchCity->setText(tr("Abbrechen"));
}

// --- Answers ------------------------------------------------------------------------

void WinSearchV5::customEvent(QEvent* event) {
    // The event carries just the kind and number of the search; the result itself stays with the
    // engine until collect() fetches it.
    if (event->type() != QEvent::Type(SearchEngineEventV6::EventType)) {
        QWidget::customEvent(event);
        return;
    }
    unsetWaitCursor();
    const auto* e = static_cast<SearchEngineEventV6*>(event);
    collect(e->requestType(), unsigned(e->requestId()));
}

// True means that a result was taken from the engine, even if it was outdated and dropped; false
// means that there was none. The timer relies on this difference to tell a lost search from a
// finished one.
bool WinSearchV5::collect(int type, unsigned id) {
    SearchEngineV6* se = engine();
    // Compared before the engine is called, because `id` is handed over by pointer below.
    const bool current = id == requestId_;
    switch (type) {
        case SearchEngineV6::FastSearchCity: {
            FastPlaceResultList* out = nullptr;
            if (!se->fastSearchCity(&id, QString(), &out, this)) return false;
            std::unique_ptr<FastPlaceResultList> result(out);
            // An outdated result is fetched all the same, so that the unique_ptr frees it; only
            // showing it is skipped.
            if (!current || !popupOwner_) return true;
            QWidget* page = SearchBoxes->currentWidget();
            popup_->setBottomUp(opensUpwards(popupOwner_));
            popup_->setSearchText(popupOwner_->text());
            popup_->clear();
            // A place gets one line per postcode, all with the same id: two postcodes give two
            // lines, and a place with an empty postcode list gives none.
            for (const FastPlaceResult& r : *result)
                for (int postcode : r.postcodes) popup_->showPlaces(r.id, r.name, postcode);
            showFastAnswer(popupOwner_, page);
            return true;
        }
        case SearchEngineV6::FastSearchStreet: {
            FastStreetResultList* out = nullptr;
            if (!se->fastSearchStreet(&id, QString(), -1, &out, this)) return false;
            std::unique_ptr<FastStreetResultList> result(out);
            if (!current) return true;
            // The street field is used directly instead of popupOwner_, as street suggestions are
            // asked for by that field alone.
            popup_->setBottomUp(opensUpwards(leStreetname));
            popup_->setSearchText(leStreetname->text());
            popup_->clear();
            // Streets are listed without a postcode, so 0 is passed.
            for (const FastStreetResult& r : *result) popup_->showPlaces(r.id, r.name, 0);
            showFastAnswer(leStreetname, pageStreet);
            return true;
        }
        case SearchEngineV6::SearchCity: {
            SearchResultListV6* out = nullptr;
            if (!se->searchCity(&id, QString(), -1, false, BBox2D(), &out, nullptr)) return false;
            std::unique_ptr<SearchResultListV6> result(out);
            if (!current) return true;
            endSearching(true);
            // The comma expression shows the message and then returns true, since the result was
            // fetched. Controls are released before this, so a cancelled search does not leave the
            // page locked.
            if (result->aborted) return showMessageRow(tr("Die Suche wurde abgebrochen!")), true;
            // Only street rows carry a drawn piece, so the path action is hidden for places and
            // shown again by a street search.
            actionPfad_erstellen->setVisible(false);
            if (result->items.empty()) return showMessageRow(searchpanel::nothingFoundText(tr("Es wurden keine Einträge gefunden!"))), true;
            auto rows = rowsOf(result->items, SearchResultRow::Place,
                               [](const SearchResultV6& r, SearchResultRow& row, SearchResultRows& texts) {
                                   // A place without a postcode has no text there.
                                   if (r.postcode > 0)
                                       row.texts[0] =
                                           texts.text(searchpanel::postcodeText(QString::number(r.postcode)));
                                   row.texts[1] = texts.text(latin1(r.name));
                               });
            finishList({tr("PLZ"), tr("Name")}, std::move(rows), int(result->items.size()));
            return true;
        }
        case SearchEngineV6::SearchStreet:
        case SearchEngineV6::SearchStreetInCity: {
            StreetSearchResult* out = nullptr;
            // One call fetches both kinds of street search; the texts, ids and area are
            // placeholders here, as the request is found by its number.
            if (!se->searchStreetInCity(&id, QString(), QString(), -1, -1, false, BBox2D(), &out, nullptr))
                return false;
            std::unique_ptr<StreetSearchResult> result(out);
            if (!current) return true;
            endSearching(true);
            if (result->aborted) return showMessageRow(tr("Die Suche wurde abgebrochen!")), true;
            actionPfad_erstellen->setVisible(true);
            if (result->items.empty()) return showMessageRow(searchpanel::nothingFoundText(tr("Es wurden keine Einträge gefunden!"))), true;
            auto rows = rowsOf(result->items, SearchResultRow::Street, fillStreetRow);
            finishList({tr("Straße"), tr("Ort")}, std::move(rows), result->count());
            return true;
        }
        case SearchEngineV6::SearchPOI: {
            PlaceSearchResult* out = nullptr;
            if (!se->searchPOI(&id, QString(), -1, QString(), QString(), false, BBox2D(), &out, nullptr))
                return false;
            std::unique_ptr<PlaceSearchResult> result(out);
            if (!current) return true;
            endSearching(false);
            if (result->aborted) return showMessageRow(tr("Die Suche wurde abgebrochen!")), true;
            if (result->items.empty()) return showMessageRow(searchpanel::nothingFoundText(tr("Es wurden keine Einträge gefunden!"))), true;
            auto rows = rowsOf(result->items, SearchResultRow::Poi,
                               [](const auto& mark, SearchResultRow& row, SearchResultRows& texts) {
                                   row.poiType = mark.typeCode;
                                   row.texts[0] = texts.text(mark.nameText());
                                   row.texts[1] = texts.text(mark.categoryText);
                               });
            finishList({tr("Name"), tr("Kategorie")}, std::move(rows), result->count());
            return true;
        }
        // An unknown kind is treated like a missing result.
        default:
            return false;
    }
}

void WinSearchV5::finishList(const QStringList& headers, SearchResultRows rows, int count) {
    showRows(headers, std::move(rows));
    lbResultcount->setText(tr("%Ln Treffer", nullptr, count));
    // The header shows the order (quietly: the view would sort once more).
    {
        const QSignalBlocker quiet(lvSearchResult->header());
        lvSearchResult->header()->setSortIndicator(0, Qt::AscendingOrder);
    }
    // Sorting comes before the widths are measured: the rows measured are those around the visible
    // part, and sorting changes which ones these are.
    resultModel_->sort(0, Qt::AscendingOrder);
    // Every column as wide as its widest entry, so that none is cut short (a
    // street keeps its house number); the last one also fills the rest of
    // the width, and the list scrolls sideways where the panel is narrower.
    // The entries measured are those in view and around them, at most
    // kWidthSampleRows.
    for (int c = 0; c < resultModel_->columnCount(); ++c) lvSearchResult->resizeColumnToContents(c);
}

bool WinSearchV5::opensUpwards(const QWidget* owner) const {
    const QScreen* screen = owner->screen();
    // Without a known screen the popup opens downwards.
    if (!screen) return false;
    const int bottom = owner->mapToGlobal(QPoint(0, owner->height())).y();
    // With the field ending at y = 1000 and the usable area at y = 1039, a popup of 39 still fits
    // below and one of 40 opens upwards. The full PopupHeight is assumed, even if the popup turns
    // out smaller.
    return bottom + WinFastSearchPopup::PopupHeight > screen->availableGeometry().bottom();
}

// --- Online address search -------------------------------------------------------------

void WinSearchV5::searchAddressOnline() {
    // The search button while an answer is awaited: the wait ends, its
    // answer is dropped.
    if (onlineRequest_ != 0) {
        abandonOnlineSearch();
        return;
    }
    const QString street = leStreetname->text(), place = leCityName->text(), country = leCountry->text();
    lbResultcount->setText(tr("%Ln Treffer", nullptr, 0));
    clearList();
    onlineResults_.clear();
    LCRemoteService* service = LCRegistry::instance().getRemoteService();
    // Without a service the list stays empty at 0 hits and no wait begins.
    if (!service) return;

    auto request = std::make_shared<LCGeoCodeRequest>();
    // The texts go into a query, so "Köln" is sent as "K%C3%B6ln".
    request->setCity(encoded(place));
    request->setStreet(encoded(street));
    request->setCountry(encoded(country));
    request->setLanguage(encoded(ConfigManager::instance()->getLanguageShortName()));
    auto response = std::make_shared<LCGeoCodeResponse>();
    // Counting up first makes 1 the first number, which leaves 0 in onlineRequest_ to mean that no
    // answer is awaited.
    const unsigned id = ++onlineCounter_;
    onlineRequest_ = id;
    onlineRunning_.store(true, std::memory_order_release);
    std::shared_ptr<OnlineGuard> guard = guardOf(this);
    // The listeners hold the guard and the request number, not the panel, so they may outlive it.
    // The number lets the panel tell a late answer from the awaited one.
    auto listen = [guard, id](int type, void (WinSearchV5::*member)(LCEvent&, unsigned)) {
        return std::make_shared<LCFunctionListener>(type, [guard, id, member](LCEvent& event) {
            std::lock_guard<std::mutex> l(guard->lock);
            if (guard->panel) (guard->panel->*member)(event, id);
        });
    };
    response->addListener(listen(LCEvent::Finished, &WinSearchV5::onGeoCodeFinished));
    response->addListener(listen(LCEvent::Failed, &WinSearchV5::onGeoCodeFailed));
    response->addListener(listen(LCEvent::Cancelled, &WinSearchV5::onGeoCodeFailed));

    QPointer<WinSearchV5> self(this);
    // The method stays here until the answer, but the loop goes on handling input. A second click
    // on the search button therefore arrives and ends the wait.
    QEventLoop wait;
    onlineWait_ = &wait;
    // The timer is bound to the loop object and dies with it when the method returns. The
    // comparison keeps it from ending any request but its own.
    QTimer::singleShot(onlineTimeoutMs_, &wait, [self, id] {
        if (self && self->onlineRequest_ == id) self->abandonOnlineSearch();
    });
    service->send(request, response);
    // If the request was already ended during send(), the loop must not start: a quit() before
    // exec() has no effect, and nothing would end the wait.
    if (onlineRequest_ == id) wait.exec();
    if (!self) return;
    // The loop is a local object, so the pointer to it must not stay behind after the method.
    onlineWait_ = nullptr;

    const int n = int(onlineResults_.size());
    // A single hit is shown on the map at once, labelled with the typed place; several are left to
    // the user's choice. No hits leave the cleared list and the count of 0.
    if (n == 1) showPosition(onlineResults_[0].longitude, onlineResults_[0].latitude, place);
    if (n >= 1) {
        lbResultcount->setText(tr("%Ln Treffer", nullptr, n));
        lvSearchResult->setEnabled(true);
        // Rows of no kind: shown on the map by a double click, not selected.
        SearchResultRows rows(onlineResults_.size());
        for (const OnlineResult& r : onlineResults_) {
            SearchResultRow& row = rows.add();
            row.texts[0] = rows.text(r.address);
            row.x = r.longitude;
            row.y = r.latitude;
        }
        showRows({tr("Name")}, std::move(rows));
        // In the order the header shows.
        resultModel_->sort(lvSearchResult->header()->sortIndicatorSection(),
                           lvSearchResult->header()->sortIndicatorOrder());
        lvSearchResult->setSelectionMode(QAbstractItemView::SingleSelection);
    }
}

std::vector<WinSearchV5::OnlineResult> WinSearchV5::onlineResultsOf(
    const std::vector<LCLocation>& locations) {
    std::vector<OnlineResult> results;
    for (const LCLocation& l : locations) {
        // The limit counts accepted results: a location with an invalid position is skipped and
        // does not use up a slot.
        if (int(results.size()) >= MaxOnlineResults) break;
        const double lon = l.getLatLng().getLng(), lat = l.getLatLng().getLat();
        if (!positionOk(lon, lat)) continue;
        results.push_back({lon, lat, QString::fromUtf8(l.getAddress().c_str())});
    }
    return results;
}

void WinSearchV5::onGeoCodeFinished(LCEvent& event, unsigned request) {
    std::vector<OnlineResult> results;
    // If the event or its response is of another type, the results stay empty and the wait still
    // ends, with 0 hits.
    if (auto* http = dynamic_cast<LCHttpEvent*>(&event))
        if (auto response = std::dynamic_pointer_cast<LCGeoCodeResponse>(http->getResponse()))
            results = onlineResultsOf(response->getResults());
    // The call is queued, so the panel's fields change in its own thread, whichever thread the
    // listener runs in. With the panel as context, Qt drops the call if the panel is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, request, results = std::move(results)]() mutable {
            endOnlineWait(request, std::move(results));
        },
        Qt::QueuedConnection);
}

// Failure and cancellation arrive as an empty result, so they end the wait and look like a search
// without hits.
void WinSearchV5::onGeoCodeFailed(LCEvent&, unsigned request) {
    QMetaObject::invokeMethod(
        this, [this, request] { endOnlineWait(request, {}); }, Qt::QueuedConnection);
}

void WinSearchV5::endOnlineWait(unsigned request, std::vector<OnlineResult> results) {
    // An answer of a request given up (timeout, cancel, product switch).
    if (request != onlineRequest_) return;
    onlineResults_ = std::move(results);
    onlineRequest_ = 0;
    onlineRunning_.store(false, std::memory_order_release);
    // Results and number are in place before the loop ends, because searchAddressOnline() reads
    // them right after exec() returns.
    if (onlineWait_) static_cast<QEventLoop*>(onlineWait_.data())->quit();
}

void WinSearchV5::abandonOnlineSearch() {
    if (onlineRequest_ == 0) return;
    // Zero makes a late answer fail the check in endOnlineWait(). The service itself is not told;
    // the request just loses its receiver.
    onlineRequest_ = 0;
    // The waiting method carries on after quit() and would list whatever is still in here.
    onlineResults_.clear();
    onlineRunning_.store(false, std::memory_order_release);
    if (onlineWait_) static_cast<QEventLoop*>(onlineWait_.data())->quit();
}

// --- POI categories ---------------------------------------------------------------------

void WinSearchV5::fillPOICategories() {
    // If the tree was not filled, there may be no top item to select, so the rest is skipped.
    if (!searchpanel::fillCategoryTree(categoryTree_, false, tr("POI"))) return;
    QTreeWidgetItem* root = categoryTree_->topLevelItem(0);
    root->setExpanded(true);
    root->setSelected(true);
    categoryTree_->setCurrentItem(root);
}

QString WinSearchV5::selectedPOICategories() const {
    const QList<QTreeWidgetItem*> selected = categoryTree_->selectedItems();
    if (selected.isEmpty()) return QString();
    auto* first = static_cast<TreeWidgetItemVectorElement*>(selected.first());
    // A selected subcategory stands for itself alone: id 12 gives "12".
    if (first->kind == TreeWidgetItemVectorElement::PoiSubcategory) return QString::number(first->id);
    std::vector<int> ids;
    // A group stands for all subcategories below it at any depth: with 3 directly inside and 7 in
    // a nested group, both ids are collected. std::function is used so that the lambda can call
    // itself. The casts need every item of the tree to be a TreeWidgetItemVectorElement.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i) {
            auto* child = static_cast<TreeWidgetItemVectorElement*>(item->child(i));
            if (child->kind == TreeWidgetItemVectorElement::PoiSubcategory) ids.push_back(child->id);
            walk(child);
        }
    };
    walk(first);
    return QString::fromStdString(commaList(ids));
}

void WinSearchV5::slotPOICatCurrentIndexChanged(int) {
    // The icon is taken from the tree's selection and not from the index passed in, which counts
    // only within one level of the tree.
    const QList<QTreeWidgetItem*> selected = categoryTree_->selectedItems();
    if (!selected.isEmpty())
        cbPOIKategorie->setItemIcon(cbPOIKategorie->currentIndex(), selected.first()->icon(0));
}

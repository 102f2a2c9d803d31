/*
 * Runs the older search panel: it starts a place or street search in the engine, shows the answer
 * as rows and lets the user display a row, mark it or use it in a route. A search goes from a
 * start slot to the engine, comes back as an event to customEvent() and is turned into rows by
 * collect(); a timer steps in where no event arrives. requestId_, busy_ and searchPage_ hold the
 * state of the one search that may be open, and the controls are locked to match. Rows, typed
 * coordinates and remembered results are displayed through showResultAt().
 */
#include "gui/Search/WinSearchV2.h"

#include "UtilsLib/Latin1Text.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "app/VersionControl.h"
#include "coords/CoordManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Search/WinSearchOptions.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "search/SearchEngine.h"
#include "search/SearchEngineV6.h"

#include <QContextMenuEvent>
#include <QIntValidator>
#include <QMenu>
#include <QTimer>

TreeWidgetItemSearchResult::~TreeWidgetItemSearchResult() = default;

namespace {

SearchEngine* engine() { return SearchEngine::instance(); }

QString icon(const char* name) {
    return QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/") + QLatin1String(name);
}

}  // namespace

WinSearchV2::WinSearchV2(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setupUi(this);
    // Sent for a choice by the user, not when code changes the box, so refilling the list does not
    // move the map.
    connect(cbLastResults, qOverload<int>(&QComboBox::activated), this,
            &WinSearchV2::slotLastResultsActivated);
    connect(pbSearchCity, &QPushButton::clicked, this, &WinSearchV2::slotSearchCity);
    // Return runs the same slot as the button; the line edit is disabled during a search, so here
    // it starts one and does not cancel.
    connect(leSearchText, &QLineEdit::returnPressed, this, &WinSearchV2::slotSearchCity);
    for (QLineEdit* edit : {leStreetname, leHouseNumber, leCity})
        connect(edit, &QLineEdit::returnPressed, this, &WinSearchV2::slotSearchHouse);
    connect(pbSearchHouses, &QPushButton::clicked, this, &WinSearchV2::slotSearchHouse);
    connect(pbShowCoord, &QPushButton::clicked, this, &WinSearchV2::slotShowCoord);
    connect(pbShowResult, &QPushButton::clicked, this, &WinSearchV2::slotShowResult);
    connect(lvSearchResult, &QTreeWidget::itemDoubleClicked, this, &WinSearchV2::slotResultDoubleClicked);
    connect(SearchBoxes, &QToolBox::currentChanged, this, &WinSearchV2::slotPageChanged);
    connect(pbShowMarker, &QCheckBox::toggled, this, &WinSearchV2::slotShowMarker);
    // The slots of these three toggles use options_ and filterWidget_, which are created further
    // down, so no toggle may be switched before that.
    connect(tbExtSearch, &QToolButton::toggled, this, &WinSearchV2::slotExtShowSearchOptions);
    connect(tbSearchOptions, &QToolButton::toggled, this, &WinSearchV2::slotShowSearchOptions);
    connect(tbSearchOptions_2, &QToolButton::toggled, this, &WinSearchV2::slotShowSearchOptions);
    connect(pbClearHouses, &QPushButton::clicked, this, [this] {
        leCity->clear();
        leStreetname->clear();
        leHouseNumber->clear();
    });

    // The coordinate page starts at the configured start position, converted from 3D to geographic
    // coordinates.
    const P3D eye = ConfigManager::instance()->getStartEye();
    const P2D start = CoordManager::instance()->convert3DToGeo(eye.x, eye.y);
    coordWidget->setCoordinate(start.x, start.y);
    // Two fields describe a search: requestId_ is not 0 until its answer has been taken, busy_ is
    // true until it is answered or cancelled. A cancelled search therefore has an id but is no
    // longer busy.
    requestId_ = 0;
    busy_ = false;
    engine();
    leHouseNumber->setMaxLength(5);
    leHouseNumber->setValidator(new QIntValidator(1, 99999, leHouseNumber));
    // The popups are children of the panel, which is how they find it for closing. They are hidden
    // explicitly because Qt would otherwise show child widgets together with their parent.
    options_ = new WinSearchOptions(this);
    options_->hide();
    filterWidget_ = new WinExtSearchWidget(this);
    filterWidget_->hide();

    resultMenu_ = new QMenu(lvSearchResult);
    actionTextPoint_ = resultMenu_->addAction(QIcon(icon("textschild.png")), tr("Textpunkt erstellen"));
    actionStart_ = resultMenu_->addAction(QIcon(icon("flag_start.png")), tr("Startpunkt für Route"));
    actionVia_ = resultMenu_->addAction(QIcon(icon("flag_yellow.png")), tr("Zwischenpunkt für Route"));
    actionEnd_ = resultMenu_->addAction(QIcon(icon("flag_destination.png")), tr("Endpunkt für Route"));
    connect(actionTextPoint_, &QAction::triggered, this, &WinSearchV2::slotCreatePOI);
    connect(actionStart_, &QAction::triggered, this, &WinSearchV2::slotSetRouteStart);
    connect(actionVia_, &QAction::triggered, this, &WinSearchV2::slotSetRouteBetween);
    connect(actionEnd_, &QAction::triggered, this, &WinSearchV2::slotSetRouteEnd);

    // Index 2 is the choice that buildSearchParameters() turns into kind 0.
    cbSearchIn->setCurrentIndex(2);
    refreshResultList();
    const Product* product = Product::current();
    if (product && product->isGlidoraLite() && ConfigManager::instance()->getLanguage() != 1031) {
        leSearchText->setToolTip(QString());
        leCity->setToolTip(QString());
    }

    // A search whose event will not come (the engine dropped it, or its
    // database closed) ends all the same.
    auto* watch = new QTimer(this);
    watch->setInterval(250);
    connect(watch, &QTimer::timeout, this, [this] {
        // Nothing to watch without a request. With busy_ off, a disabled button on the searched
        // page means that a cancelled search still owes its answer, so the watch goes on.
        if (requestId_ == 0 || (!busy_ && (searchPage_ == 0 ? pbSearchCity : pbSearchHouses)->isEnabled()))
            return;
        // Still in work: looked at again at the next tick, 250 ms later.
        if (engine()->isPending(requestId_)) return;
        // The result may be there although its event is not, so it is fetched first; the search
        // counts as broken off only when there is none.
        if (!collect()) {
            showMessage(tr("Die Suche wurde abgebrochen!"));
            busy_ = false;
            // Both pages are unlocked, whichever of them had searched.
            setPlaceControls(true);
            setStreetControls(true);
            requestId_ = 0;
        }
    });
    watch->start();
}

WinSearchV2::~WinSearchV2() {
    // The engine was given this panel as the receiver of the answer, so an open search must not
    // outlive it.
    if (requestId_ != 0) engine()->cancel(requestId_);
}

// --- Settings -----------------------------------------------------------------------

void WinSearchV2::writeSettings(XML_File element) const {
    // Called with the element by value; an invalid one leaves the settings unwritten.
    if (!element.isValid()) return;
    // Two check boxes become one word: both give "2D3D", one gives "2D" or "3D", none an empty
    // text.
    const bool c2 = options_->cbCenterOn2D->isChecked(), c3 = options_->cbShowIn3D->isChecked();
    element.writeString(QStringLiteral("EventDisplay"), c2 && c3 ? QStringLiteral("2D3D")
                                                        : c2     ? QStringLiteral("2D")
                                                        : c3     ? QStringLiteral("3D")
                                                                 : QString());
    element.writeInt(QStringLiteral("Radius3DPosition"), options_->slRadius->value());
    SearchParameters filter;
    // Borrows the search's own way of collecting the checked types; of these parameters just the
    // subtypes are used.
    filterWidget_->fillFilter(filter);
    element.writeString(QStringLiteral("POIFilter"), QString::fromStdString(commaList(filter.subtypes)));
}

bool WinSearchV2::readSettings(XML_File element) {
    // Without a stored EventDisplay the function returns false and leaves the widgets as they are.
    if (!element.isValid() || !element.getElement(QStringLiteral("EventDisplay"), true).isValid())
        return false;
    const QString display = element.readString(QStringLiteral("EventDisplay"), QString());
    // Any value other than "3D" turns the 2D box on, an empty one included.
    options_->cbCenterOn2D->setChecked(display != QLatin1String("3D"));
    options_->cbShowIn3D->setChecked(display == QLatin1String("3D") || display == QLatin1String("2D3D"));
    // Setting the slider also brings the radius text up to date, through the popup's own slot.
    options_->slRadius->setValue(element.readInt(QStringLiteral("Radius3DPosition"), 1));
    filterWidget_->setFilter(element.readString(QStringLiteral("POIFilter"), QString()));
    return true;
}

// Reads both popups whether they are open or not, for place and street searches alike. The object
// is made with new; the callers hand it to the engine and do not touch it again.
SearchParameters* WinSearchV2::buildSearchParameters() const {
    auto* p = new SearchParameters;
    filterWidget_->fillFilter(*p);
    options_->fillFilter(*p);
    const int index = cbSearchIn->currentIndex();
    // Box index 0 becomes kind 1, index 1 becomes kind 2 and any other index, no selection (-1)
    // included, kind 0.
    p->kind = index == 0 ? 1 : index == 1 ? 2 : 0;
    return p;
}

// --- Searches ------------------------------------------------------------------------

QByteArray WinSearchV2::engineText(const QString& text) {
    // Letters outside Latin-1 as the names were stored.
    QString t = latin1Folded(text);
    // The sharp s has no capital letter in Latin-1, so it is written out before the conversion:
    // "Gießen" becomes "GIESSEN". An empty text stays empty, and the callers pass it on as a null
    // pointer.
    t.replace(QChar(0xDF), QStringLiteral("SS"));
    return t.toUpper().toLatin1();
}

// Locks the place page during a search and unlocks it afterwards. The search button is left
// enabled when locking, because it then serves to cancel; unlocking also gives it back its text
// and ends the disabled state that cancelling puts it in.
void WinSearchV2::setPlaceControls(bool on) {
    // The casts give the braced list one common element type; the widgets are of different
    // classes.
    for (QWidget* w : {static_cast<QWidget*>(cbSearchIn), static_cast<QWidget*>(tbExtSearch),
                       static_cast<QWidget*>(tbSearchOptions), static_cast<QWidget*>(leSearchText),
                       static_cast<QWidget*>(cbLastResults), static_cast<QWidget*>(pbShowResult),
                       static_cast<QWidget*>(pbShowMarker)})
        w->setEnabled(on);
    // The other two pages are locked as well, so the user cannot leave the searching page and
    // start a second search there.
    SearchBoxes->setItemEnabled(1, on);
    SearchBoxes->setItemEnabled(2, on);
    if (on) {
        pbSearchCity->setText(tr("Suchen"));
        pbSearchCity->setEnabled(true);
        lvSearchResult->setEnabled(true);
    }
}

// The counterpart for the street page: here pages 0 and 2 are locked, and the result list follows
// the flag in both directions.
void WinSearchV2::setStreetControls(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(tbSearchOptions_2), static_cast<QWidget*>(leStreetname),
                       static_cast<QWidget*>(leHouseNumber), static_cast<QWidget*>(leCity),
                       static_cast<QWidget*>(pbShowResult), static_cast<QWidget*>(pbShowMarker),
                       static_cast<QWidget*>(lvSearchResult), static_cast<QWidget*>(cbLastResults),
                       static_cast<QWidget*>(pbClearHouses)})
        w->setEnabled(on);
    SearchBoxes->setItemEnabled(0, on);
    SearchBoxes->setItemEnabled(2, on);
    if (on) {
        pbSearchHouses->setText(tr("Suchen"));
        pbSearchHouses->setEnabled(true);
    }
}

// One button starts and cancels, told apart by busy_.
void WinSearchV2::slotSearchCity() {
    if (busy_) {
        // Cancelling keeps requestId_: the engine's answer is still to be fetched. Until then the
        // button stays disabled, which prevents a new start and tells the timer that an answer is
        // outstanding.
        busy_ = false;
        pbSearchCity->setEnabled(false);
        engine()->cancel(requestId_);
        unsetWaitCursor();
        return;
    }
    searchpanel::beginSearch(lvSearchResult, lbResultcount, tr("%Ln Treffer", nullptr, 0), true);
    // The engine fills in the new id through the first argument of searchPlace().
    requestId_ = 0;
    SearchParameters* parameters = buildSearchParameters();
    busy_ = true;
    // collect() chooses by this page which kind of result to fetch, so it has to be set when the
    // search starts.
    searchPage_ = 0;
    setPlaceControls(false);
    // Kept in a variable because the engine gets a pointer into it, which must stay valid during
    // the call.
    const QByteArray text = engineText(leSearchText->text());
    // The same engine function starts and fetches: here with input and no place for a result, in
    // collect() with a place for the result and no input.
    engine()->searchPlace(requestId_, text.isEmpty() ? nullptr : text.constData(), parameters, nullptr, this);
    // The button now offers to cancel; setPlaceControls(true) restores its text.
    pbSearchCity->setText(tr("Abbrechen"));
}

void WinSearchV2::slotSearchHouse() {
    if (busy_) {
        // As on the place page, the id stays and the disabled button marks the cancelled search.
        busy_ = false;
        pbSearchHouses->setEnabled(false);
        engine()->cancel(requestId_);
        unsetWaitCursor();
        return;
    }
    // A house number alone is not enough: place or street must hold more than blanks. The check
    // comes before anything is locked or cleared, so the old results stay.
    if (leCity->text().trimmed().isEmpty() && leStreetname->text().trimmed().isEmpty()) {
        Prompt::information(
            this, tr("Sucheingabe"),
            tr("Bitte geben Sie mindestens einen Ortsnamen bzw. PLZ oder einen Straßennamen ein!"));
        return;
    }
    searchpanel::beginSearch(lvSearchResult, lbResultcount, tr("%Ln Treffer", nullptr, 0), false);
    requestId_ = 0;
    SearchParameters* parameters = buildSearchParameters();
    busy_ = true;
    searchPage_ = 1;
    setStreetControls(false);
    pbSearchHouses->setText(tr("Abbrechen"));
    // The three byte arrays live until the end of the function, since the call below takes
    // pointers into them. An empty field is passed as null.
    const QByteArray number = leHouseNumber->text().toLatin1();
    const QByteArray street = engineText(leStreetname->text()), place = engineText(leCity->text());
    engine()->searchStreet(requestId_, place.isEmpty() ? nullptr : place.constData(),
                           street.isEmpty() ? nullptr : street.constData(),
                           number.isEmpty() ? nullptr : number.constData(), parameters, nullptr, this);
}

void WinSearchV2::slotSwitchProduct() {
    // The old product's search is given up: no answer of it is shown.
    if (requestId_ != 0) {
        engine()->cancel(requestId_);
        // True for a running search and for a cancelled one whose answer is still due, recognised
        // by a disabled button. The message then replaces the rows of the list.
        if (busy_ || !pbSearchCity->isEnabled() || !pbSearchHouses->isEnabled()) {
            showMessage(tr("Die Suche wurde abgebrochen!"));
            unsetWaitCursor();
        }
        // With the id back at 0 the timer has nothing left to watch.
        requestId_ = 0;
    }
    busy_ = false;
    setPlaceControls(true);
    setStreetControls(true);
    refreshResultList();
}

// --- Answers --------------------------------------------------------------------------

void WinSearchV2::showMessage(const QString& text) {
    // The tree owns its rows, so pointers to earlier rows are invalid from here on. A single
    // column is left for the message.
    lvSearchResult->clear();
    lvSearchResult->setColumnCount(1);
    lvSearchResult->setHeaderLabels({tr("Name")});
    auto* row = new TreeWidgetItemSearchResult(lvSearchResult);
    row->setText(0, text);
    // Enabled but not selectable: the message is never part of selectedItems(), so it cannot be
    // shown or made a text point.
    row->setFlags(Qt::ItemIsEnabled);
}

void WinSearchV2::customEvent(QEvent* event) {
    // Other custom events go on to the base class; the engine's own event leads to fetching the
    // result.
    if (event->type() != QEvent::Type(SearchEngineEvent::EventType)) {
        QWidget::customEvent(event);
        return;
    }
    unsetWaitCursor();
    collect();
}

// Fetches the result of the open search and fills the list. Returns false, with nothing changed,
// when the engine has none; customEvent() ignores that, while the timer takes it as the end of the
// search.
bool WinSearchV2::collect() {
    if (searchPage_ == 0) {
        PlaceSearchResult* out = nullptr;
        if (!engine()->searchPlace(requestId_, nullptr, nullptr, &out, this)) return false;
        // The result passes to this function, which deletes it on return; the rows keep their own
        // values.
        std::unique_ptr<PlaceSearchResult> result(out);
        busy_ = false;
        setPlaceControls(true);
        pbSearchHouses->setEnabled(true);
        // Drops the columns of the last list, which may have been a message with one; the header
        // labels below create as many as they need.
        lvSearchResult->setColumnCount(0);
        // Rows are shown for a complete answer only. A cancelled search that had already found
        // something reports the cancellation, one with no rows reports that nothing was found.
        if (result->count() > 0 && !result->aborted) {
            lvSearchResult->setHeaderLabels({tr("PLZ"), tr("Name"), tr("Ort"), tr("Kategorie")});
            lbResultcount->setText(tr("%Ln Treffer", nullptr, result->count()));
            for (const auto& mark : result->items) {
                auto* row = new TreeWidgetItemSearchResult(lvSearchResult);
                row->type = mark.type;
                row->id = mark.id;
                // Places and POIs have no house number; -1 marks that, also in the remembered
                // results.
                row->houseNumber = -1;
                row->x = mark.x;
                row->y = mark.y;
                row->setText(0, searchpanel::postcodeText(mark.postcodeText()));
                row->setText(1, mark.nameText());
                // A place leaves the third column empty and shows its level in the fourth, where a
                // POI shows its category.
                if (mark.type == TreeWidgetItemSearchResult::Place) row->setText(3, mark.levelText);
                if (mark.type == TreeWidgetItemSearchResult::Poi) {
                    row->setText(2, mark.placeText);
                    row->setText(3, mark.categoryText);
                }
            }
            lvSearchResult->sortByColumn(0, Qt::AscendingOrder);
        } else {
            showMessage(result->count() > 0 ? tr("Die Suche wurde abgebrochen!")
                                            : searchpanel::nothingFoundText(tr("Es wurden keine Einträge gefunden!")));
        }
    } else {
        StreetSearchResult* out = nullptr;
        // Null inputs and a place for the result: this call fetches and starts nothing.
        if (!engine()->searchStreet(requestId_, nullptr, nullptr, nullptr, nullptr, &out, this)) return false;
        std::unique_ptr<StreetSearchResult> result(out);
        busy_ = false;
        setStreetControls(true);
        lvSearchResult->setColumnCount(0);
        if (result->count() > 0 && !result->aborted) {
            // The columns differ from those of a place search: the postcode is third here and
            // first there, which rowLabel() has to follow.
            lvSearchResult->setHeaderLabels({tr("Straße"), tr("Haus Nr."), tr("PLZ"), tr("Ort")});
            lbResultcount->setText(tr("%Ln Treffer", nullptr, result->count()));
            for (const auto& item : result->items) {
                auto* row = new TreeWidgetItemSearchResult(lvSearchResult);
                row->type = TreeWidgetItemSearchResult::Street;
                row->id = item.id;
                row->houseNumber = item.houseNumber;
                row->x = item.x;
                row->y = item.y;
                row->setText(0, QString::fromLatin1(item.name));
                row->setText(1, QString::fromLatin1(item.houseText));
                row->setText(2, searchpanel::postcodeText(QString::fromLatin1(item.postcodeText)));
                row->setText(3, QString::fromLatin1(item.placeName));
            }
            lvSearchResult->sortByColumn(0, Qt::AscendingOrder);
        } else {
            showMessage(result->count() > 0 ? tr("Die Suche wurde abgebrochen!")
                                            : searchpanel::nothingFoundText(tr("Es wurden keine Einträge gefunden!")));
        }
    }
    // Cleared last, once the answer is in the list: the search is over for the timer and the
    // destructor.
    requestId_ = 0;
    return true;
}

// --- Result actions ------------------------------------------------------------------

QString WinSearchV2::rowLabel(const QTreeWidgetItem* item) {
    const auto* row = static_cast<const TreeWidgetItemSearchResult*>(item);
    switch (row->type) {
        case TreeWidgetItemSearchResult::Street:
            return row->text(0) + QLatin1Char(' ') + row->text(1) + QStringLiteral(" - ") + row->text(2) +
                   QLatin1Char(' ') + row->text(3);
        case TreeWidgetItemSearchResult::Place:
            return row->text(0) + QLatin1Char(' ') + row->text(1);
        case TreeWidgetItemSearchResult::Poi:
            return row->text(3) + QLatin1Char(' ') + row->text(1);
        default:
            return QString();
    }
}

// The common end of the ways to show a position: x is the longitude, y the latitude. The 2D and 3D
// views follow their own check boxes, so both, one or neither may move.
void WinSearchV2::showResultAt(double x, double y, const QString& label) {
    if (options_->cbCenterOn2D->isChecked()) searchpanel::center2DOn(x, y);
    if (options_->cbShowIn3D->isChecked()) searchpanel::look3DAt(x, y);
    // The marker is handed its position even when the box is off, together with the wish to see it
    // or not.
    if (MainWindowAccess* main = MainWindowAccess::current())
        main->showSearchMarker(x, y, pbShowMarker->isChecked());
    // The check box belongs to the coordinate page, so it counts only while that page is open.
    if (SearchBoxes->currentWidget() == pageCoord && cbCoordMarker->isChecked()) createTextPoint(x, y, label);
}

void WinSearchV2::createTextPoint(double x, double y, const QString& label) {
    searchpanel::createTextPoint(x, y, label);
}

void WinSearchV2::addLastResult(int type, int id, int houseNumber, double x, double y, const QString& label) {
    history_.add(cbLastResults, type, id, houseNumber, label, x, y);
}

// One selected row is shown and remembered. Several are shown together by the box around them, in
// the 2D view and without being remembered; with none nothing happens.
void WinSearchV2::slotShowResult() {
    std::vector<const TreeWidgetItemSearchResult*> rows;
    for (QTreeWidgetItem* item : lvSearchResult->selectedItems()) {
        const auto* row = static_cast<const TreeWidgetItemSearchResult*>(item);
        if (row->type != 0) rows.push_back(row);
    }
    if (rows.size() == 1) {
        const TreeWidgetItemSearchResult* row = rows.front();
        showResultAt(row->x, row->y, rowLabel(row));
        addLastResult(row->type, row->id, row->houseNumber, row->x, row->y, rowLabel(row));
    } else if (rows.size() > 1) {
        // Grows point by point: rows at (13.7, 51.0) and (13.9, 51.2) span a box with just these
        // corners.
        BBox2D box;
        for (const TreeWidgetItemSearchResult* row : rows) box.add(P2D(row->x, row->y));
        searchpanel::show2DBox(box.min.x, box.min.y, box.max.x, box.max.y);
    }
}

void WinSearchV2::slotResultDoubleClicked(QTreeWidgetItem* item, int) {
    const auto* row = static_cast<const TreeWidgetItemSearchResult*>(item);
    // Null is refused, as are message rows, which can be double clicked but not selected.
    if (!row || !row->isSelected() || row->type == 0) return;
    showResultAt(row->x, row->y, rowLabel(row));
    addLastResult(row->type, row->id, row->houseNumber, row->x, row->y, rowLabel(row));
}

// Typed coordinates are not added to the remembered results; their label is made of the two texts,
// as "(first/second)".
void WinSearchV2::slotShowCoord() {
    showResultAt(coordWidget->longitude(), coordWidget->latitude(),
                 QLatin1Char('(') + coordWidget->firstText() + QLatin1Char('/') + coordWidget->secondText() +
                     QLatin1Char(')'));
}

void WinSearchV2::slotPageChanged(int index) {
    // Index 2 is the coordinate page.
    if (index == 2) coordWidget->updateView();
}

void WinSearchV2::slotShowMarker(bool on) {
    if (MainWindowAccess* main = MainWindowAccess::current()) main->setSearchMarkerVisible(on);
}

void WinSearchV2::refreshResultList() { history_.refresh(cbLastResults); }

void WinSearchV2::slotLastResultsActivated(int index) {
    // An index without an entry gives null and is ignored. A remembered result is shown again
    // without being added once more.
    if (const SearchResultEntry* e = history_.atBoxIndex(index))
        showResultAt(e->getPosition().x, e->getPosition().y, e->getName());
}

void WinSearchV2::slotShowSearchOptions(bool on) {
    if (!on) {
        // Two buttons share this popup: it stays open as long as one of them is on.
        if (!tbSearchOptions->isChecked() && !tbSearchOptions_2->isChecked()) options_->hide();
        return;
    }
    // The button on the open page is the visible one, and the popup is placed at it.
    QToolButton* button = SearchBoxes->currentWidget() == pageCityPOI ? tbSearchOptions : tbSearchOptions_2;
    const QPoint corner = button->mapTo(this, QPoint(button->width(), button->height()));
    // As large as its texts ask, whatever the font.
    options_->adjustSize();
    // Right edges aligned, directly below the button: a corner at 300 and a width of 220 give 80,
    // while a corner at 100 would give -120 and is set to 0, so the left side stays inside the
    // panel.
    options_->move(std::max(0, corner.x() - options_->width()), corner.y());
    options_->show();
    options_->raise();
    // Closing by loss of focus works only if the popup had the focus first.
    options_->setFocus();
}

// This popup has a single button, so switching it off hides the popup at once. Placing and focus
// follow the same rules as for the search options.
void WinSearchV2::slotExtShowSearchOptions(bool on) {
    if (!on) {
        filterWidget_->hide();
        return;
    }
    const QPoint corner = tbExtSearch->mapTo(this, QPoint(tbExtSearch->width(), tbExtSearch->height()));
    filterWidget_->adjustSize();
    filterWidget_->move(std::max(0, corner.x() - filterWidget_->width()), corner.y());
    filterWidget_->show();
    filterWidget_->raise();
    filterWidget_->setFocus();
}

void WinSearchV2::slotCreatePOI() {
    for (QTreeWidgetItem* item : lvSearchResult->selectedItems()) {
        const auto* row = static_cast<const TreeWidgetItemSearchResult*>(item);
        if (row->type != 0) createTextPoint(row->x, row->y, rowLabel(row));
    }
    // Sent once after the loop, so that many new points cause one notice of a changed list.
    GeoObjectManager::instance()->sendSigObjectListChanged();
}

// Uses the current row, not the selection, since a route point is one position. Message rows have
// type 0 and are refused.
void WinSearchV2::routePoint(searchpanel::RoutePoint which) {
    const auto* row = static_cast<const TreeWidgetItemSearchResult*>(lvSearchResult->currentItem());
    if (!row || row->type == 0) return;
    // The last argument is a callback through which the panel's own signal tells others to refresh
    // the route.
    searchpanel::setRoutePoint(which, row->x, row->y, false, this, "WinSearchV2",
                               [this] { emit sigNeedRefreshRoutingItems(); });
}

void WinSearchV2::slotSetRouteStart() { routePoint(searchpanel::RoutePoint::Start); }
void WinSearchV2::slotSetRouteEnd() { routePoint(searchpanel::RoutePoint::End); }
void WinSearchV2::slotSetRouteBetween() { routePoint(searchpanel::RoutePoint::Via); }

void WinSearchV2::contextMenuEvent(QContextMenuEvent* event) {
    // Without a current row the actions would have nothing to work on, so no menu opens.
    if (lvSearchResult->currentItem()) resultMenu_->exec(event->globalPos());
}

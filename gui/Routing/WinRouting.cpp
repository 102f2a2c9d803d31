/*
 * Builds the route panel: a scrolling list with one row per route point and an empty row at the
 * end for the next one. The rows hold no route data of their own; they send changes to the shared
 * RoutingEngine by index, and slotRefreshView() then brings list, buttons and map up to date from
 * the engine. Points come from map clicks or from the name search popup, and rows are reordered by
 * menu or by dragging. The engine reports its progress through customEvent(). Since events keep
 * flowing during a computation, many handlers check isBusy() before they touch the route.
 */
#include "gui/Routing/WinRouting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGridLayout>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QScrollArea>

#include <cmath>
#include <cstdio>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Routing/WinRoutingOptions.h"
#include "gui/Search/WinFastSearchPopup.h"
#include "gui/Views/Win2D.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "routing/RoutingEngine.h"
#include "routing/RoutingOptions.h"
#include "search/SearchEngineV6.h"

namespace {

RoutingEngine* routing() { return RoutingEngine::instance(); }

// The row icons by point kind: none, start, destination, via point.
QPixmap rowIcon(int kind, int index) {
    switch (kind) {
        case 1:
            return QPixmap(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/flag_start_item.png"));
        case 2:
            return QPixmap(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/flag_destination_item.png"));
        case 3: {
            QPixmap picture(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/flag_yellow_item.png"));
            // Without the picture there is nothing to paint on, so the null pixmap goes back
            // before a painter is opened on it.
            if (picture.isNull()) return picture;
            QPainter painter(&picture);
            QFont font = painter.font();
            font.setPixelSize(12);
            painter.setFont(font);
            // The number is the row index, which counts from 0 at the start row, so the first via
            // point behind it shows 1.
            painter.drawText(QRect(8, 4, 23, 16), Qt::AlignCenter, QString::number(index));
            return picture;
        }
        default:
            return QPixmap();
    }
}

}  // namespace

// ------------------------------------------------------------------ row

WinRoutingItem::WinRoutingItem(WinRouting* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
    setupUi(this);
    setAcceptDrops(true);
    setBackgroundRole(QPalette::Window);
    // textEdited comes only from typing and stores the name in the engine; textChanged also
    // follows setText() and starts the name search, which is why only the latter needs a flag to
    // silence it.
    connect(leName, &QLineEdit::textEdited, this, &WinRoutingItem::slotNameEdited);
    connect(leName, &QLineEdit::textChanged, this, &WinRoutingItem::slotNameChanged);
    connect(pbAddPoint, &QPushButton::clicked, this, &WinRoutingItem::slotAddPoint);
    connect(pbAddContinuesPoints, &QPushButton::clicked, this, &WinRoutingItem::slotAddContinuesPoints);
}

// The empty last row has an index equal to the point count: with three points, rows 0 to 2 are
// point rows and row 3 is not.
bool WinRoutingItem::isPointRow() const { return index_ >= 0 && index_ < routing()->pointCount(); }

// Takes the distance in metres from the start of the route; 12340 is shown as 12.34 with the
// locale's separator.
void WinRoutingItem::update(const RoutePoint& point, int index, double distance) {
    lbIcon->setPixmap(rowIcon(point.kind, index));
    // setText() sends textChanged at once. Without the flag each refresh would start a name search
    // for each row it fills.
    suppressNameSignal_ = true;
    // Names are Latin-1 in the engine; the conversion has to match the toLatin1() used where names
    // are stored.
    leName->setText(QString::fromLatin1(point.name.c_str()));
    suppressNameSignal_ = false;
    // Shown to the user: in the locale's number format.
    lbInfo->setText(QStringLiteral(" %1 km").arg(QLocale().toString(distance / 1000.0, 'f', 2)));
    index_ = index;
}

void WinRoutingItem::setAsNewRow(int index) {
    lbIcon->setPixmap(QPixmap());
    suppressNameSignal_ = true;
    leName->setText(QString());
    suppressNameSignal_ = false;
    lbInfo->setText(QString());
    index_ = index;
}

void WinRoutingItem::slotNameEdited(const QString& text) {
    routing()->setPointName(index_, text.toLatin1().toStdString(), true);
}

void WinRoutingItem::slotNameChanged(const QString& text) {
    if (!suppressNameSignal_) emit sigNameChanged(index_, text);
}

void WinRoutingItem::slotAddPoint() { emit sigAddPoint(index_, false, false); }

void WinRoutingItem::slotAddContinuesPoints() {
    // clicked arrives after the button has changed state, so an unchecked button means the user
    // has just switched continuous adding off.
    emit sigAddPoint(index_, true, !pbAddContinuesPoints->isChecked());
}

void WinRoutingItem::unbindPointActions() {
    for (QAction* a : {panel_->actionDelRoutingPoint, panel_->actionMoveRoutingPointOneUp,
                       panel_->actionMoveRoutingPointOneDown, panel_->actionZoomOnPoint})
        disconnect(a, nullptr, this, nullptr);
}

// The four actions belong to the panel and are shared by all rows, so a row binds itself just
// before its menu opens. The null receiver removes whatever is connected to triggered, so another
// listener placed on these actions would be lost at the next right click.
void WinRoutingItem::bindPointActions() {
    // One row at a time: another row's bindings go first.
    for (QAction* a : {panel_->actionDelRoutingPoint, panel_->actionMoveRoutingPointOneUp,
                       panel_->actionMoveRoutingPointOneDown, panel_->actionZoomOnPoint})
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    connect(panel_->actionDelRoutingPoint, &QAction::triggered, this, &WinRoutingItem::slotRemoveClicked);
    connect(panel_->actionMoveRoutingPointOneUp, &QAction::triggered, this,
            &WinRoutingItem::slotMoveUpClicked);
    connect(panel_->actionMoveRoutingPointOneDown, &QAction::triggered, this,
            &WinRoutingItem::slotMoveDownClicked);
    connect(panel_->actionZoomOnPoint, &QAction::triggered, this, &WinRoutingItem::slotZoomOnPoint);
}

void WinRoutingItem::contextMenuEvent(QContextMenuEvent* event) {
    std::fputs("WinRoutingItem::contextMenuEvent\r\n", stderr);
    // The panel's own menu handler hides these actions when no row was hit, so they are shown
    // again for a row.
    for (QAction* a : {panel_->actionDelRoutingPoint, panel_->actionMoveRoutingPointOneUp,
                       panel_->actionMoveRoutingPointOneDown, panel_->actionZoomOnPoint})
        a->setVisible(true);
    // Bound before the menu opens: popup() returns at once and the user's choice arrives later as
    // a triggered signal.
    bindPointActions();
    panel_->contextMenu()->popup(event->globalPos());
    event->accept();
}

void WinRoutingItem::slotMoveUpClicked() {
    // The binding serves one choice only and is removed even when a busy engine makes the rest of
    // the slot stop.
    unbindPointActions();
    if (routing()->isBusy()) return;
    routing()->movePoint(index_, -1);
    emit sigNeedRefreshRoutingItems();
    warnIfNoRoute(this, "WinRoutingItem");
}

void WinRoutingItem::slotMoveDownClicked() {
    unbindPointActions();
    if (routing()->isBusy()) return;
    routing()->movePoint(index_, 1);
    emit sigNeedRefreshRoutingItems();
    warnIfNoRoute(this, "WinRoutingItem");
}

void WinRoutingItem::slotRemoveClicked() {
    unbindPointActions();
    if (routing()->isBusy()) return;
    routing()->removePoint(index_);
    // The refresh shortens the list from its end. With three points there are rows 0 to 3; once
    // one point is gone, the spare row 3 is deleted. The row running this slot shows a point and
    // survives, so it can still be passed to the warning below.
    emit sigNeedRefreshRoutingItems();
    warnIfNoRoute(this, "WinRoutingItem");
}

void WinRoutingItem::slotZoomOnPoint() {
    unbindPointActions();
    RoutePoint* p = routing()->point(index_);
    // The empty last row has no point to zoom to.
    if (!p) return;
    // Engine positions include the coordinate origin and the map's do not;
    // slotProcess2DPickPoint() makes the opposite step with addOrigin().
    const P2D m = CoordManager::instance()->subtractOrigin(p->position);
    show2DAround(m.x, m.y);
}

void WinRoutingItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isPointRow()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Qt deletes the drag object itself once the drag is over, and the drag owns its mime data, so
    // neither is freed here.
    auto* drag = new QDrag(this);
    drag->setMimeData(panel_->rowDragData(index_));
    drag->setPixmap(frame_2->grab());
    drag->setHotSpot(frame_2->mapFrom(this, event->position().toPoint()));
    // exec() returns only after the drop, so dropEvent() and the refresh it asks for run while
    // this handler is still active. Reordering keeps the number of rows, so this row is not
    // deleted meanwhile.
    drag->exec(Qt::MoveAction);
}

void WinRoutingItem::dragEnterEvent(QDragEnterEvent* event) {
    const int s = panel_->droppedRow(event->mimeData());
    // A row does not accept itself, and droppedRow() gives -1 for data that is not a row of this
    // panel.
    if (s >= 0 && s != index_)
        event->acceptProposedAction();
    else
        event->ignore();
}

void WinRoutingItem::dropEvent(QDropEvent* event) {
    const int s = panel_->droppedRow(event->mimeData());
    if (s < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (s == index_ || routing()->isBusy()) return;
    // The engine takes an offset, not a target: row 1 dropped on row 3 moves by 2, row 3 dropped
    // on row 1 by -2.
    routing()->movePoint(s, index_ - s);
    emit sigNeedRefreshRoutingItems();
    warnIfNoRoute(this, "WinRoutingItem");
}

// ------------------------------------------------------------------ row list

WinRoutingItems::WinRoutingItems(WinRouting* panel, QWidget* parent)
    : QWidget(parent), panel_(panel), popup_(std::make_unique<WinFastSearchPopup>(nullptr)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    // One popup serves all rows. It has no parent widget and is owned by popup_; activeRow_ tells
    // which row it currently works for.
    connect(popup_.get(), &WinFastSearchPopup::onSelect, this, &WinRoutingItems::slotSelectName);
    connect(qApp, &QApplication::focusChanged, this, &WinRoutingItems::slotFocusChanged);
}

// A search still running would otherwise report to a receiver that no longer exists.
WinRoutingItems::~WinRoutingItems() { cancelSearch(); }

// Gives null for an index outside the list, so activeRow_ can be passed as it is, -1 included.
WinRoutingItem* WinRoutingItems::row(int i) const {
    return i >= 0 && std::size_t(i) < rows_.size() ? rows_[std::size_t(i)] : nullptr;
}

void WinRoutingItems::syncRows(int n) {
    n = std::max(n, 0);
    const bool names = routing()->hasLocalRoutingData();
    // Rows are added and removed only at the end and the others are reused, so a refresh does not
    // take the focus from a name field that stays. Their contents are filled in afterwards by
    // setItemData().
    while (int(rows_.size()) < n + 1) {
        auto* r = new WinRoutingItem(panel_, this);
        r->leName->setVisible(names);
        layout()->addWidget(r);
        r->leName->setPopup(popup_.get());
        connect(r, &WinRoutingItem::sigNeedRefreshRoutingItems, panel_, &WinRouting::slotRefreshView);
        connect(r, &WinRoutingItem::sigAddPoint, panel_, &WinRouting::slotAddPoint);
        connect(r, &WinRoutingItem::sigNameChanged, this, &WinRoutingItems::slotNameChanged);
        connect(r->leName, &QLineEdit::returnPressed, this, &WinRoutingItems::slotSelectName);
        rows_.push_back(r);
    }
    while (int(rows_.size()) > n + 1) {
        WinRoutingItem* r = rows_.back();
        // Taken out of rows_ before it is deleted: deleting a focused field can trigger
        // slotFocusChanged(), which looks up a row and must not find the dying one.
        rows_.pop_back();
        layout()->removeWidget(r);
        delete r;
    }
    // The last row may have shown a point before the route became shorter, so it is emptied each
    // time.
    rows_[std::size_t(n)]->setAsNewRow(n);
    if (activeRow_ >= int(rows_.size())) activeRow_ = -1;
    // Rows of 4.92 text lines, but never below what a row needs, so that
    // its name edit is not squeezed.
    int rowHeight = 64;
    if (!rows_.empty())
        rowHeight = std::max(int(rows_.front()->fontMetrics().height() * 4.92),
                             rows_.front()->minimumSizeHint().height());
    // The scroll area does not resize its widget, so the list sets its own height: three points at
    // 64 pixels per row give 4 * 64 = 256. The width is set afterwards by slotRefreshView().
    resize(width(), (n + 1) * rowHeight);
}

void WinRoutingItems::setItemData(const RoutePoint& point, int index, double distance) {
    if (WinRoutingItem* r = row(index)) r->update(point, index, distance);
}

void WinRoutingItems::setNameEditsVisible(bool on) {
    for (WinRoutingItem* r : rows_) r->leName->setVisible(on);
}

void WinRoutingItems::cancelSearch() {
    // An id of 0 stands for no pending request.
    if (requestId_ != 0) SearchEngineV6::instance()->cancel(int(requestId_));
    requestId_ = 0;
    // The results go as well, so that slotSelectName() cannot take an entry that belongs to an
    // earlier text.
    results_.reset();
}

void WinRoutingItems::slotNameChanged(int index, const QString& text) {
    // Each change of the text replaces the running search, so at most one request is pending for
    // the whole list.
    cancelSearch();
    activeRow_ = index;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    // Called without a place for results, this only starts the search; the answer comes as an
    // event to customEvent(), which calls the same function again to collect it.
    SearchEngineV6::instance()->fastSearchCityAndStreet(&requestId_, trimmed, nullptr, this);
}

void WinRoutingItems::customEvent(QEvent* event) {
    if (int(event->type()) != SearchEngineEventV6::EventType) {
        QWidget::customEvent(event);
        return;
    }
    unsetWaitCursor();
    auto* e = static_cast<SearchEngineEventV6*>(event);
    if (e->requestType() != SearchEngineV6::FastSearchCityAndStreet) return;
    // A copy is passed for collecting, so requestId_ keeps the id of the latest search for the
    // comparison below.
    unsigned id = unsigned(e->requestId());
    FastSearchResultList* out = nullptr;
    results_.reset();
    if (!SearchEngineV6::instance()->fastSearchCityAndStreet(&id, QString(), &out, this)) return;
    // Takes ownership before the checks, so results that arrive too late are freed as well.
    std::unique_ptr<FastSearchResultList> taken(out);
    WinRoutingItem* r = row(activeRow_);
    // An answer to an earlier text carries another id than requestId_ and is dropped, as is one
    // whose row has gone.
    if (unsigned(e->requestId()) != requestId_ || !r || !taken) return;
    results_ = std::move(taken);
    QWidget* edit = r->leName;
    popup_->setBottomUp(false);
    QWidget* area = panel_->scrollArea()->viewport();
    // Measured from the top edge of the name field to the bottom of the visible list; if the
    // popup's full height does not fit there, it opens upwards.
    const int space = area->height() - edit->mapTo(area, QPoint(0, 0)).y();
    const bool upwards = space < WinFastSearchPopup::PopupHeight;
    if (upwards) popup_->setBottomUp(true);
    popup_->setSearchText(r->leName->text());
    popup_->clear();
    // The position in results_ is handed over as the entry's id, which lets slotSelectName() find
    // the result again from selectedId().
    for (std::size_t i = 0; i < results_->size(); ++i) {
        const FastSearchResult& f = (*results_)[i];
        if (!f.flag)
            popup_->showPlaces(int(i), f.name, f.postcode);
        else
            popup_->showPlacesAndStreets(int(i), f.name, f.postcode, f.detail);
    }
    const int width = edit->width();
    const QPoint topLeft = edit->mapToGlobal(QPoint(0, 0));
    if (upwards) {
        popup_->resize(width, WinFastSearchPopup::PopupHeight);
        // Opening upwards needs the final height first, so the popup is shown and shrunk before it
        // is moved: with the field's top at 600 and a popup 180 high, it goes to 420.
        popup_->show();
        popup_->adjustSize();
        popup_->move(topLeft.x(), topLeft.y() - popup_->height());
    } else {
        popup_->move(topLeft.x(), topLeft.y() + edit->height());
        popup_->resize(width, WinFastSearchPopup::PopupHeight);
        popup_->show();
        popup_->adjustSize();
    }
    // The request has been answered, so there is nothing left to cancel, while results_ stays for
    // the user's choice.
    requestId_ = 0;
}

void WinRoutingItems::slotSelectName() {
    // Return in a name field also ends here; with no list open there is nothing to choose.
    if (!popup_->isVisible()) return;
    const int chosen = popup_->selectedId();
    if (results_ && popup_->selectedIndex() >= 0 && chosen >= 0 && std::size_t(chosen) < results_->size()) {
        const QString text = popup_->selectedText();
        RoutingEngine* r = routing();
        MainWindowAccess* main = MainWindowAccess::current();
        // A place chosen before any route line exists starts one first, so that the point below
        // has a line to belong to.
        if (!r->path() && main && main->objectManager()) main->startRoutedLine();
        const FastSearchResult& f = (*results_)[std::size_t(chosen)];
        const P2D p = CoordManager::instance()->convertGeoTo2D(f.x, f.y, false);
        setWaitCursor();
        // A row that already has a point gets it moved. The empty last row adds one: as the start
        // if it is row 0, else as the new end. With two points, row 1 moves the destination and
        // row 2 appends another.
        if (activeRow_ < r->pointCount())
            r->movePointTo(activeRow_, p);
        else if (activeRow_ != 0)
            r->setEndPoint(p);
        else
            r->setStartPoint(p);
        // The name follows the point, because for the empty row the index becomes valid only once
        // the point has been added.
        r->setPointName(activeRow_, text.toLatin1().toStdString(), false);
        emit sigRefreshView();
        unsetWaitCursor();
        emit sigNameSelected();
        warnIfNoRoute(this, "WinRoutingItems");
    }
    popup_->close();
}

void WinRoutingItems::slotFocusChanged(QWidget* old, QWidget* now) {
    WinRoutingItem* r = row(activeRow_);
    QWidget* edit = r ? static_cast<QWidget*>(r->leName) : nullptr;
    auto inPopup = [this](QWidget* w) { return w && (w == popup_.get() || popup_->isAncestorOf(w)); };
    // Focus going from the active field into the popup keeps the list open so that an entry can be
    // picked; any other widget closes it.
    if (now && edit && old == edit) {
        if (!inPopup(now)) popup_->hide();
        return;
    }
    // Focus returning to the active field keeps the list open. If it leaves the field for no
    // widget at all, as when another application comes forward, the line below hides the list.
    if (!old || (edit && now == edit)) return;
    if (!inPopup(old)) popup_->hide();
}

void WinRoutingItems::contextMenuEvent(QContextMenuEvent* event) {
    std::fputs("WinRoutingItems::contextMenuEvent\r\n", stderr);
    // Accepting the event ends it at the list, so a right click between the rows does not open the
    // panel's menu.
    event->accept();
}

// ------------------------------------------------------------------ panel

WinRouting::WinRouting(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    ready_ = false;
    // Marks the drags of this panel. rowDragData() writes the number and droppedRow() compares it,
    // so a row dragged out of another panel or program instance is not mistaken for one of these.
    do dragToken_ = QRandomGenerator::system()->generate64();
    while (dragToken_ == 0);
    connect(tbEndRouting, &QToolButton::clicked, this, &WinRouting::slotClickedEndRouting);
    connect(tbParameter, &QToolButton::toggled, this, &WinRouting::slotShowRoutingOptions);
    connect(tbClearRouting, &QToolButton::clicked, this, &WinRouting::slotClickedClearRouting);
    MainWindowAccess* main = MainWindowAccess::current();
    if (main) main->onPointPicked2D(this, [this](P2D p) { slotProcess2DPickPoint(p); });
    GeoObjectManager* gom = GeoObjectManager::instance();
    connect(gom, &GeoObjectManager::sigDeletingPath, this, &WinRouting::slotDeletingPath);
    connect(gom, &GeoObjectManager::sigUndoOccured, this, &WinRouting::slotUndoOccured);

    auto* grid = new QGridLayout(frRoutingItems);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    scrollArea_ = new QScrollArea(frRoutingItems);
    grid->addWidget(scrollArea_, 0, 0);
    items_ = new WinRoutingItems(this);
    scrollArea_->setWidget(items_);
    scrollArea_->setWidgetResizable(false);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(items_, &WinRoutingItems::sigRefreshView, this, &WinRouting::slotRefreshView);
    connect(items_, &WinRoutingItems::sigNameSelected, this, &WinRouting::slotNameSelected);

    makeOptions();

    if (main) main->onRoutingItemsOutdated(this, [this] { slotRefreshView(); });
    const Product* product = Product::current();
    if (product && !product->hasRoutingOptions()) tbParameter->hide();

    // Has to be set before the next call, which would otherwise take its disabling branch.
    ready_ = true;
    slotSetRoutingEnabled(true);

    // The stay-on-top hint keeps the dialog above the map while the route
    // is computed.
    QWidget* dialogParent = main && main->view2D() ? static_cast<QWidget*>(main->view2D()) : this;
    progressDialog_ = new QProgressDialog(dialogParent, Qt::Dialog | Qt::WindowStaysOnTopHint);
    progressDialog_->setMinimumDuration(0);
    // By default the dialog hides or resets itself on reaching its maximum. Opening and closing
    // are left to the engine's events in customEvent() instead.
    progressDialog_->setAutoClose(false);
    progressDialog_->setAutoReset(false);
    // A progress dialog shows itself a few seconds after it is made unless
    // it is reset: it would stand empty over the map from the start.
    progressDialog_->reset();
    progressDialog_->hide();
    connect(progressDialog_, &QProgressDialog::canceled, this, &WinRouting::slotProgressCanceled);

    // Registered only now because customEvent() uses the progress dialog, which has to exist
    // before the first event.
    routing()->setReceiver(this);

    // The menu has no parent and is deleted in the destructor; its actions belong to the panel's
    // form.
    contextMenu_ = new QMenu();
    contextMenu_->addAction(actionZoomOnPoint);
    contextMenu_->addAction(actionZoomOnPath);
    contextMenu_->addSeparator();
    contextMenu_->addAction(actionDelRoutingPoint);
    contextMenu_->addAction(actionDelAllRoutingPoints);
    contextMenu_->addSeparator();
    contextMenu_->addAction(actionMoveRoutingPointOneUp);
    contextMenu_->addAction(actionMoveRoutingPointOneDown);
    contextMenu_->addSeparator();
    contextMenu_->addAction(actionRoutingOptions);
    contextMenu_->addSeparator();
    contextMenu_->addAction(actionEndRouting);
    connect(actionDelAllRoutingPoints, &QAction::triggered, this, &WinRouting::slotClickedClearRouting);
    connect(actionRoutingOptions, &QAction::triggered, this, &WinRouting::slotShowRoutingOptions_Menu);
    connect(actionEndRouting, &QAction::triggered, this, &WinRouting::slotClickedEndRouting);
    connect(actionZoomOnPath, &QAction::triggered, this, &WinRouting::slotZoomOnPath);
    slotRefreshView();
}

WinRouting::~WinRouting() {
    // A running computation reports to this panel, so it is ended before the panel goes.
    if (routing()->isBusy()) routing()->cancel();
    delete contextMenu_;
}

void WinRouting::makeOptions() {
    options_ = new WinRoutingOptions(this);
    options_->setRoutingPanel(this);
    options_->hide();
    // The fixed position puts options rebuilt by showRoutingOptions() back in the same place.
    verticalLayout->insertWidget(1, options_);
}

QMimeData* WinRouting::rowDragData(int index) const {
    auto* data = new QMimeData;
    // The payload is the panel's number, a colon and the row, so row 2 ends in ":2". The caller
    // owns the returned object.
    data->setData(QString::fromLatin1(kRoutingRowMime),
                  QByteArray::number(dragToken_) + ':' + QByteArray::number(index));
    return data;
}

int WinRouting::droppedRow(const QMimeData* data) const {
    const QString type = QString::fromLatin1(kRoutingRowMime);
    if (!data || !data->hasFormat(type)) return -1;
    const QByteArray payload = data->data(type);
    const qsizetype colon = payload.indexOf(':');
    // A colon at position 0 leaves no number before it. Two numbers and a colon stay well below 64
    // bytes, so longer data cannot come from rowDragData().
    if (colon <= 0 || payload.size() > 64) return -1;
    bool tokenOk = false, indexOk = false;
    const quint64 token = payload.left(colon).toULongLong(&tokenOk);
    const int index = payload.mid(colon + 1).toInt(&indexOk);
    // The row is compared with the present point count, because the route may have become shorter
    // since the drag began.
    if (!tokenOk || !indexOk || token != dragToken_ || index < 0 || index >= routing()->pointCount())
        return -1;
    return index;
}

bool WinRouting::hasSelectedFlagPoint() const {
    return routing()->path() && !routing()->selectedFlagPois().empty();
}

void WinRouting::releaseButtons() {
    for (int i = 0; i < items_->rowCount(); ++i) {
        // setChecked() does not send clicked, so releasing the buttons does not lead back into
        // slotAddPoint().
        items_->row(i)->pbAddPoint->setChecked(false);
        items_->row(i)->pbAddContinuesPoints->setChecked(false);
    }
}

void WinRouting::slotRefreshView() {
    RoutingEngine* r = routing();
    const int n = r->pointCount();
    items_->syncRows(n);
    // syncRows() sets only the height, so the width follows here, once the rows are in place.
    items_->resize(scrollArea_->viewport()->width(), items_->height());
    double d = 0.0;
    for (int i = 0; i < n; ++i) {
        const RoutePoint* p = r->point(i);
        items_->setItemData(*p, i, d);
        // Added after the row is filled, so each row shows the way from the start to its point:
        // segments of 1000 and 2500 give 0, 1000 and 3500.
        d += p->segmentLength;
    }
    slotSetRoutingEnabled(true);
    if (MainWindowAccess* main = MainWindowAccess::current())
        if (main->view2D()) main->view2D()->slotUpdate();
    WinProfile::instance()->updateIfVisible();
    frCredit->setVisible(r->isOnlineOnly());
}

void WinRouting::slotSetRoutingEnabled(bool enabled) {
    const int n = routing()->pointCount();
    MainWindowAccess* main = MainWindowAccess::current();
    Win2D* w2 = main ? main->view2D() : nullptr;
    if (enabled && ready_) {
        tbParameter->setEnabled(true);
        tbEndRouting->setEnabled(true);
        if (w2) {
            // What the map offers depends on the point count: a start can be set at any time, an
            // end needs one point, via points and ending the route need two, and a round trip is
            // offered up to two.
            w2->actionSetRoutingStart->setEnabled(true);
            w2->actionSetRoutingEnd->setEnabled(n > 0);
            w2->actionAddRoutingPoint->setEnabled(n > 1);
            w2->actionEndRouting->setEnabled(n > 1);
            w2->actionRoundTrip->setEnabled(n <= 2);
        }
        if (main) main->enableSearchRouteActions(n);
    } else {
        tbParameter->setEnabled(false);
        tbEndRouting->setEnabled(false);
        if (w2) w2->actionEndRouting->setEnabled(false);
    }
}

void WinRouting::slotAddPoint(int index, bool continues, bool disable) {
    pickActive_ = !disable;
    continuousPicking_ = continues;
    // insertIndex_ is the point after which the next click goes: row 0 gives -1, a new start, and
    // row 2 gives 1, behind the second point.
    insertIndex_ = index - 1;
    // The line editor's add modes go off first, so a map click does not add a corner and a route
    // point at once.
    PathEditLogic::instance()->resetAddModes();
    if (MainWindowAccess* main = MainWindowAccess::current()) main->activatePicking(pickActive_);
    for (int i = 0; i < items_->rowCount(); ++i) {
        WinRoutingItem* r = items_->row(i);
        if (disable) {
            r->pbAddPoint->setChecked(false);
            r->pbAddContinuesPoints->setChecked(false);
        } else if (continues) {
            // The two buttons exclude each other, and only the row that asked keeps its own
            // pressed.
            r->pbAddPoint->setChecked(false);
            r->pbAddContinuesPoints->setChecked(i == index);
        } else {
            r->pbAddContinuesPoints->setChecked(false);
            r->pbAddPoint->setChecked(i == index);
        }
    }
}

void WinRouting::slotProcess2DPickPoint(P2D point2D) {
    // A computation waits with the events flowing: a click meanwhile is not
    // taken, nor is one while the panel is not picking.
    if (progressDialog_->isVisible() || !pickActive_ || routing()->isBusy()) return;
    setWaitCursor();
    RoutingEngine* r = routing();
    // The click comes without the coordinate origin, while the engine keeps positions that include
    // it.
    const P2D p = CoordManager::instance()->addOrigin(point2D);
    MainWindowAccess* main = MainWindowAccess::current();
    if (!r->path() && main) {
        main->showRoutingTab();
        main->createObjectPath(7);
        main->updateRoutingButtonsFrom(r->path());
    }
    // With two points in the route, row 0 has insertIndex_ -1 and sets the start, row 1 has 0 and
    // inserts between the two, and row 2 has 1, where 1 + 1 equals the count, and sets a new end.
    if (insertIndex_ == -1)
        r->setStartPoint(p);
    else if (insertIndex_ + 1 == r->pointCount())
        r->setEndPoint(p);
    else
        r->addIntermediatePoint(insertIndex_ + 1, p);
    slotRefreshView();
    if (continuousPicking_) {
        // The next click continues behind the point just added. For a first point the index goes
        // from -1 to 0, and 0 + 1 equals the count of 1, so the next click sets the end. A new
        // start put before existing points leaves it at -1.
        if (insertIndex_ >= 0 || r->pointCount() == 1) ++insertIndex_;
        for (int i = 0; i < items_->rowCount(); ++i)
            items_->row(i)->pbAddContinuesPoints->setChecked(i == insertIndex_ + 1);
    } else {
        pickActive_ = false;
        // A single add is finished after one click, so the main window's creation tool ends with
        // it.
        endPointPicking(true);
    }
    unsetWaitCursor();
    warnIfNoRoute(this, "WinRouting");
}

void WinRouting::endPointPicking(bool resetObjectTools) {
    if (resetObjectTools) {
        if (MainWindowAccess* main = MainWindowAccess::current()) main->endObjectCreation();
    }
    pickActive_ = false;
    releaseButtons();
}

void WinRouting::slotNameSelected() {
    pickActive_ = false;
    endPointPicking(true);
}

void WinRouting::slotEndRouting() {
    // Ends the route without the steps of slotClickedEndRouting(): the add modes, the main
    // window's tools and the page in front stay as they are.
    continuousPicking_ = false;
    pickActive_ = false;
    releaseButtons();
    routing()->clearPoints();
    slotRefreshView();
}

void WinRouting::slotClickedEndRouting() {
    setWaitCursor();
    PathEditLogic::instance()->resetAddModes();
    endPointPicking(true);
    routing()->clearPoints();
    slotRefreshView();
    if (MainWindowAccess* main = MainWindowAccess::current()) main->showObjectsPage();
    unsetWaitCursor();
}

void WinRouting::slotClickedClearRouting() {
    if (routing()->isBusy()) return;
    PathEditLogic::instance()->resetAddModes();
    routing()->clearRouteAndPath();
    slotRefreshView();
}

void WinRouting::slotShowRoutingOptions(bool on) {
    if (!on) {
        setFocus();
        options_->slotCloseClicked();
        options_->hide();
        return;
    }
    options_->show();
    options_->setFocus();
    // Done after show(), because the scroll area's viewport has its proper width only once it is
    // laid out.
    options_->parameters()->resize(options_->scrollArea()->viewport()->width(),
                                   options_->parameters()->sizeHint().height());
}

// Goes through the tool button, whose toggled signal opens or closes the options, so button and
// menu stay in step.
void WinRouting::slotShowRoutingOptions_Menu() { tbParameter->toggle(); }

void WinRouting::showRoutingOptions() {
    // Deleting the old widget also takes it out of the layout. The new one starts hidden until
    // slotShowRoutingOptions() shows it.
    delete options_;
    makeOptions();
}

void WinRouting::slotPreSwitchProduct() {
    // The old data goes: a computation waiting for it ends, picking ends
    // and a pending name search is dropped.
    if (routing()->isBusy()) routing()->cancel();
    progressDialog_->hide();
    items_->cancelSearch();
    items_->popup()->hide();
    pickActive_ = false;
    continuousPicking_ = false;
    releaseButtons();
}

void WinRouting::slotSwitchProduct() {
    slotRefreshView();
    options_->productChanged();
    // syncRows() sets the visibility of name fields only for rows it creates, so the rows already
    // there are updated here.
    items_->setNameEditsVisible(routing()->hasLocalRoutingData());
}

void WinRouting::slotDeleteSelectedPoint() {
    if (!hasSelectedFlagPoint() || routing()->isBusy()) return;
    setWaitCursor();
    routing()->removeSelectedPoint();
    slotRefreshView();
    unsetWaitCursor();
    warnIfNoRoute(this, "WinRouting");
}

void WinRouting::slotPoiPositionChanged() {
    if (routing()->isBusy()) return;
    setWaitCursor();
    routing()->onFlagPoiMoved();
    slotRefreshView();
    unsetWaitCursor();
    warnIfNoRoute(this, "WinRouting");
}

void WinRouting::loadRoutedPath(Path* path) {
    RoutingEngine* r = routing();
    r->loadFromPath(path);
    // Cleared first, so that a parameter this path does not carry does not keep the value of the
    // route shown before. A null path thus ends with no route and no values.
    options_->clearValues();
    if (path)
        for (int i = 0; i < path->routingParameterCount(); ++i) {
            std::string name;
            int value = 0;
            if (path->routingParameter(i, name, value)) options_->setParameterValue(name, value);
        }
    slotRefreshView();
}

void WinRouting::slotUndoOccured(LCGUID g) {
    Path* path = routing()->path();
    // Undo of other objects is ignored. For the route's own line the points are read from the path
    // again, as the engine may still hold the state before the undo.
    if (!path || path->id() != g) return;
    loadRoutedPath(path);
    slotRefreshView();
}

void WinRouting::slotDeletingPath(Path* p) {
    if (!p) return;
    // The engine drops the path while the object still exists, so it is not left holding a pointer
    // to a deleted line.
    if (p == routing()->path()) loadRoutedPath(nullptr);
    slotRefreshView();
}

void WinRouting::slotZoomOnPath() {
    Path* path = routing()->path();
    if (!path || path->pointCount() == 0) return;
    const BBox2D box = path->boundingBox();
    show2DRect(int(box.min.x), int(box.min.y), int(box.max.x), int(box.max.y));
}

void WinRouting::slotProgressCanceled() { routing()->cancel(); }

void WinRouting::customEvent(QEvent* event) {
    if (int(event->type()) != RoutingEngineEvent::kType) {
        QWidget::customEvent(event);
        return;
    }
    const auto* e = static_cast<RoutingEngineEvent*>(event);
    switch (e->kind) {
        case 2:
            maxProgress_ = 0;
            progressDialog_->reset();
            // Set before show(), since a change of modality has no effect on a window already
            // visible.
            progressDialog_->setWindowModality(Qt::WindowModal);
            progressDialog_->show();
            break;
        case 0: {
            const QString title = tr("Segment %1 von %2").arg(e->segmentIndex + 1).arg(e->segmentCount);
            // Skips the division when no total is known; the dialog then shows the highest
            // percentage reached so far.
            if (e->value2 > 0) {
                // value1 is what remains of value2: 250 left of 1000 gives 75. Only a higher
                // percentage is kept, so the bar does not run backwards.
                const int percent = int((e->value2 - e->value1) / e->value2 * 100.0);
                if (percent > maxProgress_) maxProgress_ = percent;
            }
            // For a modal dialog setValue() also handles pending events. That lets the cancel
            // button respond, and it means other handlers can run before the next line.
            progressDialog_->setValue(maxProgress_);
            progressDialog_->setWindowTitle(title);
            break;
        }
        case 1:
            // Also reached when no progress was ever shown; closing a hidden dialog does no harm.
            slotSetRoutingEnabled(true);
            progressDialog_->close();
            break;
        case 3:
            maxProgress_ = 0;
            progressDialog_->reset();
            break;
        default:
            break;
    }
}

void WinRouting::contextMenuEvent(QContextMenuEvent* event) {
    std::fputs("WinRouting::contextMenuEvent\r\n", stderr);
    QWidget* under = childAt(event->pos());
    bool inList = false;
    // childAt() gives the innermost widget or null, so the parents are followed upwards until one
    // belongs to the list area. A click elsewhere on the panel opens no menu.
    for (QWidget* w = under; w && !inList; w = w->parentWidget())
        inList = w == items_ || w == scrollArea_ || w == frRoutingItems || w == scrollArea_->viewport();
    if (!inList) return;
    // No row was hit, so the actions that need a point are hidden; a row's own menu handler shows
    // them again.
    for (QAction* a : {actionDelRoutingPoint, actionMoveRoutingPointOneDown, actionMoveRoutingPointOneUp,
                       actionZoomOnPoint})
        a->setVisible(false);
    contextMenu_->popup(event->globalPos());
}

void WinRouting::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    slotRefreshView();
    items_->resize(scrollArea_->viewport()->width(), items_->height());
}

void WinRouting::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Until it is shown, the panel may not have its final size, so the list is fitted to the
    // viewport again here.
    slotRefreshView();
    items_->resize(scrollArea_->viewport()->width(), items_->height());
}

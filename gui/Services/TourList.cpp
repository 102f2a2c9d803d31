/*
 * Shows the cloud account's tours as a flat list, in which each tour is turned into a Path that
 * the model owns and the delegate paints. A reload fetches the tours, builds a whole new model and
 * deletes the old one, so Path pointers and indexes hold only until the next reload. A rename runs
 * from the delegate's editor through setData to the service; deleting and uploading call the
 * service first and then reload. Tours leave by drag as registry ids. A drop is only a trigger:
 * what goes up is the project's current selection.
 */
#include "gui/Services/TourList.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/ObjectPanels.h"
#include "services/CloudConnection.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// --- Model ---------------------------------------------------------------------

TourListModel::TourListModel(const QList<CloudTour>& tours, CloudConnection& connection, QObject* parent)
    : QAbstractItemModel(parent), connection_(connection) {
    qRegisterMetaType<PathPointer>("PathPointer");
    // paths_ and ids_ grow together, so that row n is entry n in both; setData relies on this when
    // it uses a row checked against paths_ to index ids_.
    for (const CloudTour& tour : tours) {
        Path* path = cloudtour::cloudTourToPath(tour);
        paths_.push_back(path);
        ids_.push_back(CloudTourRegistry::instance().add(*path));
    }
}

TourListModel::~TourListModel() {
    // Drags of a replaced list refer to nothing any more.
    for (quint64 id : ids_) CloudTourRegistry::instance().remove(id);
    // The model owns the lines: pointers handed out by path() or the display role dangle once it
    // is gone.
    for (Path* p : paths_) delete p;
}

QModelIndex TourListModel::index(int row, int column, const QModelIndex& parent) const {
    // Rows hang under the invisible root only: a valid parent, another column or a row outside the
    // list gives an invalid index.
    if (parent.isValid() || row < 0 || row >= rowCount() || column != 0) return {};
    return createIndex(row, column);
}

QModelIndex TourListModel::parent(const QModelIndex&) const { return {}; }

int TourListModel::rowCount(const QModelIndex& parent) const {
    // A tour has no children, which keeps the tree view a flat list.
    return parent.isValid() ? 0 : int(paths_.size());
}

int TourListModel::columnCount(const QModelIndex&) const { return 1; }

Path* TourListModel::path(int row) const {
    // Null for a row out of range, which includes the row -1 of an invalid index; data, setData
    // and deleteTour lean on this check.
    return row >= 0 && row < int(paths_.size()) ? paths_[size_t(row)] : nullptr;
}

quint64 TourListModel::dragId(int row) const {
    // 0 means no id, and dragData leaves such rows out.
    return row >= 0 && row < int(ids_.size()) ? ids_[size_t(row)] : 0;
}

QVariant TourListModel::data(const QModelIndex& index, int role) const {
    Path* p = path(index.row());
    if (!p || index.column() != 0) return {};
    // The display role hands out the pointer, from which the delegate paints several texts; the
    // edit role gives the plain name for the line editor.
    if (role == Qt::DisplayRole) return QVariant::fromValue<PathPointer>(p);
    if (role == Qt::EditRole) return p->name();
    return {};
}

bool TourListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole) return false;
    Path* p = path(index.row());
    if (!p) return true;
    // The line is renamed first, because both the tour sent to the service and the copy registered
    // below are made from it.
    p->setName(value.toString());
    QList<CloudTour> tours{cloudtour::pathToCloudTour(*p)};
    connection_.saveTours(tours);
    // The registered copy follows the new name.
    CloudTourRegistry::instance().remove(ids_[size_t(index.row())]);
    // The row has a new drag id from here on; one read before the rename is the id just removed.
    ids_[size_t(index.row())] = CloudTourRegistry::instance().add(*p);
    emit dataChanged(index, index);
    return true;
}

QVariant TourListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    QString title = QStringLiteral("Lumicarta Live");
    // Read from the connection at each call, so the title follows the login whenever the header is
    // asked again.
    const QString publisher = connection_.currentLogin().publisherName;
    if (!publisher.isEmpty()) title += QStringLiteral(" (") + publisher + QLatin1Char(')');
    return title;
}

Qt::ItemFlags TourListModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the area outside the rows; without this flag an empty list
    // would offer no place to drop on.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return QAbstractItemModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}

// --- Delegate ------------------------------------------------------------------

namespace {

// Takes the times of the first and last point and ignores those between. False without points or
// when either time is invalid; a single point gives equal start and end.
bool timed(const Path& path, QDateTime& start, QDateTime& end) {
    if (path.pointCount() == 0) return false;
    start = path.point(0)->getDateTime();
    end = path.point(path.pointCount() - 1)->getDateTime();
    return start.isValid() && end.isValid();
}

}  // namespace

QString TourListDelegate::lengthText(double metres) {
    if (metres < 1000) return tr("Länge: %L1 m").arg(std::round(metres), 0, 'f', 0);
    // Rounded half up in decimal: 12345 m is 12,35 km.
    return tr("Länge: %L1 km").arg(std::round(metres / 10.0) / 100.0, 0, 'f', 2);
}

QString TourListDelegate::startText(const Path& path) {
    QDateTime start, end;
    if (!timed(path, start, end)) return {};
    // Shown in the user's time zone; the date follows the locale's short format while the time
    // stays at 24 hours.
    const QDateTime local = start.toLocalTime();
    return QStringLiteral("%1 %2").arg(QLocale().toString(local.date(), QLocale::ShortFormat),
                                       local.time().toString(QStringLiteral("HH:mm")));
}

QString TourListDelegate::durationText(const Path& path) {
    QDateTime start, end;
    if (!timed(path, start, end)) return {};
    const qint64 seconds = start.secsTo(end);
    // Drops durations of up to 9 seconds, and with them an end before the start, whose difference
    // is negative.
    if (seconds <= 9) return {};
    // 3725 s gives 1, 2 and 5, shown as 1:02:05; 125 s gives 2:05 and 42 s gives "42 s". The
    // leading unit is not padded.
    const qint64 h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h > 0) return tr("Dauer: %1:%2:%3").arg(h).arg(two(m), two(s));
    if (m > 0) return tr("Dauer: %1:%2").arg(m).arg(two(s));
    return tr("Dauer: %1 s").arg(s);
}

void TourListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QVariant value = index.data(Qt::DisplayRole);
    // A value that is no line, or a null one, is left to the base class, so the dereference below
    // has a valid pointer.
    if (!value.canConvert<PathPointer>() || !value.value<PathPointer>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const Path& path = *value.value<PathPointer>();
    painter->save();
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Emptied after initStyleOption, which fills it: the style then draws just background,
    // selection and focus, and the texts below go on top.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    // The style's drawing does not set this painter's pen, so the selected text colour is chosen
    // here, by whether the window is active.
    if (opt.state & QStyle::State_Selected) {
        const QPalette::ColorGroup group =
            opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        painter->setPen(opt.palette.color(group, QPalette::HighlightedText));
    }
    // All four texts share this rectangle and take a corner each; an empty start or duration
    // leaves its corner blank.
    const QRect r = opt.rect.adjusted(4, 2, -4, -2);
    const QFont base = painter->font();
    QFont bold = base;
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignTop, path.name());
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.9);
    painter->setFont(small);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignBottom, lengthText(path.length()));
    painter->drawText(r, Qt::AlignRight | Qt::AlignTop, startText(path));
    painter->drawText(r, Qt::AlignRight | Qt::AlignBottom, durationText(path));
    painter->setFont(base);
    painter->restore();
}

QSize TourListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Room for one line at full size and one at 0.9, plus the 2 pixels paint leaves above and
    // below. A line spacing of 16 gives 4 + 30.4, cut to 34. Change it together with paint.
    return QSize(option.rect.width(), int(4 + 1.9 * QFontMetrics(option.font).lineSpacing()));
}

QWidget* TourListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    return new QLineEdit(parent);
}

void TourListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(index.data(Qt::EditRole).toString());
}

void TourListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    // Committing the editor ends in TourListModel::setData, so the service is called before this
    // returns.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) model->setData(index, line->text(), Qt::EditRole);
}

void TourListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

// --- List ----------------------------------------------------------------------

TourList::TourList(QWidget* parent, CloudConnection* connection)
    : QTreeView(parent), connection_(connection) {
    setAlternatingRowColors(true);
    setUniformRowHeights(true);
    // The view does not take ownership of a delegate; the parent does the deleting.
    setItemDelegate(new TourListDelegate(this));
    setAcceptDrops(true);
    setDragEnabled(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // InternalMove makes the base class handle only drops that began in this view; those from the
    // object manager are taken by the overridden drag events.
    setDragDropMode(QAbstractItemView::InternalMove);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &TourList::showContextMenu);
    menu_ = new QMenu(this);
    deleteAction_ = menu_->addAction(QIcon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/loeschen_32.png")),
                                     tr("Löschen"), this, &TourList::deleteTour);
    renameAction_ = menu_->addAction(tr("Umbenennen"), this, &TourList::renameTour);
}

CloudConnection& TourList::connection() const {
    return connection_ ? *connection_ : *CloudConnection::instance();
}

void TourList::reloadTours() {
    TourListModel* previous = model_;
    model_ = new TourListModel(connection().getAllTours(), connection(), this);
    // The view gets the new model before the old one is deleted, so it never points at a deleted
    // model. On the first call previous is null and the delete does nothing.
    setModel(model_);
    delete previous;
}

void TourList::prepareMenu() { renameAction_->setEnabled(selectionModel()->selectedRows().size() < 2); }

void TourList::showContextMenu(const QPoint& position) {
    if (!model_ || !indexAt(position).isValid()) return;
    prepareMenu();
    menu_->popup(viewport()->mapToGlobal(position));
}

void TourList::deleteTour() {
    if (!model_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The model stays unchanged during the loop, so the row numbers hold until the reload replaces
    // them all.
    for (const QModelIndex& row : selectionModel()->selectedRows())
        if (Path* p = model_->path(row.row())) connection().deleteTour(p->cloudId());
    reloadTours();
    QApplication::restoreOverrideCursor();
}

void TourList::renameTour() {
    if (!model_) return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Checked again here, since the menu entry is also enabled when no row is selected.
    if (rows.size() == 1) edit(rows.first());
}

QMimeData* TourList::dragData(const QModelIndexList& rows) const {
    std::vector<quint64> ids;
    for (const QModelIndex& row : rows)
        if (model_ && model_->dragId(row.row())) ids.push_back(model_->dragId(row.row()));
    auto* data = new QMimeData();
    // The caller owns the result until it passes it to a QDrag, as mouseMoveEvent does.
    data->setData(QString::fromLatin1(ObjectListView::kCloudTourMime), ObjectListView::encodeCloudTours(ids));
    return data;
}

void TourList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressPosition_ = event->position().toPoint();
    QTreeView::mousePressEvent(event);
}

void TourList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A drag needs the left button held, the system's drag distance covered, and a row under both
    // the press and the present position. The base class is not called, so its own drag with the
    // model's data never starts.
    if (!(event->buttons() & Qt::LeftButton) ||
        (at - pressPosition_).manhattanLength() < QApplication::startDragDistance() ||
        !indexAt(at).isValid() || !indexAt(pressPosition_).isValid()) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(selectionModel()->selectedRows()));
    drag->exec(Qt::CopyAction);
}

bool TourList::acceptsSource(const QObject* source) const {
    // The source may be a child of the object list, such as its viewport, hence the walk up the
    // parents. A drag from another program has a null source and fails at once.
    for (const QObject* o = source; o; o = o->parent())
        if (qobject_cast<const ObjectListView*>(o)) return true;
    return false;
}

void TourList::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsSource(event->source()))
        event->accept();
    else
        event->ignore();
}

void TourList::dragMoveEvent(QDragMoveEvent* event) {
    if (!acceptsSource(event->source())) {
        event->ignore();
        return;
    }
    // Forced to copy: the upload leaves the lines in the project.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TourList::uploadSelectedLines() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<Path*> lines;
    QList<CloudTour> tours;
    for (LCGeoObject* object : GeoObjectManager::instance()->selectedObjects()) {
        auto* path = dynamic_cast<Path*>(object);
        if (!path || path->pathDrawType() != Path::kLine) continue;
        // lines and tours are filled in step, so that entry i of both belongs together after the
        // upload.
        lines.push_back(path);
        tours << cloudtour::pathToCloudTour(*path);
    }
    connection().saveTours(tours);
    // saveTours has to keep the list's order and length for this pairing. Lines whose id already
    // matches are not touched.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i]->cloudId() != tours[int(i)].guid) lines[i]->setCloudId(tours[int(i)].guid);
    reloadTours();
    QApplication::restoreOverrideCursor();
}

void TourList::dropEvent(QDropEvent* event) {
    // Drags from other programs or other windows carry nothing to upload.
    if (!acceptsSource(event->source())) {
        event->ignore();
        return;
    }
    QTreeView::dropEvent(event);
    // The event's data is not read here; the selection stands for what was dragged.
    uploadSelectedLines();
    // Unaccepted, so that the object manager keeps its objects.
    event->setAccepted(false);
}

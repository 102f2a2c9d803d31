/*
 * Shows PC folders and mobile devices as one tree and copies files between them by drag and drop.
 * Start paths become top-level rows; expanding a row makes the row open itself, after which the
 * columns are fitted to the texts. Mouse events of the viewport and the header pass through event
 * filters, which start drags, show the menus and keep header drags apart from row drags. A drop
 * collects its sources, works out a destination for each and copies locally or through RapiHelper,
 * while a process-wide counter turns further drags away. Raw row pointers are kept between drag
 * events, so forget() has to clear them when a row goes.
 */
#include "gui/MobileExport/DirectoryBrowser.h"

#include "LCGeoObj/ImportExport/GPXFormatNavad.h"
#include "MobileDeviceExport/RapiHelper.h"
#include "app/Prompt.h"
#include "gui/MobileExport/DirectoryBrowserItems.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

// Carries the UTF-8 path of one device row. PC rows travel as file URLs instead, which is how a
// drop tells the two sources apart.
const char* const QtDirectoryBrowser::DevicePathMime = "application/x-glidora-device-path";

namespace {
// The number of live CopyScope objects in the process, shared by all browsers.
int copiesRunning = 0;

// The progress window of a copy as the copy operations see it.
class DialogProgress : public RapiProgress {
public:
    // The dialog is borrowed and must outlive the adapter.
    explicit DialogProgress(QProgressDialog* dialog) : dialog_(dialog) {}
    void setProgress(int percent) override { dialog_->setValue(percent); }
    bool wasCanceled() const override { return dialog_->wasCanceled(); }

private:
    QProgressDialog* dialog_;
};
}  // namespace

// ---------------------------------------------------------------- helpers

QtDirectoryBrowserAction::QtDirectoryBrowserAction(int column, const QString& text, QObject* parent)
    : QAction(text, parent), column_(column) {
    connect(this, &QAction::toggled, this, &QtDirectoryBrowserAction::actionToggled);
}

// Adds the column id to the plain toggled signal, so one slot can serve the actions of all
// columns.
void QtDirectoryBrowserAction::actionToggled(bool on) { emit dbToggled(column_, on); }

// A right press is consumed and the header never sees it. Left presses and releases are reported
// but passed on, so sections can still be resized.
bool HeaderEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            emit rightButtonPress(mouse->globalPosition().toPoint());
            return true;
        }
        if (mouse->button() == Qt::LeftButton) emit leftButtonPressed(true);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) emit leftButtonPressed(false);
    }
    return QObject::eventFilter(watched, event);
}

namespace QtDirectoryBrowserNamespace {

namespace {
// The icons of the system, shared by every browser of the process; plain
// files share the icon of their suffix, folders that of their kind.
QFileIconProvider& systemIcons() {
    // Built on the first call, not at program start, when there is no QApplication yet.
    static QFileIconProvider provider;
    return provider;
}
// The keys are those of iconKey(). Nothing here removes entries, so a picture once stored serves
// until the program ends.
QHash<QString, QPixmap>& sharedIcons() {
    static QHash<QString, QPixmap> cache;
    return cache;
}
}  // namespace

QWindowsIconProvider::QWindowsIconProvider(QObject* parent) : QObject(parent) {
    // Needs a running QApplication, as the size comes from its style.
    size_ = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
}

namespace {
// What the system's icon of an entry depends on: a plain file's suffix, or
// the kind of folder (a volume root, the home folder, a link to a folder,
// any other folder). Empty for other entries, which are looked up each time.
QString iconKey(const QFileInfo& info, const EntryKind& kind) {
    // "a.tar.gz" gives "gz". The case is kept, so "JPG" and "jpg" are two entries; a file without
    // a suffix gives an empty key and is not cached.
    if (kind.file) return kind.link ? QString() : info.suffix();
    if (!kind.dir) return QString();
    // Never a suffix: these hold a "/".
    const QString path = info.absoluteFilePath();
    // The order decides where several kinds apply: a root comes before a link, and a link that is
    // also the home path is keyed as a link.
    if (path.isEmpty() || QDir(path).isRoot()) return QStringLiteral("/root");
    if (kind.link) return QStringLiteral("/link");
    if (path == QDir::homePath()) return QStringLiteral("/home");
    return QStringLiteral("/folder");
}
}  // namespace

const QPixmap* QWindowsIconProvider::pixmap(const QFileInfo& info) {
    // isFile() and isDir() follow links, so a link to a folder arrives as folder and link at once,
    // which iconKey() tells apart.
    return pixmap(info, EntryKind{info.isFile(), info.isDir(), info.isSymLink()});
}

// The result points at the provider's single pixmap_, which the next request may overwrite, so a
// caller has to use or copy it first. For a.txt, b.txt and c.pdf in a row with an empty cache, the
// first is looked up, the second is answered by lastKey_ and the third is looked up again.
const QPixmap* QWindowsIconProvider::pixmap(const QFileInfo& info, const EntryKind& kind) {
    // Looked up once per suffix or kind of folder, not once per row of a
    // large folder: a folder's icon is made from the style's pictures anew on
    // each lookup.
    const QString key = iconKey(info, kind);
    // The rows of one folder mostly share their icon: the last one is kept.
    if (!key.isEmpty() && key == lastKey_) return &pixmap_;
    if (!key.isEmpty()) {
        const auto cached = sharedIcons().constFind(key);
        if (cached != sharedIcons().constEnd()) {
            pixmap_ = *cached;
            // lastKey_ is either empty or the key of the picture now in pixmap_; the two change
            // together.
            lastKey_ = key;
            return &pixmap_;
        }
    }
    lookup(info.filePath(), false, false, false);
    // Set only after lookup(), which clears lastKey_. Entries without a key leave it empty, so the
    // next row cannot take over their picture.
    if (!key.isEmpty()) {
        sharedIcons().insert(key, pixmap_);
        lastKey_ = key;
    }
    return &pixmap_;
}

// An open folder shows the same icon as a closed one.
const QPixmap* QWindowsIconProvider::openPixmap(const QFileInfo& info) { return pixmap(info); }

// Goes past the shared cache, so each call asks for the icon anew.
const QPixmap* QWindowsIconProvider::shellPixmap(const QString& path, bool useAttributes, bool directory) {
    return lookup(path, useAttributes, directory, false);
}

const QPixmap* QWindowsIconProvider::shellOpenPixmap(const QString& path, bool useAttributes,
                                                     bool directory) {
    return lookup(path, useAttributes, directory, true);
}

// Has three sources: the standard folder icon, the icon of a file type, or that of the actual
// path. With useAttributes the entry need not exist, as the disk is not consulted.
const QPixmap* QWindowsIconProvider::lookup(const QString& path, bool useAttributes, bool directory, bool) {
    // pixmap_ is about to change; a key left here would make the next pixmap() call return the
    // wrong picture.
    lastKey_.clear();
    QIcon icon;
    if (useAttributes && directory) {
        icon = systemIcons().icon(QFileIconProvider::Folder);
    } else if (useAttributes) {
        // A bare extension: the icon of that file type.
        static const QMimeDatabase db;
        // The "x" makes a file name of the bare extension: ".txt" is looked up as "x.txt".
        const QMimeType type = db.mimeTypeForFile(QStringLiteral("x") + path, QMimeDatabase::MatchExtension);
        // Falls back from the exact type to its generic icon and then to the plain file icon, as a
        // theme may lack either.
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        if (icon.isNull()) icon = systemIcons().icon(QFileIconProvider::File);
    } else {
        icon = systemIcons().icon(QFileInfo(path));
    }
    pixmap_ = icon.isNull() ? QPixmap() : icon.pixmap(size_, size_);
    return &pixmap_;
}

}  // namespace QtDirectoryBrowserNamespace

// ---------------------------------------------------------------- browser

QtDirectoryBrowser::QtDirectoryBrowser(QWidget* parent, const char* name) : QTreeWidget(parent) {
    if (name) setObjectName(QString::fromLatin1(name));
    construct();
}

QtDirectoryBrowser::QtDirectoryBrowser(const QStringList& startPaths, QWidget* parent, const char* name)
    : QTreeWidget(parent) {
    if (name) setObjectName(QString::fromLatin1(name));
    construct();
    // construct() has already filled the view with the mounted volumes; this replaces those rows.
    setStartPaths(startPaths);
}

QtDirectoryBrowser::~QtDirectoryBrowser() {
    // The rows tell the browser when they go; they go while it still exists.
    clear();
}

// Keeps the provider's order except for the root: "/media/a", "/" becomes "/", "/media/a". However
// often "/" is reported, it appears once.
QStringList QtDirectoryBrowser::allDrives() {
    QStringList roots;
    for (const MountedVolume& v : MountedVolumeProvider::current().volumes()) roots.append(v.root);
    // "/" first.
    if (roots.removeAll(QStringLiteral("/")) > 0) roots.prepend(QStringLiteral("/"));
    return roots;
}

QStringList QtDirectoryBrowser::removableDrives() {
    QStringList roots;
    for (const MountedVolume& v : MountedVolumeProvider::current().volumes())
        if (v.removable) roots.append(v.root);
    return roots;
}

// The order counts: labels and settings must stand before showColumn() and rebuild() use them, and
// the signals are connected before the first rows are made.
void QtDirectoryBrowser::construct() {
    viewport()->setAcceptDrops(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // One timer serves the whole drag: starting it again for another row cancels the wait for the
    // previous one.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QtDirectoryBrowser::openFolder);

    // Indexed by column id, so there must be an entry for each id up to LastColumn, in the order
    // of the ids.
    labels_ = QStringList{QObject::tr("Name"),     QObject::tr("Größe"),    QObject::tr("Typ"),
                          QObject::tr("Erzeugt"),  QObject::tr("Geändert"), QObject::tr("Letzter Zugriff"),
                          QObject::tr("Besitzer"), QObject::tr("Gruppe"),   QObject::tr("Attribute")};
    setRootIsDecorated(true);
    settings_.sizeStyle = FormattedSize;
    setDragDropEnabled(true);
    copyPaste_ = true;
    settings_.displaySymlinkTargets = true;
    settings_.directoriesOnly = false;
    settings_.storageCardsOnly = false;
    settings_.flagStyle = WindowsStyle;
    settings_.listFilter = QDir::Dirs | QDir::Files | QDir::Drives;
    startPaths_ = allDrives();

    settings_.icons = new QtDirectoryBrowserNamespace::QWindowsIconProvider(this);

    columnMenu_ = new QMenu(this);
    // The actions are appended in id order, so actions_[id] is the action of that column;
    // setColumnHidden() relies on it.
    for (int id = 0; id <= LastColumn; ++id) {
        auto* action = new QtDirectoryBrowserAction(id, labels_[id], this);
        action->setCheckable(true);
        action->setChecked(false);
        addAction(action);
        connect(action, &QtDirectoryBrowserAction::dbToggled, this, &QtDirectoryBrowser::showColumn);
        // The name column is left out of the menu because showColumn() refuses to remove it.
        if (id > 0) columnMenu_->addAction(action);
        actions_.append(action);
    }
    // Qt then delivers right clicks as ordinary mouse presses, which eventFilter() answers with
    // the browser's own menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    showColumn(0, true);

    copyPasteMenu_ = new QMenu(this);
    connect(copyPasteMenu_->addAction(QStringLiteral("Copy")), &QAction::triggered, this,
            &QtDirectoryBrowser::copyItem);
    connect(copyPasteMenu_->addAction(QStringLiteral("Paste")), &QAction::triggered, this,
            &QtDirectoryBrowser::pasteItem);

    headerFilter_ = new HeaderEventFilter(this);
    header()->installEventFilter(headerFilter_);
    // A header view is a scroll area and gets its mouse events at the viewport, so filtering the
    // header alone would miss them.
    header()->viewport()->installEventFilter(headerFilter_);
    connect(headerFilter_, &HeaderEventFilter::rightButtonPress, this,
            &QtDirectoryBrowser::showColumnSelectMenu);
    connect(headerFilter_, &HeaderEventFilter::leftButtonPressed, this, &QtDirectoryBrowser::overrideDrag);
    // With fixed sections the order on screen stays that of columnMap.
    header()->setSectionsMovable(false);

    // The view's signals are passed on with the browser's row type. The cast holds because the
    // rows put into this tree are QtDirectoryBrowserItem objects.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item) emit itemClicked(static_cast<QtDirectoryBrowserItem*>(item));
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item) emit itemDoubleClicked(static_cast<QtDirectoryBrowserItem*>(item));
    });
    // A selection that becomes empty is not reported.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (QtDirectoryBrowserItem* item = selectedBrowserItem()) emit itemSelected(item);
    });
    connect(this, &QTreeWidget::itemExpanded, this, &QtDirectoryBrowser::itemExpandedSlot);
    connect(this, &QTreeWidget::itemCollapsed, this, &QtDirectoryBrowser::itemCollapsedSlot);
    viewport()->installEventFilter(this);

    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    rebuild();
}

// The open timer and dragLeaveEvent() use these pointers later, so a deleted row must not remain
// in them.
void QtDirectoryBrowser::forget(QtDirectoryBrowserItem* item) {
    if (dropItem_ == item) dropItem_ = nullptr;
    if (previousCurrent_ == item) previousCurrent_ = nullptr;
}

// clear() deletes all rows, including those added by addMobileDeviceItem() and addDeviceItem();
// only the start paths come back. Each new row attaches itself to the tree, which then owns it.
void QtDirectoryBrowser::rebuild() {
    clear();
    dropItem_ = nullptr;
    previousCurrent_ = nullptr;
    for (const QString& path : startPaths_) new QtDirectoryBrowserItemDevice(this, path);
}

void QtDirectoryBrowser::itemExpandedSlot(QTreeWidgetItem* item) {
    // Set while code rather than the user changes the expansion, so the resulting signal does not
    // start the work again.
    if (inOpen_) return;
    auto* row = static_cast<QtDirectoryBrowserItem*>(item);
    // The view has already expanded the row when this signal arrives. Clearing open_ first makes
    // its value after setOpen(true) tell whether the row really opened.
    row->open_ = false;
    row->setOpen(true);
    if (!row->open_) {
        // The row did not open (no device): it stays closed.
        inOpen_ = true;
        row->setExpanded(false);
        inOpen_ = false;
        return;
    }
    // The new rows may hold wider texts than those fitted before.
    fitColumns();
}

namespace {
// The rows a column fit looks at: those the view shows (every ancestor open),
// in tree order, with their depth. Walked by model index: asking a row
// itself for its state looks for it among its siblings after a sort.
struct ShownRow {
    QModelIndex index;
    QtDirectoryBrowserItem* item;
    int depth;
};
// Appends the shown rows below parent, a row before its children; top-level rows are called with
// depth 0 and their children get 1. A hidden or closed row keeps its whole subtree out. The
// indexes and pointers hold only until the tree changes, so the list must be used up at once.
void shownRows(const QTreeView& view, QTreeWidgetItem* parent, const QModelIndex& parentIndex, int depth,
               std::vector<ShownRow>& out) {
    for (int i = 0; i < parent->childCount(); ++i) {
        if (view.isRowHidden(i, parentIndex)) continue;
        QTreeWidgetItem* item = parent->child(i);
        const QModelIndex index = view.model()->index(i, 0, parentIndex);
        out.push_back({index, static_cast<QtDirectoryBrowserItem*>(item), depth});
        if (item->childCount() > 0 && view.isExpanded(index)) shownRows(view, item, index, depth + 1, out);
    }
}

// Text widths estimated from the advances of single characters, without
// shaping: good enough to pick the few texts of a column worth measuring.
class AdvanceEstimate {
public:
    // -1 marks an advance not yet measured.
    explicit AdvanceEstimate(const QFont& font) : metrics_(font) { latin_.fill(-1); }
    // Adds up the single advances without kerning. For "Abba" the metrics are asked three times,
    // as the second b comes from the table; characters beyond the table are asked for each time.
    int width(const QString& text) {
        int w = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u < latin_.size()) {
                int& a = latin_[u];
                if (a < 0) a = metrics_.horizontalAdvance(c);
                w += a;
            } else {
                w += metrics_.horizontalAdvance(c);
            }
        }
        return w;
    }

private:
    QFontMetrics metrics_;
    std::array<int, 0x250> latin_;
};
}  // namespace

void QtDirectoryBrowser::fitColumns() {
    // Columns grow to their widest text, never shrink below it. Laying out
    // every text of a large folder through the delegate costs more than the
    // listing itself, so the rows are ranked by an estimate and only the
    // widest few of each column are measured as the view measures them.
    constexpr std::size_t Measured = 32;
    std::vector<ShownRow> rows;
    shownRows(*this, invisibleRootItem(), QModelIndex(), 0, rows);
    if (rows.empty()) return;
    // Applies the style first, so that the option below carries the font the view will really draw
    // with.
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    AdvanceEstimate estimate(option.font);
    const int treeColumn = header()->logicalIndex(treePosition());
    // Row by row, every column of a row at once: a large folder's rows are
    // visited once, not once per column.
    const int columns = columnCount();
    // Decorated roots stand one step in themselves, to leave room for their expander.
    const int rootStep = rootIsDecorated() ? 1 : 0;
    std::vector<std::vector<std::pair<int, std::size_t>>> ranked(static_cast<std::size_t>(columns));
    for (auto& column : ranked) column.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int column = 0; column < columns; ++column) {
            // Indentation takes width in the tree column only: at 20 pixels a step, a row of depth
            // 2 under decorated roots gets (2 + 1) * 20 = 60.
            const int indent = column == treeColumn ? (rows[r].depth + rootStep) * indentation() : 0;
            // The row number goes along with the estimate, since sorting tears the entries from
            // their places.
            ranked[std::size_t(column)][r] = {estimate.width(rows[r].item->text(column)) + indent, r};
        }
    for (int column = 0; column < columns; ++column) {
        auto& order = ranked[std::size_t(column)];
        // With 5 rows all 5 are measured, with 10000 only 32 in each column. Only the front part
        // is sorted, which spares ordering the rest.
        const std::size_t n = std::min(Measured, order.size());
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(n), order.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        int wanted = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const ShownRow& row = rows[order[k].second];
            const QModelIndex index = row.index.siblingAtColumn(column);
            int w = itemDelegateForIndex(index)->sizeHint(option, index).width();
            // The delegate's size hint covers the cell's content only, so the indentation is added
            // as in the estimate.
            if (column == treeColumn) w += (row.depth + rootStep) * indentation();
            wanted = std::max(wanted, w);
        }
        // A column the user has pulled wider keeps its width.
        if (columnWidth(column) < wanted) setColumnWidth(column, wanted);
    }
}

void QtDirectoryBrowser::itemCollapsedSlot(QTreeWidgetItem* item) {
    if (inOpen_) return;
    auto* row = static_cast<QtDirectoryBrowserItem*>(item);
    row->setOpen(false);
}

// Walks the whole tree, a parent before its children, closed folders included. The first entry is
// thus the first top-level row, which openPath() relies on. The iterator wants a non-const tree,
// hence the cast; nothing is changed.
QList<QtDirectoryBrowserItem*> QtDirectoryBrowser::allItems() const {
    QList<QtDirectoryBrowserItem*> out;
    for (QTreeWidgetItemIterator it(const_cast<QtDirectoryBrowser*>(this)); *it; ++it)
        out.append(static_cast<QtDirectoryBrowserItem*>(*it));
    return out;
}

// The view is in single-selection mode, so the first entry is the only one.
QtDirectoryBrowserItem* QtDirectoryBrowser::selectedBrowserItem() const {
    const QList<QTreeWidgetItem*> s = selectedItems();
    return s.isEmpty() ? nullptr : static_cast<QtDirectoryBrowserItem*>(s.first());
}

// Takes a column id, not the position on screen, which differs as soon as a column before it is
// hidden.
void QtDirectoryBrowser::markStale(int column) {
    for (QtDirectoryBrowserItem* item : allItems()) item->markStale(column);
    viewport()->update();
}

void QtDirectoryBrowser::triggerFilesystemUpdate() {
    // Rows may go while others refresh: walk by guarded list.
    QList<QtDirectoryBrowserItem*> items = allItems();
    for (int i = 0; i < items.size(); ++i) {
        QtDirectoryBrowserItem* item = items[i];
        // The list is a snapshot, and refreshing a folder may delete rows that stand later in it.
        // The pointer is therefore only compared with the present rows before it is used.
        if (!allItems().contains(item)) continue;
        item->markAllStale();
        item->refresh();
    }
    // Also reaches rows that the refreshes above have added and the snapshot does not hold.
    for (QtDirectoryBrowserItem* item : allItems()) item->markAllStale();
    viewport()->update();
}

void QtDirectoryBrowser::setSizeStyle(SizeStyle style) {
    settings_.sizeStyle = style;
    markStale(SizeColumn);
}

void QtDirectoryBrowser::setDragDropEnabled(bool on) {
    dragDrop_ = on;
    setAcceptDrops(on);
    viewport()->setAcceptDrops(true);
}

void QtDirectoryBrowser::setCopyPasteEnabled(bool on) { copyPaste_ = on; }

void QtDirectoryBrowser::setDisplaySymlinkTargetsEnabled(bool on) {
    settings_.displaySymlinkTargets = on;
    markStale(NameColumn);
}

void QtDirectoryBrowser::setStartPaths(const QStringList& paths) {
    startPaths_ = paths;
    rebuild();
}

void QtDirectoryBrowser::setDisplayDirectoriesOnly(bool on) { settings_.directoriesOnly = on; }
void QtDirectoryBrowser::setDisplayRemovableDrivesOnly(bool on) { settings_.storageCardsOnly = on; }
void QtDirectoryBrowser::setFlagStyle(FlagStyle style) { settings_.flagStyle = style; }

// The start paths are emptied first, so without a removable volume no row remains.
void QtDirectoryBrowser::setOnlyLocalRemovableDisk() {
    clearItems();
    for (const QString& root : removableDrives()) {
        startPaths_.append(root);
        rebuild();
    }
    triggerFilesystemUpdate();
}

// Removes device rows as well, since rebuild() clears the whole tree.
void QtDirectoryBrowser::clearItems() {
    startPaths_.clear();
    rebuild();
}

void QtDirectoryBrowser::showAllDrives() {
    clearItems();
    startPaths_ = allDrives();
    rebuild();
}

// The row belongs to the tree; the pointer returned is good until the next rebuild() or until the
// row is removed.
QtDirectoryBrowserItemRapiDevice* QtDirectoryBrowser::addMobileDeviceItem() {
    return new QtDirectoryBrowserItemRapiDevice(this, tr("Mobiles Gerät"));
}

QtDirectoryBrowserItemRapiDevice* QtDirectoryBrowser::addDeviceItem(const QString& devicePath) {
    return new QtDirectoryBrowserItemRapiDevice(this, devicePath);
}

// The filter decides which entries a folder lists, so a repaint is not enough and the rows are
// refreshed.
void QtDirectoryBrowser::setListFilter(int filters) {
    settings_.listFilter = QDir::Filters(filters);
    triggerFilesystemUpdate();
}

void QtDirectoryBrowser::setColumnHidden(int column, bool hidden) {
    if (column < 1 || column > LastColumn) return;
    // Goes through the action, so the menu's check mark and the column change together. A state
    // that is already set emits nothing and changes nothing; column 0 and unknown ids are turned
    // away above.
    actions_[column]->setChecked(!hidden);
}

// columnMap holds the id shown at each position: 0, 2, 4 gives the headers "Name", "Typ" and
// "Geändert".
void QtDirectoryBrowser::updateHeader() {
    QStringList shown;
    for (int id : settings_.columnMap) shown.append(labels_[id]);
    setColumnCount(int(shown.size()));
    setHeaderLabels(shown);
    for (int i = 0; i < shown.size(); ++i) header()->setSectionResizeMode(i, QHeaderView::Interactive);
}

// Keeps columnMap ascending and without duplicates. Adding 3 to 0, 2, 5 takes the 5 off, appends
// the 3 and puts the 5 back: 0, 2, 3, 5.
void QtDirectoryBrowser::showColumn(int column, bool on) {
    QList<int>& map = settings_.columnMap;
    if (on) {
        if (map.contains(column)) return;
        QList<int> later;
        while (!map.isEmpty() && map.last() >= column) later.prepend(map.takeLast());
        map.append(column);
        std::sort(later.begin(), later.end());
        map.append(later);
    } else {
        if (column == NameColumn) return;
        map.removeAll(column);
    }
    updateHeader();
    fitColumns();
    viewport()->update();
}

// exec() blocks until the menu closes; a menuRunner, when set, receives the menu and the position
// in its place.
void QtDirectoryBrowser::showColumnSelectMenu(QPoint point) {
    if (menuRunner)
        menuRunner(columnMenu_, point);
    else
        columnMenu_->exec(point);
}

void QtDirectoryBrowser::showCopyPasteMenu(QPoint point) {
    if (menuRunner)
        menuRunner(copyPasteMenu_, point);
    else
        copyPasteMenu_->exec(point);
}

// On while the left button is held in the header, so pulling a column's edge does not start a row
// drag in eventFilter().
void QtDirectoryBrowser::overrideDrag(bool on) { dragOverride_ = on; }

// The caller owns the result and must hand it on or delete it: the clipboard and QDrag take it
// over, a dragRunner does not.
QMimeData* QtDirectoryBrowser::mimeFor(QtDirectoryBrowserItem* item) const {
    auto* data = new QMimeData;
    if (item->isDeviceItem())
        data->setData(QString::fromLatin1(DevicePathMime), item->path().toUtf8());
    else
        data->setUrls({QUrl::fromLocalFile(item->path())});
    return data;
}

void QtDirectoryBrowser::copyItem() {
    if (QtDirectoryBrowserItem* item = selectedBrowserItem())
        QApplication::clipboard()->setMimeData(mimeFor(item));
}

void QtDirectoryBrowser::pasteItem() {
    // The folders on the clipboard are read; nothing is done with them.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls()) return;
    QStringList folders;
    for (const QUrl& url : data->urls()) {
        const QFileInfo info(url.toLocalFile());
        if (url.isLocalFile() && info.exists() && info.isDir() && info.fileName() != QLatin1String(".") &&
            info.fileName() != QLatin1String(".."))
            folders.append(info.absoluteFilePath());
    }
    (void)folders;
}

bool QtDirectoryBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The start of a possible drag. The press itself goes on to the view, which selects
            // the row as usual.
            if (mouse->button() == Qt::LeftButton) pressPos_ = mouse->position().toPoint();
            if (mouse->button() == Qt::RightButton) {
                const QPoint global = mouse->globalPosition().toPoint();
                const QPoint local = mouse->position().toPoint();
                if (auto* item = static_cast<QtDirectoryBrowserItem*>(itemAt(local))) {
                    // The clicked row becomes current before the signal and the menu, so "Copy"
                    // acts on it. A click beside the rows leaves the selection alone but still
                    // brings up the menu.
                    setCurrentItem(item);
                    emit itemRightClicked(item);
                }
                if (copyPaste_) showCopyPasteMenu(global);
                return true;
            }
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            // Only the left button alone and without modifier keys starts a drag, after more than
            // 10 pixels counted as dx + dy: from (50, 40) the point (55, 45) makes 10 and is too
            // near, (56, 45) makes 11 and starts it.
            if (mouse->buttons() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier && dragDrop_ &&
                !dragOverride_ && pos.y() > 0 && (pos - pressPos_).manhattanLength() > 10) {
                startItemDrag(pos);
                return true;
            }
            // The view's own drag and rubber band stay off.
            if (mouse->buttons() & Qt::LeftButton) return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

void QtDirectoryBrowser::startItemDrag(QPoint pos) {
    auto* item = static_cast<QtDirectoryBrowserItem*>(itemAt(pos));
    if (!item) return;
    // No drag from the branch area (the expander and the indentation).
    int depth = 0;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
    const int left = header()->sectionViewportPosition(0);
    // For left 0, 20 pixels a step, a row of depth 1 and decorated roots the branch area ends at
    // (1 + 1) * 20 = 40, so positions from 0 to 40 start nothing.
    const int branch = left + (depth + (rootIsDecorated() ? 1 : 0)) * indentation();
    if (pos.x() >= left && pos.x() <= branch) return;
    QMimeData* data = mimeFor(item);
    if (dragRunner) {
        dragRunner(data);
        delete data;
        return;
    }
    // The drag takes ownership of the data. Only copying is offered, so no target can ask for a
    // move.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

bool QtDirectoryBrowser::canDecode(const QMimeData* data) {
    return data && (data->hasUrls() || data->hasFormat(QString::fromLatin1(DevicePathMime)));
}

void QtDirectoryBrowser::dragEnterEvent(QDragEnterEvent* event) {
    if (!canDecode(event->mimeData()) || copyRunning()) {
        event->ignore();
        return;
    }
    // dragMoveEvent() makes the row under the mouse current; this is what dragLeaveEvent() puts
    // back.
    previousCurrent_ = currentItem();
    event->acceptProposedAction();
    if (auto* item = static_cast<QtDirectoryBrowserItem*>(itemAt(event->position().toPoint()))) {
        dropItem_ = item;
        // The row opens when the mouse rests on it for this delay.
        timer_->start(AutoOpenDelay);
    }
}

void QtDirectoryBrowser::dragMoveEvent(QDragMoveEvent* event) {
    if (!canDecode(event->mimeData()) || copyRunning()) {
        event->ignore();
        return;
    }
    auto* item = static_cast<QtDirectoryBrowserItem*>(itemAt(event->position().toPoint()));
    if (!item) {
        event->ignore();
        timer_->stop();
        // Forgotten, so that coming back to the same row counts as a change and starts the delay
        // again.
        dropItem_ = nullptr;
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
    event->acceptProposedAction();
    // The delay starts anew only when the row changes; restarted on each small move, it would not
    // run out under an unsteady hand.
    if (item != dropItem_) {
        timer_->start(AutoOpenDelay);
        dropItem_ = item;
    }
}

void QtDirectoryBrowser::dragLeaveEvent(QDragLeaveEvent*) {
    timer_->stop();
    dropItem_ = nullptr;
    if (previousCurrent_) {
        setCurrentItem(previousCurrent_);
        previousCurrent_->setSelected(true);
    }
}

void QtDirectoryBrowser::openFolder() {
    timer_->stop();
    // dropItem_ is null when its row was deleted during the wait, as forget() clears it.
    if (dropItem_ && !dropItem_->isOpen()) {
        dropItem_->setOpen(true);
        viewport()->update();
    }
}

bool QtDirectoryBrowser::copyRunning() { return copiesRunning > 0; }
// Counted rather than flagged, so with overlapping scopes copyRunning() stays true until the last
// one ends. The destructor lowers the count on every way out.
QtDirectoryBrowser::CopyScope::CopyScope() { ++copiesRunning; }
QtDirectoryBrowser::CopyScope::~CopyScope() { --copiesRunning; }

// Joins "/Storage/Maps" and "a.gpx" to "\Storage\Maps\a.gpx"; a folder already ending in a
// separator gets no second one. An empty result means refused, and the caller must not copy.
QString QtDirectoryBrowser::joinDevicePath(const QString& folder, const QString& name) {
    // A "\" in a PC file name would add a device folder level; a longer path
    // than the remote API's 260 units (with the terminator) would be cut.
    if (name.isEmpty() || name.contains(QLatin1Char('\\'))) return QString();
    QString joined = QString(folder).replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!joined.endsWith(QLatin1Char('\\'))) joined += QLatin1Char('\\');
    joined += name;
    if (joined.size() > RapiHelper::MaxPatternLength) return QString();
    return joined;
}

void QtDirectoryBrowser::dropEvent(QDropEvent* event) {
    QMutexLocker locker(&lock_);
    // A folder waiting to open must not do so during the copy.
    timer_->stop();
    const QMimeData* data = event->mimeData();
    if (!canDecode(data) || copyRunning()) {
        event->ignore();
        return;
    }
    auto* target = static_cast<QtDirectoryBrowserItem*>(itemAt(event->position().toPoint()));
    if (!target) {
        event->ignore();
        return;
    }
    QStringList pcFiles;
    // URLs that do not name local files are passed over; if nothing else was dropped, the drop is
    // ignored below.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) pcFiles.append(url.toLocalFile());
    QStringList deviceFiles;
    if (data->hasFormat(QString::fromLatin1(DevicePathMime)))
        deviceFiles.append(QString::fromUtf8(data->data(QString::fromLatin1(DevicePathMime))));
    if (pcFiles.isEmpty() && deviceFiles.isEmpty()) {
        event->ignore();
        return;
    }
    // Reported as a copy whatever the source proposed, since a source told of a move might delete
    // its files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Lasts until the function returns, so drags stay refused through all the copies and the
    // refresh.
    CopyScope scope;
    for (const QString& file : pcFiles) copyDropped(file, false, target);
    for (const QString& file : deviceFiles) copyDropped(file, true, target);
    dropItem_ = nullptr;
    // The target may be a file row that the refresh of its folder replaces.
    target->refresh();
    viewport()->update();
}

// Copies one dropped file into the target's folder. Source and target kinds pick the way: PC to PC
// is done here, PC to device and back goes to RapiHelper, and device to device ends early.
void QtDirectoryBrowser::copyDropped(const QString& source, bool fromDevice, QtDirectoryBrowserItem* target) {
    const int type = target->itemType();
    // A drop on a file means the folder that holds it; a file row without a parent has none, and
    // nothing is copied.
    QtDirectoryBrowserItem* folder =
        (type == QtDirectoryBrowserItem::FileItem || type == QtDirectoryBrowserItem::RapiFileItem)
            ? target->parentItem()
            : target;
    if (!folder) return;
    const bool toDevice = target->isDeviceItem();
    if (fromDevice && toDevice) return;  // device to device: nothing to do
    // The part after the last backslash: "\Storage\a.gpx" gives "a.gpx".
    const QString sourceName =
        fromDevice ? source.section(QLatin1Char('\\'), -1) : QFileInfo(source).fileName();
    QString destination;
    if (toDevice) {
        destination = joinDevicePath(folder->path(), sourceName);
    } else {
        // A device name that would leave the target folder is refused.
        const bool leaves = sourceName.isEmpty() || sourceName == QLatin1String(".") ||
                            sourceName == QLatin1String("..") || sourceName.contains(QLatin1Char('/'));
        QString base = folder->path();
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        destination = leaves ? QString() : base + sourceName;
    }
    if (destination.isEmpty()) return;  // refused: never truncated or re-split

    if (!fromDevice && !toDevice) {
        // PC to PC: a local copy with the same overwrite question.
        if (QFileInfo(source).absoluteFilePath() == QFileInfo(destination).absoluteFilePath()) return;
        // Folders are not copied on the PC side; only a plain file or a link to one goes on.
        if (!QFileInfo(source).isFile()) return;
        if (QFileInfo::exists(destination) &&
            Prompt::question(this, tr("Achtung"), tr("Vorhandene Datei überschreiben?"),
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        // Copied beside the target and renamed over it: a failed copy leaves
        // the old file as it was.
        QTemporaryFile temp(destination + QStringLiteral(".XXXXXX"));
        QFile in(source);
        if (!temp.open() || !in.open(QIODevice::ReadOnly)) return;
        char block[RapiHelper::BlockSize];
        for (qint64 n; (n = in.read(block, sizeof block)) > 0;)
            if (temp.write(block, n) != n) return;
        // read() ends the loop with 0 at the end of the file and with -1 on failure, so the error
        // is asked for separately. Flushing brings the buffered rest to disk before the file takes
        // its final name.
        if (in.error() != QFileDevice::NoError || !temp.flush()) return;
        // A temporary file is created for its owner alone; the copy gets the source's permissions.
        temp.setPermissions(in.permissions());
        // Both names lie in the same folder, so the rename needs no second copy and replaces an
        // old file in one step. Afterwards the temporary name is gone and there is nothing left to
        // remove.
        if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                        QFile::encodeName(destination).constData()) == 0)
            temp.setAutoRemove(false);
        return;
    }

    const QString& src = source;
    // The range of 0 to 100 matches the percentages that DialogProgress passes on.
    QProgressDialog progress(tr("Kopiere") + QLatin1Char(' ') + src + QLatin1Char(' ') + tr("nach") +
                                 QLatin1Char(' ') + destination,
                             tr("Kopieren abbrechen"), 0, 100, this);
    DialogProgress adapter(&progress);
    if (toDevice)
        RapiHelper::instance().copyToDevice(src, destination, &adapter, false, true);
    else
        RapiHelper::instance().copyFromDevice(src, destination, &adapter, false, true);
}

// Closes open rows, picks the top-level row that covers the path and walks down from it one name
// at a time, ignoring case. PC paths start with "/"; any other path is taken for a device path.
void QtDirectoryBrowser::openPath(const QString& path) {
    if (path.isEmpty()) return;
    const QList<QtDirectoryBrowserItem*> items = allItems();
    // Starts at 1: the first row of the tree keeps its state.
    for (int i = 1; i < items.size(); ++i)
        if (items[i]->isExpanded()) items[i]->setOpen(false);
    const bool device = !path.startsWith(QLatin1Char('/'));
    // Empty parts are dropped, so doubled or trailing separators do no harm: "/home//x/" gives
    // "home" and "x".
    QStringList parts = device ? path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)
                               : path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QtDirectoryBrowserItem* current = nullptr;
    if (device) {
        for (int i = 0; i < topLevelItemCount() && !current; ++i) {
            auto* item = static_cast<QtDirectoryBrowserItem*>(topLevelItem(i));
            if (item->itemType() == QtDirectoryBrowserItem::RapiDeviceItem) current = item;
        }
        // A root made from a device folder stands for that folder: the
        // components it covers are skipped.
        if (current) {
            const QStringList rootParts =
                current->path().split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
            int n = 0;
            while (n < rootParts.size() && n < parts.size() &&
                   rootParts[n].compare(parts[n], Qt::CaseInsensitive) == 0)
                ++n;
            // With the root "\Storage" and the path "\Storage\Maps\a", n reaches 1, the whole
            // root, and "Maps" and "a" remain. A root matched only in part covers nothing, and the
            // parts stay complete.
            if (n == rootParts.size()) parts = parts.mid(n);
        }
    } else {
        // The start row whose path holds the longest leading part of the path.
        int best = -1;
        for (int i = 0; i < topLevelItemCount(); ++i) {
            auto* item = static_cast<QtDirectoryBrowserItem*>(topLevelItem(i));
            if (item->isDeviceItem()) continue;
            const QStringList rootParts = item->path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
            // Skips roots longer than the path, which also keeps parts[k] in range, and those no
            // longer than the best so far; of two equal roots the first stays.
            if (rootParts.size() > parts.size() || rootParts.size() <= best) continue;
            bool match = true;
            for (int k = 0; k < rootParts.size() && match; ++k)
                match = rootParts[k].compare(parts[k], Qt::CaseInsensitive) == 0;
            if (match) {
                best = int(rootParts.size());
                current = item;
            }
        }
        if (current) parts = parts.mid(best);
    }
    if (!current) return;
    for (const QString& part : parts) {
        // Opened before its children are searched, since the search sees only rows already in the
        // tree.
        current->setOpen(true);
        QtDirectoryBrowserItem* next = nullptr;
        for (int i = 0; i < current->childCount() && !next; ++i) {
            auto* child = static_cast<QtDirectoryBrowserItem*>(current->child(i));
            // Either the row's name text or the file's own name may match.
            if (child->nameText().compare(part, Qt::CaseInsensitive) == 0 ||
                child->fileInfo().fileName().compare(part, Qt::CaseInsensitive) == 0)
                next = child;
        }
        // An unknown part ends the walk: the folders opened so far stay open, but the current row
        // is not moved.
        if (!next) return;
        current = next;
    }
    setCurrentItem(current);
    scrollToItem(current);
    current->setOpen(true);
    // Done once at the end, when all the rows opened on the way are shown.
    fitColumns();
}

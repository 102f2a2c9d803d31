/*
 * Builds the rows of the folder tree, both for the PC's file system and for a Windows CE device,
 * and fills their cells. Opening a row lists its folder once: PC rows go through readFolder and
 * rowFor, device rows through Listing and childFor. A later refresh merges a new listing into the
 * existing children, so that kept rows keep their state. Cell texts are computed when the view
 * asks for them and stay cached until their column's stale bit is set again. The settings, the
 * icon provider and the column map are read through browser_, which can be null, so most uses test
 * it first.
 */
#include "gui/MobileExport/DirectoryBrowserItems.h"

#include "MobileDeviceExport/RapiHelper.h"
#include "gui/MobileExport/DirectoryBrowser.h"
#include "gui/MobileExport/FileTimeText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The system locale, asked once: asking the system per cell is slow.
const QLocale& systemLocale() {
    // Built on the first call and kept, so a change of the system's regional settings shows only
    // after a restart.
    static const QLocale locale = QLocale::system();
    return locale;
}

// Times in the short date-and-time pattern of the system locale, asked
// once: with a format type the system locale is asked for its pattern on
// every call.
const FileTimeText& shortTimes() {
    static const FileTimeText times(systemLocale(), systemLocale().dateTimeFormat(QLocale::ShortFormat));
    return times;
}

// An invalid time gives an empty cell rather than a made-up date.
QString timeText(const QDateTime& time) {
    return time.isValid() ? shortTimes().text(time.toMSecsSinceEpoch()) : QString();
}

// Not every file system records a birth time; the last change then stands in for it. pcTimeText
// applies the same fallback to a listed row.
QDateTime createdTime(const QFileInfo& info) {
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.lastModified();
}

// The last component of a device path written with "\" or "/".
QString lastComponent(const QString& path) {
    // Empty parts are skipped, so a trailing separator does no harm: "\Storage Card\Music\" gives
    // "Music". The root "\" has no parts at all and comes back as it is.
    const QStringList parts = QString(path)
                                  .replace(QLatin1Char('/'), QLatin1Char('\\'))
                                  .split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.last();
}

// Gives null when the view is some other tree widget, which is why the rows test browser_ before
// using it.
QtDirectoryBrowser* browserOf(QTreeWidget* view) { return qobject_cast<QtDirectoryBrowser*>(view); }

}  // namespace

// ---------------------------------------------------------------- base

QtDirectoryBrowserItem::QtDirectoryBrowserItem(QTreeWidget* view, const QString& text, int type)
    : QTreeWidgetItem(view, UserType + type), browser_(browserOf(view)), info_(text), type_(type) {}

// The browser is taken from the parent row, so every row below a top-level row shares its pointer.
// UserType is added to the type, and operator< relies on that offset to recognise these rows.
QtDirectoryBrowserItem::QtDirectoryBrowserItem(QtDirectoryBrowserItem* parent, const QString& text, int type)
    : QTreeWidgetItem(parent, UserType + type), browser_(parent->browser_), info_(text), type_(type) {}

// For rows of a listing: the row starts without a parent and is inserted later by addRows together
// with its siblings. The browser has to be passed in, as there is no parent to take it from.
QtDirectoryBrowserItem::QtDirectoryBrowserItem(QtDirectoryBrowser* browser, const QFileInfo& entry,
                                               const QtDirectoryBrowserPcStat& stat, int type)
    : QTreeWidgetItem(UserType + type), browser_(browser), info_(entry), stat_(stat), type_(type) {}

// The browser holds plain pointers to rows, such as the current one and the drop target, so each
// row reports its end to it.
QtDirectoryBrowserItem::~QtDirectoryBrowserItem() {
    if (browser_) browser_->forget(this);
}

// A row without a listing of its own passes the request up until a row that overrides this handles
// it. At a top-level row without an override nothing happens.
void QtDirectoryBrowserItem::refresh() {
    if (QtDirectoryBrowserItem* p = parentItem()) p->refresh();
}

// The file name of "/" is empty, so a volume root shows its whole path instead. A link on the PC
// reads "name -> target" when the setting asks for it.
QString QtDirectoryBrowserItem::nameText() const {
    const QString name = entryName();
    if (name.isEmpty()) return QDir::toNativeSeparators(info_.filePath());
    if (!isDeviceItem() && pcIsLink() && browser_ && browser_->settings().displaySymlinkTargets)
        return name + QStringLiteral(" -> ") + info_.symLinkTarget();
    return name;
}

// The Unix style walks the nine permissions in owner, group, other order and i % 3 picks the
// letter, so mode 0644 gives "rw-r--r--". The other style gives "R" for a row the user may not
// write and "H" for a hidden one, and "RH" for both.
QString QtDirectoryBrowserItem::flagsText() const {
    if (browser_ && browser_->settings().flagStyle == QtDirectoryBrowser::UnixStyle) {
        static const QFile::Permission bits[9] = {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner,
                                                  QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
                                                  QFile::ReadOther, QFile::WriteOther, QFile::ExeOther};
        static const char letters[] = "rwx";
        const QFile::Permissions p = pcPermissions();
        QString s;
        for (int i = 0; i < 9; ++i) s += p.testFlag(bits[i]) ? QLatin1Char(letters[i % 3]) : QLatin1Char('-');
        return s;
    }
    QString s;
    if (!pcWritable()) s += QLatin1Char('R');
    if (pcIsHidden()) s += QLatin1Char('H');
    return s;
}

// The "!" sorts before letters and digits, so folders come ahead of files: folder "src" becomes
// "!src" and precedes "a.txt". Columns other than the first get an empty key, which leaves such
// rows equal in a sort.
QString QtDirectoryBrowserItem::key(int column, bool) const {
    if (column != 0) return QString();
    const bool folder = isDeviceItem() ? type_ != RapiFileItem : pcIsDir();
    return folder ? QLatin1Char('!') + entryName() : entryName();
}

// setExpanded makes the view emit its expanded or collapsed signal before it returns. inOpen_ is
// set around the call so that the browser can tell this change from one made by the user. When the
// row already has the wanted state, only open_ is recorded.
void QtDirectoryBrowserItem::setOpen(bool open) {
    open_ = open;
    if (isExpanded() != open) {
        if (browser_) browser_->inOpen_ = true;
        setExpanded(open);
        if (browser_) browser_->inOpen_ = false;
    }
}

// The column is a position on the header and columnMap turns it into a column id. With a map of 0,
// 1, 4 the shown column 2 is id 4, the modified time. The cache and stale bits go by id, so they
// stay right when columns are shown or hidden.
QString QtDirectoryBrowserItem::text(int column) const {
    if (!browser_ || column < 0 || column >= browser_->settings().columnMap.size()) return QString();
    const int id = browser_->settings().columnMap.at(column);
    if (id < 0 || id > 8) return QString();
    // Only a stale cell is computed, and its bit is cleared first. Until the bit is set again the
    // cached text is returned, even if the row's data changed meanwhile.
    if (stale_.testBit(id)) {
        stale_.clearBit(id);
        switch (id) {
            case 0:
                cache_[0] = nameText();
                break;
            case 1:
                cache_[1] = sizeText();
                break;
            case 2:
                cache_[2] = typeText();
                break;
            case 3:
                cache_[3] = createdText();
                break;
            case 4:
                cache_[4] = modifiedText();
                break;
            case 5:
                cache_[5] = readText();
                break;
            case 6:
                cache_[6] = ownerText();
                break;
            case 7:
                cache_[7] = groupText();
                break;
            case 8:
                cache_[8] = flagsText();
                break;
        }
    }
    return cache_[id];
}

// The view gets its text from the cache above rather than from the item's stored data. Icons are
// limited to the first shown column, and the other roles keep the behaviour of the base class.
QVariant QtDirectoryBrowserItem::data(int column, int role) const {
    if (role == Qt::DisplayRole) return text(column);
    if (role == Qt::DecorationRole && column != 0) return QVariant();
    return QTreeWidgetItem::data(column, role);
}

bool QtDirectoryBrowserItem::operator<(const QTreeWidgetItem& other) const {
    const QTreeWidget* view = treeWidget();
    // A row outside a view has no sort column and is compared by name.
    const int column = view ? view->sortColumn() : 0;
    // Every row of the browser is one of ours, told by its type: cheaper
    // than a dynamic cast in the comparisons of a large folder's sort.
    if (other.type() < int(UserType) + DriveItem || other.type() > int(UserType) + RapiFileItem)
        return QTreeWidgetItem::operator<(other);
    // The range test above makes this cast valid. It needs the type values from DriveItem to
    // RapiFileItem to stay contiguous, and a new row type has to lie between them.
    const auto* o = static_cast<const QtDirectoryBrowserItem*>(&other);
    if (column != 0) return key(column, true) < o->key(column, true);
    // The name key of a row does not change while it lives: cached for the
    // comparisons of a sort.
    return sortKey() < o->sortKey();
}

// Made at the first comparison and then reused. Code that lets a living row change its name would
// have to clear sortKeyValid_ too, or the row keeps its old place.
const QString& QtDirectoryBrowserItem::sortKey() const {
    if (!sortKeyValid_) {
        sortKey_ = key(0, true);
        sortKeyValid_ = true;
    }
    return sortKey_;
}

namespace {
// A whole number right-aligned in `width` characters (none for 0 when
// zeroBlank), then `tail`: made as one string, once per row of a folder.
QString alignedNumber(qint64 value, int width, bool zeroBlank, QLatin1StringView tail) {
    // A 64-bit number needs at most 20 characters with its sign, so to_chars cannot run out of
    // room here.
    char digits[24];
    // With zeroBlank a value of 0 has length 0, which leaves the whole field blank.
    const int length =
        zeroBlank && value == 0 ? 0 : int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    // The field grows for a longer number instead of cutting it. For 1536 in a width of 10, length
    // is 4 and the digits start at position 6.
    const int field = std::max(width, length);
    QString text(field + tail.size(), QLatin1Char(' '));
    QChar* out = text.data();
    for (int i = 0; i < length; ++i) out[field - length + i] = QLatin1Char(digits[i]);
    for (qsizetype i = 0; i < tail.size(); ++i) out[field + i] = QLatin1Char(tail[i]);
    return text;
}
}  // namespace

// The units line up because each takes three characters after a field of five: 512 gives "  512
// B" and 1536 gives "  1.5 KB", the decimal sign following the locale. A limit belongs to the
// larger unit, so 1024 is already "1.0 KB". The unformatted style pads the plain number to ten
// characters and leaves 0 blank.
QString QtDirectoryBrowserItem::formatSize(qint64 size, int sizeStyle) {
    if (sizeStyle == QtDirectoryBrowser::UnformattedSize) return alignedNumber(size, 10, true, {});
    if (size < 1024) return alignedNumber(size, 5, false, QLatin1StringView("  B"));
    const QLocale& locale = systemLocale();
    auto scaled = [&](double value, const char* unit) {
        return locale.toString(value, 'f', 1).rightJustified(5, QLatin1Char(' ')) + QLatin1Char(' ') +
               QLatin1String(unit);
    };
    if (size < (qint64(1) << 20)) return scaled(double(size) / 1024.0, "KB");
    if (size < (qint64(1) << 30)) return scaled(double(size) / double(1 << 20), "MB");
    // GB is the largest unit, so bigger sizes just get longer numbers and may exceed the five
    // characters.
    return scaled(double(size) / double(qint64(1) << 30), "GB");
}

// A missing or empty picture leaves the row's present icon alone.
void QtDirectoryBrowserItem::setIconPixmap(const QPixmap* pixmap) {
    if (!pixmap || pixmap->isNull()) return;
    // Rows showing the same picture share one icon rather than one icon
    // engine per row of a large folder. Kept until the process ends, never
    // destroyed after the application object.
    static auto* icons = new QHash<qint64, QIcon>;
    // Copies of a pixmap share their cache key until one is changed, so the key stands for the
    // picture itself.
    auto it = icons->constFind(pixmap->cacheKey());
    if (it == icons->constEnd()) {
        // Keeps the table from growing without end when many files bring their own pictures. Rows
        // that already have an icon hold a shared copy, so clearing the table does not affect
        // them.
        if (icons->size() > 512) icons->clear();
        // Clearing invalidates the iterator, so it is taken anew from the insertion.
        it = icons->insert(pixmap->cacheKey(), QIcon(*pixmap));
    }
    setIcon(0, *it);
}

// A folder is listed only when it is opened, so the expander must be shown before any child
// exists. Without it the user could not open the folder to fill it.
void QtDirectoryBrowserItem::setExpandable(bool on) {
    setChildIndicatorPolicy(on ? ShowIndicator : DontShowIndicatorWhenChildless);
}

namespace {

// The nanoseconds count forward even before 1970, so the sum holds there too: -1 s and 500000000
// ns give -500.
qint64 msecsOf(const struct statx_timestamp& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; }

// The kind of a listed entry the listing filter asks about, as the file
// info would answer it (file and folder follow links).
struct ListedKind {
    bool exists = false, file = false, dir = false, link = false;
};

// Whether an entry passes the listing filter, by the rules of Qt's own
// directory listing (which the rows were listed with before): links and
// hidden entries only when asked, "system" entries (neither file, folder nor
// link, or a dangling link) only with QDir::System, files and folders by
// their flags, and the permission flags all asked for when some but not all
// are given.
bool passesFilter(QDir::Filters filter, const QString& name, const ListedKind& kind, int dir,
                  const char* native) {
    // NoFilter has all bits set, so the tests below would read it as asking for NoSymLinks too. It
    // is therefore replaced by the plain set of entries first.
    if (filter == QDir::NoFilter) filter = QDir::AllEntries;
    const bool system = filter.testFlag(QDir::System);
    // With System asked for as well, a dangling link still passes, because it then counts as a
    // system entry.
    if (filter.testFlag(QDir::NoSymLinks) && kind.link && (!system || kind.exists)) return false;
    if (!filter.testFlag(QDir::Hidden) && name.startsWith(QLatin1Char('.'))) return false;
    // Without System this drops sockets, pipes and devices, and links whose target is gone.
    if (!system && (!(kind.file || kind.dir || kind.link) || (kind.link && !kind.exists))) return false;
    // A link to a folder has dir set, as the kind follows links, so it is subject to the folder
    // flags here and not to the file flag.
    if (!(filter & (QDir::Dirs | QDir::AllDirs)) && kind.dir) return false;
    if (!filter.testFlag(QDir::Files) && kind.file) return false;
    const QDir::Filters permissions = filter & QDir::PermissionMask;
    // None or all three of the permission flags mean no test, which spares the system calls below.
    if (permissions && permissions != QDir::PermissionMask) {
        const std::pair<QDir::Filter, int> tests[3] = {
            {QDir::Readable, R_OK}, {QDir::Writable, W_OK}, {QDir::Executable, X_OK}};
        // The name is resolved against the open folder and links are followed, so the test
        // concerns the target. The first permission that is asked for and missing rejects the
        // entry.
        for (const auto& [flag, what] : tests)
            if (permissions.testFlag(flag) && ::faccessat(dir, native, what, 0) != 0) return false;
    }
    return true;
}

// One pass over a folder with our own reader: its entries under the listing
// filter but "." and "..", the link flag from the folder itself (looked up
// when the file system does not say), one statx per entry relative to the
// open folder that follows links as the file info would, and the write test
// when the attribute column needs it. The rows' file infos are made from
// their paths without reading them.
template <class Take>
void readFolder(const QString& path, QDir::Filters filter, bool writeTest, Take&& take) {
    FileTimeText::readZone();
    // A path that is no folder, or may not be opened, ends the reading without an error, so
    // callers see it as an empty folder. relistFolder then removes the rows it had.
    const int dir = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    // On success the listing owns the descriptor and closedir closes it. Only when this call fails
    // does it have to be closed by hand. The descriptor remains usable for the calls relative to
    // the folder until then.
    DIR* listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return;
    }
    // The root already ends with a slash; adding another would give "//name".
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    while (const dirent* e = ::readdir(listing)) {
        const char* native = e->d_name;
        // Only the two exact names are skipped. ".profile" and "..x" go on to the filter, where
        // the Hidden flag decides.
        if (native[0] == '.' && (native[1] == 0 || (native[1] == '.' && native[2] == 0))) continue;
        ListedKind kind;
        kind.link = e->d_type == DT_LNK;
        // Some file systems leave the type open. The entry itself is then looked up without
        // following it, since the statx below describes the target and could not tell a link.
        if (e->d_type == DT_UNKNOWN) {
            struct stat own;
            kind.link = ::fstatat(dir, native, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
        }
        QtDirectoryBrowserPcStat stat;
        stat.link = kind.link ? 1 : 0;
        constexpr unsigned used = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_ATIME;
        struct statx s;
        // For a dangling link this fails: exists and valid stay false while the link flag is kept,
        // so the entry can still be listed as a link.
        if (::statx(dir, native, AT_STATX_SYNC_AS_STAT, used | STATX_BTIME, &s) == 0) {
            kind.exists = true;
            if (s.stx_mask & STATX_TYPE) {
                kind.file = S_ISREG(s.stx_mode);
                kind.dir = S_ISDIR(s.stx_mode);
            }
            // The birth time is not among the required fields. Where it is missing it is stored as
            // 0, which pcTimeText replaces by the modified time.
            if ((s.stx_mask & used) == used) {
                stat.valid = true;
                stat.size = qint64(s.stx_size);
                stat.mode = s.stx_mode;
                stat.birth = (s.stx_mask & STATX_BTIME) ? msecsOf(s.stx_btime) : 0;
                stat.modified = msecsOf(s.stx_mtime);
                stat.read = msecsOf(s.stx_atime);
            } else {
                // A file system that cannot say all of it: the row asks its
                // file info, as rows made from a path do.
                stat.link = -1;
            }
        }
        // File names are UTF-8 here, as QFile::decodeName takes them.
        const QString name = QString::fromUtf8(native);
        if (!passesFilter(filter, name, kind, dir, native)) continue;
        // As the file info tests it: may this user write it.
        if (writeTest) stat.writable = ::faccessat(dir, native, W_OK, 0) == 0 ? 1 : 0;
        // Entries are handed on in the order the folder yields them, which is not sorted. Making a
        // file info from a path reads nothing, so the cost stays at the calls above.
        take(QFileInfo(prefix + name), name, stat);
    }
    ::closedir(listing);
}

// The test costs one more system call per entry and only the Windows style of a shown flags column
// displays it. Rows listed without it ask their file info in pcWritable if the need arises.
bool writeTestWanted(const QtDirectoryBrowser* browser) {
    return browser && browser->settings().flagStyle == QtDirectoryBrowser::WindowsStyle &&
           browser->settings().columnMap.contains(QtDirectoryBrowser::FlagsColumn);
}

}  // namespace

// Chooses the class of a listed entry. The caller owns the new row until it is inserted, and must
// expect null, which means that the entry is not to be shown.
QtDirectoryBrowserItem* QtDirectoryBrowserItem::rowFor(const QFileInfo& entry, const QString& name,
                                                       const QtDirectoryBrowserPcStat& stat) const {
    QtDirectoryBrowserItem* row = nullptr;
    // A negative link value means that the listing could not tell, so this and the next line ask
    // the file info instead.
    const bool link = stat.link >= 0 ? stat.link == 1 : entry.isSymLink();
    const bool folder = stat.link >= 0 ? stat.valid && S_ISDIR(stat.mode) : entry.isDir();
    // A link to a folder becomes a file row, which cannot be opened, so links that point back up
    // cannot make the tree endless. With only folders displayed such a link gets no row.
    if (folder && !link)
        row = new QtDirectoryBrowserItemDirectory(browser_, entry, stat);
    else if (!(browser_ && browser_->settings().directoriesOnly))
        row = new QtDirectoryBrowserItemFile(browser_, entry, stat);
    if (row) row->name_ = name;
    return row;
}

// Rows made from a path have no stored name and ask the file info. Listed rows got theirs in
// rowFor.
QString QtDirectoryBrowserItem::entryName() const { return name_.isNull() ? info_.fileName() : name_; }

void QtDirectoryBrowserItem::addRows(QList<QTreeWidgetItem*> rows) {
    if (rows.isEmpty()) return;
    // Unsorted views show the folder's order: by name, ignoring case.
    if (!treeWidget() || !treeWidget()->isSortingEnabled())
        std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            // The view does not sort in this case, so the order set here is the one shown. Names
            // that differ only in case keep the order in which they were read.
            return static_cast<QtDirectoryBrowserItem*>(a)->info_.fileName().compare(
                       static_cast<QtDirectoryBrowserItem*>(b)->info_.fileName(), Qt::CaseInsensitive) < 0;
        });
    // Added at once: one insertion for the view instead of one per row.
    SortPause pause(this);
    // From here on this row owns the new ones. The pause ends when the method returns, which is
    // after the insertion, so the sort covers them.
    addChildren(rows);
}

// Appends rows without looking for existing ones, so it must run only while listed_ is false, as
// both setOpen methods check. The flag is set even if the folder cannot be read; a later
// relistFolder reads it again.
void QtDirectoryBrowserItem::listFolder() {
    listed_ = true;
    const QDir::Filters filter = browser_ ? browser_->settings().listFilter : QDir::Dirs | QDir::Files;
    QList<QTreeWidgetItem*> rows;
    readFolder(info_.absoluteFilePath(), filter, writeTestWanted(browser_),
               [&](const QFileInfo& entry, const QString& name, const QtDirectoryBrowserPcStat& stat) {
                   if (QtDirectoryBrowserItem* row = rowFor(entry, name, stat)) rows.append(row);
               });
    addRows(std::move(rows));
}

QtDirectoryBrowserItem::SortPause::SortPause(QtDirectoryBrowserItem* item) : item_(item) {
    // The rows of a listing are added unsorted and sorted once afterwards.
    if (item_->treeWidget() && item_->treeWidget()->isSortingEnabled()) {
        // Remembered only when sorting was on, so the destructor restores just what was switched
        // off here and a pause inside another one does nothing.
        view_ = item_->treeWidget();
        view_->setSortingEnabled(false);
    }
}

QtDirectoryBrowserItem::SortPause::~SortPause() {
    // Sorting on again sorts the rows once.
    if (view_) view_->setSortingEnabled(true);
}

// Merges a new reading into the children, so rows still present keep their expansion, selection
// and own children. For a folder not yet opened only the cached file info is dropped, as its first
// opening will list it.
void QtDirectoryBrowserItem::relistFolder() {
    info_.refresh();
    if (!listed_) return;
    // The current children; an entry keeps the first child of its name.
    QList<QtDirectoryBrowserItem*> children;
    // Filled from the last child to the first, so that an earlier index replaces a later one. For
    // children a, b, a the entry of "a" goes from 2 to 0.
    QHash<QString, int> firstOfName;
    for (int i = 0; i < childCount(); ++i) children.append(static_cast<QtDirectoryBrowserItem*>(child(i)));
    for (int i = int(children.size()) - 1; i >= 0; --i) firstOfName.insert(children[i]->info_.fileName(), i);
    std::vector<bool> kept(size_t(children.size()), false);
    const QDir::Filters filter = browser_ ? browser_->settings().listFilter : QDir::Dirs | QDir::Files;
    QList<QTreeWidgetItem*> rows;
    readFolder(info_.absoluteFilePath(), filter, writeTestWanted(browser_),
               [&](const QFileInfo& entry, const QString& name, const QtDirectoryBrowserPcStat& stat) {
                   const auto it = firstOfName.constFind(name);
                   if (it != firstOfName.constEnd()) {
                       // Kept with its state; its texts are recomputed from
                       // this reading once marked stale.
                       kept[size_t(*it)] = true;
                       children[*it]->stat_ = stat;
                       // Each child is matched once. If two file names decode to the same text,
                       // the second finds no entry and gets a row of its own.
                       firstOfName.erase(it);
                   } else if (QtDirectoryBrowserItem* row = rowFor(entry, name, stat)) {
                       rows.append(row);
                   }
               });
    // Deleted only after the reading, because the name table holds indexes into this list.
    // Deleting a child also takes it and its subtree out of the view.
    for (int i = 0; i < children.size(); ++i)
        if (!kept[size_t(i)]) delete children[i];
    addRows(std::move(rows));
}

// Uses the times of the listing when they are complete, else the file info. Any column other than
// created and modified gives the read time.
QString QtDirectoryBrowserItem::pcTimeText(int column) const {
    if (stat_.valid) {
        const qint64 ms = column == QtDirectoryBrowser::CreatedColumn
                              ? (stat_.birth ? stat_.birth : stat_.modified)
                          : column == QtDirectoryBrowser::ModifiedColumn ? stat_.modified
                                                                         : stat_.read;
        // In the listing 0 stands for an unknown time, so it gives an empty cell instead of 1
        // January 1970.
        return ms ? shortTimes().text(ms) : QString();
    }
    return timeText(column == QtDirectoryBrowser::CreatedColumn    ? createdTime(info_)
                    : column == QtDirectoryBrowser::ModifiedColumn ? info_.lastModified()
                                                                   : info_.lastRead());
}

// Follows links, since the mode is that of the target. A link to a folder therefore counts as a
// folder in key and sorts among them, although its row is a file row. A dangling link has no valid
// reading and is no folder.
bool QtDirectoryBrowserItem::pcIsDir() const {
    if (stat_.link < 0) return info_.isDir();
    return stat_.valid && S_ISDIR(stat_.mode);
}

bool QtDirectoryBrowserItem::pcIsLink() const {
    return stat_.link >= 0 ? stat_.link == 1 : info_.isSymLink();
}

bool QtDirectoryBrowserItem::pcIsHidden() const {
    // Hidden here means a name beginning with a dot, as the file info says.
    return stat_.link >= 0 ? entryName().startsWith(QLatin1Char('.')) : info_.isHidden();
}

// Needs a browser with an icon provider; the callers in this file test both. For a listed row the
// kind is passed along in the order file, folder, link, so the provider need not look at the disk.
const QPixmap* QtDirectoryBrowserItem::pcPixmap(bool open) const {
    QtDirectoryBrowserNamespace::QWindowsIconProvider* icons = browser_->iconProvider();
    if (stat_.link < 0) return open ? icons->openPixmap(info_) : icons->pixmap(info_);
    const bool exists = stat_.valid;
    return icons->pixmap(info_,
                         {exists && S_ISREG(stat_.mode), exists && S_ISDIR(stat_.mode), stat_.link == 1});
}

// A negative value means that the listing made no write test.
bool QtDirectoryBrowserItem::pcWritable() const {
    return stat_.writable >= 0 ? stat_.writable == 1 : info_.isWritable();
}

// Qt's permission flags have other values than the mode bits, so they are translated one by one.
// Mode 0600 sets just ReadOwner and WriteOwner.
QFile::Permissions QtDirectoryBrowserItem::pcPermissions() const {
    if (!stat_.valid) return info_.permissions();
    static const std::pair<quint32, QFile::Permission> bits[9] = {
        {S_IRUSR, QFile::ReadOwner}, {S_IWUSR, QFile::WriteOwner}, {S_IXUSR, QFile::ExeOwner},
        {S_IRGRP, QFile::ReadGroup}, {S_IWGRP, QFile::WriteGroup}, {S_IXGRP, QFile::ExeGroup},
        {S_IROTH, QFile::ReadOther}, {S_IWOTH, QFile::WriteOther}, {S_IXOTH, QFile::ExeOther}};
    QFile::Permissions p;
    for (const auto& [bit, permission] : bits)
        if (stat_.mode & bit) p |= permission;
    return p;
}

// ---------------------------------------------------------------- PC rows

QtDirectoryBrowserItemDevice::QtDirectoryBrowserItemDevice(QTreeWidget* view, const QString& text)
    : QtDirectoryBrowserItem(view, text, DriveItem) {
    init();
}

QtDirectoryBrowserItemDevice::QtDirectoryBrowserItemDevice(QtDirectoryBrowserItem* parent,
                                                           const QString& text)
    : QtDirectoryBrowserItem(parent, text, DriveItem) {
    init();
}

// A drive or start folder gets its expander without a test whether it can be read, unlike the
// folders below it.
void QtDirectoryBrowserItemDevice::init() {
    setExpandable(true);
    if (browser_ && browser_->iconProvider()) setIconPixmap(pcPixmap(false));
    expandable_ = true;
}

QString QtDirectoryBrowserItemDevice::path() const {
    // A volume root by its name ("/"); a start folder by its whole path, so
    // that a copy into it never lands in the working folder.
    return info_.fileName().isEmpty() ? nameText() : info_.absoluteFilePath();
}

// Replaces the base key: these rows sort by the text shown in the column, in every column and
// without the folder mark.
QString QtDirectoryBrowserItemDevice::key(int column, bool) const { return text(column); }

// The children are inserted before the row expands, so the view opens it with its content. Closing
// and opening again shows the same rows without reading the disk.
void QtDirectoryBrowserItemDevice::setOpen(bool open) {
    if (open && !listed_) listFolder();
    QtDirectoryBrowserItem::setOpen(open);
}

QtDirectoryBrowserItemDirectory::QtDirectoryBrowserItemDirectory(QTreeWidget* view, const QString& text)
    : QtDirectoryBrowserItem(view, text, DirectoryItem) {
    init();
}

QtDirectoryBrowserItemDirectory::QtDirectoryBrowserItemDirectory(QtDirectoryBrowserItem* parent,
                                                                 const QString& text)
    : QtDirectoryBrowserItem(parent, text, DirectoryItem) {
    init();
}

QtDirectoryBrowserItemDirectory::QtDirectoryBrowserItemDirectory(QtDirectoryBrowser* browser,
                                                                 const QFileInfo& entry,
                                                                 const QtDirectoryBrowserPcStat& stat)
    : QtDirectoryBrowserItem(browser, entry, stat, DirectoryItem) {
    init();
}

// A folder the user may not read gets no expander. The test asks the file info, which looks at the
// disk once for each folder row.
void QtDirectoryBrowserItemDirectory::init() {
    const bool readable = info_.isReadable();
    setExpandable(readable);
    if (browser_ && browser_->iconProvider()) setIconPixmap(pcPixmap(false));
    expandable_ = readable;
}

QString QtDirectoryBrowserItemDirectory::createdText() const {
    return pcTimeText(QtDirectoryBrowser::CreatedColumn);
}
QString QtDirectoryBrowserItemDirectory::modifiedText() const {
    return pcTimeText(QtDirectoryBrowser::ModifiedColumn);
}
QString QtDirectoryBrowserItemDirectory::readText() const {
    return pcTimeText(QtDirectoryBrowser::ReadColumn);
}

// Like a drive row, but the icon is also set for the new state, before the base class expands or
// collapses the row.
void QtDirectoryBrowserItemDirectory::setOpen(bool open) {
    if (open && !listed_) listFolder();
    if (browser_ && browser_->iconProvider()) setIconPixmap(open ? pcPixmap(true) : pcPixmap(false));
    QtDirectoryBrowserItem::setOpen(open);
}

QtDirectoryBrowserItemFile::QtDirectoryBrowserItemFile(QTreeWidget* view, const QString& text)
    : QtDirectoryBrowserItem(view, text, FileItem) {
    init();
}

QtDirectoryBrowserItemFile::QtDirectoryBrowserItemFile(QtDirectoryBrowserItem* parent, const QString& text)
    : QtDirectoryBrowserItem(parent, text, FileItem) {
    init();
}

QtDirectoryBrowserItemFile::QtDirectoryBrowserItemFile(QtDirectoryBrowser* browser, const QFileInfo& entry,
                                                       const QtDirectoryBrowserPcStat& stat)
    : QtDirectoryBrowserItem(browser, entry, stat, FileItem) {
    init();
}

void QtDirectoryBrowserItemFile::init() {
    setChildIndicatorPolicy(DontShowIndicator);
    if (browser_ && browser_->iconProvider()) setIconPixmap(pcPixmap(false));
}

// The size known for a link is that of its target, so a link shows none.
QString QtDirectoryBrowserItemFile::sizeText() const {
    if (pcIsLink()) return QString();
    return formatSize(stat_.valid ? stat_.size : info_.size(), browser_ ? browser_->settings().sizeStyle : 1);
}

QString QtDirectoryBrowserItemFile::typeText() const {
    return pcIsLink() ? QObject::tr("Verknüpfung") : QObject::tr("Datei");
}

QString QtDirectoryBrowserItemFile::createdText() const {
    return pcTimeText(QtDirectoryBrowser::CreatedColumn);
}
QString QtDirectoryBrowserItemFile::modifiedText() const {
    return pcTimeText(QtDirectoryBrowser::ModifiedColumn);
}
QString QtDirectoryBrowserItemFile::readText() const { return pcTimeText(QtDirectoryBrowser::ReadColumn); }

// ---------------------------------------------------------------- device rows

namespace {

// Bits of the Windows file attributes as they arrive in dwFileAttributes.
constexpr quint32 AttrReadOnly = 0x1, AttrHidden = 0x2, AttrDirectory = 0x10;
// The fields that textsOf, takeTexts and childFor read from a record. A flag removed here leaves
// its field without a usable value. Of the size only the low 32 bits are requested.
constexpr quint32 ListFlags =
    FAF_ATTRIBUTES | FAF_CREATION_TIME | FAF_LASTACCESS_TIME | FAF_LASTWRITE_TIME | FAF_SIZE_LOW | FAF_NAME;

struct EntryTexts {
    QString name, modified, created, read, attributes;
};

// Copies everything a row needs out of a record, so no row points into the buffer that Listing
// gives back.
EntryTexts textsOf(const CE_FIND_DATA& e) {
    EntryTexts t;
    // The name is NUL-terminated within its 260 units; a record without the
    // terminator is cut at the end of the field, never read beyond it.
    int n = 0;
    while (n < 260 && e.cFileName[n] != 0) ++n;
    t.name = QString::fromUtf16(e.cFileName, n);
    t.modified = QtDirectoryBrowserRapiItem::fileTimeText(e.ftLastWriteTime.dwLowDateTime,
                                                          e.ftLastWriteTime.dwHighDateTime);
    t.created = QtDirectoryBrowserRapiItem::fileTimeText(e.ftCreationTime.dwLowDateTime,
                                                         e.ftCreationTime.dwHighDateTime);
    t.read = QtDirectoryBrowserRapiItem::fileTimeText(e.ftLastAccessTime.dwLowDateTime,
                                                      e.ftLastAccessTime.dwHighDateTime);
    // At most one letter, read-only first: attributes 0x3 show "R" and 0x2 show "H".
    if (e.dwFileAttributes & AttrReadOnly)
        t.attributes = QStringLiteral("R");
    else if (e.dwFileAttributes & AttrHidden)
        t.attributes = QStringLiteral("H");
    return t;
}

// One listing of the service, given back on every way out.
struct Listing {
    quint32 count = 0;
    CE_FIND_DATA* data = nullptr;
    bool ok = false;
    explicit Listing(const QString& pattern, quint32 flags) {
        // A pattern that is too long is not sent; ok stays false, which callers treat like a
        // failed listing.
        if (pattern.size() > RapiHelper::MaxPatternLength) return;
        const std::u16string text(reinterpret_cast<const char16_t*>(pattern.utf16()), size_t(pattern.size()));
        ok = RapiHelper::instance().findAllFiles(text.c_str(), flags, &count, &data);
        // A failed call may have touched the count, so it is reset and a loop over the records
        // does nothing.
        if (!ok) count = 0;
    }
    ~Listing() { RapiHelper::instance().freeBuffer(data); }
    // Two copies would both give back the same buffer.
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
};

}  // namespace

// A day has 864000000000 ticks and a second 10000000. For 116444736000000000 ticks days is 134774,
// which gives "01.01.1970 00:00". With 45000 seconds of the day the time reads 12:30. Seconds are
// dropped and the time is not converted to a local zone.
QString QtDirectoryBrowserRapiItem::fileTimeText(quint32 low, quint32 high) {
    // 100-ns intervals since 1 January 1601, split into calendar fields.
    const quint64 ticks = (quint64(high) << 32) | low;
    const qint64 days = qint64(ticks / 864000000000ULL);
    const qint64 secondsOfDay = qint64((ticks / 10000000ULL) % 86400ULL);
    const QDate date = QDate(1601, 1, 1).addDays(days);
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(secondsOfDay / 3600, 2, 10, QLatin1Char('0'))
        .arg((secondsOfDay / 60) % 60, 2, 10, QLatin1Char('0'));
}

// Child paths are made by appending a name to this, so it has to end with exactly one separator:
// "/My Documents" gives "\My Documents\", while "\" stays as it is.
QString QtDirectoryBrowserRapiItem::childBase() const {
    const QString p = QString(path()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return p.endsWith(QLatin1Char('\\')) ? p : p + QLatin1Char('\\');
}

QString QtDirectoryBrowserRapiItem::pattern() const { return childBase() + QLatin1Char('*'); }

// Renews an existing row during a relisting. The cells still show their cached texts until the
// columns are marked stale.
void QtDirectoryBrowserRapiItem::takeTexts(const CE_FIND_DATA& e) {
    const EntryTexts t = textsOf(e);
    modified_ = t.modified;
    created_ = t.created;
    read_ = t.read;
    attributes_ = t.attributes;
    if (type_ == RapiFileItem) size_ = e.nFileSizeLow;
}

// Each new row attaches itself to this one through its constructor, which therefore owns it; the
// pointer is not needed here. Entries without a name and the two dot entries are skipped.
void QtDirectoryBrowserRapiItem::childFor(const CE_FIND_DATA& e, const QString& base) {
    const EntryTexts t = textsOf(e);
    if (t.name.isEmpty() || t.name == QLatin1String(".") || t.name == QLatin1String("..")) return;
    const QString child = base + t.name;
    if (e.dwFileAttributes & AttrDirectory)
        new QtDirectoryBrowserItemRapiDirectory(this, child, t.name, t.created, t.modified, t.read,
                                                t.attributes);
    else if (!(browser_ && browser_->settings().directoriesOnly))
        new QtDirectoryBrowserItemRapiFile(this, child, t.name, e.nFileSizeLow, t.created, t.modified, t.read,
                                           t.attributes);
}

namespace {
// When only folders are displayed, the device is asked to leave the files out, so fewer records
// are transferred.
quint32 flagsFor(const QtDirectoryBrowser* b) {
    return (b && b->settings().directoriesOnly) ? (ListFlags | FAF_FOLDERS_ONLY) : ListFlags;
}

// Without the filter everything passes, and files pass in either case. A folder passes only if it
// is a storage card or lies on one, so with no card found none does.
bool keepEntry(const CE_FIND_DATA& e, const QString& base, const QStringList& cards, bool filter) {
    if (!filter || !(e.dwFileAttributes & AttrDirectory)) return true;
    // The closing backslash lets "\Storage Card" match a card path whether or not that ends with
    // one.
    const QString p = base + textsOf(e).name + QLatin1Char('\\');
    for (const QString& card : cards)
        if (p.startsWith(card, Qt::CaseInsensitive)) return true;
    return false;
}
}  // namespace

// The caller must hold a connected session and clear old children first, as rows are only
// appended. The cards are asked for only when the filter needs them. False means that no row was
// added.
bool QtDirectoryBrowserRapiItem::listDevice(bool storageFilter) {
    Listing listing(pattern(), flagsFor(browser_));
    if (!listing.ok) return false;
    const QStringList cards = storageFilter ? RapiHelper::instance().listStorageCardFolders() : QStringList();
    const QString base = childBase();
    for (quint32 i = 0; i < listing.count; ++i)
        if (keepEntry(listing.data[i], base, cards, storageFilter)) childFor(listing.data[i], base);
    return true;
}

// Merges a new listing into the children, as relistFolder does for the PC. A failed listing
// returns before any row is touched, so a lost connection does not empty the tree. The caller must
// hold the session.
bool QtDirectoryBrowserRapiItem::relistDevice(bool storageFilter) {
    Listing listing(pattern(), flagsFor(browser_));
    if (!listing.ok) return false;
    const QStringList cards = storageFilter ? RapiHelper::instance().listStorageCardFolders() : QStringList();
    const QString base = childBase();
    QList<QtDirectoryBrowserRapiItem*> children;
    QList<bool> seen;
    // The children are collected before rows are added, so a row made in the loop below is not
    // taken for an old one.
    for (int i = 0; i < childCount(); ++i) {
        children.append(static_cast<QtDirectoryBrowserRapiItem*>(child(i)));
        seen.append(false);
    }
    for (quint32 i = 0; i < listing.count; ++i) {
        const CE_FIND_DATA& e = listing.data[i];
        if (!keepEntry(e, base, cards, storageFilter)) continue;
        const QString name = textsOf(e).name;
        bool matched = false;
        for (int c = 0; c < children.size(); ++c) {
            // Names are compared with their case. A child already matched is passed over, so two
            // records of one name cannot claim the same row.
            if (!seen[c] && children[c]->info_.fileName() == name) {
                seen[c] = true;
                children[c]->takeTexts(e);
                matched = true;
                break;
            }
        }
        if (!matched) childFor(e, base);
    }
    // Removes rows whose entry is gone and also those the present filters now leave out, such as
    // files after the browser was set to folders only.
    for (int c = 0; c < children.size(); ++c)
        if (!seen[c]) delete children[c];
    return true;
}

QtDirectoryBrowserItemRapiDevice::QtDirectoryBrowserItemRapiDevice(QTreeWidget* view, const QString& label)
    : QtDirectoryBrowserRapiItem(view, lastComponent(label), RapiDeviceItem) {
    // The row shows only the last component, so the whole label is kept here for path().
    devicePath_ = label;
    init();
}

QtDirectoryBrowserItemRapiDevice::QtDirectoryBrowserItemRapiDevice(QtDirectoryBrowserItem* parent,
                                                                   const QString& label)
    : QtDirectoryBrowserRapiItem(parent, lastComponent(label), RapiDeviceItem) {
    devicePath_ = label;
    init();
}

void QtDirectoryBrowserItemRapiDevice::init() {
    setExpandable(true);
    setIcon(0, QIcon(devicePixmap()));
    expandable_ = true;
}

// A label that is no path, such as a plain device name, stands for the root of the device.
QString QtDirectoryBrowserItemRapiDevice::path() const {
    if (devicePath_.startsWith(QLatin1Char('\\')) || devicePath_.startsWith(QLatin1Char('/')))
        return devicePath_;
    return QStringLiteral("\\");
}

// The session lasts until the method returns and covers the listing. Without a connection the row
// keeps its present state, and this applies to closing as well.
void QtDirectoryBrowserItemRapiDevice::setOpen(bool open) {
    RapiSession session;
    if (!session.isConnected()) return;
    if (open && !listed_) {
        // Listing only appends, so any children are removed first. They are detached from the row
        // before they are deleted.
        qDeleteAll(takeChildren());
        if (!listDevice(browser_ && browser_->settings().storageCardsOnly)) return;
        // Set only after success, so a device that did not answer is asked again at the next
        // opening.
        listed_ = true;
    }
    QtDirectoryBrowserItem::setOpen(open);
}

// A device not yet opened has nothing to renew; its first opening lists it.
void QtDirectoryBrowserItemRapiDevice::refresh() {
    RapiSession session;
    if (!session.isConnected() || !listed_) return;
    relistDevice(browser_ && browser_->settings().storageCardsOnly);
}

// Draws the icon in code, so it depends on no image file or icon theme.
QPixmap QtDirectoryBrowserItemRapiDevice::devicePixmap() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x80, 0x40, 0x00));
    p.setBrush(QColor(0xf0, 0x8c, 0x1e));  // orange frame
    // The outline adds one pixel to the width and height, so the frame covers 10 by 16 pixels and
    // just fits the height of the picture.
    p.drawRect(3, 0, 9, 15);
    // Without a pen the shapes below cover exactly their given size.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xc8, 0x3c));  // green screen
    p.drawRect(5, 2, 6, 8);
    p.setBrush(QColor(0x50, 0x50, 0x50));  // keys
    p.drawRect(5, 12, 2, 2);
    p.drawRect(9, 12, 2, 2);
    return pixmap;
}

QtDirectoryBrowserItemRapiDirectory::QtDirectoryBrowserItemRapiDirectory(
    QtDirectoryBrowserItem* parent, const QString& devicePath, const QString& name, const QString& created,
    const QString& modified, const QString& read, const QString& attributes)
    : QtDirectoryBrowserRapiItem(parent, name, RapiDirectoryItem) {
    devicePath_ = devicePath;
    created_ = created;
    modified_ = modified;
    read_ = read;
    attributes_ = attributes;
    setExpandable(true);
    // The folder is not on the PC, so the generic icon is requested by attributes with an empty
    // path and the disk is not consulted.
    if (browser_ && browser_->iconProvider())
        setIconPixmap(browser_->iconProvider()->shellPixmap(QString(), true, true));
    expandable_ = true;
}

// The column is ignored, so device folders have the same name key whichever column the view sorts
// by.
QString QtDirectoryBrowserItemRapiDirectory::key(int, bool) const { return QLatin1Char('!') + nameText(); }

void QtDirectoryBrowserItemRapiDirectory::setOpen(bool open) {
    RapiSession session;
    if (!session.isConnected()) return;
    if (open && !listed_) {
        // Marked before the attempt, unlike the device row, so refresh will still relist this
        // folder after a failed first listing.
        listed_ = true;
        qDeleteAll(takeChildren());
        if (!listDevice(false)) {
            // Records the row as closed and collapses it if the view had already expanded it.
            QtDirectoryBrowserItem::setOpen(false);
            return;
        }
        // Once children exist the expander depends on them and goes away if a refresh removes them
        // all. A folder found empty keeps the expander it was given at creation.
        if (childCount() > 0) setChildIndicatorPolicy(DontShowIndicatorWhenChildless);
    }
    if (browser_ && browser_->iconProvider())
        setIconPixmap(open ? browser_->iconProvider()->shellOpenPixmap(QString(), true, true)
                           : browser_->iconProvider()->shellPixmap(QString(), true, true));
    QtDirectoryBrowserItem::setOpen(open);
}

// The storage filter applies only to the device's top level, so folders below it relist
// everything, as they do when first opened.
void QtDirectoryBrowserItemRapiDirectory::refresh() {
    RapiSession session;
    if (!session.isConnected() || !listed_) return;
    relistDevice(false);
}

QtDirectoryBrowserItemRapiFile::QtDirectoryBrowserItemRapiFile(QtDirectoryBrowserItem* parent,
                                                               const QString& devicePath, const QString& name,
                                                               quint32 size, const QString& created,
                                                               const QString& modified, const QString& read,
                                                               const QString& attributes)
    : QtDirectoryBrowserRapiItem(parent, name, RapiFileItem) {
    devicePath_ = devicePath;
    size_ = size;
    created_ = created;
    modified_ = modified;
    read_ = read;
    attributes_ = attributes;
    setChildIndicatorPolicy(DontShowIndicator);
    // Only the extension matters for the icon, since the file cannot be looked up on the PC:
    // "\Docs\list.txt" gives ".txt", and a path without a dot gives an empty extension.
    const qsizetype dot = devicePath.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : devicePath.mid(dot);
    if (browser_ && browser_->iconProvider())
        setIconPixmap(browser_->iconProvider()->shellPixmap(extension, true, false));
}

// Uses the size from the device's listing with the same formatting as PC rows, so 2048 reads "
// 2.0 KB" in the formatted style.
QString QtDirectoryBrowserItemRapiFile::sizeText() const {
    return formatSize(size_, browser_ ? browser_->settings().sizeStyle : 1);
}

#pragma once
// A tree of the PC's folders (its drives or chosen start folders) and of a
// Windows CE device's folders reached through the remote API, with columns
// chosen on the header, a small Copy/Paste menu, dragging rows out, dropping
// files onto a row (copies between the PC and the device) and opening a
// folder on which a drag rests for 750 ms. GUI thread only.

#include <QDir>
#include <QFileIconProvider>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QRecursiveMutex>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

class QAction;
class QMenu;
class QMimeData;
class QTimer;
class QtDirectoryBrowser;
class QtDirectoryBrowserItem;
class QtDirectoryBrowserItemRapiDevice;

// A column action of the header menu: tells its column id with its state.
class QtDirectoryBrowserAction : public QAction {
    Q_OBJECT
public:
    QtDirectoryBrowserAction(int column, const QString& text, QObject* parent);
    int column() const { return column_; }

signals:
    void dbToggled(int column, bool on);

private slots:
    void actionToggled(bool on);

private:
    int column_;
};

// On the browser's header: a right press opens the column menu (and is
// consumed); a left press and release set and clear the drag override, so
// that moving or resizing sections never starts an item drag.
class HeaderEventFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void rightButtonPress(QPoint globalPos);
    void leftButtonPressed(bool down);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace QtDirectoryBrowserNamespace {
// Small icons of files and folders (by file, by extension, generic folder).
// What a folder's listing already knows of an entry, so that choosing its
// icon looks nothing up on disk: a file or a folder (links followed), and
// whether the entry is a link itself.
struct EntryKind {
    bool file = false, dir = false, link = false;
};

class QWindowsIconProvider : public QObject {
    Q_OBJECT
public:
    explicit QWindowsIconProvider(QObject* parent);
    const QPixmap* pixmap(const QFileInfo& info);
    const QPixmap* pixmap(const QFileInfo& info, const EntryKind& kind);
    const QPixmap* openPixmap(const QFileInfo& info);
    // With useAttributes the path is not looked at on disk: directory gives
    // the generic folder, else the icon of the file type of the path's
    // extension. The result is overwritten by the next lookup.
    const QPixmap* shellPixmap(const QString& path, bool useAttributes, bool directory);
    const QPixmap* shellOpenPixmap(const QString& path, bool useAttributes, bool directory);
    int iconSize() const { return size_; }

private:
    const QPixmap* lookup(const QString& path, bool useAttributes, bool directory, bool open);

    QPixmap pixmap_;
    QString lastKey_;  // what pixmap_ shows when it came from the shared icons
    int size_ = 16;
};
}  // namespace QtDirectoryBrowserNamespace

// What the items read of their browser.
struct QtDirectoryBrowserSettings {
    QList<int> columnMap;  // column id per shown column; 0 (name) first
    int sizeStyle = 1;
    int flagStyle = 1;
    bool displaySymlinkTargets = true;
    bool directoriesOnly = false;
    bool storageCardsOnly = false;
    QDir::Filters listFilter = QDir::Dirs | QDir::Files | QDir::Drives;
    QtDirectoryBrowserNamespace::QWindowsIconProvider* icons = nullptr;
};

class QtDirectoryBrowser : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList startPaths READ startPaths WRITE setStartPaths)
    Q_PROPERTY(SizeStyle sizeStyle READ sizeStyle WRITE setSizeStyle)
    Q_PROPERTY(FlagStyle flagStyle READ flagStyle WRITE setFlagStyle)
    Q_PROPERTY(bool dragDropEnabled READ dragDropEnabled WRITE setDragDropEnabled)
    Q_PROPERTY(bool copyPasteEnabled READ copyPasteEnabled WRITE setCopyPasteEnabled)
    Q_PROPERTY(bool displaySymlinkTargets READ displaySymlinkTargets WRITE setDisplaySymlinkTargetsEnabled)
    Q_PROPERTY(bool displayDirectoriesOnly READ displayDirectoriesOnly WRITE setDisplayDirectoriesOnly)
public:
    enum Column {
        NameColumn = 0,
        SizeColumn = 1,
        TypeColumn = 2,
        CreatedColumn = 3,
        ModifiedColumn = 4,
        ReadColumn = 5,
        OwnerColumn = 6,
        GroupColumn = 7,
        FlagsColumn = 8,
        LastColumn = 8
    };
    Q_ENUM(Column)
    enum FlagStyle { UnixStyle = 0, WindowsStyle = 1 };
    Q_ENUM(FlagStyle)
    enum SizeStyle { UnformattedSize = 0, FormattedSize = 1 };
    Q_ENUM(SizeStyle)

    // The MIME type of a dragged device row: its device path as UTF-8 (a
    // device path is no local file).
    static const char* const DevicePathMime;
    // Milliseconds a drag rests on a row before it opens.
    static constexpr int AutoOpenDelay = 750;

    explicit QtDirectoryBrowser(QWidget* parent = nullptr, const char* name = nullptr);
    QtDirectoryBrowser(const QStringList& startPaths, QWidget* parent = nullptr, const char* name = nullptr);
    ~QtDirectoryBrowser() override;

    // The roots of the mounted volumes ("/" first); removable ones only.
    static QStringList allDrives();
    static QStringList removableDrives();

    void clearItems();
    void showAllDrives();
    QtDirectoryBrowserItemRapiDevice* addMobileDeviceItem();
    QtDirectoryBrowserItemRapiDevice* addDeviceItem(const QString& devicePath);
    // Expands the tree to a PC path ("/...") or a device path ("\...") and
    // makes its row current.
    void openPath(const QString& path);
    void setListFilter(int filters);
    // Ids 1 to 8; the name column is always shown.
    void setColumnHidden(int column, bool hidden);

    QStringList startPaths() const { return startPaths_; }
    SizeStyle sizeStyle() const { return SizeStyle(settings_.sizeStyle); }
    FlagStyle flagStyle() const { return FlagStyle(settings_.flagStyle); }
    bool dragDropEnabled() const { return dragDrop_; }
    bool copyPasteEnabled() const { return copyPaste_; }
    bool displaySymlinkTargets() const { return settings_.displaySymlinkTargets; }
    bool displayDirectoriesOnly() const { return settings_.directoriesOnly; }
    bool displayRemovableDrivesOnly() const { return settings_.storageCardsOnly; }
    int listFilter() const { return int(settings_.listFilter); }

    // The shown column ids in display order.
    const QList<int>& columnMap() const { return settings_.columnMap; }
    const QtDirectoryBrowserSettings& settings() const { return settings_; }
    QtDirectoryBrowserNamespace::QWindowsIconProvider* iconProvider() const { return settings_.icons; }
    QMenu* columnMenu() const { return columnMenu_; }
    QMenu* copyPasteMenu() const { return copyPasteMenu_; }
    QAction* columnAction(int column) const { return actions_.value(column); }
    QTimer* autoOpenTimer() const { return timer_; }
    QtDirectoryBrowserItem* dropItem() const { return dropItem_; }
    bool dragOverridden() const { return dragOverride_; }
    QtDirectoryBrowserItem* selectedBrowserItem() const;
    // Every row in tree order.
    QList<QtDirectoryBrowserItem*> allItems() const;

    // Runs a started drag; by default QDrag::exec as a copy. Tests set their
    // own to see the data without a drag loop.
    std::function<void(QMimeData*)> dragRunner;
    // Runs a menu at a global position; by default QMenu::exec.
    std::function<void(QMenu*, QPoint)> menuRunner;

    // True while a copy of a drop or of the sync dialog runs: copies let
    // events run, so nothing else may start one meanwhile.
    static bool copyRunning();
    class CopyScope {
    public:
        CopyScope();
        ~CopyScope();
        CopyScope(const CopyScope&) = delete;
        CopyScope& operator=(const CopyScope&) = delete;
    };
    // A device path joined from a folder and a file name; empty when the
    // name holds "\" or the result exceeds what the remote API takes.
    static QString joinDevicePath(const QString& folder, const QString& name);

public slots:
    void triggerFilesystemUpdate();
    void setSizeStyle(SizeStyle style);
    void setDragDropEnabled(bool on);
    void setCopyPasteEnabled(bool on);
    void setDisplaySymlinkTargetsEnabled(bool on);
    void setStartPaths(const QStringList& paths);
    void setDisplayDirectoriesOnly(bool on);
    void setDisplayRemovableDrivesOnly(bool on);
    void setOnlyLocalRemovableDisk();
    void setFlagStyle(FlagStyle style);

signals:
    void itemClicked(QtDirectoryBrowserItem* item);
    void itemDoubleClicked(QtDirectoryBrowserItem* item);
    void itemRightClicked(QtDirectoryBrowserItem* item);
    void itemSelected(QtDirectoryBrowserItem* item);

protected slots:
    void openFolder();

private slots:
    void showColumnSelectMenu(QPoint point);
    void showCopyPasteMenu(QPoint point);
    void showColumn(int column, bool on);
    void overrideDrag(bool on);
    void copyItem();
    void pasteItem();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class QtDirectoryBrowserItem;
    void construct();
    void rebuild();
    void markStale(int column);
    void startItemDrag(QPoint pos);
    QMimeData* mimeFor(QtDirectoryBrowserItem* item) const;
    static bool canDecode(const QMimeData* data);
    void copyDropped(const QString& source, bool fromDevice, QtDirectoryBrowserItem* target);
    void itemExpandedSlot(QTreeWidgetItem* item);
    void itemCollapsedSlot(QTreeWidgetItem* item);
    void updateHeader();
    void fitColumns();
    void forget(QtDirectoryBrowserItem* item);

    QStringList labels_;
    QMenu* columnMenu_ = nullptr;
    QList<QtDirectoryBrowserAction*> actions_;
    QMenu* copyPasteMenu_ = nullptr;
    HeaderEventFilter* headerFilter_ = nullptr;
    QPoint pressPos_;
    QtDirectoryBrowserSettings settings_;
    QStringList startPaths_;
    bool dragDrop_ = true;
    bool copyPaste_ = true;
    bool dragOverride_ = false;
    bool inOpen_ = false;

    QTreeWidgetItem* previousCurrent_ = nullptr;
    QtDirectoryBrowserItem* dropItem_ = nullptr;
    QTimer* timer_ = nullptr;
    QRecursiveMutex lock_;
};

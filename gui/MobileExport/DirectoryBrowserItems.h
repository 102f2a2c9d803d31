#pragma once
// The rows of the directory browser: drives and start folders, folders and
// files of the PC, and the device root, folders and files of a Windows CE
// device listed through the remote API. A row computes the texts of its
// shown columns on demand and caches them, lists its folder when first
// opened and merges a fresh listing into its children on refresh.

#include <QBitArray>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidgetItem>

#include <array>

class QtDirectoryBrowser;
struct CE_FIND_DATA;

// What a listing reads of a PC entry: whether it is a link (from the folder
// itself), and size, times and mode of what it points to, read once
// relative to the open folder. The row's file info is made from its path and
// asked only for what this lacks (a dangling link, owner and group); rows
// made from a path ask the file info for everything.
struct QtDirectoryBrowserPcStat {
    // Size, mode and times read (of what the entry points to).
    bool valid = false;
    // Whether the entry itself is a link; -1 when not read with a listing.
    int link = -1;
    qint64 size = 0;
    quint32 mode = 0;
    // Milliseconds since 1970 (UTC); 0 when unknown.
    qint64 birth = 0, modified = 0, read = 0;
    // -1: not read with the listing.
    int writable = -1;
};

class QtDirectoryBrowserItem : public QTreeWidgetItem {
public:
    enum ItemType {
        DriveItem = 1,
        DirectoryItem = 2,
        FileItem = 3,
        RapiDeviceItem = 4,
        RapiDirectoryItem = 5,
        RapiFileItem = 6
    };

    QtDirectoryBrowserItem(QTreeWidget* view, const QString& text, int type);
    QtDirectoryBrowserItem(QtDirectoryBrowserItem* parent, const QString& text, int type);
    // A row for a listed entry, keeping what the listing read of it; not yet
    // in the tree: a listing adds its new rows at once.
    QtDirectoryBrowserItem(QtDirectoryBrowser* browser, const QFileInfo& entry,
                           const QtDirectoryBrowserPcStat& stat, int type);
    ~QtDirectoryBrowserItem() override;

    int itemType() const { return type_; }
    bool isDeviceItem() const { return type_ >= RapiDeviceItem; }
    QtDirectoryBrowser* browser() const { return browser_; }
    QtDirectoryBrowserItem* parentItem() const { return static_cast<QtDirectoryBrowserItem*>(parent()); }
    const QFileInfo& fileInfo() const { return info_; }
    QString devicePath() const { return devicePath_; }

    virtual QString path() const = 0;
    virtual void refresh();
    virtual QString sizeText() const = 0;
    virtual QString typeText() const = 0;
    virtual QString nameText() const;
    virtual QString createdText() const = 0;
    virtual QString modifiedText() const = 0;
    virtual QString readText() const = 0;
    virtual QString ownerText() const = 0;
    virtual QString groupText() const = 0;
    virtual QString flagsText() const;
    // The sorting key of a shown column: "!" + name for folders in the name
    // column, the name for others, empty for the other columns.
    virtual QString key(int column, bool ascending) const;
    // Lists on first opening (folders), then opens or closes the row.
    virtual void setOpen(bool open);
    bool isOpen() const { return open_; }

    // The text of a shown column (through the column map), cached until
    // marked stale.
    QString text(int column) const;
    void markStale(int id) { stale_.setBit(id); }
    void markAllStale() { stale_.fill(true); }

    QVariant data(int column, int role) const override;
    bool operator<(const QTreeWidgetItem& other) const override;

    // The size column's text for a size in bytes and the browser's style.
    static QString formatSize(qint64 size, int sizeStyle);

protected:
    friend class QtDirectoryBrowser;
    void setIconPixmap(const QPixmap* pixmap);
    void setExpandable(bool on);
    // The PC listing of a folder or drive, and its merge on refresh.
    void listFolder();
    void relistFolder();
    // The new row of a listed entry (neither "." nor ".."): a folder row for a
    // folder that is no link, else a file row unless folders only are shown.
    QtDirectoryBrowserItem* rowFor(const QFileInfo& entry, const QString& name,
                                   const QtDirectoryBrowserPcStat& stat) const;
    // The file info's file name, kept from the listing for its rows.
    QString entryName() const;
    void addRows(QList<QTreeWidgetItem*> rows);
    // A PC row's time text (by column id), write test and permissions: from
    // the listing's record, else from the file info.
    QString pcTimeText(int column) const;
    bool pcWritable() const;
    QFile::Permissions pcPermissions() const;
    // A PC row's type, link and hidden flags: from the listing when it read
    // them (nothing looked up on disk), else from the file info.
    bool pcIsDir() const;
    bool pcIsLink() const;
    bool pcIsHidden() const;
    // A PC row's icon from the browser's provider (which must exist).
    const QPixmap* pcPixmap(bool open) const;

    // Sorting off while a listing adds its rows, one sort at the end.
    class SortPause {
    public:
        explicit SortPause(QtDirectoryBrowserItem* item);
        ~SortPause();

    private:
        QtDirectoryBrowserItem* item_;
        QTreeWidget* view_ = nullptr;
    };
    const QString& sortKey() const;

    QtDirectoryBrowser* browser_ = nullptr;
    QFileInfo info_;
    QtDirectoryBrowserPcStat stat_;
    QString name_;
    mutable QString sortKey_;
    mutable bool sortKeyValid_ = false;
    mutable QBitArray stale_{9, true};
    mutable std::array<QString, 9> cache_;
    QString devicePath_;
    qint64 size_ = 0;
    QString modified_, created_, read_, attributes_;
    int type_ = 0;
    bool listed_ = false;
    bool expandable_ = false;
    bool open_ = false;
};

// A drive (a volume root, named by its path) or a start folder.
class QtDirectoryBrowserItemDevice : public QtDirectoryBrowserItem {
public:
    QtDirectoryBrowserItemDevice(QTreeWidget* view, const QString& text);
    QtDirectoryBrowserItemDevice(QtDirectoryBrowserItem* parent, const QString& text);
    QString path() const override;
    void refresh() override { relistFolder(); }
    QString sizeText() const override { return QString(); }
    QString typeText() const override { return QStringLiteral("Laufwerk"); }
    QString createdText() const override { return QString(); }
    QString modifiedText() const override { return QString(); }
    QString readText() const override { return QString(); }
    QString ownerText() const override { return info_.owner(); }
    QString groupText() const override { return info_.group(); }
    QString flagsText() const override { return QString(); }
    QString key(int column, bool ascending) const override;
    void setOpen(bool open) override;

private:
    void init();
};

class QtDirectoryBrowserItemDirectory : public QtDirectoryBrowserItem {
public:
    QtDirectoryBrowserItemDirectory(QTreeWidget* view, const QString& text);
    QtDirectoryBrowserItemDirectory(QtDirectoryBrowserItem* parent, const QString& text);
    QtDirectoryBrowserItemDirectory(QtDirectoryBrowser* browser, const QFileInfo& entry,
                                    const QtDirectoryBrowserPcStat& stat);
    QString path() const override { return info_.absoluteFilePath(); }
    void refresh() override { relistFolder(); }
    QString sizeText() const override { return QString(); }
    QString typeText() const override { return QStringLiteral("Verzeichnis"); }
    QString createdText() const override;
    QString modifiedText() const override;
    QString readText() const override;
    QString ownerText() const override { return info_.owner(); }
    QString groupText() const override { return info_.group(); }
    void setOpen(bool open) override;

private:
    void init();
};

class QtDirectoryBrowserItemFile : public QtDirectoryBrowserItem {
public:
    QtDirectoryBrowserItemFile(QTreeWidget* view, const QString& text);
    QtDirectoryBrowserItemFile(QtDirectoryBrowserItem* parent, const QString& text);
    QtDirectoryBrowserItemFile(QtDirectoryBrowser* browser, const QFileInfo& entry,
                               const QtDirectoryBrowserPcStat& stat);
    QString path() const override { return info_.absoluteFilePath(); }
    QString sizeText() const override;
    QString typeText() const override;
    QString createdText() const override;
    QString modifiedText() const override;
    QString readText() const override;
    QString ownerText() const override { return info_.owner(); }
    QString groupText() const override { return info_.group(); }

private:
    void init();
};

// The device rows: their texts come from the listing, never from the PC.
class QtDirectoryBrowserRapiItem : public QtDirectoryBrowserItem {
public:
    using QtDirectoryBrowserItem::QtDirectoryBrowserItem;
    QString path() const override { return devicePath_; }
    QString nameText() const override { return info_.fileName(); }
    QString sizeText() const override { return QString(); }
    QString createdText() const override { return created_; }
    QString modifiedText() const override { return modified_; }
    QString readText() const override { return read_; }
    QString ownerText() const override { return QString(); }
    QString groupText() const override { return QString(); }
    QString flagsText() const override { return attributes_; }

    // The date-time text of a remote-API file time, field by field.
    static QString fileTimeText(quint32 low, quint32 high);

protected:
    // Lists this folder into new children; false when the listing failed.
    bool listDevice(bool storageFilter);
    bool relistDevice(bool storageFilter);
    void takeTexts(const CE_FIND_DATA& entry);
    void childFor(const CE_FIND_DATA& entry, const QString& base);
    QString childBase() const;
    QString pattern() const;
};

class QtDirectoryBrowserItemRapiDevice : public QtDirectoryBrowserRapiItem {
public:
    QtDirectoryBrowserItemRapiDevice(QTreeWidget* view, const QString& label);
    QtDirectoryBrowserItemRapiDevice(QtDirectoryBrowserItem* parent, const QString& label);
    QString path() const override;
    void refresh() override;
    QString typeText() const override { return QStringLiteral("Gerät"); }
    QString createdText() const override { return QString(); }
    QString modifiedText() const override { return QString(); }
    QString readText() const override { return QString(); }
    QString flagsText() const override { return QString(); }
    void setOpen(bool open) override;
    // The built-in 16 x 16 picture of a handheld.
    static QPixmap devicePixmap();

private:
    void init();
};

class QtDirectoryBrowserItemRapiDirectory : public QtDirectoryBrowserRapiItem {
public:
    QtDirectoryBrowserItemRapiDirectory(QtDirectoryBrowserItem* parent, const QString& devicePath,
                                        const QString& name, const QString& created, const QString& modified,
                                        const QString& read, const QString& attributes);
    void refresh() override;
    QString typeText() const override { return QStringLiteral("Verzeichnis"); }
    QString key(int column, bool ascending) const override;
    void setOpen(bool open) override;
};

class QtDirectoryBrowserItemRapiFile : public QtDirectoryBrowserRapiItem {
public:
    QtDirectoryBrowserItemRapiFile(QtDirectoryBrowserItem* parent, const QString& devicePath,
                                   const QString& name, quint32 size, const QString& created,
                                   const QString& modified, const QString& read, const QString& attributes);
    QString sizeText() const override;
    QString typeText() const override { return QStringLiteral("Datei"); }
};

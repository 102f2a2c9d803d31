#pragma once
// Keeps one local folder of border files (the outlines of the live maps) in
// step with the copies of the installation and with the index on the maker's
// web server. One run:
//
//   auto* updater = new FileUpdateManager();
//   updater->setSourceFolder(installDir + "/borders");
//   updater->setLocalFolder(borderFolder);
//   updater->setIndexUrl(server + "/downloads/lc_products/borders/borders.txt");
//   updater->setBaseUrl(server + "/downloads/lc_products/borders/");
//   updater->ensureLocalFolder();
//   updater->copyInstalledFiles();          // installation copies that are newer
//   connect(updater, &FileUpdateManager::updateComplete, updater, &QObject::deleteLater);
//   updater->setCallback(callback);         // told which files the downloads replaced
//   updater->start();                       // index, then the newer files
//
// The index is UTF-8 text, one "name|date" line per file (date in ISO form,
// "Z" for UTC, else local time). A file is downloaded when the local copy is
// missing or older than the index says. Only plain file names are accepted:
// a name with "/" or "\", an empty name, "." and ".." are skipped, and a
// target whose real path leaves the local folder is not written. A download
// that fails (network error, a status other than 2xx, a body over the cap)
// replaces nothing and is not reported. Replaced files get the index date,
// taken as UTC, as their modification time.
//
// GUI thread only: Qt delivers the replies there.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class FileUpdateManagerPrivate;

// Told the full paths (8-bit file-system names, QFile::encodeName) of the
// files the downloads of a run replaced, in the order they finished.
class FileUpdateManagerUpdateComplete {
public:
    virtual ~FileUpdateManagerUpdateComplete();
    virtual bool updateComplete(const std::vector<std::string>& files) = 0;
};

// One line of the index.
struct IndexEntry {
    QString name;
    QDateTime date;
};

class FileUpdateManager : public QObject {
    Q_OBJECT

public:
    // Bodies larger than these are dropped (the run goes on without them).
    static constexpr qint64 kMaxIndexBytes = 1 << 20;
    static constexpr qint64 kMaxFileBytes = 64 << 20;
    // Index lines beyond this many are ignored.
    static constexpr int kMaxIndexEntries = 10000;

    FileUpdateManager();
    ~FileUpdateManager() override;
    FileUpdateManager(const FileUpdateManager&) = delete;
    FileUpdateManager& operator=(const FileUpdateManager&) = delete;

    void setSourceFolder(const QString& folder);
    void setLocalFolder(const QString& folder);
    void setIndexUrl(const QString& url);
    void setBaseUrl(const QString& url);

    // Creates the local folder with its missing parents.
    void ensureLocalFolder();
    // Copies every "*.dat" of the source folder whose local copy is missing or
    // older; the copy keeps the source's modification time. Returns the
    // local paths of the copies.
    std::vector<QString> copyInstalledFiles();
    void setCallback(std::shared_ptr<FileUpdateManagerUpdateComplete> callback);
    // Fetches the index and the files it names; returns at once.
    void start();

    // The index lines of a body, in order; entries without a date get
    // 0001-01-01 00:00:00 UTC.
    static QList<IndexEntry> parseIndex(const QByteArray& body);

signals:
    // The run has ended (also when nothing was downloaded).
    void updateComplete();

private:
    FileUpdateManagerPrivate* d;
};

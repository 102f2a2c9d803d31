#include "app/FileUpdateManager.h"

#include "app/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimeZone>
#include <QUrl>

namespace {

// The request attributes that carry an entry's date and name to its reply.
constexpr auto kDateAttribute = QNetworkRequest::User;
constexpr auto kNameAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

// A transfer that stalls this long fails.
constexpr int kTransferTimeoutMs = 60000;

QNetworkRequest makeRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

// Aborts the reply once its body exceeds `cap` bytes.
void capBody(QNetworkReply* reply, qint64 cap) {
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, cap](qint64 received, qint64 total) {
                         if (received > cap || total > cap) reply->abort();
                     });
}

// The body of a reply that succeeded with a 2xx status and stayed within the
// cap; false otherwise.
bool takeBody(QNetworkReply* reply, qint64 cap, QByteArray& body) {
    if (reply->error() != QNetworkReply::NoError) return false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) return false;
    body = reply->read(cap + 1);
    return body.size() <= cap;
}

// Writes `bytes` as the file `path` through a temporary file in its folder,
// so a failed write leaves the old file whole.
bool writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool copyWhole(const QString& from, const QString& to) {
    QFile in(from);
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) return false;
    }
    return out.commit();
}

bool setModificationTime(const QString& path, const QDateTime& time) {
    QFile f(path);
    return f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) &&
           f.setFileTime(time, QFileDevice::FileModificationTime);
}

// The path of `name` in `folder` when it is a plain name and, should a file of
// that name exist, its real path lies directly in the folder's real path.
QString targetIn(const QString& folder, const QString& name) {
    if (!isPlainFileName(name)) return QString();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realFolder.isEmpty()) return QString();
    const QString target = realFolder + QLatin1Char('/') + name;
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink()) {
        const QString real = info.canonicalFilePath();
        if (real.isEmpty() || QFileInfo(real).absolutePath() != realFolder) return QString();
    }
    return target;
}

}  // namespace

FileUpdateManagerUpdateComplete::~FileUpdateManagerUpdateComplete() = default;

// The network side of the manager: owns the access objects and receives the
// replies.
class FileUpdateManagerPrivate : public QObject {
    Q_OBJECT

public:
    explicit FileUpdateManagerPrivate(FileUpdateManager* owner) : owner(owner) {}

    FileUpdateManager* owner;
    QString localFolder;
    QString sourceFolder;
    QString indexUrl;
    QString baseUrl;
    int pending = 0;
    std::shared_ptr<FileUpdateManagerUpdateComplete> callback;
    std::vector<std::string> updatedFiles;
    QNetworkAccessManager* downloads = nullptr;

    void download(const IndexEntry& entry);
    void finishOne();

public slots:
    void indexReplyFinished(QNetworkReply* reply);
    void downloadReplyFinished(QNetworkReply* reply);
    void error(QNetworkReply::NetworkError) {}
};

void FileUpdateManagerPrivate::indexReplyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    QByteArray body;
    QList<IndexEntry> wanted;
    if (takeBody(reply, FileUpdateManager::kMaxIndexBytes, body)) {
        for (const IndexEntry& e : FileUpdateManager::parseIndex(body)) {
            if (!isPlainFileName(e.name)) continue;
            const QFileInfo local(localFolder + QLatin1Char('/') + e.name);
            if (local.exists() && local.lastModified() >= e.date) continue;
            wanted.append(e);
        }
    }
    if (wanted.isEmpty()) {
        emit owner->updateComplete();
        return;
    }
    pending = int(wanted.size());
    for (const IndexEntry& e : std::as_const(wanted)) download(e);
}

void FileUpdateManagerPrivate::download(const IndexEntry& entry) {
    // One access object serves every download of the run; it queues them
    // over a few connections to the server.
    if (!downloads) {
        downloads = new QNetworkAccessManager(this);
        connect(downloads, &QNetworkAccessManager::finished, this,
                &FileUpdateManagerPrivate::downloadReplyFinished);
    }
    const QString address = baseUrl + QString::fromLatin1(QUrl::toPercentEncoding(entry.name));
    QNetworkRequest request = makeRequest(QUrl(address, QUrl::TolerantMode));
    request.setAttribute(kNameAttribute, entry.name);
    request.setAttribute(kDateAttribute, entry.date);
    QNetworkReply* reply = downloads->get(request);
    connect(reply, &QNetworkReply::errorOccurred, this, &FileUpdateManagerPrivate::error);
    capBody(reply, FileUpdateManager::kMaxFileBytes);
}

void FileUpdateManagerPrivate::downloadReplyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    const QString name = reply->request().attribute(kNameAttribute).toString();
    const QDateTime date = reply->request().attribute(kDateAttribute).toDateTime();
    QByteArray body;
    const QString target = targetIn(localFolder, name);
    if (!target.isEmpty() && takeBody(reply, FileUpdateManager::kMaxFileBytes, body) &&
        writeWhole(target, body)) {
        updatedFiles.push_back(QFile::encodeName(target).toStdString());
        if (date.isValid()) {
            // The date's fields as they stand, taken as UTC.
            const QTime t = date.time();
            setModificationTime(
                target, QDateTime(date.date(), QTime(t.hour(), t.minute(), t.second()), QTimeZone::utc()));
        }
    }
    finishOne();
}

void FileUpdateManagerPrivate::finishOne() {
    if (--pending > 0) return;
    if (callback) callback->updateComplete(updatedFiles);
    emit owner->updateComplete();
}

// --- FileUpdateManager ------------------------------------------------------

FileUpdateManager::FileUpdateManager() : d(new FileUpdateManagerPrivate(this)) {}

FileUpdateManager::~FileUpdateManager() { delete d; }

void FileUpdateManager::setSourceFolder(const QString& folder) { d->sourceFolder = folder; }
void FileUpdateManager::setLocalFolder(const QString& folder) { d->localFolder = folder; }
void FileUpdateManager::setIndexUrl(const QString& url) { d->indexUrl = url; }
void FileUpdateManager::setBaseUrl(const QString& url) { d->baseUrl = url; }

void FileUpdateManager::setCallback(std::shared_ptr<FileUpdateManagerUpdateComplete> callback) {
    d->callback = std::move(callback);
}

void FileUpdateManager::ensureLocalFolder() {
    if (!QFileInfo::exists(d->localFolder)) QDir().mkpath(d->localFolder);
}

std::vector<QString> FileUpdateManager::copyInstalledFiles() {
    std::vector<QString> copied;
    const QStringList names =
        QDir(d->sourceFolder)
            .entryList(QStringList{QStringLiteral("*.dat")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const QFileInfo source(d->sourceFolder + QLatin1Char('/') + name);
        const QString local = d->localFolder + QLatin1Char('/') + name;
        const QFileInfo localInfo(local);
        if (!source.exists()) continue;
        if (localInfo.exists() && localInfo.lastModified() >= source.lastModified()) continue;
        if (!copyWhole(source.filePath(), local)) continue;
        setModificationTime(local, source.lastModified());
        copied.push_back(local);
    }
    return copied;
}

void FileUpdateManager::start() {
    auto* access = new QNetworkAccessManager(d);
    connect(access, &QNetworkAccessManager::finished, d, &FileUpdateManagerPrivate::indexReplyFinished);
    QNetworkReply* reply = access->get(makeRequest(QUrl(d->indexUrl, QUrl::TolerantMode)));
    capBody(reply, kMaxIndexBytes);
}

QList<IndexEntry> FileUpdateManager::parseIndex(const QByteArray& body) {
    QList<IndexEntry> entries;
    const QDateTime noDate(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (QString line : QString::fromUtf8(body).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty()) continue;
        if (entries.size() >= kMaxIndexEntries) break;
        const QStringList parts = line.split(QLatin1Char('|'));
        IndexEntry e;
        e.name = parts[0];
        e.date = parts.size() > 1 ? QDateTime::fromString(parts[1], Qt::ISODate) : noDate;
        entries.append(e);
    }
    return entries;
}

#include "FileUpdateManager.moc"

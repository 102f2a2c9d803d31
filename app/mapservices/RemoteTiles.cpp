/*
 * Keeps the settings for downloaded tiles: cache folders, an SQLite table of addresses, and a host
 * and port per tile server. The cache manager's mutex covers its switch, folder and database
 * handle, while the named caches and the servers sit in registries that lock themselves.
 * setCacheDir has to come before openDatabase, which returns false without a folder.
 */
#include "app/mapservices/RemoteTiles.h"

#include "UtilsLib/SQLiteConnection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QUrl>

void RemoteTileCache::setFolder(const std::string& folder) {
    std::lock_guard guard(lock_);
    folder_ = folder;
}

std::string RemoteTileCache::getFolder() const {
    std::lock_guard guard(lock_);
    return folder_;
}

// --- RemoteTileCacheManager ---------------------------------------------------

RemoteTileCacheManager::RemoteTileCacheManager() = default;

// Defined here, where SQLiteConnection is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
RemoteTileCacheManager::~RemoteTileCacheManager() = default;

RemoteTileCacheManager& RemoteTileCacheManager::instance() {
    // Allocated once and never deleted, so code running during program exit can still use it.
    static RemoteTileCacheManager* manager = new RemoteTileCacheManager();
    return *manager;
}

void RemoteTileCacheManager::setEnabled(bool enabled) {
    std::lock_guard guard(lock_);
    enabled_ = enabled;
}

bool RemoteTileCacheManager::isEnabled() const {
    std::lock_guard guard(lock_);
    return enabled_;
}

void RemoteTileCacheManager::setCacheDir(const std::string& folder) {
    std::lock_guard guard(lock_);
    cacheDir_ = folder;
}

std::string RemoteTileCacheManager::getCacheDir() const {
    std::lock_guard guard(lock_);
    return cacheDir_;
}

std::shared_ptr<RemoteTileCache> RemoteTileCacheManager::getCache(const std::string& name) {
    return caches_.obtain(name, [](const std::string& n) { return std::make_shared<RemoteTileCache>(n); });
}

bool RemoteTileCacheManager::openDatabase() {
    std::lock_guard guard(lock_);
    // An open database stays as it is: a folder set later counts only after closeDatabase and
    // another openDatabase.
    if (database_) return true;
    if (cacheDir_.empty()) return false;
    const QString folder = QString::fromStdString(cacheDir_);
    QDir().mkpath(folder);
    auto db = std::make_unique<SQLiteConnection>();
    const QByteArray path = (folder + QLatin1Char('/') + QLatin1String(kDatabaseName)).toUtf8();
    db->setPath(path.constData());
    if (!db->open()) return false;
    db->execute("CREATE TABLE IF NOT EXISTS NotFound (Address TEXT PRIMARY KEY)");
    // Stored only after a successful open, so a failed attempt leaves database_ null and can be
    // repeated.
    database_ = std::move(db);
    return true;
}

bool RemoteTileCacheManager::isDatabaseOpen() const {
    std::lock_guard guard(lock_);
    return database_ != nullptr;
}

void RemoteTileCacheManager::resetNotFound() {
    std::lock_guard guard(lock_);
    if (!database_) return;
    database_->execute("DROP TABLE IF EXISTS NotFound");
    database_->execute("CREATE TABLE NotFound (Address TEXT PRIMARY KEY)");
}

void RemoteTileCacheManager::closeDatabase() {
    std::lock_guard guard(lock_);
    if (!database_) return;
    database_->close();
    database_.reset();
}

// --- RemoteTileService ----------------------------------------------------------

void RemoteTileService::setHost(const std::string& host, int port) {
    host_ = host;
    port_ = port;
}

RemoteTileServiceManager& RemoteTileServiceManager::instance() {
    static RemoteTileServiceManager* manager = new RemoteTileServiceManager();
    return *manager;
}

std::shared_ptr<RemoteTileService> RemoteTileServiceManager::getService(const std::string& host) const {
    return services_.get(host);
}

void RemoteTileServiceManager::registerService(const std::string& host,
                                               std::shared_ptr<RemoteTileService> service) {
    services_.set(host, std::move(service));
}

std::shared_ptr<RemoteTileService> RemoteTileServiceManager::obtainService(const std::string& host) {
    return services_.obtain(host, [](const std::string& h) {
        auto service = std::make_shared<RemoteTileService>();
        service->setHost(h, serverPort(h));
        return service;
    });
}

int serverPort(const std::string& server) {
    const QUrl url(QString::fromStdString(server));
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

#pragma once
// Remote tiles: the on-disk caches of downloaded tiles with their
// bookkeeping database, and the tile servers' connection settings. The
// products set them up; downloading is not done here.
//
// Tile servers are named with their scheme ("https://tiles.example.org",
// "http://host:8080"); a server's port is the one it names, else that of its
// scheme (443 for https, 80 for http).

#include "app/mapservices/SharedRegistry.h"

#include <memory>
#include <mutex>
#include <string>

class SQLiteConnection;

// One named on-disk tile cache.
class RemoteTileCache {
public:
    explicit RemoteTileCache(const std::string& name) : name_(name) {}
    const std::string& getName() const { return name_; }
    void setFolder(const std::string& folder);
    std::string getFolder() const;

private:
    std::string name_;
    mutable std::mutex lock_;
    std::string folder_;
};

class RemoteTileCacheManager {
public:
    // The bookkeeping database in the cache folder.
    static constexpr char kDatabaseName[] = "tileRef.db";

    static RemoteTileCacheManager& instance();

    void setEnabled(bool enabled);
    bool isEnabled() const;
    // The folder of the cached tiles and of the bookkeeping database.
    void setCacheDir(const std::string& folder);
    std::string getCacheDir() const;
    // The named cache, created and registered when new.
    std::shared_ptr<RemoteTileCache> getCache(const std::string& name);

    // Opens the bookkeeping database (creating the folder and the database
    // when missing) unless it is open or no folder is set.
    bool openDatabase();
    bool isDatabaseOpen() const;
    // Empties the list of tile addresses the server did not have, so they are
    // asked for again.
    void resetNotFound();
    void closeDatabase();

private:
    RemoteTileCacheManager();
    ~RemoteTileCacheManager();

    mutable std::mutex lock_;
    bool enabled_ = false;
    std::string cacheDir_;
    SharedRegistry<RemoteTileCache> caches_;
    std::unique_ptr<SQLiteConnection> database_;
};

// The connection settings of one tile server.
class RemoteTileService {
public:
    void setHost(const std::string& host, int port);
    const std::string& getHost() const { return host_; }
    int getPort() const { return port_; }

private:
    std::string host_;
    int port_ = 0;
};

class RemoteTileServiceManager {
public:
    static RemoteTileServiceManager& instance();
    // The service of that host; empty when none.
    std::shared_ptr<RemoteTileService> getService(const std::string& host) const;
    // Registers the service under the host, replacing an earlier one.
    void registerService(const std::string& host, std::shared_ptr<RemoteTileService> service);
    // The service of that host; when there is none, one for the host and its
    // port (serverPort) is registered.
    std::shared_ptr<RemoteTileService> obtainService(const std::string& host);

private:
    SharedRegistry<RemoteTileService> services_;
};

// A web connection of the tile download code; the tile-file resources hold
// one while they are open.
class RemoteConnection {
public:
    RemoteConnection() = default;
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;
};

// The port of a server named with its scheme: the one given, else 443 for
// https and 80 for http (and for a server without scheme).
int serverPort(const std::string& server);

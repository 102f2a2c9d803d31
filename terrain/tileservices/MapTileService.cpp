/*
 * Keeps a process-wide table of map tile services by name, with one mutex around each access.
 */
#include "terrain/tileservices/MapTileService.h"

MapTileServiceManager& MapTileServiceManager::instance() {
    static MapTileServiceManager manager;
    return manager;
}

// The pointer is copied under the lock, so the service outlives a later unregisterService for as
// long as the caller holds it.
std::shared_ptr<MapTileService> MapTileServiceManager::getService(const std::string& name) {
    std::lock_guard guard(lock_);
    auto it = services_.find(name);
    return it == services_.end() ? nullptr : it->second;
}

void MapTileServiceManager::registerService(const std::string& name, std::shared_ptr<MapTileService> service) {
    std::lock_guard guard(lock_);
    // Replaces a service already registered under this name.
    services_[name] = std::move(service);
}

void MapTileServiceManager::unregisterService(const std::string& name) {
    std::lock_guard guard(lock_);
    services_.erase(name);
}

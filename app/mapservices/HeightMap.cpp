#include "app/mapservices/HeightMap.h"

#include "app/mapservices/RemoteTiles.h"

HeightMap::HeightMap() = default;

HeightMap::~HeightMap() = default;

void HeightMap::setup(const Maptype& type) {
    type_ = type;
    RemoteTileServiceManager& services = RemoteTileServiceManager::instance();
    service_ = services.getService(type.getServer());
    if (!service_) {
        service_ = std::make_shared<RemoteTileService>();
        service_->setHost(type.getServer(), serverPort(type.getServer()));
        services.registerService(type.getServer(), service_);
    }
    cache_ = RemoteTileCacheManager::instance().getCache(type.getKey());
}

double HeightMap::getHeightAt(double, double) { return 0.0; }

bool HeightMap::hasHeightAt(double, double) { return false; }

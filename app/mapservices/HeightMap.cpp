#include "app/mapservices/HeightMap.h"

#include "app/mapservices/RemoteTiles.h"

HeightMap::HeightMap() = default;

HeightMap::~HeightMap() = default;

void HeightMap::setup(const Maptype& type) {
    type_ = type;
    service_ = RemoteTileServiceManager::instance().obtainService(type.getServer());
    cache_ = RemoteTileCacheManager::instance().getCache(type.getKey());
}

double HeightMap::getHeightAt(double, double) { return 0.0; }

bool HeightMap::hasHeightAt(double, double) { return false; }

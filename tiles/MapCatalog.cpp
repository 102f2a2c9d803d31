/*
 * Serves the windows' map list by passing calls on to the tile service of the given name and to
 * the remote tile cache. The service is looked up anew at each call and nothing is stored here.
 */
#include "tiles/MapCatalog.h"

#include "app/mapservices/MapTileService.h"
#include "app/mapservices/RemoteTiles.h"

namespace {

std::shared_ptr<MapTileService> service(const QString& name) {
    return MapTileServiceManager::instance().getService(name.toStdString());
}

}  // namespace

namespace mapcatalog {

std::vector<MapCatalogEntry> maps(const QString& name) {
    // The entries are copies, so later changes to a map show only after another call.
    std::vector<MapCatalogEntry> result;
    if (const auto s = service(name))
        for (const auto& map : s->getMaps())
            result.push_back({QString::fromStdString(map->getTitle()), map->isUnlisted(), map->isVisible()});
    return result;
}

bool setMapOrder(const QString& name, const QStringList& titles) {
    const auto s = service(name);
    if (!s) return false;
    std::vector<std::string> order;
    order.reserve(titles.size());
    for (const QString& t : titles) order.push_back(t.toStdString());
    return s->setMapOrder(order);
}

bool setVisible(const QString& name, const QString& title, bool visible) {
    const auto s = service(name);
    // An unknown service and an unknown title both end as a null map, and the answer is false.
    const auto map = s ? s->getMapByName(title.toStdString()) : nullptr;
    return map && map->setVisible(visible);
}

void closeTileCache() { RemoteTileCacheManager::instance().closeDatabase(); }

}  // namespace mapcatalog

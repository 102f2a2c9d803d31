/*
 * Implements the windows' catalogue interface on top of the map-tile services. installMapCatalog()
 * hands over the one object, and calls then go through it to the service found by name, with Qt
 * strings converted to standard ones and back.
 */
#include "tiles/MapCatalogTiles.h"

#include "app/mapservices/MapTileService.h"
#include "app/mapservices/RemoteTiles.h"

namespace {

std::shared_ptr<MapTileService> service(const QString& name) {
    return MapTileServiceManager::instance().getService(name.toStdString());
}

// Has no fields: the order and visibility of the maps live in the services, so replacing this
// object loses nothing.
class TileMapCatalog final : public MapCatalog {
public:
    std::vector<MapCatalogEntry> maps(const QString& name) const override {
        std::vector<MapCatalogEntry> result;
        if (const auto s = service(name))
            for (const auto& map : s->getMaps())
                result.push_back(
                    {QString::fromStdString(map->getTitle()), map->isUnlisted(), map->isVisible()});
        return result;
    }

    bool setMapOrder(const QString& name, const QStringList& titles) override {
        const auto s = service(name);
        if (!s) return false;
        std::vector<std::string> order;
        order.reserve(titles.size());
        for (const QString& t : titles) order.push_back(t.toStdString());
        return s->setMapOrder(order);
    }

    bool setVisible(const QString& name, const QString& title, bool visible) override {
        const auto s = service(name);
        const auto map = s ? s->getMapByName(title.toStdString()) : nullptr;
        // False covers a missing service, a missing map and a visibility that was already as
        // asked.
        return map && map->setVisible(visible);
    }

    void closeTileCache() override { RemoteTileCacheManager::instance().closeDatabase(); }
};

}  // namespace

// Ownership passes to the catalogue's holder.
void installMapCatalog() { setMapCatalog(std::make_unique<TileMapCatalog>()); }

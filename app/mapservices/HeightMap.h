#pragma once
// Online height tiles as a height source for positions outside the height
// model's own area: a map type of height tiles with the remote service and
// tile cache it is read through. No tile is fetched here, so every position
// is without height until a service that fetches them derives from this.

#include "app/mapservices/Maptype.h"

#include <memory>

class RemoteTileCache;
class RemoteTileService;

class HeightMap {
public:
    HeightMap();
    virtual ~HeightMap();
    HeightMap(const HeightMap&) = delete;
    HeightMap& operator=(const HeightMap&) = delete;

    // Takes over the map type and the remote service of its server and the
    // tile cache named by its key (both created and registered when new).
    void setup(const Maptype& type);
    const Maptype& getMaptype() const { return type_; }
    std::shared_ptr<RemoteTileService> getRemoteService() const { return service_; }
    std::shared_ptr<RemoteTileCache> getCache() const { return cache_; }

    // Height at a geographic position (WGS84 degrees); 0 when no tile covers it.
    virtual double getHeightAt(double longitude, double latitude);
    // True when a tile covering the position is present or could be loaded.
    virtual bool hasHeightAt(double longitude, double latitude);

private:
    Maptype type_;
    std::shared_ptr<RemoteTileService> service_;
    std::shared_ptr<RemoteTileCache> cache_;
};

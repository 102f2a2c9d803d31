#pragma once
// Map tile services as the terrain's image resources see them: a service
// named like its image file ("2D.maptileservice") with a current map that
// composes tiles into a buffer. The manager holds the services by name.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "geometry/core/BBox2D.h"
#include "terrain/files/ImageRegion.h"

// One map of a service: its raster and tile geometry.
class Maptype {
public:
    virtual ~Maptype() = default;
    virtual int getRasterWidth() const { return rasterWidth; }
    virtual int getRasterHeight() const { return rasterHeight; }
    virtual BBox2D getBounds() const { return bounds; }
    virtual BBox2D getGeoBounds() const { return geoBounds; }
    virtual int getTileWidth() const { return tileWidth; }
    virtual int getTileHeight() const { return tileHeight; }
    virtual int getLastLevel() const { return lastLevel; }

    int rasterWidth = 0, rasterHeight = 0;
    BBox2D bounds, geoBounds;
    int tileWidth = 0, tileHeight = 0;
    int lastLevel = 0;
};

class MapTileService {
public:
    virtual ~MapTileService() = default;
    // Opens the current map and the other maps with the service's tile size.
    virtual void openMaps() {}
    virtual std::shared_ptr<Maptype> getCurrentMap() { return nullptr; }
    // Composes the tile of the request (values 2 to 15, the key included)
    // from the visible maps into a buffer of the format index.
    virtual bool renderTile(int formatIndex, uint8_t* buffer, const RegionRequest& request) = 0;
};

class MapTileServiceManager {
public:
    static MapTileServiceManager& instance();
    // The service of that name (the image file name), empty when unknown.
    std::shared_ptr<MapTileService> getService(const std::string& name);
    void registerService(const std::string& name, std::shared_ptr<MapTileService> service);
    void unregisterService(const std::string& name);

private:
    std::mutex lock_;
    std::map<std::string, std::shared_ptr<MapTileService>> services_;
};

// A web connection of the tile download code; the terrain only constructs
// and destroys one.
class RemoteConnection {
public:
    RemoteConnection() = default;
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;
};

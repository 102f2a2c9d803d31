#pragma once
// Map-tile services: an ordered list of maps composed into the tiles of one
// 2D map, registered by name with the process-wide manager. The products
// register their maps and the live maps here; the terrain reads a service as
// an image named like it ("2D.maptileservice"). This holds the maps and their
// settings; fetching and drawing tiles is the business of the services that
// derive from it (openMaps, renderTile).
//
//   auto service = std::make_shared<MapTileService>();
//   MapTileServiceManager::instance().registerService("2D.maptileservice", service);
//   service->addMapAndSelect(productMap);
//   service->addMap(liveMap);
//
// The managers and the services lock their lists: tile threads may read
// them while the GUI thread adds maps.

#include "app/mapservices/Maptype.h"
#include "app/mapservices/SharedRegistry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A tile request: the part of the picture wanted and where it goes in the
// output buffer.
struct MapTileRequest {
    int borderX = 0, borderY = 0;
    int width = 0, height = 0;  // output size, borders included
    int fill = 255;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;            // source rectangle, inclusive
    int left = 0, top = 0, right = 0, bottom = 0;  // destination rectangle
    std::string key;                               // quadtree key of the tile
};

class MapTileService {
public:
    // Map-update files larger than this are not read.
    static constexpr long long kMaxUpdateFileBytes = 16ll << 20;

    MapTileService();
    virtual ~MapTileService();

    // A new service of the kind the installed factory makes (the map-tile
    // library installs its drawing service); a plain one without factory.
    using Factory = std::shared_ptr<MapTileService> (*)();
    static std::shared_ptr<MapTileService> create();
    static void setFactory(Factory factory);
    MapTileService(const MapTileService&) = delete;
    MapTileService& operator=(const MapTileService&) = delete;

    // Appends a map made from a copy of the type, unless a map of the same
    // key is held already (false).
    bool addMap(const Maptype& type);
    // Appends the map as addMap does and makes the map of its key current.
    void addMapAndSelect(const Maptype& type);
    // The current map; empty when none.
    std::shared_ptr<Map> getCurrentMap() const;
    // The maps in drawing order (the order they were added unless
    // setMapOrder changed it).
    std::vector<std::shared_ptr<Map>> getMaps() const;
    // The map with that title; empty when none.
    std::shared_ptr<Map> getMapByName(const std::string& title) const;
    // Moves the maps named in `titles` into that order, the maps not named
    // following in their old order; true, and the service marked changed,
    // when the order changed. Unknown titles are passed over.
    bool setMapOrder(const std::vector<std::string>& titles);
    // Set by setMapOrder; cleared by whoever stores the order.
    bool isChanged() const;
    void setChanged(bool changed);

    // Reads a map-update file and removes the cached tiles it lists below the
    // remote tile cache folder. Line 1 names the map's cache folder (a plain
    // name); every further line is a path relative to that folder: a cached
    // file, or with a leading "#" a folder removed with its content. Entries
    // that are absolute, contain "..", or whose real path leaves the map's
    // cache folder are skipped. False when the file cannot be read, names no
    // usable folder or no cache folder is set. `path` is an 8-bit
    // file-system name.
    bool applyUpdateFile(const std::string& path);

    // Opens the maps for drawing; nothing here.
    virtual void openMaps() {}
    // Composes the requested tile into `buffer` in the format of the format
    // index (0 RGBA, 1 RGB, 2 grey + alpha, 3 grey); false here, where no
    // tile is drawn.
    virtual bool renderTile(int formatIndex, uint8_t* buffer, const MapTileRequest& request);

private:
    std::shared_ptr<Map> findLocked(const std::string& key) const;

    mutable std::mutex lock_;
    std::vector<std::shared_ptr<Map>> maps_;
    std::shared_ptr<Map> current_;
    bool changed_ = false;
};

class MapTileServiceManager {
public:
    static MapTileServiceManager& instance();

    // The service of that name; empty when unknown.
    std::shared_ptr<MapTileService> getService(const std::string& name) const;
    // Registers the service under the name unless the name is taken (false).
    bool registerService(const std::string& name, std::shared_ptr<MapTileService> service);
    // Removes the named service when there is one.
    void removeService(const std::string& name);

private:
    SharedRegistry<MapTileService> services_;
};

#pragma once
// The map-tile service that draws: it opens the picture of every local map
// (pictures and texture pyramids) through the terrain's image readers and composes a tile from the visible
// local maps in drawing order over the current map's background colour. Remote maps add nothing here (nothing
// is fetched).
//
// Tile coordinates: the request's source rectangle is in pixels of the
// current map's raster, which covers the current map's bounds (row 0 at the
// north); the destination rectangle's right and bottom are exclusive, as
// the terrain's texture requests give them; each local map's picture covers
// that map's bounds.

#include "app/mapservices/MapTileService.h"

#include <QImage>

#include <map>
#include <mutex>
#include <string>

class DrawingTileService : public MapTileService {
public:
    // Pictures larger than this are not opened.
    static constexpr int MaxPictureMegapixels = 256;
    // Texture pyramids are read at most this many pixels on their longer
    // side.
    static constexpr int MaxPyramidSide = 4096;

    void openMaps() override;
    bool renderTile(int formatIndex, uint8_t* buffer, const MapTileRequest& request) override;

private:
    mutable std::mutex pictureLock_;
    std::map<std::string, QImage> pictures_;  // by map key
};

// Makes new map-tile services drawing ones.
void installDrawingTileService();

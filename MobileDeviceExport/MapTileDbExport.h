#pragma once
// The phone app's map container: an SQLite file with
//   metadata(name, value): name, format ("png"), bounds, coordinate system,
//                          zone, metres per pixel;
//   tiles(zoom_level, tile_column, tile_row, tile_data): PNG tiles of 256
//                          pixels, rows counted from the top.
// These two hold the container's first map. Every map added to an existing
// container later gets the next number n (from 1) and keeps its entries in
//   map_metadata(map_id, name, value) and
//   map_tiles(map_id, zoom_level, tile_column, tile_row, tile_data),
// laid out as the first map's; the maps before it stay as they are.

#include <QImage>
#include <QString>

#include <map>
#include <string>

struct sqlite3;

class MapTileDbExport {
public:
    MapTileDbExport() = default;
    ~MapTileDbExport();
    MapTileDbExport(const MapTileDbExport&) = delete;
    MapTileDbExport& operator=(const MapTileDbExport&) = delete;

    static constexpr int TileSize = 256;

    // Creates the file (which must not exist) with empty tables.
    bool openTileDb(const QString& file);

    enum class Append { Opened, Damaged, Failed };
    // Opens an existing container for one more map, all of it in one
    // transaction that disconnect() commits. Damaged: the file is no sound
    // container (not SQLite, corrupt, tables missing); Failed: it could not
    // be opened for writing (rights, locks). Nothing is changed in either.
    Append appendToTileDb(const QString& file);
    // The number of the map being written: 0 for a new container.
    int mapId() const { return mapId_; }

    // The map's name, written as the metadata "name".
    void setMaptype(const QString& name);
    // One metadata entry (replacing one of that name).
    bool setMetaData(const QString& name, const QString& value);
    // A tile image, stored as PNG.
    bool addImage(int zoom, int column, int row, const QImage& image);
    // A tile already encoded (encodePng), so that tiles can be encoded on
    // several threads; empty data fails.
    bool addPng(int zoom, int column, int row, const QByteArray& png);
    static QByteArray encodePng(const QImage& image);
    // Commits and closes; false when the last writes failed, which rolls
    // every write of this map back.
    bool disconnect();

private:
    bool exec(const char* sql);
    bool open(const QString& file, int flags);
    sqlite3* db_ = nullptr;
    bool ok_ = false;
    int mapId_ = 0;
};

#pragma once
// The phone app's map container: an SQLite file with
//   metadata(name, value): name, format ("png"), bounds, coordinate system,
//                          zone, metres per pixel;
//   tiles(zoom_level, tile_column, tile_row, tile_data): PNG tiles of 256
//                          pixels, rows counted from the top.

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
    // Commits and closes; false when the last writes failed.
    bool disconnect();

private:
    bool exec(const char* sql);
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

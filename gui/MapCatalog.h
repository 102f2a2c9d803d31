#pragma once
// What the windows need of the map-tile catalogue: the maps of a named tile
// service in drawing order, their order and visibility, and closing the
// remote tile cache at the program's end. The tiles library installs the
// real catalogue (installMapCatalog in tiles/MapCatalogTiles.h); with none
// installed there are no tile maps and closing does nothing.
//
//   if (MapCatalog* catalog = mapCatalog())
//       for (const MapCatalogEntry& map : catalog->maps(Product::kMapService2D)) ...
//
// GUI thread only.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct MapCatalogEntry {
    QString title;          // display title, the key of the layer lists
    bool unlisted = false;  // kept out of the layer list
    bool visible = true;
};

class MapCatalog {
public:
    virtual ~MapCatalog() = default;
    // The maps of the named service in drawing order; empty when there is no
    // such service.
    virtual std::vector<MapCatalogEntry> maps(const QString& service) const = 0;
    // Moves the named maps into that order (the others follow in their old
    // order); true when the order changed.
    virtual bool setMapOrder(const QString& service, const QStringList& titles) = 0;
    // Shows or hides a map; true when its visibility changed.
    virtual bool setVisible(const QString& service, const QString& title, bool visible) = 0;
    // Closes the remote tile cache's database.
    virtual void closeTileCache() = 0;
};

// The installed catalogue; nullptr when none is installed.
MapCatalog* mapCatalog();
// Installs a catalogue (nullptr removes it) and hands back the one it replaces.
std::unique_ptr<MapCatalog> setMapCatalog(std::unique_ptr<MapCatalog> catalog);

#pragma once
// The map catalogue as the windows see it: the maps of a named tile service
// (MapTileServiceManager) in drawing order, their order and visibility, and
// closing the remote tile cache at the program's end.
//
//   for (const MapCatalogEntry& map : mapcatalog::maps(Product::kMapService2D)) ...
//
// GUI thread only.

#include <QString>
#include <QStringList>

#include <vector>

struct MapCatalogEntry {
    QString title;          // display title, the key of the layer lists
    bool unlisted = false;  // kept out of the layer list
    bool visible = true;
};

namespace mapcatalog {

// The maps of the named service in drawing order; empty when there is no
// such service.
std::vector<MapCatalogEntry> maps(const QString& service);
// Moves the named maps into that order (the others follow in their old
// order); true when the order changed.
bool setMapOrder(const QString& service, const QStringList& titles);
// Shows or hides a map; true when its visibility changed.
bool setVisible(const QString& service, const QString& title, bool visible);
// Closes the remote tile cache's database.
void closeTileCache();

}  // namespace mapcatalog

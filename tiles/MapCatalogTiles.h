#pragma once
// The map catalogue of the windows (gui/MapCatalog.h) on the map-tile
// services and the remote tile cache of the application layer
// (MapTileServiceManager, MapTileService, Maptype, RemoteTileCacheManager).
// The program and the tests call installMapCatalog() once at start.

#include "gui/MapCatalog.h"

void installMapCatalog();

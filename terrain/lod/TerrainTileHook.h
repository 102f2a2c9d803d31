#pragma once
// Who hears about every terrain tile the 3D view draws. The geo-object
// manager installs the hook so that paths drape onto the tile; the draw pass
// calls it with the low 32 bits of the node key and the tile handle. Without
// a hook nothing happens. GUI thread only.

#include <cstdint>
#include <functional>

using TerrainTileDrawnHook = std::function<void(std::uint32_t key, std::uint32_t tileHandle)>;

void setTerrainTileDrawnHook(TerrainTileDrawnHook hook);
void notifyTerrainTileDrawn(std::uint32_t key, std::uint32_t tileHandle);

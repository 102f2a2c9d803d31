/*
 * Keeps one hook in a function-local static, made on first use; setting a hook replaces the one
 * before it.
 */
#include "terrain/lod/TerrainTileHook.h"

#include <utility>

namespace {
TerrainTileDrawnHook& tileHook() {
    static TerrainTileDrawnHook hook;
    return hook;
}
}  // namespace

void setTerrainTileDrawnHook(TerrainTileDrawnHook hook) { tileHook() = std::move(hook); }

void notifyTerrainTileDrawn(std::uint32_t key, std::uint32_t tileHandle) {
    if (tileHook()) tileHook()(key, tileHandle);
}

#pragma once
// The demo terrain at a size that makes small seeds: written below `folder`
// (ending in "/"), throwing when it cannot be.
#include "terrain/demo/DemoTerrain.h"

#include <stdexcept>
#include <string>

namespace {

[[maybe_unused]] DemoTerrainNames writeSmallDemoTerrain(const std::string& folder) {
    DemoTerrainNames names;
    DemoTerrainSizes sizes;
    sizes.heightSamples = 8;
    sizes.pyramidPixels = 128;
    sizes.pyramidSegment = 64;
    sizes.overviewPixels = 32;
    sizes.tileSetDepth = 1;
    sizes.tileSetTile = 64;
    sizes.fieldRealDepth = 1;
    sizes.fieldMaxDepth = 3;
    sizes.fieldGrid = 5;
    std::string error;
    if (!writeDemoTerrain(folder, names, sizes, &error)) throw std::runtime_error(error);
    return names;
}

}  // namespace

#pragma once
// What the export engine renders through: the export dialog hands it the map
// cut-out renderer of the 2D view; tests hand it a synthetic one.

#include "geometry/core/BBox2D.h"

#include <memory>
#include <vector>

struct MapCutoutBuffer {
    int channels = 4;  // 3 RGB, 4 RGBA
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;  // rows from the top, no padding
};

class MapCutoutRenderer {
public:
    virtual ~MapCutoutRenderer() = default;
    // The region (local map coordinates) as an image of that size; null when
    // nothing could be rendered.
    virtual std::unique_ptr<MapCutoutBuffer> renderImage(int width, int height, const BBox2D& region) = 0;
};

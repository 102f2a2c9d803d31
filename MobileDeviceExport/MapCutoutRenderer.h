#pragma once
// What the export engine renders through: the export dialog hands it the map
// cut-out renderer of the 2D view; tests hand it a synthetic one.

#include "geometry/core/BBox2D.h"

#include <functional>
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

    // The same picture handed over in squares of at most partSize pixels a
    // side, row by row from the top left, so that a large picture never has
    // to be held whole: `part` gets the square's left and top pixel in the
    // picture and its pixels (which it may keep), and returns false to stop.
    // False when a square could not be rendered or `part` stopped. This one
    // renders each square's piece of the region through renderImage; a
    // renderer that places names over the whole region overrides it.
    using PartSink = std::function<bool(int x, int y, MapCutoutBuffer& pixels)>;
    virtual bool renderParts(int width, int height, const BBox2D& region, int partSize, const PartSink& part);

    // The piece of `region` (shown at width x height pixels) that the pixels
    // from (x, y) to (x + w, y + h) cover, rows counted from the top.
    static BBox2D partRegion(const BBox2D& region, int width, int height, int x, int y, int w, int h);
};

/*
 * Splits a picture of a map region into squares and has renderImage draw each from its own piece
 * of the region.
 */
#include "MobileDeviceExport/MapCutoutRenderer.h"

#include <algorithm>

BBox2D MapCutoutRenderer::partRegion(const BBox2D& region, int width, int height, int x, int y, int w,
                                     int h) {
    const double sx = region.width() / width, sy = region.height() / height;
    // Pixel rows count down while map y grows up: for a region (0, 0) to (100, 100) at 200 x 200
    // pixels, the part (0, 0, 50, 50) covers (0, 75) to (25, 100).
    return BBox2D(P2D(region.min.x + x * sx, region.max.y - (y + h) * sy),
                  P2D(region.min.x + (x + w) * sx, region.max.y - y * sy));
}

bool MapCutoutRenderer::renderParts(int width, int height, const BBox2D& region, int partSize,
                                    const PartSink& part) {
    if (width <= 0 || height <= 0 || partSize <= 0) return false;
    for (int y = 0; y < height; y += partSize)
        for (int x = 0; x < width; x += partSize) {
            const int w = std::min(partSize, width - x), h = std::min(partSize, height - y);
            std::unique_ptr<MapCutoutBuffer> pixels =
                renderImage(w, h, partRegion(region, width, height, x, y, w, h));
            if (!pixels || !part(x, y, *pixels)) return false;
        }
    return true;
}

/*
 * Maps pixel byte counts to format indexes and back, and starts an answer from its request:
 * geometry, key and tag are copied, while the pixels stay empty and loaded stays false.
 */
#include "terrain/files/ImageRegion.h"

int formatIndexOfBytes(int bytes) {
    switch (bytes) {
        case 4: return 0;
        case 3: return 1;
        case 2: return 2;
        case 1: return 3;
        default: return -1;
    }
}

// Index 1 gives 4 - 1 = 3 bytes; an index outside 0 to 3 gives 0.
int bytesOfFormatIndex(int index) { return index >= 0 && index <= 3 ? 4 - index : 0; }

RegionRequest withPixelBytes(RegionRequest r, int bytes) {
    r.bytesPerPixel = bytes;
    if (bytes == 3 || bytes == 1) r.fill = 255;
    return r;
}

ImageRegion ImageRegion::fromRequest(const RegionRequest& r) {
    ImageRegion g;
    g.format = formatIndexOfBytes(r.bytesPerPixel);
    g.borderX = r.borderX;
    g.borderY = r.borderY;
    g.width = r.width;
    g.height = r.height;
    g.x0 = r.x0;
    g.y0 = r.y0;
    g.x1 = r.x1;
    g.y1 = r.y1;
    g.left = r.left;
    g.top = r.top;
    g.right = r.right;
    g.bottom = r.bottom;
    g.key = r.key;
    g.tag = r.tag;
    return g;
}

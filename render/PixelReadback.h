#pragma once
// Reads an area of the bound read framebuffer as packed RGB bytes (rows
// bottom-up, no padding). Mesa converts to three channels pixel by pixel and
// many times slower than it copies four, so the area is read as RGBA and
// packed here.

#include <cstddef>
#include <vector>

// Pack settings for reading rows without padding (alignment 1, no row length,
// no skips) while it lives; the previous settings come back afterwards.
class TightPacking {
public:
    TightPacking();
    ~TightPacking();
    TightPacking(const TightPacking&) = delete;
    TightPacking& operator=(const TightPacking&) = delete;

    // Places the next read inside a larger destination.
    void place(int rowLength, int skipRows, int skipPixels);

private:
    int alignment_ = 4, rowLength_ = 0, skipRows_ = 0, skipPixels_ = 0;
};

// dst receives width x height x 3 bytes; `rowLength` (pixels, 0 = width) and
// the skips place the area inside a larger destination, as GL's pack
// settings would. False for an empty area or when memory runs out.
bool readPixelsRGB(int x, int y, int width, int height, unsigned char* dst, int rowLength = 0,
                   int skipRows = 0, int skipPixels = 0);

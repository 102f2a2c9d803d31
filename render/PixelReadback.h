#pragma once
// Reads an area of the bound read framebuffer as packed RGB bytes (rows
// bottom-up, no padding). Mesa converts to three channels pixel by pixel and
// many times slower than it copies four, so the area is read as RGBA and
// packed here.

#include <cstddef>
#include <vector>

// dst receives width x height x 3 bytes; `rowLength` (pixels, 0 = width) and
// the skips place the area inside a larger destination, as GL's pack
// settings would. False for an empty area.
bool readPixelsRGB(int x, int y, int width, int height, unsigned char* dst, int rowLength = 0,
                   int skipRows = 0, int skipPixels = 0);

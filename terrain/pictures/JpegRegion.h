#pragma once
// Decoding a JPEG file straight into a region buffer of a format index
// (0 RGBA, 1 RGB, 2 gray + alpha, 3 gray), with the decoder's DCT scaling
// when the region is smaller than the picture in both directions.

#include <cstdint>
#include <string>

bool decodeJpegRegion(const std::string& path, int formatIndex, uint8_t* buffer, int width, int height);

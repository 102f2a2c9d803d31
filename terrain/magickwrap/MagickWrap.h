#pragma once
// The one door to the image library (ImageMagick): pictures of formats the
// tile readers do not decode themselves, and the library's version banner.
// Nothing else of the program includes the image library.

#include <cstdint>
#include <string>
#include <vector>

namespace magickwrap {

// Reads any picture the library knows as 3-channel RGB bytes, top row first.
// False when the file cannot be read or exceeds `maxBytes`.
bool readRGB(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels,
             int64_t maxBytes);
// The library's version text (for the Software tag of written TIFFs).
std::string versionBanner();

}  // namespace magickwrap

/*
 * Turns a picture file into packed 8-bit RGB through ImageMagick and hands out the library's
 * version text. The library is initialised once, by the first read.
 */
#include "terrain/magickwrap/MagickWrap.h"

#include <Magick++.h>

#include <mutex>

namespace magickwrap {

namespace {

void initialise() {
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

}  // namespace

bool readRGB(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels, int64_t maxBytes) {
    initialise();
    try {
        Magick::Image image;
        // Read the size first, so that a huge picture is refused before it
        // is decoded.
        image.ping(path);
        const int64_t w = int64_t(image.columns()), h = int64_t(image.rows());
        if (w <= 0 || h <= 0 || w * h * 3 > maxBytes) return false;
        image.read(path);
        width = int(image.columns());
        height = int(image.rows());
        // Tested again on the decoded picture, whose size need not be the one the ping reported;
        // the buffer is sized from these numbers.
        if (int64_t(width) * height * 3 > maxBytes) return false;
        pixels.resize(size_t(width) * height * 3);
        image.write(0, 0, size_t(width), size_t(height), "RGB", Magick::CharPixel, pixels.data());
        return true;
    } catch (const std::exception&) {
        // Magick++ errors derive from std::exception, so they end here as false, as does a failed
        // allocation.
        return false;
    }
}

std::string versionBanner() {
    size_t number = 0;
    const char* text = MagickCore::GetMagickVersion(&number);
    return text ? std::string(text) : std::string();
}

}  // namespace magickwrap

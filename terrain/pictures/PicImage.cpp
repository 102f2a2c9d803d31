/*
 * Makes zero-filled pictures of a checked size and reverses the row order of a picture in place.
 */
#include "terrain/pictures/PicImage.h"

#include <algorithm>

void PicImage::flipRows() {
    const size_t n = rowBytes();
    for (int a = 0, b = height - 1; a < b; ++a, --b) std::swap_ranges(row(a), row(a) + n, row(b));
}

std::optional<PicImage> makePicture(int width, int height, int channels) {
    if (width <= 0 || height <= 0 || channels <= 0 || channels > 4) return std::nullopt;
    // Widened first, because 40000 x 30000 x 4 already exceeds an int.
    if (int64_t(width) * height * channels > kMaxPictureBytes) return std::nullopt;
    PicImage p;
    p.width = width;
    p.height = height;
    p.channels = channels;
    p.pixels.resize(size_t(width) * height * channels);
    return p;
}

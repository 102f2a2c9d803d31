#pragma once
// The plain picture record of the tile picture readers and writers: 8-bit
// channels interleaved, rows unpadded; each reader states its row order.

#include <cstdint>
#include <optional>
#include <vector>

struct PicImage {
    int channels = 0;
    bool grey = false;
    bool alpha = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    size_t rowBytes() const { return size_t(width) * channels; }
    uint8_t* row(int y) { return pixels.data() + size_t(y) * rowBytes(); }
    const uint8_t* row(int y) const { return pixels.data() + size_t(y) * rowBytes(); }
    // Reverses the row order in place.
    void flipRows();
};

// Largest picture the readers and operations accept (width x height x channels).
constexpr int64_t kMaxPictureBytes = int64_t(1) << 31;
// A picture of that size, or none when a side is not positive or it is too big.
std::optional<PicImage> makePicture(int width, int height, int channels);

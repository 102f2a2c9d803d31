#pragma once
// RawImage: a plain picture in memory - channel count (1 to 4), alpha flag,
// width, height and width x height x channels bytes, rows top-down, channels
// interleaved. Read-back of a display gives one; sprites and textures take one.

#include <cstddef>
#include <memory>
#include <vector>

struct RawImage {
    int channels = 3;
    bool alpha = false;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    std::size_t byteCount() const { return pixels.size(); }
    // The bytes of pixel (x, y), y counted from the top.
    const unsigned char* pixel(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
};

// Reads a picture file for the display engine (sprites and plain textures):
// rows top-down, null when the file cannot be read. The picture readers live
// in the terrain library, which installs its reader here at start-up; without
// an installed reader every file counts as unreadable.
using PictureFileReader = std::unique_ptr<RawImage> (*)(const char* fileName);
void setPictureFileReader(PictureFileReader reader);
std::unique_ptr<RawImage> readDisplayPicture(const char* fileName);

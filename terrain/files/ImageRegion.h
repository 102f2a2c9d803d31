#pragma once
// One region read of an image file resource: the request and its answer.
// Both own their key text, and the pixel buffers are shared by every holder
// of the answer, so no holder frees them under another.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using PixelBuffer = std::shared_ptr<std::vector<uint8_t>>;

struct RegionRequest {
    int bytesPerPixel = 3;  // 4 RGBA, 3 RGB, 2 gray + alpha, 1 gray
    int borderX = 0;
    int borderY = 0;
    int width = 0;  // output size, borders included
    int height = 0;
    int fill = 255;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;              // source rectangle, inclusive
    int left = 0, top = 0, right = 0, bottom = 0;    // destination rectangle
    std::string key;
    int tag = 0;
    unsigned long code = 0;  // priority of the request; 1000 cancels it

    static constexpr unsigned long kCancelled = 1000;
};

// Format index of the readers: 0 RGBA, 1 RGB, 2 gray + alpha, 3 gray; -1 for
// any other byte count.
int formatIndexOfBytes(int bytesPerPixel);
int bytesOfFormatIndex(int formatIndex);
// The request in a pixel layout; layouts without alpha of their own get the
// fill 255.
RegionRequest withPixelBytes(RegionRequest request, int bytesPerPixel);

struct ImageRegion {
    int format = 1;
    int borderX = 0, borderY = 0, width = 0, height = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string key;
    PixelBuffer pixels;
    int tag = 0;
    bool loaded = false;
    bool ok = true;
    int compressed = 0;
    PixelBuffer mipData;

    static ImageRegion fromRequest(const RegionRequest& r);
};

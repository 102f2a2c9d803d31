#pragma once
// The map export benchmarks' picture: smooth colour fields with noise, so
// that PNG and JPEG have something to compress but not everything, and with
// a positive `streetEvery` light streets of three pixels every that many.

#include "MobileDeviceExport/MapCutoutRenderer.h"

#include <memory>
#include <random>

namespace benchpicture {

inline std::unique_ptr<MapCutoutBuffer> mapLike(int side, unsigned seed, int streetEvery) {
    auto b = std::make_unique<MapCutoutBuffer>();
    b->channels = 4;
    b->width = b->height = side;
    b->bytes.resize(size_t(side) * size_t(side) * 4);
    std::mt19937 random(seed);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            unsigned char* p = &b->bytes[(size_t(y) * side + x) * 4];
            const int n = int(random() & 7);
            const bool street = streetEvery > 0 && (x % streetEvery < 3 || y % streetEvery < 3);
            p[0] = street ? 250 : static_cast<unsigned char>(90 + ((x / 64 + y / 96) % 5) * 20 + n);
            p[1] = street ? 240 : static_cast<unsigned char>(140 + ((x / 128) % 3) * 25 + n);
            p[2] = street ? 200 : static_cast<unsigned char>(60 + ((y / 80) % 4) * 15 + n);
            p[3] = 255;
        }
    return b;
}

}  // namespace benchpicture

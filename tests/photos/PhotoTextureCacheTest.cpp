// The thumbnail texture's cells, without a texture: which cell a thumbnail
// gets, where it lies in the texture and how a thumbnail fits a cell.
#include "photos/PhotoTextureCache.h"

#include <gtest/gtest.h>

namespace {

TEST(PhotoTextureCache, CellsAndTheirCoordinates) {
    struct Case {
        int size, tile, cells;
        float du;  // cell width / texture width
    };
    // 1024 / 100: ten by ten cells of 100/1024 each; other sizes by their own.
    const Case cases[] = {{1024, 100, 100, 0.09765625f},
                          {512, 128, 16, 0.25f},
                          {256, 100, 4, 0.390625f},
                          {100, 0, 0, 0.0f},
                          {0, 100, 0, 0.0f}};
    for (const Case& c : cases) {
        PhotoTextureCache cache;
        cache.setup(c.size, c.size, c.tile, c.tile);
        EXPECT_EQ(cache.cells(), c.cells) << c.size << "/" << c.tile;
        for (int i = 0; i < c.cells; ++i) ASSERT_EQ(cache.take(), i);
        EXPECT_EQ(cache.take(), -1);  // the 101st stays an icon
        if (c.cells == 0) continue;
        float u0, v0, u1, v1;
        const int columns = c.size / c.tile;
        ASSERT_TRUE(cache.texCoords(columns + 1, u0, v0, u1, v1));
        EXPECT_FLOAT_EQ(u0, c.du);
        EXPECT_FLOAT_EQ(v0, c.du);
        EXPECT_FLOAT_EQ(u1, 2 * c.du);
        EXPECT_FLOAT_EQ(v1, 2 * c.du);
        // A freed cell is found again from the last one taken on.
        EXPECT_TRUE(cache.release(1));
        EXPECT_FALSE(cache.release(1));
        EXPECT_FALSE(cache.release(c.cells));
        EXPECT_FALSE(cache.release(-1));
        EXPECT_FALSE(cache.texCoords(1, u0, v0, u1, v1));
        EXPECT_EQ(cache.used(), c.cells - 1);
        EXPECT_EQ(cache.take(), 1);
        cache.reset();
        EXPECT_EQ(cache.used(), 0);
        EXPECT_EQ(cache.take(), 0);
    }
}

TEST(PhotoTextureCache, ThumbnailsAreScaledToTheCell) {
    // 2 x 2 pixels: red, green / blue, white.
    const std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::vector<unsigned char> big = PhotoTextureCache::toCell(rgb.data(), 2, 2, 4, 4);
    ASSERT_EQ(big.size(), 4u * 4u * 3u);
    const auto at = [&](int x, int y) {
        return std::vector<unsigned char>(big.begin() + (y * 4 + x) * 3, big.begin() + (y * 4 + x) * 3 + 3);
    };
    EXPECT_EQ(at(1, 1), (std::vector<unsigned char>{255, 0, 0}));
    EXPECT_EQ(at(2, 1), (std::vector<unsigned char>{0, 255, 0}));
    EXPECT_EQ(at(1, 3), (std::vector<unsigned char>{0, 0, 255}));
    EXPECT_EQ(at(3, 3), (std::vector<unsigned char>{255, 255, 255}));
    // A 100 x 100 thumbnail into a 128 cell and a 64 cell reads only its own
    // 30,000 bytes (the sanitizer build checks the reads).
    const std::vector<unsigned char> thumb(100 * 100 * 3, 7);
    EXPECT_EQ(PhotoTextureCache::toCell(thumb.data(), 100, 100, 128, 128).size(), 128u * 128u * 3u);
    EXPECT_EQ(PhotoTextureCache::toCell(thumb.data(), 100, 100, 64, 64),
              std::vector<unsigned char>(64 * 64 * 3, 7));
}

}  // namespace

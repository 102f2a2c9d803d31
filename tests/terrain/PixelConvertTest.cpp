// Channel conversion and resampling, checked against hand-worked values.
#include <gtest/gtest.h>

#include <vector>

#include "terrain/pixels/PixelConvert.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(PixelConvert, ChannelConversionTable) {
    struct Case {
        int s, d;
        Bytes in, out;
    };
    const Case cases[] = {
        {1, 1, {9}, {9}},
        {1, 2, {9}, {9, 255}},
        {1, 3, {9}, {9, 9, 9}},
        {1, 4, {9}, {9, 9, 9, 255}},
        {2, 1, {9, 7}, {9}},
        {2, 3, {9, 7}, {9, 9, 9}},
        {2, 4, {9, 7}, {9, 9, 9, 7}},
        {3, 1, {255, 0, 0}, {63}},
        {3, 1, {0, 255, 0}, {127}},
        {3, 2, {40, 80, 120}, {80, 255}},
        {3, 4, {1, 2, 3}, {1, 2, 3, 255}},
        {4, 1, {40, 80, 120, 7}, {80}},
        {4, 2, {40, 80, 120, 7}, {80, 7}},
        {4, 3, {1, 2, 3, 4}, {1, 2, 3}},
        {4, 4, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Bytes out(c.out.size());
        ByteRowConverter f = byteConverterFor(c.s, c.d);
        ASSERT_NE(f, nullptr);
        f(c.in.data(), out.data(), 1);
        EXPECT_EQ(out, c.out) << c.s << " -> " << c.d;
        std::vector<double> din(c.in.begin(), c.in.end());
        doubleConverterFor(c.s, c.d)(din.data(), out.data(), 1);
        EXPECT_EQ(out, c.out) << c.s << " -> " << c.d << " (doubles)";
    }
    EXPECT_EQ(byteConverterFor(5, 3), nullptr);
    EXPECT_EQ(doubleConverterFor(3, 0), nullptr);
}

TEST(PixelConvert, AreaResampling) {
    // 4 x 1 RGB with 10, 20, 30, 40 in every channel shrinks to 15 and 35.
    Bytes row;
    for (int v : {10, 20, 30, 40}) row.insert(row.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
    Bytes out(6);
    ASSERT_TRUE(resamplePixels(3, 4, 1, row.data(), 3, 2, 1, out.data()));
    EXPECT_EQ(out, (Bytes{15, 15, 15, 35, 35, 35}));

    // 1 x 1 enlarged to 2 x 2: four copies, converted to RGBA on the way.
    Bytes one{200, 100, 50};
    Bytes four(16);
    ASSERT_TRUE(resamplePixels(3, 1, 1, one.data(), 4, 2, 2, four.data()));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bytes(four.begin() + 4 * i, four.begin() + 4 * i + 4), (Bytes{200, 100, 50, 255}));

    // Shrinking by three keeps a flat picture flat (no loss to truncation).
    Bytes flat(9 * 3, 77), small(3 * 1);
    ASSERT_TRUE(resamplePixels(1, 9, 3, flat.data(), 1, 3, 1, small.data()));
    EXPECT_EQ(small, (Bytes{77, 77, 77}));

    EXPECT_FALSE(resamplePixels(3, 1, 1, one.data(), 5, 2, 2, four.data()));
    EXPECT_FALSE(resamplePixels(3, 0, 1, one.data(), 3, 2, 2, four.data()));
}

TEST(PixelConvert, CentreSamplingAndBilinear) {
    Bytes src(16);
    for (int i = 0; i < 16; ++i) src[size_t(i)] = uint8_t(i);  // value = y * 4 + x
    Bytes out(4);
    ASSERT_TRUE(scalePointSampled(1, 4, 4, src.data(), 1, 2, 2, out.data()));
    EXPECT_EQ(out, (Bytes{5, 7, 13, 15}));  // (1,1) (3,1) (1,3) (3,3)
    EXPECT_EQ(selectScaler(1), scalePointSampled);
    EXPECT_EQ(selectScaler(0), resamplePixels);

    // 4 x 3 -> 8 x 6 bilinear without half-pixel offset, value 10 x + 100 y.
    Bytes s2(12);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) s2[size_t(y * 4 + x)] = uint8_t(10 * x + 100 * y);
    Bytes b(48);
    scaleBilinear(1, 4, 3, s2.data(), 8, 6, b.data());
    EXPECT_EQ(b[1], 5);            // (1, 0): halfway between x 0 and 1
    EXPECT_EQ(b[8], 50);           // (0, 1): halfway between rows 0 and 1
    EXPECT_EQ(b[4 * 8], 200);      // (0, 4): the last row is taken as it is
    EXPECT_EQ(b[2 * 8 + 5], 120);  // (5, 2): source index 6 = w (h - 1) - 2 takes s(2, 1)
}

TEST(PixelConvert, PlaceImageClearsAndClips) {
    Bytes img{1, 2, 3, 4};  // 2 x 2 gray
    Bytes canvas(9, 99);
    placeImage(1, 2, 2, img.data(), 3, 3, canvas.data(), 1, 1);
    EXPECT_EQ(canvas, (Bytes{0, 0, 0, 0, 1, 2, 0, 3, 4}));
    placeImage(1, 2, 2, img.data(), 3, 3, canvas.data(), 2, -1);
    EXPECT_EQ(canvas, (Bytes{0, 0, 3, 0, 0, 0, 0, 0, 0}));
}

}  // namespace

/*
 * Checks the packing of a tile path into one 64-bit key, and the plane geometry used beside it. A
 * key is a leading pair of set bits followed by two bits per digit from 0 to 3, so the two
 * conversions undo each other for 1 to 30 digits. The key of no digits, 3, doubles as the answer
 * to malformed text. The polygon checks take point lists whose last point joins the first.
 */
#include "coords/TileKey.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(TileKey, DigitStringsRoundTripUpToThirtyDigits) {
    // The fixed seed gives the same digit strings in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (size_t len = 1; len <= kMaxTileKeyDigits; ++len) {
        for (int k = 0; k < 20; ++k) {
            std::string s;
            for (size_t i = 0; i < len; ++i) s.push_back(static_cast<char>('0' + rng() % 4));
            const std::int64_t key = tileKeyFromString(s);
            ASSERT_GT(key, 0) << s;
            ASSERT_EQ(tileKeyToString(key), s);
        }
    }
    // Thirty threes: the sentinel and all digits set, just below the sign bit.
    EXPECT_EQ(tileKeyFromString(std::string(30, '3')), std::int64_t(0x3FFFFFFFFFFFFFFF));
}

TEST(TileKey, WorkedValuesAndMalformedInput) {
    // The digits follow the leading bits 11 as 00 01 10 11: 3 * 256 + 27 = 795.
    EXPECT_EQ(tileKeyFromString("0123"), 795);
    EXPECT_EQ(tileKeyToString(795), "0123");
    struct Case { std::string text; std::int64_t key; };
    const Case malformed[] = {
        {"", 3}, {"01x", 3}, {std::string(31, '1'), 3}, {std::string(32, '2'), 3}, {std::string(33, '0'), 3},
        {"4", 3}, {"-1", 3},
    };
    // With 31 digits a key would need 2 + 62 = 64 bits and run into the sign bit, so such a text
    // is refused like a wrong character.
    for (const Case& c : malformed) EXPECT_EQ(tileKeyFromString(c.text), c.key) << c.text;
    EXPECT_EQ(tileKeyToString(3), "");
    EXPECT_EQ(tileKeyToString(1), "");
    EXPECT_EQ(tileKeyToString(2), "");
    // A top pair of 01 is taken as the leading pair too: 5 is 01 01, which leaves the digit 1.
    EXPECT_EQ(tileKeyToString(5), "1");
    EXPECT_EQ(tileKeyToString(0), "");
    EXPECT_EQ(tileKeyToString(-795), "");
    EXPECT_EQ(tileKeyToString(INT64_MIN), "");
}

TEST(TileKey, PointInPolygon) {
    const std::vector<P2D> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(pointInPolygon(square, P2D(5, 5)));
    EXPECT_FALSE(pointInPolygon(square, P2D(15, 5)));
    EXPECT_FALSE(pointInPolygon(square, P2D(5, -1)));
    EXPECT_FALSE(pointInPolygon({{0, 0}, {10, 0}}, P2D(5, 0)));
    // Concave: the notch of a U is outside.
    const std::vector<P2D> u = {{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 3}, {3, 3}, {3, 9}, {0, 9}};
    EXPECT_FALSE(pointInPolygon(u, P2D(4.5, 6)));
    EXPECT_TRUE(pointInPolygon(u, P2D(1.5, 6)));
}

TEST(TileKey, PolygonMeetsBox) {
    const std::vector<P2D> triangle = {{0, 0}, {10, 0}, {0, 10}};
    struct Case { BBox2D box; bool meets; const char* what; };
    // The box from 8 to 9 lies within the triangle's bounding box but past the line x + y = 10, so
    // comparing boxes alone would not do.
    const Case cases[] = {
        {BBox2D(P2D(1, 1), P2D(2, 2)), true, "inside the polygon"},
        {BBox2D(P2D(-5, -5), P2D(20, 20)), true, "around the polygon"},
        {BBox2D(P2D(8, -1), P2D(9, 1)), true, "crossed by the first edge"},
        // Crossed only by the closing edge (0,10)-(0,0), minimum corner
        // outside: a ring is closed, so the tile is met.
        {BBox2D(P2D(-1, 4), P2D(0.5, 5)), true, "crossed by the closing edge"},
        {BBox2D(P2D(8, 8), P2D(9, 9)), false, "beyond the hypotenuse"},
        {BBox2D(P2D(20, 20), P2D(30, 30)), false, "far away"},
    };
    for (const Case& c : cases) EXPECT_EQ(polygonIntersectsBox(triangle, c.box), c.meets) << c.what;
    const BBox2D own(P2D(0, 0), P2D(10, 10));
    // The optional last argument is the triangle's own bounding box; passing it must not change an
    // answer.
    EXPECT_FALSE(polygonIntersectsBox(triangle, BBox2D(P2D(20, 20), P2D(30, 30)), &own));
    EXPECT_TRUE(polygonIntersectsBox(triangle, BBox2D(P2D(1, 1), P2D(2, 2)), &own));
    EXPECT_FALSE(polygonIntersectsBox({{0, 0}, {10, 10}}, BBox2D(P2D(-1, -1), P2D(20, 20))));
}

TEST(TileKey, Unproject) {
    TileProjection proj;
    EXPECT_EQ(proj.mode, 2);
    EXPECT_EQ(proj.scale, 1.0f);
    EXPECT_DOUBLE_EQ(proj.unproject(P2D(12.5, 0.0)).y, 0.0);
    EXPECT_DOUBLE_EQ(proj.unproject(P2D(12.5, 0.0)).x, 12.5);
    EXPECT_NEAR(proj.unproject(P2D(0.0, 180.0)).y, 85.0511, 1e-4);
    proj.mode = 1;
    EXPECT_DOUBLE_EQ(proj.unproject(P2D(3, 4)).y, 4.0);
    proj.mode = 7;
    EXPECT_DOUBLE_EQ(proj.unproject(P2D(3, 4)).x, 0.0);
}

}  // namespace

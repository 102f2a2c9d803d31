// Cell keys against codes worked out by hand from the bit layout: digits of
// two bits from bit 29 down, then the marker 01.
#include <gtest/gtest.h>

#include "features/FeatureManager.h"
#include "features/TreeID.h"
#include "tests/features/FeatureFixture.h"

namespace {

// A root of 16 x 16 makes every cell edge a whole number.
const BBox2D kRoot(P2D(0, 0), P2D(16, 16));

std::vector<std::uint32_t> codes(const std::vector<TreeID>& ids) {
    std::vector<std::uint32_t> out;
    for (TreeID id : ids) out.push_back(id.code());
    return out;
}

}  // namespace

TEST(TreeID, CodesOfDigitPaths) {
    struct Case {
        std::vector<int> digits;
        std::uint32_t code;
        std::uint32_t low, high;
    } cases[] = {
        {{}, 0x10000000u, 0x00000000u, 0x3FFFFFFFu},
        {{1}, 0x14000000u, 0x10000000u, 0x1FFFFFFFu},
        {{3, 2}, 0x39000000u, 0x38000000u, 0x3BFFFFFFu},
        {std::vector<int>(14, 0), 0x00000001u, 0x00000000u, 0x00000003u},
        {std::vector<int>(14, 3), 0x3FFFFFFDu, 0x3FFFFFFCu, 0x3FFFFFFFu},
    };
    for (const Case& c : cases) {
        const TreeID id = TreeID::fromDigits(c.digits);
        SCOPED_TRACE(c.digits.size());
        EXPECT_EQ(id.code(), c.code);
        EXPECT_TRUE(id.isValid());
        EXPECT_EQ(id.level(), int(c.digits.size()));
        EXPECT_EQ(id.digits(), c.digits);
        EXPECT_EQ(id.rangeLow().code(), c.low);
        EXPECT_EQ(id.rangeHigh().code(), c.high);
    }
    EXPECT_EQ(TreeID::root().code(), 0x10000000u);
    EXPECT_FALSE(TreeID::invalid().isValid());
}

TEST(TreeID, ParentAndChild) {
    const TreeID cell = TreeID::fromDigits({3, 2});
    EXPECT_EQ(cell.parent().code(), 0x34000000u);  // digit 3, marker at bit 26
    EXPECT_EQ(cell.parent().child(2), cell);
    EXPECT_EQ(TreeID::root().parent(), TreeID::root());
    EXPECT_EQ(TreeID(0).parent().code(), 0u);
    EXPECT_EQ(TreeID::root().child(1).code(), 0x14000000u);
}

TEST(TreeID, FifteenDigitsAreNoCell) {
    test::FeatureLogCapture log;
    EXPECT_EQ(TreeID::fromDigits(std::vector<int>(15, 1)).code(), 0u);
    EXPECT_TRUE(log.has("Falsche Handle-Info: Level = 15\n"));
    EXPECT_EQ(TreeID(0x12345678u).level(), 15);  // no marker
    EXPECT_FALSE(TreeID(0x12345678u).isValid());
}

TEST(TreeID, JoinIds) {
    EXPECT_EQ(joinIds({12, 34, 56}), "12,34,56");
    EXPECT_EQ(joinIds({-1}), "-1");
    EXPECT_EQ(joinIds({}), "");
}

TEST(TreeID, PointToCell) {
    struct Case {
        double x, y;
        int level;
        std::uint32_t code;
    } cases[] = {
        {12, 12, 1, 0x14000000u},    // north-east
        {12, 12, 2, 0x11000000u},    // NE, then its centre: west and north
        {8, 8, 1, 0x04000000u},  // on both centre lines: NW
        {8, 7.9, 1, 0x24000000u},    // just south of the centre: SW
        {9, 3, 2, 0x39000000u},      // SE, then SW
        {16, 16, 1, 0x14000000u},    // on the border
        {16.0000005, 0, 1, 0x34000000u},  // within the tolerance
        {16.1, 0, 1, 0u},            // outside
        {5, 5, 0, 0x10000000u},
        {5, 5, -3, 0x10000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " L" << c.level);
        EXPECT_EQ(FeatureManager::computeTreeId(kRoot, c.x, c.y, c.level).code(), c.code);
    }
    test::FeatureLogCapture log;
    EXPECT_EQ(FeatureManager::computeTreeId(kRoot, 5, 5, 15).code(), 0u);
    EXPECT_TRUE(log.has("Falsche Handle-Info"));
}

TEST(TreeID, CellBoxes) {
    struct Case {
        std::vector<int> digits;
        P2D min, max;
    } cases[] = {
        {{}, {0, 0}, {16, 16}},
        {{0}, {0, 8}, {8, 16}},
        {{1}, {8, 8}, {16, 16}},
        {{2}, {0, 0}, {8, 8}},
        {{3, 2}, {8, 0}, {12, 4}},
    };
    for (const Case& c : cases) {
        const BBox2D b = FeatureManager::computeCellBox(kRoot, TreeID::fromDigits(c.digits));
        EXPECT_EQ(b.min, c.min);
        EXPECT_EQ(b.max, c.max);
    }
    EXPECT_GT(FeatureManager::computeCellBox(kRoot, TreeID(0)).min.x, 1e300);  // empty box
}

TEST(TreeID, CellsOfABox) {
    // Inside one cell: that cell and its east, north and north-east
    // neighbours, row by row from the south.
    EXPECT_EQ(codes(FeatureManager::computeTreeIdsInBox(kRoot, BBox2D(P2D(1, 1), P2D(2, 2)), 2)),
              (std::vector<std::uint32_t>{0x29000000u, 0x2D000000u, 0x21000000u, 0x25000000u}));
    // A point box: one cell.
    EXPECT_EQ(codes(FeatureManager::computeTreeIdsInBox(kRoot, BBox2D(P2D(1, 1), P2D(1, 1)), 2)),
              (std::vector<std::uint32_t>{0x29000000u}));
    // At the north-east corner the neighbours lie outside: code 0 once.
    EXPECT_EQ(codes(FeatureManager::computeTreeIdsInBox(kRoot, BBox2D(P2D(14, 14), P2D(15, 15)), 2)),
              (std::vector<std::uint32_t>{0x15000000u, 0u}));
    // A minimum corner outside the root: the part inside is covered.
    EXPECT_EQ(codes(FeatureManager::computeTreeIdsInBox(kRoot, BBox2D(P2D(-10, -10), P2D(2, 2)), 2)),
              (std::vector<std::uint32_t>{0x29000000u, 0x21000000u}));
    EXPECT_TRUE(FeatureManager::computeTreeIdsInBox(kRoot, BBox2D(P2D(20, 20), P2D(30, 30)), 2).empty());
}

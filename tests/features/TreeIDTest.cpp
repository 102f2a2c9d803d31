// Cell keys against codes worked out by hand from the bit layout: digits of
// two bits from bit 29 down, then the marker 01.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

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
    // A minimum corner outside the root: the part inside is covered, with
    // the column and row beyond as for any box.
    EXPECT_EQ(codes(FeatureManager::computeTreeIdsInBox(kRoot, BBox2D(P2D(-10, -10), P2D(2, 2)), 2)),
              (std::vector<std::uint32_t>{0x29000000u, 0x2D000000u, 0x21000000u, 0x25000000u}));
    EXPECT_TRUE(FeatureManager::computeTreeIdsInBox(kRoot, BBox2D(P2D(20, 20), P2D(30, 30)), 2).empty());
}

// Boxes around points near each of the four borders and corners of a root
// in grid coordinates (millions, a side that halves into inexact cell
// widths), clipped at the border, against the cells found by going through
// the cells around the box one by one with their boxes reckoned from the
// column and row: every cell that shares area with the clipped box is
// listed, nothing lies more than one column east or one row north of the
// cells it touches, none twice.
TEST(TreeID, BoxesClippedAtTheBordersGetEveryCellTheyTouch) {
    // Roots as the product builder makes them: a square of some side around
    // the data (on these, stepping from the border by whole cell widths met
    // cell borders a hair to either side and skipped cells).
    struct Root {
        double west, south, side;
    };
    const Root roots[] = {{1198383.338, 5948888.924, 7828.99},
                          {685181.509, 4616311.037, 3130.202},
                          {4491237.5, 6165432.25, 10000.0}};
    const double distances[] = {0.0, 0.4, 37.0, 120.5, 385.0, 433.3, 499.9, 500.0, 620.0, 1010.0};
    const double radii[] = {300.0, 500.0, 1000.0, 2000.0};
    // Borders and corners as the side each coordinate is measured from:
    // -1 the west or south border, 1 the east or north, 0 the middle.
    const int sides[][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    int cases = 0;
    for (const Root& rt : roots)
        for (const int level : {2, 3, 5, 7}) {
            const double side = rt.side;
            if (side / double(1 << level) < 90) continue;  // cells of street-cell size and up
            const BBox2D root(P2D(rt.west, rt.south), P2D(rt.west + side, rt.south + side));
            const std::int64_t n = std::int64_t(1) << level;
            const double cw = side / double(n);
            for (const auto& s : sides)
                for (const double d : distances)
                    for (const double r : radii) {
                        auto coordinate = [&](int which, double lo, double hi) {
                            return which < 0 ? lo + d : which > 0 ? hi - d : (lo + hi) / 2 + 3.7;
                        };
                        const P2D p(coordinate(s[0], root.min.x, root.max.x),
                                    coordinate(s[1], root.min.y, root.max.y));
                        const BBox2D box(P2D(p.x - r, p.y - r), P2D(p.x + r, p.y + r));
                        const double x0 = std::max(box.min.x, root.min.x),
                                     x1 = std::min(box.max.x, root.max.x);
                        const double y0 = std::max(box.min.y, root.min.y),
                                     y1 = std::min(box.max.y, root.max.y);
                        const std::vector<TreeID> got = FeatureManager::computeTreeIdsInBox(root, box, level);
                        std::set<std::uint32_t> listed;
                        for (TreeID id : got)
                            EXPECT_TRUE(listed.insert(id.code()).second) << "twice: " << id.code();
                        // Columns from the west, rows from the south.
                        const std::int64_t cFirst = std::int64_t(std::floor((x0 - root.min.x) / cw)),
                                           rFirst = std::int64_t(std::floor((y0 - root.min.y) / cw));
                        const std::int64_t cLast = std::int64_t(std::floor((x1 - root.min.x) / cw)),
                                           rLast = std::int64_t(std::floor((y1 - root.min.y) / cw));
                        std::set<std::uint32_t> near;
                        for (std::int64_t c = std::max<std::int64_t>(0, cFirst - 2);
                             c <= std::min<std::int64_t>(n - 1, cLast + 2); ++c)
                            for (std::int64_t k = std::max<std::int64_t>(0, rFirst - 2);
                                 k <= std::min<std::int64_t>(n - 1, rLast + 2); ++k) {
                                const double cx0 = root.min.x + double(c) * cw, cx1 = cx0 + cw;
                                const double cy0 = root.min.y + double(k) * cw, cy1 = cy0 + cw;
                                const TreeID id =
                                    TreeID::atCell(level, std::uint32_t(c), std::uint32_t(n - 1 - k));
                                const bool touched = cx0 < x1 && cx1 > x0 && cy0 < y1 && cy1 > y0;
                                if (touched) {
                                    EXPECT_TRUE(listed.count(id.code()))
                                        << "level " << level << ", point " << d << " m from the border ("
                                        << s[0] << "," << s[1] << "), radius " << r << ": cell " << c << "/"
                                        << k << " missing";
                                }
                                // Beyond: one column and one row, and a cell
                                // that shares only a border with the box.
                                if (cx0 <= x1 + cw + 1e-6 && cx1 >= x0 - 1e-6 && cy0 <= y1 + cw + 1e-6 &&
                                    cy1 >= y0 - 1e-6)
                                    near.insert(id.code());
                            }
                        for (std::uint32_t code : listed) {
                            if (code == 0) continue;
                            EXPECT_TRUE(near.count(code))
                                << "level " << level << ", point " << d << " (" << s[0] << "," << s[1]
                                << "), radius " << r << ": cell " << std::hex << code << std::dec
                                << " far off";
                        }
                        ++cases;
                    }
        }
    EXPECT_EQ(cases, 3 * 3 * 8 * 10 * 4);
}

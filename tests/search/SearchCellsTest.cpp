// The area condition: the cells covering a box, against the cells that hold
// the points of a fine raster over the box; the list and the row test of the
// connection agree with each other on a table of every cell key.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"
#include "search/SearchCells.h"

namespace {

std::set<std::uint32_t> cellsOf(const search::CellRect& r) {
    std::set<std::uint32_t> out;
    for (std::uint32_t row = r.north; !r.empty() && row <= r.south; ++row)
        for (std::uint32_t c = r.west; c <= r.east; ++c) out.insert(search::cellAt(r.level, c, row).code());
    return out;
}

TEST(SearchCells, CoverTheCellsOfEveryPointOfTheBox) {
    FeatureManager features(false);
    const BBox2D root(P2D(1000, 2000), P2D(1640, 2640));
    features.setBBox(root);
    std::mt19937 random(47);
    std::uniform_real_distribution<double> east(900, 1740), north(1900, 2740);
    for (int level : {0, 1, 3, 5}) {
        const double step = root.width() / double(1 << level) / 4;
        for (int n = 0; n < 40; ++n) {
            double x0 = east(random), y0 = north(random), x1 = east(random), y1 = north(random);
            if (n % 5 == 0) x1 = x0 + step / 10;  // a narrow box
            const BBox2D box(P2D(std::min(x0, x1), std::min(y0, y1)),
                             P2D(std::max(x0, x1), std::max(y0, y1)));
            // The points of a raster finer than the cells, with the box's
            // edges, inside the root box.
            auto raster = [&](double lo, double hi) {
                std::vector<double> v;
                for (double t = lo; t < hi; t += step) v.push_back(t);
                v.push_back(hi);
                return v;
            };
            std::set<std::uint32_t> expected;
            const double lx = std::max(box.min.x, root.min.x), ly = std::max(box.min.y, root.min.y);
            const double hx = std::min(box.max.x, root.max.x), hy = std::min(box.max.y, root.max.y);
            if (lx <= hx && ly <= hy)
                for (double y : raster(ly, hy))
                    for (double x : raster(lx, hx)) expected.insert(features.treeIdAt(x, y, level).code());
            EXPECT_EQ(cellsOf(search::coveringCells(features, box, level)), expected) << level << " " << n;
        }
    }
    // Outside the root box, or at a level without keys: no cells.
    EXPECT_TRUE(search::coveringCells(features, BBox2D(P2D(0, 0), P2D(10, 10)), 3).empty());
    EXPECT_TRUE(search::coveringCells(features, root, TreeID::kMaxLevel + 1).empty());
    EXPECT_EQ(
        search::cellCondition(search::coveringCells(features, BBox2D(P2D(0, 0), P2D(10, 10)), 3), "TreeID"),
        "0");
}

TEST(SearchCells, ListAndRowTestFindTheSameKeys) {
    FeatureManager features(false);
    features.setBBox(BBox2D(P2D(0, 0), P2D(1024, 1024)));
    SQLiteConnection db;
    db.setPath(":memory:");
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(search::registerCellTest(&db));
    ASSERT_TRUE(db.execute("CREATE TABLE t (TreeID INTEGER)"));
    // Every cell of level 7 (16,384) and a few keys of other levels.
    const int level = 7;
    db.execute("BEGIN");
    for (std::uint32_t row = 0; row < 128; ++row)
        for (std::uint32_t c = 0; c < 128; ++c)
            db.execute(("INSERT INTO t VALUES (" + std::to_string(search::cellAt(level, c, row).code()) + ")")
                           .c_str());
    for (std::uint32_t other : {TreeID::root().code(), search::cellAt(3, 1, 1).code(), 0u, 0xFFFFFFFFu})
        db.execute(("INSERT INTO t VALUES (" + std::to_string(other) + ")").c_str());
    db.execute("COMMIT");
    auto keys = [&](const std::string& condition) {
        std::set<std::uint32_t> out;
        std::unique_ptr<SQLDataSet> rows(db.query(("SELECT TreeID FROM t WHERE " + condition).c_str()));
        for (; rows && !rows->isEof(); rows->next(0)) out.insert(std::uint32_t(rows->getInt64(0)));
        return out;
    };
    auto rowTest = [&](const search::CellRect& r) {
        return "glidora_cells(TreeID," + std::to_string(r.level) + "," + std::to_string(r.west) + "," +
               std::to_string(r.east) + "," + std::to_string(r.north) + "," + std::to_string(r.south) + ")";
    };
    for (const BBox2D& box : {BBox2D(P2D(100, 100), P2D(300, 250)), BBox2D(P2D(0, 0), P2D(7.9, 7.9)),
                              BBox2D(P2D(1020, 0), P2D(2000, 1024))}) {
        const search::CellRect r = search::coveringCells(features, box, level);
        ASSERT_LE(r.count(), search::kCellListLimit);
        const std::string list = search::cellCondition(r, "TreeID");
        EXPECT_EQ(list.rfind("TreeID IN (", 0), 0u) << list;
        EXPECT_EQ(keys(list), cellsOf(r));
        EXPECT_EQ(keys(rowTest(r)), cellsOf(r));
    }
    // The whole root: more cells than a list holds; every cell of the level
    // and nothing else.
    const search::CellRect all =
        search::coveringCells(features, BBox2D(P2D(-50, -50), P2D(5000, 5000)), level);
    EXPECT_EQ(all.count(), 16384u);
    const std::string condition = search::cellCondition(all, "TreeID");
    EXPECT_EQ(condition.rfind("glidora_cells(", 0), 0u) << condition;
    EXPECT_EQ(keys(condition).size(), 16384u);
    EXPECT_EQ(keys(condition), cellsOf(all));
    db.close();
}

}  // namespace

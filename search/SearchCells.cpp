/*
 * Turns a grid box into the cells of one tree level, and those into an SQL condition on a key
 * column. coveringCells makes the rectangle, cellCondition writes it as a key list or as a call of
 * glidora_cells, and cellTest answers that call inside SQLite. A connection needs registerCellTest
 * before it prepares a statement containing the call.
 */
#include "search/SearchCells.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"

namespace search {

bool cellPosition(TreeID id, int level, std::uint32_t& column, std::uint32_t& row) {
    return id.cellPosition(level, column, row);
}

TreeID cellAt(int level, std::uint32_t column, std::uint32_t row) {
    return TreeID::atCell(level, column, row);
}

CellRect coveringCells(const FeatureManager& features, const BBox2D& gridBox, int level) {
    // The default rectangle has west 1 and east 0, so each early return below yields an empty one.
    CellRect r;
    r.level = level;
    if (level < 0 || level > TreeID::kMaxLevel) return r;
    const BBox2D root = features.bbox();
    // Only the part inside the root box has cells.
    const P2D lo(std::max(gridBox.min.x, root.min.x), std::max(gridBox.min.y, root.min.y));
    const P2D hi(std::min(gridBox.max.x, root.max.x), std::min(gridBox.max.y, root.max.y));
    // Written as negations so that a NaN coordinate, which fails both comparisons, also ends as an
    // empty rectangle.
    if (!(lo.x <= hi.x) || !(lo.y <= hi.y)) return r;
    std::uint32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (!cellPosition(features.treeIdAt(lo.x, lo.y, level), level, c0, r0) ||
        !cellPosition(features.treeIdAt(hi.x, hi.y, level), level, c1, r1))
        return r;
    // The south-west corner lies in the southernmost row, the north-east
    // corner in the northernmost.
    r.west = c0;
    r.east = c1;
    r.north = r1;
    r.south = r0;
    return r;
}

std::string cellCondition(const CellRect& cells, const std::string& column) {
    // Zero is a false condition, so an empty area finds no rows.
    if (cells.empty()) return "0";
    if (cells.count() <= kCellListLimit) {
        // The row loop decrements inside its test, so it can end at row 0 without wrapping: south
        // 6 and north 5 give row 6, then 5.
        std::string list;
        // Row by row from the south, each row west to east.
        for (std::uint32_t row = cells.south + 1; row-- > cells.north;)
            for (std::uint32_t c = cells.west; c <= cells.east; ++c) {
                if (!list.empty()) list += ',';
                list += std::to_string(cellAt(cells.level, c, row).code());
            }
        return column + " IN (" + list + ")";
    }
    return "glidora_cells(" + column + "," + std::to_string(cells.level) + "," + std::to_string(cells.west) +
           "," + std::to_string(cells.east) + "," + std::to_string(cells.north) + "," +
           std::to_string(cells.south) + ")";
}

namespace {

void cellTest(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 6) {
        sqlite3_result_int(context, 0);
        return;
    }
    std::int64_t v[6];
    for (int i = 0; i < 6; ++i) v[i] = sqlite3_value_int64(argv[i]);
    // SQLite reads a NULL key as 0, which the first test rejects. The upper bound is checked
    // before the cast, since 4294967297 would otherwise become key 1.
    std::uint32_t column = 0, row = 0;
    const bool inside = v[0] > 0 && v[0] <= 0xFFFFFFFFll && v[1] >= 0 && v[1] <= TreeID::kMaxLevel &&
                        cellPosition(TreeID(std::uint32_t(v[0])), int(v[1]), column, row) && column >= v[2] &&
                        column <= v[3] && row >= v[4] && row <= v[5];
    sqlite3_result_int(context, inside ? 1 : 0);
}

}  // namespace

bool registerCellTest(SQLiteConnection* connection) {
    if (!connection || !connection->handle()) return false;
    std::lock_guard<std::recursive_mutex> lock(connection->mutex());
    return sqlite3_create_function(connection->handle(), "glidora_cells", 6,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, cellTest,
                                   nullptr, nullptr) == SQLITE_OK;
}

}  // namespace search

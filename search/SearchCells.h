#pragma once
// The area condition of the place searches: the cells of one level that
// cover a box, as a condition on a cell key column. Up to kCellListLimit
// cells it is the list "column IN (k1,k2,...)"; a larger area (a map extent
// zoomed out over the whole product covers millions of cells at the default
// level) is tested row by row by the connection's function "glidora_cells"
// against the rectangle of cell columns and rows, with the same rows found.

#include <cstdint>
#include <string>

#include "features/TreeID.h"
#include "geometry/core/BBox2D.h"

class FeatureManager;
class SQLiteConnection;

namespace search {

constexpr std::uint32_t kCellListLimit = 4096;

// The rectangle of cells of a level covering a box (grid coordinates),
// columns counted from the west and rows from the north; empty when the box
// misses the root box or the level has no keys.
struct CellRect {
    int level = 0;
    std::uint32_t west = 1, east = 0, north = 1, south = 0;
    bool empty() const { return west > east || north > south; }
    std::uint64_t count() const { return empty() ? 0 : std::uint64_t(east - west + 1) * (south - north + 1); }
};
CellRect coveringCells(const FeatureManager& features, const BBox2D& gridBox, int level);

// Column and row of a key of the level; false for a key of another level.
bool cellPosition(TreeID id, int level, std::uint32_t& column, std::uint32_t& row);
// The key of a column and row of a level.
TreeID cellAt(int level, std::uint32_t column, std::uint32_t row);

// The area condition on the column (for example "o.TreeID").
std::string cellCondition(const CellRect& cells, const std::string& column);

// Registers "glidora_cells(key, level, west, east, north, south)" on the
// connection: 1 when the key is a cell of the level inside the rectangle.
bool registerCellTest(SQLiteConnection* connection);

}  // namespace search

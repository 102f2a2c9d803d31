#pragma once
// The metric grid of sign files: positions in metres within one map tile
// of a federal-state edition, x to the east and y to the north; tile
// columns count to the east, rows to the south. Each edition row gives the
// origin (E0, N0), the unit s (a tile is 1024 s wide and high) and the
// Gauss-Krueger central meridian (DHDN datum). The chooser WinBundesland
// holds one of these for the row the user picked.

class SignGrid {
public:
    struct Row {
        double e0;  // origin easting, metres
        double n0;  // origin northing, metres
        double s;   // unit, metres (tile = 1024 s)
        double cm;  // central meridian, degrees
    };
    static constexpr int kRowCount = 15;
    // Row 0 for an index outside 0..14.
    static const Row& row(int index);

    void setRow(int index) { row_ = index >= 0 && index < kRowCount ? index : 0; }
    int rowIndex() const { return row_; }
    void setPart(int column, int row) {
        column_ = column;
        tileRow_ = row;
    }
    int column() const { return column_; }
    int tileRow() const { return tileRow_; }

    // Sign coordinates of the tile to WGS84 longitude l and latitude b;
    // false (l and b untouched) when the point is not in the edition's
    // Gauss-Krueger zone.
    bool sign2Geo(double x, double y, double& l, double& b) const;
    // WGS84 longitude and latitude to sign coordinates of the tile.
    bool geo2Sign(double l, double b, double& x, double& y) const;

private:
    int row_ = 0;
    int column_ = 0;
    int tileRow_ = 0;
};

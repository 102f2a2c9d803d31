#pragma once
// TreeID: the 32-bit key of one cell of the feature quadtree over the root
// box. Level 0 is the root; each level halves the cell in both directions.
// The key holds the path from the root as two-bit quadrant digits (bit 0:
// east half, bit 1: south half; 0 NW, 1 NE, 2 SW, 3 SE), the first digit in
// bits 29-28, then the end marker 01 and zeros below. The root is 0x10000000,
// 0 is no cell. The encoding is fixed by the stored databases.
//
// Every key of a cell's subtree lies in [rangeLow, rangeHigh]. rangeLow is
// the path followed by zeros; when the path ends in a 1 followed by 0 digits
// it equals an ancestor's key, so subtree queries exclude it:
// "TreeID > rangeLow AND TreeID <= rangeHigh".

#include <cstdint>
#include <string>
#include <vector>

class TreeID {
public:
    static constexpr int kMaxLevel = 14;

    constexpr TreeID() = default;
    constexpr explicit TreeID(std::uint32_t code) : code_(code) {}

    static constexpr TreeID root() { return TreeID(0x10000000u); }
    static constexpr TreeID invalid() { return TreeID(0u); }
    void clear() { code_ = 0; }

    std::uint32_t code() const { return code_; }
    bool isValid() const;
    // Number of digits; 15 when no end marker is found.
    int level() const;
    std::vector<int> digits() const;
    // The key of a digit path; 0 (and a message) for 15 digits or more.
    static TreeID fromDigits(const std::vector<int>& digits);
    TreeID child(int digit) const;
    // The root's parent is the root, 0's is 0.
    TreeID parent() const;
    TreeID rangeLow() const;
    TreeID rangeHigh() const;
    // Column (from the west) and row (from the north) of a key of the level
    // in that level's grid; false for a key of another level.
    bool cellPosition(int level, std::uint32_t& column, std::uint32_t& row) const;
    // The key of a column and row of a level (the root at level 0 or less).
    static TreeID atCell(int level, std::uint32_t column, std::uint32_t row);

    friend bool operator==(TreeID a, TreeID b) { return a.code_ == b.code_; }
    friend bool operator!=(TreeID a, TreeID b) { return a.code_ != b.code_; }
    friend bool operator<(TreeID a, TreeID b) { return a.code_ < b.code_; }

private:
    std::uint32_t code_ = 0;
};

// The numbers as signed decimals joined by commas without blanks; empty list:
// empty text.
std::string joinIds(const std::vector<int>& ids);

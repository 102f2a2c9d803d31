/*
 * Converts cell keys to digit paths, grid positions and subtree bounds, and back. level() finds
 * the end marker, digits() unpacks that many digits, and fromDigits() packs a list again, so
 * child(), parent() and atCell() work on lists instead of bits. A key without a marker counts as
 * level 15 and yields no digits.
 */
#include "features/TreeID.h"

#include "features/FeatureLog.h"

bool TreeID::isValid() const { return code_ != 0 && level() < 15; }

int TreeID::level() const {
    // Drops the two bits above the path, then one digit per pass until the marker stands alone on
    // top: 0x14000000 gives 0x50000000, then 0x40000000 at i = 1.
    std::uint32_t c = code_ << 2;
    for (int i = 0; i < 16; ++i) {
        if (c == 0x40000000u) return i;
        c <<= 2;
    }
    return 15;
}

std::vector<int> TreeID::digits() const {
    std::vector<int> out;
    const int n = level();
    if (code_ == 0 || n >= 15) return out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) out.push_back(int((code_ >> (28 - 2 * i)) & 3u));
    return out;
}

TreeID TreeID::fromDigits(const std::vector<int>& digits) {
    if (digits.size() >= 15) {
        features::log("Falsche Handle-Info: Level = " + std::to_string(digits.size()) + "\n");
        return TreeID(0);
    }
    std::uint32_t code = 0x40000000u;
    // Last digit first, since each step pushes the earlier ones down two bits: {1} gives
    // 0x50000000, finally 0x14000000.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        code = (std::uint32_t(*it & 3) << 30) | (code >> 2);
    return TreeID(code >> 2);
}

TreeID TreeID::child(int digit) const {
    std::vector<int> d = digits();
    d.push_back(digit);
    return fromDigits(d);
}

TreeID TreeID::parent() const {
    // 0 has no digits, like the root; without this test its parent would be the root.
    if (code_ == 0) return TreeID(0);
    std::vector<int> d = digits();
    if (d.empty()) return root();
    d.pop_back();
    return fromDigits(d);
}

bool TreeID::cellPosition(int level, std::uint32_t& column, std::uint32_t& row) const {
    if (!isValid() || this->level() != level) return false;
    column = row = 0;
    for (int d : digits()) {
        column = (column << 1) | std::uint32_t(d & 1);
        row = (row << 1) | std::uint32_t((d >> 1) & 1);
    }
    return true;
}

TreeID TreeID::atCell(int level, std::uint32_t column, std::uint32_t row) {
    if (level <= 0) return root();
    std::vector<int> digits(static_cast<std::size_t>(level));
    for (int k = 0; k < level; ++k) {
        const int shift = level - 1 - k;
        // Level 2, column 2, row 1 gives the digits 1, 2.
        digits[std::size_t(k)] = int((column >> shift) & 1) | int(((row >> shift) & 1) << 1);
    }
    return fromDigits(digits);
}

TreeID TreeID::rangeLow() const {
    const int n = level();
    if (code_ == 0 || n >= 15) return TreeID(0);
    return TreeID(code_ & ~(1u << (28 - 2 * n)));
}

TreeID TreeID::rangeHigh() const {
    const int n = level();
    if (code_ == 0 || n >= 15) return TreeID(0);
    // Fills the marker and everything below with ones: 0x14000000 becomes 0x1FFFFFFF.
    return TreeID(code_ | (0xFFFFFFFFu >> (2 * n + 2)));
}

std::string joinIds(const std::vector<int>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(ids[i]);
    }
    return out;
}

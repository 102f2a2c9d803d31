/*
 * Converts tile keys to packed quadrant indices and those indices to boxes. The index carries the
 * root digit too, so it must travel with its level count, which keeps that digit out of the box.
 */
#include "terrain/tileservices/QuadIndex.h"

#include <cmath>

bool quadIndexFromString(const std::string& key, uint64_t& index, int& levels) {
    if (key.empty() || key.size() > 32) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c < '0' || c > '3') return false;
        v |= uint64_t(c - '0') << (2 * i);
    }
    index = v;
    levels = int(key.size()) - 1;
    return true;
}

BBox2D quadIndexToBox(uint64_t index, int levels, const BBox2D& root) {
    if (levels < 0) levels = 0;
    if (levels > 31) levels = 31;
    uint64_t X = 0, Y = 0;
    for (int k = 0; k < levels; ++k) {
        const unsigned digit = unsigned(index >> (2 * k)) & 3u;
        X |= uint64_t(digit & 1u) << k;
        Y |= uint64_t(digit >> 1) << k;
    }
    const double cells = std::ldexp(1.0, levels);
    const double s = root.width() / cells, t = root.height() / cells;
    // Rows count downward from root.max.y. Key "130" packs to 13 with 2 levels, giving X 3 and Y 2
    // of 4 cells: the last column, third row.
    return BBox2D(P2D(root.min.x + double(X) * s, root.max.y - double(Y + 1) * t),
                  P2D(root.min.x + double(X + 1) * s, root.max.y - double(Y) * t));
}

#include "coords/TileKey.h"

#include <algorithm>
#include <cmath>

namespace {

// Digits of the key, least significant first, the sentinel last.
void appendTileKeyDigits(std::int64_t key, std::string& out) {
    while (key > 0) {
        out.push_back(static_cast<char>('0' + key % 4));
        key /= 4;
    }
}

// Drops the last character (the sentinel) and reverses the rest.
std::string reverseWithoutLast(std::string s) {
    if (s.empty()) return s;
    s.pop_back();
    std::reverse(s.begin(), s.end());
    return s;
}

}  // namespace

std::string tileKeyToString(std::int64_t key) {
    std::string digits;
    if (key <= 0) return digits;
    appendTileKeyDigits(key, digits);
    return reverseWithoutLast(std::move(digits));
}

std::int64_t tileKeyFromString(const std::string& digits) {
    if (digits.empty() || digits.size() > kMaxTileKeyDigits) return 3;
    std::int64_t key = 3;
    for (char c : digits) {
        if (c < '0' || c > '3') return 3;
        key = key * 4 + (c - '0');
    }
    return key;
}

bool pointInPolygon(const std::vector<P2D>& polygon, const P2D& p) {
    const size_t n = polygon.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const P2D& pi = polygon[i];
        const P2D& pj = polygon[j];
        if ((p.y < pi.y) != (p.y < pj.y) && p.x < (pj.x - pi.x) * (p.y - pi.y) / (pj.y - pi.y) + pi.x)
            inside = !inside;
    }
    return inside;
}

bool polygonIntersectsBox(const std::vector<P2D>& polygon, const BBox2D& box, const BBox2D* polygonBox) {
    const size_t n = polygon.size();
    if (n < 3) return false;
    if (polygonBox != nullptr && polygonBox->isDisjoint(box)) return false;
    // Every edge of the ring, the closing edge from the last point back to
    // the first included: an area whose closing edge alone crosses a tile
    // must still cover it.
    for (size_t i = 0; i < n; ++i) {
        P2D a = polygon[i];
        P2D b = polygon[(i + 1) % n];
        if (box.clipSegment(a, b)) return true;
    }
    return pointInPolygon(polygon, box.min);
}

P2D TileProjection::unproject(const P2D& p) const {
    constexpr double kDegPerRad = 57.29577951308232;
    switch (mode) {
        case 2:
            return P2D(p.x, std::asin(std::tanh(p.y / kDegPerRad)) * kDegPerRad);
        case 1:
            return p;
        default:
            return P2D(0.0, 0.0);
    }
}

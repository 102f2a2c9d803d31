/*
 * Keeps the width table and a cached copy of the current level's width, which width() returns for
 * negative levels. Writes to that level must update both.
 */
#include "render/streets/StreetDesign.h"

#include <cstddef>

namespace {

bool sameColour(const RGBAColor& a, const RGBAColor& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void StreetDesign::selectLevel(int level) {
    selectedLevel_ = level;
    // A level beyond the table leaves the cached level and width together as they were, though
    // selectedLevel() reports the new one.
    if (level >= 0 && level < tableSize()) {
        cachedLevel_ = level;
        cachedWidth_ = widths_[static_cast<std::size_t>(level)];
    }
}

double StreetDesign::width(int level) const {
    double w;
    if (level < 0 || level == cachedLevel_)
        w = cachedWidth_;
    else if (level >= tableSize())
        w = 0.0;
    else
        w = widths_[static_cast<std::size_t>(level)];
    return w * widthFactor_;
}

void StreetDesign::setWidth(int level, double width) {
    if (level < 0 || level > kMaxLevel) return;
    // Setting level 0 in an empty table makes two entries, the second 0.
    if (tableSize() < level + 2) widths_.resize(static_cast<std::size_t>(level) + 2, 0.0);
    widths_[static_cast<std::size_t>(level)] = width;
    if (level == cachedLevel_) cachedWidth_ = width;
}

void StreetDesign::setFillColor(const RGBAColor& color) {
    fill_ = color;
    hasBorder_ = !sameColour(fill_, border_);
}

void StreetDesign::setBorderColor(const RGBAColor& color) {
    border_ = color;
    hasBorder_ = !sameColour(fill_, border_);
}

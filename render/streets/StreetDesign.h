#pragma once
// StreetDesign: how one kind of street is drawn: an outer width per zoom
// level, a fill colour and a border colour. The level made current last is
// cached with its width; a width factor scales every width (the map export
// widens streets while it renders).

#include <vector>

#include "geometry/core/RGBAColor.h"

class StreetDesign {
public:
    StreetDesign() = default;

    // Remembers the level; a level inside the table becomes the cached one
    // with its width, any other keeps the width made current before.
    void selectLevel(int level);
    // Width of a level times the width factor: for a negative level or the
    // cached one the cached width, beyond the table 0, else the table entry.
    double width(int level) const;
    // Ignored outside levels 0 to 30. The table grows with zeros to at least
    // level + 2 entries.
    void setWidth(int level, double width);
    // Both colour setters switch the border on when fill and border differ.
    void setFillColor(const RGBAColor& color);
    void setBorderColor(const RGBAColor& color);
    const RGBAColor& fillColor() const { return fill_; }
    const RGBAColor& borderColor() const { return border_; }
    bool hasBorder() const { return hasBorder_; }
    void setWidthFactor(double factor) { widthFactor_ = factor; }

    int selectedLevel() const { return selectedLevel_; }
    int tableSize() const { return static_cast<int>(widths_.size()); }

private:
    static constexpr int kMaxLevel = 30;

    std::vector<double> widths_;
    int selectedLevel_ = -1;
    int cachedLevel_ = -2;
    double cachedWidth_ = 0.0;
    double widthFactor_ = 1.0;
    RGBAColor fill_{1.0f, 1.0f, 1.0f, 1.0f};
    RGBAColor border_{0.0f, 0.0f, 0.0f, 1.0f};
    bool hasBorder_ = false;
};

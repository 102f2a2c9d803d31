#pragma once
// The 3D drawable of a line, area or routed line: its look on the 3D terrain
// as a PathDrawStyle (colours, transparency, selection, width factor) and an
// antialiasing flag, saved in the element "PathDrawable3D" of the line. Every
// Path owns one. Drawing draws the line's segments of the terrain tiles the
// terrain drew since the last draw (Path::processChangedTiles).

#include "LCGeoObj/GeoServices.h"
#include "geometry/core/RGBAColor.h"

class Path;
class XML_File;

class PathDrawStyle {
public:
    virtual ~PathDrawStyle() = default;

    RGBAColor pathColor() const { return pathColor_; }
    void setPathColor(const RGBAColor& c) { pathColor_ = c; }
    RGBAColor pointColor() const { return pointColor_; }
    void setPointColor(const RGBAColor& c) { pointColor_ = c; }
    RGBAColor markingColor() const { return markingColor_; }
    void setMarkingColor(const RGBAColor& c) { markingColor_ = c; }
    double alpha() const { return alpha_; }
    void setAlpha(double a) { alpha_ = a; }
    bool isSelected() const { return selected_; }
    void setSelected(bool on) { selected_ = on; }
    double widthFactor() const { return widthFactor_; }
    void setWidthFactor(double f) { widthFactor_ = f; }

    // "PathColor", "PointColor", "MarkingColor", "Alpha".
    void save(XML_File& element) const;
    void load(XML_File& element);

private:
    RGBAColor pathColor_{1.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor pointColor_{1.0f, 1.0f, 0.0f, 1.0f};
    RGBAColor markingColor_{1.0f, 0.0f, 1.0f, 1.0f};
    double alpha_ = 1.0;
    bool selected_ = false;
    double widthFactor_ = 1.0;
};

class PathDrawable3D : public DrawableObject {
public:
    explicit PathDrawable3D(Path* owner) : owner_(owner) {}
    // The drawable state, the antialiasing flag and the style; no owner.
    PathDrawable3D(const PathDrawable3D& other)
        : DrawableObject(other), antialiasing(other.antialiasing), style(other.style) {
        geo::forgetDisplay(this);
    }
    PathDrawable3D& operator=(const PathDrawable3D&) = delete;
    ~PathDrawable3D() override = default;

    // Invisible: the line forgets the drawn tiles; otherwise it draws them.
    void draw() override;

    Path* path() const { return owner_; }
    void setPath(Path* path) { owner_ = path; }

    // The style's keys, then "Antialiasing".
    void save(XML_File& element) const;
    // Each key with the current value as default; always true.
    bool load(XML_File& element);

    bool antialiasing = false;
    PathDrawStyle style;

private:
    Path* owner_ = nullptr;
};

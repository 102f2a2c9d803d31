#pragma once
// The 2D drawable of a line, area or routed line: its look in the 2D map
// (colours, transparency, antialiasing) and the pick sizes that follow the 2D
// camera, saved in the element "PathDrawable2D" of the line. Every Path owns
// one. The drawing itself comes with the line's 2D drawing.

#include "LCGeoObj/GeoServices.h"
#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"

class Path;
class XML_File;

class PathDrawable2D : public DrawableObject {
public:
    explicit PathDrawable2D(Path* owner) : owner_(owner) {}
    // Every field of the other except the owner (none).
    PathDrawable2D(const PathDrawable2D& other);
    PathDrawable2D& operator=(const PathDrawable2D&) = delete;
    ~PathDrawable2D() override = default;

    void draw() override {}

    Path* path() const { return owner_; }
    void setPath(Path* path) { owner_ = path; }
    bool isSelected() const { return selected; }
    void setSelected(bool on) { selected = on; }

    // True when point `index` of the owner lies within twice the point
    // radius of `position`.
    bool isNearPoint(const P2D& position, int index) const;

    // "PathColor", "PointColor", "MarkingColor", "Alpha", "Antialiasing",
    // "CirclePieces".
    void save(XML_File& element) const;
    // Each key with the current value as default; always true.
    bool load(XML_File& element);

    bool antialiasing = false;
    double halfWidth = 100.0;
    RGBAColor pathColor{1.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor pointColor{1.0f, 1.0f, 0.0f, 1.0f};
    RGBAColor markingColor{1.0f, 0.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    bool selected = false;
    double pointRadius = 10.0;
    int circlePieces = 12;

private:
    Path* owner_ = nullptr;
};

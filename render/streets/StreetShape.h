#pragma once
// StreetShape: the polyline of one street, way or piece of a route in 2D map
// coordinates (origin not subtracted), with its box and a cached length. It
// reads and writes the compact blob the feature tables store polylines in,
// measures and interpolates along the line, joins, reverses and simplifies
// lines, and draws itself in the style of a street design.
//
// Blob (little-endian, coordinates as 32-bit floats): tag 0, a signed 32-bit
// count and that many x/y pairs; or tag 1 and x/y pairs up to the end (odd
// trailing bytes ignored). Writing always uses tag 1.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

class StreetDesign;

class SimpleStreetShape {
public:
    SimpleStreetShape() = default;
    // A copy takes points and box; its length is computed anew.
    SimpleStreetShape(const SimpleStreetShape& other) : points_(other.points_), box_(other.box_) {}
    SimpleStreetShape& operator=(const SimpleStreetShape& other) {
        points_ = other.points_;
        box_ = other.box_;
        cumulative_.clear();
        length_ = -1.0;
        return *this;
    }
    virtual ~SimpleStreetShape() = default;

protected:
    std::vector<P2D> points_;
    BBox2D box_;
    // The length and the running sums per point; -1: not computed since the
    // last change.
    mutable std::vector<double> cumulative_;
    mutable double length_ = -1.0;
};

class StreetShape : public SimpleStreetShape {
public:
    StreetShape() = default;
    StreetShape(std::initializer_list<P2D> points);
    ~StreetShape() override = default;

    int pointCount() const { return static_cast<int>(points_.size()); }
    // (0, 0) out of range or for an empty shape.
    P2D point(int i) const;
    P2D firstPoint() const { return points_.empty() ? P2D(0, 0) : points_.front(); }
    P2D lastPoint() const { return points_.empty() ? P2D(0, 0) : points_.back(); }
    std::vector<P2D> points() const { return points_; }
    const std::vector<P2D>& pointList() const { return points_; }
    BBox2D bbox() const { return box_; }

    void addPoint(const P2D& p);
    // Appends the points of a blob; a blob of another tag or too short for
    // one point adds nothing, a count beyond the blob's end is cut to it.
    void fromBlob(const void* data, size_t length);
    // The shape as a tag-1 blob: 8 n + 1 bytes.
    std::vector<std::uint8_t> toBlob() const;

    double length() const;
    P2D pointAtDistance(double d) const;
    // Appends other's points but its first (taken to equal this one's last).
    void appendShape(const StreetShape& other);
    // Puts other's points but its last in front; other needs two points.
    void prependShape(const StreetShape& other);
    void reverse();
    // Douglas-Peucker by a priority queue: points farther off than the
    // tolerance stay. A line shorter than the tolerance keeps its ends; a
    // tolerance below 0.01 changes nothing. The box stays as it was.
    void simplify(double tolerance);

    // The stretches of the line inside the box (borders count as inside, with
    // the box's 1e-6 tolerance), in line order; a stretch ends where the line
    // leaves the box and a new one starts where it enters again.
    std::vector<std::unique_ptr<StreetShape>> clipToBox(const BBox2D& box) const;
    // Whether the line meets the box; a single point inside counts.
    bool intersectsBox(const BBox2D& box) const;

    // The GL state and the current street style of a design (process-wide,
    // for every shape drawn until the next call). Null: a message, nothing.
    static void applyDesign(const StreetDesign* design);
    // Draws the line in the current style: the border line and its round
    // joints under the filled line. Fewer than two points: a message.
    void draw(const StreetDesign* design) const;

    // The current street style, as applyDesign leaves it.
    struct Style {
        double outerWidth = 0.0;
        double innerWidth = 1.0;
        bool border = false;
        std::uint8_t fill[4] = {0, 0, 0, 0};
        std::uint8_t borderColour[4] = {0, 0, 0, 0};
        P2D origin{0.0, 0.0};
    };
    static const Style& currentStyle();
    // The style applyDesign makes of a design (no GL).
    static Style styleOf(const StreetDesign& design);
};

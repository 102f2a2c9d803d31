#pragma once
// Rubberband: the rubber-band lines of the line editor in the 2D view. While
// a line or area is being extended, dashed lines run from the points next to
// the insertion place to the mouse pointer; two complementary stipple
// patterns give dashes that alternate between two colours.
//
// The editor lives above the display engine: it installs a LineEditState
// that tells the rubber band the edited path and the insertion mode. The
// rubber band keeps nothing of the editor and asks on every draw.

#include <optional>

#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"
#include "render/DrawableObject.h"

// What the rubber band reads of the line editor.
class LineEditState {
public:
    virtual ~LineEditState() = default;
    // Whether the edited object exists and is a path.
    virtual bool hasPath() const = 0;
    // The path's draw type: 5 a line, 6 an area; others draw no band.
    virtual int pathDrawType() const = 0;
    virtual int pointCount() const = 0;
    // The local 2D position of a path point; false when there is none.
    virtual bool point2D(int index, P2D& position) const = 0;
    // The selected point's index (may be out of range).
    virtual int selectedPoint() const = 0;
    // The insertion modes of the editor.
    virtual bool addAtBegin() const = 0;
    virtual bool addAtEnd() const = 0;
    virtual bool addBeforeCurrent() const = 0;
    virtual bool addAfterCurrent() const = 0;
};

class Rubberband : public DrawableObject {
public:
    static constexpr int kLineDrawType = 5;
    static constexpr int kAreaDrawType = 6;

    // The line editor's state (not owned; null: no editor, no band).
    static void setLineEditState(const LineEditState* state);

    // The points the band joins to the pointer, by the editor's insertion
    // mode: a line joins the neighbours of the insertion place, an area
    // wraps around its ring.
    static void anchors(const LineEditState& state, std::optional<P2D>& a, std::optional<P2D>& b);

    void draw() override;

    bool enabled = true;
    double pointerX = 0.0;
    double pointerY = 0.0;
    RGBAColor color1{1.0f, 1.0f, 1.0f, 1.0f};
    RGBAColor color2{1.0f, 1.0f, 1.0f, 1.0f};
    float lineWidth = 2.0f;
};

#pragma once
// MapTileBoundsDrawable: outlines every map bundle of the main tile database
// in the 2D view as a closed, half-transparent black line. The outlines are
// compiled into a display list, rebuilt when invalidate() was called or the
// coordinate service's 2D model system or zone changed.

#include <vector>

#include "geometry/core/Points.h"
#include "render/DrawableObject.h"

class MapTileBoundsDrawable : public DrawableObject {
public:
    MapTileBoundsDrawable();
    ~MapTileBoundsDrawable() override;

    void initGL() override {}
    void draw() override;
    // The set of bundles may have changed: rebuild at the next draw.
    void invalidate() { dirty = 1; }

    // The line strips of the installed source's outlines in local 2D
    // coordinates: closed when an outline has more than one point, a single
    // point for a one-point outline, nothing for an empty one.
    static std::vector<std::vector<P2D>> outlineStrips();

    unsigned int displayList = 0;
    int dirty = 0;
    int modelSystem = 0;
    int modelZone = -1000;

private:
    void build();
};

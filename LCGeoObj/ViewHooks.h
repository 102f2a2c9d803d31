#pragma once
// The few services of the main window and the map views that the geo objects
// call: the program-wide wait cursor, switching point picking in the views,
// and the terrain point under a 2D map position. The main window and the views
// install their functions at start-up; until then the defaults apply: the
// application's override cursor, no picking, the zero point.

#include "geometry/core/Points.h"

#include <functional>

struct ViewHooks {
    std::function<void()> setWaitCursor;
    std::function<void()> unsetWaitCursor;
    std::function<void(bool)> activatePicking;
    std::function<P3D(const P2D&)> map2DTo3DPoint;

    // The installed hooks (empty members fall back to the defaults).
    static ViewHooks& current();
};

// Shows the wait cursor unless it is shown already (no nesting).
void setWaitCursor();
// Restores the normal cursor when the wait cursor is shown.
void unsetWaitCursor();
// Switches point picking in the 2D and 3D views on or off.
void activatePicking(bool on);
// The terrain point under a 2D-model position as the 3D view reports it; the
// zero point without a 3D view.
P3D map2DTo3DPoint(const P2D& p);

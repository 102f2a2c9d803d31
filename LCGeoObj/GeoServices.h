#pragma once
// What the geo objects take from the display engine and the terrain: new
// object ids, the terrain height, and the registration of the drawables the
// objects own with the 2D and 3D displays.
//
// The main window and the views reach into the geo objects through the hooks
// of ViewHooks.h instead.

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/Points.h"
#include "render/DrawableObject.h"

class DispManager;

namespace geo {

// A new object id (IdGenerator) from the current time and a random number,
// mixed with `salt` (the object's geo-object type). Uniqueness is not checked.
LCGUID newId(int salt);

// The terrain height at a grid position (2D-model position plus the 2D
// origin) from the height model; 0 where it has none.
double terrainHeight(const P2D& grid);

// The eye height of a display's camera; 0 without a display.
double eyeHeight(const DispManager* display);

// Registers a drawable with a display's default render queue (group < 0) or
// the given queue group; nothing when either is none.
void addToDisplay(DispManager* display, DrawableObject* drawable, int group = -1);
// Takes a drawable out of the display it is registered with.
void removeFromDisplay(DrawableObject* drawable);
// A copied drawable is not registered anywhere: forgets the display its base
// copied from the original.
void forgetDisplay(DrawableObject* drawable);

}  // namespace geo

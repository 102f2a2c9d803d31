#pragma once
// What the geo objects take from the display engine and the terrain, behind
// one small interface: new object ids, the terrain height, and the base and
// registration of the drawables the objects own.
//
// The main window and the views reach into the geo objects through the hooks
// of ViewHooks.h instead.

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"

class DispManager;  // a display of the display engine; only held and passed on

namespace geo {

// A new object id from the current time and a random number, mixed with
// `salt` (the object's geo-object type). Uniqueness is not checked.
LCGUID newId(int salt);

// The terrain height at a grid position (2D-model position plus the 2D
// origin) from the height model; 0 where it has none.
double terrainHeight(const P2D& grid);

// The eye height of a display's camera; 0 without a display.
double eyeHeight(const DispManager* display);

}  // namespace geo

// The common state of the drawables of geo objects that the objects
// themselves touch: visibility, draw priority, pick flag and the display the
// drawable is registered with (none until registered).
class GeoDrawable {
public:
    GeoDrawable() = default;
    // Copies the drawable state; the registration is not copied.
    GeoDrawable(const GeoDrawable& other);
    GeoDrawable& operator=(const GeoDrawable& other);
    virtual ~GeoDrawable();

    virtual void draw() = 0;

    bool visible = true;
    bool pickable = false;
    int priority = 0;
    BBox3D boundingBox;
    DispManager* dispManager = nullptr;
};

namespace geo {

// Registers a drawable with a display's default render queue (group < 0) or
// the given queue group; nothing when either is none.
void addToDisplay(DispManager* display, GeoDrawable* drawable, int group = -1);
// Takes a drawable out of the display it is registered with.
void removeFromDisplay(GeoDrawable* drawable);

}  // namespace geo

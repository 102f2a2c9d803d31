#pragma once
// The arithmetic of two object manager commands: a point at a true bearing
// and distance from another, and the outline of a circle area.

#include "geometry/core/Points.h"

#include <vector>

namespace bearingcircle {

// The bearing dial: bearing b = v + 180 for v < 180, else v - 180 (and back).
int bearingFromDial(int dialValue);
int dialFromBearing(int bearing);
// A typed angle: ignored (false) when negative; above 360 brought into 1..360.
bool typedBearing(int typed, int& bearing);

// The point at a true bearing (degrees clockwise from true north) and a
// distance (map metres) from p, given the map position of the point one
// degree of latitude north of p on its meridian.
P2D pointAtBearing(const P2D& p, const P2D& northOfP, double bearingDegrees, double distanceMetres);

// The outline of a circle area round c: trunc(f (r / 300) + 25 f) + 5 points,
// starting due east and running counter-clockwise (32-bit float angles).
int circlePointCount(float radius, float detail);
std::vector<P2D> circleOutline(const P2D& c, float radius, float detail);

}  // namespace bearingcircle

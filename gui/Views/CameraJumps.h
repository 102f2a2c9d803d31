#pragma once
// Quick camera jumps in the program's published 2D and 3D views, shared by
// the search, routing, GPS, slide-show and object windows. They do nothing
// (and show2DAround / set3DCameraLookAt still answer true) while the program
// has no 2D or 3D view. GUI thread only.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

bool show2DAround(double x, double y);
void show2DRect(int x1, int y1, int x2, int y2);
void set2DCameraPosition(double x, double y);
BBox2D get2DViewRect();
P2D get2DViewMin();
P2D get2DViewMax();
bool set3DCameraLookAt(double x, double y, double z);
P2D get3DCameraGroundPoint();

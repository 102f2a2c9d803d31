#pragma once
// Linear box-to-box mappings.
//
// Per axis t.min + (v - s.min) / (s.max - s.min) * (t.max - t.min). Only the
// min and max corners are read; no clamping. A degenerate source box (no
// extent on an axis) divides by zero: callers pass boxes of positive size.

#include "geometry/core/BBox2D.h"
#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"

P2D mapBoxToBox2D(P2D p, BBox2D source, BBox2D target);
// The same mapping of (x, y), written back into x and y.
void mapBoxToBox2D(double& x, double& y, const BBox2D& source, const BBox2D& target);
P3D mapBoxToBox3D(P3D p, const BBox3D& source, const BBox3D& target);

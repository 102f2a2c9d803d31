#pragma once
// Exact orientation and in-circle signs for points given as doubles.
//
// Each test first evaluates its determinant in plain floating point and keeps
// the sign when it is larger than a bound on the rounding error of that
// evaluation (almost always). Otherwise the determinant is evaluated exactly
// as a floating-point expansion (a sum of non-overlapping doubles): the
// coordinate differences, products and sums are carried with their rounding
// errors, and the sign of the expansion is the sign of its largest term.
//
// The answers are exact for all finite inputs as long as no intermediate
// product overflows or underflows: coordinate differences between about
// 1e-60 and 1e60 in magnitude (or exactly zero), far beyond any map or
// parameter coordinates. No tolerance is involved: three points are
// collinear, and four cocircular, only when they are so exactly.

#include "geometry/core/Points.h"

namespace kex {

// +1 when c lies left of the directed line a->b (a, b, c turn
// counter-clockwise), -1 when right of it, 0 when the three are collinear.
int orient2d(const P2D& a, const P2D& b, const P2D& c);

// For a, b, c counter-clockwise: +1 when d lies strictly inside their
// circumcircle, -1 strictly outside, 0 on it. The sign flips when a, b, c
// turn clockwise; for collinear a, b, c it is the side of d to that line.
int incircle(const P2D& a, const P2D& b, const P2D& c, const P2D& d);

// Sign of the dot product (a - c) . (b - c): +1 when the angle a, c, b is
// acute, 0 when it is right, -1 when obtuse. So c lies strictly inside the
// circle with diameter a-b exactly when the sign is -1, on it when 0.
int dotSign(const P2D& a, const P2D& b, const P2D& c);

// The same decided by the exact path alone (tests compare both paths).
int orient2dExact(const P2D& a, const P2D& b, const P2D& c);
int incircleExact(const P2D& a, const P2D& b, const P2D& c, const P2D& d);
int dotSignExact(const P2D& a, const P2D& b, const P2D& c);
int inTangentCircleExact(const P2D& s, const P2D& a, const P2D& p);

// Where p lies to the circle through a that touches the horizontal line
// through s at s (its centre straight above or below s; a.y != s.y): +1
// strictly inside, 0 on it, -1 outside (0 as well when a.y == s.y).
int inTangentCircle(const P2D& s, const P2D& a, const P2D& p);

// True when x lies on the closed segment p-q, exactly.
bool onSegment(const P2D& p, const P2D& q, const P2D& x);

// How the segments p-q and r-s meet, decided exactly, in the codes of
// LineSegment2D::intersects: 0 apart, 1 crossing at one inner point of both,
// 2 an end point of one lies on the other, 3 collinear and overlapping or
// touching. A segment of two equal end points meets nothing (0).
int segmentsMeet(const P2D& p, const P2D& q, const P2D& r, const P2D& s);

// Centre and radius of the circle through a, b and c, computed from the
// differences to a with no tolerance, so that tiny triangles keep their
// circle (the exact signs above decide; the circle only bounds searches).
// False, and nothing written, when the three points are collinear.
bool circumcircle(const P2D& a, const P2D& b, const P2D& c, P2D& centre, double& radius);

// Exact equality of both coordinates.
inline bool samePosition(const P2D& a, const P2D& b) { return a.x == b.x && a.y == b.y; }

}  // namespace kex

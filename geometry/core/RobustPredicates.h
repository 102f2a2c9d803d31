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

#include <cmath>

namespace kex {

// +1 when c lies left of the directed line a->b (a, b, c turn
// counter-clockwise), -1 when right of it, 0 when the three are collinear.
inline int orient2d(const P2D& a, const P2D& b, const P2D& c);

// For a, b, c counter-clockwise: +1 when d lies strictly inside their
// circumcircle, -1 strictly outside, 0 on it. The sign flips when a, b, c
// turn clockwise; for collinear a, b, c it is the side of d to that line.
inline int incircle(const P2D& a, const P2D& b, const P2D& c, const P2D& d);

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
// Both comparisons are made (no branch on the first): the answer is mostly
// no, and in hot loops the branch mispredicts.
inline bool samePosition(const P2D& a, const P2D& b) { return (a.x == b.x) & (a.y == b.y); }

// ---- the floating-point filters, inline: they decide almost every call
// (the mesh operations call them in their innermost loops).

namespace predicates {

// Rounding-error bounds of the plain evaluations, relative to the sum of
// the magnitudes of their terms (u = 2^-53, the unit roundoff): the
// orientation determinant is one difference of two products of rounded
// differences, the in-circle determinant three such terms each scaled by a
// rounded sum of squares.
inline constexpr double unitRoundoff = 1.0 / 9007199254740992.0;  // 2^-53
inline constexpr double orientBound = (3.0 + 16.0 * unitRoundoff) * unitRoundoff;
inline constexpr double incircleBound = (10.0 + 96.0 * unitRoundoff) * unitRoundoff;

inline int signOf(double v) { return static_cast<int>(v > 0.0) - static_cast<int>(v < 0.0); }

}  // namespace predicates

inline int orient2d(const P2D& a, const P2D& b, const P2D& c) {
    using namespace predicates;
    const double left = (a.x - c.x) * (b.y - c.y);
    const double right = (a.y - c.y) * (b.x - c.x);
    const double det = left - right;
    // The bound on the sum of the magnitudes decides every case with one
    // comparison: terms of opposite signs (or one zero) cannot cancel, and
    // their difference then exceeds it; with equal signs it is the bound of
    // the rounded difference. A zero left term is exact, as is the answer.
    const double bound = orientBound * (std::fabs(left) + std::fabs(right));
    if ((std::fabs(det) > bound) | (left == 0.0)) return signOf(det);
    return orient2dExact(a, b, c);
}

inline int incircle(const P2D& a, const P2D& b, const P2D& c, const P2D& d) {
    using namespace predicates;
    const double adx = a.x - d.x, ady = a.y - d.y;
    const double bdx = b.x - d.x, bdy = b.y - d.y;
    const double cdx = c.x - d.x, cdy = c.y - d.y;
    const double bc1 = bdx * cdy, bc2 = cdx * bdy;
    const double ca1 = cdx * ady, ca2 = adx * cdy;
    const double ab1 = adx * bdy, ab2 = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bc1 - bc2) + blift * (ca1 - ca2) + clift * (ab1 - ab2);
    const double magnitude = alift * (std::fabs(bc1) + std::fabs(bc2)) +
                             blift * (std::fabs(ca1) + std::fabs(ca2)) +
                             clift * (std::fabs(ab1) + std::fabs(ab2));
    const double bound = incircleBound * magnitude;
    if (std::fabs(det) > bound) return signOf(det);
    return incircleExact(a, b, c, d);
}

}  // namespace kex

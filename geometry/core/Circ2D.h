#pragma once
// Circle in the plane: centre and radius (any value accepted).

#include "geometry/core/Points.h"

class LineSegment2D;

struct Circ2D {
    P2D centre;
    double radius = 0.0;

    Circ2D() = default;
    Circ2D(const P2D& c, double r) : centre(c), radius(r) {}

    void set(const P2D& c, double r) {
        centre = c;
        radius = r;
    }

    // 0 outside, 1 inside, 2 on the circle (within 1e-6).
    int classify(const P2D& p) const {
        const double x = distance(p, centre) - radius;
        if (x > 1e-6) return 0;
        if (x < -1e-6) return 1;
        return 2;
    }

    // Number of points where the segment meets the circle (a tangent once).
    int intersectionCount(const LineSegment2D& s) const;
    // The same, writing the points: a single point always goes to p1, a
    // second one to p2; outputs without a point stay untouched.
    int intersect(const LineSegment2D& s, P2D& p1, P2D& p2) const;

    // Not available; each reports and returns 0.
    int isIntersecting(const LineSegment2D& s) const;
    int isIntersecting(const LineSegment2D& s, P2D& p1, P2D& p2) const;
};

/*
 * Meets a segment with a circle by putting the segment's line into the circle equation and solving
 * the quadratic for the line parameter t. Counting and point output share one solver and then keep
 * the roots from 0 to 1, widened by 1e-6 at both ends so that a touch at an endpoint still counts.
 */
#include "geometry/core/Circ2D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/Line2D.h"

namespace {

// Parameters t of the points a + t*(b - a) on the circle; returns the number
// of distinct roots (0, 1 for a tangent, 2).
int circleRoots(const Circ2D& c, const LineSegment2D& s, double& t1, double& t2) {
    const V2D d = s.b - s.a;
    const V2D w = s.a - c.centre;
    const double A = dot(d, d);
    if (A == 0.0) return 0;  // no direction: no parameter to solve for
    const double B = 2.0 * dot(d, w);
    const double C = dot(w, w) - c.radius * c.radius;
    const double disc = B * B - 4.0 * A * C;
    if (disc < -1e-6) return 0;
    if (std::fabs(disc) < 1e-6) {
        t1 = t2 = -B / (2.0 * A);
        return 1;
    }
    const double r = std::sqrt(disc);
    // t1 is the larger root. For the segment (-2,0) to (2,0) and the unit circle at the origin, A
    // is 16, B -16, C 3 and disc 64, so t1 is 0.75 and t2 0.25: the point nearer s.b comes first.
    t1 = (r - B) / (2.0 * A);
    t2 = (-r - B) / (2.0 * A);
    return 2;
}

}  // namespace

int Circ2D::intersectionCount(const LineSegment2D& s) const {
    double t1 = 0.0, t2 = 0.0;
    const int roots = circleRoots(*this, s, t1, t2);
    int count = 0;
    if (roots >= 1 && t1 >= -1e-6 && t1 <= 1.000001) ++count;
    if (roots == 2 && t2 >= -1e-6 && t2 <= 1.000001) ++count;
    return count;
}

int Circ2D::intersect(const LineSegment2D& s, P2D& p1, P2D& p2) const {
    double t1 = 0.0, t2 = 0.0;
    if (circleRoots(*this, s, t1, t2) == 0) return 0;
    const V2D d = s.b - s.a;
    int count = 0;
    if (t1 > -1e-6 && t1 < 1.000001) {
        p1 = s.a + t1 * d;
        count = 1;
    }
    // A tangent sets t1 and t2 equal, so this test keeps its point from being written twice.
    if (t2 != t1 && t2 > -1e-6 && t2 < 1.000001) {
        (count == 0 ? p1 : p2) = s.a + t2 * d;
        ++count;
    }
    return count;
}

int Circ2D::isIntersecting(const LineSegment2D&) const {
    KexError(4, "Circ2D::isIntersecting()", "Not implemented");
    return 0;
}

int Circ2D::isIntersecting(const LineSegment2D&, P2D&, P2D&) const {
    KexError(4, "Circ2D::isIntersecting()", "Not implemented");
    return 0;
}

/*
 * Builds normalised lines and answers segment questions with them. A segment creates its line on
 * first need and keeps it until its end points change, and most tests rest on the signed distance
 * to that line. Containment is the base for classifying a meeting, and the meeting point and the
 * overlap build on that class.
 */
#include "geometry/core/Line2D.h"

Line2D::Line2D(const LineSegment2D& s) { set(s.a, s.b); }

int Line2D::set(const P2D& p, const P2D& q) {
    if (p == q) {
        clear();
        return 1;
    }
    // The coefficients form a normal to p->q. From (0,0) to (3,4) they are 4, -3, 0, and dividing
    // by 5 gives 0.8, -0.6, 0; the point (1,0), right of the direction, then evaluates to 0.8.
    a = q.y - p.y;
    b = p.x - q.x;
    c = -(a * q.x) - b * q.y;
    const double n = std::sqrt(a * a + b * b);
    if (n > 1e-6) {
        const double inv = 1.0 / n;
        a *= inv;
        b *= inv;
        c *= inv;
    }
    return 0;
}

P2D Line2D::intersect(const Line2D& o, int& status) const {
    // The cross product of the two coefficient triples is the meeting point in homogeneous form;
    // wz near 0 means parallel directions.
    const double wx = b * o.c - c * o.b;
    const double wy = c * o.a - a * o.c;
    const double wz = a * o.b - b * o.a;
    if (std::fabs(wz) < 1e-6) {
        // Parallel. A line and its reverse have opposite coefficients, so the
        // constant terms are compared with the orientation taken into account.
        const bool opposite = a * o.a + b * o.b < 0.0;
        const double dc = opposite ? o.c + c : o.c - c;
        status = std::fabs(dc) <= 1e-6 ? 3 : 0;
        return P2D(0.0, 0.0);
    }
    status = 1;
    return P2D(wx / wz, wy / wz);
}

LineSegment2D::LineSegment2D(const LineSegment2D& o) : a(o.a), b(o.b), length(::distance(o.a, o.b)) {
    if (o.lineBuilt) {
        // Each segment deletes its own line, so the copy needs a separate object.
        linePtr = new Line2D(*o.linePtr);
        lineBuilt = 1;
    }
}

LineSegment2D& LineSegment2D::operator=(const LineSegment2D& o) {
    if (this == &o) return *this;
    dropLine();
    a = o.a;
    b = o.b;
    length = ::distance(a, b);
    if (o.lineBuilt) {
        linePtr = new Line2D(*o.linePtr);
        lineBuilt = 1;
    }
    return *this;
}

void LineSegment2D::buildLine() const {
    linePtr = new Line2D(a, b);
    lineBuilt = 1;
}

bool LineSegment2D::contains(const P2D& p) const {
    const Line2D& l = line();
    if (l.isNull()) return false;
    if (l.side(p) != 0) return false;
    // A point on the line lies between the ends when neither end is farther away than the length.
    // For ends at 0 and 10, a point at 12 is 12 from the first and fails.
    return ::distance(p, a) <= length + 1e-6 && ::distance(p, b) <= length + 1e-6;
}

int LineSegment2D::intersects(const LineSegment2D& o) const {
    if (isDegenerate() || o.isDegenerate()) return 0;
    const Line2D& l = line();
    const Line2D& lo = o.line();
    const double d1 = l.evaluate(o.a);
    const double d2 = l.evaluate(o.b);
    const double d3 = lo.evaluate(a);
    const double d4 = lo.evaluate(b);
    const bool touching = contains(o.a) || contains(o.b) || o.contains(a) || o.contains(b);
    // The collinear case is decided before plain touching, because overlapping collinear segments
    // also contain each other's end points.
    if (std::fabs(d1) < 1e-6 && std::fabs(d2) < 1e-6 && std::fabs(d3) < 1e-6 && std::fabs(d4) < 1e-6)
        return touching ? 3 : 0;
    if (touching) return 2;
    return (d1 * d2 < -1e-12 && d3 * d4 < -1e-12) ? 1 : 0;
}

P2D LineSegment2D::intersection(const LineSegment2D& o, int& status) const {
    status = 0;
    if (isDegenerate() || o.isDegenerate()) return P2D(0.0, 0.0);
    status = intersects(o);
    if (status == 0) return P2D(0.0, 0.0);
    // Status 2 and 3 mean that one segment contains an end of the other, so one of these four
    // tests returns; only a proper crossing reaches the line intersection.
    if (contains(o.a)) return o.a;
    if (contains(o.b)) return o.b;
    if (o.contains(a)) return a;
    if (o.contains(b)) return b;
    int lineStatus;
    return line().intersect(o.line(), lineStatus);
}

int LineSegment2D::overlap(const LineSegment2D& o, P2D* pts) const {
    if (isDegenerate() || o.isDegenerate() || intersects(o) != 3) return 0;
    int n = 0;
    // Stores a candidate; true when two distinct points are found.
    auto store = [&](const P2D& p) {
        pts[n++] = p;
        if (n == 2) {
            if (pts[0] != pts[1]) return true;
            // A repeated point is dropped by stepping back, and the next candidate overwrites slot
            // 1. Segments 0..10 and 10..20 on one line share only the point 10 and give 1.
            n = 1;
        }
        return false;
    };
    if (o.contains(a) && store(a)) return 2;
    if (o.contains(b) && store(b)) return 2;
    if (contains(o.a) && store(o.a)) return 2;
    if (contains(o.b) && store(o.b)) return 2;
    return n;
}

double LineSegment2D::distance(const P2D& p, P2D& nearest) const {
    const Line2D& l = line();
    const double s = l.evaluate(p);
    // Moves p back along the unit normal by its signed distance, which lands on the line.
    const P2D foot(p.x - s * l.a, p.y - s * l.b);
    const double da = ::distance(foot, a);
    const double db = ::distance(foot, b);
    if (da <= length && db <= length) {
        nearest = foot;
        return std::fabs(s);
    }
    nearest = db > da ? a : b;
    return ::distance(p, nearest);
}

bool collinear(const P2D& p, const P2D& q, const P2D& r) {
    const double dqr = distance2(r, q);
    const double dpr = distance2(r, p);
    const double dpq = distance2(p, q);
    // The two points farthest apart define the line, because a short base would magnify rounding
    // errors at the third point.
    if (dpq > dqr && dpq > dpr) return Line2D(p, q).side(r) == 0;
    if (dqr > dpr) return Line2D(r, q).side(p) == 0;
    return Line2D(r, p).side(q) == 0;
}

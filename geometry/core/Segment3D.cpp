/*
 * Measures, intersects and clips segments in space, working from two end points, their stored
 * length and a Line3D that is built when a query first needs it. Most queries solve the problem on
 * the unbounded line and then compare distances to the end points with the length to see whether
 * the result falls on the segment. set(), assignment and clipToBox() renew the length and delete
 * the line together, so a reference from line() must not be kept across them. Writing a or b
 * directly refreshes neither.
 */
#include "geometry/core/Segment3D.h"

#include "geometry/core/Plane.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kEps = 1e-6;

}  // namespace

LineSegment3D::LineSegment3D() = default;

LineSegment3D::LineSegment3D(const P3D& pa, const P3D& pb) : a(pa), b(pb), length(::distance(pa, pb)) {}

LineSegment3D::LineSegment3D(const LineSegment3D& other)
    : RefCounter(), UlvoMailbox(), a(other.a), b(other.b), length(::distance(other.a, other.b))
{
}

// The bases are not assigned, so the target keeps its own RefCounter and UlvoMailbox state.
LineSegment3D& LineSegment3D::operator=(const LineSegment3D& other)
{
    if (this == &other)
        return *this;
    a = other.a;
    b = other.b;
    length = ::distance(a, b);
    dropLine();
    if (other.lineBuilt) {
        cachedLine = new Line3D(*other.cachedLine);
        // Set only after new has succeeded; if it throws, the flag stays 0 and the destructor has
        // nothing to delete.
        lineBuilt = 1;
    }
    return *this;
}

LineSegment3D::~LineSegment3D() { dropLine(); }

void LineSegment3D::dropLine()
{
    if (lineBuilt)
        delete cachedLine;
    cachedLine = nullptr;
    lineBuilt = 0;
}

void LineSegment3D::set(const P3D& pa, const P3D& pb)
{
    a = pa;
    b = pb;
    length = ::distance(pa, pb);
    dropLine();
}

const Line3D& LineSegment3D::line() const
{
    if (!lineBuilt) {
        cachedLine = new Line3D(a, b);
        lineBuilt = 1;
    }
    return *cachedLine;
}

V3D LineSegment3D::direction() const { return (b - a).getNormalized(); }

P3D LineSegment3D::endPoint(int i) const
{
    if (i == 0)
        return a;
    if (i == 1)
        return b;
    return P3D(0, 0, 0);
}

int LineSegment3D::contains(const P3D& p) const
{
    P3D foot;
    if (line().distance(p, foot) >= kEps)
        return 0;
    // Both distances start at the foot on the line, and a foot past one end is farther than the
    // length from the other. With length 10, a foot at 3 gives 3 and 7 and returns 1, one at 12
    // gives da = 12 and returns 0, and one within 1e-6 of either end returns 2.
    const double da = ::distance(foot, a);
    const double db = ::distance(foot, b);
    if (da <= length + kEps && db <= length + kEps && (da < kEps || db < kEps))
        return 2;
    if (da <= length - kEps && db <= length - kEps)
        return 1;
    return 0;
}

double LineSegment3D::parameterOf(const P3D& p) const
{
    if (contains(p) == 0)
        return -1.0;
    // A point segment holds only its own point, at parameter 0.
    if (length == 0.0)
        return 0.0;
    return ::distance(p, a) / length;
}

double LineSegment3D::distance(const P3D& p, P3D& nearest) const
{
    int code;
    return distance(p, nearest, code);
}

double LineSegment3D::distance(const P3D& p, P3D& nearest, int& code) const
{
    P3D foot;
    const double perpendicular = line().distance(p, foot);
    const double da = ::distance(foot, a);
    const double db = ::distance(foot, b);
    // No tolerance here, unlike contains(). With length 10, a foot 3 past b has da = 13 and fails,
    // and db = 3 then selects b.
    if (da <= length && db <= length) {
        nearest = foot;
        code = 1;
        return perpendicular;
    }
    nearest = db > da ? a : b;
    code = 0;
    return ::distance(p, nearest);
}

double LineSegment3D::farthestEndPoint(const P3D& p, P3D& endPoint) const
{
    const double da = ::distance(p, a);
    const double db = ::distance(p, b);
    if (db > da) {
        endPoint = b;
        return db;
    }
    endPoint = a;
    return da;
}

namespace {

// Meaningful only for a point already on the segment's line: there, being no farther than the
// length from both ends means lying between them. Off the line it would also accept points beside
// the segment.
bool withinExtent(const LineSegment3D& s, const P3D& p)
{
    return distance(p, s.a) <= s.length + kEps && distance(p, s.b) <= s.length + kEps;
}

}  // namespace

P3D LineSegment3D::intersect(const LineSegment3D& other, int& status) const
{
    status = 0;
    if (isDegenerate() || other.isDegenerate())
        return P3D(0, 0, 0);
    P3D p = line().intersect(other.line(), status);
    if (status == 1) {
        // The lines meet; the point must lie on both segments.
        if (!withinExtent(*this, p) || !withinExtent(other, p)) {
            status = 0;
            return P3D(0, 0, 0);
        }
        return p;
    }
    if (status == 3) {
        // The same line: the segments overlap when an end point of one lies
        // on the other.
        if (contains(other.a))
            return other.a;
        if (contains(other.b))
            return other.b;
        // Needed when other encloses this segment: with this at 4..6 and other at 0..10 on one
        // line, both ends of other miss and a at 4 is returned.
        if (other.contains(a))
            return a;
        if (other.contains(b))
            return b;
        status = 0;
    }
    return P3D(0, 0, 0);
}

P3D LineSegment3D::intersect(const Line3D& other, int& status) const
{
    status = 0;
    if (isDegenerate())
        return P3D(0, 0, 0);
    P3D p = line().intersect(other, status);
    if (status == 1 && !withinExtent(*this, p)) {
        status = 0;
        return P3D(0, 0, 0);
    }
    if (status == 3)
        return a;  // the segment lies on the line
    return p;
}

P3D LineSegment3D::intersect(const Plane& plane, int& status) const
{
    P3D point(0, 0, 0);
    if (isDegenerate()) {
        status = 0;
        return point;
    }
    status = plane.intersect(*this, point);
    return point;
}

int LineSegment3D::clipToBox(const P3D& lo, const P3D& hi, double& t0, double& t1)
{
    const V3D d = b - a;
    const double p[6] = {-d.x, d.x, -d.y, d.y, -d.z, d.z};
    const double q[6] = {a.x - lo.x, hi.x - a.x, a.y - lo.y, hi.y - a.y, a.z - lo.z, hi.z - a.z};
    t0 = 0.0;
    t1 = 1.0;
    bool outside = false;
    for (int i = 0; i < 6 && !outside; ++i) {
        // A negative p means the segment enters through this face and raises t0, a positive p
        // means it leaves and lowers t1. For x from -5 to 15 against 0..10, -5 / -20 gives t0 =
        // 0.25 and 15 / 20 gives t1 = 0.75.
        if (p[i] != 0.0) {
            const double r = q[i] / p[i];
            if (p[i] < 0.0 && r > t0)
                t0 = r;
            else if (p[i] > 0.0 && r < t1)
                t1 = r;
        } else if (q[i] < 0.0) {
            outside = true;
        }
    }
    if (outside || t0 > t1) {
        t0 = 1.0;
        t1 = 0.0;
        a = b = P3D(0, 0, 0);
        length = 0.0;
        dropLine();
        return 0;
    }
    // Both new ends are measured from the former a, which the next line overwrites.
    const P3D start = a;
    a = start + t0 * d;
    b = start + t1 * d;
    length *= t1 - t0;
    dropLine();
    return 1;
}

double distance(const LineSegment3D& s1, const LineSegment3D& s2, P3D* p1, P3D* p2, int* code1, int* code2)
{
    P3D c1, c2;
    const double lineDistance = distance(s1.line(), s2.line(), &c1, &c2);
    const int k1 = s1.contains(c1);
    const int k2 = s2.contains(c2);
    if (k1 != 0 && k2 != 0) {
        if (p1) *p1 = c1;
        if (p2) *p2 = c2;
        if (code1) *code1 = k1;
        if (code2) *code2 = k2;
        return lineDistance;
    }

    // Otherwise the minimum involves an end point of at least one segment, so each of the four
    // ends is tried against the opposite segment. The strict comparison keeps the first of equal
    // results, in the order s2.a, s2.b, s1.a, s1.b.
    double best = std::numeric_limits<double>::infinity();
    P3D best1, best2;
    int bestCode1 = 0, bestCode2 = 0;
    for (int i = 0; i < 4; ++i) {
        const bool queryOnSecond = i < 2;
        const LineSegment3D& target = queryOnSecond ? s1 : s2;
        const P3D query = queryOnSecond ? s2.endPoint(i) : s1.endPoint(i - 2);
        P3D nearest;
        int code;
        const double d = target.distance(query, nearest, code);
        if (d < best) {
            best = d;
            if (queryOnSecond) {
                best1 = nearest; bestCode1 = code;
                best2 = query;   bestCode2 = 2;
            } else {
                best1 = query;   bestCode1 = 2;
                best2 = nearest; bestCode2 = code;
            }
        }
    }
    if (p1) *p1 = best1;
    if (p2) *p2 = best2;
    if (code1) *code1 = bestCode1;
    if (code2) *code2 = bestCode2;
    return best;
}

/*
 * Intersects, classifies and measures lines, segments, planes and triangles in space, and sets up
 * 2D coordinate frames on planes. The intersection and classification functions share integer
 * codes: 0 for no contact, 1 for a crossing, 3 for one lying in the other, and 2 where a segment
 * only touches a plane with an end. Most decisions compare a signed distance or a product of
 * directions with kEps. Line pairs are solved in two coordinates and checked in the third.
 * Triangle splitting builds on the segment test, and frames build on the plane's normal and
 * projection.
 */
#include "geometry/core/Plane.h"

#include "geometry/core/KexRandom.h"
#include "geometry/core/Segment3D.h"
#include "geometry/core/Tr2D.h"
#include "geometry/core/Tr3D.h"

#include <cmath>

namespace {

// An absolute tolerance, applied to distances in model units as well as to products of unit
// vectors. Scaling the model therefore changes which points count as lying on a plane.
constexpr double kEps = 1e-6;

double component(const V3D& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
double component(const P3D& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }

// Coordinates (i, j) of the plane perpendicular to axis k, ordered so that
// d1_i d2_j - d1_j d2_i is component k of d1 x d2.
void planeAxes(int k, int& i, int& j)
{
    // For k = 1 the pair is (2, 0) and not (0, 2), because the y component of a cross product is
    // d1.z * d2.x - d1.x * d2.z. The other order would flip the sign of det.
    if (k == 2) { i = 0; j = 1; }
    else if (k == 1) { i = 2; j = 0; }
    else { i = 1; j = 2; }
}

// s and t with o1 + s d1 = target + t d2 in the coordinates (i, j), where det
// is d1_i d2_j - d1_j d2_i.
void solveInPlane(const P3D& o1, const V3D& d1, const P3D& target, const V3D& d2, int i, int j, double det,
                  double& s, double& t)
{
    const V3D r = target - o1;
    const double ri = component(r, i), rj = component(r, j);
    // Cramer's rule; the caller must pass a det that is not zero. With o1 = (0, 0), d1 = (1, 0),
    // target = (3, -2) and d2 = (0, 1), det is 1, s is 3 and t is 2, and both sides meet at (3,
    // 0).
    s = (ri * component(d2, j) - component(d2, i) * rj) / det;
    t = (ri * component(d1, j) - component(d1, i) * rj) / det;
}

}  // namespace

// ---------------------------------------------------------------- Line3D

Line3D::Line3D(const P3D& o, const V3D& d) : dir(d), origin(o)
{
    // A zero direction is kept as it is and makes a null line. Otherwise unit length lets
    // project() and distance2() use plain products without dividing by the length.
    if (dir != V3D(0, 0, 0))
        dir.normalize();
}

Line3D::Line3D(const LineSegment3D& segment) { set(segment.a, segment.b); }

void Line3D::set(const P3D& p, const P3D& q)
{
    origin = p;
    if (p != q) {
        dir = q - p;
        dir.normalize();
    } else {
        dir = V3D(0, 0, 0);
    }
}

double Line3D::distance2(const P3D& p) const
{
    const V3D w = p - origin;
    if (isNull()) {
        const double t = dot(dir, w);
        return dot(w, w) - t * t;
    }
    // |w|^2 - (dir.w)^2 for the unit direction, taken as |w x dir|^2: the
    // difference of squares loses all digits below about 1e-8 of |w|.
    const V3D n = w.cross(dir);
    // Example: for the x axis and p = (3, 4, 0), w x dir is (0, 0, -4) and the squared distance is
    // 16.
    return dot(n, n);
}

double Line3D::distance(const P3D& p) const
{
    // Rounding can leave a point on the line a tiny negative square.
    return std::sqrt(std::fmax(0.0, distance2(p)));
}

double Line3D::distance(const P3D& p, P3D& foot) const
{
    project(p, foot);
    return distance(p);
}

void Line3D::project(const P3D& p, P3D& foot) const { foot = origin + dot(dir, p - origin) * dir; }

// Directions that are not parallel span a common normal n, and the lines meet only if the vector
// between their origins has no part along it. Here that part must be exactly zero, while
// intersect() accepts a gap below kEps.
int Line3D::classify(const Line3D& other) const
{
    const V3D n = dir.cross(other.dir);
    const V3D w = origin - other.origin;
    if (n != V3D(0, 0, 0))
        return dot(n, w) == 0.0 ? 1 : 0;
    return w.cross(dir) == V3D(0, 0, 0) ? 3 : 0;
}

P3D Line3D::intersect(const Line3D& other, int& status) const
{
    status = 0;
    const V3D n = dir.cross(other.dir);
    int k = 0;
    // Dropping the axis where n is largest keeps det as far from zero as possible, so the division
    // in solveInPlane() loses the least accuracy.
    if (std::fabs(n.z) > std::fabs(n.x) && std::fabs(n.z) > std::fabs(n.y))
        k = 2;
    else if (std::fabs(n.y) > std::fabs(n.x))
        k = 1;
    const double det = component(n, k);
    if (std::fabs(det) <= kEps) {
        // For parallel lines the returned point carries no meaning; only status tells whether they
        // are the same line.
        if ((origin - other.origin).cross(dir) == V3D(0, 0, 0))
            status = 3;
        return P3D(0, 0, 0);
    }
    int i, j;
    planeAxes(k, i, j);
    double s, t;
    solveInPlane(origin, dir, other.origin, other.dir, i, j, det, s, t);
    const P3D p1 = origin + s * dir;
    const P3D p2 = other.origin + t * other.dir;
    // p1 and p2 agree in coordinates i and j by construction, so skew lines show up only in
    // coordinate k. The x axis and a line along y through (2, -1, 5) give heights 0 and 5, and
    // status stays 0.
    if (std::fabs(component(p1, k) - component(p2, k)) < kEps) {
        status = 1;
        return p1;
    }
    return P3D(0, 0, 0);
}

int Line3D::classify(const Plane& plane) const
{
    if (isNull())
        return 0;
    if (plane.isParallel(*this))
        return plane.contains(origin) ? 3 : 0;
    return 1;
}

int Line3D::rayMeetsPlane(const Plane& plane) const
{
    if (isNull())
        return 0;
    const bool onPlane = plane.contains(origin);
    if (plane.isParallel(*this))
        return onPlane ? 3 : 0;
    const double e0 = plane.evaluate(origin);
    const double e1 = plane.evaluate(origin + dir);
    // One step along dir shows whether the ray approaches. Heights 5 then 4 shrink, so it will
    // meet the plane; 5 then 6 grow, so it will not. The sign test catches a step across the plane
    // that ends farther away, such as 0.3 then -0.7.
    if (e0 * e1 < 0.0 || std::fabs(e0) > std::fabs(e1))
        return 1;
    return onPlane ? 3 : 0;
}

P3D Line3D::intersect(const Plane& plane, int& status) const
{
    P3D point;
    status = plane.intersect(*this, point);
    return point;
}

double distance(const Line3D& l1, const Line3D& l2, P3D* p1, P3D* p2)
{
    const P3D& o1 = l1.origin;
    const P3D& o2 = l2.origin;
    const V3D& d1 = l1.dir;
    const V3D& d2 = l2.dir;
    const V3D w = o1 - o2;
    V3D n = d1.cross(d2);
    // Parallel lines have no unique common perpendicular, so the origin of l2 and its foot on l1
    // serve as the closest pair. Normalizing the tiny n below would also give a direction made of
    // rounding noise.
    if (n.length() < kEps) {
        P3D foot;
        const double result = l1.distance(o2, foot);
        if (p1)
            *p1 = foot;
        if (p2)
            *p2 = o2;
        return result;
    }
    n.normalize();
    // The vector between the origins, projected on the common perpendicular, has the length of the
    // shortest connection.
    const double result = std::fabs(dot(w, n));
    // On this path the closest points are filled in only if both pointers are given; the parallel
    // case above serves each one separately.
    if (!p1 || !p2)
        return result;

    const double dxy = d1.x * d2.y - d1.y * d2.x;
    const double dxz = d1.x * d2.z - d2.x * d1.z;
    const double dyz = d1.y * d2.z - d1.z * d2.y;
    const double dets[3] = {dxy, dxz, dyz};
    const int axesI[3] = {0, 0, 1};
    const int axesJ[3] = {1, 2, 2};
    int choice = 0;
    double dval = dxy;
    if (std::fabs(dxy) < kEps) {
        dval = dxz;
        if (std::fabs(dxz) < kEps)
            dval = dyz;
    }
    for (int c = 0; c < 3; ++c) {
        if (std::fabs(dets[c]) > kEps && std::fabs(dets[c]) > dval) {
            choice = c;
            dval = dets[c];
        }
    }
    if (dets[choice] == 0.0) {
        // Nearly parallel lines can leave every determinant below the
        // threshold; take the best conditioned one rather than divide by 0.
        for (int c = 0; c < 3; ++c)
            if (std::fabs(dets[c]) > std::fabs(dets[choice]))
                choice = c;
    }

    // n may point from l1 to l2 or the other way. Shifting l2 by the distance along -n makes the
    // lines meet if the sign is right. With l1 on the x axis and l2 along y at height -5, n is (0,
    // 0, 1), the first target lies at -10 and leaves a gap of 10, so the second pass runs with n
    // reversed.
    for (int pass = 0; pass < 2; ++pass) {
        const P3D target = o2 - result * n;
        double s, t;
        solveInPlane(o1, d1, target, d2, axesI[choice], axesJ[choice], dets[choice], s, t);
        *p1 = o1 + s * d1;
        *p2 = o2 + t * d2;
        if (((*p2 - result * n) - *p1).length() <= kEps)
            break;
        n = -n;
    }
    return result;
}

bool collinear(const P3D& p, const P3D& q, const P3D& r)
{
    const double rq = distance2(r, q);
    const double rp = distance2(r, p);
    const double pq = distance2(p, q);
    Line3D line;
    P3D third;
    // The line runs through the two points farthest apart, since a short base would magnify
    // rounding in its direction. On ties the later branches still pick a longest pair.
    if (pq > rq && pq > rp) {
        line.set(p, q);
        third = r;
    } else if (rq > rp) {
        line.set(r, q);
        third = p;
    } else {
        line.set(r, p);
        third = q;
    }
    // Points that all coincide lie on every line through them.
    if (line.isNull())
        return true;
    return line.distance(third) <= 1e-12;
}

// ---------------------------------------------------------------- Plane

Plane::Plane(const Tr3D& t) { set(t.v0, t.v1, t.v2); }

// The normal follows the right-hand rule: seen from its tip, p0, p1, p2 run counter-clockwise.
void Plane::set(const P3D& p0, const P3D& p1, const P3D& p2) { set((p1 - p0).cross(p2 - p0), p0); }

void Plane::set(const P3D& p, const V3D& u, const V3D& v) { set(u.cross(v), p); }

void Plane::set(const V3D& n, const P3D& p)
{
    const double len = n.length();
    // From three points, n is twice the triangle's area in length, so triangles of area 5e-7 or
    // less give the null plane. Otherwise d is scaled with the normal: n = (0, 0, 2) through (1,
    // 1, 3) gives c = 1 and d = -6 / 2 = -3.
    if (len > kEps) {
        a = n.x / len;
        b = n.y / len;
        c = n.z / len;
        d = -(n.x * p.x + n.y * p.y + n.z * p.z) / len;
    } else {
        a = b = c = d = 0.0;
    }
}

bool Plane::isNull() const
{
    return std::fabs(a) < kEps && std::fabs(b) < kEps && std::fabs(c) < kEps && std::fabs(d) < kEps;
}

int Plane::side(const P3D& p) const
{
    const double e = evaluate(p);
    if (std::fabs(e) < kEps)
        return 0;
    // The sign is the reverse of evaluate(): a positive value gives -1. Callers in this code only
    // compare sides with each other or with 0.
    return e > 0.0 ? -1 : 1;
}

bool Plane::contains(const P3D& p) const { return std::fabs(evaluate(p)) < kEps; }

bool Plane::isParallel(const Line3D& line) const { return std::fabs(dot(normal(), line.dir)) < kEps; }

bool Plane::containsLine(const Line3D& line) const { return side(line.origin) == 0 && isParallel(line); }

bool Plane::containsSegment(const LineSegment3D& segment) const
{
    return side(segment.a) == 0 && side(segment.b) == 0;
}

namespace {

// Parallel planes coincide when their offsets agree once both normals point
// the same way.
bool sameParallelPlane(const Plane& p, const Plane& q)
{
    // The plane z = 2 can be stored as (0, 0, 1, -2) or (0, 0, -1, 2). The opposite normals give a
    // negative dot product, and flipping q.d makes the offsets agree.
    const double dq = dot(p.normal(), q.normal()) < 0.0 ? -q.d : q.d;
    return std::fabs(p.d - dq) < kEps;
}

}  // namespace

int Plane::classify(const Plane& other) const
{
    const double cosine = dot(normal(), other.normal());
    // The cosine is very flat near 1, so planes up to about 0.0014 radians apart count as parallel
    // here. intersect() tests the cross product instead and still finds a line at much smaller
    // angles.
    if (std::fabs(std::fabs(cosine) - 1.0) < kEps)
        return sameParallelPlane(*this, other) ? 3 : 0;
    return 1;
}

int Plane::classify(const Line3D& line) const
{
    if (isParallel(line))
        return side(line.origin) == 0 ? 3 : 0;
    return 1;
}

int Plane::classify(const LineSegment3D& segment) const
{
    const int sa = side(segment.a);
    const int sb = side(segment.b);
    // Only two ends strictly on the same side count as a miss. A segment that touches the plane or
    // lies in it gives 1, without the finer codes of intersect().
    return (sa == sb && sa != 0) ? 0 : 1;
}

int Plane::intersect(const Line3D& line, P3D& point) const
{
    const double e = evaluate(line.origin);
    const double h = dot(normal(), line.dir);
    if (std::fabs(h) < kEps) {
        point = P3D(0, 0, 0);
        return std::fabs(e) < kEps ? 3 : 0;
    }
    // With e = 4 above the plane and a direction straight down, h is -1 and the point lies 4 steps
    // along dir. A longer dir scales h as well, so it need not have unit length.
    point = line.origin - (e / h) * line.dir;
    return 1;
}

int Plane::intersect(const LineSegment3D& segment, P3D& point) const
{
    const double ea = evaluate(segment.a);
    const double eb = evaluate(segment.b);
    const bool aOn = std::fabs(ea) < kEps;
    const bool bOn = std::fabs(eb) < kEps;
    if (aOn && bOn) {
        point = P3D(0, 0, 0);
        return 3;
    }
    if (aOn) {
        point = segment.a;
        return 2;
    }
    if (bOn) {
        point = segment.b;
        return 2;
    }
    // Both ends are at least kEps from the plane here, so two ends on the same side give a product
    // of about kEps * kEps = 1e-12 or more. Ends on opposite sides give a negative one.
    if (ea * eb > 1e-12) {
        point = P3D(0, 0, 0);
        return 0;
    }
    intersect(segment.line(), point);
    return 1;
}

int Plane::intersect(const Plane& o, Line3D& line) const
{
    const V3D m = normal().cross(o.normal());
    line.dir = m;
    // The line crosses the plane x = 0 when its direction has an x part, so x is set to 0 and two
    // equations remain for y and z. The planes y = 2 and z = 3 give m = (1, 0, 0) and the origin
    // (0, 2, 3). The other branches do the same with y or z.
    if (std::fabs(m.x) > kEps) {
        line.origin = P3D(0.0, (o.d * c - d * o.c) / m.x, (d * o.b - o.d * b) / m.x);
    } else if (std::fabs(m.y) > kEps) {
        line.origin = P3D((d * o.c - c * o.d) / m.y, 0.0, (a * o.d - d * o.a) / m.y);
    } else if (std::fabs(m.z) > kEps) {
        line.origin = P3D((b * o.d - d * o.b) / m.z, (d * o.a - a * o.d) / m.z, 0.0);
    } else {
        line.origin = P3D(0, 0, 0);
        return sameParallelPlane(*this, o) ? 3 : 0;
    }
    return 1;
}

double Plane::project(const P3D& p, P3D& foot) const
{
    const double e = evaluate(p);
    foot = p - e * normal();
    return std::fabs(e);
}

namespace {

// Sets r to a, b, c, with the last two swapped when that is needed for its
// normal to point along n.
void setOriented(Tr3D& r, const P3D& a, const P3D& b, const P3D& c, const V3D& n)
{
    r.set(a, b, c);
    if (dot(r.normal(), n) < 0.0)
        r.set(a, c, b);
}

}  // namespace

// Returns the number of pieces written: 2 when the plane passes through a corner, 3 when it cuts
// two edges, and 0 when there is no split. Pieces keep the orientation of t.
int Plane::splitTriangle(const Tr3D& t, Tr3D& r0, Tr3D& r1, Tr3D& r2) const
{
    int status[3];
    P3D point[3];
    int crossings = 0, touches = 0;
    for (int i = 0; i < 3; ++i) {
        status[i] = intersect(*t.edge(i), point[i]);
        // An edge lying in the plane means the triangle is on one side of it or entirely within
        // it, so there is nothing to split.
        if (status[i] == 3)
            return 0;
        if (status[i] == 1)
            ++crossings;
        else if (status[i] == 2)
            ++touches;
    }
    const V3D n = t.normal();
    if (crossings == 0) {
        // A triangle that only touches the plane with a corner is copied to r0, yet the result is
        // still 0. For one that misses the plane, r0 is left as it was.
        if (touches > 0)
            r0 = t;
        return 0;
    }
    // Edge i runs from vertex i to vertex i + 1.
    if (crossings == 1 && touches == 2) {
        int m = 0;
        while (status[m] != 1)
            ++m;
        // If edge 1, from vertex 1 to vertex 2, is crossed, k is 0, and the cut runs from vertex 0
        // to point[1].
        const int k = (m + 2) % 3;  // the vertex on the plane, opposite the crossed edge
        const P3D vk = t.vertex(k), vNext = t.vertex((k + 1) % 3), vLast = t.vertex((k + 2) % 3);
        setOriented(r0, vk, vNext, point[m], n);
        setOriented(r1, vk, point[m], vLast, n);
        return 2;
    }
    if (crossings == 2) {
        int m = 0;
        while (status[m] == 1)
            ++m;
        // If edge 1 is the uncrossed one, k is 0, and the cut points lie on edges 0 and 2. r0 is
        // the tip at vertex 0; the four-sided rest is divided along the diagonal from c1 to vLast
        // into r1 and r2.
        const int k = (m + 2) % 3;  // the lone vertex, shared by the two crossed edges
        const P3D vk = t.vertex(k), vNext = t.vertex((k + 1) % 3), vLast = t.vertex((k + 2) % 3);
        const P3D& c1 = point[k];            // on the edge from vk to vNext
        const P3D& c0 = point[(k + 2) % 3];  // on the edge from vLast to vk
        setOriented(r0, vk, c1, c0, n);
        setOriented(r1, c1, vNext, vLast, n);
        setOriented(r2, c1, vLast, c0, n);
        return 3;
    }
    // Reached when rounding near kEps gives a mix that fits no clean cut, such as three crossings.
    return 0;
}

// ---------------------------------------------------------------- PlaneFrame

PlaneFrame::PlaneFrame() : disc(P2D(0, 0), 0.0) {}

PlaneFrame::PlaneFrame(const P3D& o, const V3D& u, const V3D& v)
    : plane(o, u, v), origin(o), uAxis(u.getNormalized()), disc(P2D(0, 0), 0.0)
{
    // Removes the part of v along uAxis, so the axes are perpendicular even if u and v are not: u
    // = (2, 0, 0) and v = (1, 1, 0) give the axes (1, 0, 0) and (0, 1, 0).
    vAxis = (v - dot(v, uAxis) * uAxis).getNormalized();
}

PlaneFrame::PlaneFrame(const P3D& p0, const P3D& p1, const P3D& p2) : disc(P2D(0, 0), 0.0) { set(p0, p1, p2); }

PlaneFrame::PlaneFrame(const Tr3D& t) : disc(P2D(0, 0), 0.0) { set(t.v0, t.v1, t.v2); }

PlaneFrame::PlaneFrame(const V3D& n, const P3D& o) : plane(n, o), origin(o), disc(P2D(0, 0), 0.0)
{
    randomAxes();
}

// Takes over the plane, origin and axes only; the copy starts with a disc of radius 0. Assignment
// likewise leaves the target's own disc and region as they are.
PlaneFrame::PlaneFrame(const PlaneFrame& other)
    : plane(other.plane), origin(other.origin), uAxis(other.uAxis), vAxis(other.vAxis), disc(P2D(0, 0), 0.0)
{
}

PlaneFrame& PlaneFrame::operator=(const PlaneFrame& other)
{
    plane = other.plane;
    origin = other.origin;
    uAxis = other.uAxis;
    vAxis = other.vAxis;
    return *this;
}

void PlaneFrame::set(const P3D& p0, const P3D& p1, const P3D& p2)
{
    plane.set(p0, p1, p2);
    origin = p0;
    uAxis = (p1 - p0).getNormalized();
    const V3D w = p2 - p0;
    vAxis = (w - dot(w, uAxis) * uAxis).getNormalized();
}

void PlaneFrame::setOrigin(const P3D& o)
{
    plane.set(plane.normal(), o);
    origin = o;
    // The axes are drawn anew, so 2D coordinates computed before the move do not carry over to the
    // new frame.
    randomAxes();
}

// Two frames with the same normal and origin can get different axes, so code must not rely on
// their direction within the plane.
void PlaneFrame::randomAxes()
{
    // A random point projected onto the plane gives the first axis; try
    // again in the rare case that it lands on the origin.
    P3D foot;
    do {
        const double x = kex::randomUnit();
        const double y = kex::randomUnit();
        const double z = kex::randomUnit();
        plane.project(P3D(x, y, z), foot);
    } while (foot == origin);
    uAxis = (foot - origin).getNormalized();
    // Normal cross uAxis lies in the plane at a right angle to uAxis, and the order makes uAxis,
    // vAxis and the normal right-handed.
    vAxis = plane.normal().getNormalized().cross(uAxis);
}

P3D PlaneFrame::pointOnDisc(double angle) const
{
    return toSpace(std::cos(angle) * disc.radius, std::sin(angle) * disc.radius);
}

// The region knows only 2D coordinates, so a point above or below the plane has to be ruled out
// first.
bool PlaneFrame::containsInRegion(const P3D& p) const { return plane.contains(p) && region.contains(toPlane(p)); }

int PlaneFrame::classifyInDisc(const P3D& p) const
{
    // Off the plane the result is 0; otherwise it is the code that the disc's own classify()
    // returns.
    if (!plane.contains(p))
        return 0;
    return disc.classify(toPlane(p));
}

bool PlaneFrame::intersectsTriangle(const Tr3D& t) const
{
    // The corners are converted without a plane test, unlike in the two methods above, so the
    // answer concerns the triangle's 2D image in this frame. Callers who need true contact in
    // space must know that the triangle lies in the plane.
    const Tr2D flat(toPlane(t.v0), toPlane(t.v1), toPlane(t.v2), 0);
    return !region.isDisjoint(flat);
}

/*
 * Computes triangle geometry in space on top of three shared pieces of state: the vertices, a kind
 * (3 proper, 2 segment, 1 point) and a unit normal. set() derives the last two, and most queries
 * branch on the kind. Edges, plane, circumsphere and 2D image are built by const getters on first
 * use and dropped when the vertices change. The distance queries feed the containment and line
 * tests, while the functions for pairs of triangles work from the two planes and where each
 * boundary crosses the other's plane.
 */
#include "geometry/core/Tr3D.h"

#include "geometry/core/BBox3D.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/Tr2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Absolute tolerance, not scaled to the size of the triangle. Comparisons of squared distances
// below use its square, 1e-12.
constexpr double kEps = 1e-6;

// Scalar triple product a . (b x c), the determinant that barycentric() needs for Cramer's rule.
double triple(const V3D& a, const V3D& b, const V3D& c) { return dot(a, b.cross(c)); }

// Squared distance of x from the 2D segment p..q.
double segmentDistance2(const P2D& x, const P2D& p, const P2D& q)
{
    const V2D e = q - p;
    const double len2 = dot(e, e);
    // A segment of zero length would divide by zero; t = 0 makes the result the distance to p.
    double t = len2 > 0.0 ? dot(x - p, e) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return distance2(x, p + t * e);
}

}  // namespace

// ---------------------------------------------------------------- Sphere3D

int Sphere3D::classify(const P3D& p) const
{
    // The cached squares depend on radius alone, so centre may be changed directly, but a new
    // radius must go through set() or setRadius(), which clear cacheValid.
    if (!cacheValid) {
        radius2 = radius * radius;
        // Expands (radius + 1e-6)^2, so the test needs no square root. For radius 1 the shell
        // reaches from 0.999998000001 to 1.000002000001 in squared distance.
        outer2 = radius2 + 2e-6 * radius + 1e-12;
        inner2 = radius2 - 2e-6 * radius + 1e-12;
        cacheValid = 1;
    }
    const double d2 = distance2(centre, p);
    if (d2 > outer2)
        return 0;
    if (d2 < inner2)
        return 1;
    return 2;
}

int Sphere3D::classify(const Tr3D& t) const
{
    P3D closest;
    double bary[3];
    int feature;
    // The point of the triangle nearest to the centre decides alone: if it is farther away than
    // the radius, so is the rest of the triangle.
    const double d = t.closestPoint(centre, closest, bary, feature);
    if (d < radius - kEps)
        return 1;
    if (d < radius + kEps)
        return 2;
    return 0;
}

// ---------------------------------------------------------------- Tr3D

Tr3D::Tr3D() = default;

// The cache pointers are already null from their member initialisers, so the dropCaches() inside
// set() deletes nothing here.
Tr3D::Tr3D(const P3D& p0, const P3D& p1, const P3D& p2) { Tr3D::set(p0, p1, p2); }

// The bases are default-constructed on purpose: the reference count and mailbox state belong to
// one object and must not be taken over from the source.
Tr3D::Tr3D(const Tr3D& other)
    : RefCounter(), UlvoMailbox(), v0(other.v0), v1(other.v1), v2(other.v2), kind(other.kind),
      unitNormal(other.unitNormal)
{
    copyCaches(other);
}

Tr3D& Tr3D::operator=(const Tr3D& other)
{
    // Without this check dropCaches() would delete the very caches that copyCaches() reads next.
    if (this == &other)
        return *this;
    v0 = other.v0;
    v1 = other.v1;
    v2 = other.v2;
    unitNormal = other.unitNormal;
    kind = other.kind;
    dropCaches();
    copyCaches(other);
    return *this;
}

Tr3D::~Tr3D() { dropCaches(); }

// Pointers and references handed out earlier by edge(), planeOf(), circumsphere() and image2D()
// dangle after this call. The pointers must return to null, because the getters take a non-null
// pointer for a valid cache.
void Tr3D::dropCaches()
{
    delete edge0;
    delete edge1;
    delete edge2;
    delete plane;
    delete sphere;
    delete image;
    edge0 = edge1 = edge2 = nullptr;
    plane = nullptr;
    sphere = nullptr;
    image = nullptr;
}

// Expects this object's cache pointers to be null, since it overwrites them without deleting. The
// three edges are always built together, so testing edge0 answers for all of them.
void Tr3D::copyCaches(const Tr3D& other)
{
    if (other.edge0) {
        edge0 = new LineSegment3D(*other.edge0);
        edge1 = new LineSegment3D(*other.edge1);
        edge2 = new LineSegment3D(*other.edge2);
    }
    if (other.plane)
        plane = new Plane(*other.plane);
    if (other.sphere)
        sphere = new Sphere3D(*other.sphere);
    if (other.image)
        image = new Tr2D(*other.image);
}

// The vertices are public, but writing them directly leaves kind, normal and caches describing the
// old triangle; changes have to come through here.
void Tr3D::set(const P3D& p0, const P3D& p1, const P3D& p2)
{
    dropCaches();
    v0 = p0;
    v1 = p1;
    v2 = p2;
    const V3D n = (v1 - v0).cross(v2 - v0);
    const double len = n.length();
    // The cross product's length is twice the area, so this is a limit on area. Perpendicular legs
    // of 0.0005 give 2.5e-7 and count as degenerate although the vertices are distinct.
    if (len > kEps) {
        kind = 3;
        unitNormal = V3D(n.x / len, n.y / len, n.z / len);
    } else {
        unitNormal = V3D(0, 0, 0);
        // Vertices at x = 0, 1 and 2 on one axis give a zero cross product but distances of 1,
        // hence kind 2.
        kind = (::distance(v1, v2) < kEps && ::distance(v1, v0) < kEps) ? 1 : 2;
    }
}

P3D Tr3D::vertex(int i) const
{
    switch (i) {
    case 0: return v0;
    case 1: return v1;
    case 2: return v2;
    default: return P3D(0, 0, 0);
    }
}

P3D Tr3D::centroid() const
{
    return P3D((v0.x + v1.x + v2.x) / 3.0, (v0.y + v1.y + v2.y) / 3.0, (v0.z + v1.z + v2.z) / 3.0);
}

// The cross product spans a parallelogram of twice the triangle's area.
double Tr3D::area() const { return (v1 - v0).cross(v2 - v0).length() / 2.0; }

// The weights are used as given; the result lies in the triangle's plane only if they add up to 1,
// and inside the triangle if none is negative as well.
P3D Tr3D::pointAt(double b0, double b1, double b2) const
{
    return P3D(b0 * v0.x + b1 * v1.x + b2 * v2.x, b0 * v0.y + b1 * v1.y + b2 * v2.y,
               b0 * v0.z + b1 * v1.z + b2 * v2.z);
}

// The reference points into the cache and stays valid until the vertices are set or assigned again
// or the triangle is destroyed.
const Plane& Tr3D::planeOf() const
{
    if (!plane)
        plane = new Plane(v0, v1, v2);
    return *plane;
}

void Tr3D::segmentVertices(int& from, int& to) const
{
    // When v0 and v1 coincide the segment runs from v2 to v1; the vertices
    // themselves keep their order.
    if (v0 == v1) {
        from = 2;
        to = 1;
    } else {
        from = 0;
        to = 1;
    }
}

void Tr3D::buildEdges() const
{
    if (edge0)
        return;
    // The three edges are equal but separate objects, because dropCaches() deletes each pointer on
    // its own.
    if (kind == 2) {
        int from, to;
        segmentVertices(from, to);
        const P3D a = vertex(from), b = vertex(to);
        edge0 = new LineSegment3D(a, b);
        edge1 = new LineSegment3D(a, b);
        edge2 = new LineSegment3D(a, b);
    } else {
        edge0 = new LineSegment3D(v0, v1);
        edge1 = new LineSegment3D(v1, v2);
        edge2 = new LineSegment3D(v2, v0);
    }
}

// The triangle keeps ownership of the returned segment; callers must not delete it.
LineSegment3D* Tr3D::edge(int i) const
{
    if (i < 0 || i > 2)
        return nullptr;
    buildEdges();
    return i == 0 ? edge0 : (i == 1 ? edge1 : edge2);
}

const Sphere3D& Tr3D::circumsphere() const
{
    if (sphere)
        return *sphere;
    if (kind == 1) {
        sphere = new Sphere3D(v0, 0.0);
    } else if (kind == 2) {
        const LineSegment3D* e = edge(0);
        // The smallest sphere through both ends of the segment has its centre halfway between
        // them.
        sphere = new Sphere3D(midPoint(e->a, e->b), e->length / 2.0);
    } else {
        // The circumcircle in an orthonormal frame of the plane with v0 at
        // its origin and the first axis along v0-v1.
        const V3D u = (v1 - v0).getNormalized();
        // unitNormal and u are perpendicular unit vectors, so w is a unit vector too and completes
        // the frame. For (0,0,0), (2,0,0), (0,2,0) the flat corners are (0,0), (2,0), (0,2), the
        // circle has centre (1,1) and radius sqrt(2), and the sphere's centre becomes (1,1,0).
        const V3D w = unitNormal.cross(u);
        const V3D e1 = v1 - v0, e2 = v2 - v0;
        Tr2D flat(P2D(0, 0), P2D(dot(e1, u), dot(e1, w)), P2D(dot(e2, u), dot(e2, w)), 0);
        const Circ2D& circle = flat.circumcircle();
        sphere = new Sphere3D(v0 + circle.centre.x * u + circle.centre.y * w, circle.radius);
    }
    return *sphere;
}

const Tr2D* Tr3D::image2D() const
{
    if (kind != 3)
        return nullptr;
    if (!image) {
        const V3D d0 = (v1 - v0).getNormalized();
        const V3D d2 = (v2 - v0).getNormalized();
        const double c = dot(d0, d2);
        // Only the angle at v0 survives, not the side lengths. The part of d2 perpendicular to d0
        // has the sine as its length, so 60 degrees puts the third corner at about (0.5, 0.866).
        image = new Tr2D(P2D(0, 0), P2D(1, 0), P2D(c, (d2 - c * d0).length()), 0);
    }
    return image;
}

double Tr3D::cosAngle(int i) const
{
    if (i < 0 || i > 2)
        return 0.0;
    const P3D p = vertex(i);
    const V3D a = vertex((i + 1) % 3) - p;
    const V3D b = vertex((i + 2) % 3) - p;
    const double la = a.length(), lb = b.length();
    if (la < kEps || lb < kEps)
        return 0.0;
    return dot(a, b) / (la * lb);
}

// Where cosAngle() returns 0 for a short leg or a bad index, the result is 90 degrees.
double Tr3D::angle(int i) const
{
    // Rounding can push the cosine of a straight angle just past +-1.
    return std::acos(std::clamp(cosAngle(i), -1.0, 1.0)) * 57.29577952383886;
}

void Tr3D::minMaxAngle(double& minAngle, double& maxAngle) const
{
    const double a0 = angle(0), a1 = angle(1);
    // Taking the third angle from the sum of 180 degrees saves an arc cosine and keeps the three
    // consistent: 90 and 60 leave 30.
    const double a2 = 180.0 - a0 - a1;
    minAngle = std::min({a0, a1, a2});
    maxAngle = std::max({a0, a1, a2});
}

// In the plane of a proper triangle the weights add up to 1 even outside it, where at least one is
// negative. closestPoint() relies on that sign to see that a projected point missed the triangle.
void Tr3D::barycentric(const P3D& p, double* b) const
{
    b[0] = b[1] = b[2] = -1.0;
    if (kind == 1) {
        if (::distance(p, v0) < kEps) {
            b[0] = 1.0;
            b[1] = b[2] = 0.0;
        }
        return;
    }
    if (kind == 2) {
        const double t = edge(0)->parameterOf(p);
        // The value -1.0 is taken as the mark for a point without a parameter on the segment's
        // line; b then keeps its -1 entries.
        if (t != -1.0) {
            int from, to;
            segmentVertices(from, to);
            b[0] = b[1] = b[2] = 0.0;
            b[from] = 1.0 - t;
            b[to] = t;
        }
        return;
    }
    if (!planeOf().contains(p))
        return;
    const V3D e1 = v1 - v0, e2 = v2 - v0;
    const V3D n = e1.cross(e2);
    const V3D w = p - v0;
    // Using the normal as third column makes det equal to |n|^2, which is positive for kind 3.
    // With e1 = (2,0,0), e2 = (0,2,0) and w = (0.5,1,0), det is 16, s = 4/16 and t = 8/16, giving
    // the weights (0.25, 0.25, 0.5).
    const double det = triple(e1, e2, n);
    const double s = triple(w, e2, n) / det;
    const double t = triple(e1, w, n) / det;
    b[0] = 1.0 - s - t;
    b[1] = s;
    b[2] = t;
}

// Tries the unbounded line or plane first and falls back to the bounded edges only when the
// weights show that the foot lies outside. bary must have room for three values and, unlike in
// maxDistance(), may not be null.
double Tr3D::closestPoint(const P3D& p, P3D& closest, double* bary, int& feature) const
{
    double dist;
    if (kind == 1) {
        closest = v0;
        bary[0] = 1.0;
        bary[1] = bary[2] = 0.0;
        dist = ::distance(p, v0);
        // A point triangle reports 1 for a p within 1e-6, so contains() returns 1 for it.
        feature = dist < kEps ? 1 : 3;
        return dist;
    }
    if (kind == 2) {
        const LineSegment3D* e = edge(0);
        dist = e->line().distance(p, closest);
        feature = 2;
        barycentric(closest, bary);
        if (bary[0] < -kEps || bary[1] < -kEps || bary[2] < -kEps) {
            feature = 3;
            dist = e->distance(p, closest);
        }
        barycentric(closest, bary);
        return dist;
    }
    dist = planeOf().project(p, closest);
    feature = 1;
    barycentric(closest, bary);
    // A foot exactly on an edge has a weight of 0 and still counts as the face, so features 2 and
    // 3 arise only for feet outside the triangle.
    if (bary[0] < -kEps || bary[1] < -kEps || bary[2] < -kEps) {
        dist = std::numeric_limits<double>::infinity();
        for (int i = 0; i < 3; ++i) {
            P3D nearest;
            int code;
            const double d = edge(i)->distance(p, nearest, code);
            // The strict comparison keeps the first edge on a tie, as when a shared corner is
            // nearest to two edges.
            if (d < dist) {
                dist = d;
                closest = nearest;
                feature = code == 1 ? 2 : 3;
            }
        }
    }
    // closest may have moved to an edge, so the weights from the projection no longer fit it.
    barycentric(closest, bary);
    return dist;
}

// Splits the offset into the height h along the normal and the distance within the plane, and adds
// their squares. For (0,0,0), (2,0,0), (0,2,0) and p = (3,0,4), h is 4 and the nearest corner in
// the plane is 1 away, giving 17.
double Tr3D::distance2(const P3D& p) const
{
    if (kind == 1)
        return ::distance2(p, v0);
    if (kind == 2) {
        P3D nearest;
        const double d = edge(0)->distance(p, nearest);
        return d * d;
    }
    // The triangle in an orthonormal frame of its plane, v0 at the origin
    // and v0-v1 along the first axis; counter-clockwise there.
    const V3D e1 = v1 - v0, e2 = v2 - v0, q = p - v0;
    const V3D u = e1.getNormalized();
    const V3D w = unitNormal.cross(u);
    const double h = dot(q, unitNormal);
    const P2D corners[3] = {P2D(0, 0), P2D(e1.length(), 0), P2D(dot(e2, u), dot(e2, w))};
    const P2D x(dot(q, u), dot(q, w));
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const P2D& a = corners[i];
        const P2D& b = corners[(i + 1) % 3];
        const V2D edgeVec = b - a;
        // The interior lies to the left of each counter-clockwise edge, so a point to the right
        // gets a positive value, its distance from the edge's line.
        const double outside = -cross(edgeVec, x - a) / edgeVec.length();
        if (outside > kEps)
            inside = false;
    }
    if (inside)
        return h * h;
    double planar = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i)
        planar = std::min(planar, segmentDistance2(x, corners[i], corners[(i + 1) % 3]));
    return h * h + planar;
}

double Tr3D::distance(const P3D& p) const { return std::sqrt(distance2(p)); }

int Tr3D::contains(const P3D& p) const
{
    P3D closest;
    double bary[3];
    int feature;
    const double d = closestPoint(p, closest, bary, feature);
    return d < kEps ? feature : 0;
}

bool Tr3D::intersects(const Line3D& line) const
{
    P3D point;
    return intersect(line, point);
}

bool Tr3D::intersect(const Line3D& line, P3D& point) const
{
    const int status = planeOf().intersect(line, point);
    // The plane's hit point counts if it is within 1e-6 of the triangle; point holds that hit even
    // when the result is false.
    if (status == 1)
        return distance2(point) < 1e-12;
    // A line lying in the plane is reported as no hit, even where it crosses the triangle.
    if (status == 3)
        std::fputs("Line and Plane coplanar\n", stderr);
    return false;
}

int Tr3D::rayIntersects(const Line3D& line) const
{
    if (!intersects(line))
        return 0;
    return line.rayMeetsPlane(planeOf());
}

bool Tr3D::intersects(const LineSegment3D& segment) const
{
    P3D point;
    const int status = planeOf().intersect(segment, point);
    if (status == 1 || status == 2)
        return distance2(point) <= 1e-12;
    if (status != 3)
        return false;
    // The segment lies in the triangle's plane, so there is no single hit point, and the question
    // is settled in 2D coordinates of that plane.
    PlaneFrame frame;
    frame.set(v0, v1, v2);
    Tr2D flat(frame.toPlane(v0), frame.toPlane(v1), frame.toPlane(v2), 0);
    LineSegment2D flatSegment(frame.toPlane(segment.a), frame.toPlane(segment.b));
    return flat.crossedBy(flatSegment) != 0;
}

double Tr3D::maxDistance(const LineSegment3D& segment, P3D* closest, double* bary, P3D* segmentPoint) const
{
    P3D bestClosest, bestSegmentPoint;
    double bestBary[3] = {0, 0, 0};
    double best;
    if (segment.isDegenerate()) {
        int feature;
        best = closestPoint(segment.a, bestClosest, bestBary, feature);
        bestSegmentPoint = segment.a;
    } else if (kind == 1) {
        best = segment.farthestEndPoint(v0, bestSegmentPoint);
        bestClosest = v0;
        barycentric(v0, bestBary);
    } else if (kind == 2) {
        const LineSegment3D* e = edge(0);
        P3D na, nb;
        const double da = e->distance(segment.a, na);
        const double db = e->distance(segment.b, nb);
        // The distance to a segment is a convex function along another segment, so its maximum is
        // at an end point. On a tie segment.a is kept.
        if (db > da) {
            best = db;
            bestClosest = nb;
            bestSegmentPoint = segment.b;
        } else {
            best = da;
            bestClosest = na;
            bestSegmentPoint = segment.a;
        }
        barycentric(bestClosest, bestBary);
    } else {
        // Along the segment the distance can only change its course where
        // the segment's shadow on the plane crosses an edge.
        P3D candidates[5] = {segment.a, segment.b};
        int count = 2;
        P3D pa, pb;
        planeOf().project(segment.a, pa);
        planeOf().project(segment.b, pb);
        const LineSegment3D shadow(pa, pb);
        const V3D along = segment.b - segment.a;
        for (int i = 0; i < 3; ++i) {
            int status;
            const P3D crossing = shadow.intersect(*edge(i), status);
            // Projection keeps ratios along a line, so a crossing 1 away from pa on a shadow of
            // length 4 belongs to the point a quarter along the segment. A segment perpendicular
            // to the plane has a shadow of length 0 and must not be divided by.
            if (status != 0 && shadow.length > 0.0)
                candidates[count++] = segment.a + (::distance(crossing, pa) / shadow.length) * along;
        }
        // Distances are never negative, so the first candidate replaces this start value and fills
        // the other results.
        best = -1.0;
        for (int i = 0; i < count; ++i) {
            P3D c;
            double b[3];
            int feature;
            const double d = closestPoint(candidates[i], c, b, feature);
            if (d > best) {
                best = d;
                bestClosest = c;
                std::copy(b, b + 3, bestBary);
                bestSegmentPoint = candidates[i];
            }
        }
    }
    if (closest)
        *closest = bestClosest;
    if (bary)
        std::copy(bestBary, bestBary + 3, bary);
    if (segmentPoint)
        *segmentPoint = bestSegmentPoint;
    return best;
}

double Tr3D::maxDistance(const Tr3D& other) const
{
    // The free function measures one way only, so both orders are needed: a small triangle lying
    // inside a large one is 0 away from it, but not the reverse. The :: reaches past the member of
    // the same name.
    return std::max(::maxDistance(*this, other), ::maxDistance(other, *this));
}

double maxDistance(const Tr3D& t1, const Tr3D& t2)
{
    double best = 0.0;
    for (int i = 0; i < 3; ++i)
        best = std::max(best, t1.maxDistance(*t2.edge(i)));
    return best;
}

// ---------------------------------------------------------------- pairs of triangles

namespace {

// Also true when all three vertices lie on the plane; side is then 0, which intersect() reads as
// coplanar.
bool allOnOneSide(const Tr3D& t, const Plane& plane, int& side)
{
    side = plane.side(t.v0);
    return plane.side(t.v1) == side && plane.side(t.v2) == side;
}

// The points where the triangle's boundary meets the plane, at most two: a
// vertex on the plane, or the point dividing a crossing edge in the ratio of
// the plane values of its ends.
int boundaryOnPlane(const Tr3D& t, const Plane& plane, P3D out[2])
{
    int count = 0;
    for (int i = 0; i < 3 && count < 2; ++i) {
        const P3D a = t.vertex(i), b = t.vertex((i + 1) % 3);
        const int sa = plane.side(a), sb = plane.side(b);
        // Only the start of each edge is tested for lying on the plane, since its end is the start
        // of the next edge; otherwise a vertex would be found twice.
        if (sa == 0) {
            out[count++] = a;
        } else if (sa * sb < 0) {
            const double ea = std::fabs(plane.evaluate(a)), eb = std::fabs(plane.evaluate(b));
            // Plane values of size 1 and 3 put the point a quarter of the way from a to b.
            out[count++] = a + (ea / (ea + eb)) * (b - a);
        }
    }
    // A triangle touching the plane with one vertex gives a piece of zero length, so callers can
    // use both entries.
    if (count == 1)
        out[1] = out[0];
    return count;
}

// For x on the line through a and b the two differences point in opposite directions exactly when
// x lies between them, making the product negative; the tolerance admits the ends.
bool between(const P3D& x, const P3D& a, const P3D& b) { return dot(x - a, x - b) <= 1e-12; }

}  // namespace

// Coplanar triangles give false here, whereas intersect() returns 2 for them.
bool mayIntersect(const Tr3D& t1, const Tr3D& t2)
{
    const int relation = t1.planeOf().classify(t2.planeOf());
    if (relation == 0 || relation == 3)
        return false;
    if (BBox3D(t1.v0, t1.v1, t1.v2).isDisjoint(BBox3D(t2.v0, t2.v1, t2.v2)))
        return false;
    int side;
    return !allOnOneSide(t2, t1.planeOf(), side) && !allOnOneSide(t1, t2.planeOf(), side);
}

// p and q are written only when the result is 1.
int intersect(const Tr3D& t1, const Tr3D& t2, P3D& p, P3D& q)
{
    const Plane& planeA = t1.planeOf();
    const Plane& planeB = t2.planeOf();
    const int relation = planeA.classify(planeB);
    if (relation == 0)
        return 0;
    if (relation == 3)
        return 2;
    if (BBox3D(t1.v0, t1.v1, t1.v2).isDisjoint(BBox3D(t2.v0, t2.v1, t2.v2)))
        return 0;
    int side;
    if (allOnOneSide(t2, planeA, side))
        return side == 0 ? 2 : 0;
    if (allOnOneSide(t1, planeB, side))
        return side == 0 ? 2 : 0;

    // Neither triangle is wholly on one side now, so each has at least one boundary point on the
    // other's plane and both pieces are filled.
    P3D pieceA[2], pieceB[2];
    boundaryOnPlane(t1, planeB, pieceA);
    boundaryOnPlane(t2, planeA, pieceB);
    const P3D* points[4] = {&pieceA[0], &pieceA[1], &pieceB[0], &pieceB[1]};
    P3D found[2];
    int count = 0;
    for (int i = 0; i < 4 && count < 2; ++i) {
        const P3D* other = i < 2 ? pieceB : pieceA;
        // Both pieces lie on the line common to the planes, and their overlap ends at points of
        // one piece that lie within the other. Pieces 0..3 and 2..5 yield 3 and 2; 0..2 and 2..5
        // yield 2 twice, so a touch returns 1 with p equal to q.
        if (between(*points[i], other[0], other[1]))
            found[count++] = *points[i];
    }
    if (count < 2)
        return 0;
    p = found[0];
    q = found[1];
    return 1;
}

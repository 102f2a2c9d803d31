#pragma once
// Flat objects in space: Line3D (a point and a unit direction), Plane (a unit
// normal and an offset) and PlaneFrame (a plane with an origin, two
// orthonormal in-plane axes, a rectangle and a disc in its own 2D
// coordinates). Picking, the projective camera's image plane and the
// distance code of the display engine use them; Tr3D and LineSegment3D build
// their lines and planes from them.
//
// Tolerance 1e-6 throughout. Meeting results: 0 no meeting, 1 a proper
// meeting, 2 touching, 3 coincident or contained. Sides: -1, 0, +1.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Circ2D.h"
#include "geometry/core/Points.h"

class LineSegment3D;
class Plane;
class Tr3D;

class Line3D {
public:
    // The null line: zero direction, origin (0, 0, 0).
    Line3D() = default;
    // Origin p, direction q - p normalised; the null line when p equals q.
    Line3D(const P3D& p, const P3D& q) { set(p, q); }
    // Origin and direction, normalised unless it is the zero vector.
    Line3D(const P3D& origin, const V3D& dir);
    // Through the segment's end points.
    explicit Line3D(const LineSegment3D& segment);

    void set(const P3D& p, const P3D& q);

    bool isNull() const { return dir == V3D(0, 0, 0); }
    bool contains(const P3D& p) const { return (origin - p).cross(dir) == V3D(0, 0, 0); }
    bool isParallel(const Line3D& other) const { return other.dir.cross(dir) == V3D(0, 0, 0); }

    double distance2(const P3D& p) const;
    double distance(const P3D& p) const;
    // The distance and the foot of the perpendicular.
    double distance(const P3D& p, P3D& foot) const;
    void project(const P3D& p, P3D& foot) const;

    // 1 the lines meet, 0 skew or parallel, 3 the same line.
    int classify(const Line3D& other) const;
    // Meeting point of two lines; status 1, 0 (none; point (0, 0, 0)) or 3
    // (the same line; point (0, 0, 0)).
    P3D intersect(const Line3D& other, int& status) const;

    // 0 for the null line and for a parallel line off the plane, 3 for a
    // line in the plane, else 1.
    int classify(const Plane& plane) const;
    // The ray from the origin along dir: 1 when it runs towards the plane,
    // 3 when its origin lies on the plane, else 0.
    int rayMeetsPlane(const Plane& plane) const;
    // Meeting point with a plane, as Plane::intersect(const Line3D&, P3D&).
    P3D intersect(const Plane& plane, int& status) const;

    V3D dir;
    P3D origin;
};

// Distance of two lines; when both point arguments are given, the closest
// points on the first and on the second line.
double distance(const Line3D& l1, const Line3D& l2, P3D* p1 = nullptr, P3D* p2 = nullptr);

// True when the three points lie on one line: the line through the pair
// farthest apart, and the third point within 1e-12 of it.
bool collinear(const P3D& p, const P3D& q, const P3D& r);

class Plane {
public:
    // The null plane (all four values 0).
    Plane() = default;
    Plane(const P3D& p0, const P3D& p1, const P3D& p2) { set(p0, p1, p2); }
    // Through a point, spanned by two vectors.
    Plane(const P3D& p, const V3D& u, const V3D& v) { set(p, u, v); }
    // From a normal and a point.
    Plane(const V3D& n, const P3D& p) { set(n, p); }
    explicit Plane(const Tr3D& t);

    void set(const P3D& p0, const P3D& p1, const P3D& p2);
    void set(const P3D& p, const V3D& u, const V3D& v);
    void set(const V3D& n, const P3D& p);

    V3D normal() const { return V3D(a, b, c); }
    bool isNull() const;
    // Signed distance, positive on the side the normal points to.
    double evaluate(const P3D& p) const { return a * p.x + b * p.y + c * p.z + d; }
    // 0 on the plane, -1 on the side the normal points to, +1 on the other.
    int side(const P3D& p) const;
    bool contains(const P3D& p) const;
    bool isParallel(const Line3D& line) const;
    bool containsLine(const Line3D& line) const;
    bool containsSegment(const LineSegment3D& segment) const;
    void offset(double value) { d += value; }

    // 3 the same plane (whichever way the normals point), 0 parallel and
    // distinct, 1 the planes meet in a line.
    int classify(const Plane& other) const;
    // 3 the line lies in the plane, 0 parallel off it, else 1.
    int classify(const Line3D& line) const;
    // 0 when both end points lie strictly on the same side, else 1.
    int classify(const LineSegment3D& segment) const;

    // Meeting with a line: status 1 and the point; 3 (line in the plane) or
    // 0 (parallel) with the point (0, 0, 0).
    int intersect(const Line3D& line, P3D& point) const;
    // Meeting with a segment: 3 it lies in the plane (point (0, 0, 0)), 2 one
    // end point on the plane (that point), 1 a crossing, 0 none.
    int intersect(const LineSegment3D& segment, P3D& point) const;
    // Line of two planes (direction n x n', not normalised): status 1, or for
    // parallel planes 3 (the same plane) or 0, the point then (0, 0, 0).
    int intersect(const Plane& other, Line3D& line) const;

    // Distance of p from the plane; writes the foot.
    double project(const P3D& p, P3D& foot) const;

    // Cuts a triangle into pieces on either side of the plane, each with
    // the direction of the triangle's normal. Returns 2 (cut through a
    // vertex: pieces in r0, r1), 3 (two edges crossed: the lone vertex's
    // triangle in r0, the rest in r1 and r2) or 0 (no cut; r0 becomes a copy
    // of the triangle when the plane touches only one vertex).
    int splitTriangle(const Tr3D& t, Tr3D& r0, Tr3D& r1, Tr3D& r2) const;

    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
};

// A plane with an origin and two orthonormal in-plane axes; region and disc
// are a rectangle and a circle in the frame's own 2D coordinates, set by the
// frame's users directly (the projective camera keeps its visible image
// rectangle in region).
class PlaneFrame {
public:
    // Null plane, zero origin and axes, empty region, zero disc.
    PlaneFrame();
    // Plane through o spanned by u and v; uAxis = u normalised, vAxis = v
    // made perpendicular to it and normalised.
    PlaneFrame(const P3D& o, const V3D& u, const V3D& v);
    // Plane through the three points, origin p0, uAxis towards p1, vAxis
    // towards p2 made perpendicular to uAxis.
    PlaneFrame(const P3D& p0, const P3D& p1, const P3D& p2);
    explicit PlaneFrame(const Tr3D& t);
    // From a normal and an origin; the axes come from the kit's random
    // sequence.
    PlaneFrame(const V3D& n, const P3D& o);
    // Plane, origin and axes; region empty and disc zero.
    PlaneFrame(const PlaneFrame& other);
    // Plane, origin and axes; the target keeps its own region and disc.
    PlaneFrame& operator=(const PlaneFrame& other);

    // As the three-point constructor; region and disc stay.
    void set(const P3D& p0, const P3D& p1, const P3D& p2);
    // Moves the frame to a new origin with the same normal and new random
    // axes; region and disc stay.
    void setOrigin(const P3D& o);

    P3D toSpace(double u, double v) const { return origin + u * uAxis + v * vAxis; }
    P2D toPlane(const P3D& p) const
    {
        const V3D w = p - origin;
        return P2D(dot(w, uAxis), dot(w, vAxis));
    }
    // The point at the given angle (radians) on the circle of the disc's
    // radius around the frame's origin.
    P3D pointOnDisc(double angle) const;
    bool containsInRegion(const P3D& p) const;
    // 0 off the plane, else the disc's classification (0 outside, 1 inside, 2 on it).
    int classifyInDisc(const P3D& p) const;
    // True unless the triangle's image in frame coordinates misses the region.
    bool intersectsTriangle(const Tr3D& t) const;

    Plane plane;
    P3D origin;
    V3D uAxis;
    V3D vAxis;
    BBox2D region;
    Circ2D disc;

private:
    void randomAxes();
};

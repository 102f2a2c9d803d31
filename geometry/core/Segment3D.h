#pragma once
// LineSegment3D: a segment in space, shared by reference count (the edges of
// Tr3D, picking segments, curve and mesh code). It keeps its length and builds
// its Line3D only when first asked for it; every change of the end points
// drops the line.

#include "geometry/core/Points.h"
#include "geometry/core/RefCounter.h"
#include "geometry/core/UlvoMailbox.h"

class Line3D;
class Plane;

class LineSegment3D : public RefCounter, public UlvoMailbox {
public:
    // Zero end points; give it its end points with set() before reading its length.
    LineSegment3D();
    LineSegment3D(const P3D& a, const P3D& b);
    // End points and length; the copy has no line and a stamp of 0.
    LineSegment3D(const LineSegment3D& other);
    // End points and length; the target gets a line of its own when the source has one.
    LineSegment3D& operator=(const LineSegment3D& other);
    ~LineSegment3D() override;

    void set(const P3D& a, const P3D& b);

    // The line through a and b (origin a), built on first use.
    const Line3D& line() const;
    // (b - a) normalised.
    V3D direction() const;
    // End point 0 (a) or 1 (b); (0, 0, 0) for any other number.
    P3D endPoint(int i) const;
    P3D operator[](int i) const { return endPoint(i); }
    bool isDegenerate() const { return length < 1e-6; }

    // 0 off the segment, 1 inside, 2 at an end point.
    int contains(const P3D& p) const;
    // |p - a| / length for a point on the segment, else -1.
    double parameterOf(const P3D& p) const;
    // Distance from the segment and its nearest point.
    double distance(const P3D& p, P3D& nearest) const;
    // The same; code 1 when the nearest point is the foot inside the
    // segment, 0 when it is an end point.
    double distance(const P3D& p, P3D& nearest, int& code) const;
    // The end point farther from p (a on a tie) and its distance.
    double farthestEndPoint(const P3D& p, P3D& endPoint) const;

    // Meeting point of two segments; status 0 none, 1 a meeting point,
    // 3 collinear and overlapping (the point is then an end point lying on
    // the other segment).
    P3D intersect(const LineSegment3D& other, int& status) const;
    // The same against an unbounded line; status 3 when the segment lies on it.
    P3D intersect(const Line3D& line, int& status) const;
    // (0, 0, 0) and status 0 for a degenerate segment, else the meeting with
    // the plane (Plane::intersect).
    P3D intersect(const Plane& plane, int& status) const;

    // Clips the segment to the box lo..hi: the segment becomes its piece
    // from parameter t0 to t1 of the former a + t (b - a); returns 1. When
    // nothing is left, t0 = 1, t1 = 0, the segment is zeroed and the result is 0.
    int clipToBox(const P3D& lo, const P3D& hi, double& t0, double& t1);

    P3D a;
    P3D b;
    double length = 0.0;

private:
    void dropLine();

    mutable Line3D* cachedLine = nullptr;
    mutable int lineBuilt = 0;
};

// Distance of two segments, with the closest points on the first and on the
// second segment and their codes (2 an end point used as query point,
// 1 the foot inside the segment, 0 an end point reached as nearest point;
// 1 or 2 from LineSegment3D::contains when both closest points of the lines
// lie on their segments). Points and codes are written only where given.
double distance(const LineSegment3D& s1, const LineSegment3D& s2, P3D* p1 = nullptr, P3D* p2 = nullptr,
                int* code1 = nullptr, int* code2 = nullptr);

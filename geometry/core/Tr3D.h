#pragma once
// Tr3D: a triangle in space, shared by reference count (picking, distances
// of the display and terrain engines, the faces of BBox3D, the image-plane
// tests of the projective camera). It knows whether it is a proper triangle
// (kind 3), collapsed to a segment (kind 2) or to a point (kind 1), and builds
// its edges, plane, circumsphere and 2D image only when first asked for them.
// Copies get caches of their own.
//
// Sphere3D, the type of the circumsphere, is a small sphere value with cached
// squared radii for its point test.

#include "geometry/core/Plane.h"
#include "geometry/core/Points.h"
#include "geometry/core/RefCounter.h"
#include "geometry/core/Segment3D.h"
#include "geometry/core/UlvoMailbox.h"

class Tr2D;
class Tr3D;

class Sphere3D {
public:
    Sphere3D(const P3D& centre, double radius) { set(centre, radius); }

    void set(const P3D& c, double r)
    {
        centre = c;
        radius = r;
        cacheValid = 0;
    }
    void setRadius(double r)
    {
        radius = r;
        cacheValid = 0;
    }

    // 0 outside, 1 inside, 2 on the sphere (within 1e-6).
    int classify(const P3D& p) const;
    // 1 the triangle reaches into the sphere, 2 it touches it, 0 it stays outside.
    int classify(const Tr3D& t) const;

    P3D centre;
    double radius = 0.0;
    // Squares for the point test, filled on its first use after a change.
    mutable double radius2 = 0.0;
    mutable double outer2 = 0.0;  // (radius + 1e-6)^2
    mutable double inner2 = 0.0;  // (radius - 1e-6)^2
    mutable int cacheValid = 0;
};

class Tr3D : public RefCounter, public UlvoMailbox {
public:
    // Zero vertices; give it its vertices with set() before any other use.
    Tr3D();
    Tr3D(const P3D& p0, const P3D& p1, const P3D& p2);
    // Vertices, normal, kind and copies of every built cache.
    Tr3D(const Tr3D& other);
    Tr3D& operator=(const Tr3D& other);
    ~Tr3D() override;

    // New vertices, kind and normal; every cache is dropped.
    virtual void set(const P3D& p0, const P3D& p1, const P3D& p2);

    // Vertex 0..2; (0, 0, 0) for any other number.
    P3D vertex(int i) const;
    P3D operator[](int i) const { return vertex(i); }
    // Unit normal of (v1 - v0) x (v2 - v0); zero for a degenerate triangle.
    V3D normal() const { return unitNormal; }
    P3D centroid() const;
    double area() const;
    P3D pointAt(double b0, double b1, double b2) const;

    const Plane& planeOf() const;
    // Edge 0..2 (v0-v1, v1-v2, v2-v0), null for any other number. A
    // degenerate triangle has the one segment between its distinct vertices
    // as all three edges.
    LineSegment3D* edge(int i) const;
    const Sphere3D& circumsphere() const;
    // The triangle's angle at v0 with unit legs, in the plane; null unless kind 3.
    const Tr2D* image2D() const;

    // Cosine at vertex i; 0 when a leg is shorter than 1e-6 or i is not 0..2.
    double cosAngle(int i) const;
    // Angle at vertex i in degrees.
    double angle(int i) const;
    void minMaxAngle(double& minAngle, double& maxAngle) const;

    // Barycentric coordinates into b[0..2]; (-1, -1, -1) for a point off the triangle's plane or line.
    void barycentric(const P3D& p, double* b) const;
    // Distance of p; writes the closest point, its barycentric coordinates
    // and the feature hit (1 the face, 2 an edge, 3 a vertex).
    double closestPoint(const P3D& p, P3D& closest, double* bary, int& feature) const;
    double distance2(const P3D& p) const;
    double distance(const P3D& p) const;
    // The feature of closestPoint for a point within 1e-6, else 0.
    int contains(const P3D& p) const;

    bool intersects(const Line3D& line) const;
    bool intersect(const Line3D& line, P3D& point) const;
    // 0 unless the line meets the triangle; then the ray test against the
    // triangle's plane (0, 1 or 3).
    int rayIntersects(const Line3D& line) const;
    bool intersects(const LineSegment3D& segment) const;

    // Largest distance from the triangle of the segment's points; optionally
    // the closest point on the triangle, its barycentric coordinates and the
    // segment point where the largest distance is reached.
    double maxDistance(const LineSegment3D& segment, P3D* closest = nullptr, double* bary = nullptr,
                       P3D* segmentPoint = nullptr) const;
    // Hausdorff distance of the two triangles' edges (both directions).
    double maxDistance(const Tr3D& other) const;

    P3D v0, v1, v2;
    // 3 proper triangle, 2 collinear vertices, 1 all three vertices coincide.
    int kind = 1;

private:
    void dropCaches();
    void copyCaches(const Tr3D& other);
    void buildEdges() const;
    // Kind 2: the end points of the segment that stands for the triangle, as
    // vertex indices.
    void segmentVertices(int& from, int& to) const;

    V3D unitNormal;
    mutable LineSegment3D* edge0 = nullptr;
    mutable LineSegment3D* edge1 = nullptr;
    mutable LineSegment3D* edge2 = nullptr;
    mutable Plane* plane = nullptr;
    mutable Sphere3D* sphere = nullptr;
    mutable Tr2D* image = nullptr;
};

// False when the planes are parallel or the same or the boxes are disjoint;
// else true when each triangle has vertices on both sides of the other's plane.
bool mayIntersect(const Tr3D& t1, const Tr3D& t2);
// Segment in which two triangles meet: 1 and the segment in p, q; 0 none;
// 2 coplanar.
int intersect(const Tr3D& t1, const Tr3D& t2, P3D& p, P3D& q);
// Largest distance from the first triangle of the second triangle's edges.
double maxDistance(const Tr3D& t1, const Tr3D& t2);

#pragma once
// Triangle in the plane with cached orientation, edges (built on first use),
// circumcircle (computed on first use) and the edge vectors, squared lengths
// and squared angle cosines that the in-circumcircle test picks its most
// stable form from. Every change of the vertices drops the edges and the
// circle and recomputes the rest; copies never share edges.
//
// Orientation codes: 0 not yet computed, 1 clockwise (also degenerate),
// 2 counter-clockwise. Edges: 0 v0-v1, 1 v1-v2, 2 v2-v0.

#include "geometry/core/Circ2D.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/Points.h"

class BBox2D;

class Tr2D {
public:
    mutable LineSegment2D* edge01 = nullptr;
    mutable LineSegment2D* edge20 = nullptr;
    mutable LineSegment2D* edge12 = nullptr;
    mutable int edgesBuilt = 0;
    mutable int circleValid = 0;
    mutable int orientationCode = 0;
    P2D v0, v1, v2;
    // Valid when circleValid is 1 (read through circumcircle()).
    mutable Circ2D circle;
    V2D d0, d1, d2;                     // v0 - v2, v1 - v2, v1 - v0
    double len0 = 0.0, len1 = 0.0, len2 = 0.0;  // their squared lengths
    double cos2At0 = 0.0, cos2At2 = 0.0, cos2At1 = 0.0;

    Tr2D() = default;
    // orientation: 1 or 2 when known, 0 to compute it.
    Tr2D(const P2D& a, const P2D& b, const P2D& c, int orientation = 0) { set(a, b, c, orientation); }
    Tr2D(const Tr2D& o);
    Tr2D& operator=(const Tr2D& o);
    ~Tr2D() { dropEdges(); }

    void set(const P2D& a, const P2D& b, const P2D& c, int orientation = 0);

    // Vertex i for 0..2, else (0, 0).
    P2D vertex(int i) const {
        switch (i) {
            case 0: return v0;
            case 1: return v1;
            case 2: return v2;
            default: return P2D(0.0, 0.0);
        }
    }
    P2D operator[](int i) const { return vertex(i); }

    // Edge i (built on first use); null for other i.
    const LineSegment2D* edge(int i) const;
    // The line of edge i; null for other i.
    const Line2D* edgeLine(int i) const;
    // Unnormalised normal of the edge opposite vertex i (outwards on a
    // counter-clockwise triangle); (0, 0) for other i.
    V2D edgeNormal(int i) const;

    double signedArea() const { return cross(v1 - v0, v2 - v0) / 2.0; }
    bool isDegenerate() const { return std::fabs(signedArea()) <= 1e-12; }
    int orientation() const {
        if (orientationCode == 0) orientationCode = cross(v1 - v0, v2 - v0) > 0.0 ? 2 : 1;
        return orientationCode;
    }
    // a*v0 + b*v1 + c*v2 (the point at barycentric coordinates a, b, c).
    P2D pointAt(double a, double b, double c) const {
        return P2D(a * v0.x + b * v1.x + c * v2.x, a * v0.y + b * v1.y + c * v2.y);
    }
    P2D centroid() const {
        return P2D((v0.x + v1.x + v2.x) / 3.0, (v0.y + v1.y + v2.y) / 3.0);
    }

    // Interior angle at vertex i in degrees.
    double angle(int i) const;
    double cosAngle(int i) const;
    void minMaxAngle(double& minAngle, double& maxAngle) const;
    double inradius() const;

    const Circ2D& circumcircle() const;
    double circumradius() const { return circumcircle().radius; }
    P2D circumcentre() const { return circumcircle().centre; }

    // Barycentric coordinates (x, y, z) = (b0, b1, b2); (0, 0, 0) and a report
    // for a degenerate triangle.
    V3D Bary(const P2D& p) const;
    // 0 outside, 1 inside, 2 on an edge, 3 at a vertex (tolerance 1e-6).
    int contains(const P2D& p) const { return containsTest(p, 1e-6); }
    int containsExact(const P2D& p) const { return containsTest(p, 0.0); }
    // 0 outside or degenerate, 1 inside, 2 on the border (from Bary).
    int classifyBary(const P2D& p) const;
    // Half-open containment: border points belong to exactly one of two
    // neighbouring triangles.
    int containsHalfOpen(const P2D& p) const;
    double inverseAreaIndicator(const P2D& p) const;
    // 1 inside the circumcircle, 0 outside, 2 on it.
    int inCircumcircle(const P2D& p) const;

    // 1 when the triangles do not meet.
    int isDisjoint(const Tr2D& o) const;
    // 1 when the segment crosses an edge.
    int crossedBy(const LineSegment2D& s) const;
    // Points where the segment meets the border; count 0, 1 or 2.
    void intersect(const LineSegment2D& s, int& count, P2D& p0, P2D& p1) const;
    // The piece of the segment inside: returns 4 when it meets the border (n
    // points), 2 for an overlap with an edge, 0 when it lies inside (n end
    // points), 1 when it misses.
    int clip(const LineSegment2D& s, int& n, P2D& p0, P2D& p1) const;
    // Polygon of the triangle cut by the box as pairs of floats (room for 10
    // points); returns the number of points.
    int clipToBox(const BBox2D& box, float* out) const;

private:
    void precompute();
    void buildEdges() const;
    void dropEdges();
    int containsTest(const P2D& p, double eps) const;
};

// Determinant of the rows (X - C, |X - C|^2 / 2) for X = A, B, D.
double incircleDeterminant(const P2D& A, const P2D& B, const P2D& C, const P2D& D);

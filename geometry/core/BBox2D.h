#pragma once
// Axis-parallel rectangle in the plane: the area type of views, clipping
// areas, query windows and tile extents.
//
// The empty box has min at +HUGE_VAL and max at -HUGE_VAL, so growing it by a
// point yields that point and every tolerant test treats it as containing
// nothing. lowerRight and upperLeft are kept in step with min and max by every
// operation that changes them. Tests use the absolute tolerance 1e-6.
//
// Corners: 0 min, 1 lowerRight, 2 max, 3 upperLeft (counter-clockwise).
// Outcode bits: 8 above, 4 below, 1 right, 2 left. Side indices: 0 bottom,
// 1 right, 2 top, 3 left, -1 none.

#include <cmath>

#include "geometry/core/Points.h"

class LineSegment2D;
class Tr2D;
struct Circ2D;

class BBox2D {
public:
    P2D min{HUGE_VAL, HUGE_VAL};
    P2D max{-HUGE_VAL, -HUGE_VAL};
    P2D lowerRight{0.0, 0.0};
    P2D upperLeft{0.0, 0.0};

    BBox2D() = default;
    BBox2D(const BBox2D&) = default;
    BBox2D& operator=(const BBox2D&) = default;
    BBox2D(const P2D& p, const P2D& q) : min(minP2D(p, q)), max(maxP2D(p, q)) { sync(); }
    BBox2D(const P2D& p, const P2D& q, const P2D& r)
        : min(minP2D(minP2D(p, q), r)), max(maxP2D(maxP2D(p, q), r)) {
        sync();
    }
    explicit BBox2D(const Tr2D& t);

    void set(const BBox2D& o) {
        min = o.min;
        max = o.max;
        sync();
    }
    void add(const BBox2D& o) {
        min = minP2D(min, o.min);
        max = maxP2D(max, o.max);
        sync();
    }
    void add(const P2D& p) {
        min = minP2D(min, p);
        max = maxP2D(max, p);
        sync();
    }
    void add(float x, float y) { add(P2D(double(x), double(y))); }
    BBox2D& operator+=(const P2D& p) {
        add(p);
        return *this;
    }

    // The comparisons are combined without short-circuit: on scattered
    // points the branches would mostly be mispredicted.
    bool contains(const P2D& p) const {
        return (p.x >= min.x - 1e-6) & (p.x <= max.x + 1e-6) & (p.y >= min.y - 1e-6) & (p.y <= max.y + 1e-6);
    }
    bool contains(const BBox2D& o) const { return contains(o.min) && contains(o.max); }
    bool containsStrictly(const P2D& p) const {
        return (p.x >= min.x + 1e-6) & (p.x <= max.x - 1e-6) & (p.y >= min.y + 1e-6) & (p.y <= max.y - 1e-6);
    }
    bool containsStrictly(const BBox2D& o) const { return containsStrictly(o.min) && containsStrictly(o.max); }
    // mode 1: y strictly, 2: x strictly, 3: both strictly, 4: tolerant; any
    // other mode: true.
    bool containsInDirection(const P2D& p, int mode) const;

    bool isDisjoint(const BBox2D& o) const {
        return min.x > o.max.x + 1e-6 || min.y > o.max.y + 1e-6 || o.min.x > max.x + 1e-6 ||
               o.min.y > max.y + 1e-6;
    }
    bool isDisjoint(const Tr2D& t) const;
    // True when the triangle p0 p1 p2 (t, formed by them) and the box do not
    // meet.
    bool isDisjointTriangle(const P2D& p0, const P2D& p1, const P2D& p2, const Tr2D& t) const;
    bool isDisjointTriangle(const P2D& p0, const P2D& p1, const P2D& p2) const;
    // True only when the centre lies in a diagonal region of the box widened
    // by the radius.
    bool isCircleOffCorner(const Circ2D& c) const;

    int outcode(const P2D& p) const {
        return (int(p.y > max.y + 1e-6) << 3) | (int(p.y < min.y - 1e-6) << 2) | int(p.x > max.x + 1e-6) |
               (int(p.x < min.x - 1e-6) << 1);
    }
    double width() const { return max.x - min.x; }
    double height() const { return max.y - min.y; }
    P2D corner(int i) const {
        switch (i) {
            case 0: return min;
            case 1: return lowerRight;
            case 2: return max;
            case 3: return upperLeft;
            default: return P2D(0.0, 0.0);
        }
    }
    // Mask of the quadrants (bit 0 upper-left, 1 upper-right, 2 lower-left,
    // 3 lower-right) that the triangle's edge lines cut.
    int triangleQuadrants(const Tr2D& t) const;

    // Entry and exit of the line p + t*(dx, dy) through the box. A segment
    // wholly inside gives tEnter 0 and tExit 1 (count untouched); parameters
    // are -1 where there is no entry or exit on the segment's side of p.
    void clipLine(const P2D& p, double dx, double dy, double& tEnter, double& tExit, P2D& entry, P2D& exit,
                  int& count, int& entryEdge, int& exitEdge, int& entrySide, int& exitSide, int& entryAtCorner,
                  int& exitAtCorner) const;
    // Crossing of the ray p + t*(dx, dy), 1e-6 <= t <= 0.999999, with the
    // diagonal min-max (d = 1) or upperLeft-lowerRight (d = 2).
    P2D diagonalIntersection(const P2D& p, int d, double dx, double dy, double& t, int& found) const;

    // Clips the segment a-b in place; true when a piece of it lies in the box.
    bool clipSegment(P2D& a, P2D& b) const {
        int codeA = outcode(a), codeB = outcode(b);
        if ((codeA | codeB) == 0) return true;
        if (codeA == codeB || (codeA & codeB) != 0) return false;
        clipOutside(a, b, codeA, codeB);
        return codeA == 0;
    }
    bool clipSegment(LineSegment2D& s) const;
    // True when the segment meets the box (a segment inside the box counts).
    bool intersects(const LineSegment2D& s) const;

private:
    void sync() {
        lowerRight = P2D(max.x, min.y);
        upperLeft = P2D(min.x, max.y);
    }
    // The moving steps of clipSegment for two points that are not both inside
    // and not both beyond one edge.
    void clipOutside(P2D& a, P2D& b, int& codeA, int& codeB) const {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double kx = std::fabs(dy) > 1e-6 ? dx / dy : (dx > 0.0 ? HUGE_VAL : -HUGE_VAL);
        const double ky = std::fabs(dx) > 1e-6 ? dy / dx : (dy > 0.0 ? HUGE_VAL : -HUGE_VAL);
        if (codeB & 8) {
            b.x = a.x + (max.y - a.y) * kx;
            b.y = max.y;
            codeB = outcode(b);
        }
        if (codeA & 8) {
            a.x = b.x + (max.y - b.y) * kx;
            a.y = max.y;
            codeA = outcode(a);
        }
        if (codeB & 4) {
            b.x = a.x + (min.y - a.y) * kx;
            b.y = min.y;
            codeB = outcode(b);
        }
        if (codeA & 4) {
            a.x = b.x + (min.y - b.y) * kx;
            a.y = min.y;
            codeA = outcode(a);
        }
        if (codeB & 2) {
            b.y = a.y + (min.x - a.x) * ky;
            b.x = min.x;
            codeB = outcode(b);
        }
        if (codeA & 2) {
            a.y = b.y + (min.x - b.x) * ky;
            a.x = min.x;
            codeA = outcode(a);
        }
        if (codeB & 1) {
            b.y = a.y + (max.x - a.x) * ky;
            b.x = max.x;
        }
        if (codeA & 1) {
            a.y = b.y + (max.x - b.x) * ky;
            a.x = max.x;
            codeA = outcode(a);
        }
    }
};

// The common part of two boxes (no tolerance); empty when they do not meet.
BBox2D intersection(const BBox2D& a, const BBox2D& b);
// The smallest box containing both.
BBox2D unite(const BBox2D& a, const BBox2D& b);

#pragma once
// Implicit 2D lines a*x + b*y + c = 0 and segments with a lazily built line.
//
// A line through two distinct points P, Q is normalised (a^2 + b^2 = 1), so
// evaluate() gives the signed distance: negative left of the direction P->Q,
// positive right of it. The null line (all coefficients 0) stands for "no
// line"; every point evaluates to 0 on it. Tolerance 1e-6 throughout.

#include "geometry/core/Points.h"

class LineSegment2D;

struct Line2D {
    double a = 0.0, b = 0.0, c = 0.0;

    Line2D() = default;
    Line2D(const P2D& p, const P2D& q) { set(p, q); }
    explicit Line2D(const LineSegment2D& s);

    void clear() { a = b = c = 0.0; }
    // The line from p to q; returns 1 (and the null line) when p equals q.
    int set(const P2D& p, const P2D& q);

    double evaluate(const P2D& p) const { return a * p.x + b * p.y + c; }
    // -1, 0 or +1 with the tolerance 1e-6.
    int side(const P2D& p) const {
        const double v = evaluate(p);
        return v < -1e-6 ? -1 : (v > 1e-6 ? 1 : 0);
    }
    bool isNull() const { return std::fabs(a) <= 1e-6 && std::fabs(b) <= 1e-6 && std::fabs(c) <= 1e-6; }
    // True when the lines are not parallel.
    bool isCrossing(const Line2D& o) const { return std::fabs(a * o.b - b * o.a) >= 1e-6; }
    // Meeting point of two lines. status: 1 crossing, 3 the same line (either
    // orientation), 0 parallel and apart; the point is (0, 0) unless 1.
    P2D intersect(const Line2D& o, int& status) const;
};

class LineSegment2D {
public:
    P2D a;
    P2D b;
    // The line through a and b, owned; read only when lineBuilt is 1.
    mutable Line2D* linePtr = nullptr;
    mutable int lineBuilt = 0;
    double length = 0.0;

    LineSegment2D() = default;
    LineSegment2D(const P2D& pa, const P2D& pb) : a(pa), b(pb), length(::distance(pa, pb)) {}
    LineSegment2D(const LineSegment2D& o);
    LineSegment2D& operator=(const LineSegment2D& o);
    ~LineSegment2D() { dropLine(); }

    // New end points; the cached line is dropped.
    void set(const P2D& pa, const P2D& pb) {
        dropLine();
        a = pa;
        b = pb;
        length = ::distance(pa, pb);
    }

    // The line through a and b, built on first use.
    const Line2D& line() const {
        if (!lineBuilt) buildLine();
        return *linePtr;
    }
    int side(const P2D& p) const { return line().side(p); }
    bool isDegenerate() const { return length < 1e-6; }

    // On the line (side 0) and within the segment's extent (+1e-6); false on
    // a null line.
    bool contains(const P2D& p) const;
    // 0 no meeting, 1 proper crossing, 2 touching, 3 collinear overlap.
    int intersects(const LineSegment2D& o) const;
    // The meeting point (see intersects for status); (0, 0) for status 0.
    P2D intersection(const LineSegment2D& o, int& status) const;
    // Distinct end points of a collinear overlap (up to two) into pts[0..1];
    // returns their number.
    int overlap(const LineSegment2D& o, P2D* pts) const;
    double distance(const P2D& p) const {
        P2D nearest;
        return distance(p, nearest);
    }
    // Distance from p, writing the nearest point of the segment.
    double distance(const P2D& p, P2D& nearest) const;

private:
    void buildLine() const;
    void dropLine() {
        if (lineBuilt) delete linePtr;
        linePtr = nullptr;
        lineBuilt = 0;
    }
};

// True when the three points lie on one line (three equal points do).
bool collinear(const P2D& p, const P2D& q, const P2D& r);

/*
 * Tests the box against triangles, circles and lines, and clips lines and segments to it. Clipping
 * starts from outcodes: a bit shared by both ends puts them beyond the same edge, so nothing can
 * meet the box. Otherwise the ends are moved onto the edge lines, top and bottom first, then left
 * and right, and the outcode left over tells whether the box was really hit.
 */
#include "geometry/core/BBox2D.h"

#include "geometry/core/Circ2D.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/Tr2D.h"

BBox2D::BBox2D(const Tr2D& t) : BBox2D(t.v0, t.v1, t.v2) {}

bool BBox2D::containsInDirection(const P2D& p, int mode) const {
    const bool yIn = p.y >= min.y + 1e-6 && p.y <= max.y - 1e-6;
    const bool xIn = p.x >= min.x + 1e-6 && p.x <= max.x - 1e-6;
    switch (mode) {
        case 1: return yIn;
        case 2: return xIn;
        case 3: return xIn && yIn;
        case 4: return contains(p);
        default: return true;
    }
}

bool BBox2D::isDisjoint(const Tr2D& t) const { return isDisjointTriangle(t.v0, t.v1, t.v2, t); }

bool BBox2D::isDisjointTriangle(const P2D& p0, const P2D& p1, const P2D& p2, const Tr2D& t) const {
    if (contains(p0) || contains(p1) || contains(p2)) return false;
    const P2D* ends[3][2] = {{&p0, &p1}, {&p1, &p2}, {&p2, &p0}};
    for (int i = 0; i < 3; ++i) {
        // An edge whose bounding box misses this box cannot touch it. For the others, corners on
        // both sides of the edge line prove a hit.
        if (isDisjoint(BBox2D(*ends[i][0], *ends[i][1]))) continue;
        const Line2D* l = t.edgeLine(i);
        int below = 0, other = 0;
        for (int k = 0; k < 4; ++k) {
            if (l->side(corner(k)) == -1)
                ++below;
            else
                ++other;
            if (below > 0 && other > 0) return false;
        }
    }
    // With no vertex inside and no edge crossing, the two are apart or the box lies within the
    // triangle; the box centre decides which.
    const P2D centre((min.x + max.x) * 0.5, (min.y + max.y) * 0.5);
    return t.contains(centre) == 0;
}

bool BBox2D::isDisjointTriangle(const P2D& p0, const P2D& p1, const P2D& p2) const {
    const Tr2D t(p0, p1, p2);
    return isDisjointTriangle(p0, p1, p2, t);
}

bool BBox2D::isCircleOffCorner(const Circ2D& c) const {
    // False does not prove contact: for a box from 0 to 10 on both axes and radius 2, the centre
    // (-3, -3) gives true but (-3, 5) gives false, since only x is out of range.
    const double r = c.radius;
    const P2D& m = c.centre;
    return (m.x < min.x - r + 1e-6 || m.x > max.x + r - 1e-6) &&
           (m.y < min.y - r + 1e-6 || m.y > max.y + r - 1e-6);
}

int BBox2D::triangleQuadrants(const Tr2D& t) const {
    const P2D c((min.x + max.x) * 0.5, (min.y + max.y) * 0.5);
    const P2D mid[4] = {P2D(min.x, c.y), P2D(c.x, max.y), P2D(max.x, c.y), P2D(c.x, min.y)};
    bool marked[4] = {false, false, false, false};
    int total = 0;
    for (int i = 0; i < 3 && total < 3; ++i) {
        const P2D& a = t.vertex(i);
        const P2D& b = t.vertex((i + 1) % 3);
        if (outcode(a) & outcode(b)) continue;
        const Line2D line(a, b);
        const int s = line.side(c);
        int marks = 0;
        for (int k = 0; k < 4 && marks < 2 && total < 3; ++k) {
            // The line crosses the arm from c to midpoint k when the two lie on different sides. A
            // line that misses c crosses two arms at most, and three marked arms already border
            // all four quadrants, hence the limits.
            if (!marked[k] && line.side(mid[k]) != s) {
                marked[k] = true;
                ++marks;
                ++total;
            }
        }
    }
    int mask = 0;
    // Each arm borders two quadrants. For a box from 0 to 10, an edge on the line x = 2 marks just
    // the left arm and gives 1 + 4 = 5.
    if (marked[0] || marked[1]) mask |= 1;
    if (marked[1] || marked[2]) mask |= 2;
    if (marked[0] || marked[3]) mask |= 4;
    if (marked[2] || marked[3]) mask |= 8;
    return mask;
}

void BBox2D::clipLine(const P2D& p, double dx, double dy, double& tEnter, double& tExit, P2D& entry, P2D& exit,
                      int& count, int& entryEdge, int& exitEdge, int& entrySide, int& exitSide,
                      int& entryAtCorner, int& exitAtCorner) const {
    const P2D e(p.x + dx, p.y + dy);
    const double len = std::sqrt(dx * dx + dy * dy);
    int codeP = outcode(p), codeE = outcode(e);
    entry = p;
    exit = e;
    entryEdge = exitEdge = -1;
    entryAtCorner = exitAtCorner = 0;
    entrySide = exitSide = -1;
    if (codeP == 0 && codeE == 0) {
        tEnter = 0.0;
        tExit = 1.0;
        return;
    }
    tEnter = tExit = -1.0;
    if (codeP == codeE || (codeP & codeE) != 0) return;

    const double sx = p.x - min.x, sy = p.y - min.y;
    const double W = max.x - min.x, H = max.y - min.y;
    // Cross product of p - min and the direction, shared by the four crossings below. With a box
    // from 0 to 10, p = (-5, 2) and direction (20, 10), F = -5 * 10 - 2 * 20 = -90, so yLeft = 90
    // / 20 = 4.5 and yRight = 190 / 20 = 9.5.
    const double F = sx * dy - sy * dx;
    double xBottom, xTop, yLeft, yRight;
    if (std::fabs(dy) < 1e-6) {
        xBottom = xTop = dx * dy > 0.0 ? HUGE_VAL : -HUGE_VAL;
    } else {
        xBottom = min.x + F / dy;
        xTop = min.x + (F + H * dx) / dy;
    }
    if (std::fabs(dx) < 1e-6) {
        yLeft = yRight = dx * dy > 0.0 ? HUGE_VAL : -HUGE_VAL;
    } else {
        yLeft = min.y - F / dx;
        yRight = min.y - (F - W * dy) / dx;
    }

    // Parameter of a point on the line; -1 when it lies behind p.
    auto param = [&](const P2D& q) {
        const V2D v = q - p;
        if (dx * v.x < 0.0 || dy * v.y < 0.0) return -1.0;
        return v.length() / len;
    };
    // The order matters, as each move renews the outcode for the next. In the example at F the end
    // (15, 12) has code 9: it goes to (11, 10) on the top line, whose code 1 sends it on to (10,
    // 9.5), and tExit becomes 0.75.
    if (codeE & 8) {
        exit = P2D(xTop, max.y);
        exitEdge = 8;
        codeE = outcode(exit);
        tExit = param(exit);
    }
    if (codeP & 8) {
        entry = P2D(xTop, max.y);
        entryEdge = 8;
        codeP = outcode(entry);
        tEnter = param(entry);
    }
    if (codeE & 4) {
        exit = P2D(xBottom, min.y);
        exitEdge = 4;
        codeE = outcode(exit);
        tExit = param(exit);
    }
    if (codeP & 4) {
        entry = P2D(xBottom, min.y);
        entryEdge = 4;
        codeP = outcode(entry);
        tEnter = param(entry);
    }
    if (codeE & 2) {
        exit = P2D(min.x, yLeft);
        exitEdge = 2;
        codeE = outcode(exit);
        tExit = param(exit);
    }
    if (codeP & 2) {
        entry = P2D(min.x, yLeft);
        entryEdge = 2;
        codeP = outcode(entry);
        tEnter = param(entry);
    }
    if (codeE & 1) {
        exit = P2D(max.x, yRight);
        exitEdge = 1;
        tExit = param(exit);
    }
    if (codeP & 1) {
        entry = P2D(max.x, yRight);
        entryEdge = 1;
        codeP = outcode(entry);
        tEnter = param(entry);
    }
    count = (exitEdge != -1) + (entryEdge != -1);

    // Side index of the edge crossed, then the edge through which the
    // direction leaves a corner that the point sits on.
    auto finish = [&](const P2D& q, int& edge, int& side, int& atCorner) {
        if (edge == -1) return;
        switch (edge) {
            case 4: side = 0; break;
            case 1: side = 1; break;
            case 8: side = 2; break;
            default: side = 3; break;
        }
        // At a corner, side keeps the edge that was crossed, while edge is chosen anew from the
        // direction, dx before dy.
        if (q == min) {
            atCorner = 1;
            if (dx < 0.0)
                edge = 2;
            else if (dy < 0.0)
                edge = 4;
        } else if (q == max) {
            atCorner = 1;
            if (dx > 0.0)
                edge = 1;
            else if (dy > 0.0)
                edge = 8;
        } else if (q == lowerRight) {
            atCorner = 1;
            if (dx > 0.0)
                edge = 1;
            else if (dy < 0.0)
                edge = 4;
        } else if (q == upperLeft) {
            atCorner = 1;
            if (dx < 0.0)
                edge = 2;
            else if (dy > 0.0)
                edge = 8;
        }
    };
    finish(entry, entryEdge, entrySide, entryAtCorner);
    finish(exit, exitEdge, exitSide, exitAtCorner);

    // The moved entry is still outside, so the line passes the box by. Only the parameters report
    // this; count, points and edges keep their computed values.
    if (codeP != 0) tEnter = tExit = -1.0;
}

P2D BBox2D::diagonalIntersection(const P2D& p, int d, double dx, double dy, double& t, int& found) const {
    P2D result(0.0, 0.0);
    if (d != 1 && d != 2) return result;
    found = 1;
    const double sx = p.x - min.x, sy = p.y - min.y;
    const double W = max.x - min.x, H = max.y - min.y;
    double X;
    if (d == 1) {
        const double den = H * dx - W * dy;
        // A parallel line gets 1e30, which the range check below turns into found = 0. Otherwise,
        // with a box from 0 to 10, p = (0, 4) and direction (10, 0), X = 10 * 40 / 100 = 4 and t =
        // 0.4.
        X = std::fabs(den) <= 1e-6 ? 1e30 : W * (sy * dx - sx * dy) / den;
    } else {
        const double den = H * dx + W * dy;
        X = std::fabs(den) <= 1e-6 ? 1e30 : W * (H * dx + sx * dy - sy * dx) / den;
    }
    if (X < -1e-6 || X > W + 1e-6) {
        found = 0;
        return p;
    }
    if (std::fabs(dx) > 1e-6) {
        t = (X - sx) / dx;
    } else {
        const double ordinate = d == 1 ? X * H / W : H - X * H / W;
        t = (ordinate - sy) / dy;
    }
    if (t >= 1e-6 && t <= 0.999999) {
        result = P2D(p.x + t * dx, p.y + t * dy);
        if (!containsStrictly(result)) found = 0;
    } else {
        found = 0;
    }
    return result;
}

bool BBox2D::clipSegment(LineSegment2D& s) const {
    P2D a = s.a, b = s.b;
    int codeA = outcode(a), codeB = outcode(b);
    if ((codeA | codeB) == 0) return true;
    if (codeA == codeB || (codeA & codeB) != 0) return false;
    clipOutside(a, b, codeA, codeB);
    // s takes the moved points even if the result is false; the early returns leave it as it was.
    s.set(a, b);
    return codeA == 0;
}

bool BBox2D::intersects(const LineSegment2D& s) const {
    P2D a = s.a, b = s.b;
    return clipSegment(a, b);
}

BBox2D intersection(const BBox2D& a, const BBox2D& b) {
    const P2D lo = maxP2D(a.min, b.min);
    const P2D hi = minP2D(a.max, b.max);
    // Boxes that merely share an edge pass: x ranges 0 to 5 and 5 to 10 give a box of width 0, not
    // the empty one.
    if (lo.x > hi.x || lo.y > hi.y) return BBox2D();
    return BBox2D(lo, hi);
}

BBox2D unite(const BBox2D& a, const BBox2D& b) {
    BBox2D r(a);
    r.add(b);
    return r;
}

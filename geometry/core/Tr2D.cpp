/*
 * Answers planar questions about one triangle: its measures, where a point lies, whether it meets
 * a segment or another triangle, and its overlap with a box. set() and assignment drop the edges
 * and the circle and refresh the precomputed edge data, while const methods build edges and circle
 * on demand and keep them in mutable members. Pointers from edge() and edgeLine() therefore last
 * only until the vertices are next set or the triangle is destroyed. The segment and box tests
 * build on edge() and contains(), and inCircumcircle() needs the orientation code to read its
 * sign.
 */
#include "geometry/core/Tr2D.h"

#include "geometry/core/BBox2D.h"
#include "geometry/core/KexError.h"

namespace {

// Squared cosine of the angle between x and y; 0 when the product of the
// squared lengths is at most 1e-6.
double cos2(const V2D& x, const V2D& y, double lx, double ly) {
    const double prod = lx * ly;
    if (std::fabs(prod) <= 1e-6) return 0.0;
    const double d = dot(x, y);
    return d * d / prod;
}

// The same for the in-circumcircle candidates, without a guard.
double cos2Raw(const V2D& x, const V2D& y) {
    const double d = dot(x, y);
    return d * d / (dot(x, x) * dot(y, y));
}

}  // namespace

// ---------------------------------------------------------------- life cycle

Tr2D::Tr2D(const Tr2D& o) : v0(o.v0), v1(o.v1), v2(o.v2) {
    orientationCode = o.orientationCode;
    precompute();
}

Tr2D& Tr2D::operator=(const Tr2D& o) {
    if (this == &o) return *this;
    dropEdges();
    v0 = o.v0;
    v1 = o.v1;
    v2 = o.v2;
    orientationCode = o.orientationCode;
    circleValid = 0;
    precompute();
    return *this;
}

void Tr2D::set(const P2D& a, const P2D& b, const P2D& c, int orientation) {
    dropEdges();
    v0 = a;
    v1 = b;
    v2 = c;
    circleValid = 0;
    orientationCode = 0;
    // A nonzero code is stored without comparing it with the vertices, so a wrong one would
    // reverse the answers of inCircumcircle() and the walking direction in clipToBox().
    if (orientation != 0)
        orientationCode = orientation;
    else
        this->orientation();
    precompute();
}

// Each cosine pairs the two edge vectors that share a vertex; squaring makes their signs
// irrelevant. For (0, 0), (4, 0), (0, 3) this gives 0 at v0, 256 / 400 = 0.64 at v1 and 81 / 225 =
// 0.36 at v2.
void Tr2D::precompute() {
    d0 = v0 - v2;
    d1 = v1 - v2;
    d2 = v1 - v0;
    len0 = dot(d0, d0);
    len1 = dot(d1, d1);
    len2 = dot(d2, d2);
    cos2At0 = cos2(d2, d0, len2, len0);
    cos2At2 = cos2(d1, d0, len1, len0);
    cos2At1 = cos2(d1, d2, len2, len1);
}

void Tr2D::buildEdges() const {
    edge01 = new LineSegment2D(v0, v1);
    edge12 = new LineSegment2D(v1, v2);
    edge20 = new LineSegment2D(v2, v0);
    edgesBuilt = 1;
}

void Tr2D::dropEdges() {
    if (edgesBuilt) {
        delete edge01;
        delete edge12;
        delete edge20;
    }
    edge01 = edge12 = edge20 = nullptr;
    edgesBuilt = 0;
}

// ---------------------------------------------------------------- edges

const LineSegment2D* Tr2D::edge(int i) const {
    if (i < 0 || i > 2) return nullptr;
    if (!edgesBuilt) buildEdges();
    return i == 0 ? edge01 : (i == 1 ? edge12 : edge20);
}

const Line2D* Tr2D::edgeLine(int i) const {
    const LineSegment2D* e = edge(i);
    return e ? &e->line() : nullptr;
}

// The index names the opposite vertex, not the edge as in edge(): edgeNormal(0) belongs to
// edge(1), edgeNormal(1) to edge(2) and edgeNormal(2) to edge(0).
V2D Tr2D::edgeNormal(int i) const {
    switch (i) {
        case 0: return V2D(v2.y - v1.y, v1.x - v2.x);
        case 1: return V2D(v0.y - v2.y, v2.x - v0.x);
        case 2: return V2D(v1.y - v0.y, v0.x - v1.x);
        default: return V2D(0.0, 0.0);
    }
}

// ---------------------------------------------------------------- measures

double Tr2D::cosAngle(int i) const {
    if (i < 0 || i > 2) return 0.0;
    const P2D& p = vertex(i);
    const V2D a = vertex((i + 1) % 3) - p;
    const V2D b = vertex((i + 2) % 3) - p;
    const double prod = a.length() * b.length();
    if (prod < 1e-6) return 1.0;
    return dot(a, b) / prod;
}

double Tr2D::angle(int i) const { return std::acos(cosAngle(i)) * 57.29577952383886; }

void Tr2D::minMaxAngle(double& minAngle, double& maxAngle) const {
    const double a0 = angle(0), a1 = angle(1);
    const double a2 = 180.0 - a0 - a1;
    minAngle = std::fmin(a0, std::fmin(a1, a2));
    maxAngle = std::fmax(a0, std::fmax(a1, a2));
}

double Tr2D::inradius() const {
    const double a = distance(v0, v1), b = distance(v1, v2), c = distance(v2, v0);
    const double s = (a + b + c) / 2.0;
    return std::sqrt((s - a) * (s - b) * (s - c) / s);
}

const Circ2D& Tr2D::circumcircle() const {
    if (circleValid) return circle;
    const V2D e01 = v1 - v0, e02 = v2 - v0, e12 = v2 - v1;
    const double c0 = cos2(e01, e02, dot(e01, e01), dot(e02, e02));
    const double c1 = cos2(e01, e12, dot(e01, e01), dot(e12, e12));
    const double c2 = cos2(e02, e12, dot(e02, e02), dot(e12, e12));
    int w = 0;
    if (c1 < c0 && c1 < c2)
        w = 1;
    else if (c0 > c2)
        w = 2;
    const P2D& pw = vertex(w);
    const V2D u = vertex((w + 1) % 3) - pw;
    const V2D t = vertex((w + 2) % 3) - pw;
    const double I = cross(u, t);
    if (std::fabs(I) > 1e-12) {
        const double lu = dot(u, u) / 2.0, lt = dot(t, t) / 2.0;
        // Intersects the perpendicular bisectors of u and t, taken relative to pw. With pw = (0,
        // 0), u = (4, 0) and t = (0, 3), I = 12, lu = 8 and lt = 4.5, so the centre is (2, 1.5)
        // and the radius 2.5.
        circle.centre = pw + V2D((t.y * lu - u.y * lt) / I, (u.x * lt - t.x * lu) / I);
        circle.radius = distance(circle.centre, v0);
    } else {
        circle.set(P2D(0.0, 0.0), 0.0);
    }
    circleValid = 1;
    return circle;
}

// ---------------------------------------------------------------- point tests

V3D Tr2D::Bary(const P2D& p) const {
    const double det = cross(v1 - v0, v2 - v0);
    if (std::fabs(det) <= 1e-12) {
        KexError(4, "Tr2D::Bary()", "Triangle degenerated\n");
        return V3D(0.0, 0.0, 0.0);
    }
    // Each coordinate is the signed area of the subtriangle opposite its vertex over that of the
    // whole. For (0, 0), (4, 0), (0, 3) and p = (1, 1), det = 12, so b0 = 5/12, b1 = 3/12 and the
    // remainder is 4/12.
    const double b0 = cross(v1 - p, v2 - p) / det;
    const double b1 = cross(v2 - p, v0 - p) / det;
    return V3D(b0, b1, 1.0 - b0 - b1);
}

int Tr2D::containsTest(const P2D& p, double eps) const {
    const P2D t[3] = {P2D(v0.x - p.x, v0.y - p.y), P2D(v1.x - p.x, v1.y - p.y), P2D(v2.x - p.x, v2.y - p.y)};
    int code[3];
    // With p moved to the origin, each vertex gets bits for where it lies: 8 above, 4 below, 1
    // right, 2 left. No bit means it is within eps of p on both axes, so p counts as that vertex.
    for (int i = 0; i < 3; ++i) {
        int c = 0;
        if (t[i].y > eps) c |= 8;
        if (t[i].y < -eps) c |= 4;
        if (t[i].x > eps) c |= 1;
        if (t[i].x < -eps) c |= 2;
        if (c == 0) return 3;
        code[i] = c;
    }
    if (code[0] & code[1] & code[2]) return 0;
    int neg = 0, pos = 0, zero = 0;
    const P2D origin(0.0, 0.0);
    for (int i = 0; i < 3; ++i) {
        const int c = code[i], d = code[(i + 1) % 3];
        int side;
        const int e = c & d;
        // side is 1 when the origin lies to the right of the edge's direction. Differing codes
        // that share a bit keep the edge clear of the origin, so the bits settle it: 10 (above
        // left) then 9 (above right) share 8 and give 1. Equal codes or no shared bit need the
        // line itself. Both ways must use the same signs, since they are counted together.
        if (c == d || e == 0) {
            side = Line2D(t[i], t[(i + 1) % 3]).side(origin);
        } else if (e == 8) {
            side = (!(c & 1) && !(d & 2)) ? 1 : -1;
        } else if (e == 4) {
            side = (!(c & 1) && !(d & 2)) ? -1 : 1;
        } else if (e == 2) {
            side = (!(c & 8) && !(d & 4)) ? 1 : -1;
        } else {  // e == 1
            side = (!(c & 8) && !(d & 4)) ? -1 : 1;
        }
        if (side < 0)
            ++neg;
        else if (side > 0)
            ++pos;
        else
            ++zero;
    }
    // Equal signs all round mean inside, for either orientation. Two zeros put p on two edge
    // lines, which meet at a vertex. One zero counts as an edge only if the other two signs agree;
    // otherwise p is on the extension of that edge.
    if (neg == 3 || pos == 3) return 1;
    if (zero == 2) return 3;
    if (zero == 1 && (neg == 2 || pos == 2)) return 2;
    return 0;
}

int Tr2D::classifyBary(const P2D& p) const {
    const V3D b = Bary(p);
    // Bary() returns (0, 0, 0) for a degenerate triangle; its sum of 0 is rejected here, where the
    // sign tests alone would call it a border point.
    if (std::fabs(b.x + b.y + b.z - 1.0) > 1e-6) return 0;
    if (b.x < -1e-6 || b.y < -1e-6 || b.z < -1e-6) return 0;
    if (b.x > 1e-6 && b.y > 1e-6 && b.z > 1e-6) return 1;
    return 2;
}

int Tr2D::containsHalfOpen(const P2D& p) const {
    int r = classifyBary(p);
    if (r != 2) return r;
    // A border point goes to the triangle on its right. If the shifted point is on the border too,
    // as along a horizontal edge, the triangle whose mean y lies above p takes it, so the result
    // is never 2.
    r = classifyBary(P2D(p.x + 0.001, p.y));
    if (r != 2) return r;
    return v0.y + v1.y + v2.y > 3.0 * p.y ? 1 : 0;
}

double Tr2D::inverseAreaIndicator(const P2D& p) const {
    const double area = signedArea();
    if (area == 0.0) return 0.0;
    return containsHalfOpen(p) / std::fabs(area);
}

// Negative for D inside the circle when A, B, C run counter-clockwise. With A = (4, 0), B = (0,
// 3), C = (0, 0) and D = (1, 1) the terms are 12 - 18 - 24 = -30.
double incircleDeterminant(const P2D& A, const P2D& B, const P2D& C, const P2D& D) {
    const V2D a = A - C, b = B - C, d = D - C;
    return dot(d, d) / 2.0 * cross(a, b) + dot(b, b) / 2.0 * (a.y * d.x - a.x * d.y) +
           dot(a, a) / 2.0 * (b.x * d.y - b.y * d.x);
}

int Tr2D::inCircumcircle(const P2D& p) const {
    // Of the twelve equivalent forms of the determinant take the one whose
    // reference point sits at the angle closest to a right angle.
    const V2D pv0 = p - v0, v2p = v2 - p, pv1 = p - v1;
    // cand[i] belongs to args[3 + i], so both lists must keep their order. Every row of args is an
    // even permutation of the first, which leaves the determinant's sign the same whichever row is
    // picked.
    const double cand[9] = {
        cos2Raw(pv0, d0), cos2Raw(v2p, d0), cos2Raw(v2p, pv0), cos2Raw(pv1, d1), cos2Raw(v2p, d1),
        cos2Raw(pv1, v2p), cos2Raw(pv1, pv0), cos2Raw(pv1, d2), cos2Raw(pv0, d2),
    };
    const P2D* args[12][4] = {
        {&v1, &v2, &v0, &p}, {&v2, &v0, &v1, &p}, {&v0, &v1, &v2, &p}, {&v2, &p, &v0, &v1},
        {&p, &v0, &v2, &v1}, {&v0, &v2, &p, &v1}, {&p, &v2, &v1, &v0}, {&v1, &p, &v2, &v0},
        {&v2, &v1, &p, &v0}, {&v1, &v0, &p, &v2}, {&v0, &p, &v1, &v2}, {&p, &v1, &v0, &v2},
    };
    int best = 0;
    double bestValue = cos2At0;
    if (cos2At1 < bestValue) {
        best = 1;
        bestValue = cos2At1;
    }
    if (cos2At2 < bestValue) {
        best = 2;
        bestValue = cos2At2;
    }
    for (int i = 0; i < 9; ++i) {
        // If p equals a vertex, cos2Raw divides 0 by 0; the NaN compares false and that form is
        // passed over.
        if (cand[i] < bestValue) {
            best = 3 + i;
            bestValue = cand[i];
        }
    }
    const P2D* const* x = args[best];
    const double value = incircleDeterminant(*x[0], *x[1], *x[2], *x[3]);
    if (std::fabs(value) < 1e-18) return 2;
    if (orientation() == 1) return value > 0.0 ? 1 : 0;
    return value < 0.0 ? 1 : 0;
}

// ---------------------------------------------------------------- triangle and segment tests

int Tr2D::isDisjoint(const Tr2D& o) const {
    // Vertices are tested both ways because a triangle inside the other has no edge crossings; the
    // edge pairs catch triangles that cross without either holding a vertex of the other.
    for (int i = 0; i < 3; ++i)
        if (contains(o.vertex(i)) != 0) return 0;
    for (int i = 0; i < 3; ++i)
        if (o.contains(vertex(i)) != 0) return 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            int status;
            edge(i)->intersection(*o.edge(j), status);
            if (status != 0) return 0;
        }
    }
    return 1;
}

int Tr2D::crossedBy(const LineSegment2D& s) const {
    const Line2D& l = s.line();
    const int s0 = l.side(v0), s1 = l.side(v1), s2 = l.side(v2);
    if (s0 != s1 && edge(0)->side(s.a) != edge(0)->side(s.b)) return 1;
    if (s1 != s2 && edge(1)->side(s.a) != edge(1)->side(s.b)) return 1;
    if (s2 == s0) return 0;
    return edge(2)->side(s.a) != edge(2)->side(s.b) ? 1 : 0;
}

void Tr2D::intersect(const LineSegment2D& s, int& count, P2D& p0, P2D& p1) const {
    P2D pts[3];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        int status;
        const P2D q = edge(i)->intersection(s, status);
        if (status != 0) pts[n++] = q;
    }
    count = 0;
    if (n == 0) return;
    p0 = pts[0];
    if (n == 1) {
        count = 1;
        return;
    }
    if (n == 3) {
        p1 = pts[0] == pts[1] ? pts[2] : pts[1];
        count = 2;
        return;
    }
    if (pts[0] == pts[1]) {
        p1 = P2D(0.0, 0.0);
        count = 1;
    } else {
        p1 = pts[1];
        count = 2;
    }
}

int Tr2D::clip(const LineSegment2D& s, int& n, P2D& p0, P2D& p1) const {
    P2D pts[3];
    n = 0;
    for (int i = 0; i < 3; ++i) {
        int status;
        const P2D q = edge(i)->intersection(s, status);
        if (status == 3) {
            P2D ov[2];
            n = edge(i)->overlap(s, ov);
            if (n == 2 && ov[0] == ov[1]) n = 1;
            if (n >= 1) p0 = ov[0];
            if (n == 2) p1 = ov[1];
            return 2;
        }
        if (status != 0) pts[n++] = q;
        // A segment through v1 is reported by edge 0 and edge 1; the point is counted once before
        // the third edge is tested.
        if (i == 1 && n == 2 && pts[0] == pts[1]) n = 1;
    }
    if (n == 3) {
        if (pts[0] == pts[1]) pts[0] = pts[2];
        n = 2;
    }
    if (n == 2 && pts[0] == pts[1]) n = 1;
    if (n >= 1) p0 = pts[0];
    if (n == 2) {
        p1 = pts[1];
        return 4;
    }
    if (n == 1) {
        // With one border point, an end of s that is inside or on the border and differs from it
        // completes the piece. If neither end does, n stays 1.
        if (contains(s.a) != 0 && s.a != pts[0]) {
            p1 = s.a;
            n = 2;
        } else if (contains(s.b) != 0 && s.b != pts[0]) {
            p1 = s.b;
            n = 2;
        }
        return 4;
    }
    if (contains(s.a) != 0) {
        p0 = s.a;
        n = 1;
    }
    if (contains(s.b) != 0) {
        (n == 0 ? p0 : p1) = s.b;
        ++n;
    }
    return n == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- triangle and box

namespace {

// The box side a border point lies on, for the given direction of travel.
// -1 for a point inside the box.
int boxSide(const BBox2D& box, const P2D& p, bool ccw) {
    const bool bottom = std::fabs(p.y - box.min.y) <= 1e-6;
    const bool top = std::fabs(p.y - box.max.y) <= 1e-6;
    const bool left = std::fabs(p.x - box.min.x) <= 1e-6;
    const bool right = std::fabs(p.x - box.max.x) <= 1e-6;
    // Corners belong to the side that starts there in the direction of travel.
    if (bottom && left) return ccw ? 0 : 3;
    if (bottom && right) return ccw ? 1 : 0;
    if (top && right) return ccw ? 2 : 1;
    if (top && left) return ccw ? 3 : 2;
    if (bottom) return 0;
    if (right) return 1;
    if (top) return 2;
    if (left) return 3;
    return -1;
}

// Position of a point along a side in the direction of travel.
double alongSide(const P2D& p, int side, bool ccw) {
    double v;
    switch (side) {
        case 0: v = p.x; break;
        case 1: v = p.y; break;
        case 2: v = -p.x; break;
        default: v = -p.y; break;
    }
    return ccw ? v : -v;
}

}  // namespace

int Tr2D::clipToBox(const BBox2D& box, float* out) const {
    int written = 0;
    auto put = [&](const P2D& p) {
        out[2 * written] = float(p.x);
        out[2 * written + 1] = float(p.y);
        ++written;
    };
    if (box.contains(v0) && box.contains(v1) && box.contains(v2)) {
        put(v0);
        put(v1);
        put(v2);
        return 3;
    }
    const bool ccw = orientation() == 2;
    if (contains(box.corner(0)) && contains(box.corner(1)) && contains(box.corner(2)) &&
        contains(box.corner(3))) {
        for (int i = 0; i < 4; ++i) put(box.corner(ccw ? i : 3 - i));
        return 4;
    }

    P2D pts[6];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        P2D a = vertex(i), b = vertex((i + 1) % 3);
        if (!box.clipSegment(a, b)) continue;
        // A joint shared with the previous edge is stored once; the check after the loop removes
        // the repeat that closes the polygon.
        if (n == 0 || a != pts[n - 1]) pts[n++] = a;
        if (b != a) pts[n++] = b;
    }
    if (n > 1 && pts[n - 1] == pts[0]) --n;

    P2D sides[4][6];
    int count[4] = {0, 0, 0, 0};
    int last = 0;
    for (int i = 0; i < n; ++i) {
        int s = boxSide(box, pts[i], ccw);
        if (s < 0) s = last;
        last = s;
        P2D* list = sides[s];
        list[count[s]++] = pts[i];
        if (count[s] == 2 && alongSide(list[1], s, ccw) < alongSide(list[0], s, ccw)) {
            const P2D tmp = list[0];
            list[0] = list[1];
            list[1] = tmp;
        }
    }

    // Side s is followed by the corner it ends at.
    static const int ccwOrder[4] = {0, 1, 2, 3}, ccwCorner[4] = {1, 2, 3, 0};
    static const int cwOrder[4] = {3, 2, 1, 0}, cwCorner[4] = {3, 2, 1, 0};
    for (int k = 0; k < 4; ++k) {
        const int s = ccw ? ccwOrder[k] : cwOrder[k];
        for (int j = 0; j < count[s]; ++j) put(sides[s][j]);
        const P2D c = box.corner(ccw ? ccwCorner[k] : cwCorner[k]);
        // Only corners strictly inside add a point; one on the triangle's border has code 2 or 3
        // and is left out.
        if (contains(c) == 1) put(c);
    }
    return written;
}

#include "geometry/core/RobustPredicates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The exact path works on expansions: arrays of doubles ordered by increasing
// magnitude whose terms do not overlap (the lowest set bit of a term lies
// above the highest set bit of the one before it), zero terms dropped. Their
// value is the exact sum of the terms, and the sign of a non-zero expansion
// is the sign of its last term. The building blocks below produce the
// rounded result of one operation together with its rounding error, which
// IEEE double arithmetic (round to nearest even) represents exactly.
// Contraction into fused multiply-adds is switched off for this file in the
// build, since it would change the rounding the error terms rely on.

namespace {

using kex::predicates::orientBound;
using kex::predicates::signOf;
using kex::predicates::unitRoundoff;

// a + b = x + y exactly, x = fl(a + b).
inline void twoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bPart = x - a;
    const double aPart = x - bPart;
    y = (a - aPart) + (b - bPart);
}

// The same when |a| >= |b| (or a is zero).
inline void fastTwoSum(double a, double b, double& x, double& y) {
    x = a + b;
    y = b - (x - a);
}

// a - b = x + y exactly, x = fl(a - b).
inline void twoDiff(double a, double b, double& x, double& y) {
    x = a - b;
    const double bPart = a - x;
    const double aPart = x + bPart;
    y = (a - aPart) + (bPart - b);
}

#if !defined(__FMA__)
// a = hi + lo with both halves holding at most 26 significant bits.
inline void splitHalves(double a, double& hi, double& lo) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double c = splitter * a;
    const double big = c - a;
    hi = c - big;
    lo = a - hi;
}
#endif

// a * b = x + y exactly, x = fl(a * b).
inline void twoProduct(double a, double b, double& x, double& y) {
    x = a * b;
#if defined(__FMA__)
    y = std::fma(a, b, -x);
#else
    double ah, al, bh, bl;
    splitHalves(a, ah, al);
    splitHalves(b, bh, bl);
    y = al * bl - (((x - ah * bh) - al * bh) - ah * bl);
#endif
}

// Expansion of the difference a - b (one or two terms).
inline int diffExpansion(double a, double b, double* h) {
    double x, y;
    twoDiff(a, b, x, y);
    int n = 0;
    if (y != 0.0) h[n++] = y;
    h[n++] = x;
    return n;
}

// h = e + f; h needs room for elen + flen terms. Returns the term count
// (at least 1; a zero sum is the single term 0).
int sumExpansions(const double* e, int elen, const double* f, int flen, double* h) {
    // Merge both by magnitude, then carry the running sum upwards, keeping
    // each rounding error as an output term.
    int i = 0, j = 0;
    auto next = [&]() {
        if (j >= flen || (i < elen && std::fabs(e[i]) <= std::fabs(f[j]))) return e[i++];
        return f[j++];
    };
    double q = next();
    int n = 0;
    while (i < elen || j < flen) {
        const double g = next();
        double s, err;
        twoSum(q, g, s, err);
        if (err != 0.0) h[n++] = err;
        q = s;
    }
    if (q != 0.0 || n == 0) h[n++] = q;
    return n;
}

// h = e * b; h needs room for 2 * elen terms.
int scaleExpansion(const double* e, int elen, double b, double* h) {
    int n = 0;
    double q, err;
    twoProduct(e[0], b, q, err);
    if (err != 0.0) h[n++] = err;
    for (int i = 1; i < elen; ++i) {
        double hi, lo, sum, t;
        twoProduct(e[i], b, hi, lo);
        twoSum(q, lo, sum, t);
        if (t != 0.0) h[n++] = t;
        fastTwoSum(hi, sum, q, t);
        if (t != 0.0) h[n++] = t;
    }
    if (q != 0.0 || n == 0) h[n++] = q;
    return n;
}

// h = e * f; h needs room for 2 * elen * flen terms, work for as many plus
// 2 * elen.
int multiplyExpansions(const double* e, int elen, const double* f, int flen, double* h, double* work) {
    double* scaled = work;
    double* other = work + 2 * elen;
    int n = scaleExpansion(e, elen, f[0], h);
    for (int j = 1; j < flen; ++j) {
        const int m = scaleExpansion(e, elen, f[j], scaled);
        for (int k = 0; k < n; ++k) other[k] = h[k];
        n = sumExpansions(other, n, scaled, m, h);
    }
    return n;
}

inline void negate(double* e, int n) {
    for (int k = 0; k < n; ++k) e[k] = -e[k];
}

inline int expansionSign(const double* e, int n) { return signOf(e[n - 1]); }

// Exact u1 * v1 - u2 * v2 of two-term differences; h needs 16 terms.
int crossExpansion(const double* u1, int n1, const double* v1, int m1, const double* u2, int n2,
                   const double* v2, int m2, double* h) {
    double p[8], q[8], work[12];
    const int np = multiplyExpansions(u1, n1, v1, m1, p, work);
    const int nq = multiplyExpansions(u2, n2, v2, m2, q, work);
    negate(q, nq);
    return sumExpansions(p, np, q, nq, h);
}

// Exact u^2 + v^2 of two-term differences; h needs 16 terms.
int liftExpansion(const double* u, int n, const double* v, int m, double* h) {
    double p[8], q[8], work[12];
    const int np = multiplyExpansions(u, n, u, n, p, work);
    const int nq = multiplyExpansions(v, m, v, m, q, work);
    return sumExpansions(p, np, q, nq, h);
}

// The tangent-circle polynomial: rounded differences, squares, a sum, a
// product and the final difference (at most 7 roundings along each term).
constexpr double tangentBound = (10.0 + 128.0 * unitRoundoff) * unitRoundoff;

// Exact sign of the cross product (a - c) x (b - c), or with `dot` of the
// dot product (a - c) . (b - c) = acx * bcx - (-acy) * bcy.
int productPairSign(const P2D& a, const P2D& b, const P2D& c, bool dot) {
    double acx[2], acy[2], bcx[2], bcy[2], det[16];
    const int nacx = diffExpansion(a.x, c.x, acx);
    const int nacy = diffExpansion(a.y, c.y, acy);
    const int nbcx = diffExpansion(b.x, c.x, bcx);
    const int nbcy = diffExpansion(b.y, c.y, bcy);
    int n;
    if (dot) {
        negate(acy, nacy);
        n = crossExpansion(acx, nacx, bcx, nbcx, acy, nacy, bcy, nbcy, det);
    } else {
        n = crossExpansion(acx, nacx, bcy, nbcy, acy, nacy, bcx, nbcx, det);
    }
    return expansionSign(det, n);
}

}  // namespace

namespace kex {

int orient2dExact(const P2D& a, const P2D& b, const P2D& c) { return productPairSign(a, b, c, false); }

int dotSignExact(const P2D& a, const P2D& b, const P2D& c) { return productPairSign(a, b, c, true); }

int dotSign(const P2D& a, const P2D& b, const P2D& c) {
    const double left = (a.x - c.x) * (b.x - c.x);
    const double right = (a.y - c.y) * (b.y - c.y);
    const double dot = left + right;
    // Equal signs (or a zero) cannot cancel; the error bound is that of the
    // orientation determinant, the same two products summed.
    if ((left >= 0.0 && right >= 0.0) || (left <= 0.0 && right <= 0.0)) return signOf(dot);
    const double bound = orientBound * (std::fabs(left) + std::fabs(right));
    if (dot > bound || -dot > bound) return signOf(dot);
    return dotSignExact(a, b, c);
}

int incircleExact(const P2D& a, const P2D& b, const P2D& c, const P2D& d) {
    double adx[2], ady[2], bdx[2], bdy[2], cdx[2], cdy[2];
    const int nadx = diffExpansion(a.x, d.x, adx), nady = diffExpansion(a.y, d.y, ady);
    const int nbdx = diffExpansion(b.x, d.x, bdx), nbdy = diffExpansion(b.y, d.y, bdy);
    const int ncdx = diffExpansion(c.x, d.x, cdx), ncdy = diffExpansion(c.y, d.y, cdy);

    // Each of the three terms is lift(X) * cross(Y, Z) for the rotations of
    // (a, b, c); the terms are summed as they come.
    double lift[16], cr[16], term[512], work[512 + 32], sum[1536], tmp[1536];
    int n = 0;
    const double* ux[3] = {adx, bdx, cdx};
    const double* uy[3] = {ady, bdy, cdy};
    const int nx[3] = {nadx, nbdx, ncdx};
    const int ny[3] = {nady, nbdy, ncdy};
    for (int k = 0; k < 3; ++k) {
        const int s = (k + 1) % 3, t = (k + 2) % 3;
        const int nl = liftExpansion(ux[k], nx[k], uy[k], ny[k], lift);
        const int nc = crossExpansion(ux[s], nx[s], uy[t], ny[t], ux[t], nx[t], uy[s], ny[s], cr);
        const int nt = multiplyExpansions(lift, nl, cr, nc, term, work);
        if (n == 0) {
            for (int i = 0; i < nt; ++i) sum[i] = term[i];
            n = nt;
        } else {
            for (int i = 0; i < n; ++i) tmp[i] = sum[i];
            n = sumExpansions(tmp, n, term, nt, sum);
        }
    }
    return expansionSign(sum, n);
}

// With u = p - s and e = a - s the circle has its centre at s + (0, k),
// k = |e|^2 / (2 e.y), and p lies inside when |u|^2 < 2 u.y k, that is when
// D = u.y |e|^2 - e.y |u|^2 has the sign of e.y.
int inTangentCircleExact(const P2D& s, const P2D& a, const P2D& p) {
    double ux[2], uy[2], ex[2], ey[2], lu[16], le[16], t1[64], t2[64], work[96], d[128];
    const int nux = diffExpansion(p.x, s.x, ux), nuy = diffExpansion(p.y, s.y, uy);
    const int nex = diffExpansion(a.x, s.x, ex), ney = diffExpansion(a.y, s.y, ey);
    const int nlu = liftExpansion(ux, nux, uy, nuy, lu);
    const int nle = liftExpansion(ex, nex, ey, ney, le);
    const int n1 = multiplyExpansions(le, nle, uy, nuy, t1, work);
    const int n2 = multiplyExpansions(lu, nlu, ey, ney, t2, work);
    negate(t2, n2);
    const int n = sumExpansions(t1, n1, t2, n2, d);
    return expansionSign(d, n) * expansionSign(ey, ney);
}

int inTangentCircle(const P2D& s, const P2D& a, const P2D& p) {
    const double ux = p.x - s.x, uy = p.y - s.y, ex = a.x - s.x, ey = a.y - s.y;
    const double le = ex * ex + ey * ey, lu = ux * ux + uy * uy;
    const double t1 = uy * le, t2 = ey * lu;
    const double det = t1 - t2;
    const double bound = tangentBound * (std::fabs(t1) + std::fabs(t2));
    if (det > bound || -det > bound) return signOf(det) * signOf(ey);
    return inTangentCircleExact(s, a, p);
}

bool onSegment(const P2D& p, const P2D& q, const P2D& x) {
    if (x.x < std::min(p.x, q.x) || x.x > std::max(p.x, q.x) || x.y < std::min(p.y, q.y) ||
        x.y > std::max(p.y, q.y))
        return false;
    return orient2d(p, q, x) == 0;
}

int segmentsMeet(const P2D& p, const P2D& q, const P2D& r, const P2D& s) {
    if (samePosition(p, q) || samePosition(r, s)) return 0;
    const int o1 = orient2d(p, q, r), o2 = orient2d(p, q, s);
    const int o3 = orient2d(r, s, p), o4 = orient2d(r, s, q);
    const bool touching =
        onSegment(p, q, r) || onSegment(p, q, s) || onSegment(r, s, p) || onSegment(r, s, q);
    if (o1 == 0 && o2 == 0) return touching ? 3 : 0;
    if (touching) return 2;
    return (o1 * o2 < 0 && o3 * o4 < 0) ? 1 : 0;
}

bool circumcircle(const P2D& a, const P2D& b, const P2D& c, P2D& centre, double& radius) {
    const double bx = b.x - a.x, by = b.y - a.y;
    const double cx = c.x - a.x, cy = c.y - a.y;
    const double d = 2.0 * (bx * cy - by * cx);
    if (d == 0.0 || orient2d(a, b, c) == 0) return false;
    const double lb = bx * bx + by * by, lc = cx * cx + cy * cy;
    const double ux = (cy * lb - by * lc) / d;
    const double uy = (bx * lc - cx * lb) / d;
    centre = P2D(a.x + ux, a.y + uy);
    radius = std::sqrt(ux * ux + uy * uy);
    return true;
}

}  // namespace kex

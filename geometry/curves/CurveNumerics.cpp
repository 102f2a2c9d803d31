/*
 * Evaluates Bezier and B-spline points, solves for the second derivatives of an interpolating
 * cubic spline, thins dense point lists and vets sample counts and tolerances. The functions keep
 * no state between calls. The two evaluators overwrite the control points they are given, so
 * callers pass a scratch copy. Refused input is reported through KexError and signalled by false
 * or by zero vectors, not by exceptions thrown here.
 */
#include "geometry/curves/CurveNumerics.h"

#include "geometry/core/Segment3D.h"
#include "geometry/curves/ParamCurve.h"

namespace curve_detail {

// Works without recursion on a linked list: next[i] is the following kept point, 0 means undecided
// and -1 dropped. Each pass measures the points between b and its successor e against their chord
// and either inserts the farthest one as a new link or moves on to e. For (0,0,0), (1,1,0),
// (2,0,0) and t = 0.5 the middle point lies 1 away, so all three stay with deviations -100, 1,
// -100.
void reduceNet(const std::vector<P3D>& q, double t, std::vector<int>& kept, std::vector<double>& deviation) {
    const int n = int(q.size());
    kept.clear();
    deviation.assign(size_t(n), -100.0);
    if (n == 0) return;
    std::vector<int> next(size_t(n), 0);
    next[0] = n - 1;
    next[size_t(n - 1)] = n - 1;
    int b = 0;
    for (;;) {
        const int e = next[size_t(b)];
        const LineSegment3D chord(q[size_t(b)], q[size_t(e)]);
        int split = -1;
        double farthest = 0.0;
        for (int i = b + 1; i < e; ++i) {
            P3D nearest;
            const double dist = chord.distance(q[size_t(i)], nearest);
            if (dist < t) {
                // The mark is provisional: after a split the point is measured again against the
                // shorter chord and may still become a split itself.
                next[size_t(i)] = -1;
            } else if (dist > farthest) {
                farthest = dist;
                split = i;
            }
        }
        if (split >= 0) {
            next[size_t(split)] = e;
            deviation[size_t(split)] = farthest;
            next[size_t(b)] = split;
            // b stays put, so the shorter stretch from b to the new split is examined before
            // anything behind it.
            continue;
        }
        if (b >= n - 1) break;
        b = next[size_t(b)];
    }
    // Kept points have a link above 0, and the last one links to itself. A single point links to
    // index 0, hence the extra test.
    for (int i = 0; i < n; ++i)
        if (next[size_t(i)] > 0 || (n == 1 && i == 0)) kept.push_back(i);
    std::vector<double> keptDeviation;
    for (int i : kept) keptDeviation.push_back(deviation[size_t(i)]);
    deviation.swap(keptDeviation);
}

bool checkSampleCount(double count, int& n, const char* where, bool mayCut) {
    // The negated comparison also refuses NaN. Limits are tested while count is still a double,
    // because converting a huge or infinite value to int is undefined.
    if (!(count >= 1.0) || (!mayCut && count > double(kMaxCurveSamples))) {
        KexError(4, where, "Illegal number of points");
        return false;
    }
    if (count > double(kMaxCurveSamples)) {
        KexError(1, where, "Number of points limited to %d", kMaxCurveSamples);
        n = kMaxCurveSamples;
        return true;
    }
    n = int(count);
    return true;
}

bool checkTolerance(double tolerance, const char* where) {
    if (tolerance > 0.0 && std::isfinite(tolerance)) return true;
    KexError(4, where, "Illegal tolerance");
    return false;
}

}  // namespace curve_detail

#include "geometry/core/Mat.h"

#include <algorithm>

namespace curve_detail {

// Each round blends neighbours and shortens the active part by one; ascending j reads work[j + 1]
// before it is overwritten. The x values 0, 4, 0 at t = 0.5 become 2, 2 and then 2. An empty
// polygon gives the origin with weight 1.
P4D deCasteljau(P4D* work, int n, double t) {
    if (n <= 0) return P4D(0.0, 0.0, 0.0, 1.0);
    for (int r = 1; r < n; ++r)
        for (int j = 0; j < n - r; ++j) work[j] = lerp4(work[j], work[j + 1], t);
    return work[0];
}

P3D deBoor(P3D* work, int n, const double* t, int m, double u) {
    // Needs n > p, or l - p below would be negative.
    const int p = m - n - 1;
    int l = p;
    while (l + 1 < m && t[l + 1] < u - 1e-6) ++l;
    // l is at most m - 1; keep the span inside the control points.
    if (l > n - 1) l = n - 1;
    for (int j = 1; j <= p; ++j) {
        for (int f = l - p; f <= l - j; ++f) {
            const double a = t[f + p + 1];
            const double c = t[f + j];
            // alpha is the weight of the left point. Coinciding knots would divide by zero, so the
            // left point is then taken unchanged.
            const double alpha = std::fabs(a - c) < 1e-6 ? 1.0 : (a - u) / (a - c);
            const P3D& w0 = work[f];
            const P3D& w1 = work[f + 1];
            work[f] = P3D(alpha * w0.x + (1 - alpha) * w1.x, alpha * w0.y + (1 - alpha) * w1.y,
                          alpha * w0.z + (1 - alpha) * w1.z);
        }
    }
    return work[l - p];
}

namespace {

double coord(const V3D& v, int c) { return c == 0 ? v.x : (c == 1 ? v.y : v.z); }

// Gaussian elimination with partial pivoting on a tridiagonal system
// (sub-diagonal dl, diagonal d, super-diagonal du) with three right-hand
// columns. False when a pivot vanishes.
bool solveTridiagonal(std::vector<double> dl, std::vector<double> d, std::vector<double> du,
                      std::vector<V3D>& b) {
    // The diagonals are copies and serve as workspace. b belongs to the caller: it becomes the
    // solution, but is left half eliminated when false is returned.
    const size_t n = d.size();
    // Pivots at rounding level of the largest coefficient count as zero.
    double scale = 0.0;
    for (size_t i = 0; i < n; ++i) {
        scale = std::max(scale, std::fabs(d[i]));
        if (i + 1 < n) scale = std::max(scale, std::max(std::fabs(dl[i]), std::fabs(du[i])));
    }
    const double tiny = scale * 1e-14;
    std::vector<double> du2(n, 0.0);
    for (size_t i = 0; i + 1 < n; ++i) {
        if (std::fabs(d[i]) >= std::fabs(dl[i])) {
            // Here |d| is the larger candidate, so both vanish. The other branch needs no such
            // test, since |dl| > |d| makes its divisor non-zero.
            if (std::fabs(d[i]) <= tiny) return false;
            const double f = dl[i] / d[i];
            d[i + 1] -= f * du[i];
            b[i + 1] = b[i + 1] - b[i] * f;
        } else {
            // Exchange rows i and i + 1, then eliminate below.
            const double f = d[i] / dl[i];
            d[i] = dl[i];
            const double next = d[i + 1];
            d[i + 1] = du[i] - f * next;
            if (i + 2 < n) {
                // The row moved up brings its super-diagonal entry along, which lands two columns
                // right of the diagonal. Back substitution therefore needs du2.
                du2[i] = du[i + 1];
                du[i + 1] = -f * du2[i];
            }
            du[i] = next;
            const V3D bi = b[i];
            b[i] = b[i + 1];
            b[i + 1] = bi - b[i] * f;
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (!(std::fabs(d[i]) > tiny)) return false;
    for (size_t k = n; k-- > 0;) {
        V3D s = b[k];
        if (k + 1 < n) s = s - b[k + 1] * du[k];
        if (k + 2 < n) s = s - b[k + 2] * du2[k];
        b[k] = s * (1.0 / d[k]);
    }
    return true;
}

}  // namespace

// Each inner row states sub * m[r-1] + 2 * m[r] + super * m[r+1] = 6 * slope / span. Knots 0, 1, 2
// with x values 0, 1, 4 and end values 2 give 1 + 2m + 1 = 6, so m = 2. Equal neighbouring knots
// would divide by zero.
std::vector<V3D> splineSecondDerivatives(const std::vector<P3D>& p, const std::vector<double>& t,
                                         const V3D& startD2, const V3D& endD2) {
    const int n = int(p.size());
    std::vector<V3D> m(static_cast<size_t>(n));
    if (n < 2 || int(t.size()) < n) return m;
    // Right-hand side and the three diagonals of the system.
    std::vector<V3D> rhs(static_cast<size_t>(n));
    std::vector<double> sub(size_t(n - 1), 0.0), diag(size_t(n), 2.0), super(size_t(n - 1), 0.0);
    // Doubled because the end rows also have 2 on the diagonal; their off-diagonal entries stay 0,
    // so the prescribed values come out unchanged.
    rhs[0] = startD2 * 2.0;
    rhs[size_t(n - 1)] = endD2 * 2.0;
    for (int r = 1; r <= n - 2; ++r) {
        const double h0 = t[size_t(r)] - t[size_t(r - 1)];
        const double h1 = t[size_t(r + 1)] - t[size_t(r)];
        const double span = t[size_t(r + 1)] - t[size_t(r - 1)];
        const V3D slope =
            (p[size_t(r + 1)] - p[size_t(r)]) * (1.0 / h1) - (p[size_t(r)] - p[size_t(r - 1)]) * (1.0 / h0);
        rhs[size_t(r)] = slope * (6.0 / span);
        super[size_t(r)] = h1 / span;
        sub[size_t(r - 1)] = 1.0 - super[size_t(r)];
    }
    if (n <= 4) {
        Mat a(n, n), b(n, 3);
        for (int r = 0; r < n; ++r) {
            a.setCoeff(r, r, diag[size_t(r)]);
            if (r + 1 < n) a.setCoeff(r, r + 1, super[size_t(r)]);
            if (r > 0) a.setCoeff(r, r - 1, sub[size_t(r - 1)]);
            for (int c = 0; c < 3; ++c) b.setCoeff(r, c, coord(rhs[size_t(r)], c));
        }
        const Mat x = invert(a) * b;
        for (int r = 0; r < n; ++r) m[size_t(r)] = V3D(x(r, 0), x(r, 1), x(r, 2));
        return m;
    }
    if (!solveTridiagonal(sub, diag, super, rhs)) {
        KexError(4, "Mat invert( Mat&)", "Mat not invertable");
        // m is still all zero here, while rhs may be partly eliminated and must not be returned.
        return m;
    }
    return rhs;
}

}  // namespace curve_detail

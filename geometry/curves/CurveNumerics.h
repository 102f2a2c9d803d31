#pragma once
// Shared numerics of the 3D and the 2D curve roots: numeric derivatives by
// five-point differences, arc length, the Douglas-Peucker reduction of a
// dense point net and checks of sampling counts. Internal to the curves.

#include "geometry/core/KexError.h"
#include "geometry/core/Points.h"
#include "geometry/curves/Domain1D.h"

#include <cmath>
#include <vector>

namespace curve_detail {

// Base step of the numeric derivatives.
constexpr double kDerivStep = 1e-4;

// First (order 1) or second (order 2) derivative of the point function f at u
// by five-point differences. Central where u +- 2h lie inside the domain,
// else one-sided with h halved until u + 4h (towards the inside) is inside.
// Outside the domain or on a degenerate one: a report and the zero vector.
template <typename V, typename F>
V numericDerivative(const Domain1D& d, double u, int order, F f, const char* whereOutside,
                    const char* whereSmall) {
    if (!d.contains(u)) {
        KexError(4, whereOutside, "Not in param-area");
        return V();
    }
    if (std::fabs(d.start - d.end) < 1e-6) {
        KexError(4, whereSmall, "Param-area too small");
        return V();
    }
    double h = kDerivStep;
    if (d.contains(u - 2 * h) && d.contains(u + 2 * h)) {
        const auto f0 = f(u);
        const V d1 = f(u + h) - f(u - h);
        const V d2 = f(u + 2 * h) - f(u - 2 * h);
        if (order == 1) return (d1 * 8.0 - d2) * (1.0 / (12.0 * h));
        const V s1 = (f(u + h) - f0) - (f0 - f(u - h));
        const V s2 = (f(u + 2 * h) - f0) - (f0 - f(u - 2 * h));
        return (s1 * (4.0 / 3.0) - s2 * (1.0 / 12.0)) * (1.0 / (h * h));
    }
    const double s = d.contains(u - 2 * h) ? -1.0 : 1.0;
    // u is inside, so the halving ends; the bound only guards rounding.
    for (int i = 0; i < 200 && !d.contains(u + 4 * s * h); ++i) h *= 0.5;
    const auto g0 = f(u);
    const V e1 = f(u + s * h) - g0;
    const V e2 = f(u + 2 * s * h) - g0;
    const V e3 = f(u + 3 * s * h) - g0;
    const V e4 = f(u + 4 * s * h) - g0;
    if (order == 1) return (e1 * 48.0 - e2 * 36.0 + e3 * 16.0 - e4 * 3.0) * (s / (12.0 * h));
    return (e2 * 10.0 - e1 * 9.0 - e3 * 5.0 + e4) * (1.0 / (h * h));
}

// Third derivative from the second (S): zero outside [start, end].
template <typename V, typename S>
V numericThirdDerivative(const Domain1D& d, double u, S second) {
    if (u < d.start || u > d.end) return V();
    const V a = second(u + 5e-5) - second(u - 5e-5);
    const V b = second(u + 1.5e-4) - second(u - 1.5e-4);
    return (a * 27.0 - b) * (1.0 / (24.0 * 1e-4));
}

// Polyline length of f from the domain start to min(u, end) in steps of
// (end - start) / 100, the last partial step included; 0 below the start.
template <typename F>
double arcLength(const Domain1D& d, double u, F f) {
    const double h = (d.end - d.start) / 100.0;
    if (d.start > u || !(h > 0.0)) return 0.0;
    const double w = u < d.end ? u : d.end;
    auto prev = f(d.start);
    double length = 0.0;
    for (int i = 1; i <= 100; ++i) {
        const double v = d.start + i * h;
        if (v >= w) break;
        const auto p = f(v);
        length += distance(p, prev);
        prev = p;
    }
    if (w > d.start) length += distance(f(w), prev);
    return length;
}

// Componentwise homogeneous arithmetic on all four coordinates.
inline P4D add4(const P4D& a, const P4D& b) { return P4D(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline P4D sub4(const P4D& a, const P4D& b) { return P4D(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline P4D scale4(const P4D& a, double s) { return P4D(a.x * s, a.y * s, a.z * s, a.w * s); }
inline P4D lerp4(const P4D& a, const P4D& b, double t) { return add4(scale4(a, 1.0 - t), scale4(b, t)); }

// De Casteljau reduction of work[0 .. n-1] in place at t; the value is work[0].
P4D deCasteljau(P4D* work, int n, double t);

// De Boor evaluation of the homogeneous control points work[0 .. n-1] over
// the knots t[0 .. m-1] (degree p = m - n - 1 >= 1) at u; work is used as
// scratch. Knots must hold m values.
P3D deBoor(P3D* work, int n, const double* t, int m, double u);

// Second derivatives at the points of the interpolating cubic spline with
// knots t (ascending, one per point) and the prescribed second derivatives
// at both ends. Small systems go through the general inverse; larger ones
// through a pivoted tridiagonal elimination. A singular system is reported
// and gives zero second derivatives.
std::vector<V3D> splineSecondDerivatives(const std::vector<P3D>& p, const std::vector<double>& t,
                                         const V3D& startD2, const V3D& endD2);

// Douglas-Peucker reduction of q within tolerance t. Returns the indices of
// the kept points in order and their deviations (-100 at both ends).
void reduceNet(const std::vector<P3D>& q, double t, std::vector<int>& kept, std::vector<double>& deviation);

// Counts of sampled arrays and nets: false (after a report at where) for
// counts that are not usable. Counts above the limit are cut down to it when
// the result carries its own count (nets), and refused otherwise (point
// arrays, whose callers work out the count themselves).
bool checkSampleCount(double count, int& n, const char* where, bool mayCut = true);
// True for a positive, finite tolerance; reports at where otherwise.
bool checkTolerance(double tolerance, const char* where);

}  // namespace curve_detail

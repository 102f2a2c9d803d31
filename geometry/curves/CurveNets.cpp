// Parameter nets and point polygons of the 3D and 2D curve roots and of the
// concrete 2D curves.

#include "geometry/core/KexError.h"
#include "geometry/curves/CurveNumerics.h"
#include "geometry/curves/CurvePolygons.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/ParamCurve.h"
#include "geometry/curves/ParamCurve2D.h"
#include "geometry/meshes/Mesh1D.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace curve_detail;

namespace {

// Evenly spaced net over [start, end] with the count chosen for a step h
// (count 1000 when the curve has no measurable bending: fallback).
Polygon1D* evenNetForCount(double start, double end, double count, const char* where) {
    int n = 0;
    // A count below 2, negative ones included, becomes 2 so that the net has both ends. NaN fails
    // the comparison, passes through unchanged and is refused by checkSampleCount; HUGE_VAL is cut
    // to kMaxCurveSamples.
    if (!checkSampleCount(count < 2.0 ? 2.0 : count, n, where)) return nullptr;
    return newEvenNet(start, end, n);
}

}  // namespace

// ------------------------------------------------------------------ ParamCurve

Polygon3D* ParamCurve::getNet(const Polygon1D& params) const {
    if (!domain) {
        KexError(4, "ParamCurve::getNet", "Parameters not set");
        return nullptr;
    }
    // The domain may run backwards, so its ends are ordered before they serve as clamping limits.
    const double lo = std::fmin(domain->start, domain->end);
    const double hi = std::fmax(domain->start, domain->end);
    Polygon3D* result = newPolygon3DLike(params);
    const int n = netCount(params);
    for (int i = 0; i < n; ++i) {
        double u = netValue(params, i);
        // A parameter beyond the domain yields the point at the nearer end, so the polygon keeps
        // one vertex per net value.
        u = u < lo ? lo : (u > hi ? hi : u);
        setPoint(result, i, getPoint(u));
    }
    return result;
}

Polygon3D* ParamCurve::getNet(int n) const {
    if (!domain) {
        KexError(4, "ParamCurve::getNet", "Parameters not set");
        return nullptr;
    }
    // The parameter net is only an intermediate here; the unique_ptr deletes it once the polygon
    // has been built.
    std::unique_ptr<Polygon1D> net(evenNetForCount(domain->start, domain->end, n, "ParamCurve::getNet"));
    if (!net) return nullptr;
    return getNet(*net);
}

// Takes the larger of two counts: the one from the chord step h that getParamStep gives for the
// tolerance, and the one from netDensity. With d = 2, h = 0.25 and netDensity 10 these are 8 and
// 20, so 20 is used.
Polygon1D* ParamCurve::getNet(double tolerance) const {
    if (!domain) {
        KexError(4, "ParamCurve::getNet", "Parameters not set");
        return nullptr;
    }
    if (!checkTolerance(tolerance, "ParamCurve::getNet")) return nullptr;
    double h = 0.0;
    const double m = getParamStep(tolerance, h);
    const double d = domain->end - domain->start;
    const double dense = std::trunc(d * netDensity);
    double count = 0.0;
    // A bending measure near zero makes the step meaningless, so the density alone decides.
    if (std::fabs(m) < 1e-6) {
        count = dense;
    } else {
        // Without a positive step the count becomes infinite, which evenNetForCount turns into the
        // largest permitted count with a report instead of dividing by zero.
        count = h > 0.0 ? std::trunc(std::fabs(d) / h) : HUGE_VAL;
        if (dense > count) count = dense;
    }
    return evenNetForCount(domain->start, domain->end, count, "ParamCurve::getNet");
}

// Samples the curve on the net from getNet(tolerance), thins the points with reduceNet and returns
// the parameters of the survivors. The result is therefore a subset of the dense net's values,
// generally not evenly spaced.
Polygon1D* ParamCurve::getApproxPolygon(double tolerance) const {
    if (!checkTolerance(tolerance, "ParamCurve::getApproxPolygon")) return nullptr;
    std::unique_ptr<Polygon1D> dense(getNet(tolerance));
    if (!dense) return nullptr;
    const int n = netCount(*dense);
    std::vector<P3D> q(static_cast<size_t>(n));
    double lo = 0.0, hi = 0.0;
    getParams(lo, hi);
    if (lo > hi) std::swap(lo, hi);
    for (int i = 0; i < n; ++i) {
        double u = netValue(*dense, i);
        u = u < lo ? lo : (u > hi ? hi : u);
        q[size_t(i)] = getPoint(u);
    }
    std::vector<int> kept;
    std::vector<double> deviation;
    reduceNet(q, tolerance, kept, deviation);
    std::vector<double> values;
    for (int i : kept) values.push_back(netValue(*dense, i));
    // Mode 0x10 stores the deviations in the alpha channel. They run parallel to kept, so entry i
    // belongs to value i; the two end points carry the marker -100.
    return newNet(values, 0x10, deviation);
}

// Two parameters describe a straight line exactly, so the tolerance is neither used nor checked.
Polygon1D* ParamLine::getApproxPolygon(double) const { return newNet({0.0, 1.0}, 0, {}); }

// ------------------------------------------------------------------ ParamCurve2D

Polygon2D* ParamCurve2D::getNet(const Polygon1D& params) const {
    if (!domain) {
        KexError(4, "ParamCurve::getNet", "Parameters not set");
        return nullptr;
    }
    Polygon2D* result = newPolygon2DLike(params);
    const int n = netCount(params);
    // Unlike the 3D counterpart, the values go to getPoint without clamping.
    for (int i = 0; i < n; ++i) setPoint(result, i, getPoint(netValue(params, i)));
    return result;
}

Polygon2D* ParamCurve2D::getNet(int n) const {
    if (!domain) {
        KexError(4, "ParamCurve2D::getNet", "Parameters not set");
        return nullptr;
    }
    std::unique_ptr<Polygon1D> net(evenNetForCount(domain->start, domain->end, n, "ParamCurve2D::getNet"));
    if (!net) return nullptr;
    return getNet(*net);
}

Polygon1D* ParamCurve2D::getNet(double tolerance) const {
    if (!domain) {
        KexError(4, "ParamCurve::getNet", "Parameters not set");
        return nullptr;
    }
    if (!checkTolerance(tolerance, "ParamCurve2D::getNet")) return nullptr;
    double h = 0.0;
    const double m = getParamStep(tolerance, h);
    const double d = domain->end - domain->start;
    // The fallback for a curve without measurable bending is a fixed 1000; netDensity plays no
    // part in the 2D nets.
    double count = 1000.0;
    if (std::fabs(m) >= 1e-6) count = h > 0.0 ? std::trunc(std::fabs(d) / h) : HUGE_VAL;
    return evenNetForCount(domain->start, domain->end, count, "ParamCurve2D::getNet");
}

Polygon1D* ParamCurve2D::getApproxPolygon(double tolerance) const {
    if (!checkTolerance(tolerance, "ParamCurve2D::getApproxPolygon")) return nullptr;
    std::unique_ptr<Polygon1D> dense(getNet(tolerance));
    if (!dense) return nullptr;
    const int n = netCount(*dense);
    std::vector<P3D> q(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const P2D p = getPoint(netValue(*dense, i));
        // Lifting the points into the plane z = 0 lets the 2D curves share reduceNet with the 3D
        // ones.
        q[size_t(i)] = P3D(p.x, p.y, 0.0);
    }
    std::vector<int> kept;
    std::vector<double> deviation;
    reduceNet(q, tolerance, kept, deviation);
    std::vector<double> values;
    for (int i : kept) values.push_back(netValue(*dense, i));
    // Mode 1 puts the deviations into the intensity channel, whereas the 3D curves use alpha. Code
    // reading them back must know which kind of curve made the net.
    return newNet(values, 1, deviation);
}

Polygon1D* ParamLine2D::getApproxPolygon(double) const { return newNet({0.0, 1.0}, 0, {}); }

Polygon1D* Circle2D::getApproxPolygon(double tolerance) const {
    double e = tolerance;
    // Zero, negative and tiny tolerances are replaced by one percent of the radius instead of
    // being reported.
    if (e < 1e-6) e = 0.01 * radius;
    double start = 0.0, end = 0.0;
    getParams(start, end);
    if (!(radius > 0.0) || !(e > 0.0) || e >= 2.0 * radius) {
        // Any chord stays within such a tolerance, or there is no circle.
        return newEvenNet(start, end, 2);
    }
    // A chord whose middle lies e inside the circle spans the angle 2 * alpha, with cos(alpha) =
    // (radius - e) / radius. For radius 1 and e = 0.5 alpha is about 1.047. The test above keeps
    // the argument of acos between -1 and 1.
    const double alpha = std::acos((radius - e) / radius);
    return evenNetForCount(start, end, std::trunc(std::fabs(end - start) / (2.0 * alpha) + 1.0),
                           "Circle2D::getApproxPolygon");
}

/*
 * Evaluates space curves from homogeneous control points and builds a cubic spline out of Bezier
 * segments. Subclasses supply the homogeneous value and derivatives, and the base converts them to
 * 3D, by division through w and, for rational curves, the quotient rule. Domain, control polygon
 * and knots are reference counted and shared between copies, while the scratch array belongs to
 * one curve. The spline computes its segments in the constructor from the points and knots of that
 * moment, so later changes to either do not reach its evaluation.
 */
#include "geometry/curves/VertexCurve.h"

#include "geometry/core/KexError.h"
#include "geometry/curves/BezierCurve.h"
#include "geometry/curves/CurveNumerics.h"
#include "geometry/curves/CurvePolygons.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/Knots1D.h"
#include "geometry/curves/VertexCurveParts.h"

#include <vector>

using namespace curve_detail;

// ------------------------------------------------------------------ VertexCurve

VertexCurve::VertexCurve(Domain1D* d, Polygon4D* polygon, int isRational)
    : ParamCurve(d), controlPolygon(polygon), rational(isRational) {
    holdPolygon(controlPolygon);
    allocateWork();
}

VertexCurve::VertexCurve(const VertexCurve& other)
    : ParamCurve(other),
      controlPolygon(other.controlPolygon),
      rational(other.rational),
      curveKind(other.curveKind) {
    // The polygon is shared with the source, but the scratch array is allocated anew, because each
    // destructor deletes its own.
    holdPolygon(controlPolygon);
    allocateWork();
}

VertexCurve& VertexCurve::operator=(const VertexCurve& other) {
    if (this == &other) return *this;
    ParamCurve::operator=(other);
    setControlPolygon(other.controlPolygon);
    return *this;
}

VertexCurve::~VertexCurve() {
    releasePolygon(controlPolygon);
    delete[] work;
}

void VertexCurve::allocateWork() { allocateScratch(work, workSize, controlPolygon); }

// Refreshes the scratch array from the polygon. The polygon may have grown through another holder
// since the last allocation, so the size is checked on each call. This const method writes mutable
// members, so two threads must not run it on one curve at once.
int VertexCurve::loadWork() const {
    const int n = polygonCount(controlPolygon);
    if (n > workSize) {
        delete[] work;
        work = new P4D[size_t(n)]();
        workSize = n;
    }
    for (int i = 0; i < n; ++i) work[i] = polygonGet(controlPolygon, i);
    return n;
}

// The scratch array is sized from the polygon, so the new polygon has to be in place before
// allocateWork runs.
void VertexCurve::setControlPolygon(Polygon4D* polygon) {
    replacePolygon(controlPolygon, polygon);
    allocateWork();
}

// Forwards to the P4D overload, so a subclass that overrides that one catches both forms.
void VertexCurve::setControlPoint(int i, double x, double y, double z, double w) {
    setControlPoint(i, P4D(x, y, z, w));
}

// Writes into the polygon itself, so other curves holding the same polygon change as well.
void VertexCurve::setControlPoint(int i, const P4D& p) {
    if (controlPolygon) polygonSet(controlPolygon, i, p);
}

P4D VertexCurve::getControlPoint(int i) const {
    return controlPointOr(controlPolygon, i, P4D(0.0, 0.0, 0.0, 1.0));
}

int VertexCurve::getControlPointCount() const { return polygonCount(controlPolygon); }

// Reports and returns the origin with weight 1, which keeps the division in getPoint defined.
P4D VertexCurve::getPointP4D(double) const {
    KexError(4, "VertexCurve::getPointP4D()", "tried to call unimplemented getPoint");
    return P4D(0.0, 0.0, 0.0, 1.0);
}

V4D VertexCurve::getDerivationV4D(double) const {
    KexError(4, "VertexCurve::getDerivationV4D()", "tried to call unimplemented getPoint");
    return V4D(0.0, 0.0, 0.0, 1.0);
}

V4D VertexCurve::getSecondDerivationV4D(double) const {
    KexError(4, "VertexCurve::getSecondDerivationV4D()", "tried to call unimplemented getPoint");
    return V4D(0.0, 0.0, 0.0, 1.0);
}

// Divides by the weight whether or not the curve is flagged rational: (2, 4, 6, 2) becomes (1, 2,
// 3). A weight of zero gives no finite point.
P3D VertexCurve::getPoint(double u) const {
    const P4D p = getPointP4D(u);
    return P3D(p.x / p.w, p.y / p.w, p.z / p.w);
}

// A non-rational curve is taken to have constant weight 1, so its homogeneous derivative is
// already the result. Otherwise (x / w)' = (x' * w - x * w') / (w * w): x = 6, w = 2, x' = 4, w' =
// 1 gives 0.5.
V3D VertexCurve::getDerivation(double u) const {
    const V4D d = getDerivationV4D(u);
    if (!rational) return V3D(d.x, d.y, d.z);
    const P4D p = getPointP4D(u);
    return V3D(quotientFirst(p.x, p.w, d.x, d.w), quotientFirst(p.y, p.w, d.y, d.w),
               quotientFirst(p.z, p.w, d.z, d.w));
}

// The second derivative of a quotient also depends on the value and the first derivative, so a
// rational curve is evaluated three times here.
V3D VertexCurve::getSecondDerivation(double u) const {
    const V4D s = getSecondDerivationV4D(u);
    if (!rational) return V3D(s.x, s.y, s.z);
    const P4D p = getPointP4D(u);
    const V4D d = getDerivationV4D(u);
    return V3D(quotientSecond(p.x, p.w, d.x, d.w, s.x, s.w), quotientSecond(p.y, p.w, d.y, d.w, s.y, s.w),
               quotientSecond(p.z, p.w, d.z, d.w, s.z, s.w));
}

// ------------------------------------------------------------------ VertexCurveWithKnots

VertexCurveWithKnots::VertexCurveWithKnots(Domain1D* d, Knots1D* k, Polygon4D* polygon, int isRational)
    : VertexCurve(d, polygon, isRational), knots(k) {
    RefCounter_addRef(knots);
}

VertexCurveWithKnots::VertexCurveWithKnots(const VertexCurveWithKnots& other)
    : VertexCurve(other), knots(other.knots) {
    RefCounter_addRef(knots);
}

VertexCurveWithKnots& VertexCurveWithKnots::operator=(const VertexCurveWithKnots& other) {
    if (this == &other) return *this;
    VertexCurve::operator=(other);
    setKnots(other.knots);
    return *this;
}

VertexCurveWithKnots::~VertexCurveWithKnots() { RefCounter_releaseAndDelete(knots); }

void VertexCurveWithKnots::setKnots(Knots1D* k) { replaceKnots(knots, k); }

// Changes the shared knot vector, and with it the other curves that hold it.
void VertexCurveWithKnots::setKnot(int i, double value) {
    if (knots) knots->setKnot(i, value);
}

double VertexCurveWithKnots::getKnot(int i) const { return knotOr0(knots, i); }

int VertexCurveWithKnots::getKnotCount() const { return knotCountOf(knots); }

// ------------------------------------------------------------------ NaturalCubicSpline

NaturalCubicSpline::NaturalCubicSpline(Domain1D* d, Knots1D* k, Polygon4D* points, const V3D* conditions,
                                       int isRational)
    : VertexCurveWithKnots(d, k, points, isRational), endConditions(conditions) {
    const int n = getControlPointCount();
    // A single point has no interval. This return and the next leave the segment count at 0, so
    // evaluation falls through to (0, 0, 0, 1) and the destructor has nothing to delete.
    if (n < 2) return;
    if (getKnotCount() < n) {
        KexError(4, "NaturalCubicSpline::NaturalCubicSpline", "Fewer knots than points");
        return;
    }
    std::vector<P4D> hp(static_cast<size_t>(n));
    std::vector<P3D> p(static_cast<size_t>(n));
    std::vector<double> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        hp[size_t(i)] = getControlPoint(i);
        p[size_t(i)] = P3D(hp[size_t(i)].x, hp[size_t(i)].y, hp[size_t(i)].z);
        t[size_t(i)] = getKnot(i);
    }
    // A given array must hold two vectors, start first; null stands for two zero vectors, the
    // natural spline.
    const V3D startD2 = conditions ? conditions[0] : V3D();
    const V3D endD2 = conditions ? conditions[1] : V3D();
    const std::vector<V3D> m = splineSecondDerivatives(p, t, startD2, endD2);

    segmentCount = n - 1;
    segments = new BezierCurve*[size_t(segmentCount)];
    for (int r = 0; r < segmentCount; ++r) {
        const double h = t[size_t(r + 1)] - t[size_t(r)];
        // The inner Bezier points follow from requiring the second derivatives ma and mb at the
        // ends. In one coordinate, a = 0, b = 9, ma = 0, mb = 2 and h = 3 give f = 0.5, b1 = 3 - 1
        // = 2 and b2 = 6 - 2 = 4. The correction for w is 0, so weights run linearly between the
        // two points.
        const double f = h * h / 18.0;
        const P4D& a = hp[size_t(r)];
        const P4D& b = hp[size_t(r + 1)];
        const V3D& ma = m[size_t(r)];
        const V3D& mb = m[size_t(r + 1)];
        const P4D b1 = sub4(scale4(add4(scale4(a, 2.0), b), 1.0 / 3.0),
                            P4D(f * (2 * ma.x + mb.x), f * (2 * ma.y + mb.y), f * (2 * ma.z + mb.z), 0.0));
        const P4D b2 = sub4(scale4(add4(a, scale4(b, 2.0)), 1.0 / 3.0),
                            P4D(f * (ma.x + 2 * mb.x), f * (ma.y + 2 * mb.y), f * (ma.z + 2 * mb.z), 0.0));
        Polygon4D* polygon = newPolygon4D(4);
        polygonSet(polygon, 0, a);
        polygonSet(polygon, 1, b1);
        polygonSet(polygon, 2, b2);
        polygonSet(polygon, 3, b);
        // The segment keeps the real knot interval as its domain, so getPointP4D can pass u on
        // without mapping it.
        Domain1D* segDomain = new Domain1D(t[size_t(r)], t[size_t(r + 1)]);
        segments[r] = new BezierCurve(segDomain, polygon, rational);
        // The segment is the only holder of its domain and polygon.
        RefCounter_release(segDomain);
        dropCreation(polygon);
    }
}

NaturalCubicSpline::~NaturalCubicSpline() {
    for (int r = 0; r < segmentCount; ++r) delete segments[r];
    delete[] segments;
}

const BezierCurve* NaturalCubicSpline::getSegment(int i) const {
    return (i >= 0 && i < segmentCount) ? segments[i] : nullptr;
}

// Both ends of an interval count as inside. At an inner knot the earlier segment answers, and its
// neighbour starts at the same control point: with knots 0, 1, 3, u = 1 goes to segment 0.
P4D NaturalCubicSpline::getPointP4D(double u) const {
    for (int r = 0; r < segmentCount; ++r) {
        double s = 0.0, e = 0.0;
        segments[r]->getParams(s, e);
        if (s <= u && u <= e) return segments[r]->getPointP4D(u);
    }
    return P4D(0.0, 0.0, 0.0, 1.0);
}

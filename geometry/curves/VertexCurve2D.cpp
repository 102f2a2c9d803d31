/*
 * Turns control points with a weight into planar points and derivatives in two stages: a subclass
 * computes homogeneous values, and the base class divides out the third coordinate. The B-spline
 * gets its derivatives by building a temporary curve of one degree less and evaluating that, twice
 * over for the second derivative. Polygons and knot vectors are held by reference, so a point or
 * knot set through one curve changes the other curves that share it. The scratch array belongs to
 * a single curve object and is overwritten by const evaluation, so one object must not be
 * evaluated by two threads at once.
 */
#include "geometry/curves/VertexCurve2D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/NumberText.h"
#include "geometry/curves/CurveNumerics.h"
#include "geometry/curves/CurvePolygons.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/Knots1D.h"
#include "geometry/curves/ParamCurve.h"
#include "geometry/curves/VertexCurveParts.h"

#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

using namespace curve_detail;

// ------------------------------------------------------------------ VertexCurve2D

VertexCurve2D::VertexCurve2D(Domain1D* d, Polygon3D* polygon, int isRational)
    : ParamCurve2D(d), controlPolygon(polygon), rational(isRational) {
    // Pairs with releasePolygon in the destructor. A caller that created the polygon keeps its own
    // reference and has to give it back, as determineDerivationCurve does.
    holdPolygon(controlPolygon);
    allocateWork();
}

VertexCurve2D::VertexCurve2D(const VertexCurve2D& other)
    : ParamCurve2D(other),
      controlPolygon(other.controlPolygon),
      rational(other.rational),
      curveKind(other.curveKind) {
    // The initialiser copied just the pointer, so the polygon needs one more reference here. The
    // scratch array is not shared: work starts null and gets its own buffer, otherwise two
    // destructors would delete the same one.
    holdPolygon(controlPolygon);
    allocateWork();
}

VertexCurve2D& VertexCurve2D::operator=(const VertexCurve2D& other) {
    if (this == &other) return *this;
    ParamCurve2D::operator=(other);
    // The setter releases the old polygon and resizes the scratch array to the new point count.
    setControlPolygon(other.controlPolygon);
    return *this;
}

VertexCurve2D::~VertexCurve2D() {
    releasePolygon(controlPolygon);
    delete[] work;
}

void VertexCurve2D::allocateWork() { allocateScratch(work, workSize, controlPolygon); }

void VertexCurve2D::setControlPolygon(Polygon3D* polygon) {
    replacePolygon(controlPolygon, polygon);
    allocateWork();
}

void VertexCurve2D::setControlPoint(int i, double x, double y, double w) { setControlPoint(i, P3D(x, y, w)); }

// Writes into the shared polygon; without a polygon the point is dropped.
void VertexCurve2D::setControlPoint(int i, const P3D& p) {
    if (controlPolygon) polygonSet(controlPolygon, i, p);
}

P3D VertexCurve2D::getControlPoint(int i) const {
    return controlPointOr(controlPolygon, i, P3D(0.0, 0.0, 1.0));
}

int VertexCurve2D::getControlPointCount() const { return polygonCount(controlPolygon); }

P3D VertexCurve2D::getPointP3D(double) const {
    KexError(4, "VertexCurve2D::getPointP3D()", "tried to call unimplemented getPoint");
    // The weight 1 keeps the division in getPoint defined, so this fallback comes out as (0, 0).
    return P3D(0.0, 0.0, 1.0);
}

V3D VertexCurve2D::getDerivationV3D(double) const {
    KexError(4, "VertexCurve2D::getDerivationV3D()", "tried to call unimplemented getPoint");
    return V3D(0.0, 0.0, 1.0);
}

V3D VertexCurve2D::getSecondDerivationV3D(double) const {
    KexError(4, "VertexCurve2D::getSecondDerivationV3D()", "tried to call unimplemented getPoint");
    return V3D(0.0, 0.0, 1.0);
}

P2D VertexCurve2D::getPoint(double u) const {
    // The division is done whether or not the curve is flagged rational, so a non-rational curve
    // needs weight 1 in its control points. For example (4, 6, 2) becomes (2, 3).
    const P3D p = getPointP3D(u);
    return P2D(p.x / p.z, p.y / p.z);
}

V2D VertexCurve2D::getDerivation(double u) const {
    const V3D d = getDerivationV3D(u);
    // With a constant weight of 1 the quotient rule leaves just the x and y derivatives, so the
    // point need not be evaluated.
    if (!rational) return V2D(d.x, d.y);
    const P3D p = getPointP3D(u);
    // Value 4, weight 2 and their derivatives 3 and 1 give (3 * 2 - 4 * 1) / 4 = 0.5.
    return V2D(quotientFirst(p.x, p.z, d.x, d.z), quotientFirst(p.y, p.z, d.y, d.z));
}

V2D VertexCurve2D::getSecondDerivation(double u) const {
    const V3D s = getSecondDerivationV3D(u);
    if (!rational) return V2D(s.x, s.y);
    // The second derivative of a quotient also depends on the value and the first derivative, so
    // all three are evaluated at the same u.
    const P3D p = getPointP3D(u);
    const V3D d = getDerivationV3D(u);
    return V2D(quotientSecond(p.x, p.z, d.x, d.z, s.x, s.z), quotientSecond(p.y, p.z, d.y, d.z, s.y, s.z));
}

void VertexCurve2D::normalize(double ox, double oy, double scale) {
    // Without a polygon the stored offset and scale stay as they were. The scale is a divisor and
    // must not be 0.
    if (!controlPolygon) return;
    normOffset = P2D(ox, oy);
    normScale = scale;
    const int n = polygonCount(controlPolygon);
    for (int i = 0; i < n; ++i) {
        const P3D p = polygonGet(controlPolygon, i);
        polygonSet(controlPolygon, i, P3D((p.x - ox) / scale, (p.y - oy) / scale, p.z));
    }
    // The points themselves now carry the shift and scale, so the stored pair goes back to the
    // identity and normalizePoint returns its argument unchanged.
    normOffset = P2D(0.0, 0.0);
    normScale = 1.0;
}

P2D VertexCurve2D::normalizePoint(const P2D& p) const {
    return (p - V2D(normOffset.x, normOffset.y)) / normScale;
}

Polygon2D* VertexCurve2D::getControlPolygon2D() const {
    // A missing polygon counts as 0 points, so the result is then an empty polygon, not null.
    const int n = polygonCount(controlPolygon);
    Polygon2D* result = newPolygon2D(n);
    for (int i = 0; i < n; ++i) {
        const P3D p = polygonGet(controlPolygon, i);
        polygon2DSet(result, i, rational ? P2D(p.x / p.z, p.y / p.z) : P2D(p.x, p.y));
    }
    holdPolygon(result);
    return result;
}

// ------------------------------------------------------------------ VertexCurveWithKnots2D

VertexCurveWithKnots2D::VertexCurveWithKnots2D(Domain1D* d, Knots1D* k, Polygon3D* polygon, int isRational)
    : VertexCurve2D(d, polygon, isRational), knots(k) {
    RefCounter_addRef(knots);
}

VertexCurveWithKnots2D::VertexCurveWithKnots2D(const VertexCurveWithKnots2D& other)
    : VertexCurve2D(other), knots(other.knots) {
    RefCounter_addRef(knots);
}

VertexCurveWithKnots2D& VertexCurveWithKnots2D::operator=(const VertexCurveWithKnots2D& other) {
    if (this == &other) return *this;
    VertexCurve2D::operator=(other);
    // The base assignment has already exchanged domain and polygon; the setter takes the new
    // vector before it lets the old one go.
    setKnots(other.knots);
    return *this;
}

VertexCurveWithKnots2D::~VertexCurveWithKnots2D() { RefCounter_releaseAndDelete(knots); }

void VertexCurveWithKnots2D::setKnots(Knots1D* k) { replaceKnots(knots, k); }

// Changes neither the domain nor the degree; without a vector the value is dropped.
void VertexCurveWithKnots2D::setKnot(int i, double value) {
    if (knots) knots->setKnot(i, value);
}

double VertexCurveWithKnots2D::getKnot(int i) const { return knotOr0(knots, i); }

int VertexCurveWithKnots2D::getKnotCount() const { return knotCountOf(knots); }

// ------------------------------------------------------------------ BSplineCurve2D

BSplineCurve2D::BSplineCurve2D(Domain1D* d, Knots1D* k, Polygon3D* polygon, int isRational)
    : VertexCurveWithKnots2D(d, k, polygon, isRational) {
    // Eight knots and four control points give degree 3. Evaluation does not read this field but
    // works out the degree again from the current counts.
    degree = getKnotCount() - getControlPointCount() - 1;
}

BSplineCurve2D::~BSplineCurve2D() = default;

P3D BSplineCurve2D::getPointP3D(double u) const {
    const int n = getControlPointCount();
    const int m = getKnotCount();
    if (!controlPolygon || !domain || !knots || n <= 0) {
        KexError(4, "BSplineCurve2D::getPoint", "No control points or no knot vector or no domain");
        return P3D(0.0, 0.0, 0.0);
    }
    // The degree follows from the two counts, so a polygon or vector exchanged since construction
    // is taken into account.
    const int p = m - n - 1;
    if (p <= 0) {
        KexError(4, "BSplineCurve2D::getPoint", "Knot vector is too small");
        return P3D(HUGE_VAL, HUGE_VAL, HUGE_VAL);
    }
    const double a = domain->start, b = domain->end;
    // The signed difference also catches a domain whose ends are reversed.
    if (b - a < 1e-6) {
        KexError(4, "BSplineCurve2D::getPoint", "Wrong knot vector, loparam >= hiparam");
        return P3D(HUGE_VAL, HUGE_VAL, HUGE_VAL);
    }
    // A parameter clearly outside the domain gives an end control point instead of an extrapolated
    // value: on [0, 1], u = 1.1 returns the last one. Within 1e-6 of an end the normal evaluation
    // still runs.
    if (a - u > 1e-6) return getControlPoint(0);
    if (u - b > 1e-6) return getControlPoint(n - 1);
    // allocateWork sized the array when the polygon was set; this covers a polygon that has more
    // points now.
    if (workSize < n) {
        delete[] work;
        work = new P3D[size_t(n)]();
        workSize = n;
    }
    // Refilled on each call, so edits to the shared polygon take effect at once and deBoor works
    // on a copy, not on the polygon.
    for (int i = 0; i < n; ++i) work[i] = polygonGet(controlPolygon, i);
    return deBoor(work, n, knots->data(), m, u);
}

// Builds the homogeneous derivative as a B-spline of its own: each new control point is the scaled
// difference of two neighbours. Weights are differenced like x and y, and the quotient rule is
// left to getDerivation.
BSplineCurve2D* BSplineCurve2D::determineDerivationCurve() const {
    const int n = getControlPointCount();
    const int m = getKnotCount();
    if (!controlPolygon || !domain || !knots || n <= 0) {
        KexError(4, "BSplineCurve2D::determineDerivationCurve()",
                 "No control points or no knot vector or no domain");
        return nullptr;
    }
    const int p = m - n - 1;
    if (p <= 0) {
        KexError(4, "BSplineCurve2D::determineDerivationCurve()", "Knot vector is too small");
        return nullptr;
    }
    const double a = domain->start, b = domain->end;
    if (b - a < 1e-6) {
        KexError(4, "BSplineCurve2D::getDerivation()", "Wrong knot vector, loparam >= hiparam");
        return nullptr;
    }
    Polygon3D* polygon = newPolygon3D(n - 1);
    for (int h = 0; h + 1 < n; ++h) {
        const double d = knots->getKnot(h + p + 1) - knots->getKnot(h + 1);
        // Repeated knots can make this span empty, and dividing by it would blow up. The span is
        // also the support of the basis function belonging to this point, so the point stored here
        // has practically no influence.
        if (d < 1e-6) {
            polygonSet(polygon, h, P3D(0.0, 0.0, 1.0));
            continue;
        }
        const P3D p0 = polygonGet(controlPolygon, h), p1 = polygonGet(controlPolygon, h + 1);
        // For a cubic with knots 0 0 0 0 1 1 1 1 and h = 0, d is knot 4 minus knot 1 = 1 and f =
        // 3, so neighbours with x = 0 and x = 2 give x = 6.
        const double f = p / d;
        polygonSet(polygon, h, P3D(f * (p1.x - p0.x), f * (p1.y - p0.y), f * (p1.z - p0.z)));
    }
    Knots1D* k = new Knots1D(m - 2);
    // Dropping the first and last knot matches the loss of one control point: 8 knots and 4 points
    // become 6 and 3, which is degree 2.
    for (int i = 1; i <= m - 2; ++i) k->setKnot(i - 1, knots->getKnot(i));
    Domain1D* d = new Domain1D(a, b);
    BSplineCurve2D* curve = new BSplineCurve2D(d, k, polygon, rational);
    // The new curve is the only holder of what was made for it.
    RefCounter_release(d);
    RefCounter_release(k);
    dropCreation(polygon);
    return curve;
}

V3D BSplineCurve2D::getDerivationV3D(double u) const {
    BSplineCurve2D* d = determineDerivationCurve();
    if (!d) return V3D(0.0, 0.0, 0.0);
    // The undivided form is needed: the quotient rule uses the derivative of the weight, and for
    // constant weights that is 0 and could not be a divisor.
    const P3D p = d->getPointP3D(u);
    delete d;
    return V3D(p.x, p.y, p.z);
}

V3D BSplineCurve2D::getSecondDerivationV3D(double u) const {
    BSplineCurve2D* d = determineDerivationCurve();
    if (!d) return V3D(0.0, 0.0, 0.0);
    // This call builds the next lower curve from d, so one second derivative costs two temporary
    // curves.
    const V3D v = d->getDerivationV3D(u);
    delete d;
    return v;
}

double BSplineCurve2D::getParamStep(double tolerance, double& step) const {
    // A curve of degree 1 is already made of straight pieces, so there is no chord error to bound.
    if (getKnotCount() - getControlPointCount() - 1 <= 1) {
        step = 0.0;
        return 0.0;
    }
    BSplineCurve2D* d1 = determineDerivationCurve();
    BSplineCurve2D* d2 = d1 ? d1->determineDerivationCurve() : nullptr;
    double m = 0.0;
    if (d2) {
        // A non-rational B-spline stays in the convex hull of its control points, so the largest
        // norm found here bounds its second derivative.
        for (int i = 0; i < d2->getControlPointCount(); ++i) {
            const P3D c = d2->getControlPoint(i);
            // The differences of a non-rational curve's weights vanish: its
            // derivatives are the x and y of the differences themselves.
            const double n2 = rational ? (c.x * c.x + c.y * c.y) / (c.z * c.z) : c.x * c.x + c.y * c.y;
            const double norm = std::sqrt(n2);
            if (norm > m) m = norm;
        }
    }
    // A chord over a step h deviates by at most h * h * m / 8; solving for h gives the step.
    // Tolerance 0.01 and m = 2 give sqrt(0.04) = 0.2. A nearly vanishing m means an almost
    // straight curve, and the huge step avoids the division.
    step = m < 1e-6 ? 1e30 : std::sqrt(8.0 * tolerance / m);
    delete d2;
    delete d1;
    return m;
}

BBox2D BSplineCurve2D::getBoundingBox2D() const {
    BBox2D box;
    // Uses control points, not curve samples, so the box can be larger than the curve.
    for (int i = 0; i < getControlPointCount(); ++i) box.add(P2D(getControlPoint(i)));
    return box;
}

void BSplineCurve2D::write(std::ostream& os) const {
    kex::num::ClassicStream classic(os);
    // Order must match read, which takes each label as a single word without comparing it; a label
    // with a space would break it. The domain is not written, because read rebuilds it from the
    // first and last knot.
    os << "BSplineCurve2D\n";
    os << "Degree " << degree << "\n";
    os << "Rational " << rational << "\n";
    const int k = getKnotCount();
    os << "knots-size-values " << k << "\n";
    for (int i = 0; i < k; ++i) os << "  " << knots->getKnot(i);
    os << "\n";
    if (controlPolygon) writePolygon3D(os, *controlPolygon);
}

int BSplineCurve2D::read(std::istream& is) {
    kex::num::ClassicStream classic(is);
    std::string word;
    if (!(is >> word) || word != "BSplineCurve2D") return 0;
    std::string label;
    int newDegree = 0, newRational = 0, count = 0;
    if (!(is >> label >> newDegree) || !(is >> label >> newRational) || !(is >> label >> count)) return 0;
    // Checked before anything is allocated. Degree 3 needs at least 8 knots, and the 64-bit
    // arithmetic keeps a huge degree from overflowing the test.
    if (newDegree < 1 || int64_t(count) < 2 * int64_t(newDegree) + 2 || count > kMaxCurveSamples) return 0;
    std::vector<double> values(size_t(count), 0.0);
    for (double& v : values)
        if (!(is >> v)) return 0;
    Polygon3D* polygon = readPolygon3D(is);
    if (!polygon) return 0;
    const int n = polygonCount(polygon);
    // The counts must satisfy knots = points + degree + 1, such as 8 = 4 + 3 + 1. The polygon is
    // not yet held by the curve, so it is deleted here.
    if (is.fail() || n < newDegree + 1 || count != n + newDegree + 1) {
        deletePolygon3D(polygon);
        return 0;
    }
    // Parsing is finished, and the members change only from here on, which is why earlier failures
    // leave the curve as it was.
    Knots1D* k = new Knots1D(count);
    for (int i = 0; i < count; ++i) k->setKnot(i, values[size_t(i)]);
    Domain1D* d = new Domain1D(values.front(), values.back());
    // The curve becomes the only holder of the new parts and gives back the
    // ones it held.
    setParams(d);
    RefCounter_release(d);
    setKnots(k);
    RefCounter_release(k);
    setControlPolygon(polygon);
    dropCreation(polygon);
    degree = newDegree;
    if (newRational) rational = 1;
    return 1;
}

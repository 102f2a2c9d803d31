/*
 * Evaluates, differentiates, splits and samples Bezier curves, and chains curves into composites.
 * A Bezier curve maps its parameter from the domain to 0..1 and runs de Casteljau's scheme on the
 * control points or on their differences; rational curves work in homogeneous coordinates and
 * apply the quotient rule afterwards. A composite gives each piece one unit of its own parameter
 * range and passes evaluation on to the piece concerned. Domains, polygons and pieces are
 * reference counted, so code that creates one and hands it over drops its own reference
 * afterwards.
 */
#include "geometry/curves/BezierCurve.h"

#include "geometry/core/KexError.h"
#include "geometry/curves/CurveNumerics.h"
#include "geometry/curves/CurvePolygons.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/VertexCurveParts.h"

#include <cmath>

using namespace curve_detail;

namespace {

// First (order 1) or second (order 2) differences of the points.
std::vector<P4D> differences(const std::vector<P4D>& p, int order) {
    // For the values 0, 1, 4 order 1 gives 1, 3 and order 2 gives 4 - 2 * 1 + 0 = 2. With no more
    // points than the order the result is empty.
    std::vector<P4D> d;
    for (size_t j = 0; j + size_t(order) < p.size(); ++j)
        d.push_back(order == 1 ? sub4(p[j + 1], p[j]) : add4(sub4(p[j + 2], scale4(p[j + 1], 2.0)), p[j]));
    return d;
}

// The points come by value, so the scheme gets a writable array and the caller's points stay as
// they are.
P4D evaluate(std::vector<P4D> points, double t) { return deCasteljau(points.data(), int(points.size()), t); }

// The weight is left out of the length; an empty list gives 0.
double largestNorm(const std::vector<P4D>& points) {
    double m = 0.0;
    for (const P4D& p : points) m = std::fmax(m, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    return m;
}

// An open polygon of the points with weight 1.
Polygon4D* polygonOf(const std::vector<P4D>& points) {
    // Differences of equal weights are 0, which would be useless as a weight, so 1 is stored
    // instead.
    Polygon4D* polygon = newPolygon4D(int(points.size()));
    for (size_t j = 0; j < points.size(); ++j)
        polygonSet(polygon, int(j), P4D(points[j].x, points[j].y, points[j].z, 1.0));
    return polygon;
}

}  // namespace

// ------------------------------------------------------------------ BezierCurve

BezierCurve::BezierCurve(Domain1D* d, Polygon4D* polygon, int isRational)
    : VertexCurve(d, polygon, isRational) {
    curveKind = 1;
}

BezierCurve::~BezierCurve() = default;

std::vector<P4D> BezierCurve::controlPoints() const {
    std::vector<P4D> p;
    const int n = getControlPointCount();
    for (int i = 0; i < n; ++i) p.push_back(polygonGet(controlPolygon, i));
    return p;
}

// Returns the homogeneous point, not yet divided by its weight. In the domain 2 to 6, u = 3 is
// evaluated at (3 - 2) / 4 = 0.25.
P4D BezierCurve::getPointP4D(double u) const {
    if (!controlPolygon || !domain) {
        KexError(4, "BezierCurve::getPoint", "Control points or param range not defined");
        return P4D(0.0, 0.0, 0.0, 1.0);
    }
    const double s = domain->start, e = domain->end;
    // The signed test also rejects a domain whose end lies before its start.
    if (e - s < 1e-5) {
        KexError(4, "BezierCurve::getPoint", "Illegal param range, loparam >=hiparam");
        return P4D(HUGE_VAL, HUGE_VAL, HUGE_VAL, 1.0);
    }
    const int n = loadWork();
    return deCasteljau(work, n, (u - s) / (e - s));
}

// Differentiates the four homogeneous coordinates separately, as the quotient rule in
// getSecondDerivation needs them. The factor k is the degree over the domain length: 4 points over
// a length of 2 give 3 / 2 = 1.5.
V4D BezierCurve::getDerivationV4D(double u) const {
    const int n = getControlPointCount();
    if (!controlPolygon || !domain || (n < 2 && !rational)) return V4D(0.0, 0.0, 0.0, 0.0);
    const double s = domain->start, e = domain->end;
    if (std::fabs(e - s) < 1e-5) return V4D(HUGE_VAL, HUGE_VAL, HUGE_VAL, 0.0);
    const double k = (n - 1) / (e - s);
    const P4D d = evaluate(differences(controlPoints(), 1), (u - s) / (e - s));
    return V4D(k * d.x, k * d.y, k * d.z, n >= 2 ? k * d.w : 0.0);
}

V3D BezierCurve::getDerivation(double u) const {
    const int n = getControlPointCount();
    if (!controlPolygon || !domain || (n < 2 && !rational)) return V3D(0.0, 0.0, 0.0);
    const double s = domain->start, e = domain->end;
    if (std::fabs(e - s) < 1e-5) return V3D(HUGE_VAL, HUGE_VAL, HUGE_VAL);
    const double k = (n - 1) / (e - s);
    const P4D d = n >= 2 ? evaluate(differences(controlPoints(), 1), (u - s) / (e - s)) : P4D();
    if (!rational) return V3D(k * d.x, k * d.y, k * d.z);
    // With X the homogeneous coordinate and w the weight, the derivative of X / w is (X' * w - w'
    // * X) / w^2; k carries the change from the 0..1 parameter to u.
    const P4D p = getPointP4D(u);
    const double w2 = p.w * p.w;
    return V3D(k * (d.x * p.w - d.w * p.x) / w2, k * (d.y * p.w - d.w * p.y) / w2,
               k * (d.z * p.w - d.w * p.z) / w2);
}

V3D BezierCurve::getSecondDerivation(double u) const {
    const int n = getControlPointCount();
    if (!controlPolygon || !domain || (n < 3 && !rational)) return V3D(0.0, 0.0, 0.0);
    const double s = domain->start, e = domain->end;
    if (std::fabs(e - s) < 1e-5) return V3D(HUGE_VAL, HUGE_VAL, HUGE_VAL);
    const double t = (u - s) / (e - s);
    // Differentiating twice brings in the degree, the degree less one and the squared domain
    // length: 4 points over a length of 2 give 3 * 2 / 4 = 1.5.
    const double k2 = double(n - 1) * double(n - 2) / ((e - s) * (e - s));
    // A rational curve of two points has no second differences, yet it can still bend through its
    // weights, so it goes on with zeros here and gets its value from the quotient rule.
    const P4D d2 = n >= 3 ? evaluate(differences(controlPoints(), 2), t) : P4D();
    if (!rational) return V3D(k2 * d2.x, k2 * d2.y, k2 * d2.z);
    const V4D s4(k2 * d2.x, k2 * d2.y, k2 * d2.z, k2 * d2.w);
    const P4D p = getPointP4D(u);
    const V4D d = getDerivationV4D(u);
    return V3D(quotientSecond(p.x, p.w, d.x, d.w, s4.x, s4.w), quotientSecond(p.y, p.w, d.y, d.w, s4.y, s4.w),
               quotientSecond(p.z, p.w, d.z, d.w, s4.z, s4.w));
}

// The control points of the result are the plain differences, without the factors k and k2 that
// the evaluating methods apply. The domain is copied, so the result does not share it with this
// curve.
BezierCurve BezierCurve::differenceCurve(int order) const {
    BezierCurve result;
    if (rational) {
        KexError(4, "BezierCurve::getDerivation()", "Rational case not yet implemented !");
        return result;
    }
    if (!controlPolygon || !domain) {
        KexError(4, "BezierCurve::getDerivation()", "No domain or control polygon set");
        return result;
    }
    Domain1D* d = new Domain1D(*domain);
    Polygon4D* polygon = polygonOf(differences(controlPoints(), order));
    result.setParams(d);
    result.setControlPolygon(polygon);
    RefCounter_release(d);
    dropCreation(polygon);
    return result;
}

BezierCurve BezierCurve::getDerivation() const { return differenceCurve(1); }

BezierCurve BezierCurve::getSecondDerivation() const { return differenceCurve(2); }

BezierSpline BezierCurve::MidpointSubdivision(double u) const {
    BezierSpline spline;
    if (!controlPolygon || !domain) {
        KexError(4, "BezierCurve::MidpointSubdivision", "Control points or param range not defined");
        return spline;
    }
    const double s = domain->start, e = domain->end;
    if (e - s < 1e-5) {
        KexError(4, "BezierCurve::MidpointSubdivision", "Illegal param range, loparam >=hiparam");
        return spline;
    }
    std::vector<P4D> w = controlPoints();
    const int n = int(w.size());
    const double t = (u - s) / (e - s);
    std::vector<P4D> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
    if (n > 0) {
        left[0] = w[0];
        right[size_t(n - 1)] = w[size_t(n - 1)];
    }
    for (int k = 1; k < n; ++k) {
        // Works in place: ascending j reads w[j + 1] before this round overwrites it. Each round
        // is one shorter, so w[n - 1 - k] keeps its final value.
        for (int j = 0; j < n - k; ++j) w[size_t(j)] = lerp4(w[size_t(j)], w[size_t(j + 1)], t);
        left[size_t(k)] = w[0];
        right[size_t(n - 1 - k)] = w[size_t(n - 1 - k)];
    }
    BezierCurve* halves[2] = {new BezierCurve(), new BezierCurve()};
    const std::vector<P4D>* points[2] = {&left, &right};
    const double bounds[3] = {s, u, e};
    for (int h = 0; h < 2; ++h) {
        Domain1D* d = new Domain1D(bounds[h], bounds[h + 1]);
        Polygon4D* polygon = newPolygon4D(n);
        for (int j = 0; j < n; ++j) polygonSet(polygon, j, (*points[h])[size_t(j)]);
        halves[h]->setParams(d);
        halves[h]->setControlPolygon(polygon);
        RefCounter_release(d);
        dropCreation(polygon);
    }
    for (BezierCurve* half : halves) {
        if (spline.addCurve(half))
            RefCounter_release(half);  // the spline is its only holder
        else
            delete half;
    }
    return spline;
}

// A chord over a parameter step h strays from the curve by at most h^2 * m / 8, where m bounds the
// second derivative; solved for h this gives the step. With tolerance 0.01 and m = 2 the step is
// sqrt(0.04) = 0.2. The return value is m, taken from the unscaled second differences.
double BezierCurve::getParamStep(double tolerance, double& step) const {
    const double m = largestNorm(differences(controlPoints(), 2));
    step = std::sqrt(8.0 * tolerance / m);
    return m;
}

Polygon1D* BezierCurve::getNet(double tolerance) const {
    if (!checkTolerance(tolerance, "BezierCurve::getNet")) return nullptr;
    if (rational || !controlPolygon || !domain) {
        // Reports why there is no second difference curve.
        getSecondDerivation();
        return nullptr;
    }
    // Pieces as (start, end, second differences), split at their middle
    // until (end - start)^2 * m <= 8 * tolerance. Depth first, left half
    // first, so the piece starts come out in ascending order.
    struct Piece {
        double lo, hi;
        std::vector<P4D> points;
    };
    const double limit = 8.0 * tolerance;
    std::vector<Piece> stack{{domain->start, domain->end, differences(controlPoints(), 2)}};
    std::vector<double> values;
    double last = domain->end;
    while (!stack.empty()) {
        Piece c = std::move(stack.back());
        stack.pop_back();
        const double len = c.hi - c.lo;
        // Each waiting piece still yields at least one value, and a split adds two pieces.
        // Counting them all stops the splitting while there is still room for the closing end
        // value.
        const bool full = values.size() + stack.size() + 2 >= size_t(kMaxCurveSamples);
        // For three control points m is the same everywhere: with m = 2, tolerance 0.01 and the
        // domain 0 to 1, a length of 0.25 gives 0.125 > 0.08 and is split, while 0.125 gives
        // 0.03125 and is kept, so 8 pieces result. With more points m can shrink in flat parts,
        // which then get fewer pieces.
        if (len * len * largestNorm(c.points) > limit && !full && !c.points.empty()) {
            const int n = int(c.points.size());
            std::vector<P4D> w = c.points, left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
            left[0] = w[0];
            right[size_t(n - 1)] = w[size_t(n - 1)];
            for (int k = 1; k < n; ++k) {
                for (int j = 0; j < n - k; ++j) w[size_t(j)] = lerp4(w[size_t(j)], w[size_t(j + 1)], 0.5);
                left[size_t(k)] = w[0];
                right[size_t(n - 1 - k)] = w[size_t(n - 1 - k)];
            }
            const double mid = (c.lo + c.hi) / 2.0;
            // The right half goes in first because the stack hands out the last entry first.
            stack.push_back(Piece{mid, c.hi, std::move(right)});
            stack.push_back(Piece{c.lo, mid, std::move(left)});
        } else {
            values.push_back(c.lo);
            last = c.hi;
        }
    }
    // Pieces contribute only their starts, so the end of the last one closes the list.
    values.push_back(last);
    return newNet(values, 0, {});
}

// ------------------------------------------------------------------ CompositeCurve

CompositeCurve::CompositeCurve(ParamCurve* curve) {
    if (curve) {
        curves.append(curve);
        RefCounter_addRef(curve);
    }
    resetDomain();
}

// The copy shares the pieces with the original rather than duplicating them, so each needs a
// further reference to balance the release in the destructor.
CompositeCurve::CompositeCurve(const CompositeCurve& other) : ParamCurve(other), curves(other.curves) {
    for (int i = 0; i < curves.count; ++i) RefCounter_addRef(piece(i));
}

CompositeCurve::~CompositeCurve() {
    for (int i = 0; i < curves.count; ++i) RefCounter_releaseAndDelete(piece(i));
}

// Must follow every change in the number of pieces: piece i covers i to i + 1, and onPiece refuses
// parameters outside the domain. It calls the base version because setParams of this class only
// reports an error.
void CompositeCurve::resetDomain() {
    Domain1D* d = curves.count > 0 ? new Domain1D(0.0, double(curves.count)) : nullptr;
    ParamCurve::setParams(d);
    if (d) RefCounter_release(d);  // held by this composite alone
}

void CompositeCurve::setParams(Domain1D*) {
    KexError(4, "CompositeCurve::setParams", "Cannot set parameters");
}

// Joins the curve at the end if it starts there, otherwise at the front if it ends there. Joining
// at the front moves every existing piece up by one, so a point formerly at u is then found at u +
// 1. On a result of 0 no reference was taken and the caller keeps the curve.
int CompositeCurve::addCurve(ParamCurve* curve) {
    if (!curve || !curve->getDomain()) return 0;
    if (curves.count == 0) {
        if (!curves.append(curve)) return 0;
    } else if (curve->getStartPoint() == getEndPoint()) {
        if (!curves.append(curve)) return 0;
    } else if (curve->getEndPoint() == getStartPoint()) {
        if (!curves.insertAt(0, curve)) return 0;
    } else {
        return 0;
    }
    RefCounter_addRef(curve);
    resetDomain();
    return 1;
}

// Replaces the run from the first piece that starts where the curve starts to the next one that
// ends where it ends. With pieces 0-1, 1-2 and 2-3, a curve from 1 to 3 replaces the last two and
// the domain shrinks from 0..3 to 0..2. Without a matching start the curve is added instead;
// without a matching end nothing changes.
int CompositeCurve::replaceCurves(ParamCurve* curve) {
    if (!curve) return 0;
    int first = -1;
    for (int i = 0; i < curves.count && first < 0; ++i)
        if (piece(i)->getStartPoint() == curve->getStartPoint()) first = i;
    if (first < 0) return addCurve(curve);
    int last = -1;
    for (int i = first; i < curves.count && last < 0; ++i)
        if (piece(i)->getEndPoint() == curve->getEndPoint()) last = i;
    if (last < 0) return 0;
    // Going backwards keeps the lower indices valid while pieces are removed.
    for (int i = last; i >= first; --i) {
        ParamCurve* old = piece(i);
        curves.removeAt(i);
        // The new curve may itself be one of the pieces removed; it must then survive the release,
        // as it is inserted again below.
        if (old != curve)
            RefCounter_releaseAndDelete(old);
        else
            RefCounter_release(old);
    }
    curves.insertAt(first, curve);
    RefCounter_addRef(curve);
    resetDomain();
    return 1;
}

// For a piece 1 with the range 2 to 6, u = 1.25 gives the local value 2 + 0.25 * 4 = 3. A u at a
// join belongs to the later piece; the very end is held on the last piece, where u - i = 1 gives
// its upper limit.
ParamCurve* CompositeCurve::locate(double u, double& local) const {
    int i = u < 0.0 ? 0 : int(u);
    if (i > curves.count - 1) i = curves.count - 1;
    ParamCurve* c = piece(i);
    if (!c) return nullptr;
    double lo = 0.0, hi = 0.0;
    c->getParams(lo, hi);
    local = lo + (u - i) * (hi - lo);
    return c;
}

template <typename R, typename F>
R CompositeCurve::onPiece(double u, const char* where, R outside, F eval) const {
    double local = 0.0;
    ParamCurve* c = (domain && domain->contains(u)) ? locate(u, local) : nullptr;
    if (!c) {
        KexError(4, where, "Not in param-area");
        return outside;
    }
    return eval(*c, local);
}

P3D CompositeCurve::getPoint(double u) const {
    return onPiece(u, "CompositeCurve::getPoint", P3D(0.0, 0.0, 0.0),
                   [](const ParamCurve& c, double local) { return c.getPoint(local); });
}

// The result is taken with respect to the piece's own parameter, which runs through hi - lo while
// u advances by 1.
V3D CompositeCurve::getDerivation(double u) const {
    return onPiece(u, "CompositeCurve::getDerivation", V3D(),
                   [](const ParamCurve& c, double local) { return c.getDerivation(local); });
}

V3D CompositeCurve::getSecondDerivation(double u) const {
    return onPiece(u, "CompositeCurve::getSecondDerivation", V3D(),
                   [](const ParamCurve& c, double local) { return c.getSecondDerivation(local); });
}

V3D CompositeCurve::getThirdDerivation(double u) const {
    return onPiece(u, "CompositeCurve::getThirdDerivation", V3D(),
                   [](const ParamCurve& c, double local) { return c.getThirdDerivation(local); });
}

// The caller owns the returned polygon, which is why the one from a nested composite is deleted
// after copying while a Bezier piece's own polygon is left alone. Pieces of other types add
// nothing.
Polygon4D* CompositeCurve::getControlPolygon() const {
    Polygon4D* result = newPolygon4D(0);
    for (int i = 0; i < curves.count; ++i) {
        ParamCurve* c = piece(i);
        const GeoTypeInfo type = c->typeInfo();
        if (type == BezierCurve::classTypeInfo()) {
            Polygon4D* p = static_cast<BezierCurve*>(c)->getControlPolygon();
            if (p) appendPolygon4D(result, *p);
        } else if (type == CompositeCurve::classTypeInfo()) {
            Polygon4D* p = static_cast<CompositeCurve*>(c)->getControlPolygon();
            appendPolygon4D(result, *p);
            deletePolygon4D(p);
        }
    }
    return result;
}

BezierSpline::~BezierSpline() = default;

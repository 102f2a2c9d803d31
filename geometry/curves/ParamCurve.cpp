/*
 * Derives sampling, differentiation, arc length and curvature of a space curve from the virtual
 * getPoint over a counted, possibly null domain. The sampling and arc length code gets getPoint
 * through a lambda, so an override in a concrete curve takes effect there. Curvature and torsion
 * call the virtual derivative methods, and getParamStep uses the largest second derivative.
 * Without a domain the root's end points are the origin and its derivatives default vectors.
 */
#include "geometry/curves/ParamCurve.h"

#include "geometry/core/KexError.h"
#include "geometry/curves/CurveNumerics.h"
#include "geometry/curves/CurveRoot.h"
#include "geometry/curves/Domain1D.h"

#include <cmath>
#include <new>

using namespace curve_detail;

int ParamCurve::netDensity = 50;

CurveWithBorder::~CurveWithBorder() = default;

ParamCurve::ParamCurve(Domain1D* d) : domain(d) { RefCounter_addRef(domain); }

ParamCurve::ParamCurve(const ParamCurve& other) : CurveWithBorder(), RefCounter() {
    // domain is still null here from its member initialiser, so there is no old reference to give
    // back.
    assignCurveRoot(*this, other);
}

ParamCurve& ParamCurve::operator=(const ParamCurve& other) {
    if (this != &other) assignCurveRoot(*this, other);
    return *this;
}

ParamCurve::~ParamCurve() { RefCounter_releaseAndDelete(domain); }

void ParamCurve::setParams(Domain1D* d) { replaceDomain(domain, d); }

void ParamCurve::getParams(double& start, double& end) const { domainParams(domain, start, end); }

P3D ParamCurve::getStartPoint() const { return domain ? getPoint(domain->start) : P3D(0.0, 0.0, 0.0); }

P3D ParamCurve::getEndPoint() const { return domain ? getPoint(domain->end) : P3D(0.0, 0.0, 0.0); }

P3D ParamCurve::getPoint(double) const {
    KexError(4, "ParamCurve::getPoint", "tried to call unimplemented getPoint");
    return P3D(0.0, 0.0, 0.0);
}

P3D* ParamCurve::getPoly(int n) const {
    return samplePoints<P3D>(
        domain, n, [this](double v) { return getPoint(v); }, "ParamCurve::getPoly");
}

P3D* ParamCurve::getPoly(double step) const {
    // The count stops short of the end: on [0, 1] with step 0.25 it is 4 - 1 = 3, giving points at
    // 0, 0.25 and 0.5.
    return samplePointsByStep<P3D>(
        domain, step, [this](double v) { return getPoint(v); }, "ParamCurve::getPoly");
}

double ParamCurve::getParamStep(double tolerance, double& step) const {
    double s = 0.0, e = 0.0;
    getParams(s, e);
    const int N = netDensity > 0 ? netDensity : 1;
    const double m = maxSecondDerivativeNorm(s, e, N, kMaxCurveSamples,
                                             [this](double v) { return getSecondDerivation(v); });
    // A chord over a step h deviates by at most h * h * m / 8; solving for h gives 0.2 for
    // tolerance 0.01 and m = 2. On a nearly straight curve h would grow without limit, so 1 / N is
    // used.
    step = m < 1e-6 ? 1.0 / N : std::sqrt(8.0 * tolerance / m);
    return m;
}

double ParamCurve::getArcLength(double u) const {
    if (!domain) return 0.0;
    return arcLength(*domain, u, [this](double v) { return getPoint(v); });
}

V3D ParamCurve::getDerivation(double u) const {
    if (!domain) return V3D();
    return numericDerivative<V3D>(
        *domain, u, 1, [this](double v) { return getPoint(v); }, "ParamCurve:getuDerivation",
        "ParamCurve:getuDerivation");
}

V3D ParamCurve::getSecondDerivation(double u) const {
    if (!domain) return V3D();
    return numericDerivative<V3D>(
        *domain, u, 2, [this](double v) { return getPoint(v); }, "ParamCurve:getuDerivation",
        "ParamCurve:getuDerivation");
}

V3D ParamCurve::getThirdDerivation(double u) const {
    if (!domain) return V3D();
    return numericThirdDerivative<V3D>(*domain, u, [this](double v) { return getSecondDerivation(v); });
}

double ParamCurve::getCurvature(double u) const {
    const V3D d1 = getDerivation(u);
    const V3D d2 = getSecondDerivation(u);
    const double l = d1.length();
    // On a circle of radius 2 run by its angle, both derivatives have length 2 and are
    // perpendicular, so this gives 4 / 8 = 0.5.
    return d1.cross(d2).length() / (l * l * l);
}

double ParamCurve::getTorsion(double u) const {
    const V3D d1 = getDerivation(u);
    const V3D d2 = getSecondDerivation(u);
    const V3D d3 = getThirdDerivation(u);
    const V3D c = d1.cross(d2);
    const double c2 = dot(c, c);
    // c2 is a squared length, so the torsion is taken as 0 once |d1 x d2| falls to about 3e-8.
    if (c2 > 1e-15) return dot(d1, d2.cross(d3)) / c2;
    return 0.0;
}

namespace {
double planeCurvature(double a1, double b1, double a2, double b2) {
    // The sign is positive when the direction turns from the first axis towards the second: (2, 0)
    // with (0, 2) gives 4 / 8 = 0.5, with (0, -2) it gives -0.5.
    const double q = a1 * a1 + b1 * b1;
    if (q == 0.0) return 0.0;
    return (a1 * b2 - b1 * a2) / std::pow(q, 1.5);
}
}  // namespace

double ParamCurve::getCurvatureXY(double u) const {
    const V3D d1 = getDerivation(u), d2 = getSecondDerivation(u);
    return planeCurvature(d1.x, d1.y, d2.x, d2.y);
}

double ParamCurve::getCurvatureYZ(double u) const {
    const V3D d1 = getDerivation(u), d2 = getSecondDerivation(u);
    return planeCurvature(d1.y, d1.z, d2.y, d2.z);
}

double ParamCurve::getCurvatureZX(double u) const {
    const V3D d1 = getDerivation(u), d2 = getSecondDerivation(u);
    // z comes before x to keep the cyclic axis order; swapping them would flip the sign.
    return planeCurvature(d1.z, d1.x, d2.z, d2.x);
}

// ------------------------------------------------------------------ ParamLine

ParamLine::~ParamLine() = default;

P3D ParamLine::getPoint(double u) const {
    double s = 0.0, e = 0.0;
    getParams(s, e);
    // On the domain [0, 2], u = 1 gives t = 0.5, the midpoint.
    const double t = u / (e - s);
    return AffinComb(endPoint, t, startPoint);
}

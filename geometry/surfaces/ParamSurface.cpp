/*
 * Derives tangents, normals, curvatures, projections, line intersections and a render net from a
 * surface's point function. Numeric derivatives sample getPoint at five places inside the domain;
 * the fundamental forms are built from the derivatives, and the curvature methods and Newton
 * callbacks build on those. First derivatives leave their samples in a shared cache and advance
 * cacheStamp, which lets getNet reuse the centre sample as vertex position. Domain and parameter
 * mesh are reference counted and shared between copies. Numeric derivatives need a domain that
 * contains the point; otherwise they report an error and give a zero vector.
 */
#include "geometry/surfaces/ParamSurface.h"

#include "geometry/core/BBox2D.h"
#include "geometry/core/KexError.h"
#include "geometry/curves/NumericHelpers.h"
#include "geometry/curves/ParamCurve2D.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/surfaces/CurveOnSurface.h"
#include "geometry/triangulation/Domain2D.h"

#include <cmath>

// ---------------------------------------------------------------- SurfaceWithBorder

SurfaceWithBorder::~SurfaceWithBorder() = default;

// Fallback for surfaces that supply no normal: it reports and gives a zero vector, so a caller
// must be ready for a result without unit length.
V3D SurfaceWithBorder::getNormalP2D(const P2D&) const {
    KexError(4, "SurfaceWithBorder::getNormalP2D", "tried to call unimplemented function");
    return V3D(0.0, 0.0, 0.0);
}

P2D SurfaceWithBorder::projectPoint(const P3D&, const P2D&) {
    KexError(4, "SurfaceWithBorder::projectPoint startP2D", "tried to call unimplemented function");
    return P2D(0.0, 0.0);
}

// Forwards to the P2D overload, which a subclass can override; points of kind 1 get a zero vector
// without the surface being asked.
V3D SurfaceWithBorder::getNormalP2D(const SurfacePoint& p) const {
    if (p.kind == 1) return V3D(0.0, 0.0, 0.0);
    return getNormalP2D(p.param);
}

// A start of kind 1 cannot seed the parameter search, so the answer is again a point built from
// three coordinates, without any projection.
SurfacePoint SurfaceWithBorder::projectPoint(const P3D& q, const SurfacePoint& start) {
    if (start.kind == 1) return SurfacePoint(0.0, 0.0, 0.0);
    const P2D p = projectPoint(q, start.param);
    return SurfacePoint(p.x, p.y);
}

// ---------------------------------------------------------------- construction

ParamSurface::ParamSurface() = default;

// The copy begins with a reference count of its own, since the count belongs to the object and not
// to its contents. Domain and mesh are shared, not duplicated.
ParamSurface::ParamSurface(const ParamSurface& other)
    : SurfaceWithBorder(other), RefCounter(), useCache(other.useCache) {
    shareFrom(other);
}

// Takes over the caller's reference to the domain: no reference is added here, yet the destructor
// gives one back.
ParamSurface::ParamSurface(Domain2D* d) : domain(d), useCache(0) {}

ParamSurface& ParamSurface::operator=(const ParamSurface& other) {
    if (this == &other) return *this;
    uShift = other.uShift;
    vShift = other.vShift;
    uScale = other.uScale;
    vScale = other.vScale;
    tag1 = other.tag1;
    tag2 = other.tag2;
    maxDepth = other.maxDepth;
    useCache = other.useCache;
    for (int i = 0; i < 5; ++i) cache[i] = other.cache[i];
    cacheCentral = other.cacheCentral;
    // The cached samples have just been replaced, so the stamp must move on; it changes whenever
    // the cache contents do.
    ++cacheStamp;
    // Take the new references before giving back the old ones: both may be
    // the same objects.
    Domain2D* oldDomain = domain;
    Mesh2D* oldMesh = paramMesh;
    domain = nullptr;
    paramMesh = nullptr;
    shareFrom(other);
    RefCounter_releaseAndDelete(oldDomain);
    RefCounter_releaseAndDelete(oldMesh);
    return *this;
}

// Overwrites both pointers without releasing what they held, so the caller must have saved or
// cleared them first. The vertexArray is not taken over.
void ParamSurface::shareFrom(const ParamSurface& other) {
    domain = other.domain;
    paramMesh = other.paramMesh;
    if (domain) RefCounter_addRef(domain);
    if (paramMesh) RefCounter_addRef(paramMesh);
}

ParamSurface::~ParamSurface() {
    RefCounter_releaseAndDelete(domain);
    RefCounter_releaseAndDelete(paramMesh);
    RefCounter_releaseAndDelete(vertexArray);
}

// ---------------------------------------------------------------- accessors

P3D ParamSurface::getPoint(const P2D&) const {
    KexError(4, "ParamSurface::getPoint", "tried to call unimplemented getPoint");
    return P3D(0.0, 0.0, 0.0);
}

// Stores the pointer without adding a reference, so the surface takes over the one the caller
// holds. The early return matters: releasing the current domain could delete the very object about
// to be stored.
void ParamSurface::setDomain(Domain2D* d) {
    if (d == domain) return;
    RefCounter_releaseAndDelete(domain);
    domain = d;
}

// Gives the lower corner of the domain's box and its longer side, one length for both directions:
// a box of 3 by 2 gives side 3. Without a domain it is the unit square at the origin.
void ParamSurface::getDomainSquare(double& uLow, double& vLow, double& side) const {
    if (!domain) {
        uLow = 0.0;
        vLow = 0.0;
        side = 1.0;
        return;
    }
    BBox2D box;
    domain->getBoundingBox(box);
    uLow = box.min.x;
    vLow = box.min.y;
    side = std::fmax(box.max.x - box.min.x, box.max.y - box.min.y);
}

// Without a domain no point counts as inside, which also makes the numeric derivatives below
// refuse every point.
int ParamSurface::isInDomain(const P2D& p) const { return domain ? domain->contains(p) : 0; }

// Same ownership rule as setDomain: the passed reference is taken over, and setting the present
// mesh again does nothing.
void ParamSurface::setParamMesh(Mesh2D* mesh) {
    if (mesh == paramMesh) return;
    RefCounter_releaseAndDelete(paramMesh);
    paramMesh = mesh;
}

void ParamSurface::normalizeDomain() {
    if (!domain) return;
    double u0 = 0.0, v0 = 0.0, side = 1.0;
    getDomainSquare(u0, v0, side);
    domain->normalize(u0, v0, side);
}

// The new curve takes its parameter range from the 2D curve. It holds a plain pointer to this
// surface, without a reference, so it does not keep the surface alive.
CurveOnSurface* ParamSurface::createCurveOnSurface(ParamCurve2D* curve) {
    CurveOnSurface* c = new CurveOnSurface();
    c->surface = this;
    c->curve2D = curve;
    if (curve) c->setParams(curve->getDomain());
    return c;
}

// ---------------------------------------------------------------- numeric derivatives

namespace {

// Five-point difference weights over f(k h), k = -2 .. 2 (central) or
// k = 0 .. 4 (one-sided, the sign of the offsets giving the direction).
V3D firstCentral(const P3D* f, double h) {
    // At h = 0.01 the factor 1 / (12 h) is 8.3333 and eight times that is 66.6667, the same
    // weights as the general formula below without its rounding.
    if (h == 0.01) {
        // The exact constants for the usual step.
        return (f[0] - f[4]) * 8.333333333333334 + (f[3] - f[1]) * 66.66666666666667;
    }
    return ((f[0] - f[4]) + (f[3] - f[1]) * 8.0) * (1.0 / (12.0 * h));
}

// The weights assume offsets 0, h, .. 4h. With a backward stencil the result is the derivative
// against the axis, so callers negate it. Check with f(x) = x: 48 - 72 + 48 - 12 = 12, times h /
// (12 h), gives 1.
V3D firstOneSided(const P3D* f, double h) {
    const P3D o(0.0, 0.0, 0.0);
    const V3D s =
        (f[0] - o) * -25.0 + (f[1] - o) * 48.0 + (f[2] - o) * -36.0 + (f[3] - o) * 16.0 + (f[4] - o) * -3.0;
    return s * (1.0 / (12.0 * h));
}

// Combines the second differences of step h and 2h so that their leading errors cancel. For f(x) =
// x * x the inner one is 2 h^2 and the outer 8 h^2: 8/3 - 2/3 = 2, the exact value.
V3D secondCentral(const P3D* f, double h) {
    const P3D o(0.0, 0.0, 0.0);
    const V3D inner = (f[1] - o) + (f[3] - o) - (f[2] - o) * 2.0;
    const V3D outer = (f[0] - o) + (f[4] - o) - (f[2] - o) * 2.0;
    const double invH2 = h == 0.01 ? 10000.0 : 1.0 / (h * h);
    return (inner * 1.3333333333333333 - outer * 0.08333333333333333) * invH2;
}

// Works for both directions without a sign change, because reversing the offsets leaves a second
// derivative as it is. The weights are exact for polynomials up to degree three.
V3D secondOneSided(const P3D* f, double h) {
    const P3D o(0.0, 0.0, 0.0);
    const V3D s = (f[0] - o) * 3.0 + (f[1] - o) * -9.0 + (f[2] - o) * 10.0 + (f[3] - o) * -5.0 + (f[4] - o);
    return s * (1.0 / (h * h));
}

// Stencil of the five parameter offsets along one axis: kind 0 central
// (-2 .. 2), 1 backward (0, -1, .., -4), 2 forward (0 .. 4).
struct Stencil {
    // The evaluation point itself is sample 2 for kind 0 but sample 0 for the one-sided kinds.
    int kind = 0;
    double h = 0.01;
    double offset(int i) const {
        switch (kind) {
            case 0:
                return (i - 2) * h;
            case 1:
                return -i * h;
            default:
                return i * h;
        }
    }
};

// Most halvings of the step of a one-sided stencil: the step is then far
// below any tolerance the domains resolve.
constexpr int kMaxStepHalvings = 60;

}  // namespace

namespace {

// Picks the five-point stencil that stays inside the domain along one axis, in mapped parameters.
// In the unit square, a = 0.99 has 1.01 outside and 0.97 inside, so it becomes a backward stencil.
// When neither side fits, the forward one is used.
Stencil chooseStencil(const ParamSurface& s, double a, double b, int direction) {
    auto at = [&](double d) { return direction == 0 ? P2D(a + d, b) : P2D(a, b + d); };
    Stencil st;
    const bool left = s.isInDomain(at(-2.0 * st.h)) != 0;
    const bool right = s.isInDomain(at(2.0 * st.h)) != 0;
    if (left && right) {
        st.kind = 0;
        return st;
    }
    st.kind = left ? 1 : 2;
    const double sign = left ? -1.0 : 1.0;
    // Only the farthest sample is tested while the step shrinks. From the left end of a domain
    // 0.03 wide, 4h = 0.04 falls outside, so h becomes 0.005 and the last sample lies at 0.02. The
    // limit ends the loop when no step fits.
    for (int i = 0; i < kMaxStepHalvings && !s.isInDomain(at(sign * 4.0 * st.h)); ++i) st.h *= 0.5;
    return st;
}

}  // namespace

// Common core of the first and second derivatives along one axis. It removes shift and scale from
// u and v, then picks the stencil and samples getPoint in the mapped parameters, so the step h is
// measured there too.
V3D ParamSurface::numericDerivative(double u, double v, int direction, int order, const char* where) const {
    const double a = (u - uShift) / uScale;
    const double b = (v - vShift) / vScale;
    if (!isInDomain(P2D(a, b))) {
        KexError(4, where, "Point not in Domain");
        return V3D(0.0, 0.0, 0.0);
    }
    const Stencil st = chooseStencil(*this, a, b, direction);
    P3D f[5];
    for (int i = 0; i < 5; ++i) {
        const double d = st.offset(i);
        f[i] = direction == 0 ? getPoint(P2D(a + d, b)) : getPoint(P2D(a, b + d));
    }
    // Only first derivatives fill the cache. The flag records where the centre sample lies, which
    // differs between central and one-sided stencils, and the stamp tells getNet that new samples
    // have arrived.
    if (order == 1) {
        for (int i = 0; i < 5; ++i) cache[i] = f[i];
        cacheCentral = st.kind == 0 ? 1 : 0;
        ++cacheStamp;
        if (st.kind == 0) return firstCentral(f, st.h);
        const V3D d = firstOneSided(f, st.h);
        return st.kind == 1 ? d * -1.0 : d;
    }
    return st.kind == 0 ? secondCentral(f, st.h) : secondOneSided(f, st.h);
}

V3D ParamSurface::getuDerivation(double u, double v) const {
    return numericDerivative(u, v, 0, 1, "ParamSurface:getuDerivation");
}

V3D ParamSurface::getvDerivation(double u, double v) const {
    return numericDerivative(u, v, 1, 1, "ParamSurface:getvDerivation");
}

V3D ParamSurface::getuuDerivation(double u, double v) const {
    return numericDerivative(u, v, 0, 2, "ParamSurface:getuuDerivation");
}

V3D ParamSurface::getvvDerivation(double u, double v) const {
    return numericDerivative(u, v, 1, 2, "ParamSurface:getvvDerivation");
}

// Differentiates getuDerivation along v. When that is the numeric version, this costs 25 point
// evaluations, and the cache afterwards holds the samples of the last v station, not those around
// (u, v).
V3D ParamSurface::getuvDerivation(double u, double v) const {
    const double a = (u - uShift) / uScale;
    const double b = (v - vShift) / vScale;
    if (!isInDomain(P2D(a, b))) {
        KexError(4, "ParamSurface:getuvDerivation", "Point not in Domain");
        return V3D(0.0, 0.0, 0.0);
    }
    const Stencil st = chooseStencil(*this, a, b, 1);
    // The u-derivative along the v stencil, called with unmapped parameters.
    P3D f[5];
    const P3D o(0.0, 0.0, 0.0);
    for (int i = 0; i < 5; ++i) {
        // getuDerivation removes shift and scale itself, so they are put back first. With vShift 1
        // and vScale 2, v = 1.4 gives b = 0.2; the offset 0.02 leads to 0.22 and so to vv = 1.44.
        const double vv = (b + st.offset(i)) * vScale + vShift;
        f[i] = o + getuDerivation(u, vv);
    }
    if (st.kind == 0) return firstCentral(f, st.h);
    const V3D d = firstOneSided(f, st.h);
    return st.kind == 1 ? d * -1.0 : d;
}

// ---------------------------------------------------------------- normal

namespace {

V3D unitCross(const V3D& su, const V3D& sv) { return su.cross(sv).getNormalized(); }

}  // namespace

V3D ParamSurface::getNormalP2D(const P2D& p) const {
    V3D su = getuDerivation(p.x, p.y);
    V3D sv = getvDerivation(p.x, p.y);
    if (su.length() >= 1e-6 && sv.length() >= 1e-6) return unitCross(su, sv);
    // A nearly vanishing tangent gives no usable cross product, so both are taken again by finite
    // differences. The qualified calls bypass any override in a subclass.
    su = ParamSurface::getuDerivation(p.x, p.y);
    sv = ParamSurface::getvDerivation(p.x, p.y);
    return unitCross(su, sv);
}

// ---------------------------------------------------------------- differential geometry

namespace {

// Sets useCache while an operation evaluates and leaves it 0.
class CacheScope {
public:
    // Keeps a reference to the surface's own flag, so the destructor clears it on every way out,
    // including the early return of getGaussMeanCurvature.
    explicit CacheScope(int& flag) : flag_(flag) { flag_ = 1; }
    ~CacheScope() { flag_ = 0; }
    CacheScope(const CacheScope&) = delete;
    CacheScope& operator=(const CacheScope&) = delete;

private:
    int& flag_;
};

}  // namespace

void ParamSurface::getuDerivations(const P2D& p, V3D& su, V3D& suu) {
    CacheScope scope(useCache);
    su = getuDerivation(p.x, p.y);
    suu = getuuDerivation(p.x, p.y);
}

void ParamSurface::getvDerivations(const P2D& p, V3D& sv, V3D& svv) {
    CacheScope scope(useCache);
    sv = getvDerivation(p.x, p.y);
    svv = getvvDerivation(p.x, p.y);
}

void ParamSurface::getAllDerivations(const P2D& p, V3D& su, V3D& suu, V3D& sv, V3D& svv, V3D& suv) {
    CacheScope scope(useCache);
    getuDerivations(p, su, suu);
    getvDerivations(p, sv, svv);
    suv = getuvDerivation(p.x, p.y);
}

void ParamSurface::getFirstFundamentalForm(const P2D& p, double& e, double& f, double& g) const {
    const V3D su = getuDerivation(p.x, p.y);
    const V3D sv = getvDerivation(p.x, p.y);
    e = dot(su, su);
    f = dot(su, sv);
    g = dot(sv, sv);
}

void ParamSurface::getSecondFundamentalForm(const P2D& p, double& l, double& m, double& n) {
    CacheScope scope(useCache);
    const V3D su = getuDerivation(p.x, p.y);
    const V3D sv = getvDerivation(p.x, p.y);
    const V3D nn = unitCross(su, sv);
    l = dot(getuuDerivation(p.x, p.y), nn);
    m = dot(getuvDerivation(p.x, p.y), nn);
    n = dot(getvvDerivation(p.x, p.y), nn);
}

// Computes both fundamental forms in one pass and also returns the tangents. It does not set
// useCache itself; the callers open a CacheScope first.
void ParamSurface::fundamentalForms(const P2D& p, V3D& su, V3D& sv, double& e, double& f, double& g,
                                    double& l, double& m, double& n) {
    su = getuDerivation(p.x, p.y);
    sv = getvDerivation(p.x, p.y);
    e = dot(su, su);
    f = dot(su, sv);
    g = dot(sv, sv);
    const V3D nn = unitCross(su, sv);
    l = dot(getuuDerivation(p.x, p.y), nn);
    m = dot(getuvDerivation(p.x, p.y), nn);
    n = dot(getvvDerivation(p.x, p.y), nn);
}

void ParamSurface::getGaussMeanCurvature(const P2D& p, double& k, double& h) {
    CacheScope scope(useCache);
    V3D su, sv;
    double e, f, g, l, m, n;
    fundamentalForms(p, su, sv, e, f, g, l, m, n);
    const double d = e * g - f * f;
    // The determinant is the squared length of su x sv. Near zero the tangents are parallel or
    // vanish and curvature is undefined, so both values are set to 0 instead of dividing.
    if (std::fabs(d) < 1e-10) {
        k = 0.0;
        h = 0.0;
        return;
    }
    k = (l * n - m * m) / d;
    // This mean value has the opposite sign to getCurvature. With e = g = 1, f = m = 0, l = 2, n =
    // 4 it gives h = -3 and k = 8, while getCurvature gives 2 along u and 4 along v.
    h = (2.0 * f * m - e * n - g * l) / (2.0 * d);
}

namespace {

// Half the difference of the principal curvatures, sqrt(A^2 - K). At an
// umbilic point (a sphere) A^2 and K agree and rounding may leave the
// radicand a hair below zero; the spread is then 0, not NaN.
double principalSpread(double a, double e, double f, double g, double l, double m, double n) {
    const double radicand = a * a - (l * n - m * m) / (e * g - f * f);
    return radicand > 0.0 ? std::sqrt(radicand) : 0.0;
}

}  // namespace

// Returns unit directions in space, with l1 <= l2 in the sign convention of getGaussMeanCurvature.
// The result is 1 when the directions were solved from the forms and 0 when the tangents
// themselves were taken.
int ParamSurface::getPrincipalCurvatures(const P2D& p, V3D& dir1, V3D& dir2, double& l1, double& l2) {
    CacheScope scope(useCache);
    V3D su, sv;
    double e, f, g, l, m, n;
    fundamentalForms(p, su, sv, e, f, g, l, m, n);
    const double a = (2.0 * f * m - e * n - g * l) / (2.0 * e * g - 2.0 * f * f);
    const double b = principalSpread(a, e, f, g, l, m, n);
    l1 = a - b;
    l2 = a + b;
    int result = 0;
    // With f and m near zero the parameter lines already are principal directions, and the
    // quotients below would break down: for e = g = 1, l = 2, n = 4, l2 is -2 and l2 * e + l is 0.
    if (std::fabs(m) < 0.0001 && std::fabs(f) < 0.0001) {
        dir1 = sv;
        dir2 = su;
    } else {
        const double c1 = -(m + f * l1) / (l1 * e + l);
        const double c2 = -(f * l2 + m) / (l2 * e + l);
        dir1 = su * c1 + sv;
        dir2 = su * c2 + sv;
        result = 1;
    }
    dir1 = dir1.getNormalized();
    dir2 = dir2.getNormalized();
    return result;
}

namespace {

// (du, dv) of the minimum (wantMax false) or maximum curvature direction.
P2D curvatureDirection(double e, double f, double g, double l, double m, double n, bool wantMax) {
    if (std::fabs(m) < 0.0001 && std::fabs(f) < 0.0001) {
        const double cu = l / e;
        const double cv = n / g;
        // Compares magnitudes, not signed values. On a tie u counts as minimum and v as maximum,
        // so the two queries still give different directions.
        const bool uIsMin = std::fabs(cv) >= std::fabs(cu);
        const bool alongU = wantMax ? !uIsMin : uIsMin;
        return alongU ? P2D(1.0, 0.0) : P2D(0.0, 1.0);
    }
    const double a = (2.0 * f * m - e * n - g * l) / (2.0 * e * g - 2.0 * f * f);
    const double b = principalSpread(a, e, f, g, l, m, n);
    const double lo = a - b;
    const double hi = a + b;
    double lambda;
    // Again ordered by magnitude: with lo = -4 and hi = 1 the maximum is lo. On equal magnitudes
    // the maximum takes hi and the minimum lo, which keeps them apart.
    if (wantMax)
        lambda = std::fabs(lo) > std::fabs(hi) ? lo : hi;
    else
        lambda = std::fabs(hi) < std::fabs(lo) ? hi : lo;
    return P2D(-(lambda * f + m) / (lambda * e + l), 1.0);
}

}  // namespace

P2D ParamSurface::getMinCurvatureDirection(const P2D& p) {
    CacheScope scope(useCache);
    V3D su, sv;
    double e, f, g, l, m, n;
    fundamentalForms(p, su, sv, e, f, g, l, m, n);
    return curvatureDirection(e, f, g, l, m, n, false);
}

P2D ParamSurface::getMaxCurvatureDirection(const P2D& p) {
    CacheScope scope(useCache);
    V3D su, sv;
    double e, f, g, l, m, n;
    fundamentalForms(p, su, sv, e, f, g, l, m, n);
    return curvatureDirection(e, f, g, l, m, n, true);
}

// Normal curvature along a direction in the parameter plane, the second form divided by the first.
// The length of dir cancels, so it need not be a unit vector, but a zero vector ends in the error
// branch.
double ParamSurface::getCurvature(const P2D& p, const P2D& dir) {
    CacheScope scope(useCache);
    V3D su, sv;
    double e, f, g, l, m, n;
    fundamentalForms(p, su, sv, e, f, g, l, m, n);
    const double den = e * dir.x * dir.x + 2.0 * f * dir.x * dir.y + g * dir.y * dir.y;
    if (std::fabs(den) < 1e-15) {
        KexError(4, "ParamSurface::getCurvature", "First fundamental Form equal zero, can not proceed!");
        return 0.0;
    }
    return (l * dir.x * dir.x + 2.0 * m * dir.x * dir.y + n * dir.y * dir.y) / den;
}

void ParamSurface::getNormalDerivatives(double u, double v, V3D& nrm, V3D& nu, V3D& nv) {
    CacheScope scope(useCache);
    const P2D p(u, v);
    nrm = getNormalP2D(p);
    V3D su, sv;
    double e, f, g, l, m, n;
    fundamentalForms(p, su, sv, e, f, g, l, m, n);
    const double d = e * g - f * f;
    // The Weingarten equations: the derivatives of a unit normal lie in the tangent plane and are
    // written there in terms of su and sv. They need d to be nonzero, that is, independent
    // tangents.
    nu = (su * (f * m - g * l) + sv * (f * l - e * m)) * (1.0 / d);
    nv = (su * (f * n - g * m) + sv * (f * m - e * n)) * (1.0 / d);
}

// ---------------------------------------------------------------- Newton

namespace {

struct ProjectionTarget {
    ParamSurface* surface;
    P3D q;
};

struct LineTarget {
    ParamSurface* surface;
    P3D a;
    V3D d;
};

// The solver's matrix and vectors are indexed from 1, so row 1 holds x and index 0 stays unused.
void setColumn(float** j, int c, const V3D& v) {
    j[1][c] = float(v.x);
    j[2][c] = float(v.y);
    j[3][c] = float(v.z);
}

void setNegated(float* r, const V3D& v) {
    r[1] = float(-v.x);
    r[2] = float(-v.y);
    r[3] = float(-v.z);
}

// Equations for the foot point: S(u, v) + s * n(u, v) = q, with s the signed offset along the
// normal. The right side is the negated residual that a Newton step needs, and since n varies with
// u and v, its derivatives enter the first two columns.
void projectionFunction(void* context, float* x, float** j, float* r) {
    ProjectionTarget& t = *static_cast<ProjectionTarget*>(context);
    const double u = x[1], v = x[2], s = x[3];
    V3D n, nu, nv;
    t.surface->getNormalDerivatives(u, v, n, nu, nv);
    const V3D su = t.surface->getuDerivation(u, v);
    const V3D sv = t.surface->getvDerivation(u, v);
    const P3D p = t.surface->getPoint(P2D(u, v));
    setNegated(r, (p + n * s) - t.q);
    setColumn(j, 1, su + nu * s);
    setColumn(j, 2, sv + nv * s);
    setColumn(j, 3, n);
}

// Equations for a + s * d = S(u, v). The surface enters with a minus sign, hence the negated
// tangents in the first two columns.
void lineFunction(void* context, float* x, float** j, float* r) {
    LineTarget& t = *static_cast<LineTarget*>(context);
    const double u = x[1], v = x[2], s = x[3];
    const P3D p = t.surface->getPoint(P2D(u, v));
    setNegated(r, (t.a + t.d * s) - p);
    setColumn(j, 1, t.surface->getuDerivation(u, v) * -1.0);
    setColumn(j, 2, t.surface->getvDerivation(u, v) * -1.0);
    setColumn(j, 3, t.d);
}

constexpr int kNewtonSteps = 5;
constexpr float kNewtonTolerance = 0.0001f;

}  // namespace

P2D ParamSurface::projectPoint(const P3D& q, const P2D& startP2D) {
    ProjectionTarget target{this, q};
    // The third unknown starts as the distance from q to the start point. Newton's method
    // converges locally, so the start should lie near the wanted foot point.
    float x[4] = {0.0f, float(startP2D.x), float(startP2D.y), float((q - getPoint(startP2D)).length())};
    newton_solve(kNewtonSteps, x, 3, kNewtonTolerance, kNewtonTolerance, &target, projectionFunction);
    return P2D(x[1], x[2]);
}

// On entry u, v and t are the starting guess. They are overwritten only when the solver returns 0,
// so after a result of 0 from this method they still hold the guess.
int ParamSurface::intersectLine(double& u, double& v, double& t, const P3D& a, const V3D& d) {
    LineTarget target{this, a, d};
    float x[4] = {0.0f, float(u), float(v), float(t)};
    if (newton_solve(kNewtonSteps, x, 3, kNewtonTolerance, kNewtonTolerance, &target, lineFunction) != 0)
        return 0;
    u = x[1];
    v = x[2];
    t = x[3];
    return 1;
}

// ---------------------------------------------------------------- net

Mesh3D* ParamSurface::getNet() {
    GrVertexArray* params = paramMesh ? paramMesh->getVertexArray() : nullptr;
    const int count = params ? params->getNumVertices() : 0;
    if (count == 0) {
        KexError(4, "ParamSurface::getNet", "Parameters not set");
        return nullptr;
    }
    // The net takes over the triangles of the parameter mesh, so vertex i of the net must stay the
    // image of parameter vertex i. Its first vertex array is swapped for one with normals and
    // texture coordinates before the old reference is given back.
    Mesh3D* net = new Mesh3D(*paramMesh);
    GrVertexArray* old = net->getVertexArray();
    GrVertexArray* array = new GrVertexArray(count, GRV_NORMAL | GRV_TEXTURE, 3);
    net->setVertexArray(array);
    RefCounter_releaseAndDelete(old);

    BBox2D box;
    if (domain)
        domain->getBoundingBox(box);
    else
        box = paramMesh->getBoundingBox();
    const double w = box.max.x - box.min.x;
    const double h = box.max.y - box.min.y;
    for (int i = 0; i < count; ++i) {
        const P2D p = params->getP2D(i);
        // The stamp is read before the normal is computed, since a subclass with its own
        // derivatives may leave the cache untouched and holding samples of an earlier vertex.
        const unsigned stamp = cacheStamp;
        const V3D n = getNormalP2D(p);
        // The cached centre is this vertex's point only when the normal has
        // just evaluated a numeric first derivative.
        const P3D position = useCache && cacheStamp != stamp ? cachedCentre() : getPoint(p);
        array->setP3D(i, position);
        array->setNormal(i, n);
        // Texture coordinates are the position within the box, from 0 to 1: p.x = 3 in a box from
        // 2 to 6 gives 0.25. A box without extent in one direction gives 0 there instead of
        // dividing by zero.
        array->setTexCoord(
            i, P2D(w != 0.0 ? (p.x - box.min.x) / w : 0.0, h != 0.0 ? (p.y - box.min.y) / h : 0.0));
    }
    return net;
}

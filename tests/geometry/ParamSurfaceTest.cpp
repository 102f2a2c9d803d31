/*
 * Compares parametric surfaces with planes, spheres, cylinders and a parabolic sheet whose points,
 * normals and curvatures can be worked out by hand. Helpers build a surface together with its
 * domain and, where a net is wanted, a parameter mesh; the net then has one space vertex for each
 * parameter vertex, in the same order. Numeric derivatives need a domain, as it decides whether a
 * stencil is central or one-sided and whether a point is refused. Other tests cover projection,
 * line intersection, shared ownership and curves laid on a surface.
 */
#include "geometry/surfaces/ParamSurface.h"

#include "geometry/curves/Domain1D.h"
#include "geometry/curves/ParamCurve.h"
#include "geometry/curves/ParamCurve2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/surfaces/CurveOnSurface.h"
#include "geometry/surfaces/RotSurface.h"
#include "geometry/surfaces/SphereSurface.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/Domain2D.h"
#include "tests/geometry/SurfaceTestSupport.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Compares each coordinate by itself, so tol bounds the error per axis and not the distance.
void expectNear(const P3D& a, const P3D& b, double tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

void expectNear(const V3D& a, const V3D& b, double tol, const char* what = "") {
    expectNear(P3D(a.x, a.y, a.z), P3D(b.x, b.y, b.z), tol, what);
}

// A sphere over the usual rectangle with a regular parameter mesh.
std::unique_ptr<SphereSurface> meshedSphere(double r, const P3D& c, int nx, int ny) {
    auto s = std::make_unique<SphereSurface>(r, c);
    auto* d = new RectangleDomain2D(P2D(0, 0), P2D(2 * kPi, kPi));
    s->setDomain(d);
    // The mesh comes from the same rectangle the surface holds, so its vertices are valid
    // parameters of the surface.
    s->setParamMesh(d->triangulate(nx, ny));
    return s;
}

// The straight profile from (1, 0, 0) to (1, 0, 1) over [0, 1].
std::unique_ptr<ParamLine> unitProfile() {
    auto line = std::make_unique<ParamLine>(P3D(1, 0, 0), P3D(1, 0, 1));
    line->setParams(new Domain1D(0.0, 1.0));
    // Gives up the creator's hold; the line keeps the domain alive from here on.
    RefCounter_release(line->getDomain());
    return line;
}

// z = u^2 over the unit square.
std::unique_ptr<test::FunctionSurface> parabolicSheet() {
    return std::make_unique<test::FunctionSurface>(P2D(0, 0), P2D(1, 1),
                                                   [](double u, double v) { return P3D(u, v, u * u); });
}

}  // namespace

TEST(SurfaceWithBorder, BaseOperationsReportUnimplemented) {
    test::KexCapture cap;
    SurfaceWithBorder s;
    EXPECT_EQ(s.getNormalP2D(P2D(1, 2)), V3D(0, 0, 0));
    EXPECT_EQ(s.projectPoint(P3D(1, 2, 3), P2D(0, 0)), P2D(0, 0));
    // One report for each of the two calls above.
    EXPECT_EQ(cap.count(), 2u);
    EXPECT_TRUE(cap.has(4, "tried to call unimplemented function"));
    EXPECT_EQ(s.getBorder(), nullptr);
    EXPECT_EQ(s.typeInfo().name(), "SurfaceWithBorder");

    // The convenience forms: a space point answers zero without a call.
    cap.clear();
    // Three coordinates make a space point (kind 1), two make a parameter point (kind 0); the kind
    // decides which of the convenience forms do any work.
    const SurfacePoint spaceStart(1.0, 2.0, 3.0);
    EXPECT_EQ(s.projectPoint(P3D(0, 0, 0), spaceStart).kind, 1);
    EXPECT_EQ(s.getNormalP2D(spaceStart), V3D(0, 0, 0));
    EXPECT_TRUE(cap.empty());

    ParamSurface p;
    EXPECT_EQ(p.getPoint(1.0, 1.0), P3D(0, 0, 0));
    EXPECT_TRUE(cap.has(4, "tried to call unimplemented getPoint"));
    // Neither a domain nor a parameter mesh has been set, so there is nothing to build a net from.
    EXPECT_EQ(p.getNet(), nullptr);
    EXPECT_TRUE(cap.has(4, "Parameters not set"));
}

TEST(SphereSurface, PolesEquatorAndAnalyticDerivatives) {
    SphereSurface s(1.0, P3D(0, 0, 0));
    EXPECT_EQ(s.typeInfo().name(), "SphereSurface");
    // The second parameter runs from pole to pole: v = 0 is the south pole, pi / 2 the equator and
    // pi the north pole.
    expectNear(s.getPoint(0.0, 0.0), P3D(0, 0, -1), 1e-9, "south pole");
    expectNear(s.getPoint(0.0, kPi), P3D(0, 0, 1), 1e-9, "north pole");
    expectNear(s.getPoint(kPi / 2, kPi / 2), P3D(0, 1, 0), 1e-9, "equator");

    // Against the numeric derivatives of the base class inside the rectangle.
    s.setDomain(new RectangleDomain2D(P2D(0, 0), P2D(2 * kPi, kPi)));
    for (const P2D p : {P2D(0.7, 0.9), P2D(2.5, 1.6), P2D(4.0, 2.2)}) {
        // The qualified call bypasses the sphere's override and runs the numeric version on the
        // same object.
        expectNear(s.getuDerivation(p.x, p.y), s.ParamSurface::getuDerivation(p.x, p.y), 1e-6, "u");
        expectNear(s.getvDerivation(p.x, p.y), s.ParamSurface::getvDerivation(p.x, p.y), 1e-6, "v");
        expectNear(s.getuuDerivation(p.x, p.y), s.ParamSurface::getuuDerivation(p.x, p.y), 1e-5, "uu");
        expectNear(s.getvvDerivation(p.x, p.y), s.ParamSurface::getvvDerivation(p.x, p.y), 1e-5, "vv");
        expectNear(s.getuvDerivation(p.x, p.y), s.ParamSurface::getuvDerivation(p.x, p.y), 1e-5, "uv");
    }
}

TEST(SphereSurface, NetMatchesAnalyticPointsAndNormals) {
    const P3D centre(1, -2, 3);
    auto s = meshedSphere(2.0, centre, 9, 7);
    std::unique_ptr<Mesh3D> net(s->getNet());
    ASSERT_TRUE(net);
    const Mesh2D* params = s->getParamMesh();
    ASSERT_EQ(net->vertexCount(), params->vertexCount());
    EXPECT_EQ(net->elementCount(), params->elementCount());
    GrVertexArray* va = net->getVertexArray();
    // The array must carry normals and texture coordinates before the loop may read them.
    ASSERT_TRUE(va->getMode() & GRV_NORMAL);
    ASSERT_TRUE(va->getMode() & GRV_TEXTURE);
    for (int i = 0; i < net->vertexCount(); ++i) {
        const P2D p = params->getVertex(i);
        // The latitude, from -pi / 2 at the south pole to pi / 2 at the north pole.
        const double w = p.y - kPi / 2;
        const P3D expected =
            centre + V3D(2 * std::cos(p.x) * std::cos(w), 2 * std::sin(p.x) * std::cos(w), 2 * std::sin(w));
        expectNear(net->getVertex(i), expected, 1e-5, "position");
        // The offset from the centre has length 2, so half of it is the outward unit normal.
        expectNear(va->getNormal(i), (expected - centre) * 0.5, 1e-5, "normal");
        const P2D tex = va->getTexCoord(i);
        // Texture coordinates are the parameters scaled to [0, 1] over the rectangle.
        EXPECT_NEAR(tex.x, p.x / (2 * kPi), 1e-6);
        EXPECT_NEAR(tex.y, p.y / kPi, 1e-6);
    }
}

TEST(RotSurface, CylinderOfASegment) {
    auto line = unitProfile();
    RotSurface r(line.get());
    EXPECT_EQ(r.typeInfo().name(), "RotSurface");
    // Without an axis given, the profile turns about the z axis: its middle (1, 0, 0.5) goes to
    // (0, 1, 0.5) after a quarter turn.
    expectNear(r.getPoint(0.5, kPi / 2), P3D(0, 1, 0.5), 1e-9);
    const BBox2D box = r.getDomain()->getBoundingBox();
    EXPECT_NEAR(box.min.x, 0.0, 1e-12);
    EXPECT_NEAR(box.max.x, 1.0, 1e-12);
    EXPECT_NEAR(box.min.y, 0.0, 1e-12);
    // The default full turn ends at this decimal, about 1.2e-9 short of 2 * pi; with a tolerance
    // of 1e-12, 2 * kPi would not match.
    EXPECT_NEAR(box.max.y, 6.283185306, 1e-12);

    // Axis through another point and an angle domain of half a turn.
    RotSurface shifted(Domain1D(0.0, kPi), P3D(1, 0, 0), V3D(0, 0, 1), line.get());
    // The profile itself lies on this axis, so no angle moves it.
    expectNear(shifted.getPoint(0.25, kPi), P3D(1, 0, 0.25), 1e-9, "on the axis");
    EXPECT_NEAR(shifted.getDomain()->getBoundingBox().max.y, kPi, 1e-12);

    // A zero axis leaves the profile as it is.
    RotSurface flat(V3D(0, 0, 0), line.get());
    expectNear(flat.getPoint(0.3, 1.0), P3D(1, 0, 0.3), 1e-12);

    // set() replaces axis and domain.
    r.set(Domain1D(0.0, 1.0), P3D(0, 0, 0), V3D(1, 0, 0), line.get());
    EXPECT_NEAR(r.getDomain()->getBoundingBox().max.y, 1.0, 1e-12);
    // A quarter turn about the x axis takes the profile's end (1, 0, 1) to (1, -1, 0). The angle
    // pi / 2 lies beyond the new domain's end at 1.0, yet getPoint evaluates it.
    expectNear(r.getPoint(1.0, kPi / 2), P3D(1, -1, 0), 1e-9);
}

TEST(RotSurface, NetPositionsAndNumericNormalsWithAndWithoutCache) {
    auto line = unitProfile();
    RotSurface r(line.get());
    auto* d = static_cast<RectangleDomain2D*>(r.getDomain());
    r.setParamMesh(d->triangulate(4, 9));
    // Positions and normals must come out the same whether or not the cache is in use.
    for (int cache : {1, 0}) {
        r.setUseCache(cache);
        std::unique_ptr<Mesh3D> net(r.getNet());
        ASSERT_TRUE(net);
        GrVertexArray* va = net->getVertexArray();
        for (int i = 0; i < net->vertexCount(); ++i) {
            const P2D p = r.getParamMesh()->getVertex(i);
            expectNear(net->getVertex(i), P3D(std::cos(p.y), std::sin(p.y), p.x), 1e-6, "position");
            // Su = (0, 0, 1) and Sv the tangent of the circle: the normal
            // points to the axis.
            expectNear(va->getNormal(i), V3D(-std::cos(p.y), -std::sin(p.y), 0), 1e-5, "normal");
        }
    }
}

TEST(ParamSurface, NumericDerivativesAtBordersAndOutside) {
    auto s = parabolicSheet();
    // The second u-derivative is (0, 0, 2) everywhere, so the inner point, the edges and the
    // corner must agree although their stencils differ.
    for (const P2D p : {P2D(0.5, 0.5), P2D(0.0, 0.5), P2D(1.0, 0.5), P2D(0.5, 0.0), P2D(1.0, 1.0)})
        expectNear(s->getuuDerivation(p.x, p.y), V3D(0, 0, 2), 1e-6, "uu");

    // Forward stencil at u = 0, backward at u = 1; the cache holds the five
    // points in stencil order.
    expectNear(s->getuDerivation(0.0, 0.5), V3D(1, 0, 0), 1e-9);
    EXPECT_EQ(s->cachedStencilCentral(), 0);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(s->cachedPoints()[k].x, 0.01 * k, 1e-12);
    expectNear(s->getuDerivation(1.0, 0.5), V3D(1, 0, 2), 1e-9);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(s->cachedPoints()[k].x, 1.0 - 0.01 * k, 1e-12);
    // In the central stencil the point itself sits at index 2, with two samples on either side; in
    // the one-sided ones it is at index 0.
    expectNear(s->getuDerivation(0.5, 0.5), V3D(1, 0, 1), 1e-9);
    EXPECT_EQ(s->cachedStencilCentral(), 1);
    EXPECT_NEAR(s->cachedPoints()[2].x, 0.5, 1e-12);

    test::KexCapture cap;
    // u = 1.5 is outside although v is inside: both parameters are checked, whichever one the
    // derivative is taken in.
    EXPECT_EQ(s->getvDerivation(1.5, 0.5), V3D(0, 0, 0));
    EXPECT_EQ(s->getuvDerivation(0.5, -1.0), V3D(0, 0, 0));
    // Exactly one report per refused call, and it names the method that was asked. The count is
    // asserted first because the entries are then read by index.
    ASSERT_EQ(cap.count(), 2u);
    EXPECT_EQ(cap.reports()[0].where, "ParamSurface:getvDerivation");
    EXPECT_EQ(cap.reports()[1].where, "ParamSurface:getuvDerivation");
    EXPECT_TRUE(cap.has(4, "Point not in Domain"));
}

TEST(ParamSurface, DerivativesEvaluateAtTheMappedParameter) {
    auto s = parabolicSheet();
    // (u, v) maps to ((u - 1) / 2, v): the parameter u runs over [1, 3].
    s->setUShift(1.0);
    s->setUScale(2.0);
    // u = 2 maps to (2 - 1) / 2 = 0.5, where the sheet's derivative is (1, 0, 1). It is taken in
    // the mapped parameter: the factor 1 / 2 of the chain rule is not applied, which would give
    // (0.5, 0, 0.5).
    expectNear(s->getuDerivation(2.0, 0.5), V3D(1, 0, 1), 1e-9);
}

TEST(ParamSurface, CurvaturesOfASphereAndACylinder) {
    auto line = unitProfile();
    RotSurface cyl(line.get());
    double k = 0.0, h = 0.0;
    cyl.getGaussMeanCurvature(P2D(0.5, 2.0), k, h);
    EXPECT_NEAR(k, 0.0, 1e-4);
    // The principal curvatures are 0 and 1, so their product is 0 and their mean 0.5; the sign
    // depends on which way the normal points, hence fabs.
    EXPECT_NEAR(std::fabs(h), 0.5, 1e-4);
    // The curvature computation must not leave the cache switched on, or later calls would run
    // with it.
    EXPECT_EQ(cyl.getUseCache(), 0);
    // Along the profile the cylinder is straight, around it of curvature 1.
    EXPECT_NEAR(cyl.getCurvature(P2D(0.5, 2.0), P2D(1, 0)), 0.0, 1e-4);
    EXPECT_NEAR(std::fabs(cyl.getCurvature(P2D(0.5, 2.0), P2D(0, 1))), 1.0, 1e-4);
    // Directions are given in the parameter plane: (1, 0) runs along the profile, (0, 1) around
    // the axis.
    EXPECT_EQ(cyl.getMinCurvatureDirection(P2D(0.5, 2.0)), P2D(1, 0));
    EXPECT_EQ(cyl.getMaxCurvatureDirection(P2D(0.5, 2.0)), P2D(0, 1));

    SphereSurface s(2.0, P3D(0, 0, 0));
    s.setDomain(new RectangleDomain2D(P2D(0, 0), P2D(2 * kPi, kPi)));
    s.getGaussMeanCurvature(P2D(1.0, 1.2), k, h);
    // Both principal curvatures of a sphere of radius 2 are 1 / 2 in size, so the Gauss curvature
    // is 1 / 4.
    EXPECT_NEAR(k, 0.25, 1e-9);
    V3D d1, d2;
    double l1 = 0.0, l2 = 0.0;
    s.getPrincipalCurvatures(P2D(1.0, 1.2), d1, d2, l1, l2);
    // On a sphere every tangent direction is a principal one, so d1 and d2 are not determined and
    // only the values are compared.
    EXPECT_NEAR(std::fabs(l1), 0.5, 1e-6);
    EXPECT_NEAR(std::fabs(l2), 0.5, 1e-6);

    test::KexCapture cap;
    // A zero direction makes the first fundamental form, the divisor of the normal curvature,
    // zero; the call reports and answers 0.
    EXPECT_EQ(s.getCurvature(P2D(1.0, 1.2), P2D(0, 0)), 0.0);
    EXPECT_TRUE(cap.has(4, "First fundamental Form equal zero, can not proceed!"));
    // The early exit has to leave the cache flag off as well.
    EXPECT_EQ(s.getUseCache(), 0);
}

TEST(ParamSurface, ProjectPointOntoSphereAndPlane) {
    SphereSurface s(2.0, P3D(0, 0, 1));
    s.setDomain(new RectangleDomain2D(P2D(0, 0), P2D(2 * kPi, kPi)));
    const P2D target(1.1, 1.9);
    const P3D onSurface = s.getPoint(target);
    // Moves the point out along its own radius, which leaves its nearest point on the sphere, and
    // so the expected parameters, unchanged.
    const P3D outside = P3D(0, 0, 1) + (onSurface - P3D(0, 0, 1)) * 1.5;
    const P2D found = s.projectPoint(outside, P2D(1.0, 1.8));
    EXPECT_NEAR(found.x, target.x, 1e-3);
    EXPECT_NEAR(found.y, target.y, 1e-3);

    auto plane = std::make_unique<test::FunctionSurface>(P2D(0, 0), P2D(1, 1),
                                                         [](double u, double v) { return P3D(u, v, 0.0); });
    const P2D foot = plane->projectPoint(P3D(0.3, 0.6, 2.0), P2D(0.5, 0.5));
    EXPECT_NEAR(foot.x, 0.3, 1e-4);
    EXPECT_NEAR(foot.y, 0.6, 1e-4);

    // This form wraps the same search and hands back a parameter point, so the foot is read from
    // param.
    const SurfacePoint result = plane->projectPoint(P3D(0.3, 0.6, -1.0), SurfacePoint(0.5, 0.5));
    EXPECT_EQ(result.kind, 0);
    EXPECT_NEAR(result.param.x, 0.3, 1e-4);
}

TEST(ParamSurface, IntersectLineMeetsOrLeavesTheStartAlone) {
    SphereSurface s(1.0, P3D(0, 0, 0));
    s.setDomain(new RectangleDomain2D(P2D(0, 0), P2D(2 * kPi, kPi)));
    // The three values are both the start of the search and, on success, its result.
    double u = 0.7, v = 1.4, t = 0.9;
    const V3D dir = V3D(1, 1, 0).getNormalized();
    ASSERT_EQ(s.intersectLine(u, v, t, P3D(0, 0, 0), dir), 1);
    // From the centre along (1, 1, 0) the line meets the unit sphere on the equator, a distance of
    // 1 away.
    EXPECT_NEAR(u, kPi / 4, 1e-3);
    EXPECT_NEAR(v, kPi / 2, 1e-3);
    EXPECT_NEAR(t, 1.0, 1e-3);

    // A line parallel to a plane has a singular Jacobian: nothing changes.
    auto plane = std::make_unique<test::FunctionSurface>(P2D(0, 0), P2D(1, 1),
                                                         [](double a, double b) { return P3D(a, b, 0.0); });
    u = 0.5, v = 0.5, t = 0.0;
    EXPECT_EQ(plane->intersectLine(u, v, t, P3D(0, 0, 1), V3D(1, 0, 0)), 0);
    EXPECT_EQ(u, 0.5);
    EXPECT_EQ(v, 0.5);
    EXPECT_EQ(t, 0.0);
    // Through the plane from above.
    ASSERT_EQ(plane->intersectLine(u, v, t, P3D(0.2, 0.7, 3.0), V3D(0, 0, -1)), 1);
    EXPECT_NEAR(u, 0.2, 1e-5);
    EXPECT_NEAR(v, 0.7, 1e-5);
    EXPECT_NEAR(t, 3.0, 1e-5);
}

TEST(ParamSurface, CopiesShareDomainAndMesh) {
    auto source = meshedSphere(1.0, P3D(0, 0, 0), 3, 3);
    auto copy = std::make_unique<SphereSurface>(*source);
    SphereSurface assigned;
    assigned = *source;
    EXPECT_EQ(copy->getDomain(), source->getDomain());
    EXPECT_EQ(assigned.getParamMesh(), source->getParamMesh());
    // Destroys the first holder; the domain and mesh have to live on through the copies, which the
    // checks below make use of.
    source.reset();
    ASSERT_TRUE(copy->getDomain());
    EXPECT_NE(copy->isInDomain(P2D(1, 1)), 0);
    std::unique_ptr<Mesh3D> net(copy->getNet());
    ASSERT_TRUE(net);
    EXPECT_EQ(net->vertexCount(), copy->getParamMesh()->vertexCount());
    EXPECT_DOUBLE_EQ(assigned.radius, 1.0);
}

TEST(CurveOnSurface, FollowsTheSurfaceAlongTheParameterCurve) {
    SphereSurface s(1.0, P3D(0, 0, 0));
    // Created by the test, which keeps its own hold until the release at the end.
    auto* equator = new ParamLine2D(P2D(0, kPi / 2), P2D(2 * kPi, kPi / 2));
    {
        std::unique_ptr<CurveOnSurface> c(s.createCurveOnSurface(equator));
        EXPECT_EQ(c->typeInfo().name(), "CurveOnSurface");
        EXPECT_EQ(c->surface, &s);
        EXPECT_EQ(c->curve2D, equator);
        // A quarter of the parameter line is u = pi / 2 at v = pi / 2, the point (0, 1, 0) of the
        // equator.
        expectNear(c->getPoint(0.25), P3D(0, 1, 0), 1e-9);
        expectNear(c->getStartPoint(), s.getPoint(equator->getStartPoint()), 1e-12);
        double a = 0.0, b = 0.0;
        c->getParams(a, b);
        EXPECT_EQ(a, 0.0);
        EXPECT_EQ(b, 1.0);
        // Sampled points, arc length and derivatives come from the surface.
        std::unique_ptr<P3D[]> pts(c->getPoly(5));
        ASSERT_TRUE(pts);
        // Five points over [0, 1] with both ends included lie 1 / 4 apart.
        for (int i = 0; i < 5; ++i) expectNear(pts[i], s.getPoint(equator->getPoint(i / 4.0)), 1e-9);
        EXPECT_NEAR(c->getArcLength(1.0), 2 * kPi, 1e-2);
        // The curve covers 2 * pi of angle per unit of its parameter, so the unit tangent (0, 1,
        // 0) is scaled by 2 * pi.
        expectNear(c->getDerivation(0.0), V3D(0, 2 * kPi, 0), 1e-3);
    }
    // The surface and the 2D curve survive the curve on the surface.
    EXPECT_EQ(equator->getPoint(0.5), P2D(kPi, kPi / 2));
    expectNear(s.getPoint(0.0, kPi / 2), P3D(1, 0, 0), 1e-9);
    RefCounter_releaseAndDelete(equator);
}

TEST(ParamSurface, NormalFallsBackToNumericDerivativesAtAPole) {
    // An analytic u-derivative that vanishes (as at a pole of a sphere) while
    // the surface itself is the tilted plane z = u.
    struct PoleSurface : test::FunctionSurface {
        PoleSurface()
            : FunctionSurface(P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, u); }) {}
        // Makes the cross product of the overridden derivatives vanish, so they give no normal.
        V3D getuDerivation(double, double) const override { return V3D(0, 0, 0); }
    };
    PoleSurface s;
    test::KexCapture cap;
    // The numeric derivatives are Su = (1, 0, 1) and Sv = (0, 1, 0); their cross product is (-1,
    // 0, 1), of length sqrt(2).
    expectNear(s.getNormalP2D(0.5, 0.0), V3D(-1, 0, 1) * (1 / std::sqrt(2.0)), 1e-9);
    // The fallback is a normal path and not a failure, so it reports nothing.
    EXPECT_TRUE(cap.empty());
}

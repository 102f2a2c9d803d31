/*
 * Turns curves into nets and checks the result: a Polygon1D holds curve parameters, a Polygon2D or
 * Polygon3D the points at them. The test curves wrap a plain function of u, so expected points can
 * be worked out by hand. A parameter net comes from getNet with a tolerance or from
 * getApproxPolygon, and goes back into getNet to give the points. worstDeviation measures a net by
 * sampling the curve itself.
 */
#include "geometry/core/Segment3D.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/ParamCurve.h"
#include "geometry/curves/ParamCurve2D.h"
#include "geometry/curves/PolygonalLine2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh3D.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

template <typename Base, typename Point>
class Function : public Base {
public:
    using Fn = Point (*)(double);
    Function(Fn fn, double start, double end) : Base(new Domain1D(start, end)), f(fn) {
        // Base has taken the domain by now, so giving up the reference from new leaves the curve
        // as its sole holder. The this-> is required because domain is a member of a dependent
        // base, where plain lookup does not find it.
        RefCounter_release(this->domain);  // held by this curve alone
    }
    // u is passed on without clamping, so where a test sees a parameter held inside the domain,
    // getNet did it.
    Point getPoint(double u) const override { return f(u); }
    Fn f;
};

using Curve3 = Function<ParamCurve, P3D>;
using Curve2 = Function<ParamCurve2D, P2D>;

P3D line3(double u) { return P3D(u, 2 * u, 0); }
P3D wave3(double u) { return P3D(u, std::sin(3 * u), 0.5 * u); }
P2D wave2(double u) { return P2D(u, std::sin(3 * u)); }

std::vector<double> values(const Polygon1D& net) {
    std::vector<double> v;
    for (int i = 0; i < net.vertexCount(); ++i) v.push_back(net.getVertex(i));
    return v;
}

// Largest distance of the curve samples to the chords of the approximation.
template <typename C, typename ToP3D>
double worstDeviation(const C& curve, const Polygon1D& approx, ToP3D to3) {
    // Each interval is sampled at 49 inner parameters and measured against its own chord, not the
    // nearest chord of the net. With fewer than two vertices there is no interval and the result
    // is 0.
    const std::vector<double> u = values(approx);
    double worst = 0.0;
    for (size_t k = 0; k + 1 < u.size(); ++k) {
        const LineSegment3D chord(to3(curve.getPoint(u[k])), to3(curve.getPoint(u[k + 1])));
        for (int i = 1; i < 50; ++i) {
            P3D nearest;
            const double v = u[k] + (u[k + 1] - u[k]) * i / 50.0;
            worst = std::max(worst, chord.distance(to3(curve.getPoint(v)), nearest));
        }
    }
    return worst;
}

// The chords are 3D segments, so planar points are lifted to z = 0, which leaves distances
// unchanged.
P3D same(const P3D& p) { return p; }
P3D lift(const P2D& p) { return P3D(p.x, p.y, 0); }

}  // namespace

TEST(CurveNets, PointNetsFollowTheParameterNet) {
    Curve3 c(line3, 0.0, 1.0);
    Polygon1D params(3, 1);
    params.setVertex(0, -1.0);
    params.setVertex(1, 0.5);
    params.setVertex(2, 7.0);
    std::unique_ptr<Polygon3D> points(c.getNet(params));
    ASSERT_TRUE(points);
    ASSERT_EQ(points->vertexCount(), 3);
    EXPECT_EQ(points->getVertex(0), P3D(0, 0, 0));  // clamped into the domain
    EXPECT_EQ(points->getVertex(1), P3D(0.5, 1, 0));
    EXPECT_EQ(points->getVertex(2), P3D(1, 2, 0));
    EXPECT_TRUE(points->isOpen());

    // The argument type picks the overload: the int 1 asks for one step and gives two points,
    // while a double would be read as a tolerance.
    std::unique_ptr<Polygon3D> two(c.getNet(1));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->vertexCount(), 2);

    Curve2 w(wave2, 0.0, 1.0);
    std::unique_ptr<Polygon2D> planar(w.getNet(params));
    ASSERT_TRUE(planar);
    EXPECT_EQ(planar->getVertex(2), P2D(7, float(std::sin(21.0))));  // not clamped

    test::KexCapture cap;
    ParamLine noDomain(P3D(0, 0, 0), P3D(1, 0, 0));
    EXPECT_EQ(noDomain.getNet(params), nullptr);
    EXPECT_EQ(noDomain.getNet(0.1), nullptr);
    EXPECT_TRUE(cap.has(4, "Parameters not set"));
    ParamLine2D noDomain2;
    EXPECT_EQ(noDomain2.getNet(4), nullptr);
}

TEST(CurveNets, ToleranceNetsRejectToleranceThatCannotEnd) {
    Curve3 c(wave3, 0.0, 1.0);
    Curve2 w(wave2, 0.0, 1.0);
    // NaN is listed because it compares false with everything, so a plain test for tol <= 0 would
    // let it through.
    for (double bad : {0.0, -0.5, std::nan("")}) {
        test::KexCapture cap;
        EXPECT_EQ(c.getNet(bad), nullptr) << bad;
        EXPECT_EQ(c.getApproxPolygon(bad), nullptr) << bad;
        EXPECT_EQ(w.getNet(bad), nullptr) << bad;
        EXPECT_EQ(w.getApproxPolygon(bad), nullptr) << bad;
        EXPECT_TRUE(cap.has(4, "Illegal tolerance")) << bad;
    }
    // A tiny tolerance gives a net capped in size rather than an unbounded one.
    test::KexCapture cap;
    std::unique_ptr<Polygon1D> dense(c.getNet(1e-300));
    ASSERT_TRUE(dense);
    EXPECT_LE(dense->vertexCount(), kMaxCurveSamples);
}

TEST(CurveNets, ToleranceNetCountsFollowTheBending) {
    Curve3 straight(line3, 0.0, 2.0);
    std::unique_ptr<Polygon1D> n1(straight.getNet(0.01));
    ASSERT_TRUE(n1);
    EXPECT_EQ(n1->vertexCount(), 2 * ParamCurve::netDensity);

    ParamLine2D line(P2D(0, 0), P2D(2, 2));
    std::unique_ptr<Polygon1D> n2(line.getNet(0.01));
    ASSERT_TRUE(n2);
    EXPECT_EQ(n2->vertexCount(), 1000);
}

TEST(CurveNets, AdaptivePolygonsStayWithinTheTolerance) {
    Curve3 c(wave3, 0.0, 2.0);
    std::unique_ptr<Polygon1D> a3(c.getApproxPolygon(0.01));
    ASSERT_TRUE(a3);
    EXPECT_LT(a3->vertexCount(), 60);
    EXPECT_LT(worstDeviation(c, *a3, same), 0.011);
    const GrVertexArray* v3 = a3->getVertexArray();
    // The mode bit is asserted before the alpha values are read. Both end vertices carry the
    // marker -100, while inner vertex 1 carries a value no smaller than the tolerance 0.01.
    ASSERT_TRUE(v3->getMode() & 0x10);
    EXPECT_EQ(v3->getAlpha(0), -100.0f);
    EXPECT_EQ(v3->getAlpha(a3->vertexCount() - 1), -100.0f);
    EXPECT_GE(v3->getAlpha(1), 0.01f);

    // The second derivative of sin(3u) is -9 sin(3u), hence the 9 in the bound below: 0.01 * 9 / 8
    // = 0.01125, rounded up to 0.0113.
    Curve2 w(wave2, 0.0, 2.0);
    std::unique_ptr<Polygon1D> a2(w.getApproxPolygon(0.01));
    ASSERT_TRUE(a2);
    // The planar dense net is at most netDensity (10) steps per unit: its own
    // chords may add their sagitta 0.1^2 * 9 / 8 to the tolerance.
    EXPECT_LT(worstDeviation(w, *a2, lift), 0.01 + 0.0113);
    const GrVertexArray* v2 = a2->getVertexArray();
    ASSERT_TRUE(v2->getMode() & 1);
    EXPECT_EQ(v2->getIntensity(0), -100.0f);

    Curve3 straight(line3, 0.0, 1.0);
    std::unique_ptr<Polygon1D> ends(straight.getApproxPolygon(0.001));
    ASSERT_TRUE(ends);
    EXPECT_EQ(values(*ends), (std::vector<double>{0.0, 1.0}));
}

TEST(CurveNets, LinesAndCirclesHaveTheirOwnApproximations) {
    ParamLine l(P3D(0, 0, 0), P3D(1, 1, 1));
    std::unique_ptr<Polygon1D> a(l.getApproxPolygon(1e-9));
    EXPECT_EQ(values(*a), (std::vector<double>{0.0, 1.0}));
    ParamLine2D l2(P2D(0, 0), P2D(1, 1));
    std::unique_ptr<Polygon1D> b(l2.getApproxPolygon(5.0));
    EXPECT_EQ(values(*b), (std::vector<double>{0.0, 1.0}));

    // On a unit circle a chord with sagitta 0.01 spans 2 * acos(0.99), about 0.283 rad. A full
    // turn takes about 22.2 of them, which agrees with 23 vertices.
    Circle2D c(0, 0, 1);
    std::unique_ptr<Polygon1D> n(c.getApproxPolygon(0.01));
    EXPECT_EQ(n->vertexCount(), 23);
    std::unique_ptr<Polygon1D> zero(c.getApproxPolygon(0.0));
    EXPECT_EQ(zero->vertexCount(), 23);  // 0.01 * radius
    // With radius 0 the fallback tolerance 0.01 * radius is 0 too, so it gives no usable step
    // angle; two vertices are still expected.
    Circle2D dot(0, 0, 0);
    std::unique_ptr<Polygon1D> degenerate(dot.getApproxPolygon(0.0));
    ASSERT_TRUE(degenerate);
    EXPECT_EQ(degenerate->vertexCount(), 2);
}

TEST(CurveNets, HeightProfileSmoothingOnAPolyline) {
    // A dense polyline smoothed the way the tour export does it.
    Polygon2D profile(200, 1);
    for (int i = 0; i < 200; ++i) profile.setVertex(i, P2D(i, 10.0 * std::sin(i * 0.05)));
    PolygonalLine2D line(profile);
    // netDensity is static and shared with other tests. It is put back before the first assertion,
    // because a failing ASSERT leaves the function at once.
    const int saved = ParamCurve2D::netDensity;
    ParamCurve2D::netDensity = 10000;
    std::unique_ptr<Polygon1D> approx(line.getApproxPolygon(0.5));
    ParamCurve2D::netDensity = saved;
    ASSERT_TRUE(approx);
    EXPECT_GT(approx->vertexCount(), 2);
    EXPECT_LT(approx->vertexCount(), 200);
    std::unique_ptr<Polygon2D> points(line.getNet(*approx));
    ASSERT_TRUE(points);
    EXPECT_EQ(points->getVertex(0), P2D(0, 0));
    EXPECT_EQ(points->getVertex(points->vertexCount() - 1), line.getEndPoint());
}

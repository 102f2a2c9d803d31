/*
 * Checks curves built on reference-counted domains and control polygons: single Bezier curves, the
 * plain vertex curve, chains of curves and interpolating cubic splines. Helpers create the shared
 * parts, hand them to a curve and drop their own hold, so the curve is left as the owner. Expected
 * values come from hand calculation on small control polygons. Failures don't throw but are
 * reported, and a capture object collects the reports for checking. Control points are kept in
 * single precision, which sets the looser tolerances in some cases.
 */
#include "geometry/curves/BezierCurve.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/Knots1D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The creator holds the returned polygon and must give up that hold with RefCounter_release once a
// curve has taken its own.
Polygon4D* polygonOf(const std::vector<P4D>& points) {
    Polygon4D* p = new Polygon4D(int(points.size()), 1);
    for (size_t i = 0; i < points.size(); ++i) p->setVertex(int(i), points[i]);
    return p;
}

// A Bezier curve that is the only holder of its domain and polygon.
std::unique_ptr<BezierCurve> bezier(const std::vector<P4D>& points, double start, double end,
                                    int rational = 0) {
    Domain1D* d = new Domain1D(start, end);
    Polygon4D* p = polygonOf(points);
    auto curve = std::make_unique<BezierCurve>(d, p, rational);
    // The releases must follow the construction. Before it, nobody else would hold the domain and
    // polygon.
    RefCounter_release(d);
    RefCounter_release(p);
    return curve;
}

// A symmetric arch whose middle is 0.25 * P0 + 0.5 * P1 + 0.25 * P2 = (1, 1).
const std::vector<P4D> kArch = {P4D(0, 0, 0, 1), P4D(1, 2, 0, 1), P4D(2, 0, 0, 1)};

void expectNear(const P3D& a, const P3D& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectNear(const V3D& a, const V3D& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

std::vector<double> netValues(const Polygon1D& net) {
    std::vector<double> v;
    for (int i = 0; i < net.vertexCount(); ++i) v.push_back(net.getVertex(i));
    return v;
}

}  // namespace

TEST(BezierCurve, EvaluatesPointAndDerivativesByDeCasteljau) {
    auto c = bezier(kArch, 0.0, 1.0);
    expectNear(c->getPoint(0.5), P3D(1, 1, 0));
    // The first derivative at the middle is (1, 2) + (1, -2) = (2, 0). The second is 2 * (P0 - 2 *
    // P1 + P2) = (0, -8).
    expectNear(c->getDerivation(0.5), V3D(2, 0, 0));
    expectNear(c->getSecondDerivation(0.5), V3D(0, -8, 0));
    EXPECT_EQ(c->typeInfo().name(), C_Str("BezierCurve"));

    auto wide = bezier(kArch, 0.0, 2.0);
    expectNear(wide->getPoint(1.0), P3D(1, 1, 0));
    // The domain is twice as long, so the same arch is run through at half the speed: the
    // derivative drops from 2 to 1.
    expectNear(wide->getDerivation(1.0), V3D(1, 0, 0));
    // The numeric derivatives of the base agree with the exact ones.
    expectNear(wide->ParamCurve::getDerivation(0.3), wide->getDerivation(0.3), 1e-6);
}

TEST(BezierCurve, RationalCurveDividesByTheWeight) {
    // Control points carry coordinates already multiplied by their weight: (2, 0, 0, 2) stands for
    // the point (1, 0, 0). The line thus runs from x = 1 to x = 2 with slope 1.
    auto c = bezier({P4D(2, 0, 0, 2), P4D(4, 0, 0, 2)}, 0.0, 1.0, 1);
    expectNear(c->getPoint(0.0), P3D(1, 0, 0));
    expectNear(c->getDerivation(0.5), V3D(1, 0, 0));

    // Quarter circle as a rational quadratic: unit distance from the origin
    // everywhere, curvature 1.
    const double h = std::sqrt(0.5);
    auto arc = bezier({P4D(1, 0, 0, 1), P4D(h, h, 0, h), P4D(0, 1, 0, 1)}, 0.0, 1.0, 1);
    for (double u : {0.1, 0.5, 0.8}) {
        const P3D p = arc->getPoint(u);
        // Control points are stored in single precision.
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-6) << u;
        const V3D d1 = arc->getDerivation(u), d2 = arc->getSecondDerivation(u);
        // Curvature is the length of d1 x d2 divided by the cube of the length of d1, and 1 for
        // the unit circle. Both derivatives must include the effect of the weight for this to
        // hold.
        EXPECT_NEAR(d1.cross(d2).length() / std::pow(d1.length(), 3), 1.0, 1e-5) << u;
    }
}

TEST(BezierCurve, MissingDataAndDegenerateDomainsAreReported) {
    test::KexCapture cap;
    BezierCurve empty;
    // A curve without data answers with the origin at weight 1, so callers can tell this from a
    // real point by the report alone.
    EXPECT_EQ(empty.getPointP4D(0.5), P4D(0, 0, 0, 1));
    EXPECT_TRUE(cap.has(4, "Control points or param range not defined"));

    auto c = bezier(kArch, 0.0, 1.0);
    // The domain is shortened after construction, through the pointer the curve gives out. A
    // length of 5e-6 is positive but already counts as illegal, and results become infinite.
    c->getDomain()->end = 5e-6;
    const P3D p = c->getPoint(0.0);
    EXPECT_TRUE(cap.has(4, "Illegal param range, loparam >=hiparam"));
    EXPECT_TRUE(std::isinf(p.x));
    EXPECT_TRUE(std::isinf(c->getDerivation(0.0).x));

    auto rational = bezier(kArch, 0.0, 1.0, 1);
    BezierCurve none = rational->getDerivation();
    EXPECT_TRUE(cap.has(4, "Rational case not yet implemented !"));
    // The difference curve of a rational curve isn't available: the caller gets a report and a
    // curve without control points.
    EXPECT_EQ(none.getControlPointCount(), 0);
    // The same message was captured earlier in this test, so without clearing, the last check
    // would pass on the old report.
    cap.clear();
    EXPECT_EQ(empty.MidpointSubdivision(0.5).getCurveCount(), 0);
    EXPECT_TRUE(cap.has(4, "Control points or param range not defined"));
}

TEST(BezierCurve, DifferenceCurvesAndSubdivision) {
    auto c = bezier(kArch, 0.0, 1.0);
    BezierCurve d = c->getDerivation();
    ASSERT_EQ(d.getControlPointCount(), 2);
    // The difference curve holds plain differences of neighbouring control points without the
    // degree as factor. Its second form gives (0, -4), while getSecondDerivation(u) gives (0, -8).
    EXPECT_EQ(d.getControlPoint(0), P4D(1, 2, 0, 1));
    EXPECT_EQ(d.getControlPoint(1), P4D(1, -2, 0, 1));
    BezierCurve s = c->getSecondDerivation();
    ASSERT_EQ(s.getControlPointCount(), 1);
    EXPECT_EQ(s.getControlPoint(0), P4D(0, -4, 0, 1));

    BezierSpline halves = c->MidpointSubdivision(0.5);
    ASSERT_EQ(halves.getCurveCount(), 2);
    auto* left = static_cast<BezierCurve*>(halves.getCurve(0));
    auto* right = static_cast<BezierCurve*>(halves.getCurve(1));
    // The midpoints of the two legs are (0.5, 1) and (1.5, 1), and their midpoint (1, 1) is the
    // point where both halves meet.
    const P4D expectedLeft[3] = {P4D(0, 0, 0, 1), P4D(0.5, 1, 0, 1), P4D(1, 1, 0, 1)};
    const P4D expectedRight[3] = {P4D(1, 1, 0, 1), P4D(1.5, 1, 0, 1), P4D(2, 0, 0, 1)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(left->getControlPoint(i), expectedLeft[i]) << i;
        EXPECT_EQ(right->getControlPoint(i), expectedRight[i]) << i;
    }
    double lo = 0, hi = 0;
    right->getParams(lo, hi);
    // Each half keeps its part of the original domain, although the spline numbers its own range
    // by curves.
    EXPECT_EQ(lo, 0.5);
    EXPECT_EQ(hi, 1.0);
    // The spline runs over [0, 2] through both halves.
    expectNear(halves.getPoint(1.0), P3D(1, 1, 0));
    EXPECT_EQ(halves.getCurve(2), nullptr);

    // A copy shares the halves; both can go away in any order.
    auto copy = std::make_unique<BezierSpline>(halves);
    // The same pointer comes back, so changing a half through one spline would show in the other.
    EXPECT_EQ(copy->getCurve(0), left);
}

TEST(BezierCurve, AdaptiveNetBisectsUntilWithinTolerance) {
    auto straight = bezier({P4D(0, 0, 0, 1), P4D(1, 1, 0, 1), P4D(2, 2, 0, 1)}, 0.0, 3.0);
    std::unique_ptr<Polygon1D> two(straight->getNet(0.01));
    ASSERT_TRUE(two);
    // A straight curve has second differences of zero, so the net holds just the two ends of the
    // domain.
    EXPECT_EQ(netValues(*two), (std::vector<double>{0.0, 3.0}));

    auto c = bezier(kArch, 0.0, 1.0);
    // Second differences (0, -4, 0): pieces of length L need L^2 * 4 <= 8 e.
    std::unique_ptr<Polygon1D> net(c->getNet(0.01));
    ASSERT_TRUE(net);
    const std::vector<double> v = netValues(*net);
    // Bisection produces only lengths 1/2, 1/4, 1/8 and so on. 1/4 gives 0.25, which is too much,
    // and 1/8 gives 0.0625, which fits: eight pieces and nine values.
    ASSERT_EQ(v.size(), 9u);  // L = 1/8 is the first length with L^2 * 4 <= 0.08
    for (size_t i = 1; i < v.size(); ++i) EXPECT_NEAR(v[i] - v[i - 1], 1.0 / 8, 1e-7);

    // NaN needs its own case, because each ordered comparison with it is false and a plain test
    // for e <= 0 would let it through.
    for (double bad : {0.0, -1.0, std::nan("")}) {
        test::KexCapture cap;
        EXPECT_EQ(c->getNet(bad), nullptr) << bad;
        EXPECT_FALSE(cap.empty()) << bad;
    }
}

TEST(VertexCurve, ControlPointsAndUnimplementedEvaluation) {
    test::KexCapture cap;
    Domain1D* d = new Domain1D();
    Polygon4D* p = polygonOf(kArch);
    VertexCurve v(d, p, 0);
    RefCounter_release(d);
    RefCounter_release(p);
    // Indices just before and after the three points give the origin at weight 1 instead of
    // reading outside the polygon.
    EXPECT_EQ(v.getControlPoint(-1), P4D(0, 0, 0, 1));
    EXPECT_EQ(v.getControlPoint(3), P4D(0, 0, 0, 1));
    v.setControlPoint(1, 5, 6, 7, 1);
    EXPECT_EQ(v.getControlPoint(1), P4D(5, 6, 7, 1));
    v.getPoint(0.5);
    EXPECT_TRUE(cap.has(4, "tried to call unimplemented getPoint"));
    // The report names getPointP4D although getPoint was called: the 3D result is made from the
    // homogeneous one.
    EXPECT_EQ(cap.last().where, "VertexCurve::getPointP4D()");
    cap.clear();
    v.getDerivation(0.5);
    EXPECT_EQ(cap.last().where, "VertexCurve::getDerivationV4D()");

    BezierCurve noPolygon;
    // Without a polygon there is no place for the point; the call is ignored and creates none.
    noPolygon.setControlPoint(0, P4D(1, 1, 1, 1));
    EXPECT_EQ(noPolygon.getControlPointCount(), 0);
}

namespace {
// Hands a new curve to the composite, which becomes its only holder; a
// refused curve stays with the caller.
int handOver(CompositeCurve& path, std::unique_ptr<BezierCurve>& curve) {
    const int added = path.replaceCurves(curve.get());
    // The unique_ptr lets go without deleting, and then the caller's reference is dropped. Doing
    // this for a refused curve would lose it, so the result is checked first.
    if (added) RefCounter_release(curve.release());
    return added;
}
int append(CompositeCurve& path, std::unique_ptr<BezierCurve>& curve) {
    const int added = path.addCurve(curve.get());
    if (added) RefCounter_release(curve.release());
    return added;
}
}  // namespace

TEST(CompositeCurve, ChainsCurvesEndToEnd) {
    auto first = bezier({P4D(0, 0, 0, 1), P4D(1, 0, 0, 1)}, 0.0, 1.0);
    auto second = bezier({P4D(1, 0, 0, 1), P4D(1, 1, 0, 1)}, 0.0, 1.0);
    auto front = bezier({P4D(0, -1, 0, 1), P4D(0, 0, 0, 1)}, 0.0, 1.0);
    auto stray = bezier({P4D(5, 5, 0, 1), P4D(6, 6, 0, 1)}, 0.0, 1.0);
    CompositeCurve path;
    ASSERT_EQ(append(path, first), 1);
    ASSERT_EQ(append(path, second), 1);
    // Each curve adds its own length to the range: 1.5 lies halfway along the second one. The end
    // value 2.0 still belongs to the path.
    expectNear(path.getPoint(1.5), P3D(1, 0.5, 0));
    expectNear(path.getPoint(2.0), P3D(1, 1, 0));
    expectNear(path.getDerivation(1.5), V3D(0, 1, 0));

    test::KexCapture cap;
    path.getPoint(2.1);
    EXPECT_TRUE(cap.has(4, "Not in param-area"));
    // The stray curve starts and ends at points where the path has no end, so it is refused and
    // the path stays as it was.
    EXPECT_EQ(append(path, stray), 0);
    EXPECT_EQ(path.getCurveCount(), 2);

    // This curve ends where the path begins, so it goes in front. Parameters shift by 1, and 0 now
    // gives (0, -1).
    ASSERT_EQ(append(path, front), 1);
    double lo = 0, hi = 0;
    path.getParams(lo, hi);
    EXPECT_EQ(hi, 3.0);
    expectNear(path.getPoint(0.0), P3D(0, -1, 0));

    Domain1D other(0.0, 7.0);
    // The domain lives on the stack, so its counter must not drop to zero through a release. The
    // extra reference guards against that.
    RefCounter_addRef(&other);
    cap.clear();
    path.setParams(&other);
    EXPECT_TRUE(cap.has(4, "Cannot set parameters"));
    path.getParams(lo, hi);
    EXPECT_EQ(hi, 3.0);

    std::unique_ptr<Polygon4D> control(path.getControlPolygon());
    // Three lines have six control points, but the two inner joints appear once each, which leaves
    // four.
    EXPECT_EQ(control->vertexCount(), 4);
    EXPECT_EQ(control->getVertex(3), P4D(1, 1, 0, 1));

    // Replace the last two pieces by one straight line.
    auto shortcut = bezier({P4D(0, 0, 0, 1), P4D(1, 1, 0, 1)}, 0.0, 1.0);
    ASSERT_EQ(handOver(path, shortcut), 1);
    // The new line joins (0, 0) and (1, 1), two existing joints, and takes the place of both
    // curves between them: 3 - 2 + 1 = 2.
    EXPECT_EQ(path.getCurveCount(), 2);
    expectNear(path.getPoint(1.5), P3D(0.5, 0.5, 0));
    auto dead = bezier({P4D(0, 0, 0, 1), P4D(9, 9, 0, 1)}, 0.0, 1.0);
    // The end (9, 9) is no joint of the path, so nothing can be replaced.
    EXPECT_EQ(handOver(path, dead), 0);
}

namespace {

// Holds everything a spline needs. There must be at least one knot value, because the domain is
// taken from the first and last of them, and each point belongs to the knot with the same index.
struct SplineFixture {
    SplineFixture(const std::vector<P4D>& points, const std::vector<double>& t, V3D a = V3D(),
                  V3D b = V3D()) {
        ends[0] = a;
        ends[1] = b;
        Domain1D* d = new Domain1D(t.front(), t.back());
        Knots1D* k = new Knots1D(int(t.size()));
        for (size_t i = 0; i < t.size(); ++i) k->setKnot(int(i), t[i]);
        Polygon4D* p = polygonOf(points);
        spline = std::make_unique<NaturalCubicSpline>(d, k, p, ends, 0);
        RefCounter_release(d);
        RefCounter_release(k);
        RefCounter_release(p);
    }
    // Declared before the spline and thus destroyed after it, so the pointer passed to the
    // constructor stays valid as long as the spline lives.
    V3D ends[2];
    std::unique_ptr<NaturalCubicSpline> spline;
};

}  // namespace

TEST(NaturalCubicSpline, InterpolatesThroughBezierSegments) {
    SplineFixture line({P4D(0, 0, 0, 1), P4D(2, 2, 0, 1), P4D(4, 4, 0, 1)}, {0, 1, 2});
    // Control points are stored in single precision.
    expectNear(line.spline->getPoint(0.5), P3D(1, 1, 0), 1e-6);
    EXPECT_EQ(line.spline->getSegmentCount(), 2);
    // The reported type name is not the name of this class, so code that compares names can't
    // single out this spline by it.
    EXPECT_EQ(line.spline->typeInfo().name(), C_Str("VertexCurveWithKnots"));

    SplineFixture chord({P4D(0, 0, 0, 1), P4D(3, 0, 0, 1)}, {0, 1});
    const BezierCurve* seg = chord.spline->getSegment(0);
    ASSERT_TRUE(seg);
    // A cubic that runs straight at even speed has its inner control points at thirds of the
    // chord, here x = 1 and x = 2.
    EXPECT_EQ(seg->getControlPoint(1), P4D(1, 0, 0, 1));
    EXPECT_EQ(seg->getControlPoint(2), P4D(2, 0, 0, 1));

    // At an inner knot the first segment answers; below the first knot the
    // origin comes back.
    SplineFixture bend({P4D(0, 0, 0, 1), P4D(1, 1, 0, 1), P4D(2, 0, 0, 1)}, {0, 1, 2});
    expectNear(bend.spline->getPoint(1.0), P3D(1, 1, 0), 1e-6);
    expectNear(bend.spline->getPoint(-0.5), P3D(0, 0, 0));
    // Natural end conditions: no bending at the ends.
    EXPECT_NEAR(bend.spline->getSegment(0)->getSecondDerivation(0.0).length(), 0.0, 1e-5);
}

TEST(NaturalCubicSpline, ThousandPointsBuildInMilliseconds) {
    std::vector<P4D> points;
    std::vector<double> t;
    for (int i = 0; i < 1000; ++i) {
        points.push_back(P4D(i, std::sin(i * 0.05), 0, 1));
        t.push_back(i);
    }
    const auto begin = std::chrono::steady_clock::now();
    SplineFixture big(points, t);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    // A coarse limit for the whole fixture, including knots and polygon. Work that grows with the
    // cube of 1000 points would mean about 1e9 steps and show up here.
    EXPECT_LT(ms, 500.0);
    EXPECT_EQ(big.spline->getSegmentCount(), 999);
    expectNear(big.spline->getPoint(500.0), P3D(500, std::sin(25.0), 0), 1e-6);
    // The segments join with matching slopes.
    const V3D left = big.spline->getSegment(499)->getDerivation(500.0);
    // Knot 500 is the end of segment 499 and the start of segment 500, so both must give the same
    // slope there.
    const V3D right = big.spline->getSegment(500)->getDerivation(500.0);
    expectNear(left, right, 1e-5);
}

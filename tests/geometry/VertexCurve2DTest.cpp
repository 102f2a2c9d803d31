/*
 * Checks B-spline curves, polygonal lines and their shared base against values that can be worked
 * out by hand: points, derivatives, step sizes, boxes and text forms. The spline tests share one
 * helper that builds a curve owning its parts, and mostly one small arch as input. Text tests
 * write a curve to a stream and read it back, or feed broken text to a filled curve and check that
 * its old state survives. The last test sends several curve kinds through a single stream, where
 * each read must stop exactly where the next begins. Tests that expect error reports create the
 * capture object before the failing call, since the reports are looked up in it afterwards.
 */
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/Knots1D.h"
#include "geometry/curves/PolygonalLine2D.h"
#include "geometry/curves/VertexCurve2D.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh3D.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A B-spline that is the only holder of its domain, knots and polygon.
std::unique_ptr<BSplineCurve2D> bspline(const std::vector<P3D>& points, const std::vector<double>& t,
                                        int rational = 0) {
    // The raw pointers carry this function's own references. They are released only after the
    // curve has been constructed and holds its own, so the parts then live exactly as long as the
    // curve.
    Domain1D* d = new Domain1D(t.front(), t.back());
    Knots1D* k = new Knots1D(int(t.size()));
    for (size_t i = 0; i < t.size(); ++i) k->setKnot(int(i), t[i]);
    Polygon3D* p = new Polygon3D(int(points.size()), 1);
    for (size_t i = 0; i < points.size(); ++i) p->setVertex(int(i), points[i]);
    // No degree is passed: it follows from the counts as knots - points - 1, so 8 knots and 4
    // points give degree 3.
    auto curve = std::make_unique<BSplineCurve2D>(d, k, p, rational);
    RefCounter_release(d);
    RefCounter_release(k);
    RefCounter_release(p);
    return curve;
}

// The third coordinate is the weight. With the knots below the curve is x = 2t, y = 2t(1 - t), so
// it peaks at (1, 0.5), only half as high as the middle control point.
const std::vector<P3D> kArch = {P3D(0, 0, 1), P3D(1, 1, 1), P3D(2, 0, 1)};
// Three equal knots at each end make a degree 2 curve start at its first control point and end at
// its last.
const std::vector<double> kClamped2 = {0, 0, 0, 1, 1, 1};

void expectNear(const P2D& a, const P2D& b, double tol = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

}  // namespace

TEST(BSplineCurve2D, ClampedKnotsReproduceTheBezierCurve) {
    const std::vector<P3D> cubic = {P3D(0, 0, 1), P3D(1, 3, 1), P3D(3, 3, 1), P3D(4, 0, 1)};
    auto c = bspline(cubic, {0, 0, 0, 0, 1, 1, 1, 1});
    EXPECT_EQ(c->getDegree(), 3);
    // Bernstein weights at 0.5 are 1, 3, 3, 1 over 8, which gives the point (2, 2.25).
    expectNear(c->getPoint(0.5), P2D((0 + 3 * 1 + 3 * 3 + 4) / 8.0, (9 + 9) / 8.0));

    auto arch = bspline(kArch, kClamped2);
    expectNear(arch->getPoint(0.5), P2D(1, 0.5));
    // Adding the vector to the origin turns it into a point that expectNear accepts.
    expectNear(P2D(0, 0) + arch->getDerivation(0.5), P2D(2, 0));
    // The second differences of the control points are (1, -3) and (-1, -3), so at 0.3 the result
    // is 6 * (0.7 * 1 - 0.3 * 1) = 2.4 in x and 6 * -3 = -18 in y.
    expectNear(P2D(0, 0) + c->getSecondDerivation(0.3), P2D(2.4, -18), 1e-5);
    EXPECT_EQ(arch->typeInfo().name(), C_Str("BSplineCurve2D"));
}

TEST(BSplineCurve2D, RationalQuarterCircle) {
    const double h = std::sqrt(0.5);
    // Rational control points are given already multiplied by their weight: (h, h, h) is the
    // corner (1, 1) with weight h. Passing (1, 1, h) would bend the curve off the unit circle.
    auto arc = bspline({P3D(1, 0, 1), P3D(h, h, h), P3D(0, 1, 1)}, kClamped2, 1);
    for (double u : {0.2, 0.5, 0.9}) {
        const P2D p = arc->getPoint(u);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-6) << u;
        const V2D d = arc->getDerivation(u);
        EXPECT_NEAR(p.x * d.x + p.y * d.y, 0.0, 1e-5) << u;  // tangent to the circle
    }
}

TEST(BSplineCurve2D, OutsideTheDomainClampsToTheEndControlPoints) {
    auto c = bspline(kArch, kClamped2);
    expectNear(c->getPoint(-2e-6), P2D(0, 0));
    expectNear(c->getPoint(1.0 + 2e-6), P2D(2, 0));
    // The expected value is the start slope (2, 2) times -5e-7, the linear continuation just
    // before the domain.
    expectNear(c->getPoint(-5e-7), P2D(-1e-6, -1e-6), 1e-5);

    test::KexCapture cap;
    // Two points with two knots would mean degree -1, so evaluation reports an error and yields
    // infinity, and there is no derivative curve.
    auto tooSmall = bspline({P3D(0, 0, 1), P3D(1, 0, 1)}, {0, 1});
    EXPECT_TRUE(std::isinf(tooSmall->getPointP3D(0.5).x));
    EXPECT_TRUE(cap.has(4, "Knot vector is too small"));
    EXPECT_EQ(tooSmall->determineDerivationCurve(), nullptr);

    BSplineCurve2D empty;
    cap.clear();
    empty.getPointP3D(0.5);
    EXPECT_TRUE(cap.has(4, "No control points or no knot vector or no domain"));
    // Valid knot indices are 0 to 5 and valid point indices 0 to 2. Past the end the getters
    // return defaults, 0 for a knot and the origin with weight 1 for a point.
    EXPECT_EQ(c->getKnot(6), 0.0);
    EXPECT_EQ(c->getKnot(3), 1.0);
    EXPECT_EQ(c->getControlPoint(3), P3D(0, 0, 1));
}

TEST(BSplineCurve2D, ParamStepOfNonRationalCurvesIsFinite) {
    // The second derivative curve of a non-rational curve has weight 0 in
    // every control point; the step must still follow from its x and y.
    auto c = bspline(kArch, kClamped2);
    double step = 0.0;
    // The arch has the constant second derivative 2 * (0, -2), so its length is 4. A chord over a
    // step h deviates by at most h * h * 4 / 8, and solving that for the tolerance 0.01 gives h =
    // 0.1414.
    EXPECT_NEAR(c->getParamStep(0.01, step), 4.0, 1e-6);
    EXPECT_NEAR(step, std::sqrt(8 * 0.01 / 4.0), 1e-6);
    std::unique_ptr<Polygon1D> net(c->getNet(0.01));
    ASSERT_TRUE(net);
    EXPECT_EQ(net->vertexCount(), 7);  // trunc(1 / 0.1414)

    auto linear = bspline({P3D(0, 0, 1), P3D(1, 0, 1)}, {0, 0, 1, 1});
    // A straight line has no second derivative, so no step can be derived from it. The step 0
    // stands for that case, and getNet then uses a fixed 1000 vertices instead of dividing by it.
    EXPECT_EQ(linear->getParamStep(0.01, step), 0.0);
    EXPECT_EQ(step, 0.0);
    std::unique_ptr<Polygon1D> dense(linear->getNet(0.01));
    ASSERT_TRUE(dense);
    EXPECT_EQ(dense->vertexCount(), 1000);
}

TEST(BSplineCurve2D, BoxAndNormalisation) {
    auto c = bspline(kArch, kClamped2);
    const BBox2D box = c->getBoundingBox2D();
    EXPECT_EQ(box.min, P2D(0, 0));
    // The box encloses the control points, not the tight curve: its top is 1 although the curve
    // only reaches 0.5.
    EXPECT_EQ(box.max, P2D(2, 1));
    // Subtracts (1, 0) and then divides by 2, so (2, 0) becomes (0.5, 0) and (1, 1) becomes (0,
    // 0.5). The weight stays 1.
    c->normalize(1, 0, 2);
    EXPECT_EQ(c->getControlPoint(2), P3D(0.5, 0, 1));
    std::unique_ptr<Polygon2D> control(c->getControlPolygon2D());
    EXPECT_EQ(control->vertexCount(), 3);
    EXPECT_EQ(control->getVertex(1), P2D(0, 0.5));
}

TEST(BSplineCurve2D, TextFormRoundTrip) {
    auto c = bspline(kArch, kClamped2);
    std::ostringstream os;
    c->write(os);
    EXPECT_EQ(os.str(),
              "BSplineCurve2D\nDegree 2\nRational 0\nknots-size-values 6\n  0  0  0  1  1  1\n"
              "Polygon3D\n3\n0  (0,0,1)\n1  (1,1,1)\n2  (2,0,1)\n");
    BSplineCurve2D back;
    std::istringstream in(os.str());
    ASSERT_EQ(back.read(in), 1);
    // The text holds no domain, yet the curve must have one after reading, here from the first to
    // the last knot. Starting at -1 shows that both values were really written.
    double s = -1, e = -1;
    back.getParams(s, e);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(e, 1.0);
    EXPECT_EQ(back.getDegree(), 2);
    expectNear(back.getPoint(0.5), P2D(1, 0.5));

    // Reading again replaces (and gives back) what the curve held.
    std::istringstream again(os.str());
    ASSERT_EQ(back.read(again), 1);
    EXPECT_EQ(back.getControlPointCount(), 3);
}

TEST(BSplineCurve2D, HostileTextsAreRejectedAndChangeNothing) {
    // This polygon is well formed, so the texts that use it must be rejected for their header or
    // knots. Three points of degree 2 need exactly 6 knots. The degree 0 text has the matching 4
    // knots, so there the degree itself is refused.
    const std::string polygon = "Polygon3D\n3\n0  (0,0,1)\n1  (1,1,1)\n2  (2,0,1)\n";
    const std::vector<std::string> texts = {
        "BSplineCurve2D\nDegree 2\nRational 0\nknots-size-values 5\n  0 0 0 1 1\n" +
            polygon,  // count off by one
        "BSplineCurve2D\nDegree 2\nRational 0\nknots-size-values 7\n 0 0 0 1 1 1 1\n" +
            polygon,                                                                   // too many knots
        "BSplineCurve2D\nDegree 2\nRational 0\nknots-size-values 2000000000\n 0 0\n",  // absurd count
        "BSplineCurve2D\nDegree 2\nRational 0\nknots-size-values -6\n",
        "BSplineCurve2D\nDegree 2\nRational 0\nknots-size-values 6\n 0 0 x 1 1 1\n" +
            polygon,                                                                  // not a number
        "BSplineCurve2D\nDegree 2\nRational 0\nknots-size-values 6\n 0 0 0 1 1 1\n",  // no polygon
        "BSplineCurve2D\nDegree 0\nRational 0\nknots-size-values 4\n 0 0 1 1\n" + polygon,
        "BSplineCurve2D\nDegree two\n",
        "BSplineCurve2D\nDegree 2\nRational 0\nknots-size-values 6\n 0 0 0 1 1 1\nPolygon3D\n3\n0 (0,0,1)\n",
        "BSplineCurve",
        // A degree whose doubling overflows an int.
        test::readFile(test::dataPath("geometry/bspline-degree-overflow.txt")),
    };
    for (const std::string& text : texts) {
        test::KexCapture cap;
        // Each text meets a freshly filled curve. Reading must therefore parse and check the whole
        // text before it replaces anything, or the counts and the point below would change.
        auto c = bspline(kArch, kClamped2);
        std::istringstream in(text);
        EXPECT_EQ(c->read(in), 0) << text;
        EXPECT_EQ(c->getControlPointCount(), 3) << text;
        EXPECT_EQ(c->getKnotCount(), 6) << text;
        expectNear(c->getPoint(0.5), P2D(1, 0.5));
    }
}

TEST(VertexCurve2D, BaseReportsUnimplementedEvaluation) {
    test::KexCapture cap;
    VertexCurve2D v;
    v.getPoint(0.5);
    EXPECT_TRUE(cap.has(4, "tried to call unimplemented getPoint"));
    // getPoint goes through getPointP3D, so the report names the latter.
    EXPECT_EQ(cap.last().where, "VertexCurve2D::getPointP3D()");
    EXPECT_EQ(v.getControlPoint(0), P3D(0, 0, 1));
    v.setControlPoint(0, 1, 2, 3);  // no polygon: nothing happens
    EXPECT_EQ(v.getControlPointCount(), 0);
    EXPECT_EQ(v.normalizePoint(P2D(3, 4)), P2D(3, 4));
}

TEST(PolygonalLine2D, ChordLengthParameters) {
    PolygonalLine2D l(3);
    l.setVertex(0, P2D(0, 0));
    l.setVertex(1, P2D(1, 0));
    l.setVertex(2, P2D(1, 1));
    // Returns the total length, 1 + 1 = 2, and sets the parameters to 0, 0.5 and 1, the distance
    // travelled divided by that length.
    EXPECT_EQ(l.updateParameters(), 2.0);
    EXPECT_EQ(l.getParameter(1), 0.5);
    expectNear(l.getPoint(0.75), P2D(1, 0.5));
    expectNear(l.getPoint(0.5), P2D(1, 0));
    // The last segment covers (0, 1) in half a unit of parameter, so going 0.5 past the end moves
    // another (0, 1) beyond (1, 1).
    expectNear(l.getPoint(1.5), P2D(1, 2));  // extrapolates along the last segment
    expectNear(l.getPoint(-0.5), P2D(-1, 0));

    // Vertex 0 is left unset and counts as the origin. Repeated vertices add no length, so they
    // share parameter 0.
    PolygonalLine2D repeated(4);
    repeated.setVertex(1, P2D(0, 0));
    repeated.setVertex(2, P2D(0, 0));
    repeated.setVertex(3, P2D(3, 4));
    EXPECT_EQ(repeated.updateParameters(), 5.0);
    EXPECT_EQ(repeated.getParameter(2), 0.0);
}

TEST(PolygonalLine2D, CoincidentVerticesGiveZeroParametersAndLength) {
    PolygonalLine2D l(3);
    for (int i = 0; i < 3; ++i) l.setVertex(i, P2D(2, 2));
    // With a total length of 0 neither the parameters nor the interpolation may divide by it, or
    // the results would be NaN instead of the common point.
    EXPECT_EQ(l.updateParameters(), 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l.getParameter(i), 0.0) << i;
    const P2D p = l.getPoint(0.5);
    EXPECT_EQ(p, P2D(2, 2));
    EXPECT_EQ(l.getArcLength(1.0), 0.0);
}

TEST(PolygonalLine2D, TextFormNormalisationAndHostileTexts) {
    Polygon2D source(3, 1);
    source.setVertex(0, P2D(0, 0));
    source.setVertex(1, P2D(2, 0));
    source.setVertex(2, P2D(2, 2));
    PolygonalLine2D l(source);
    EXPECT_EQ(l.getLength(), 4.0);
    EXPECT_EQ(l.getBoundingBox2D().max, P2D(2, 2));
    std::ostringstream os;
    l.write(os);
    EXPECT_EQ(os.str(), "PolygonalLine2D\nPolygon2D\n3\n0  (0,0)\n1  (2,0)\n2  (2,2)\n\n");

    PolygonalLine2D back;
    std::istringstream in(os.str());
    ASSERT_EQ(back.read(in), 1);
    back.setParams(new Domain1D(0.0, 1.0));
    // The line took its own reference to the new domain, so this gives back the one from new,
    // reached through the getter because no pointer was kept.
    RefCounter_release(back.getDomain());
    expectNear(back.getPoint(0.25), P2D(1, 0));
    back.normalize(0, 0, 2);
    EXPECT_EQ(back.getLength(), 2.0);
    EXPECT_EQ(back.getEndPoint(), P2D(1, 1));

    // A single vertex is refused too, like a missing vertex, a missing polygon and a wrong
    // keyword.
    for (const char* text : {"PolygonalLine2D\nPolygon2D\n1\n0 (0,0)\n",
                             "PolygonalLine2D\nPolygon2D\n3\n0 (0,0)\n", "PolygonalLine2D\n", "PolyLine2D"}) {
        test::KexCapture cap;
        PolygonalLine2D keep(source);
        std::istringstream hostile(text);
        EXPECT_EQ(keep.read(hostile), 0) << text;
        EXPECT_EQ(keep.getVertexCount(), 3) << text;
        EXPECT_EQ(keep.getLength(), 4.0) << text;
    }
}

TEST(ParamCurve2D, ReadCurveTriesEveryKindAndRewinds) {
    auto spline = bspline(kArch, kClamped2);
    Polygon2D source(2, 1);
    source.setVertex(1, P2D(3, 4));
    PolygonalLine2D poly(source);
    ParamLine2D line(P2D(0, 0), P2D(1, 1));
    Circle2D circle(1, 2, 3);
    const ParamCurve2D* curves[4] = {&circle, spline.get(), &line, &poly};
    const char* names[4] = {"Circle2D", "BSplineCurve2D", "ParamLine2D", "PolygonalLine2D"};

    std::stringstream text;
    text.precision(12);  // numbers follow the stream's format
    for (const ParamCurve2D* c : curves) {
        c->write(text);
        // The domain is written separately after its curve, so the loop below must read it before
        // the next readCurve call.
        c->getDomain()->write(text);
    }
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<ParamCurve2D> c(ParamCurve2D::readCurve(text));
        ASSERT_TRUE(c) << names[i];
        EXPECT_EQ(c->typeInfo().name(), C_Str(names[i]));
        Domain1D* d = new Domain1D();
        d->read(text);
        EXPECT_EQ(d->end, curves[i]->getDomain()->end) << names[i];
        c->setDomain(d);
        RefCounter_release(d);  // the curve is the only holder
        EXPECT_EQ(c->getEndPoint(), curves[i]->getEndPoint()) << names[i];
    }

    std::istringstream none("Ellipse2D (0,0) 1 2\n");
    EXPECT_EQ(ParamCurve2D::readCurve(none), nullptr);
    std::string word;
    // Extracting the word works only if the failed attempts restored both the position and the
    // good state of the stream.
    none >> word;
    EXPECT_EQ(word, "Ellipse2D");
}

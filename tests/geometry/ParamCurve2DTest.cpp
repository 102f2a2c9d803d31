/*
 * Checks sampling, derivatives, step sizes and text forms of plane curves. Two small curves that
 * supply little more than getPoint exercise what the base class computes from points; the line and
 * the circle bring their own evaluation, normalisation and text. Failures show as a null, zero or
 * empty result, mostly with a captured message, and a failed read must not alter the curve.
 */
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/ParamCurve2D.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <memory>
#include <sstream>

namespace {

class Parabola2D : public ParamCurve2D {
public:
    Parabola2D(double start, double end) : ParamCurve2D(new Domain1D(start, end)) {
        // The base constructor has taken its own hold on the domain; this drops the one from new,
        // so the curve is left as the sole holder.
        RefCounter_release(domain);
    }
    P2D getPoint(double u) const override { return P2D(u, u * u); }
};

class Line2D01 : public ParamCurve2D {
public:
    Line2D01() : ParamCurve2D(new Domain1D(0.0, 1.0)) { RefCounter_release(domain); }
    P2D getPoint(double u) const override { return P2D(u, 0.0); }
};

// A locale with a decimal comma, to check the text forms ignore it.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

}  // namespace

TEST(ParamCurve2D, BaseOperationsWithoutGeometry) {
    test::KexCapture cap;
    ParamCurve2D c;
    EXPECT_EQ(c.getStartPoint(), P2D(0, 0));
    // An int argument is a number of points, a double one a step in the parameter.
    EXPECT_EQ(c.getPoly(3), nullptr);
    EXPECT_TRUE(cap.has(4, "Parameters not set"));
    BBox2D box = c.getBoundingBox2D();
    EXPECT_TRUE(cap.has(4, "-> pure virtual"));
    // A box with min above max is the empty box.
    EXPECT_GT(box.min.x, box.max.x);
    std::istringstream in("anything");
    EXPECT_EQ(c.read(in), 0);
}

TEST(ParamCurve2D, SamplingRejectsBadCountsAndSteps) {
    Line2D01 c;
    // A step of 0.25 over 0 to 1 puts index 2 at u = 0.5. The array belongs to the caller.
    std::unique_ptr<P2D[]> pts(c.getPoly(0.25));
    ASSERT_TRUE(pts);
    EXPECT_EQ(pts[2], P2D(0.5, 0));
    // Rejected are a zero step, one longer than the whole domain, and a negative one.
    for (double step : {0.0, 1.5, -1.0}) {
        test::KexCapture cap;
        EXPECT_EQ(c.getPoly(step), nullptr) << step;
    }
    test::KexCapture cap;
    // The int form again: one point is too few for a curve.
    EXPECT_EQ(c.getPoly(1), nullptr);
    EXPECT_FALSE(cap.empty());
}

TEST(ParamCurve2D, DerivativesArcLengthAndCurvature) {
    Parabola2D p(-1.0, 1.0);
    EXPECT_NEAR(p.getDerivation(0.5).y, 1.0, 1e-6);
    // The parameter is the start of the domain, so the derivative must be formed without points to
    // its left.
    EXPECT_NEAR(p.getSecondDerivation(-1.0).y, 2.0, 1e-4);
    EXPECT_NEAR(p.getThirdDerivation(0.0).y, 0.0, 1e-3);
    // For y = u * u the curvature at 0 is 2 / (1 + 0) = 2.
    EXPECT_NEAR(p.getCurvature(0.0), 2.0, 1e-4);
    test::KexCapture cap;
    EXPECT_EQ(p.getDerivation(3.0), V2D(0, 0));
    EXPECT_TRUE(cap.has(4, "Not in param-area"));

    Line2D01 l;
    EXPECT_NEAR(l.getArcLength(0.5), 0.5, 1e-12);
}

TEST(ParamCurve2D, ParamStepIsBoundedByTheNetDensity) {
    Parabola2D p(0.0, 1.0);
    // netDensity is static and shared by the curves, so it is put back at the end; otherwise later
    // tests would run with 10.
    const int saved = ParamCurve2D::netDensity;
    ParamCurve2D::netDensity = 10000;
    double step = 0.0;
    p.getParamStep(1e-12, step);
    // The tolerance alone would ask for sqrt(8 * 1e-12 / 2) = 2e-6; the step is raised to 1 /
    // 10000.
    EXPECT_EQ(step, 1e-4);
    ParamCurve2D::netDensity = 10;
    // Returns the largest curvature found, 2 for this parabola. The step becomes sqrt(0.04) = 0.2,
    // above the lower bound of 1 / 10.
    EXPECT_NEAR(p.getParamStep(0.01, step), 2.0, 1e-3);
    EXPECT_NEAR(step, std::sqrt(8 * 0.01 / 2.0), 1e-4);
    Line2D01 l;
    l.getParamStep(0.01, step);
    // A straight line has no curvature to divide by, so the step is a huge number instead.
    EXPECT_EQ(step, 1e30);
    ParamCurve2D::netDensity = saved;
}

TEST(ParamLine2D, EvaluationBoxAndNormalisation) {
    ParamLine2D l(P2D(0, 0), P2D(2, 2));
    EXPECT_EQ(l.getPoint(0.25), P2D(0.5, 0.5));
    EXPECT_EQ(l.getEndPoint(), P2D(2, 2));
    double step = -1.0;
    // The line's own version returns 0 and does not touch step, so callers must set it beforehand.
    EXPECT_EQ(l.getParamStep(0.1, step), 0.0);
    EXPECT_EQ(step, -1.0);
    BBox2D box = l.getBoundingBox2D();
    EXPECT_EQ(box.max, P2D(2, 2));
    // The 2 by 2 box shrinks to 1 by 1 and is centred on the origin.
    l.normalize(1, 1, 2);
    EXPECT_EQ(l.getStartPoint(), P2D(-0.5, -0.5));
    EXPECT_EQ(l.getEndPoint(), P2D(0.5, 0.5));
}

TEST(ParamLine2D, TextFormRoundTripIndependentOfLocale) {
    ParamLine2D l(P2D(0, 0), P2D(2.5, 2));
    std::ostringstream os;
    // The locale takes over the facet made by new and deletes it.
    os.imbue(std::locale(std::locale::classic(), new CommaNumbers));
    l.write(os);
    EXPECT_EQ(os.str(), "ParamLine2D\n(0,0) (2.5,2)\n");

    std::istringstream in(os.str());
    in.imbue(std::locale(std::locale::classic(), new CommaNumbers));
    ParamLine2D back;
    ASSERT_EQ(back.read(in), 1);
    EXPECT_EQ(back.getEndPoint(), P2D(2.5, 2));
}

TEST(ParamLine2D, HostileTextsLeaveTheCurveUnchanged) {
    // The keyword must match exactly, neither shorter nor longer. The text with one point shows
    // that nothing is stored until both points are read.
    for (const char* text :
         {"", "ParamLine", "ParamLine2DX (0,0) (1,1)", "ParamLine2D (0,0)", "ParamLine2D (a,b) (1,1)"}) {
        ParamLine2D l(P2D(7, 7), P2D(8, 8));
        std::istringstream in(text);
        EXPECT_EQ(l.read(in), 0) << text;
        EXPECT_EQ(l.getStartPoint(), P2D(7, 7)) << text;
        EXPECT_EQ(l.getEndPoint(), P2D(8, 8)) << text;
    }
}

TEST(Circle2D, EvaluationBoxNormalisationAndText) {
    Circle2D c(0, 0, 1);
    const P2D top = c.getPoint(M_PI / 2);
    // The cosine of a rounded pi / 2 is not exactly 0, hence the tolerance.
    EXPECT_NEAR(top.x, 0.0, 1e-12);
    EXPECT_NEAR(top.y, 1.0, 1e-12);
    double s = 0, e = 0;
    c.getParams(s, e);
    // The end of the angle range is this rounded literal, not the closest double to two pi, so it
    // can be compared exactly.
    EXPECT_EQ(e, 6.28318530718);

    Circle2D moved(3, 3, 2);
    // The diameter goes from 4 to 2. Unlike the line above, the circle ends up with its box
    // starting at the origin.
    moved.normalize(1, 1, 2);
    EXPECT_EQ(moved.center, P2D(1, 1));
    EXPECT_EQ(moved.radius, 1.0);
    EXPECT_EQ(moved.getBoundingBox2D().min, P2D(0, 0));

    std::ostringstream os;
    moved.write(os);
    EXPECT_EQ(os.str(), "Circle2D\n(1,1) 1\n");
    std::istringstream in("Circle2D\n(4.5,-1) 0.25\n");
    Circle2D back;
    ASSERT_EQ(back.read(in), 1);
    EXPECT_EQ(back.center, P2D(4.5, -1));
    EXPECT_EQ(back.radius, 0.25);

    // The radius is absent or not a number, or the keyword has the wrong case.
    for (const char* text : {"Circle2D (1,1)", "Circle2D (1,1) x", "circle2D (1,1) 2"}) {
        Circle2D bad(5, 5, 5);
        std::istringstream hostile(text);
        EXPECT_EQ(bad.read(hostile), 0) << text;
        EXPECT_EQ(bad.radius, 5.0) << text;
    }
}

TEST(Circle2D, AngleDomainOutlivesEveryCircle) {
    Domain1D* shared = nullptr;
    {
        Circle2D a(0, 0, 1), b(1, 1, 1);
        // Keeping this pointer past the block works because the circles share one domain that does
        // not go away with them.
        shared = a.getDomain();
        EXPECT_EQ(b.getDomain(), shared);
    }
    Circle2D c;
    EXPECT_EQ(c.getDomain(), shared);
    EXPECT_EQ(shared->end, 6.28318530718);
}

TEST(ParamCurve2D, FileFormsReportMissingFiles) {
    test::TempDir dir;
    ParamLine2D l(P2D(0, 0), P2D(1, 1));
    test::KexCapture cap;
    // The folder does not exist, so the file cannot be created; the result is 0 and a message.
    EXPECT_EQ(l.write((dir.path() + "/missing/line.txt").c_str()), 0);
    EXPECT_TRUE(cap.has(4, "file not created "));
    EXPECT_EQ(l.read((dir.path() + "/none.txt").c_str()), 0);
    EXPECT_TRUE(cap.has(4, "file not found"));

    const std::string path = dir.file("line.txt");
    EXPECT_EQ(l.write(path.c_str()), 1);
    ParamLine2D back;
    EXPECT_EQ(back.read(path.c_str()), 1);
    EXPECT_EQ(back.getEndPoint(), P2D(1, 1));
}

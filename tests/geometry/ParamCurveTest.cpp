/*
 * Checks curves against shapes whose points, slopes and lengths are known in closed form. A small
 * curve class wraps a plain point function and notes the lowest and highest parameter it is asked
 * for, so a test can see on which side a numeric derivative samples. Refused input is followed
 * through a capture object that collects the reports, and such tests look at both the returned
 * value and the report.
 */
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/ParamCurve.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Curves given by a point function; they record the parameter range asked.
class FunctionCurve : public ParamCurve {
public:
    using Fn = P3D (*)(double);
    FunctionCurve(Fn fn, double start, double end) : ParamCurve(new Domain1D(start, end)), f(fn) {
        // The base constructor adds its own hold on the new domain, so the creator's hold is given
        // up here and the curve's destruction ends the domain's life.
        RefCounter_release(domain);  // held by this curve alone
    }
    P3D getPoint(double u) const override {
        lo = std::min(lo, u);
        hi = std::max(hi, u);
        return f(u);
    }
    void resetRange() const {
        // An empty range: with lo at +infinity and hi at -infinity, the first point asked for
        // replaces both.
        lo = std::numeric_limits<double>::infinity();
        hi = -lo;
    }
    Fn f;
    mutable double lo = std::numeric_limits<double>::infinity();
    mutable double hi = -std::numeric_limits<double>::infinity();
};

P3D line(double u) { return P3D(u, 0.0, 0.0); }
P3D parabola(double u) { return P3D(u, u * u, 0.0); }
P3D cubic(double u) { return P3D(u * u * u, 0.0, 0.0); }
P3D helix(double u) { return P3D(std::cos(u), std::sin(u), u); }

}  // namespace

TEST(ParamCurve, DomainIsSharedAndReleased) {
    Domain1D* d = new Domain1D(0.0, 2.0);
    RefCounter_addRef(d);  // kept by the test
    {
        ParamLine a(P3D(0, 0, 0), P3D(2, 0, 0));
        a.setParams(d);
        ParamLine b(a);
        EXPECT_EQ(b.getDomain(), d);
        // The count leaves out one holder: a fresh domain stands at 0, the extra addRef makes 1,
        // the line a 2 and its copy b 3.
        EXPECT_EQ(d->refCount(), 3);
        ParamLine c(P3D(0, 0, 0), P3D(1, 1, 1));
        c = b;
        EXPECT_EQ(d->refCount(), 4);
    }
    EXPECT_EQ(d->refCount(), 1);
    // Two holds remain at a count of 1, the one from new and the one from addRef, hence two
    // releases.
    RefCounter_releaseAndDelete(d);
    RefCounter_releaseAndDelete(d);
}

TEST(ParamCurve, BaseAndLineEvaluation) {
    test::KexCapture cap;
    ParamCurve base(new Domain1D());
    RefCounter_release(base.domain);  // the curve is the only holder
    EXPECT_EQ(distance(base.getPoint(0.5), P3D(0, 0, 0)), 0.0);
    EXPECT_TRUE(cap.has(4, "tried to call unimplemented getPoint"));

    ParamLine l(P3D(0, 0, 0), P3D(2, 4, 6));
    l.setParams(new Domain1D(0.0, 2.0));
    RefCounter_release(l.domain);
    // The domain is [0, 2], so 1.0 is the middle of the segment and not its end.
    EXPECT_EQ(l.getPoint(1.0), P3D(1, 2, 3));
    EXPECT_EQ(l.getStartPoint(), P3D(0, 0, 0));
    EXPECT_EQ(l.typeInfo().name(), C_Str("ParamLine"));
}

TEST(ParamCurve, SampledPointsIncludeEndsOrStopBeforeTheEnd) {
    FunctionCurve c(line, 0.0, 1.0);
    std::unique_ptr<P3D[]> two(c.getPoly(2));
    ASSERT_TRUE(two);
    EXPECT_EQ(two[0], P3D(0, 0, 0));
    EXPECT_EQ(two[1], P3D(1, 0, 0));
    // A double argument picks the overload that takes a step, an int the one that takes a count;
    // index 2 is thus u = 2 * 0.25.
    std::unique_ptr<P3D[]> stepped(c.getPoly(0.25));
    ASSERT_TRUE(stepped);
    EXPECT_EQ(stepped[2], P3D(0.5, 0, 0));
}

TEST(ParamCurve, BadCountsAndStepsAreReportedAndGiveNull) {
    FunctionCurve c(line, 0.0, 1.0);
    // Counts beyond the sampling limit are refused: the caller counts on n.
    for (int n : {1, 0, -3, kMaxCurveSamples + 1}) {
        // A fresh capture for each value, so that a report from an earlier round cannot satisfy
        // the check.
        test::KexCapture cap;
        EXPECT_EQ(c.getPoly(n), nullptr) << n;
        EXPECT_FALSE(cap.empty());
    }
    // A step as large as the interval leaves no point; 0, negative and
    // non-finite steps would never end.
    for (double step : {0.0, -0.1, 1.0, 2.0, std::nan(""), HUGE_VAL, 1e-300}) {
        test::KexCapture cap;
        EXPECT_EQ(c.getPoly(step), nullptr) << step;
        EXPECT_FALSE(cap.empty()) << step;
    }
    test::KexCapture cap;
    ParamLine noDomain(P3D(0, 0, 0), P3D(1, 0, 0));
    EXPECT_EQ(noDomain.getPoly(5), nullptr);
    EXPECT_TRUE(cap.has(4, "Parameters not set"));
}

TEST(ParamCurve, DerivativesUseCentralOrOneSidedStencils) {
    FunctionCurve c(parabola, 0.0, 1.0);
    for (double u : {0.0, 0.5, 1.0}) {
        const V3D d1 = c.getDerivation(u);
        EXPECT_NEAR(d1.x, 1.0, 1e-8) << u;
        EXPECT_NEAR(d1.y, 2 * u, 1e-6) << u;
        // The exact derivatives are (1, 2u) and (0, 2). Second differences divide by the squared
        // step and magnify rounding, hence the wider tolerance.
        EXPECT_NEAR(c.getSecondDerivation(u).y, 2.0, 1e-4) << u;
    }
    // At the start the samples lie ahead of u, at the end behind it.
    c.resetRange();
    c.getDerivation(0.0);
    EXPECT_GE(c.lo, 0.0);
    c.resetRange();
    c.getDerivation(1.0);
    EXPECT_LE(c.hi, 1.0);

    test::KexCapture cap;
    EXPECT_EQ(c.getDerivation(-2e-6), V3D(0, 0, 0));
    EXPECT_TRUE(cap.has(4, "Not in param-area"));
}

TEST(ParamCurve, OneSidedStepIsHalvedUntilItFitsTheDomain) {
    FunctionCurve c(cubic, 0.0, 3e-4);
    c.resetRange();
    // From u = 1.5e-4 a step of 1e-4 would reach 5.5e-4 and 5e-5 would reach 3.5e-4, both past the
    // end at 3e-4; 2.5e-5 fits.
    const V3D d = c.getDerivation(1.5e-4);
    // Two halvings: the farthest sample is u + 4 * 2.5e-5.
    EXPECT_NEAR(c.hi, 2.5e-4, 1e-12);
    // The lowest sample is u itself, so the stencil is a forward one even in the middle of the
    // domain.
    EXPECT_NEAR(c.lo, 1.5e-4, 1e-12);
    EXPECT_NEAR(d.x, 3 * 1.5e-4 * 1.5e-4, 1e-10);
}

TEST(ParamCurve, DegenerateDomainIsReported) {
    test::KexCapture cap;
    FunctionCurve c(line, 0.0, 1.0);
    // Shrinks the interval to the single point 0 after construction; u = 0 still lies in it, so
    // the size is what gets refused.
    c.domain->end = 0.0;
    EXPECT_EQ(c.getSecondDerivation(0.0), V3D(0, 0, 0));
    EXPECT_TRUE(cap.has(4, "Param-area too small"));
}

TEST(ParamCurve, CurvatureAndTorsion) {
    FunctionCurve h(helix, 0.0, 6.0);
    // A helix of radius 1 that rises 1 per radian has curvature and torsion 1 / (1 + 1) = 0.5.
    EXPECT_NEAR(h.getCurvature(3.0), 0.5, 1e-5);
    EXPECT_NEAR(h.getTorsion(3.0), 0.5, 1e-3);
    FunctionCurve p(parabola, -1.0, 1.0);
    EXPECT_NEAR(p.getCurvature(0.0), 2.0, 1e-4);
    EXPECT_NEAR(p.getCurvatureXY(0.0), 2.0, 1e-4);
    EXPECT_EQ(p.getTorsion(0.0), 0.0);
    FunctionCurve l(line, 0.0, 1.0);
    // First and second derivative of a line span no plane, so the torsion formula would be 0 / 0;
    // the exact comparison also rules out NaN.
    EXPECT_EQ(l.getTorsion(0.5), 0.0);
    EXPECT_EQ(l.getCurvatureYZ(0.5), 0.0);
}

TEST(ParamCurve, ArcLengthRunsFromTheDomainStartIncludingTheLastStep) {
    FunctionCurve unit(line, 0.0, 1.0);
    EXPECT_NEAR(unit.getArcLength(0.5), 0.5, 1e-12);
    EXPECT_NEAR(unit.getArcLength(0.005), 0.005, 1e-12);
    // Parameters past the end count as the end, those before the start give 0.
    EXPECT_NEAR(unit.getArcLength(7.0), 1.0, 1e-12);
    EXPECT_EQ(unit.getArcLength(-1.0), 0.0);

    FunctionCurve shifted(line, 1.0, 2.0);
    EXPECT_NEAR(shifted.getArcLength(1.5), 0.5, 1e-12);
}

TEST(ParamCurve, ParamStepFollowsTheSecondDerivative) {
    FunctionCurve p(parabola, 0.0, 1.0);
    double step = 0.0;
    EXPECT_NEAR(p.getParamStep(0.01, step), 2.0, 1e-3);
    // A chord over a step h strays from the curve by about h * h * |c''| / 8. For 0.01 and |c''| =
    // 2 that gives h = sqrt(0.04) = 0.2.
    EXPECT_NEAR(step, std::sqrt(8 * 0.01 / 2.0), 1e-4);
    FunctionCurve l(line, 0.0, 1.0);
    EXPECT_LT(l.getParamStep(0.01, step), 1e-6);
    // With a second derivative near 0 the formula would give a huge step, so the fixed net density
    // decides.
    EXPECT_EQ(step, 1.0 / ParamCurve::netDensity);
}

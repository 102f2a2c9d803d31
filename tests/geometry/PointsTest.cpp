/*
 * Checks the point and vector types: tolerant comparison, affine arithmetic, normalizing,
 * homogeneous division, selectors, refraction and text input and output. Failures are seen through
 * a KexCapture on the stack, which collects the reports raised while it lives; the tests then look
 * at level, origin and message. Most EXPECT_EQ calls on points go through the tolerant operator==,
 * so single coordinates are compared where the exact value matters. The epsilon of P3D is shared
 * state, and a test that changes it has to put it back.
 */
#include "geometry/core/Points.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// The values sit on the boundary. A coordinate difference of exactly 1e-6 already separates P2D,
// V2D, P3D and P4D, while V3D still takes it as equal and differs only from 1.1e-6 here. V2D thus
// goes with the points, not with V3D.
TEST(Points, EqualityStrictForPointsNonStrictForV3D) {
    EXPECT_FALSE(P2D(0, 0) == P2D(1e-6, 0));
    EXPECT_TRUE(P2D(0, 0) == P2D(9e-7, -9e-7));
    EXPECT_TRUE(P2D(0, 0) != P2D(0, 1e-6));
    EXPECT_FALSE(V2D(0, 0) == V2D(0, 1e-6));
    EXPECT_FALSE(P3D(0, 0, 0) == P3D(0, 0, 1e-6));
    EXPECT_FALSE(P4D(0, 0, 0, 0) == P4D(0, 0, 0, 1e-6));
    EXPECT_TRUE(V3D(0, 0, 0) == V3D(1e-6, 0, 0));
    EXPECT_TRUE(V3D(0, 0, 0) == V3D(0, -1e-6, 1e-6));
    EXPECT_TRUE(V3D(0, 0, 0) != V3D(0, 0, 1.1e-6));
}

TEST(Points, P3DToleranceIsProcessWide) {
    P3D::setEpsilon(1e-3);
    EXPECT_TRUE(P3D(0, 0, 0) == P3D(5e-4, 0, 0));
    {
        test::KexCapture cap;
        // The third coordinate 5e-4 is below the raised epsilon of 1e-3, so the division is
        // refused and the origin comes back with a report; dividing would have given (2000, 2000).
        EXPECT_EQ(P2D(P3D(1, 1, 5e-4)), P2D(0, 0));
        EXPECT_TRUE(cap.has(4, "Can't normalize"));
    }
    // Restores the 1e-6 that the other tests count on, as the setting outlives this test.
    P3D::setEpsilon(1e-6);
    EXPECT_FALSE(P3D(0, 0, 0) == P3D(5e-4, 0, 0));
}

TEST(Points, AffineArithmetic) {
    const P2D p(1, 2), q(4, 6);
    EXPECT_EQ(p - q, V2D(-3, -4));
    EXPECT_EQ(p + V2D(1, 1), P2D(2, 3));
    EXPECT_EQ(-p, P2D(-1, -2));
    EXPECT_EQ(p.scale(q), P2D(4, 12));
    EXPECT_EQ(q.divide(P2D(2, 3)), P2D(2, 2));
    EXPECT_DOUBLE_EQ(distance(p, q), 5.0);
    EXPECT_DOUBLE_EQ(distance2(P3D(0, 0, 0), P3D(1, 2, 2)), 9.0);
    // The factor weights the first point: 0.25 * (1, 2) + 0.75 * (4, 6) = (3.25, 5).
    EXPECT_EQ(AffinComb(p, 0.25, q), P2D(3.25, 5));
    // The weights add up to 2 and are not normalized: 2 * (1, 2) + (4, 6) - (1, 1) = (5, 9).
    EXPECT_EQ(AffinComb(2.0, p, 1.0, q, -1.0, P2D(1, 1)), P2D(5, 9));
    EXPECT_EQ(AffinComb(P3D(0, 0, 4), 0.5, P3D(2, 2, 0)), P3D(1, 1, 2));
    EXPECT_EQ(minP2D(P2D(1, 5), P2D(3, 2)), P2D(1, 2));
    EXPECT_EQ(maxP3D(P3D(1, 5, 0), P3D(3, 2, -1)), P3D(3, 5, 0));
    EXPECT_EQ(midPoint(P3D(0, 0, 0), P3D(2, 4, 6)), P3D(1, 2, 3));
    EXPECT_EQ(V3D(1, 0, 0).cross(V3D(0, 1, 0)), V3D(0, 0, 1));
    EXPECT_EQ(V3D(1, -1, 0).reflect(V3D(0, 1, 0)), V3D(1, 1, 0));
}

TEST(Points, NormalizeFailures) {
    test::KexCapture cap;
    V3D small(1e-7, 0, 0);
    EXPECT_DOUBLE_EQ(small.normalize(), 1e-7);
    // On failure the length is still returned and the vector stays as it was. The plain double is
    // compared because V3D equality would also accept a zero vector here.
    EXPECT_EQ(small.x, 1e-7);
    ASSERT_EQ(cap.count(), 1u);
    EXPECT_EQ(cap.last().level, 4);
    EXPECT_EQ(cap.last().where, "V3D::normalize()");
    EXPECT_EQ(cap.last().message, "Can't normalize; length <= epsilon.");
    EXPECT_EQ(small.getNormalized(), V3D(0, 0, 0));
    EXPECT_EQ(cap.last().where, "V3D::getNormalized()");

    V3D v(3, 0, 4);
    EXPECT_DOUBLE_EQ(v.normalize(), 5.0);
    EXPECT_EQ(v, V3D(0.6, 0, 0.8));

    cap.clear();
    // V2D has no such length limit at this size: 1e-9 still normalizes without a report, and the
    // null vector is what fails.
    V2D tiny(1e-9, 0);
    tiny.normalize();
    EXPECT_DOUBLE_EQ(tiny.x, 1.0);
    EXPECT_TRUE(cap.empty());
    V2D zero(0, 0);
    zero.normalize();
    EXPECT_EQ(cap.last().where, "V2D::normalize()");
    EXPECT_EQ(cap.last().message, "Can't normalize a null-vector");
    EXPECT_EQ(V2D(0, 0).getNormalized(), V2D(0, 0));
    EXPECT_EQ(cap.last().where, "V2D::getNormalized()");
}

TEST(Points, Angle) {
    // Angles run counterclockwise from the x axis through the full turn, so (0, -1) gives 3/2 pi
    // and not -pi/2.
    struct Case { V2D v; double expected; };
    const Case cases[] = {
        {{1, 0}, 0.0},
        {{0, 1}, 1.5707963267948966},
        {{-1, 0}, std::acos(-1.0)},
        {{0, -1}, 4.712388980385104},
        {{-1, -1}, 3.9269908169874483},
        {{1, -1}, 5.497787143782552},
    };
    for (const Case& c : cases) EXPECT_NEAR(angle(c.v), c.expected, 1e-12) << c.v.x << "," << c.v.y;
    test::KexCapture cap;
    // The null vector yields acos(0), that is pi/2, along with the report.
    EXPECT_DOUBLE_EQ(angle(V2D(0, 0)), std::acos(0.0));
    EXPECT_TRUE(cap.has(4, "Can't normalize a null-vector"));
}

TEST(Points, HomogeneousDivision) {
    EXPECT_EQ(P2D(P3D(2, 4, 2)), P2D(1, 2));
    EXPECT_EQ(P3D(P4D(2, 4, 6, 2)), P3D(1, 2, 3));
    EXPECT_EQ(V4D(2, 4, 6, -2).getP3D(), P3D(-1, -2, -3));
    test::KexCapture cap;
    EXPECT_EQ(P2D(P3D(1, 1, 0)), P2D(0, 0));
    EXPECT_EQ(cap.last().where, "P3D::op P2D()");
    EXPECT_EQ(P3D(P4D(1, 1, 1, 5e-7)), P3D(0, 0, 0));
    EXPECT_EQ(cap.last().where, "P4D::op P3D()");
    EXPECT_EQ(V4D(1, 1, 1, 0).getP3D(), P3D(0, 0, 0));
    EXPECT_EQ(cap.last().where, "V4D::getP3D()");
    EXPECT_EQ(cap.count(), 3u);
    for (const auto& r : cap.reports()) EXPECT_EQ(r.message, "Can't normalize");
}

TEST(Points, V3DSelectors) {
    EXPECT_EQ(V3D(0, 0, 5).perpendicular(), V3D(1, 0, 0));
    EXPECT_EQ(V3D(0, 0, 0).perpendicular(), V3D(0, 0, 0));
    const V3D v(2, 3, 1);
    EXPECT_DOUBLE_EQ(dot(v, v.perpendicular()), 0.0);
    EXPECT_EQ(V3D(1, -1, 0).maxAbsIndex(), 1);
    // On a tie the later index wins: components 0 and 1 are both 1, and the answer is 1. The same
    // holds for maxAbsIndex() of (1, -1, 0) above.
    EXPECT_EQ(V3D(1, 1, 2).minAbsIndex(), 1);
    EXPECT_EQ(V3D(5, 1, 2).maxAbsIndex(), 0);
    EXPECT_EQ(V3D(5, 1, 0).minAbsIndex(), 2);
    EXPECT_EQ(V3D(-5, 1, 2).maxComponent(), 2.0);
    EXPECT_EQ(V3D(-5, 1, 2).minComponent(), -5.0);
    EXPECT_EQ(V3D(-1, 2, -3).abs(), V3D(1, 2, 3));
    // Conversion cuts towards zero, so -2.9 becomes -2 and not -3.
    const IntTriple t = V3D(2.9, -2.9, 0.5).toIntTriple();
    EXPECT_EQ(t.i, 2);
    EXPECT_EQ(t.j, -2);
    EXPECT_EQ(t.k, 0);
}

TEST(Points, Refract) {
    const V3D n(0, 0, 1);
    // The sevens show whether out was written: it must stay untouched when refract() returns 1.
    V3D out(7, 7, 7);
    EXPECT_EQ(n.refract(n, 1.5f, out), 0);
    EXPECT_EQ(out, V3D(0, 0, -1));
    out = V3D(7, 7, 7);
    EXPECT_EQ(V3D(1, 0, 0).refract(n, 1.5f, out), 1);
    EXPECT_EQ(out, V3D(7, 7, 7));
}

TEST(Points, TextForms) {
    std::ostringstream os;
    os << P2D(1.5, -2);
    writeV3D(os, V3D(1, 2, 3.25));
    EXPECT_EQ(os.str(), "(1.5,-2)(1,2,3.25)");

    // Reading accepts round or square brackets, commas or semicolons, and blanks around the
    // numbers.
    std::istringstream is("(1.5,2)  [ 1; 2 ;3] ");
    P2D p;
    V3D v;
    is >> p;
    readV3D(is, v);
    EXPECT_TRUE(is);
    EXPECT_EQ(p, P2D(1.5, 2));
    EXPECT_EQ(v, V3D(1, 2, 3));

    testing::internal::CaptureStderr();
    P2D(1.5, 2).print();
    V3D(1, -2, 0.25).print();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              test::localeDecimals("(1.500000, 2.000000)(1.000000, -2.000000, 0.250000)"));

    std::istringstream bad("(1,x)");
    P2D q(9, 9);
    bad >> q;
    EXPECT_TRUE(bad.fail());
    // The first coordinate is stored before the second one fails to parse, so a failed read can
    // leave a half-changed point.
    EXPECT_EQ(q.x, 1.0);
}

}  // namespace

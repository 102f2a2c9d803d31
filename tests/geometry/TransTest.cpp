/*
 * Exercises affine and projective 4x4 transformations end to end: building them by type or from a
 * matrix, applying them to points and vectors, inverting, composing, raising to powers and
 * printing. Results are checked through three routes that must agree, namely the product operator,
 * the in-place transform and invtrans, which undoes both. Failures are not thrown but reported, so
 * tests open a KexCapture before the call under test and then compare level, place and text. A
 * capture collects until it is cleared or leaves scope, which is why its position decides what a
 * count means.
 */
#include "geometry/core/Trans.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// The sixteen values are read row by row, so v[3], v[7] and v[11] are the translation and v[12] to
// v[15] the projective row.
Mat matrixOf(const double (&v)[16]) { return Mat(4, 4, v); }

bool isIdentityMatrix(const Mat& m) {
    // The shape is tested first because a Trans can hold an empty matrix, and m(i, j) must not be
    // read from one.
    if (m.getRows() != 4 || m.getCols() != 4) return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m(i, j) != (i == j ? 1.0 : 0.0)) return false;
    return true;
}

// Checks the cached inverse along with the matrix, since a fallback to the identity must leave
// both usable. It does not fit a Trans built from a matrix of the wrong size, which has the
// identity type but an empty matrix.
void expectIdentityTrans(const Trans& t) {
    EXPECT_EQ(t.getType(), TRANS_IDENTITY);
    EXPECT_TRUE(t.isInvertible());
    EXPECT_TRUE(t.isAffine());
    EXPECT_TRUE(isIdentityMatrix(t.getMatrix()));
    EXPECT_TRUE(isIdentityMatrix(t.getInverseMatrix()));
}

TEST(Trans, ConstructorsAndTheirErrors) {
    expectIdentityTrans(Trans());

    struct Bad {
        // A plain function pointer is enough as the lambdas below capture nothing; the call is
        // delayed so that the constructor runs inside the capture opened for its case.
        Trans (*make)();
        const char* where;
    };
    const Bad cases[] = {
        {[] { return Trans(TRANS_ROTATION, 1.0, 2.0, 3.0); }, "Trans::Trans( Trans_type, double, double, double)"},
        {[] { return Trans(TRANS_GENERAL, V3D(1, 2, 3)); }, "Trans::Trans( Trans_type, V3D&)"},
        {[] { return Trans(TRANS_SCALING, V3D(1, 0, 0), 0.5); }, "Trans::Trans( Trans_type, V3D&, double)"},
        {[] { return Trans(TRANS_TRANSLATION, V3D(1, 0, 0), V3D(0, 1, 0)); }, "Trans::Trans( Trans_type, V3D&i, V3D&)"},
    };
    for (const Bad& c : cases) {
        test::KexCapture cap;
        const Trans t = c.make();
        // Fatal on purpose: last() below needs a report to exist.
        ASSERT_EQ(cap.count(), 1u) << c.where;
        EXPECT_EQ(cap.last().level, 4);
        EXPECT_EQ(cap.last().where, c.where);
        EXPECT_EQ(cap.last().message, "Trans_type not supported");
        expectIdentityTrans(t);
    }

    test::KexCapture cap;
    // A 3x3 matrix is refused, yet the object stays usable: its type is the identity, and applying
    // it goes by the type without touching the empty matrix.
    const Trans wrong{Mat(3, 1.0)};
    EXPECT_TRUE(cap.has(4, "Mat has wrong dimension"));
    EXPECT_EQ(cap.last().where, "Trans::Trans( Mat&)");
    EXPECT_EQ(wrong.getType(), TRANS_IDENTITY);
    EXPECT_TRUE(wrong.getMatrix().isEmpty());
    // From here on the capture must stay empty, which covers both the transform below and the
    // rotation with the short axis.
    cap.clear();
    P3D p(1, 2, 3);
    transform(wrong, p);  // the identity leaves points alone
    EXPECT_EQ(p, P3D(1, 2, 3));
    EXPECT_TRUE(cap.empty());

    // A rotation axis shorter than 1e-6 gives the identity without a report.
    expectIdentityTrans(Trans(TRANS_ROTATION, V3D(1e-7, 0, 0), 1.0));
    EXPECT_TRUE(cap.empty());
}

TEST(Trans, ApplyingByType) {
    const Trans scale(TRANS_SCALING, 2.0, 3.0, 4.0);
    const Trans shift(TRANS_TRANSLATION, V3D(1, 2, 3));
    const Trans rot(TRANS_ROTATION, V3D(0, 0, 1), kPi / 2);
    const Trans both = shift * rot;  // rotate, then translate
    ASSERT_EQ(both.getType(), TRANS_ROTATION_TRANSLATION);
    // Doubles x and adds 1 to it, so the point (1,1,1) goes to (2*1+1, 1, 1) = (3,1,1), while the
    // vector, which takes no translation, goes to (2,1,1).
    const double g[16] = {2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Trans general{matrixOf(g)};
    ASSERT_EQ(general.getType(), TRANS_GENERAL);

    // Images of (1,1,1), or (1,1) in 2D. For the combined case the quarter turn about z gives
    // (-1,1,1) and the shift by (1,2,3) then gives the point (0,3,4); the vector stops at
    // (-1,1,1).
    struct Case {
        const Trans* t;
        P3D point;
        V3D vector;
        P2D point2;
    };
    const Case cases[] = {
        {&scale, P3D(2, 3, 4), V3D(2, 3, 4), P2D(2, 3)},
        {&shift, P3D(2, 3, 4), V3D(1, 1, 1), P2D(2, 3)},
        {&rot, P3D(-1, 1, 1), V3D(-1, 1, 1), P2D(-1, 1)},
        {&both, P3D(0, 3, 4), V3D(-1, 1, 1), P2D(0, 3)},
        {&general, P3D(3, 1, 1), V3D(2, 1, 1), P2D(3, 1)},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        test::KexCapture cap;
        EXPECT_EQ(*c.t * P3D(1, 1, 1), c.point) << k;
        EXPECT_EQ(*c.t * V3D(1, 1, 1), c.vector) << k;
        // transform overwrites its argument, so it gets fresh copies, whereas the product operator
        // above returns a new value.
        P3D p(1, 1, 1);
        V3D v(1, 1, 1);
        P2D q(1, 1);
        transform(*c.t, p);
        transform(*c.t, v);
        transform(*c.t, q);
        EXPECT_EQ(p, c.point) << k;
        EXPECT_EQ(v, c.vector) << k;
        EXPECT_EQ(q, c.point2) << k;
        // ... and back through the inverse.
        EXPECT_EQ(invtrans(*c.t, c.point), P3D(1, 1, 1)) << k;
        EXPECT_EQ(invtrans(*c.t, c.point2), P2D(1, 1)) << k;
        // The inverse of a vector is left out for the translation so that the two reports counted
        // below come from the product and from transform alone, in that order.
        if (c.t != &shift) {
            EXPECT_EQ(invtrans(*c.t, c.vector), V3D(1, 1, 1)) << k;
        }
        if (c.t == &shift) {
            // Vectors are not translated; each attempt is a level 1 note.
            EXPECT_EQ(cap.count(), 2u);
            EXPECT_TRUE(cap.has(1, "Translation of vector ignored"));
            EXPECT_EQ(cap.reports()[0].where, "op*( Trans&, V3D&)");
            EXPECT_EQ(cap.reports()[1].where, "transform( Trans&, V3D&)");
        } else {
            EXPECT_TRUE(cap.empty()) << k;
        }
    }
}

TEST(Trans, MemberInverseTransforms) {
    const Trans rot(TRANS_ROTATION, V3D(0, 0, 1), kPi / 2);
    // The quarter turn takes (1,0) to (0,1), so its inverse takes (0,1) back to (1,0); z = 5 lies
    // along the axis and stays.
    EXPECT_EQ(P2D(0, 1).invtrans(rot), P2D(1, 0));
    EXPECT_EQ(V2D(0, 1).invtrans(rot), V2D(1, 0));
    EXPECT_EQ(P3D(0, 1, 5).invtrans(rot), P3D(1, 0, 5));
    EXPECT_EQ(V3D(0, 1, 5).invtrans(rot), V3D(1, 0, 5));

    // A rotation whose third column mixes z into x and y: 2D points are taken
    // as (x, y, 0).
    const Trans tilt(TRANS_ROTATION, V3D(0, 1, 0), 0.5);
    const P3D full = invtrans(tilt, P3D(1, 2, 0));
    // Shows that z matters for this rotation: z = 7 moves the resulting x by 7*sin(0.5), about
    // 3.36. The 2D results can therefore match only if z is taken as 0.
    EXPECT_NE(invtrans(tilt, P3D(1, 2, 7)), full);
    EXPECT_EQ(invtrans(tilt, P2D(1, 2)), P2D(full.x, full.y));
    EXPECT_EQ(P2D(1, 2).invtrans(tilt), P2D(full.x, full.y));
}

// All three have a negative determinant (-1, -1 and -2), so a check for invertibility has to look
// at its magnitude, not its sign. The second swaps x and y and adds 5 to x: (1,2,3) goes to
// (7,1,3) and must come back.
TEST(Trans, MirrorsAreInvertible) {
    const double mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double mirrorShift[16] = {0, 1, 0, 5, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Trans& t : {Trans(matrixOf(mirror)), Trans(matrixOf(mirrorShift)), Trans(TRANS_SCALING, -2.0, 1.0, 1.0)}) {
        test::KexCapture cap;
        EXPECT_TRUE(t.isInvertible());
        const P3D p(1, 2, 3);
        EXPECT_EQ(invtrans(t, t * p), p);
        EXPECT_EQ(t.getInvers() * (t * p), p);
        EXPECT_TRUE(cap.empty());
    }
}

TEST(Trans, NotInvertibleIsReportedAndLeavesArguments) {
    const double flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // A scale factor of 5e-7 is treated like zero. The two products show that the flag survives
    // composition: scaling by 2 and then by (1,0,1) is still a scaling, (2,0,2), while the last
    // one goes through a general matrix.
    const Trans cases[] = {
        Trans(TRANS_SCALING, 2.0, 0.0, 1.0),
        Trans(TRANS_SCALING, 1.0, 1.0, 5e-7),
        Trans(matrixOf(flat)),
        // Composition with a non-invertible operand, special type and general.
        Trans(TRANS_SCALING, 2.0, 2.0, 2.0) * Trans(TRANS_SCALING, 1.0, 0.0, 1.0),
        Trans(TRANS_TRANSLATION, 1.0, 0.0, 0.0) * Trans(matrixOf(flat)),
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Trans& t = cases[k];
        EXPECT_FALSE(t.isInvertible()) << k;
        test::KexCapture cap;
        EXPECT_EQ(invtrans(t, P3D(1, 2, 3)), P3D(1, 2, 3)) << k;
        EXPECT_EQ(invtrans(t, V3D(1, 2, 3)), V3D(1, 2, 3)) << k;
        EXPECT_EQ(invtrans(t, P2D(1, 2)), P2D(1, 2)) << k;
        // One report for each of the three calls above; fatal because the indexed reads that
        // follow need all three.
        ASSERT_EQ(cap.count(), 3u) << k;
        EXPECT_EQ(cap.reports()[0].where, "invtrans( Trans&, P3D&)");
        EXPECT_EQ(cap.reports()[1].where, "invtrans( Trans&, V3D&)");
        EXPECT_EQ(cap.reports()[2].where, "invtrans( Trans&, P2D&)");
        for (const auto& r : cap.reports()) {
            EXPECT_EQ(r.level, 4);
            EXPECT_EQ(r.message, "Transformation not invertable");
        }

        // Starts a new count: getInvers and the negative power must add one report each, so the
        // power reports once although its exponent is -2.
        cap.clear();
        expectIdentityTrans(t.getInvers());
        EXPECT_EQ(cap.last().where, "Trans::getInvers()");
        expectIdentityTrans(t ^ -2);
        EXPECT_EQ(cap.last().where, "Trans::op^( int)");
        EXPECT_EQ(cap.count(), 2u);
    }
}

TEST(Trans, AssignmentFromNonInvertibleClearsTheInverse) {
    const Trans flat(TRANS_SCALING, 1.0, 1.0, 0.0);
    // Starts with a valid inverse, so that a stale one left behind by the assignment would show
    // up.
    Trans t(TRANS_ROTATION, V3D(0, 0, 1), 1.0);
    t = flat;
    EXPECT_FALSE(t.isInvertible());
    EXPECT_TRUE(t.getInverseMatrix().isEmpty());
    const Trans copy(flat);
    EXPECT_TRUE(copy.getInverseMatrix().isEmpty());

    test::KexCapture cap;
    EXPECT_EQ(invtrans(t, P3D(1, 2, 3)), P3D(1, 2, 3));
    EXPECT_TRUE(cap.has(4, "Transformation not invertable"));

    // Assigning an invertible one back restores everything.
    t = Trans(TRANS_TRANSLATION, 1.0, 0.0, 0.0);
    // The restored inverse subtracts the shift: (1-1, 2, 3).
    EXPECT_EQ(invtrans(t, P3D(1, 2, 3)), P3D(0, 2, 3));
}

TEST(Trans, CompositionTypes) {
    const Trans s(TRANS_SCALING, 2.0, 2.0, 2.0);
    const Trans t(TRANS_TRANSLATION, 1.0, 2.0, 3.0);
    const Trans r(TRANS_ROTATION, V3D(0, 0, 1), 0.3);
    const Trans rt = t * r;
    // A shear, x' = x + y, with determinant 1: general in type but invertible, as the loop below
    // requires of every product.
    const double g[16] = {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Trans gen{matrixOf(g)};
    const Trans id;

    // The order must match the rows and columns of the table below; the row is the left operand,
    // the column the right one. The identity is kept out because it takes on the type of its
    // partner, which is tested separately.
    const Trans* ops[] = {&s, &t, &r, &rt, &gen};
    // Scaling keeps its type only with another scaling, since mixed with anything else here it
    // falls back to general. Rotations and translations stay within the rigid types, and a general
    // operand makes the product general.
    const Trans_type expected[5][5] = {
        // B:  scaling        translation                 rotation                    rot+trans                   general
        {TRANS_SCALING, TRANS_GENERAL, TRANS_GENERAL, TRANS_GENERAL, TRANS_GENERAL},
        {TRANS_GENERAL, TRANS_TRANSLATION, TRANS_ROTATION_TRANSLATION, TRANS_ROTATION_TRANSLATION, TRANS_GENERAL},
        {TRANS_GENERAL, TRANS_ROTATION_TRANSLATION, TRANS_ROTATION, TRANS_ROTATION_TRANSLATION, TRANS_GENERAL},
        {TRANS_GENERAL, TRANS_ROTATION_TRANSLATION, TRANS_ROTATION_TRANSLATION, TRANS_ROTATION_TRANSLATION, TRANS_GENERAL},
        {TRANS_GENERAL, TRANS_GENERAL, TRANS_GENERAL, TRANS_GENERAL, TRANS_GENERAL},
    };
    const P3D p(0.5, -1.5, 2.0);
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
            const Trans c = *ops[a] * *ops[b];
            EXPECT_EQ(c.getType(), expected[a][b]) << a << "," << b;
            EXPECT_TRUE(c.isInvertible());
            // Applying the composition means applying b first, then a.
            EXPECT_EQ(c * p, *ops[a] * (*ops[b] * p)) << a << "," << b;
            EXPECT_EQ(invtrans(c, c * p), p) << a << "," << b;
        }
    for (const Trans* op : ops) {
        EXPECT_EQ((id * *op).getType(), op->getType());
        EXPECT_EQ((*op * id).getType(), op->getType());
    }

    const Trans sum = t * Trans(TRANS_TRANSLATION, 4.0, 5.0, 6.0);
    EXPECT_EQ(sum.getType(), TRANS_TRANSLATION);
    EXPECT_EQ(sum.getTranslation(), V3D(5, 7, 9));
    // The inverse must be composed too: row 1, column 3 holds the y shift, -(2+5) = -7.
    EXPECT_EQ(sum.getInverseMatrix()(1, 3), -7.0);
}

TEST(Trans, PowersAndInverse) {
    const Trans t(TRANS_TRANSLATION, 1.0, 0.0, 0.0);
    const Trans t3 = t ^ 3;
    EXPECT_EQ(t3.getType(), TRANS_TRANSLATION);
    EXPECT_EQ(t3.getTranslation(), V3D(3, 0, 0));
    expectIdentityTrans(t ^ 0);

    const Trans r(TRANS_ROTATION, V3D(1, 1, 0), 0.4);
    const Trans rt = Trans(TRANS_TRANSLATION, 0.0, 2.0, 0.0) * r;
    // Runs a translation, a rotation and a combination of both, since the power and getInvers must
    // agree in type and effect for each of them.
    for (const Trans* x : {&t, &r, &rt}) {
        const Trans a = *x ^ -1;
        const Trans b = x->getInvers();
        EXPECT_EQ(a.getType(), b.getType());
        const P3D p(1, 2, 3);
        EXPECT_EQ(a * p, b * p);
        EXPECT_EQ(a * (*x * p), p);
        // The parentheses are needed: ^ binds more weakly than *, so without them the product
        // would be formed first.
        EXPECT_EQ((*x ^ -2) * ((*x ^ 2) * p), p);
    }
    // A rotation's inverse is its transpose, hence the swapped indices.
    EXPECT_EQ(r.getInverseRotation()(0, 1), r.getRotation()(1, 0));
}

TEST(Trans, RotationBetweenDirections) {
    // Same direction, any length: the identity.
    expectIdentityTrans(Trans(TRANS_ROTATION, V3D(1, 0, 0), V3D(2, 0, 0)));
    // A zero direction gives the identity too.
    expectIdentityTrans(Trans(TRANS_ROTATION, V3D(0, 0, 0), V3D(0, 0, 0)));

    const Trans quarter(TRANS_ROTATION, V3D(1, 0, 0), V3D(0, 1, 0));
    EXPECT_EQ(quarter.getType(), TRANS_ROTATION);
    EXPECT_EQ(quarter * V3D(1, 0, 0), V3D(0, 1, 0));
    EXPECT_EQ(quarter * V3D(0, 0, 1), V3D(0, 0, 1));  // about z

    // Each pair: a is turned into the direction of b.
    const struct {
        V3D a, b;
    } cases[] = {
        {V3D(1, 0, 0), V3D(-1, 0, 0)},   // opposite, same length
        {V3D(1, 0, 0), V3D(-3, 0, 0)},   // opposite, different lengths
        {V3D(0, 0, 2), V3D(0, 0, -1)},   // opposite along z
        {V3D(1, 2, 3), V3D(-2, -4, -6)}, // opposite, oblique
        {V3D(1e-4, 0, 0), V3D(0, 1e-4, 0)},  // short vectors still turn
        {V3D(1, 2, 3), V3D(-3, 0.5, 2)},
    };
    // For opposite directions the cross product vanishes and gives no axis, so some perpendicular
    // one must serve. For the pair of length 1e-4 it is only 1e-8 long, far below the 1e-6 limit
    // for a given axis, yet the turn must still happen.
    for (const auto& c : cases) {
        const Trans t(TRANS_ROTATION, c.a, c.b);
        EXPECT_EQ(t.getType(), TRANS_ROTATION);
        EXPECT_TRUE(t.isInvertible());
        // Both sides are normalized because a rotation keeps lengths: (1,0,0) turned towards
        // (-3,0,0) ends at (-1,0,0).
        const V3D img = t * c.a.getNormalized();
        EXPECT_EQ(img, c.b.getNormalized());
        // A proper rotation: lengths kept, no mirror.
        const V3D other = c.a.cross(c.b).length() > 1e-12 ? c.a.cross(c.b) : c.a.perpendicular();
        // For parallel pairs the cross product is nearly zero and would pass this check trivially,
        // hence the perpendicular vector in its place.
        EXPECT_NEAR((t * other).length(), other.length(), 1e-9);
        // A mirror would keep lengths as well but give -1.
        EXPECT_NEAR(determinant(t.getRotation()), 1.0, 1e-12);
        EXPECT_EQ(invtrans(t, img), c.a.getNormalized());
    }
}

TEST(Trans, NormalsAndGeneralPoints) {
    const Trans s(TRANS_SCALING, 2.0, 1.0, 1.0);
    // Normals go through the inverse transpose, so doubling x halves the x part of a normal; the
    // result is not normalized. This call comes before the copy so that there is a built normal
    // matrix to carry along.
    EXPECT_EQ(s.transformNormal(V3D(1, 0, 0)), V3D(0.5, 0, 0));
    Trans copy;
    copy = s;  // carries the built normal matrix along
    EXPECT_EQ(copy.transformNormal(V3D(1, 1, 0)), V3D(0.5, 1, 0));

    // A projective matrix that sends the point to w = 0.
    const double proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    test::KexCapture cap;
    // The last row makes w equal to x and repeats the first row, so the matrix is singular;
    // applying it forwards must work without an inverse.
    const Trans t{matrixOf(proj)};
    ASSERT_EQ(t.getType(), TRANS_GENERAL);
    // Here w = x = 0, so no division is possible: the origin comes back, with a report.
    EXPECT_EQ(t * P3D(0, 1, 2), P3D(0, 0, 0));
    EXPECT_TRUE(cap.has(4, "Can't normalize"));
    cap.clear();
    // With w = 2 the coordinates are halved and nothing is reported.
    EXPECT_EQ(t * P3D(2, 4, 6), P3D(1, 2, 3));
    EXPECT_TRUE(cap.empty());
}

TEST(Trans, Print) {
    struct Case {
        Trans t;
        std::string text;
    };
    const Case cases[] = {
        {Trans(), "Transformationstyp: Einheitsoperator\n\n"},
        {Trans(TRANS_TRANSLATION, 1.0, 2.0, 3.0),
         "Transformationstyp: Translation\n  Translationsvektor:  (1.000000,2.000000,3.000000)\n\n"},
        {Trans(TRANS_SCALING, 2.0, 3.0, 4.0),
         "Transformationstyp: Skalierung\n  Skalierungsfaktoren:   sx=2.000000, sy=3.000000, sz=4.000000\n\n"},
    };
    for (const Case& c : cases) {
        // print writes to stderr, so the capture must begin before it; fetching the text ends the
        // capture, which lets the next round start one.
        testing::internal::CaptureStderr();
        c.t.print();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test::localeDecimals(c.text));
    }

    const auto printed = [](const Trans& t) {
        testing::internal::CaptureStderr();
        t.print();
        return testing::internal::GetCapturedStderr();
    };
    // The matrix is the identity, but a Trans built from a 4x4 matrix is typed general without
    // looking at its values.
    const std::string general = printed(Trans(Mat(4, 1.0)));
    // rfind with position 0 can match only at the start, which makes it a prefix test; the rest of
    // the matrix output is left open.
    EXPECT_EQ(general.rfind(test::localeDecimals(
                  "Transformationstyp: Allgemeine Transformation\nTransformationsmatrix:\n1.000000 0.000000"),
                  0),
              0u);

    // The type line of a rotation with translation ends in a stray ")" that
    // opens the next line.
    const Trans rt = Trans(TRANS_TRANSLATION, 1.0, 2.0, 3.0) * Trans(TRANS_ROTATION, V3D(0, 0, 1), 0.5);
    const std::string text = printed(rt);
    EXPECT_EQ(text.rfind("Transformationstyp: Rotation und Translation\n)Rotationsmatrix:\n", 0), 0u);
    const std::string tail = test::localeDecimals("  Translationsvektor:  (1.000000,2.000000,3.000000)\n\n");
    // Compares the end of the text only. If the text were shorter than the tail, the unsigned
    // difference would wrap and substr would throw.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(printed(Trans(TRANS_ROTATION, V3D(0, 0, 1), 0.5)).rfind("Transformationstyp: Rotation\nRotationsmatrix:\n", 0), 0u);
}

}  // namespace

// The exact orientation and in-circle signs against CGAL's exact predicates
// on inputs where plain floating point gets the sign wrong: points a few
// units in the last place off a line or a circle, tiny extents, large
// offsets, and exactly degenerate sets.

#include "geometry/core/RobustPredicates.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

int cgalOrient(const P2D& a, const P2D& b, const P2D& c) {
    return static_cast<int>(
        CGAL::orientation(K::Point_2(a.x, a.y), K::Point_2(b.x, b.y), K::Point_2(c.x, c.y)));
}

int cgalIncircle(const P2D& a, const P2D& b, const P2D& c, const P2D& d) {
    return static_cast<int>(CGAL::side_of_oriented_circle(K::Point_2(a.x, a.y), K::Point_2(b.x, b.y),
                                                          K::Point_2(c.x, c.y), K::Point_2(d.x, d.y)));
}

// The position as a vertex array stores it (floats).
P2D asStored(const P2D& p) { return P2D(static_cast<float>(p.x), static_cast<float>(p.y)); }

// x moved by k units in the last place.
double ulps(double x, int k) {
    for (; k > 0; --k) x = std::nextafter(x, HUGE_VAL);
    for (; k < 0; ++k) x = std::nextafter(x, -HUGE_VAL);
    return x;
}

// Checks both entry points against CGAL; returns how many answers were
// degenerate (0), to make sure a case set really reaches the exact path.
struct Counter {
    int checked = 0;
    int zeros = 0;
    int naiveWrong = 0;
};

void checkOrient(const P2D& a, const P2D& b, const P2D& c, Counter& n) {
    const int want = cgalOrient(a, b, c);
    ASSERT_EQ(kex::orient2d(a, b, c), want)
        << a.x << ' ' << a.y << ' ' << b.x << ' ' << b.y << ' ' << c.x << ' ' << c.y;
    ASSERT_EQ(kex::orient2dExact(a, b, c), want);
    // Every rotation gives the same sign, the mirrored order the opposite.
    ASSERT_EQ(kex::orient2d(b, c, a), want);
    ASSERT_EQ(kex::orient2d(b, a, c), -want);
    const double naive = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if ((naive > 0) - (naive < 0) != want) ++n.naiveWrong;
    ++n.checked;
    if (want == 0) ++n.zeros;
}

void checkIncircle(const P2D& a, const P2D& b, const P2D& c, const P2D& d, Counter& n) {
    const int want = cgalIncircle(a, b, c, d);
    ASSERT_EQ(kex::incircle(a, b, c, d), want) << a.x << ' ' << a.y << ' ' << b.x << ' ' << b.y << ' ' << c.x
                                               << ' ' << c.y << ' ' << d.x << ' ' << d.y;
    ASSERT_EQ(kex::incircleExact(a, b, c, d), want);
    ASSERT_EQ(kex::incircle(b, c, a, d), want);
    ASSERT_EQ(kex::incircle(b, a, c, d), -want);
    const double adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y, cdx = c.x - d.x,
                 cdy = c.y - d.y;
    const double naive = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                         (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                         (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    if ((naive > 0) - (naive < 0) != want) ++n.naiveWrong;
    ++n.checked;
    if (want == 0) ++n.zeros;
}

// Calls f(origin, side) `count` times for every side of `sides` at each of
// three origins (zero, degree-like, Gauss-Krueger-like); stops at the first
// fatal failure.
template <class F>
void inScaledSquares(std::initializer_list<double> sides, int count, F f) {
    const P2D origins[] = {P2D(0, 0), P2D(9.0, 47.0), P2D(3.5e6, 5.5e6)};
    for (double s : sides)
        for (const P2D& o : origins)
            for (int k = 0; k < count; ++k) {
                f(o, s);
                if (::testing::Test::HasFatalFailure()) return;
            }
}

}  // namespace

TEST(RobustPredicates, HandWorkedSigns) {
    // Orientation: left turn, right turn, collinear (also with a repeated
    // point).
    EXPECT_EQ(kex::orient2d(P2D(0, 0), P2D(1, 0), P2D(0, 1)), 1);
    EXPECT_EQ(kex::orient2d(P2D(0, 0), P2D(0, 1), P2D(1, 0)), -1);
    EXPECT_EQ(kex::orient2d(P2D(0, 0), P2D(1, 1), P2D(3, 3)), 0);
    EXPECT_EQ(kex::orient2d(P2D(2, 5), P2D(2, 5), P2D(7, 1)), 0);
    // 0.1 is not a double: the three points are not exactly collinear, and
    // the exact sign is the one of the rounded values (hand-worked: the
    // rounded 0.3 lies below the line through 0 and the rounded 0.1 ... 0.2).
    EXPECT_EQ(kex::orient2d(P2D(0.1, 0.1), P2D(0.2, 0.2), P2D(0.3, 0.3)),
              cgalOrient(P2D(0.1, 0.1), P2D(0.2, 0.2), P2D(0.3, 0.3)));
    // In-circle on the unit circle (cocircular), inside and outside; the sign
    // flips with a clockwise triangle.
    const P2D e(1, 0), n(0, 1), w(-1, 0), s(0, -1);
    EXPECT_EQ(kex::incircle(e, n, w, s), 0);
    EXPECT_EQ(kex::incircle(e, n, w, P2D(0, 0)), 1);
    EXPECT_EQ(kex::incircle(e, n, w, P2D(2, 0)), -1);
    EXPECT_EQ(kex::incircle(w, n, e, P2D(0, 0)), -1);
    // 3-4-5 triangle: (5, 0), (3, 4), (-4, 3), (0, -5) lie on one circle.
    EXPECT_EQ(kex::incircle(P2D(5, 0), P2D(3, 4), P2D(-4, 3), P2D(0, -5)), 0);
    EXPECT_EQ(kex::incircle(P2D(5, 0), P2D(3, 4), P2D(-4, 3), P2D(0, ulps(-5.0, 1))), 1);
    EXPECT_EQ(kex::incircle(P2D(5, 0), P2D(3, 4), P2D(-4, 3), P2D(0, ulps(-5.0, -1))), -1);
    EXPECT_TRUE(kex::samePosition(P2D(1.5, 2), P2D(1.5, 2)));
    EXPECT_FALSE(kex::samePosition(P2D(1.5, 2), P2D(ulps(1.5, 1), 2)));
}

TEST(RobustPredicates, OrientationNearALineMatchesCgal) {
    // A grid of points a few units in the last place around a point of the
    // line through b and c, at several scales and offsets.
    struct Frame {
        double x0, y0, dx, dy;
    };
    const Frame frames[] = {
        {0.5, 0.5, 12.0, 12.0},       // the classic diagonal
        {9.0, 47.0, 0.003, 0.0021},   // degrees, a 300 m patch
        {3.5e6, 5.5e6, 100.0, 73.0},  // Gauss-Krueger metres
        {1e-9, -2e-9, 3e-12, 1e-12},  // tiny extent near the origin
        {-7.25, 1e5, -1e-3, 4e-7},    // very flat line far out
    };
    for (const Frame& f : frames) {
        Counter n;
        const P2D b(f.x0 + f.dx, f.y0 + f.dy), c(f.x0 + 2 * f.dx, f.y0 + 2 * f.dy);
        for (int i = -24; i <= 24; ++i)
            for (int j = -24; j <= 24; ++j) {
                const P2D a(ulps(f.x0, i), ulps(f.y0, j));
                ASSERT_NO_FATAL_FAILURE(checkOrient(a, b, c, n));
            }
        // The set reaches both the degenerate and the non-degenerate answers.
        EXPECT_GT(n.zeros, 0) << f.x0;
        EXPECT_LT(n.zeros, n.checked) << f.x0;
    }
}

TEST(RobustPredicates, OrientationOfFloatPointsNearLinesMatchesCgal) {
    // Points on random lines, rounded to floats as the vertex arrays store
    // them, at tiny extents and with large offsets.
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Counter n;
    inScaledSquares({0.003, 1e-6, 100.0}, 2000, [&](const P2D& o, double s) {
        const P2D a(o.x + s * u(rng), o.y + s * u(rng)), b(o.x + s * u(rng), o.y + s * u(rng));
        const double t = u(rng) * 3.0 - 1.0;
        const P2D exact(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
        checkOrient(asStored(a), asStored(b), asStored(exact), n);
        checkOrient(a, b, exact, n);
    });
    EXPECT_GT(n.zeros, 0);
    EXPECT_GT(n.naiveWrong, 0);  // the set does hold cases plain doubles get wrong
}

TEST(RobustPredicates, DiametralCircleNearItsBorderMatchesCgal) {
    // Thales: c on the circle with diameter a-b exactly when the angle at c
    // is right. Integer points on the circle x^2 + y^2 = 65^2 with a, b
    // opposite, moved by a few units in the last place, scaled and shifted.
    const double ring[][2] = {{63, 16}, {60, 25}, {56, 33}, {52, 39}, {39, 52}, {33, 56}, {25, 60}, {16, 63}};
    struct Frame {
        double scale, ox, oy;
    };
    const Frame frames[] = {{1.0, 128.0, -256.0}, {1.0 / 65536.0, 9.0, 47.0}, {0.25, 3.5e6, 5.5e6}};
    for (const Frame& f : frames) {
        const P2D a(f.ox - 65 * f.scale, f.oy), b(f.ox + 65 * f.scale, f.oy);
        int zeros = 0, checked = 0;
        for (const auto& q : ring)
            for (int dx = -3; dx <= 3; ++dx)
                for (int dy = -3; dy <= 3; ++dy) {
                    const P2D c(ulps(f.ox + q[0] * f.scale, dx), ulps(f.oy + q[1] * f.scale, dy));
                    // CGAL: c inside the circle through a, b with centre
                    // their midpoint is the side of its diametral circle.
                    const int want = -static_cast<int>(CGAL::side_of_bounded_circle(
                        K::Point_2(a.x, a.y), K::Point_2(b.x, b.y), K::Point_2(c.x, c.y)));
                    ASSERT_EQ(kex::dotSign(a, b, c), want) << c.x << ' ' << c.y;
                    ASSERT_EQ(kex::dotSignExact(a, b, c), want);
                    ASSERT_EQ(kex::dotSign(b, a, c), want);
                    ++checked;
                    zeros += want == 0;
                }
        EXPECT_GT(zeros, 0) << f.scale;
        EXPECT_LT(zeros, checked) << f.scale;
    }
}

TEST(RobustPredicates, TangentCircleMatchesCgal) {
    // The circle through a touching the horizontal line through s at s is
    // the limit of the circles through a, s and a point sliding along that
    // line; as oracle CGAL's in-circle test of a, s and the mirror image of
    // a across the vertical through s, which lies on the same circle.
    std::mt19937 rng(5u);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const P2D origins[] = {P2D(0.5, 0.25), P2D(9.0, 47.0), P2D(3.5e6, 5.5e6)};
    const double scales[] = {1.0, 0.003, 100.0};
    int zeros = 0, checked = 0;
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 400; ++k) {
            const P2D s = origins[f];
            const double h = scales[f];
            // Integer offsets (scaled by a power of two) keep the mirror
            // point exact and give exact ties.
            const double unit = std::ldexp(1.0, std::ilogb(h) - 4);
            const P2D a(s.x + unit * std::round(16 * u(rng)),
                        s.y + unit * (1 + std::round(15 * std::fabs(u(rng)))));
            const P2D m(2 * s.x - a.x, a.y);
            if (a.x == s.x) continue;
            for (int j = 0; j < 8; ++j) {
                P2D p(s.x + unit * std::round(20 * u(rng)), s.y + unit * std::round(20 * u(rng)));
                if (j % 2)
                    p = P2D(ulps(p.x, static_cast<int>(3 * u(rng))), ulps(p.y, static_cast<int>(3 * u(rng))));
                const int turn = cgalOrient(a, s, m);
                const int want = turn * cgalIncircle(a, s, m, p);
                ASSERT_EQ(kex::inTangentCircle(s, a, p), want) << p.x << ' ' << p.y;
                ASSERT_EQ(kex::inTangentCircleExact(s, a, p), want);
                ++checked;
                zeros += want == 0;
            }
        }
    EXPECT_GT(zeros, 0);
    EXPECT_LT(zeros, checked);
}

TEST(RobustPredicates, IncircleNearACircleMatchesCgal) {
    // Exactly cocircular points (Pythagorean triples on a circle of radius
    // 5 * 13 = 65, scaled by powers of two and shifted by exactly
    // representable offsets) with the fourth point moved by a few units in
    // the last place.
    const P2D onCircle[] = {P2D(65, 0),   P2D(63, 16),   P2D(60, 25),  P2D(56, 33), P2D(52, 39),
                            P2D(39, 52),  P2D(33, 56),   P2D(25, 60),  P2D(16, 63), P2D(0, 65),
                            P2D(-63, 16), P2D(-39, -52), P2D(16, -63), P2D(-65, 0)};
    struct Frame {
        double scale, ox, oy;
    };
    // (No coordinate is 0: steps in the last place there would be subnormal
    // numbers, outside the range the predicates are exact for.)
    const Frame frames[] = {{1.0, 128.0, -256.0},
                            {1.0 / 1024.0, 9.0, 47.0},
                            {1.0 / 65536.0, 9.0, 47.0},
                            {0.25, 3.5e6, 5.5e6},
                            {0x1p-40, 0x1p-30, 0x1p-31}};
    const int count = static_cast<int>(sizeof onCircle / sizeof onCircle[0]);
    for (const Frame& f : frames) {
        Counter n;
        auto at = [&](int i) { return P2D(f.ox + f.scale * onCircle[i].x, f.oy + f.scale * onCircle[i].y); };
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                for (int k = j + 1; k < count; k += 3) {
                    const int m = (i + j + k) % count;
                    const P2D d = at(m);
                    for (int dx = -2; dx <= 2; ++dx)
                        for (int dy = -2; dy <= 2; ++dy)
                            ASSERT_NO_FATAL_FAILURE(
                                checkIncircle(at(i), at(j), at(k), P2D(ulps(d.x, dx), ulps(d.y, dy)), n));
                }
        EXPECT_GT(n.zeros, 0) << f.scale;
        EXPECT_LT(n.zeros, n.checked) << f.scale;
        EXPECT_GT(n.naiveWrong, 0) << f.scale;
    }
}

TEST(RobustPredicates, IncircleOfFloatPointsNearCirclesMatchesCgal) {
    // Random circles, points on them rounded to floats, tiny extents and
    // large offsets; also lattice points (many exactly cocircular sets).
    std::mt19937 rng(77u);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Counter n;
    inScaledSquares({0.003, 1e-5, 50.0}, 1500, [&](const P2D& o, double s) {
        const P2D centre(o.x + s * u(rng), o.y + s * u(rng));
        const double r = s * (0.05 + u(rng));
        P2D p[4];
        for (P2D& q : p) {
            const double t = 6.283185307179586 * u(rng);
            q = asStored(P2D(centre.x + r * std::cos(t), centre.y + r * std::sin(t)));
        }
        checkIncircle(p[0], p[1], p[2], p[3], n);
    });
    for (int k = 0; k < 3000; ++k) {
        const double h = 0.003 / 16.0;
        auto lattice = [&]() {
            return asStored(
                P2D(9.0 + h * static_cast<int>(u(rng) * 6), 47.0 + h * static_cast<int>(u(rng) * 6)));
        };
        ASSERT_NO_FATAL_FAILURE(checkIncircle(lattice(), lattice(), lattice(), lattice(), n));
    }
    EXPECT_GT(n.zeros, 0);
}

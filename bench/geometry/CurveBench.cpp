// Interpolating cubic splines: building the natural cubic spline through n
// points (second derivatives solved, one Bezier segment per interval) next to
// Boost.Math's cardinal cubic B-spline on the same equally spaced samples,
// and evaluating both. Names are "<operation>/<library>/<n>".

#include "geometry/curves/BezierCurve.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/Knots1D.h"
#include "geometry/meshes/Mesh4D.h"

#include <benchmark/benchmark.h>

#include <boost/math/interpolators/cardinal_cubic_b_spline.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The abscissa of sample i is i itself, so both libraries can be given the same values with start
// 0 and step 1.
std::vector<double> samples(int n) {
    std::vector<double> y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) y[size_t(i)] = std::sin(i * 0.05) + 0.1 * std::cos(i * 0.7);
    return y;
}

// Puts knot i and control vertex (i, y[i]) at parameter i, over the domain [0, n - 1]. For n = 100
// the last knot is 99, which is also where Boost's spline ends when started at 0 with step 1.
std::unique_ptr<NaturalCubicSpline> buildSpline(const std::vector<double>& y, const V3D* ends) {
    const int n = int(y.size());
    Domain1D* d = new Domain1D(0.0, n - 1.0);
    Knots1D* k = new Knots1D(n);
    Polygon4D* p = new Polygon4D(n, 1);
    for (int i = 0; i < n; ++i) {
        k->setKnot(i, i);
        p->setVertex(i, P4D(i, y[size_t(i)], 0, 1));
    }
    auto spline = std::make_unique<NaturalCubicSpline>(d, k, p, ends, 0);
    // Drops this function's own references, which must wait until the constructor has received all
    // three objects; the raw pointers must not be used here afterwards.
    RefCounter_release(d);
    RefCounter_release(k);
    RefCounter_release(p);
    return spline;
}

void buildOurs(benchmark::State& state) {
    const std::vector<double> y = samples(int(state.range(0)));
    const V3D ends[2];
    // The returned pointer is a temporary that dies within the iteration, so the time covers
    // allocating the domain, knots and polygon and destroying the spline as well as solving it.
    for (auto _ : state) benchmark::DoNotOptimize(buildSpline(y, ends));
}

void buildBoost(benchmark::State& state) {
    const std::vector<double> y = samples(int(state.range(0)));
    for (auto _ : state) {
        // Start 0.0 and step 1.0 reproduce the integer knots of buildSpline. The end slopes are
        // left to Boost's own estimate, so the curves need not agree near the ends.
        boost::math::interpolators::cardinal_cubic_b_spline<double> s(y.begin(), y.end(), 0.0, 1.0);
        benchmark::DoNotOptimize(s);
    }
}

void evaluateOurs(benchmark::State& state) {
    const std::vector<double> y = samples(int(state.range(0)));
    const V3D ends[2];
    auto spline = buildSpline(y, ends);
    const double top = double(y.size() - 1);
    double u = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spline->getPoint(u));
        u += 0.37;
        // One subtraction keeps u within [0, top] because the step is smaller than top: with top =
        // 999, 998.9 steps to 999.27 and wraps to 0.27. This needs at least two samples, since top
        // would otherwise be 0.
        if (u > top) u -= top;
    }
}

void evaluateBoost(benchmark::State& state) {
    const std::vector<double> y = samples(int(state.range(0)));
    boost::math::interpolators::cardinal_cubic_b_spline<double> s(y.begin(), y.end(), 0.0, 1.0);
    const double top = double(y.size() - 1);
    double u = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s(u));
        u += 0.37;
        // Step and wrap must stay the same as in evaluateOurs, so that both sides evaluate the
        // same sequence of parameters.
        if (u > top) u -= top;
    }
}

}  // namespace

BENCHMARK(buildOurs)->Name("splineBuild/ours")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(buildBoost)->Name("splineBuild/boost")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(evaluateOurs)->Name("splineEvaluate/ours")->Arg(1000);
BENCHMARK(evaluateBoost)->Name("splineEvaluate/boost")->Arg(1000);

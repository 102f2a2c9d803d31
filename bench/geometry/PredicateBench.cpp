// The exact orientation and in-circle signs beside CGAL's filtered exact
// predicates (orientation_2 and side_of_oriented_circle_2 of
// Exact_predicates_inexact_constructions_kernel), which do the same exact
// work, on 10^6 random points taken three and four at a time (target: at
// most 1.2x CGAL's time). Cross-check: both give the same signs.
#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "geometry/core/RobustPredicates.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <random>
#include <vector>

namespace {

constexpr int kPoints = 1000000;

const std::vector<P2D>& points() {
    static const std::vector<P2D> all = [] {
        std::mt19937_64 random(20261219);
        std::uniform_real_distribution<double> coordinate(3500000.0, 3510000.0);
        std::vector<P2D> p;
        p.reserve(kPoints);
        for (int i = 0; i < kPoints; ++i) p.emplace_back(coordinate(random), coordinate(random));
        return p;
    }();
    return all;
}

using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;

// The same points as CGAL's, with its filtered exact predicates.
const std::vector<Epick::Point_2>& cgalPoints() {
    static const std::vector<Epick::Point_2> all = [] {
        std::vector<Epick::Point_2> p;
        p.reserve(kPoints);
        for (const P2D& q : points()) p.emplace_back(q.x, q.y);
        return p;
    }();
    return all;
}

// The sum of the signs, so that nothing is optimised away and both sides can
// be compared. Not vectorised on either side: a triangulation asks one
// predicate at a time, on points scattered in memory.
template <class Point, class F>
__attribute__((optimize("no-tree-vectorize"))) long long orientSum(const std::vector<Point>& p, F orient) {
    long long sum = 0;
    for (int i = 0; i + 2 < kPoints; ++i) sum += orient(p[i], p[i + 1], p[i + 2]);
    return sum;
}

template <class Point, class F>
__attribute__((optimize("no-tree-vectorize"))) long long incircleSum(const std::vector<Point>& p, F incircle) {
    long long sum = 0;
    for (int i = 0; i + 3 < kPoints; ++i) sum += incircle(p[i], p[i + 1], p[i + 2], p[i + 3]);
    return sum;
}

int cgalOrient(const Epick::Point_2& a, const Epick::Point_2& b, const Epick::Point_2& c) {
    return int(CGAL::orientation(a, b, c));
}

int cgalIncircle(const Epick::Point_2& a, const Epick::Point_2& b, const Epick::Point_2& c,
                 const Epick::Point_2& d) {
    return int(CGAL::side_of_oriented_circle(a, b, c, d));
}

void BM_Orient_Exact(benchmark::State& state) {
    const long long expected = orientSum(cgalPoints(), cgalOrient);
    long long sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum = orientSum(points(), [](auto&... q) { return kex::orient2d(q...); }));
    if (sum != expected) state.SkipWithError("signs differ from CGAL's");
}
BENCHMARK(BM_Orient_Exact)->Unit(benchmark::kMillisecond);

void BM_Orient_CGAL(benchmark::State& state) {
    cgalPoints();
    for (auto _ : state) benchmark::DoNotOptimize(orientSum(cgalPoints(), cgalOrient));
}
BENCHMARK(BM_Orient_CGAL)->Unit(benchmark::kMillisecond);

void BM_Incircle_Exact(benchmark::State& state) {
    const long long expected = incircleSum(cgalPoints(), cgalIncircle);
    long long sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum = incircleSum(points(), [](auto&... q) { return kex::incircle(q...); }));
    if (sum != expected) state.SkipWithError("signs differ from CGAL's");
}
BENCHMARK(BM_Incircle_Exact)->Unit(benchmark::kMillisecond);

void BM_Incircle_CGAL(benchmark::State& state) {
    cgalPoints();
    for (auto _ : state) benchmark::DoNotOptimize(incircleSum(cgalPoints(), cgalIncircle));
}
BENCHMARK(BM_Incircle_CGAL)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PEER("Exact orientation sign beside CGAL's filtered predicate", "BM_Orient_Exact", "BM_Orient_CGAL", 1.2);
BENCH_PEER("Exact in-circle sign beside CGAL's filtered predicate", "BM_Incircle_Exact", "BM_Incircle_CGAL", 1.2);

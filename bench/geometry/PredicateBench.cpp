// The exact orientation and in-circle signs beside the same determinants in
// plain floating point, on 10^6 random points taken three and four at a
// time: the cost of exactness where the fast path decides (target: at most
// 10 % more). Cross-check: on these points both give the same signs.
#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "geometry/core/RobustPredicates.h"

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

int sign(double v) { return (v > 0) - (v < 0); }

int plainOrient(const P2D& a, const P2D& b, const P2D& c) {
    return sign((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

int plainIncircle(const P2D& a, const P2D& b, const P2D& c, const P2D& d) {
    const double adx = a.x - d.x, ady = a.y - d.y;
    const double bdx = b.x - d.x, bdy = b.y - d.y;
    const double cdx = c.x - d.x, cdy = c.y - d.y;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    return sign(alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) +
                clift * (adx * bdy - bdx * ady));
}

// The sum of the signs, so that nothing is optimised away and both sides can
// be compared. Not vectorised on either side: a triangulation asks one
// predicate at a time, on points scattered in memory.
template <class F>
__attribute__((optimize("no-tree-vectorize"))) long long orientSum(F orient) {
    const std::vector<P2D>& p = points();
    long long sum = 0;
    for (int i = 0; i + 2 < kPoints; ++i) sum += orient(p[i], p[i + 1], p[i + 2]);
    return sum;
}

template <class F>
__attribute__((optimize("no-tree-vectorize"))) long long incircleSum(F incircle) {
    const std::vector<P2D>& p = points();
    long long sum = 0;
    for (int i = 0; i + 3 < kPoints; ++i) sum += incircle(p[i], p[i + 1], p[i + 2], p[i + 3]);
    return sum;
}

void BM_Orient_Exact(benchmark::State& state) {
    const long long expected = orientSum(plainOrient);
    long long sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum = orientSum([](auto&... q) { return kex::orient2d(q...); }));
    if (sum != expected) state.SkipWithError("signs differ from the plain determinant");
}
BENCHMARK(BM_Orient_Exact)->Unit(benchmark::kMillisecond);

void BM_Orient_Plain(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(orientSum(plainOrient));
}
BENCHMARK(BM_Orient_Plain)->Unit(benchmark::kMillisecond);

void BM_Incircle_Exact(benchmark::State& state) {
    const long long expected = incircleSum(plainIncircle);
    long long sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum = incircleSum([](auto&... q) { return kex::incircle(q...); }));
    if (sum != expected) state.SkipWithError("signs differ from the plain determinant");
}
BENCHMARK(BM_Incircle_Exact)->Unit(benchmark::kMillisecond);

void BM_Incircle_Plain(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(incircleSum(plainIncircle));
}
BENCHMARK(BM_Incircle_Plain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PEER("Exact orientation sign beside plain floating point", "BM_Orient_Exact", "BM_Orient_Plain", 1.1);
BENCH_PEER("Exact in-circle sign beside plain floating point", "BM_Incircle_Exact", "BM_Incircle_Plain", 1.1);

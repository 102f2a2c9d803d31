// Simplification of a 10^6-point line against Boost.Geometry's simplify
// (recursive Douglas-Peucker) in tolerance mode, where both keep the same
// points.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <cstdio>
#include <vector>

#include "UtilsLib/SimplifyPolyline.h"
#include "bench/support/BenchSupport.h"
#include "geometry/core/KexRandom.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;

namespace {

const int kPoints = 1000000;
const double kTolerance = 2.0;

// A random walk in the map plane, z = 0 as the GPS export passes it.
const std::vector<P3D>& walk() {
    static std::vector<P3D> pts = [] {
        std::vector<P3D> v;
        v.reserve(kPoints);
        kex::srand(12345);
        double x = 0, y = 0;
        for (int i = 0; i < kPoints; ++i) {
            x += 1.0 + kex::randomUnit();
            y += (kex::randomUnit() - 0.5) * 4.0;
            v.emplace_back(x, y, 0.0);
        }
        return v;
    }();
    return pts;
}

BLine boostLine() {
    BLine line;
    line.reserve(kPoints);
    for (const P3D& p : walk()) line.emplace_back(p.x, p.y);
    return line;
}

int simplifyOurs(P3D*& out) {
    // The call prints one line; keep the benchmark's output readable.
    std::fflush(stdout);
    int saved = dup(1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    int n = simplifyPolylineToArray(walk().data(), kPoints, out, kPoints, kTolerance);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(devnull);
    return n;
}

void BM_Simplify_Ours(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        P3D* out = nullptr;
        n = simplifyOurs(out);
        delete[] out;
    }
    state.counters["kept"] = n;
}

void BM_Simplify_Boost(benchmark::State& state) {
    const BLine line = boostLine();
    size_t n = 0;
    for (auto _ : state) {
        BLine out;
        bg::simplify(line, out, kTolerance);
        n = out.size();
    }
    state.counters["kept"] = double(n);
}

// Both must keep the same points: checked once and reported as a counter.
void BM_Simplify_SamePoints(benchmark::State& state) {
    P3D* ours = nullptr;
    int n = simplifyOurs(ours);
    BLine out;
    bg::simplify(boostLine(), out, kTolerance);
    bool same = size_t(n) == out.size();
    for (int i = 0; same && i < n; ++i)
        same = ours[i].x == out[size_t(i)].x() && ours[i].y == out[size_t(i)].y();
    delete[] ours;
    for (auto _ : state) benchmark::DoNotOptimize(same);
    state.counters["same"] = same ? 1 : 0;
    state.counters["kept"] = n;
    if (!same) state.SkipWithError("kept points differ from Boost.Geometry");
}

}  // namespace

BENCHMARK(BM_Simplify_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simplify_Boost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simplify_SamePoints)->Iterations(1);

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Line simplification, 10^6 points", "BM_Simplify_Ours", "BM_Simplify_Boost", 2.0);

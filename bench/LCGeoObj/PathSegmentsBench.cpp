// Cutting a 100,000-point track along the terrain's quad tiles at tree depth
// 10, and the simplification of the same track as one segment beside GEOS
// Douglas-Peucker (GEOSSimplify) with the same tolerance.
#include <benchmark/benchmark.h>

#include <geos_c.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "LCGeoObj/Path.h"
#include "bench/support/BenchSupport.h"
#include "tests/LCGeoObj/DemoArea.h"

namespace {

constexpr int kTrackPoints = 100000;
using geotest::kSouth;
using geotest::kWest;
constexpr double kSide = 40000.0;

// A wandering walk of 10 m steps whose heading drifts slowly, turned back at
// the edges of the square (fixed seed).
std::vector<P2D> track() {
    std::mt19937 random(20261217u);
    std::normal_distribution<double> turn(0.0, 0.08);
    std::vector<P2D> points;
    points.reserve(kTrackPoints);
    double x = kSide / 2.0, y = kSide / 2.0, heading = 0.3;
    for (int i = 0; i < kTrackPoints; ++i) {
        points.emplace_back(x, y);
        heading += turn(random);
        double nx = x + 10.0 * std::cos(heading), ny = y + 10.0 * std::sin(heading);
        if (nx < 100.0 || nx > kSide - 100.0 || ny < 100.0 || ny > kSide - 100.0) {
            heading += 3.14159265358979;
            nx = x + 10.0 * std::cos(heading);
            ny = y + 10.0 * std::sin(heading);
        }
        x = nx;
        y = ny;
    }
    return points;
}

std::unique_ptr<Path> trackPath(int levels) {
    geotest::useDemoArea();
    auto path = std::make_unique<Path>();
    for (const P2D& p : track()) {
        PathPoint point;
        point.set2DPosition(p.x, p.y);
        path->addPoint(point, true);
    }
    path->setTerrainTree(BBox2D(P2D(kWest, kSouth), P2D(kWest + kSide, kSouth + kSide)), levels);
    return path;
}

void BM_BuildSegmentsDepth10(benchmark::State& state) {
    std::unique_ptr<Path> path = trackPath(10);
    for (auto _ : state) {
        path->update3D(false);
        benchmark::DoNotOptimize(path->buildSegments());
    }
    int segments = 0;
    for (int level = 0; level <= 10; ++level)
        for (PathSegment* s = path->firstPointSegment(level); s; s = s->next()) ++segments;
    state.counters["segments"] = segments;
    state.counters["points"] = kTrackPoints;
}
BENCHMARK(BM_BuildSegmentsDepth10)->Unit(benchmark::kMillisecond);

// The whole track in one tile: one segment whose simplification tolerance
// is the box's 200th part (200 m).
void BM_SimplifyTrack(benchmark::State& state) {
    std::unique_ptr<Path> path = trackPath(0);
    path->buildSegments();
    PathSegment* s = path->firstPointSegment(0);
    for (auto _ : state) benchmark::DoNotOptimize(s->buildDrawPoints());
    state.counters["kept"] = static_cast<double>(s->drawPoints.size());
}
BENCHMARK(BM_SimplifyTrack)->Unit(benchmark::kMillisecond);

void quiet(const char*, ...) {}

void BM_GEOSSimplifyTrack(benchmark::State& state) {
    GEOSContextHandle_t context = GEOS_init_r();
    GEOSContext_setNoticeHandler_r(context, quiet);
    GEOSContext_setErrorHandler_r(context, quiet);
    const std::vector<P2D> points = track();
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, kTrackPoints, 2);
    for (int i = 0; i < kTrackPoints; ++i)
        GEOSCoordSeq_setXY_r(context, sequence, static_cast<unsigned>(i), points[static_cast<size_t>(i)].x,
                             points[static_cast<size_t>(i)].y);
    GEOSGeometry* line = GEOSGeom_createLineString_r(context, sequence);
    int kept = 0;
    for (auto _ : state) {
        GEOSGeometry* simple = GEOSSimplify_r(context, line, kSide / 200.0);
        kept = GEOSGeomGetNumPoints_r(context, simple);
        GEOSGeom_destroy_r(context, simple);
    }
    state.counters["kept"] = kept;
    GEOSGeom_destroy_r(context, line);
    GEOS_finish_r(context);
}
BENCHMARK(BM_GEOSSimplifyTrack)->Unit(benchmark::kMillisecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Track simplification, 100,000 points", "BM_SimplifyTrack", "BM_GEOSSimplifyTrack", 2.0);

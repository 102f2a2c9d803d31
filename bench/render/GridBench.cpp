// A coordinate-grid frame of the 2D view at 1920 x 1080 over the demo area
// (Gauss-Krueger zone 3 shown in Gauss-Krueger, 10 m a pixel), with and
// without its texts, and the frame's node conversions (grid -> WGS84 -> map,
// with the datum shift both ways) beside PROJ's proj_trans_generic running
// the same chain on the same points.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ConfigManager.h"
#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"
#include "render/Camera.h"
#include "render/RenderTexture.h"
#include "render/overlay/CoordGrid.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kPixel = 10.0;
// (The program's main makes the QApplication with the views' GL set-up.)

void demoCoordinates() {
    CoordManager* cm = CoordManager::instance();
    cm->system2D = csGK;
    cm->zone2D = 3;
    cm->origin2D = P2D(3500000, 5400000);
    cm->setDisplaySystem(csGK, 0);
    ConfigManager::instance()->setMap2DGrid(1);
}

Camera gridCamera() {
    const double z = kPixel * kHeight / (2.0 * 0.57735026918962576);
    return Camera(P3D(5000, 5000, z), P3D(5000, 5000, 0), V3D(0, 1, 0), 30, 30, kWidth, kHeight);
}

void BM_GridFrame(benchmark::State& state) {
    demoCoordinates();
    RenderTexture target(kWidth, kHeight);
    if (!target.Initialize() || !target.BeginCapture()) {
        state.SkipWithError("no offscreen target");
        return;
    }
    const bool withText = state.range(0) != 0;
    CoordGrid grid;
    Camera camera = gridCamera();
    grid.setCamera(&camera);
    grid.showLeftLabels = grid.showBottomLabels = withText;
    glViewport(0, 0, kWidth, kHeight);
    grid.draw();  // fonts made once
    glFinish();
    for (auto _ : state) {
        grid.draw();
        glFinish();
    }
    state.SetLabel(withText ? "with texts" : "lines only");
    state.counters["step"] = grid.lastStep();
    target.EndCapture();
}

// The grid nodes of the frame (19.2 x 10.8 km in steps of 2000 m), from
// three steps west and two south of the visible area to one beyond it, as
// the grid walks them.
struct Nodes {
    std::vector<double> x, y;
    Nodes() {
        for (int j = -2; j <= 7; ++j)
            for (int i = -3; i <= 11; ++i) {
                x.push_back(3494000.0 + 2000.0 * i);
                y.push_back(5398000.0 + 2000.0 * j);
            }
    }
};

// Argument 0: grid -> WGS84 -> map, as for a display system other than the
// map's; 1: grid -> WGS84 only, as when the map is shown in its own system
// (the map position is then the grid position less the origin).
void BM_GridNodesGlidora(benchmark::State& state) {
    demoCoordinates();
    const bool full = state.range(0) == 0;
    const Nodes nodes;
    const CoordManager* cm = CoordManager::instance();
    double worst = 0.0;
    for (auto _ : state) {
        double sum = 0.0;
        worst = 0.0;
        for (size_t k = 0; k < nodes.x.size(); ++k) {
            const P2D geo = cm->convertSystemToGeo(nodes.x[k], nodes.y[k], csGK, 3);
            if (!full) {
                sum += geo.x + geo.y;
                continue;
            }
            const P2D map = cm->convertGeoTo2D(geo.x, geo.y, true);
            sum += map.x + map.y;
            worst = std::max(
                {worst, std::fabs(map.x + 3500000 - nodes.x[k]), std::fabs(map.y + 5400000 - nodes.y[k])});
        }
        benchmark::DoNotOptimize(sum);
    }
    if (full) state.counters["roundTripError"] = worst;
    state.SetLabel(full ? "grid -> WGS84 -> map" : "grid -> WGS84");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.x.size()));
}

// Gauss-Krueger zone 3 (Bessel, Potsdam datum) -> WGS84 with the datum shift
// of the coordinate service (coordinate frame rotation). The way back is the
// same pipeline run inversely, as a call of its own: in one pipeline PROJ
// would cancel the steps against each other.
std::string gkToWgs84() {
    constexpr double kRadToArcSec = 180.0 / 3.141592653589793 * 3600.0;
    char helmert[512];
    std::snprintf(helmert, sizeof helmert,
                  "+proj=helmert +x=-582 +y=-105 +z=-414 +rx=%.12f +ry=%.12f +rz=%.12f +s=%.9f "
                  "+convention=coordinate_frame ",
                  5.0420623e-6 * kRadToArcSec, 1.69685e-6 * kRadToArcSec, -1.4932e-5 * kRadToArcSec,
                  (0.9999917 - 1.0) * 1e6);
    const std::string wgs = "+a=6378137 +rf=298.257222101";
    const std::string bessel = "+a=6377397.155 +rf=299.15282";
    const std::string tmerc = "+proj=tmerc +lon_0=9 +k=1 +x_0=3500000 " + bessel;
    return "+proj=pipeline +step +inv " + tmerc + " +step +proj=cart " + bessel + " +step +inv " + helmert +
           "+step +inv +proj=cart " + wgs;
}

void BM_GridNodesProj(benchmark::State& state) {
    const bool full = state.range(0) == 0;
    const Nodes nodes;
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, gkToWgs84().c_str());
    if (!pj) {
        state.SkipWithError("PROJ pipeline not created");
        proj_context_destroy(ctx);
        return;
    }
    std::vector<double> x, y;
    for (auto _ : state) {
        x = nodes.x;
        y = nodes.y;
        proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(),
                           nullptr, 0, 0, nullptr, 0, 0);
        if (full)
            proj_trans_generic(pj, PJ_INV, x.data(), sizeof(double), x.size(), y.data(), sizeof(double),
                               y.size(), nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    // The full chain returns to its start: grid coordinates again.
    double worst = 0.0;
    for (size_t k = 0; k < x.size(); ++k)
        worst = std::max({worst, std::fabs(x[k] - nodes.x[k]), std::fabs(y[k] - nodes.y[k])});
    if (full) state.counters["roundTripError"] = worst;
    state.SetLabel(full ? "grid -> WGS84 -> map" : "grid -> WGS84");
    proj_destroy(pj);
    proj_context_destroy(ctx);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.x.size()));
}

}  // namespace

BENCHMARK(BM_GridFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GridNodesGlidora)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridNodesProj)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Grid frame node conversions", "BM_GridNodesGlidora", "BM_GridNodesProj", 3.0);

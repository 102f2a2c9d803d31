// A line of 100,000 points drawn in the 2D map, in immediate mode as the 2D
// view draws it, into a 1024 x 768 offscreen target (Mesa llvmpipe under
// xvfb-run): the band alone (selected:0) and selected with its direction
// darts, end circles and kilometre ticks (selected:1). Each frame ends with
// glFinish, so the time is the GL's too. The selected line is meant to draw
// at 10 frames/s or more.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QApplication>

#include <cmath>
#include <memory>

#include "LCGeoObj/Path.h"
#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"
#include "render/DispOpenGL.h"
#include "render/GLFormat.h"
#include "render/RenderTexture.h"

namespace {

constexpr int kPoints = 100000;

// Made before any benchmark of the program runs (whichever comes first in
// the random order, the others find it) and kept to the end of the process:
// destroyed among the exit handlers, after Qt's own statics, it would crash.
QApplication* glApplication() {
    if (!QCoreApplication::instance()) {
        prepareOpenGL();
        static int argc = 1;
        static char name[] = "bench_lcgeoobj";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

void BM_Line2D(benchmark::State& state) {
    if (!glApplication()) {
        state.SkipWithError("no GL application");
        return;
    }
    RenderTexture target(1024, 768);
    if (!target.Initialize() || !target.BeginCapture()) {
        state.SkipWithError("no offscreen target");
        return;
    }
    CoordManager* cm = CoordManager::instance();
    cm->system2D = csGK;
    cm->zone2D = 3;
    cm->origin2D = P2D(3500000.0, 5400000.0);
    // A winding track over 10 x 10 km, about 7 m between points (a GPS
    // track of some 700 km), all of it in view.
    auto path = std::make_unique<Path>(Path::kLine);
    for (int i = 0; i < kPoints; ++i) {
        const double t = 2.0 * M_PI * i / kPoints;
        PathPoint p;
        p.set2DPosition(5000.0 + 4500.0 * std::sin(7.0 * t + 0.3), 5000.0 + 4500.0 * std::sin(11.0 * t));
        path->addPoint(p, true);
    }
    path->setSelected(state.range(0) != 0);
    DispOpenGL display;
    display.setCamera(Camera(P3D(5000, 5000, 9526), P3D(5000, 5000, 0), V3D(0, 1, 0), 30, 30, 1024, 768));
    display.setBackgroundColour(1, 1, 1);
    display.addDrawableToDefaultQueue(path->drawable2D());
    for (auto _ : state) {
        display.display();
        glFinish();
    }
    display.removeDrawable(path->drawable2D());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points"] = kPoints;
    target.EndCapture();
}
BENCHMARK(BM_Line2D)
    ->ArgName("selected")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

void bench::prepareProgram(int&, char**) { glApplication(); }

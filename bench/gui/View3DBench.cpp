// The 3D view's flight at 1280 x 800 over the demo terrain while the left
// button is held: every frame is one repeat of the idle loop (button code
// 1000) and one paint of the view, finished by the GL (nothing read back). Beside it glmark2's terrain scene
// on the same display, the machine's calibration.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>

#include <algorithm>
#include <vector>

#include "app/ConfigManager.h"
#include "bench/gui/ViewBenchSupport.h"
#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "terrain/lod/QuadTreeMediator.h"

namespace {

// The view with its frame drawn on demand: paintGL into the widget's
// framebuffer, finished by the GL, nothing read back.
class FrameView3D : public WGlidora {
public:
    using WGlidora::WGlidora;
    void renderFrame() {
        makeCurrent();
        paintGL();
        context()->functions()->glFinish();
        doneCurrent();
    }
};

// The fastest repetition, shown beside the median.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kFrames = 120;

void send(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

void BM_View3DFlight(benchmark::State& state) {
    // Written once for the repetitions.
    static bench::DemoInstallation demo(4096, true);
    if (!demo.ok) return state.SkipWithError(demo.error.toStdString().c_str());
    CoordManager* cm = CoordManager::instance();
    cm->system2D = cm->system3D = csGK;
    cm->zone2D = cm->zone3D = demo::kGKZone;
    ConfigManager::instance()->setScaleZ(100);

    FrameView3D view(nullptr, "bench");
    view.resize(kWidth, kHeight);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) return state.SkipWithError("no window");
    const QString folder = demo.product.getDataFolder3D();
    const QByteArray scene = QFile::encodeName(folder + QLatin1String(demo::kSceneFile3D));
    if (!view.build(nullptr, scene.constData(), folder, 700, 500, 1) || !view.terrainMediator())
        return state.SkipWithError("no terrain");
    view.showGadgets(false);
    const Camera start = view.display()->camera;

    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        // From the start camera, the terrain loaded for it, then the drag
        // that starts the flight north.
        view.display()->setCamera(start);
        for (int quiet = 0, i = 0; i < 5000 && quiet < 16; ++i) {
            benchmark::DoNotOptimize(view.grabFramebuffer().constBits());
            QCoreApplication::processEvents();
            quiet = view.needsRepaint() ? 0 : quiet + 1;
        }
        const QPoint at(kWidth / 2, kHeight / 2);
        send(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(view, QEvent::MouseMove, at - QPoint(0, 60), Qt::NoButton, Qt::LeftButton);
        state.ResumeTiming();
        double flightMs = 0;
        for (int f = 0; f < kFrames; ++f) {
            QElapsedTimer t;
            t.start();
            view.handleMove(10, 10, WGlidora::kRepeatCode);
            // The whole frame painted and shown, finished by the GL, nothing
            // read back: as glmark2 measures its frames.
            view.renderFrame();
            ms.push_back(t.nsecsElapsed() / 1e6);
            flightMs += ms.back();
        }
        // The time per frame of this flight, as glmark2 gives its own.
        state.SetIterationTime(flightMs / kFrames / 1e3);
        state.PauseTiming();
        send(view, QEvent::MouseButtonRelease, at - QPoint(0, 60), Qt::LeftButton, Qt::NoButton);
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    state.counters["frame_ms_min"] = ms.front();
    state.counters["frame_ms_median"] = median;
    state.counters["fps_median"] = 1000.0 / median;
    state.counters["tiles_drawn"] = view.terrainMediator()->drawnTileCount();
}
BENCHMARK(BM_View3DFlight)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

// glmark2's terrain scene at the same size on the same display.
void BM_Glmark2Terrain(benchmark::State& state) {
    double frameMs = 0;
    for (auto _ : state) {
        frameMs = bench::glmark2FrameMs("--size 1280x800 -b terrain:duration=3");
        if (frameMs <= 0.0) return state.SkipWithError("glmark2 gave no frame time");
        state.SetIterationTime(frameMs / 1e3);
    }
    state.counters["glmark2_terrain_frame_ms"] = frameMs;
    state.counters["glmark2_terrain_fps"] = 1000.0 / frameMs;
}
BENCHMARK(BM_Glmark2Terrain)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

}  // namespace

BENCH_PEER("3D flight frame, 1280 x 800", "BM_View3DFlight", "BM_Glmark2Terrain", 2.0);

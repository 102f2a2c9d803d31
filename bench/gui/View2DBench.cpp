// One frame of the 2D map view at 1280 x 800 over the demo area with its
// overlays (scale bar, markers, attribution), the tiles loaded: the median and the
// 95th percentile of the frame times, beside glmark2's texture scenes on the
// same display. Both figures are times per frame painted and finished by the
// GL, nothing read back.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "bench/gui/ViewBenchSupport.h"
#include "bench/support/BenchSupport.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"
#include "render/GLFormat.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "terrain/texture/TexData.h"
#include "tools/demodata/DemoData.h"

namespace {

// The view with its frame drawn on demand: paintGL into the widget's
// framebuffer, finished by the GL. A repaint() of a view that thinks nothing
// changed draws nothing, and grabbing the framebuffer reads it back too.
class FrameViewer2D : public Viewer2D {
public:
    using Viewer2D::Viewer2D;
    void renderFrame() {
        makeCurrent();
        paintGL();
        context()->functions()->glFinish();
        doneCurrent();
    }
};

// The eye height: the demo tile set at its finest level, 40 tiles in view.
constexpr double kHeight = 2000.0;

void BM_View2DFrame(benchmark::State& state) {
    bench::DemoInstallation demo(4096, false);
    if (!demo.ok) return state.SkipWithError(demo.error.toStdString().c_str());
    const QString& folder = demo.folder;
    Product& product = demo.product;
    // The coordinate grid is left out: it fails on some first frames (a node
    // count from a reversed range in the overlay's grid).
    ConfigManager::instance()->setMap2DGrid(0);
    ConfigManager::instance()->setMap2DMassstab(1);

    FrameViewer2D view(nullptr, "bench", Viewer2D::modelBoxOf(product));
    view.resize(1280, 800);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) return state.SkipWithError("no window");
    const QByteArray map = (folder + QLatin1Char('/') + QLatin1String(demo::kTileSet3D)).toLocal8Bit();
    view.setMapFile(map.constData(), 0, 0, 0, 0, true);
    // Most of the area across the window.
    auto place = [&] {
        view.display->camera.setEyePOIUp(P3D(5000, 5000, kHeight), P3D(5000, 5000, kHeight - 1),
                                         V3D(0, 1, 0));
    };
    for (int quiet = 0, i = 0; i < 5000 && quiet < 16; ++i) {
        place();
        const bool busy = view.needsRepaint();
        view.slotProcessPaintGL();
        QApplication::processEvents();
        quiet = busy ? 0 : quiet + 1;
        if (busy) QTest::qWait(2);
    }
    std::vector<double> ms;
    for (auto _ : state) {
        place();
        // One whole frame painted and shown, finished by the GL, nothing
        // read back: as glmark2 measures its frames.
        QElapsedTimer t;
        t.start();
        view.renderFrame();
        const double frameMs = t.nsecsElapsed() / 1e6;
        ms.push_back(frameMs);
        state.SetIterationTime(frameMs / 1e3);
    }
    std::sort(ms.begin(), ms.end());
    // Milliseconds, shown by the counters as thousandths.
    state.counters["frame_s_median"] = ms[ms.size() / 2] / 1e3;
    state.counters["frame_s_p95"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)] / 1e3;
    state.counters["tiles_drawn"] = view.quadTreeMediator() ? view.quadTreeMediator()->drawnTileCount() : 0;
}
BENCHMARK(BM_View2DFrame)->Unit(benchmark::kMillisecond)->Iterations(200)->UseManualTime();

// glmark2's texture scenes on the same display: their frame time.
void BM_Glmark2Texture(benchmark::State& state) {
    double frameMs = 0;
    for (auto _ : state) {
        frameMs = bench::glmark2FrameMs("--size 1280x800 -b texture:duration=3");
        if (frameMs <= 0.0) return state.SkipWithError("glmark2 gave no frame time");
        // Its time per frame, as ours is.
        state.SetIterationTime(frameMs / 1e3);
    }
    state.counters["glmark2_texture_frame_ms"] = frameMs;
}
BENCHMARK(BM_Glmark2Texture)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCH_PEER("2D map frame, 1280 x 800", "BM_View2DFrame", "BM_Glmark2Texture", 3.0);

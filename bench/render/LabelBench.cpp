// 500 map labels per frame through the label texture cache - in steady state
// and on the first draw, when every label is painted and uploaded - beside
// QPainter drawing the same texts directly on a QOpenGLPaintDevice. A frame's
// labels go in one batch (drawLabels); one by one (drawLabel) for comparison.
// Beside the wall clock, the steady-state frames report the CPU time a frame
// takes in the whole process (cpu_ms): with a software rasteriser most of it
// is spent on GL's drawing threads, and on a busy machine the wall clock
// follows it.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QFontMetricsF>
#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"
#include "render/RenderTexture.h"
#include "render/labels/TextLabelRenderer.h"

namespace {

constexpr int kLabels = 500;
constexpr int kWidth = 1280;
constexpr int kHeight = 960;
// The label size at which one font pixel is one window pixel: the quad is
// W / 18 size k / 0.85 wide.
constexpr double kOneToOne = 18.0 * 0.85 / TextLabelRenderer::kScale;

// CPU time of this process so far, every thread's, in milliseconds.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs the frames of a benchmark, noting their CPU time per frame.
template <typename Frame>
void runFrames(benchmark::State& state, Frame frame) {
    const double start = processCpuMs();
    for (auto _ : state) frame();
    state.counters["cpu_ms"] = benchmark::Counter((processCpuMs() - start) / static_cast<double>(state.iterations()));
}

std::vector<TextLabelParams> labels() {
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> x(0.0, kWidth - 200.0), y(0.0, kHeight - 40.0), angle(-3.1, 3.1);
    std::vector<TextLabelParams> out;
    for (int i = 0; i < kLabels; ++i) {
        TextLabelParams p;
        p.x = x(rng);
        p.y = y(rng);
        const double a = angle(rng);
        p.dx = std::cos(a);
        p.dy = std::sin(a);
        p.size = kOneToOne * 0.5;  // 16-pixel text
        p.text = QStringLiteral("Wiesenweg %1").arg(i);
        p.textColour = QColor(40, 40, 120);
        out.push_back(p);
    }
    return out;
}

struct LabelScene {
    LabelScene() : target(kWidth, kHeight), texts(labels()) {
        // The allocator as in a program that has run a while: once a large
        // block has been freed, glibc serves blocks up to its size (at most
        // 32 MiB) from the heap instead of fresh mappings. Without it the
        // QPainter peer's per-frame buffers of several MiB fault in new
        // pages every frame - or not, depending on what ran before it.
        void* volatile block = std::malloc(30u << 20);
        std::free(block);
        ok = target.Initialize() && target.BeginCapture();
        CoordManager::instance()->origin2D = P2D(0.0, 0.0);
    }
    ~LabelScene() {
        if (ok) target.EndCapture();
    }
    void project() const {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void drawCached() const {
        project();
        TextLabelRenderer::instance()->drawLabels(texts);
        glFinish();
    }
    void drawOneByOne() const {
        project();
        for (const TextLabelParams& p : texts) TextLabelRenderer::instance()->drawLabel(p);
        glFinish();
    }
    RenderTexture target;
    std::vector<TextLabelParams> texts;
    bool ok = false;
};

void BM_Labels500Cached(benchmark::State& state) {
    LabelScene scene;
    if (!scene.ok) {
        state.SkipWithError("no offscreen target");
        return;
    }
    scene.drawCached();  // every label painted and uploaded once
    runFrames(state, [&] { scene.drawCached(); });
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_Labels500Cached)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Labels500CachedOneByOne(benchmark::State& state) {
    LabelScene scene;
    if (!scene.ok) {
        state.SkipWithError("no offscreen target");
        return;
    }
    scene.drawOneByOne();
    runFrames(state, [&] { scene.drawOneByOne(); });
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_Labels500CachedOneByOne)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Labels500FirstDraw(benchmark::State& state) {
    LabelScene scene;
    if (!scene.ok) {
        state.SkipWithError("no offscreen target");
        return;
    }
    TextLabelCache& cache = TextLabelRenderer::instance()->cache();
    for (auto _ : state) {
        state.PauseTiming();
        cache.dropContext(QOpenGLContext::currentContext(), true);
        state.ResumeTiming();
        scene.drawCached();
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_Labels500FirstDraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The peer: the same texts, font, size and turns drawn by QPainter on the
// GL paint device of the same target.
void BM_Labels500QPainter(benchmark::State& state) {
    LabelScene scene;
    if (!scene.ok) {
        state.SkipWithError("no offscreen target");
        return;
    }
    QFont font = TextLabelRenderer::instance()->font();
    font.setPixelSize(16);
    QOpenGLPaintDevice device(kWidth, kHeight);
    auto frame = [&] {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        QPainter painter(&device);
        painter.setFont(font);
        for (const TextLabelParams& p : scene.texts) {
            painter.save();
            painter.translate(p.x, kHeight - p.y);
            double degrees = -std::atan2(p.dy, p.dx) * 180.0 / 3.141592653589793;
            if (p.dx <= 0.0) degrees += 180.0;  // upright, as the labels
            painter.rotate(degrees);
            painter.setPen(p.textColour);
            painter.drawText(QPointF(0, 0), p.text);
            painter.restore();
        }
        painter.end();
        glFinish();
    };
    frame();
    runFrames(state, frame);
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_Labels500QPainter)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// What every frame above costs besides the labels: clearing the target and
// waiting for it.
void BM_LabelFrameOnly(benchmark::State& state) {
    LabelScene scene;
    if (!scene.ok) {
        state.SkipWithError("no offscreen target");
        return;
    }
    runFrames(state, [&] {
        scene.project();
        glFinish();
    });
}
BENCHMARK(BM_LabelFrameOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

// Hot paths beside their peers, for the summary of make bench. Steady state
// asks for no slower than QPainter drawing the same texts: 500 labels in a
// few milliseconds are far inside a frame.
BENCH_PEER("500 labels, steady state", "BM_Labels500Cached", "BM_Labels500QPainter", 1.0);
BENCH_PEER("500 labels, first draw", "BM_Labels500FirstDraw", "BM_Labels500QPainter", 1.5);

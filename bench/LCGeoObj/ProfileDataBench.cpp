// The height profile of a 500 km line (50,000 profile points 10 m apart)
// recomputed with and without its 515 m Gaussian smoothing window, beside
// numpy's np.convolve of the same three series (heights, slopes, speeds)
// with the same 101 weights. The numpy figure is timed inside python3 (best
// of its own repeats) and reported as the peer's time per update.
#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>

#include <cmath>
#include <memory>
#include <vector>

#include "LCGeoObj/Path.h"
#include "LCGeoObj/Profile/ProfileData.h"
#include "geometry/core/NumberText.h"
#include "tests/LCGeoObj/DemoArea.h"

namespace {

constexpr int kNodes = 50000;
constexpr double kStep = 10.0;
constexpr double kWindow = 515.0;

// A line east along hills, heights only; far from any height model.
std::unique_ptr<Path> longLine() {
    geotest::useDemoArea();
    auto path = std::make_unique<Path>();
    for (int i = 0; i < kNodes; ++i) {
        PathPoint p;
        p.set2DPosition(kStep * i, 20000.0);
        const double x = kStep * i;
        p.setHeight(600.0 + 250.0 * std::sin(x / 7000.0) + 30.0 * std::sin(x / 450.0));
        path->addPoint(p, true);
    }
    return path;
}

void runUpdates(benchmark::State& state, double window) {
    std::unique_ptr<Path> path = longLine();
    ProfileData data(path.get());
    data.setSmoothingWindow(window);
    data.update();
    bool flip = false;
    for (auto _ : state) {
        // A changed window makes the next update recompute everything.
        flip = !flip;
        data.setSmoothingWindow(window + (flip ? 1e-6 : 0.0));
        benchmark::DoNotOptimize(data.update());
    }
    state.counters["points"] = data.getPointCount();
}

void BM_ProfileUpdate500kmSmoothed(benchmark::State& state) { runUpdates(state, kWindow); }
BENCHMARK(BM_ProfileUpdate500kmSmoothed)->Unit(benchmark::kMillisecond);

void BM_ProfileUpdate500kmUnsmoothed(benchmark::State& state) { runUpdates(state, 0.0); }
BENCHMARK(BM_ProfileUpdate500kmUnsmoothed)->Unit(benchmark::kMillisecond);

// numpy: three series of 50,000 values convolved with the 101 weights
// (mirrored to a symmetric kernel of 201, as the window reaches both ways).
void BM_NumpyConvolveThreeSeries(benchmark::State& state) {
    std::unique_ptr<Path> path = longLine();
    ProfileData data(path.get());
    data.update();
    QTemporaryFile series;
    if (!series.open()) {
        state.SkipWithError("cannot write the series");
        return;
    }
    std::string text;
    for (int i = 0; i < data.getPointCount(); ++i) {
        const PathPoint* p = data.getPoint(i);
        text += kex::num::shortest(p->height()) + ' ' + kex::num::shortest(p->inclination()) + ' ' +
                kex::num::shortest(p->speed()) + '\n';
    }
    series.write(text.data(), static_cast<qint64>(text.size()));
    series.flush();
    const QString script = QStringLiteral(
        "import sys, timeit\n"
        "import numpy as np\n"
        "s = np.loadtxt(sys.argv[1]).T\n"
        "w = np.exp(-(np.arange(101) / 25.0) ** 2 / 2)\n"
        "k = np.concatenate((w[:0:-1], w))\n"
        "def run():\n"
        "    for v in s:\n"
        "        np.convolve(v, k, mode='same') / np.convolve(np.ones_like(v), k, mode='same')\n"
        "print(min(timeit.repeat(run, number=1, repeat=20)))\n");
    // The system's python3, which the numpy package serves.
    const QString system = QStringLiteral("/usr/bin/python3");
    QProcess python;
    python.start(QFile::exists(system) ? system : QStringLiteral("python3"),
                 {QStringLiteral("-c"), script, series.fileName()});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        state.SkipWithError("python3 with numpy is not available");
        return;
    }
    double seconds = 0.0;
    if (!kex::num::parseDouble(python.readAllStandardOutput().trimmed().toStdString(), seconds)) {
        state.SkipWithError("no time from python3");
        return;
    }
    for (auto _ : state) state.SetIterationTime(seconds);
    state.counters["points"] = data.getPointCount();
}
BENCHMARK(BM_NumpyConvolveThreeSeries)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The whole update (three series from the line, then smoothed) beside the
// convolution alone.
BENCH_PEER("Height profile update, 500 km smoothed", "BM_ProfileUpdate500kmSmoothed", "BM_NumpyConvolveThreeSeries",
           2.0);

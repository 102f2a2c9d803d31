// The height profile plot: 12 lines of 50 000 points each with the slope fill
// drawn into a 1024 x 768 pixmap, beside gnuplot (pngcairo) drawing the same
// curves filled to height 0 from a data file into a PNG of the same size; and
// a replot after a zoom into a tenth of the distance.

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <random>

#include "bench/gui/ViewBenchSupport.h"
#include "geometry/core/NumberText.h"
#include "gui/Profile/NQwtPlot.h"
#include "gui/Profile/ProfileCurve.h"
#include "gui/Profile/ScrollZoomer.h"

namespace {

constexpr int kLines = 12;
constexpr int kPoints = 50000;

// Line i: km from 0 to 50 (a point per metre), heights a random walk of
// fixed seed from 400 + 20 i m.
struct Curves {
    QVector<double> km;
    QVector<QVector<double>> heights;
};

const Curves& curves() {
    static const Curves c = [] {
        Curves out;
        out.km.resize(kPoints);
        for (int j = 0; j < kPoints; ++j) out.km[j] = j / 1000.0;
        std::mt19937 random(4711);
        std::normal_distribution<double> step(0.0, 0.08);
        for (int i = 0; i < kLines; ++i) {
            QVector<double> h(kPoints);
            double v = 400.0 + 20.0 * i;
            for (int j = 0; j < kPoints; ++j) h[j] = v += step(random);
            out.heights << h;
        }
        return out;
    }();
    return c;
}

void fillPlot(NQwtPlot& plot) {
    const Curves& c = curves();
    for (int i = 0; i < kLines; ++i) {
        auto* curve = new ProfileCurve(plot.xAxis, plot.yAxis, QStringLiteral("Linie %1").arg(i));
        curve->setPen(QPen(QColor::fromHsv(i * 30, 255, 200), 1));
        curve->setSlopeFill(true);
        curve->setData(c.km, c.heights[i], true);
    }
    plot.rescaleAxes();
}

// Seconds one run of gnuplot takes; negative when it failed.
double gnuplotSeconds(const QString& script) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("gnuplot"), {script});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    return t.nsecsElapsed() / 1e9;
}

// The same curves for gnuplot: one data file of km and 12 heights, and a
// script drawing each filled to 0 with its outline into a 1024 x 768 PNG.
bool writeGnuplotFiles(const QString& folder, QString* script) {
    const Curves& c = curves();
    QFile data(folder + "/profile.dat");
    if (!data.open(QIODevice::WriteOnly)) return false;
    std::string line;
    for (int j = 0; j < kPoints; ++j) {
        line.clear();
        kex::num::appendFixed(line, c.km[j], 3);
        for (int i = 0; i < kLines; ++i) {
            line += ' ';
            kex::num::appendFixed(line, c.heights[i][j], 3);
        }
        line += '\n';
        data.write(line.data(), qint64(line.size()));
    }
    data.close();
    *script = folder + "/profile.gp";
    QFile gp(*script);
    if (!gp.open(QIODevice::WriteOnly)) return false;
    QTextStream out(&gp);
    out << "set terminal pngcairo size 1024,768\nset output '" << folder << "/gnuplot.png'\n"
        << "set key off\nset style fill pattern 4\nplot ";
    for (int i = 0; i < kLines; ++i)
        out << (i ? ", " : "") << "'" << folder << "/profile.dat' using 1:" << i + 2
            << " with filledcurves y1=0, '' using 1:" << i + 2 << " with lines";
    out << "\n";
    return true;
}

void BM_ProfilePlotPixmap(benchmark::State& state) {
    bench::viewApplication();
    NQwtPlot plot;
    plot.resize(1024, 768);
    fillPlot(plot);
    QTemporaryDir dir;
    QString script;
    if (!writeGnuplotFiles(dir.path(), &script)) return state.SkipWithError("cannot write gnuplot's files");
    double ours = 0.0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QPixmap pixmap = plot.toPixmap(1024, 768);
        benchmark::DoNotOptimize(pixmap.cacheKey());
        ours += t.nsecsElapsed() / 1e9;
        ++runs;
    }
    const double peer = gnuplotSeconds(script);
    if (peer < 0) return state.SkipWithError("gnuplot (gnuplot-nox) failed or is not installed");
    state.counters["ours_s"] = ours / runs;
    state.counters["gnuplot_s"] = peer;
    state.counters["ratio"] = ours / runs / peer;
}
BENCHMARK(BM_ProfilePlotPixmap)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProfileReplotAfterZoom(benchmark::State& state) {
    bench::viewApplication();
    NQwtPlot plot;
    plot.resize(1024, 768);
    fillPlot(plot);
    ScrollZoomer zoomer(&plot);
    const QRectF base = zoomer.zoomBase();
    double worst = 0.0;
    int i = 0;
    for (auto _ : state) {
        // A tenth of the distance, moved on each run.
        const double left = base.left() + base.width() * 0.05 * (i++ % 9);
        QElapsedTimer t;
        t.start();
        zoomer.zoom(QRectF(left, base.top(), base.width() / 10.0, base.height()));
        worst = std::max(worst, t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        zoomer.zoom(0);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
    state.counters["replot_ms"] = plot.replotTime(false);
    state.counters["limit_ms"] = 100.0;
}
BENCHMARK(BM_ProfileReplotAfterZoom)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCH_PEER_COUNTERS("Height profile plot, 12 lines of 50,000 points", "BM_ProfilePlotPixmap", "ours_s",
                    "BM_ProfilePlotPixmap", "gnuplot_s", 1.0);
BENCH_BUDGET("Height profile plot, 12 lines of 50,000 points", "BM_ProfilePlotPixmap", 0.3);
BENCH_BUDGET("Height profile replot after a zoom", "BM_ProfileReplotAfterZoom", 0.1);

// Building the main window up to its first frame, beside Qt's form designer
// starting up to its first window on the same display.

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "bench/gui/ViewBenchSupport.h"
#include "bench/support/BenchSupport.h"
#include "gui/TiravelGUI/WinBrevant.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <memory>

namespace {

void BM_MainWindowToFirstFrame(benchmark::State& state) {
    // The demo installation, written once for the repetitions; the window
    // gets its 3D scene and folder as the program's start-up passes them.
    static bench::DemoInstallation demo(2048, true);
    if (!demo.ok) return state.SkipWithError(demo.error.toStdString().c_str());
    const DataSet3D* set = demo.product.getDataSet3D(0);
    if (!set) return state.SkipWithError("demo product without a 3D data set");
    Product::setCurrent(&demo.product);
    ConfigManager::instance()->setShowTutorialOnStart(false);
    const QString base = demo.folder + QLatin1Char('/');
    const QString scene = base + set->configFileName;
    for (auto _ : state) {
        auto w = std::make_unique<WinBrevant>("Bench", scene, base);
        w->show();
        w->repaint();  // the first frame, painted now
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.get());
        state.PauseTiming();
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(QGuiApplication::platformName().toStdString());
}
BENCHMARK(BM_MainWindowToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Whether a top-level window of the designer is mapped on the display.
bool designerWindowShown() {
    QProcess probe;
    probe.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    probe.waitForFinished(2000);
    return probe.readAllStandardOutput().contains("Designer");
}

void BM_PeerDesignerToFirstWindow(benchmark::State& state) {
    const QString designer = QStringLiteral("/usr/lib/qt6/bin/designer");
    if (!QFile::exists(designer) || qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("designer-qt6 or a display is missing");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.start(designer, {});
        QElapsedTimer timer;
        timer.start();
        while (!designerWindowShown() && timer.elapsed() < 20000) {
        }
        state.PauseTiming();
        process.kill();
        process.waitForFinished(5000);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PeerDesignerToFirstWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The view and print benchmarks make the demo installations they draw the
// current product and remove them again: this program's benchmarks run in
// the order they were registered.
bool bench::keepsRegistrationOrder() { return true; }

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Main window to its first frame", "BM_MainWindowToFirstFrame", "BM_PeerDesignerToFirstWindow",
           1.5);

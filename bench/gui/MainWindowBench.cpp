// Starting the program on the demo installation until its main window is
// on the display, beside Qt's form designer starting until its window is
// there: both whole process starts, both found by the same polling of the
// display's window tree. Building the main window inside a running process
// up to its first frame is measured apart (no peer does that work).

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
#include <QProcessEnvironment>
#include <QTemporaryDir>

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

// The display's window tree, as xwininfo lists it.
QByteArray windowTree() {
    QProcess probe;
    probe.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    probe.waitForFinished(2000);
    return probe.readAllStandardOutput();
}

// Whether a top-level window of the designer is on the display.
bool designerWindowShown() { return windowTree().contains("Designer"); }

// Whether a window of the program's class at least 600 pixels wide (its main
// window, not a tool window) is on the display.
bool programWindowShown() {
    for (const QByteArray& line : windowTree().split('\n')) {
        if (!line.contains("(\"glidora\"")) continue;
        const qsizetype close = line.indexOf(')');
        const qsizetype x = line.indexOf('x', close);
        if (close < 0 || x < 0) continue;
        if (line.mid(close + 1, x - close - 1).trimmed().toInt() >= 600) return true;
    }
    return false;
}

#ifdef GLIDORA_PROGRAM
void BM_ProgramToFirstWindow(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("no display");
    // The demo installation with a home of its own, made once; the program
    // beside its files as in an installation.
    static QTemporaryDir work;
    static const bool made = [] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
        QProcess generator;
        generator.setProcessEnvironment(env);
        generator.start(QStringLiteral(GLIDORA_DEMODATA), {QStringLiteral("--size"), QStringLiteral("512"),
                                                           work.filePath(QStringLiteral("demo"))});
        return generator.waitForFinished(600000) && generator.exitCode() == 0 &&
               QFile::copy(QStringLiteral(GLIDORA_PROGRAM), work.filePath(QStringLiteral("demo/glidora")));
    }();
    if (!made) return state.SkipWithError("the demo installation could not be made");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = work.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work.filePath(QStringLiteral("demo")));
        program.start(work.filePath(QStringLiteral("demo/glidora")), {});
        QElapsedTimer timer;
        timer.start();
        bool shown = false;
        while (!(shown = programWindowShown()) && timer.elapsed() < 60000 &&
               program.state() != QProcess::NotRunning) {
        }
        state.PauseTiming();
        program.kill();
        program.waitForFinished(5000);
        state.ResumeTiming();
        if (!shown) {
            const QByteArray said = program.readAllStandardError().right(300);
            state.SkipWithError(("the main window did not appear: " + said).constData());
            break;
        }
    }
}
BENCHMARK(BM_ProgramToFirstWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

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
BENCH_PEER("Program start to its main window", "BM_ProgramToFirstWindow", "BM_PeerDesignerToFirstWindow",
           1.5);

// Building the main window up to its first frame, beside Qt's form designer
// starting up to its first window on the same display.

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "gui/TiravelGUI/WinBrevant.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

QApplication* application() {
    static int argc = 1;
    static char name[] = "bench_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// A product with the flags of the demo product.
Product* benchProduct() {
    static QTemporaryDir dir;
    static Product product;
    static bool read = [] {
        const QString path = dir.filePath("Product.xml");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(
            "<Root FileFormat=\"Product-Config-File\"><PRODUCT>BENCH</PRODUCT><NAME_LANG>Bench</NAME_LANG>"
            "<MODE3D>True</MODE3D><SEARCHVERSION>2</SEARCHVERSION>"
            "<DATACONFIGFILENAME>Data.blob</DATACONFIGFILENAME>"
            "<REGISTRY_PATH>SOFTWARE\\Bench\\P</REGISTRY_PATH><HASREGIONS>False</HASREGIONS></Root>");
        f.close();
        return product.readProductXml(path, false);
    }();
    return read ? &product : nullptr;
}

void BM_MainWindowToFirstFrame(benchmark::State& state) {
    application();
    Product::setCurrent(benchProduct());
    ConfigManager::instance()->setShowTutorialOnStart(false);
    for (auto _ : state) {
        auto w = std::make_unique<WinBrevant>("Bench", "scene", "scene.cfg");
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


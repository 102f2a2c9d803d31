// The phone app's map export (format 16384) of a 4096 × 4096 pixel section:
// tiling, PNG encoding and writing the SQLite container, beside
// `vips dzsave` cutting the same picture into 256-pixel PNG tiles (one
// level). Target: at most 1.5x vips' wall-clock time. The rendering is
// measured apart (BM_Render): the engine gets a picture made beforehand.
#include <benchmark/benchmark.h>

#include "MobileDeviceExport/MapCutoutRenderer.h"
#include "MobileDeviceExport/MobileDeviceExport.h"
#include "app/Prompt.h"
#include "bench/MobileDeviceExport/MapPicture.h"
#include "bench/support/BenchSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>


namespace {

constexpr int kSize = 4096;

const MapCutoutBuffer& picture() {
    static const std::unique_ptr<MapCutoutBuffer> p = benchpicture::mapLike(kSize, 7, 0);
    return *p;
}

class CopyRenderer : public MapCutoutRenderer {
public:
    std::unique_ptr<MapCutoutBuffer> renderImage(int width, int height, const BBox2D&) override {
        if (width != kSize || height != kSize) return nullptr;
        return std::make_unique<MapCutoutBuffer>(picture());
    }
};

void perTile(benchmark::State& state) {
    const int tiles = (kSize / 256) * (kSize / 256);
    state.counters["tiles"] = tiles;
    state.counters["ms_per_tile"] = benchmark::Counter(
        tiles / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Render(benchmark::State& state) {
    CopyRenderer renderer;
    for (auto _ : state) benchmark::DoNotOptimize(renderer.renderImage(kSize, kSize, BBox2D()));
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PhoneAppExport(benchmark::State& state) {
    RecordingPrompt prompt;
    CopyRenderer renderer;
    picture();
    for (auto _ : state) {
        QTemporaryDir dir;
        MobileDeviceExport engine;
        engine.setRenderer(&renderer);
        engine.setMetersPerPixel(1.0);
        MobileExportJob job;
        job.formatCode = MobileDeviceExport::FormatPhoneApp;
        job.targetDir = dir.path();
        job.region = BBox2D(P2D(0, 0), P2D(kSize, kSize));
        if (!engine.run(&job, nullptr, 0, QStringLiteral("Bench"))) state.SkipWithError("the export failed");
    }
    perTile(state);
}
BENCHMARK(BM_PhoneAppExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PhoneAppExport_vips(benchmark::State& state) {
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        state.SkipWithError("vips is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("picture.png"));
    const MapCutoutBuffer& p = picture();
    // Stored uncompressed, so that reading it costs vips little.
    QImage(p.bytes.data(), p.width, p.height, p.width * 4, QImage::Format_RGBA8888).save(source, "PNG", 100);
    int run = 0;
    for (auto _ : state) {
        QProcess vips;
        vips.setStandardOutputFile(QProcess::nullDevice());
        vips.start(QStringLiteral("vips"),
                   {QStringLiteral("dzsave"), source, dir.filePath(QStringLiteral("out%1").arg(run++)),
                    QStringLiteral("--tile-size"), QStringLiteral("256"), QStringLiteral("--overlap"),
                    QStringLiteral("0"), QStringLiteral("--depth"), QStringLiteral("one"),
                    QStringLiteral("--suffix"), QStringLiteral(".png")});
        if (!vips.waitForFinished(600000) || vips.exitCode() != 0) state.SkipWithError("vips failed");
    }
    perTile(state);
}
BENCHMARK(BM_PhoneAppExport_vips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

void bench::prepareProgram(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Phone-app map export, 4096 x 4096 pixels", "BM_PhoneAppExport", "BM_PhoneAppExport_vips", 1.5);

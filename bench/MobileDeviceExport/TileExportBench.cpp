// The phone app's map export (format 16384) of a 4096 × 4096 pixel section:
// tiling, PNG encoding and writing the SQLite container, beside
// `vips dzsave` cutting the same picture into 256-pixel PNG tiles (one
// level). Target: at most 1.5x vips' wall-clock time. Both start from the
// same raw pixels: the engine gets a picture made beforehand, vips the same
// pixels in its own uncompressed format. The export with the map's real
// rendering is measured with the 2D view (bench/gui, MapExportBench).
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
    QTemporaryDir dir;
    const QString source = benchpicture::vipsPicture(picture(), QDir(dir.path()));
    if (source.isEmpty()) return state.SkipWithError("vips is not installed or cannot read the raw pixels");
    int run = 0;
    for (auto _ : state) {
        const double seconds = benchpicture::vipsDzsaveSeconds(source, dir.filePath(QStringLiteral("out%1").arg(run++)));
        if (seconds < 0) return state.SkipWithError("vips failed");
        state.SetIterationTime(seconds);
    }
    perTile(state);
}
BENCHMARK(BM_PhoneAppExport_vips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

void bench::prepareProgram(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Phone-app map export, 4096 x 4096 pixels", "BM_PhoneAppExport", "BM_PhoneAppExport_vips", 1.5);

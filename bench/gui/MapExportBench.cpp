// The phone app's map export (format 16384) of the demo area, 4096 pixels
// along its longer side, as the export dialog runs it: the map drawn off
// screen through the 2D view's cut-out renderer (tiles, streets and points
// of interest), then tiled, PNG-encoded and written into the SQLite
// container. Rendering and writing are reported apart ("render_s",
// "write_s"); the writing is compared with `vips dzsave` cutting the same
// rendered pixels (in vips' own uncompressed format) into 256-pixel PNG
// tiles. Target: the writing at most 1.5x vips' wall-clock time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "MobileDeviceExport/MobileDeviceExport.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "bench/MobileDeviceExport/MapPicture.h"
#include "bench/gui/ViewBenchSupport.h"
#include "bench/support/BenchSupport.h"
#include "gui/MobileExport/MapCutoutExporter.h"
#include "gui/Views/Viewer2D.h"
#include "tools/demodata/DemoData.h"

namespace {

constexpr int kSide = 4096;
constexpr int kDemoSize = 4096;

// The view's renderer with its time taken and, when asked, its picture kept
// (put together from the squares the engine takes one at a time).
class TimedRenderer : public MapCutoutRenderer {
public:
    explicit TimedRenderer(MapCutoutRenderer& inner) : inner_(inner) {}
    std::unique_ptr<MapCutoutBuffer> renderImage(int width, int height, const BBox2D& region) override {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<MapCutoutBuffer> b = inner_.renderImage(width, height, region);
        seconds += clock.nsecsElapsed() / 1e9;
        if (b && keep) kept = std::make_unique<MapCutoutBuffer>(*b);
        return b;
    }
    // The time of the squares' drawing, without what the engine does with
    // each square meanwhile.
    bool renderParts(int width, int height, const BBox2D& region, int partSize,
                     const PartSink& part) override {
        if (keep) {
            kept = std::make_unique<MapCutoutBuffer>();
            kept->width = width;
            kept->height = height;
            kept->bytes.assign(size_t(width) * size_t(height) * 4, 0);
        }
        double handing = 0.0;
        QElapsedTimer clock;
        clock.start();
        const bool ok =
            inner_.renderParts(width, height, region, partSize, [&](int x, int y, MapCutoutBuffer& b) {
                QElapsedTimer hand;
                hand.start();
                if (keep && b.channels == 4)
                    for (int row = 0; row < b.height; ++row)
                        std::copy_n(b.bytes.data() + size_t(row) * size_t(b.width) * 4, size_t(b.width) * 4,
                                    kept->bytes.data() + (size_t(y + row) * size_t(width) + size_t(x)) * 4);
                const bool taken = part(x, y, b);
                handing += hand.nsecsElapsed() / 1e9;
                return taken;
            });
        seconds += clock.nsecsElapsed() / 1e9 - handing;
        return ok;
    }
    double seconds = 0.0;
    bool keep = false;
    std::unique_ptr<MapCutoutBuffer> kept;

private:
    MapCutoutRenderer& inner_;
};

// The demo installation with a 2D view on it, its map loaded and settled,
// and the view's cut-out renderer with the vector layer on.
struct Scene {
    bench::DemoInstallation demo{kDemoSize, false};
    std::unique_ptr<Viewer2D> view;
    std::unique_ptr<MapCutoutExporter> exporter;
    BBox2D area;
    double metersPerPixel = 0.0;
    QString error;

    Scene() {
        demo::Options options;
        options.size = kDemoSize;
        if (!demo.ok || !demo::writeView2DFiles(demo.folder, options, &error)) {
            if (error.isEmpty()) error = demo.error;
            return;
        }
        ConfigManager::instance()->setMap2DGrid(0);
        view = std::make_unique<Viewer2D>(nullptr, "bench", Viewer2D::modelBoxOf(demo.product));
        view->resize(1280, 800);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) {
            error = QStringLiteral("no window");
            return;
        }
        // The data set's own map, as the 2D window shows it.
        const QByteArray map = (demo.product.getDataFolder2D() + QLatin1String(demo::kMapFile2D)).toLocal8Bit();
        view->setMapFile(map.constData(), 0, 0, 0, 0, true);
        for (int quiet = 0, i = 0; i < 5000 && quiet < 16; ++i) {
            const bool busy = view->needsRepaint();
            view->slotProcessPaintGL();
            QApplication::processEvents();
            quiet = busy ? 0 : quiet + 1;
            if (busy) QTest::qWait(2);
        }
        exporter = std::make_unique<MapCutoutExporter>(view.get());
        exporter->setOption(true);
        // The product's area, in the map's local coordinates.
        const BBox3D box = Viewer2D::modelBoxOf(demo.product);
        const CoordManager* coords = CoordManager::instance();
        area = BBox2D(coords->subtractOrigin(P2D(box.min.x, box.min.y)), coords->subtractOrigin(P2D(box.max.x, box.max.y)));
        metersPerPixel = std::max(area.width(), area.height()) / kSide;
    }
};

// Whether the picture shows a map: the demo map's paper, meadows and
// streets cover far more than a twelfth of it.
bool drawsMap(const MapCutoutBuffer& b) {
    long drawn = 0;
    for (size_t i = 0; i + 3 < b.bytes.size(); i += size_t(b.channels))
        drawn += b.bytes[i] < 240 || b.bytes[i + 1] < 240 || b.bytes[i + 2] < 240;
    return drawn > long(b.width) * b.height / 12;
}

void BM_PhoneAppExportDemo(benchmark::State& state) {
    Scene scene;
    if (!scene.error.isEmpty()) return state.SkipWithError(scene.error.toStdString().c_str());
    RecordingPrompt prompt;
    TimedRenderer renderer(*scene.exporter);
    renderer.keep = true;
    double total = 0.0;
    for (auto _ : state) {
        QTemporaryDir dir;
        MobileDeviceExport engine;
        engine.setRenderer(&renderer);
        engine.setMetersPerPixel(scene.metersPerPixel);
        MobileExportJob job;
        job.formatCode = MobileDeviceExport::FormatPhoneApp;
        job.targetDir = dir.path();
        job.region = scene.area;
        QElapsedTimer clock;
        clock.start();
        const bool ok = engine.run(&job, nullptr, 0, QStringLiteral("Bench"));
        total += clock.nsecsElapsed() / 1e9;
        if (!ok) return state.SkipWithError("the export failed");
        // GLIDORA_BENCH_KEEP names a file for the rendered picture, to look at.
        if (renderer.kept && qEnvironmentVariableIsSet("GLIDORA_BENCH_KEEP"))
            QImage(renderer.kept->bytes.data(), renderer.kept->width, renderer.kept->height, renderer.kept->width * 4,
                   QImage::Format_RGBA8888)
                .save(qEnvironmentVariable("GLIDORA_BENCH_KEEP"));
        if (!renderer.kept || !drawsMap(*renderer.kept)) return state.SkipWithError("the export drew no map");
        renderer.keep = false;
        renderer.kept.reset();
    }
    const double n = double(state.iterations());
    state.counters["render_s"] = renderer.seconds / n;
    state.counters["write_s"] = (total - renderer.seconds) / n;
}
BENCHMARK(BM_PhoneAppExportDemo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PhoneAppExportDemo_vips(benchmark::State& state) {
    Scene scene;
    if (!scene.error.isEmpty()) return state.SkipWithError(scene.error.toStdString().c_str());
    const int width = int(std::ceil(scene.area.width() / scene.metersPerPixel));
    const int height = int(std::ceil(scene.area.height() / scene.metersPerPixel));
    const std::unique_ptr<MapCutoutBuffer> picture = scene.exporter->renderImage(width, height, scene.area);
    if (!picture || !drawsMap(*picture)) return state.SkipWithError("the view drew no map");
    QTemporaryDir dir;
    const QString source = benchpicture::vipsPicture(*picture, QDir(dir.path()));
    if (source.isEmpty()) return state.SkipWithError("vips is not installed or cannot read the raw pixels");
    int run = 0;
    double total = 0.0;
    for (auto _ : state) {
        const double seconds = benchpicture::vipsDzsaveSeconds(source, dir.filePath(QStringLiteral("out%1").arg(run++)));
        if (seconds < 0) return state.SkipWithError("vips failed");
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["vips_s"] = total / double(state.iterations());
}
BENCHMARK(BM_PhoneAppExportDemo_vips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCH_PEER_COUNTERS("Phone-app export of the demo area, 4096 pixels, writing beside vips", "BM_PhoneAppExportDemo",
                    "write_s", "BM_PhoneAppExportDemo_vips", "vips_s", 1.5);

// Garmin custom maps (format 1024) of a 10 km square in Gauss-Krueger zone
// 3 at 1.1 m per pixel: resampling the grid picture into longitude and
// latitude, cutting it into JPEG tiles of at most 1024 pixels and writing
// the KMZ, beside GDAL doing the same on the same picture (`gdalwarp -t_srs
// EPSG:4326`, then `gdal_translate` of every tile to JPEG). Target: at most
// 2x GDAL's wall-clock time. The rendering is measured apart (BM_Render in
// TileExportBench.cpp): the engine gets a picture made beforehand.
#include <benchmark/benchmark.h>

#include "MobileDeviceExport/GarminKmzExport.h"
#include "MobileDeviceExport/MapCutoutRenderer.h"
#include "MobileDeviceExport/MobileDeviceExport.h"
#include "app/Prompt.h"
#include "bench/MobileDeviceExport/MapPicture.h"
#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Both benchmarks take their pixels from one picture that is built on first use, before either
// timed loop, and kept until the program ends. The engine's benchmark sets up the coordinate
// singleton and passes a stub renderer that hands over copies of the picture. The GDAL benchmark
// writes the same pixels to a scratch folder with an XML description of their place in the grid,
// then runs the command line tools as child processes. Each reports its tile count, so that
// unequal cutting shows beside the times.
constexpr double kMetresPerPixel = 1.1;
const BBox2D kRegion(P2D(-5000, 2000), P2D(5000, 12000));  // local, origin (3500000, 5400000)
// Rounded up: 10000 / 1.1 is 9090.9, so the picture has 9091 pixels a side. CopyRenderer accepts
// no other size, so the engine's own rounding has to agree.
const int kSide = int(std::ceil(10000 / kMetresPerPixel));
const char* const kGkZone3 =
    "+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel "
    "+towgs84=582,105,414,1.04,0.35,-3.08,8.3 +units=m +no_defs";

// Changes the process-wide CoordManager, so it has to run before the engine and before layoutFor,
// whose toGeo reads it. Zone and origin have to match kGkZone3 and the 3500000 and 5400000 added
// to kRegion in the GDAL benchmark, or the two would map different places.
void useZone3() {
    CoordManager* cm = CoordManager::instance();
    cm->system2D = csGK;
    cm->zone2D = 3;
    cm->origin2D = P2D(3500000, 5400000);
}

const MapCutoutBuffer& picture() {
    static const std::unique_ptr<MapCutoutBuffer> p = benchpicture::mapLike(kSide, 11, 136);  // streets 150 m apart
    return *p;
}

// Ignores the region and gives the caller its own copy, which leaves the shared picture unchanged
// for the GDAL benchmark. A request for another size gets null, not a scaled picture.
class CopyRenderer : public MapCutoutRenderer {
public:
    std::unique_ptr<MapCutoutBuffer> renderImage(int width, int height, const BBox2D&) override {
        if (width != kSide || height != kSide) return nullptr;
        return std::make_unique<MapCutoutBuffer>(picture());
    }
};

void BM_GarminExport(benchmark::State& state) {
    useZone3();
    CopyRenderer renderer;
    picture();
    int tiles = 0;
    for (auto _ : state) {
        // New in each round, so that the check for exactly one box counts this export alone. The
        // answer has to be set before run asks.
        RecordingPrompt prompt;
        prompt.answer(QMessageBox::Yes);
        QTemporaryDir dir;
        MobileDeviceExport engine;
        engine.setRenderer(&renderer);
        engine.setMetersPerPixel(kMetresPerPixel);
        MobileExportJob job;
        job.formatCode = MobileDeviceExport::FormatGarmin;
        job.exportMode = MobileExportJob::DeviceDrive;
        job.targetDir = dir.path();
        job.fileName = QStringLiteral("Bench");
        job.region = kRegion;
        // run stands first because the box count and the file size mean something only after it. A
        // KMZ below 1000000 bytes counts as a failure even if run reports success.
        if (!engine.run(&job, nullptr, 0, QStringLiteral("Bench")) || prompt.boxes().size() != 1 ||
            QFileInfo(dir.filePath(QStringLiteral("Bench.kmz"))).size() < 1000000)
            state.SkipWithError("the export failed");
        const auto toGeo = [](const P2D& g) { return CoordManager::instance()->convert2DToGeo(g.x, g.y, true); };
        tiles = garminkmz::layoutFor(kRegion, kMetresPerPixel, toGeo).tiles();
    }
    state.counters["tiles"] = tiles;
}
BENCHMARK(BM_GarminExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// True only for a tool that ended by itself with code 0 within ten minutes; one that cannot start,
// crashes or takes longer gives false.
bool runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_GarminExport_gdal(benchmark::State& state) {
    for (const char* tool : {"gdalwarp", "gdal_translate"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            state.SkipWithError("gdal-bin is not installed");
            return;
        }
    // The same picture, raw RGB behind a VRT that places it in the grid.
    QTemporaryDir dir;
    const MapCutoutBuffer& p = picture();
    {
        // The block closes the file at its end, so that Qt's buffer is written out before
        // gdalwarp, another process, reads it.
        QFile raw(dir.filePath(QStringLiteral("picture.rgb")));
        if (!raw.open(QIODevice::WriteOnly)) return state.SkipWithError("no scratch file");
        QByteArray rgb(qsizetype(p.width) * p.height * 3, Qt::Uninitialized);
        // Drops the fourth byte of each pixel: pixel 2 moves from bytes 8 to 10 to bytes 6 to 8.
        for (size_t i = 0, n = size_t(p.width) * p.height; i < n; ++i)
            for (int c = 0; c < 3; ++c) rgb[qsizetype(i * 3 + c)] = char(p.bytes[i * 4 + c]);
        raw.write(rgb);
    }
    {
        QFile vrt(dir.filePath(QStringLiteral("picture.vrt")));
        if (!vrt.open(QIODevice::WriteOnly)) return state.SkipWithError("no scratch file");
        QString bands;
        // The bands share one file, interleaved by pixel: band 2 starts at byte 1, steps 3 bytes
        // per pixel and 9091 * 3 = 27273 per row. The relative name needs picture.rgb in the VRT's
        // folder.
        for (int c = 0; c < 3; ++c)
            bands += QStringLiteral("<VRTRasterBand dataType=\"Byte\" band=\"%1\" subClass=\"VRTRawRasterBand\">"
                                    "<SourceFilename relativetoVRT=\"1\">picture.rgb</SourceFilename>"
                                    "<ImageOffset>%2</ImageOffset><PixelOffset>3</PixelOffset>"
                                    "<LineOffset>%3</LineOffset></VRTRasterBand>")
                         .arg(c + 1)
                         .arg(c)
                         .arg(p.width * 3);
        // The transform starts at the upper left corner, 3495000 / 5412000, and its row step is
        // negative because rows run south. Chained arg calls fill the lowest marker left, so
        // neither the projection text nor bands may contain a percent marker.
        vrt.write(QStringLiteral("<VRTDataset rasterXSize=\"%1\" rasterYSize=\"%2\"><SRS>%3</SRS>"
                                 "<GeoTransform>%4, %5, 0, %6, 0, -%7</GeoTransform>%8</VRTDataset>")
                      .arg(p.width)
                      .arg(p.height)
                      .arg(QString::fromLatin1(kGkZone3))
                      .arg(kRegion.min.x + 3500000, 0, 'f', 3)
                      .arg(kRegion.width() / p.width, 0, 'f', 9)
                      .arg(kRegion.max.y + 5400000, 0, 'f', 3)
                      .arg(kRegion.height() / p.height, 0, 'f', 9)
                      .arg(bands)
                      .toUtf8());
    }
    int run = 0, tiles = 0;
    for (auto _ : state) {
        // gdalwarp warps into an output file that already exists instead of making a new one, so
        // each round gets its own folder.
        const QString out = dir.filePath(QStringLiteral("out%1").arg(run++));
        QDir().mkpath(out);
        const QString warped = out + QStringLiteral("/warped.tif");
        if (!runTool(QStringLiteral("gdalwarp"),
                     {QStringLiteral("-q"), QStringLiteral("-t_srs"), QStringLiteral("EPSG:4326"), QStringLiteral("-r"),
                      QStringLiteral("bilinear"), QStringLiteral("-multi"), QStringLiteral("-wo"),
                      QStringLiteral("NUM_THREADS=ALL_CPUS"), dir.filePath(QStringLiteral("picture.vrt")), warped}))
            return state.SkipWithError("gdalwarp failed");
        // The warped raster's size, then one JPEG per tile of at most 1024.
        state.PauseTiming();
        QProcess info;
        info.start(QStringLiteral("gdalinfo"), {warped});
        info.waitForFinished(60000);
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        state.ResumeTiming();
        // The searched text is 8 characters long and is followed by "width, height". If gdalinfo
        // failed, at is -1 or the numbers become 0, and the check below ends the benchmark.
        const int at = text.indexOf(QStringLiteral("Size is "));
        const QStringList size = text.mid(at + 8, 40).section(QLatin1Char('\n'), 0, 0).split(QStringLiteral(", "));
        const int w = size.value(0).toInt(), h = size.value(1).toInt();
        if (at < 0 || w < 1 || h < 1) return state.SkipWithError("no warped raster");
        const int columns = (w + 1023) / 1024, rows = (h + 1023) / 1024;
        tiles = columns * rows;
        for (int r = 0, n = 1; r < rows; ++r)
            for (int c = 0; c < columns; ++c, ++n) {
                // Edges computed from the whole size leave no gap or overlap: w = 2500 gives 3
                // columns, cut at 0, 833, 1666 and 2500. The product is formed in 64 bits before
                // the division.
                const int x0 = int((long long)w * c / columns), x1 = int((long long)w * (c + 1) / columns);
                const int y0 = int((long long)h * r / rows), y1 = int((long long)h * (r + 1) / rows);
                if (!runTool(QStringLiteral("gdal_translate"),
                             {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("JPEG"), QStringLiteral("-srcwin"),
                              QString::number(x0), QString::number(y0), QString::number(x1 - x0),
                              QString::number(y1 - y0), warped, out + QStringLiteral("/%1.jpg").arg(n)}))
                    return state.SkipWithError("gdal_translate failed");
            }
    }
    state.counters["tiles"] = tiles;
}
// Real time is needed because the work happens in child processes, which this process's own CPU
// time does not show.
BENCHMARK(BM_GarminExport_gdal)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCH_PEER("Garmin custom map export, 10 km square", "BM_GarminExport", "BM_GarminExport_gdal", 2.0);

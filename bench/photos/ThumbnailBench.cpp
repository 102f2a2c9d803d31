// A 640 x 480 JPEG decoded and scaled to a 100 x 100 thumbnail, as the photo
// layer does with its cached thumbnails (PhotoLoader::decodeScaled, scaled
// while decoding), beside `djpeg -scale 1/8` on the same files. djpeg runs
// as a process of its own per file, so both sides are wall-clock times per
// file. Target: at most 1.5x djpeg's time.
#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "photos/PhotoLoader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr int kFiles = 40;

struct Pictures {
    QTemporaryDir dir;
    QStringList files;
    std::vector<QByteArray> bytes;
};

const Pictures& pictures() {
    static Pictures* p = [] {
        auto* out = new Pictures();
        QRandomGenerator random(59);
        for (int i = 0; i < kFiles; ++i) {
            QImage image(640, 480, QImage::Format_RGB888);
            for (int y = 0; y < 480; ++y) {
                uchar* line = image.scanLine(y);
                for (int x = 0; x < 640 * 3; ++x)
                    line[x] = uchar((x / 7 + y / 5 + random.bounded(40)) & 0xff);
            }
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 90);
            const QString file = out->dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            out->files << file;
            out->bytes.push_back(bytes);
        }
        return out;
    }();
    return *p;
}

void perFile(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
    state.counters["per_file"] = benchmark::Counter(
        double(kFiles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ThumbnailDecode(benchmark::State& state) {
    const Pictures& p = pictures();
    for (auto _ : state)
        for (const QString& file : p.files) {
            // Read from the disk as a cache hit is.
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            const QImage thumb = PhotoLoader::decodeScaled(f.readAll(), 100, 100);
            if (thumb.size() != QSize(100, 100)) {
                state.SkipWithError("thumbnail not 100 x 100");
                return;
            }
            benchmark::DoNotOptimize(thumb.constBits());
        }
    perFile(state);
}
BENCHMARK(BM_ThumbnailDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbnailDecode_djpeg(benchmark::State& state) {
    if (QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty()) {
        state.SkipWithError("djpeg is not installed");
        return;
    }
    const Pictures& p = pictures();
    for (auto _ : state)
        for (const QString& file : p.files) {
            QProcess djpeg;
            djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/8"), file});
            if (!djpeg.waitForFinished(60000) || djpeg.exitCode() != 0) {
                state.SkipWithError("djpeg failed");
                return;
            }
            // An 80 x 60 PPM: header and 14,400 bytes of pixels.
            if (djpeg.readAllStandardOutput().size() < 80 * 60 * 3) {
                state.SkipWithError("djpeg gave no picture");
                return;
            }
        }
    perFile(state);
}
BENCHMARK(BM_ThumbnailDecode_djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PEER("Thumbnail from a 640 x 480 JPEG to 100 x 100", "BM_ThumbnailDecode", "BM_ThumbnailDecode_djpeg",
           1.5);

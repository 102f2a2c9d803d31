// Photo tags on 500 JPEG files of 5 MB each, made at start-up: reading the
// GPS position and the capture date (ExifReader) beside `exiv2 -pt`, and
// geotagging every file (writeGeotag: a copy beside the picture, read back,
// one rename) beside `exiv2 -M"set Exif.GPSInfo.GPSLatitude ..."`. Targets:
// reading at most 1.0x and geotagging at most 1.5x exiv2's time per file; the
// geotagging's peak memory below 1 MB + 64 KB (the writer streams the image
// data in 64 KB blocks, never a whole picture). Times are wall-clock times:
// exiv2 runs in a process of its own, one over all files (as a user would
// call it), so that its start-up is counted once, not per file.
#include <benchmark/benchmark.h>

#include "app/Prompt.h"
#include "bench/support/BenchSupport.h"
#include "photos/ExifReader.h"
#include "photos/GeoImage.h"
#include "photos/Geotag.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int kFiles = 500;
constexpr int kProbeFiles = 20;

void put16(QByteArray& b, quint16 v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
}
void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}
void entry(QByteArray& b, quint16 tag, quint16 type, quint32 count, quint32 value) {
    put16(b, tag);
    put16(b, type);
    put32(b, count);
    put32(b, value);
}

// A camera's Exif segment: IFD0 (Make, Exif and GPS pointers), the date
// taken, and a GPS directory with tags 0 to 4.
QByteArray cameraSegment(int i) {
    QByteArray t("II*\0\x08\0\0\0", 8);
    put16(t, 3);  // IFD0 at 8, 42 bytes
    entry(t, 271, 2, 4, 0x00616C47);
    entry(t, 34665, 4, 1, 50);
    entry(t, 34853, 4, 1, 88);
    put32(t, 0);
    put16(t, 1);  // Exif at 50
    entry(t, 36867, 2, 20, 68);
    put32(t, 0);
    t += QStringLiteral("2026:06:21 %1:%2:%3")
             .arg(9 + i / 3600, 2, 10, QLatin1Char('0'))
             .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
             .arg(i % 60, 2, 10, QLatin1Char('0'))
             .toLatin1();
    t += '\0';    // to 88
    put16(t, 5);  // GPS at 88, values at 88 + 66 = 154
    entry(t, 0, 1, 4, 0x00000202);
    entry(t, 1, 2, 2, 'N');
    entry(t, 2, 5, 3, 154);
    entry(t, 3, 2, 2, 'E');
    entry(t, 4, 5, 3, 178);
    put32(t, 0);
    for (quint32 v : {47u, 1u, quint32(i % 60), 1u, 1234u, 100u, 8u, 1u, 30u, 1u, quint32(i * 7), 100u})
        put32(t, v);
    QByteArray s("\xFF\xE1", 2);
    const int length = t.size() + 8;
    s += char(length >> 8);
    s += char(length & 0xFF);
    return s + QByteArray("Exif\0\0", 6) + t;
}

struct Pictures {
    QTemporaryDir dir;
    QStringList files;
    qint64 bytes = 0;
};

// `count` pictures: one noisy 5 MB JPEG, each with a camera segment of its
// own, in the temporary folder of `s`, which goes with it.
void makePictures(Pictures* s, int count) {
    QImage img(3400, 2600, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) line[x] = random.generate() | 0xFF000000u;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 75);
    for (int i = 0; i < count; ++i) {
        QByteArray file = jpeg;
        file.insert(2, cameraSegment(i));
        const QString name = s->dir.filePath(QStringLiteral("Foto%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        QFile f(name);
        if (f.open(QIODevice::WriteOnly)) f.write(file);
        s->files << name;
        s->bytes += file.size();
    }
}

Pictures& pictures() {
    static Pictures p;
    static const bool made = (makePictures(&p, kFiles), true);
    (void)made;
    return p;
}

bool haveExiv2() { return !QStandardPaths::findExecutable(QStringLiteral("exiv2")).isEmpty(); }

bool runExiv2(const QStringList& args) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("exiv2"), args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void perFile(benchmark::State& state) {
    state.counters["MB_per_file"] = double(pictures().bytes) / kFiles / 1048576.0;
    state.counters["s_per_file"] = benchmark::Counter(
        kFiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadGpsAndDate(benchmark::State& state) {
    const QStringList& files = pictures().files;
    for (auto _ : state)
        for (const QString& file : files) {
            TagTable tags;
            ExifReader reader;
            reader.read(QFile::encodeName(file).toStdString(), tags);
            GpsCoordinate lat, lon;
            int date[6];
            if (!ExifReader::getTagValue(tags, TagTable::Gps, 2, lat) ||
                !ExifReader::getTagValue(tags, TagTable::Gps, 4, lon) ||
                !ExifReader::getDateTime(tags, TagTable::Exif, 36867, date))
                state.SkipWithError("a picture lost its tags");
        }
    perFile(state);
}
BENCHMARK(BM_ReadGpsAndDate)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ReadGpsAndDate_exiv2(benchmark::State& state) {
    if (!haveExiv2()) {
        state.SkipWithError("exiv2 is not installed");
        return;
    }
    const QStringList& files = pictures().files;
    for (auto _ : state)
        if (!runExiv2(QStringList{QStringLiteral("-pt")} + files)) state.SkipWithError("exiv2 failed");
    perFile(state);
}
BENCHMARK(BM_ReadGpsAndDate_exiv2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Geotag(benchmark::State& state) {
    const QStringList& files = pictures().files;
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        for (int i = 0; i < files.size(); ++i)
            if (!writeGeotag(files[i], toLongitude(8.5 + 0.001 * i), toLatitude(47.0 + 0.01 * turn)))
                state.SkipWithError("geotagging failed");
    }
    perFile(state);
    if (const auto peak = bench::freshProcessBytes("geotag", 0))
        state.counters["peak_KB"] = double(*peak) / 1024.0;
}
BENCHMARK(BM_Geotag)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Geotag_exiv2(benchmark::State& state) {
    if (!haveExiv2()) {
        state.SkipWithError("exiv2 is not installed");
        return;
    }
    const QStringList& files = pictures().files;
    for (auto _ : state)
        if (!runExiv2(QStringList{"-M", "set Exif.GPSInfo.GPSLatitude 47/1 22/1 3000/100", "-M",
                                  "set Exif.GPSInfo.GPSLatitudeRef N", "-M",
                                  "set Exif.GPSInfo.GPSLongitude 8/1 30/1 0/100", "-M",
                                  "set Exif.GPSInfo.GPSLongitudeRef E"} +
                      files))
            state.SkipWithError("exiv2 failed");
    perFile(state);
}
BENCHMARK(BM_Geotag_exiv2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The memory geotagging takes: kProbeFiles pictures one after the other.
std::size_t geotagPeak(long) {
    Pictures few;
    makePictures(&few, kProbeFiles);
    const QStringList& files = few.files;
    writeGeotag(files[0], toLongitude(8.0), toLatitude(47.0));  // first-use set-up outside the figure
    const std::size_t before = bench::residentBytes();
    bench::resetPeak();
    for (const QString& file : files) writeGeotag(file, toLongitude(9.25), toLatitude(46.5));
    const std::size_t peak = bench::peakResidentBytes();
    return peak > before ? peak - before : 0;
}
BENCH_MEMORY_PROBE("geotag", geotagPeak);

}  // namespace

namespace bench {

void prepareProgram(int& argc, char** argv) {
    static QCoreApplication app(argc, argv);
    static RecordingPrompt prompt;  // failures are counted, not shown
}

}  // namespace bench

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("EXIF position and date read, 500 files", "BM_ReadGpsAndDate", "BM_ReadGpsAndDate_exiv2", 1.0);
BENCH_PEER("Geotagging, 500 files", "BM_Geotag", "BM_Geotag_exiv2", 1.5);

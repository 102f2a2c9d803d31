// Packing a project container with 200 MB of pictures (20 files of 10 MB,
// incompressible like JPEG data) beside gzip -6 compressing the same files
// (each file once, as a user would pack them). The container tries the same
// deflate level on every entry and keeps the smaller form. Memory: the
// packing's peak resident growth, taken in a fresh process, against twice the
// largest file. Cross-check: every file comes back unchanged from the
// container.
#include "LCGeoObj/Path.h"
#include "UtilsLib/BlobFile.h"
#include "bench/support/BenchSupport.h"
#include "gui/ObjectManager/ProjectContainer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

// The product kFiles * kFileBytes is worked out as int: 20 * 10,485,760 = 209,715,200. At this
// file size 204 files still fit and 205 overflow.
constexpr int kFiles = 20;
// Keep this a multiple of 4, as the pictures are filled in whole 32-bit words.
constexpr int kFileBytes = 10 * 1024 * 1024;

// Owns the source files and the line objects linking to them. The objects list holds bare pointers
// into lines, so lines must live as long as the list is used. The directory is declared first and
// so destroyed last; the containers and gzip output are put there too and go with it.
struct Pictures {
    QTemporaryDir dir;
    QStringList files;
    std::vector<std::unique_ptr<Path>> lines;
    QList<LCGeoObject*> objects;
    Pictures() {
        // The fixed seed gives every process the same bytes, so the memory probe's fresh process
        // packs the same data. One generator runs on through all files, so their contents differ.
        std::mt19937 rng(4711u);
        for (int i = 0; i < kFiles; ++i) {
            QByteArray bytes(kFileBytes, '\0');
            auto* words = reinterpret_cast<quint32*>(bytes.data());
            for (int k = 0; k < kFileBytes / 4; ++k) words[k] = rng();
            const QString name = dir.filePath(QStringLiteral("Foto%1.jpg").arg(i));
            QFile f(name);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            files << name;
            lines.push_back(std::make_unique<Path>(Path::kLine));
            // The link is what ties an object to its file: pack() hands the packer only the
            // objects, not the names.
            lines.back()->setLink(name);
            objects << lines.back().get();
        }
    }
};

Pictures& pictures() {
    // Built on the first call and kept until exit, so callers that measure must call this once
    // beforehand.
    static Pictures p;
    return p;
}

const QByteArray kProject =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<Root FileFormat=\"VX3D-Project-File\"/>";

bool pack(const QString& target) {
    QFile::remove(target);
    projectcontainer::Packer packer(target);
    packer.collect(pictures().objects);
    // The count is checked first; if an entry is missing, nothing is written and the result is
    // false.
    return packer.entries().size() == size_t(kFiles) &&
           packer.write(kProject) == projectcontainer::Packer::Written;
}

bool sameAsSources(const QString& container) {
    BlobFile blob;
    if (!blob.open(QFile::encodeName(container).constData(), 0, 0)) return false;
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray name = QStringLiteral("Paket.vxz.data/Foto%1.jpg").arg(i).toUtf8();
        // The size is compared before reading, since a longer entry would otherwise pass on its
        // first 10 MB.
        if (!blob.findEntry(name.constData()) || blob.entrySize() != kFileBytes) return false;
        QByteArray back(kFileBytes, '\0');
        if (blob.read(back.data(), kFileBytes) != kFileBytes) return false;
        QFile f(pictures().files[i]);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != back) return false;
    }
    return true;
}

std::size_t packingPeak(long) {
    // Creates the files ahead of the baseline, so that generating them does not count as packing
    // memory.
    pictures();
    const QString target = pictures().dir.filePath(QStringLiteral("Paket.vxz"));
    const std::size_t before = bench::residentBytes();
    bench::resetPeak();
    pack(target);
    const std::size_t peak = bench::peakResidentBytes();
    // The sizes are unsigned; a peak below the baseline would wrap to a huge number.
    return peak > before ? peak - before : 0;
}
BENCH_MEMORY_PROBE("container-pack", packingPeak);

void BM_PackContainer(benchmark::State& state) {
    // Also creates the pictures, before the timed loop.
    const QString target = pictures().dir.filePath(QStringLiteral("Paket.vxz"));
    bool ok = true;
    // pack() stands on the left so that it runs even after an earlier failure.
    for (auto _ : state) ok = pack(target) && ok;
    if (!ok || !sameAsSources(target)) {
        state.SkipWithError("packing failed or the files differ");
        return;
    }
    state.counters["MB"] = kFiles * kFileBytes / 1048576.0;
    if (const auto peak = bench::freshProcessBytes("container-pack", 0)) {
        state.counters["peak_MB"] = double(*peak) / 1048576.0;
        // A peak of 15,728,640 bytes gives 1.5.
        state.counters["peak_per_file"] = double(*peak) / kFileBytes;  // target: below 2
    }
}
BENCHMARK(BM_PackContainer)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PackContainer_gzip(benchmark::State& state) {
    if (QStandardPaths::findExecutable(QStringLiteral("gzip")).isEmpty()) {
        state.SkipWithError("gzip is not installed");
        return;
    }
    const QString out = pictures().dir.filePath(QStringLiteral("out.gz"));
    for (auto _ : state) {
        for (const QString& file : pictures().files) {
            QProcess gzip;
            // Each run truncates the same output file, so only the last picture's result remains.
            gzip.setStandardOutputFile(out);
            gzip.start(QStringLiteral("gzip"), {"-6", "-c", file});
            // Waits up to ten minutes per file, one process at a time.
            if (!gzip.waitForFinished(600000) || gzip.exitCode() != 0) {
                state.SkipWithError("gzip failed");
                return;
            }
        }
    }
    state.counters["MB"] = kFiles * kFileBytes / 1048576.0;
}
BENCHMARK(BM_PackContainer_gzip)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Project container, 200 MB of pictures", "BM_PackContainer", "BM_PackContainer_gzip", 1.3);

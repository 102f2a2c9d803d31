// The device classes' own work, without a unit (no outside program speaks
// these formats, so there is no peer beside them):
// - a Garmin track block built from, and parsed into, 25,000 and 100,000
//   points (each expected under 50 ms at 100,000, and linear in points: the
//   per-point counter stays flat);
// - a Navibe download of 5,000 track points from the in-process emulator
//   answering at once (expected under 1 ms per point).
#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "GPSModels/GPSNavibe.h"
#include "GPSModels/GarminBlocks.h"
#include "NavibeEmulator.h"

namespace {

GPSTrack track(int n) {
    GPSTrack t(QStringLiteral("Benchmark"));
    t.points.reserve(size_t(n));
    for (int i = 0; i < n; ++i) t.addPoint(GPSTrackPoint(11.0 + i * 1e-5, 48.0 + i * 1e-5, 500 + i % 100));
    return t;
}

// A track block as a unit sends it: version 300, seven fields per point.
QByteArray unitBlock(int n) {
    QByteArray b("300");
    b += '\0';
    b += "Benchmark";
    b += '\0';
    for (int i = 0; i < n; ++i) {
        for (const QByteArray& f :
             {QByteArray("20240615"), QByteArray("120000"), QByteArray::number(11.0 + i * 1e-5, 'f', 6),
              QByteArray::number(48.0 + i * 1e-5, 'f', 6), QByteArray("520.000000"), QByteArray("72"),
              QByteArray("90")}) {
            b += f;
            b += '\0';
        }
    }
    b += '\0';
    b += '\0';
    return b;
}

void BM_GarminBuildTrackBlock(benchmark::State& state) {
    const std::vector<GPSTrack> tracks{track(int(state.range(0)))};
    for (auto _ : state) benchmark::DoNotOptimize(GarminBlocks::tracksBlock(tracks, 500, true));
    state.counters["per point"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GarminBuildTrackBlock)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GarminParseTrackBlock(benchmark::State& state) {
    const QByteArray block = unitBlock(int(state.range(0)));
    for (auto _ : state) {
        std::vector<GPSTrack> out;
        if (GarminBlocks::readTracks(block.constData(), block.size(), out) != GarminBlocks::ReadResult::Ok)
            state.SkipWithError("block not read");
        benchmark::DoNotOptimize(out);
    }
    state.counters["per point"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GarminParseTrackBlock)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

class EmulatorLink : public SerialLink {
public:
    explicit EmulatorLink(NavibeEmulator& unit) : unit_(unit) { unit_.clearOutput(); }
    int readByte(char* out) override {
        if (!unit_.hasOutput()) return 0;
        *out = unit_.takeByte();
        return 1;
    }
    qint64 write(const char* data, qint64 size) override {
        unit_.write(data, size_t(size));
        return size;
    }

private:
    NavibeEmulator& unit_;
};

void BM_NavibeDownload(benchmark::State& state) {
    NavibeEmulator unit;
    unit.setTrack(int(state.range(0)), {0, 1000, 3000});
    GPSNavibe model;
    model.opener = [&unit](int, int, int) -> std::unique_ptr<SerialLink> {
        return std::make_unique<EmulatorLink>(unit);
    };
    // The link echoes every command on standard output: 5,000 lines a run
    // that would bury the benchmarks' table, so they go to /dev/null.
    std::fflush(stdout);
    const int savedOut = ::dup(STDOUT_FILENO);
    const int nothing = ::open("/dev/null", O_WRONLY);
    if (savedOut >= 0 && nothing >= 0) ::dup2(nothing, STDOUT_FILENO);
    for (auto _ : state) {
        std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
        if (!tracks || tracks->size() != 3) state.SkipWithError("download failed");
    }
    std::fflush(stdout);
    if (savedOut >= 0) {
        ::dup2(savedOut, STDOUT_FILENO);
        ::close(savedOut);
    }
    if (nothing >= 0) ::close(nothing);
    state.counters["per point"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NavibeDownload)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Budgets of the device classes' own work, for the summary of make bench.
BENCH_BUDGET("Garmin track block built, 100,000 points", "BM_GarminBuildTrackBlock/100000", 0.05);
BENCH_BUDGET("Garmin track block parsed, 100,000 points", "BM_GarminParseTrackBlock/100000", 0.05);
// 1 ms a point.
BENCH_BUDGET("Navibe download, 5,000 track points", "BM_NavibeDownload/5000", 5.0);

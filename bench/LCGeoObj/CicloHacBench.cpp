// A training of the cycle computer applied to a line as the import dialog
// does: 9,000 samples (1,500 full records at 2 s, 20 m each: 180 km) onto a
// line of 20,000 points 9 m apart, by distance (pulse, cadence and height,
// each channel's samples built once and searched by bisection) and spread
// over the line's length (times and pulse). Target: under 100 ms. Reading the
// file is measured beside it. There is no peer that reads these files.
#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"

#include <QTemporaryDir>

#include <memory>

#include "LCGeoObj/ImportExport/CicloHac.h"
#include "LCGeoObj/ImportExport/WinCicloHac.h"
#include "LCGeoObj/Path.h"
#include "tools/hac4/Hac4Writer.h"

namespace {

constexpr int kRecords = 1500;  // 9,000 samples
constexpr int kPoints = 20000;

struct HacSetup {
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<CicloHac> reader;
    std::unique_ptr<Path> line;

    HacSetup() {
        hac4::Image image(2);
        hac4::Training t;
        t.start = {6, 1, 8, 0, 0, 400, 110};  // 2 s samples
        for (int r = 0; r < kRecords; ++r)
            t.full.push_back(hac4::Block{hac4::sample(2, 1, 1), hac4::sample(2, 1, 0), hac4::sample(2, -1, 0),
                                         hac4::sample(2, 0, -1), hac4::sample(2, 1, 0),
                                         hac4::sample(2, -1, 0)});
        t.byte2 = 85;
        hac4::appendTraining(image, t);
        file = dir.filePath(QStringLiteral("train.dat"));
        image.write(file.toStdString());
        reader = std::make_unique<CicloHac>(file);

        line = std::make_unique<Path>(Path::kLine);
        for (int i = 0; i < kPoints; ++i) {
            PathPoint p;
            // Both positions as given: the line is walked in 2D only.
            p.setPositions(9.0 + 1.2e-4 * i, 48.0, 1000.0 + 9.0 * i, 2000.0);
            line->addPoint(p, true);
        }
        line->pointsChanged();
    }
};

HacSetup& hacSetup() {
    static HacSetup s;
    return s;
}

void BM_CicloHacApplyByDistance(benchmark::State& state) {
    HacSetup& s = hacSetup();
    if (s.reader->trainingCount() != 1 || !s.reader->hasDistance(0)) {
        state.SkipWithError("the training was not read");
        return;
    }
    for (auto _ : state) WinCicloHac::applyTraining(*s.reader, 0, *s.line);
    if (!s.line->allPointsHavePulse()) state.SkipWithError("pulses missing");
}
BENCHMARK(BM_CicloHacApplyByDistance)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same training without distance, spread over the line (times, pulse).
void BM_CicloHacApplySpread(benchmark::State& state) {
    HacSetup& s = hacSetup();
    // A reader of a copy of the file whose samples carry no distance.
    static std::unique_ptr<CicloHac> still;
    if (!still) {
        hac4::Image image(2);
        hac4::Training n;
        n.start = {6, 1, 8, 0, 0, 400, 110};
        n.full.assign(kRecords, hac4::block(hac4::sample(0, 0, 0)));
        hac4::appendTraining(image, n);
        const QString file = s.dir.filePath(QStringLiteral("still.dat"));
        image.write(file.toStdString());
        still = std::make_unique<CicloHac>(file);
    }
    if (still->trainingCount() != 1 || still->hasDistance(0)) {
        state.SkipWithError("the training was not read");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kPoints; ++i) s.line->point(i)->setDateTime(QDateTime());
        state.ResumeTiming();
        WinCicloHac::applyTraining(*still, 0, *s.line);
    }
}
BENCHMARK(BM_CicloHacApplySpread)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CicloHacRead(benchmark::State& state) {
    const QString file = hacSetup().file;
    for (auto _ : state) {
        CicloHac reader(file);
        benchmark::DoNotOptimize(reader.trainingCount());
    }
}
BENCHMARK(BM_CicloHacRead)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCH_BUDGET("Cycle computer training applied by distance", "BM_CicloHacApplyByDistance", 0.1);
BENCH_BUDGET("Cycle computer training spread over the line", "BM_CicloHacApplySpread", 0.1);

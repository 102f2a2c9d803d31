// The ranking of the line reduction (Douglas-Peucker over a queue of ranges)
// for a recorded track of 20,000 points, beside GPSBabel's simplify filter
// thinning the same track (as GPX) to a tenth; and for 500,000 points. The
// GPSBabel runs include starting its process and reading and writing GPX,
// as a user would run it; they are skipped when gpsbabel is not installed.
// Cross-check: both keep the asked number of points.
#include "bench/gui/GpsBabelRun.h"
#include "bench/support/BenchSupport.h"
#include "gui/ObjectManager/LineTools.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A walker's track: 2 to 6 m steps with a slowly turning heading.
std::vector<P2D> track(int n)
{
    std::mt19937 rng(20261217u);
    std::uniform_real_distribution<double> step(2.0, 6.0), turn(-0.25, 0.25);
    std::vector<P2D> p;
    p.reserve(static_cast<size_t>(n));
    double x = 0, y = 0, heading = 0;
    for (int i = 0; i < n; ++i) {
        p.emplace_back(x, y);
        heading += turn(rng);
        const double s = step(rng);
        x += s * std::cos(heading);
        y += s * std::sin(heading);
    }
    return p;
}

double lengthOf(const std::vector<P2D>& p)
{
    double l = 0;
    for (size_t i = 1; i < p.size(); ++i) l += distance(p[i - 1], p[i]);
    return l;
}

void BM_RankPoints(benchmark::State& state)
{
    const std::vector<P2D> p = track(static_cast<int>(state.range(0)));
    const double len = lengthOf(p);
    size_t ranked = 0;
    for (auto _ : state) {
        const auto r = linetools::rankPoints(p, len);
        ranked = r.size();
        benchmark::DoNotOptimize(r.data());
    }
    if (ranked != p.size()) state.SkipWithError("every point must be ranked once");
    state.counters["points"] = double(ranked);
}
BENCHMARK(BM_RankPoints)->Arg(20000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RankPoints_gpsbabel(benchmark::State& state)
{
    if (!bench::haveGpsBabel(state)) return;
    const int n = static_cast<int>(state.range(0));
    const std::vector<P2D> p = track(n);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("track.gpx")), out = dir.filePath(QStringLiteral("thin.gpx"));
    {
        QFile f(in);
        f.open(QIODevice::WriteOnly);
        QByteArray gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
                         "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
        for (const P2D& q : p)
            gpx += "<trkpt lat=\"" + QByteArray::number(48.0 + q.y / 111195.0, 'f', 8) + "\" lon=\"" +
                   QByteArray::number(9.0 + q.x / (111195.0 * std::cos(48.0 * M_PI / 180.0)), 'f', 8) +
                   "\"/>\n";
        gpx += "</trkseg></trk></gpx>\n";
        f.write(gpx);
    }
    const int keep = n / 10;
    const int kept = bench::timeGpsBabel(
        state, {"-i", "gpx", "-f", in, "-x", QStringLiteral("simplify,count=%1").arg(keep), "-o", "gpx", "-F", out},
        out);
    if (kept < 0) return;
    if (kept != keep) state.SkipWithError("gpsbabel kept another number of points");
    state.counters["kept"] = kept;
}
BENCHMARK(BM_RankPoints_gpsbabel)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Line reduction ranking", "BM_RankPoints", "BM_RankPoints_gpsbabel", 0.1);

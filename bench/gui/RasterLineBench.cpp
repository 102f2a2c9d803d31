// Rasterising a line with heights on the line page: a 500 km line (about
// 25,000 new points, target under 2 s) and a 50 km line (under 0.2 s), both
// one straight segment, heights from a fake height model (a tilted plane).
// Beside them GPSBabel's interpolate filter putting a point every 20 m into
// the same line as GPX, as a user would run it (process start, reading and
// writing GPX included); skipped when gpsbabel is not installed.
// Cross-check: both end with about one point per 20 m.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Prompt.h"
#include "bench/gui/GpsBabelRun.h"
#include "bench/gui/ViewBenchSupport.h"
#include "bench/support/BenchSupport.h"
#include "gui/Properties/LinePageTools.h"
#include "gui/Properties/WinPathProperties.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Answers the length question with OK.
class Yes : public Prompt {
public:
    QMessageBox::StandardButton show(Kind, QWidget*, const QString&, const QString&,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        return QMessageBox::Ok;
    }
};

Path* straightLine(double metres) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    gom->clear();
    auto* line = new Path(Path::kLine);
    for (double x : {0.0, metres}) {
        PathPoint p;
        p.set2DPosition(x, 0.0);
        line->addPoint(p, true);
    }
    line->pointsChanged();
    gom->addObjectNamed(line, QStringLiteral("Weg"));
    return line;
}

void BM_RasterLine(benchmark::State& state) {
    bench::viewApplication();
    static QObject undoOwner;
    QtUndoStack* undo = QtUndoStack::instance(&undoOwner);
    Yes yes;
    Prompt::install(&yes);
    LinePageTools::setHeightLookup([](const P2D& p) { return 300.0 + 0.01 * p.x - 0.02 * p.y; });
    const double metres = static_cast<double>(state.range(0));
    int points = 0;
    {
        WinPathProperties page;
        for (auto _ : state) {
            state.PauseTiming();
            undo->clear();
            Path* line = straightLine(metres);
            page.setObject(line);
            state.ResumeTiming();
            page.slotRaster();
            points = line->pointCount();
        }
    }
    LinePageTools::setHeightLookup({});
    Prompt::install(nullptr);
    undo->clear();
    GeoObjectManager::instance()->clear();
    // trunc((D - 10) / 20) new points between the two ends.
    if (points != static_cast<int>((metres - 10.0) / 20.0) + 2)
        state.SkipWithError("unexpected number of points");
    state.counters["points"] = points;
}
BENCHMARK(BM_RasterLine)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RasterLine_gpsbabel(benchmark::State& state) {
    if (!bench::haveGpsBabel(state)) return;
    const double metres = static_cast<double>(state.range(0));
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("line.gpx")),
                  out = dir.filePath(QStringLiteral("dense.gpx"));
    {
        // Due east along 48 degrees north.
        const double east = metres / (111195.0 * std::cos(48.0 * M_PI / 180.0));
        QFile f(in);
        f.open(QIODevice::WriteOnly);
        f.write(
            "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
            "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n"
            "<trkpt lat=\"48.00000000\" lon=\"9.00000000\"/>\n<trkpt lat=\"48.00000000\" lon=\"" +
            QByteArray::number(9.0 + east, 'f', 8) + "\"/>\n</trkseg></trk></gpx>\n");
    }
    const int points = bench::timeGpsBabel(
        state, {"-i", "gpx", "-f", in, "-x", "interpolate,distance=0.02k", "-o", "gpx", "-F", out}, out);
    if (points < 0) return;
    // About one point per 20 m along the great circle.
    if (std::abs(points - metres / 20.0) > metres / 20.0 * 0.02)
        state.SkipWithError("gpsbabel densified otherwise");
    state.counters["points"] = points;
}
BENCHMARK(BM_RasterLine_gpsbabel)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Line rasterised with heights", "BM_RasterLine", "BM_RasterLine_gpsbabel", 1.0);

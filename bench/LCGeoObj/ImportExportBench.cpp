// The exchange formats beside GPSBabel on the same files: a GPX track of
// 100,000 points imported (GPSBabel converting it GPX to GPX), and a course
// file of about 50 MB (120,000 points) imported through the CRS scanner (GPSBabel reading it
// with its TCX reader and writing GPX), and an NMEA recording of 100,000
// sentences (50,000 fixes as RMC and GGA) read into a line (GPSBabel reading
// it with its NMEA reader and writing GPX), and a GPX of 50,000 named
// waypoints imported (GPSBabel converting it GPX to GPX; wanted: ours no
// slower than twice GPSBabel's). The GPSBabel runs include starting its
// process; they are skipped when gpsbabel is not installed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include "GPSModels/GpsFormatHooksInstall.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/CRSFormat.h"
#include "LCGeoObj/ImportExport/GPXFormat.h"
#include "LCGeoObj/ImportExport/LOGFormat.h"
#include "LCGeoObj/Path.h"
#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"
#include "tools/demodata/DemoData.h"

namespace {

constexpr int kGpxPoints = 100000;
constexpr int kCrsPoints = 120000;  // about 50 MB of course file
constexpr int kLogFixes = 50000;    // 100,000 sentences
constexpr int kWaypoints = 50000;

struct IoSetup {
    QTemporaryDir dir;
    QString gpx, crs, log, waypoints;
    std::unique_ptr<QCoreApplication> app;
    bool haveBabel = false;

    IoSetup() {
        static int argc = 1;
        static char name[] = "bench_lcgeoobj";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        CoordManager* cm = CoordManager::instance();
        cm->system2D = csGK;
        cm->zone2D = 3;
        cm->origin2D = P2D(3500000.0, 5400000.0);
        haveBabel = !QStandardPaths::findExecutable(QStringLiteral("gpsbabel")).isEmpty();
        installGpsFormatHooks();

        // One track of 100,000 points with height, time and pulse.
        GeoObjectManager* gom = GeoObjectManager::instance();
        gom->clear();
        auto* line = new Path(Path::kLine);
        const QDateTime start(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < kCrsPoints; ++i) {
            if (i == kLogFixes) {
                // The first points as an NMEA recording.
                log = dir.filePath(QStringLiteral("track.log"));
                QFile file(log);
                if (file.open(QIODevice::WriteOnly)) file.write(demo::nmeaRecording(*line));
            }
            if (i == kGpxPoints) {
                gom->addObject(line);
                gom->setAllSelected(true);
                gpx = dir.filePath(QStringLiteral("track.gpx"));
                GPXFormat().exportAll(gpx);
                gom->removeObject(line);
            }
            PathPoint p;
            p.setGeoPosition(9.0 + 1e-5 * i, 48.0 + 0.01 * std::sin(i * 1e-3));
            p.setHeight(400.0 + (i % 500) * 0.1);
            p.setDateTime(start.addSecs(i));
            p.setPulse(100 + i % 60);
            line->addPoint(p, true);
        }
        line->pointsChanged();
        gom->addObject(line);
        gom->setAllSelected(true);
        // The same points and 20,000 more as a course: about 50 MB.
        crs = dir.filePath(QStringLiteral("track.crs"));
        CRSFormat().exportAll(crs);
        gom->clear();

        // Waypoints as a GPS device names them.
        waypoints = dir.filePath(QStringLiteral("waypoints.gpx"));
        QByteArray text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
        for (int i = 0; i < kWaypoints; ++i) {
            text += "<wpt lat=\"" + QByteArray::number(48.0 + 1e-4 * (i / 250), 'f', 6) + "\" lon=\"" +
                    QByteArray::number(9.0 + 1e-4 * (i % 250), 'f', 6) + "\"><ele>" +
                    QByteArray::number(400 + i % 300) + "</ele><name>WP" +
                    QByteArray::number(i).rightJustified(5, '0') + "</name></wpt>\n";
        }
        text += "</gpx>\n";
        QFile file(waypoints);
        if (file.open(QIODevice::WriteOnly)) file.write(text);
    }
};

IoSetup& ioSetup() {
    static IoSetup s;
    return s;
}

bool runBabel(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("gpsbabel"), arguments);
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

// Our import of one file; the object list is emptied outside the timing.
template <typename Format>
void importFile(benchmark::State& state, const QString& file) {
    for (auto _ : state) {
        Format format;
        if (!format.import(file)) state.SkipWithError("import failed");
        state.PauseTiming();
        GeoObjectManager::instance()->clear();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(QFile(file).size()) / 1e6;
}

void BM_GpxImport(benchmark::State& state) { importFile<GPXFormat>(state, ioSetup().gpx); }
BENCHMARK(BM_GpxImport)->Unit(benchmark::kMillisecond)->Iterations(3);

// GPSBabel reading `input` in the format `format` and writing GPX.
void babelToGpx(benchmark::State& state, const char* format, const QString& input) {
    IoSetup& s = ioSetup();
    if (!s.haveBabel) {
        state.SkipWithError("gpsbabel is not installed");
        return;
    }
    const QString out = s.dir.filePath(QStringLiteral("babel.gpx"));
    for (auto _ : state)
        if (!runBabel({"-i", format, "-f", input, "-o", "gpx", "-F", out}))
            state.SkipWithError("gpsbabel failed");
}

void BM_GpxImport_gpsbabel(benchmark::State& state) { babelToGpx(state, "gpx", ioSetup().gpx); }
BENCHMARK(BM_GpxImport_gpsbabel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WaypointImport(benchmark::State& state) { importFile<GPXFormat>(state, ioSetup().waypoints); }
BENCHMARK(BM_WaypointImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WaypointImport_gpsbabel(benchmark::State& state) { babelToGpx(state, "gpx", ioSetup().waypoints); }
BENCHMARK(BM_WaypointImport_gpsbabel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CrsImport(benchmark::State& state) { importFile<CRSFormat>(state, ioSetup().crs); }
BENCHMARK(BM_CrsImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CrsImport_gpsbabel(benchmark::State& state) { babelToGpx(state, "gtrnctr", ioSetup().crs); }
BENCHMARK(BM_CrsImport_gpsbabel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LogImport(benchmark::State& state) { importFile<LOGFormat>(state, ioSetup().log); }
BENCHMARK(BM_LogImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LogImport_gpsbabel(benchmark::State& state) { babelToGpx(state, "nmea", ioSetup().log); }
BENCHMARK(BM_LogImport_gpsbabel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("GPX import, 100,000 track points", "BM_GpxImport", "BM_GpxImport_gpsbabel", 1.0);
BENCH_PEER("GPX import, 50,000 waypoints", "BM_WaypointImport", "BM_WaypointImport_gpsbabel", 2.0);
BENCH_PEER("Course file import, 50 MB", "BM_CrsImport", "BM_CrsImport_gpsbabel", 1.5);
BENCH_PEER("NMEA recording import, 100,000 sentences", "BM_LogImport", "BM_LogImport_gpsbabel", 1.0);

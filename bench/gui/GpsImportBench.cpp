// The GPS assistant importing 500 waypoints from a unit into a large project
// (5,000 objects: 100 lines of 1,000 points and 4,900 point objects), each
// waypoint its own undo step. Timed in process; and the peak memory of the
// same work measured from outside by GNU time ("time -v", maximum resident
// set size) in fresh processes: the project alone, and the project with the
// import. The growth the import adds, with its 500 undo steps kept, must
// stay within twice the project's own size (the project's peak minus that
// of a process without it).
#include "GPSModels/GPSModels.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "bench/gui/ViewBenchSupport.h"
#include "bench/support/BenchSupport.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "tests/LCGeoObj/DemoArea.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QUndoStack>

#include <memory>
#include <optional>

namespace {

constexpr int kLines = 100, kLinePoints = 1000, kPointObjects = 4900, kWaypoints = 500;

// A unit that holds 500 waypoints.
class WaypointUnit : public GPSModels {
public:
    QString deviceName() override { return QStringLiteral("Garmin GPS"); }
    std::vector<GPSWaypoint>* loadAllWaypoints() override {
        auto* list = new std::vector<GPSWaypoint>;
        for (int i = 0; i < kWaypoints; ++i)
            list->emplace_back(QStringLiteral("WP%1").arg(i), 9.5 + 1e-4 * (i % 50), 48.5 + 1e-4 * (i / 50));
        return list;
    }
};

// The program's one application (the views' benchmarks share it), the
// demo area's coordinates set first.
QApplication* application() {
    static QApplication* app = [] {
        geotest::useDemoArea();
        return bench::viewApplication();
    }();
    return app;
}

GeoObjectManager* gom() { return GeoObjectManager::instance(); }

void buildProject() {
    gom()->clear();
    for (int l = 0; l < kLines; ++l) {
        GPSTrack track(QStringLiteral("Linie %1").arg(l));
        for (int i = 0; i < kLinePoints; ++i)
            track.addPoint(GPSTrackPoint(9.4 + 1e-5 * i, 48.4 + 1e-3 * l + 1e-6 * (i % 7), 400.0 + i % 30));
        gom()->addObject(new Path(track));
    }
    for (int p = 0; p < kPointObjects; ++p)
        gom()->addObject(new POI(GPSWaypoint(QStringLiteral("Punkt %1").arg(p), 9.6 + 1e-5 * p, 48.6)));
}

// Imports through the assistant's slot; the number of undo steps after it.
int importWaypoints() {
    std::vector<std::unique_ptr<GPSModels>> models;
    models.push_back(std::make_unique<WaypointUnit>());
    WinGPS_Assistent gps(nullptr, "WinGPS_Assistent", true, std::move(models));
    QtUndoStack* undo = QtUndoStack::instance(qApp);
    undo->clear();
    gps.slotLoadAllWaypoints();
    return undo->stack()->count();
}

// 0: the application and an assistant only, 1: with the project, 2: with
// the project and the import; answers the undo steps kept.
std::size_t importProbe(long what) {
    application();
    if (what == 0) {
        WinGPS_Assistent gps(nullptr, "WinGPS_Assistent", true);
        return 0;
    }
    buildProject();
    if (what == 1) {
        WinGPS_Assistent gps(nullptr, "WinGPS_Assistent", true);
        return 0;
    }
    return std::size_t(importWaypoints());
}
BENCH_MEMORY_PROBE("gps_waypoint_import", importProbe);

// The probe under GNU time: its maximum resident set size in bytes and its
// answer.
std::optional<std::pair<double, long>> peakOf(long what) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/time"),
            {QStringLiteral("-v"), QCoreApplication::applicationFilePath(),
             QStringLiteral("--bench_probe=gps_waypoint_import:%1").arg(what)});
    if (!p.waitForStarted(20000) || !p.waitForFinished(600000) || p.exitCode() != 0) return std::nullopt;
    static const QRegularExpression rss(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)"));
    const auto m = rss.match(QString::fromLocal8Bit(p.readAllStandardError()));
    if (!m.hasMatch()) return std::nullopt;
    return std::make_pair(m.captured(1).toDouble() * 1024.0, p.readAllStandardOutput().trimmed().toLong());
}

void BM_GpsImport500Waypoints(benchmark::State& state) {
    application();
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QtUndoStack::instance(qApp)->clear();
        buildProject();
        state.ResumeTiming();
        steps = importWaypoints();
    }
    if (steps != kWaypoints) state.SkipWithError("every waypoint must be one undo step");
    state.counters["objects"] = double(gom()->count());
    state.counters["undo_steps"] = double(steps);
    QtUndoStack::instance(qApp)->clear();
    gom()->clear();
}
BENCHMARK(BM_GpsImport500Waypoints)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peer: GNU time's figures of the same work in fresh processes.
void BM_GpsImport500Waypoints_TimeV(benchmark::State& state) {
    std::optional<std::pair<double, long>> empty, project, imported;
    for (auto _ : state) {
        empty = peakOf(0);
        project = peakOf(1);
        imported = peakOf(2);
    }
    if (!empty || !project || !imported) {
        state.SkipWithError("GNU time (package time) could not measure the probe");
        return;
    }
    const double own = project->first - empty->first, growth = imported->first - project->first;
    state.counters["project_MB"] = own / 1048576.0;
    state.counters["growth_MB"] = growth / 1048576.0;
    state.counters["growth_per_project"] = own > 0 ? growth / own : 0.0;
    state.counters["undo_steps"] = double(imported->second);
    if (imported->second != kWaypoints)
        state.SkipWithError("every waypoint must be one undo step");
    else if (growth > 2.0 * own)
        state.SkipWithError("the import grows the peak by more than twice the project's size");
}
BENCHMARK(BM_GpsImport500Waypoints_TimeV)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// The peak the import adds beside the project's own: at most twice.
BENCH_PEER_COUNTERS("GPS import of 500 waypoints, peak memory beside the project's", "BM_GpsImport500Waypoints_TimeV",
                    "growth_MB", "BM_GpsImport500Waypoints_TimeV", "project_MB", 2.0);

// Loading 500 cells of the demo town through the feature sets (statements,
// blob decoding, feature records) beside the same statements stepped bare
// through SQLite; and a street of 10^5 points simplified beside GEOS's
// Douglas-Peucker simplification.
#include <benchmark/benchmark.h>

#include <geos_c.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "render/streets/StreetShape.h"
#include "tools/demodata/DemoData.h"

namespace {

// Number of cell loads in one iteration, not of different cells.
constexpr int kCells = 500;

// The demo town, built once.
struct Town {
    // Declared first and so destroyed last: the folder is removed only after the manager working
    // in it is gone.
    QTemporaryDir dir;
    std::unique_ptr<FeatureManager> manager;
    std::vector<TreeID> cells;
    // Stays false when the constructor returns early, and both cell benchmarks then skip with an
    // error instead of measuring nothing.
    bool ok = false;

    // The order matters: the files are written first, then the manager is pointed at the folder,
    // and only then are configuration and database opened. Bounding box and levels are asked for
    // after that.
    Town() {
        demo::Options options;
        options.size = 64;
        if (!demo::writeFeatureFiles(dir.path(), options, nullptr)) return;
        manager = std::make_unique<FeatureManager>(false);
        manager->setDataFolder(dir.path());
        if (!manager->readConfig() || !manager->openDatabase()) return;
        // The cells of the finest level and of the levels above; a town with
        // fewer cells is gone through again until 500 loads are listed.
        const BBox2D root = manager->bbox();
        std::vector<TreeID> distinct;
        for (int level = manager->defaultLevel(); level >= 0; --level)
            for (TreeID id : manager->treeIdsInBox(root, level))
                if (id.isValid()) distinct.push_back(id);
        // The index wraps round: with 120 distinct cells, load 120 takes cell 0 again. The test
        // for an empty list comes first, as the remainder by a size of 0 is undefined.
        for (size_t k = 0; !distinct.empty() && k < size_t(kCells); ++k)
            cells.push_back(distinct[k % distinct.size()]);
        ok = !cells.empty();
    }
    std::string database() const {
        return (dir.path() + QStringLiteral("/Features/FeatureData.dbc")).toStdString();
    }
};

// One town for both cell benchmarks, built by whichever runs first, before its timed loop.
Town& town() {
    static Town t;
    return t;
}

void BM_LoadCellsFeatureSets(benchmark::State& state) {
    Town& t = town();
    if (!t.ok) {
        state.SkipWithError("no demo town");
        return;
    }
    for (auto _ : state) {
        int features = 0;
        for (TreeID id : t.cells) {
            // A new set for each cell, so its construction and destruction are timed along with
            // the load.
            FeatureSet set(id, t.manager.get());
            set.loadCell();
            for (int i = 0; i < set.listCount(); ++i) features += set.list(i)->size();
        }
        benchmark::DoNotOptimize(features);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(t.cells.size()));
}
BENCHMARK(BM_LoadCellsFeatureSets)->Unit(benchmark::kMillisecond);

// The same statements and bindings, rows stepped and columns read.
void BM_LoadCellsBareSQLite(benchmark::State& state) {
    Town& t = town();
    if (!t.ok) {
        state.SkipWithError("no demo town");
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(t.database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open");
        return;
    }
    // The parameter numbers mean the same in all four statements: ?1 is the cell, ?2 and ?3 the
    // bounds of its range (low end excluded, high end included), ?4 the highest admin level. One
    // piece of binding code can thus serve them all.
    const char* sql[] = {
        "SELECT Type, Data FROM FeatureShapes WHERE (TreeID = ?1)",
        "SELECT StreetNames.Name, StreetNamePositions.Data, StreetNamePositions.SubType, "
        "StreetNamePositions.OSMID "
        "FROM StreetNamePositions INNER JOIN StreetNames ON StreetNamePositions.NameID = StreetNames.NameID "
        "WHERE (StreetNamePositions.TreeID > ?2 AND StreetNamePositions.TreeID <= ?3)",
        "SELECT FeatureID, AdminLevel, Name, XGK, YGK FROM FeatureCity WHERE (AdminLevel <= ?4) AND "
        "(TreeID > ?2 AND TreeID <= ?3)",
        "SELECT FeatureID, POIType, POISubType, XGK, YGK FROM FeaturePOI WHERE (TreeID > ?2 AND TreeID <= "
        "?3)"};
    std::vector<sqlite3_stmt*> statements;
    for (const char* s : sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, s, -1, &st, nullptr);
        statements.push_back(st);
    }
    for (auto _ : state) {
        int64_t bytes = 0;
        for (TreeID id : t.cells) {
            for (sqlite3_stmt* st : statements) {
                if (!st) continue;
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                sqlite3_reset(st);
                // This is the highest parameter number, not how many are used: 1, 3, 4 and 3 for
                // the statements above. Those with 3 or 4 also get ?1 bound, though their text
                // does not mention it.
                const int n = sqlite3_bind_parameter_count(st);
                if (n >= 1) sqlite3_bind_int(st, 1, int(id.code()));
                if (n >= 3) {
                    sqlite3_bind_int(st, 2, int(id.rangeLow().code()));
                    sqlite3_bind_int(st, 3, int(id.rangeHigh().code()));
                }
                if (n >= 4) sqlite3_bind_int(st, 4, t.manager->cityLevel(id.level()));
                // Asking for the size makes SQLite fetch each value; a number is turned into text
                // for it. Nothing is decoded into features.
                while (sqlite3_step(st) == SQLITE_ROW)
                    for (int c = 0; c < sqlite3_column_count(st); ++c) bytes += sqlite3_column_bytes(st, c);
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    // Statements go before the connection, since sqlite3_close fails with SQLITE_BUSY while any is
    // left. Finalizing a null pointer does nothing.
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * int64_t(t.cells.size()));
}
BENCHMARK(BM_LoadCellsBareSQLite)->Unit(benchmark::kMillisecond);

// A winding street of 10^5 points a metre or so apart.
std::vector<P2D> windingStreet() {
    std::vector<P2D> points;
    points.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        const double t = i * 0.01;
        points.emplace_back(3500000 + i * 1.0, 5400000 + 40 * std::sin(t) + 3 * std::sin(t * 17.0));
    }
    return points;
}

// Used by both simplifications, as their times and "kept" counts can only be compared at equal
// tolerance. It is smaller than the ripple's height of 3.
constexpr double kTolerance = 2.0;

void BM_SimplifyStreetShape(benchmark::State& state) {
    StreetShape base;
    for (const P2D& p : windingStreet()) base.addPoint(p);
    int kept = 0;
    for (auto _ : state) {
        // Each iteration thins a new copy of the full street; a street already simplified would
        // leave less to do. The copy is timed too.
        StreetShape s(base);
        s.simplify(kTolerance);
        kept = s.pointCount();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
}
BENCHMARK(BM_SimplifyStreetShape)->Unit(benchmark::kMillisecond);

void BM_SimplifyGEOS(benchmark::State& state) {
    GEOSContextHandle_t geos = GEOS_init_r();
    const std::vector<P2D> points = windingStreet();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos, unsigned(points.size()), 2);
    for (unsigned i = 0; i < points.size(); ++i) GEOSCoordSeq_setXY_r(geos, seq, i, points[i].x, points[i].y);
    // The line takes over the coordinate sequence, so seq must not be destroyed separately.
    GEOSGeometry* line = GEOSGeom_createLineString_r(geos, seq);
    int kept = 0;
    for (auto _ : state) {
        // GEOS returns a new geometry and leaves the line as it is. The caller owns the result and
        // frees it in each iteration.
        GEOSGeometry* s = GEOSSimplify_r(geos, line, kTolerance);
        kept = GEOSGetNumCoordinates_r(geos, s);
        GEOSGeom_destroy_r(geos, s);
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    // The geometry needs the handle for its release, so the handle is closed last.
    GEOSGeom_destroy_r(geos, line);
    GEOS_finish_r(geos);
}
BENCHMARK(BM_SimplifyGEOS)->Unit(benchmark::kMillisecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Feature cells loaded, 500 cells", "BM_LoadCellsFeatureSets", "BM_LoadCellsBareSQLite", 2.0);
// The names must match the registered benchmarks exactly, as they are plain strings the compiler
// cannot check.
BENCH_PEER("Street shape simplification, 10^5 points", "BM_SimplifyStreetShape", "BM_SimplifyGEOS", 2.0);

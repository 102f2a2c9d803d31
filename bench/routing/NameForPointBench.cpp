// Naming route points by the nearest address: 200 positions beside
// addresses of the demo town's place database, each look-up timed on its own; the median and the
// 95th percentile per look-up are the counters (target: under 20 ms).
#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingEngine.h"
#include "tools/demodata/DemoData.h"

namespace {

// Members are destroyed in reverse order: the engine goes before the feature manager it was given,
// and the folder with the databases goes last.
struct NamingTown {
    QTemporaryDir dir;
    std::unique_ptr<FeatureManager> features;
    std::unique_ptr<RoutingEngine> engine;
    std::vector<P2D> positions;  // grid metres
    bool ok = false;

    // Every early return leaves ok false; it turns true only once all 200 positions are there.
    NamingTown() {
        demo::Options options;
        options.size = 64;
        if (!demo::writeFeatureFiles(dir.path(), options, nullptr)) return;
        // The one shared instance, set before convertGeoTo2D() below uses it.
        CoordManager* cm = CoordManager::instance();
        cm->reset();
        cm->system2D = csGK;
        cm->zone2D = demo::kGKZone;
        cm->origin2D = P2D(3500000.0, 5400000.0);
        features = std::make_unique<FeatureManager>(false);
        features->setDataFolder(dir.path());
        if (!features->readConfig() || !features->openDatabase() || !features->hasSecondSchema()) return;
        engine = std::make_unique<RoutingEngine>(features.get());
        // 40 m off addresses of the town, drawn with a fixed seed.
        std::vector<P2D> addresses;
        {
            // Lon and Lat are whole millionths of a degree, so 9123456 reads as 9.123456. A failed
            // query gives no rows and ends at the empty check.
            std::unique_ptr<SQLDataSet> rows(
                features->connection()->query("SELECT Lon, Lat FROM secondDB.LCAdressen"));
            for (; rows && !rows->isEof(); rows->next(0))
                addresses.push_back(cm->convertGeoTo2D(rows->getInt(0) / 1e6, rows->getInt(1) / 1e6, false));
        }
        if (addresses.empty()) return;
        std::mt19937 random(200);
        for (int i = 0; i < 200; ++i) {
            // The same address may be drawn more than once.
            const P2D a = addresses[random() % addresses.size()];
            // 40 m east and 30 m south, which is 50 m in a straight line.
            positions.emplace_back(a.x + 40.0, a.y - 30.0);
        }
        ok = true;
    }
};

void BM_NameForPoint(benchmark::State& state) {
    // Built on the first call and kept for later ones, outside the timed loop.
    static NamingTown town;
    if (!town.ok) {
        state.SkipWithError("no demo town");
        return;
    }
    std::vector<double> times;
    int named = 0;
    for (auto _ : state) {
        for (const P2D& p : town.positions) {
            const auto begin = std::chrono::steady_clock::now();
            const std::string name = town.engine->getNameForPoint(p);
            // The clock is read before push_back() runs, so growth of the vector is not counted.
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            named += name.empty() ? 0 : 1;
        }
    }
    std::sort(times.begin(), times.end());
    // Never empty here, as ok guarantees positions. One iteration gives 200 times: the median is
    // at index 100, the 95th percentile at 190.
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    // Average per iteration, so at most 200; a low value shows that look-ups came back without a
    // name.
    state.counters["named"] = double(named) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * std::int64_t(town.positions.size()));
}
BENCHMARK(BM_NameForPoint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_COUNTER_LIMIT("Route point named by the nearest address, 95th percentile", "BM_NameForPoint", "p95_ms", 20.0);

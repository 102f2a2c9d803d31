// 200 offline routes of 1 to 8 km straight distance over the demo town,
// searched by RoutingLite (routing type 0, heuristic weight 1.0) beside
// Routino's router library on the same OSM file (planetsplitter's database,
// a profile taking every highway of the town alike), each route timed on its
// own; the median and the 95th percentile per route are the counters.
#include <benchmark/benchmark.h>

#include <routino.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingLite.h"
#include "tests/routing/peer/RoutinoProfile.h"
#include "tools/demodata/DemoData.h"

namespace {

constexpr int kRoutes = 200;

struct Town {
    QTemporaryDir dir;
    SQLiteConnection db;
    std::unique_ptr<RoutingLite> router;
    std::vector<std::pair<P2D, P2D>> grid;  // route ends, grid
    std::vector<std::pair<P2D, P2D>> geo;   // the same, longitude and latitude
    Routino_Database* routino = nullptr;
    Routino_Profile* profile = nullptr;
    Routino_Translation* translation = nullptr;
    bool ok = false;

    Town() {
        demo::Options options;
        options.size = 64;
        if (!demo::writeFeatureFiles(dir.path(), options, nullptr)) return;
        const QString routinoDir = dir.path() + QStringLiteral("/routino");
        QDir().mkpath(routinoDir);
        QFile profiles(routinoDir + QStringLiteral("/profiles.xml"));
        if (!profiles.open(QIODevice::WriteOnly)) return;
        profiles.write(kRoutinoAlikeProfile);
        profiles.close();
        QProcess split;
        split.start(
            QStringLiteral("planetsplitter"),
            {QStringLiteral("--dir=") + routinoDir, QStringLiteral("--prune-none"),
             QStringLiteral("--loggable"), dir.path() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm)});
        if (!split.waitForFinished(300000) || split.exitCode() != 0) return;
        if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE) return;
        routino = Routino_LoadDatabase(routinoDir.toLocal8Bit().constData(), nullptr);
        if (!routino || Routino_ParseXMLProfiles(profiles.fileName().toLocal8Bit().constData()) != 0) return;
        profile = Routino_GetProfile("alike");
        if (Routino_ParseXMLTranslations("/usr/share/routino/translations.xml") != 0) return;
        translation = Routino_GetTranslation("en");
        if (!profile || Routino_ValidateProfile(routino, profile) != 0) return;

        const std::string main = (dir.path() + QStringLiteral("/Features/FeatureData.dbc")).toStdString();
        const std::string second = (dir.path() + QStringLiteral("/Features/FeatureData2.dbc")).toStdString();
        db.setPath(main.c_str());
        db.setReadOnly(true);
        if (!db.open() || !db.execute(("ATTACH DATABASE '" + second + "' AS secondDB").c_str())) return;
        FeatureManager features(false);
        if (!features.readConfig(dir.path() + QStringLiteral("/features/features.cfg"))) return;
        router = std::make_unique<RoutingLite>();
        router->setDatabase(&db, true, "secondDB");
        router->setBBox(features.bbox());
        router->setLevel(features.defaultLevel());

        std::vector<P2D> nodes;
        {
            std::unique_ptr<SQLDataSet> rows(db.query("SELECT lon, lat FROM secondDB.FeatureStreetSpecialR"));
            for (; rows && !rows->isEof(); rows->next(0))
                nodes.emplace_back(rows->getDouble(0), rows->getDouble(1));
        }
        if (nodes.size() < 2) return;
        CoordManager coords;
        std::mt19937 random(200);
        for (int tries = 0; grid.size() < size_t(kRoutes) && tries < 100000; ++tries) {
            const P2D a = nodes[random() % nodes.size()], b = nodes[random() % nodes.size()];
            const double d = std::hypot(a.x - b.x, a.y - b.y);
            if (d < 1000 || d > 8000) continue;
            router->reset();
            router->setStart(a.x, a.y);
            router->setEnd(b.x, b.y);
            if (router->search() != 1) continue;
            const P2D ga = coords.convertSystemToGeo(a.x, a.y, csGK, demo::kGKZone);
            const P2D gb = coords.convertSystemToGeo(b.x, b.y, csGK, demo::kGKZone);
            if (!routinoRoute(ga, gb)) continue;
            grid.emplace_back(a, b);
            geo.emplace_back(ga, gb);
        }
        ok = grid.size() == size_t(kRoutes);
    }
    ~Town() {
        router.reset();
        if (routino) Routino_UnloadDatabase(routino);
        Routino_FreeXMLProfiles();
        Routino_FreeXMLTranslations();
        db.close();
    }

    bool routinoRoute(const P2D& from, const P2D& to) {
        Routino_Waypoint* w[2] = {Routino_FindWaypoint(routino, profile, from.y, from.x),
                                  Routino_FindWaypoint(routino, profile, to.y, to.x)};
        Routino_Output* out = nullptr;
        if (w[0] && w[1])
            out = Routino_CalculateRoute(routino, profile, translation, w, 2,
                                         ROUTINO_ROUTE_SHORTEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
        const bool found = out != nullptr;
        if (out) Routino_DeleteRoute(out);
        std::free(w[0]);
        std::free(w[1]);
        return found;
    }
};

Town& town() {
    static Town t;
    return t;
}

template <class Route>
void timeRoutes(benchmark::State& state, Route route) {
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < kRoutes; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(route(i));
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    state.SetItemsProcessed(state.iterations() * kRoutes);
}

void BM_RoutesRoutingLite(benchmark::State& state) {
    Town& t = town();
    if (!t.ok) {
        state.SkipWithError("no demo town or no Routino database");
        return;
    }
    timeRoutes(state, [&](int i) {
        t.router->reset();
        t.router->setStart(t.grid[size_t(i)].first.x, t.grid[size_t(i)].first.y);
        t.router->setEnd(t.grid[size_t(i)].second.x, t.grid[size_t(i)].second.y);
        return t.router->search();
    });
}
BENCHMARK(BM_RoutesRoutingLite)->Unit(benchmark::kMillisecond);

void BM_RoutesRoutino(benchmark::State& state) {
    Town& t = town();
    if (!t.ok) {
        state.SkipWithError("no demo town or no Routino database");
        return;
    }
    timeRoutes(state, [&](int i) { return t.routinoRoute(t.geo[size_t(i)].first, t.geo[size_t(i)].second); });
}
BENCHMARK(BM_RoutesRoutino)->Unit(benchmark::kMillisecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("200 offline routes in the demo town", "BM_RoutesRoutingLite", "BM_RoutesRoutino", 2.0);

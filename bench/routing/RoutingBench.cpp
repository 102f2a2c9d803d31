// 200 offline routes of 1 to 8 km straight distance over the demo town,
// searched by RoutingLite (routing type 0, heuristic weight 1.0) beside
// Routino's router library on the same OSM file (planetsplitter's database,
// a profile taking every highway of the town alike), each route timed on its
// own; the median and the 95th percentile per route are the counters. The
// same for 200 routes of 1 to 5 km on the real extract of central
// Copenhagen beside the repository (Data (c) OpenStreetMap contributors,
// ODbL 1.0), with Routino's tagging rules of our road graph; its database
// is pruned as planetsplitter does by default (the mapping router library
// crashes looking up some points in an unpruned one).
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
#include "tests/routing/peer/RoutinoTagging.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

constexpr int kRoutes = 200;

// Where the routes run: the demo town or the extract.
enum class Area { Town, Copenhagen };

QString copenhagen() { return QStringLiteral(GLIDORA_OSM_DATA_DIR "/copenhagen.osm.pbf"); }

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

    explicit Town(Area area) {
        QString osm = dir.path() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm);
        int system = csGK, zone = demo::kGKZone;
        double longest = 8000;
        if (area == Area::Town) {
            demo::Options options;
            options.size = 64;
            if (!demo::writeFeatureFiles(dir.path(), options, nullptr)) return;
        } else {
            osm = copenhagen();
            featuredb::OsmData data;
            featuredb::BuildOptions build;
            if (!QFile::exists(osm) || !featuredb::readOsmFile(osm, data, nullptr) ||
                !featuredb::gridForData(data, build.coordSystem, build.zone, nullptr) ||
                !featuredb::buildFeatures(data, dir.path(), build, nullptr))
                return;
            system = build.coordSystem;
            zone = build.zone;
            longest = 5000;
        }
        const QString routinoDir = dir.path() + QStringLiteral("/routino");
        QDir().mkpath(routinoDir);
        QFile profiles(routinoDir + QStringLiteral("/profiles.xml"));
        if (!profiles.open(QIODevice::WriteOnly)) return;
        profiles.write(kRoutinoAlikeProfile);
        profiles.close();
        QProcess split;
        QStringList args{QStringLiteral("--dir=") + routinoDir, QStringLiteral("--loggable")};
        if (area == Area::Town) {
            args << QStringLiteral("--prune-none");
        } else {
            QFile tagging(routinoDir + QStringLiteral("/tagging.xml"));
            if (!tagging.open(QIODevice::WriteOnly)) return;
            tagging.write(kRoutinoGraphTagging);
            tagging.close();
            args << QStringLiteral("--tagging=") + tagging.fileName();
        }
        split.start(QStringLiteral("planetsplitter"), args << osm);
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
            if (d < 1000 || d > longest) continue;
            router->reset();
            router->setStart(a.x, a.y);
            router->setEnd(b.x, b.y);
            if (router->search() != 1) continue;
            const P2D ga = coords.convertSystemToGeo(a.x, a.y, system, zone);
            const P2D gb = coords.convertSystemToGeo(b.x, b.y, system, zone);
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

Town& town(Area area) {
    static Town demoTown(Area::Town);
    if (area == Area::Town) return demoTown;
    static Town extract(Area::Copenhagen);
    return extract;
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

void routesOurs(benchmark::State& state, Area area) {
    Town& t = town(area);
    if (!t.ok) {
        state.SkipWithError("no road network or no Routino database");
        return;
    }
    timeRoutes(state, [&](int i) {
        t.router->reset();
        t.router->setStart(t.grid[size_t(i)].first.x, t.grid[size_t(i)].first.y);
        t.router->setEnd(t.grid[size_t(i)].second.x, t.grid[size_t(i)].second.y);
        return t.router->search();
    });
}

void routesRoutino(benchmark::State& state, Area area) {
    Town& t = town(area);
    if (!t.ok) {
        state.SkipWithError("no road network or no Routino database");
        return;
    }
    timeRoutes(state, [&](int i) { return t.routinoRoute(t.geo[size_t(i)].first, t.geo[size_t(i)].second); });
}

void BM_RoutesRoutingLite(benchmark::State& state) { routesOurs(state, Area::Town); }
BENCHMARK(BM_RoutesRoutingLite)->Unit(benchmark::kMillisecond);
void BM_RoutesRoutino(benchmark::State& state) { routesRoutino(state, Area::Town); }
BENCHMARK(BM_RoutesRoutino)->Unit(benchmark::kMillisecond);

// Registered only where the extract is found.
[[maybe_unused]] const bool kCopenhagenRegistered =
    QFile::exists(copenhagen()) &&
    benchmark::RegisterBenchmark("BM_CopenhagenRoutesRoutingLite",
                                 [](benchmark::State& state) { routesOurs(state, Area::Copenhagen); })
        ->Unit(benchmark::kMillisecond) &&
    benchmark::RegisterBenchmark("BM_CopenhagenRoutesRoutino", [](benchmark::State& state) {
        routesRoutino(state, Area::Copenhagen);
    })->Unit(benchmark::kMillisecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("200 offline routes in the demo town", "BM_RoutesRoutingLite", "BM_RoutesRoutino", 2.0);
BENCH_PEER("200 offline routes in central Copenhagen", "BM_CopenhagenRoutesRoutingLite",
           "BM_CopenhagenRoutesRoutino", 1.0);

// 200 offline routes of 1 to 8 km straight distance over the demo town,
// searched by RoutingLite (routing type 0, heuristic weight 1.0) beside
// Routino's router library on the same OSM file (planetsplitter's database,
// a profile taking every highway of the town alike), each route timed on its
// own; the median and the 95th percentile per route are the counters. The
// same for 200 routes of 1 to 5 km on the real extract of central
// Copenhagen beside the repository (Data (c) OpenStreetMap contributors,
// ODbL 1.0), with Routino's tagging rules of our road graph; its database
// is pruned as planetsplitter does by default (the mapping router library
// crashes looking up some points in an unpruned one). And 200 routes of 1 to
// 8 km on a street grid of 181 x 181 nodes 50 m apart, beside Routino on the
// same grid. Before the timing, every pair's two route lengths are compared
// (one great-circle formula over the points of both routes): the grid's must
// agree within 0.1%, the extract's are counted.
//
// Our loader keeps the graph it has read for the searches that follow, as
// Routino keeps its database mapped: the first search of a pair only
// (finding the pairs) reads the cells. A network of 10^6 nodes (a grid of
// 1000 x 1000, 50 m apart) gives one route of 50 km along the grid's lines
// (36 km straight), timed warm, with the first search's time as a counter;
// and the product of that network as glidora-demodata --osm builds it,
// beside planetsplitter --prune-none: time, peak memory, database size; the
// same for 4 x 4 copies of the Copenhagen extract joined into a region.
#include <benchmark/benchmark.h>

#include <routino.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "bench/routing/ExtractMosaic.h"
#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingLite.h"
#include "tests/routing/peer/RoutinoProfile.h"
#include "tests/routing/peer/RoutinoSupport.h"
#include "tests/routing/peer/RoutinoTagging.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

constexpr int kRoutes = 200;

// Where the routes run: the demo town, the extract or the street grid.
enum class Area { Town, Copenhagen, Grid };

// A square street grid of n x n nodes `spacing` metres apart around a
// longitude and latitude: one residential way per row and per column.
featuredb::OsmData streetGrid(int n, double spacing, double lon0, double lat0) {
    featuredb::OsmData data;
    const double metresPerDegree = 6371008.8 * M_PI / 180.0;
    const double dLat = spacing / metresPerDegree, dLon = dLat / std::cos(lat0 * M_PI / 180.0);
    auto id = [n](int row, int column) { return std::int64_t(row) * n + column + 1; };
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            data.nodes.add(id(row, column), lon0 + column * dLon, lat0 + row * dLat);
        }
    std::int64_t way = 1;
    for (int line = 0; line < n; ++line)
        for (bool across : {true, false}) {
            featuredb::OsmWay w;
            w.id = way++;
            for (int k = 0; k < n; ++k) w.nodes.push_back(across ? id(line, k) : id(k, line));
            w.tags["highway"] = "residential";
            w.tags["name"] = (across ? "Querstrasse " : "Laengsstrasse ") + std::to_string(line + 1);
            data.ways.push_back(std::move(w));
        }
    return data;
}

// The nodes and ways as OSM XML, for planetsplitter.
bool writeOsmXml(const featuredb::OsmData& data, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n";
    char line[160];
    for (const auto& [id, node] : data.nodes) {
        std::snprintf(line, sizeof line, "<node id=\"%lld\" lat=\"%.9f\" lon=\"%.9f\" version=\"1\"/>\n",
                      static_cast<long long>(id), node.lat, node.lon);
        out += line;
    }
    for (const featuredb::OsmWay& w : data.ways) {
        out += "<way id=\"" + std::to_string(w.id) + "\" version=\"1\">";
        for (std::int64_t n : w.nodes) out += "<nd ref=\"" + std::to_string(n) + "\"/>";
        for (const auto& [k, v] : w.tags) out += "<tag k=\"" + k + "\" v=\"" + v + "\"/>";
        out += "</way>\n";
    }
    out += "</osm>\n";
    return f.write(out.data(), qint64(out.size())) == qint64(out.size());
}

// Opens the product's feature databases for a router.
bool openProduct(const QString& folder, SQLiteConnection& db, RoutingLite& router) {
    const std::string main = (folder + QStringLiteral("/Features/FeatureData.dbc")).toStdString();
    const std::string second = (folder + QStringLiteral("/Features/FeatureData2.dbc")).toStdString();
    db.setPath(main.c_str());
    db.setReadOnly(true);
    if (!db.open() || !db.execute(("ATTACH DATABASE '" + second + "' AS secondDB").c_str())) return false;
    FeatureManager features(false);
    if (!features.readConfig(folder + QStringLiteral("/features/features.cfg"))) return false;
    router.setDatabase(&db, true, "secondDB");
    router.setBBox(features.bbox());
    router.setLevel(features.defaultLevel());
    return true;
}

QString copenhagen() {
    static const QString file = QString::fromStdString(
        bench::osmExtract("copenhagen.osm.pbf", "the Copenhagen routes and their rows are left out"));
    return file;
}

// Routino's profiles and translations are global to the library: read once
// for all networks (reading them again frees the profiles the networks use).
// Validating the profile fits it to a database: each network validates it
// before its routes.
struct RoutinoSetUp {
    Routino_Profile* profile = nullptr;
    Routino_Translation* translation = nullptr;
    ~RoutinoSetUp() {
        Routino_FreeXMLProfiles();
        Routino_FreeXMLTranslations();
    }
};

const RoutinoSetUp& routinoSetUp(const QString& profiles) {
    static RoutinoSetUp shared;
    static bool read = false;
    if (!read) {
        read = true;
        if (Routino_ParseXMLProfiles(profiles.toLocal8Bit().constData()) != 0 ||
            Routino_ParseXMLTranslations("/usr/share/routino/translations.xml") != 0)
            return shared;
        shared.translation = Routino_GetTranslation("en");
        shared.profile = Routino_GetProfile("alike");
    }
    return shared;
}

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
    // The pairs' length deviations |ours - Routino's| / Routino's, ascending.
    std::vector<double> deviations;
    int system = csGK, zone = demo::kGKZone;

    explicit Town(Area area) {
        QString osm = dir.path() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm);
        double longest = 8000;
        if (area == Area::Town) {
            demo::Options options;
            options.size = 64;
            if (!demo::writeFeatureFiles(dir.path(), options, nullptr)) return;
        } else if (area == Area::Grid) {
            const featuredb::OsmData data = streetGrid(181, 50.0, 12.45, 55.62);
            featuredb::BuildOptions build;
            osm = dir.path() + QStringLiteral("/grid.osm");
            if (!writeOsmXml(data, osm) ||
                !featuredb::gridForData(data, build.coordSystem, build.zone, nullptr) ||
                !featuredb::buildFeatures(data, dir.path(), build, nullptr))
                return;
            system = build.coordSystem;
            zone = build.zone;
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
        if (area != Area::Copenhagen) {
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
        const RoutinoSetUp& shared = routinoSetUp(profiles.fileName());
        profile = shared.profile;
        translation = shared.translation;
        if (!routino || !translation) return;
        if (!profile || Routino_ValidateProfile(routino, profile) != 0) return;

        router = std::make_unique<RoutingLite>();
        if (!openProduct(dir.path(), db, *router)) return;

        std::vector<P2D> nodes;
        {
            std::unique_ptr<SQLDataSet> rows(db.query("SELECT lon, lat FROM FeatureStreetSpecialR"));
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
            double theirs = 0;
            if (!routinoRoute(ga, gb, &theirs)) continue;
            std::vector<P2D> ours;
            for (const P2D& p : router->resultPoints())
                ours.push_back(coords.convertSystemToGeo(p.x, p.y, system, zone));
            deviations.push_back(std::abs(routino::haversine(ours) - theirs) / std::max(theirs, 1.0));
            grid.emplace_back(a, b);
            geo.emplace_back(ga, gb);
        }
        std::sort(deviations.begin(), deviations.end());
        ok = grid.size() == size_t(kRoutes);
    }

    // The share of pairs whose lengths agree within a fraction, in percent.
    double agreeing(double within) const {
        const auto n = std::upper_bound(deviations.begin(), deviations.end(), within) - deviations.begin();
        return deviations.empty() ? 0.0 : 100.0 * double(n) / double(deviations.size());
    }
    ~Town() {
        router.reset();
        if (routino) Routino_UnloadDatabase(routino);
        db.close();
    }

    // Routino's shortest route; its great-circle length in metres when asked.
    bool routinoRoute(const P2D& from, const P2D& to, double* metres = nullptr) {
        Routino_Waypoint* w[2] = {Routino_FindWaypoint(routino, profile, from.y, from.x),
                                  Routino_FindWaypoint(routino, profile, to.y, to.x)};
        Routino_Output* out = nullptr;
        if (w[0] && w[1])
            out = Routino_CalculateRoute(routino, profile, translation, w, 2,
                                         ROUTINO_ROUTE_SHORTEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
        const bool found = out != nullptr;
        if (metres) {
            std::vector<P2D> line;
            for (const Routino_Output* o = out; o; o = o->next)
                line.emplace_back(double(o->lon) * 180.0 / M_PI, double(o->lat) * 180.0 / M_PI);
            *metres = routino::haversine(line);
        }
        if (out) Routino_DeleteRoute(out);
        std::free(w[0]);
        std::free(w[1]);
        return found;
    }
};

Town& town(Area area) {
    if (area == Area::Town) {
        static Town demoTown(Area::Town);
        return demoTown;
    }
    if (area == Area::Grid) {
        static Town streets(Area::Grid);
        return streets;
    }
    static Town extract(Area::Copenhagen);
    return extract;
}

// Times the routes; a route that is not found fails the benchmark (both
// routers found every pair before). Each side first searches every route
// once untimed, so both are timed warm whatever ran before them (the
// repetitions of all benchmarks run interleaved).
template <class Route>
void timeRoutes(benchmark::State& state, Route route) {
    std::vector<double> times;
    int failed = 0;
    for (int i = 0; i < kRoutes; ++i) failed += !route(i);
    for (auto _ : state) {
        for (int i = 0; i < kRoutes; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            const bool found = route(i);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            failed += !found;
        }
    }
    if (failed > 0) {
        state.SkipWithError("a route found before was not found again");
        return;
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    state.SetItemsProcessed(state.iterations() * kRoutes);
}

// The length agreement of the pairs as counters; on the grid a pair that
// differs by more than 0.1% fails the benchmark.
bool lengthsAgree(benchmark::State& state, const Town& t, Area area) {
    state.counters["within_0.1%"] = t.agreeing(0.001);
    state.counters["within_1%"] = t.agreeing(0.01);
    state.counters["max_dev_%"] = t.deviations.empty() ? 0.0 : 100.0 * t.deviations.back();
    if (area == Area::Grid && !t.deviations.empty() && t.deviations.back() > 0.001) {
        state.SkipWithError("route lengths differ from Routino's by more than 0.1%");
        return false;
    }
    return true;
}

void routesOurs(benchmark::State& state, Area area) {
    Town& t = town(area);
    if (!t.ok) {
        state.SkipWithError("no road network or no Routino database");
        return;
    }
    if (!lengthsAgree(state, t, area)) return;
    // Cells read while timed: none when the graph read before stays, as
    // Routino's database stays mapped.
    double cells = 0;
    int calls = 0;
    timeRoutes(state, [&](int i) {
        t.router->reset();
        t.router->setStart(t.grid[size_t(i)].first.x, t.grid[size_t(i)].first.y);
        t.router->setEnd(t.grid[size_t(i)].second.x, t.grid[size_t(i)].second.y);
        const bool found = t.router->search() == 1;
        double current, total;
        std::int32_t queries = 0, nodes;
        t.router->progress(current, total, queries, nodes);
        if (++calls > kRoutes) cells += queries;  // after the untimed round
        return found;
    });
    state.counters["cells_read"] = cells;
}

void routesRoutino(benchmark::State& state, Area area) {
    Town& t = town(area);
    if (!t.ok) {
        state.SkipWithError("no road network or no Routino database");
        return;
    }
    if (Routino_ValidateProfile(t.routino, t.profile) != 0) {
        state.SkipWithError("Routino's profile does not fit the network");
        return;
    }
    timeRoutes(state, [&](int i) { return t.routinoRoute(t.geo[size_t(i)].first, t.geo[size_t(i)].second); });
}

void BM_RoutesRoutingLite(benchmark::State& state) { routesOurs(state, Area::Town); }
BENCHMARK(BM_RoutesRoutingLite)->Unit(benchmark::kMillisecond);
void BM_RoutesRoutino(benchmark::State& state) { routesRoutino(state, Area::Town); }
BENCHMARK(BM_RoutesRoutino)->Unit(benchmark::kMillisecond);
void BM_GridRoutesRoutingLite(benchmark::State& state) { routesOurs(state, Area::Grid); }
BENCHMARK(BM_GridRoutesRoutingLite)->Unit(benchmark::kMillisecond);
void BM_GridRoutesRoutino(benchmark::State& state) { routesRoutino(state, Area::Grid); }
BENCHMARK(BM_GridRoutesRoutino)->Unit(benchmark::kMillisecond);

// The network of 10^6 nodes and its route of 50 km.
struct Million {
    QTemporaryDir dir;
    SQLiteConnection db;
    RoutingLite router;
    P2D from, to;
    double firstMs = 0.0;
    bool ok = false;

    Million() {
        const int n = 1000;
        const featuredb::OsmData data = streetGrid(n, 50.0, 12.0, 55.2);
        featuredb::BuildOptions build;
        if (!featuredb::gridForData(data, build.coordSystem, build.zone, nullptr) ||
            !featuredb::buildFeatures(data, dir.path(), build, nullptr) ||
            !openProduct(dir.path(), db, router))
            return;
        // From (row 50, column 50) to (row 450, column 650): 1000 steps of 50 m.
        CoordManager coords;
        auto at = [&](int row, int column) {
            const featuredb::OsmNode& node = data.nodes.at(std::int64_t(row) * n + column + 1);
            return coords.convertGeoToSystem(node.lon, node.lat, build.coordSystem, build.zone);
        };
        from = at(50, 50);
        to = at(450, 650);
        const auto begin = std::chrono::steady_clock::now();
        ok = route() == 1;
        firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        ok = ok && DBLoader::polylineLength(router.resultPoints()) > 49000;
    }
    int route() {
        router.reset();
        router.setStart(from.x, from.y);
        router.setEnd(to.x, to.y);
        return router.search();
    }
};

void BM_MillionNodeRoute(benchmark::State& state) {
    static Million m;
    if (!m.ok) {
        state.SkipWithError("no network of 10^6 nodes or no route of 50 km on it");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(m.route());
    state.counters["first_ms"] = m.firstMs;
    state.counters["route_km"] = DBLoader::polylineLength(m.router.resultPoints()) / 1000.0;
}
BENCHMARK(BM_MillionNodeRoute)->Unit(benchmark::kMillisecond);

// The feature databases of the network of 10^6 nodes (2,000 named ways of
// 50 km) as glidora-mkfeaturedb builds them from the OSM file (the map's
// lines and names, the search tables, the road graph), beside planetsplitter
// --prune-none on the same file: wall time and peak memory of each program
// (each run in a process of its own), and the size of our databases. The
// product around the network is made once beforehand by glidora-demodata
// --osm, not timed: its generated terrain and pictures take the same time
// for any extract, and planetsplitter makes nothing of the kind.
#if defined(GLIDORA_DEMODATA) && defined(GLIDORA_MKFEATUREDB)
struct ProgramRun {
    double seconds = 0, peakMB = 0;
    bool ok = false;
};

// Runs the command under GNU time, whose own small process starts it: the
// peak memory is the program's own (a child forked from this benchmark would
// count the pages it shares with it until exec).
ProgramRun runProgram(const std::vector<std::string>& command, const std::string& home) {
    ProgramRun run;
    const std::string peakFile = home + "/peak-kb";
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
    timed.insert(timed.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (const std::string& a : timed) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::remove(peakFile.c_str());
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, 1), dup2(quiet, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::FILE* f = std::fopen(peakFile.c_str(), "r");
    long kb = 0;
    const bool read = f && std::fscanf(f, "%ld", &kb) == 1;
    if (f) std::fclose(f);
    run.peakMB = double(kb) / 1024.0;
    run.ok = read && kb > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double folderMB(const QString& folder, const QStringList& filters) {
    double bytes = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList(filters, QDir::Files)) bytes += double(f.size());
    return bytes / (1024.0 * 1024.0);
}

// Each iteration: glidora-mkfeaturedb on the OSM file into the product, then
// planetsplitter --prune-none on it; the counters of the last one. False
// (the benchmark ended with an error) when either failed.
bool buildBesidePlanetsplitter(benchmark::State& state, const std::string& osm, const std::string& home,
                               const QString& product, const QString& routino) {
    ProgramRun ours, theirs;
    for (auto _ : state) {
        QDir(routino).removeRecursively();
        QDir().mkpath(routino);
        ours = runProgram({GLIDORA_MKFEATUREDB, osm, product.toStdString()}, home);
        theirs = runProgram({"planetsplitter", "--dir=" + routino.toStdString(), "--prune-none", osm}, home);
        if (!ours.ok || !theirs.ok) {
            state.SkipWithError("glidora-mkfeaturedb or planetsplitter failed");
            return false;
        }
    }
    state.counters["ours_s"] = ours.seconds;
    state.counters["planetsplitter_s"] = theirs.seconds;
    state.counters["ours_MB"] = ours.peakMB;
    state.counters["planetsplitter_MB"] = theirs.peakMB;
    state.counters["databases_MB"] = folderMB(product + QStringLiteral("/Features"), {QStringLiteral("*.dbc")});
    state.counters["planetsplitter_files_MB"] = folderMB(routino, {QStringLiteral("*")});
    return true;
}

void BM_MillionNodeProductBuild(benchmark::State& state) {
    static QTemporaryDir dir;
    static const bool written = writeOsmXml(streetGrid(1000, 50.0, 12.0, 55.2), dir.filePath(QStringLiteral("grid.osm")));
    if (!written) return state.SkipWithError("the grid's OSM file could not be written");
    const std::string osm = dir.filePath(QStringLiteral("grid.osm")).toStdString();
    const std::string home = dir.path().toStdString();
    const QString product = dir.filePath(QStringLiteral("product")), routino = dir.filePath(QStringLiteral("routino"));
    static const bool made = runProgram({GLIDORA_DEMODATA, "--osm", osm, product.toStdString()}, home).ok;
    if (!made) return state.SkipWithError("glidora-demodata --osm failed on the grid");
    buildBesidePlanetsplitter(state, osm, home, product, routino);
}
BENCHMARK(BM_MillionNodeProductBuild)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// A region of real streets: 4 x 4 copies of the Copenhagen extract, joined
// by connecting roads (bench/routing/ExtractMosaic.h), 2.1 million nodes in
// one PBF file; its product's feature databases beside planetsplitter
// --prune-none on the same file, as for the network above.
void BM_CopenhagenMosaicProductBuild(benchmark::State& state) {
    static QTemporaryDir dir;
    const std::string osm = dir.filePath(QStringLiteral("mosaic.osm.pbf")).toStdString();
    static bench::MosaicFigures figures;
    static std::string error;
    static const bool written = bench::writeExtractMosaic(copenhagen().toStdString(), osm, {}, figures, &error);
    if (!written) return state.SkipWithError(("the mosaic could not be written: " + error).c_str());
    if (figures.nodes < 2000000) return state.SkipWithError("the mosaic holds fewer than 2 million nodes");
    const std::string home = dir.path().toStdString();
    const QString product = dir.filePath(QStringLiteral("product")), routino = dir.filePath(QStringLiteral("routino"));
    static const bool made = runProgram({GLIDORA_DEMODATA, "--osm", osm, product.toStdString()}, home).ok;
    if (!made) return state.SkipWithError("glidora-demodata --osm failed on the mosaic");
    if (!buildBesidePlanetsplitter(state, osm, home, product, routino)) return;
    state.counters["nodes"] = double(figures.nodes);
    state.counters["ways"] = double(figures.ways);
}
[[maybe_unused]] const bool kMosaicRegistered =
    !copenhagen().isEmpty() &&
    benchmark::RegisterBenchmark("BM_CopenhagenMosaicProductBuild", BM_CopenhagenMosaicProductBuild)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseRealTime();
#endif

// Registered only where the extract is found.
[[maybe_unused]] const bool kCopenhagenRegistered =
    !copenhagen().isEmpty() &&
    benchmark::RegisterBenchmark("BM_CopenhagenRoutesRoutingLite",
                                 [](benchmark::State& state) { routesOurs(state, Area::Copenhagen); })
        ->Unit(benchmark::kMillisecond) &&
    benchmark::RegisterBenchmark("BM_CopenhagenRoutesRoutino", [](benchmark::State& state) {
        routesRoutino(state, Area::Copenhagen);
    })->Unit(benchmark::kMillisecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("200 offline routes in the demo town", "BM_RoutesRoutingLite", "BM_RoutesRoutino", 2.0);
BENCH_PEER_COUNTER("200 offline routes in central Copenhagen, median", "BM_CopenhagenRoutesRoutingLite",
                   "BM_CopenhagenRoutesRoutino", "median_ms", 1.0);
BENCH_PEER_COUNTER("200 offline routes in central Copenhagen, p95", "BM_CopenhagenRoutesRoutingLite",
                   "BM_CopenhagenRoutesRoutino", "p95_ms", 1.0);
BENCH_PEER_COUNTER("200 offline routes on a 181 x 181 street grid, median", "BM_GridRoutesRoutingLite",
                   "BM_GridRoutesRoutino", "median_ms", 1.5);
BENCH_PEER_COUNTER("200 offline routes on a 181 x 181 street grid, p95", "BM_GridRoutesRoutingLite",
                   "BM_GridRoutesRoutino", "p95_ms", 1.5);
BENCH_BUDGET("Offline route of 50 km on a network of 10^6 nodes", "BM_MillionNodeRoute", 0.2);
#if defined(GLIDORA_DEMODATA) && defined(GLIDORA_MKFEATUREDB)
BENCH_PEER_COUNTERS("Product of a network of 10^6 nodes, build time beside planetsplitter --prune-none",
                    "BM_MillionNodeProductBuild", "ours_s", "BM_MillionNodeProductBuild", "planetsplitter_s", 3.0);
BENCH_PEER_COUNTERS("Product of a network of 10^6 nodes, peak memory beside planetsplitter --prune-none",
                    "BM_MillionNodeProductBuild", "ours_MB", "BM_MillionNodeProductBuild", "planetsplitter_MB", 3.0);
// The road graph's tables hold the columns the router reads, one row an edge
// (two doubles per end, the length, the line, the codes), the cell index and
// the node table, and the two indexes of the per-cell reads: about 170 bytes
// an edge in SQLite, 340 MB for the grid's 2 million edges; its map lines,
// names and search tables take 60 MB more.
BENCH_COUNTER_LIMIT("Product of a network of 10^6 nodes, feature databases", "BM_MillionNodeProductBuild",
                    "databases_MB", 450.0);
BENCH_PEER_COUNTERS("Product of 4 x 4 Copenhagen extracts (2.1 M nodes), build time beside planetsplitter "
                    "--prune-none",
                    "BM_CopenhagenMosaicProductBuild", "ours_s", "BM_CopenhagenMosaicProductBuild", "planetsplitter_s",
                    3.0);
BENCH_PEER_COUNTERS("Product of 4 x 4 Copenhagen extracts (2.1 M nodes), peak memory beside planetsplitter "
                    "--prune-none",
                    "BM_CopenhagenMosaicProductBuild", "ours_MB", "BM_CopenhagenMosaicProductBuild",
                    "planetsplitter_MB", 3.0);
#endif

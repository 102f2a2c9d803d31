// The fast place search of the current engine as it runs for every typed
// character, on the demo town scaled up to 10^6 place names (written at
// start into a temporary folder), for the prefixes of 1 to 6 letters of a
// few typed names; beside a plain FTS5 prefix query over UTF-8 copies of the
// same names and weights, which lists the same rows in the same order of
// weight. Counters: the median time per keystroke of both, the engine's
// slowest keystroke, their ratio, and whether the engine's median stays
// below 50 ms.
#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "search/SearchEngineV6.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

constexpr int kNames = 1000000;
constexpr double kTargetMs = 50.0;
// Typed names of the scale-up (syllables as the renaming below makes them).
const char* const kTyped[] = {"Berberdorf", "Hofkirheim", "Walschstadt"};

// The numbered hamlets of the scale-up get names of three syllables (3072
// distinct names, each some 325 times with other postcodes and weights).
const char kRename[] =
    "UPDATE Ortsnamen SET Ortsname = "
    "substr('BerDorHeiLinMarNeuOstRotAltBurFelGraHofKirLauMitNiePfaReiStaTanWalZelEbe', 3 * (ID % 24) + 1, "
    "3) || "
    "substr('berburdorfelgenhauholkirlinmarrenschstetalweizel', 3 * ((ID / 24) % 16) + 1, 3) || "
    "rtrim(substr('dorf  heim  ingen bach  berg  feld  hausenstadt ', 6 * ((ID / 384) % 8) + 1, 6)) "
    "WHERE Ortsname LIKE 'Weiler %'";

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

struct ScaledTown {
    QTemporaryDir town, scaled;
    std::unique_ptr<FeatureManager> features;
    std::unique_ptr<SearchEngineV6> engine;
    sqlite3* fts = nullptr;
    std::string error;

    ScaledTown() {
        demo::Options options;
        options.size = 64;
        QString e;
        if (!demo::writeFeatureFiles(town.path(), options, &e)) {
            error = "demo town: " + e.toStdString();
            return;
        }
        featuredb::OsmData data;
        if (!featuredb::readOsmFile(town.path() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm), data,
                                    &e)) {
            error = "demo osm: " + e.toStdString();
            return;
        }
        featuredb::BuildOptions build;
        build.coordSystem = csGK;
        build.zone = demo::kGKZone;
        build.extraPlaces = kNames;
        if (!featuredb::buildFeatures(data, scaled.path(), build, &e)) {
            error = "scale-up: " + e.toStdString();
            return;
        }
        const std::string search =
            (scaled.path() + QStringLiteral("/Features/FeatureData2.dbc")).toStdString();
        sqlite3* db = nullptr;
        if (sqlite3_open(search.c_str(), &db) != SQLITE_OK || !exec(db, kRename)) {
            error = "renaming";
            sqlite3_close(db);
            return;
        }
        // The peer: the same names and weights, UTF-8, in memory.
        sqlite3_open(":memory:", &fts);
        exec(fts,
             "CREATE VIRTUAL TABLE f USING fts5(ortsname, ortsteil, hcount UNINDEXED, "
             "tokenize='unicode61 remove_diacritics 0')");
        exec(fts, "BEGIN");
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID, Ortsname, Ortsteil, HCount FROM Ortsnamen", -1, &read, nullptr);
        sqlite3_prepare_v2(fts, "INSERT INTO f (rowid, ortsname, ortsteil, hcount) VALUES (?, ?, ?, ?)", -1,
                           &write, nullptr);
        while (read && write && sqlite3_step(read) == SQLITE_ROW) {
            auto utf8 = [&](int column) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(read, column));
                return QString::fromLatin1(t ? t : "").toUtf8();
            };
            const QByteArray name = utf8(1), district = utf8(2);
            sqlite3_bind_int64(write, 1, sqlite3_column_int64(read, 0));
            sqlite3_bind_text(write, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(write, 3, district.constData(), int(district.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(write, 4, sqlite3_column_int64(read, 3));
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        sqlite3_close(db);
        exec(fts, "COMMIT");

        features = std::make_unique<FeatureManager>(false);
        features->setDataFolder(scaled.path());
        if (!features->readConfig() || !features->openDatabase() || !features->hasSecondSchema()) {
            error = "opening the scale-up";
            return;
        }
        engine = std::make_unique<SearchEngineV6>(features.get());
        search::registerLatin1Lower(features->connection());
        SearchEngineV6::setPostcodeLengthOverride(5);
    }
    ~ScaledTown() {
        engine.reset();
        if (features) features->closeDatabase();
        if (fts) sqlite3_close(fts);
    }
};

ScaledTown& scaledTown() {
    static ScaledTown t;
    return t;
}

std::vector<std::string> prefixes() {
    std::vector<std::string> out;
    for (const char* typed : kTyped)
        for (size_t n = 1; n <= 6; ++n)
            out.push_back(QString::fromLatin1(typed).left(int(n)).toLower().toStdString());
    return out;
}

// One keystroke of the engine: the fast place search's statements.
size_t engineSearch(ScaledTown& t, const std::string& prefix) {
    SearchRequestV6 r;
    r.type = SearchEngineV6::FastSearchCity;
    r.text = QString::fromLatin1(prefix.c_str());
    SearchEngineV6::Outcome o = t.engine->doFastSearchCity(r);
    return o.holder ? static_cast<FastPlaceResultList*>(o.holder.get())->size() : 0;
}

// The peer: names whose first word, or whose district, starts with the
// prefix, by weight, at most 51 of each as the engine reads them.
size_t ftsSearch(ScaledTown& t, const std::string& prefix) {
    size_t rows = 0;
    for (const char* column : {"ortsname", "ortsteil"}) {
        const std::string sql = std::string("SELECT rowid, ortsname, ortsteil FROM f WHERE f MATCH '") +
                                column + " : ^" + prefix + "*' ORDER BY hcount DESC LIMIT 51";
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(t.fts, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return 0;
        size_t n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) ++n;
        sqlite3_finalize(s);
        rows += n;
        if (n >= 20) break;  // the engine's second statement runs below 20 rows
    }
    return rows;
}

void BM_FastPlaceSearchPerKeystroke(benchmark::State& state) {
    ScaledTown& t = scaledTown();
    if (!t.error.empty()) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    const std::vector<std::string> typed = prefixes();
    std::vector<double> ours, peer;
    size_t rows = 0;
    for (auto _ : state) {
        for (const std::string& p : typed) {
            QElapsedTimer clock;
            clock.start();
            rows += engineSearch(t, p);
            ours.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            rows += ftsSearch(t, p);
            peer.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    benchmark::DoNotOptimize(rows);
    const double a = median(ours), b = median(peer);
    state.counters["engine_median_ms"] = a;
    state.counters["engine_max_ms"] = ours.empty() ? 0 : *std::max_element(ours.begin(), ours.end());
    state.counters["fts5_median_ms"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
    state.counters["below_50ms"] = a < kTargetMs ? 1 : 0;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(typed.size()));
}
BENCHMARK(BM_FastPlaceSearchPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The engine reads its settings through Qt: the application object comes
// first and stays to the end.
void bench::prepareProgram(int& argc, char** argv) { new QCoreApplication(argc, argv); }

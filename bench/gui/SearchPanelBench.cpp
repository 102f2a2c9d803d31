// The search panel's street search in its own window on a product of 10^6
// places and streets whose names recombine the real ones of an extract (as
// bench/search does; each added street with an address in its place, so
// that the full search lists it): every typed prefix through the street
// field as typing gives it, until the panel has its suggestions (the
// popup), beside a plain FTS5 prefix query over UTF-8 copies of the same
// names; and the list of the addresses of the streets of the typed prefix
// whose addresses come nearest 60,000: from the click on "Suchen" until the
// count label shows their number and the list is drawn, the number counted
// beforehand from the FTS5 copy of the names and the addresses of each
// street.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UtilsLib/LocalSettings.h"
#include "bench/gui/ViewBenchSupport.h"
#include "bench/search/RecombinedNames.h"
#include "bench/support/BenchSupport.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "gui/Search/WinSearchV5.h"
#include "search/SearchEngine.h"
#include "search/SearchEngineV6.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

constexpr int kScale = 1000000;
constexpr size_t kRealNames = 30;  // typed real street names
constexpr int kListRows = 60000;  // about, the list's rows

using bench::median;

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Whether the condition came true while events were processed, within two
// minutes.
template <class Condition>
bool waitFor(Condition done) {
    QDeadlineTimer deadline(120000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// An FTS5 query for names whose first word begins with the prefix.
QByteArray ftsMatch(const QString& prefix) {
    return ("^\"" + prefix.toLower().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + "\"*").toUtf8();
}

struct PanelProduct {
    QTemporaryDir dir;
    std::string error;
    sqlite3* fts = nullptr;  // the street names, UTF-8, by their ids
    std::map<int, int> addressesOf;  // street id: its addresses
    std::vector<QString> keys;
    QString listKey;
    int listRows = 0;
    std::unique_ptr<WinSearchV5> panel;

    PanelProduct() {
        bench::viewApplication();
        LocalSettings::setFolder(dir.filePath(QStringLiteral("registry")));
        featuredb::OsmData data;
        featuredb::BuildOptions build;
        std::unique_ptr<bench::RecombinedNames> names;
        const QString folder = dir.filePath(QStringLiteral("product"));
        error = bench::buildRecombinedScaleUp(data, build, names, folder, kScale);
        if (!error.empty()) return;
        const bench::RecombinedNames& recombined = *names;
        if (!addAddresses(folder, recombined) || !copyNames(folder)) return;

        // The typed prefixes: of real street names, of a few recombined
        // ones, and one that none has.
        std::vector<QString> streets = bench::latin1StreetNames(data);
        std::sort(streets.begin(), streets.end());
        streets.erase(std::unique(streets.begin(), streets.end()), streets.end());
        std::vector<QString> typed;
        const size_t step = std::max<size_t>(1, streets.size() / kRealNames);
        for (size_t i = 0; i < streets.size() && typed.size() < kRealNames; i += step) typed.push_back(streets[i]);
        for (int i : {3, 99999, 777777}) typed.push_back(QString::fromLatin1(recombined.name(i, 1).c_str()));
        for (const QString& name : typed)
            for (int n = 1; n <= std::min(6, int(name.size())); ++n) keys.push_back(name.left(n));
        keys.push_back(QStringLiteral("xq"));
        for (const QString& key : keys) {
            const int rows = addressesNamed(key);
            if (listKey.isEmpty() || std::abs(rows - kListRows) < std::abs(listRows - kListRows)) {
                listKey = key;
                listRows = rows;
            }
        }

        // The program's feature data and engines, as a product switch gives
        // them, and the panel in a window of its own.
        CoordManager* cm = CoordManager::instance();
        cm->system2D = cm->system3D = build.coordSystem;
        cm->zone2D = cm->zone3D = build.zone;
        FeatureManager* features = FeatureManager::instance();
        search::installServiceHooks(features);
        features->setDataFolder(folder);
        features->reload();
        if (!features->connection()) {
            error = "the scale-up's feature data does not open";
            return;
        }
        // Timed once the engines' indexes stand, not against their building.
        if (!waitFor([] {
                return !SearchEngineV6::instance()->sideIndexReport().empty() &&
                       !SearchEngine::instance()->sideIndexReport().empty();
            })) {
            error = "the engines' indexes were not built";
            return;
        }
        std::fprintf(stderr, "SearchPanelBench: %s; %zu street keystrokes; \"%s\" lists %d addresses\n",
                     SearchEngineV6::instance()->sideIndexReport().c_str(), keys.size(), listKey.toUtf8().constData(),
                     listRows);
        panel = std::make_unique<WinSearchV5>();
        panel->resize(400, 900);
        panel->show();
        if (!QTest::qWaitForWindowExposed(panel.get())) error = "the panel is not shown";
        panel->leCityName->clear();
    }
    ~PanelProduct() {
        panel.reset();
        if (fts) sqlite3_close(fts);
    }

    // One address per added street, in its place (the builder gives the
    // added streets no addresses), as a number-less street row.
    bool addAddresses(const QString& folder, const bench::RecombinedNames& recombined) {
        sqlite3* db = nullptr;
        const QByteArray path = (folder + QStringLiteral("/Features/FeatureData2.dbc")).toUtf8();
        bool ok = sqlite3_open(path.constData(), &db) == SQLITE_OK &&
                  exec(db, "BEGIN; CREATE TEMP TABLE added (place TEXT, postcode INTEGER, street TEXT)");
        sqlite3_stmt* insert = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "INSERT INTO added VALUES (?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
        for (int i = 0; ok && i < kScale; ++i) {
            const std::string place = recombined.name(i, 0), street = recombined.name(i, 1);
            sqlite3_bind_text(insert, 1, place.c_str(), int(place.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, featuredb::extraPostcode(i));
            sqlite3_bind_text(insert, 3, street.c_str(), int(street.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        ok = ok && exec(db,
                        "INSERT INTO Hausnummern (Hausnummer, Hausnummerzusatz) VALUES (0, '');"
                        "INSERT INTO LCAdressen (Lat, Lon, StrassenID, OrtsID, HNrID, TreeID) "
                        "SELECT o.Lat, o.Lon, s.ID, o.ID, (SELECT MAX(ID) FROM Hausnummern), o.TreeID "
                        "FROM added a JOIN Ortsnamen o ON o.ID = (SELECT MIN(ID) FROM Ortsnamen "
                        "WHERE Ortsname = a.place AND PLZ = a.postcode) JOIN Strassen s ON s.Name = a.street;"
                        "DROP TABLE added; COMMIT");
        sqlite3_stmt* count = nullptr;
        if (ok && sqlite3_prepare_v2(db, "SELECT StrassenID, count(*) FROM LCAdressen GROUP BY StrassenID", -1,
                                     &count, nullptr) == SQLITE_OK)
            while (sqlite3_step(count) == SQLITE_ROW)
                addressesOf[sqlite3_column_int(count, 0)] = sqlite3_column_int(count, 1);
        sqlite3_finalize(count);
        sqlite3_close(db);
        if (!ok || addressesOf.size() < size_t(kScale)) error = "the added streets got no addresses";
        return error.empty();
    }

    // The peer: the street names, UTF-8, in memory, by their ids.
    bool copyNames(const QString& folder) {
        sqlite3* db = nullptr;
        const QByteArray path = (folder + QStringLiteral("/Features/FeatureData2.dbc")).toUtf8();
        sqlite3_open(":memory:", &fts);
        bool ok = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                  exec(fts, "CREATE VIRTUAL TABLE s USING fts5(name, tokenize='unicode61 remove_diacritics 0'); BEGIN");
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "SELECT ID, Name FROM Strassen", -1, &read, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(fts, "INSERT INTO s (rowid, name) VALUES (?, ?)", -1, &write, nullptr) == SQLITE_OK;
        while (ok && sqlite3_step(read) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
            const QByteArray utf8 = QString::fromLatin1(t ? t : "").toUtf8();
            sqlite3_bind_int64(write, 1, sqlite3_column_int64(read, 0));
            sqlite3_bind_text(write, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        sqlite3_close(db);
        ok = ok && exec(fts, "COMMIT");
        if (!ok) error = "the street names were not copied";
        return ok;
    }

    // The addresses of the streets whose name begins with the prefix.
    int addressesNamed(const QString& prefix) const {
        sqlite3_stmt* s = nullptr;
        int n = 0;
        if (sqlite3_prepare_v2(fts, "SELECT rowid FROM s WHERE s MATCH ?", -1, &s, nullptr) != SQLITE_OK) return 0;
        const QByteArray match = ftsMatch(prefix);
        sqlite3_bind_text(s, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto it = addressesOf.find(sqlite3_column_int(s, 0));
            if (it != addressesOf.end()) n += it->second;
        }
        sqlite3_finalize(s);
        return n;
    }
};

PanelProduct& product() {
    static PanelProduct p;
    return p;
}

enum Figure { Median = 0, Slowest = 1 };

// Every prefix once per iteration into the emptied street field; the
// iteration's time is the median or the slowest (argument 0 or 1).
template <class Keystroke>
void keystrokes(benchmark::State& state, Keystroke keystroke) {
    PanelProduct& t = product();
    if (!t.error.empty()) return state.SkipWithError(t.error.c_str());
    for (auto _ : state) {
        std::vector<double> times;
        size_t slowest = 0;
        for (const QString& key : t.keys) {
            const double s = keystroke(t, key);
            if (s < 0) return state.SkipWithError(("no answer to \"" + key.toStdString() + "\"").c_str());
            times.push_back(s);
            if (s > times[slowest]) slowest = times.size() - 1;
        }
        state.SetLabel("slowest: " + t.keys[slowest].toStdString());
        state.SetIterationTime(state.range(0) == Median ? median(times) : times[slowest]);
    }
    state.counters["keystrokes"] = double(t.keys.size());
}

// A prefix typed into the street field: the panel's fast search until its
// suggestions are there (the panel's request answered); -1 when none came.
double panelKeystroke(PanelProduct& t, const QString& key) {
    WinSearchV5* panel = t.panel.get();
    {
        const QSignalBlocker quiet(panel->leStreetname);
        panel->leStreetname->clear();
    }
    QElapsedTimer clock;
    clock.start();
    panel->leStreetname->setText(key);
    if (!waitFor([&] { return panel->requestId() == 0; })) return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// The peer: the first 51 names of an FTS5 prefix query, in name order, as
// many as the suggestions read.
double ftsKeystroke(PanelProduct& t, const QString& key) {
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(t.fts, "SELECT rowid FROM s WHERE s MATCH ? ORDER BY name LIMIT 51", -1, &s, nullptr) !=
        SQLITE_OK)
        return -1;
    const QByteArray match = ftsMatch(key);
    sqlite3_bind_text(s, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
    size_t n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) ++n;
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(n);
    return double(clock.nsecsElapsed()) / 1e9;
}

void BM_PanelWindowStreetKeystroke(benchmark::State& state) { keystrokes(state, panelKeystroke); }
void BM_PanelWindowStreetKeystroke_FTS5(benchmark::State& state) { keystrokes(state, ftsKeystroke); }

BENCHMARK(BM_PanelWindowStreetKeystroke)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PanelWindowStreetKeystroke_FTS5)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCH_BUDGET("Search panel window, street search, median keystroke, 10^6 streets",
             "BM_PanelWindowStreetKeystroke/0", 0.010);
BENCH_BUDGET("Search panel window, street search, slowest keystroke, 10^6 streets",
             "BM_PanelWindowStreetKeystroke/1", 0.050);
BENCH_PEER("Search panel window, street search beside FTS5, median keystroke", "BM_PanelWindowStreetKeystroke/0",
           "BM_PanelWindowStreetKeystroke_FTS5/0", 1.0);
BENCH_PEER("Search panel window, street search beside FTS5, slowest keystroke", "BM_PanelWindowStreetKeystroke/1",
           "BM_PanelWindowStreetKeystroke_FTS5/1", 1.0);

// The street typed (its suggestions closed, as Escape closes them), then a
// click on "Suchen" until the count label shows the number of addresses and
// the list is drawn.
void BM_PanelWindowStreetList(benchmark::State& state) {
    PanelProduct& t = product();
    if (!t.error.empty()) return state.SkipWithError(t.error.c_str());
    WinSearchV5* panel = t.panel.get();
    const QString count = QCoreApplication::translate("WinSearchV5", "%Ln Treffer", nullptr, t.listRows);
    for (auto _ : state) {
        state.PauseTiming();
        {
            const QSignalBlocker quiet(panel->leStreetname);
            panel->leStreetname->clear();
        }
        panel->leStreetname->setText(t.listKey);
        if (!waitFor([&] { return panel->requestId() == 0; })) return state.SkipWithError("no suggestions");
        panel->popup()->hide();
        state.ResumeTiming();
        QTest::mouseClick(panel->pbSearchHouses, Qt::LeftButton);
        if (!waitFor([&] { return !panel->isSearching() && panel->lbResultcount->text() == count; }))
            return state.SkipWithError(
                ("the count label reads \"" + panel->lbResultcount->text().toStdString() + "\", not \"" +
                 count.toStdString() + "\"")
                    .c_str());
        panel->lvSearchResult->viewport()->repaint();
    }
    state.counters["rows"] = double(t.listRows);
    state.SetLabel(t.listKey.toStdString());
}
BENCHMARK(BM_PanelWindowStreetList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCH_BUDGET("Search panel window, list of about 60,000 addresses from the click on Suchen, 10^6 streets",
             "BM_PanelWindowStreetList", 0.200);

}  // namespace

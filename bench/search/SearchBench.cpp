// The fast place and street searches of the current engine as they run for
// every typed character, on a product of real names scaled up by 10^6 places
// and 10^6 streets whose names recombine the real ones (a leading word and a
// real name, so that they share prefixes as a country's list does): the Copenhagen extract of the shared OSM data when it is there
// (data © OpenStreetMap contributors, ODbL 1.0), else the demo town. The
// keystrokes are the prefixes of 1 to 6 letters of real place and street
// names (their first words and letters shared by many recombined ones) and
// of a few recombined names,
// answered through the side index, beside plain FTS5 prefix queries over
// UTF-8 copies of the same names and weights, whose row counts they must
// match. The search panel's place, postcode, street and house-number
// keystrokes go through its area index, beside FTS5 over the feature
// database's place and street names, whose row counts the index's must
// match. The search window's own place, postcode and street searches run
// as its window starts them (queued to the worker, answered by an event).
// The median and the slowest keystroke are each held to a budget
// (the label names the slowest); both indexes' build time and memory are
// measured too, and their memory together.
#include <benchmark/benchmark.h>

#include "bench/search/RecombinedNames.h"
#include "bench/support/BenchSupport.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "search/SearchEngine.h"
#include "search/SearchEngineV6.h"
#include "search/SearchSideIndex.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

constexpr int kScale = 1000000;
constexpr size_t kRealNames = 30;  // typed real names of each kind

using bench::median;

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }


// Every n-th of the names, for about count of them.
std::vector<QString> spread(std::vector<QString> names, size_t count) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<QString> out;
    const size_t step = std::max<size_t>(1, names.size() / count);
    for (size_t i = 0; i < names.size() && out.size() < count; i += step) out.push_back(names[i]);
    return out;
}

std::vector<QString> prefixesOf(const std::vector<QString>& names) {
    std::vector<QString> out;
    for (const QString& name : names)
        for (int n = 1; n <= std::min(6, int(name.size())); ++n) out.push_back(name.left(n));
    return out;
}

// Collects the events of the finished requests of the window's engine.
class Receiver : public QObject {
public:
    std::set<int> done;
    bool event(QEvent* e) override {
        if (e->type() != SearchEngineEventV6::EventType) return QObject::event(e);
        done.insert(static_cast<SearchEngineEventV6*>(e)->requestId());
        return true;
    }
    // Runs the event loop until the request's event came; false when none
    // came within two minutes.
    bool waitFor(unsigned id) {
        QElapsedTimer t;
        t.start();
        while (!done.count(int(id)) && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return done.erase(int(id)) != 0;
    }
};

struct Scaled {
    QTemporaryDir dir;
    std::unique_ptr<FeatureManager> features;
    std::unique_ptr<SearchEngineV6> engine;
    // The engine as the search window drives it: its worker started, each
    // search queued, answered by an event and collected.
    std::unique_ptr<SearchEngineV6> windowEngine;
    Receiver receiver;
    std::unique_ptr<SearchEngine> panelEngine;  // the search panel's
    sqlite3* fts = nullptr;
    std::string searchFile, featureFile;
    std::vector<QString> placeKeys, streetKeys, postcodeKeys;
    std::vector<std::pair<QString, QString>> houseKeys;  // street, house number typed so far
    std::string error;

    Scaled() {
        featuredb::OsmData data;
        featuredb::BuildOptions build;
        std::unique_ptr<bench::RecombinedNames> names;
        error = bench::buildRecombinedScaleUp(data, build, names, dir.path(), kScale);
        if (!error.empty()) return;
        const bench::RecombinedNames& recombined = *names;
        searchFile = (dir.path() + QStringLiteral("/Features/FeatureData2.dbc")).toStdString();

        // The typed names: real streets of the data, real places (the rows
        // before the scale-up's), a few made-up ones.
        std::vector<QString> streets = bench::latin1StreetNames(data), places;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(searchFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            error = "cannot read the scale-up";
            sqlite3_close(db);
            return;
        }
        {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "SELECT Ortsname FROM Ortsnamen WHERE ID <= (SELECT max(ID) FROM Ortsnamen) - ?",
                               -1, &s, nullptr);
            sqlite3_bind_int(s, 1, kScale);
            while (s && sqlite3_step(s) == SQLITE_ROW)
                if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0)))
                    places.push_back(QString::fromLatin1(t));
            sqlite3_finalize(s);
        }
        std::vector<QString> madeUp, madeUpStreets;
        for (int i : {3, 99999, 777777}) {
            madeUp.push_back(QString::fromLatin1(recombined.name(i, 0).c_str()));
            madeUpStreets.push_back(QString::fromLatin1(recombined.name(i, 1).c_str()));
        }
        placeKeys = prefixesOf(spread(places, kRealNames));
        streetKeys = prefixesOf(spread(streets, kRealNames));
        for (const QString& k : prefixesOf(madeUp)) placeKeys.push_back(k);
        for (const QString& k : prefixesOf(madeUpStreets)) streetKeys.push_back(k);
        placeKeys.push_back(QStringLiteral("xq"));  // none
        streetKeys.push_back(QStringLiteral("xq"));
        // Postcodes typed digit by digit: common ones of the scale-up, a
        // real one and one nobody has.
        for (const char* code : {"20417", "89999", "99999", "01067"})
            for (int n = 1; n <= 5; ++n) postcodeKeys.push_back(QString::fromLatin1(code).left(n));

        // House numbers typed digit by digit into streets that have
        // numbers: real ones with shapes and a made-up one.
        {
            sqlite3* main = nullptr;
            const std::string mainFile = (dir.path() + QStringLiteral("/Features/FeatureData.dbc")).toStdString();
            std::vector<QString> numbered;
            if (sqlite3_open_v2(mainFile.c_str(), &main, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
                sqlite3_stmt* s = nullptr;
                sqlite3_prepare_v2(main,
                                   "SELECT DISTINCT n.Name FROM FeatureStreet s JOIN StreetNames n ON n.NameID = "
                                   "s.NameID WHERE s.LeftStartNumber > 0 AND s.VecData IS NOT NULL",
                                   -1, &s, nullptr);
                while (s && sqlite3_step(s) == SQLITE_ROW)
                    if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0)))
                        numbered.push_back(QString::fromLatin1(t));
                sqlite3_finalize(s);
            }
            sqlite3_close(main);
            std::vector<QString> typedStreets = spread(numbered, 10);
            typedStreets.push_back(madeUpStreets.front());
            for (const QString& street : typedStreets)
                for (const char* number : {"1", "12", "7", "37"}) houseKeys.emplace_back(street, QLatin1String(number));
        }

        // The peer: the same names and weights, UTF-8, in memory.
        sqlite3_open(":memory:", &fts);
        exec(fts,
             "CREATE VIRTUAL TABLE f USING fts5(ortsname, ortsteil, hcount UNINDEXED, "
             "tokenize='unicode61 remove_diacritics 0');"
             "CREATE VIRTUAL TABLE s USING fts5(name, tokenize='unicode61 remove_diacritics 0'); BEGIN");
        auto copy = [&](const char* select, const char* insert, int texts) {
            sqlite3_stmt* read = nullptr;
            sqlite3_stmt* write = nullptr;
            sqlite3_prepare_v2(db, select, -1, &read, nullptr);
            sqlite3_prepare_v2(fts, insert, -1, &write, nullptr);
            while (read && write && sqlite3_step(read) == SQLITE_ROW) {
                sqlite3_bind_int64(write, 1, sqlite3_column_int64(read, 0));
                for (int c = 1; c <= texts; ++c) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(read, c));
                    const QByteArray utf8 = QString::fromLatin1(t ? t : "").toUtf8();
                    sqlite3_bind_text(write, c + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                }
                if (texts == 2) sqlite3_bind_int64(write, 4, sqlite3_column_int64(read, 3));
                sqlite3_step(write);
                sqlite3_reset(write);
            }
            sqlite3_finalize(read);
            sqlite3_finalize(write);
        };
        copy("SELECT ID, Ortsname, Ortsteil, HCount FROM Ortsnamen",
             "INSERT INTO f (rowid, ortsname, ortsteil, hcount) VALUES (?, ?, ?, ?)", 2);
        copy("SELECT ID, Name FROM Strassen", "INSERT INTO s (rowid, name) VALUES (?, ?)", 1);
        sqlite3_close(db);
        // The search panel's names: a row per place and postcode, the street
        // names, from the feature database.
        exec(fts,
             "CREATE VIRTUAL TABLE an USING fts5(name, tokenize='unicode61 remove_diacritics 0');"
             "CREATE VIRTUAL TABLE sn USING fts5(name, tokenize='unicode61 remove_diacritics 0');");
        const std::string mainFile = (dir.path() + QStringLiteral("/Features/FeatureData.dbc")).toStdString();
        if (sqlite3_open_v2(mainFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            error = "cannot read the scale-up's features";
            sqlite3_close(db);
            return;
        }
        copy("SELECT p.rowid, a.Name FROM AdminBndy a JOIN PLZ p ON a.AreaID = p.AREA_ID AND a.AreaID > 0",
             "INSERT INTO an (rowid, name) VALUES (?, ?)", 1);
        copy("SELECT NameID, Name FROM StreetNames WHERE NameID > 1", "INSERT INTO sn (rowid, name) VALUES (?, ?)", 1);
        sqlite3_close(db);
        exec(fts, "COMMIT");

        features = std::make_unique<FeatureManager>(false);
        features->setDataFolder(dir.path());
        if (!features->readConfig() || !features->openDatabase() || !features->hasSecondSchema()) {
            error = "opening the scale-up";
            return;
        }
        engine = std::make_unique<SearchEngineV6>(features.get());
        search::registerLatin1Lower(features->connection());
        SearchEngineV6::setPostcodeLengthOverride(5);
        if (!engine->ensureSideIndex()) error = "no side index: " + engine->sideIndexReport();
        std::fprintf(stderr, "SearchBench: %s; %zu place and %zu street keystrokes\n",
                     engine->sideIndexReport().c_str(), placeKeys.size(), streetKeys.size());
        windowEngine = std::make_unique<SearchEngineV6>(features.get());
        windowEngine->start();
        featureFile = (dir.path() + QStringLiteral("/Features/FeatureData.dbc")).toStdString();
        panelEngine = std::make_unique<SearchEngine>(features.get());
        panelEngine->reset(true);  // no worker: each search on the caller's thread
        if (!panelEngine->ensureSideIndex()) error = "no area index: " + panelEngine->sideIndexReport();
        std::fprintf(stderr, "SearchBench: %s\n", panelEngine->sideIndexReport().c_str());
    }
    ~Scaled() {
        if (windowEngine) windowEngine->stop();
        windowEngine.reset();
        engine.reset();
        panelEngine.reset();
        if (features) features->closeDatabase();
        if (fts) sqlite3_close(fts);
    }
};

Scaled& scaled() {
    static Scaled s;
    return s;
}

// One keystroke of the engine; the number of rows.
size_t placeKeystroke(Scaled& t, const QString& text) {
    SearchRequestV6 r;
    r.type = SearchEngineV6::FastSearchCity;
    r.text = text;
    const SearchEngineV6::Outcome o = t.engine->doFastSearchCity(r);
    return o.holder ? static_cast<FastPlaceResultList*>(o.holder.get())->size() : 0;
}

size_t streetKeystroke(Scaled& t, const QString& text) {
    SearchRequestV6 r;
    r.type = SearchEngineV6::FastSearchStreet;
    r.text = text;
    const SearchEngineV6::Outcome o = t.engine->doFastSearchStreet(r);
    return o.holder ? static_cast<FastStreetResultList*>(o.holder.get())->size() : 0;
}

// An FTS5 query for names whose first word begins with the prefix.
QByteArray ftsMatch(const QString& prefix) {
    return ("^\"" + prefix.toLower().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + "\"*").toUtf8();
}

size_t ftsRows(Scaled& t, const char* sql, const QString& prefix) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(t.fts, sql, -1, &s, nullptr) != SQLITE_OK) return 0;
    const QByteArray match = ftsMatch(prefix);
    sqlite3_bind_text(s, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
    size_t n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) ++n;
    sqlite3_finalize(s);
    return n;
}

// The peer: names whose first word, or (below 20) whose district, starts
// with the prefix, by weight, at most 51 of each as the engine reads them.
size_t ftsPlaces(Scaled& t, const QString& prefix) {
    size_t n = ftsRows(t, "SELECT rowid FROM f WHERE f MATCH 'ortsname : ' || ? ORDER BY hcount DESC LIMIT 51", prefix);
    if (n < 20)
        n += ftsRows(t, "SELECT rowid FROM f WHERE f MATCH 'ortsteil : ' || ? ORDER BY hcount DESC LIMIT 51", prefix);
    return n;
}

size_t ftsStreets(Scaled& t, const QString& prefix) {
    return ftsRows(t, "SELECT rowid FROM s WHERE s MATCH ? ORDER BY name LIMIT 51", prefix);
}

// The peer's rows for the check: only names that begin with a letter or a
// digit, whose first word begins where the name does (a word index finds
// "?Ibsen" by "i", a prefix of the whole name does not), at most limit.
size_t ftsCheckedRows(Scaled& t, const char* sql, const QString& prefix, size_t limit) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(t.fts, sql, -1, &s, nullptr) != SQLITE_OK) return 0;
    const QByteArray match = ftsMatch(prefix);
    sqlite3_bind_text(s, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
    size_t n = 0;
    while (n < limit && sqlite3_step(s) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const QString text = QString::fromUtf8(name ? name : "");
        if (!text.isEmpty() && text.at(0).isLetterOrNumber()) ++n;
    }
    sqlite3_finalize(s);
    return n;
}

size_t checkedPlaces(Scaled& t, const QString& prefix) {
    size_t n = ftsCheckedRows(t, "SELECT ortsname FROM f WHERE f MATCH 'ortsname : ' || ? ORDER BY hcount DESC", prefix, 51);
    if (n < 20)
        n += ftsCheckedRows(t, "SELECT ortsteil FROM f WHERE f MATCH 'ortsteil : ' || ? ORDER BY hcount DESC", prefix, 51);
    return n;
}

size_t checkedStreets(Scaled& t, const QString& prefix) {
    return ftsCheckedRows(t, "SELECT name FROM s WHERE s MATCH ? ORDER BY name", prefix, 51);
}

// A prefix on which a word index and a prefix of the whole name agree:
// letters only.
bool lettersOnly(const QString& p) {
    return std::all_of(p.begin(), p.end(), [](QChar c) { return c.isLetter(); });
}

// The ASCII prefixes: there a word index and LIKE over Latin-1 bytes agree.
bool asciiLetters(const QString& p) {
    return std::all_of(p.begin(), p.end(), [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); });
}

enum Figure { Median = 0, Slowest = 1 };

QString typedText(const QString& text) { return text; }
QString typedText(const std::pair<QString, QString>& street) { return street.first + QLatin1Char(' ') + street.second; }

// Every keystroke once per iteration; the iteration's time is the median or
// the slowest keystroke (argument 0 or 1).
template <class Key, class Search>
void keystrokes(benchmark::State& state, const std::vector<Key> Scaled::*keys, Search search) {
    Scaled& t = scaled();
    if (!t.error.empty()) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    const std::vector<Key>& typed = t.*keys;
    size_t rows = 0, rare = 0;
    for (auto _ : state) {
        std::vector<double> times;
        rows = rare = 0;
        size_t slowest = 0;
        for (const Key& p : typed) {
            QElapsedTimer clock;
            clock.start();
            const size_t n = search(t, p);
            times.push_back(double(clock.nsecsElapsed()) / 1e9);
            if (times.back() > times[slowest]) slowest = times.size() - 1;
            rows += n;
            rare += n < 20 ? 1 : 0;
        }
        if (!typed.empty()) state.SetLabel("slowest: " + typedText(typed[slowest]).toStdString());
        state.SetIterationTime(state.range(0) == Median ? median(times)
                                                        : *std::max_element(times.begin(), times.end()));
    }
    state.counters["keystrokes"] = double(typed.size());
    state.counters["rare_keystrokes"] = double(rare);  // fewer than 20 rows
    state.counters["rows"] = double(rows);
}

// Our rows against the peer's, for the prefixes both read alike.
template <class Ours, class Peer>
bool sameRows(const std::vector<QString>& typed, Ours ours, Peer peer, bool (*alike)(const QString&),
              std::string& message) {
    Scaled& t = scaled();
    for (const QString& p : typed) {
        if (!alike(p)) continue;
        const size_t a = ours(t, p), b = peer(t, p);
        if (a != b) {
            message = "rows differ for \"" + p.toStdString() + "\": " + std::to_string(a) + " vs FTS5 " +
                      std::to_string(b);
            return false;
        }
    }
    return true;
}

// The timed keystrokes, once the rows of ours were found to be the peer's
// (checked) on the prefixes both read alike.
template <class Ours, class Peer, class Timed>
void checkedKeystrokes(benchmark::State& state, const std::vector<QString> Scaled::*keys, Ours ours, Peer peer,
                       Timed timed, bool (*alike)(const QString&)) {
    std::string message;
    if (scaled().error.empty() && !sameRows(scaled().*keys, ours, peer, alike, message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    keystrokes(state, keys, timed);
}

template <class Ours, class Peer>
void indexKeystrokes(benchmark::State& state, const std::vector<QString> Scaled::*keys, Ours ours, Peer peer) {
    checkedKeystrokes(state, keys, ours, peer, ours, lettersOnly);
}

void BM_PlaceKeystroke_Index(benchmark::State& state) {
    indexKeystrokes(state, &Scaled::placeKeys, placeKeystroke, checkedPlaces);
}
void BM_PlaceKeystroke_FTS5(benchmark::State& state) { keystrokes(state, &Scaled::placeKeys, ftsPlaces); }
void BM_StreetKeystroke_Index(benchmark::State& state) {
    indexKeystrokes(state, &Scaled::streetKeys, streetKeystroke, checkedStreets);
}
void BM_StreetKeystroke_FTS5(benchmark::State& state) { keystrokes(state, &Scaled::streetKeys, ftsStreets); }

BENCHMARK(BM_PlaceKeystroke_Index)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlaceKeystroke_FTS5)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreetKeystroke_Index)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreetKeystroke_FTS5)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCH_BUDGET("Fast place search, median keystroke, 10^6 places", "BM_PlaceKeystroke_Index/0", 0.010);
BENCH_BUDGET("Fast place search, slowest keystroke, 10^6 places", "BM_PlaceKeystroke_Index/1", 0.050);
BENCH_BUDGET("Fast street search, median keystroke, 10^6 streets", "BM_StreetKeystroke_Index/0", 0.010);
BENCH_BUDGET("Fast street search, slowest keystroke, 10^6 streets", "BM_StreetKeystroke_Index/1", 0.050);
BENCH_PEER("Fast place search beside FTS5, median keystroke", "BM_PlaceKeystroke_Index/0",
           "BM_PlaceKeystroke_FTS5/0", 1.0);
BENCH_PEER("Fast place search beside FTS5, slowest keystroke", "BM_PlaceKeystroke_Index/1",
           "BM_PlaceKeystroke_FTS5/1", 1.0);
BENCH_PEER("Fast street search beside FTS5, median keystroke", "BM_StreetKeystroke_Index/0",
           "BM_StreetKeystroke_FTS5/0", 1.0);
BENCH_PEER("Fast street search beside FTS5, slowest keystroke", "BM_StreetKeystroke_Index/1",
           "BM_StreetKeystroke_FTS5/1", 1.0);

// One keystroke of the search panel: its place search (places only, no
// limit but the data set's) or its street search; the number of rows.
size_t panelPlaceKeystroke(Scaled& t, const QString& text) {
    int id = 0;
    auto* p = new SearchParameters;
    p->kind = 1;
    PlaceSearchResult* out = nullptr;
    t.panelEngine->searchPlace(id, text.toLatin1().constData(), p, nullptr, nullptr);
    t.panelEngine->searchPlace(id, nullptr, nullptr, &out, nullptr);
    std::unique_ptr<PlaceSearchResult> r(out);
    return r ? size_t(r->count()) : 0;
}

size_t panelStreetSearch(Scaled& t, const QString& text, const QString& number) {
    int id = 0;
    StreetSearchResult* out = nullptr;
    t.panelEngine->searchStreet(id, "", text.toLatin1().constData(), number.toLatin1().constData(), nullptr, nullptr,
                                nullptr);
    t.panelEngine->searchStreet(id, nullptr, nullptr, nullptr, nullptr, &out, nullptr);
    std::unique_ptr<StreetSearchResult> r(out);
    return r ? size_t(r->count()) : 0;
}

size_t panelStreetKeystroke(Scaled& t, const QString& text) { return panelStreetSearch(t, text, QString()); }

size_t panelHouseKeystroke(Scaled& t, const std::pair<QString, QString>& typed) {
    return panelStreetSearch(t, typed.first, typed.second);
}

// The panel index's rows at 10^6 against the peer's: the rows of the
// names' statements, as many as a data set reads.
size_t indexPlaceNames(Scaled& t, const QString& prefix) {
    const search::AreaSideIndex* index = t.panelEngine->ensureSideIndex();
    size_t n = 0;
    const std::string word = prefix.toLatin1().toStdString();
    if (!index || !index->placesNamed(word, word + "%", 100001, [&](const auto&, std::string_view) { return ++n > 0; }))
        return 0;
    return n;
}
size_t indexStreetNames(Scaled& t, const QString& prefix) {
    const search::AreaSideIndex* index = t.panelEngine->ensureSideIndex();
    size_t n = 0;
    const std::string word = prefix.toLatin1().toStdString();
    if (!index || !index->streetNames(word, word + "%", 100001, [&](int, std::string_view) { return ++n > 0; }))
        return 0;
    return n;
}
size_t checkedPanelPlaces(Scaled& t, const QString& prefix) {
    return ftsCheckedRows(t, "SELECT name FROM an WHERE an MATCH ?", prefix, 100001);
}
size_t checkedPanelStreets(Scaled& t, const QString& prefix) {
    return ftsCheckedRows(t, "SELECT name FROM sn WHERE sn MATCH ?", prefix, 100001);
}
size_t ftsPanelPlaces(Scaled& t, const QString& prefix) {
    return ftsRows(t, "SELECT rowid FROM an WHERE an MATCH ? LIMIT 100001", prefix);
}
size_t ftsPanelStreets(Scaled& t, const QString& prefix) {
    return ftsRows(t, "SELECT rowid FROM sn WHERE sn MATCH ? LIMIT 100001", prefix);
}

void BM_PanelPlaceKeystroke_Index(benchmark::State& state) {
    checkedKeystrokes(state, &Scaled::placeKeys, indexPlaceNames, checkedPanelPlaces, panelPlaceKeystroke,
                      asciiLetters);
}
void BM_PanelPlaceKeystroke_FTS5(benchmark::State& state) { keystrokes(state, &Scaled::placeKeys, ftsPanelPlaces); }
void BM_PanelPostcodeKeystroke_Index(benchmark::State& state) {
    keystrokes(state, &Scaled::postcodeKeys, panelPlaceKeystroke);
}
void BM_PanelStreetKeystroke_Index(benchmark::State& state) {
    checkedKeystrokes(state, &Scaled::streetKeys, indexStreetNames, checkedPanelStreets, panelStreetKeystroke,
                      asciiLetters);
}
void BM_PanelStreetKeystroke_FTS5(benchmark::State& state) { keystrokes(state, &Scaled::streetKeys, ftsPanelStreets); }
void BM_PanelHouseKeystroke_Index(benchmark::State& state) {
    keystrokes(state, &Scaled::houseKeys, panelHouseKeystroke);
}

BENCHMARK(BM_PanelPlaceKeystroke_Index)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PanelPlaceKeystroke_FTS5)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PanelPostcodeKeystroke_Index)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PanelStreetKeystroke_Index)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PanelStreetKeystroke_FTS5)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PanelHouseKeystroke_Index)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCH_BUDGET("Panel place search, median keystroke, 10^6 places", "BM_PanelPlaceKeystroke_Index/0", 0.010);
BENCH_BUDGET("Panel place search, slowest keystroke, 10^6 places", "BM_PanelPlaceKeystroke_Index/1", 0.050);
BENCH_BUDGET("Panel postcode search, median keystroke, 10^6 places", "BM_PanelPostcodeKeystroke_Index/0", 0.010);
BENCH_BUDGET("Panel postcode search, slowest keystroke, 10^6 places", "BM_PanelPostcodeKeystroke_Index/1", 0.050);
BENCH_BUDGET("Panel street search, median keystroke, 10^6 streets", "BM_PanelStreetKeystroke_Index/0", 0.010);
BENCH_BUDGET("Panel street search, slowest keystroke, 10^6 streets", "BM_PanelStreetKeystroke_Index/1", 0.050);
BENCH_BUDGET("Panel house number search, median keystroke, 10^6 streets", "BM_PanelHouseKeystroke_Index/0", 0.010);
BENCH_BUDGET("Panel house number search, slowest keystroke, 10^6 streets", "BM_PanelHouseKeystroke_Index/1", 0.050);
BENCH_PEER("Panel place search beside FTS5, median keystroke", "BM_PanelPlaceKeystroke_Index/0",
           "BM_PanelPlaceKeystroke_FTS5/0", 1.0);
BENCH_PEER("Panel place search beside FTS5, slowest keystroke", "BM_PanelPlaceKeystroke_Index/1",
           "BM_PanelPlaceKeystroke_FTS5/1", 1.0);
BENCH_PEER("Panel street search beside FTS5, median keystroke", "BM_PanelStreetKeystroke_Index/0",
           "BM_PanelStreetKeystroke_FTS5/0", 1.0);
BENCH_PEER("Panel street search beside FTS5, slowest keystroke", "BM_PanelStreetKeystroke_Index/1",
           "BM_PanelStreetKeystroke_FTS5/1", 1.0);

// One search of the search window's panel, the way its window starts it:
// the place search (searchCity: the place field alone, a name or a
// postcode) or the street search (searchStreet: the street field alone),
// queued to the started worker, its event awaited in the event loop, its
// result collected; the number of rows.
size_t windowPlaceSearch(Scaled& t, const QString& text) {
    unsigned id = 0;
    t.windowEngine->searchCity(&id, text, -1, false, BBox2D(), nullptr, &t.receiver);
    if (id == 0 || !t.receiver.waitFor(id)) return 0;
    SearchResultListV6* out = nullptr;
    if (!t.windowEngine->searchCity(&id, QString(), -1, false, BBox2D(), &out, nullptr)) return 0;
    std::unique_ptr<SearchResultListV6> r(out);
    return r->items.size();
}

size_t windowStreetSearch(Scaled& t, const QString& text) {
    unsigned id = 0;
    t.windowEngine->searchStreet(&id, text, -1, false, BBox2D(), nullptr, &t.receiver);
    if (id == 0 || !t.receiver.waitFor(id)) return 0;
    StreetSearchResult* out = nullptr;
    if (!t.windowEngine->searchStreet(&id, QString(), -1, false, BBox2D(), &out, nullptr)) return 0;
    std::unique_ptr<StreetSearchResult> r(out);
    return size_t(r->count());
}

void BM_WindowPlaceSearch(benchmark::State& state) { keystrokes(state, &Scaled::placeKeys, windowPlaceSearch); }
void BM_WindowPostcodeSearch(benchmark::State& state) {
    keystrokes(state, &Scaled::postcodeKeys, windowPlaceSearch);
}
void BM_WindowStreetSearch(benchmark::State& state) { keystrokes(state, &Scaled::streetKeys, windowStreetSearch); }

BENCHMARK(BM_WindowPlaceSearch)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowPostcodeSearch)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowStreetSearch)->Arg(Median)->Arg(Slowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCH_BUDGET("Search window place search (searchCity), median, 10^6 places", "BM_WindowPlaceSearch/0", 0.010);
BENCH_BUDGET("Search window place search (searchCity), slowest, 10^6 places", "BM_WindowPlaceSearch/1", 0.050);
BENCH_BUDGET("Search window postcode search (searchCity), median, 10^6 places", "BM_WindowPostcodeSearch/0", 0.010);
BENCH_BUDGET("Search window postcode search (searchCity), slowest, 10^6 places", "BM_WindowPostcodeSearch/1",
             0.050);
BENCH_BUDGET("Search window street search (searchStreet), median, 10^6 streets", "BM_WindowStreetSearch/0", 0.010);
BENCH_BUDGET("Search window street search (searchStreet), slowest, 10^6 streets", "BM_WindowStreetSearch/1", 0.050);

// The panel's index built from the scale-up's feature database.
void BM_AreaIndexBuild(benchmark::State& state) {
    Scaled& t = scaled();
    if (!t.error.empty()) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const auto index = search::AreaSideIndex::build(t.featureFile, nullptr, nullptr);
        if (!index) {
            state.SkipWithError("area index not built");
            return;
        }
        bytes = index->bytes();
    }
    state.counters["index_MB"] = double(bytes) / 1048576.0;
    setenv("GLIDORA_BENCH_AREA_INDEX_FILE", t.featureFile.c_str(), 1);
    setenv("GLIDORA_BENCH_SIDE_INDEX_FILE", t.searchFile.c_str(), 1);
    if (const auto resident = bench::freshProcessBytes("area_index", 0))
        state.counters["resident_MB"] = double(*resident) / 1048576.0;
    // Both indexes of a product, as a program holds them.
    if (const auto resident = bench::freshProcessBytes("both_indexes", 0))
        state.counters["both_resident_MB"] = double(*resident) / 1048576.0;
}
BENCHMARK(BM_AreaIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCH_BUDGET("Panel area index build, 10^6 places and 10^6 streets", "BM_AreaIndexBuild", 3.0);

// The side index built from the scale-up's file, as the worker builds it
// when it starts.
void BM_SideIndexBuild(benchmark::State& state) {
    Scaled& t = scaled();
    if (!t.error.empty()) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    size_t bytes = 0, rows = 0;
    for (auto _ : state) {
        const auto index = search::SideIndex::build(t.searchFile, nullptr, nullptr);
        if (!index || !index->hasPlaces || !index->hasStreets) {
            state.SkipWithError("side index not built");
            return;
        }
        bytes = index->bytes();
        rows = index->places.size() + index->streets.size();
    }
    state.counters["rows"] = double(rows);
    state.counters["index_MB"] = double(bytes) / 1048576.0;
    // The resident memory it takes, in a fresh process.
    setenv("GLIDORA_BENCH_SIDE_INDEX_FILE", t.searchFile.c_str(), 1);
    if (const auto resident = bench::freshProcessBytes("side_index", 0))
        state.counters["resident_MB"] = double(*resident) / 1048576.0;
}
BENCHMARK(BM_SideIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCH_BUDGET("Side index build, 10^6 places and 10^6 streets", "BM_SideIndexBuild", 3.0);

// How far the resident memory grows while build makes what it keeps (true
// when it made it).
template <class Build>
std::size_t residentGrowth(Build build) {
    const std::size_t before = bench::residentBytes();
    const bool built = build();
    const std::size_t after = bench::residentBytes();
    return built && after > before ? after - before : 0;
}

std::size_t sideIndexResident(long) {
    const char* file = std::getenv("GLIDORA_BENCH_SIDE_INDEX_FILE");
    std::unique_ptr<search::SideIndex> index;
    return file ? residentGrowth([&] { return bool(index = search::SideIndex::build(file, nullptr, nullptr)); }) : 0;
}
BENCH_MEMORY_PROBE("side_index", sideIndexResident);

std::size_t areaIndexResident(long) {
    const char* file = std::getenv("GLIDORA_BENCH_AREA_INDEX_FILE");
    std::unique_ptr<search::AreaSideIndex> index;
    return file ? residentGrowth([&] { return bool(index = search::AreaSideIndex::build(file, nullptr, nullptr)); })
                : 0;
}
BENCH_MEMORY_PROBE("area_index", areaIndexResident);

std::size_t bothIndexesResident(long) {
    const char* area = std::getenv("GLIDORA_BENCH_AREA_INDEX_FILE");
    const char* side = std::getenv("GLIDORA_BENCH_SIDE_INDEX_FILE");
    std::unique_ptr<search::AreaSideIndex> a;
    std::unique_ptr<search::SideIndex> b;
    if (!area || !side) return 0;
    return residentGrowth([&] {
        a = search::AreaSideIndex::build(area, nullptr, nullptr);
        b = search::SideIndex::build(side, nullptr, nullptr);
        return a && b;
    });
}
BENCH_MEMORY_PROBE("both_indexes", bothIndexesResident);

// Both indexes together, as a program holds them: the growth of a fresh
// process's resident memory while it builds them.
BENCH_COUNTER_LIMIT("Both side indexes, resident memory (MB), 10^6 places and 10^6 streets", "BM_AreaIndexBuild",
                    "both_resident_MB", 200.0);

}  // namespace

// The engine reads its settings through Qt: the application object comes
// first and stays to the end.
void bench::prepareProgram(int& argc, char** argv) { new QCoreApplication(argc, argv); }

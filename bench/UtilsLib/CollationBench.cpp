// Prefix search over 10^6 names: the "LCDAL_STRING_NOLEN" collation (a name
// equals every name it begins with) against SQLite's NOCASE with LIKE 'p%',
// both on an indexed column of the same table contents.
#include <benchmark/benchmark.h>

#include "UtilsLib/SQLiteConnection.h"
#include "bench/support/BenchSupport.h"

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A database of random names is built once, on first use, and both benchmarks run the same 2000
// three-letter prefixes against it through runQueries. One asks for equality and leaves the prefix
// matching to the collation, the other appends a percent sign and uses LIKE. Each reports the rows
// of its last pass, so that differing results show beside the times.
constexpr int kNames = 1000000;
constexpr int kQueries = 2000;

// The member order matters: db is destroyed before dir, so the folder is removed after the
// connection object is gone.
struct NameDb {
    QTemporaryDir dir;
    SQLiteConnection db;
    std::vector<std::string> prefixes;
    NameDb() {
        std::string path = dir.filePath(QStringLiteral("names.db")).toStdString();
        db.setPath(path.c_str());
        db.open();
        // Journal and syncing are off to speed up filling a database that is thrown away anyway.
        // The negative cache size is in KiB, about 200 MB.
        db.execute(
            "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-200000;"
            "CREATE TABLE ours(name TEXT COLLATE LCDAL_STRING_NOLEN);"
            "CREATE TABLE nocase(name TEXT COLLATE NOCASE);");
        // One transaction around all inserts; otherwise each would be committed by itself.
        db.execute("BEGIN");
        std::unique_ptr<SQLPreparedCommand> a(db.prepare("INSERT INTO ours VALUES(?)"));
        std::unique_ptr<SQLPreparedCommand> b(db.prepare("INSERT INTO nocase VALUES(?)"));
        uint32_t seed = 4711;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        for (int i = 0; i < kNames; ++i) {
            std::string name;
            int len = 5 + static_cast<int>(next() % 12);
            for (int k = 0; k < len; ++k) {
                char c = static_cast<char>('a' + next() % 26);
                // The first letter is always a capital and later ones are with a chance of one in
                // five, while the prefixes are all lower case. So LIKE finds names only because it
                // ignores ASCII case.
                if (k == 0 || next() % 5 == 0) c = static_cast<char>(c - 'a' + 'A');
                name.push_back(c);
            }
            a->bindText(0, name.c_str());
            a->execute();
            a->reset();
            b->bindText(0, name.c_str());
            b->execute();
            b->reset();
        }
        db.execute("COMMIT");
        // Built after filling, which sorts the names once instead of updating the index with each
        // insert.
        db.execute("CREATE INDEX ours_name ON ours(name); CREATE INDEX nocase_name ON nocase(name);");
        for (int q = 0; q < kQueries; ++q) {
            std::string p;
            for (int k = 0; k < 3; ++k) p.push_back(static_cast<char>('a' + next() % 26));
            prefixes.push_back(p);
        }
    }
};

NameDb& names() {
    static NameDb db;
    return db;
}

int64_t runQueries(SQLPreparedCommand* cmd, const std::vector<std::string>& texts) {
    int64_t rows = 0;
    for (const auto& t : texts) {
        // SQLite refuses to bind to a statement that is still being stepped, so the reset comes
        // first.
        cmd->reset();
        cmd->bindText(0, t.c_str());
        std::unique_ptr<SQLDataSet> set(cmd->executeQuery());
        while (!set->isEof()) {
            ++rows;
            set->next(0);
        }
    }
    return rows;
}

void BM_PrefixSearch_NoLen(benchmark::State& state) {
    NameDb& n = names();
    std::unique_ptr<SQLPreparedCommand> cmd(n.db.prepare("SELECT name FROM ours WHERE name = ?"));
    int64_t rows = 0;
    for (auto _ : state) rows = runQueries(cmd.get(), n.prefixes);
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_PrefixSearch_NoLen)->Unit(benchmark::kMillisecond);

void BM_PrefixSearch_NoCaseLike(benchmark::State& state) {
    NameDb& n = names();
    std::unique_ptr<SQLPreparedCommand> cmd(n.db.prepare("SELECT name FROM nocase WHERE name LIKE ?"));
    std::vector<std::string> patterns;
    for (const auto& p : n.prefixes) patterns.push_back(p + "%");
    int64_t rows = 0;
    for (auto _ : state) rows = runQueries(cmd.get(), patterns);
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_PrefixSearch_NoCaseLike)->Unit(benchmark::kMillisecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Prefix search over 10^6 names", "BM_PrefixSearch_NoLen", "BM_PrefixSearch_NoCaseLike", 1.5);

#include "search/SearchSideIndex.h"

// Builds with address checks keep every table in the checked allocator.
#if defined(__SANITIZE_ADDRESS__)
#define GLIDORA_ADDRESS_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define GLIDORA_ADDRESS_CHECKS 1
#endif
#endif
#ifndef GLIDORA_ADDRESS_CHECKS
#define GLIDORA_ADDRESS_CHECKS 0
#endif

#include <QElapsedTimer>

#include <malloc.h>
#include <sys/mman.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>
#include <thread>

namespace search {

void latin1LowerInPlace(char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) bytes[i] = static_cast<char>(c + 0x20);
    }
}

namespace {

// Tables from a megabyte on have pages of their own.
constexpr std::size_t kMappedFrom = std::size_t(1) << 20;

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// SQLite's affinity of a declared column type.
bool hasTextAffinity(const std::string& declared) {
    std::string t;
    for (char c : declared) t += char(std::toupper(static_cast<unsigned char>(c)));
    if (t.find("INT") != std::string::npos) return false;
    return t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
           t.find("TEXT") != std::string::npos;
}

// The declared type of a column, or nothing when the table has no such
// column.
bool declaredType(sqlite3* db, const std::string& table, const std::string& column, std::string& type) {
    sqlite3_stmt* s = nullptr;
    const std::string sql = "PRAGMA table_info(" + quoted(table) + ")";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return false;
    bool found = false;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        if (!name || sqlite3_stricmp(name, column.c_str()) != 0) continue;
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        type = t ? t : "";
        found = true;
        break;
    }
    sqlite3_finalize(s);
    return found;
}

}  // namespace

void* mapTable(std::size_t bytes) {
#if !GLIDORA_ADDRESS_CHECKS
    if (bytes >= kMappedFrom) {
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) throw std::bad_alloc();
        return at;
    }
#endif
    return ::operator new(bytes);
}

void unmapTable(void* at, std::size_t bytes) {
    (void)bytes;
#if !GLIDORA_ADDRESS_CHECKS
    if (bytes >= kMappedFrom) {
        munmap(at, bytes);
        return;
    }
#endif
    ::operator delete(at);
}

// A read-only connection to outside data: no schema tricks, no extensions.
sqlite3* openReadOnly(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return db;
}

bool PrefixTable::build(sqlite3* db, const Layout& layout, const std::atomic<bool>* stop, std::string* error) {
    *this = PrefixTable();
    sqlite3_stmt* s = nullptr;
    auto fail = [&](const std::string& text) {
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        *this = PrefixTable();
        if (error) *error = layout.table + ": " + text;
        return false;
    };
    std::string declared;
    // A column of that name would stand for the row id in the statements.
    for (const char* alias : {"rowid", "oid", "_rowid_"})
        if (declaredType(db, layout.table, alias, declared)) return fail(std::string("a column named ") + alias);
    // Both passes read the same state of the file.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));

    // The order, as SQLite lists the rows (an index of the order columns
    // holds the row ids beside them, so that this reads no table rows).
    std::string sql = "SELECT rowid FROM " + quoted(layout.table) + " ORDER BY " + layout.order;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));
    int rc = SQLITE_ROW;
    // The ranks by row id, for the table read in row id order.
    Table<std::pair<std::int64_t, std::uint32_t>> byRowid;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (stop && stop->load()) return fail("stopped");
        if (byRowid.size() >= std::numeric_limits<std::uint32_t>::max() - 1) return fail("too many rows");
        byRowid.emplace_back(sqlite3_column_int64(s, 0), std::uint32_t(byRowid.size()));
    }
    if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    s = nullptr;
    size_ = std::uint32_t(byRowid.size());
    if (!rowids_.assign(size_, [&](std::size_t r) { return byRowid[r].first; }))
        return fail("row ids too far apart");
    std::sort(byRowid.begin(), byRowid.end());

    // The values, in row id order (a walk through the table).
    sql = "SELECT rowid";
    for (const std::string& c : layout.keyColumns) sql += ", " + quoted(c);
    if (!layout.numberColumn.empty()) sql += ", " + quoted(layout.numberColumn);
    sql += " FROM " + quoted(layout.table) + " ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));
    keys_.resize(layout.keyColumns.size());
    // Where each rank's key lies in the pool as read (by row id).
    std::vector<Table<std::uint32_t>> offset(keys_.size()), length(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        offset[i].assign(size_, 0);
        length[i].assign(size_, 0);
    }
    if (!layout.numberColumn.empty()) numbers_.assign(size_, std::nan(""));
    const int numberAt = int(layout.keyColumns.size()) + 1;
    std::size_t next = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (stop && stop->load()) return fail("stopped");
        const std::int64_t rowid = sqlite3_column_int64(s, 0);
        if (next >= byRowid.size() || byRowid[next].first != rowid) return fail("rows differ between readings");
        const std::uint32_t rank = byRowid[next++].second;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            KeyColumn& k = keys_[i];
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, int(i) + 1));
            const int n = sqlite3_column_bytes(s, int(i) + 1);
            if (!t || n <= 0) continue;
            if (k.pool.size() + std::size_t(n) >= std::numeric_limits<std::uint32_t>::max())
                return fail("names too long");
            offset[i][rank] = std::uint32_t(k.pool.size());
            length[i][rank] = std::uint32_t(n);
            const std::size_t at = k.pool.size();
            k.pool.append(t, std::size_t(n));
            latin1LowerInPlace(k.pool.data() + at, std::size_t(n));
        }
        if (!layout.numberColumn.empty()) {
            const int type = sqlite3_column_type(s, numberAt);
            if (type == SQLITE_INTEGER) numbers_[rank] = double(sqlite3_column_int64(s, numberAt));
            if (type == SQLITE_FLOAT) numbers_[rank] = sqlite3_column_double(s, numberAt);
        }
    }
    if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
    if (next != byRowid.size()) return fail("rows differ between readings");
    sqlite3_finalize(s);
    s = nullptr;
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    release(byRowid);
    // The keys again in rank order: where one ends the next begins.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        KeyColumn& k = keys_[i];
        TableText pool;
        pool.reserve(k.pool.size());
        k.start.resize(std::size_t(size_) + 1);
        for (std::uint32_t r = 0; r < size_; ++r) {
            k.start[r] = std::uint32_t(pool.size());
            pool.append(k.pool, offset[i][r], length[i][r]);
        }
        k.start[size_] = std::uint32_t(pool.size());
        k.pool.swap(pool);
        release(offset[i]), release(length[i]);
    }
    // Whole numbers of 32 bits in as few bytes as they need.
    if (!numbers_.empty()) {
        bool whole = true;
        double low = 0;
        for (double v : numbers_)
            if (!std::isnan(v)) {
                whole = whole && v == std::trunc(v) && std::fabs(v) < 2147483648.0;
                low = std::min(low, v);
            }
        noNumber_ = std::int64_t(low) - 1;
        if (whole && wholeNumbers_.assign(size_, [&](std::size_t r) {
                return std::isnan(numbers_[r]) ? noNumber_ : std::int64_t(numbers_[r]);
            }))
            release(numbers_);
        else
            wholeNumbers_ = {};
    }

    // Each column's ranks in key order, the columns side by side. The first
    // eight bytes of a key, as one number, decide most comparisons.
    auto sortColumn = [this](KeyColumn& k) {
        const std::uint32_t n = size();
        Table<std::pair<std::uint64_t, std::uint32_t>> heads(n);
        const std::string_view pool(k.pool);
        auto keyOf = [&](std::uint32_t r) { return pool.substr(k.start[r], k.start[r + 1] - k.start[r]); };
        for (std::uint32_t r = 0; r < n; ++r) {
            const std::string_view key = keyOf(r);
            std::uint64_t h = 0;
            for (std::uint32_t i = 0; i < 8; ++i) h = (h << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
            heads[r] = {h, r};
        }
        std::sort(heads.begin(), heads.end(), [&](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            const std::string_view x = keyOf(a.second);
            const std::string_view y = keyOf(b.second);
            const int c = x.compare(y);  // byte order (char_traits<char> compares as unsigned)
            return c != 0 ? c < 0 : a.second < b.second;
        });
        k.sorted.resize(n);
        for (std::uint32_t r = 0; r < n; ++r) k.sorted[r] = heads[r].second;
    };
    std::vector<std::thread> sorts;
    for (std::size_t i = 1; i < keys_.size(); ++i) sorts.emplace_back(sortColumn, std::ref(keys_[i]));
    if (!keys_.empty()) sortColumn(keys_[0]);
    for (std::thread& t : sorts) t.join();
    return true;
}

std::pair<const std::uint32_t*, const std::uint32_t*> PrefixTable::withPrefix(std::size_t column,
                                                                              std::string_view prefix) const {
    const KeyColumn& k = keys_[column];
    const std::uint32_t* first = k.sorted.data();
    const std::uint32_t* last = first + k.sorted.size();
    if (prefix.empty()) return {first, last};
    // Keys with the prefix form one run in byte order: from the first key
    // not below the prefix to the first one that no longer starts with it.
    const auto lo = std::lower_bound(first, last, prefix,
                                     [&](std::uint32_t r, std::string_view p) { return key(column, r) < p; });
    const auto hi = std::partition_point(lo, last, [&](std::uint32_t r) { return startsWith(column, r, prefix); });
    return {lo, hi};
}

std::size_t PrefixTable::bytes() const {
    std::size_t n = rowids_.bytes() + wholeNumbers_.bytes() + numbers_.capacity() * sizeof(double);
    for (const KeyColumn& k : keys_)
        n += k.pool.capacity() + (k.start.capacity() + k.sorted.capacity()) * sizeof(std::uint32_t);
    return n;
}

std::unique_ptr<SideIndex> SideIndex::build(const std::string& file, const std::atomic<bool>* stop,
                                            std::string* report) {
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = openReadOnly(file);
    if (!db) {
        if (report) *report = "side index: cannot open " + file;
        return nullptr;
    }
    auto index = std::make_unique<SideIndex>();
    std::string placeError, streetError;
    // The statements compare the bytes of the database's encoding.
    std::string encoding;
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) encoding = t;
        sqlite3_finalize(s);
    }
    if (encoding != "UTF-8") {
        if (report) *report = "side index: texts of encoding " + encoding + "; the statements answer";
        sqlite3_close(db);
        return nullptr;
    }
    // The streets on a thread and a connection of their own, beside the
    // places.
    std::thread streets([&] {
        sqlite3* own = openReadOnly(file);
        if (own) {
            index->hasStreets =
                index->streets.build(own, {"Strassen", {"Name"}, "", "Name, rowid"}, stop, &streetError);
        } else {
            streetError = "Strassen: cannot open";
        }
        sqlite3_close(own);
    });
    std::string plzType;
    if (!declaredType(db, "Ortsnamen", "PLZ", plzType)) {
        placeError = "Ortsnamen: no PLZ";
    } else if (hasTextAffinity(plzType)) {
        // Postcodes compared as texts: left to the statements.
        placeError = "Ortsnamen: PLZ of text affinity";
    } else {
        index->hasPlaces = index->places.build(
            db, {"Ortsnamen", {"Ortsname", "Ortsteil"}, "PLZ", "HCount DESC, rowid DESC"}, stop, &placeError);
    }
    streets.join();
    sqlite3_close(db);
    // What the reading and sorting took goes back to the system.
    malloc_trim(0);
    if (stop && stop->load()) return nullptr;
    index->buildMs = double(clock.nsecsElapsed()) / 1e6;
    if (report) {
        char line[256];
        // Whole numbers only: the line reads the same in every locale.
        const unsigned long tenthsMB = static_cast<unsigned long>(index->bytes() / 100000);
        std::snprintf(line, sizeof line, "side index: %u places, %u streets, %lu.%lu MB in %lu ms",
                      index->hasPlaces ? index->places.size() : 0u, index->hasStreets ? index->streets.size() : 0u,
                      tenthsMB / 10, tenthsMB % 10, static_cast<unsigned long>(index->buildMs));
        *report = line;
        if (!index->hasPlaces) *report += "; places by statement (" + placeError + ")";
        if (!index->hasStreets) *report += "; streets by statement (" + streetError + ")";
    }
    return index;
}

}  // namespace search

#pragma once
// The side index of the fast searches: the place and street tables of the
// place-search database held in memory, so that a prefix typed into a
// search field finds its rows through a sorted list of lower-cased names
// instead of a walk over the whole table.
//
// Rows are kept in the order of the statement they stand for (their rank:
// 0 is the row that statement lists first), which the index takes from
// SQLite itself while it reads, so that ties and values of odd types come
// out as the statement would list them. Names are lower-cased byte by byte
// as the connection's "glidora_lower" does; a prefix test is a byte prefix
// of such a name. The index is read through a connection of its own, read
// only, so that building it never holds the feature connection.

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace search {

// A read-only connection to outside data: no schema tricks, no extensions.
// Null when the file cannot be opened.
sqlite3* openReadOnly(const std::string& file);

// Latin-1 lower case of the bytes: A-Z and 0xC0-0xDE except 0xD7.
void latin1LowerInPlace(char* bytes, std::size_t size);

// One table's rows in rank order with the lower-cased texts of some columns
// and the value of one number column.
class PrefixTable {
public:
    struct Layout {
        std::string table;                    // schema-less table name
        std::vector<std::string> keyColumns;  // texts for prefix tests
        std::string numberColumn;             // may be empty
        std::string order;                    // the statement's ORDER BY, then rowid
    };
    // Reads the table; false (and an empty table) when it cannot be read,
    // holds more rows than the index can number, or stop was set.
    bool build(sqlite3* db, const Layout& layout, const std::atomic<bool>* stop, std::string* error);

    std::uint32_t size() const { return std::uint32_t(rowids_.size()); }
    std::int64_t rowid(std::uint32_t rank) const { return rowids_[rank]; }
    std::string_view key(std::size_t column, std::uint32_t rank) const {
        const KeyColumn& k = keys_[column];
        return std::string_view(k.pool).substr(k.offset[rank], k.length[rank]);
    }
    bool startsWith(std::size_t column, std::uint32_t rank, std::string_view prefix) const {
        const std::string_view k = key(column, rank);
        return k.size() >= prefix.size() && k.compare(0, prefix.size(), prefix) == 0;
    }
    // Whether the number column's value lies in [from, to] as SQLite's
    // BETWEEN of a column of numeric affinity finds it (NULL, texts and
    // blobs never do).
    bool numberBetween(std::uint32_t rank, double from, double to) const {
        const double v = numbers_[rank];
        return v >= from && v <= to;  // NaN stands for no number
    }
    // The ranks whose key of the column starts with the prefix (in key order).
    std::pair<const std::uint32_t*, const std::uint32_t*> withPrefix(std::size_t column,
                                                                     std::string_view prefix) const;
    std::size_t bytes() const;

private:
    struct KeyColumn {
        std::string pool;
        std::vector<std::uint32_t> offset, length;  // by rank, into pool
        std::vector<std::uint32_t> sorted;  // ranks by key, then rank
    };
    std::vector<std::int64_t> rowids_;
    std::vector<double> numbers_;
    std::vector<KeyColumn> keys_;
};

// The ranks of the candidates that pass the test, at most limit of them,
// smallest order key first (the order key of a rank: by default the rank).
template <class Test, class OrderKey>
std::vector<std::uint32_t> firstOf(std::vector<std::uint32_t> candidates, std::size_t limit, Test test,
                                   OrderKey orderKey) {
    std::vector<std::uint32_t> kept;
    kept.reserve(candidates.size());
    for (std::uint32_t r : candidates)
        if (test(r)) kept.push_back(r);
    auto less = [&](std::uint32_t a, std::uint32_t b) { return orderKey(a) < orderKey(b); };
    if (kept.size() > limit) {
        std::nth_element(kept.begin(), kept.begin() + std::ptrdiff_t(limit), kept.end(), less);
        kept.resize(limit);
    }
    std::sort(kept.begin(), kept.end(), less);
    return kept;
}

// The places (Ortsnamen: keys Ortsname and Ortsteil, number PLZ, in the
// order HCount DESC, rowid DESC) and streets (Strassen: key Name, in the
// order Name, rowid) of a place-search database file.
struct SideIndex {
    enum PlaceKey { PlaceName = 0, District = 1 };
    PrefixTable places;
    PrefixTable streets;
    bool hasPlaces = false;
    bool hasStreets = false;
    double buildMs = 0;

    // Opens the file read-only and reads both tables; a table that cannot
    // be read (missing, damaged, postcodes stored as texts) is left out and
    // its searches run their statements. Null when the file cannot be
    // opened or stop was set.
    static std::unique_ptr<SideIndex> build(const std::string& file, const std::atomic<bool>* stop,
                                            std::string* report);
    std::size_t bytes() const { return places.bytes() + streets.bytes(); }
};

}  // namespace search

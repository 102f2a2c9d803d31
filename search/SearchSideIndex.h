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

// Large tables each in pages of their own, given back to the system the
// moment they are freed: what an index keeps is what the process holds,
// however its build's threads took and gave back memory on the way (the
// allocator's arenas keep freed memory of threads). Small ones, and all of
// them in builds with address checks, come from the ordinary allocator.
void* mapTable(std::size_t bytes);
void unmapTable(void* at, std::size_t bytes);

template <class T>
struct TableAllocator {
    using value_type = T;
    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(mapTable(n * sizeof(T))); }
    void deallocate(T* at, std::size_t n) { unmapTable(at, n * sizeof(T)); }
    template <class U>
    bool operator==(const TableAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const TableAllocator<U>&) const { return false; }
};
template <class T>
using Table = std::vector<T, TableAllocator<T>>;
using TableText = std::basic_string<char, std::char_traits<char>, TableAllocator<char>>;

// Gives a table's memory back: assigning {} keeps it, as does moving an
// empty text (the characters are copied into the old buffer).
template <class T>
void release(T& table) {
    T().swap(table);
}

// Whole numbers in as few bytes as their range takes: each value is stored
// as its distance from the lowest one, in 0 to 4 bytes, or, where that
// takes fewer, as the distance of value minus position from the lowest of
// those (ids that count up with the rows take none).
class PackedInts {
public:
    // How n values are stored: from base, in width bytes each, less their
    // position where stepped; ok false when no width of 4 bytes or less
    // holds them.
    struct Layout {
        std::int64_t base = 0;
        unsigned width = 0;
        bool stepped = false, ok = true;
    };
    template <class Get>
    static Layout layoutOf(std::size_t n, Get get) {
        Layout l;
        if (n == 0) return l;
        constexpr std::int64_t kSteppable = std::int64_t(1) << 61;
        std::int64_t low = get(0), high = low, lowStep = low, highStep = low;
        bool steppable = n < (std::size_t(1) << 40) && low > -kSteppable && low < kSteppable;
        for (std::size_t i = 1; i < n; ++i) {
            const std::int64_t v = get(i);
            low = std::min(low, v);
            high = std::max(high, v);
            steppable = steppable && v > -kSteppable && v < kSteppable;
            if (steppable) {
                lowStep = std::min(lowStep, v - std::int64_t(i));
                highStep = std::max(highStep, v - std::int64_t(i));
            }
        }
        const std::uint64_t span = std::uint64_t(high) - std::uint64_t(low);
        l.stepped = steppable && widthOf(std::uint64_t(highStep - lowStep)) < widthOf(span);
        l.base = l.stepped ? lowStep : low;
        l.width = widthOf(l.stepped ? std::uint64_t(highStep - lowStep) : span);
        l.ok = l.width <= 4;
        return l;
    }
    // Writes value i in the layout's bytes.
    static void put(const Layout& l, std::size_t i, std::int64_t value, unsigned char* at) {
        const std::int64_t v = l.stepped ? value - std::int64_t(i) : value;
        const std::uint32_t d = std::uint32_t(std::uint64_t(v) - std::uint64_t(l.base));
        for (unsigned b = 0; b < l.width; ++b) at[b] = static_cast<unsigned char>(d >> (8 * b));
    }
    // Reads value i from its bytes (the sum wraps as the difference did).
    static std::int64_t get(const Layout& l, std::size_t i, const unsigned char* at) {
        const std::uint64_t base = std::uint64_t(l.base) + (l.stepped ? i : 0);
        switch (l.width) {
            case 0: return std::int64_t(base);
            case 1: return std::int64_t(base + at[0]);
            case 2: return std::int64_t(base + (std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8));
            case 3:
                return std::int64_t(base +
                                    (std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16));
            default:
                return std::int64_t(base + (std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 |
                                            std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24));
        }
    }

    // The n values get(0) ... get(n - 1); false (and nothing kept) when
    // their range is wider than 32 bits.
    template <class Get>
    bool assign(std::size_t n, Get get) {
        *this = PackedInts();
        const Layout l = layoutOf(n, get);
        if (!l.ok) return false;
        layout_ = l;
        size_ = n;
        bytes_.resize(n * l.width);
        for (std::size_t i = 0; i < n; ++i) put(l, i, get(i), bytes_.data() + i * l.width);
        return true;
    }
    std::int64_t operator[](std::size_t i) const { return get(layout_, i, bytes_.data() + i * layout_.width); }
    // Value i of a layout of width W, the width fixed where it is read.
    template <unsigned W>
    struct Reader {
        const unsigned char* bytes;
        std::uint64_t base, step;
        std::int64_t operator()(std::size_t i) const {
            std::uint32_t d = 0;
            for (unsigned b = 0; b < W; ++b) d |= std::uint32_t(bytes[i * W + b]) << (8 * b);
            return std::int64_t(base + step * i + d);
        }
    };
    // f(reader) with the reader of the values' width: a loop in f reads
    // them without choosing the width for each.
    template <class F>
    decltype(auto) withReader(F f) const {
        const unsigned char* at = bytes_.data();
        const std::uint64_t base = std::uint64_t(layout_.base), step = layout_.stepped ? 1 : 0;
        switch (layout_.width) {
            case 0: return f(Reader<0>{at, base, step});
            case 1: return f(Reader<1>{at, base, step});
            case 2: return f(Reader<2>{at, base, step});
            case 3: return f(Reader<3>{at, base, step});
            default: return f(Reader<4>{at, base, step});
        }
    }
    // Calls f(i, value i) for i from `from` on, ascending, until f returns
    // false or i reaches to; the position f returned false at, or to.
    template <class F>
    std::size_t scan(std::size_t from, std::size_t to, F f) const {
        to = std::min(to, size_);
        return withReader([&](auto value) {
            for (std::size_t i = from; i < to; ++i)
                if (!f(i, value(i))) return i;
            return to;
        });
    }
    std::size_t size() const { return size_; }
    std::size_t bytes() const { return bytes_.capacity(); }

private:
    static unsigned widthOf(std::uint64_t span) {
        return span == 0 ? 0 : span < 0x100 ? 1 : span < 0x10000 ? 2 : span < 0x1000000 ? 3 : span <= 0xFFFFFFFFu ? 4 : 5;
    }
    Table<unsigned char> bytes_;
    Layout layout_;
    std::size_t size_ = 0;
};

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

    std::uint32_t size() const { return size_; }
    std::int64_t rowid(std::uint32_t rank) const { return rowids_[rank]; }
    std::string_view key(std::size_t column, std::uint32_t rank) const {
        const KeyColumn& k = keys_[column];
        return std::string_view(k.pool).substr(k.start[rank], k.start[rank + 1] - k.start[rank]);
    }
    bool startsWith(std::size_t column, std::uint32_t rank, std::string_view prefix) const {
        const std::string_view k = key(column, rank);
        return k.size() >= prefix.size() && k.compare(0, prefix.size(), prefix) == 0;
    }
    // Whether the number column's value lies in [from, to] as SQLite's
    // BETWEEN of a column of numeric affinity finds it (NULL, texts and
    // blobs never do).
    bool numberBetween(std::uint32_t rank, double from, double to) const {
        if (numbers_.empty()) {
            const std::int64_t w = wholeNumbers_[rank];
            return w != noNumber_ && double(w) >= from && double(w) <= to;
        }
        const double v = numbers_[rank];
        return v >= from && v <= to;  // NaN stands for no number
    }
    // The ranks whose key of the column starts with the prefix (in key order).
    std::pair<const std::uint32_t*, const std::uint32_t*> withPrefix(std::size_t column,
                                                                     std::string_view prefix) const;
    std::size_t bytes() const;

private:
    struct KeyColumn {
        TableText pool;               // the keys in rank order
        Table<std::uint32_t> start;   // by rank, into pool, and its end
        Table<std::uint32_t> sorted;  // ranks by key, then rank
    };
    std::uint32_t size_ = 0;
    PackedInts rowids_;
    // The numbers as whole numbers (noNumber_ where there is none) or, when
    // one of them is not a whole number of 32 bits, as they are (NaN: none).
    PackedInts wholeNumbers_;
    std::int64_t noNumber_ = 0;
    Table<double> numbers_;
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

#include "search/SearchAreaIndex.h"

#include <QElapsedTimer>

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>
#include <thread>

#include "search/SearchSideIndex.h"

namespace search {

const char* const kPlaceStatement =
    "SELECT a.AdminBndyID,a.Name,a.Typ,p.PLZ,p.X,p.Y FROM AdminBndy a JOIN PLZ p ON a.AreaID = p.AREA_ID "
    "AND a.AreaID > 0 ";
const char* const kStreetNameStatement = "SELECT NameID, Name FROM StreetNames WHERE NameID > 1 AND ";
const char* const kSegmentColumns =
    "SELECT ID, NameID, LeftStartNumber, LeftEndNumber, RightStartNumber, RightEndNumber, LeftArea, RightArea, X, "
    "Y, LeftPostalCode, RightPostalCode, Flags ";

namespace {

const char* const kNameCondition = "WHERE a.Name LIKE ? ESCAPE '\\'";
const char* const kStreetCondition = "Name LIKE ? ESCAPE '\\'";
const char* const kAreaColumns = "SELECT AdminBndyID, AreaID, Name ";

// The longest id lists the searches put into a statement: one per row of a
// data set.
// Longer lists (of areas: two per segment) take the longest's plan.
constexpr int kLongestList = 100001;

std::string rangeCondition(long long low, long long high) {
    return "WHERE  p.PLZ BETWEEN " + std::to_string(low) + " AND " + std::to_string(high) + " ";
}

// The lead bytes' bits as SQLite's UTF-8 reader takes them.
constexpr unsigned char kLeadBits[64] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00};

std::string_view columnText(sqlite3_stmt* s, int column) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return t ? std::string_view(t) : std::string_view();  // up to a NUL, as the engine reads it
}

template <class Text>
void appendLikeKey(Text& key, std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != '\0') {
        std::uint32_t c = static_cast<unsigned char>(bytes[i++]);
        if (c < 0x80) {
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
            continue;
        }
        if (c >= 0xC0) {
            c = kLeadBits[c - 0xC0];
            while (i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80)
                c = (c << 6) + (0x3F & static_cast<unsigned char>(bytes[i++]));
            if (c < 0x80 || (c & 0xFFFFF800u) == 0xD800 || (c & 0xFFFFFFFEu) == 0xFFFE) c = 0xFFFD;
        }
        // Any other character: a mark no ASCII byte equals, then its number.
        key += '\x80';
        for (int shift = 24; shift >= 0; shift -= 8) key += static_cast<char>((c >> shift) & 0xFF);
    }
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// One statement's rows, all in one reading on a connection of its own;
// false when it cannot run or stop was set.
template <class Row>
bool readAll(const std::string& file, const std::string& sql, const std::string* pattern,
             const std::atomic<bool>* stop, Row row) {
    sqlite3* db = openReadOnly(file);
    if (!db) return false;
    // The joins read the tables in two orders at once: the pages are mapped
    // instead of read into a cache one call each (the product's files are
    // never written while a product is open).
    sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK;
    if (ok && pattern) ok = sqlite3_bind_text(s, 1, pattern->c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        if ((stop && stop->load()) || !row(s)) {
            ok = false;
            break;
        }
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

// The details of a statement's query plan, one per step.
std::vector<std::string> planSteps(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::vector<std::string> steps;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) != SQLITE_OK) return {};
    while (sqlite3_step(s) == SQLITE_ROW) steps.emplace_back(columnText(s, 3));
    sqlite3_finalize(s);
    return steps;
}

// Whether the index has the one key column, ascending.
bool indexOnColumn(sqlite3* db, const std::string& index, const std::string& column) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, desc FROM pragma_index_xinfo(?) WHERE key = 1", -1, &s, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_bind_text(s, 1, index.c_str(), -1, SQLITE_TRANSIENT);
    int keys = 0;
    bool fits = true;
    while (sqlite3_step(s) == SQLITE_ROW) {
        ++keys;
        fits = fits && columnText(s, 0) == column && sqlite3_column_int(s, 1) == 0;
    }
    sqlite3_finalize(s);
    return keys == 1 && fits;
}

// The ranks 0 ... n - 1 by the int key of each, then by rank: sorted as
// one number each, without a buffer beside them.
template <class Key>
Table<std::uint32_t> ranksByKey(std::size_t n, Key key) {
    Table<std::uint64_t> keyed(n);
    for (std::uint32_t r = 0; r < n; ++r)
        keyed[r] = std::uint64_t(std::uint32_t(key(r)) ^ 0x80000000u) << 32 | r;
    std::sort(keyed.begin(), keyed.end());
    Table<std::uint32_t> ranks(n);
    for (std::size_t i = 0; i < n; ++i) ranks[i] = std::uint32_t(keyed[i]);
    return ranks;
}

bool wholeInt(sqlite3_stmt* s, int column) {
    const sqlite3_int64 v = sqlite3_column_int64(s, column);
    return sqlite3_column_type(s, column) == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
           v <= std::numeric_limits<int>::max();
}

}  // namespace

std::string likeKey(std::string_view bytes) {
    std::string key;
    key.reserve(bytes.size());
    appendLikeKey(key, bytes);
    return key;
}

namespace {

// How many rows ahead of the one given a walk asks for the memory of a
// row: the rows found are scattered over tables larger than the caches.
constexpr std::size_t kAhead = 16;

// Calls row with the ranks of [lo, hi) (rankOf of each) ascending, until it
// returns false or limit were given; ranks are below count. ahead(r) is
// called for a rank some rows before row is.
template <class It, class RankOf, class Row, class Ahead>
void inRankOrder(It lo, It hi, std::size_t count, std::size_t limit, RankOf rankOf, const Row& row,
                 const Ahead& ahead) {
    const std::size_t found = std::size_t(hi - lo);
    std::size_t given = 0;
    if (found == 0 || limit == 0) return;
    // Sorting the ranks found costs more than a bit per rank of the table
    // once they are more than about a thousandth of it.
    if (found * 1024 < count) {
        std::vector<std::uint32_t> ranks;
        ranks.reserve(found);
        for (It it = lo; it != hi; ++it) ranks.push_back(rankOf(*it));
        std::sort(ranks.begin(), ranks.end());
        for (std::size_t i = 0; i < ranks.size(); ++i) {
            if (i + kAhead < ranks.size()) ahead(ranks[i + kAhead]);
            if (!row(ranks[i]) || ++given == limit) return;
        }
        return;
    }
    // Many: marked in a bit per rank and read in rank order.
    std::vector<std::uint64_t> marks((count + 63) / 64, 0);
    for (It it = lo; it != hi; ++it) {
        const std::uint32_t r = rankOf(*it);
        marks[r >> 6] |= std::uint64_t(1) << (r & 63);
    }
    // The marked ranks one after the other.
    struct Marked {
        const std::vector<std::uint64_t>& marks;
        std::size_t word = 0;
        std::uint64_t bits = marks.empty() ? 0 : marks[0];
        bool next(std::uint32_t& r) {
            while (!bits) {
                if (++word >= marks.size()) return false;
                bits = marks[word];
            }
            r = std::uint32_t(word * 64 + std::size_t(__builtin_ctzll(bits)));
            bits &= bits - 1;
            return true;
        }
    };
    Marked walk{marks}, before{marks};
    std::uint32_t r = 0;
    for (std::size_t i = 0; i < kAhead && before.next(r); ++i) ahead(r);
    while (walk.next(r)) {
        std::uint32_t a = 0;
        if (before.next(a)) ahead(a);
        if (!row(r) || ++given == limit) return;
    }
}

}  // namespace

void TextPool::add(std::string_view text) {
    textAt_.push_back(std::uint32_t(texts_.size()));
    texts_.append(text);
}

void TextPool::shrink() {
    texts_.shrink_to_fit();
    textAt_.shrink_to_fit();
}

std::string_view TextPool::text(std::uint32_t rank) const {
    const std::size_t end = rank + 1 < textAt_.size() ? textAt_[rank + 1] : texts_.size();
    return std::string_view(texts_).substr(textAt_[rank], end - textAt_[rank]);
}

std::size_t TextPool::bytes() const { return texts_.capacity() + textAt_.capacity() * sizeof(std::uint32_t); }

void KeyedTexts::sort(const std::function<void(const std::uint32_t* begin, const std::uint32_t* end)>& run) {
    const std::uint32_t n = size();
    // The keys only while sorting: a search keys the few texts it compares.
    TableText keys;
    Table<std::uint32_t> keyAt(std::size_t(n) + 1);
    for (std::uint32_t r = 0; r < n; ++r) {
        keyAt[r] = std::uint32_t(keys.size());
        appendLikeKey(keys, text(r));
    }
    keyAt[n] = std::uint32_t(keys.size());
    struct Entry {
        std::uint64_t head;  // the first eight bytes of the key, big end first, zeros after its end
        std::uint32_t rank;
    };
    Table<Entry> entries(n);
    auto key = [&](std::uint32_t r) { return std::string_view(keys).substr(keyAt[r], keyAt[r + 1] - keyAt[r]); };
    for (std::uint32_t r = 0; r < n; ++r) {
        const std::string_view k = key(r);
        std::uint64_t head = 0;
        for (std::size_t i = 0; i < 8; ++i) head = (head << 8) | (i < k.size() ? static_cast<unsigned char>(k[i]) : 0);
        entries[r] = {head, r};
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head) return a.head < b.head;
        const int c = key(a.rank).compare(key(b.rank));
        return c != 0 ? c < 0 : a.rank < b.rank;
    });
    sorted_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) sorted_[i] = entries[i].rank;
    if (!run) return;
    for (std::uint32_t i = 0; i < n;) {
        std::uint32_t j = i + 1;
        while (j < n && entries[j].head == entries[i].head && key(entries[j].rank) == key(entries[i].rank)) ++j;
        if (j - i > 1) run(sorted_.data() + i, sorted_.data() + j);
        i = j;
    }
}

void KeyedTexts::withPrefix(std::string_view prefix, std::size_t limit,
                            const std::function<bool(std::uint32_t rank)>& row,
                            const std::function<void(std::size_t rows)>& rows) const {
    std::string k;
    auto keyOf = [&](std::uint32_t r) -> const std::string& {
        k.clear();
        appendLikeKey(k, text(r));
        return k;
    };
    const auto lo = std::partition_point(sorted_.begin(), sorted_.end(),
                                         [&](std::uint32_t r) { return std::string_view(keyOf(r)) < prefix; });
    const auto hi = std::partition_point(lo, sorted_.end(),
                                         [&](std::uint32_t r) { return startsWith(keyOf(r), prefix); });
    if (rows) rows(std::min(std::size_t(hi - lo), limit));
    inRankOrder(lo, hi, sorted_.size(), limit, [](std::uint32_t r) { return r; }, row,
                [&](std::uint32_t r) { prefetch(r); });
}

std::size_t KeyedTexts::bytes() const { return TextPool::bytes() + sorted_.capacity() * sizeof(std::uint32_t); }

AreaSideIndex::~AreaSideIndex() { sqlite3_close(db_); }

std::string AreaSideIndex::planOf(const std::string& sql, const std::string* pattern) const {
    sqlite3_stmt* s = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) != SQLITE_OK) return {};
    if (pattern) sqlite3_bind_text(s, 1, pattern->c_str(), int(pattern->size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < 3; ++c) plan += std::to_string(sqlite3_column_int(s, c)) + ",";
        plan += std::string(columnText(s, 3)) + ";";
    }
    sqlite3_finalize(s);
    return plan.empty() ? "?" : plan;
}

AreaSideIndex::SegmentOrder AreaSideIndex::orderOf(sqlite3* db, const std::string& table, const std::string& column,
                                                   const std::string& head, std::string_view list) {
    const std::vector<std::string> steps =
        planSteps(db, head + "FROM " + table + " WHERE " + column + " IN (" + std::string(list) + ") ");
    const std::string search = "SEARCH " + table + " USING INDEX ", key = " (" + column + "=?)";
    if (steps.size() == 1 && steps[0] == "SCAN " + table) return SegmentOrder::ByRow;
    if (steps.size() == 1 && startsWith(steps[0], search) && steps[0].size() > search.size() + key.size() &&
        steps[0].compare(steps[0].size() - key.size(), key.size(), key) == 0) {
        const std::string index = steps[0].substr(search.size(), steps[0].size() - search.size() - key.size());
        if (indexOnColumn(db, index, column)) return SegmentOrder::ByName;
    }
    return SegmentOrder::None;
}

namespace {

// What the plans of a database depend on: its schema and its statistics.
std::string planInputs(sqlite3* db) {
    std::string inputs;
    auto add = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            inputs += "?\n";
            return;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                inputs += columnText(s, c);
                inputs += '\x1f';
            }
            inputs += '\n';
        }
        sqlite3_finalize(s);
        inputs += '\x1e';
    };
    add("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid");
    if (!planSteps(db, "SELECT 1 FROM sqlite_stat1").empty()) add("SELECT * FROM sqlite_stat1 ORDER BY rowid");
    return inputs;
}

}  // namespace

AreaSideIndex::ListOrder AreaSideIndex::listOrder(const std::string& file, const std::string& table,
                                                  const std::string& column, const std::string& head,
                                                  long long longest) {
    ListOrder order;
    if (longest < 1) return order;  // unknown: the statement answers
    const int most = int(std::min<long long>(longest, kLongestList));
    sqlite3* db = openReadOnly(file);
    if (!db) return order;
    // The same schema and statistics give the same plans: probed once. The
    // store is never destroyed: an index build may still run on a worker
    // when the program's static objects go at exit.
    static std::mutex& knownMutex = *new std::mutex;
    static std::map<std::string, ListOrder>& known = *new std::map<std::string, ListOrder>;
    std::string key = planInputs(db) + '\x1d' + table + '\x1d' + column + '\x1d' + head + '\x1d' +
                      std::to_string(most);
    {
        std::lock_guard<std::mutex> lock(knownMutex);
        const auto at = known.find(key);
        if (at != known.end()) {
            sqlite3_close(db);
            return at->second;
        }
    }
    // One list of the most ids a search can give; a probe takes its head.
    std::string list;
    std::vector<std::size_t> endOf(std::size_t(most) + 1, 0);
    {
        char digits[16];
        for (int i = 0; i < most; ++i) {
            if (i) list += ',';
            const auto r = std::to_chars(digits, digits + sizeof digits, i + 2);
            list.append(digits, r.ptr);
            endOf[std::size_t(i) + 1] = list.size();
        }
    }
    auto plan = [&](int n) { return orderOf(db, table, column, head, std::string_view(list).substr(0, endOf[n])); };
    if (planSteps(db, "SELECT 1 FROM sqlite_stat4").empty()) {  // else plans by value
        order.below = plan(1);
        order.above = plan(most);
    }
    // The shortest list of the longest list's plan, then a check on lists
    // of every order of magnitude.
    int lo = 1, hi = order.below == order.above ? 1 : most;
    while (order.known() && hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (plan(mid) == order.above ? hi : lo) = mid;
    }
    order.from = hi;
    // Lists longer than the table allows are no list a search gives.
    if (most < kLongestList) order.most = most;
    for (int n : {2, 3, 10, 100, 1000, 10000, 100000, hi - 1, hi, hi + 1})
        if (order.known() && n >= 1 && n <= most && plan(n) != order(std::size_t(n))) order = {};
    sqlite3_close(db);
    std::lock_guard<std::mutex> lock(knownMutex);
    if (known.size() >= 64) known.clear();
    known.emplace(std::move(key), order);
    return order;
}

std::unique_ptr<AreaSideIndex> AreaSideIndex::build(const std::string& file, const std::atomic<bool>* stop,
                                                    std::string* report) {
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<AreaSideIndex> index(new AreaSideIndex);
    index->db_ = openReadOnly(file);
    if (!index->db_) {
        if (report) *report = "area index: cannot open " + file;
        return nullptr;
    }
    sqlite3* db = index->db_;
    {
        sqlite3_stmt* s = nullptr;
        std::string encoding;
        if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            encoding = std::string(columnText(s, 0));
        sqlite3_finalize(s);
        if (encoding != "UTF-8") {
            if (report) *report = "area index: texts of encoding " + encoding + "; the statements answer";
            return nullptr;
        }
    }
    const std::uint32_t most = std::numeric_limits<std::uint32_t>::max() / 16;
    auto place = [](sqlite3_stmt* s) {
        Place p;
        p.id = sqlite3_column_int(s, 0);
        p.typ = sqlite3_column_int(s, 2);
        p.postcode = sqlite3_column_int(s, 3);
        p.x = static_cast<float>(sqlite3_column_double(s, 4));
        p.y = static_cast<float>(sqlite3_column_double(s, 5));
        return p;
    };
    AreaSideIndex& x = *index;
    const std::string all = "%";
    const std::string named = std::string(kPlaceStatement) + kNameCondition;
    const std::string coded = std::string(kPlaceStatement) +
                              rangeCondition(std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
    const std::string streets = std::string(kStreetNameStatement) + kStreetCondition;
    // The segments and areas by row: a walk over the table, checked below.
    const std::string segments = std::string(kSegmentColumns) + "FROM FeatureStreet";
    const std::string areas = "SELECT AreaID, Name, AdminBndyID FROM AdminBndy";
    const bool segmentsWalked = planSteps(db, segments) == std::vector<std::string>{"SCAN FeatureStreet"};
    const bool areasWalked = planSteps(db, areas) == std::vector<std::string>{"SCAN AdminBndy"};

    // The rows of a table, -1 when it cannot be counted.
    auto rowCount = [&](const char* table) -> long long {
        sqlite3_stmt* s = nullptr;
        long long n = -1;
        if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + std::string(table)).c_str(), -1, &s, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return n;
    };
    // The lists of street names hold one id per name row, those of areas
    // two per segment row at most.
    const long long nameRows = rowCount("StreetNames"), segmentRows = rowCount("FeatureStreet");
    const long long longestNames = nameRows, longestAreas = segmentRows < 0 ? -1 : 2 * segmentRows;
    long long rows = 0;
    for (long long n : {rowCount("AdminBndy"), rowCount("PLZ"), nameRows, segmentRows}) rows += std::max(n, 0LL);
    // Each table on a connection of its own, on a thread of its own where
    // the tables are large.
    std::vector<std::function<void()>> readers;
    std::promise<void> namedRead;
    std::future<void> namedDone = namedRead.get_future();
    // The rows as read; kept column by column once all are read.
    Table<Place> namedRows, codedRows;
    Table<Segment> segmentsRead;
    Table<int> areaRowIds;  // the AdminBndyID of each area row read
    readers.emplace_back([&] {
        x.hasNamed_ = readAll(file, named, &all, stop, [&](sqlite3_stmt* s) {
            if (namedRows.size() >= most) return false;
            namedRows.push_back(place(s));
            x.namedTexts_.add(columnText(s, 1));
            return true;
        });
        if (!x.hasNamed_) release(namedRows), release(x.namedTexts_);
        namedRows.shrink_to_fit();
        x.namedTexts_.shrink();
        // From here on the rows are only read: shared with the postcodes.
        namedRead.set_value();
        // The rows that share their name and postcode with another: those
        // of the same key with the same bytes and postcode.
        // A mark's name ends at a NUL byte; a long run counts whole.
        x.namedTwins_.assign(namedRows.size(), false);
        auto shown = [&](std::uint32_t r) {
            const std::string_view t = x.namedTexts_.text(r);
            return t.substr(0, t.find('\0'));
        };
        x.namedTexts_.sort([&](const std::uint32_t* begin, const std::uint32_t* end) {
            if (end - begin > 64) {
                for (const std::uint32_t* a = begin; a != end; ++a) x.namedTwins_[*a] = true;
                return;
            }
            for (const std::uint32_t* a = begin; a != end; ++a)
                for (const std::uint32_t* b = a + 1; b != end; ++b)
                    if (namedRows[*a].postcode == namedRows[*b].postcode && shown(*a) == shown(*b))
                        x.namedTwins_[*a] = x.namedTwins_[*b] = true;
        });
    });
    readers.emplace_back([&] {
        x.hasCoded_ = readAll(file, coded, nullptr, stop, [&](sqlite3_stmt* s) {
            if (codedRows.size() >= most) return false;
            // A postcode that is no whole number of the engine's range is
            // left to the statement.
            if (!wholeInt(s, 3)) return false;
            codedRows.push_back(place(s));
            x.codedTexts_.add(columnText(s, 1));
            return true;
        });
        if (!x.hasCoded_) release(codedRows), release(x.codedTexts_);
        x.codeOrder_ = ranksByKey(codedRows.size(), [&](std::uint32_t r) { return codedRows[r].postcode; });
        namedDone.wait();
        x.shareCodedRows(namedRows, codedRows);
    });
    readers.emplace_back([&] {
        Table<int> ids;
        x.hasStreets_ = readAll(file, streets, &all, stop, [&](sqlite3_stmt* s) {
            if (ids.size() >= most) return false;
            ids.push_back(sqlite3_column_int(s, 0));
            x.streetTexts_.add(columnText(s, 1));
            return true;
        });
        if (!x.hasStreets_) release(ids), release(x.streetTexts_);
        x.nameIds_.assign(ids.size(), [&](std::size_t i) { return ids[i]; });
        release(ids);
        x.streetTexts_.shrink();
        x.streetTexts_.sort();
    });
    if (segmentsWalked)
        readers.emplace_back([&] {
            x.segmentOrder_ = listOrder(file, "FeatureStreet", "NameID", kSegmentColumns, longestNames);
            if (!x.segmentOrder_.known()) return;
            // Rows whose name id is no whole number are in no list of ids.
            x.hasSegments_ = readAll(file, segments, nullptr, stop, [&](sqlite3_stmt* s) {
                if (segmentsRead.size() >= most) return false;
                if (!wholeInt(s, 1)) return true;
                Segment g;
                g.id = sqlite3_column_int(s, 0);
                g.nameId = sqlite3_column_int(s, 1);
                g.leftStart = sqlite3_column_int(s, 2);
                g.leftEnd = sqlite3_column_int(s, 3);
                g.rightStart = sqlite3_column_int(s, 4);
                g.rightEnd = sqlite3_column_int(s, 5);
                g.leftArea = sqlite3_column_int(s, 6);
                g.rightArea = sqlite3_column_int(s, 7);
                g.x = sqlite3_column_double(s, 8);
                g.y = sqlite3_column_double(s, 9);
                g.leftPostalCode = sqlite3_column_int(s, 10);
                g.rightPostalCode = sqlite3_column_int(s, 11);
                g.flags = int(sqlite3_column_int64(s, 12));
                segmentsRead.push_back(g);
                return true;
            });
            if (!x.hasSegments_) {
                release(segmentsRead);
                return;
            }
            // Ids ascending by row (as a key of the table walks) are distinct.
            x.segmentIdsDistinct_ =
                std::adjacent_find(segmentsRead.begin(), segmentsRead.end(),
                                   [](const Segment& a, const Segment& b) { return a.id >= b.id; }) == segmentsRead.end();
            x.byName_ = ranksByKey(segmentsRead.size(), [&](std::uint32_t r) { return segmentsRead[r].nameId; });
            x.segments_.assign(segmentsRead);
            x.segmentNameIds_.assign(segmentsRead.size(), [&](std::size_t i) { return segmentsRead[i].nameId; });
            release(segmentsRead);
        });
    if (areasWalked)
        readers.emplace_back([&] {
            x.areaOrder_ = listOrder(file, "AdminBndy", "AreaID", kAreaColumns, longestAreas);
            if (!x.areaOrder_.known()) return;
            x.hasAreas_ = readAll(file, areas, nullptr, stop, [&](sqlite3_stmt* s) {
                if (x.areaAt_.size() >= most) return false;
                if (!wholeInt(s, 0)) return true;
                x.areaAt_.push_back({sqlite3_column_int(s, 0), x.areaTexts_.size(), 1});
                x.areaTexts_.add(columnText(s, 1));
                areaRowIds.push_back(sqlite3_column_int(s, 2));
                return true;
            });
            if (!x.hasAreas_) {
                release(x.areaAt_), release(x.areaTexts_), release(areaRowIds);
                return;
            }
            // Entry i of areaAt_ is row i as yet.
            x.areaByRow_.assign(x.areaAt_.size(), [&](std::size_t i) { return x.areaAt_[i].areaId; });
            // The first row of each area id and the number of its rows.
            // By id, then row (the text of an entry is its row as yet).
            std::sort(x.areaAt_.begin(), x.areaAt_.end(), [](const AreaName& a, const AreaName& b) {
                return a.areaId != b.areaId ? a.areaId < b.areaId : a.text < b.text;
            });
            std::size_t to = 0;
            for (std::size_t i = 0; i < x.areaAt_.size(); ++i) {
                if (to > 0 && x.areaAt_[to - 1].areaId == x.areaAt_[i].areaId)
                    ++x.areaAt_[to - 1].rows;
                else
                    x.areaAt_[to++] = x.areaAt_[i];
            }
            x.areaAt_.resize(to);
            x.areaAt_.shrink_to_fit();
        });
    if (rows < 50000) {
        for (const auto& read : readers) read();
    } else {
        std::vector<std::thread> threads;
        for (const auto& read : readers) threads.emplace_back(read);
        for (std::thread& t : threads) t.join();
    }
    // The area names the place rows hold too are kept there.
    x.shareAreaNames(namedRows, areaRowIds);
    release(areaRowIds);
    x.areaIds_.assign(x.areaAt_.size(), [&](std::size_t i) { return x.areaAt_[i].areaId; });
    x.areaRows_.assign(x.areaAt_.size(), [&](std::size_t i) { return x.areaAt_[i].rows; });
    x.areaText_.resize(x.areaAt_.size());
    for (std::size_t i = 0; i < x.areaAt_.size(); ++i) x.areaText_[i] = x.areaAt_[i].text;
    release(x.areaAt_);
    x.named_.assign(namedRows);
    x.coded_.assign(codedRows);
    release(namedRows), release(codedRows);
    // What the readers' threads sorted with goes back to the system.
    malloc_trim(0);
    if (stop && stop->load()) return nullptr;
    x.namedPlan_ = x.planOf(named, &all);
    x.codedPlan_ = x.planOf(coded, nullptr);
    x.streetPlan_ = x.planOf(streets, &all);
    x.buildMs_ = double(clock.nsecsElapsed()) / 1e6;
    if (report) {
        char line[256];
        const unsigned long tenthsMB = static_cast<unsigned long>(x.bytes() / 100000);
        std::snprintf(line, sizeof line, "area index: %zu places, %zu streets, %zu segments, %lu.%lu MB in %lu ms",
                      x.named_.size(), x.nameIds_.size(), x.segments_.size(), tenthsMB / 10, tenthsMB % 10,
                      static_cast<unsigned long>(x.buildMs_));
        *report = line;
        if (!x.hasNamed_) *report += "; place names by statement";
        if (!x.hasCoded_) *report += "; postcodes by statement";
        if (!x.hasStreets_) *report += "; street names by statement";
        if (!x.hasSegments_) *report += "; segments by statement";
        if (!x.hasAreas_) *report += "; area names by statement";
    }
    return index;
}

void AreaSideIndex::shareCodedRows(const Table<Place>& named, Table<Place>& coded) {
    // Most rows of the postcode statement are rows of the name statement:
    // those are kept once.
    const std::uint32_t shared = std::uint32_t(named.size());
    Table<std::uint32_t> byId(shared);
    for (std::uint32_t r = 0; r < shared; ++r) byId[r] = r;
    auto idOf = [&](const Place& p) { return std::make_pair(p.id, p.postcode); };
    std::sort(byId.begin(), byId.end(),
              [&](std::uint32_t a, std::uint32_t b) { return idOf(named[a]) < idOf(named[b]); });
    Table<Place> own;
    TextPool ownTexts;
    codedRef_.resize(coded.size());
    for (std::uint32_t c = 0; c < coded.size(); ++c) {
        const Place& p = coded[c];
        const std::string_view text = codedTexts_.text(c);
        auto at = std::partition_point(byId.begin(), byId.end(),
                                       [&](std::uint32_t r) { return idOf(named[r]) < idOf(p); });
        for (; at != byId.end() && idOf(named[*at]) == idOf(p); ++at) {
            const Place& n = named[*at];
            if (n.typ == p.typ && n.x == p.x && n.y == p.y && namedTexts_.text(*at) == text) break;
        }
        if (at != byId.end() && idOf(named[*at]) == idOf(p)) {
            codedRef_[c] = *at;
        } else {
            codedRef_[c] = shared + std::uint32_t(own.size());
            own.push_back(p);
            ownTexts.add(text);
        }
    }
    own.shrink_to_fit();
    ownTexts.shrink();
    coded.swap(own);
    codedTexts_.swap(ownTexts);
}

void AreaSideIndex::shareAreaNames(const Table<Place>& named, const Table<int>& rowIds) {
    // The place rows by AdminBndyID, where their ids span little more than
    // their number; an area whose first row is one of them with the same
    // name takes the place row's text.
    Table<std::uint32_t> rankOf;
    long long low = 0;
    if (!named.empty()) {
        const auto [lowest, highest] = std::minmax_element(
            named.begin(), named.end(), [](const Place& a, const Place& b) { return a.id < b.id; });
        low = lowest->id;
        const long long span = (long long)highest->id - low + 1;
        if (span <= 4 * (long long)named.size() + 1024) {
            rankOf.assign(std::size_t(span), kOwnText);
            for (std::uint32_t r = std::uint32_t(named.size()); r-- > 0;)
                rankOf[std::size_t((long long)named[r].id - low)] = r;
        }
    }
    TextPool own;
    for (AreaName& a : areaAt_) {
        const std::string_view text = areaTexts_.text(a.text);
        const long long at = (long long)rowIds[a.text] - low;
        const std::uint32_t r = at >= 0 && at < (long long)rankOf.size() ? rankOf[std::size_t(at)] : kOwnText;
        if (r != kOwnText && namedTexts_.text(r) == text) {
            a.text = r;
        } else {
            a.text = kOwnText | own.size();
            own.add(text);
        }
    }
    own.shrink();
    areaTexts_.swap(own);
}

template <class Record>
void AreaSideIndex::PackedRows<Record>::assign(const Table<Record>& rows) {
    size_ = rows.size();
    rowBytes_ = 2 * sizeof(Coord);
    // Every value is an int: each column fits in 32 bits.
    for (int c = 0; c < kColumns; ++c) {
        columns_[c] = PackedInts::layoutOf(size_, [&](std::size_t i) {
            Record r = rows[i];
            return *r.whole(c);
        });
        offset_[c] = unsigned(rowBytes_);
        rowBytes_ += columns_[c].width;
        base_[c] = std::uint32_t(std::uint64_t(columns_[c].base));
        step_[c] = columns_[c].stepped ? 1 : 0;
        mask_[c] = columns_[c].width >= 4 ? 0xFFFFFFFFu : (std::uint32_t(1) << (8 * columns_[c].width)) - 1;
    }
    // Spare bytes after the last row: a column is read four bytes at once.
    rows_.assign(size_ * rowBytes_ + sizeof(std::uint32_t), 0);
    for (std::size_t i = 0; i < size_; ++i) {
        unsigned char* at = rows_.data() + i * rowBytes_;
        Record r = rows[i];
        std::memcpy(at, &r.x, sizeof(Coord));
        std::memcpy(at + sizeof(Coord), &r.y, sizeof(Coord));
        for (int c = 0; c < kColumns; ++c) PackedInts::put(columns_[c], i, *r.whole(c), at + offset_[c]);
    }
}

template <class Record>
Record AreaSideIndex::PackedRows<Record>::operator[](std::size_t i) const {
    Record r;
    const unsigned char* at = rows_.data() + i * rowBytes_;
    std::memcpy(&r.x, at, sizeof(Coord));
    std::memcpy(&r.y, at + sizeof(Coord), sizeof(Coord));
    for (int c = 0; c < kColumns; ++c) *r.whole(c) = value(i, c, at);
    return r;
}

AreaSideIndex::Place AreaSideIndex::codedRow(std::uint32_t rank, std::string_view* name) const {
    const std::uint32_t at = codedRef_[rank], shared = std::uint32_t(named_.size());
    if (at < shared) {
        if (name) *name = namedTexts_.text(at);
        return named_[at];
    }
    if (name) *name = codedTexts_.text(at - shared);
    return coded_[at - shared];
}

bool AreaSideIndex::placesNamed(const std::string& word, const std::string& pattern, std::size_t limit,
                                const PlaceRow& row, const std::function<void(std::size_t rows)>& rows) const {
    if (!hasNamed_ || planOf(std::string(kPlaceStatement) + kNameCondition, &pattern) != namedPlan_) return false;
    namedTexts_.withPrefix(
        likeKey(word), limit,
        [&](std::uint32_t r) {
            Place p = named_[r];
            p.twinCandidate = namedTwins_[r];
            return row(p, namedTexts_.text(r));
        },
        rows);
    return true;
}

bool AreaSideIndex::placesInRange(int low, int high, std::size_t limit, const PlaceRow& row) const {
    if (!hasCoded_ || planOf(std::string(kPlaceStatement) + rangeCondition(low, high), nullptr) != codedPlan_)
        return false;
    auto postcode = [&](std::uint32_t r) { return codedRow(r, nullptr).postcode; };
    const auto lo = std::partition_point(codeOrder_.begin(), codeOrder_.end(),
                                         [&](std::uint32_t r) { return postcode(r) < low; });
    const auto hi = std::partition_point(lo, codeOrder_.end(), [&](std::uint32_t r) { return postcode(r) <= high; });
    inRankOrder(
        lo, hi, codedRef_.size(), limit, [](std::uint32_t r) { return r; },
        [&](std::uint32_t r) {
            std::string_view name;
            const Place p = codedRow(r, &name);
            return row(p, name);
        },
        [](std::uint32_t) {});
    return true;
}

bool AreaSideIndex::streetNames(const std::string& word, const std::string& pattern, std::size_t limit,
                                const NameRow& row, const std::function<void(std::size_t rows)>& rows) const {
    if (!hasStreets_ || planOf(std::string(kStreetNameStatement) + kStreetCondition, &pattern) != streetPlan_)
        return false;
    streetTexts_.withPrefix(
        likeKey(word), limit, [&](std::uint32_t r) { return row(int(nameIds_[r]), streetTexts_.text(r)); }, rows);
    return true;
}

namespace {

// The set bits of a word, counted in the word itself: without the
// instruction for it (not in the base instruction set) the compiler's own
// count is a call per word.
inline std::uint32_t bitCount(std::uint64_t w) {
#ifdef __POPCNT__
    return std::uint32_t(__builtin_popcountll(w));
#else
    w -= (w >> 1) & 0x5555555555555555ull;
    w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return std::uint32_t((w * 0x0101010101010101ull) >> 56);
#endif
}

// The distinct values of a list, ascending, each with its first position
// in the list, and the rank of a value among them: a bit per value of their
// span (with the number of bits before each word) where the span is short
// or many values are looked up, else a search.
class IdRanks {
public:
    IdRanks(const std::vector<int>& values, bool manyLookups) {
        if (values.empty()) return;
        const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
        low_ = *lowest;
        const long long span = (long long)*highest - low_ + 1;
        if (span <= 64 * (long long)values.size() || (manyLookups && span <= (long long)1 << 27)) {
            bits_.assign(std::size_t((span + 63) / 64), 0);
            // The positions where a value comes first: its bit not yet set.
            std::vector<std::uint32_t> firsts;
            firsts.reserve(values.size());
            for (std::size_t p = 0; p < values.size(); ++p) {
                const std::size_t i = std::size_t((long long)values[p] - low_);
                std::uint64_t& word = bits_[i >> 6];
                const std::uint64_t bit = std::uint64_t(1) << (i & 63);
                if (!(word & bit)) {
                    word |= bit;
                    firsts.push_back(std::uint32_t(p));
                }
            }
            before_.resize(bits_.size());
            std::uint32_t count = 0;
            for (std::size_t w = 0; w < bits_.size(); ++w) {
                before_[w] = count;
                count += bitCount(bits_[w]);
            }
            ids_.reserve(count);
            for (std::size_t w = 0; w < bits_.size(); ++w)
                for (std::uint64_t b = bits_[w]; b; b &= b - 1)
                    ids_.push_back(int(low_ + (long long)(w * 64) + __builtin_ctzll(b)));
            first_.resize(ids_.size());
            for (std::uint32_t p : firsts) first_[std::size_t(rank(values[p]))] = p;
            return;
        }
        std::vector<std::pair<int, std::uint32_t>> byValue(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) byValue[i] = {values[i], std::uint32_t(i)};
        std::sort(byValue.begin(), byValue.end());
        for (std::size_t i = 0; i < byValue.size(); ++i)
            if (i == 0 || byValue[i].first != byValue[i - 1].first) {
                ids_.push_back(byValue[i].first);
                first_.push_back(byValue[i].second);
            }
    }
    const std::vector<int>& ids() const { return ids_; }
    // The first position in the list of the id of that rank.
    std::uint32_t first(std::size_t rank) const { return first_[rank]; }
    // Whether v is one of the ids, without a branch where the ids are bits.
    bool has(int v) const {
        if (bits_.empty()) return rank(v) >= 0;
        const std::uint64_t i = std::uint64_t((long long)v - low_);
        const bool in = i < std::uint64_t(bits_.size()) * 64;
        const std::uint64_t word = bits_[in ? std::size_t(i >> 6) : 0] & (std::uint64_t(0) - std::uint64_t(in));
        return (word >> (i & 63)) & 1;
    }
    // The rank of v among the ids, or -1.
    __attribute__((always_inline)) long long rank(int v) const {
        if (bits_.empty()) return searched(v);
        const long long i = (long long)v - low_;
        if (i < 0 || std::size_t(i >> 6) >= bits_.size()) return -1;
        const std::uint64_t word = bits_[std::size_t(i >> 6)], bit = std::uint64_t(1) << (i & 63);
        if (!(word & bit)) return -1;
        return before_[std::size_t(i >> 6)] + bitCount(word & (bit - 1));
    }

private:
    long long searched(int v) const {
        const auto at = std::lower_bound(ids_.begin(), ids_.end(), v);
        return at != ids_.end() && *at == v ? at - ids_.begin() : -1;
    }
    std::vector<int> ids_;
    std::vector<std::uint32_t> first_;
    long long low_ = 0;
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> before_;
};

std::vector<int> distinctSorted(const std::vector<int>& values) {
    std::vector<int> ids;
    if (values.empty()) return ids;
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const long long low = *lowest, span = (long long)*highest - low + 1;
    if (span > 64 * (long long)values.size()) {
        ids = values;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    }
    // A bit per value of a short span, read in order.
    std::vector<std::uint64_t> bits(std::size_t((span + 63) / 64), 0);
    for (int v : values) {
        const std::size_t i = std::size_t((long long)v - low);
        bits[i >> 6] |= std::uint64_t(1) << (i & 63);
    }
    for (std::size_t w = 0; w < bits.size(); ++w)
        for (std::uint64_t b = bits[w]; b; b &= b - 1)
            ids.push_back(int(low + (long long)(w * 64) + __builtin_ctzll(b)));
    return ids;
}

// The first position from at on whose key is not below the id (keys
// ascending), found in steps that double: the ids of a search come in
// order, mostly close to each other.
template <class Key>
std::size_t firstFrom(std::size_t at, std::size_t end, int id, Key key) {
    // The first of [lo, hi) whose key is not below the id.
    auto within = [&](std::size_t lo, std::size_t hi) {
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (key(mid) < id) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    for (std::size_t step = 1;; step *= 2) {
        if (end - at <= step) return within(at, end);
        const std::size_t probe = at + step;
        if (key(probe) >= id) return within(at, probe);
        at = probe + 1;
    }
}

}  // namespace

bool AreaSideIndex::segmentsNamed(const std::vector<int>& nameIds, std::size_t limit, const SegmentRow& row,
                                  const std::function<void(std::size_t rows)>& rows) const {
    if (!hasSegments_) return false;
    std::size_t given = 0;
    if (limit == 0 || nameIds.empty()) return true;
    const SegmentOrder order = segmentOrder_(nameIds.size());
    if (order == SegmentOrder::None) return false;
    const IdRanks ranks(nameIds, order == SegmentOrder::ByRow);
    const std::vector<int>& ids = ranks.ids();
    if (order == SegmentOrder::ByName) {
        std::size_t at = 0;
        auto nameOf = [&](std::size_t i) { return int(segmentNameIds_[byName_[i]]); };
        for (std::size_t k = 0; k < ids.size(); ++k) {
            const int id = ids[k];
            at = firstFrom(at, byName_.size(), id, nameOf);
            for (; at < byName_.size() && nameOf(at) == id; ++at)
                if (!row(segments_[byName_[at]], ranks.first(k)) || ++given == limit) return true;
        }
        return true;
    }
    // The name ids by row lie apart from the rows: the walk reads only them,
    // and then the rows found, each asked for some rows before it is read.
    // Each row is written down and counted only where its name id is one of
    // the list's (no branch per row), a block of rows at a time, and the
    // count cut to the limit after the block that reaches it.
    const std::size_t n = segments_.size();
    constexpr std::size_t kBlock = 1024;
    std::unique_ptr<std::uint32_t[]> found(new std::uint32_t[std::min(limit, n) + kBlock]);
    std::size_t count = 0;
    for (std::size_t from = 0; from < n && count < limit; from += kBlock)
        segmentNameIds_.scan(from, from + kBlock, [&](std::size_t i, std::int64_t id) {
            found[count] = std::uint32_t(i);
            count += ranks.has(int(id));
            return true;
        });
    count = std::min(count, limit);
    if (rows) rows(count);
    for (std::size_t j = 0; j < count; ++j) {
        if (j + kAhead < count) segments_.prefetch(found[j + kAhead]);
        const Segment g = segments_[found[j]];
        if (!row(g, ranks.first(std::size_t(ranks.rank(g.nameId))))) return true;
    }
    return true;
}

bool AreaSideIndex::firstAreas(const std::vector<int>& areaIds, std::size_t limit, const AreaRow& row,
                               std::vector<int>* rowOf) const {
    if (!hasAreas_) return false;
    const IdRanks ranks(areaIds, true);
    if (areaOrder_(ranks.ids().size()) == SegmentOrder::None) return false;
    // The area ids read without choosing their width for each.
    return areaIds_.withReader([&](auto areaIdAt) { return firstAreasBy(ranks, limit, row, rowOf, areaIds, areaIdAt); });
}

template <class IdRanks, class AreaIdAt>
bool AreaSideIndex::firstAreasBy(const IdRanks& ranks, std::size_t limit, const AreaRow& row, std::vector<int>* rowOf,
                               const std::vector<int>& areaIds, AreaIdAt areaIdAt) const {
    const std::vector<int>& ids = ranks.ids();
    const SegmentOrder order = areaOrder_(ids.size());
    std::vector<std::size_t> found;
    found.reserve(ids.size());
    std::vector<int> rowOfRank(ids.size(), -1);
    std::size_t at = 0;
    const std::size_t areas = areaIds_.size();
    auto idAt = [&](std::size_t i) { return int(areaIdAt(i)); };
    // By area id: the rows of each id until the limit.
    std::size_t rows = 0;
    bool cut = false;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const int id = ids[k];
        at = firstFrom(at, areas, id, idAt);
        if (at == areas || idAt(at) != id) continue;
        if (rows >= limit) {
            cut = true;
            break;
        }
        rowOfRank[k] = int(found.size());
        found.push_back(at);
        rows += std::size_t(areaRows_[at]);
    }
    // A walk by row meets every row of the ids where they are no more than
    // the limit: those are the same areas.
    if (order == SegmentOrder::ByRow && (cut || rows > limit)) {
        found.clear();
        std::fill(rowOfRank.begin(), rowOfRank.end(), -1);
        at = 0;
        // By row: the ids met before the limit.
        std::vector<int> met;
        rows = 0;
        for (std::size_t i = 0; i < areaByRow_.size() && rows < limit; ++i) {
            const int id = int(areaByRow_[i]);
            if (ranks.rank(id) >= 0) {
                met.push_back(id);
                ++rows;
            }
        }
        for (int id : distinctSorted(met)) {
            at = firstFrom(at, areas, id, idAt);
            if (at != areas && idAt(at) == id) {
                rowOfRank[std::size_t(ranks.rank(id))] = int(found.size());
                found.push_back(at);
            }
        }
    }
    auto textOf = [&](std::size_t a) {
        const std::uint32_t text = areaText_[a];
        return std::pair<const TextPool*, std::uint32_t>(text & kOwnText ? &areaTexts_ : &namedTexts_,
                                                         text & ~kOwnText);
    };
    // Each text is asked for in three steps, each a few areas before the
    // next needs what it asked for: the area's entry, the text's place, the
    // text.
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i + 3 * kAhead < found.size()) __builtin_prefetch(&areaText_[found[i + 3 * kAhead]]);
        if (i + 2 * kAhead < found.size()) {
            const auto [pool, rank] = textOf(found[i + 2 * kAhead]);
            pool->prefetchPlace(rank);
        }
        if (i + kAhead < found.size()) {
            const auto [pool, rank] = textOf(found[i + kAhead]);
            pool->prefetch(rank);
        }
        const auto [pool, rank] = textOf(found[i]);
        row(idAt(found[i]), pool->text(rank));
    }
    if (rowOf) {
        rowOf->resize(areaIds.size());
        for (std::size_t i = 0; i < areaIds.size(); ++i) (*rowOf)[i] = rowOfRank[std::size_t(ranks.rank(areaIds[i]))];
    }
    return true;
}

std::size_t AreaSideIndex::bytes() const {
    return named_.bytes() + coded_.bytes() + namedTexts_.bytes() + codedTexts_.bytes() + namedTwins_.capacity() / 8 +
           (codeOrder_.capacity() + codedRef_.capacity() + byName_.capacity()) * sizeof(std::uint32_t) +
           nameIds_.bytes() + streetTexts_.bytes() + segments_.bytes() + segmentNameIds_.bytes() + areaIds_.bytes() +
           areaText_.capacity() * sizeof(std::uint32_t) + areaRows_.bytes() +
           areaTexts_.bytes() + areaByRow_.bytes();
}

}  // namespace search

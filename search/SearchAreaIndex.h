#pragma once
// The side index of the search panel's place and street searches: the rows
// of their name and postcode statements over the feature database's area,
// postcode and street-name tables, the street segments and the first name
// of each area, held in memory.
//
// Each statement is read once with a condition every row passes, in the
// order SQLite lists them; a search takes the rows that its own condition
// keeps from that list. That is the statement's answer as long as SQLite
// walks the tables the same way for both conditions, which is checked for
// every search (the query plans are compared; when they differ the
// statement runs). Names match as the statements' LIKE does: ASCII letters
// without regard to case, any other character as SQLite reads it from the
// stored bytes (a Latin-1 letter on its own reads as the replacement
// character, so all of them match one another).
//
// The segments of a list of street names come in the order of the plan
// SQLite takes for "NameID IN (...)": by name id, then by row, through an
// index on NameID alone, or by row through a walk over the table, which it
// prefers for long lists. Which one for which length of list is found when
// the index is built (the plan depends on the number of ids, not on their
// values, unless the database holds value statistics: then, or when a plan
// is neither, the statement runs). The same holds for the areas by AreaID.
// Only lists as long as the tables allow are probed (one id per street name
// row, two per segment row), once for each schema and statistics.
//
// The index is read through connections of its own, read only, one per
// table, so that building it never holds the feature connection; large
// tables are read each on a thread of its own.

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/SearchSideIndex.h"

namespace search {

// The characters of the text as the LIKE of a UTF-8 database reads them
// (up to a NUL byte), ASCII letters in lower case, written so that one
// character sequence begins with another exactly when its key begins with
// the other's key.
std::string likeKey(std::string_view bytes);

// The statements the index stands for.
extern const char* const kPlaceStatement;      // + "WHERE " condition
extern const char* const kStreetNameStatement;  // + LIKE condition
extern const char* const kSegmentColumns;       // "SELECT <columns> "

// Texts numbered in the order they were added.
class TextPool {
public:
    void add(std::string_view text);
    void shrink();
    std::uint32_t size() const { return std::uint32_t(textAt_.size()); }
    std::string_view text(std::uint32_t rank) const;
    // Asks for the memory of a text that is read soon.
    void prefetch(std::uint32_t rank) const {
        if (rank < textAt_.size()) __builtin_prefetch(texts_.data() + textAt_[rank]);
    }
    // Asks for the memory of where a text is, for a text read later.
    void prefetchPlace(std::uint32_t rank) const {
        if (rank < textAt_.size()) __builtin_prefetch(textAt_.data() + rank);
    }
    std::size_t bytes() const;
    void swap(TextPool& other) {
        texts_.swap(other.texts_);
        textAt_.swap(other.textAt_);
    }

private:
    TableText texts_;
    Table<std::uint32_t> textAt_;
};

// Texts found by the prefix of their key, in the order they were added.
class KeyedTexts : public TextPool {
public:
    // Sorts by key; only reads the texts. run, where given, is called with
    // every run of two or more ranks of the same key (ascending).
    void sort(const std::function<void(const std::uint32_t* begin, const std::uint32_t* end)>& run = {});
    // Calls row with the ranks whose key begins with the prefix, ascending,
    // until it returns false or limit ranks were given; rows, where given,
    // first with the number it gives unless row stops it.
    void withPrefix(std::string_view keyPrefix, std::size_t limit, const std::function<bool(std::uint32_t rank)>& row,
                    const std::function<void(std::size_t rows)>& rows = {}) const;
    std::size_t bytes() const;
    void swap(KeyedTexts& other) {
        TextPool::swap(other);
        sorted_.swap(other.sorted_);
    }

private:
    Table<std::uint32_t> sorted_;  // ranks by key, then rank
};

class AreaSideIndex {
public:
    struct Place {
        int id = 0, typ = 0, postcode = 0;
        float x = 0, y = 0;
        // False where no other row of the table has its name and postcode
        // (it can have no twin among the rows of any search); true where
        // one may.
        bool twinCandidate = true;
        // The whole-number columns, in the order they are stored.
        static constexpr int kWhole = 3;
        int* whole(int c) {
            int* const columns[kWhole] = {&id, &typ, &postcode};
            return columns[c];
        }
    };
    // One row of the segment statement, its columns in order.
    struct Segment {
        double x = 0, y = 0;
        int id = 0, nameId = 0, leftStart = 0, leftEnd = 0, rightStart = 0, rightEnd = 0, leftArea = 0,
            rightArea = 0, leftPostalCode = 0, rightPostalCode = 0, flags = 0;
        static constexpr int kWhole = 11, kNameId = 1;
        int* whole(int c) {
            int* const columns[kWhole] = {&id,       &nameId,    &leftStart,      &leftEnd,         &rightStart, &rightEnd,
                                          &leftArea, &rightArea, &leftPostalCode, &rightPostalCode, &flags};
            return columns[c];
        }
    };
    using PlaceRow = std::function<bool(const Place&, std::string_view name)>;  // false: stop
    using NameRow = std::function<bool(int nameId, std::string_view name)>;
    // With the first position in the list of ids of the segment's name id.
    using SegmentRow = std::function<bool(const Segment&, std::size_t nameAt)>;
    using AreaRow = std::function<void(int areaId, std::string_view name)>;

    // Reads the tables of the database file (read only). Null when it
    // cannot be opened, its texts are not UTF-8 or stop was set; a
    // statement that cannot run leaves its part out.
    static std::unique_ptr<AreaSideIndex> build(const std::string& file, const std::atomic<bool>* stop,
                                                std::string* report);
    ~AreaSideIndex();

    // The rows of the place statement with the name condition (LIKE of the
    // pattern; word is the name typed), at most limit of them, in the
    // statement's order. False when the index cannot answer it.
    // rows, where given, first with the number of rows it gives (unless
    // row stops them).
    bool placesNamed(const std::string& word, const std::string& pattern, std::size_t limit, const PlaceRow& row,
                     const std::function<void(std::size_t rows)>& rows = {}) const;
    // The same with the condition "PLZ BETWEEN low AND high".
    bool placesInRange(int low, int high, std::size_t limit, const PlaceRow& row) const;
    // The rows of the street-name statement; rows, where given, first with
    // their number (unless row stops them).
    bool streetNames(const std::string& word, const std::string& pattern, std::size_t limit, const NameRow& row,
                     const std::function<void(std::size_t rows)>& rows = {}) const;
    // The rows of "SELECT <segment columns> FROM FeatureStreet WHERE NameID
    // IN (nameIds) ", at most limit of them. Where the walk knows how many
    // rows it gives before the first, it tells rows first.
    bool segmentsNamed(const std::vector<int>& nameIds, std::size_t limit, const SegmentRow& row,
                       const std::function<void(std::size_t rows)>& rows = {}) const;
    // Of "SELECT AdminBndyID, AreaID, Name FROM AdminBndy WHERE AreaID IN
    // (areaIds)" the first row of each area id (the one of the lowest row
    // id, whichever way SQLite walks), by area id, within the statement's
    // first limit rows. Nothing reads an entry's AdminBndyID: not kept.
    // rowOf, where given, gets for each position of areaIds the number of
    // the row given for its id, or -1.
    bool firstAreas(const std::vector<int>& areaIds, std::size_t limit, const AreaRow& row,
                    std::vector<int>* rowOf = nullptr) const;
    // Whether no two segments share an id (then no two rows a search gives do).
    bool segmentIdsDistinct() const { return segmentIdsDistinct_; }

    double buildMs() const { return buildMs_; }
    std::size_t bytes() const;

private:
    enum class SegmentOrder { None, ByName, ByRow };
    // The order of "<head> FROM table WHERE column IN (n ids)": below for
    // n < from, else above; none for lists longer than most.
    struct ListOrder {
        SegmentOrder below = SegmentOrder::None, above = SegmentOrder::None;
        int from = 0;
        std::size_t most = std::numeric_limits<std::size_t>::max();
        SegmentOrder operator()(std::size_t n) const {
            return n > most ? SegmentOrder::None : int(n) < from ? below : above;
        }
        bool known() const { return below != SegmentOrder::None && above != SegmentOrder::None; }
    };
    AreaSideIndex() = default;
    // firstAreas with the ids' ranks and the reader of the area ids.
    template <class IdRanks, class AreaIdAt>
    bool firstAreasBy(const IdRanks& ranks, std::size_t limit, const AreaRow& row, std::vector<int>* rowOf,
                    const std::vector<int>& areaIds, AreaIdAt areaIdAt) const;
    std::string planOf(const std::string& sql, const std::string* pattern) const;
    static SegmentOrder orderOf(sqlite3* db, const std::string& table, const std::string& column,
                                const std::string& head, std::string_view list);
    // Probes lists of up to longest ids (the most a search can put in).
    static ListOrder listOrder(const std::string& file, const std::string& table, const std::string& column,
                               const std::string& head, long long longest);
    // Records row by row (the postcodes read places, the street search
    // segments, out of their stored order, and each reads whole rows): the
    // two coordinates as they are, then the whole numbers each in the bytes
    // its column's range takes.
    template <class Record>
    class PackedRows {
    public:
        void assign(const Table<Record>& rows);
        Record operator[](std::size_t i) const;
        int whole(std::size_t i, int c) const { return value(i, c, rows_.data() + i * rowBytes_); }
        std::size_t size() const { return size_; }
        std::size_t bytes() const { return rows_.capacity(); }
        // Asks for the memory of a row that is read soon.
        void prefetch(std::size_t i) const {
            const unsigned char* at = rows_.data() + i * rowBytes_;
            __builtin_prefetch(at);
            __builtin_prefetch(at + rowBytes_ - 1);
        }

    private:
        using Coord = decltype(Record::x);
        static constexpr int kColumns = Record::kWhole;
        // Column c of the row at `at`: four bytes read at once (the rows
        // end in as many spare ones), less those of the next columns. The
        // value is the layout's, in 32 bits as the int it is.
        int value(std::size_t i, int c, const unsigned char* at) const {
            std::uint32_t raw;
            std::memcpy(&raw, at + offset_[c], sizeof raw);
            return int(base_[c] + step_[c] * std::uint32_t(i) + (raw & mask_[c]));
        }
        PackedInts::Layout columns_[kColumns];
        unsigned offset_[kColumns] = {};
        std::uint32_t base_[kColumns] = {}, step_[kColumns] = {}, mask_[kColumns] = {};
        std::size_t rowBytes_ = 0, size_ = 0;
        Table<unsigned char> rows_;
    };
    void shareCodedRows(const Table<Place>& named, Table<Place>& coded);
    void shareAreaNames(const Table<Place>& named, const Table<int>& rowIds);
    Place codedRow(std::uint32_t rank, std::string_view* name) const;

    sqlite3* db_ = nullptr;
    PackedRows<Place> named_, coded_;
    KeyedTexts namedTexts_;
    // Of each place row: whether another row has its name and postcode.
    std::vector<bool> namedTwins_;
    TextPool codedTexts_;
    // The ranks of the postcode statement by postcode, then rank.
    Table<std::uint32_t> codeOrder_;
    // Of each row of the postcode statement: a rank in named_ or, from
    // named_.size() on, in coded_.
    Table<std::uint32_t> codedRef_;
    PackedInts nameIds_;
    KeyedTexts streetTexts_;
    PackedRows<Segment> segments_;               // by row
    PackedInts segmentNameIds_;                  // the segments' name ids, by row
    Table<std::uint32_t> byName_;  // segments by name id, then row
    struct AreaName {
        int areaId;
        // Its first row's name: a rank in namedTexts_, or with kOwnText
        // set one in areaTexts_.
        std::uint32_t text;
        std::uint32_t rows;
    };
    static constexpr std::uint32_t kOwnText = 0x80000000u;
    Table<AreaName> areaAt_;  // while building
    // Of each area id, ascending: its first row's name (as text above) and
    // the number of its rows.
    PackedInts areaIds_;
    Table<std::uint32_t> areaText_;
    PackedInts areaRows_;
    TextPool areaTexts_;
    bool segmentIdsDistinct_ = false;
    bool hasNamed_ = false, hasCoded_ = false, hasStreets_ = false, hasSegments_ = false, hasAreas_ = false;
    ListOrder segmentOrder_, areaOrder_;
    PackedInts areaByRow_;  // the area id of each row that has a whole number
    std::string namedPlan_, codedPlan_, streetPlan_;
    double buildMs_ = 0;
};

}  // namespace search

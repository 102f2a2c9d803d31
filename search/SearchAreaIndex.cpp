#include "search/SearchAreaIndex.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "search/SearchSideIndex.h"

namespace search {

const char* const kPlaceStatement =
    "SELECT a.AdminBndyID,a.Name,a.Typ,p.PLZ,p.X,p.Y FROM AdminBndy a JOIN PLZ p ON a.AreaID = p.AREA_ID "
    "AND a.AreaID > 0 ";
const char* const kStreetNameStatement = "SELECT NameID, Name FROM StreetNames WHERE NameID > 1 AND ";

namespace {

const char* const kNameCondition = "WHERE a.Name LIKE ? ESCAPE '\\'";
const char* const kStreetCondition = "Name LIKE ? ESCAPE '\\'";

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

}  // namespace

std::string likeKey(std::string_view bytes) {
    std::string key;
    key.reserve(bytes.size());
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
    return key;
}

void KeyedTexts::add(std::string_view text) {
    textAt_.push_back(std::uint32_t(texts_.size()));
    texts_.append(text);
    keyAt_.push_back(std::uint32_t(keys_.size()));
    keys_ += likeKey(text);
}

std::string_view KeyedTexts::text(std::uint32_t rank) const {
    const std::size_t end = rank + 1 < textAt_.size() ? textAt_[rank + 1] : texts_.size();
    return std::string_view(texts_).substr(textAt_[rank], end - textAt_[rank]);
}

std::string_view KeyedTexts::key(std::uint32_t rank) const {
    const std::size_t end = rank + 1 < keyAt_.size() ? keyAt_[rank + 1] : keys_.size();
    return std::string_view(keys_).substr(keyAt_[rank], end - keyAt_[rank]);
}

void KeyedTexts::sort() {
    texts_.shrink_to_fit();
    keys_.shrink_to_fit();
    sorted_.resize(size());
    for (std::uint32_t r = 0; r < size(); ++r) sorted_[r] = r;
    std::sort(sorted_.begin(), sorted_.end(), [this](std::uint32_t a, std::uint32_t b) {
        const int c = key(a).compare(key(b));
        return c != 0 ? c < 0 : a < b;
    });
}

std::vector<std::uint32_t> KeyedTexts::withPrefix(std::string_view prefix) const {
    const auto lo = std::lower_bound(sorted_.begin(), sorted_.end(), prefix,
                                     [this](std::uint32_t r, std::string_view p) { return key(r) < p; });
    const auto hi = std::partition_point(lo, sorted_.end(), [&](std::uint32_t r) {
        const std::string_view k = key(r);
        return k.size() >= prefix.size() && k.compare(0, prefix.size(), prefix) == 0;
    });
    std::vector<std::uint32_t> ranks(lo, hi);
    std::sort(ranks.begin(), ranks.end());
    return ranks;
}

std::size_t KeyedTexts::bytes() const {
    return texts_.capacity() + keys_.capacity() +
           (textAt_.capacity() + keyAt_.capacity() + sorted_.capacity()) * sizeof(std::uint32_t);
}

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
    // One statement's rows, all in one reading; false when it cannot run.
    auto read = [&](const std::string& sql, const std::string* pattern, auto&& row) {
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
        return ok;
    };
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
    const std::string all = "%";
    const std::string named = std::string(kPlaceStatement) + kNameCondition;
    index->hasNamed_ = read(named, &all, [&](sqlite3_stmt* s) {
        if (index->named_.size() >= most) return false;
        index->named_.push_back(place(s));
        index->namedTexts_.add(columnText(s, 1));
        return true;
    });
    index->namedPlan_ = index->planOf(named, &all);
    const std::string coded = std::string(kPlaceStatement) +
                              rangeCondition(std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
    index->hasCoded_ = read(coded, nullptr, [&](sqlite3_stmt* s) {
        if (index->coded_.size() >= most) return false;
        // A postcode that is no whole number of the engine's range is left
        // to the statement.
        const sqlite3_int64 code = sqlite3_column_int64(s, 3);
        if (sqlite3_column_type(s, 3) != SQLITE_INTEGER || code < std::numeric_limits<int>::min() ||
            code > std::numeric_limits<int>::max())
            return false;
        index->codeOrder_.emplace_back(int(code), std::uint32_t(index->coded_.size()));
        index->coded_.push_back(place(s));
        index->codedTexts_.add(columnText(s, 1));
        return true;
    });
    index->codedPlan_ = index->planOf(coded, nullptr);
    const std::string streets = std::string(kStreetNameStatement) + kStreetCondition;
    index->hasStreets_ = read(streets, &all, [&](sqlite3_stmt* s) {
        if (index->nameIds_.size() >= most) return false;
        index->nameIds_.push_back(sqlite3_column_int(s, 0));
        index->streetTexts_.add(columnText(s, 1));
        return true;
    });
    index->streetPlan_ = index->planOf(streets, &all);
    if (stop && stop->load()) return nullptr;
    if (!index->hasNamed_) index->named_ = {}, index->namedTexts_ = {};
    if (!index->hasCoded_) index->coded_ = {}, index->codedTexts_ = {}, index->codeOrder_ = {};
    if (!index->hasStreets_) index->nameIds_ = {}, index->streetTexts_ = {};
    index->namedTexts_.sort();
    index->streetTexts_.sort();
    std::sort(index->codeOrder_.begin(), index->codeOrder_.end());
    index->buildMs_ = double(clock.nsecsElapsed()) / 1e6;
    if (report) {
        char line[256];
        const unsigned long tenthsMB = static_cast<unsigned long>(index->bytes() / 100000);
        std::snprintf(line, sizeof line, "area index: %zu places, %zu streets, %lu.%lu MB in %lu ms",
                      index->named_.size(), index->nameIds_.size(), tenthsMB / 10, tenthsMB % 10,
                      static_cast<unsigned long>(index->buildMs_));
        *report = line;
        if (!index->hasNamed_) *report += "; place names by statement";
        if (!index->hasCoded_) *report += "; postcodes by statement";
        if (!index->hasStreets_) *report += "; street names by statement";
    }
    return index;
}

bool AreaSideIndex::placesNamed(const std::string& word, const std::string& pattern, std::size_t limit,
                                const PlaceRow& row) const {
    if (!hasNamed_ || planOf(std::string(kPlaceStatement) + kNameCondition, &pattern) != namedPlan_) return false;
    const std::vector<std::uint32_t> ranks = namedTexts_.withPrefix(likeKey(word));
    for (std::size_t i = 0; i < ranks.size() && i < limit; ++i)
        if (!row(named_[ranks[i]], namedTexts_.text(ranks[i]))) break;
    return true;
}

bool AreaSideIndex::placesInRange(int low, int high, std::size_t limit, const PlaceRow& row) const {
    if (!hasCoded_ || planOf(std::string(kPlaceStatement) + rangeCondition(low, high), nullptr) != codedPlan_)
        return false;
    const auto lo = std::lower_bound(codeOrder_.begin(), codeOrder_.end(), std::make_pair(low, std::uint32_t(0)));
    const auto hi = std::upper_bound(lo, codeOrder_.end(),
                                     std::make_pair(high, std::numeric_limits<std::uint32_t>::max()));
    std::vector<std::uint32_t> ranks;
    ranks.reserve(std::size_t(hi - lo));
    for (auto it = lo; it != hi; ++it) ranks.push_back(it->second);
    std::sort(ranks.begin(), ranks.end());
    for (std::size_t i = 0; i < ranks.size() && i < limit; ++i)
        if (!row(coded_[ranks[i]], codedTexts_.text(ranks[i]))) break;
    return true;
}

bool AreaSideIndex::streetNames(const std::string& word, const std::string& pattern, std::size_t limit,
                                const NameRow& row) const {
    if (!hasStreets_ || planOf(std::string(kStreetNameStatement) + kStreetCondition, &pattern) != streetPlan_)
        return false;
    const std::vector<std::uint32_t> ranks = streetTexts_.withPrefix(likeKey(word));
    for (std::size_t i = 0; i < ranks.size() && i < limit; ++i)
        if (!row(nameIds_[ranks[i]], streetTexts_.text(ranks[i]))) break;
    return true;
}

std::size_t AreaSideIndex::bytes() const {
    return (named_.capacity() + coded_.capacity()) * sizeof(Place) + namedTexts_.bytes() + codedTexts_.bytes() +
           codeOrder_.capacity() * sizeof(codeOrder_[0]) + nameIds_.capacity() * sizeof(int) + streetTexts_.bytes();
}

}  // namespace search

#pragma once
// The side index of the search panel's place and street searches: the rows
// of their name and postcode statements over the feature database's area,
// postcode and street-name tables, held in memory.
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

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace search {

// The characters of the text as the LIKE of a UTF-8 database reads them
// (up to a NUL byte), ASCII letters in lower case, written so that one
// character sequence begins with another exactly when its key begins with
// the other's key.
std::string likeKey(std::string_view bytes);

// The statements the index stands for.
extern const char* const kPlaceStatement;      // + "WHERE " condition
extern const char* const kStreetNameStatement;  // + LIKE condition

// Texts with a key each, found by key prefix.
class KeyedTexts {
public:
    void add(std::string_view text);
    void sort();
    std::uint32_t size() const { return std::uint32_t(textAt_.size()); }
    std::string_view text(std::uint32_t rank) const;
    // The ranks whose key begins with the prefix, ascending.
    std::vector<std::uint32_t> withPrefix(std::string_view keyPrefix) const;
    std::size_t bytes() const;

private:
    std::string_view key(std::uint32_t rank) const;
    std::string texts_, keys_;
    std::vector<std::uint32_t> textAt_, keyAt_, sorted_;
};

class AreaSideIndex {
public:
    struct Place {
        int id = 0, typ = 0, postcode = 0;
        float x = 0, y = 0;
    };
    using PlaceRow = std::function<bool(const Place&, std::string_view name)>;  // false: stop
    using NameRow = std::function<bool(int nameId, std::string_view name)>;

    // Reads the tables of the database file (read only). Null when it
    // cannot be opened, its texts are not UTF-8 or stop was set; a
    // statement that cannot run leaves its part out.
    static std::unique_ptr<AreaSideIndex> build(const std::string& file, const std::atomic<bool>* stop,
                                                std::string* report);
    ~AreaSideIndex();

    // The rows of the place statement with the name condition (LIKE of the
    // pattern; word is the name typed), at most limit of them, in the
    // statement's order. False when the index cannot answer it.
    bool placesNamed(const std::string& word, const std::string& pattern, std::size_t limit,
                     const PlaceRow& row) const;
    // The same with the condition "PLZ BETWEEN low AND high".
    bool placesInRange(int low, int high, std::size_t limit, const PlaceRow& row) const;
    // The rows of the street-name statement.
    bool streetNames(const std::string& word, const std::string& pattern, std::size_t limit,
                     const NameRow& row) const;

    double buildMs() const { return buildMs_; }
    std::size_t bytes() const;

private:
    AreaSideIndex() = default;
    std::string planOf(const std::string& sql, const std::string* pattern) const;

    sqlite3* db_ = nullptr;
    std::vector<Place> named_, coded_;
    KeyedTexts namedTexts_, codedTexts_;
    std::vector<std::pair<int, std::uint32_t>> codeOrder_;  // postcode, rank in coded_
    std::vector<int> nameIds_;
    KeyedTexts streetTexts_;
    bool hasNamed_ = false, hasCoded_ = false, hasStreets_ = false;
    std::string namedPlan_, codedPlan_, streetPlan_;
    double buildMs_ = 0;
};

}  // namespace search

#pragma once
// The records that travel between the search panels, the route-point editor
// and the two search engines: result holders that an engine fills on its
// worker thread and hands over whole (the requester owns them afterwards),
// their items, and the filter record of the older search panel.
//
// Texts read from the search databases are Latin-1 bytes; std::string and
// the fixed character fields hold them as stored, QString fields are built
// with QString::fromLatin1.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "render/streets/StreetShape.h"

// Copies text into a fixed field of the given size: at most size - 1 bytes
// and a terminator.
void copyFixedText(char* field, std::size_t size, const char* text);
template <std::size_t N>
void copyFixedText(char (&field)[N], const std::string& text) {
    copyFixedText(field, N, text.c_str());
}

// The numbers in order, joined by "," ("" for none).
std::string commaList(const std::vector<int>& ids);

// Whole numbers with the index of their first entry, in one table (open
// addressing): no record per number.
class IntIndex {
public:
    void reserve(std::size_t n);
    // Adds key with value unless key is there; true when added.
    bool insert(int key, std::uint32_t value);
    // The value of key, or -1.
    long long find(int key) const;
    std::size_t size() const { return size_; }
    void clear();

private:
    std::size_t slotOf(int key) const;
    struct Slot {
        int key;
        std::uint32_t value;  // plus one; 0: empty
    };
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    int shift_ = 64;
};

// --- Current engine ---------------------------------------------------------

struct FastPlaceResult {
    int id = 0;
    std::vector<int> postcodes;
    std::string name;
};
using FastPlaceResultList = std::vector<FastPlaceResult>;

struct FastStreetResult {
    int id = 0;
    std::string name;
};
using FastStreetResultList = std::vector<FastStreetResult>;

struct FastSearchResult {
    int id = 0;
    int postcode = 0;
    std::string name;
    bool flag = false;
    std::string detail;
    int number = -1;
    double x = 0.0;
    double y = 0.0;
};
using FastSearchResultList = std::vector<FastSearchResult>;

struct SearchResultV6 {
    int id = 0;
    std::string name;
    std::string detail;
    int postcode = 0;
    double x = 0.0;
    double y = 0.0;
};

class SearchResultListV6 {
public:
    // Appends a copy unless an entry has the same name (bytes), the same
    // postcode and lies less than 0.0001 degrees away.
    void addUnique(const SearchResultV6& result);

    std::vector<SearchResultV6> items;
    bool aborted = false;
};

// --- Places and POIs ----------------------------------------------------------

// The name is kept by the holder (PlaceSearchResult) and lives as long as
// it; the shared texts (level, category, place) are shared QStrings.
struct SearchMark {
    int id = 0;
    int type = 0;  // 1 place, 2 POI
    const char* name = "";  // Latin-1
    QString levelText;
    QString categoryText;
    int postcode = -1;  // -1: none
    QString placeText;
    int areaId = -1;
    double x = 0.0;
    double y = 0.0;
    int typeCode = 0;
    // False where the mark can have no twin (no other place has its name
    // and postcode); the filter compares only the others.
    bool twinCandidate = true;

    QString nameText() const { return QString::fromLatin1(name); }
    // The postcode as digits, "" for none.
    QString postcodeText() const { return postcode < 0 ? QString() : QString::number(postcode); }
};

struct PostcodeEntry {
    int areaId = 0;
    int postcode = 0;
};

struct AreaEntry {
    int adminBndyId = 0;
    int areaId = 0;
    QString name;
};

struct SearchParameters {
    int mode = 0;  // 0 everywhere, 1 inside a postcode, 2 inside area, 3 radius around area's centre
    QString text;  // radius in km (mode 3) or postcode (mode 1)
    BBox2D area;   // geographic
    int kind = 0;  // 0 all, 1 places, 2 POIs
    std::vector<int> subtypes;

    QString radiusText() const { return text; }
};

// The texts of a result, each with a NUL after it, in blocks that stay
// where they are: the items point into them.
class ResultTexts {
public:
    // A copy of text up to a NUL byte, at most size - 1 bytes.
    const char* add(std::string_view text, std::size_t size);
    void clear();

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0, room_ = 0;
};

class PlaceSearchResult {
public:
    PlaceSearchResult() = default;
    PlaceSearchResult(const PlaceSearchResult&) = delete;
    PlaceSearchResult& operator=(const PlaceSearchResult&) = delete;

    void release();
    int count() const { return static_cast<int>(items.size()); }
    const SearchMark* at(int index) const;
    // A new item at the end with a copy of name (up to a NUL byte), to be
    // filled in; the items are values in one list (a reference stays valid
    // until the next item is added).
    SearchMark& addItem(std::string_view name);
    void addPostcode(int areaId, int postcode);
    void addArea(int adminBndyId, int areaId, const QString& name);
    std::string postcodeAreaIdList() const;
    std::string areaIdList() const;
    std::string itemAreaIdList() const;
    // Radius or extent filter, area names and postcodes for the items,
    // duplicates of places removed; the entries are dropped afterwards.
    void applyFilter(const SearchParameters* parameters);
    // Removes the items whose position the box does not contain.
    void keepInside(const BBox2D& box);
    // Keeps the items the test passes, in their order.
    template <class Test>
    void keepItems(Test keep) {
        std::size_t to = 0;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (keep(static_cast<const SearchMark&>(items[i]))) {
                if (to != i) items[to] = std::move(items[i]);
                ++to;
            }
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(to), items.end());
    }

    std::vector<std::unique_ptr<PostcodeEntry>> postcodes;
    std::vector<std::unique_ptr<AreaEntry>> areas;
    std::vector<SearchMark> items;
    bool aborted = false;
    int elapsedMs = 0;

private:
    ResultTexts texts_;
};

// --- Streets and addresses ------------------------------------------------------

// The name and place texts are kept by the holder (StreetSearchResult) and
// live as long as it; each is at most the field's size less one byte.
struct StreetResultItem {
    static constexpr std::size_t kNameSize = 255, kPlaceSize = 80;

    int id = 0;
    const char* name = "";
    char houseText[20] = {};
    const char* placeName = "";
    char postcodeText[15] = {};
    int houseNumber = 0;
    double x = 0.0;
    double y = 0.0;
    const StreetShape* shape = nullptr;  // kept by the holder; null: none
};

struct StreetSegment {
    int id = 0;
    int nameId = 0;
    int leftStartNumber = 0;
    int leftEndNumber = 0;
    int rightStartNumber = 0;
    int rightEndNumber = 0;
    int leftArea = 0;
    int rightArea = 0;
    int leftPostalCode = 0;
    int rightPostalCode = 0;
    int leftSideCode = 0;
    int rightSideCode = 0;
    double x = 0.0;
    double y = 0.0;
    std::unique_ptr<StreetShape> shape;
    // Where the holder's entries are given with the segments: the index of
    // the first entry of its name and of its left area, or -1 for none.
    int nameEntry = -1;
    int areaEntry = -1;
};

// An area: its name (at most StreetResultItem::kPlaceSize - 1 bytes) is
// kept by the holder, as the items show it.
struct StreetAreaEntry {
    int adminBndyId = 0;
    int areaId = 0;
    const char* name = "";
};

// A street name: its text (at most 255 bytes) is kept by the holder.
struct StreetNameEntry {
    int nameId = 0;
    const char* text = "";
    std::uint32_t size = 0;
};

class StreetSearchResult {
public:
    StreetSearchResult() = default;
    StreetSearchResult(const StreetSearchResult&) = delete;
    StreetSearchResult& operator=(const StreetSearchResult&) = delete;

    void release();
    int count() const { return static_cast<int>(items.size()); }
    const StreetResultItem* at(int index) const;
    void addArea(int adminBndyId, int areaId, const char* name);
    void addArea(int adminBndyId, int areaId, std::string_view name);  // up to a NUL byte
    void addStreetName(int nameId, const char* name);
    void addStreetName(int nameId, std::string_view name);  // up to a NUL byte
    const char* streetNameText(const StreetNameEntry& entry) const { return entry.text; }
    void addSegment(int id, int nameId, int leftStart, int leftEnd, int rightStart, int rightEnd, int leftArea,
                    int rightArea, double x, double y, int leftPostalCode, int rightPostalCode, int flags);
    // A segment whose id no other segment of the holder has (the caller
    // knows), with the index of its name's first entry.
    StreetSegment& addDistinctSegment(int id, int nameId, int leftStart, int leftEnd, int rightStart, int rightEnd,
                                      int leftArea, int rightArea, double x, double y, int leftPostalCode,
                                      int rightPostalCode, int flags, int nameEntry);
    // An item straight from a segment, as buildItems makes it for a search
    // without a house number and without a filter, with the index of its
    // name's first entry; its place is given by placeItems. For segments
    // whose ids no other segment of the holder has (the caller knows),
    // instead of addDistinctSegment and buildItems.
    void addSegmentItem(int id, int leftStart, int leftEnd, int rightStart, int rightEnd, double x, double y,
                        int leftPostalCode, int rightPostalCode, int nameEntry);
    // The places of the items addSegmentItem made: item i's is the name of
    // area entry areaEntries[entryAt[i]], none where that is -1. The lists
    // are dropped afterwards, as by buildItems.
    void placeItems(const std::vector<int>& areaEntries, const std::vector<std::uint32_t>& entryAt);
    void setSegmentShape(int segmentId, std::unique_ptr<StreetShape> shape);
    void addItem(int id, double x, double y, const char* postcodeText, const char* placeLabel, const char* streetName,
                 const char* houseText, int houseNumber);
    void clearLists();
    std::string nameIdList() const;
    std::string areaIdList() const;
    std::string segmentIdList() const;
    std::string segmentAreaIdList() const;
    std::string segmentNameIdList() const;
    // One item per segment that the parameters keep and that carries the
    // house number (negative: any), placed by interpolation along the shape
    // where it can be; the segment lists are dropped afterwards.
    void buildItems(int houseNumber, const SearchParameters* parameters);

    int elapsedMs = 0;
    IntIndex segmentIds;  // segment id: index in segments
    std::vector<StreetResultItem> items;
    std::vector<StreetSegment> segments;
    std::vector<StreetAreaEntry> areas;
    std::vector<StreetNameEntry> streetNames;
    bool aborted = false;
    // Every segment carries the indexes of its name and area entries.
    bool entriesGiven = false;

private:
    void indexSegments();

    ResultTexts texts_;  // the street names' and the items' texts
    std::vector<std::unique_ptr<StreetShape>> shapes_;  // the items' shapes
    // The house numbers of the last item addSegmentItem made, and their text.
    struct Ranges {
        bool known = false;
        int numbers[4] = {};
        char text[sizeof StreetResultItem::houseText] = {};
    };
    Ranges lastRanges_;
};

/*
 * Collects the hits of place and street searches and turns raw lists of areas, postcodes, names
 * and segments into items ready to show. The lists are filled first; then applyFilter trims and
 * completes the place marks, while street items come from buildItems, or from addSegmentItem
 * followed by placeItems. These closing steps empty the lists, so they come last. Names live in a
 * block store that doesn't move them, which lets items hold bare pointers until release. IntIndex,
 * a small hash table from an int to a position, helps to find entries by id and to drop repeats.
 */
#include "search/SearchRecords.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "coords/CoordManager.h"
#include "features/TreeID.h"

// Cuts the text to size - 1 bytes and ends it with a NUL; null counts as empty. With size 8,
// "Rotterdam" becomes "Rotterd". The cut counts bytes, not characters, and bytes after the
// terminator keep their old content.
void copyFixedText(char* field, std::size_t size, const char* text) {
    if (size == 0)
        return;
    if (!text)
        text = "";
    const std::size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

std::string commaList(const std::vector<int>& ids) {
    return joinIds(ids);
}

// Makes room for n keys with the table at most half full, so a probe soon meets an empty slot. The
// capacity stays a power of two, and shift is 64 minus its exponent: n = 100 gives 256 slots and
// shift 56. A table that is large enough already is left as it is.
void IntIndex::reserve(std::size_t n) {
    std::size_t capacity = 16;
    int shift = 60;
    while (capacity < 2 * n) {
        capacity *= 2;
        --shift;
    }
    if (capacity <= slots_.size())
        return;
    std::vector<Slot> old(capacity, Slot{0, 0});
    old.swap(slots_);
    shift_ = shift;
    // The slot of a key depends on the shift, so each used slot is placed anew. The keys are known
    // to differ, so only a free slot is looked for.
    for (const Slot& s : old)
        if (s.value) {
            std::size_t i = slotOf(s.key);
            while (slots_[i].value)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
        }
}

// Multiplies by a large odd constant and keeps the top bits, which spreads ids that follow each
// other. The result is below the capacity as long as shift_ matches it. An empty table has shift
// 64, which a 64-bit value can't be shifted by, so callers check for or allocate slots first.
std::size_t IntIndex::slotOf(int key) const {
    return std::size_t((std::uint64_t(std::uint32_t(key)) * 0x9E3779B97F4A7C15ull) >> shift_);
}

// Returns false and leaves the stored value as it was when the key is present; the first value of
// a key wins. Growth comes before the probe, because the loop ends only if there is an empty slot.
bool IntIndex::insert(int key, std::uint32_t value) {
    if (2 * (size_ + 1) > slots_.size())
        reserve(std::max<std::size_t>(size_ + 1, 2 * size_));
    std::size_t i = slotOf(key);
    for (; slots_[i].value; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i].key == key)
            return false;
    // Zero marks an empty slot, so values are stored one higher: position 0 is kept as 1, and find
    // takes the one off again.
    slots_[i] = Slot{key, value + 1};
    ++size_;
    return true;
}

// Gives the stored value, or -1 for an unknown key. The result is wider than the stored type, so
// that each position and -1 both fit.
long long IntIndex::find(int key) const {
    if (slots_.empty())
        return -1;
    for (std::size_t i = slotOf(key); slots_[i].value; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i].key == key)
            return (long long)slots_[i].value - 1;
    return -1;
}

void IntIndex::clear() {
    slots_ = {};
    size_ = 0;
    shift_ = 64;
}

void SearchResultListV6::addUnique(const SearchResultV6& result) {
    for (const SearchResultV6& r : items) {
        if (r.name == result.name && r.postcode == result.postcode &&
            std::hypot(r.x - result.x, r.y - result.y) < 0.0001)
            return;
    }
    items.push_back(result);
}

// --- PlaceSearchResult ----------------------------------------------------------

void PlaceSearchResult::release() {
    items.clear();
    areas.clear();
    postcodes.clear();
    texts_.clear();
}

// Asking for one byte more than the name's length keeps the name whole, unless it holds a NUL
// byte, where it ends. Fill in the returned mark before adding another, since the list may move
// its elements as it grows.
SearchMark& PlaceSearchResult::addItem(std::string_view name) {
    SearchMark& m = items.emplace_back();
    m.name = texts_.add(name, name.size() + 1);
    return m;
}

const SearchMark* PlaceSearchResult::at(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return &items[static_cast<std::size_t>(index)];
}

void PlaceSearchResult::addPostcode(int areaId, int postcode) {
    auto e = std::make_unique<PostcodeEntry>();
    e->areaId = areaId;
    e->postcode = postcode;
    postcodes.push_back(std::move(e));
}

void PlaceSearchResult::addArea(int adminBndyId, int areaId, const QString& name) {
    auto e = std::make_unique<AreaEntry>();
    e->adminBndyId = adminBndyId;
    e->areaId = areaId;
    e->name = name;
    areas.push_back(std::move(e));
}

std::string PlaceSearchResult::postcodeAreaIdList() const {
    std::vector<int> ids;
    for (const auto& p : postcodes)
        ids.push_back(p->areaId);
    return commaList(ids);
}

std::string PlaceSearchResult::areaIdList() const {
    std::vector<int> ids;
    for (const auto& a : areas)
        ids.push_back(a->areaId);
    return commaList(ids);
}

// Marks without an area (id 0 or less) are left out, while an area shared by several marks is
// listed once for each of them.
std::string PlaceSearchResult::itemAreaIdList() const {
    std::vector<int> ids;
    for (const auto& i : items)
        if (i.areaId > 0)
            ids.push_back(i.areaId);
    return commaList(ids);
}

void PlaceSearchResult::keepInside(const BBox2D& box) {
    keepItems([&](const SearchMark& m) { return box.contains(P2D(m.x, m.y)); });
}

namespace {

// Centre and radius (metres) of a radius filter, in local 2D coordinates.
void radiusFilter(const SearchParameters& p, P2D& centre, double& radius) {
    const double lon = (p.area.min.x + p.area.max.x) / 2.0;
    const double lat = (p.area.min.y + p.area.max.y) / 2.0;
    centre = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
    bool ok = false;
    radius = p.text.trimmed().toDouble(&ok) * 1000.0;
    if (!ok)
        radius = 0.0;
}

double distanceTo(const P2D& centre, double lon, double lat) {
    const P2D q = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
    return std::hypot(q.x - centre.x, q.y - centre.y);
}

}  // namespace

// Works in a fixed order: filter by place, give each mark its area's name and postcode, then
// remove twins. The twin keys contain the postcode, so they can't be made before the area's
// postcode is in. A null parameters only skips the filter by place.
void PlaceSearchResult::applyFilter(const SearchParameters* parameters) {
    if (parameters && parameters->mode == 3) {
        P2D centre;
        double radius = 0.0;
        radiusFilter(*parameters, centre, radius);
        keepItems([&](const SearchMark& m) { return !(distanceTo(centre, m.x, m.y) > radius); });
    } else if (parameters && parameters->mode == 2) {
        keepInside(parameters->area);
    }
    // The first area of each id, and the first postcode of each area.
    std::unordered_map<int, const AreaEntry*> areaOf;
    // emplace leaves an existing key alone, which is what makes the first entry win. The map
    // points into the entries of areas, so that list must stay untouched until the walk over the
    // marks is done.
    for (const auto& a : areas)
        areaOf.emplace(a->areaId, a.get());
    std::unordered_map<int, int> postcodeOf;
    for (const auto& p : postcodes)
        postcodeOf.emplace(p->areaId, p->postcode);
    // A municipality or part of one goes when another part of a
    // municipality (or a mark of type 4444) has its name and postcode. From
    // the last mark to the first, each against the marks still there: the
    // count of such partners per name and postcode follows the removals.
    // Names compare as their Latin-1 bytes.
    struct TwinKey {
        int postcode;
        std::string_view name;
        bool operator==(const TwinKey&) const = default;
    };
    struct TwinHash {
        std::size_t operator()(const TwinKey& k) const {
            return std::hash<std::string_view>()(k.name) ^
                   std::size_t(std::uint64_t(std::uint32_t(k.postcode)) * 0x9E3779B97F4A7C15ull);
        }
    };
    auto keyOf = [](const SearchMark& m) { return TwinKey{m.postcode, std::string_view(m.name)}; };
    // Only marks whose key's hash another mark shares can be twins: the
    // keys of those alone are compared. In the same walk as the areas (a
    // mark's postcode is its area's from here on).
    auto twinType = [](int type) { return type == 4 || type == 5 || type == 4444; };
    std::vector<std::uint8_t> shared(items.size(), 0);
    bool anyShared = false;
    {
        IntIndex firstOfHash;  // made with the first mark that may have a twin
        for (std::size_t i = 0; i < items.size(); ++i) {
            SearchMark& item = items[i];
            item.placeText.clear();
            if (item.areaId > 0) {
                const auto a = areaOf.find(item.areaId);
                if (a != areaOf.end()) {
                    item.placeText = a->second->name;
                    const auto p = postcodeOf.find(item.areaId);
                    if (p != postcodeOf.end())
                        item.postcode = p->second;
                }
            }
            if (!twinType(item.typeCode) || !item.twinCandidate)
                continue;
            if (firstOfHash.size() == 0)
                firstOfHash.reserve(items.size() - i);
            // The hash is folded to 32 bits to serve as an int key. Equal keys have equal hashes,
            // so no twin is missed; different keys that happen to collide only cost a full
            // comparison later.
            const std::size_t h = TwinHash()(keyOf(item));
            const int key = int(std::uint32_t(h ^ (h >> 32)));
            if (!firstOfHash.insert(key, std::uint32_t(i))) {
                // The insert failed, so find gives the first mark with this hash. Both are
                // flagged, as either may be the one to go.
                shared[i] = shared[std::size_t(firstOfHash.find(key))] = 1;
                anyShared = true;
            }
        }
    }
    // Without a shared hash there can be no twins, so the counting and removal are skipped. The
    // lists are emptied here just as at the normal end.
    if (!anyShared) {
        postcodes.clear();
        areas.clear();
        return;
    }
    std::unordered_map<TwinKey, int, TwinHash> partners;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int type = items[i].typeCode;
        // Types 5 and 4444 count as partners, type 4 doesn't: two marks of type 4 with the same
        // key therefore both stay.
        if (shared[i] && (type == 5 || type == 4444))
            ++partners[keyOf(items[i])];
    }
    std::vector<bool> gone(items.size(), false);
    for (std::size_t i = items.size(); i-- > 0;) {
        const SearchMark& m = items[i];
        if (!shared[i] || (m.typeCode != 4 && m.typeCode != 5))
            continue;
        const auto it = partners.find(keyOf(m));
        if (it == partners.end())
            continue;
        // A mark of type 5 is in the count itself and must not be its own partner. Take types 4,
        // 5, 5 with one key, count 2: the last has one other and goes, count 1; the middle one has
        // none left and stays; the first still has one partner and goes.
        const int others = it->second - (m.typeCode == 5 ? 1 : 0);
        if (others <= 0)
            continue;
        gone[i] = true;
        if (m.typeCode == 5)
            --it->second;
    }
    std::size_t at = 0;
    // The counter stands for the mark's position, so this relies on keepItems asking once for each
    // mark, in list order.
    keepItems([&](const SearchMark&) { return !gone[at++]; });
    postcodes.clear();
    areas.clear();
}

// --- StreetSearchResult -----------------------------------------------------------

namespace {

// At most size - 1 bytes of the text, up to a NUL byte.
std::string_view fixedText(std::string_view text, std::size_t size) {
    return text.substr(0, std::min(text.find('\0'), size - 1));
}

}  // namespace

// Copies the text into the current block and returns a pointer that stays good until clear: a full
// block is left in place and a new one is begun, so nothing stored ever moves. A text too long for
// a normal block gets one of its own size; 70000 bytes take a block of 70001. The unused end of
// the block before is given up.
const char* ResultTexts::add(std::string_view text, std::size_t size) {
    if (size == 0)
        return "";
    text = fixedText(text, size);
    if (text.size() + 1 > room_) {
        constexpr std::size_t kBlock = 64 * 1024;
        room_ = std::max(kBlock, text.size() + 1);
        blocks_.push_back(std::unique_ptr<char[]>(new char[room_]));  // written before it is read
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    text.copy(at, text.size());
    at[text.size()] = '\0';
    used_ += text.size() + 1;
    room_ -= text.size() + 1;
    return at;
}

void ResultTexts::clear() {
    blocks_.clear();
    used_ = room_ = 0;
}

// The items go before the texts and shapes they point to. No item pointer may be used after this
// call.
void StreetSearchResult::release() {
    items.clear();
    clearLists();
    segmentIds.clear();
    texts_.clear();
    shapes_.clear();
}

const StreetResultItem* StreetSearchResult::at(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return &items[static_cast<std::size_t>(index)];
}

void StreetSearchResult::addArea(int adminBndyId, int areaId, const char* name) {
    addArea(adminBndyId, areaId, std::string_view(name ? name : ""));
}

// The name is cut to the size an item shows, so that items can share this pointer without another
// copy.
void StreetSearchResult::addArea(int adminBndyId, int areaId, std::string_view name) {
    areas.push_back(StreetAreaEntry{adminBndyId, areaId, texts_.add(name, StreetResultItem::kPlaceSize)});
}

// A null name adds no entry, unlike in addArea, where null is stored as an empty name.
void StreetSearchResult::addStreetName(int nameId, const char* name) {
    if (name)
        addStreetName(nameId, std::string_view(name));
}

// Ids of 0 or less are refused; buildItems relies on that when it uses 0 as its starting value. Up
// to 255 bytes are kept, and their number is stored so that an item can tell whether it needs a
// shorter copy.
void StreetSearchResult::addStreetName(int nameId, std::string_view name) {
    if (nameId <= 0)
        return;
    const std::string_view text = fixedText(name, 256);
    streetNames.push_back(StreetNameEntry{nameId, texts_.add(text, 256), std::uint32_t(text.size())});
}

namespace {

void fillSegment(StreetSegment* s, int id, int nameId, int leftStart, int leftEnd, int rightStart, int rightEnd,
                 int leftArea, int rightArea, double x, double y, int leftPostalCode, int rightPostalCode, int flags) {
    s->id = id;
    s->nameId = nameId;
    s->leftStartNumber = leftStart;
    s->leftEndNumber = leftEnd;
    s->rightStartNumber = rightStart;
    s->rightEndNumber = rightEnd;
    s->leftArea = leftArea;
    s->rightArea = rightArea;
    s->leftPostalCode = leftPostalCode;
    s->rightPostalCode = rightPostalCode;
    const unsigned f = static_cast<unsigned>(flags);
    // For each side the lower bit gives code 2 and is looked at first, the higher one gives 0, and
    // neither gives 3. Flags with only bit 24 set yield 0 on the left and 3 on the right.
    s->leftSideCode = (f & (1u << 23)) ? 2 : (f & (1u << 24)) ? 0 : 3;
    s->rightSideCode = (f & (1u << 25)) ? 2 : (f & (1u << 26)) ? 0 : 3;
    s->x = x;
    s->y = y;
}

}  // namespace

void StreetSearchResult::addSegment(int id, int nameId, int leftStart, int leftEnd, int rightStart, int rightEnd,
                                    int leftArea, int rightArea, double x, double y, int leftPostalCode,
                                    int rightPostalCode, int flags) {
    // addDistinctSegment doesn't touch the index, so differing sizes show that it has fallen
    // behind and must be rebuilt before ids are checked.
    if (segmentIds.size() != segments.size())
        indexSegments();
    // The position is that of the segment about to be appended, so the insert must come before
    // emplace_back. A segment whose id is known is ignored.
    if (!segmentIds.insert(id, std::uint32_t(segments.size())))
        return;
    fillSegment(&segments.emplace_back(), id, nameId, leftStart, leftEnd, rightStart, rightEnd, leftArea, rightArea, x,
                y, leftPostalCode, rightPostalCode, flags);
}

// Skips the check for repeats, so the caller must see to it that ids differ. nameEntry is a
// position in streetNames. The returned reference holds only until the next segment is added, as
// the vector may move.
StreetSegment& StreetSearchResult::addDistinctSegment(int id, int nameId, int leftStart, int leftEnd, int rightStart,
                                                      int rightEnd, int leftArea, int rightArea, double x, double y,
                                                      int leftPostalCode, int rightPostalCode, int flags,
                                                      int nameEntry) {
    StreetSegment& s = segments.emplace_back();
    fillSegment(&s, id, nameId, leftStart, leftEnd, rightStart, rightEnd, leftArea, rightArea, x, y, leftPostalCode,
                rightPostalCode, flags);
    s.nameEntry = nameEntry;
    return s;
}

void StreetSearchResult::indexSegments() {
    // Distinct segments come without their ids indexed.
    segmentIds.clear();
    segmentIds.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i)
        segmentIds.insert(segments[i].id, std::uint32_t(i));
}

// Takes ownership of the shape; if no segment has the id, the shape is destroyed on return.
void StreetSearchResult::setSegmentShape(int segmentId, std::unique_ptr<StreetShape> shape) {
    if (segmentIds.size() != segments.size())
        indexSegments();
    const long long at = segmentIds.find(segmentId);
    if (at >= 0 && std::size_t(at) < segments.size())
        segments[std::size_t(at)].shape = std::move(shape);
}

void StreetSearchResult::addItem(int id, double x, double y, const char* postcodeText, const char* placeLabel,
                                 const char* streetName, const char* houseText, int houseNumber) {
    StreetResultItem& item = items.emplace_back();
    item.id = id;
    item.x = x;
    item.y = y;
    copyFixedText(item.postcodeText, sizeof item.postcodeText, postcodeText);
    item.placeName = texts_.add(placeLabel ? placeLabel : "", StreetResultItem::kPlaceSize);
    item.name = texts_.add(streetName ? streetName : "", StreetResultItem::kNameSize);
    copyFixedText(item.houseText, sizeof item.houseText, houseText);
    item.houseNumber = houseNumber;
}

// Assigning new vectors gives their memory back, which clear() would keep. Items stay intact,
// since the names they point to belong to texts_ and not to these lists.
void StreetSearchResult::clearLists() {
    entriesGiven = false;
    segments = std::vector<StreetSegment>();
    streetNames = std::vector<StreetNameEntry>();
    areas = std::vector<StreetAreaEntry>();
}

std::string StreetSearchResult::nameIdList() const {
    std::vector<int> ids;
    for (const auto& n : streetNames)
        ids.push_back(n.nameId);
    return commaList(ids);
}

std::string StreetSearchResult::areaIdList() const {
    std::vector<int> ids;
    for (const auto& a : areas)
        ids.push_back(a.areaId);
    return commaList(ids);
}

std::string StreetSearchResult::segmentIdList() const {
    std::vector<int> ids;
    for (const auto& s : segments)
        ids.push_back(s.id);
    return commaList(ids);
}

// Lists each area once, in the order first met, with a segment's right side before its left.
// Segments with left 7, right 9 and then 9 on both sides give 9, 7. The index serves as a set
// here, so its value doesn't matter.
std::string StreetSearchResult::segmentAreaIdList() const {
    std::vector<int> ids;
    IntIndex seen;
    auto add = [&](int id) {
        if (seen.insert(id, 0))
            ids.push_back(id);
    };
    for (const auto& s : segments) {
        if (s.rightArea != s.leftArea)
            add(s.rightArea);
        add(s.leftArea);
    }
    return commaList(ids);
}

std::string StreetSearchResult::segmentNameIdList() const {
    std::vector<int> ids;
    IntIndex seen;
    for (const auto& s : segments)
        if (seen.insert(s.nameId, 0))
            ids.push_back(s.nameId);
    return commaList(ids);
}

namespace {

// "%i" or "%i<between>%i" at `at` (room for 23 bytes), without the cost of a
// format per item; the end of the text.
char* putNumbers(char* at, int first, char between = 0, int second = 0) {
    // The longest int, -2147483648, takes 11 characters, so to_chars can't run out of room. Two of
    // them and the separator make the 23 bytes. No terminator is written; the caller works with
    // the returned end.
    at = std::to_chars(at, at + 11, first).ptr;
    if (between) {
        *at++ = between;
        at = std::to_chars(at, at + 11, second).ptr;
    }
    return at;
}

// The text from `from` to `end` into a fixed field: at most N - 1 bytes and
// a terminator.
template <std::size_t N>
void putFixed(char (&field)[N], const char* from, const char* end) {
    const std::size_t n = std::min(std::size_t(end - from), N - 1);
    std::memcpy(field, from, n);
    field[n] = '\0';
}

// "left range", "right range" or "left range/right range" of a segment's
// numbers into a fixed field.
template <std::size_t N>
void putRanges(char (&field)[N], int leftStart, int leftEnd, int rightStart, int rightEnd) {
    // Two ranges and the slash need at most 47 bytes. A side counts only if both its numbers are
    // above 0: 1, 9, 2, 10 gives "1-9/2-10", and with 0 for the left numbers just "2-10".
    char text[64];
    char* end = text;
    if (leftStart > 0 && leftEnd > 0)
        end = putNumbers(end, leftStart, '-', leftEnd);
    if (rightStart > 0 && rightEnd > 0) {
        if (end != text)
            *end++ = '/';
        end = putNumbers(end, rightStart, '-', rightEnd);
    }
    putFixed(field, text, end);
}

// A segment's postcode, or both where its sides differ, into a fixed field.
template <std::size_t N>
void putPostcodes(char (&field)[N], int left, int right) {
    // A side without a postcode shows none; neither side: no text.
    char text[64];
    char* end = text;
    // Sides 100 and 200 give "100/200", 100 on both gives "100", and 0 with 200 gives "200".
    if (left > 0 && right > 0 && left != right)
        end = putNumbers(text, left, '/', right);
    else if (left > 0 || right > 0)
        end = putNumbers(text, left > 0 ? left : right);
    putFixed(field, text, end);
}

}  // namespace

// Makes an item for a whole segment, hence the house number -1. The entry must be a valid position
// in streetNames, so this has to run before the lists are emptied. The place name is left to
// placeItems.
void StreetSearchResult::addSegmentItem(int id, int leftStart, int leftEnd, int rightStart, int rightEnd, double x,
                                        double y, int leftPostalCode, int rightPostalCode, int nameEntry) {
    StreetResultItem& item = items.emplace_back();
    item.id = id;
    item.houseNumber = -1;
    item.x = x;
    item.y = y;
    // Where a segment has the house numbers of the one before, their text
    // is copied rather than made again.
    const int ranges[4] = {leftStart, leftEnd, rightStart, rightEnd};
    int* const last = lastRanges_.numbers;
    // The remembered text depends on nothing but these four numbers, so it stays right from one
    // search to the next and needs no reset.
    if (!lastRanges_.known || last[0] != ranges[0] || last[1] != ranges[1] || last[2] != ranges[2] ||
        last[3] != ranges[3]) {
        lastRanges_.known = true;
        std::copy(ranges, ranges + 4, last);
        std::memset(lastRanges_.text, 0, sizeof lastRanges_.text);  // zeros after it, as in a new item
        putRanges(lastRanges_.text, leftStart, leftEnd, rightStart, rightEnd);
    }
    std::memcpy(item.houseText, lastRanges_.text, sizeof item.houseText);
    putPostcodes(item.postcodeText, leftPostalCode, rightPostalCode);
    // A name of the entry's full length loses its last byte in the item.
    const StreetNameEntry& n = streetNames[std::size_t(nameEntry)];
    item.name = n.size < StreetResultItem::kNameSize
                    ? n.text
                    : texts_.add(std::string_view(n.text, n.size), StreetResultItem::kNameSize);
}

// For item i, entryAt gives a slot in areaEntries, and that slot gives the position in areas; a
// negative one leaves the place name alone. entryAt must cover all items, counted from the first
// in the list.
void StreetSearchResult::placeItems(const std::vector<int>& areaEntries, const std::vector<std::uint32_t>& entryAt) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (const int e = areaEntries[entryAt[i]]; e >= 0)
            items[i].placeName = areas[std::size_t(e)].name;
    clearLists();
}

// Appends one item for each segment that passes the filters. With a negative, house numbers play
// no part; otherwise only segments whose range takes in house number a count, and the item is
// moved to the estimated spot of that house if the shape allows it.
void StreetSearchResult::buildItems(int a, const SearchParameters* parameters) {
    P2D centre;
    double radius = 0.0;
    if (parameters && parameters->mode == 3)
        radiusFilter(*parameters, centre, radius);
    const CoordManager* coords = CoordManager::instance();
    char text[64];
    // The first area and the first name of each id; a name's text as the
    // items show it copied once per entry where an item needs it (an area's
    // entry already holds its text so).
    IntIndex areaAt, streetAt;
    // When entries are given, the segments carry their positions in areas and streetNames
    // themselves, so no index by id is built.
    if (!entriesGiven) {
        areaAt.reserve(areas.size());
        streetAt.reserve(streetNames.size());
        for (std::size_t i = 0; i < areas.size(); ++i)
            areaAt.insert(areas[i].areaId, std::uint32_t(i));
        for (std::size_t i = 0; i < streetNames.size(); ++i)
            streetAt.insert(streetNames[i].nameId, std::uint32_t(i));
    }
    std::vector<const char*> nameText(streetNames.size(), nullptr);
    auto placeOf = [&](std::size_t i) { return areas[i].name; };
    auto nameOf = [&](std::size_t i) {
        // A name of the entry's full length loses its last byte in the item.
        const StreetNameEntry& n = streetNames[i];
        if (!nameText[i])
            nameText[i] = n.size < StreetResultItem::kNameSize
                              ? n.text
                              : texts_.add(std::string_view(n.text, n.size), StreetResultItem::kNameSize);
        return nameText[i];
    };

    int lastNameId = 0;  // never a street name's id
    const char* lastName = "";
    items.reserve(items.size() + segments.size());
    for (StreetSegment* seg = segments.data(); seg != segments.data() + segments.size(); ++seg) {
        if (parameters && parameters->mode == 3 && distanceTo(centre, seg->x, seg->y) > radius)
            continue;
        if (parameters && parameters->mode == 2 && !parameters->area.contains(P2D(seg->x, seg->y)))
            continue;

        bool left = true;
        int lo = 0, hi = 0;
        if (a >= 0) {
            const bool even = a % 2 == 0;
            // A side is chosen by the parity of its start number, with 0 meaning no numbers. The
            // left is tried first and wins if both sides fit.
            auto fits = [even](int start) { return start != 0 && ((start % 2 == 0) == even); };
            if (fits(seg->leftStartNumber)) {
                left = true;
                lo = seg->leftStartNumber;
                hi = seg->leftEndNumber;
            } else if (fits(seg->rightStartNumber)) {
                left = false;
                lo = seg->rightStartNumber;
                hi = seg->rightEndNumber;
            } else {
                continue;
            }
            // Ranges may run downwards; the test below needs the lower number first.
            if (lo > hi)
                std::swap(lo, hi);
            if (a < lo || a > hi)
                continue;
        }

        StreetResultItem& item = items.emplace_back();
        item.id = seg->id;
        item.houseNumber = a;
        item.x = seg->x;
        item.y = seg->y;

        bool placed = false;
        if (a >= 0 && seg->shape && seg->shape->pointCount() > 1 && seg->shape->length() > 0.0) {
            const double length = seg->shape->length();
            // Spreads the numbers over the line with a margin at both ends, so no house sits on a
            // crossing. For 2 to 10 on a length of 100, number 6 lands at 100 * 5 / 10 = 50,
            // number 2 at 10 and number 10 at 90. The + 2 also keeps the divisor above 0 when lo
            // equals hi.
            const double target = length * (a - lo + 1) / static_cast<double>(hi - lo + 2);
            const std::vector<P2D>& pts = seg->shape->pointList();
            double walked = 0.0;
            bool found = false;
            P2D at, dir;
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                const double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
                const double l = std::hypot(dx, dy);
                // Points that nearly coincide give no usable direction, and dividing by their
                // distance could fail.
                if (l <= 0.0001)
                    continue;
                if (walked + l >= target) {
                    const double t = (target - walked) / l;
                    at = P2D(pts[i].x + dx * t, pts[i].y + dy * t);
                    dir = P2D(dx / l, dy / l);
                    found = true;
                    break;
                }
                walked += l;
            }
            if (found) {
                // Left of the direction is (-dy, dx), right is (dy, -dx).
                const P2D side = left ? P2D(-dir.y, dir.x) : P2D(dir.y, -dir.x);
                const P2D q(at.x + side.x * 10.0, at.y + side.y * 10.0);
                const P2D geo = coords->convert2DToGeo(q.x, q.y, true);
                // A zero coordinate counts as a failed conversion. The item then keeps the
                // segment's own position and shows its ranges instead of the single number.
                if (geo.x != 0.0 && geo.y != 0.0) {
                    item.x = geo.x;
                    item.y = geo.y;
                    putFixed(item.houseText, text, putNumbers(text, a));
                    placed = true;
                }
            }
        }
        if (!placed)
            putRanges(item.houseText, seg->leftStartNumber, seg->leftEndNumber, seg->rightStartNumber,
                      seg->rightEndNumber);
        // The place comes from the left side's area alone, even if the right side lies in another.
        if (const long long at = entriesGiven ? seg->areaEntry : areaAt.find(seg->leftArea); at >= 0)
            item.placeName = placeOf(std::size_t(at));
        // Segments of one name mostly follow each other.
        if (seg->nameId != lastNameId) {
            lastNameId = seg->nameId;
            const long long at = entriesGiven ? seg->nameEntry : streetAt.find(seg->nameId);
            lastName = at >= 0 ? nameOf(std::size_t(at)) : "";
        }
        item.name = lastName;
        putPostcodes(item.postcodeText, seg->leftPostalCode, seg->rightPostalCode);
        // Each segment gives one item at most: its shape moves to the item.
        if (seg->shape)
            item.shape = shapes_.emplace_back(std::move(seg->shape)).get();
    }
    clearLists();
}

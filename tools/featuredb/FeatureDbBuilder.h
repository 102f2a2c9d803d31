#pragma once
// The feature database builder: reads an OpenStreetMap XML file and writes
// the vector features of a product into its folder:
//   features/features.cfg        the settings with a square BBOX around the data
//   Features/FeatureData.dbc     shapes per drawing level, street names and their
//                                label positions, POIs, places, POI categories,
//                                route relations with members and boxes, the
//                                road graph of the offline router
//   Features/FeatureData2.dbc    the search tables of places, streets and addresses
//   Features/designs.cfg         the styles of the street types 1-19
//   Features/Icons/              the icons of the POI categories and the route lists
// Positions are converted to the product's grid (coordinate system and zone).

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "render/streets/StreetShape.h"

class SQLiteConnection;

namespace featuredb {

// The one folder of a product's feature icons, below its folder: the route
// page, the category trees and the POI designs all look there (the designs
// ask for "Features/icons/"; paths below the data folder ignore case).
inline constexpr char kIconFolder[] = "Features/Icons";

using Tags = std::map<std::string, std::string>;  // UTF-8 as in the file

struct OsmNode {
    std::int64_t id = 0;
    double lon = 0.0, lat = 0.0;
    Tags tags;
};

struct OsmWay {
    std::int64_t id = 0;
    std::vector<std::int64_t> nodes;
    Tags tags;
};

struct OsmMember {
    char type = 'w';  // 'n', 'w' or 'r'
    std::int64_t ref = 0;
    std::string role;
};

struct OsmRelation {
    std::int64_t id = 0;
    std::vector<OsmMember> members;
    Tags tags;
};

// An array that grows in blocks of 2^Bits elements: it never moves what it
// holds, so a table of millions of entries grows without a second copy of
// itself (a vector doubling its capacity holds up to three times its size
// while it moves) and without capacity beyond its last block.
template <typename T, unsigned Bits = 16>
class BlockArray {
public:
    void push_back(const T& value) {
        if ((size_ & kMask) == 0 && (size_ >> Bits) == blocks_.size()) blocks_.emplace_back(new T[kBlock]);
        (*this)[size_++] = value;
    }
    void pop_back() { --size_; }
    T& operator[](std::size_t i) { return blocks_[i >> Bits][i & kMask]; }
    const T& operator[](std::size_t i) const { return blocks_[i >> Bits][i & kMask]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        blocks_.clear();
        blocks_.shrink_to_fit();
        size_ = 0;
    }
    // Gives back the blocks beyond the size.
    void trim() {
        blocks_.resize((size_ + kMask) >> Bits);
        blocks_.shrink_to_fit();
    }

private:
    static constexpr std::size_t kBlock = std::size_t(1) << Bits, kMask = kBlock - 1;
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

// The nodes of the data: every node's position in one array sorted by id,
// 16 bytes a node where the positions are those of an OSM file (in units of
// 10^-7 degrees, as osmium keeps them; exactly the degrees it reads), 24
// where one is not; and the nodes that carry tags beside it with their
// tags. A region's millions of nodes, most of them bare corners of ways,
// cost no tag map each.
class NodeTable {
public:
    struct LonLat {
        double lon = 0.0, lat = 0.0;
    };
    using value_type = std::pair<std::int64_t, LonLat>;
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = NodeTable::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;
        struct Arrow {
            value_type value;
            const value_type* operator->() const { return &value; }
        };
        const_iterator() = default;
        const_iterator(const NodeTable* table, std::size_t i) : table_(table), i_(i) {}
        value_type operator*() const { return {table_->idAt(i_), table_->lonLatAt(i_)}; }
        Arrow operator->() const { return {**this}; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { return const_iterator(table_, i_++); }
        const_iterator& operator--() { return --i_, *this; }
        const_iterator& operator+=(difference_type n) {
            return i_ = std::size_t(difference_type(i_) + n), *this;
        }
        const_iterator operator+(difference_type n) const {
            return const_iterator(table_, std::size_t(difference_type(i_) + n));
        }
        difference_type operator-(const const_iterator& o) const {
            return difference_type(i_) - difference_type(o.i_);
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

    private:
        const NodeTable* table_ = nullptr;
        std::size_t i_ = 0;
    };

    // Adds a node; a node of an id added before replaces it. Nodes added in
    // id order (as files list them) go in at the end; others are sorted in
    // by finish(), which a reader of the table must have called after them.
    void add(std::int64_t id, double lon, double lat);
    void add(OsmNode node);
    // The same with a position in units of 10^-7 degrees (an osmium
    // location's); tags: none for a bare node.
    void addFixed(std::int64_t id, std::int32_t x, std::int32_t y, const Tags* tags = nullptr);
    void finish();
    bool finished() const { return sorted_; }
    // Keeps the nodes whose place in id order is marked (all tagged nodes
    // must be), after finish().
    void keepOnly(const std::vector<bool>& keep);

    std::size_t size() const { return exact_ ? fixed_.size() : wide_.size(); }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator find(std::int64_t id) const;
    std::size_t count(std::int64_t id) const { return find(id) != end() ? 1 : 0; }
    // The id and position of the i-th node in id order.
    std::int64_t idAt(std::size_t i) const { return exact_ ? fixed_[i].id : wide_[i].id; }
    LonLat lonLatAt(std::size_t i) const {
        if (!exact_) return {wide_[i].lon, wide_[i].lat};
        const Fixed& f = fixed_[i];
        return {double(f.x) / kPrecision, double(f.y) / kPrecision};
    }
    // The node of an id with its tags (none for a bare one); throws
    // std::out_of_range for an id the data lacks.
    OsmNode at(std::int64_t id) const;
    // The nodes with tags, in id order, each made whole (with its tags in
    // a map) when it is reached; their tags are kept packed, a few bytes a
    // tag.
    class Tagged {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = OsmNode;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = OsmNode;
            const_iterator(const NodeTable* table, std::size_t i) : table_(table), i_(i) {}
            OsmNode operator*() const { return table_->taggedAt(i_); }
            const_iterator& operator++() { return ++i_, *this; }
            bool operator==(const const_iterator& o) const { return i_ == o.i_; }
            bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

        private:
            const NodeTable* table_;
            std::size_t i_;
        };
        explicit Tagged(const NodeTable* table) : table_(table) {}
        const_iterator begin() const { return {table_, 0}; }
        const_iterator end() const { return {table_, size()}; }
        std::size_t size() const { return table_->tagged_.size(); }
        bool empty() const { return size() == 0; }
        OsmNode operator[](std::size_t i) const { return table_->taggedAt(i); }

    private:
        const NodeTable* table_;
    };
    Tagged tagged() const { return Tagged(this); }
    OsmNode taggedAt(std::size_t i) const;
    // The id and position of the i-th tagged node, without its tags.
    std::int64_t taggedId(std::size_t i) const { return idAt(std::size_t(tagged_[i].entry)); }
    LonLat taggedLonLat(std::size_t i) const { return lonLatAt(std::size_t(tagged_[i].entry)); }
    // Whether the i-th tagged node has a tag of each of the keys.
    bool taggedHas(std::size_t i, std::initializer_list<const char*> keys) const;
    std::optional<OsmNode> taggedNode(std::int64_t id) const;

private:
    static constexpr double kPrecision = 10000000;
    struct Fixed {
        std::int64_t id;
        std::int32_t x, y;
    };
    struct Entry {
        std::int64_t id;
        double lon, lat;
    };
    // Adds the entry; true when it replaced the last one (same id).
    bool append(std::int64_t id, double lon, double lat);
    bool appendFixed(std::int64_t id, std::int32_t x, std::int32_t y);
    void addTags(const Tags& tags);
    // From fixed to wide entries, for a position in no unit of the file.
    void widen();
    BlockArray<Fixed> fixed_;
    BlockArray<Entry> wide_;
    bool exact_ = true;
    // A tagged node: the place of its entry and where its tags begin in the
    // pool, each tag as its key's number plus one and its value's number
    // (each in 7-bit groups, low first, the high bit set on all but the
    // last), the list closed by a zero byte. The values are kept once each
    // (a region's addresses share their streets, places, postcodes and
    // house numbers), the pool grows in blocks, and one node's tags lie in
    // one block.
    struct TaggedEntry {
        std::uint64_t entry;
        std::uint64_t tags;
    };
    BlockArray<TaggedEntry> tagged_;
    // Blocks of bytes that never move: the pool's and the values'.
    class Bytes {
    public:
        // Where the bytes lie now, in block number << 32 | offset.
        std::uint64_t add(const char* data, std::size_t size);
        const char* at(std::uint64_t place) const {
            return blocks_[std::size_t(place >> 32)].get() + (place & 0xFFFFFFFFu);
        }

    private:
        static constexpr std::size_t kBlock = std::size_t(1) << 20;
        std::vector<std::unique_ptr<char[]>> blocks_;
        std::size_t used_ = 0, size_ = 0;  // of the last block
    };
    Bytes pool_, valueBytes_;
    std::vector<std::string_view> values_;
    std::unordered_map<std::string_view, std::uint32_t> valueNumbers_;
    std::string scratch_;
    std::vector<std::string> keys_;
    std::map<std::string, std::uint16_t, std::less<>> keyNumbers_;
    bool sorted_ = true;
};

struct OsmData {
    NodeTable nodes;
    std::vector<OsmWay> ways;
    std::vector<OsmRelation> relations;
};

// Reads an OSM file (XML, also compressed) with libosmium. False with a
// message when it cannot be read.
bool readOsmFile(const QString& path, OsmData& data, QString* error);

// The largest input a build takes: the nodes of one way, and the pieces of
// street lines in all cells and levels together (a line crossing n cells of
// a level makes n pieces there). A way beyond either is refused by name.
constexpr std::size_t kMaxWayNodes = 100000;
constexpr std::size_t kMaxShapePieces = 4000000;

struct BuildOptions {
    int coordSystem = 0;  // csGK
    int zone = 3;
    int defaultLevel = 12;
    // The product's area, a square in the grid; empty: a square around the
    // data, widened a little. Data beyond it stays where streets cross it.
    BBox2D area;
    // Numbered places added to the search tables beyond those of the data
    // (a scale-up for measurements).
    int extraPlaces = 0;
    // With made-up names: every added place gets a distinct name of four
    // syllables (some with umlauts) instead of "Weiler <n>", and as many
    // street names of that kind are added to the place search's streets.
    bool madeUpNames = false;
    // With made-up names: the names themselves (Latin-1) by number and kind
    // (salt 0 a place, 1 a street), instead of madeUpName; distinct numbers
    // must give distinct names.
    std::function<std::string(int i, int salt)> extraName;
    // The ground height at a grid position, for the road graph's height
    // gains; none: no gains.
    std::function<double(double x, double y)> height;
    // The caps above (smaller ones for tests).
    std::size_t maxWayNodes = kMaxWayNodes;
    std::size_t maxShapePieces = kMaxShapePieces;
};

// The nodes' grid positions by node id: one sorted array (a region's
// millions of nodes take a third of a tree's memory and are found without
// chasing pointers). Filled in id order, as the data's node map runs.
class GridPositions {
public:
    using Entry = std::pair<std::int64_t, P2D>;
    using const_iterator = std::vector<Entry>::const_iterator;
    // Adds a node after all added before: false for an id not above theirs.
    bool append(std::int64_t id, const P2D& p) {
        if (!entries_.empty() && entries_.back().first >= id) return false;
        entries_.emplace_back(id, p);
        return true;
    }
    void reserve(std::size_t n) { entries_.reserve(n); }
    const_iterator find(std::int64_t id) const {
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                         [](const Entry& e, std::int64_t key) { return e.first < key; });
        return it != entries_.end() && it->first == id ? it : entries_.end();
    }
    std::size_t count(std::int64_t id) const { return find(id) != end() ? 1 : 0; }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;
};

// Finds nodes' grid positions one after the other: a node next to the one
// found before in id order (the nodes of a way often have ids in a row,
// either way round) is found without a search.
class GridLookup {
public:
    explicit GridLookup(const GridPositions& grid) : grid_(grid), last_(grid.end()) {}
    // The position of a node; null for a node without one.
    const P2D* find(std::int64_t id) {
        if (last_ != grid_.end()) {
            if (last_->first == id) return &last_->second;
            if (const auto next = last_ + 1; next != grid_.end() && next->first == id)
                return &(last_ = next)->second;
            if (last_ != grid_.begin())
                if (const auto before = last_ - 1; before->first == id) return &(last_ = before)->second;
        }
        last_ = grid_.find(id);
        return last_ == grid_.end() ? nullptr : &last_->second;
    }

private:
    const GridPositions& grid_;
    GridPositions::const_iterator last_;
};

// The street type (1-19) of a way's tags in the road graph and the search
// tables; 0 for a way that is no street.
int streetTypeOf(const Tags& tags);

// The type of a way's shape and name labels on the map: the street and
// route types of the vector layer chooser (2 motorways, 1 European roads,
// 3 federal, 4 country and 5 district roads, 10 streets in town and tracks,
// 13 footways, 6 aerial ways and ferries, 9 cycle ways), 7 waterways and
// 8 railways; 0 for a way the map does not draw.
int mapLayerTypeOf(const Tags& tags);

// One place of the scale-up as both databases write it: its name, the
// street of its made-up name (none without made-up names), position and
// cell key.
struct ExtraPlace {
    std::string name, street;  // Latin-1
    P2D grid, geo;             // grid position; longitude, latitude
    std::uint32_t tree = 0;
    int postcode = 0;
};
// Settings of a connection that writes a new database file in one go: no
// journal on disk, no waits for the disk, a cache that holds the indexes
// being filled. The file is a temporary one, renamed over the product's
// only when complete, so a write cut short loses nothing.
void prepareBulkWrite(SQLiteConnection* db);

// A way's line simplified for a drawing level (points nearer than the
// tolerance to the line of their neighbours go): in stretches of at most
// 2,000 segments, OpenStreetMap's longest way, whose ends stay, so that a
// longer way takes time in proportion to its length.
StreetShape simplifiedLine(const StreetShape& line, double tolerance);

// Writes "Features/FeatureData2.dbc": empty feature tables and the search
// tables of the places and addresses (grid: the nodes' grid positions).
// The i-th made-up name of the scale-up (salt 0: places, 1: streets);
// distinct for every i below 2^20. Latin-1.
std::string madeUpName(int i, int salt);
bool buildSearchTables(const OsmData& data, const GridPositions& grid, const BBox2D& root,
                       int defLevel, const QString& productFolder,
                       const std::vector<ExtraPlace>& extra, QString* error);

// Writes the area tables of the older search into the feature database:
// AdminBndy (the country, the places as municipalities and their districts),
// PLZ (their postcodes at their positions) and FeatureStreet; POIs get the
// area of their addr:city. treeIdOf gives a grid point's cell key. The
// tables get their indexes from writeAreaIndexes.
bool writeAreaTables(SQLiteConnection* db, const OsmData& data, const GridPositions& grid,
                     const std::function<std::uint32_t(const P2D&)>& treeIdOf);

// The indexes of the area tables, made once all their rows are in (the
// area tables and the scale-up's areas): sorting the rows at once is much
// faster than growing each index row by row.
bool writeAreaIndexes(SQLiteConnection* db);

// The scale-up's place i: its grid position in the root box and postcode.
P2D extraPlaceAt(int i, const BBox2D& root);
int extraPostcode(int i);

// The digits of the longest postcode the data's addresses and places give
// (as written there, leading zeros counted) and the scale-up's; 0 when
// there is none. It is the product's postcode length, with which postcodes
// are shown and typed ones read.
int postcodeLengthOf(const OsmData& data, int extraPlaces);

// The options' scale-up, worked out once for both databases.
std::vector<ExtraPlace> extraPlacesOf(const BBox2D& root, const BuildOptions& options,
                                      const std::function<std::uint32_t(const P2D&)>& treeIdOf);

// With made-up names: the scale-up's places (with their postcodes) and
// streets (one segment each, in no cell) added to the area tables.
bool writeExtraAreas(SQLiteConnection* db, const BuildOptions& options, const std::vector<ExtraPlace>& extra);

// Writes the road graph and the routing parameter table (RoutingTables.cpp)
// into the feature database, the one copy every routing type reads; level
// is the cell level of the graph's keys.
bool writeRoutingTables(SQLiteConnection* db, const OsmData& data, const GridPositions& grid,
                        const BBox2D& root, int level, const BuildOptions& options);

// Writes the feature files of the product folder (replacing older ones),
// with the search database.
bool buildFeatures(const OsmData& data, const QString& productFolder, const BuildOptions& options, QString* error);
// The same with data the build may use up: the nodes it places nothing of
// (the corners of buildings) go once the data's extent is known.
bool buildFeatures(OsmData&& data, const QString& productFolder, const BuildOptions& options, QString* error);

// The longitudes and latitudes the nodes span; false without nodes.
bool geoBounds(const OsmData& data, double& west, double& south, double& east, double& north);

// The grid of a product around the data: Gauss-Krueger in the zone of the
// nodes' centre where its 3-degree zones cover central Europe (zones 2 to
// 5), UTM elsewhere. False with a message when the nodes do not fit one
// zone (more than 3 degrees from its central meridian, or beyond the
// latitudes of the grid).
bool gridForData(const OsmData& data, int& coordSystem, int& zone, QString* error);

// The product's grid from its description (Product.xml.blob in the folder);
// false when it cannot be read.
bool productGrid(const QString& productFolder, int& coordSystem, int& zone);

}  // namespace featuredb

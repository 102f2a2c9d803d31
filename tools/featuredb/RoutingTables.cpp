// The road graph of the offline router and its parameter table, written once
// into the feature database (every routing type reads it there):
//
//   FeatureStreetR           one row per edge: the streets of the data split
//                            at every node that two ways share (or one way
//                            twice) and at their ends; positions in the
//                            grid, length in km, height gain both ways from
//                            the height function of the options, one-way
//                            direction, subnet numbers per routing type and
//                            the property columns of the parameter table;
//                            VecData holds the line in grid coordinates,
//                            VecDataLocal the same line as offsets from its
//                            start (s_lon, s_lat), which single precision
//                            keeps to the millimetre where the grid's
//                            coordinates run into the tens of millions
//   FeatureStreetR_TreeID    every cell at the routing level an edge crosses
//   FeatureStreetSpecialR    the graph's nodes with their cells
// Nodes are numbered 1..N in the order the edges first reach them (the
// router's ids are 32-bit; OpenStreetMap's node ids are not); each edge
// keeps the id of its way in OSM_Way_ID.
//   FeatureStreet_LowTreeID  one row: the nodes' alternative keys are used
//                            (here the same keys)
//   TrackObjectParameter     the routing options of this network
// Texts are stored as Latin-1.

#include <QString>

#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"
#include "render/streets/StreetShape.h"
#include "tools/featuredb/FeatureDbBuilder.h"
#include "UtilsLib/Latin1Text.h"

namespace featuredb {
namespace {

std::string tagText(const Tags& tags, const char* key) {
    const auto it = tags.find(key);
    return it == tags.end() ? std::string() : it->second;
}


// The routing types of the network and the street types each of them must
// not use (as the parameter table's "Typ" row lists them).
struct RoutingType {
    int type;
    std::set<int> excluded;
};
const RoutingType kRoutingTypes[] = {
    {0, {10, 12, 13}},          // bicycle over every way
    {3, {10, 12, 13}},          // bicycle
    {6, {1, 2, 3, 5, 10, 13}},  // car
    {9, {10, 12, 13}},          // walking
};

// The router's virtual nodes and edges are numbered from here.
constexpr std::size_t kFirstVirtualGraphId = 1500000000;

bool routable(int streetType) { return streetType >= 1 && streetType <= 12 && streetType != 10; }

int directionOf(const Tags& tags) {
    const std::string oneway = tagText(tags, "oneway");
    if (oneway == "yes" || oneway == "1" || oneway == "true") return 1;
    if (oneway == "-1" || oneway == "reverse") return 2;
    if (tagText(tags, "junction") == "roundabout") return 1;
    return 0;
}

int flags2Of(const Tags& tags, int streetType) {
    int flags = 0;
    const std::string grade = tagText(tags, "tracktype");
    if (grade == "grade2") flags |= 1;
    if (grade == "grade3" || grade == "grade4" || grade == "grade5") flags |= 2;
    if (!kRoutingTypes[0].excluded.count(streetType)) flags |= 512;
    if (!kRoutingTypes[1].excluded.count(streetType)) flags |= 1024;
    if (!kRoutingTypes[2].excluded.count(streetType)) flags |= 2048;
    return flags;
}

int surfaceOf(int streetType) { return streetType == 1 ? 30 : streetType == 2 ? 20 : 10; }
int trafficOf(int streetType) {
    if (streetType == 11 || streetType == 12) return 3;
    if (streetType == 8 || streetType == 9) return 2;
    if (streetType == 4 || streetType == 6 || streetType == 7) return 1;
    return 0;
}
// 0 easy ... 40 hard by the mean gradient of the climb.
int difficultyOf(int gain, double metres) {
    const double grade = metres > 0 ? gain / metres : 0.0;
    return grade < 0.02 ? 10 : grade < 0.04 ? 20 : grade < 0.06 ? 30 : 40;
}

struct Edge {
    int id = 0;
    std::int64_t way = 0;
    StreetShape shape;
    int type = 0, direction = 0, flags2 = 0;
    int up = 0, down = 0;
    int hiking = 0, cycling = 0, longDistance = 3;
};

// Height gains of a line in both directions, sampled every 20 m.
void gainsOf(const StreetShape& shape, const std::function<double(double, double)>& height, int& up,
             int& down) {
    up = down = 0;
    if (!height) return;
    const double length = shape.length();
    const int steps = std::max(1, int(std::ceil(length / 20.0)));
    double rise = 0, fall = 0;
    P2D p = shape.firstPoint();
    double h = height(p.x, p.y);
    for (int i = 1; i <= steps; ++i) {
        const P2D q = shape.pointAtDistance(length * i / steps);
        const double hq = height(q.x, q.y);
        if (std::isfinite(hq) && std::isfinite(h)) (hq > h ? rise : fall) += std::fabs(hq - h);
        h = hq;
    }
    up = int(std::lround(rise));
    down = int(std::lround(fall));
}

// Whether the segment a-b touches the box (Liang-Barsky clipping).
bool segmentTouches(const P2D& a, const P2D& b, const BBox2D& box) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.min.x, box.max.x - a.x, a.y - box.min.y, box.max.y - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// The subnet numbers of a routing type: the connected parts of the network
// of the street types it may use, counted from 1 in the order the edges
// first reach them, by node number (1..nodes; 0 for a node that no edge of
// those types reaches). An edge of those types has its start node's number;
// one it must not use has 0.
std::vector<int> subnetsOf(const std::vector<std::uint8_t>& types, const std::vector<std::pair<int, int>>& ends,
                           std::size_t nodes, const std::set<int>& excluded) {
    // Union by size over the graph's own node numbers (1..nodes), with path
    // halving: about constant work per edge, also on a street grid's chains.
    std::vector<int> parent(nodes + 1), size(nodes + 1, 1);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int n) {
        while (parent[size_t(n)] != n) {
            parent[size_t(n)] = parent[size_t(parent[size_t(n)])];
            n = parent[size_t(n)];
        }
        return n;
    };
    for (size_t i = 0; i < ends.size(); ++i) {
        if (excluded.count(types[i])) continue;
        int a = find(ends[i].first), b = find(ends[i].second);
        if (a == b) continue;
        if (size[size_t(a)] < size[size_t(b)]) std::swap(a, b);
        parent[size_t(b)] = a;
        size[size_t(a)] += size[size_t(b)];
    }
    // Numbered in the order the edges first reach a part.
    std::vector<int> numbers(nodes + 1, 0);
    int next = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
        if (excluded.count(types[i])) continue;
        int& number = numbers[size_t(find(ends[i].first))];
        if (!number) number = ++next;
    }
    // Each node's part first (the finds read the parents), then its number.
    for (size_t n = 0; n <= nodes; ++n) size[n] = find(int(n));
    for (size_t n = 0; n <= nodes; ++n) size[n] = numbers[size_t(size[n])];
    return size;
}

struct ParameterRow {
    int id;
    const char* column;
    const char* dataType;
    const char* displayName;  // UTF-8
    const char* description;
    const char* values;
    int dynamicLoad;
    const char* config;
    int use;
};

// Config entries: "|factors street type=factor|excluded street types|".
const ParameterRow kParameters[] = {
    {1, "Typ", "enum", "Routingtyp", "Art der Fortbewegung",
     "0|Fahrrad (alle Wege)|Rad auf allen Wegen;3|Fahrrad|Rad auf Radwegen und Straßen;6|Auto|Straßen;"
     "9|Wandern|Zu Fuß",
     0,
     "0||10:12:13|;0|3=0.8:11=1.5:9=1.2|10:12:13|;0|11=0.9:12=0.8|1:2:3:5:10:13|;"
     "0|1=0.8:2=0.9:11=2:9=1.5|10:12:13|",
     1},
    {2, "PartOfWW", "enum", "Wanderweg", "Wanderwege bevorzugen",
     "0|Egal|Alle Wege;1|Wanderwege|Wanderwege bevorzugen", 0, "0|||;0|1=0.7||", 1},
    {3, "Schwierigkeit_forth|Schwierigkeit_back", "enum2", "Schwierigkeit", "Steigung der Wege",
     "0|Egal|Jede Steigung;10|Leicht|Flache Wege;20|Mittel|Mäßige Steigungen;40|Schwer|Auch steile Wege", 0,
     "0|||;0|20=1.5:30=2:40=3||;0|30=1.5:40=2||;0|||", 1},
    {4, "Fernweg", "enum", "Fernwege", "Fern- und Regionalrouten",
     "1|National|Nationale Routen;"
     "2|Regional|Regionale Routen;3|Alle|Alle Wege",
     0, "0|1=0.7||;0|1=0.8:2=0.8||;0|||", 1},
    {5, "Streckenbeschaffenheit", "slider", "Untergrund", "Beschaffenheit der Wege",
     "0|Egal|Jeder Untergrund;10|Befestigt|Asphalt und Pflaster;20|Gemischt|Auch Feldwege;30|Gelände|Auch "
     "Pfade",
     0, "0|||;0|20=1.5:30=3|30|;0|20=0.9:30=1.3||;0|20=0.9:30=0.8||", 1},
    {6, "Verkehrsbelastung", "enum", "Verkehr", "Verkehrsreiche Straßen",
     "0|Meiden|Verkehr meiden;1|Egal|Jede Straße;2|Wenig|Wenig befahrene Straßen;3|Viel|Hauptstraßen", 0,
     "0|2=1.5:3=3||;0|||;0|3=1.5||;0|3=0.9||", 1},
    {7, "PartOfRW", "bit", "Radwegenetz", "Radwegenetz bevorzugen", "", 0, "", 1},
    {8, "heightdifferenceOptimisation", "bit", "Höhenmeter", "Höhenmeter sparen", "", 0, "", 1},
    {9, "Beleuchtung", "text", "Beleuchtung", "Nur beleuchtete Wege", "", 0, "", 1},
    {10, "Steigung", "enum", "Steigung", "Nicht verwendet", "0|Egal|Egal", 0, "", 0},
    {11, "TableConfig", "TableConfig", "", "",
     "tableTrackObjects|tableTrackObjects_TreeID|tableTrackpoint_Special|tableTrackObjects_LowTreeID", 0,
     "FeatureStreetR|FeatureStreetR_TreeID|FeatureStreetSpecialR|FeatureStreet_LowTreeID", 1},
};

}  // namespace

bool writeRoutingTables(SQLiteConnection* db, const OsmData& data, const GridPositions& grid,
                        const BBox2D& root, int level, const BuildOptions& options) {
    // The cell index is its own key (no second copy of it as an index); the
    // street table's indexes are made once its rows are in.
    const char* tables[] = {
        "CREATE TABLE FeatureStreetR (id INTEGER PRIMARY KEY, startpoint_id INTEGER, endpoint_id INTEGER, "
        "VecData BLOB, Length REAL, Typ INTEGER, Flags2 INTEGER, heightdifference_up INTEGER, "
        "heightdifference_down INTEGER, direction INTEGER, s_lon REAL, s_lat REAL, s_treeid INTEGER, e_lon "
        "REAL, "
        "e_lat REAL, e_treeid INTEGER, type0Routing INTEGER, type3Routing INTEGER, type6Routing INTEGER, "
        "type9Routing INTEGER, PartOfWW INTEGER, Schwierigkeit_forth INTEGER, Schwierigkeit_back INTEGER, "
        "Fernweg INTEGER, Streckenbeschaffenheit INTEGER, Verkehrsbelastung INTEGER, PartOfRW INTEGER, "
        "OSM_Way_ID INTEGER, VecDataLocal BLOB)",
        "CREATE TABLE FeatureStreetR_TreeID (TreeID INTEGER, to_id INTEGER, PRIMARY KEY (TreeID, to_id)) "
        "WITHOUT ROWID",
        "CREATE TABLE FeatureStreetSpecialR (ID INTEGER PRIMARY KEY, lon REAL, lat REAL, TreeID INTEGER, "
        "LowTreeID INTEGER)",
        "CREATE TABLE FeatureStreet_LowTreeID (Level INTEGER)",
        "CREATE TABLE TrackObjectParameter (ID INTEGER PRIMARY KEY, ColumnName TEXT, DataType TEXT, "
        "DisplayName TEXT, Description TEXT, EnumValues TEXT, DynamicLoad INTEGER, Config TEXT, "
        "UseParameter INTEGER)"};
    // One lock for the whole graph: the statements' own locks then cost
    // nothing.
    std::lock_guard<std::recursive_mutex> lock(db->mutex());
    for (const char* sql : tables)
        if (!db->execute(sql)) return false;
    // The rows come in key order, or sorted first: a small page cache does,
    // and the memory goes to the graph of a region's size.
    int cacheSize = 0;
    {
        std::unique_ptr<SQLDataSet> set(db->query("PRAGMA cache_size"));
        if (set && !set->isEof()) cacheSize = set->getInt(0);
    }
    db->execute("PRAGMA cache_size=-8192");
    // The pages the cache let go are small blocks of the heap: give them
    // back, the graph's arrays are blocks of their own.
    malloc_trim(0);
    struct RestoreCache {
        SQLiteConnection* db;
        int size;
        ~RestoreCache() {
            if (size) db->execute(("PRAGMA cache_size=" + std::to_string(size)).c_str());
        }
    } restoreCache{db, cacheSize};
    {
        std::unique_ptr<SQLPreparedCommand> marker(
            db->prepare("INSERT INTO FeatureStreet_LowTreeID VALUES (?)"));
        if (!marker || !marker->bindInt(0, level)) return false;
        marker->execute();
    }

    // Route memberships of the ways.
    std::map<std::int64_t, int> hiking, cycling, longDistance;
    for (const OsmRelation& r : data.relations) {
        if (tagText(r.tags, "type") != "route") continue;
        const std::string route = tagText(r.tags, "route"), network = tagText(r.tags, "network");
        const int reach = network == "icn" || network == "ncn" || network == "iwn" || network == "nwn" ? 1
                          : network == "rcn" || network == "rwn"                                       ? 2
                                                                                                       : 3;
        for (const OsmMember& m : r.members) {
            if (m.type != 'w') continue;
            if (route == "hiking" || route == "foot") hiking[m.ref] = 1;
            if (route == "bicycle") cycling[m.ref] = 1;
            auto [it, added] = longDistance.emplace(m.ref, reach);
            if (!added) it->second = std::min(it->second, reach);
        }
    }

    // The pieces of the routable ways over nodes the data holds: an extract
    // cut out of a larger area lacks the nodes of its ways beyond its edge,
    // and no street runs straight across the gap they leave. A piece is a
    // run of its way's node list.
    struct Piece {
        const OsmWay* way;
        std::size_t first, count;
    };
    std::vector<Piece> pieces;
    std::size_t refCount = 0;
    GridLookup lookup(grid);
    for (const OsmWay& w : data.ways) {
        if (!routable(streetTypeOf(w.tags))) continue;
        std::size_t run = 0;
        for (std::size_t i = 0; i <= w.nodes.size(); ++i) {
            if (i < w.nodes.size() && lookup.find(w.nodes[i])) {
                ++run;
                continue;
            }
            if (run >= 2) {
                pieces.push_back({&w, i - run, run});
                refCount += run;
            }
            run = 0;
        }
    }
    // Graph nodes: the ends of the pieces and every node used twice, as a
    // sorted list; each gets its number when an edge first reaches it.
    std::vector<std::int64_t> graphNodes;
    {
        std::vector<std::int64_t> uses;
        uses.reserve(refCount + 2 * pieces.size());
        for (const Piece& piece : pieces) {
            const std::vector<std::int64_t>& refs = piece.way->nodes;
            uses.insert(uses.end(), refs.begin() + std::ptrdiff_t(piece.first),
                        refs.begin() + std::ptrdiff_t(piece.first + piece.count));
            uses.push_back(refs[piece.first]);
            uses.push_back(refs[piece.first + piece.count - 1]);
        }
        std::sort(uses.begin(), uses.end());
        for (std::size_t i = 0; i + 1 < uses.size();) {
            std::size_t j = i + 1;
            while (j < uses.size() && uses[j] == uses[i]) ++j;
            if (j - i >= 2) graphNodes.push_back(uses[i]);
            i = j;
        }
    }
    // For each node of the pieces, piece after piece, its place in that
    // list, or -1 for a node that is no graph node.
    std::vector<std::int32_t> nodeSlots;
    nodeSlots.reserve(refCount);
    for (const Piece& piece : pieces)
        for (std::size_t i = 0; i < piece.count; ++i) {
            const auto it = std::lower_bound(graphNodes.begin(), graphNodes.end(), piece.way->nodes[piece.first + i]);
            nodeSlots.push_back(it != graphNodes.end() && *it == piece.way->nodes[piece.first + i]
                                ? std::int32_t(it - graphNodes.begin())
                                : -1);
        }
    std::vector<int> numberOf(graphNodes.size(), 0);
    std::vector<std::int64_t>().swap(graphNodes);
    std::size_t nodeCount = 0;
    auto nodeNumber = [&](std::int32_t slot) {
        int& number = numberOf[std::size_t(slot)];
        if (!number) number = int(++nodeCount);
        return number;
    };

    // Walks the edges: a piece is split at its graph nodes; a stretch that
    // comes back to its node without length is no edge. For each edge the
    // visitor gets its piece and the node range [from, to] in it.
    using Visit = std::function<bool(const Piece&, const P2D* const*, const std::int32_t*, std::size_t, std::size_t)>;
    auto forEachEdge = [&](const Visit& visit) {
        std::vector<const P2D*> positions;  // of the piece's nodes
        std::size_t offset = 0;             // of the piece's first node in nodeSlots
        for (const Piece& piece : pieces) {
            const std::vector<std::int64_t>& refs = piece.way->nodes;
            positions.clear();
            for (std::size_t i = 0; i < piece.count; ++i) positions.push_back(lookup.find(refs[piece.first + i]));
            std::size_t from = 0;
            bool moved = false;
            for (std::size_t i = 1; i < piece.count; ++i) {
                moved = moved || positions[i]->x != positions[i - 1]->x || positions[i]->y != positions[i - 1]->y;
                if (i + 1 < piece.count && nodeSlots[offset + i] < 0) continue;
                if (moved && !visit(piece, positions.data(), nodeSlots.data() + offset, from, i)) return false;
                from = i;
                moved = false;
            }
            offset += piece.count;
        }
        return true;
    };

    // First walk: the edges' ends and street types, for the node numbers
    // and the subnets.
    std::vector<std::pair<int, int>> ends;
    std::vector<std::uint8_t> types;
    const Piece* typeOf = nullptr;
    std::uint8_t type = 0;
    forEachEdge([&](const Piece& piece, const P2D* const*, const std::int32_t* slot, std::size_t from, std::size_t to) {
        if (typeOf != &piece) {
            typeOf = &piece;
            type = std::uint8_t(streetTypeOf(piece.way->tags));
        }
        const int a = nodeNumber(slot[from]);
        ends.emplace_back(a, nodeNumber(slot[to]));
        types.push_back(type);
        return true;
    });
    // Room below the router's virtual ids.
    if (ends.size() >= kFirstVirtualGraphId || nodeCount >= kFirstVirtualGraphId) return false;
    // By node number, once for each set of street types the routing types
    // leave out (bicycles and walkers share theirs).
    std::map<std::set<int>, std::vector<int>> subnetsBy;
    for (const RoutingType& t : kRoutingTypes)
        if (!subnetsBy.count(t.excluded)) subnetsBy.emplace(t.excluded, subnetsOf(types, ends, nodeCount, t.excluded));
    std::vector<std::pair<int, int>>().swap(ends);
    std::vector<std::uint8_t>().swap(types);
    // A node beyond the product's area (its streets stay where they cross
    // the edge) takes the cell at the edge nearest to it: the router loads a
    // node's streets by its cell, and a node of cell 0 has none to load.
    auto cellOf = [&](const P2D& p) {
        return FeatureManager::computeTreeId(root, std::clamp(p.x, root.min.x, root.max.x),
                                             std::clamp(p.y, root.min.y, root.max.y), level)
            .code();
    };

    std::unique_ptr<SQLPreparedCommand> insertEdge(db->prepare(
        "INSERT INTO FeatureStreetR VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    std::unique_ptr<SQLPreparedCommand> insertCell(
        db->prepare("INSERT INTO FeatureStreetR_TreeID VALUES (?,?)"));
    std::unique_ptr<SQLPreparedCommand> insertNode(
        db->prepare("INSERT INTO FeatureStreetSpecialR VALUES (?,?,?,?,?)"));
    if (!insertEdge || !insertCell || !insertNode) return false;

    // Second walk: each edge's row, written as it comes.
    std::vector<const std::vector<int>*> subnetsOfType;
    for (const RoutingType& t : kRoutingTypes) subnetsOfType.push_back(&subnetsBy.at(t.excluded));
    bool usable[std::size(kRoutingTypes)] = {};
    const OsmWay* attributesOf = nullptr;
    Edge e;
    int edgeId = 0;
    std::set<std::uint32_t> cells;
    std::size_t nodesWritten = 0;
    const bool written = forEachEdge([&](const Piece& piece, const P2D* const* p, const std::int32_t* slot,
                                         std::size_t from, std::size_t to) {
        const OsmWay& w = *piece.way;
        if (attributesOf != &w) {
            attributesOf = &w;
            e.type = streetTypeOf(w.tags);
            for (std::size_t t = 0; t < std::size(kRoutingTypes); ++t) usable[t] = !kRoutingTypes[t].excluded.count(e.type);
            e.direction = directionOf(w.tags);
            e.flags2 = flags2Of(w.tags, e.type);
            e.hiking = hiking.count(w.id) ? 1 : 0;
            e.cycling = cycling.count(w.id) ? 1 : 0;
            e.longDistance = longDistance.count(w.id) ? longDistance[w.id] : 3;
            e.way = w.id;
        }
        e.id = ++edgeId;
        e.shape = StreetShape();
        for (std::size_t k = from; k <= to; ++k) e.shape.addPoint(*p[k]);
        const int start = nodeNumber(slot[from]);
        const int end = nodeNumber(slot[to]);
        // This walk reaches the nodes in the order of their numbers: each
        // is written when first reached.
        for (const auto& [number, q] : {std::pair{start, p[from]}, std::pair{end, p[to]}}) {
            if (std::size_t(number) != nodesWritten + 1) continue;
            ++nodesWritten;
            insertNode->reset();
            insertNode->bindInt(0, number);
            insertNode->bindDouble(1, q->x);
            insertNode->bindDouble(2, q->y);
            insertNode->bindInt64(3, cellOf(*q));
            insertNode->bindInt64(4, cellOf(*q));
            if (!insertNode->execute()) return false;
        }

        int up = 0, down = 0;
        gainsOf(e.shape, options.height, up, down);
        const double metres = e.shape.length();
        const P2D a = e.shape.firstPoint(), b = e.shape.lastPoint();
        const std::vector<std::uint8_t> blob = e.shape.toBlob();
        StreetShape local;
        for (const P2D& q : e.shape.pointList()) local.addPoint(P2D(q.x - a.x, q.y - a.y));
        const std::vector<std::uint8_t> localBlob = local.toBlob();
        insertEdge->reset();
        int c = 0;
        insertEdge->bindInt(c++, e.id);
        insertEdge->bindInt(c++, start);
        insertEdge->bindInt(c++, end);
        insertEdge->bindBlob(c++, blob.data(), int(blob.size()));
        insertEdge->bindDouble(c++, metres / 1000.0);
        insertEdge->bindInt(c++, e.type);
        insertEdge->bindInt(c++, e.flags2);
        insertEdge->bindInt(c++, up);
        insertEdge->bindInt(c++, down);
        insertEdge->bindInt(c++, e.direction);
        insertEdge->bindDouble(c++, a.x);
        insertEdge->bindDouble(c++, a.y);
        insertEdge->bindInt64(c++, cellOf(a));
        insertEdge->bindDouble(c++, b.x);
        insertEdge->bindDouble(c++, b.y);
        insertEdge->bindInt64(c++, cellOf(b));
        for (std::size_t t = 0; t < subnetsOfType.size(); ++t)
            insertEdge->bindInt(c++, usable[t] ? (*subnetsOfType[t])[std::size_t(start)] : 0);
        insertEdge->bindInt(c++, e.hiking);
        insertEdge->bindInt(c++, difficultyOf(up, metres));
        insertEdge->bindInt(c++, difficultyOf(down, metres));
        insertEdge->bindInt(c++, e.longDistance);
        insertEdge->bindInt(c++, surfaceOf(e.type));
        insertEdge->bindInt(c++, trafficOf(e.type));
        insertEdge->bindInt(c++, e.cycling);
        insertEdge->bindInt64(c++, e.way);
        insertEdge->bindBlob(c++, localBlob.data(), int(localBlob.size()));
        if (!insertEdge->execute()) return false;

        cells.clear();
        const std::vector<P2D>& pts = e.shape.pointList();
        for (size_t k = 0; k + 1 < pts.size(); ++k) {
            for (TreeID id : FeatureManager::computeTreeIdsInBox(root, BBox2D(pts[k], pts[k + 1]), level))
                if (id.isValid() &&
                    segmentTouches(pts[k], pts[k + 1], FeatureManager::computeCellBox(root, id)))
                    cells.insert(id.code());
        }
        for (std::uint32_t cell : cells) {
            insertCell->reset();
            insertCell->bindInt64(0, cell);
            insertCell->bindInt(1, e.id);
            if (!insertCell->execute()) return false;
        }
        return true;
    });
    if (!written || nodesWritten != nodeCount) return false;
    for (const char* sql : {"CREATE INDEX FeatureStreetRStart ON FeatureStreetR (s_treeid)",
                            "CREATE INDEX FeatureStreetREnd ON FeatureStreetR (e_treeid)"})
        if (!db->execute(sql)) return false;

    std::unique_ptr<SQLPreparedCommand> insertParameter(
        db->prepare("INSERT INTO TrackObjectParameter VALUES (?,?,?,?,?,?,?,?,?)"));
    if (!insertParameter) return false;
    for (const ParameterRow& r : kParameters) {
        insertParameter->reset();
        insertParameter->bindInt(0, r.id);
        insertParameter->bindText(1, r.column);
        insertParameter->bindText(2, r.dataType);
        insertParameter->bindText(3, latin1Of(r.displayName).c_str());
        insertParameter->bindText(4, latin1Of(r.description).c_str());
        insertParameter->bindText(5, latin1Of(r.values).c_str());
        insertParameter->bindInt(6, r.dynamicLoad);
        insertParameter->bindText(7, r.config);
        insertParameter->bindInt(8, r.use);
        if (!insertParameter->execute()) return false;
    }
    return true;
}

}  // namespace featuredb

#pragma once
// DBLoader: the offline router's view of the road network in the feature
// database. It reads the routing parameter table (the options the network
// offers with their values, factors and exclusions), finds the edge nearest
// to a map position, and reads the graph lazily, one quadtree cell per first
// visit of a node in it. What it has read stays in memory, in arrays indexed
// by dense node and edge numbers, for the searches that follow as long as
// the filters and the database stay; only the virtual nodes of a search are
// dropped before the next one. Start and end of a route are attached as
// virtual nodes that split their edges.
//
// Positions are grid coordinates of the feature database in metres; edge
// lengths are kilometres. Table and column names that come from the database
// (the parameter table, its table renames) enter statements only when they
// are plain identifiers that exist in the database, and quoted; values are
// bound.
//
// Threads: open, data box, level and subnet filter on the GUI thread while no
// search runs; filters and graph access on the search thread. No lock of its
// own: the connection serialises the database calls.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

class SQLiteConnection;
class SQLPreparedCommand;
class SQLDataSet;

struct ParameterValue {
    std::int32_t value = 0;
    std::string name;
    std::string description;
    std::vector<std::pair<std::int32_t, double>> factors;  // in the order written
    std::vector<std::int32_t> excluded;
    std::vector<std::int32_t> listA, listB;  // kept, not used by routing
};

struct ParameterDescription {
    std::int32_t id = 0;
    std::vector<std::string> columns;
    std::string dataType;
    std::string displayName;
    std::string description;
    std::vector<ParameterValue> values;
    bool dynamicLoad = false;
};

struct GraphNode {
    std::int32_t id = 0;
    double x = 0.0, y = 0.0;
    std::int32_t cell = 0;  // 0 for virtual nodes
    std::set<std::int32_t> edges;
};

struct GraphEdge {
    std::int32_t id = 0;
    std::int32_t type = 0;  // Typ
    std::int32_t startNode = 0;
    double startX = 0.0, startY = 0.0;
    std::int32_t endNode = 0;
    double endX = 0.0, endY = 0.0;
    std::int32_t gainForward = 0;
    std::int32_t gainBackward = 0;
    std::int32_t direction = 0;  // 0 both ways, 1 start to end, 2 end to start
    double length = 0.0;         // km
    std::map<std::string, std::int32_t, std::less<>> properties;
};

// An edge that a position joins the graph on, with its foot point.
struct EdgeCandidate {
    std::int32_t edge = 0, startNode = 0, endNode = 0;
    std::vector<P2D> shape;
    double length = 0.0;
    double distance = 0.0;
    P2D foot{0.0, 0.0};
    std::int32_t subnet = 0;
    bool atNode = false;  // the foot is the point of one of the edge's nodes
};

class DBLoader {
public:
    static constexpr std::int32_t kFirstVirtualId = 1500000000;

    DBLoader();
    virtual ~DBLoader();
    DBLoader(const DBLoader&) = delete;
    DBLoader& operator=(const DBLoader&) = delete;

    // --- Set-up ---------------------------------------------------------------
    // (Re)opens on a connection; null disconnects.
    void open(SQLiteConnection* connection, bool secondSchema, const std::string& schemaName);
    void setDataBox(const BBox2D& box) { dataBox_ = box; }
    void setLevel(int level) { level_ = level; }
    void setSubnetFilter(bool on) { subnetFilter_ = on; }
    // A flag that, once set, stops a cell load between two rows (the cell
    // then stays unloaded), so that a cancelled search ends at once.
    void setCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }
    SQLiteConnection* connection() const { return connection_; }

    // --- Parameter descriptions -------------------------------------------
    int parameterCount() const { return int(parameters_.size()); }
    int findParameter(const std::string& name) const;
    std::vector<std::string> parameterColumns(int i) const;
    std::string parameterDataType(int i) const;
    std::string parameterDisplayName(int i) const;
    std::string parameterDescription(int i) const;
    int valueCount(int i) const;
    // Value, name and description of value j; false (and 0, empty texts) out of range.
    bool valueAt(int i, int j, std::int32_t& value, std::string& name, std::string& description) const;
    const ParameterValue* findValue(int i, std::int32_t value) const;
    const ParameterDescription* parameter(int i) const;

    // The table names in use (after renames).
    const std::string& streetTable() const { return streetTable_; }
    const std::string& cellTable() const { return cellTable_; }
    const std::string& nodeTable() const { return nodeTable_; }
    const std::string& markerTable() const { return markerTable_; }
    bool usesLowKeys() const { return lowKeys_; }
    // The tables of the road graph that the open database lacks (its edges,
    // its nodes); empty without a database.
    std::vector<std::string> missingGraphTables() const;

    // --- Filters of the next search (each rebuilds the statements) ---------
    void setExcludedTypes(const std::vector<std::int32_t>& types, std::int32_t routingType);
    void setExcludedValues(const std::string& column, const std::vector<std::int32_t>& values);
    void clearExcludedValues();
    void setPropertyColumns(const std::vector<std::string>& columns);
    std::int32_t routingType() const { return routingType_; }

    // --- Graph access -------------------------------------------------------
    // Drops the virtual nodes and half-edges of the last search; the graph
    // read from the database stays while the filters stay.
    void clearCaches();
    std::int32_t nearestEdge(const P2D& position, P2D& foot, std::int32_t& startNode, std::int32_t& endNode,
                             std::vector<P2D>& shape, std::int32_t& subnet);
    // Where a route's start or end joins the graph: a position within
    // kOnNode of a node starts at that node (on one of its edges, another
    // than avoidEdge and not a closed loop where it has one); a position
    // within kOnEdge of an edge joins the nearest edge; a position on no
    // edge joins the shortest edge within 5 m of the nearest one. nearestOut
    // (when given) gets the other choice: for a position on no edge the
    // nearest edge, so that the router keeps the shorter edge only where the
    // route is not longer; for a node the edge beside the streets would
    // take, the way out where the node's own edges lead nowhere. Returns
    // the edge id, -1 for none (then also in nearestOut->edge), and sets
    // subnet to the chosen edge's.
    static constexpr double kOnNode = 1.0, kOnEdge = 1.0;  // metres
    std::int32_t attach(const P2D& position, std::int32_t& subnet, EdgeCandidate& chosen,
                        EdgeCandidate* nearestOut = nullptr, std::int32_t avoidEdge = -1);
    std::int32_t nodeCell(std::int32_t node);
    void loadCell(std::int32_t cell);
    std::vector<GraphEdge> outgoingEdges(std::int32_t node, std::int32_t& queryCount);
    std::vector<P2D> edgeRecord(std::int32_t edge, std::int32_t fromNode, std::int32_t toNode,
                                GraphEdge& record);
    std::vector<P2D> edgeShape(std::int32_t edge, std::int32_t fromNode, std::int32_t toNode);
    std::int32_t addVirtualStart(const P2D& position, std::int32_t edge);
    std::int32_t addVirtualEnd(const P2D& position, std::int32_t edge);

    // Cache look-ups (tests): a copy of what is known of the node now, valid
    // until the graph is dropped; the edge until the next edge is read.
    const GraphNode* cachedNode(std::int32_t id) const;
    const GraphEdge* cachedEdge(std::int32_t id) const;
    bool isCellLoaded(std::int32_t cell) const { return loadedCells_.count(cell) != 0; }
    // How many cell queries ran since the graph was last dropped (tests).
    int cellQueryCount() const { return cellQueries_; }

    // --- The graph in memory, by dense index (the search's inner loop) -----
    // Node and edge indices stay valid until the graph is dropped (a filter
    // or the database changes, or a damaged row is read); the node count
    // grows as cells load.
    struct EdgeLink {
        std::int32_t start = 0, end = 0;  // node indices
        std::int32_t direction = 0;
        std::int32_t gainForward = 0, gainBackward = 0;
        double length = 0.0;  // km
        double startX = 0.0, startY = 0.0, endX = 0.0, endY = 0.0;  // as the edge's record
    };
    std::int32_t nodeIndex(std::int32_t id) const {
        const auto it = nodeIndex_.find(id);
        return it == nodeIndex_.end() ? -1 : it->second;
    }
    std::size_t nodeSlotCount() const { return nodeSlots_.size(); }
    std::int32_t nodeIdAt(std::int32_t index) const { return nodeSlots_[std::size_t(index)].id; }
    // Loads the cell of the node at index when it is not loaded yet, adding
    // the cells loaded to queryCount.
    void prepareNode(std::int32_t index, std::int32_t& queryCount) {
        if (!nodeSlots_[std::size_t(index)].ready) prepareSlowly(index, queryCount);
    }
    // The edges known to touch the node, in ascending id order, as edge
    // indices; the search tests direction and ends itself.
    std::span<const std::int32_t> edgesAt(std::int32_t index) const { return nodeSlots_[std::size_t(index)].edges; }
    const EdgeLink& linkAt(std::int32_t edge) const { return edgeSlots_[std::size_t(edge)].link; }
    const GraphEdge& edgeAt(std::int32_t edge) const { return edgeSlots_[std::size_t(edge)].edge; }
    // Whether the edge may be travelled away from the node at index.
    static bool usableFrom(const EdgeLink& l, std::int32_t index) {
        return (l.start == index || l.end == index) &&
               (l.direction == 0 || (l.direction == 1 && l.start == index) || (l.direction == 2 && l.end == index));
    }
    // A row of the graph held an id or value outside its type: the graph is
    // not loaded until the next open (the log names the table and row).
    bool isDamaged() const { return damaged_; }

    // --- Polyline operations ------------------------------------------------
    static double pointDistance(const P2D& a, const P2D& b);
    static double distanceToPolyline(const std::vector<P2D>& shape, const P2D& p, P2D& foot);
    static int nearestSegment(const std::vector<P2D>& shape, const P2D& p, P2D& foot);
    static std::vector<P2D> subPolyline(const std::vector<P2D>& shape, const P2D& from, const P2D& to);
    static double polylineLength(const std::vector<P2D>& shape);
    // The two halves of a line split at its point nearest to position: from
    // the first point to that point and from there to the last point.
    static void splitAt(const std::vector<P2D>& shape, const P2D& position, std::vector<P2D>& first,
                        std::vector<P2D>& second);

    // Whether text is a plain SQL identifier ([A-Za-z_][A-Za-z0-9_]*).
    static bool isPlainName(const std::string& text);

private:
    struct Bound {
        std::unique_ptr<SQLPreparedCommand> command;
        std::vector<std::int32_t> values;     // bound after the leading id
        std::vector<std::string> properties;  // the property columns it reads, in order
    };
    struct VirtualEnd {
        std::int32_t halfA = 0, halfB = 0, node = 0;
        std::vector<P2D> partA, partB;
    };

    // What an integer of a graph row must fit: an id of a real node or edge
    // (1 to kFirstVirtualId - 1), a cell key (0 to INT32_MAX) or any int32.
    enum class IntKind { Id, Cell, Value };
    // Reads an integer of a graph row into out; a value outside its kind
    // marks the database damaged and gives false.
    bool readChecked(SQLDataSet* set, int column, IntKind kind, int pass, const std::string& table,
                     std::int32_t& out);
    // Logs the damaged row once and drops the graph.
    void markDamaged(const std::string& table, std::int64_t row, const std::string& column, std::int64_t value,
                     IntKind kind);
    // The ids of the street and node tables at open: their smallest and
    // largest keys must be ids.
    void checkIdRanges();
    void readParameters();
    void rebuildStatements();
    void deleteStatements();
    // Passes of the current routing type: 0 main, 1 second. A product
    // whose road graph lies in one of its databases only gives it to every
    // routing type.
    std::vector<int> passes() const;
    // Pass 0 or 1 with a second schema; the quoted, schema-qualified table.
    std::string table(int pass, const std::string& name) const;
    // The table as the log names it.
    std::string logName(int pass, const std::string& name) const;
    bool tableExists(int pass, const std::string& name) const;
    // Lower-case column names of a table in a pass.
    std::set<std::string> columnsOf(int pass, const std::string& name) const;
    std::int32_t addVirtual(const P2D& position, std::int32_t edge, VirtualEnd& slot);
    bool readEdgeRow(SQLDataSet* set, int firstProperty, const std::vector<std::string>& properties,
                     int pass, GraphEdge& edge);

    SQLiteConnection* connection_ = nullptr;
    bool secondSchema_ = false;
    std::string schemaName_;
    // Per pass: whether its database holds the street table (read at open).
    bool hasGraph_[2] = {false, false};
    BBox2D dataBox_;
    std::vector<std::unique_ptr<ParameterDescription>> parameters_;
    std::vector<std::string> propertyColumns_;
    std::vector<std::int32_t> excludedTypes_;
    std::int32_t routingType_ = 0;
    std::map<std::string, std::vector<std::int32_t>> excludedValues_;
    std::string streetTable_, cellTable_, markerTable_, nodeTable_;
    int level_ = 12;
    bool lowKeys_ = false;
    bool subnetColumn_ = false;  // the street table has "type0Routing"
    // The street table of a database keeps its lines also as offsets from
    // their start ("VecDataLocal"): those are read, the grid coordinates
    // of "VecData" lose up to a metre in single precision.
    bool localShapes_[2] = {false, false};
    // The street table's columns per pass, read once per open.
    mutable std::set<std::string> streetColumns_[2];
    mutable bool streetColumnsRead_[2] = {false, false};
    struct NodeSlot {
        std::int32_t id = 0;
        std::int32_t cell = 0;  // 0 for virtual nodes
        double x = 0.0, y = 0.0;
        bool ready = false;                // its cell is loaded (or it has none)
        std::vector<std::int32_t> edges;   // edge indices, ascending edge id
    };
    void prepareSlowly(std::int32_t index, std::int32_t& queryCount);
    // Empties the graph read so far (and the virtual nodes).
    void dropGraph();
    // The node of an id, made with its position and cell when new.
    std::int32_t nodeSlot(std::int32_t id, double x, double y, std::int32_t cell);
    // Stores an edge record (replacing one of the same id) and links it to its nodes.
    std::int32_t storeEdge(GraphEdge&& edge, std::int32_t startCell, std::int32_t endCell);
    // What the search reads of an edge whose ends have these node indices.
    static EdgeLink linkOf(const GraphEdge& edge, std::int32_t start, std::int32_t end);
    // Adds edge index e to a node's list in ascending id order (once).
    void linkEdge(std::int32_t node, std::int32_t e);
    std::vector<NodeSlot> nodeSlots_;
    // What the search reads of an edge beside its record: the weighters'
    // look at the record follows the search's at the link in memory.
    struct EdgeSlot {
        EdgeLink link;
        GraphEdge edge;
    };
    std::vector<EdgeSlot> edgeSlots_;
    std::unordered_map<std::int32_t, std::int32_t> nodeIndex_, edgeIndex_;
    std::unordered_set<std::int32_t> loadedCells_;
    // Slots of the virtual nodes and half-edges of the last search, reused by
    // the next, and the real nodes that were linked to a half-edge.
    std::vector<std::int32_t> virtualNodeSlots_, virtualEdgeSlots_, freeNodeSlots_, freeEdgeSlots_;
    std::vector<std::int32_t> linkedToVirtual_;
    // Shapes of real edges read for routes: edge id to (start, end, points).
    struct StoredShape {
        std::int32_t start = 0, end = 0;
        std::vector<P2D> points;
    };
    std::unordered_map<std::int32_t, StoredShape> shapes_;
    mutable std::unordered_map<std::int32_t, GraphNode> nodeViews_;  // of cachedNode
    // The nearest-edge search's rows per cell (key: cell, statement and the
    // filter's values), read once while the graph stays.
    struct NearRow {
        std::int32_t edge = 0, startNode = 0, endNode = 0, subnet = 0;
        std::vector<P2D> shape;
        double length = 0.0;
    };
    std::unordered_map<std::string, std::vector<NearRow>> nearRows_;
    // Whether a nearest-edge statement reads the cells in ascending order,
    // one after the other (its plan), by pass and statement.
    std::unordered_map<std::string, bool> planByCell_;
    bool readsByCell(int pass, const std::string& from, const std::string& tail);
    VirtualEnd start_, end_;
    std::int32_t nextVirtualNode_ = kFirstVirtualId;
    std::int32_t nextVirtualEdge_ = kFirstVirtualId;
    bool subnetFilter_ = false;
    bool damaged_ = false;
    int cellQueries_ = 0;
    const std::atomic<bool>* cancel_ = nullptr;
    // Per pass (0 main, 1 second).
    std::unique_ptr<SQLPreparedCommand> shapeById_[2], nodeCell_[2];
    Bound edgeById_[2], cellsByStart_[2], cellsByEnd_[2];
};

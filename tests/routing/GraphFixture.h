/*
 * Builds a private SQLite file for a test. The constructor creates the empty tables, and add() and
 * addParameters() fill them through prepared statements. The extra column names given to the
 * constructor fix the width of the street table, and add() binds one more value for each of them.
 * A test then reaches the data through connection() or path().
 */
#pragma once
// Small road graphs drawn by hand into a feature database of their own: the
// street, cell index, node and parameter tables the loader reads, over a
// data box of 4096 m with cells of 1024 m (level 2).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"
#include "render/streets/StreetShape.h"
#include "tests/support/TestData.h"

namespace test {

struct TestNode {
    int id;
    double x, y;
};

struct TestEdge {
    // length, subnet, subnet9 and onePoint are not parameters here, so a test sets them on the
    // finished object before it calls add().
    TestEdge(int id_, int from_, int to_, std::vector<P2D> via_ = {}, int type_ = 6, int direction_ = 0,
             int up_ = 0, int down_ = 0, int flags2_ = 0, std::map<std::string, int> properties_ = {})
        : id(id_),
          from(from_),
          to(to_),
          via(std::move(via_)),
          type(type_),
          direction(direction_),
          up(up_),
          down(down_),
          flags2(flags2_),
          properties(std::move(properties_)) {}
    int id;
    // Node ids. 0 means no node at that end: the shape gets no point for it, and the row stores
    // the position of a default P2D.
    int from, to;
    std::vector<P2D> via;  // points between the two nodes
    int type;
    int direction;
    int up, down;
    int flags2;
    std::map<std::string, int> properties;  // columns must be declared in GraphDb's columns
    // Any value from 0 up is stored as given, even when it disagrees with the shape.
    double length = -1;                     // km; -1: the shape's length
    int subnet = 1;                         // the subnet columns of types 0, 3 and 6
    int subnet9 = -1;                       // type 9's; -1: as the others
    // Drops only the end point. Points in via are still written, so via must be empty for a shape
    // of one point.
    bool onePoint = false;                  // the shape holds only the start point
};

// One row of TrackObjectParameter, with the fields in the order of the table's columns.
struct ParameterRowText {
    int id;
    std::string column, dataType, displayName, description, values;
    int dynamic;
    std::string config;
    int use;
};

class GraphDb {
public:
    // Stored cell codes and index rows both come from this box and kLevel, so a reader must use
    // the same pair to find them.
    static BBox2D box() { return BBox2D(P2D(0, 0), P2D(4096, 4096)); }
    static constexpr int kLevel = 2;

    explicit GraphDb(std::vector<std::string> columns = {}, const std::string& name = "graph.dbc")
        : path_(dir_.file(name)), columns_(std::move(columns)) {
        db_.setPath(path_.c_str());
        db_.open();
        std::string street =
            "CREATE TABLE FeatureStreetR (id INTEGER PRIMARY KEY, startpoint_id INTEGER, endpoint_id "
            "INTEGER, "
            "VecData BLOB, Length REAL, Typ INTEGER, Flags2 INTEGER, heightdifference_up INTEGER, "
            "heightdifference_down INTEGER, direction INTEGER, s_lon REAL, s_lat REAL, s_treeid INTEGER, "
            "e_lon REAL, "
            "e_lat REAL, e_treeid INTEGER, type0Routing INTEGER, type3Routing INTEGER, type6Routing INTEGER, "
            "type9Routing INTEGER";
        // The names go into the SQL unquoted, so each must be a plain identifier. They follow the
        // 20 fixed columns in the order given.
        for (const std::string& c : columns_) street += ", " + c + " INTEGER";
        db_.execute((street + ")").c_str());
        db_.execute("CREATE TABLE FeatureStreetR_TreeID (TreeID INTEGER, to_id INTEGER)");
        db_.execute(
            "CREATE TABLE FeatureStreetSpecialR (ID INTEGER PRIMARY KEY, lon REAL, lat REAL, TreeID "
            "INTEGER, LowTreeID INTEGER)");
        db_.execute(
            "CREATE TABLE TrackObjectParameter (ID INTEGER, ColumnName TEXT, DataType TEXT, DisplayName "
            "TEXT, Description TEXT, EnumValues TEXT, DynamicLoad INTEGER, Config TEXT, UseParameter "
            "INTEGER)");
    }
    ~GraphDb() { db_.close(); }

    static std::int64_t cell(const P2D& p) {
        return FeatureManager::computeTreeId(box(), p.x, p.y, kLevel).code();
    }

    void add(const std::vector<TestNode>& nodes, const std::vector<TestEdge>& edges) {
        // Holds the nodes of this call only. An edge to a node added by an earlier call must list
        // that node again, or its end gets a default position.
        std::map<int, P2D> at;
        for (const TestNode& n : nodes) at[n.id] = P2D(n.x, n.y);
        db_.execute("BEGIN");
        // REPLACE lets later calls repeat a node id. Streets use a plain INSERT, so an edge id can
        // be stored once.
        std::unique_ptr<SQLPreparedCommand> node(
            db_.prepare("INSERT OR REPLACE INTO FeatureStreetSpecialR VALUES (?,?,?,?,?)"));
        for (const TestNode& n : nodes) {
            // SQLite takes new bindings on a used statement only after a reset. Parameter indices
            // count from 0 here.
            node->reset();
            node->bindInt(0, n.id);
            node->bindDouble(1, n.x);
            node->bindDouble(2, n.y);
            node->bindInt64(3, cell(at[n.id]));
            node->bindInt64(4, cell(at[n.id]));
            node->execute();
        }
        std::string sql = "INSERT INTO FeatureStreetR VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?";
        for (std::size_t i = 0; i < columns_.size(); ++i) sql += ",?";
        std::unique_ptr<SQLPreparedCommand> edge(db_.prepare((sql + ")").c_str()));
        std::unique_ptr<SQLPreparedCommand> index(
            db_.prepare("INSERT INTO FeatureStreetR_TreeID VALUES (?,?)"));
        for (const TestEdge& e : edges) {
            StreetShape shape;
            if (e.from != 0) shape.addPoint(at[e.from]);
            for (const P2D& p : e.via) shape.addPoint(p);
            if (e.to != 0 && !e.onePoint) shape.addPoint(at[e.to]);
            const std::vector<std::uint8_t> blob = shape.toBlob();
            const P2D a = at[e.from], b = at[e.to];
            edge->reset();
            // Running parameter index. The binds below must keep the column order of CREATE TABLE,
            // which differs from the field order of TestEdge: flags2, up and down come before
            // direction.
            int c = 0;
            edge->bindInt(c++, e.id);
            edge->bindInt(c++, e.from);
            edge->bindInt(c++, e.to);
            edge->bindBlob(c++, blob.data(), int(blob.size()));
            // The shape is measured in metres and the column holds kilometres, so a 1500 m shape
            // is stored as 1.5.
            edge->bindDouble(c++, e.length >= 0 ? e.length : shape.length() / 1000.0);
            edge->bindInt(c++, e.type);
            edge->bindInt(c++, e.flags2);
            edge->bindInt(c++, e.up);
            edge->bindInt(c++, e.down);
            edge->bindInt(c++, e.direction);
            edge->bindDouble(c++, a.x);
            edge->bindDouble(c++, a.y);
            edge->bindInt64(c++, cell(a));
            edge->bindDouble(c++, b.x);
            edge->bindDouble(c++, b.y);
            edge->bindInt64(c++, cell(b));
            for (int k = 0; k < 3; ++k) edge->bindInt(c++, e.subnet);
            edge->bindInt(c++, e.subnet9 < 0 ? e.subnet : e.subnet9);
            for (const std::string& col : columns_) {
                // A declared column the edge does not mention is stored as 0, not NULL. A property
                // whose name was not declared is never looked up.
                const auto it = e.properties.find(col);
                edge->bindInt(c++, it == e.properties.end() ? 0 : it->second);
            }
            edge->execute();
            // One index row per cell computed for the shape's bounding box, not for the line
            // itself, so a diagonal street can be listed in cells it does not cross. With onePoint
            // set the box leaves out the end node, though the street row still carries that node's
            // cell.
            for (TreeID id : FeatureManager::computeTreeIdsInBox(box(), shape.bbox(), kLevel)) {
                index->reset();
                index->bindInt64(0, id.code());
                index->bindInt(1, e.id);
                index->execute();
            }
        }
        db_.execute("COMMIT");
    }

    // The ID column has no uniqueness rule, so repeated calls add rows and replace none.
    void addParameters(const std::vector<ParameterRowText>& rows) {
        std::unique_ptr<SQLPreparedCommand> cmd(
            db_.prepare("INSERT INTO TrackObjectParameter VALUES (?,?,?,?,?,?,?,?,?)"));
        for (const ParameterRowText& r : rows) {
            cmd->reset();
            cmd->bindInt(0, r.id);
            cmd->bindText(1, r.column.c_str());
            cmd->bindText(2, r.dataType.c_str());
            cmd->bindText(3, r.displayName.c_str());
            cmd->bindText(4, r.description.c_str());
            cmd->bindText(5, r.values.c_str());
            cmd->bindInt(6, r.dynamic);
            cmd->bindText(7, r.config.c_str());
            cmd->bindInt(8, r.use);
            cmd->execute();
        }
    }

    // The fixture keeps ownership, and the pointer is good only while the fixture lives.
    SQLiteConnection* connection() { return &db_; }
    const std::string& path() const { return path_; }
    // Attaches another file as "secondDB".
    bool attach(const std::string& file) {
        // The schema name can be taken once per connection, so a second attach returns the failure
        // of execute(). The file name stands between single quotes and must not contain one.
        return db_.execute(("ATTACH DATABASE '" + file + "' AS secondDB").c_str());
    }

private:
    // Declared first because path_ is built from it. Members are destroyed in reverse order, so
    // the directory object also outlives the connection.
    TempDir dir_;
    std::string path_;
    std::vector<std::string> columns_;
    SQLiteConnection db_;
};

}  // namespace test

/*
 * Reads a road graph from SQLite tables cell by cell, as a search reaches it, and keeps it in slot
 * arrays linked by index. open() picks the tables and prepares the statements; a changed filter
 * rebuilds them and drops the graph, because stored edges reflect the filter they were read with.
 * attach() finds the street for a position, and addVirtualStart and addVirtualEnd split it there
 * into temporary nodes and edges, which clearCaches() removes again. Pass 0 means the main
 * database, pass 1 the optional second schema. An integer out of range marks the data damaged and
 * stops graph reading until the next open().
 */
#include "routing/DBLoader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureLog.h"
#include "features/FeatureManager.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/NumberText.h"
#include "render/streets/StreetShape.h"

namespace {

// A plain split on a separator string; empties kept or dropped.
std::vector<std::string> split(const std::string& text, const std::string& sep, bool keepEmpty) {
    // "a||b" split on "|" gives a, an empty piece and b, or just a and b without the empties. The
    // separator must not be empty, or the position would never advance.
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t next = text.find(sep, pos);
        const std::string piece =
            text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        if (keepEmpty || !piece.empty()) out.push_back(piece);
        if (next == std::string::npos) break;
        pos = next + sep.size();
    }
    return out;
}

// atoi without its undefined overflow: the leading integer, clamped to int32.
std::int32_t toInt(const std::string& text) {
    errno = 0;
    // strtoll stops at the first character that is no digit and gives 0 for text without a leading
    // number, so malformed settings read as 0.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return std::int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A double truncated into int32; 0 when not finite or out of range.
std::int32_t truncated(double v) {
    // The bounds lie one beyond the int32 limits because the cast cuts toward zero: 2147483647.9
    // still becomes 2147483647. The test has to come before the cast, which is undefined for
    // values out of range.
    if (!std::isfinite(v) || v <= double(INT32_MIN) - 1.0 || v >= double(INT32_MAX) + 1.0) return 0;
    return std::int32_t(v);
}

// Quotes inside the name are not escaped, so a name from outside must have passed isPlainName
// before it gets here.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Builds the list for an IN clause, three giving "?,?,?"; the values themselves are bound later in
// the same order.
std::string placeholders(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += i ? ",?" : "?";
    return out;
}

std::vector<P2D> decodeShape(SQLDataSet* set, int column) {
    StreetShape shape;
    const void* blob = set->getBlob(column);
    const int bytes = set->getBytes(column);
    // A null or empty blob leaves the shape without points, which callers take as "no line here".
    if (blob && bytes > 0) shape.fromBlob(blob, std::size_t(bytes));
    return shape.points();
}

// The line of a street row: where the row holds it as offsets from its
// start (columns local: s_lon, s_lat, VecDataLocal; -1 for none) from
// there, else the grid coordinates of column grid.
std::vector<P2D> decodeRowShape(SQLDataSet* set, int grid, int local) {
    if (local >= 0) {
        std::vector<P2D> points = decodeShape(set, local + 2);
        const double x0 = set->getDouble(local), y0 = set->getDouble(local + 1);
        if (!points.empty() && std::isfinite(x0) && std::isfinite(y0)) {
            // The addition happens in double, so the line keeps precision that single-precision
            // grid coordinates lose: near 5,400,000 a float moves in steps of 0.5, while a start
            // of 5400000.25 plus an offset of 12.5 gives exactly 5400012.75.
            for (P2D& p : points) p = P2D(x0 + p.x, y0 + p.y);
            return points;
        }
    }
    return decodeShape(set, grid);
}

// The columns a street row's line is read from besides VecData.
std::string localShapeColumns(bool local, const char* prefix) {
    // The text starts with a comma because it follows other columns. Its order is fixed by
    // decodeRowShape, which reads the start at local and local + 1 and the blob at local + 2.
    if (!local) return std::string();
    const std::string t = prefix;
    return ", " + t + "s_lon, " + t + "s_lat, " + t + "VecDataLocal";
}

// Two positions closer than this (in map units, metres) count as one spot:
// more than the rounding of single-precision coordinates below 10^7.
constexpr double kSameSpot = 1.0;

const char* kDefaultStreet = "FeatureStreetR";
const char* kDefaultCells = "FeatureStreetR_TreeID";
const char* kDefaultNodes = "FeatureStreetSpecialR";
const char* kDefaultMarker = "FeatureStreet_LowTreeID";

}  // namespace

DBLoader::DBLoader()
    : streetTable_(kDefaultStreet),
      cellTable_(kDefaultCells),
      markerTable_(kDefaultMarker),
      nodeTable_(kDefaultNodes) {}

DBLoader::~DBLoader() { deleteStatements(); }

bool DBLoader::isPlainName(const std::string& text) {
    // Guards the names that are pasted into SQL text, where no binding is possible. A digit in
    // front or an empty name fails. The test above 127 is needed since isalnum may accept such
    // bytes in some locales.
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_') || static_cast<unsigned char>(c) > 127)
            return false;
    return true;
}

void DBLoader::deleteStatements() {
    // open() calls this before it replaces the connection, so no statement of the previous
    // connection is left in use. Assigning an empty Bound drops the bound values and property
    // names along with the command.
    for (int p = 0; p < 2; ++p) {
        shapeById_[p].reset();
        nodeCell_[p].reset();
        edgeById_[p] = Bound();
        cellsByStart_[p] = Bound();
        cellsByEnd_[p] = Bound();
    }
}

std::string DBLoader::logName(int pass, const std::string& name) const {
    return pass == 1 ? schemaName_ + "." + name : name;
}

std::string DBLoader::table(int pass, const std::string& name) const {
    // This is the form for SQL text, with schema and table quoted separately; logName gives the
    // unquoted one for messages.
    return pass == 1 ? quoted(schemaName_) + "." + quoted(name) : quoted(name);
}

bool DBLoader::tableExists(int pass, const std::string& name) const {
    // A pass 1 question without a usable second schema is simply answered with no, so callers may
    // ask for both passes without checking first. Views count as tables, and case is ignored as
    // SQLite itself does for table names.
    if (!connection_ || !isPlainName(name)) return false;
    if (pass == 1 && (!secondSchema_ || !isPlainName(schemaName_))) return false;
    const std::string sql = "SELECT count(*) FROM " +
                            (pass == 1 ? quoted(schemaName_) + "." : std::string()) +
                            "sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE";
    std::unique_ptr<SQLPreparedCommand> cmd(connection_->prepare(sql.c_str()));
    // Parameter indexes start at 0 in this wrapper, here and in the bindInt calls further down.
    if (!cmd || !cmd->bindText(0, name.c_str())) return false;
    std::unique_ptr<SQLDataSet> set(cmd->executeQuery());
    return set && !set->isEof() && set->getInt(0) > 0;
}

std::vector<std::string> DBLoader::missingGraphTables() const {
    std::vector<std::string> out;
    // An empty list without a connection means that nothing was examined, not that the tables are
    // there.
    if (!connection_) return out;
    // Streets in either schema are enough. This uses the flags set by open(), while the node table
    // is looked up anew.
    const bool edges = hasGraph_[0] || hasGraph_[1];
    if (!edges) out.push_back(streetTable_);
    if (!tableExists(0, nodeTable_) && !(secondSchema_ && tableExists(1, nodeTable_))) out.push_back(nodeTable_);
    return out;
}

std::set<std::string> DBLoader::columnsOf(int pass, const std::string& name) const {
    // Just the street table's columns are remembered, for it is asked about repeatedly. The memory
    // holds until open() clears the flags, so streetTable_ must not change after the first call
    // for it.
    if (name == streetTable_ && streetColumnsRead_[pass]) return streetColumns_[pass];
    std::set<std::string> out;
    if (!tableExists(pass, name)) return out;
    const std::string sql = "PRAGMA " + (pass == 1 ? quoted(schemaName_) + "." : std::string()) +
                            "table_info(" + quoted(name) + ");";
    std::unique_ptr<SQLDataSet> set(connection_->query(sql.c_str()));
    for (; set && !set->isEof(); set->next(0)) {
        const char* column = set->getText(1);
        // Names are stored in lower case; whoever looks one up must pass it in lower case too.
        if (column) out.insert(lower(column));
    }
    if (name == streetTable_) {
        streetColumns_[pass] = out;
        streetColumnsRead_[pass] = true;
    }
    return out;
}

std::vector<int> DBLoader::passes() const {
    // Chooses the databases to search: routing type 0 wants the second schema, type 6 the main
    // one, and other types both. Those without a street table are then left out.
    if (!secondSchema_) return {0};
    const std::vector<int> chosen = routingType_ == 0 ? std::vector<int>{1}
                                    : routingType_ == 6 ? std::vector<int>{0}
                                                        : std::vector<int>{0, 1};
    std::vector<int> out;
    for (int p : chosen)
        if (hasGraph_[p]) out.push_back(p);
    // When none of the chosen databases has streets but the other one does, that one is used: type
    // 0 with streets only in the main database gives {0}. With no streets anywhere the original
    // choice is returned.
    if (!out.empty() || hasGraph_[0] == hasGraph_[1]) return out.empty() ? chosen : out;
    return {hasGraph_[0] ? 0 : 1};
}

// ------------------------------------------------------------------ open

void DBLoader::open(SQLiteConnection* connection, bool secondSchema, const std::string& schemaName) {
    secondSchema_ = secondSchema;
    schemaName_ = schemaName;
    deleteStatements();
    streetTable_ = kDefaultStreet;
    cellTable_ = kDefaultCells;
    nodeTable_ = kDefaultNodes;
    markerTable_ = kDefaultMarker;
    parameters_.clear();
    lowKeys_ = false;
    streetColumnsRead_[0] = streetColumnsRead_[1] = false;
    subnetColumn_ = false;
    damaged_ = false;
    hasGraph_[0] = hasGraph_[1] = false;
    dropGraph();
    shapes_.clear();
    connection_ = connection;
    if (!connection_) return;
    // A schema name that is no plain identifier cannot be named safely.
    if (secondSchema_ && !isPlainName(schemaName_)) secondSchema_ = false;

    // This comes first because it may rename the street, cell, node and marker tables. The graph
    // flags, the column lookups and the statements below are built on those names.
    readParameters();
    for (int p = 0; p < 2; ++p) {
        hasGraph_[p] = (p == 0 || secondSchema_) && tableExists(p, streetTable_);
        localShapes_[p] = hasGraph_[p] && columnsOf(p, streetTable_).count("vecdatalocal") > 0;
    }

    for (int p = 0; p < (secondSchema_ ? 2 : 1); ++p) {
        // The selected order is relied on by edgeShape: id 0, start node 1, end node 2, grid blob
        // 3 and, where present, the local columns from 4.
        const std::string sql = "SELECT id,startpoint_id,endpoint_id, VecData" +
                                localShapeColumns(localShapes_[p], "") + " FROM " + table(p, streetTable_) +
                                " WHERE id = ?";
        shapeById_[p].reset(connection_->prepare(sql.c_str()));
    }

    if (tableExists(0, markerTable_)) {
        const std::string sql = "SELECT * FROM " + table(0, markerTable_) + " LIMIT 1";
        std::unique_ptr<SQLDataSet> set(connection_->query(sql.c_str()));
        // A single row in the main database's marker table is enough to switch both schemas from
        // TreeID to LowTreeID as the cell of a node.
        lowKeys_ = set && !set->isEof();
    }

    for (int p = 0; p < (secondSchema_ ? 2 : 1); ++p) {
        const std::string sql = std::string("SELECT ID,lon,lat,") + (lowKeys_ ? "LowTreeID" : "TreeID") +
                                " FROM " + table(p, nodeTable_) + " WHERE ID = ?";
        nodeCell_[p].reset(connection_->prepare(sql.c_str()));
    }
    // Subnet columns: the first one, written as the databases write it.
    {
        const std::string sql = "PRAGMA table_info(" + quoted(streetTable_) + ");";
        std::unique_ptr<SQLDataSet> set(connection_->query(sql.c_str()));
        for (; set && !set->isEof(); set->next(0)) {
            const char* c = set->getText(1);
            if (c && std::string(c) == "type0Routing") subnetColumn_ = true;
        }
    }
    // This needs the final table names and localShapes_, so it has to follow the steps above.
    rebuildStatements();
    // Damage found here leaves the prepared statements in place; the functions that read the graph
    // test damaged_ and return without using them.
    checkIdRanges();
}

// ------------------------------------------------------------ checks

bool DBLoader::readChecked(SQLDataSet* set, int column, IntKind kind, int pass, const std::string& table,
                           std::int32_t& out) {
    // The value is fetched as 64 bits so that an oversized number is noticed instead of being cut
    // to 32 bits. Real ids must stay below kFirstVirtualId, since the ids from there on belong to
    // the split points of routes.
    const std::int64_t v = set->getInt64(column);
    const bool fits = kind == IntKind::Id     ? v >= 1 && v < kFirstVirtualId
                      : kind == IntKind::Cell ? v >= 0 && v <= INT32_MAX
                                              : v >= INT32_MIN && v <= INT32_MAX;
    if (!fits) {
        // Column 0 must hold the row's id in every statement checked here, as it is what the
        // message names. The call also empties the graph: after a false result, slot indexes and
        // references held by the caller are no longer valid and it has to return at once.
        markDamaged(logName(pass, table), set->getInt64(0), set->columnName(column), v, kind);
        out = 0;
        return false;
    }
    out = std::int32_t(v);
    return true;
}

void DBLoader::markDamaged(const std::string& table, std::int64_t row, const std::string& column,
                           std::int64_t value, IntKind kind) {
    // The graph goes even when damage is already known, so nothing stored in between can survive.
    // The message is written for the first finding alone.
    dropGraph();
    if (damaged_) return;
    damaged_ = true;
    const std::string limits = kind == IntKind::Id     ? "1 to " + std::to_string(kFirstVirtualId - 1)
                               : kind == IntKind::Cell ? "0 to " + std::to_string(INT32_MAX)
                                                       : "a 32-bit integer";
    features::log("DBLoader: damaged road graph in table " + table + ", row " + std::to_string(row) + ": " +
                  column + " " + std::to_string(value) + " is not " + limits +
                  "; the road graph is not loaded\n");
}

void DBLoader::checkIdRanges() {
    for (int p = 0; p < (secondSchema_ ? 2 : 1) && !damaged_; ++p) {
        for (const auto& [name, key] : {std::pair{streetTable_, "id"}, std::pair{nodeTable_, "ID"}}) {
            if (!tableExists(p, name)) continue;
            // The keys of the tables are their row ids: both ends are found at once.
            for (const char* order : {"ASC", "DESC"}) {
                // Ascending order brings up an id below 1, descending one that reaches
                // kFirstVirtualId. If both ends are in range, so is everything between them.
                const std::string sql = std::string("SELECT ") + key + " FROM " + table(p, name) +
                                        " ORDER BY " + key + " " + order + " LIMIT 1";
                std::unique_ptr<SQLDataSet> set(connection_->query(sql.c_str()));
                std::int32_t id = 0;
                if (set && !set->isEof() && !readChecked(set.get(), 0, IntKind::Id, p, name, id)) return;
            }
        }
    }
}

void DBLoader::readParameters() {
    // The column order here is what the numbers below refer to: 1 column names, 2 data type, 5
    // values, 6 dynamic load, 7 configuration.
    std::unique_ptr<SQLDataSet> set(connection_->query(
        "SELECT ID,ColumnName,DataType,DisplayName,Description,EnumValues,DynamicLoad,Config FROM "
        "TrackObjectParameter WHERE UseParameter = 1"));
    auto text = [&](int column) {
        const char* t = set->getText(column);
        return std::string(t ? t : "");
    };
    for (; set && !set->isEof(); set->next(0)) {
        auto d = std::make_unique<ParameterDescription>();
        d->id = set->getInt(0);
        d->columns = split(text(1), "|", false);
        d->dataType = text(2);
        d->displayName = text(3);
        d->description = text(4);
        d->dynamicLoad = set->getInt(6) == 1;
        const std::string enumValues = text(5), config = text(7);
        if (d->dataType == "TableConfig") {
            if (d->columns.empty() || d->columns.front() != "TableConfig") continue;
            // Keys and table names are paired by position, so lists of different length are
            // ignored as a whole rather than paired wrongly.
            const std::vector<std::string> keys = split(enumValues, "|", false),
                                           names = split(config, "|", false);
            if (keys.size() != names.size() || keys.empty()) continue;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                // Only a table that exists is taken; its name goes quoted.
                if (!tableExists(0, names[i]) && !tableExists(1, names[i])) continue;
                if (keys[i] == "tableTrackObjects")
                    streetTable_ = names[i];
                else if (keys[i] == "tableTrackObjects_TreeID")
                    cellTable_ = names[i];
                else if (keys[i] == "tableTrackpoint_Special")
                    nodeTable_ = names[i];
                else if (keys[i] == "tableTrackObjects_LowTreeID")
                    markerTable_ = names[i];
            }
            continue;
        }
        // Only these three types carry a value list. A "bit" parameter is kept with no values, and
        // rows of an unknown type are dropped.
        const bool valued = d->dataType == "enum" || d->dataType == "enum2" || d->dataType == "slider";
        if (!valued && d->dataType != "bit") continue;
        if (valued) {
            const std::vector<std::string> entries = split(enumValues, ";", false);
            const std::vector<std::string> configs = split(config, ";", false);
            for (std::size_t n = 0; n < entries.size(); ++n) {
                ParameterValue v;
                // An entry is value|name|description, with empty pieces kept so that a missing
                // name does not move the description. An entry with fewer than three pieces still
                // adds a default value, which keeps the later entries in step with their
                // configurations.
                const std::vector<std::string> pieces = split(entries[n], "|", true);
                if (pieces.size() >= 3) {
                    v.value = toInt(pieces[0]);
                    v.name = pieces[1];
                    v.description = pieces[2];
                }
                if (n < configs.size()) {
                    // The first piece is not read. "x|1=0.5:2=1.5|3:4|5,6:7" gives the factors (1,
                    // 0.5) and (2, 1.5), the excluded values 3 and 4, listA 5 and 6, and listB 7.
                    const std::vector<std::string> c = split(configs[n], "|", true);
                    if (c.size() >= 3) {
                        for (const std::string& pair : split(c[1], ":", false)) {
                            const std::vector<std::string> kv = split(pair, "=", false);
                            if (kv.size() >= 2)
                                v.factors.emplace_back(toInt(kv[0]), kex::num::atofC(kv[1].c_str()));
                        }
                        for (const std::string& x : split(c[2], ":", false)) v.excluded.push_back(toInt(x));
                    }
                    if (c.size() >= 4) {
                        // Empties are kept so that ":7" still counts as two lists, an empty listA
                        // and a listB with 7. Anything but exactly two lists leaves both empty.
                        const std::vector<std::string> lists = split(c[3], ":", true);
                        if (lists.size() == 2) {
                            for (const std::string& x : split(lists[0], ",", false))
                                v.listA.push_back(toInt(x));
                            for (const std::string& x : split(lists[1], ",", false))
                                v.listB.push_back(toInt(x));
                        }
                    }
                }
                d->values.push_back(std::move(v));
            }
        }
        parameters_.push_back(std::move(d));
    }
}

// ------------------------------------------------------------ statements

void DBLoader::rebuildStatements() {
    // Stored edges were chosen by the old filters and carry the old property columns, so they
    // cannot be mixed with what the new statements read.
    dropGraph();
    // The statements in shapeById_ and nodeCell_ depend on neither filters nor properties and stay
    // as open() made them.
    for (int p = 0; p < 2; ++p) {
        edgeById_[p] = Bound();
        cellsByStart_[p] = Bound();
        cellsByEnd_[p] = Bound();
    }
    if (!connection_) return;
    for (int p = 0; p < (secondSchema_ ? 2 : 1); ++p) {
        // Only columns the street table of this database has are read or filtered.
        const std::set<std::string> columns = columnsOf(p, streetTable_);
        std::vector<std::string> properties;
        std::string propertyList;
        for (const std::string& c : propertyColumns_) {
            if (!isPlainName(c) || !columns.count(lower(c))) continue;
            // Records just the columns that really go into the SELECT, in their order there;
            // readEdgeRow depends on both.
            properties.push_back(c);
            propertyList += ",t." + quoted(c) + " AS " + quoted(c);
        }
        std::vector<std::int32_t> values;
        std::string typeExclusion, valueExclusions;
        // The values are collected in the order in which their placeholders appear in the filter:
        // types first, then the excluded values column by column. Changing one order without the
        // other would bind numbers to the wrong column.
        if (!excludedTypes_.empty()) {
            typeExclusion = " AND t.Typ NOT IN (" + placeholders(excludedTypes_.size()) + ") ";
            values.insert(values.end(), excludedTypes_.begin(), excludedTypes_.end());
        }
        for (const auto& [column, list] : excludedValues_) {
            if (list.empty() || !isPlainName(column) || !columns.count(lower(column))) continue;
            valueExclusions += " AND t." + quoted(column) + " NOT IN (" + placeholders(list.size()) + ") ";
            values.insert(values.end(), list.begin(), list.end());
        }
        const std::string street = table(p, streetTable_), nodes = table(p, nodeTable_);
        // No filter applies here, so an excluded street can still be read by its id. The joins do
        // drop an edge whose start or end node is absent from the node table.
        const std::string byId =
            "SELECT t.ID, t.startpoint_id, ss.lon, ss.lat, t.endpoint_id, "
            "se.lon,se.lat,t.heightdifference_up, "
            "t.heightdifference_down, t.direction, t.length, t.Typ, t.VecData " +
            propertyList + localShapeColumns(localShapes_[p], "t.") + " FROM " + street + " t JOIN " + nodes + " ss ON t.startpoint_id = ss.id JOIN " +
            nodes + " se ON t.endpoint_id = se.id WHERE t.ID = ?;";
        edgeById_[p].command.reset(connection_->prepare(byId.c_str()));
        edgeById_[p].properties = properties;
        // The coordinates and cells of both ends come from the street row itself, so loading a
        // cell needs no join with the node table.
        const std::string cells =
            "SELECT t.ID, t.startpoint_id, s_lon, s_lat, s_treeid, t.endpoint_id, e_lon, e_lat, e_treeid, "
            "t.heightdifference_up, t.heightdifference_down, t.direction, t.length, t.Typ " +
            propertyList + " FROM " + street + " t WHERE t.";
        // Streets of Typ 2 pass only with the two lowest bits of Flags2 below 2 and the bits 4, 8
        // and 16 clear: Flags2 1 passes, while 6 fails the first test and 5 the second.
        const std::string filter = typeExclusion + valueExclusions +
                                   " AND (t.Typ <> 2 OR ( (t.Flags2 & 3) < 2 AND (t.Flags2 & 28) = 0) ) ";
        cellsByStart_[p].command.reset(connection_->prepare((cells + "s_treeid = ? " + filter).c_str()));
        cellsByEnd_[p].command.reset(connection_->prepare((cells + "e_treeid = ? " + filter).c_str()));
        // The cell's placeholder precedes the filter in the text, so loadCell binds the cell first
        // and these values after it.
        cellsByStart_[p].values = cellsByEnd_[p].values = values;
        cellsByStart_[p].properties = cellsByEnd_[p].properties = properties;
    }
}

// A filter that stays as it was keeps its statements and the graph read
// with them; the virtual nodes go all the same.
void DBLoader::setExcludedTypes(const std::vector<std::int32_t>& types, std::int32_t routingType) {
    if (types == excludedTypes_ && routingType == routingType_) return clearCaches();
    excludedTypes_ = types;
    routingType_ = routingType;
    rebuildStatements();
}

void DBLoader::setExcludedValues(const std::string& column, const std::vector<std::int32_t>& values) {
    const auto it = excludedValues_.find(column);
    if (it != excludedValues_.end() && it->second == values) return clearCaches();
    // An empty list is stored too; it adds no condition and so lifts an earlier exclusion of that
    // column.
    excludedValues_[column] = values;
    rebuildStatements();
}

void DBLoader::clearExcludedValues() {
    if (excludedValues_.empty()) return clearCaches();
    excludedValues_.clear();
    rebuildStatements();
}

void DBLoader::setPropertyColumns(const std::vector<std::string>& columns) {
    if (columns == propertyColumns_) return clearCaches();
    propertyColumns_ = columns;
    rebuildStatements();
}

// ------------------------------------------------------- descriptions

int DBLoader::findParameter(const std::string& name) const {
    // A parameter is known by the first of its columns; if several share it, the first one read
    // wins. The index found is good for the accessors below until the next open().
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (!parameters_[i]->columns.empty() && parameters_[i]->columns.front() == name) return int(i);
    return -1;
}

const ParameterDescription* DBLoader::parameter(int i) const {
    // Any index is accepted, including the -1 of findParameter, which gives null. The object
    // belongs to the loader and is gone after the next open().
    return i >= 0 && i < int(parameters_.size()) ? parameters_[std::size_t(i)].get() : nullptr;
}

std::vector<std::string> DBLoader::parameterColumns(int i) const {
    const ParameterDescription* d = parameter(i);
    return d ? d->columns : std::vector<std::string>();
}
std::string DBLoader::parameterDataType(int i) const {
    const ParameterDescription* d = parameter(i);
    return d ? d->dataType : std::string();
}
std::string DBLoader::parameterDisplayName(int i) const {
    const ParameterDescription* d = parameter(i);
    return d ? d->displayName : std::string();
}
std::string DBLoader::parameterDescription(int i) const {
    const ParameterDescription* d = parameter(i);
    return d ? d->description : std::string();
}
int DBLoader::valueCount(int i) const {
    const ParameterDescription* d = parameter(i);
    return d ? int(d->values.size()) : 0;
}

bool DBLoader::valueAt(int i, int j, std::int32_t& value, std::string& name, std::string& description) const {
    // The outputs are cleared first, so after a false result they hold 0 and empty strings instead
    // of values from an earlier call.
    value = 0;
    name.clear();
    description.clear();
    const ParameterDescription* d = parameter(i);
    if (!d || j < 0 || j >= int(d->values.size())) return false;
    const ParameterValue& v = d->values[std::size_t(j)];
    value = v.value;
    name = v.name;
    description = v.description;
    return true;
}

const ParameterValue* DBLoader::findValue(int i, std::int32_t value) const {
    const ParameterDescription* d = parameter(i);
    if (!d) return nullptr;
    // Values need not be unique: entries that were too short carry the default value, and the
    // first match is returned.
    for (const ParameterValue& v : d->values)
        if (v.value == value) return &v;
    return nullptr;
}

// --------------------------------------------------------------- graph

void DBLoader::dropGraph() {
    // Slots, indexes and lists refer to each other by position, so they can only be emptied
    // together. The counters for virtual ids run on, which keeps ids from before the drop from
    // being given out again. The stored shapes stay as well, being independent of the filters.
    nodeSlots_.clear();
    edgeSlots_.clear();
    nodeIndex_.clear();
    edgeIndex_.clear();
    loadedCells_.clear();
    virtualNodeSlots_.clear();
    virtualEdgeSlots_.clear();
    freeNodeSlots_.clear();
    freeEdgeSlots_.clear();
    linkedToVirtual_.clear();
    nodeViews_.clear();
    nearRows_.clear();
    planByCell_.clear();
    start_ = VirtualEnd();
    end_ = VirtualEnd();
    cellQueries_ = 0;
}

void DBLoader::clearCaches() {
    // The real nodes forget their half-edges: virtual ids are above every
    // real one, so they end each node's list.
    for (std::int32_t n : linkedToVirtual_) {
        std::vector<std::int32_t>& list = nodeSlots_[std::size_t(n)].edges;
        // This relies on linkEdge keeping each list sorted by id. A node may be listed more than
        // once; the second visit finds nothing left to remove.
        while (!list.empty() && edgeSlots_[std::size_t(list.back())].edge.id >= kFirstVirtualId)
            list.pop_back();
    }
    linkedToVirtual_.clear();
    for (std::int32_t n : virtualNodeSlots_) {
        nodeIndex_.erase(nodeSlots_[std::size_t(n)].id);
        // The slot is blanked and queued for reuse instead of erased, because erasing would shift
        // the positions that other slots and lists hold.
        nodeSlots_[std::size_t(n)] = NodeSlot();
        freeNodeSlots_.push_back(n);
    }
    for (std::int32_t e : virtualEdgeSlots_) {
        // The id is read for the index before the slot is blanked on the next line; the other way
        // round the old entry would remain.
        edgeIndex_.erase(edgeSlots_[std::size_t(e)].edge.id);
        edgeSlots_[std::size_t(e)] = EdgeSlot();
        freeEdgeSlots_.push_back(e);
    }
    virtualNodeSlots_.clear();
    virtualEdgeSlots_.clear();
    start_ = VirtualEnd();
    end_ = VirtualEnd();
}

const GraphNode* DBLoader::cachedNode(std::int32_t id) const {
    const std::int32_t index = nodeIndex(id);
    if (index < 0) return nullptr;
    const NodeSlot& slot = nodeSlots_[std::size_t(index)];
    // The view is built anew on each call and kept under its id, so a second call for the same
    // node overwrites what the first pointer shows. The edges are translated from slot positions
    // to ids.
    GraphNode& node = nodeViews_[id];
    node = GraphNode();
    node.id = slot.id;
    node.x = slot.x;
    node.y = slot.y;
    node.cell = slot.cell;
    for (std::int32_t e : slot.edges) node.edges.insert(edgeSlots_[std::size_t(e)].edge.id);
    return &node;
}

const GraphEdge* DBLoader::cachedEdge(std::int32_t id) const {
    const auto it = edgeIndex_.find(id);
    // The pointer leads into the edge slots: dropping the graph ends it, and storing an edge under
    // the same id overwrites what it shows.
    return it == edgeIndex_.end() ? nullptr : &edgeSlots_[std::size_t(it->second)].edge;
}

std::int32_t DBLoader::nodeSlot(std::int32_t id, double x, double y, std::int32_t cell) {
    // The next free position is offered for the id. If the id is already known, its slot keeps the
    // coordinates and cell it was first given and the new ones are ignored.
    const auto [it, added] = nodeIndex_.try_emplace(id, std::int32_t(nodeSlots_.size()));
    if (added) {
        NodeSlot n;
        n.id = id;
        n.x = x;
        n.y = y;
        n.cell = cell;
        // A node of cell 0 has nothing to wait for and starts out ready; virtual nodes are stored
        // with that cell.
        n.ready = cell == 0;
        nodeSlots_.push_back(std::move(n));
    }
    return it->second;
}

void DBLoader::linkEdge(std::int32_t node, std::int32_t e) {
    // Keeps the node's edges sorted by id, which puts virtual edges at the end, where clearCaches
    // looks for them. Into 3, 7, 9 an edge 8 goes between 7 and 9.
    std::vector<std::int32_t>& list = nodeSlots_[std::size_t(node)].edges;
    const std::int32_t id = edgeSlots_[std::size_t(e)].edge.id;
    auto at = list.end();
    // Lists are short and mostly filled in ascending order: from the back.
    while (at != list.begin() && edgeSlots_[std::size_t(*(at - 1))].edge.id > id) --at;
    // The edge is already linked. That happens when both of its ends are this node, and when it is
    // stored a second time from another query.
    if (at != list.begin() && *(at - 1) == e) return;
    list.insert(at, e);
}

DBLoader::EdgeLink DBLoader::linkOf(const GraphEdge& edge, std::int32_t start, std::int32_t end) {
    // Copies the fields a search needs next to the slot positions of both ends. It is a snapshot,
    // so it must be made after the last change to the edge and before the edge is moved away.
    EdgeLink link;
    link.start = start;
    link.end = end;
    link.direction = edge.direction;
    link.gainForward = edge.gainForward;
    link.gainBackward = edge.gainBackward;
    link.length = edge.length;
    link.startX = edge.startX;
    link.startY = edge.startY;
    link.endX = edge.endX;
    link.endY = edge.endY;
    return link;
}

std::int32_t DBLoader::storeEdge(GraphEdge&& edge, std::int32_t startCell, std::int32_t endCell) {
    const std::int32_t start = nodeSlot(edge.startNode, edge.startX, edge.startY, startCell);
    const std::int32_t end = nodeSlot(edge.endNode, edge.endX, edge.endY, endCell);
    // An edge often arrives twice, from the query by start cell and from the one by end cell, and
    // both times must land in one slot.
    const auto [it, added] = edgeIndex_.try_emplace(edge.id, std::int32_t(edgeSlots_.size()));
    const std::int32_t e = it->second;
    const EdgeLink link = linkOf(edge, start, end);
    if (added) {
        edgeSlots_.push_back({link, std::move(edge)});
    } else {
        // The later row replaces the earlier one. If two different edges share an id, the nodes of
        // the replaced one still list this slot, which is why outgoingEdges checks the link again.
        edgeSlots_[std::size_t(e)] = {link, std::move(edge)};
    }
    linkEdge(start, e);
    linkEdge(end, e);
    return e;
}

std::int32_t DBLoader::nearestEdge(const P2D& position, P2D& foot, std::int32_t& startNode,
                                   std::int32_t& endNode, std::vector<P2D>& shape, std::int32_t& subnet) {
    EdgeCandidate c;
    c.foot = foot;
    const std::int32_t edge = attach(position, subnet, c);
    // On failure the output arguments stay as the caller set them.
    if (edge < 0) return -1;
    foot = c.foot;
    startNode = c.startNode;
    endNode = c.endNode;
    shape = std::move(c.shape);
    return edge;
}

std::int32_t DBLoader::attach(const P2D& position, std::int32_t& subnet, EdgeCandidate& chosenEdge,
                              EdgeCandidate* nearestOut, std::int32_t avoidEdge) {
    if (nearestOut) nearestOut->edge = -1;
    if (!connection_ || damaged_) return -1;
    // Filter: street types, and the subnet or the usable flag of the routing type.
    std::string filter;
    std::vector<std::int32_t> filterValues;
    if (!excludedTypes_.empty()) {
        filter = " AND Typ NOT IN (" + placeholders(excludedTypes_.size()) + ") ";
        filterValues = excludedTypes_;
        if (subnetFilter_) {
            const char* column = nullptr;
            const char* flag = nullptr;
            if (routingType_ == 0) {
                column = "type0routing";
                flag = "AND (Flags2 & 512) ";
            } else if (routingType_ == 3) {
                column = "type3routing";
                flag = "AND (Flags2 & 1024) = 1024 ";
            } else if (routingType_ == 6 || routingType_ == 9) {
                column = "type6routing";
                flag = "AND (Flags2 & 2048) = 2048 ";
            }
            // A nonzero subnet passed in ties the search to that network, so that two ends of a
            // route can be held to connected streets. With 0 the flag of the routing type is
            // enough, and the subnet of the edge found is handed back.
            if (column && subnet != 0) {
                filter += std::string("AND (") + column + " = ?) ";
                filterValues.push_back(subnet);
            } else if (flag) {
                filter += flag;
            }
        }
    }
    const bool subnets = subnetColumn_;
    std::int32_t result = -1;
    // The box grows until an edge is found, with half sides of 500, 1000, 2000 and 4000 units;
    // after that the position counts as off the network.
    for (double r = 500; r < 5000 && result <= 0; r *= 2) {
        const BBox2D box(P2D(position.x - r, position.y - r), P2D(position.x + r, position.y + r));
        std::vector<std::int32_t> cells;
        for (TreeID id : FeatureManager::computeTreeIdsInBox(dataBox_, box, level_))
            if (id.isValid()) cells.push_back(std::int32_t(id.code()));
        if (cells.empty()) continue;
        struct Near {
            const NearRow* row;
            double distance;
            P2D foot;
        };
        std::vector<Near> candidates;
        // A deque keeps its elements in place when more are appended. A vector could move them and
        // leave the row pointers in candidates dangling.
        std::deque<NearRow> fetched;  // rows read at once (candidates point into them)
        // The starting value is larger than the distance to the box's corners, about 1.41 r, so a
        // line in the outer parts of the box is not refused. It then shrinks to the best distance
        // seen.
        double threshold = 3 * r;
        for (int p : passes()) {
            const std::string head =
                subnets
                    ? "SELECT distinct id, startpoint_id, endpoint_id, VecData, Length, " +
                          quoted("type" + std::to_string(routingType_) + "Routing") + " AS subnet" +
                          localShapeColumns(localShapes_[p], "") + " FROM "
                    : "SELECT distinct id, startpoint_id, endpoint_id, VecData, Length AS subnet" +
                          localShapeColumns(localShapes_[p], "") + " FROM ";
            // Without subnets the fifth column is still the length, merely under another name, so
            // reading column 4 is right in both cases. Only the local columns move, from 6 to 5.
            const int localAt = localShapes_[p] ? (subnets ? 6 : 5) : -1;
            const std::string tail =
                filter + " AND (Typ <> 2 OR ( (Flags2 & 3) < 2 AND (Flags2 & 28) = 0) ) ";
            const std::string from = head + table(p, streetTable_) + " JOIN " + table(p, cellTable_) +
                                     " t ON id = t.to_id WHERE t.TreeID ";
            // Reads the rows of a statement; false on a damaged row.
            auto read = [&](SQLPreparedCommand* cmd, std::vector<NearRow>& out) {
                std::unique_ptr<SQLDataSet> set(cmd->executeQuery());
                for (; set && !set->isEof(); set->next(0)) {
                    NearRow row;
                    // A false result means that the graph, including the rows kept per cell, has
                    // just been dropped, so attach() gives up at once.
                    if (!readChecked(set.get(), 0, IntKind::Id, p, streetTable_, row.edge) ||
                        !readChecked(set.get(), 1, IntKind::Id, p, streetTable_, row.startNode) ||
                        !readChecked(set.get(), 2, IntKind::Id, p, streetTable_, row.endNode) ||
                        (subnets && !readChecked(set.get(), 5, IntKind::Value, p, streetTable_, row.subnet)))
                        return false;
                    row.shape = decodeRowShape(set.get(), 3, localAt);
                    row.length = set->getDouble(4);
                    out.push_back(std::move(row));
                }
                return true;
            };
            auto consider = [&](const NearRow& row) {
                P2D at = row.shape.empty() ? P2D(0, 0) : row.shape.front();
                // A row without points has the largest possible distance and so fails the test
                // below.
                const double distance = distanceToPolyline(row.shape, position, at);
                // The margin of 5 keeps streets that are nearly as close as the best one, as the
                // choice further down may prefer a shorter edge among them.
                if (distance < threshold + 5) {
                    if (distance < threshold) threshold = distance;
                    candidates.push_back({&row, distance, at});
                }
            };
            if (readsByCell(p, from, tail)) {
                // The rows the statement over all cells gives, in its order
                // (cells ascending, each in its index order, the first of
                // each edge kept), from the rows kept per cell.
                std::vector<std::int32_t> ordered = cells;
                std::sort(ordered.begin(), ordered.end());
                ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
                std::unordered_set<std::int32_t> seen;
                for (std::int32_t cell : ordered) {
                    // The key holds the cell, the whole statement and the bound values, so rows
                    // read under another filter or subnet are not mistaken for these. They stay
                    // until the graph is dropped.
                    std::string key = std::to_string(cell) + " " + from + tail;
                    for (std::int32_t v : filterValues) key += " " + std::to_string(v);
                    auto it = nearRows_.find(key);
                    if (it == nearRows_.end()) {
                        std::unique_ptr<SQLPreparedCommand> cmd(
                            connection_->prepare((from + "= ?" + tail).c_str()));
                        if (!cmd) continue;
                        int index = 0;
                        cmd->bindInt(index++, cell);
                        for (std::int32_t v : filterValues) cmd->bindInt(index++, v);
                        std::vector<NearRow> rows;
                        if (!read(cmd.get(), rows)) return -1;
                        it = nearRows_.emplace(std::move(key), std::move(rows)).first;
                    }
                    // A street crossing several cells is listed in each of them; the set lets it
                    // be considered once, as DISTINCT does in the single statement.
                    for (const NearRow& row : it->second)
                        if (seen.insert(row.edge).second) consider(row);
                }
                continue;
            }
            std::unique_ptr<SQLPreparedCommand> cmd(
                connection_->prepare((from + "IN (" + placeholders(cells.size()) + ")" + tail).c_str()));
            if (!cmd) continue;
            int index = 0;
            // Cells first, then filter values, as the placeholders stand in the text.
            for (std::int32_t c : cells) cmd->bindInt(index++, c);
            for (std::int32_t v : filterValues) cmd->bindInt(index++, v);
            std::vector<NearRow> rows;
            if (!read(cmd.get(), rows)) return -1;
            for (NearRow& row : rows) {
                fetched.push_back(std::move(row));
                consider(fetched.back());
            }
        }
        // Candidates accepted early may be too far by the final threshold: with distances of 40,
        // 12 and 9 in that order all three get in, then 40 goes because it exceeds 14, and 12
        // stays. Running backwards keeps the remaining positions valid while erasing.
        for (std::size_t i = candidates.size(); i-- > 0;)
            if (candidates[i].distance > threshold + 5)
                candidates.erase(candidates.begin() + std::ptrdiff_t(i));
        if (candidates.empty()) continue;
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < candidates.size(); ++i)
            if (candidates[i].distance < candidates[nearest].distance) nearest = i;
        std::size_t chosen = nearest, fallback = 0;
        P2D foot = candidates[nearest].foot;
        // On a node: the end of an edge within kOnNode, the nearest first
        // and there an edge other than the one to avoid (the start's, so
        // that a route to a neighbouring node is searched over the graph).
        // The foot is the node's point; the half of no length that joins
        // it to the node runs both ways (addVirtual).
        struct NodeHit {
            std::size_t candidate;
            P2D node;
            double distance;
        };
        std::vector<NodeHit> hits;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const std::vector<P2D>& shape = candidates[i].row->shape;
            // A line of fewer than two points has no ends that could be taken as nodes.
            if (shape.size() < 2) continue;
            for (const P2D& end : {shape.front(), shape.back()}) {
                const double d = pointDistance(end, position);
                if (d <= kOnNode) hits.push_back({i, end, d});
            }
        }
        if (!hits.empty()) {
            // The stable sort keeps ends at equal distance in the order the rows came in, so the
            // same position gives the same edge each time.
            std::stable_sort(hits.begin(), hits.end(),
                             [](const NodeHit& a, const NodeHit& b) { return a.distance < b.distance; });
            // Of the edges at the node: one to keep to, else not a closed
            // loop (split at its node it leaves no half to follow), else any.
            const NodeHit* taken = nullptr;
            for (int pass = 0; pass < 2 && !taken; ++pass)
                for (const NodeHit& h : hits) {
                    const NearRow& row = *candidates[h.candidate].row;
                    // Only ends at the very spot of the nearest hit compete. Another node that is
                    // also within kOnNode but lies elsewhere is not taken.
                    if (pointDistance(h.node, hits.front().node) < 1e-6 && row.edge != avoidEdge &&
                        (pass == 1 || row.startNode != row.endNode)) {
                        taken = &h;
                        break;
                    }
                }
            // Reached when the edge to avoid is the only one ending at this node; it is then
            // better than none.
            if (!taken) taken = &hits.front();
            chosen = taken->candidate;
            foot = taken->node;
            // The edge that a position beside the streets would take there
            // is the way out where the node leads nowhere (nearestOut).
            for (std::size_t i = 1; i < candidates.size(); ++i)
                if (candidates[i].row->length < candidates[fallback].row->length) fallback = i;
            // Should the shortest street be the chosen one, the nearest serves as the way out. If
            // that is the same edge too, nearestOut becomes a copy of the choice.
            if (fallback == chosen) fallback = nearest;
        } else if (candidates[nearest].distance > kOnEdge) {
            // On no edge: the shortest edge within 5 m of the nearest one
            // (the first of equally short ones).
            chosen = 0;
            for (std::size_t i = 1; i < candidates.size(); ++i)
                if (candidates[i].row->length < candidates[chosen].row->length) chosen = i;
            foot = candidates[chosen].foot;
        }
        // Everything is copied, since the candidates and the rows read at once end with this round
        // of the loop.
        auto fill = [&](const Near& c, const P2D& at, EdgeCandidate& out) {
            out.edge = c.row->edge;
            out.startNode = c.row->startNode;
            out.endNode = c.row->endNode;
            out.shape = c.row->shape;
            out.length = c.row->length;
            out.distance = c.distance;
            out.foot = at;
            out.subnet = c.row->subnet;
            out.atNode = false;
        };
        const Near& c = candidates[chosen];
        result = c.row->edge;
        fill(c, foot, chosenEdge);
        chosenEdge.atNode = !hits.empty();
        subnet = c.row->subnet;
        if (nearestOut) {
            // Away from nodes the alternative is the nearest edge, which differs from the choice
            // when a shorter one within the margin was preferred.
            const std::size_t other = hits.empty() ? nearest : fallback;
            if (other != chosen)
                fill(candidates[other], candidates[other].foot, *nearestOut);
            else
                *nearestOut = chosenEdge;
        }
    }
    if (result <= 0) {
        if (nearestOut) nearestOut->edge = -1;
        return -1;
    }
    return result;
}

bool DBLoader::readsByCell(int pass, const std::string& from, const std::string& tail) {
    // The plan is asked for once per statement text and remembered until the graph is dropped. A
    // plan that cannot be read counts as no, and attach() then uses one statement for all cells.
    const std::string key = std::to_string(pass) + " " + from + tail;
    const auto known = planByCell_.find(key);
    if (known != planByCell_.end()) return known->second;
    // The first loop of the plan must search the cell table by its TreeID
    // index, so that the rows come cell by cell in ascending cell order.
    bool byCell = false;
    std::unique_ptr<SQLDataSet> set(
        connection_->query(("EXPLAIN QUERY PLAN " + from + "IN (?,?)" + tail).c_str()));
    for (; set && !set->isEof(); set->next(0)) {
        // Column 3 of EXPLAIN QUERY PLAN holds the description of the step.
        const char* text = set->getText(3);
        const std::string detail = text ? text : "";
        if (detail.rfind("SEARCH", 0) != 0 && detail.rfind("SCAN", 0) != 0) continue;
        // (A cell table keyed by itself shows its key as the primary key.)
        byCell = detail.rfind("SEARCH t USING ", 0) == 0 &&
                 (detail.find("INDEX") != std::string::npos || detail.find("PRIMARY KEY") != std::string::npos) &&
                 detail.find("(TreeID=?)") != std::string::npos;
        // Only the first loop decides the order in which rows come out, so later steps are not
        // looked at.
        break;
    }
    planByCell_[key] = byCell;
    return byCell;
}

std::int32_t DBLoader::nodeCell(std::int32_t node) {
    // The main database is asked first and the first row found decides. The result is 0 for an
    // unknown node and also for a damaged cell value, where readChecked has emptied the graph as
    // well.
    for (int p = 0; p < (secondSchema_ ? 2 : 1) && !damaged_; ++p) {
        SQLPreparedCommand* cmd = nodeCell_[p].get();
        if (!cmd) continue;
        cmd->reset();
        cmd->bindInt(0, node);
        std::unique_ptr<SQLDataSet> set(cmd->executeQuery());
        if (set && !set->isEof()) {
            std::int32_t cell = 0;
            readChecked(set.get(), 3, IntKind::Cell, p, nodeTable_, cell);
            return cell;
        }
    }
    return 0;
}

bool DBLoader::readEdgeRow(SQLDataSet* set, int firstProperty, const std::vector<std::string>& properties,
                           int pass, GraphEdge& edge) {
    std::size_t expected = 0;
    const int count = set->columnCount();
    // One forward walk is enough because the SELECT lists the properties in this same order under
    // their own names. Columns that match nothing, such as the local shape ones, are passed over.
    for (int c = firstProperty; c < count && expected < properties.size(); ++c) {
        if (set->columnName(c) == properties[expected]) {
            std::int32_t value = 0;
            if (!readChecked(set, c, IntKind::Value, pass, streetTable_, value)) return false;
            edge.properties[properties[expected]] = value;
            ++expected;
        }
    }
    return true;
}

void DBLoader::loadCell(std::int32_t cell) {
    if (damaged_) return;
    bool any = false;
    for (int p : passes()) {
        // Both directions are needed: a street from cell 12 to cell 13 belongs to the nodes of
        // either, and reading just by start would hide it from those in 13.
        for (Bound* b : {&cellsByStart_[p], &cellsByEnd_[p]}) {
            if (!b->command) continue;
            any = true;
            SQLPreparedCommand* cmd = b->command.get();
            cmd->reset();
            int index = 0;
            cmd->bindInt(index++, cell);
            for (std::int32_t v : b->values) cmd->bindInt(index++, v);
            ++cellQueries_;
            std::unique_ptr<SQLDataSet> set(cmd->executeQuery());
            for (; set && !set->isEof(); set->next(0)) {
                // Leaving here skips the note that the cell is loaded, so it is read in full next
                // time. Edges already stored do no harm, as storeEdge overwrites them in place.
                if (cancel_ && cancel_->load(std::memory_order_relaxed)) return;
                GraphEdge e;
                std::int32_t startCell = 0, endCell = 0;
                SQLDataSet* row = set.get();
                // The row goes into a local edge first. If a check fails, the graph has been
                // dropped and nothing of this row is stored.
                if (!readChecked(row, 0, IntKind::Id, p, streetTable_, e.id) ||
                    !readChecked(row, 1, IntKind::Id, p, streetTable_, e.startNode) ||
                    !readChecked(row, 4, IntKind::Cell, p, streetTable_, startCell) ||
                    !readChecked(row, 5, IntKind::Id, p, streetTable_, e.endNode) ||
                    !readChecked(row, 8, IntKind::Cell, p, streetTable_, endCell) ||
                    !readChecked(row, 9, IntKind::Value, p, streetTable_, e.gainForward) ||
                    !readChecked(row, 10, IntKind::Value, p, streetTable_, e.gainBackward) ||
                    !readChecked(row, 11, IntKind::Value, p, streetTable_, e.direction) ||
                    !readChecked(row, 13, IntKind::Value, p, streetTable_, e.type) ||
                    !readEdgeRow(row, 14, b->properties, p, e))
                    return;
                e.startX = set->getDouble(2);
                e.startY = set->getDouble(3);
                e.endX = set->getDouble(6);
                e.endY = set->getDouble(7);
                e.length = set->getDouble(12);
                storeEdge(std::move(e), startCell, endCell);
            }
        }
    }
    // The cell is marked only after all statements ran to their end; without any usable statement
    // it stays unmarked.
    if (any) loadedCells_.insert(cell);
}

void DBLoader::prepareSlowly(std::int32_t index, std::int32_t& queryCount) {
    // The cell is copied out because loading may move or clear the node slots, after which a
    // reference would be invalid.
    const std::int32_t cell = nodeSlots_[std::size_t(index)].cell;
    if (!loadedCells_.count(cell)) {
        loadCell(cell);
        ++queryCount;
    }
    // A load that was cancelled or found the database damaged leaves the
    // node as it was (or the graph empty).
    if (std::size_t(index) < nodeSlots_.size() && loadedCells_.count(cell))
        nodeSlots_[std::size_t(index)].ready = true;
}

std::vector<GraphEdge> DBLoader::outgoingEdges(std::int32_t node, std::int32_t& queryCount) {
    std::int32_t index = nodeIndex(node);
    if (index >= 0) {
        prepareNode(index, queryCount);
    } else {
        // A node not seen yet has no slot, so its cell comes from the node table. Loading that
        // cell creates the slot if a street that passes the filters touches the node.
        loadCell(nodeCell(node));
        ++queryCount;
    }
    std::vector<GraphEdge> out;
    // The position is looked up again, since loading may have created the node or dropped the
    // whole graph. No slot now means no edges to follow.
    index = nodeIndex(node);
    if (index < 0) return out;
    // A damaged database may give two edges one id: the one kept must touch
    // this node, or the search would jump across the map.
    for (std::int32_t e : edgesAt(index))
        if (usableFrom(linkAt(e), index)) out.push_back(edgeAt(e));
    return out;
}

std::vector<P2D> DBLoader::edgeRecord(std::int32_t edge, std::int32_t fromNode, std::int32_t toNode,
                                      GraphEdge& record) {
    std::vector<P2D> shape;
    // The schemas are tried in turn until one gives a line. A row whose line is empty does not end
    // the search.
    for (int p = 0; p < (secondSchema_ ? 2 : 1) && shape.empty() && !damaged_; ++p) {
        Bound& b = edgeById_[p];
        if (!b.command) continue;
        b.command->reset();
        b.command->bindInt(0, edge);
        std::unique_ptr<SQLDataSet> set(b.command->executeQuery());
        if (!set || set->isEof()) continue;
        record = GraphEdge();
        SQLDataSet* row = set.get();
        if (!readChecked(row, 0, IntKind::Id, p, streetTable_, record.id) ||
            !readChecked(row, 1, IntKind::Id, p, streetTable_, record.startNode) ||
            !readChecked(row, 4, IntKind::Id, p, streetTable_, record.endNode) ||
            !readChecked(row, 7, IntKind::Value, p, streetTable_, record.gainForward) ||
            !readChecked(row, 8, IntKind::Value, p, streetTable_, record.gainBackward) ||
            !readChecked(row, 9, IntKind::Value, p, streetTable_, record.direction) ||
            !readChecked(row, 11, IntKind::Value, p, streetTable_, record.type) ||
            !readEdgeRow(row, 13, b.properties, p, record)) {
            record = GraphEdge();
            return {};
        }
        record.startX = set->getDouble(2);
        record.startY = set->getDouble(3);
        record.endX = set->getDouble(5);
        record.endY = set->getDouble(6);
        record.length = set->getDouble(10);
        // Thirteen fixed columns, 0 to 12, come first, then the properties actually selected, then
        // the local ones: with two properties the local start is at 15.
        const int localAt = localShapes_[p] ? 13 + int(b.properties.size()) : -1;
        shape = decodeRowShape(set.get(), 12, localAt);
        // Turns the points to run from fromNode to toNode; the record keeps its stored direction.
        // With -1 for both nodes, as addVirtual passes, nothing is turned.
        if (fromNode == record.endNode || toNode == record.startNode)
            std::reverse(shape.begin(), shape.end());
    }
    return shape;
}

std::vector<P2D> DBLoader::edgeShape(std::int32_t edge, std::int32_t fromNode, std::int32_t toNode) {
    for (const VirtualEnd* v : {&start_, &end_}) {
        // A node id of 0 means that this end of the route has not been set.
        if (v->node == 0) continue;
        if (edge == v->halfA) {
            std::vector<P2D> out = v->partA;
            // partA is kept running from the edge's start to the split point, and partB from there
            // to the edge's end. Leaving the split point over the first half, or reaching it over
            // the second, therefore needs the reverse.
            if (fromNode == v->node) std::reverse(out.begin(), out.end());
            return out;
        }
        if (edge == v->halfB) {
            std::vector<P2D> out = v->partB;
            if (toNode == v->node) std::reverse(out.begin(), out.end());
            return out;
        }
    }
    // Shapes do not depend on the filters: once read, they stay until the
    // next open.
    auto stored = shapes_.find(edge);
    for (int p = 0; p < (secondSchema_ ? 2 : 1) && stored == shapes_.end() && !damaged_; ++p) {
        SQLPreparedCommand* cmd = shapeById_[p].get();
        if (!cmd) continue;
        cmd->reset();
        cmd->bindInt(0, edge);
        std::unique_ptr<SQLDataSet> set(cmd->executeQuery());
        if (!set || set->isEof()) continue;
        StoredShape s;
        if (!readChecked(set.get(), 1, IntKind::Id, p, streetTable_, s.start) ||
            !readChecked(set.get(), 2, IntKind::Id, p, streetTable_, s.end))
            return {};
        s.points = decodeRowShape(set.get(), 3, localShapes_[p] ? 4 : -1);
        // An empty line is not remembered, so the next schema gets its chance and a later call
        // asks again.
        if (s.points.empty()) continue;
        stored = shapes_.emplace(edge, std::move(s)).first;
    }
    if (stored == shapes_.end()) return {};
    // The turn below is made on a copy; the stored line keeps its direction for later calls.
    std::vector<P2D> shape = stored->second.points;
    if (fromNode == stored->second.end || toNode == stored->second.start)
        std::reverse(shape.begin(), shape.end());
    return shape;
}

std::int32_t DBLoader::addVirtualStart(const P2D& position, std::int32_t edge) {
    return addVirtual(position, edge, start_);
}

std::int32_t DBLoader::addVirtualEnd(const P2D& position, std::int32_t edge) {
    return addVirtual(position, edge, end_);
}

std::int32_t DBLoader::addVirtual(const P2D& position, std::int32_t edge, VirtualEnd& slot) {
    GraphEdge record;
    const std::vector<P2D> shape = edgeRecord(edge, -1, -1, record);
    if (shape.empty()) return 0;
    // One node id and two edge ids are about to be taken. Stopping here keeps the counters from
    // overflowing, and 0 tells the caller that no node was made.
    if (nextVirtualNode_ > INT32_MAX - 1 || nextVirtualEdge_ > INT32_MAX - 2) return 0;
    splitAt(shape, position, slot.partA, slot.partB);
    slot.halfA = nextVirtualEdge_++;
    slot.halfB = nextVirtualEdge_++;
    slot.node = nextVirtualNode_++;

    // The cells of the edge's end nodes, read before any slot is taken (a
    // damaged row drops the graph).
    auto cellOf = [&](std::int32_t id) {
        const std::int32_t index = nodeIndex(id);
        return index >= 0 ? nodeSlots_[std::size_t(index)].cell : nodeCell(id);
    };
    const std::int32_t startCell = cellOf(record.startNode), endCell = cellOf(record.endNode);
    // cellOf may have read a damaged row, which empties the graph. Going on would add virtual
    // slots to it.
    if (damaged_) return 0;

    auto takeNode = [&](std::int32_t id, double x, double y, std::int32_t cell) {
        // Slots given back by clearCaches are used first, so repeated routes on a kept graph do
        // not make the arrays grow.
        if (freeNodeSlots_.empty()) return nodeSlot(id, x, y, cell);
        const std::int32_t n = freeNodeSlots_.back();
        freeNodeSlots_.pop_back();
        NodeSlot& v = nodeSlots_[std::size_t(n)];
        v = NodeSlot();
        v.id = id;
        v.x = x;
        v.y = y;
        v.cell = cell;
        v.ready = true;
        nodeIndex_[id] = n;
        return n;
    };
    const std::int32_t virtualIndex = takeNode(slot.node, position.x, position.y, 0);
    virtualNodeSlots_.push_back(virtualIndex);
    // End nodes that no loaded cell has brought in yet get their slot here, with their cell noted
    // so that their other streets can be loaded when the search arrives.
    const std::int32_t startIndex = nodeSlot(record.startNode, record.startX, record.startY, startCell);
    const std::int32_t endIndex = nodeSlot(record.endNode, record.endX, record.endY, endCell);

    // The gains of a half are its share of the edge's by length; an edge of
    // no stored length gives its halves none.
    auto half = [&](std::int32_t id, const std::vector<P2D>& part, bool first) {
        GraphEdge h = record;
        h.id = id;
        // Coordinates are in metres and edge lengths in kilometres, hence the division.
        h.length = polylineLength(part) / 1000.0;
        // Split at one of its nodes, the other half is the whole edge: it
        // keeps the edge's stored length (its points are rounded to single
        // precision, which makes a few decimetres on a short edge).
        if (polylineLength(first ? slot.partB : slot.partA) < 1e-9 && polylineLength(part) > 1e-9 &&
            std::isfinite(record.length) && record.length >= 0)
            h.length = record.length;
        // For an edge of 2 km with a gain of 42, a half of 0.5 km has the share 0.25 and gets 10,
        // the 10.5 being cut. The test for a positive length also avoids a division by zero.
        const double share =
            record.length > 0 && std::isfinite(record.length) ? h.length / record.length : 0.0;
        h.gainForward = truncated(share * record.gainForward);
        h.gainBackward = truncated(share * record.gainBackward);
        // A half of (almost) no length joins the split point to a node at
        // the same place: it runs both ways, or a route from (or to) a node
        // on a one-way edge could not leave (or reach) it by its other
        // edges. Shapes are stored in single precision, so a position taken
        // at a node lies up to a few decimetres off its edge's end point
        // where the coordinates run into the millions.
        if (polylineLength(part) < kSameSpot) h.direction = 0;
        if (first) {
            h.endNode = slot.node;
            h.endX = position.x;
            h.endY = position.y;
        } else {
            h.startNode = slot.node;
            h.startX = position.x;
            h.startY = position.y;
        }
        // The link copies length, gains, direction and end points, so it can only be made once all
        // of them are final.
        const EdgeLink link = first ? linkOf(h, startIndex, virtualIndex) : linkOf(h, virtualIndex, endIndex);
        std::int32_t e = 0;
        if (freeEdgeSlots_.empty()) {
            e = std::int32_t(edgeSlots_.size());
            edgeSlots_.push_back({link, std::move(h)});
        } else {
            e = freeEdgeSlots_.back();
            freeEdgeSlots_.pop_back();
            edgeSlots_[std::size_t(e)] = {link, std::move(h)};
        }
        edgeIndex_[id] = e;
        virtualEdgeSlots_.push_back(e);
        return e;
    };
    // The edge's end nodes know their half. A node that already knows the
    // half of the other end of the route (or the other half of this split,
    // on an edge that closes on itself) keeps that one as well, or a route
    // through it could not reach the split.
    auto attach = [&](std::int32_t node, std::int32_t e) {
        linkEdge(node, e);
        // Noted so that clearCaches can take the half out of this real node's list again.
        linkedToVirtual_.push_back(node);
        linkEdge(virtualIndex, e);
    };
    // The first half joins the edge's start node to the split point and the second joins the split
    // point to the end node, matching partA and partB.
    attach(startIndex, half(slot.halfA, slot.partA, true));
    attach(endIndex, half(slot.halfB, slot.partB, false));
    return slot.node;
}

// ------------------------------------------------------------ polylines

double DBLoader::pointDistance(const P2D& a, const P2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DBLoader::distanceToPolyline(const std::vector<P2D>& shape, const P2D& p, P2D& foot) {
    // An empty line is infinitely far for any comparison, and foot is left as the caller set it.
    if (shape.empty()) return std::numeric_limits<double>::max();
    if (shape.size() == 1) {
        // The foot of a one-point line is that point.
        foot = shape.front();
        return pointDistance(shape.front(), p);
    }
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i + 1 < shape.size(); ++i) {
        P2D nearest;
        const double d = LineSegment2D(shape[i], shape[i + 1]).distance(p, nearest);
        // The strict comparison keeps the first of equally near segments, for instance at a corner
        // shared by two.
        if (d < best) {
            best = d;
            foot = nearest;
        }
    }
    return best;
}

int DBLoader::nearestSegment(const std::vector<P2D>& shape, const P2D& p, P2D& foot) {
    // With no segment to choose, the result is 0 and foot keeps the value passed in, which
    // subPolyline and splitAt set beforehand.
    if (shape.size() < 2) return 0;
    double best = std::numeric_limits<double>::max();
    int index = 0;
    bool found = false;
    for (std::size_t i = 0; i + 1 < shape.size(); ++i) {
        P2D nearest;
        const double d = LineSegment2D(shape[i], shape[i + 1]).distance(p, nearest);
        // The first segment is taken whatever its distance, so foot is filled in for any line with
        // a segment.
        if (!found || d < best) {
            found = true;
            best = d;
            index = int(i);
            foot = nearest;
        }
    }
    return index;
}

void DBLoader::splitAt(const std::vector<P2D>& shape, const P2D& position, std::vector<P2D>& first,
                       std::vector<P2D>& second) {
    if (shape.size() < 2) {
        // The shape must hold at least one point, which addVirtual makes sure of. For a single
        // point A the parts become A to position and position to A.
        first = subPolyline(shape, shape.front(), position);
        second = subPolyline(shape, position, shape.back());
        return;
    }
    // By the index of the split segment, not by the ends' nearest segments:
    // on a line that closes on itself both ends lie on the first segment.
    P2D foot = position;
    const std::size_t k = std::size_t(nearestSegment(shape, position, foot));
    // For A B C D split at F between B and C, k is 1: the first part is A B F and the second F C
    // D. Both contain F, so the halves meet without a gap.
    first.assign(shape.begin(), shape.begin() + std::ptrdiff_t(k + 1));
    first.push_back(foot);
    second.assign(1, foot);
    second.insert(second.end(), shape.begin() + std::ptrdiff_t(k + 1), shape.end());
}

std::vector<P2D> DBLoader::subPolyline(const std::vector<P2D>& shape, const P2D& from, const P2D& to) {
    // Cuts out the piece between the feet of two positions, in the direction from the first to the
    // second.
    P2D fa = from, fb = to;
    const int a = nearestSegment(shape, from, fa);
    const int b = nearestSegment(shape, to, fb);
    std::vector<P2D> out{fa};
    // On a line P0 to P3, going from segment 0 to segment 2 passes P1 and P2, and going back
    // passes P2 and P1. When both feet lie on the same segment there is no point between them.
    if (b < a)
        for (int i = a; i > b; --i) out.push_back(shape[std::size_t(i)]);
    else if (b > a)
        for (int i = a + 1; i <= b; ++i) out.push_back(shape[std::size_t(i)]);
    out.push_back(fb);
    return out;
}

double DBLoader::polylineLength(const std::vector<P2D>& shape) {
    double sum = 0;
    // Writing the condition as i + 1 < size() matters: size() - 1 would wrap around for an empty
    // line. Lines with fewer than two points have length 0.
    for (std::size_t i = 0; i + 1 < shape.size(); ++i) sum += pointDistance(shape[i], shape[i + 1]);
    return sum;
}

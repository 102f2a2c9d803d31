// A damaged road database: opened as the program opens the feature database,
// the routing parameter table read with every value looked up, the graph
// read around the nodes the tables name, the edges split, and a route
// searched between two nodes. Seeded with a small hand-made graph, a cut
// copy of the generated demo town's database and, where the OpenStreetMap
// extract beside the repository is found, one built from a cut of it.
#include "fuzz/support/Fuzz.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"
#include "fuzz/features/DemoTown.h"
#include "fuzz/routing/ExtractCut.h"
#include "render/streets/StreetShape.h"
#include "routing/RoutingLite.h"

namespace {

// The graph seed computes its cell codes with this same box and level 2. Change them together, or
// the cells stored in the seed no longer fit the configuration.
const char kConfig[] = "BBOX\n0 0 4096 4096\nDEFLEVEL\n2\n";

QString product() { return QString::fromStdString(fuzz::scratchDir() + "/product"); }

// The configuration is fixed and goes to "features", while the target puts the database into
// "Features"; where file names are case-sensitive these are two folders.
void writeConfig() {
    QDir().mkpath(product() + QStringLiteral("/features"));
    QFile f(product() + QStringLiteral("/features/features.cfg"));
    if (f.open(QIODevice::WriteOnly)) f.write(kConfig);
}

// The first rows of a two-column integer query.
std::vector<std::pair<int, int>> pairsOf(SQLiteConnection* db, const char* sql) {
    std::vector<std::pair<int, int>> out;
    // A query that fails on a damaged or missing table may give no data set; the loop then does
    // not run and the list stays empty. Eight rows at most keep the work per input bounded.
    std::unique_ptr<SQLDataSet> rows(db->query(sql));
    for (; rows && !rows->isEof() && out.size() < 8; rows->next(0))
        out.emplace_back(rows->getInt(0), rows->getInt(1));
    return out;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string town = seeds.scratch("town-cut.dbc");
    // The cut copies are optional: when one cannot be built its seed is left out and the others
    // are still made.
    if (demotown::reducedDatabase(town, 16)) seeds.addFile("demotown.dbc", town);
    const std::string extract = seeds.scratch("extract-cut.dbc");
    if (extractcut::reducedDatabase(extract, 24)) seeds.addFile("extract-cut.dbc", extract);

    const std::string path = seeds.scratch("graph.dbc");
    // A file left from an earlier run would already hold the tables, and the CREATE statements
    // would fail.
    QFile::remove(QString::fromStdString(path));
    SQLiteConnection db;
    db.setPath(path.c_str());
    if (!db.open()) return;
    // Run in this order: SQLite takes a new page size only before the first table is written. 512
    // bytes is its smallest page and keeps the seed short.
    const char* tables[] = {
        "PRAGMA page_size = 512",
        "CREATE TABLE FeatureStreetR (id INTEGER PRIMARY KEY, startpoint_id INTEGER, endpoint_id INTEGER, "
        "VecData "
        "BLOB, Length REAL, Typ INTEGER, Flags2 INTEGER, heightdifference_up INTEGER, heightdifference_down "
        "INTEGER, direction INTEGER, s_lon REAL, s_lat REAL, s_treeid INTEGER, e_lon REAL, e_lat REAL, "
        "e_treeid "
        "INTEGER, type0Routing INTEGER, type3Routing INTEGER, PartOfWW INTEGER, Steil_f INTEGER, Steil_b "
        "INTEGER)",
        "CREATE TABLE FeatureStreetR_TreeID (TreeID INTEGER, to_id INTEGER)",
        "CREATE TABLE FeatureStreetSpecialR (ID INTEGER PRIMARY KEY, lon REAL, lat REAL, TreeID INTEGER, "
        "LowTreeID "
        "INTEGER)",
        "CREATE TABLE FeatureStreet_LowTreeID (Level INTEGER)",
        "INSERT INTO FeatureStreet_LowTreeID VALUES (2)",
        "CREATE TABLE TrackObjectParameter (ID INTEGER, ColumnName TEXT, DataType TEXT, DisplayName TEXT, "
        "Description TEXT, EnumValues TEXT, DynamicLoad INTEGER, Config TEXT, UseParameter INTEGER)",
        "INSERT INTO TrackObjectParameter VALUES (1, 'Typ', 'enum', 'Typ', '', '0|Rad|Alle;3|Rad|Wege', 0, "
        "'0|6=1.5|12|1,2:3;0|||', 1), (2, 'PartOfWW', 'slider', 'WW', '', '0|a|b;1|c|d', 0, '0|1=0.5||;', "
        "1), "
        "(3, 'Steil_f|Steil_b', 'enum2', 'S', '', '10|a|b', 0, '0|20=2|30|', 1), (4, 'Licht', 'bit', '', '', "
        "'', 0, "
        "'', 1), (5, 'TableConfig', 'TableConfig', '', '', 'tableTrackObjects', 0, 'FeatureStreetR', 1)",
    };
    for (const char* sql : tables) db.execute(sql);
    // Four nodes in a chain, each 1000 from the next: east, north, east. Edge i joins nodes i and
    // i + 1 of this array, which have the ids i + 1 and i + 2.
    const P2D nodes[] = {P2D(100, 100), P2D(1100, 100), P2D(1100, 1100), P2D(2100, 1100)};
    const BBox2D root(P2D(0, 0), P2D(4096, 4096));
    std::unique_ptr<SQLPreparedCommand> node(
        db.prepare("INSERT INTO FeatureStreetSpecialR VALUES (?,?,?,?,?)"));
    for (int i = 0; i < 4; ++i) {
        const auto cell = FeatureManager::computeTreeId(root, nodes[i].x, nodes[i].y, 2).code();
        // SQLite refuses new bindings on a statement that has run until it is reset.
        node->reset();
        node->bindInt(0, i + 1);
        node->bindDouble(1, nodes[i].x);
        node->bindDouble(2, nodes[i].y);
        node->bindInt64(3, cell);
        node->bindInt64(4, cell);
        node->execute();
    }
    // The fixed values match the parameter rows above: Typ 6, PartOfWW 1 and Steil_f 20 each
    // appear in a Config text, as in "6=1.5", so those entries have edges to apply to.
    std::unique_ptr<SQLPreparedCommand> edge(
        db.prepare("INSERT INTO FeatureStreetR VALUES (?,?,?,?,?,6,0,10,0,?,?,?,?,?,?,?,1,1,1,20,10)"));
    std::unique_ptr<SQLPreparedCommand> index(db.prepare("INSERT INTO FeatureStreetR_TreeID VALUES (?,?)"));
    for (int i = 0; i < 3; ++i) {
        const StreetShape shape{nodes[i], nodes[i + 1]};
        const std::vector<std::uint8_t> blob = shape.toBlob();
        const auto a = FeatureManager::computeTreeId(root, nodes[i].x, nodes[i].y, 2).code();
        const auto b = FeatureManager::computeTreeId(root, nodes[i + 1].x, nodes[i + 1].y, 2).code();
        edge->reset();
        // Counts the placeholders, not the columns: the fixed values between Length and direction
        // take no number, so the binds must keep the order of the question marks.
        int c = 0;
        edge->bindInt(c++, i + 1);
        edge->bindInt(c++, i + 1);
        edge->bindInt(c++, i + 2);
        edge->bindBlob(c++, blob.data(), int(blob.size()));
        // A shape of length 1000 is stored as 1.
        edge->bindDouble(c++, shape.length() / 1000);
        // Only the middle edge gets direction 1, so the seed holds both values.
        edge->bindInt(c++, i == 1 ? 1 : 0);
        edge->bindDouble(c++, nodes[i].x);
        edge->bindDouble(c++, nodes[i].y);
        edge->bindInt64(c++, a);
        edge->bindDouble(c++, nodes[i + 1].x);
        edge->bindDouble(c++, nodes[i + 1].y);
        edge->bindInt64(c++, b);
        edge->execute();
        // One index row for the cell of each end, so the edge is listed under both. Ends in the
        // same cell give the same row twice.
        for (auto cell : {a, b}) {
            index->reset();
            index->bindInt64(0, cell);
            index->bindInt(1, i + 1);
            index->execute();
        }
    }
    // The statements must be gone before VACUUM and close, as SQLite does not close a connection
    // cleanly while prepared statements remain.
    node.reset();
    edge.reset();
    index.reset();
    db.execute("VACUUM");
    db.close();
    seeds.addFile("graph.dbc", path);
}

GLIDORA_FUZZ_TARGET(data, size) {
    writeConfig();
    QDir().mkpath(product() + QStringLiteral("/Features"));
    const std::string file = product().toStdString() + "/Features/FeatureData.dbc";
    // SQLite would take a journal left by an earlier input as an interrupted transaction and roll
    // it back into the new file.
    QFile::remove(QString::fromStdString(file) + QStringLiteral("-journal"));
    {
        // The inner block closes the file, so that all bytes are written before the database is
        // opened.
        QFile f(QString::fromStdString(file));
        if (!f.open(QIODevice::WriteOnly)) return;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    FeatureManager manager(false);
    manager.setDataFolder(product());
    if (!manager.readConfig() || !manager.openDatabase()) return;
    SQLiteConnection* db = manager.connection();

    RoutingLite router;
    router.setDatabase(db, false, "");
    // Box and level come from the manager's configuration, so that router and database use the
    // same cells.
    router.setBBox(manager.bbox());
    router.setLevel(manager.defaultLevel());
    DBLoader& loader = router.loader();
    for (int i = 0; i < loader.parameterCount(); ++i) {
        std::int32_t value = 0;
        std::string name, description;
        for (int j = 0; j < loader.valueCount(i); ++j) {
            if (!loader.valueAt(i, j, value, name, description)) __builtin_trap();
            // Every value listed must also be found by its number. Duplicates in a damaged table
            // do no harm here, since any match will do.
            if (!loader.findValue(i, value)) __builtin_trap();
        }
    }

    // The graph around the nodes and edges the tables name.
    for (const auto& [id, cell] : pairsOf(db, "SELECT ID, TreeID FROM FeatureStreetSpecialR")) {
        std::int32_t queries = 0;
        for (const GraphEdge& e : loader.outgoingEdges(id, queries)) {
            // An edge returned for a node must have that node at one end, whatever the tables say.
            if (e.startNode != id && e.endNode != id) __builtin_trap();
            loader.edgeShape(e.id, e.startNode, e.endNode);
        }
        loader.loadCell(cell);
    }
    for (const auto& [id, from] : pairsOf(db, "SELECT id, startpoint_id FROM FeatureStreetR")) {
        GraphEdge record;
        const std::vector<P2D> shape = loader.edgeRecord(id, from, -1, record);
        // The split below picks a point of the shape, so an empty one is passed over. A shape of
        // two points gives index 2 / 2 = 1, its last point, which makes the split fall on the end
        // of the edge.
        if (shape.empty()) continue;
        const std::int32_t v = loader.addVirtualStart(shape[shape.size() / 2], id);
        // Ids of added nodes start at kFirstVirtualId; a lower one could be mistaken for a node
        // from the database.
        if (v < DBLoader::kFirstVirtualId) __builtin_trap();
        for (std::int32_t half : loader.cachedNode(v)->edges) loader.edgeShape(half, v, -1);
    }

    // A route between the first two nodes, with the first value of each parameter.
    const auto nodes = pairsOf(db, "SELECT ID, ID FROM FeatureStreetSpecialR");
    std::vector<P2D> at;
    for (const auto& [id, unused] : nodes) {
        (void)unused;
        // Positions are fetched one id at a time. An id whose row cannot be read is dropped, so
        // this list can be shorter than the list of nodes.
        std::unique_ptr<SQLDataSet> row(db->query(
            ("SELECT lon, lat FROM FeatureStreetSpecialR WHERE ID = " + std::to_string(id)).c_str()));
        if (row && !row->isEof()) at.emplace_back(row->getDouble(0), row->getDouble(1));
    }
    if (at.size() < 2) return;
    // Comes after the splits above and before the parameters, start and end, which are then set
    // for this search alone.
    router.reset();
    for (int i = 0; i < loader.parameterCount(); ++i) {
        std::int32_t value = 0;
        std::string name, description;
        const std::vector<std::string> columns = loader.parameterColumns(i);
        // A parameter without columns or without a first value is left out. One with several
        // columns is passed under the first of them.
        if (!columns.empty() && loader.valueAt(i, 0, value, name, description))
            router.addParameter(columns[0], value);
    }
    // The ends are the first and last positions found among at most eight nodes. In the graph
    // seed, read in id order, that is (100, 100) to (2100, 1100), across all three edges.
    router.setStart(at[0].x, at[0].y);
    router.setEnd(at.back().x, at.back().y);
    const int code = router.search();
    // A search must end with -3 to -1, 1 or 2; zero is not a valid result.
    if (code < -3 || code > 2 || code == 0) __builtin_trap();
    router.setDatabase(nullptr, false, "");
}

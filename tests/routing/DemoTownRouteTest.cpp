// Routes over the road graph the builder writes for the demo town, against
// Boost.Graph's Dijkstra on the same edges.

#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <QString>

#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"
#include "routing/RoutingLite.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

namespace {

// Writes the demo town into a temporary folder as it is constructed. GoogleTest's ASSERT macros
// cannot be used in a constructor, so a failed write leaves its text in error, and both tests
// check that this is empty before they read anything.
struct DemoTown {
    DemoTown() {
        demo::Options options;
        options.size = 64;
        QString text;
        if (!demo::writeFeatureFiles(QString::fromStdString(dir.path()), options, &text))
            error = text.toStdString();
    }
    // The databases lie under Features and the configuration under features, which are two folders
    // where file names are case-sensitive.
    std::string main() const { return dir.path() + "/Features/FeatureData.dbc"; }
    std::string second() const { return dir.path() + "/Features/FeatureData2.dbc"; }
    std::string config() const { return dir.path() + "/features/features.cfg"; }
    test::TempDir dir;
    std::string error;
};

// Built on the first call and shared by both tests; the connections opened here are read-only, so
// neither test changes what the other reads.
DemoTown& town() {
    static DemoTown t;
    return t;
}

// The members follow the column order of the query in edgeRows, which fills a row by position. A
// direction of 0 means both ways, 1 only from "from" to "to", 2 only the reverse; length is in
// kilometres.
struct Row {
    int id, from, to, direction, type, flags2;
    double length;
};

// A file that does not open and a query without a data set both give an empty vector, not a
// failure.
std::vector<Row> edgeRows(const std::string& file) {
    SQLiteConnection db;
    db.setPath(file.c_str());
    db.setReadOnly(true);
    std::vector<Row> out;
    if (!db.open()) return out;
    std::unique_ptr<SQLDataSet> set(db.query(
        "SELECT id, startpoint_id, endpoint_id, direction, Typ, Flags2, Length FROM FeatureStreetR"));
    for (; set && !set->isEof(); set->next(0))
        out.push_back({set->getInt(0), set->getInt(1), set->getInt(2), set->getInt(3), set->getInt(4),
                       set->getInt(5), set->getDouble(6)});
    // Left to the end of the scope, the data set would be destroyed only after its connection had
    // been closed.
    set.reset();
    db.close();
    return out;
}

// Positions by node id, with the longitude as x and the latitude as y.
std::map<int, P2D> nodePositions(const std::string& file) {
    SQLiteConnection db;
    db.setPath(file.c_str());
    db.setReadOnly(true);
    std::map<int, P2D> out;
    if (!db.open()) return out;
    std::unique_ptr<SQLDataSet> set(db.query("SELECT ID, lon, lat FROM FeatureStreetSpecialR"));
    for (; set && !set->isEof(); set->next(0))
        out[set->getInt(0)] = P2D(set->getDouble(1), set->getDouble(2));
    set.reset();
    db.close();
    return out;
}

}  // namespace

TEST(DemoTownRoute, BuilderWritesTheGraphOnceIntoTheFeatureDatabase) {
    ASSERT_EQ(town().error, "");
    const std::vector<Row> main = edgeRows(town().main());
    ASSERT_GT(main.size(), 50u);
    {
        // The search database holds no second copy of the graph.
        SQLiteConnection search;
        search.setPath(town().second().c_str());
        search.setReadOnly(true);
        ASSERT_TRUE(search.open());
        std::unique_ptr<SQLDataSet> tables(search.query(
            "SELECT count(*) FROM sqlite_master WHERE name IN ('FeatureStreetR', 'FeatureStreetR_TreeID', "
            "'FeatureStreetSpecialR', 'TrackObjectParameter')"));
        // count(*) yields a row even when no name matches, so an empty result here means a failed
        // query and not a count of zero.
        ASSERT_TRUE(tables && !tables->isEof());
        EXPECT_EQ(tables->getInt(0), 0);
        tables.reset();
        search.close();
    }
    std::set<int> oneWay;
    for (const Row& r : main) {
        EXPECT_GT(r.length, 0.0) << r.id;
        if (r.direction == 1) oneWay.insert(r.id);
    }
    // The one-way street of the grid and the ring road.
    EXPECT_GE(oneWay.size(), 2u);
    SQLiteConnection db;
    db.setPath(town().main().c_str());
    db.setReadOnly(true);
    ASSERT_TRUE(db.open());
    {
        // Every edge has its cells; the parameter table offers what the ribbon's profiles need.
        std::unique_ptr<SQLDataSet> uncovered(db.query(
            "SELECT count(*) FROM FeatureStreetR WHERE id NOT IN (SELECT to_id FROM FeatureStreetR_TreeID)"));
        ASSERT_TRUE(uncovered && !uncovered->isEof());
        EXPECT_EQ(uncovered->getInt(0), 0);
        std::unique_ptr<SQLDataSet> climbs(db.query("SELECT max(heightdifference_up) FROM FeatureStreetR"));
        ASSERT_TRUE(climbs && !climbs->isEof());
        EXPECT_GT(climbs->getInt(0), 0);
    }
    DBLoader loader;
    loader.open(&db, false, "");
    // findParameter gives an index, or -1 for an unknown name; the calls below use the index,
    // hence the ASSERT.
    const int typ = loader.findParameter("Typ");
    ASSERT_GE(typ, 0);
    EXPECT_EQ(loader.valueCount(typ), 4);
    EXPECT_NE(loader.findValue(typ, 9), nullptr);
    for (const char* name : {"PartOfWW", "Schwierigkeit_forth", "Fernweg", "Streckenbeschaffenheit",
                             "Verkehrsbelastung", "heightdifferenceOptimisation", "PartOfRW"})
        EXPECT_GE(loader.findParameter(name), 0) << name;
    EXPECT_EQ(loader.valueCount(loader.findParameter("Fernweg")), 3);
    EXPECT_EQ(loader.parameterDataType(loader.findParameter("Streckenbeschaffenheit")), "slider");
    // One column's name finds the whole parameter, which here spans two columns.
    EXPECT_EQ(loader.parameterColumns(loader.findParameter("Schwierigkeit_forth")).size(), 2u);
    EXPECT_EQ(loader.findParameter("Beleuchtung"), -1);
    EXPECT_TRUE(loader.usesLowKeys());
    // The loader holds on to the connection it was given, so it gets a null one before db closes.
    loader.open(nullptr, false, "");
    db.close();
}

// Rebuilds the router's filtered graph for Boost from the raw rows, then compares cost and end
// points for twenty random reachable pairs and one unreachable pair.
TEST(DemoTownRoute, CostsEqualBoostDijkstra) {
    ASSERT_EQ(town().error, "");
    FeatureManager features(false);
    ASSERT_TRUE(features.readConfig(QString::fromStdString(town().config())));

    // Routing type 0 reads the one graph in the feature database; its type
    // filter leaves out waterways, trunk roads and railways, and tracks of
    // poor grade; it weighs no street type above another.
    const std::vector<Row> rows = edgeRows(town().main());
    const std::map<int, P2D> at = nodePositions(town().main());
    const std::set<int> excluded = {10, 12, 13};
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, double>>;
    std::map<int, int> index;
    // Boost's vecS graphs number their vertices from 0 without gaps, so node ids are mapped to
    // such numbers. The size is taken before the insertion: the first id gets 0, the second 1.
    for (const auto& [id, p] : at) index.emplace(id, int(index.size()));
    Graph g(index.size());
    boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS> undirected(index.size());
    std::map<int, bool> twoWayOnly;
    for (const Row& r : rows) {
        // A street of type 2 stays only if its low two bits are 0 or 1 and the bits of mask 28 are
        // clear: flags2 of 1 stays, 2 and 4 are left out.
        if (excluded.count(r.type) || (r.type == 2 && ((r.flags2 & 3) >= 2 || (r.flags2 & 28) != 0)))
            continue;
        const int a = index.at(r.from), b = index.at(r.to);
        if (r.direction == 0 || r.direction == 1) boost::add_edge(a, b, r.length, g);
        if (r.direction == 0 || r.direction == 2) boost::add_edge(b, a, r.length, g);
        boost::add_edge(a, b, undirected);
        // emplace keeps an entry that already exists, so one street that is not two-way marks its
        // node for good: directions 0, 1, 0 give true, false, false. Nodes without a kept street
        // get no entry.
        for (int n : {r.from, r.to}) twoWayOnly.emplace(n, true).first->second &= r.direction == 0;
    }
    // Pairs at nodes whose streets all run both ways, so that attaching a
    // route there costs nothing in either direction.
    std::vector<int> component(index.size());
    boost::connected_components(undirected, component.data());
    std::map<int, int> sizes;
    for (int c : component) ++sizes[c];
    // On a tie the component with the lower number stays the largest.
    int largest = 0;
    for (const auto& [c, n] : sizes)
        if (n > sizes[largest]) largest = c;
    // Pairs in the town's main network at nodes whose streets all run both
    // ways, so that attaching a route there costs nothing in either direction.
    std::vector<int> eligible, elsewhere;
    // The components ignore one-way rules, so a node in "elsewhere" cannot be reached from an
    // eligible one by any path.
    for (const auto& [n, ok] : twoWayOnly)
        if (ok) (component[std::size_t(index.at(n))] == largest ? eligible : elsewhere).push_back(n);
    ASSERT_GT(eligible.size(), 20u);

    SQLiteConnection db;
    db.setPath(town().main().c_str());
    db.setReadOnly(true);
    ASSERT_TRUE(db.open());
    // The schema name must be the one handed to the router below.
    ASSERT_TRUE(db.execute(("ATTACH DATABASE '" + town().second() + "' AS secondDB").c_str()));
    RoutingLite router;
    router.setDatabase(&db, true, "secondDB");
    router.setBBox(features.bbox());
    router.setLevel(features.defaultLevel());

    // The fixed seed gives the same sequence on each run, so a failing pair can be reproduced.
    std::mt19937 random(48);
    std::vector<std::pair<int, int>> pairs;
    while (pairs.size() < 20) {
        const int a = eligible[random() % eligible.size()], b = eligible[random() % eligible.size()];
        if (a != b) pairs.emplace_back(a, b);
    }
    // One pair into another part of the network.
    ASSERT_FALSE(elsewhere.empty());
    pairs.emplace_back(pairs[0].first, elsewhere.front());
    int routes = 0;
    for (const auto& [a, b] : pairs) {
        std::vector<double> distance(index.size());
        // Vertices that Dijkstra does not reach keep the largest double as their distance, which
        // the loop below takes as "no route".
        boost::dijkstra_shortest_paths(g, index.at(a), boost::distance_map(distance.data()));
        const double expected = distance[std::size_t(index.at(b))];
        router.reset();
        router.setStart(at.at(a).x, at.at(a).y);
        router.setEnd(at.at(b).x, at.at(b).y);
        const int code = router.search();
        if (expected == std::numeric_limits<double>::max()) {
            EXPECT_EQ(code, -1) << a << " " << b;
            continue;
        }
        ASSERT_GT(code, 0) << a << " " << b;
        ++routes;
        // The stored shapes hold 32-bit floats: the halves at the virtual
        // nodes differ from the stored lengths by fractions of a metre.
        const double cost =
            code == 1 ? router.resultCost() : DBLoader::polylineLength(router.resultPoints()) / 1000.0;
        // The tolerance of 0.002 km is 2 m.
        EXPECT_NEAR(cost, expected, 0.002) << a << " " << b;
        const std::vector<P2D> points = router.resultPoints();
        ASSERT_FALSE(points.empty());
        // A line drawn backwards would have the same length, so the cost alone would not reveal
        // it.
        EXPECT_LT(DBLoader::pointDistance(points.front(), at.at(a)), 1.0);
        EXPECT_LT(DBLoader::pointDistance(points.back(), at.at(b)), 1.0);
    }
    // Of the 21 pairs only the last may lack a route; an eligible pair that Boost cannot reach
    // skips the count above and fails here.
    EXPECT_EQ(routes, 20);
    router.setDatabase(nullptr, false, "secondDB");
    db.close();
}

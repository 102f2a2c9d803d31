#include <gtest/gtest.h>

#include <algorithm>

#include "features/FeatureLog.h"
#include "routing/DBLoader.h"
#include "routing/RoutingLite.h"
#include "tests/routing/GraphFixture.h"

using test::GraphDb;
using test::TestEdge;
using test::TestNode;

namespace {

// Two streets along y = 100 and a cross street; the east street one-way.
const std::vector<TestNode> kNodes = {{1, 100, 100}, {2, 1100, 100}, {3, 2100, 100}, {4, 1100, 1100}};

void openOn(DBLoader& loader, GraphDb& db) {
    loader.open(db.connection(), false, "");
    loader.setDataBox(GraphDb::box());
    loader.setLevel(GraphDb::kLevel);
}

std::vector<int> ids(const std::vector<GraphEdge>& edges) {
    std::vector<int> out;
    for (const GraphEdge& e : edges) out.push_back(e.id);
    return out;
}

}  // namespace

TEST(DBLoader, ParameterTableGrammar) {
    GraphDb db;
    db.addParameters({
        {1, "Typ", "enum", "Routingtyp", "Art", "0|Rad|Alle;3|Rad3|;9|Wandern|Fuss", 0,
         "x|6=1.5:7=2|3:4|1,2:3;x|||", 1},
        {2, "Steil|Steil_b", "enum2", "Steigung", "", "10|Name|;5|Zwei", 1, "", 1},
        {3, "Licht", "bit", "Licht", "Beleuchtet", "1|a|b", 0, "|2=2||", 1},
        {4, "TableConfig", "TableConfig", "", "", "tableTrackObjects", 0, "FeatureStreetR", 1},
        {5, "Foo", "text", "Foo", "", "1|a|b", 0, "", 1},
        {6, "Aus", "enum", "Aus", "", "1|a|b", 0, "", 0},
        {7, "Regler", "slider", "Regler", "", "0|a|b;;10|c|d", 0, "|1=2.5||;|2=3||;|9=9||", 1},
    });
    DBLoader loader;
    openOn(loader, db);
    ASSERT_EQ(loader.parameterCount(), 4);
    EXPECT_EQ(loader.findParameter("Typ"), 0);
    EXPECT_EQ(loader.findParameter("Steil"), 1);
    EXPECT_EQ(loader.findParameter("Steil_b"), -1);
    EXPECT_EQ(loader.findParameter("Licht"), 2);
    EXPECT_EQ(loader.findParameter("Regler"), 3);
    EXPECT_EQ(loader.findParameter("Foo"), -1);
    EXPECT_EQ(loader.findParameter("Aus"), -1);

    // Typ: factors and exclusions of the first value, the further lists;
    // the second value's entry has empty pieces; the third none.
    ASSERT_EQ(loader.valueCount(0), 3);
    const ParameterValue* v0 = loader.findValue(0, 0);
    ASSERT_NE(v0, nullptr);
    EXPECT_EQ(v0->name, "Rad");
    EXPECT_EQ(v0->description, "Alle");
    ASSERT_EQ(v0->factors.size(), 2u);
    EXPECT_EQ(v0->factors[0], std::make_pair(6, 1.5));
    EXPECT_EQ(v0->factors[1], std::make_pair(7, 2.0));
    EXPECT_EQ(v0->excluded, (std::vector<int>{3, 4}));
    EXPECT_EQ(v0->listA, (std::vector<int>{1, 2}));
    EXPECT_EQ(v0->listB, (std::vector<int>{3}));
    const ParameterValue* v3 = loader.findValue(0, 3);
    ASSERT_NE(v3, nullptr);
    EXPECT_EQ(v3->description, "");
    EXPECT_TRUE(v3->factors.empty() && v3->excluded.empty() && v3->listA.empty());
    EXPECT_TRUE(loader.findValue(0, 9)->factors.empty());

    // enum2: two columns; an entry of two pieces takes neither value nor texts.
    EXPECT_EQ(loader.parameterColumns(1), (std::vector<std::string>{"Steil", "Steil_b"}));
    ASSERT_EQ(loader.valueCount(1), 2);
    std::int32_t value = -1;
    std::string name, description;
    ASSERT_TRUE(loader.valueAt(1, 0, value, name, description));
    EXPECT_EQ(value, 10);
    EXPECT_EQ(name, "Name");
    EXPECT_EQ(description, "");
    ASSERT_TRUE(loader.valueAt(1, 1, value, name, description));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(name, "");

    // bit: no values even when the row lists some.
    EXPECT_EQ(loader.parameterDataType(2), "bit");
    EXPECT_EQ(loader.valueCount(2), 0);
    EXPECT_EQ(loader.parameterDescription(2), "Beleuchtet");

    // slider: empty entries dropped, configuration beyond the values ignored;
    // factors read with a decimal point whatever the locale.
    ASSERT_EQ(loader.valueCount(3), 2);
    ASSERT_EQ(loader.findValue(3, 0)->factors.size(), 1u);
    EXPECT_DOUBLE_EQ(loader.findValue(3, 0)->factors[0].second, 2.5);
    EXPECT_EQ(loader.findValue(3, 10)->factors[0], std::make_pair(2, 3.0));

    // Out of range.
    EXPECT_EQ(loader.valueCount(9), 0);
    EXPECT_EQ(loader.parameterDisplayName(-1), "");
    EXPECT_TRUE(loader.parameterColumns(4).empty());
    EXPECT_FALSE(loader.valueAt(0, 3, value, name, description));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(loader.findValue(0, 42), nullptr);
}

TEST(DBLoader, TableRenamesTakeOnlyTablesThatExist) {
    struct Case {
        std::string keys, names, street;
    };
    const Case cases[] = {
        {"tableTrackObjects", "Strassen", "Strassen"},
        {"tableTrackObjects|tableTrackObjects_TreeID", "Strassen", "FeatureStreetR"},  // lists do not pair
        {"tableTrackObjects", "Nichtda", "FeatureStreetR"},
        {"tableTrackObjects", "Strassen; DROP TABLE FeatureStreetSpecialR", "FeatureStreetR"},
        {"tableTrackObjects", "Strassen\" --", "FeatureStreetR"},
        {"unbekannt", "Strassen", "FeatureStreetR"},
    };
    for (const Case& c : cases) {
        GraphDb db;
        db.add(kNodes, {{1, 1, 2, {}}});
        db.connection()->execute("CREATE TABLE Strassen AS SELECT * FROM FeatureStreetR");
        db.connection()->execute("UPDATE Strassen SET id = 7");
        db.connection()->execute(
            "INSERT INTO FeatureStreetR_TreeID SELECT TreeID, 7 FROM FeatureStreetR_TreeID");
        db.addParameters({{1, "TableConfig", "TableConfig", "", "", c.keys, 0, c.names, 1}});
        DBLoader loader;
        openOn(loader, db);
        EXPECT_EQ(loader.streetTable(), c.street) << c.names;
        EXPECT_EQ(loader.parameterCount(), 0);
        P2D foot;
        std::int32_t a = 0, b = 0, subnet = 0;
        std::vector<P2D> shape;
        EXPECT_EQ(loader.nearestEdge(P2D(500, 120), foot, a, b, shape, subnet),
                  c.street == "Strassen" ? 7 : 1)
            << c.names;
        EXPECT_TRUE(db.connection()->execute("SELECT count(*) FROM FeatureStreetSpecialR")) << c.names;
    }
}

TEST(DBLoader, PropertyAndExclusionColumnsOnlyWhenTheyExist) {
    GraphDb db({"PartOfWW"});
    db.add(kNodes, {{1, 1, 2, {}, 6, 0, 0, 0, 0, {{"PartOfWW", 1}}},
                    {2, 2, 3, {}, 6, 0, 0, 0, 0, {{"PartOfWW", 0}}}});
    DBLoader loader;
    openOn(loader, db);
    loader.setPropertyColumns({"PartOfWW", "x\" FROM FeatureStreetR --", "Fehlt"});
    loader.setExcludedValues("1=1) OR (1", {5});
    loader.setExcludedValues("Fehlt", {1});
    std::int32_t queries = 0;
    std::vector<GraphEdge> out = loader.outgoingEdges(2, queries);
    EXPECT_EQ(queries, 1);
    ASSERT_EQ(ids(out), (std::vector<int>{1, 2}));
    EXPECT_EQ(out[0].properties, (std::map<std::string, int, std::less<>>{{"PartOfWW", 1}}));
    EXPECT_EQ(out[1].properties.at("PartOfWW"), 0);
    // A real exclusion removes the edges holding the value.
    loader.setExcludedValues("PartOfWW", {1});
    EXPECT_EQ(ids(loader.outgoingEdges(2, queries)), (std::vector<int>{2}));
}

// With an index on the cells the rows are read cell by cell and kept for
// the next searches; without one, by one statement over all cells.
void indexCells(GraphDb& db) {
    ASSERT_TRUE(db.connection()->execute("CREATE INDEX CellsOfEdges ON FeatureStreetR_TreeID (TreeID)"));
}

TEST(DBLoader, NearestEdgeGrowsItsWindowNearTheDataEdge) {
    for (const bool indexed : {false, true}) {
        GraphDb db;
        db.add(kNodes, {{1, 1, 2, {}, 6}, {2, 2, 4, {}, 6}});
        if (indexed) indexCells(db);
        DBLoader loader;
        openOn(loader, db);
        struct Case {
            P2D at;
            int edge;
            P2D foot;
        };
        const Case cases[] = {
            {P2D(600, 130), 1, P2D(600, 100)},
            {P2D(1130, 900), 2, P2D(1100, 900)},
            // West of the data box: the windows of 500 and 1000 hold no cell.
            {P2D(-1500, 100), 1, P2D(100, 100)},
            // Too far out for the largest window.
            {P2D(-4500, 100), -1, P2D(0, 0)},
            {P2D(-9000, -9000), -1, P2D(0, 0)},
        };
        // Twice: the second time from the rows kept.
        for (int round = 0; round < 2; ++round)
            for (const Case& c : cases) {
                P2D foot(0, 0);
                std::int32_t a = 0, b = 0, subnet = 0;
                std::vector<P2D> shape;
                EXPECT_EQ(loader.nearestEdge(c.at, foot, a, b, shape, subnet), c.edge)
                    << c.at.x << " " << indexed;
                EXPECT_NEAR(foot.x, c.foot.x, 1e-9);
                EXPECT_NEAR(foot.y, c.foot.y, 1e-9);
            }
    }
    // Without a connection nothing is found.
    DBLoader closed;
    P2D foot;
    std::int32_t a = 0, b = 0, subnet = 0;
    std::vector<P2D> shape;
    EXPECT_EQ(closed.nearestEdge(P2D(600, 130), foot, a, b, shape, subnet), -1);
}

TEST(DBLoader, NearestEdgePrefersTheShorterOfTwoNearlyAsNear) {
    for (const bool indexed : {false, true}) {
        GraphDb db;
        // Edge 1 10 m off, 2 km long; edge 2 13 m off, 1 km long; edge 3 30 m off and shortest.
        db.add({{1, 100, 500}, {2, 2100, 500}, {3, 100, 523}, {4, 1100, 523}, {5, 300, 540}, {6, 400, 540}},
               {{1, 1, 2, {}}, {2, 3, 4, {}}, {3, 5, 6, {}}});
        if (indexed) indexCells(db);
        DBLoader loader;
        openOn(loader, db);
        P2D foot;
        std::int32_t a = 0, b = 0, subnet = 0;
        std::vector<P2D> shape;
        EXPECT_EQ(loader.nearestEdge(P2D(350, 510), foot, a, b, shape, subnet), 2);
        EXPECT_EQ(a, 3);
        EXPECT_EQ(b, 4);
        EXPECT_NEAR(foot.y, 523, 1e-9);
        ASSERT_EQ(shape.size(), 2u);
    }
}

TEST(DBLoader, OneWayAndTrackFlagsFilterTheEdgesOfANode) {
    GraphDb db;
    db.add({{1, 100, 100},
            {2, 1100, 100},
            {3, 1100, 600},
            {4, 600, 600},
            {5, 1600, 100},
            {6, 1600, 600},
            {7, 600, 100}},
           {
               {1, 2, 1, {}, 6, 0},                        // both ways
               {2, 2, 3, {}, 6, 1},                        // only from 2
               {3, 4, 2, {}, 6, 1},                        // only from 4
               {4, 5, 2, {}, 6, 2},                        // only from 2 (its end)
               {5, 2, 6, {}, 6, 3},                        // no valid direction
               {6, 2, 7, {}, 2, 0, 0, 0, 1},               // track, Flags2 1: kept
               {7, 2, 7, {P2D(900, 200)}, 2, 0, 0, 0, 2},  // track, Flags2 2: left out
               {8, 2, 7, {P2D(900, 300)}, 2, 0, 0, 0, 4},  // track, Flags2 4: left out
               {9, 2, 7, {P2D(900, 400)}, 6, 0, 0, 0, 4},  // a street with Flags2 4: kept
           });
    DBLoader loader;
    openOn(loader, db);
    std::int32_t queries = 0;
    EXPECT_EQ(ids(loader.outgoingEdges(2, queries)), (std::vector<int>{1, 2, 4, 6, 9}));
    EXPECT_EQ(ids(loader.outgoingEdges(4, queries)), (std::vector<int>{3}));
    EXPECT_EQ(ids(loader.outgoingEdges(3, queries)), (std::vector<int>{}));
    EXPECT_EQ(ids(loader.outgoingEdges(5, queries)), (std::vector<int>{}));
    // The look-up by id applies no filter.
    GraphEdge record;
    EXPECT_EQ(loader.edgeRecord(7, -1, -1, record).size(), 3u);
    EXPECT_EQ(record.type, 2);
}

TEST(DBLoader, CellsAreQueriedOnceAlsoWhenEmpty) {
    GraphDb db;
    db.add(kNodes, {{1, 1, 2, {}}});
    DBLoader loader;
    openOn(loader, db);
    const std::int32_t empty = std::int32_t(GraphDb::cell(P2D(3500, 3500)));
    loader.loadCell(empty);
    EXPECT_TRUE(loader.isCellLoaded(empty));
    const int before = loader.cellQueryCount();
    std::int32_t queries = 0;
    loader.outgoingEdges(1, queries);
    EXPECT_EQ(queries, 1);
    loader.outgoingEdges(1, queries);
    loader.outgoingEdges(2, queries);  // node 2 lies in the next cell
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(loader.cellQueryCount(), before + 4);
    EXPECT_EQ(loader.nodeCell(1), GraphDb::cell(P2D(100, 100)));
    EXPECT_EQ(loader.nodeCell(99), 0);
}

TEST(DBLoader, VirtualStartAndEndSplitTheirEdges) {
    GraphDb db;
    db.add(kNodes, {{1, 1, 2, {}, 6, 0, 50, 10}, {2, 2, 4, {P2D(1100, 600)}, 6, 1, 30, 0}});
    DBLoader loader;
    openOn(loader, db);
    const std::int32_t v = loader.addVirtualStart(P2D(350, 100), 1);
    ASSERT_GE(v, DBLoader::kFirstVirtualId);
    const GraphNode* node = loader.cachedNode(v);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->edges.size(), 2u);
    const std::int32_t a = *node->edges.begin(), b = *node->edges.rbegin();
    const GraphEdge* ha = loader.cachedEdge(a);
    const GraphEdge* hb = loader.cachedEdge(b);
    ASSERT_TRUE(ha && hb);
    // A quarter of the edge: gains 50 * 0.25 = 12.5 and 10 * 0.25 = 2.5, truncated.
    EXPECT_DOUBLE_EQ(ha->length, 0.25);
    EXPECT_EQ(ha->gainForward, 12);
    EXPECT_EQ(ha->gainBackward, 2);
    EXPECT_EQ(ha->startNode, 1);
    EXPECT_EQ(ha->endNode, v);
    EXPECT_DOUBLE_EQ(hb->length, 0.75);
    EXPECT_EQ(hb->gainForward, 37);
    EXPECT_EQ(hb->gainBackward, 7);
    EXPECT_EQ(hb->startNode, v);
    EXPECT_EQ(hb->endNode, 2);
    EXPECT_EQ(loader.cachedNode(1)->edges, (std::set<std::int32_t>{a}));
    EXPECT_EQ(loader.cachedNode(2)->edges, (std::set<std::int32_t>{b}));
    EXPECT_EQ(loader.edgeShape(a, 1, v), (std::vector<P2D>{P2D(100, 100), P2D(350, 100)}));
    EXPECT_EQ(loader.edgeShape(a, v, 1), (std::vector<P2D>{P2D(350, 100), P2D(100, 100)}));
    EXPECT_EQ(loader.edgeShape(b, 2, v), (std::vector<P2D>{P2D(1100, 100), P2D(350, 100)}));

    // The end on the bent one-way edge: the halves keep its direction and the bend.
    const std::int32_t w = loader.addVirtualEnd(P2D(1100, 850), 2);
    ASSERT_GT(w, v);
    const GraphNode* end = loader.cachedNode(w);
    const std::int32_t ea = *end->edges.begin(), eb = *end->edges.rbegin();
    EXPECT_EQ(loader.cachedEdge(ea)->direction, 1);
    EXPECT_DOUBLE_EQ(loader.cachedEdge(ea)->length, 0.75);
    EXPECT_EQ(loader.cachedEdge(ea)->gainForward, 22);  // 30 * 0.75 = 22.5
    EXPECT_EQ(loader.edgeShape(ea, 2, w), (std::vector<P2D>{P2D(1100, 100), P2D(1100, 600), P2D(1100, 850)}));
    EXPECT_EQ(loader.edgeShape(eb, w, 4), (std::vector<P2D>{P2D(1100, 850), P2D(1100, 1100)}));
    // The real edges stay reachable: their shapes oriented by the nodes.
    EXPECT_EQ(loader.edgeShape(2, 4, 2).front(), P2D(1100, 1100));
    // An edge that does not exist cannot be split.
    EXPECT_EQ(loader.addVirtualStart(P2D(0, 0), 77), 0);
}

TEST(DBLoader, SplittingAnEdgeOfNoLengthOrOnePoint) {
    GraphDb db;
    // Edge 1 stores length 0 with height gains; edge 2 has a shape of one point.
    TestEdge zero{1, 1, 2, {}, 6, 0, 40, 40};
    zero.length = 0;
    TestEdge dot{2, 3, 4, {}, 6, 0, 5, 5};
    dot.onePoint = true;
    db.add(kNodes, {zero, dot});
    DBLoader loader;
    openOn(loader, db);
    const std::int32_t v = loader.addVirtualStart(P2D(600, 100), 1);
    ASSERT_NE(v, 0);
    for (std::int32_t half : loader.cachedNode(v)->edges) {
        EXPECT_EQ(loader.cachedEdge(half)->gainForward, 0);
        EXPECT_EQ(loader.cachedEdge(half)->gainBackward, 0);
    }
    // The foot of the one-point edge is its point, not the origin.
    P2D foot(0, 0);
    std::int32_t a = 0, b = 0, subnet = 0;
    std::vector<P2D> shape;
    EXPECT_EQ(loader.nearestEdge(P2D(2050, 120), foot, a, b, shape, subnet), 2);
    EXPECT_EQ(foot, P2D(2100, 100));
    P2D f(7, 7);
    EXPECT_DOUBLE_EQ(DBLoader::distanceToPolyline({P2D(3, 4)}, P2D(0, 0), f), 5.0);
    EXPECT_EQ(f, P2D(3, 4));
}

TEST(DBLoader, SubnetFilterKeepsTheEndInTheStartsPart) {
    GraphDb db;
    TestEdge near{1, 1, 2, {}, 6};
    near.subnet = 1;
    TestEdge other{2, 3, 4, {}, 6};  // closer to the end, another part of the network
    other.subnet = 2;
    db.add({{1, 100, 100}, {2, 1100, 100}, {3, 100, 300}, {4, 1100, 300}}, {near, other});
    DBLoader loader;
    openOn(loader, db);
    P2D foot;
    std::int32_t a = 0, b = 0;
    std::vector<P2D> shape;
    std::int32_t subnet = 1;
    // Without excluded street types the subnet is not filtered.
    loader.setSubnetFilter(true);
    EXPECT_EQ(loader.nearestEdge(P2D(500, 250), foot, a, b, shape, subnet), 2);
    EXPECT_EQ(subnet, 2);
    loader.setExcludedTypes({12}, 3);
    subnet = 1;
    EXPECT_EQ(loader.nearestEdge(P2D(500, 250), foot, a, b, shape, subnet), 1);
    EXPECT_EQ(subnet, 1);
    // Subnet 0 asks for the routing type's flag, which no edge here carries.
    subnet = 0;
    EXPECT_EQ(loader.nearestEdge(P2D(500, 250), foot, a, b, shape, subnet), -1);
}

TEST(DBLoader, RoutingType9ReadsItsSubnetButFiltersOnType6s) {
    GraphDb db;
    TestEdge start{1, 1, 2};
    start.subnet = 1;
    start.subnet9 = 5;
    TestEdge near{2, 3, 4};  // nearest to the end, type 6's subnet 1
    near.subnet = 1;
    near.subnet9 = 5;
    TestEdge far{3, 5, 6};  // farther, type 6's subnet 5
    far.subnet = 5;
    far.subnet9 = 1;
    db.add({{1, 100, 100}, {2, 1100, 100}, {3, 100, 2000}, {4, 1100, 2000}, {5, 100, 2100}, {6, 1100, 2100}},
           {start, near, far});
    DBLoader loader;
    openOn(loader, db);
    loader.setSubnetFilter(true);
    P2D foot;
    std::int32_t a = 0, b = 0, subnet = 0;
    std::vector<P2D> shape;
    // Subnet 0 filters on the usable flag of type 6 and 9 (2048).
    db.connection()->execute("UPDATE FeatureStreetR SET Flags2 = 2048");
    loader.setExcludedTypes({12}, 9);
    EXPECT_EQ(loader.nearestEdge(P2D(500, 120), foot, a, b, shape, subnet), 1);
    EXPECT_EQ(subnet, 5);
    EXPECT_EQ(loader.nearestEdge(P2D(500, 1990), foot, a, b, shape, subnet), 3);
    EXPECT_EQ(subnet, 1);
}

TEST(DBLoader, RoutingTypeChoosesTheDatabases) {
    GraphDb second({}, "second.dbc");
    second.add({{5, 100, 2100}, {6, 1100, 2100}}, {{2, 5, 6, {}}});
    GraphDb db;
    db.add(kNodes, {{1, 1, 2, {}}});
    ASSERT_TRUE(db.attach(second.path()));
    DBLoader loader;
    loader.open(db.connection(), true, "secondDB");
    loader.setDataBox(GraphDb::box());
    loader.setLevel(GraphDb::kLevel);
    struct Case {
        int type;
        P2D at;
        int edge;
    };
    const Case cases[] = {
        {0, P2D(500, 150), 2},                           // only the second: edge 2, 2 km off
        {0, P2D(500, 2150), 2}, {6, P2D(500, 2150), 1},  // only the main one
        {3, P2D(500, 2150), 2},                          // both
        {3, P2D(500, 150), 1},
    };
    for (const Case& c : cases) {
        loader.setExcludedTypes({}, c.type);
        P2D foot;
        std::int32_t a = 0, b = 0, subnet = 0;
        std::vector<P2D> shape;
        EXPECT_EQ(loader.nearestEdge(c.at, foot, a, b, shape, subnet), c.edge) << c.type;
    }
    // Single look-ups fall back to the second database.
    GraphEdge record;
    loader.setExcludedTypes({}, 6);
    EXPECT_EQ(loader.edgeRecord(2, -1, -1, record).size(), 2u);
    EXPECT_EQ(loader.nodeCell(5), GraphDb::cell(P2D(100, 2100)));
}

// A product keeps one road graph, in either database: every routing type
// reads it there, whichever database the type reads in a product of two.
TEST(DBLoader, AGraphInOneDatabaseServesEveryRoutingType) {
    for (const bool inMain : {true, false}) {
        SCOPED_TRACE(inMain ? "graph in the main database" : "graph in the second database");
        GraphDb graph;
        graph.add(kNodes, {{1, 1, 2, {}}, {2, 2, 4, {}}});
        test::TempDir dir;
        const std::string otherPath = dir.file("search.dbc");
        SQLiteConnection other;
        other.setPath(otherPath.c_str());
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(other.execute("CREATE TABLE Strassen (ID INTEGER PRIMARY KEY, Name TEXT)"));
        SQLiteConnection* connection = inMain ? graph.connection() : &other;
        ASSERT_TRUE(connection->execute(
            ("ATTACH DATABASE '" + (inMain ? otherPath : graph.path()) + "' AS secondDB").c_str()));
        DBLoader loader;
        loader.open(connection, true, "secondDB");
        loader.setDataBox(GraphDb::box());
        loader.setLevel(GraphDb::kLevel);
        for (const int type : {0, 3, 6, 9}) {
            loader.setExcludedTypes({}, type);
            P2D foot;
            std::int32_t a = 0, b = 0, subnet = 0;
            std::vector<P2D> shape;
            EXPECT_EQ(loader.nearestEdge(P2D(500, 150), foot, a, b, shape, subnet), 1) << type;
            std::int32_t queries = 0;
            EXPECT_EQ(ids(loader.outgoingEdges(2, queries)), (std::vector<int>{1, 2})) << type;
        }
        loader.open(nullptr, false, "");
        other.close();
    }
}

TEST(DBLoader, PolylineOperations) {
    const std::vector<P2D> line = {P2D(0, 0), P2D(100, 0), P2D(100, 100), P2D(200, 100)};
    EXPECT_DOUBLE_EQ(DBLoader::polylineLength(line), 300.0);
    EXPECT_DOUBLE_EQ(DBLoader::polylineLength({P2D(1, 1)}), 0.0);
    P2D foot;
    EXPECT_EQ(DBLoader::nearestSegment(line, P2D(110, 50), foot), 1);
    EXPECT_EQ(foot, P2D(100, 50));
    // Backwards along the line: the foot, the points between, the other foot.
    EXPECT_EQ(DBLoader::subPolyline(line, P2D(150, 90), P2D(50, 10)),
              (std::vector<P2D>{P2D(150, 100), P2D(100, 100), P2D(100, 0), P2D(50, 0)}));
    EXPECT_EQ(DBLoader::subPolyline(line, P2D(20, 5), P2D(30, -5)),
              (std::vector<P2D>{P2D(20, 0), P2D(30, 0)}));
    P2D untouched(9, 9);
    EXPECT_EQ(DBLoader::distanceToPolyline({}, P2D(0, 0), untouched), std::numeric_limits<double>::max());
    EXPECT_EQ(untouched, P2D(9, 9));
}

// Ids and values that do not fit their 32-bit fields are a damaged database:
// the graph is not loaded (no route) and the log names the table and row,
// rather than ids cut to their low bits meeting other nodes.
TEST(DBLoader, ValuesOutsideTheirTypesRefuseTheGraph) {
    struct Case {
        const char* damage;
        const char* logged;  // empty: the graph loads
    } cases[] = {
        {"", ""},
        {"UPDATE FeatureStreetSpecialR SET ID = 3000000000 WHERE ID = 4",
         "table FeatureStreetSpecialR, row 3000000000: ID 3000000000 is not 1 to 1499999999"},
        {"UPDATE FeatureStreetR SET startpoint_id = 4294967298 WHERE id = 2",
         "table FeatureStreetR, row 2: startpoint_id 4294967298 is not 1 to 1499999999"},
        {"UPDATE FeatureStreetR SET endpoint_id = 1500000000 WHERE id = 2",
         "table FeatureStreetR, row 2: endpoint_id 1500000000 is not 1 to 1499999999"},
        {"UPDATE FeatureStreetR SET e_treeid = -5 WHERE id = 1",
         "table FeatureStreetR, row 1: e_treeid -5 is not 0 to 2147483647"},
        {"UPDATE FeatureStreetR SET direction = 4294967296 WHERE id = 1",
         "table FeatureStreetR, row 1: direction 4294967296 is not a 32-bit integer"},
    };
    for (const Case& c : cases) {
        GraphDb db;
        db.add(kNodes, {{1, 1, 2}, {2, 2, 3}, {3, 2, 4}});
        if (*c.damage) {
            ASSERT_TRUE(db.connection()->execute(c.damage)) << c.damage;
        }
        std::string log;
        features::setLogSink([&](const std::string& text) { log += text; });
        RoutingLite router;
        router.setDatabase(db.connection(), false, "");
        router.setBBox(GraphDb::box());
        router.setLevel(GraphDb::kLevel);
        router.reset();
        router.setStart(100, 120);
        router.setEnd(2100, 120);
        const int code = router.search();
        features::setLogSink({});
        if (!*c.logged) {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(log, "");
            EXPECT_FALSE(router.loader().isDamaged());
            continue;
        }
        EXPECT_LT(code, 0) << c.damage;
        EXPECT_TRUE(router.loader().isDamaged()) << c.damage;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        router.setDatabase(nullptr, false, "");
    }
}

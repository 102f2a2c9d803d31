#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "routing/RoutingLite.h"
#include "tests/routing/GraphFixture.h"

using test::GraphDb;
using test::TestEdge;
using test::TestNode;

namespace {

// A square of streets with a tail:
//
//   4 ---- 5
//   |      |
//   1 -- 2 ---- 3        island: 6 -- 7 far north-east
//
// 1-2, 2-3, 2-4, 4-5 and 3-5 are 1 km each (1-2 too, 1 at x = 100).
// The start (300, 120) lies on 1-2 (foot 300, 100), the end (2120, 900) on
// 3-5 (foot 2100, 900): over 3 the route costs 0.8 + 1 + 0.8 = 2.6 km, over
// 4 and 5 it costs 0.8 + 1 + 1 + 0.2 = 3.0 km.
const std::vector<TestNode> kNodes = {{1, 100, 100},   {2, 1100, 100},  {3, 2100, 100}, {4, 1100, 1100},
                                      {5, 2100, 1100}, {6, 3500, 3500}, {7, 3900, 3500}};

struct Graph {
    int direction23 = 0;
    int gain23 = 0, gain24 = 0, gain35 = 0;
};

std::vector<TestEdge> edges(const Graph& g) {
    return {{1, 1, 2},
            {2, 2, 3, {}, 6, g.direction23, g.gain23},
            {3, 2, 4, {}, 6, 0, g.gain24},
            {4, 4, 5},
            {5, 3, 5, {}, 6, 0, g.gain35},
            {6, 6, 7}};
}

void setUp(RoutingLite& router, GraphDb& db) {
    router.setDatabase(db.connection(), false, "");
    router.setBBox(GraphDb::box());
    router.setLevel(GraphDb::kLevel);
}

// One search on the calling thread with the given parameters.
int route(RoutingLite& router, P2D from, P2D to, std::vector<std::pair<std::string, int>> parameters = {}) {
    router.reset();
    for (const auto& [name, value] : parameters) router.addParameter(name, value);
    router.setStart(from.x, from.y);
    router.setEnd(to.x, to.y);
    return router.search();
}

}  // namespace

TEST(RoutingLite, CodesAndCostsOnAHandDrawnGraph) {
    struct Case {
        const char* what;
        Graph graph;
        std::vector<std::pair<std::string, int>> parameters;
        P2D from, to;
        int code;
        double cost;
        std::vector<P2D> points;
    };
    const P2D start(300, 120), end(2120, 900);
    const std::vector<P2D> over3 = {P2D(300, 100),  P2D(1100, 100), P2D(1100, 100),
                                    P2D(2100, 100), P2D(2100, 100), P2D(2100, 900)};
    const std::vector<P2D> over4 = {P2D(300, 100),   P2D(1100, 100),  P2D(1100, 100),  P2D(1100, 1100),
                                    P2D(1100, 1100), P2D(2100, 1100), P2D(2100, 1100), P2D(2100, 900)};
    const Case cases[] = {
        {"shortest over 3", {}, {}, start, end, 1, 2.6, over3},
        {"2-3 one-way from 3: over 4 and 5", {2}, {}, start, end, 1, 3.0, over4},
        {"2-3 one-way from 2", {1}, {}, start, end, 1, 2.6, over3},
        // Height: 2-3 climbs 20 (+2 km), 2-4 climbs 5 (+0.5 km): 4.6 against 3.5.
        {"height gain weighed", {0, 20, 5}, {{"heightdifferenceOptimisation", 1}}, start, end, 1, 3.5, over4},
        {"height gain not weighed",
         {0, 20, 5},
         {{"heightdifferenceOptimisation", 0}},
         start,
         end,
         1,
         2.6,
         over3},
        // Nodes reached with any gain are not expanded: 3 and 4 both climb.
        {"no gain allowed", {0, 20, 5}, {{"maxHeightdifference", 0}}, start, end, -1, 0, {}},
        // The end itself may exceed it: the half of 3-5 climbs 8 of its 10.
        {"end above the limit", {0, 0, 0, 10}, {{"maxHeightdifference", 0}}, start, end, 1, 2.6, over3},
        {"same edge", {}, {}, P2D(300, 120), P2D(900, 80), 2, 0, {P2D(300, 100), P2D(900, 100)}},
        {"same edge backwards", {}, {}, P2D(900, 80), P2D(300, 120), 2, 0, {P2D(900, 100), P2D(300, 100)}},
        {"same position", {}, {}, P2D(500, 110), P2D(500, 110), 2, 0, {P2D(500, 100), P2D(500, 100)}},
        {"island", {}, {}, start, P2D(3700, 3520), -1, 0, {}},
        {"no edge near the start", {}, {}, P2D(-9000, -9000), end, -2, 0, {}},
        {"no edge near the end", {}, {}, start, P2D(9000, -9000), -3, 0, {}},
    };
    for (const Case& c : cases) {
        GraphDb db;
        db.add(kNodes, edges(c.graph));
        RoutingLite router;
        setUp(router, db);
        const std::vector<P2D> before = router.resultPoints();
        EXPECT_EQ(route(router, c.from, c.to, c.parameters), c.code) << c.what;
        if (c.code > 0) {
            EXPECT_NEAR(router.resultCost(), c.cost, 1e-5) << c.what;
            EXPECT_EQ(router.resultPoints(), c.points) << c.what;
        } else {
            EXPECT_EQ(router.resultPoints(), before) << c.what;
        }
    }
}

// A one-way street that closes on itself, hung on node 2:
//
//   1 ------------- 2 <- (1100, 300)
//                   |          ^
//                   v          |
//              (1300, 100) -> (1300, 300)
//
// 1-2 runs both ways (1 km); the loop runs 2 -> (1300, 100) -> (1300, 300)
// -> (1100, 300) -> 2 only (0.8 km), so at node 2 it is the shorter of the
// two nearest edges. Routes to and from points on the loop follow it forward.
TEST(RoutingLite, RoutesToAndFromAOneWayLoop) {
    GraphDb db;
    db.add({{1, 100, 100}, {2, 1100, 100}},
           {{1, 1, 2}, {2, 2, 2, {P2D(1300, 100), P2D(1300, 300), P2D(1100, 300)}, 6, 1}});
    RoutingLite router;
    setUp(router, db);
    struct Case {
        const char* what;
        P2D from, to;
        double km;
    } cases[] = {
        {"to the loop's node", P2D(100, 100), P2D(1100, 100), 1.0},
        {"to the loop's second side", P2D(100, 100), P2D(1320, 200), 1.0 + 0.2 + 0.1},
        {"to the loop's third side: around it", P2D(100, 100), P2D(1200, 320), 1.0 + 0.2 + 0.2 + 0.1},
        {"from the loop's third side: on to the node", P2D(1200, 320), P2D(100, 100), 0.1 + 0.2 + 1.0},
        {"from the loop's node", P2D(1100, 100), P2D(100, 100), 1.0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(route(router, c.from, c.to), 1) << c.what;
        EXPECT_NEAR(router.resultCost(), c.km, 1e-5) << c.what;
        const std::vector<P2D> points = router.resultPoints();
        EXPECT_NEAR(DBLoader::polylineLength(points) / 1000.0, c.km, 1e-9) << c.what;
    }
}

// The graph read by one search serves the next ones; the virtual ends of
// a search are gone in the next, and a changed filter reads it anew.
TEST(RoutingLite, LaterSearchesReuseTheGraphRead) {
    GraphDb db;
    db.add(kNodes, edges({}));
    RoutingLite router;
    setUp(router, db);
    const P2D start(300, 120), end(2120, 900);
    struct Case {
        P2D from, to;
        double km;
    } cases[] = {{start, end, 2.6}, {end, start, 2.6}, {P2D(900, 80), P2D(1100, 1050), 0.2 + 0.95}};
    int read = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            ASSERT_EQ(route(router, c.from, c.to), 1);
            EXPECT_NEAR(router.resultCost(), c.km, 1e-5);
            EXPECT_NEAR(DBLoader::polylineLength(router.resultPoints()) / 1000.0, c.km, 1e-6);
        }
        if (pass == 0) read = router.loader().cellQueryCount();
    }
    EXPECT_GT(read, 0);
    EXPECT_EQ(router.loader().cellQueryCount(), read);
    router.loader().setPropertyColumns({"Typ"});
    ASSERT_EQ(route(router, start, end), 1);
    EXPECT_NEAR(router.resultCost(), 2.6, 1e-5);
    EXPECT_GT(router.loader().cellQueryCount(), 0);
}

// A position a few decimetres off a node, as a node's own position lies off
// its edges' stored (single-precision) end points, starts (ends) at the
// node, also where the edge there is a one-way street ending (or starting)
// at the node. The route leaves or reaches it over the node, not around the
// block:
//
//   4 ---------- 3 (1100, 900)
//   |            | one-way 3 -> 2 (or 2 -> 3), 0.8 km
//   1 ---------- 2 (1100, 100)
TEST(RoutingLite, APositionAtANodeOfAOneWayEdgeUsesTheNode) {
    const P2D nearNode2(1100.3, 100.2), node1(100, 100);
    struct Case {
        const char* what;
        int direction;
        P2D from, to;
    } cases[] = {
        {"to the node at the one-way street's end", 1, node1, nearNode2},
        {"from the node at the one-way street's start", 2, nearNode2, node1},
    };
    for (const Case& c : cases) {
        GraphDb db;
        db.add({{1, 100, 100}, {2, 1100, 100}, {3, 1100, 900}, {4, 100, 900}},
               {{1, 1, 2}, {2, 3, 2, {}, 6, c.direction}, {3, 1, 4}, {4, 4, 3}});
        RoutingLite router;
        setUp(router, db);
        ASSERT_EQ(route(router, c.from, c.to), 1) << c.what;
        // 1 km from node to node, not 1.8 + 0.8 km.
        EXPECT_NEAR(router.resultCost(), 1.0, 1e-6) << c.what;
    }
}

TEST(RoutingLite, WithoutADatabaseNoStartIsFound) {
    RoutingLite router;
    EXPECT_EQ(route(router, P2D(0, 0), P2D(10, 10)), -2);
}

TEST(RoutingLite, TimingLinesOnlyWhenSwitchedOn) {
    RoutingLite router;
    EXPECT_FALSE(RoutingLite::logging());
    testing::internal::CaptureStderr();
    route(router, P2D(0, 0), P2D(10, 10));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    RoutingLite::setLogging(true);
    testing::internal::CaptureStderr();
    route(router, P2D(1.5, 0), P2D(10, 10));
    RoutingLite::setLogging(false);
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(line.rfind("RoutingLite: code -2 from 1.5 0.0 to 10.0 10.0, ", 0), 0u) << line;
}

TEST(RoutingLite, ParametersAndReset) {
    GraphDb db;
    db.add(kNodes, edges({}));
    db.addParameters(
        {{1, "Typ", "enum", "", "", "3|a|b", 0, "", 1}, {2, "Belag", "enum", "", "", "1|a|b", 0, "", 1}});
    RoutingLite router;
    setUp(router, db);
    router.addParameter("Typ", 3);
    router.addParameter("heightdifferenceOptimisation", 1);
    router.addParameter("maxHeightdifference", 250);
    router.addParameter("Belag", 1);
    router.addParameter("Unbekannt", 1);
    router.addParameter("Belag", 2);
    EXPECT_EQ(router.routingType(), 3);
    EXPECT_TRUE(router.heightOptimisation());
    EXPECT_EQ(router.maximumGain(), 250.0);
    EXPECT_EQ(router.parameters(), (std::vector<std::pair<std::string, std::int32_t>>{{"Belag", 2}}));
    router.heuristicWeight() = 1.3;
    router.reset();
    EXPECT_EQ(router.routingType(), 0);
    EXPECT_FALSE(router.heightOptimisation());
    EXPECT_EQ(router.maximumGain(), std::numeric_limits<double>::max());
    EXPECT_TRUE(router.parameters().empty());
    EXPECT_EQ(router.heuristicWeight(), 1.3);
}

TEST(RoutingLite, ThreadedSearchAndCancelWithin100ms) {
    // A grid of 100 x 100 nodes 35 m apart, the end on the island: the
    // search would examine every node before it gives up.
    std::vector<TestNode> nodes;
    std::vector<TestEdge> grid;
    const int n = 100;
    auto id = [&](int i, int j) { return 10 + i * n + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) nodes.push_back({id(i, j), 50.0 + 35 * j, 50.0 + 35 * i});
    int e = 100;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (j + 1 < n) grid.push_back({e++, id(i, j), id(i, j + 1)});
            if (i + 1 < n) grid.push_back({e++, id(i, j), id(i + 1, j)});
        }
    nodes.push_back({1, 3800, 3900});
    nodes.push_back({2, 4000, 3900});
    grid.push_back({1, 1, 2});
    GraphDb db;
    db.add(nodes, grid);
    RoutingLite router;
    setUp(router, db);

    // A finished threaded search: status and result.
    router.reset();
    router.setStart(60, 60);
    router.setEnd(310, 52);
    router.start();
    while (router.isFinished() == 0) std::this_thread::yield();
    EXPECT_EQ(router.isFinished(), 1);
    EXPECT_FALSE(router.isRunning());
    EXPECT_EQ(router.resultPoints().back(), P2D(310, 50));

    router.reset();
    router.setStart(60, 60);
    router.setEnd(3900, 3910);
    router.start();
    double current = 0, total = 0;
    std::int32_t queries = 0, reached = 0;
    while (router.isFinished() == 0 && reached < 200) {
        router.progress(current, total, queries, reached);
        std::this_thread::yield();
    }
    ASSERT_EQ(router.isFinished(), 0) << "the search ended before it could be cancelled";
    const auto before = std::chrono::steady_clock::now();
    router.cancel();
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(router.isFinished(), -4);
    EXPECT_FALSE(router.isRunning());
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 100);
    // The cells near the start were read by the search before: this one may
    // have needed none yet.
    EXPECT_GT(total, 0.0);
    EXPECT_GE(queries, 0);
    // A second cancel returns at once; reset clears the code.
    router.cancel();
    router.reset();
    EXPECT_EQ(router.isFinished(), 0);
}

// Where starts and ends join the graph, beside a short dead-end street S
// that passes 3 m from node D:
//
//   R (1005, 1400) ---------------- T (1052.7, 1400)
//   |                               |
//   |  P --S-- Q (995-1005, 1003)   |
//   |          |                    |
//   +----------+    D (1000, 1000) -- M (1052.7, 1000)
//
// Q-R runs north from Q. A start at node D starts there, one on the street
// D-M joins it; one beside both streets joins the shorter S only where the
// route from there is not longer than from the nearest street D-M.
TEST(RoutingLite, StartsAtNodesOnStreetsAndBesideThemWhereTheRouteIsShortest) {
    GraphDb db;
    db.add({{1, 1000, 1000}, {2, 1052.7, 1000}, {3, 995, 1003}, {4, 1005, 1003}, {5, 1005, 1400},
            {6, 1052.7, 1400}},
           {{1, 1, 2}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}, {5, 6, 2}});
    RoutingLite router;
    setUp(router, db);
    struct Case {
        const char* what;
        P2D from, to;
        double km;
        P2D first, last;
    } cases[] = {
        {"node to its neighbour", P2D(1000, 1000), P2D(1052.7, 1000), 0.0527, P2D(1000, 1000),
         P2D(1052.7, 1000)},
        {"neighbour back to the node", P2D(1052.7, 1000), P2D(1000.3, 999.8), 0.0527, P2D(1052.7, 1000),
         P2D(1000, 1000)},
        {"on the street D-M, 2.5 m from S", P2D(1003, 1000.5), P2D(1052.7, 1000), 0.0497, P2D(1003, 1000),
         P2D(1052.7, 1000)},
        {"beside both, on to M: the nearest street", P2D(1001, 1001.3), P2D(1052.7, 1000), 0.0517,
         P2D(1001, 1000), P2D(1052.7, 1000)},
        {"beside both, on to R: over S", P2D(1001, 1001.3), P2D(1005, 1400), 0.401, P2D(1001, 1003),
         P2D(1005, 1400)},
        {"from R, to beside both: over S", P2D(1005, 1400), P2D(1001, 1001.3), 0.401, P2D(1005, 1400),
         P2D(1001, 1003)},
    };
    for (const Case& c : cases) {
        const int code = route(router, c.from, c.to);
        ASSERT_TRUE(code == 1 || code == 2) << c.what << ": " << code;
        const std::vector<P2D> points = router.resultPoints();
        ASSERT_FALSE(points.empty()) << c.what;
        EXPECT_NEAR(DBLoader::polylineLength(points) / 1000.0, c.km, 1e-6) << c.what;
        EXPECT_LT(DBLoader::pointDistance(points.front(), c.first), 1e-3) << c.what;
        EXPECT_LT(DBLoader::pointDistance(points.back(), c.last), 1e-3) << c.what;
    }
}

// A node whose only edge is a closed loop, 0.4 m beside a street that does
// not meet it (a path under a bridge, say): a route to that node ends on
// the street beside it, the way out where the node leads nowhere.
//
//      (400, 600) ---- (800, 600)
//              \        /
//   1 --------- 3 (600, 100.4) --------- 2
TEST(RoutingLite, ANodeThatLeadsNowhereIsReachedByTheStreetBesideIt) {
    GraphDb db;
    db.add({{1, 100, 100}, {2, 1100, 100}, {3, 600, 100.4}},
           {{1, 1, 2}, {2, 3, 3, {P2D(800, 600), P2D(400, 600)}}});
    RoutingLite router;
    setUp(router, db);
    const int code = route(router, P2D(100, 100), P2D(600, 100.4));
    ASSERT_TRUE(code == 1 || code == 2) << code;
    const std::vector<P2D> points = router.resultPoints();
    EXPECT_NEAR(DBLoader::polylineLength(points) / 1000.0, 0.5, 1e-6);
    EXPECT_LT(DBLoader::pointDistance(points.back(), P2D(600, 100)), 1e-3);
}

#pragma once
// Routes on a product cut to an area: the data built twice, whole and cut
// to a square around the middle of their road graph; routes between nodes
// near each edge of the cut area against Boost.Graph's Dijkstra on the
// stored edges. The streets that cross the edge keep their nodes beyond it,
// and the shortest routes that leave the area and come back must be found.

#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <QString>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"
#include "routing/RoutingLite.h"
#include "tests/support/TestData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace test {

struct Row {
    int from, to, direction, type, flags2;
    double length;
};

struct StoredGraph {
    std::vector<Row> edges;
    std::map<int, P2D> nodes;
};

inline StoredGraph readGraph(const std::string& file) {
    StoredGraph g;
    SQLiteConnection db;
    db.setPath(file.c_str());
    db.setReadOnly(true);
    if (!db.open()) return g;
    std::unique_ptr<SQLDataSet> set(
        db.query("SELECT startpoint_id, endpoint_id, direction, Typ, Flags2, Length FROM FeatureStreetR"));
    for (; set && !set->isEof(); set->next(0))
        g.edges.push_back({set->getInt(0), set->getInt(1), set->getInt(2), set->getInt(3), set->getInt(4),
                           set->getDouble(5)});
    set.reset(db.query("SELECT ID, lon, lat FROM FeatureStreetSpecialR"));
    for (; set && !set->isEof(); set->next(0)) g.nodes[set->getInt(0)] = P2D(set->getDouble(1), set->getDouble(2));
    set.reset();
    db.close();
    return g;
}

// Builds the data cut to a square around the middle of their road graph
// (`share` of its extent across) and routes
// between nodes within `band` metres inside each edge of it.
// edgesWithEnds: how many of the four edges must have route ends near them
// (a small town may leave an edge without streets close inside).
inline void expectRoutesAcrossTheEdge(const featuredb::OsmData& data, int coordSystem, int zone, double share,
                                      double band, int pairsPerEdge, int edgesWithEnds) {
    featuredb::BuildOptions options;
    options.coordSystem = coordSystem;
    options.zone = zone;
    QString error;
    test::TempDir whole;
    ASSERT_TRUE(featuredb::buildFeatures(data, QString::fromStdString(whole.path()), options, &error))
        << error.toStdString();
    // The square around the middle of the road graph's nodes.
    BBox2D all;
    for (const auto& [id, p] : readGraph(whole.file("Features/FeatureData.dbc")).nodes) all.add(p);
    ASSERT_GT(all.width(), 0.0);
    const P2D centre((all.min.x + all.max.x) / 2, (all.min.y + all.max.y) / 2);
    const double half = std::round(std::max(all.width(), all.height()) * share / 2);
    options.area = BBox2D(P2D(centre.x - half, centre.y - half), P2D(centre.x + half, centre.y + half));

    test::TempDir cut;
    ASSERT_TRUE(featuredb::buildFeatures(data, QString::fromStdString(cut.path()), options, &error))
        << error.toStdString();
    FeatureManager features(false);
    ASSERT_TRUE(features.readConfig(QString::fromStdString(cut.file("features/features.cfg"))));
    const BBox2D area = features.bbox();
    ASSERT_NEAR(area.width(), 2 * half, 1.0);
    const std::string file = cut.file("Features/FeatureData.dbc");
    const StoredGraph stored = readGraph(file);
    int outside = 0;
    for (const auto& [id, p] : stored.nodes) outside += area.contains(p) ? 0 : 1;
    ASSERT_GT(outside, 0) << "the cut keeps no node beyond its edge";

    // Routing type 0 leaves out waterways, trunk roads and railways, and
    // tracks of poor grade; it weighs no street type above another.
    const std::set<int> excluded = {10, 12, 13};
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, double>>;
    std::map<int, int> index;
    std::vector<int> idOf;
    for (const auto& [id, p] : stored.nodes) {
        index.emplace(id, int(idOf.size()));
        idOf.push_back(id);
    }
    Graph g(index.size());
    std::map<int, bool> twoWayOnly;
    for (const Row& r : stored.edges) {
        if (excluded.count(r.type) || (r.type == 2 && ((r.flags2 & 3) >= 2 || (r.flags2 & 28) != 0))) continue;
        const int a = index.at(r.from), b = index.at(r.to);
        if (r.direction == 0 || r.direction == 1) boost::add_edge(a, b, r.length, g);
        if (r.direction == 0 || r.direction == 2) boost::add_edge(b, a, r.length, g);
        for (int n : {r.from, r.to}) twoWayOnly.emplace(n, true).first->second &= r.direction == 0;
    }
    // The route ends: nodes inside the area within the band of an edge whose
    // streets all run both ways (attaching there costs nothing), per edge.
    std::vector<int> nearEdge[4];
    for (const auto& [n, ok] : twoWayOnly) {
        const P2D& p = stored.nodes.at(n);
        if (!ok || !area.contains(p)) continue;
        const double gaps[4] = {p.x - area.min.x, area.max.x - p.x, p.y - area.min.y, area.max.y - p.y};
        for (int e = 0; e < 4; ++e)
            if (gaps[e] < band) nearEdge[e].push_back(n);
    }
    std::vector<int> edges;
    for (int e = 0; e < 4; ++e)
        if (nearEdge[e].size() >= 2) edges.push_back(e);
    ASSERT_GE(int(edges.size()), edgesWithEnds);

    SQLiteConnection db;
    db.setPath(file.c_str());
    db.setReadOnly(true);
    ASSERT_TRUE(db.open());
    RoutingLite router;
    router.setDatabase(&db, false, "secondDB");
    router.setBBox(area);
    router.setLevel(features.defaultLevel());

    std::mt19937 random(114);
    int routes = 0, throughOutside = 0;
    for (const int e : edges) {
        for (int k = 0; k < pairsPerEdge; ++k) {
            const int a = nearEdge[e][random() % nearEdge[e].size()];
            const std::vector<int>& other = nearEdge[edges[random() % edges.size()]];
            const int b = other[random() % other.size()];
            if (a == b) continue;
            std::vector<double> distance(index.size());
            std::vector<std::size_t> before(index.size());
            boost::dijkstra_shortest_paths(
                g, std::size_t(index.at(a)),
                boost::distance_map(distance.data()).predecessor_map(before.data()));
            const double expected = distance[std::size_t(index.at(b))];
            router.reset();
            router.setStart(stored.nodes.at(a).x, stored.nodes.at(a).y);
            router.setEnd(stored.nodes.at(b).x, stored.nodes.at(b).y);
            const int code = router.search();
            if (expected == std::numeric_limits<double>::max()) {
                EXPECT_EQ(code, -1) << a << " " << b;
                continue;
            }
            ASSERT_GT(code, 0) << "no route from node " << a << " to " << b << " (Dijkstra: " << expected << " km)";
            ++routes;
            for (std::size_t v = std::size_t(index.at(b)); v != before[v]; v = before[v])
                if (!area.contains(stored.nodes.at(idOf[v]))) {
                    ++throughOutside;
                    break;
                }
            const double cost =
                code == 1 ? router.resultCost() : DBLoader::polylineLength(router.resultPoints()) / 1000.0;
            EXPECT_NEAR(cost, expected, 0.002) << a << " " << b;
        }
    }
    EXPECT_GE(routes, int(edges.size()) * pairsPerEdge / 2);
    // Some of the shortest routes leave the area and come back.
    EXPECT_GT(throughOutside, 0);
    router.setDatabase(nullptr, false, "secondDB");
    db.close();
}

}  // namespace test

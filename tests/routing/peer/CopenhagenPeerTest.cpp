// Routes on a real OpenStreetMap extract against Routino: the extract of
// central Copenhagen in ../shared/data/osm (Data (c) OpenStreetMap
// contributors, ODbL 1.0), built into a product by the feature database
// builder in the grid its centre chooses, and into Routino's database with
// tagging rules of the same highway types and one-way rule. 300 pairs of
// graph nodes (fixed seed) are routed by both between the same two
// positions: the nodes, where our router starts and ends. Each route's
// length is computed from its points with one great-circle formula, the points taken at the extract's own node positions
// where they lie on one (our shapes are stored in single precision, about
// half a metre in the grid's millions; Routino writes six decimals of a
// degree), and also as written. Skipped when the extract or Routino is
// missing.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <queue>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingLite.h"
#include "tests/routing/peer/RoutinoProfile.h"
#include "tests/routing/peer/RoutinoSupport.h"
#include "tests/routing/peer/RoutinoTagging.h"
#include "tests/support/CopenhagenExtract.h"
#include "tests/support/TestData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

// The product's feature files of an extract in a folder of their own.
struct Product {
    explicit Product(const QString& osm, const BBox2D& area = BBox2D()) {
        options.area = area;
        QString text;
        if (!featuredb::readOsmFile(osm, data, &text) ||
            !featuredb::gridForData(data, options.coordSystem, options.zone, &text) ||
            !featuredb::buildFeatures(data, folder(), options, &text))
            error = text.toStdString();
    }
    QString folder() const { return QString::fromStdString(dir.path()); }
    test::TempDir dir;
    featuredb::OsmData data;
    featuredb::BuildOptions options;
    std::string error;
};

// The extract's node positions (longitude, latitude) by 1/2000 degree
// squares, for taking route points at the node they were written from.
class NodePositions {
public:
    explicit NodePositions(const featuredb::OsmData& data) {
        for (const auto& [id, n] : data.nodes) squares_[keyOf(P2D(n.lon, n.lat))].emplace_back(n.lon, n.lat);
    }
    // The nearest node's position within tolerance metres, else p.
    P2D at(const P2D& p, double tolerance) const {
        const auto [kx, ky] = keyOf(p);
        P2D best = p;
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy) {
                const auto it = squares_.find({kx + dx, ky + dy});
                if (it == squares_.end()) continue;
                for (const P2D& q : it->second) {
                    const double d = routino::haversine({p, q});
                    if (d <= tolerance) tolerance = d, best = q;
                }
            }
        return best;
    }
    double length(const std::vector<P2D>& line, double tolerance) const {
        std::vector<P2D> taken;
        for (const P2D& p : line) taken.push_back(at(p, tolerance));
        return routino::haversine(taken);
    }

private:
    static std::pair<long, long> keyOf(const P2D& p) {
        return {std::lround(p.x * 2000), std::lround(p.y * 2000)};
    }
    std::map<std::pair<long, long>, std::vector<P2D>> squares_;
};

struct Pair {
    int from = 0, to = 0;
    bool ours = false, theirs = false;
    double oursMetres = 0, theirsMetres = 0;    // at the node positions
    double oursWritten = 0, theirsWritten = 0;  // the points as written
};

struct Figures {
    std::vector<Pair> pairs;
    double msPerRoute = 0;
};

// A product's feature database opened read-only with the router set up on
// it as the program sets it up.
struct RoutingOn {
    explicit RoutingOn(const Product& product) : features(false) {
        db.setPath((product.dir.path() + "/Features/FeatureData.dbc").c_str());
        db.setReadOnly(true);
        if (!db.open()) return;
        db.execute(
            ("ATTACH DATABASE '" + product.dir.path() + "/Features/FeatureData2.dbc' AS secondDB").c_str());
        if (!features.readConfig(product.folder() + QStringLiteral("/features/features.cfg"))) return;
        router.setDatabase(&db, true, "secondDB");
        router.setBBox(features.bbox());
        router.setLevel(features.defaultLevel());
        ready = true;
    }
    ~RoutingOn() {
        router.setDatabase(nullptr, false, "secondDB");
        db.close();
    }
    SQLiteConnection db;
    FeatureManager features;
    RoutingLite router;
    bool ready = false;
};

// Routes the pairs on the product with ours and (when routinoDir is not
// empty) with Routino.
Figures routePairs(const Product& product, const QString& routinoDir) {
    Figures out;
    RoutingOn on(product);
    if (!on.ready) return out;
    SQLiteConnection& db = on.db;
    RoutingLite& router = on.router;
    std::map<int, P2D> grid;
    {
        std::unique_ptr<SQLDataSet> rows(db.query(
            "SELECT startpoint_id, s_lon, s_lat, endpoint_id, e_lon, e_lat FROM FeatureStreetR "
            "WHERE Typ NOT IN (10, 12, 13)"));
        for (; rows && !rows->isEof(); rows->next(0))
            for (int k = 0; k < 2; ++k)
                grid[rows->getInt(3 * k)] = P2D(rows->getDouble(3 * k + 1), rows->getDouble(3 * k + 2));
    }
    std::vector<int> nodes;
    for (const auto& [id, p] : grid) nodes.push_back(id);
    if (nodes.size() < 2) return out;

    CoordManager coords;
    auto geo = [&](const P2D& p) {
        return coords.convertSystemToGeo(p.x, p.y, product.options.coordSystem, product.options.zone);
    };
    // Where the router attaches a node: the node itself (the foot lies
    // within the rounding of the stored shape); the foot on a street beside
    // it otherwise.
    auto attached = [&](const P2D& node) {
        P2D foot = node;
        std::int32_t a = 0, b = 0, subnet = 0;
        std::vector<P2D> shape;
        router.loader().nearestEdge(node, foot, a, b, shape, subnet);
        return std::hypot(foot.x - node.x, foot.y - node.y) < 1.0 ? node : foot;
    };
    const NodePositions positions(product.data);
    std::mt19937 random(18101);
    double ms = 0;
    while (out.pairs.size() < 300) {
        Pair pair;
        pair.from = nodes[random() % nodes.size()];
        pair.to = nodes[random() % nodes.size()];
        if (pair.from == pair.to) continue;
        const P2D a = grid[pair.from], b = grid[pair.to];
        router.reset();
        router.setStart(a.x, a.y);
        router.setEnd(b.x, b.y);
        const auto begin = std::chrono::steady_clock::now();
        const int code = router.search();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        pair.ours = code == 1 || code == 2;
        if (pair.ours) {
            std::vector<P2D> line;
            for (const P2D& p : router.resultPoints()) line.push_back(geo(p));
            pair.oursWritten = routino::haversine(line);
            pair.oursMetres = positions.length(line, 0.5);
        }
        if (!routinoDir.isEmpty()) {
            const std::vector<P2D> theirs =
                routino::track(routinoDir, "alike", geo(attached(a)), geo(attached(b)));
            pair.theirs = !theirs.empty();
            pair.theirsWritten = routino::haversine(theirs);
            pair.theirsMetres = positions.length(theirs, 0.2);
        }
        out.pairs.push_back(pair);
    }
    out.msPerRoute = ms / double(out.pairs.size());
    return out;
}

// The share of the pairs both route whose lengths differ by more than each
// of the limits, with the median, the 95th percentile and the largest.
struct Deviations {
    std::vector<double> values;
    int within(double limit) const {
        return int(std::count_if(values.begin(), values.end(), [&](double d) { return d <= limit; }));
    }
    double at(double share) const {
        return values.empty() ? 1.0 : values[std::min(values.size() - 1, std::size_t(share * values.size()))];
    }
    std::string text() const {
        char line[200];
        std::snprintf(line, sizeof line,
                      "median %.4f%%, p95 %.4f%%, max %.4f%%; %d within 0.1%%, %d within 1%%", 100 * at(0.5),
                      100 * at(0.95), values.empty() ? 0.0 : 100 * values.back(), within(0.001),
                      within(0.01));
        return line;
    }
};

// Every pair that Routino routes, ours routes; lengths at the node positions
// agree within 1%, within 0.1% for 95% of the pairs (and within 1% as
// written). Ours may route one pair in a hundred that Routino does not:
// where two ways pass one spot Routino may attach the position to the other
// one, a one-way segment it cannot reach (nodes 6603 -> 6065 end on steps
// that meet a one-way service road, and Routino takes the service road).
void expectAgreement(const Figures& f, const char* what) {
    int ours = 0, theirs = 0, both = 0, oursOnly = 0;
    Deviations atNodes, written;
    auto deviation = [](double a, double b) { return std::fabs(a - b) / std::max(1.0, b); };
    for (const Pair& p : f.pairs) {
        ours += p.ours;
        theirs += p.theirs;
        if (p.theirs && !p.ours)
            ADD_FAILURE() << what << ": nodes " << p.from << " -> " << p.to << " routed by Routino only";
        if (p.ours && !p.theirs) {
            ++oursOnly;
            std::printf("%s: nodes %d -> %d routed by ours only\n", what, p.from, p.to);
        }
        if (!p.ours || !p.theirs) continue;
        ++both;
        atNodes.values.push_back(deviation(p.oursMetres, p.theirsMetres));
        written.values.push_back(deviation(p.oursWritten, p.theirsWritten));
        if (atNodes.values.back() > 0.001)
            std::printf("%s: nodes %d -> %d, ours %.2f m, Routino %.2f m\n", what, p.from, p.to, p.oursMetres,
                        p.theirsMetres);
    }
    std::sort(atNodes.values.begin(), atNodes.values.end());
    std::sort(written.values.begin(), written.values.end());
    std::printf(
        "%s: %zu pairs, routed by ours %d, by Routino %d, by both %d; length deviation at the nodes %s; "
        "as written %s; ours %.1f ms per route\n",
        what, f.pairs.size(), ours, theirs, both, atNodes.text().c_str(), written.text().c_str(),
        f.msPerRoute);
    EXPECT_GT(both, 200) << what;
    EXPECT_LE(oursOnly, int(f.pairs.size()) / 100) << what;
    EXPECT_EQ(atNodes.within(0.01), both) << what;
    EXPECT_GE(atNodes.within(0.001), both * 95 / 100) << what;
    EXPECT_EQ(written.within(0.01), both) << what;
}

}  // namespace

TEST(CopenhagenPeer, RoutesAgreeWithRoutino) {
    if (!QFile::exists(test::copenhagenExtract()))
        GTEST_SKIP() << "no extract at " << test::copenhagenExtract().toStdString();
    if (!routino::installed()) GTEST_SKIP() << "Routino is not installed";
    Product product(test::copenhagenExtract());
    ASSERT_TRUE(product.error.empty()) << product.error;
    const QString routinoDir = product.folder() + QStringLiteral("/routino");
    QString error;
    ASSERT_TRUE(routino::split(routinoDir, test::copenhagenExtract(), kRoutinoAlikeProfile,
                               kRoutinoGraphTagging, &error))
        << error.toStdString();
    expectAgreement(routePairs(product, routinoDir), "Copenhagen");
}

// The same extract with its node ids raised above 2^32 (osmium renumber):
// the graph numbers its nodes alike, so every pair gives the same route.
TEST(CopenhagenPeer, NodeIdsAbove32BitsGiveTheSameRoutes) {
    if (!QFile::exists(test::copenhagenExtract()))
        GTEST_SKIP() << "no extract at " << test::copenhagenExtract().toStdString();
    if (!routino::hasProgram("osmium")) GTEST_SKIP() << "osmium-tool is not installed";
    test::TempDir dir;
    const QString raised = QString::fromStdString(dir.file("raised.osm.pbf"));
    QProcess renumber;
    renumber.start(
        QStringLiteral("osmium"),
        {QStringLiteral("renumber"), QStringLiteral("-t"), QStringLiteral("node"), QStringLiteral("-s"),
         QStringLiteral("4294967296,1,1"), QStringLiteral("-o"), raised, test::copenhagenExtract()});
    ASSERT_TRUE(renumber.waitForFinished(300000));
    ASSERT_EQ(renumber.exitCode(), 0) << renumber.readAllStandardError().toStdString();

    const Product original(test::copenhagenExtract()), high(raised);
    ASSERT_TRUE(original.error.empty()) << original.error;
    ASSERT_TRUE(high.error.empty()) << high.error;
    const Figures a = routePairs(original, QString()), b = routePairs(high, QString());
    ASSERT_EQ(a.pairs.size(), 300u);
    ASSERT_EQ(b.pairs.size(), 300u);
    int routed = 0;
    for (std::size_t i = 0; i < a.pairs.size(); ++i) {
        EXPECT_EQ(b.pairs[i].from, a.pairs[i].from);
        EXPECT_EQ(b.pairs[i].to, a.pairs[i].to);
        EXPECT_EQ(b.pairs[i].ours, a.pairs[i].ours) << a.pairs[i].from << " -> " << a.pairs[i].to;
        EXPECT_NEAR(b.pairs[i].oursMetres, a.pairs[i].oursMetres, 1e-6)
            << a.pairs[i].from << " -> " << a.pairs[i].to;
        routed += b.pairs[i].ours;
    }
    std::printf("Copenhagen, node ids above 2^32: %d of 300 pairs routed, as with the original ids\n",
                routed);
    EXPECT_GT(routed, 200);
}

namespace {

// The product's road graph as routing type 0 (bicycle over every way) uses
// it, read straight from its tables: every edge of the routable street types
// with its stored length and one-way rule. The router loads the cells of the
// nodes it reaches, so on a product cut to an area it takes the streets the
// graph keeps beyond the area's border too.
struct RoadGraph {
    struct Arc {
        int to;
        double km;
    };
    std::map<int, std::vector<Arc>> arcs;
    std::map<int, P2D> nodes;

    explicit RoadGraph(SQLiteConnection& db) {
        std::unique_ptr<SQLDataSet> rows(db.query(
            "SELECT startpoint_id, endpoint_id, Length, direction, s_lon, s_lat, e_lon, e_lat "
            "FROM FeatureStreetR WHERE Typ NOT IN (10, 12, 13) "
            "AND (Typ <> 2 OR ((Flags2 & 3) < 2 AND (Flags2 & 28) = 0))"));
        for (; rows && !rows->isEof(); rows->next(0)) {
            const int a = rows->getInt(0), b = rows->getInt(1), direction = rows->getInt(3);
            const double km = rows->getDouble(2);
            nodes[a] = P2D(rows->getDouble(4), rows->getDouble(5));
            nodes[b] = P2D(rows->getDouble(6), rows->getDouble(7));
            if (direction == 0 || direction == 1) arcs[a].push_back({b, km});
            if (direction == 0 || direction == 2) arcs[b].push_back({a, km});
        }
    }

    // Dijkstra's shortest distance in km; a negative value for none.
    double shortest(int from, int to) const {
        std::map<int, double> best{{from, 0.0}};
        using Item = std::pair<double, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        open.push({0.0, from});
        while (!open.empty()) {
            const auto [d, n] = open.top();
            open.pop();
            if (n == to) return d;
            if (d > best[n]) continue;
            const auto it = arcs.find(n);
            if (it == arcs.end()) continue;
            for (const Arc& a : it->second) {
                const auto known = best.find(a.to);
                if (known != best.end() && known->second <= d + a.km) continue;
                best[a.to] = d + a.km;
                open.push({d + a.km, a.to});
            }
        }
        return -1.0;
    }
};

// Every node of the graph inside the product starts at itself (within 1 m,
// the rounding of the stored shapes); 300 pairs of them (fixed seed) are
// routed as long as the shortest path of the graph (within 0.1%) and start
// and end at their nodes wherever a path exists; where none does, a route
// found leaves (or reaches) a node by the street beside (or across) it.
void expectNodeStartsAndShortestRoutes(const Product& product, const char* what) {
    RoutingOn on(product);
    ASSERT_TRUE(on.ready) << what;
    const RoadGraph graph(on.db);
    const BBox2D area = on.features.bbox();
    std::vector<int> inside;
    for (const auto& [id, p] : graph.nodes)
        if (area.contains(p)) inside.push_back(id);
    ASSERT_GT(inside.size(), 1000u) << what;

    std::mt19937 random(18102);
    int found = 0, neither = 0, wayOut = 0;
    double worst = 0.0, worstEnds = 0.0, ms = 0.0;
    for (int pair = 0; pair < 300;) {
        const int from = inside[random() % inside.size()], to = inside[random() % inside.size()];
        if (from == to) continue;
        ++pair;
        const P2D a = graph.nodes.at(from), b = graph.nodes.at(to);
        on.router.reset();
        on.router.setStart(a.x, a.y);
        on.router.setEnd(b.x, b.y);
        const auto begin = std::chrono::steady_clock::now();
        const int code = on.router.search();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        const double shortest = graph.shortest(from, to);
        const bool ours = code == 1 || code == 2;
        if (!ours) {
            EXPECT_LT(shortest, 0) << what << ": nodes " << from << " -> " << to << ", code " << code;
            ++neither;
            continue;
        }
        const std::vector<P2D> points = on.router.resultPoints();
        ASSERT_FALSE(points.empty()) << what;
        const double ends =
            std::max(DBLoader::pointDistance(points.front(), a), DBLoader::pointDistance(points.back(), b));
        if (shortest < 0) {
            // No path between the two nodes: the route leaves (or reaches)
            // one of them by the street beside it (or crossing it there).
            ++wayOut;
            continue;
        }
        ++found;
        const double km = code == 1 ? on.router.resultCost() : DBLoader::polylineLength(points) / 1000.0;
        const double deviation = std::fabs(km - shortest) / std::max(shortest, 0.001);
        worst = std::max(worst, deviation);
        EXPECT_LE(deviation, 0.001) << what << ": nodes " << from << " -> " << to << ", ours " << km
                                    << " km, shortest " << shortest << " km";
        worstEnds = std::max(worstEnds, ends);
        EXPECT_LE(ends, 1.0) << what << ": nodes " << from << " -> " << to;
    }

    // The start of every node (the loader's filters are those of the
    // searches above).
    int far = 0;
    double worstStart = 0.0;
    for (const int id : inside) {
        const P2D p = graph.nodes.at(id);
        EdgeCandidate c;
        std::int32_t subnet = 0;
        const double d = on.router.loader().attach(p, subnet, c) < 0 ? 1e9 : DBLoader::pointDistance(c.foot, p);
        worstStart = std::max(worstStart, d);
        if (d > 1.0 && ++far <= 10) ADD_FAILURE() << what << ": node " << id << " starts " << d << " m off";
    }
    EXPECT_EQ(far, 0) << what;
    std::printf(
        "%s: %zu nodes inside, each starts within %.3f m of itself (%d farther than 1 m); 300 pairs: %d "
        "routed over the graph's paths, the largest deviation from the shortest path %.5f%%, route ends "
        "at most %.3f m from their nodes; %d without a path, of them %d routed by the street beside a "
        "node; %.1f ms per route\n",
        what, inside.size(), worstStart, far, found, 100 * worst, worstEnds, neither + wayOut, wayOut,
        ms / 300);
    EXPECT_GT(found, 200) << what;
}

}  // namespace

TEST(CopenhagenPeer, NodesStartAtThemselvesAndRoutesAreShortest) {
    if (!QFile::exists(test::copenhagenExtract()))
        GTEST_SKIP() << "no extract at " << test::copenhagenExtract().toStdString();
    const Product whole(test::copenhagenExtract());
    ASSERT_TRUE(whole.error.empty()) << whole.error;
    expectNodeStartsAndShortestRoutes(whole, "Copenhagen");

    // A product of 4 km square off the extract's centre: streets cross all
    // four of its borders, and nodes lie at every distance from them.
    BBox2D area;
    {
        FeatureManager features(false);
        ASSERT_TRUE(features.readConfig(whole.folder() + QStringLiteral("/features/features.cfg")));
        const BBox2D box = features.bbox();
        const P2D centre((box.min.x + box.max.x) / 2 + 123.4, (box.min.y + box.max.y) / 2 - 87.6);
        area = BBox2D(P2D(centre.x - 2000, centre.y - 2000), P2D(centre.x + 2000, centre.y + 2000));
    }
    const Product cut(test::copenhagenExtract(), area);
    ASSERT_TRUE(cut.error.empty()) << cut.error;
    expectNodeStartsAndShortestRoutes(cut, "Copenhagen cut to 4 km");
}

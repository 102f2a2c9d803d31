// Routes on a real OpenStreetMap extract against Routino: the extract of
// central Copenhagen in ../shared/data/osm (Data (c) OpenStreetMap
// contributors, ODbL 1.0), built into a product by the feature database
// builder in the grid its centre chooses, and into Routino's database with
// tagging rules of the same highway types and one-way rule. 300 pairs of
// graph nodes (fixed seed) are routed by both; each side's route length is
// computed from its points with one great-circle formula. Skipped when the
// extract or Routino is missing.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

#include "UtilsLib/SQLiteConnection.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingLite.h"
#include "tests/routing/peer/RoutinoProfile.h"
#include "tests/routing/peer/RoutinoSupport.h"
#include "tests/routing/peer/RoutinoTagging.h"
#include "tests/support/TestData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

QString extract() {
    const char* folder = std::getenv("GLIDORA_OSM_DATA");
    return QString::fromLocal8Bit(folder && *folder ? folder : GLIDORA_OSM_DATA_DIR) +
           QStringLiteral("/copenhagen.osm.pbf");
}

// The product's feature files of an extract in a folder of their own.
struct Product {
    explicit Product(const QString& osm) {
        featuredb::OsmData data;
        QString text;
        if (!featuredb::readOsmFile(osm, data, &text) ||
            !featuredb::gridForData(data, options.coordSystem, options.zone, &text) ||
            !featuredb::buildFeatures(data, folder(), options, &text))
            error = text.toStdString();
    }
    QString folder() const { return QString::fromStdString(dir.path()); }
    test::TempDir dir;
    featuredb::BuildOptions options;
    std::string error;
};

struct Pair {
    int from = 0, to = 0;
    bool ours = false, theirs = false;
    double oursMetres = 0, theirsMetres = 0;
};

struct Figures {
    std::vector<Pair> pairs;
    double msPerRoute = 0;
};

// Routes the pairs on the product with ours and (when routinoDir is not
// empty) with Routino.
Figures routePairs(const Product& product, const QString& routinoDir) {
    Figures out;
    SQLiteConnection db;
    db.setPath((product.dir.path() + "/Features/FeatureData.dbc").c_str());
    db.setReadOnly(true);
    if (!db.open()) return out;
    db.execute(
        ("ATTACH DATABASE '" + product.dir.path() + "/Features/FeatureData2.dbc' AS secondDB").c_str());
    std::map<int, P2D> grid;
    {
        std::unique_ptr<SQLDataSet> rows(db.query(
            "SELECT startpoint_id, s_lon, s_lat, endpoint_id, e_lon, e_lat FROM secondDB.FeatureStreetR "
            "WHERE Typ NOT IN (10, 12, 13)"));
        for (; rows && !rows->isEof(); rows->next(0))
            for (int k = 0; k < 2; ++k)
                grid[rows->getInt(3 * k)] = P2D(rows->getDouble(3 * k + 1), rows->getDouble(3 * k + 2));
    }
    std::vector<int> nodes;
    for (const auto& [id, p] : grid) nodes.push_back(id);
    if (nodes.size() < 2) return out;

    FeatureManager features(false);
    if (!features.readConfig(product.folder() + QStringLiteral("/features/features.cfg"))) return out;
    RoutingLite router;
    router.setDatabase(&db, true, "secondDB");
    router.setBBox(features.bbox());
    router.setLevel(features.defaultLevel());
    CoordManager coords;
    auto geo = [&](const P2D& p) {
        return coords.convertSystemToGeo(p.x, p.y, product.options.coordSystem, product.options.zone);
    };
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
            pair.oursMetres = routino::haversine(line);
        }
        if (!routinoDir.isEmpty()) {
            const std::vector<P2D> theirs = routino::track(routinoDir, "alike", geo(a), geo(b));
            pair.theirs = !theirs.empty();
            pair.theirsMetres = routino::haversine(theirs);
        }
        out.pairs.push_back(pair);
    }
    out.msPerRoute = ms / double(out.pairs.size());
    router.setDatabase(nullptr, false, "secondDB");
    db.close();
    return out;
}

// Every pair that Routino routes, ours routes. Ours may route a few more: a
// start or end attaches to the shortest edge within 5 m of the nearest one,
// which may be a street beside the node rather than one through it. Lengths
// agree within 0.05% in the median, within 0.1% for 90% and within 1% for
// 97% of the pairs both route.
void expectAgreement(const Figures& f, const char* what) {
    int ours = 0, theirs = 0, both = 0, oursOnly = 0, theirsOnly = 0, within01 = 0, within1 = 0;
    std::vector<double> deviations;
    for (const Pair& p : f.pairs) {
        ours += p.ours;
        theirs += p.theirs;
        oursOnly += p.ours && !p.theirs;
        theirsOnly += p.theirs && !p.ours;
        if (p.theirs && !p.ours)
            ADD_FAILURE() << what << ": nodes " << p.from << " -> " << p.to << " routed by Routino only";
        if (!p.ours || !p.theirs) continue;
        ++both;
        const double deviation = std::fabs(p.oursMetres - p.theirsMetres) / std::max(1.0, p.theirsMetres);
        deviations.push_back(deviation);
        within01 += deviation <= 0.001;
        within1 += deviation <= 0.01;
        if (deviation > 0.01)
            std::printf("%s: nodes %d -> %d, ours %.1f m, Routino %.1f m\n", what, p.from, p.to, p.oursMetres,
                        p.theirsMetres);
    }
    std::sort(deviations.begin(), deviations.end());
    const double median = deviations.empty() ? 1 : deviations[deviations.size() / 2];
    const double p95 = deviations.empty() ? 1 : deviations[deviations.size() * 95 / 100];
    std::printf(
        "%s: %zu pairs, routed by ours %d, by Routino %d, by both %d, by ours only %d; length deviation "
        "median %.4f%%, p95 %.4f%%, max %.4f%%; %d within 0.1%%, %d within 1%%; ours %.1f ms per route\n",
        what, f.pairs.size(), ours, theirs, both, oursOnly, 100 * median, 100 * p95,
        deviations.empty() ? 0.0 : 100 * deviations.back(), within01, within1, f.msPerRoute);
    EXPECT_EQ(theirsOnly, 0) << what;
    EXPECT_LE(oursOnly, int(f.pairs.size()) / 50) << what;
    EXPECT_GT(both, 200) << what;
    EXPECT_LE(median, 0.0005) << what;
    EXPECT_GE(within01, both * 90 / 100) << what;
    EXPECT_GE(within1, both * 97 / 100) << what;
}

}  // namespace

TEST(CopenhagenPeer, RoutesAgreeWithRoutino) {
    if (!QFile::exists(extract())) GTEST_SKIP() << "no extract at " << extract().toStdString();
    if (!routino::installed()) GTEST_SKIP() << "Routino is not installed";
    Product product(extract());
    ASSERT_TRUE(product.error.empty()) << product.error;
    const QString routinoDir = product.folder() + QStringLiteral("/routino");
    QString error;
    ASSERT_TRUE(routino::split(routinoDir, extract(), kRoutinoAlikeProfile, kRoutinoGraphTagging, &error))
        << error.toStdString();
    expectAgreement(routePairs(product, routinoDir), "Copenhagen");
}

// The same extract with its node ids raised above 2^32 (osmium renumber):
// the graph numbers its nodes alike, so every pair gives the same route.
TEST(CopenhagenPeer, NodeIdsAbove32BitsGiveTheSameRoutes) {
    if (!QFile::exists(extract())) GTEST_SKIP() << "no extract at " << extract().toStdString();
    if (!routino::hasProgram("osmium")) GTEST_SKIP() << "osmium-tool is not installed";
    test::TempDir dir;
    const QString raised = QString::fromStdString(dir.file("raised.osm.pbf"));
    QProcess renumber;
    renumber.start(
        QStringLiteral("osmium"),
        {QStringLiteral("renumber"), QStringLiteral("-t"), QStringLiteral("node"), QStringLiteral("-s"),
         QStringLiteral("4294967296,1,1"), QStringLiteral("-o"), raised, extract()});
    ASSERT_TRUE(renumber.waitForFinished(300000));
    ASSERT_EQ(renumber.exitCode(), 0) << renumber.readAllStandardError().toStdString();

    const Product original(extract()), high(raised);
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

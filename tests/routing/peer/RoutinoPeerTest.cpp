// Route lengths on the demo town against Routino (planetsplitter and router
// of the routino package) on the generator's Features/demo.osm. Both sides
// route on lengths alone: ours with heuristic weight 1.0 and routing type 0,
// which prefers no street type; Routino with a profile that takes every
// highway of the town alike except trunk roads and motorways (which routing
// type 0 leaves out too) and obeys one-way streets. Pairs lie at OSM nodes
// whose streets all run both ways, so both attach alike; both lengths are
// computed from the route points with one great-circle formula. Skipped
// when Routino is not installed.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "UtilsLib/SQLiteConnection.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingLite.h"
#include "tests/routing/peer/RoutinoProfile.h"
#include "tests/routing/peer/RoutinoSupport.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

TEST(RoutinoPeer, RouteLengthsAgreeWithin1Percent) {
    if (!routino::installed())
        GTEST_SKIP() << "Routino is not installed";
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    demo::Options options;
    options.size = 64;
    QString error;
    ASSERT_TRUE(demo::writeFeatureFiles(folder, options, &error)) << error.toStdString();
    const QString routinoDir = folder + QStringLiteral("/routino");
    ASSERT_TRUE(routino::split(routinoDir, folder + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm),
                               kRoutinoAlikeProfile, nullptr, &error))
        << error.toStdString();

    // Nodes of the graph whose usable streets all run both ways, in the
    // main part of the network (as far as our graph has it).
    const std::string second = dir.path() + "/Features/FeatureData2.dbc";
    SQLiteConnection db;
    db.setPath((dir.path() + "/Features/FeatureData.dbc").c_str());
    db.setReadOnly(true);
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.execute(("ATTACH DATABASE '" + second + "' AS secondDB").c_str()));
    std::map<int, bool> twoWay;
    std::map<int, P2D> grid;
    {
        std::unique_ptr<SQLDataSet> rows(
            db.query("SELECT startpoint_id, endpoint_id, direction, s_lon, s_lat, e_lon, e_lat FROM "
                     "FeatureStreetR "
                     "WHERE Typ NOT IN (10, 12, 13)"));
        for (; rows && !rows->isEof(); rows->next(0)) {
            for (int k = 0; k < 2; ++k) {
                const int n = rows->getInt(k);
                twoWay.emplace(n, true).first->second &= rows->getInt(2) == 0;
                grid[n] = P2D(rows->getDouble(3 + 2 * k), rows->getDouble(4 + 2 * k));
            }
        }
    }
    std::vector<int> nodes;
    for (const auto& [n, ok] : twoWay)
        if (ok) nodes.push_back(n);
    ASSERT_GT(nodes.size(), 20u);

    FeatureManager features(false);
    ASSERT_TRUE(features.readConfig(folder + QStringLiteral("/features/features.cfg")));
    RoutingLite router;
    router.setDatabase(&db, true, "secondDB");
    router.setBBox(features.bbox());
    router.setLevel(features.defaultLevel());
    CoordManager coords;
    auto geo = [&](const P2D& p) { return coords.convertSystemToGeo(p.x, p.y, csGK, demo::kGKZone); };

    std::mt19937 random(18102);
    int compared = 0, tries = 0;
    while (compared < 20 && tries++ < 400) {
        const int a = nodes[random() % nodes.size()], b = nodes[random() % nodes.size()];
        if (a == b) continue;
        router.reset();
        router.setStart(grid[a].x, grid[a].y);
        router.setEnd(grid[b].x, grid[b].y);
        const int code = router.search();
        if (code != 1) continue;  // other parts of the network, or one street
        std::vector<P2D> ours;
        for (const P2D& p : router.resultPoints()) ours.push_back(geo(p));
        const std::vector<P2D> theirs = routino::track(routinoDir, "alike", geo(grid[a]), geo(grid[b]));
        ASSERT_FALSE(theirs.empty()) << "Routino found no route from " << a << " to " << b;
        const double mine = routino::haversine(ours), peer = routino::haversine(theirs);
        EXPECT_NEAR(mine, peer, 0.01 * peer) << a << " -> " << b;
        ++compared;
    }
    EXPECT_EQ(compared, 20);
    router.setDatabase(nullptr, false, "secondDB");
    db.close();
}

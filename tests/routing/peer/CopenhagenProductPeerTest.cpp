// The demo product around a real extract (central Copenhagen in
// ../shared/data/osm; Data (c) OpenStreetMap contributors, ODbL 1.0): it
// installs, opens as the program opens a product, is named after the city,
// lies in the grid zone of the extract's centre with the extract inside its
// area, holds the extract's streets and routes across the city. An extract wider than one
// grid zone is refused with a message. Skipped when the extract is missing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/SQLiteConnection.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingLite.h"
#include "terrain/demo/DemoTerrain.h"
#include "terrain/height/HeightModel.h"
#include "tests/routing/peer/RoutinoSupport.h"
#include "tests/support/CopenhagenExtract.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

TEST(CopenhagenProduct, OpensWithTheExtractsStreetsAndRoutesAcrossTheCity) {
    if (!QFile::exists(test::copenhagenExtract()))
        GTEST_SKIP() << "no extract at " << test::copenhagenExtract().toStdString();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.file("Glidora Demo"));
    demo::Options options;
    options.size = 256;
    options.registryFolder = QString::fromStdString(dir.file("registry"));
    options.osmExtract = test::copenhagenExtract();
    QString error;
    ASSERT_TRUE(demo::generateDemoData(folder, options, &error)) << error.toStdString();

    // Opened as the program opens the installed product: from the working
    // folder and the registry entry.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    Product product;
    const bool opened = product.init();
    QDir::setCurrent(previous);
    ASSERT_TRUE(opened) << Product::lastError().toStdString();
    EXPECT_EQ(product.getInstallDir(), folder);
    EXPECT_TRUE(product.hasFeatures());
    // Named after the extract's largest place (a city of 539,542, beside
    // Frederiksberg's 98,782).
    EXPECT_EQ(QString::fromLocal8Bit(product.getNameLang()), QString::fromUtf8("Glidora København"));
    EXPECT_TRUE(product.getDatenText().startsWith(QString::fromUtf8("København: "))) << product.getDatenText().toStdString();
    // 12.57 degrees east lies nearest to the meridian of Gauss-Krueger zone
    // 4 (12 E), whose zones the grid uses up to 56 N.
    EXPECT_EQ(product.getCoordSystem(), csGK);
    EXPECT_EQ(product.getGKZone(), 4);
    EXPECT_EQ(product.getCoordSystem3D(), csGK);
    ASSERT_TRUE(product.applyCurrentDataSet2D());
    const double west = product.getCoordLUX(), south = product.getCoordLUY();
    const double east = product.getCoordROX(), north = product.getCoordROY();
    // A square of whole kilometres, 10 km across (the extract is about 6.4 x
    // 6.6 km), around the extract's box (12.5222,55.6376 - 12.6240,55.6972).
    EXPECT_EQ(east - west, 10000.0);
    EXPECT_EQ(north - south, 10000.0);
    CoordManager coords;
    for (const double lon : {12.5222, 12.6240})
        for (const double lat : {55.6376, 55.6972}) {
            const P2D p = coords.convertGeoToSystem(lon, lat, csGK, 4);
            EXPECT_GT(p.x, west + demo::kExtractMargin) << lon << " " << lat;
            EXPECT_LT(p.x, east - demo::kExtractMargin) << lon << " " << lat;
            EXPECT_GT(p.y, south + demo::kExtractMargin) << lon << " " << lat;
            EXPECT_LT(p.y, north - demo::kExtractMargin) << lon << " " << lat;
        }

    // The generated hills lie over the area: its middle has the height of
    // the hills' own middle.
    HeightModel heights;
    heights.setBasePath((folder + "/" + product.getHeightBase()).toStdString());
    ASSERT_TRUE(heights.readDescriptor(demo::kHeightMap));
    const BBox2D hills = demoTerrainBox();
    EXPECT_NEAR(heights.getHeight(P2D((west + east) / 2, (south + north) / 2)),
                demoHillHeight((hills.min.x + hills.max.x) / 2, (hills.min.y + hills.max.y) / 2), 1.0);
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + demo::kMapFile2D));
    EXPECT_FALSE(QFileInfo::exists(folder + "/" + demo::kDemoProject)) << "the invented town's project";

    // Every street name of the extract in plain letters is in the search
    // tables' street list.
    featuredb::OsmData data;
    ASSERT_TRUE(featuredb::readOsmFile(test::copenhagenExtract(), data, &error)) << error.toStdString();
    std::set<std::string> expected;
    for (const featuredb::OsmWay& way : data.ways) {
        const auto name = way.tags.find("name");
        if (name == way.tags.end() || featuredb::streetTypeOf(way.tags) == 0) continue;
        bool plain = true;
        for (const unsigned char c : name->second) plain = plain && c < 128;
        if (plain) expected.insert(name->second);
    }
    ASSERT_GT(expected.size(), 500u);
    SQLiteConnection db;
    db.setPath(QFile::encodeName(folder + "/Features/FeatureData.dbc").constData());
    db.setReadOnly(true);
    ASSERT_TRUE(db.open());
    db.execute(("ATTACH DATABASE '" + QFile::encodeName(folder).toStdString() +
                "/Features/FeatureData2.dbc' AS secondDB")
                   .c_str());
    std::set<std::string> stored;
    {
        std::unique_ptr<SQLDataSet> rows(db.query("SELECT Name FROM secondDB.Strassen"));
        for (; rows && !rows->isEof(); rows->next(0)) {
                const char* name = rows->getText(0);
                if (name) stored.insert(name);
            }
    }
    int missing = 0;
    for (const std::string& name : expected)
        if (!stored.count(name) && ++missing <= 5) ADD_FAILURE() << "street " << name << " is not stored";
    EXPECT_EQ(missing, 0);

    // From the central station (12.5650 E, 55.6727 N) to Nyhavn (12.5910 E,
    // 55.6797 N), 1.8 km apart: a route along the streets, longer than the
    // straight line and shorter than half as long again.
    FeatureManager features(false);
    ASSERT_TRUE(features.readConfig(folder + "/features/features.cfg"));
    RoutingLite router;
    router.setDatabase(&db, true, "secondDB");
    router.setBBox(features.bbox());
    router.setLevel(features.defaultLevel());
    const P2D from = coords.convertGeoToSystem(12.5650, 55.6727, csGK, 4);
    const P2D to = coords.convertGeoToSystem(12.5910, 55.6797, csGK, 4);
    router.setStart(from.x, from.y);
    router.setEnd(to.x, to.y);
    const int code = router.search();
    ASSERT_TRUE(code == 1 || code == 2) << "search answered " << code;
    std::vector<P2D> line;
    for (const P2D& p : router.resultPoints()) line.push_back(coords.convertSystemToGeo(p.x, p.y, csGK, 4));
    const double metres = routino::haversine(line);
    const double straight = routino::haversine({P2D(12.5650, 55.6727), P2D(12.5910, 55.6797)});
    std::printf("central station to Nyhavn: %.0f m along the streets, %.0f m straight\n", metres, straight);
    EXPECT_NEAR(straight, 1800.0, 50.0);
    EXPECT_GT(metres, straight);
    EXPECT_LT(metres, 1.5 * straight);
    router.setDatabase(nullptr, false, "secondDB");
    db.close();
}

// Seven degrees of longitude: more than the six that one zone holds either
// side of its meridian. Nothing is written.
TEST(CopenhagenProduct, AnExtractWiderThanOneZoneIsRefused) {
    test::TempDir dir;
    test::writeFile(dir.file("wide.osm"),
                    "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
                    " <node id='1' lat='55.0' lon='10.0' version='1'/>\n"
                    " <node id='2' lat='55.1' lon='17.0' version='1'/>\n</osm>\n");
    demo::Options options;
    options.size = 64;
    options.registryFolder = QString::fromStdString(dir.file("registry"));
    options.osmExtract = QString::fromStdString(dir.file("wide.osm"));
    const QString folder = QString::fromStdString(dir.file("product"));
    QString error;
    EXPECT_FALSE(demo::generateDemoData(folder, options, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8("von 10,000° bis 17,000° Länge"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8("eine Zone des Gitters fasst"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/" + demo::kProductArchive));
}

// The feature database builder on a small OpenStreetMap file of current
// extracts' kind: node and way ids above 2^32 and street names outside
// Latin-1.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "UtilsLib/Latin1Text.h"
#include "UtilsLib/SQLiteConnection.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingLite.h"
#include "tests/support/TestData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

namespace {

// A -- B -- C east along "Chemin des Œillets", A -- D north along "Łódzka",
// D -- E east along "Győri út"; B is used once and is no graph node. A
// second way named "Chemin des Œillets" runs from C to E over a node the
// extract lacks (as ways crossing the edge of an extract do): it is no
// street between them. A hiking route of a relation id above 2^31 runs
// along "Łódzka".
const char kOsm[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6">
  <node id="5000000001" lat="48.70" lon="9.10"/>
  <node id="5000000002" lat="48.70" lon="9.11"/>
  <node id="5000000003" lat="48.70" lon="9.12"/>
  <node id="5000000004" lat="48.71" lon="9.10"/>
  <node id="4294967301" lat="48.71" lon="9.11"/>
  <way id="9000000001"><nd ref="5000000001"/><nd ref="5000000002"/><nd ref="5000000003"/>
    <tag k="highway" v="residential"/><tag k="name" v="Chemin des Œillets"/></way>
  <way id="9000000002"><nd ref="5000000001"/><nd ref="5000000004"/>
    <tag k="highway" v="residential"/><tag k="name" v="Łódzka"/></way>
  <way id="9000000003"><nd ref="5000000004"/><nd ref="4294967301"/>
    <tag k="highway" v="residential"/><tag k="name" v="Győri út"/></way>
  <way id="9000000004"><nd ref="5000000003"/><nd ref="7000000000"/><nd ref="4294967301"/>
    <tag k="highway" v="residential"/><tag k="name" v="Chemin des Œillets"/></way>
  <relation id="3000000005"><member type="way" ref="9000000002" role=""/>
    <tag k="type" v="route"/><tag k="route" v="hiking"/><tag k="ref" v="H1"/></relation>
</osm>
)";

std::vector<std::string> column(SQLiteConnection& db, const char* sql) {
    std::vector<std::string> out;
    std::unique_ptr<SQLDataSet> rows(db.query(sql));
    for (; rows && !rows->isEof(); rows->next(0)) out.push_back(rows->getText(0) ? rows->getText(0) : "");
    return out;
}

// Reads an OSM text written into the folder as a file of that name.
testing::AssertionResult readOsmText(const test::TempDir& dir, const char* name, const char* text,
                                     featuredb::OsmData& data) {
    const QString osm = QString::fromStdString(dir.file(name));
    QFile f(osm);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != qint64(std::strlen(text)))
        return testing::AssertionFailure() << "cannot write " << name;
    f.close();
    QString error;
    if (!featuredb::readOsmFile(osm, data, &error)) return testing::AssertionFailure() << error.toStdString();
    return testing::AssertionSuccess();
}

}  // namespace

TEST(RoadGraphBuild, NamesInTheirClosestLatin1Form) {
    const struct {
        const char* utf8;
        const char* latin1;
    } cases[] = {
        {"Hauptstra\u00DFe",
         "Hauptstra\xDF"
         "e"},  // Latin-1 stays
        {"Chemin des \u0152illets", "Chemin des OEillets"},
        {"\u0141\u00F3d\u017A",
         "L\xF3"
         "dz"},
        {"Dvo\u0159\u00E1kova \u010Ce\u0161tina", "Dvor\xE1kova Cestina"},
        {"Gy\u0151r, M\u0171egyetem",
         "Gy\xF6r, M\xFC"
         "egyetem"},
        {"e\u0301t\u00E9", "\xE9t\xE9"},  // a decomposed accent joins its letter
        {"\u041C\u043E\u0441\u043A\u0432\u0430", "Moskva"},
        {"\u2603", "?"},  // no letter: stays unknown
    };
    for (const auto& c : cases) EXPECT_EQ(latin1Of(c.utf8), c.latin1) << c.utf8;
}

TEST(RoadGraphBuild, LargeOsmIdsGiveDenseNodeIdsAndNamesInLatin1) {
    test::TempDir dir;
    featuredb::OsmData data;
    ASSERT_TRUE(readOsmText(dir, "town.osm", kOsm, data));
    QString error;
    featuredb::BuildOptions options;
    options.coordSystem = csGK;
    options.zone = 3;
    ASSERT_TRUE(featuredb::buildFeatures(data, QString::fromStdString(dir.path()), options, &error))
        << error.toStdString();

    SQLiteConnection db;
    db.setPath((dir.path() + "/Features/FeatureData.dbc").c_str());
    db.setReadOnly(true);
    ASSERT_TRUE(db.open());
    EXPECT_EQ(column(db, "SELECT ID FROM FeatureStreetSpecialR ORDER BY ID"),
              (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(column(db,
                     "SELECT startpoint_id || '-' || endpoint_id || ' ' || OSM_Way_ID FROM FeatureStreetR "
                     "ORDER BY id"),
              (std::vector<std::string>{"1-2 9000000001", "1-3 9000000002", "3-4 9000000003"}));
    const std::vector<std::string> names = {"Chemin des OEillets", "Gy\xF6ri \xFAt",
                                            "L\xF3"
                                            "dzka"};
    // The route's reference labels its way.
    EXPECT_EQ(column(db, "SELECT Name FROM StreetNames ORDER BY Name"),
              (std::vector<std::string>{names[0], names[1], "H1", names[2]}));
    // Way and relation ids whole where the tables hold 64 bits; none (0)
    // where they keep 32, never a wrapped id of another way.
    EXPECT_EQ(column(db, "SELECT relation_Id || ' ' || ref FROM RelationMember"),
              (std::vector<std::string>{"3000000005 9000000002"}));
    EXPECT_EQ(column(db, "SELECT relation_Id FROM RouteRelations"), (std::vector<std::string>{"3000000005"}));
    EXPECT_EQ(column(db, "SELECT DISTINCT relation_Id FROM RelationBBox"),
              (std::vector<std::string>{"3000000005"}));
    EXPECT_EQ(column(db, "SELECT DISTINCT OSMID FROM StreetNamePositions"), (std::vector<std::string>{"0"}));
    {
        SQLiteConnection search;
        search.setPath((dir.path() + "/Features/FeatureData2.dbc").c_str());
        search.setReadOnly(true);
        ASSERT_TRUE(search.open());
        EXPECT_EQ(column(search, "SELECT Name FROM Strassen ORDER BY Name"), names);
        search.close();
    }

    // From C to E over A and D: the three ways' lengths (within the shapes'
    // stored precision).
    FeatureManager features(false);
    ASSERT_TRUE(features.readConfig(QString::fromStdString(dir.path() + "/features/features.cfg")));
    RoutingLite router;
    router.setDatabase(&db, false, "");
    router.setBBox(features.bbox());
    router.setLevel(features.defaultLevel());
    CoordManager coords;
    const P2D c = coords.convertGeoToSystem(9.12, 48.70, csGK, 3),
              e = coords.convertGeoToSystem(9.11, 48.71, csGK, 3);
    router.reset();
    router.setStart(c.x, c.y);
    router.setEnd(e.x, e.y);
    ASSERT_EQ(router.search(), 1);
    std::unique_ptr<SQLDataSet> total(db.query("SELECT sum(Length) FROM FeatureStreetR"));
    ASSERT_TRUE(total && !total->isEof());
    EXPECT_NEAR(router.resultCost(), total->getDouble(0), 1e-3);
    total.reset();
    router.setDatabase(nullptr, false, "");
    db.close();
}

namespace {

// Streets in UTM zone 32 north of the Gauss-Krueger zones, where eastings
// carry the zone (about 3.25e7 m) and single precision steps by 2 m: A -- B
// -- C east, C -- D north; B lies inside the edge A-C.
const char kZonedOsm[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6">
  <node id="1" lat="57.0500013" lon="9.9000017"/>
  <node id="2" lat="57.0501037" lon="9.9050071"/>
  <node id="3" lat="57.0500029" lon="9.9100093"/>
  <node id="4" lat="57.0550041" lon="9.9100131"/>
  <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><tag k="highway" v="residential"/></way>
  <way id="11"><nd ref="3"/><nd ref="4"/><tag k="highway" v="residential"/></way>
</osm>
)";

double distanceToRoute(const std::vector<P2D>& route, const P2D& p) {
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        const P2D a = route[i], b = route[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
    return best;
}

}  // namespace

TEST(RoadGraphBuild, RoutesKeepCentimetresWhereTheGridCarriesTheZone) {
    test::TempDir dir;
    featuredb::OsmData data;
    ASSERT_TRUE(readOsmText(dir, "zoned.osm", kZonedOsm, data));
    QString error;
    featuredb::BuildOptions options;
    ASSERT_TRUE(featuredb::gridForData(data, options.coordSystem, options.zone, &error)) << error.toStdString();
    ASSERT_EQ(options.coordSystem, csUTM);
    ASSERT_TRUE(featuredb::buildFeatures(data, QString::fromStdString(dir.path()), options, &error))
        << error.toStdString();
    CoordManager coords;
    std::map<std::int64_t, P2D> at;
    for (const auto& [id, node] : data.nodes)
        at[id] = coords.convertGeoToSystem(node.lon, node.lat, options.coordSystem, options.zone);
    ASSERT_GT(at[1].x, 3.2e7);

    const std::string database = dir.path() + "/Features/FeatureData.dbc";
    const std::string older = dir.file("older.dbc");
    // A product of before keeps its lines in grid coordinates only: still
    // routed, within their single precision.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(database), QString::fromStdString(older)));
    {
        SQLiteConnection db;
        db.setPath(older.c_str());
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.execute("ALTER TABLE FeatureStreetR DROP COLUMN VecDataLocal"));
        db.close();
    }
    FeatureManager features(false);
    ASSERT_TRUE(features.readConfig(QString::fromStdString(dir.path() + "/features/features.cfg")));
    const struct {
        std::string file;
        double tolerance;
    } cases[] = {{database, 0.05}, {older, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SQLiteConnection db;
        db.setPath(c.file.c_str());
        db.setReadOnly(true);
        ASSERT_TRUE(db.open());
        RoutingLite router;
        router.setDatabase(&db, false, "");
        router.setBBox(features.bbox());
        router.setLevel(features.defaultLevel());
        // From a node, and from inside an edge, to a node.
        for (const std::int64_t from : {1, 2}) {
            router.reset();
            router.setStart(at[from].x, at[from].y);
            router.setEnd(at[4].x, at[4].y);
            ASSERT_EQ(router.search(), 1);
            const std::vector<P2D> route = router.resultPoints();
            ASSERT_GE(route.size(), 2u);
            EXPECT_LT(std::hypot(route.front().x - at[from].x, route.front().y - at[from].y), c.tolerance);
            EXPECT_LT(std::hypot(route.back().x - at[4].x, route.back().y - at[4].y), c.tolerance);
            for (const std::int64_t on : {2, 3}) EXPECT_LT(distanceToRoute(route, at[on]), c.tolerance) << on;
        }
        router.setDatabase(nullptr, false, "");
        db.close();
    }
}

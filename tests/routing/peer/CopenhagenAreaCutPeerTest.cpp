// The Copenhagen extract (Data (c) OpenStreetMap contributors, ODbL 1.0) cut
// to a square half as wide as its road graph: routes between nodes near each edge of
// the area take the streets beyond it where the stored graph does. Skipped
// when the extract is missing.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "tests/routing/AreaCutRoutes.h"
#include "tests/support/CopenhagenExtract.h"
#include "tools/featuredb/FeatureDbBuilder.h"

TEST(CopenhagenAreaCut, RoutesNearEachEdgeTakeTheStreetsBeyondIt) {
    if (!QFile::exists(test::copenhagenExtract()))
        GTEST_SKIP() << "no extract at " << test::copenhagenExtract().toStdString();
    featuredb::OsmData data;
    QString error;
    ASSERT_TRUE(featuredb::readOsmFile(test::copenhagenExtract(), data, &error)) << error.toStdString();
    int coordSystem = 0, zone = 0;
    ASSERT_TRUE(featuredb::gridForData(data, coordSystem, zone, &error)) << error.toStdString();
    test::expectRoutesAcrossTheEdge(data, coordSystem, zone, 0.5, 200, 100, 4);
}

// The 2D map over a real OpenStreetMap extract: central Copenhagen in
// ../shared/data/osm (Data (c) OpenStreetMap contributors, ODbL 1.0), built
// into a product's feature files by the feature database builder. At a
// street zoom over the inner city every street of the extract with a piece
// in the view is drawn, counted per class of the vector layer chooser, and
// the named ones carry their names. Skipped when the extract is missing.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "UtilsLib/Latin1Text.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "tests/features/FeatureFixture.h"
#include "features/StreetLabels.h"
#include "tests/features/MapDrawing.h"
#include "tests/support/CopenhagenExtract.h"
#include "tests/support/TestData.h"
#include "tools/featuredb/FeatureDbBuilder.h"

TEST(CopenhagenMap, StreetsOfEveryClassDrawnWithTheirNames) {
    if (!QFile::exists(test::copenhagenExtract()))
        GTEST_SKIP() << "no extract at " << test::copenhagenExtract().toStdString();
    test::TempDir dir;
    featuredb::OsmData data;
    featuredb::BuildOptions options;
    QString error;
    ASSERT_TRUE(featuredb::readOsmFile(test::copenhagenExtract(), data, &error)) << error.toStdString();
    ASSERT_TRUE(featuredb::gridForData(data, options.coordSystem, options.zone, &error))
        << error.toStdString();
    const QString folder = QString::fromStdString(dir.path());
    ASSERT_TRUE(featuredb::buildFeatures(data, folder, options, &error)) << error.toStdString();
    // No cell delivers a street piece without a line to draw.
    EXPECT_EQ(test::shapesWithoutLine(folder), 0);

    test::GLTarget gl(test::kMapSide, test::kMapSide);
    ASSERT_TRUE(gl.ok());
    ASSERT_TRUE(test::openForDrawing(folder));
    clearStreetLabels();
    FeatureManager* m = FeatureManager::instance();

    // 600 m around the city hall square (12.5683 E, 55.6761 N).
    CoordManager coords;
    const P2D centre = coords.convertGeoToSystem(12.5683, 55.6761, options.coordSystem, options.zone);
    const BBox2D view(P2D(centre.x - 300, centre.y - 300), P2D(centre.x + 300, centre.y + 300));
    test::SeenLabels labels;
    const QImage picture = test::pausedFrame(gl, view);
    if (test::keepPictures()) picture.save(QString::fromStdString(test::keptPath("copenhagen-600.png")));

    std::map<int, int> tried, drawn;
    int named = 0, labelled = 0;
    for (const featuredb::OsmWay& w : data.ways) {
        const int layer = featuredb::mapLayerTypeOf(w.tags);
        if (layer == 0 || featuredb::streetTypeOf(w.tags) == 0) continue;
        std::vector<P2D> points;
        for (std::int64_t ref : w.nodes)
            if (const auto n = data.nodes.find(ref); n != data.nodes.end())
                points.push_back(coords.convertGeoToSystem(n->second.lon, n->second.lat, options.coordSystem,
                                                           options.zone));
        std::vector<P2D> at;
        if (!test::piecesInside(points, view, at)) continue;
        ++tried[layer];
        // A label or a crossing street may lie over one of the points.
        if (std::any_of(at.begin(), at.end(), [&](const P2D& p) { return test::painted(picture, view, p); }))
            ++drawn[layer];
        const auto name = w.tags.find("name");
        if (name == w.tags.end()) continue;
        ++named;
        labelled += labels.texts.count(QString::fromLatin1(latin1Of(name->second).c_str())) > 0;
    }
    for (const auto& [layer, count] : tried) {
        std::printf("class %d: %d of %d streets drawn\n", layer, drawn[layer], count);
        EXPECT_EQ(drawn[layer], count) << "class " << layer;
    }
    std::printf("%d of %d named streets labelled\n", labelled, named);
    // Footways, streets in town, district roads and federal roads at least.
    EXPECT_GE(tried.size(), 4u);
    // Labels that would overlap others are left out, a few in the dense
    // centre.
    EXPECT_GE(labelled, named * 8 / 10);
    m->setLoaderPaused(false);
    m->evictAllCells();
    m->closeDatabase();
    m->setDataFolder(QString());
    clearStreetLabels();
    CoordManager::instance()->origin2D = P2D(0, 0);
}

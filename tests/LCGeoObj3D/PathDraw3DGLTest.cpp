// The ribbons and arrows of lines on the terrain, drawn top-down at one unit
// per pixel over a flat stand-in terrain: the ribbon is 2 x 17 units wide at
// width factor 1 and 2 x 68 at factor 2; display lists are rebuilt after a
// colour change and replayed after a camera move.

#include "LCGeoObj/Path.h"
#include "tests/LCGeoObj3D/Draw3DSupport.h"

using namespace draw3d;

namespace {

const BBox2D kTree(P2D(kWest, kSouth), P2D(kWest + 1600.0, kSouth + 1600.0));
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kYellow = qRgb(255, 255, 0);

PathPoint pointAt(double x, double y) {
    PathPoint p;
    p.set2DPosition(x, y);
    return p;
}

Camera topDown(double x, double y) {
    return Camera(P3D(x, y, 1000.0), P3D(x, y, 0.0), V3D(0, 1, 0), 45, 45, 400, 400);
}

// Every deepest-level tile of the line reported as drawn.
void reportTiles(Path* p) {
    for (PathSegment* s = p->firstPointSegment(4); s; s = s->next())
        GeoObjectManager::instance()->terrainTileChanged(s->tile()->key(), 1);
}

class PathDraw3DTest : public Draw3DTest {};

}  // namespace

TEST_F(PathDraw3DTest, RibbonWidthAndDisplayLists) {
    test::GLTarget target(400, 400);
    ASSERT_TRUE(target.ok());
    geotest::FakeTerrain terrain(kTree, 3);
    GeoObjectManager::instance()->setPathTerrain(&terrain);
    auto* p = new Path(Path::kLine);
    p->setPathColor(2, RGBAColor(1, 0, 0, 1));
    p->setPointColor(2, RGBAColor(1, 1, 0, 1));
    p->setAlpha(2, 1.0f);
    p->setPathWidthFactor(1.0);
    // In line from 250 on: the simplification keeps only the bend at 250,
    // which gets the one arrow.
    p->addPoint(pointAt(150.0, 780.0), true);
    for (double x = 250.0; x <= 650.0; x += 100.0) p->addPoint(pointAt(x, 750.0), true);
    GeoObjectManager::instance()->addObject(p);
    ASSERT_TRUE(p->buildSegments());
    PathSegment* middle = p->firstPointSegment(4)->next()->next();
    ASSERT_NE(middle, nullptr);

    auto drawFrom = [&](double x) {
        setView(topDown(x, 750.0), 200.0, 400);
        reportTiles(p);
        p->drawable3D()->draw();
        return target.image();
    };
    QImage image = drawFrom(400.0);
    // Column 200 is x = 400, a tile border: no arrow there.
    EXPECT_NEAR(extentInColumn(image, 200, kRed), 34, 2);
    EXPECT_NEAR(countColour(image, kYellow), 289, 40) << "the arrow at the bend";
    EXPECT_EQ(middle->listCompiles, 1);
    EXPECT_EQ(p->changedTileCount(), 0) << "drawn tiles are forgotten";

    drawFrom(420.0);
    EXPECT_EQ(middle->listCompiles, 1) << "a camera move replays the list";

    p->setPathColor(1, RGBAColor(0, 0, 1, 1));
    image = drawFrom(400.0);
    EXPECT_EQ(middle->listCompiles, 2);
    EXPECT_NEAR(extentInColumn(image, 200, kBlue), 34, 2);
    EXPECT_EQ(countColour(image, kRed), 0);

    p->setPathWidthFactor(2.0);
    image = drawFrom(400.0);
    EXPECT_NEAR(extentInColumn(image, 200, kBlue), 136, 2) << "half width 68 at factor 2";

    // Invisible: the reported tiles are forgotten, nothing is drawn.
    p->drawable3D()->visible = false;
    setView(topDown(400.0, 750.0), 200.0, 400);
    reportTiles(p);
    p->drawable3D()->draw();
    EXPECT_EQ(p->changedTileCount(), 0);
    EXPECT_EQ(countColour(target.image(), kBlue), 0);
}

TEST_F(PathDraw3DTest, TwoVerticesDrawArrowsWithoutRibbon) {
    test::GLTarget target(200, 200);
    ASSERT_TRUE(target.ok());
    setView(topDown(0.0, 0.0), 100.0, 200);
    PathSegment s;
    s.drawPoints = {pointAt(-60.0, 0.0), pointAt(0.0, 0.0), pointAt(60.0, 0.0)};
    s.vertices = {P3D(-50.0, 0.0, 0.0), P3D(50.0, 0.0, 0.0)};
    PathDrawStyle style;
    s.draw(style);
    const QImage image = target.image();
    EXPECT_EQ(countColour(image, kRed), 0) << "no ribbon from two vertices";
    // One arrow: the triangle (17, 0), (0, 17), (0, -17), 289 square units.
    EXPECT_NEAR(countColour(image, kYellow), 289, 40);
    s.deleteList();
}

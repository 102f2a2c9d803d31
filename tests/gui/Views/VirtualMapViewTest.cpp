// A virtual map in the 2D view under a display: the view reads the map
// through the drawing tile service, which draws the local maps where they
// lie over the background.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "tests/gui/View2DTestSupport.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"
#include "tiles/DrawingTileService.h"
#include "tests/support/TestData.h"

namespace {

// The picture is a file inside dir, so the returned path is good only while the caller's
// QTemporaryDir lives.
std::string solidPicture(const QTemporaryDir& dir, const char* name, QColor colour) {
    QImage image(64, 128, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(QLatin1String(name));
    image.save(path, "PNG");
    return path.toStdString();
}

TEST(VirtualMapView, LocalMapsDrawThroughTheTileService) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::prepareDemo());
    ConfigManager* config = ConfigManager::instance();
    // Both settings belong to the shared ConfigManager instance, so their values are kept here and
    // put back once the picture is taken.
    const int grid = config->getMap2DGrid(), bar = config->getMap2DMassstab();
    config->setMap2DGrid(0);
    config->setMap2DMassstab(0);

    const BBox3D model = Viewer2D::modelBoxOf(*Product::current());
    const BBox2D box(P2D(model.min.x, model.min.y), P2D(model.max.x, model.max.y));
    const double midX = (box.min.x + box.max.x) / 2;
    QTemporaryDir dir;
    // The factory is needed for the one create call that follows and is cleared straight after, so
    // it does not stay set for later services.
    installDrawingTileService();
    std::shared_ptr<MapTileService> service = MapTileService::create();
    MapTileService::setFactory(nullptr);
    // Bounds and geo bounds get the same rectangle. A 1024 raster in 256 tiles makes 4 tiles a
    // side, which fits levels 0 to 2 when each level doubles the count: 1, 2, 4.
    auto mapType = [&](const char* key, const BBox2D& bounds) {
        Maptype t;
        t.setKey(key);
        t.setTitle(key);
        t.setBounds(bounds);
        t.setGeoBounds(bounds);
        t.setRasterWidth(1024);
        t.setRasterHeight(1024);
        t.setTileWidth(256);
        t.setTileHeight(256);
        t.setLevels(0, 2);
        return t;
    };
    Maptype frame = mapType("frame", box);
    frame.setServer("https://tiles.example.invalid");  // remote: adds nothing
    // Blue marks spots that no local map covers: it passes neither the red, the green nor the
    // meadow test below.
    frame.setBackground(0, 0, 255);
    service->addMapAndSelect(frame);
    Maptype west = mapType("west", BBox2D(box.min, P2D(midX, box.max.y)));
    west.setLocalPath(solidPicture(dir, "west.png", Qt::red));
    service->addMap(west);
    Maptype east = mapType("east", BBox2D(P2D(midX, box.min.y), box.max));
    east.setLocalPath(solidPicture(dir, "east.png", Qt::green));
    service->addMap(east);
    // The demo map's texture pyramid over the north-east quarter, drawn last.
    Maptype pyramid = mapType("pyramid", BBox2D(P2D(midX, (box.min.y + box.max.y) / 2), box.max));
    pyramid.setLocalPath(test::DemoProduct::instance().mapFile().toStdString());
    service->addMap(pyramid);
    ASSERT_FALSE(service->getMapByName("west")->isRemote());
    MapTileServiceManager& services = MapTileServiceManager::instance();
    // Whatever service held this key, possibly none, is kept so that it can be registered again at
    // the end.
    const std::shared_ptr<MapTileService> before = services.getService("2D.maptileservice");
    services.removeService("2D.maptileservice");
    services.registerService("2D.maptileservice", service);

    constexpr int kW = 400, kH = 300;
    auto view = std::make_unique<Viewer2D>(nullptr, "view", model);
    view->resize(kW, kH);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The name is the key registered above, not a file path, so the service has to be in place
    // before this call.
    view->setMapFile("2D.maptileservice", 0, 0, 0, 0, true);
    ASSERT_TRUE(test::settle(*view));
    view->applyOverlayVisibility(false);
    view->setAttributionVisible(false);
    // The camera works in coordinates relative to the 2D origin.
    const P2D centre = CoordManager::instance()->subtractOrigin(P2D(midX, (box.min.y + box.max.y) / 2));
    const double cx = centre.x, cy = centre.y;
    // Close enough that the map fills most of the view.
    const double height = box.height() * 0.6;
    // The eye looks straight down with +y as up, so north is at the top of the picture. The pixel
    // conversion below relies on this.
    view->display->camera.setEyePOIUp(P3D(cx, cy, height), P3D(cx, cy, height - 1), V3D(0, 1, 0));
    ASSERT_TRUE(test::settle(*view));
    const QImage shown = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    // The region shown, in map coordinates.
    BBox2D region;
    // The region comes back relative to the 2D origin, so the origin is added again before
    // comparing with box.
    view->getViewRegion(&region, true);
    region = BBox2D(CoordManager::instance()->addOrigin(region.min),
                    CoordManager::instance()->addOrigin(region.max));
    if (test::keepPictures()) shown.save(QString::fromStdString(test::keptPath("virtual-map-shown.png")));
    config->setMap2DGrid(grid);
    config->setMap2DMassstab(bar);
    services.removeService("2D.maptileservice");
    if (before) services.registerService("2D.maptileservice", before);

    // Pixels well inside one half show its map's colour; the pyramid's
    // quarter shows the demo map's meadows.
    const double midY = (box.min.y + box.max.y) / 2;
    long west_ = 0, east_ = 0, wrong = 0, meadow = 0, quarter = 0;
    const double margin = box.width() / 20;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // Half a pixel is added to sample pixel centres. Rows count downwards while map y
            // grows upwards, hence the subtraction from max.y.
            const double mx = region.min.x + (x + 0.5) * region.width() / shown.width();
            const double my = region.max.y - (y + 0.5) * region.height() / shown.height();
            // Bands along the outer edges and both centre lines are skipped, since colours may
            // blend there. With a box 1000 wide, the margin is 50 on either side of a line.
            if (my < box.min.y + margin || my > box.max.y - margin || mx < box.min.x + margin ||
                mx > box.max.x - margin || std::abs(mx - midX) < margin || std::abs(my - midY) < margin)
                continue;
            const QRgb p = shown.pixel(x, y);
            // This quarter is counted apart, so its pixels never reach east_ or wrong.
            if (mx > midX && my > midY) {
                ++quarter;
                // The second condition rejects the plain green of the east map, which would show
                // if the pyramid were not drawn. For example, (90, 130, 70) counts, (0, 255, 0)
                // does not.
                meadow += qGreen(p) > qRed(p) + 20 && !(qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60);
                continue;
            }
            const bool red = qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            const bool green = qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60;
            if (mx < midX ? red : green)
                ++(mx < midX ? west_ : east_);
            else
                ++wrong;
        }
    // That is 20000 pixels for the west and 10000 for the east, which has only its southern
    // quarter left to count.
    EXPECT_GT(west_, long(kW) * kH / 6);
    EXPECT_GT(east_, long(kW) * kH / 12);
    // The comparison is strict, so an empty quarter fails too: 0 is not greater than 0.
    EXPECT_GT(meadow, quarter / 10) << meadow << " of " << quarter;
    EXPECT_LE(wrong, (west_ + east_) / 50) << wrong << " pixels of the wrong colour";
}

}  // namespace

// The drawing tile service composes the visible local maps of a product in
// drawing order over the background; remote and hidden maps add nothing.
#include "terrain/core/FutureHandOver.h"
#include "tiles/DrawingTileService.h"

#include "terrain/files/FileManager.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Maptype mapType(const std::string& key, BBox2D bounds) {
    Maptype t;
    t.setKey(key);
    t.setTitle(key);
    t.setBounds(bounds);
    t.setRasterWidth(100);
    t.setRasterHeight(100);
    return t;
}

std::string picture(const QTemporaryDir& dir, const char* name, QColor colour) {
    QImage image(20, 40, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
    image.save(path, "PNG");
    return path.toStdString();
}

TEST(DrawingTileService, ComposesVisibleLocalMapsInOrder) {
    installDrawingTileService();
    std::shared_ptr<MapTileService> service = MapTileService::create();
    MapTileService::setFactory(nullptr);
    ASSERT_NE(dynamic_cast<DrawingTileService*>(service.get()), nullptr);

    QTemporaryDir dir;
    // The virtual map's frame: remote, 100 × 100 m in 100 pixels.
    Maptype frame = mapType("frame", BBox2D(P2D(0, 0), P2D(100, 100)));
    frame.setServer("https://tiles.example.invalid");
    frame.setBackground(10, 20, 30);
    service->addMapAndSelect(frame);
    Maptype west = mapType("west", BBox2D(P2D(0, 0), P2D(50, 100)));
    west.setLocalPath(picture(dir, "west.png", Qt::red));
    service->addMap(west);
    Maptype corner = mapType("corner", BBox2D(P2D(50, 50), P2D(100, 100)));
    corner.setLocalPath(picture(dir, "corner.png", Qt::green));
    service->addMap(corner);
    Maptype hidden = mapType("hidden", BBox2D(P2D(0, 0), P2D(100, 100)));
    hidden.setLocalPath(picture(dir, "hidden.png", Qt::blue));
    service->addMap(hidden);
    service->getMapByName("hidden")->setVisible(false);
    service->openMaps();

    MapTileRequest r;
    r.width = r.height = 100;
    r.x1 = r.y1 = 99;
    r.right = r.bottom = 100;  // exclusive
    std::vector<uint8_t> rgb(100 * 100 * 3);
    ASSERT_TRUE(service->renderTile(1, rgb.data(), r));
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgb[(size_t(y) * 100 + x) * 3];
        return QColor(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(25, 50), QColor(Qt::red));
    EXPECT_EQ(at(75, 25), QColor(Qt::green));  // north-east quarter
    EXPECT_EQ(at(75, 75), QColor(10, 20, 30));
    // The western map ends at the middle, to the pixel.
    EXPECT_EQ(at(49, 75), QColor(Qt::red));
    EXPECT_EQ(at(50, 75), QColor(10, 20, 30));

    // The north-east quarter alone, enlarged to the whole tile, in grey.
    r.x0 = 50, r.y0 = 0, r.x1 = 99, r.y1 = 49;
    std::vector<uint8_t> grey(100 * 100);
    ASSERT_TRUE(service->renderTile(3, grey.data(), r));
    EXPECT_EQ(grey[50 * 100 + 50], uint8_t(qGray(QColor(Qt::green).rgb())));

    EXPECT_FALSE(service->renderTile(7, grey.data(), r));
    r.x1 = 10;  // source rectangle turned inside out
    EXPECT_FALSE(service->renderTile(3, grey.data(), r));
}

// A virtual map as the terrain reads it: the service named like the image
// file gives the header of its current map and draws the regions asked for.
TEST(DrawingTileService, AVirtualMapDrawsThroughTheTerrainsReader) {
    installDrawingTileService();
    std::shared_ptr<MapTileService> service = MapTileService::create();
    MapTileService::setFactory(nullptr);
    QTemporaryDir dir;
    Maptype frame = mapType("frame", BBox2D(P2D(0, 0), P2D(100, 100)));
    frame.setServer("https://tiles.example.invalid");
    frame.setBackground(10, 20, 30);
    frame.setTileWidth(64);
    frame.setTileHeight(64);
    service->addMapAndSelect(frame);
    Maptype south = mapType("south", BBox2D(P2D(0, 0), P2D(100, 50)));
    south.setLocalPath(picture(dir, "south.png", Qt::blue));
    service->addMap(south);
    ASSERT_TRUE(MapTileServiceManager::instance().registerService("virtual.maptileservice", service));

    CFileManager files;
    FileHandle h;
    files.openFile(h, "virtual.maptileservice");
    EXPECT_EQ(files.getImageWidth(h), 100);
    EXPECT_EQ(files.getTileWidth(h), 64);
    // The western half of the raster into a 50 × 100 RGB region.
    RegionRequest q;
    q.bytesPerPixel = 3;
    q.width = 50;
    q.height = 100;
    q.x1 = 49;
    q.y1 = 99;
    q.right = 50;
    q.bottom = 100;
    q.key = "0";
    ImageRegion r;
    r = terrain::waitForAnswer(files.requestImageRegion(h, q));
    MapTileServiceManager::instance().removeService("virtual.maptileservice");
    ASSERT_TRUE(r.loaded);
    ASSERT_EQ(r.pixels->size(), size_t(50 * 100 * 3));
    auto at = [&](int x, int y) {
        const uint8_t* p = r.pixels->data() + (size_t(y) * 50 + x) * 3;
        return QColor(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(25, 25), QColor(10, 20, 30));  // north: the background
    EXPECT_EQ(at(25, 75), QColor(Qt::blue));    // south: the local map
}

}  // namespace

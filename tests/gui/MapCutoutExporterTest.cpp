// The export's map cut-out renderer under a display: the region the 2D view
// shows, rendered off screen, is the view's own picture of it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "MobileDeviceExport/MobileDeviceExport.h"
#include "View2DTestSupport.h"
#include "app/Prompt.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "features/StreetLabels.h"
#include "tools/demodata/DemoData.h"
#include "gui/Views/ViewPictures.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "gui/MobileExport/MapCutoutExporter.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"
#include "render/search/SearchMarkManager.h"
#include "tests/support/TestData.h"
#include "tests/support/AllocationWatch.h"

namespace {

TEST(MapCutoutExporter, RendersTheDemoAreaAsTheViewShowsIt) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::prepareDemo());
    ConfigManager* config = ConfigManager::instance();
    const int grid = config->getMap2DGrid(), bar = config->getMap2DMassstab();
    config->setMap2DGrid(0);
    config->setMap2DMassstab(0);
    constexpr int kW = 400, kH = 300;
    // The map alone: the overview window and the attribution are the view's
    // own, not the map's.
    std::unique_ptr<Viewer2D> view = test::demoMapView(kW, kH);
    ASSERT_NE(view, nullptr);
    const QImage shown = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    BBox2D region;
    view->getViewRegion(&region, true);

    MapCutoutExporter exporter(view.get());
    exporter.setOption(true);
    std::unique_ptr<MapCutoutBuffer> buffer = exporter.renderImage(shown.width(), shown.height(), region);
    config->setMap2DGrid(grid);
    config->setMap2DMassstab(bar);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->channels, 4);
    const QImage rendered = QImage(buffer->bytes.data(), buffer->width, buffer->height, buffer->width * 4,
                                   QImage::Format_RGBA8888)
                                .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(rendered.size(), shown.size());
    // The view's camera came back.
    EXPECT_EQ(view->grabFramebuffer().convertToFormat(QImage::Format_RGB32).size(), shown.size());

    if (test::keepPictures()) {
        shown.save(QString::fromStdString(test::keptPath("cutout-shown.png")));
        rendered.save(QString::fromStdString(test::keptPath("cutout-rendered.png")));
    }
    long off = 0, drawn = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y), q = rendered.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++off;
            // The demo map's paper, meadows and contours against the white
            // around the map.
            drawn += qRed(q) < 240 || qGreen(q) < 240 || qBlue(q) < 240;
        }
    EXPECT_GT(drawn, long(shown.width()) * shown.height() / 12);
    EXPECT_LE(off, long(shown.width()) * shown.height() / 50) << off << " pixels differ";

    // The phone app's container of the same region: its tiles, put together,
    // are the rendered picture; a failing render writes nothing.
    QTemporaryDir folder;
    RecordingPrompt prompt;
    // Keeps a copy of what the engine was handed.
    struct Keeping : MapCutoutRenderer {
        MapCutoutRenderer* inner = nullptr;
        QImage last;
        std::unique_ptr<MapCutoutBuffer> renderImage(int w, int h, const BBox2D& r) override {
            auto b = inner->renderImage(w, h, r);
            if (b)
                last = QImage(b->bytes.data(), b->width, b->height, b->width * 4, QImage::Format_RGBA8888)
                           .convertToFormat(QImage::Format_ARGB32);
            return b;
        }
    } keeping;
    keeping.inner = &exporter;
    MobileDeviceExport engine;
    engine.setRenderer(&keeping);
    engine.setMetersPerPixel(region.width() / shown.width());
    MobileExportJob job;
    job.formatCode = MobileDeviceExport::FormatPhoneApp;
    job.targetDir = folder.path();
    job.region = region;
    const QString file = folder.filePath(QStringLiteral("customtile.db"));
    {
        ASSERT_TRUE(engine.run(&job, nullptr, 0, QStringLiteral("Demo")));
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {file, QStringLiteral("SELECT tile_column, tile_row, hex(tile_data) FROM tiles;")});
        ASSERT_TRUE(sqlite.waitForFinished(-1));
        QImage stitched(keeping.last.size(), QImage::Format_ARGB32);
        stitched.fill(Qt::transparent);
        int tiles = 0;
        for (const QByteArray& row : sqlite.readAllStandardOutput().trimmed().split('\n')) {
            const QList<QByteArray> f = row.split('|');
            ASSERT_EQ(f.size(), 3);
            const QImage tile = QImage::fromData(QByteArray::fromHex(f[2]), "PNG").convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(tile.size(), QSize(256, 256));
            QPainter painter(&stitched);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(f[0].toInt() * 256, f[1].toInt() * 256, tile);
            ++tiles;
        }
        EXPECT_EQ(tiles, 2 * 2);
        long differing = 0;
        for (int y = 0; y < stitched.height(); ++y)
            for (int x = 0; x < stitched.width(); ++x) differing += stitched.pixel(x, y) != keeping.last.pixel(x, y);
        EXPECT_EQ(differing, 0);
        QFile::remove(file);
    }
    viewpictures::setForceTargetFailure(true);
    EXPECT_FALSE(engine.run(&job, nullptr, 0, QStringLiteral("Demo")));
    viewpictures::setForceTargetFailure(false);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_EQ(prompt.boxes().size(), 2);  // the missing target, then the failed render

    EXPECT_EQ(exporter.renderImage(0, 10, region), nullptr);
    MapCutoutExporter noView;
    EXPECT_EQ(noView.renderImage(10, 10, region), nullptr);
}

QImage imageOf(const MapCutoutBuffer* b) {
    if (!b || b->channels != 4) return {};
    return QImage(b->bytes.data(), b->width, b->height, b->width * 4, QImage::Format_RGBA8888).copy();
}

// Pixels of two pictures of one size that differ by more than `tolerance` in
// a channel.
long differing(const QImage& a, const QImage& b, int tolerance) {
    const QImage p = a.convertToFormat(QImage::Format_ARGB32), q = b.convertToFormat(QImage::Format_ARGB32);
    long n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb u = p.pixel(x, y), v = q.pixel(x, y);
            n += std::abs(qRed(u) - qRed(v)) > tolerance || std::abs(qGreen(u) - qGreen(v)) > tolerance ||
                 std::abs(qBlue(u) - qBlue(v)) > tolerance || std::abs(qAlpha(u) - qAlpha(v)) > tolerance;
        }
    return n;
}

void keep(const QImage& image, const char* name) {
    if (qEnvironmentVariableIsSet("GLIDORA_KEEP_PICTURES")) image.save(QString::fromStdString(test::keptPath(name)));
}

// The exported map is the map: with every overlay of the view switched on
// (grid and its labels, scale bar, GPS marker, search mark, attribution,
// region outlines, the demo project's lines and points) it is byte for byte
// the export with all of them off, and no pixel is translucent.
TEST(MapCutoutExporter, TheExportedMapCarriesNoOverlays) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::openDemoProject());
    ConfigManager* config = ConfigManager::instance();
    const int grid = config->getMap2DGrid(), bar = config->getMap2DMassstab();
    const bool outlines = config->getShowRegionBoundaries();
    config->setMap2DGrid(0);
    config->setMap2DMassstab(0);
    std::unique_ptr<Viewer2D> view = test::demoMapView(400, 300);
    ASSERT_NE(view, nullptr);
    BBox2D region;
    view->getViewRegion(&region, true);
    const QImage shownBare = view->grabFramebuffer();
    MapCutoutExporter exporter(view.get());
    exporter.setOption(true);
    const QImage bare = imageOf(exporter.renderImage(600, 450, region).get());
    ASSERT_FALSE(bare.isNull());

    config->setMap2DGrid(1);
    config->setMap2DMassstab(1);
    config->setShowRegionBoundaries(true);
    view->applyOverlayVisibility(true);
    view->setAttributionVisible(true);
    const P2D centre((region.min.x + region.max.x) / 2, (region.min.y + region.max.y) / 2);
    view->showGpsPosition(true);
    view->setGpsPosition(centre.x, centre.y, false);
    marks::SearchResultV6 mark;
    mark.name = "Hochwald";
    const P2D geo = CoordManager::instance()->convert2DToGeo(centre.x + 500, centre.y + 300, true);
    mark.longitude = geo.x;
    mark.latitude = geo.y;
    SearchMarkManager::instance()->addPlaceMark(mark);
    ASSERT_TRUE(test::settle(*view));
    const QImage shownBusy = view->grabFramebuffer();
    const QImage busy = imageOf(exporter.renderImage(600, 450, region).get());

    SearchMarkManager::instance()->clearPlaceMarks();
    view->showGpsPosition(false);
    config->setShowRegionBoundaries(outlines);
    config->setMap2DGrid(grid);
    config->setMap2DMassstab(bar);
    keep(shownBusy, "cutout-overlays-shown.png");
    keep(busy, "cutout-overlays-exported.png");

    // The overlays were there to see on the screen.
    EXPECT_GT(differing(shownBare, shownBusy, 8), 2000);
    ASSERT_EQ(busy.size(), bare.size());
    EXPECT_TRUE(busy.sizeInBytes() == bare.sizeInBytes() &&
                std::equal(busy.constBits(), busy.constBits() + busy.sizeInBytes(), bare.constBits()))
        << differing(busy, bare, 0) << " pixels differ";
    long translucent = 0;
    for (int y = 0; y < busy.height(); ++y)
        for (int x = 0; x < busy.width(); ++x) translucent += qAlpha(busy.pixel(x, y)) != 255;
    EXPECT_EQ(translucent, 0);
}

// The demo map view, made while the grid and the scale bar are off (they
// come back on as they were).
std::unique_ptr<Viewer2D> mapViewWithoutGrid() {
    ConfigManager* config = ConfigManager::instance();
    const int grid = config->getMap2DGrid(), bar = config->getMap2DMassstab();
    config->setMap2DGrid(0);
    config->setMap2DMassstab(0);
    std::unique_ptr<Viewer2D> view = test::demoMapView(400, 300);
    config->setMap2DGrid(grid);
    config->setMap2DMassstab(bar);
    return view;
}

// The demo town's features switched on, every street shown, with or
// without names and points of interest; closed again when it goes.
class DemoTownFeatures {
public:
    explicit DemoTownFeatures(bool labels) {
        demo::Options options;
        options.size = 64;
        ok = demo::writeFeatureFiles(test::DemoProduct::instance().folder(), options, nullptr);
        FeatureManager* m = FeatureManager::instance();
        m->setDataFolder(test::DemoProduct::instance().folder());
        ok = ok && m->readConfig() && m->openDatabase();
        // As a product switch does: no loaded feature keeps a design that
        // the reload frees.
        m->evictAllCells();
        FeatureDesignManager::instance()->reload();
        for (int t = 1; t <= 19; ++t) m->setStreetTypeVisible(t, true);
        for (const POICategory& c : m->poiCategories().categories)
            for (const POICategory& sub : c.children) m->setPOITypeVisible(sub.subType, labels);
        m->setStreetNamesVisible(labels);
        m->setCityNamesVisible(labels);
    }
    ~DemoTownFeatures() {
        FeatureManager* m = FeatureManager::instance();
        m->setStreetNamesVisible(false);
        m->setCityNamesVisible(false);
        m->closeDatabase();
        m->evictAllCells();
        m->setDataFolder(QString());
        clearStreetLabels();
    }
    bool ok = false;
};

// Names and symbols are placed once for the whole region: the picture drawn
// in 3 x 3 offscreen passes is the picture drawn in one.
TEST(MapCutoutExporter, PassesJoinWithoutSeams) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::prepareDemo());
    // The demo town's streets, their names and its points of interest.
    DemoTownFeatures town(true);
    ASSERT_TRUE(town.ok);
    std::unique_ptr<Viewer2D> view = mapViewWithoutGrid();
    ASSERT_NE(view, nullptr);

    BBox2D region;
    view->getViewRegion(&region, true);
    // The demo town in the middle of the area at 2 m per pixel.
    const P2D c((region.min.x + region.max.x) / 2, (region.min.y + region.max.y) / 2);
    region = BBox2D(P2D(c.x - 1500, c.y - 1125), P2D(c.x + 1500, c.y + 1125));
    MapCutoutExporter exporter(view.get());
    exporter.setOption(true);
    exporter.passSize = 1500;
    const QImage whole = imageOf(exporter.renderImage(1500, 1125, region).get());
    EXPECT_GT(placedStreetLabelCount(), 20);
    exporter.passSize = 512;
    const QImage tiled = imageOf(exporter.renderImage(1500, 1125, region).get());
    ASSERT_FALSE(whole.isNull());
    ASSERT_EQ(tiled.size(), whole.size());
    keep(whole, "cutout-whole.png");
    keep(tiled, "cutout-tiled.png");
    // Something to join: the town's streets and names, drawn over the map.
    exporter.setOption(false);
    const QImage mapOnly = imageOf(exporter.renderImage(1500, 1125, region).get());
    keep(mapOnly, "cutout-maponly.png");
    EXPECT_GT(differing(mapOnly, whole, 24), 1500L * 1125 / 50);
    const long off = differing(tiled, whole, 24);
    EXPECT_LE(off, 1500L * 1125 / 1000) << off << " pixels differ";

    // Handed over in squares of 512 pixels (as the export takes a large
    // section), row by row: the same picture.
    exporter.setOption(true);
    exporter.passSize = 0;
    QImage squares(whole.size(), QImage::Format_RGBA8888);
    squares.fill(Qt::transparent);
    std::vector<QRect> parts;
    ASSERT_TRUE(exporter.renderParts(1500, 1125, region, 512, [&](int x, int y, MapCutoutBuffer& b) {
        parts.emplace_back(x, y, b.width, b.height);
        QPainter painter(&squares);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(x, y, imageOf(&b));
        return true;
    }));
    keep(squares, "cutout-squares.png");
    const std::vector<QRect> expected = {
        QRect(0, 0, 512, 512),    QRect(512, 0, 512, 512),    QRect(1024, 0, 476, 512),
        QRect(0, 512, 512, 512),  QRect(512, 512, 512, 512),  QRect(1024, 512, 476, 512),
        QRect(0, 1024, 512, 101), QRect(512, 1024, 512, 101), QRect(1024, 1024, 476, 101)};
    EXPECT_EQ(parts, expected);
    const long offSquares = differing(squares, whole, 24);
    EXPECT_LE(offSquares, 1500L * 1125 / 1000) << offSquares << " pixels differ";
    // A sink that stops ends the rendering.
    int handed = 0;
    EXPECT_FALSE(exporter.renderParts(1500, 1125, region, 512,
                                      [&](int, int, MapCutoutBuffer&) { return ++handed < 2; }));
    EXPECT_EQ(handed, 2);
}

// The phone app's export of a section of 730 km² at 2.5 m per pixel (1,836
// tiles, as large as the start view of the program's window) through the
// view's renderer: all its tiles are written, while the heap grows by less
// than 400 MB (the section's pixels alone are 470 MB).
TEST(MapCutoutExporter, AWholeStartViewIsExportedWithinAFewTilesOfMemory) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    if (!test::AllocationWatch::available()) GTEST_SKIP() << "no heap statistics in this build";
    ASSERT_TRUE(test::prepareDemo());
    RecordingPrompt prompt;
    std::unique_ptr<Viewer2D> view = mapViewWithoutGrid();
    ASSERT_NE(view, nullptr);
    BBox2D shown;
    view->getViewRegion(&shown, true);
    const P2D c((shown.min.x + shown.max.x) / 2, (shown.min.y + shown.max.y) / 2);
    const double w = 34190.0, h = 21370.0, mpp = 2.5;
    MapCutoutExporter exporter(view.get());
    exporter.setOption(true);
    MobileDeviceExport engine;
    engine.setRenderer(&exporter);
    engine.setMetersPerPixel(mpp);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MobileExportJob job;
    job.formatCode = MobileDeviceExport::FormatPhoneApp;
    job.targetDir = folder.path();
    job.region = BBox2D(P2D(c.x - w / 2, c.y - h / 2), P2D(c.x + w / 2, c.y + h / 2));
    size_t growth = 0;
    {
        test::AllocationWatch watch;
        ASSERT_TRUE(engine.run(&job, nullptr, 0, QStringLiteral("Demo")));
        growth = watch.peakGrowth();
    }
    EXPECT_TRUE(prompt.boxes().empty());
    RecordProperty("heap_growth_MB", int(growth >> 20));
    EXPECT_LT(growth, size_t(400) << 20) << growth / (1 << 20) << " MB";
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {folder.filePath(QStringLiteral("customtile.db")),
                  QStringLiteral("SELECT count(*), max(tile_column), max(tile_row) FROM tiles;")});
    ASSERT_TRUE(sqlite.waitForFinished(-1));
    const int columns = int(std::ceil(std::ceil(w / mpp) / 256)),
              rows = int(std::ceil(std::ceil(h / mpp) / 256));
    EXPECT_EQ(sqlite.readAllStandardOutput().trimmed(),
              QStringLiteral("%1|%2|%3").arg(columns * rows).arg(columns - 1).arg(rows - 1).toLatin1());
}

// Where two named streets of the demo town's OpenStreetMap file meet
// (longitude, latitude).
std::vector<P2D> townCrossings(const QString& osmFile) {
    QFile file(osmFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    std::map<qint64, P2D> nodes;
    std::map<qint64, int> streetsAt;
    std::vector<qint64> refs;
    bool named = false, street = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto n = xml.name();
        if (xml.isStartElement() && n == QLatin1String("node")) {
            const auto a = xml.attributes();
            nodes[a.value(QLatin1String("id")).toLongLong()] =
                P2D(a.value(QLatin1String("lon")).toDouble(), a.value(QLatin1String("lat")).toDouble());
        } else if (xml.isStartElement() && n == QLatin1String("way")) {
            refs.clear();
            named = street = false;
        } else if (xml.isStartElement() && n == QLatin1String("nd")) {
            refs.push_back(xml.attributes().value(QLatin1String("ref")).toLongLong());
        } else if (xml.isStartElement() && n == QLatin1String("tag")) {
            const auto k = xml.attributes().value(QLatin1String("k"));
            named = named || k == QLatin1String("name");
            street = street || k == QLatin1String("highway");
        } else if (xml.isEndElement() && n == QLatin1String("way") && named && street) {
            for (qint64 r : std::set<qint64>(refs.begin(), refs.end())) ++streetsAt[r];
        }
    }
    std::vector<P2D> out;
    for (const auto& [id, count] : streetsAt)
        if (count >= 2 && nodes.count(id)) out.push_back(nodes[id]);
    return out;
}

// A Garmin custom map of the demo town: every crossing of two named
// streets lies in its tile within two pixels of where its latitude and
// longitude put it by the overlay's LatLonBox. The streets are told from
// the map by an export without the vector layer.
TEST(MapCutoutExporter, GarminTilesPutTheTownsCrossingsAtTheirPositions) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) GTEST_SKIP() << "unzip is not installed";
    ASSERT_TRUE(test::prepareDemo());
    geotest::useDemoArea();
    DemoTownFeatures town(false);
    ASSERT_TRUE(town.ok);
    const std::vector<P2D> crossings =
        townCrossings(test::DemoProduct::instance().folder() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm));
    ASSERT_GE(crossings.size(), 10u);
    std::unique_ptr<Viewer2D> view = mapViewWithoutGrid();
    ASSERT_NE(view, nullptr);
    BBox2D region;
    view->getViewRegion(&region, true);
    const P2D c((region.min.x + region.max.x) / 2, (region.min.y + region.max.y) / 2);

    QTemporaryDir folder;
    MapCutoutExporter exporter(view.get());
    RecordingPrompt prompt;
    MobileDeviceExport engine;
    engine.setRenderer(&exporter);
    engine.setMetersPerPixel(2.0);
    MobileExportJob job;
    job.formatCode = MobileDeviceExport::FormatGarmin;
    job.exportMode = MobileExportJob::DeviceDrive;
    job.targetDir = folder.path();
    job.region = BBox2D(P2D(c.x - 1500, c.y - 1100), P2D(c.x + 1500, c.y + 1100));
    // The tiles of both exports, by their overlays' boxes.
    struct Tile {
        QImage image;
        double north, south, east, west;
    };
    auto exportTiles = [&](bool vector, const QString& name) {
        exporter.setOption(vector);
        job.fileName = name;
        prompt.answer(QMessageBox::Yes);
        std::vector<Tile> tiles;
        if (!engine.run(&job, nullptr, 0, name)) return tiles;
        const QString out = folder.filePath(name);
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), folder.filePath(name + QStringLiteral(".kmz")),
                                              QStringLiteral("-d"), out});
        unzip.waitForFinished(-1);
        QFile doc(out + QStringLiteral("/doc.kml"));
        if (!doc.open(QIODevice::ReadOnly)) return tiles;
        QXmlStreamReader xml(&doc);
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement()) continue;
            const auto n = xml.name();
            if (n == QLatin1String("GroundOverlay")) tiles.push_back({});
            else if (tiles.empty()) continue;
            else if (n == QLatin1String("href")) tiles.back().image = QImage(out + QLatin1Char('/') + xml.readElementText());
            else if (n == QLatin1String("north")) tiles.back().north = xml.readElementText().toDouble();
            else if (n == QLatin1String("south")) tiles.back().south = xml.readElementText().toDouble();
            else if (n == QLatin1String("east")) tiles.back().east = xml.readElementText().toDouble();
            else if (n == QLatin1String("west")) tiles.back().west = xml.readElementText().toDouble();
        }
        return tiles;
    };
    const std::vector<Tile> streets = exportTiles(true, QStringLiteral("Strassen"));
    const std::vector<Tile> plain = exportTiles(false, QStringLiteral("Karte"));
    ASSERT_FALSE(streets.empty());
    ASSERT_EQ(streets.size(), plain.size());
    if (!streets.empty()) keep(streets[0].image, "garmin-town-tile1.png");

    int checked = 0;
    for (size_t t = 0; t < streets.size(); ++t) {
        const Tile& s = streets[t];
        ASSERT_FALSE(s.image.isNull());
        ASSERT_EQ(s.image.size(), plain[t].image.size());
        const int w = s.image.width(), h = s.image.height();
        auto isStreet = [&](int x, int y) {
            const QRgb a = s.image.pixel(x, y), b = plain[t].image.pixel(x, y);
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 90;
        };
        for (const P2D& g : crossings) {
            const double ex = (g.x - s.west) / (s.east - s.west) * w - 0.5;
            const double ey = (s.north - g.y) / (s.north - s.south) * h - 0.5;
            if (ex < 12 || ey < 12 || ex > w - 13 || ey > h - 13) continue;
            const int x0 = int(std::lround(ex)), y0 = int(std::lround(ey));
            // The street running north-south is the band of columns with
            // the most street pixels near the crossing, the one running
            // east-west the band of rows; each is taken at its middle.
            int columns[17], rows[17];
            for (int d = -8; d <= 8; ++d) {
                columns[d + 8] = rows[d + 8] = 0;
                for (int e = -8; e <= 8; ++e) {
                    columns[d + 8] += isStreet(x0 + d, y0 + e);
                    rows[d + 8] += isStreet(x0 + e, y0 + d);
                }
            }
            auto middle = [](const int* counts, int& most, int& width) {
                most = *std::max_element(counts, counts + 17);
                const int least = *std::min_element(counts, counts + 17);
                double sum = 0;
                int first = 99, last = -99, n = 0;
                for (int d = -8; d <= 8; ++d)
                    if (2 * counts[d + 8] > most + least) sum += d, ++n, first = std::min(first, d), last = d;
                // One band of neighbouring lines, or none.
                width = n > 0 && last - first + 1 == n ? n : 99;
                return n > 0 ? sum / n : 99.0;
            };
            int columnCount = 0, rowCount = 0, columnWidth = 0, rowWidth = 0;
            const double column = x0 + middle(columns, columnCount, columnWidth);
            const double row = y0 + middle(rows, rowCount, rowWidth);
            // A street meeting the others at a slant has no clear band.
            if (columnWidth > 8 || rowWidth > 8) continue;
            ASSERT_GE(columnCount, 7) << g.x << "," << g.y;  // also where a street ends
            ASSERT_GE(rowCount, 7) << g.x << "," << g.y;
            EXPECT_NEAR(column, ex, 2.0) << g.x << "," << g.y;
            EXPECT_NEAR(row, ey, 2.0) << g.x << "," << g.y;
            ++checked;
        }
    }
    // Crossings of streets meeting at a slant, and of streets drawn with
    // their casing wider than the band looked at, are passed over; at least
    // two crossings of the town's grid are measured.
    EXPECT_GE(checked, 2);
}

}  // namespace

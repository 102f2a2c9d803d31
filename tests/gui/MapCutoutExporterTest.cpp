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

#include <cmath>
#include <cstdlib>

#include "MobileDeviceExport/MobileDeviceExport.h"
#include "View2DTestSupport.h"
#include "app/Prompt.h"
#include "gui/TiravelGUI/ViewPictures.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "gui/MobileExport/MapCutoutExporter.h"
#include "gui/Viewer2D.h"
#include "render/DispManager.h"
#include "tests/support/TestData.h"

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

}  // namespace

// Garmin custom maps checked from outside: GDAL's KML super-overlay driver
// opens every ground overlay of the archive, PROJ (cs2cs) says where the
// grid's crossings lie in WGS84, xmllint reads doc.kml and ImageMagick tells
// baseline JPEGs. The map is a synthetic grid picture in Gauss-Krueger zone
// 3: black lines every 500 m on white.
#include "MobileDeviceExport/MapCutoutRenderer.h"
#include "MobileDeviceExport/MobileDeviceExport.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double kOriginX = 3500000, kOriginY = 5400000;
// Gauss-Krueger zone 3 on DHDN as the coordinate service takes it.
const char* const kGkZone3 =
    "+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel "
    "+towgs84=582,105,414,1.04,0.35,-3.08,8.3 +units=m +no_defs";

// Black lines three pixels wide at every 500 m of the grid, on white.
class GridLines : public MapCutoutRenderer {
public:
    std::unique_ptr<MapCutoutBuffer> renderImage(int width, int height, const BBox2D& region) override {
        auto b = std::make_unique<MapCutoutBuffer>();
        b->channels = 4;
        b->width = width;
        b->height = height;
        b->bytes.assign(size_t(width) * size_t(height) * 4, 255);
        const double px = region.width() / width, py = region.height() / height;
        auto near = [](double v, double pixel) { return std::abs(v - 500.0 * std::round(v / 500.0)) < 1.5 * pixel; };
        for (int y = 0; y < height; ++y) {
            const bool row = near(region.max.y - (y + 0.5) * py, py);
            for (int x = 0; x < width; ++x)
                if (row || near(region.min.x + (x + 0.5) * px, px))
                    std::fill_n(&b->bytes[(size_t(y) * width + x) * 4], 3, 0);
        }
        return b;
    }
};

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr, const QString& folder = {}) {
    QProcess p;
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(program, args);
    if (!p.waitForFinished(-1)) return {};
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool have(const char* program) { return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(); }

struct Overlay {
    QString href;
    double north = 0, south = 0, east = 0, west = 0;
};

std::vector<Overlay> overlaysOf(const QByteArray& kml) {
    std::vector<Overlay> out;
    QXmlStreamReader xml(kml);
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement()) continue;
        const auto n = xml.name();
        if (n == QLatin1String("GroundOverlay")) out.emplace_back();
        else if (out.empty()) continue;
        else if (n == QLatin1String("href")) out.back().href = xml.readElementText();
        else if (n == QLatin1String("north")) out.back().north = xml.readElementText().toDouble();
        else if (n == QLatin1String("south")) out.back().south = xml.readElementText().toDouble();
        else if (n == QLatin1String("east")) out.back().east = xml.readElementText().toDouble();
        else if (n == QLatin1String("west")) out.back().west = xml.readElementText().toDouble();
    }
    return out;
}

class GarminPeer : public ::testing::Test {
public:
    void SetUp() override {
        for (const char* p : {"gdalinfo", "cs2cs", "xmllint", "identify", "unzip"})
            if (!have(p)) GTEST_SKIP() << p << " is not installed";
        Prompt::install(&prompt);
        CoordManager* cm = CoordManager::instance();
        saved = {cm->system2D, cm->zone2D, cm->origin2D};
        cm->system2D = csGK;
        cm->zone2D = 3;
        cm->origin2D = P2D(kOriginX, kOriginY);
        engine.setRenderer(&renderer);
        engine.setMetersPerPixel(2.0);
        engine.setCreditText("© Demo & Co <Karten>");
        job.formatCode = MobileDeviceExport::FormatGarmin;
        job.exportMode = MobileExportJob::DeviceDrive;
        job.targetDir = dir.path();
        job.fileName = QStringLiteral("Hochwald");
        if (qEnvironmentVariableIsSet("GLIDORA_KEEP_PICTURES")) {
            dir.setAutoRemove(false);
            std::printf("kept %s\n", qPrintable(dir.path()));
        }
    }
    void TearDown() override {
        Prompt::install(nullptr);
        CoordManager* cm = CoordManager::instance();
        cm->system2D = saved.system, cm->zone2D = saved.zone, cm->origin2D = saved.origin;
    }
    // Runs the export (Yes to the notice); the archive's doc.kml, unpacked.
    QByteArray exportKmz() {
        prompt.answer(QMessageBox::Yes);
        if (!engine.run(&job, nullptr, 0, QStringLiteral("Hochwald"))) return {};
        kmz = dir.filePath(QStringLiteral("Hochwald.kmz"));
        unpacked = dir.filePath(QStringLiteral("unpacked"));
        run(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), kmz, QStringLiteral("-d"), unpacked});
        QFile doc(unpacked + QStringLiteral("/doc.kml"));
        return doc.open(QIODevice::ReadOnly) ? doc.readAll() : QByteArray();
    }

    struct {
        int system, zone;
        P2D origin;
    } saved{};
    RecordingPrompt prompt;
    GridLines renderer;
    MobileDeviceExport engine;
    MobileExportJob job;
    QTemporaryDir dir;
    QString kmz, unpacked;
};

TEST_F(GarminPeer, OverlaysSitWhereGdalAndProjPutThem) {
    // 4 km x 2.4 km west of the central meridian, where the grid turns
    // against north: 2000 x 1200 grid pixels, two columns of tiles.
    job.region = BBox2D(P2D(-20000, 3000), P2D(-16000, 5400));
    const QByteArray kml = exportKmz();
    ASSERT_FALSE(kml.isEmpty());
    ASSERT_EQ(prompt.boxes().size(), 1);  // the notice, nothing else
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Wichtiger Hinweis"));

    int code = -1;
    run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), unpacked + QStringLiteral("/doc.kml")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(kml.contains("<description>© Demo &amp; Co &lt;Karten&gt;</description>"));
    EXPECT_TRUE(kml.contains("<drawOrder>50</drawOrder>"));
    const std::vector<Overlay> overlays = overlaysOf(kml);
    ASSERT_GE(overlays.size(), 4u);
    ASSERT_LE(overlays.size(), 100u);

    // The crossings of the grid (every 500 m) in WGS84 by PROJ.
    std::vector<P2D> crossings;
    QString input;
    for (double x = -19500; x <= -16500; x += 500)
        for (double y = 3500; y <= 5000; y += 500) {
            crossings.emplace_back(x, y);
            input += QStringLiteral("%1 %2\n").arg(x + kOriginX, 0, 'f', 3).arg(y + kOriginY, 0, 'f', 3);
        }
    QProcess cs2cs;
    cs2cs.start(QStringLiteral("cs2cs"), QStringList{QStringLiteral("-f"), QStringLiteral("%.10f")} +
                                             QString::fromLatin1(kGkZone3).split(QLatin1Char(' ')) +
                                             QStringList{QStringLiteral("+to"), QStringLiteral("+proj=longlat"),
                                                         QStringLiteral("+datum=WGS84"), QStringLiteral("+no_defs")});
    ASSERT_TRUE(cs2cs.waitForStarted());
    cs2cs.write(input.toLatin1());
    cs2cs.closeWriteChannel();
    ASSERT_TRUE(cs2cs.waitForFinished(-1));
    const QStringList lines = QString::fromLatin1(cs2cs.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), qsizetype(crossings.size()));
    std::vector<P2D> geo;
    for (const QString& line : lines) {
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_GE(f.size(), 2);
        geo.emplace_back(f[0].toDouble(), f[1].toDouble());
    }

    const CoordManager* cm = CoordManager::instance();
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9, pixelLon = 0, pixelLat = 0;
    std::vector<int> found(crossings.size(), 0);
    for (size_t n = 0; n < overlays.size(); ++n) {
        const Overlay& o = overlays[n];
        SCOPED_TRACE(o.href.toStdString());
        EXPECT_EQ(o.href, QStringLiteral("files/%1.jpg").arg(n + 1));
        // GDAL reads the overlay as it stands in the archive.
        // (Named from its own folder: GDAL puts the folder of a named
        // file before the picture's name.)
        const QString single = QStringLiteral("overlay%1.kml").arg(n + 1);
        {
            QFile f(dir.filePath(single));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml "
                                   "xmlns=\"http://www.opengis.net/kml/2.2\"><Document><GroundOverlay><Icon><href>"
                                   "/vsizip/%1/%2</href></Icon><LatLonBox><north>%3</north><south>%4</south><east>%5"
                                   "</east><west>%6</west></LatLonBox></GroundOverlay></Document></kml>\n")
                        .arg(kmz, o.href)
                        .arg(o.north, 0, 'g', 17)
                        .arg(o.south, 0, 'g', 17)
                        .arg(o.east, 0, 'g', 17)
                        .arg(o.west, 0, 'g', 17)
                        .toUtf8());
        }
        const QString answer = run(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), single}, nullptr, dir.path());
        const QJsonObject info = QJsonDocument::fromJson(answer.toUtf8()).object();
        const QJsonArray gt = info.value(QStringLiteral("geoTransform")).toArray();
        const QJsonArray size = info.value(QStringLiteral("size")).toArray();
        ASSERT_EQ(gt.size(), 6) << answer.left(400).toStdString();
        ASSERT_EQ(size.size(), 2);
        const int w = size[0].toInt(), h = size[1].toInt();
        EXPECT_LE(w, 1024);
        EXPECT_LE(h, 1024);
        EXPECT_EQ(gt[2].toDouble(), 0.0);  // axis-aligned
        EXPECT_EQ(gt[4].toDouble(), 0.0);
        const double tw = gt[0].toDouble(), dx = gt[1].toDouble(), tn = gt[3].toDouble(), dy = -gt[5].toDouble();
        if (n == 0) pixelLon = dx, pixelLat = dy;
        EXPECT_NEAR(dx, pixelLon, pixelLon * 1e-9);  // one raster
        EXPECT_NEAR(dy, pixelLat, pixelLat * 1e-9);
        west = std::min(west, tw), east = std::max(east, tw + w * dx);
        north = std::max(north, tn), south = std::min(south, tn - h * dy);

        // Baseline JPEG.
        const QString jpeg = unpacked + QLatin1Char('/') + o.href;
        EXPECT_TRUE(run(QStringLiteral("identify"), {QStringLiteral("-verbose"), jpeg}).contains(QStringLiteral("Interlace: None")));
        QImage tile(jpeg);
        ASSERT_EQ(tile.size(), QSize(w, h));
        // Every crossing inside the tile is drawn within two pixels of
        // where its WGS84 position falls.
        for (size_t k = 0; k < geo.size(); ++k) {
            const double ex = (geo[k].x - tw) / dx - 0.5, ey = (tn - geo[k].y) / dy - 0.5;
            if (ex < 8 || ey < 8 || ex > w - 9 || ey > h - 9) continue;
            int bestColumn = -1, bestRow = -1, columnCount = 0, rowCount = 0;
            for (int d = -6; d <= 6; ++d) {
                int inColumn = 0, inRow = 0;
                for (int e = -6; e <= 6; ++e) {
                    inColumn += qGray(tile.pixel(int(std::lround(ex)) + d, int(std::lround(ey)) + e)) < 128;
                    inRow += qGray(tile.pixel(int(std::lround(ex)) + e, int(std::lround(ey)) + d)) < 128;
                }
                if (inColumn > columnCount) columnCount = inColumn, bestColumn = int(std::lround(ex)) + d;
                if (inRow > rowCount) rowCount = inRow, bestRow = int(std::lround(ey)) + d;
            }
            EXPECT_NEAR(bestColumn, ex, 2.0) << "crossing " << crossings[k].x << "," << crossings[k].y;
            EXPECT_NEAR(bestRow, ey, 2.0) << "crossing " << crossings[k].x << "," << crossings[k].y;
            ++found[k];
        }
    }
    // (Crossings close to a tile's edge are left to the tile beside it.)
    size_t seen = 0;
    for (int f : found) seen += f > 0;
    EXPECT_GE(seen, crossings.size() * 3 / 4);

    // The overlays together reach the region's corners, as our conversion
    // puts them, within one pixel, and the grid turned against north leaves
    // no region corner outside.
    const BBox2D& r = job.region;
    double cw = 1e9, ce = -1e9, cs = 1e9, cn = -1e9;
    for (const P2D& c : {r.min, r.max, P2D(r.min.x, r.max.y), P2D(r.max.x, r.min.y)}) {
        const P2D g = cm->convert2DToGeo(c.x, c.y, true);
        cw = std::min(cw, g.x), ce = std::max(ce, g.x), cs = std::min(cs, g.y), cn = std::max(cn, g.y);
    }
    EXPECT_NEAR(west, cw, pixelLon);
    EXPECT_NEAR(north, cn, pixelLat);
    EXPECT_NEAR(east, ce, pixelLon);
    EXPECT_NEAR(south, cs, pixelLat);
}

// A region that needs more than 100 tiles at the asked resolution goes out
// at a lower one, with the user told, and no tile is over 1024 pixels.
TEST_F(GarminPeer, LargeRegionsKeepTheUnitsLimits) {
    // A strip 200 m wide and 300 km long along the central meridian: 147
    // tiles of 1024 pixels at 2 m per pixel.
    job.region = BBox2D(P2D(-100, -150000), P2D(100, 150000));
    const QByteArray kml = exportKmz();
    ASSERT_FALSE(kml.isEmpty());
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_TRUE(prompt.boxes()[1].text.contains(QStringLiteral("100"))) << prompt.boxes()[1].text.toStdString();
    const std::vector<Overlay> overlays = overlaysOf(kml);
    EXPECT_GE(overlays.size(), 90u);
    EXPECT_LE(overlays.size(), 100u);
    for (const Overlay& o : overlays) {
        const QImage tile(unpacked + QLatin1Char('/') + o.href);
        ASSERT_FALSE(tile.isNull()) << o.href.toStdString();
        EXPECT_LE(tile.width(), 1024);
        EXPECT_LE(tile.height(), 1024);
    }
}

}  // namespace

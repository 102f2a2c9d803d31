/*
 * Turns a map picture in grid coordinates into a tiled longitude/latitude overlay archive. One
 * Layout ties the steps together: layoutFor fixes the raster size, degrees per pixel and tile
 * counts, resample fills a raster of that size, and writeKmz cuts, encodes and packs it with the
 * text from documentKml. Cutting and box writing both take tile edges from tileX and tileY, so
 * pictures and boxes agree. Resampling rows and encoding tiles run on several threads, while
 * coordinate conversion and archive writing stay on the calling thread.
 */
#include "MobileDeviceExport/GarminKmzExport.h"

#include "UtilsLib/ZipArchiveWriter.h"
#include "geometry/core/NumberText.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace garminkmz {

namespace {

constexpr int kStep = 16;  // pixels between exact conversions

QByteArray xmlText(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

QByteArray number(double value) { return QByteArray::fromStdString(kex::num::shortest(value)); }

// Splits n pixels into parts pieces of sizes differing by at most one.
int splitAt(int n, int parts, int k) { return parts > 0 ? int((long long)n * k / parts) : 0; }

// Threads draw indices from one counter, so uneven work spreads itself. The joins at the end keep
// `next` and `work` alive until every thread is done. Work for different indices runs at the same
// time and must write to separate places.
void inParallel(int count, const std::function<void(int)>& work) {
    std::atomic<int> next{0};
    auto run = [&] {
        for (int i; (i = next++) < count;) work(i);
    };
    // hardware_concurrency may return 0, which becomes 1 and so no helper; at most 15 helpers join
    // the calling thread.
    const unsigned helpers = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), 16u) - 1;
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < helpers && int(t) + 1 < count; ++t) threads.emplace_back(run);
    run();
    for (std::thread& t : threads) t.join();
}

}  // namespace

// Column 0 gives 0 and column `columns` gives the full width, so tiles meet without gaps: a width
// of 2500 in 3 columns has the edges 0, 833, 1666 and 2500.
int Layout::tileX(int column) const { return splitAt(width, columns, column); }
int Layout::tileY(int row) const { return splitAt(height, rows, row); }

Layout layoutFor(const BBox2D& region, double mpp, const ToGeo& toGeo) {
    Layout l;
    // The negated comparison also refuses NaN, which a plain "<= 0" test would let through.
    if (!(region.width() > 0 && region.height() > 0 && mpp > 0) || !toGeo) return l;
    double west = 1e300, east = -1e300, south = 1e300, north = -1e300;
    constexpr int kSamples = 64;
    // A straight grid border can be curved in degrees, with its extremes between the corners, so
    // 65 positions along each side are converted.
    for (int i = 0; i <= kSamples; ++i) {
        const double t = double(i) / kSamples;
        const double x = region.min.x + t * region.width(), y = region.min.y + t * region.height();
        for (const P2D& g : {P2D(x, region.min.y), P2D(x, region.max.y), P2D(region.min.x, y), P2D(region.max.x, y)}) {
            const P2D p = toGeo(g);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return Layout();
            west = std::min(west, p.x), east = std::max(east, p.x);
            south = std::min(south, p.y), north = std::max(north, p.y);
        }
    }
    // Degrees per metre at the centre, along the grid's axes.
    const P2D c((region.min.x + region.max.x) / 2, (region.min.y + region.max.y) / 2);
    const P2D p0 = toGeo(c), pEast = toGeo(P2D(c.x + 100, c.y)), pNorth = toGeo(P2D(c.x, c.y + 100));
    // In a grid turned against true north, steps along both axes change the longitude; hypot joins
    // the two shares into the full rate, whatever the turn.
    const double lonPerMetre = std::hypot(pEast.x - p0.x, pNorth.x - p0.x) / 100;
    const double latPerMetre = std::hypot(pEast.y - p0.y, pNorth.y - p0.y) / 100;
    if (!(lonPerMetre > 0 && latPerMetre > 0) || !(east > west && north > south)) return l;
    l.degreesLon = mpp * lonPerMetre;
    l.degreesLat = mpp * latPerMetre;
    const double w = std::ceil((east - west) / l.degreesLon), h = std::ceil((north - south) / l.degreesLat);
    // Checked while still double, because converting an out-of-range value to int is undefined.
    if (!(w >= 1 && h >= 1 && w < 1e6 && h < 1e6)) return Layout();
    l.width = int(w), l.height = int(h);
    l.west = west, l.north = north;
    // Rounding up to whole pixels made the raster a little larger than the sampled box, so east
    // and south move outwards while west and north stay as anchor.
    l.east = west + l.width * l.degreesLon;
    l.south = north - l.height * l.degreesLat;
    // Division rounded up: 1024 pixels need one column, 1025 need two, of 512 and 513 pixels.
    l.columns = (l.width + MaxTileSize - 1) / MaxTileSize;
    l.rows = (l.height + MaxTileSize - 1) / MaxTileSize;
    return l;
}

QImage resample(const QImage& gridIn, const BBox2D& region, const Layout& l, const ToGrid& toGrid, QRgb background) {
    if (l.width < 1 || l.height < 1 || gridIn.isNull() || !toGrid) return {};
    // The grid picture over the background, so that blending sees no alpha.
    QImage grid(gridIn.size(), QImage::Format_RGB32);
    // Fully transparent pixels are skipped below and keep this fill.
    grid.fill(background);
    {
        const QImage src = gridIn.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grid.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(grid.scanLine(y));
            for (int x = 0; x < grid.width(); ++x) {
                const int a = qAlpha(in[x]);
                if (a == 255) {
                    out[x] = in[x] | 0xff000000u;
                } else if (a > 0) {
                    // Adding 127 rounds to the nearest value: 10 over 0 at alpha 150 is 5.88 and
                    // becomes 6.
                    auto mix = [a](int f, int b) { return (f * a + b * (255 - a) + 127) / 255; };
                    out[x] = qRgb(mix(qRed(in[x]), qRed(background)), mix(qGreen(in[x]), qGreen(background)),
                                  mix(qBlue(in[x]), qBlue(background)));
                }
            }
        }
    }
    const double sx = grid.width() / region.width(), sy = grid.height() / region.height();
    // Grid picture positions (pixel units, centres at +0.5) of the control
    // points, every kStep pixels and at the last pixel of each axis.
    std::vector<int> cx, cy;
    for (int i = 0; i < l.width; i += kStep) cx.push_back(i);
    // The last pixel gets its own control point, so that nothing is extrapolated: a width of 40
    // gives 0, 16, 32 and 39.
    if (cx.back() != l.width - 1) cx.push_back(l.width - 1);
    for (int j = 0; j < l.height; j += kStep) cy.push_back(j);
    if (cy.back() != l.height - 1) cy.push_back(l.height - 1);
    // On this thread: the conversion need not be safe to share.
    std::vector<P2D> control(cx.size() * cy.size());
    for (size_t r = 0; r < cy.size(); ++r) {
        const double lat = l.north - (cy[r] + 0.5) * l.degreesLat;
        for (size_t c = 0; c < cx.size(); ++c) {
            const P2D g = toGrid(l.west + (cx[c] + 0.5) * l.degreesLon, lat);
            // Grid y grows northwards but picture rows run down, hence the distance from max y.
            control[r * cx.size() + c] = P2D((g.x - region.min.x) * sx, (region.max.y - g.y) * sy);
        }
    }

    QImage out(l.width, l.height, QImage::Format_RGB32);
    const int gw = grid.width(), gh = grid.height();
    inParallel(l.height, [&](int j) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(j));
        // Start of the control cell, held back so that a lower neighbour exists: a height of 33
        // has control rows 0, 16 and 32, and j = 32 takes index 1 with ty = 1. With a single
        // control row the added 1 brings the unsigned 1 - 2 back to 0.
        const size_t r = std::min(size_t(j / kStep), cy.size() - 2 + (cy.size() == 1));
        const size_t r1 = std::min(r + 1, cy.size() - 1);
        const double ty = cy[r1] == cy[r] ? 0.0 : double(j - cy[r]) / (cy[r1] - cy[r]);
        for (int i = 0; i < l.width; ++i) {
            const size_t c = std::min(size_t(i / kStep), cx.size() - 2 + (cx.size() == 1));
            const size_t c1 = std::min(c + 1, cx.size() - 1);
            const double tx = cx[c1] == cx[c] ? 0.0 : double(i - cx[c]) / (cx[c1] - cx[c]);
            const P2D& a = control[r * cx.size() + c];
            const P2D& b = control[r * cx.size() + c1];
            const P2D& d = control[r1 * cx.size() + c];
            const P2D& e = control[r1 * cx.size() + c1];
            // Subtracting 0.5 turns positions with centres at +0.5 into pixel indices, so a whole
            // number hits one pixel exactly.
            const double px = (1 - ty) * ((1 - tx) * a.x + tx * b.x) + ty * ((1 - tx) * d.x + tx * e.x) - 0.5;
            const double py = (1 - ty) * ((1 - tx) * a.y + tx * b.y) + ty * ((1 - tx) * d.y + tx * e.y) - 0.5;
            // Positions less than one pixel outside still pass, which lets the picture's border
            // fade into the background. NaN fails the comparisons and gets the background too.
            if (!(px > -1.0 && py > -1.0 && px < gw && py < gh)) {
                row[i] = background;
                continue;
            }
            const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
            const double fx = px - x0, fy = py - y0;
            auto at = [&](int x, int y) -> QRgb {
                if (x < 0 || y < 0 || x >= gw || y >= gh) return background;
                return reinterpret_cast<const QRgb*>(grid.constScanLine(y))[x];
            };
            const QRgb p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
            auto blend = [&](int (*ch)(QRgb)) {
                const double v = (1 - fy) * ((1 - fx) * ch(p00) + fx * ch(p10)) + fy * ((1 - fx) * ch(p01) + fx * ch(p11));
                return std::clamp(int(std::lround(v)), 0, 255);
            };
            row[i] = qRgb(blend(qRed), blend(qGreen), blend(qBlue));
        }
    });
    return out;
}

QByteArray documentKml(const Layout& l, const QString& name, const QString& credit, int drawOrder) {
    QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                     "  <Document>\n"
                     "    <name>" +
                     xmlText(name) + "</name>\n";
    if (!credit.isEmpty()) kml += "    <description>" + xmlText(credit) + "</description>\n";
    int n = 0;
    for (int r = 0; r < l.rows; ++r)
        for (int c = 0; c < l.columns; ++c) {
            // Counts row by row from 1 and must match writeKmz, which stores tile r * columns + c
            // as that index plus 1.
            ++n;
            // Neighbouring tiles compute their common edge from the same tileX value, so the
            // written boxes touch exactly.
            const double west = l.west + l.tileX(c) * l.degreesLon, east = l.west + l.tileX(c + 1) * l.degreesLon;
            const double north = l.north - l.tileY(r) * l.degreesLat, south = l.north - l.tileY(r + 1) * l.degreesLat;
            kml += "    <GroundOverlay>\n"
                   "      <name>" + xmlText(name) + " " + QByteArray::number(n) + "</name>\n"
                   "      <drawOrder>" + QByteArray::number(drawOrder) + "</drawOrder>\n"
                   "      <Icon><href>files/" + QByteArray::number(n) + ".jpg</href></Icon>\n"
                   "      <LatLonBox>\n"
                   "        <north>" + number(north) + "</north>\n"
                   "        <south>" + number(south) + "</south>\n"
                   "        <east>" + number(east) + "</east>\n"
                   "        <west>" + number(west) + "</west>\n"
                   "      </LatLonBox>\n"
                   "    </GroundOverlay>\n";
        }
    kml += "  </Document>\n</kml>\n";
    return kml;
}

QByteArray encodeJpeg(const QImage& image, int quality) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(false);
    // An empty array signals failure; writeKmz checks for it before adding the tile.
    if (image.isNull() || !writer.write(image.convertToFormat(QImage::Format_RGB32))) return {};
    return jpeg;
}

bool writeKmz(const QString& file, const QImage& raster, const Layout& l, const QString& name, const QString& credit,
              int drawOrder) {
    if (l.tiles() < 1 || l.tiles() > MaxTiles || raster.width() != l.width || raster.height() != l.height)
        return false;
    // Sized up front, so each thread fills its own element and the vector never moves.
    std::vector<QByteArray> jpegs(size_t(l.tiles()));
    inParallel(l.tiles(), [&](int i) {
        const int c = i % l.columns, r = i / l.columns;
        jpegs[size_t(i)] = encodeJpeg(raster.copy(l.tileX(c), l.tileY(r), l.tileWidth(c), l.tileHeight(r)));
    });
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    const QDateTime now = QDateTime::currentDateTime();
    bool ok = true;
    {
        ZipArchiveWriter zip(&out);
        ok = zip.addEntry("doc.kml", documentKml(l, name, credit, drawOrder), now);
        for (size_t i = 0; ok && i < jpegs.size(); ++i)
            ok = !jpegs[i].isEmpty() && zip.addEntry("files/" + QByteArray::number(qlonglong(i + 1)) + ".jpg", jpegs[i], now);
        // close stands first so that it runs even after a failed entry.
        ok = zip.close() && ok;
    }
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    // Only the commit puts the new file in place of an old one, after the archive has been closed.
    return out.commit();
}

}  // namespace garminkmz

/*
 * Composes map tiles from pictures held in memory. openMaps() reads the local maps' pictures into
 * a table by map key, and renderTile() places them over the current map's background in a Qt
 * image, then converts that image to the caller's pixel format. The table is shared between the
 * two under pictureLock_. A map without an entry is skipped when drawing, so a picture that could
 * not be read, or a map added since, stays out until openMaps() runs again with success for it.
 */
#include "tiles/DrawingTileService.h"

#include "terrain/core/FutureHandOver.h"
#include "terrain/files/FileKind.h"
#include "terrain/files/FileManager.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The whole picture of a local map, read by the terrain's image readers (so
// protected and geo pictures open as the 3D view opens them), RGBA where
// the reader gives it, else RGB. Null when it cannot be read or is too
// large.
QImage readPicture(CFileManager& files, const std::string& path) {
    // A virtual map as a local map's picture would read this service again.
    const int kind = fileKindOf(path);
    if (kind == kKindMapTileService || (kind != kKindMpf && !isImageKind(kind))) return {};
    FileHandle h;
    files.openFile(h, path);
    int width = files.getImageWidth(h), height = files.getImageHeight(h);
    // A texture pyramid is read at a bounded size from its coarser levels.
    int outWidth = width, outHeight = height;
    MpfDescriptionRecord pyramid;
    if (kind == kKindMpf && files.getPyramidDescription(h, pyramid)) {
        width = pyramid.resolution[0];
        height = pyramid.resolution[1];
        // The longer side is brought down to the limit and small pyramids are not enlarged: 16384
        // x 8192 gives a scale of 0.25 and is read as 4096 x 2048. The 1 in the maximum prevents a
        // division by zero, and the ones below keep a very thin picture from rounding to no
        // pixels.
        const double scale =
            std::min(1.0, double(DrawingTileService::MaxPyramidSide) / std::max({width, height, 1}));
        outWidth = std::max(1, int(std::lround(width * scale)));
        outHeight = std::max(1, int(std::lround(height * scale)));
    }
    QImage picture;
    if (width > 0 && height > 0 &&
        double(outWidth) * outHeight <= double(DrawingTileService::MaxPictureMegapixels) * 1024 * 1024) {
        RegionRequest q;
        q.width = outWidth;
        q.height = outHeight;
        // The source corner is inclusive, hence the minus one, while right and bottom of the
        // output are exclusive.
        q.x1 = width - 1;
        q.y1 = height - 1;
        q.right = outWidth;
        q.bottom = outHeight;
        // RGB is asked for only when the RGBA answer is unusable. An answer of the wrong byte
        // count is passed over, because the image below would read beyond its end.
        for (int channels : {4, 3}) {
            CImageFileResource::Future answer =
                channels == 4 ? files.requestRegionRGBA(h, q) : files.requestRegionRGB(h, q);
            const ImageRegion region = terrain::waitForAnswer(answer);
            if (!region.loaded || !region.pixels ||
                region.pixels->size() != size_t(outWidth) * size_t(outHeight) * size_t(channels))
                continue;
            // This QImage only borrows the region's bytes; the conversion makes the copy that
            // outlives the region. The row length is given because Qt would otherwise expect RGB
            // rows padded to four bytes.
            picture = QImage(region.pixels->data(), outWidth, outHeight, outWidth * channels,
                             channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            break;
        }
    }
    files.closeFile(h);
    return picture;
}

}  // namespace

void DrawingTileService::openMaps() {
    // A file manager of its own: this runs while the terrain's file manager
    // reads the service's header.
    CFileManager files;
    std::map<std::string, QImage> pictures;
    for (const auto& map : getMaps()) {
        if (map->isRemote() || map->getLocalPath().empty()) continue;
        QImage picture = readPicture(files, map->getLocalPath());
        if (!picture.isNull()) pictures[map->getKey()] = std::move(picture);
    }
    // Reading is done before the lock is taken, so a tile being drawn waits only for the exchange
    // of the tables.
    std::lock_guard guard(pictureLock_);
    pictures_ = std::move(pictures);
}

// Returns false with the buffer untouched when the request or the current map has no usable size.
// Otherwise the buffer must hold width x height x channels bytes, as rows are written without
// padding.
bool DrawingTileService::renderTile(int formatIndex, uint8_t* buffer, const MapTileRequest& r) {
    static const int channels[] = {4, 3, 2, 1};
    const auto frame = getCurrentMap();
    if (!buffer || !frame || formatIndex < 0 || formatIndex > 3 || r.width <= 0 || r.height <= 0 ||
        r.width > 8192 || r.height > 8192 || r.x1 < r.x0 || r.y1 < r.y0 || r.right <= r.left ||
        r.bottom <= r.top || frame->getRasterWidth() <= 0 || frame->getRasterHeight() <= 0 ||
        frame->getBounds().width() <= 0.0 || frame->getBounds().height() <= 0.0)
        return false;

    QImage tile(r.width, r.height, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor(r.fill, r.fill, r.fill));
    {
        QPainter painter(&tile);
        const QRectF target(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The clip keeps pictures that reach beyond the destination rectangle out of the margin,
        // which keeps the fill grey.
        painter.setClipRect(target);
        painter.fillRect(target, QColor(frame->getBackgroundRed(), frame->getBackgroundGreen(),
                                        frame->getBackgroundBlue()));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Raster pixels of the frame to output pixels.
        const BBox2D& b = frame->getBounds();
        // Example: a raster 1000 wide over bounds 5000 wide gives perX 0.2, so a map starting 500
        // east of the frame's edge has px0 100. With x0 50, x1 149 and a target 200 wide, sx is 2
        // and the picture starts 100 pixels into the target.
        const double perX = frame->getRasterWidth() / b.width(), perY = frame->getRasterHeight() / b.height();
        const double sx = target.width() / (r.x1 - r.x0 + 1), sy = target.height() / (r.y1 - r.y0 + 1);
        std::lock_guard guard(pictureLock_);
        // Maps later in the list are painted over earlier ones.
        for (const auto& map : getMaps()) {
            if (map->isRemote() || !map->isVisible()) continue;
            auto it = pictures_.find(map->getKey());
            if (it == pictures_.end()) continue;
            const BBox2D& m = map->getBounds();
            const double px0 = (m.min.x - b.min.x) * perX, px1 = (m.max.x - b.min.x) * perX;
            // Rows count down from the north, so the upper edge comes from the largest y.
            const double py0 = (b.max.y - m.max.y) * perY, py1 = (b.max.y - m.min.y) * perY;
            const QRectF placed(target.left() + (px0 - r.x0) * sx, target.top() + (py0 - r.y0) * sy,
                                (px1 - px0) * sx, (py1 - py0) * sy);
            if (placed.intersects(target)) painter.drawImage(placed, it->second);
        }
    }

    const int n = channels[formatIndex];
    for (int y = 0; y < r.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(tile.constScanLine(y));
        uint8_t* out = buffer + size_t(y) * r.width * n;
        for (int x = 0; x < r.width; ++x, out += n) {
            // The painter works with premultiplied colours; the caller gets plain ones.
            const QRgb p = qUnpremultiply(row[x]);
            const uint8_t grey = uint8_t(qGray(p));
            switch (formatIndex) {
                case 0:
                    out[0] = uint8_t(qRed(p)), out[1] = uint8_t(qGreen(p)), out[2] = uint8_t(qBlue(p)),
                    out[3] = uint8_t(qAlpha(p));
                    break;
                case 1:
                    out[0] = uint8_t(qRed(p)), out[1] = uint8_t(qGreen(p)), out[2] = uint8_t(qBlue(p));
                    break;
                case 2:
                    out[0] = grey, out[1] = uint8_t(qAlpha(p));
                    break;
                default:
                    out[0] = grey;
                    break;
            }
        }
    }
    return true;
}

void installDrawingTileService() {
    MapTileService::setFactory(
        []() -> std::shared_ptr<MapTileService> { return std::make_shared<DrawingTileService>(); });
}

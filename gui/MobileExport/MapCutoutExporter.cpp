/*
 * Draws a region of the 2D view's map off screen and delivers it as RGBA pixels, whole or in
 * squares. renderImage() is renderParts() with a single square; renderParts() prepares the view
 * once, calls renderSquare() for each square and passes the pixels to the caller's sink. The view
 * itself is changed while this runs, so the helper objects that put it back must live until the
 * last square is done.
 */
#include "gui/MobileExport/MapCutoutExporter.h"

#include "coords/CoordManager.h"
#include "features/FeatureDrawable.h"
#include "features/FeatureManager.h"
#include "gui/Printing/PrintMapRender.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"
#include "render/RenderQueue.h"
#include "terrain/lod/QuadTreeMediator.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Hides every drawable of the view's display but the background (queue 0),
// the map's tiles and, with the vector layer, the features, for as long as
// it lives; each gets back its own visibility.
class MapLayersOnly {
public:
    MapLayersOnly(Viewer2D* view, bool vectorLayer) {
        DispManager* display = view->display;
        std::vector<DrawableObject*> keep;
        if (RenderQueueGroup* background = display->queueGroup(0)) keep = background->drawables();
        keep.push_back(view->quadTreeMediator());
        if (vectorLayer) keep.push_back(FeatureDrawable::instance());
        for (DrawableObject* d : display->collectDrawables()) {
            if (!d || std::find(keep.begin(), keep.end(), d) != keep.end()) continue;
            // The old value is stored rather than assumed true, so a drawable that was hidden
            // before stays hidden afterwards. The pointers are kept until the destructor, so the
            // drawables must outlive this object.
            hidden_.emplace_back(d, d->visible);
            d->visible = false;
        }
    }
    ~MapLayersOnly() {
        for (auto& [d, visible] : hidden_) d->visible = visible;
    }
    MapLayersOnly(const MapLayersOnly&) = delete;
    MapLayersOnly& operator=(const MapLayersOnly&) = delete;

private:
    std::vector<std::pair<DrawableObject*, bool>> hidden_;
};

}  // namespace

MapCutoutExporter::MapCutoutExporter(Viewer2D* view) : view_(view) {}

MapCutoutExporter::~MapCutoutExporter() = default;

namespace {

// The largest picture drawn in one piece (the offscreen target and the
// painter's picture are of its size).
constexpr qint64 kMaxSquarePixels = qint64(1) << 27;

}  // namespace

std::unique_ptr<MapCutoutBuffer> MapCutoutExporter::renderImage(int width, int height, const BBox2D& region) {
    // The product is formed in 64 bits, as two large int sizes could overflow. The limit of 2^27
    // pixels means 512 MiB at four bytes a pixel.
    if (width <= 0 || height <= 0 || qint64(width) * height > kMaxSquarePixels) return nullptr;
    std::unique_ptr<MapCutoutBuffer> out;
    // With the longer side as part size both loops run once, and the sink moves the one buffer
    // out. On failure the sink is not called and out stays null.
    renderParts(width, height, region, std::max(width, height), [&out](int, int, MapCutoutBuffer& pixels) {
        out = std::make_unique<MapCutoutBuffer>(std::move(pixels));
        return true;
    });
    return out;
}

bool MapCutoutExporter::renderParts(int width, int height, const BBox2D& region, int partSize,
                                    const PartSink& part) {
    // The pixel limit applies to one square, not to the whole picture, so larger pictures are
    // possible with a small enough partSize.
    if (!view_ || !view_->display || width <= 0 || height <= 0 || partSize <= 0 || region.width() <= 0.0 ||
        region.height() <= 0.0 ||
        qint64(std::min(partSize, width)) * std::min(partSize, height) > kMaxSquarePixels)
        return false;
    // Made before anything in the view is changed. Being declared before the layer guard, it is
    // destroyed after it: the drawables get their visibility back first.
    PrintViewState state(view_);
    view_->resetQuadTree(true);
    state.quiet();
    MapLayersOnly only(view_, vectorLayer_);
    // The streets and points of interest of the whole region, at the detail
    // a screen of about 1024 pixels shows at the whole picture's resolution.
    if (vectorLayer_) {
        const CoordManager* coords = CoordManager::instance();
        // Done once, ahead of the loop, so that neighbouring squares share the same names. The
        // last argument grows with the picture: a longer side of 4096 gives 384, and 1024 or less
        // gives 96.
        FeatureManager::instance()->updateDrawList(
            BBox2D(coords->addOrigin(region.min), coords->addOrigin(region.max)),
            std::max(96, 96 * std::max(width, height) / 1024));
    }
    bool ok = true;
    for (int y = 0; ok && y < height; y += partSize)
        for (int x = 0; ok && x < width; x += partSize) {
            // The last column and row may be smaller: width 1000 in parts of 400 gives 400, 400
            // and 200.
            const int w = std::min(partSize, width - x), h = std::min(partSize, height - y);
            std::unique_ptr<MapCutoutBuffer> pixels =
                renderSquare(w, h, partRegion(region, width, height, x, y, w, h));
            // A square that could not be drawn, or a sink that returns false, ends both loops.
            // Squares already delivered are not taken back.
            ok = pixels && part(x, y, *pixels);
            // The map tiles of this square go; the next loads its own.
            view_->resetQuadTree(true);
        }
    view_->resetQuadTree(false);
    return ok;
}

std::unique_ptr<MapCutoutBuffer> MapCutoutExporter::renderSquare(int width, int height,
                                                                 const BBox2D& region) {
    QImage picture(width, height, QImage::Format_RGBA8888);
    if (picture.isNull()) return nullptr;
    // The rendering paints over this colour, which remains wherever nothing is drawn.
    picture.fill(QColor(red, green, blue));
    view_->display->setResolution(width, height);
    Camera camera = view_->display->camera;
    mapprint::placeCamera(camera, region);
    view_->display->setCamera(camera);
    {
        // The inner block ends the painter before the picture's rows are read below.
        MapPrintTarget target(view_);
        if (!target.create(nullptr, "MobileDeviceExport")) return nullptr;
        QPainter painter(&picture);
        if (!target.render(painter, QRect(0, 0, width, height), nullptr, passSize)) return nullptr;
    }
    auto buffer = std::make_unique<MapCutoutBuffer>();
    buffer->channels = 4;
    buffer->width = width;
    buffer->height = height;
    buffer->bytes.resize(size_t(width) * size_t(height) * 4);
    // Copied row by row, so that the buffer is packed whatever the length of QImage's own rows.
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer->bytes.data() + size_t(y) * width * 4, picture.constScanLine(y), size_t(width) * 4);
    return buffer;
}

#include "gui/MobileExport/MapCutoutExporter.h"

#include "gui/PrintMapRender.h"
#include "gui/Viewer2D.h"
#include "render/DispManager.h"

#include <QImage>
#include <QPainter>

#include <cstring>

MapCutoutExporter::MapCutoutExporter(Viewer2D* view) : view_(view) {}

MapCutoutExporter::~MapCutoutExporter() = default;

std::unique_ptr<MapCutoutBuffer> MapCutoutExporter::renderImage(int width, int height, const BBox2D& region) {
    if (!view_ || !view_->display || width <= 0 || height <= 0 || region.width() <= 0.0 || region.height() <= 0.0 ||
        qint64(width) * height > (qint64(1) << 27))
        return nullptr;
    QImage picture(width, height, QImage::Format_RGBA8888);
    picture.fill(QColor(red, green, blue));
    {
        PrintViewState state(view_);
        view_->resetQuadTree(true);
        state.quiet();
        view_->display->setResolution(width, height);
        Camera camera = view_->display->camera;
        mapprint::placeCamera(camera, region);
        view_->display->setCamera(camera);
        MapPrintTarget target(view_);
        bool ok = target.create(nullptr, "MobileDeviceExport");
        if (ok) {
            QPainter painter(&picture);
            ok = target.render(painter, QRect(0, 0, width, height), nullptr);
        }
        view_->resetQuadTree(false);
        if (!ok) return nullptr;
    }
    auto buffer = std::make_unique<MapCutoutBuffer>();
    buffer->channels = 4;
    buffer->width = width;
    buffer->height = height;
    buffer->bytes.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer->bytes.data() + size_t(y) * width * 4, picture.constScanLine(y), size_t(width) * 4);
    return buffer;
}

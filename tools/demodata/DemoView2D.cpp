// Demo data part of the 2D map window: the marker pictures it shows (GPS
// position, 3D camera, photo icon, the global/local toggle's two states) in
// the program folder, where the window looks for them, and the second 2D
// data set's tile set whose tiles show their level.

#include "terrain/demo/DemoTerrain.h"
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace demo {

namespace {

// A round marker of the colour with a dark rim on a transparent square.
QImage markerPicture(int size, const QColor& fill) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 20, 20), size / 12.0));
    painter.setBrush(fill);
    const double m = size / 8.0;
    painter.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
    return image;
}

// The photo layer's frame: a white mount with a grey edge round a small
// landscape, opaque.
QImage photoFramePicture(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 245));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(90, 90, 90), 2));
    painter.drawRect(QRectF(1, 1, size - 2, size - 2));
    const QRectF inner(size * 0.15, size * 0.15, size * 0.7, size * 0.7);
    painter.fillRect(inner, QColor(150, 195, 235));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 130, 60));
    painter.drawPolygon(QPolygonF(
        {inner.bottomLeft(), QPointF(inner.left() + inner.width() * 0.4, inner.top() + inner.height() * 0.45),
         QPointF(inner.left() + inner.width() * 0.65, inner.top() + inner.height() * 0.7),
         QPointF(inner.right(), inner.top() + inner.height() * 0.5), inner.bottomRight()}));
    painter.setBrush(QColor(255, 225, 80));
    painter.drawEllipse(QPointF(inner.right() - inner.width() * 0.22, inner.top() + inner.height() * 0.25),
                        size * 0.07, size * 0.07);
    return image;
}

}  // namespace

bool writeView2DFiles(const QString& folder, const Options& options, QString* error) {
    struct Picture {
        const char* file;
        QColor colour;
    };
    const Picture pictures[] = {{kGpsMarkerPicture, QColor(230, 40, 40)},
                                {kCameraMarkerPicture, QColor(40, 90, 230)},
                                {kGlobePicture, QColor(60, 160, 220)},
                                {kLocalPicture, QColor(90, 170, 80)},
                                {kSearchMarker2D, QColor(240, 120, 20)},
                                {kSearchMarker3D, QColor(240, 120, 20)}};
    for (const Picture& p : pictures) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(p.file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!markerPicture(64, p.colour).save(path, "TIFF")) {
            if (error) *error = featuredb::messages::cannotWrite(path);
            return false;
        }
    }
    {
        const QString path = folder + QLatin1Char('/') + QLatin1String(kPhotoIconPicture);
        if (!photoFramePicture(64).save(path, "TIFF")) {
            if (error) *error = featuredb::messages::cannotWrite(path);
            return false;
        }
    }
    // Small installations (tests) get a shallow set.
    const bool small = options.size < 1024;
    std::string message;
    if (!writeLevelTileSet(folder.toStdString() + "/", kLevelTileSet2D, small ? 2 : 4, small ? 128 : 256,
                           &message)) {
        if (error) *error = QString::fromStdString(message);
        return false;
    }
    return true;
}

}  // namespace demo

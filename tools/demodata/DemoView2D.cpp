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

}  // namespace

bool writeView2DFiles(const QString& folder, const Options& options, QString* error) {
    struct Picture {
        const char* file;
        QColor colour;
    };
    const Picture pictures[] = {{kGpsMarkerPicture, QColor(230, 40, 40)},
                                {kCameraMarkerPicture, QColor(40, 90, 230)},
                                {kPhotoIconPicture, QColor(250, 200, 40)},
                                {kGlobePicture, QColor(60, 160, 220)},
                                {kLocalPicture, QColor(90, 170, 80)},
                                {kSearchMarker2D, QColor(240, 120, 20)},
                                {kSearchMarker3D, QColor(240, 120, 20)}};
    for (const Picture& p : pictures) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(p.file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!markerPicture(64, p.colour).save(path, "TIFF")) {
            if (error) *error = QStringLiteral("cannot write %1").arg(path);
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

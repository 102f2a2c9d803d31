#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFileInfo>

#include "render/Camera.h"

namespace demo {

bool writeStartCameras(const QString& folder, const Options&, QString* error) {
    const double width = kAreaEast - kAreaWest;
    const double depth = kAreaNorth - kAreaSouth;
    // 2 km south of the area and 3 km up, looking at the middle of the area.
    Camera start(P3D(width / 2, -0.2 * depth, 3000.0), P3D(width / 2, depth / 2, 0.0), V3D(0.0, 0.0, 1.0),
                 45.0, 45.0, 720.0, 576.0);
    PointerArray cameras;
    cameras.append(&start);
    const QString path = folder + QLatin1Char('/') + QLatin1String(kStartCameras3D);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !writeCameraList(cameras, QFile::encodeName(path).constData())) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

}  // namespace demo

/*
 * Stores the 3D start camera as a camera list file with a single entry.
 */
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFileInfo>

#include "render/Camera.h"

namespace demo {

bool writeStartCameras(const QString& folder, const Options&, QString* error) {
    Camera start = startCamera3D();
    PointerArray cameras;
    cameras.append(&start);
    const QString path = folder + QLatin1Char('/') + QLatin1String(kStartCameras3D);
    // mkpath gets the file's parent folder, here Scene below the output folder; if that fails, the
    // write is skipped.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !writeCameraList(cameras, QFile::encodeName(path).constData())) {
        if (error) *error = featuredb::messages::cannotWrite(path);
        return false;
    }
    return true;
}

}  // namespace demo

/*
 * Writes the cameras of the demo flight path to one camera list file, creating its directory
 * first.
 */
#include <QDir>
#include <QFileInfo>

#include "render/Camera.h"
#include "terrain/demo/DemoTerrain.h"
#include "tools/demodata/DemoData.h"

namespace demo {

bool writeFlightCameras(const QString& folder, const Options&, QString* error) {
    std::vector<Camera> path = demoFlightPath();
    PointerArray cameras;
    // Holds pointers into path, which must not be resized before the list is written.
    for (Camera& c : path) cameras.append(&c);
    const QString file = folder + QLatin1Char('/') + QLatin1String(kFlightCameras3D);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) ||
        !writeCameraList(cameras, QFile::encodeName(file).constData())) {
        if (error) *error = featuredb::messages::cannotWrite(file);
        return false;
    }
    return true;
}

}  // namespace demo

/*
 * Gives the format classes common helpers for heights, saving, time values and error codes. A save
 * runs through openForWriting and then writeAndCommit, which ends in commit; each sets the error
 * code only when it fails, so a caller must start with a code that means success.
 */
#include "LCGeoObj/ImportExport/ExportSupport.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/PathPoint.h"
#include "coords/CoordManager.h"
#include "terrain/height/HeightModel.h"

#include <algorithm>
#include <cmath>

namespace importexport {

int codeOfReadError(const XmlReadResult& result, int otherwise) {
    return result.isCapError() ? 21 : otherwise;
}

double pointHeight(PathPoint& point) {
    if (point.hasHeight()) return point.height();
    // The origin is added to the point's position before the height model is asked; geographic
    // positions go through convertGeoTo2D instead.
    const P2D grid = CoordManager::instance()->addOrigin(point.get2DPosition());
    return HeightModel::instance()->getHeight(grid);
}

double terrainHeightAtGeo(double lon, double lat) {
    const P2D grid = CoordManager::instance()->convertGeoTo2D(lon, lat, false);
    return HeightModel::instance()->getHeight(grid);
}

double poiHeight(const POI& poi) {
    if (poi.isHeightSet()) return poi.height();
    return terrainHeightAtGeo(poi.geoPosition().x, poi.geoPosition().y);
}

bool openForWriting(QSaveFile& file, int& errorCode) {
    if (!file.open(QIODevice::WriteOnly)) {
        errorCode = 20;
        return false;
    }
    return true;
}

bool commit(QSaveFile& file, int& errorCode) {
    if (!file.commit()) {
        errorCode = 22;
        return false;
    }
    return true;
}

bool writeAndCommit(QSaveFile& file, const QByteArray& bytes, int& errorCode) {
    // A short write (a full disk, a file size limit) can leave the write
    // buffer reporting success; the size of what reached the disk decides.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        // After cancelWriting, commit discards the temporary file and leaves the target untouched.
        file.cancelWriting();
        file.commit();
        errorCode = 22;
        return false;
    }
    return commit(file, errorCode);
}

qint64 clampedMilliseconds(double ms) {
    constexpr double kMax = 10000.0 * 365.25 * 86400.0 * 1000.0;
    // NaN fails the comparison with 0 and so ends at the upper bound, like plus infinity; minus
    // infinity gives 0.
    if (!std::isfinite(ms)) return ms < 0 ? 0 : qint64(kMax);
    return qint64(std::floor(std::clamp(ms, 0.0, kMax)));
}

QString oneLine(const QString& text) {
    QString t = text;
    // Each character is replaced singly, so a CR LF pair becomes two blanks.
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    return t;
}

QList<LCGeoObject*> selection() { return GeoObjectManager::instance()->selectedObjects(); }

}  // namespace importexport

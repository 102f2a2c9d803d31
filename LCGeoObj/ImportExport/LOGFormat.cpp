#include "LCGeoObj/ImportExport/LOGFormat.h"

#include <QFile>

#include <cmath>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/ImportExport/GpsFormatHooks.h"
#include "LCGeoObj/Path.h"

namespace {

constexpr qsizetype kPiece = 1023;
constexpr double kSamePosition = 0.000005;  // degrees

}  // namespace

LOGFormat::LOGFormat() : maxBytes_(importexport::kLogMaxBytes) {}

bool LOGFormat::exportAll(const QString&) {
    errorCode = kOk;
    return false;
}

namespace {

// The height, speed and time stamp the parser knows for a point.
void takeValues(NmeaSentenceParser& parser, PathPoint& point) {
    double value = 0.0;
    if (parser.altitude(&value) && geocheck::finite(value)) point.setHeight(value);
    if (parser.speed(&value) && geocheck::finite(value)) point.setSpeed(value / 3.6);  // km/h -> m/s
    int h = 0, m = 0, s = 0, day = 0, month = 0, year = 0;
    if (parser.dateTime(&h, &m, &s) && parser.fixDateTime(&day, &month, &year)) {
        // NMEA times are UTC.
        const QDateTime stamp(QDate(year, month, day), QTime(h, m, s, 0), Qt::UTC);
        if (stamp.isValid()) point.setDateTime(stamp);
    }
}

// The time of day the parser knows, as seconds; -1 without one.
int fixSecond(const NmeaSentenceParser& parser) {
    int h = 0, m = 0, s = 0;
    return parser.dateTime(&h, &m, &s) ? (h * 60 + m) * 60 + s : -1;
}

}  // namespace

void LOGFormat::readRecording(const QByteArray& bytes, NmeaSentenceParser& parser, Path& line) {
    double lastLon = 0.0, lastLat = 0.0;
    int lastFix = -1;  // time of day of the last point's fix
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = n;
        qsizetype stop = end;
        if (stop > start && bytes.at(stop - 1) == '\r') --stop;
        // A long line goes to the parser in pieces.
        for (qsizetype from = start; from < stop; from += kPiece) {
            const qsizetype length = std::min(kPiece, stop - from);
            parser.setSentence(QString::fromLatin1(bytes.constData() + from, length));
            if (parser.parseAvailable() != 1) continue;
            double lon = 0.0, lat = 0.0;
            if (!parser.longitude(&lon) || !parser.latitude(&lat) || !geocheck::validPosition(lon, lat))
                continue;
            if (std::hypot(lon - lastLon, lat - lastLat) <= kSamePosition) {
                // A further sentence of the last point's fix (the GGA after
                // the RMC, say) brings the values of that fix to it, rather
                // than to the next point.
                if (lastFix >= 0 && line.pointCount() > 0 && fixSecond(parser) == lastFix)
                    takeValues(parser, *line.point(line.pointCount() - 1));
                continue;
            }
            lastLon = lon, lastLat = lat;
            lastFix = fixSecond(parser);
            PathPoint point(GPSTrackPoint(lon, lat));
            takeValues(parser, point);
            line.addPoint(point, true);
        }
        start = end + 1;
    }
    line.pointsChanged();
}

bool LOGFormat::import(const QString& file) {
    QByteArray bytes;
    if (!readCappedBytes(file, maxBytes_, bytes).ok()) {
        errorCode = kCannotOpen;
        return false;
    }
    const auto& create = GpsFormatHooks::current().createNmeaParser;
    std::unique_ptr<NmeaSentenceParser> parser = create ? create() : nullptr;
    if (!parser) {
        errorCode = kOtherError;
        return false;
    }
    auto* line = new Path(Path::kLine);
    line->setName(file);
    readRecording(bytes, *parser, *line);
    GeoObjectManager* gom = GeoObjectManager::instance();
    gom->addObject(line);
    emit gom->sigObjectListChanged();
    errorCode = kOk;
    return true;
}

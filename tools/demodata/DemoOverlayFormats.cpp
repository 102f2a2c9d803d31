// Part of the demo data: the demo tour as an overlay text file ("Demo
// Hochwald.ovl", written with the overlay format) and as the NMEA recording
// a GPS receiver would have made of it ("Demo Hochwald.log": an RMC and a
// GGA sentence per point, UTC, positions to 1e-4 minutes), both in the demo
// product's import base folder. Needs parts 1 and 3.

#include "tools/demodata/DemoData.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/OVLFormat.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "geometry/core/NumberText.h"

#include <QDir>
#include <QSaveFile>

#include <cmath>

namespace demo {

namespace {

// "4807.0380,N": degrees and minutes to 1e-4 minutes with the hemisphere.
std::string nmeaCoordinate(double value, int degreeDigits, char positive, char negative) {
    const long long units = std::llround(std::fabs(value) * 600000.0);
    return kex::num::formatC("%0*lld%02lld.%04lld,%c", degreeDigits, units / 600000, units % 600000 / 10000,
                             units % 10000, value < 0 ? negative : positive);
}

std::string sentence(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return kex::num::formatC("$%s*%02X\r\n", body.c_str(), sum);
}

}  // namespace

QByteArray nmeaRecording(const Path& line) {
    std::string out;
    for (int i = 0; i < line.pointCount(); ++i) {
        const PathPoint& p = *line.point(i);
        const QDateTime utc = p.getDateTime().toUTC();
        const std::string time = utc.isValid() ? utc.toString(QStringLiteral("hhmmss.00")).toStdString() : "";
        const std::string date = utc.isValid() ? utc.toString(QStringLiteral("ddMMyy")).toStdString() : "";
        const std::string position =
            nmeaCoordinate(p.latitude(), 2, 'N', 'S') + ',' + nmeaCoordinate(p.longitude(), 3, 'E', 'W');
        const std::string height = p.hasHeight() ? kex::num::fixed(p.height(), 1) : "";
        out += sentence("GPRMC," + time + ",A," + position + ",,," + date + ",,");
        out += sentence("GPGGA," + time + ',' + position + ",1,08,1.0," + height + ",M,0.0,M,,");
    }
    return QByteArray::fromStdString(out);
}

bool writeOverlayFormats(const QString& folder, const Options&, QString* error) {
    const QString base = importBaseFolder(folder);
    if (base.isEmpty() || !QDir().mkpath(base))
        return fail(error, QStringLiteral("no import base folder for %1").arg(folder));
    const DemoAreaScope scope(folder);
    ProjectManager* pm = ProjectManager::instance();
    GeoObjectManager* gom = GeoObjectManager::instance();
    pm->reset();
    bool ok = pm->readProject(folder + QLatin1Char('/') + QLatin1String(kDemoProject), false);
    auto* tour =
        ok ? dynamic_cast<Path*>(gom->findObjectByName(QStringLiteral("Rundtour Hochwald"))) : nullptr;
    if (!tour) {
        pm->reset();
        return fail(error, QStringLiteral("the demo project lacks its tour"));
    }
    gom->setAllSelected(false);
    tour->setSelected(true);
    OVLFormat ovl;
    ok = ovl.exportAll(QDir(base).filePath(QStringLiteral("Demo Hochwald.ovl")));
    if (!ok) fail(error, QStringLiteral("cannot write the overlay (%1)").arg(ovl.errorCode));
    if (ok) {
        QSaveFile log(QDir(base).filePath(QStringLiteral("Demo Hochwald.log")));
        const QByteArray bytes = nmeaRecording(*tour);
        ok = log.open(QIODevice::WriteOnly) && log.write(bytes) == bytes.size() && log.commit();
        if (!ok) fail(error, QStringLiteral("cannot write the NMEA recording"));
    }
    pm->reset();
    return ok;
}

}  // namespace demo

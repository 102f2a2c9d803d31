// Part of the demo data: the demo tour as an overlay text file ("Demo
// Hochwald.ovl", written with the overlay format) and as the NMEA recording
// a GPS receiver would have made of it ("Demo Hochwald.log": an RMC and a
// GGA sentence per point, UTC, positions to 1e-4 minutes, the RMC with the
// speed and course of the way from the point before), both in the demo
// product's import base folder. Needs parts 1 and 3.

#include "tools/demodata/DemoData.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/OVLFormat.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "geometry/core/NumberText.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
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

// Speed in knots and course in degrees from a to b (great circle on a
// sphere of the mean earth radius); empty texts without both times.
struct Motion {
    std::string knots, course;
};

Motion motion(const PathPoint& a, const PathPoint& b) {
    const QDateTime ta = a.getDateTime(), tb = b.getDateTime();
    if (!ta.isValid() || !tb.isValid()) return {};
    const double seconds = double(ta.msecsTo(tb)) / 1000.0;
    if (seconds == 0.0) return {};
    constexpr double kRad = M_PI / 180.0;
    const double phi1 = a.latitude() * kRad, phi2 = b.latitude() * kRad;
    const double dPhi = phi2 - phi1, dLambda = (b.longitude() - a.longitude()) * kRad;
    const double h =
        std::sin(dPhi / 2) * std::sin(dPhi / 2) + std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    const double metres = 2.0 * 6371008.8 * std::asin(std::min(1.0, std::sqrt(h)));
    double course = std::atan2(std::sin(dLambda) * std::cos(phi2),
                               std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda)) /
                    kRad;
    if (course < 0.0) course += 360.0;
    return {kex::num::fixed(std::fabs(metres / seconds) * 3600.0 / 1852.0, 2), kex::num::fixed(course, 1)};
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
        // The way from the point before; the first point takes the way to the next.
        Motion m;
        if (i > 0)
            m = motion(*line.point(i - 1), p);
        else if (line.pointCount() > 1)
            m = motion(p, *line.point(1));
        out += sentence("GPRMC," + time + ",A," + position + ',' + m.knots + ',' + m.course + ',' + date + ",,");
        out += sentence("GPGGA," + time + ',' + position + ",1,08,1.0," + height + ",M,0.0,M,,");
    }
    return QByteArray::fromStdString(out);
}

bool writeOverlayFormats(const QString& folder, const Options&, QString* error) {
    const QString base = importBaseFolder(folder);
    if (base.isEmpty() || !QDir().mkpath(base))
        return fail(error, QString::fromUtf8("Für „%1“ gibt es keinen Importordner.").arg(folder));
    const DemoAreaScope scope(folder);
    ProjectManager* pm = ProjectManager::instance();
    GeoObjectManager* gom = GeoObjectManager::instance();
    pm->reset();
    bool ok = pm->readProject(folder + QLatin1Char('/') + QLatin1String(kDemoProject), false);
    auto* tour =
        ok ? dynamic_cast<Path*>(gom->findObjectByName(QStringLiteral("Rundtour Hochwald"))) : nullptr;
    if (!tour) {
        pm->reset();
        return fail(error, QString::fromUtf8("Dem Demo-Projekt fehlt seine Tour."));
    }
    gom->setAllSelected(false);
    tour->setSelected(true);
    OVLFormat ovl;
    ok = ovl.exportAll(QDir(base).filePath(QStringLiteral("Demo Hochwald.ovl")));
    if (!ok) fail(error, QString::fromUtf8("Das Overlay kann nicht geschrieben werden (Fehler %1).").arg(ovl.errorCode));
    if (ok) {
        QSaveFile log(QDir(base).filePath(QStringLiteral("Demo Hochwald.log")));
        const QByteArray bytes = nmeaRecording(*tour);
        ok = log.open(QIODevice::WriteOnly) && log.write(bytes) == bytes.size() && log.commit();
        if (!ok) fail(error, QString::fromUtf8("Die NMEA-Aufzeichnung kann nicht geschrieben werden."));
    }
    pm->reset();
    return ok;
}

}  // namespace demo

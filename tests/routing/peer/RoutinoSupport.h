#pragma once
// Running Routino beside our router: its programs, its database of an
// OpenStreetMap file and its routes as points, and one geodesic length
// for the routes of both.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/core/Points.h"

namespace routino {

inline bool hasProgram(const char* name) {
    QProcess p;
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("command -v %1").arg(QLatin1String(name))});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// The router reading its files rather than mapping them: the mapping one
// (3.3.3) crashes looking up some points in a database without pruning.
inline const char* routerProgram() { return "routino-router-slim"; }

inline bool installed() { return hasProgram("planetsplitter") && hasProgram(routerProgram()); }

// The great-circle length of a line of longitudes and latitudes, in metres.
inline double haversine(const std::vector<P2D>& lonLat) {
    const double r = 6371008.8, rad = M_PI / 180.0;
    double sum = 0;
    for (std::size_t i = 0; i + 1 < lonLat.size(); ++i) {
        const double dlat = (lonLat[i + 1].y - lonLat[i].y) * rad,
                     dlon = (lonLat[i + 1].x - lonLat[i].x) * rad;
        const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                         std::cos(lonLat[i].y * rad) * std::cos(lonLat[i + 1].y * rad) * std::sin(dlon / 2) *
                             std::sin(dlon / 2);
        sum += 2 * r * std::asin(std::min(1.0, std::sqrt(a)));
    }
    return sum;
}

inline bool writeFile(const QString& path, const char* text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == qint64(qstrlen(text));
}

// Builds Routino's database of an OSM file in dir (with the profiles and,
// when given, the tagging rules); false with planetsplitter's messages.
inline bool split(const QString& dir, const QString& osmFile, const char* profiles, const char* tagging,
                  QString* error) {
    QDir().mkpath(dir);
    QStringList args{QStringLiteral("--dir=") + dir, QStringLiteral("--prune-none"),
                     QStringLiteral("--loggable")};
    if (!writeFile(dir + QStringLiteral("/profiles.xml"), profiles)) return false;
    if (tagging) {
        if (!writeFile(dir + QStringLiteral("/tagging.xml"), tagging)) return false;
        args << QStringLiteral("--tagging=") + dir + QStringLiteral("/tagging.xml");
    }
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("planetsplitter"), args << osmFile);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        if (error) *error = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
        return false;
    }
    return true;
}

// The points of Routino's shortest route with the profile; empty when it
// found none.
inline std::vector<P2D> track(const QString& dir, const char* profile, const P2D& from, const P2D& to) {
    QFile::remove(dir + QStringLiteral("/shortest-track.gpx"));
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QLatin1String(routerProgram()),
            {QStringLiteral("--dir=") + dir,
             QStringLiteral("--profiles=") + dir + QStringLiteral("/profiles.xml"),
             QStringLiteral("--profile=") + QLatin1String(profile), QStringLiteral("--shortest"),
             QStringLiteral("--quiet"), QStringLiteral("--output-gpx-track"),
             QStringLiteral("--lon1=") + QString::number(from.x, 'f', 8),
             QStringLiteral("--lat1=") + QString::number(from.y, 'f', 8),
             QStringLiteral("--lon2=") + QString::number(to.x, 'f', 8),
             QStringLiteral("--lat2=") + QString::number(to.y, 'f', 8)});
    std::vector<P2D> out;
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return out;
    QFile f(dir + QStringLiteral("/shortest-track.gpx"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QString gpx = QString::fromUtf8(f.readAll());
    static const QRegularExpression point(QStringLiteral("<trkpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\""));
    for (auto it = point.globalMatch(gpx); it.hasNext();) {
        const auto m = it.next();
        out.emplace_back(m.captured(2).toDouble(), m.captured(1).toDouble());
    }
    return out;
}

}  // namespace routino

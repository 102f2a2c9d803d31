/*
 * Reads tracks and routes from a Suunto unit and sends routes to it by calling functions of a
 * device library loaded at run time. The constructor tries to load the library once; afterwards
 * every call into it goes through function(), which resolves the name anew and leaves a message in
 * lastError when that fails. Loading runs in a fixed order: count, header, check of the announced
 * sizes, buffer, points, and last the conversion from the packed records. Tracks are numbered from
 * one in the library and routes from zero, while callers count both from zero.
 */
#include "GPSModels/SuuntoGPS.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QString text(const char* source) { return QCoreApplication::translate("SuuntoGPS", source); }

// The text cut to 19 characters, zero-terminated in its 20-byte field.
void putName(char (&field)[20], const QString& s) {
    std::memset(field, 0, sizeof field);
    // Latin-1 takes one byte per character, so 19 characters leave the last byte of the field
    // zero. Characters outside Latin-1 go out as question marks.
    const QByteArray bytes = s.left(19).toLatin1();
    std::memcpy(field, bytes.constData(), std::min<size_t>(size_t(bytes.size()), 19));
}

// Degrees in 1e-7 units, truncated toward zero; false when out of range.
bool scaled(double value, double factor, int32_t& out) {
    const double v = std::trunc(value * factor);
    // The range is checked before the cast because converting a double that does not fit an
    // int32_t is undefined. With factor 1e7 the limit is about 214.7 degrees, so 180 (1800000000)
    // fits; NaN and infinity are refused.
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return false;
    out = int32_t(v);
    return true;
}

}  // namespace

// Sets the defaults and tries to load the library. A failure is not reported here: library_ just
// stays null, and loaded() supplies the message when a caller first needs the library.
SuuntoGPS::SuuntoGPS(const QString& libraryFolder) {
    port = 1;
    maxTrackPoints = 500;
    maxRoutePoints = 50;
    distributeTrackPoints = true;
    connectionType = 0;

    QString folder = libraryFolder;
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/lib/");
    const QString path = QDir(folder).filePath(libraryFileName());
    // An empty folder would mean the current directory to QDir, and a relative one would depend on
    // it, so both end here with no library.
    if (folder.isEmpty() || !QFileInfo(folder).isAbsolute() || !QFileInfo::exists(path)) return;
    auto lib = std::make_unique<QLibrary>(path);
    // library_ is filled only after a successful load, so non-null means loaded everywhere else.
    if (lib->load()) library_ = std::move(lib);
}

SuuntoGPS::~SuuntoGPS() {
    // Destroying a QLibrary does not unload it, so this is done explicitly. Function pointers are
    // looked up per call and not kept, so none is left dangling in this object.
    if (library_) library_->unload();
}

bool SuuntoGPS::loaded() {
    if (library_) return true;
    lastError = text("Suunto-DLL konnte nicht geladen werden.");
    return false;
}

// Callers must cast the result to the typedef that belongs to the name; nothing checks that the
// two match.
void* SuuntoGPS::function(const char* name) {
    if (!loaded()) return nullptr;
    void* f = reinterpret_cast<void*>(library_->resolve(name));
    if (!f) lastError = text("Suunto-DLL fehlerhaft.");
    return f;
}

QString SuuntoGPS::deviceName() { return QStringLiteral("Suunto GPS"); }

// These queries go through loaded() rather than libraryLoaded() so that a negative answer also
// leaves its reason in lastError.
bool SuuntoGPS::canTestPort() { return loaded(); }
bool SuuntoGPS::canSearchPorts() { return loaded(); }
bool SuuntoGPS::supportsTracks() { return loaded(); }
bool SuuntoGPS::canCountTracks() { return loaded(); }
bool SuuntoGPS::canLoadSingleTrack() { return loaded(); }
bool SuuntoGPS::supportsRoutes() { return loaded(); }
bool SuuntoGPS::canCountRoutes() { return loaded(); }
bool SuuntoGPS::canNameRoutes() { return loaded(); }
bool SuuntoGPS::canLoadSingleRoute() { return loaded(); }
bool SuuntoGPS::canSendRoutes() { return loaded(); }
bool SuuntoGPS::supportsUSBConnection() { return true; }
bool SuuntoGPS::supportsTracking() { return false; }

bool SuuntoGPS::canSendTracks() {
    // Called only for its message; the answer is false with or without the library.
    loaded();
    return false;
}

bool SuuntoGPS::sendTrack(GPSTrack) {
    if (loaded()) lastError = text("Es können keine Tracks gesendet werden.");
    return false;
}

// sendTrack() ignores its argument, so an empty track is enough to get the refusal and its
// message.
bool SuuntoGPS::sendTracks(const std::vector<GPSTrack>&) { return sendTrack(GPSTrack()); }

bool SuuntoGPS::supportsWaypoints() {
    loaded();
    return false;
}

// The common refusal of the waypoint methods. When the library is missing, the load message stays
// instead of the one about waypoints.
bool SuuntoGPS::noWaypoints() {
    if (loaded()) lastError = text("Es können keine Wegpunkte verwaltet werden.");
    return false;
}

bool SuuntoGPS::canCountWaypoints() { return noWaypoints(); }
int SuuntoGPS::waypointCount() {
    noWaypoints();
    return -1;
}
bool SuuntoGPS::canLoadSingleWaypoint() { return noWaypoints(); }
bool SuuntoGPS::loadWaypoint(int, GPSWaypoint&) { return noWaypoints(); }
std::vector<GPSWaypoint>* SuuntoGPS::loadAllWaypoints() {
    noWaypoints();
    return nullptr;
}
bool SuuntoGPS::canSendWaypoints() { return noWaypoints(); }
bool SuuntoGPS::sendWaypoint(GPSWaypoint) { return noWaypoints(); }
bool SuuntoGPS::sendWaypoints(const std::vector<GPSWaypoint>&) { return noWaypoints(); }

bool SuuntoGPS::testPort() {
    auto search = reinterpret_cast<SuuntoSearchOnPort>(function("SearchOnPort"));
    // The library wants an access value of its callers; the time will do.
    return search && search(QDateTime::currentMSecsSinceEpoch(), port) == 0;
}

bool SuuntoGPS::searchPorts() {
    auto search = reinterpret_cast<SuuntoSearchOnPorts>(function("SearchOnPorts"));
    if (!search) return false;
    const int found = search(QDateTime::currentMSecsSinceEpoch());
    if (found < 0) return false;  // the port in use stays
    port = found;
    return true;
}

// Sets count to 0 when the function cannot be had, so the return value is what tells a missing
// function from an empty unit.
bool SuuntoGPS::counted(const char* name, int& count) {
    auto f = reinterpret_cast<SuuntoCount>(function(name));
    count = f ? f() : 0;
    return f != nullptr;
}

// Gives -1 without the library, but 0 when the library is loaded and lacks the function; lastError
// then holds the reason.
int SuuntoGPS::trackCount() {
    if (!loaded()) return -1;
    int count = 0;
    counted("GetTrackCount", count);
    return count;
}

int SuuntoGPS::routeCount() {
    if (!loaded()) return -1;
    int count = 0;
    counted("GetRouteCount", count);
    return count;
}

QString SuuntoGPS::nameOf(const char* field, int width) {
    // The length is bounded by the field, so a name that fills all 20 bytes without a terminating
    // zero is read correctly.
    return QString::fromLatin1(field, qsizetype(strnlen(field, size_t(width))));
}

std::vector<GPSTrackPoint> SuuntoGPS::trackPointsOf(const SuuntoTrackPoint* records, int n) {
    std::vector<GPSTrackPoint> points;
    // A negative n would turn into a huge size_t; here it reserves nothing and the loop does not
    // run.
    points.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const SuuntoTrackPoint& r = records[i];
        // Records hold scaled integers: a longitude of 101234567 becomes 10.1234567 degrees, a
        // speed of 1234 becomes 12.34 and a course of 905 becomes 90.5.
        GPSTrackPoint p(r.longitude / 1e7, r.latitude / 1e7, r.altitude);
        const QDateTime when(QDate(r.year, r.month, r.day), QTime(r.hour, r.minute, r.second));
        // A date or time that does not exist, such as month 0, is not passed on; the point itself
        // is kept.
        if (when.isValid()) p.setTime(when);
        p.speed = r.speed / 100.0;
        p.hasSpeed = true;
        p.course = r.course / 10.0;
        p.hasCourse = true;
        points.push_back(p);
    }
    return points;
}

std::vector<GPSWaypoint> SuuntoGPS::routePointsOf(const SuuntoRoutePoint* records, int n) {
    std::vector<GPSWaypoint> points;
    points.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        points.emplace_back(nameOf(records[i].name, 20), records[i].longitude / 1e7,
                            records[i].latitude / 1e7, records[i].altitude);
    return points;
}

bool SuuntoGPS::loadTrack(int index, GPSTrack& track) {
    int count = 0;
    if (!counted("GetTrackCount", count)) return false;
    if (count <= 0) {
        lastError = text("Keine Tracks gefunden.");
        return false;
    }
    // An index outside the list is moved to the nearest track instead of failing: with 3 tracks,
    // index 7 loads index 2.
    index = std::clamp(index, 0, count - 1);
    auto getHeader = reinterpret_cast<SuuntoGetTrackHeader>(function("GetTrackHeader"));
    if (!getHeader) return false;
    SuuntoTrackHeader header{};
    // The library counts tracks from one, hence index + 1. The point count is checked here because
    // it sizes the buffer below.
    if (getHeader(index + 1, &header) != 0 || header.pointCount < 0 || header.pointCount > kMaxPoints) {
        lastError = text("Konnte Track nicht laden.");
        return false;
    }
    const int n = header.pointCount;
    std::vector<SuuntoTrackPoint> buffer(size_t(n) + 1);
    // A track without points is a valid result, and the library is not asked for its points.
    if (n > 0) {
        auto getPoints = reinterpret_cast<SuuntoGetTrackPoints>(function("GetTrackPoints"));
        if (!getPoints) return false;
        if (getPoints(index + 1, buffer.data()) != 0) {
            lastError = text("Trackpunkte konnten nicht gelesen werden.");
            return false;
        }
    }
    // The caller's track is changed only from here on, so a failed load leaves it as it was.
    track.points = trackPointsOf(buffer.data(), n);
    track.name = QStringLiteral("Track ") + QString::number(index);
    return true;
}

// The caller owns the returned vector. It is all or nothing: one failing track discards those
// already read and returns null.
std::vector<GPSTrack>* SuuntoGPS::loadAllTracks() {
    int count = 0;
    if (!counted("GetTrackCount", count)) return nullptr;
    if (count <= 0) {
        lastError = text("Konnte keine Tracks laden.");
        return nullptr;
    }
    auto tracks = std::make_unique<std::vector<GPSTrack>>();
    for (int i = 0; i < count; ++i) {
        GPSTrack track(QStringLiteral("-"));
        if (!loadTrack(i, track)) {
            // Replaces the more specific message that loadTrack() left.
            lastError = text("Fehler beim Laden der Tracks.");
            return nullptr;
        }
        tracks->push_back(std::move(track));
    }
    return tracks.release();
}

QString SuuntoGPS::routeName(int index) {
    int count = 0;
    if (!counted("GetRouteCount", count)) return QString();
    if (count <= 0) {
        lastError = text("Keine Routen gefunden.");
        return QString();
    }
    auto getHeader = reinterpret_cast<SuuntoGetRouteHeader>(function("GetRouteHeader"));
    if (!getHeader) return QString();
    SuuntoRouteHeader header{};
    // Unlike tracks, routes are passed to the library with their index from zero.
    if (getHeader(std::clamp(index, 0, count - 1), &header) != 0) {
        lastError = text("Konnte Route nicht laden.");
        return QString();
    }
    return nameOf(header.name, 20);
}

bool SuuntoGPS::loadRoute(int index, GPSRoute& route) {
    int count = 0;
    if (!counted("GetRouteCount", count)) return false;
    if (count <= 0) {
        lastError = text("Keine Routen gefunden.");
        return false;
    }
    index = std::clamp(index, 0, count - 1);
    auto getHeader = reinterpret_cast<SuuntoGetRouteHeader>(function("GetRouteHeader"));
    if (!getHeader) return false;
    SuuntoRouteHeader header{};
    if (getHeader(index, &header) < 0 || header.pointCount < 0 || header.pointCount > kMaxPoints ||
        header.extraCount < 0 || header.extraCount > kMaxPoints) {
        lastError = text("Konnte Route nicht laden.");
        return false;
    }
    const int n = header.pointCount;
    // Room for the points and the extra records together: 3 points and 2 extra make 5 records. An
    // empty route still gets one, so the library is handed a valid pointer.
    const int64_t records = std::max<int64_t>(1, int64_t(n) + int64_t(header.extraCount));
    std::vector<SuuntoRoutePoint> buffer(static_cast<size_t>(records));
    auto getPoints = reinterpret_cast<SuuntoGetRoutePoints>(function("GetRoutePoints"));
    if (!getPoints) return false;
    if (getPoints(index, buffer.data()) != 0) {
        lastError = text("Routepunkte konnten nicht gelesen werden.");
        return false;
    }
    // Only the first n records are points of the route; the extra ones behind them are dropped.
    route.points = routePointsOf(buffer.data(), n);
    route.name = nameOf(header.name, 20);
    return true;
}

// As with loadAllTracks(), the caller owns the result, and one failing route gives null for all.
std::vector<GPSRoute>* SuuntoGPS::loadAllRoutes() {
    int count = 0;
    if (!counted("GetRouteCount", count)) return nullptr;
    if (count <= 0) {
        lastError = text("Konnte keine Routen laden.");
        return nullptr;
    }
    auto routes = std::make_unique<std::vector<GPSRoute>>();
    for (int i = 0; i < count; ++i) {
        GPSRoute route(QStringLiteral("-"));
        if (!loadRoute(i, route)) {
            lastError = text("Fehler beim Laden der Routen.");
            return nullptr;
        }
        routes->push_back(std::move(route));
    }
    return routes.release();
}

// The whole route is converted before the library is called, so a point that does not fit means
// nothing is sent.
bool SuuntoGPS::sendRoute(GPSRoute route) {
    auto put = reinterpret_cast<SuuntoPutRoute>(function("PutRoute"));
    if (!put) return false;
    if (route.points.size() > size_t(kMaxPoints)) return false;
    SuuntoRouteHeader header{};
    putName(header.name, route.name);
    header.pointCount = int32_t(route.points.size());
    header.extraCount = 0;
    // At least one record, so that an empty route also passes a valid pointer, with pointCount 0.
    std::vector<SuuntoRoutePoint> records(std::max<size_t>(1, route.points.size()));
    for (size_t i = 0; i < route.points.size(); ++i) {
        const GPSWaypoint& w = route.points[i];
        SuuntoRoutePoint& r = records[i];
        putName(r.name, w.name());
        // A position that does not fit the record is not sent as another one.
        if (!scaled(w.latitude, 1e7, r.latitude) || !scaled(w.longitude, 1e7, r.longitude) ||
            !scaled(w.hasAltitude ? w.altitude : 0.0, 1.0, r.altitude))
            return false;
    }
    return put(header, records.data()) == 0;
}

// Stops at the first failure; routes before it have already been handed to the unit. An empty list
// succeeds once the library is loaded.
bool SuuntoGPS::sendRoutes(const std::vector<GPSRoute>& routes) {
    if (!loaded()) return false;
    for (const GPSRoute& route : routes) {
        if (!sendRoute(route)) {
            lastError = text("Übertragen der Routen fehlgeschlagen.");
            return false;
        }
    }
    return true;
}

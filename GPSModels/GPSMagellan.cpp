/*
 * Moves tracks, routes and waypoints between the program's GPS types and the fixed-width records
 * of a transfer library. The library drives each transfer: it calls the extern "C" functions with
 * a running index and a record, and they copy between that record and the MagellanTransfer or
 * MagellanTrackStore passed as context. For an upload the tables are filled first and the get
 * functions read from them; for a download the put functions fill them, and routesOf, waypointsOf
 * or trackOf convert the result. The constructor sets library_ once the needed functions are
 * found, and the transfers test it through haveLibrary before using a function pointer. A non-zero
 * result becomes a text in lastError.
 */
#include "GPSModels/GPSMagellan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

QString text(const char* source) { return QCoreApplication::translate("GPSMagellan", source); }

// A zero-terminated field that may fill its whole width.
QString fieldText(const char* field, size_t width) {
    // strnlen stops at the field's width, so a name that uses the full field without a terminator
    // is not read past its end.
    return QString::fromLatin1(field, qsizetype(strnlen(field, width)));
}

// The text cut to `keep` characters, zero-terminated in the field.
template <size_t N>
void putText(char (&field)[N], const QString& s, int keep) {
    // Clearing the whole field first supplies the terminator and leaves no old bytes behind a
    // shorter text.
    std::memset(field, 0, N);
    const QByteArray bytes = s.left(keep).toLatin1();
    // At most N - 1 bytes are copied, so the last byte stays zero even when `keep` is as large as
    // the field.
    std::memcpy(field, bytes.constData(), std::min<size_t>(size_t(bytes.size()), N - 1));
}

// Builds the upload record. A waypoint without an altitude is sent with 0.0, the symbol is 0
// whatever icon the waypoint has, and the name and comment are cut to 7 and 29 characters.
MagellanWaypointRecord waypointRecord(const GPSWaypoint& w, const QString& name, const QString& comment) {
    MagellanWaypointRecord r{};
    r.latitude = w.latitude;
    r.longitude = w.longitude;
    r.altitude = w.hasAltitude ? w.altitude : 0.0;
    r.symbol = 0;
    putText(r.name, name, 7);
    putText(r.comment, comment, 29);
    return r;
}

// The reverse of waypointRecord for downloads. The GPSWaypoint constructor takes longitude before
// latitude, while the record is filled latitude first, so keep the order when editing. The icon
// counts as set even for symbol 0.
GPSWaypoint waypointOf(const MagellanWaypointRecord& r) {
    GPSWaypoint w(fieldText(r.name, sizeof r.name), r.longitude, r.latitude, r.altitude);
    w.setComment(fieldText(r.comment, sizeof r.comment));
    w.icon = r.symbol;
    w.hasIcon = true;
    return w;
}

}  // namespace

extern "C" {

// Download callback that appends one waypoint. The range is tested before the index is used on the
// table, and the index must equal the current count, so records arrive without gaps or repeats:
// with 3 stored, only index 3 is accepted, and 2 or 4 gives -1000.
int magellanPutWaypoint(int index, void* record, void* context) {
    auto* t = static_cast<MagellanTransfer*>(context);
    if (index < 0 || index >= MagellanTransfer::kWaypointCapacity) return -1001;
    if (index != t->waypointCount) return -1000;
    std::memcpy(&t->waypoints[index], record, sizeof(MagellanWaypointRecord));
    ++t->waypointCount;
    return 0;
}

// Upload callback that hands out one waypoint. With 3 waypoints, indexes 0 to 2 copy a record and
// return 0, index 3 returns 1 for the end of the list, and 4 or a negative index gives -1001. An
// empty table answers 1 at index 0.
int magellanGetWaypoint(int index, void* record, void* context) {
    auto* t = static_cast<MagellanTransfer*>(context);
    if (index == t->waypointCount) return 1;
    if (index < 0 || index > t->waypointCount) return -1001;
    std::memcpy(record, &t->waypoints[index], sizeof(MagellanWaypointRecord));
    return 0;
}

// Follows the same append rule as magellanPutWaypoint, but an index outside the table gives -1002,
// so the two tables can be told apart by code.
int magellanPutRoute(int index, void* record, void* context) {
    auto* t = static_cast<MagellanTransfer*>(context);
    if (index < 0 || index >= MagellanTransfer::kRouteCapacity) return -1002;
    if (index != t->routeCount) return -1000;
    std::memcpy(&t->routes[index], record, sizeof(MagellanRouteRecord));
    ++t->routeCount;
    return 0;
}

int magellanGetRoute(int index, void* record, void* context) {
    auto* t = static_cast<MagellanTransfer*>(context);
    // The end of the list is tested before the range, because an index equal to the count is a
    // normal finish and not an error.
    if (index == t->routeCount) return 1;
    if (index < 0 || index > t->routeCount) return -1002;
    std::memcpy(record, &t->routes[index], sizeof(MagellanRouteRecord));
    return 0;
}

// The index is checked against kMaxPoints but not against the number of stored points, because
// skipped entries let it run ahead: if entry 1 of 0, 1 and 2 is empty, index 2 lands in points[1].
// A skipped entry still returns 0, like a stored one.
int magellanPutTrackPoint(int index, void* record, void* context) {
    auto* store = static_cast<MagellanTrackStore*>(context);
    if (index < 0 || index >= MagellanTrackStore::kMaxPoints) return -1000;
    MagellanTrackRecord r;
    std::memcpy(&r, record, sizeof r);
    if (r.latitude == 0.0 || r.longitude == 0.0) return 0;  // the unit's empty entries
    store->points.push_back(r);
    return 0;
}

// Uses the same protocol as the other get functions, 1 at the end and a negative code beyond it,
// with the vector's size as the count.
int magellanGetTrackPoint(int index, void* record, void* context) {
    auto* store = static_cast<MagellanTrackStore*>(context);
    const int n = int(store->points.size());
    if (index == n) return 1;
    if (index < 0 || index > n) return -1000;
    std::memcpy(record, &store->points[size_t(index)], sizeof(MagellanTrackRecord));
    return 0;
}

int magellanReportProgress(unsigned line, unsigned total, void*) {
    if (total != 0)
        std::printf("Line %u of %u transmitted.\r\n", line + 1, total);
    else
        std::printf("Line %u received.\r\n", line + 1);
    return 0;
}

int magellanReportTrackProgress(unsigned line, unsigned total, void*) {
    if (total != 0)
        std::printf("%u lines of %u total processed.\r\n", line + 1, total);
    else
        std::printf("%u lines processed.\r\n", line + 1);
    return 0;
}
}

// Sets this model's defaults, then tries to load the library. Each early return leaves library_
// null and the object usable: the capability queries still answer, and the transfers fail through
// haveLibrary.
GPSMagellan::GPSMagellan(const QString& libraryFolder) {
    // These replace the base class defaults. readSettings may overwrite them later and keeps them
    // for keys that are missing.
    port = 1;
    baud = 4800;
    maxTrackPoints = 500;
    maxRoutePoints = 30;
    distributeTrackPoints = true;
    distributeRoutePoints = true;
    connectionType = 2;

    QString folder = libraryFolder;
    // applicationDirPath needs an application object. Without one the folder stays empty and the
    // test below gives up.
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/lib/");
    // Only an absolute path: a bare name would be searched for elsewhere.
    const QString path = QDir(folder).filePath(libraryFileName());
    if (folder.isEmpty() || !QFileInfo(folder).isAbsolute() || !QFileInfo::exists(path)) return;
    auto lib = std::make_unique<QLibrary>(path);
    if (!lib->load()) return;
    download_ = reinterpret_cast<MagellanTransferFunction>(lib->resolve("DownloadFromGPS"));
    upload_ = reinterpret_cast<MagellanTransferFunction>(lib->resolve("UploadToGPS"));
    // LoadFile and SaveFile are only checked for presence; their addresses are not kept. The track
    // functions are not required here and are looked up when a track is transferred, so a library
    // without them still serves routes and waypoints.
    if (!download_ || !upload_ || !lib->resolve("LoadFile") || !lib->resolve("SaveFile")) {
        // The pointers are cleared before unloading, since they would point into code that is no
        // longer mapped.
        download_ = upload_ = nullptr;
        lib->unload();
        return;
    }
    library_ = std::move(lib);
}

GPSMagellan::~GPSMagellan() {
    // Destroying a QLibrary does not unload it, so this has to be done explicitly.
    if (library_) library_->unload();
}

QString GPSMagellan::deviceName() { return QStringLiteral("Magellan GPS"); }

// Fails without asking canTestPort, which this class leaves at the base answer of false.
bool GPSMagellan::testPort() {
    lastError = text("Es kann nicht geprüft werden, ob ein GPS angeschlossen ist.");
    return false;
}

bool GPSMagellan::searchPorts() { return testPort(); }

// With true here, the base class queries that are not overridden, such as canCountTracks, answer
// false without putting the general "no tracks" text in lastError.
bool GPSMagellan::supportsTracks() { return true; }
QString GPSMagellan::trackName(int) { return QString(); }
bool GPSMagellan::loadTrack(int, GPSTrack&) { return false; }
bool GPSMagellan::canSendTracks() { return true; }
bool GPSMagellan::supportsRoutes() { return true; }

QString GPSMagellan::routeName(int) {
    lastError = text("Es kann kein Routenname erfragt werden.");
    return QString();
}

bool GPSMagellan::loadRoute(int, GPSRoute&) { return false; }
bool GPSMagellan::canSendRoutes() { return true; }
bool GPSMagellan::supportsWaypoints() { return true; }

bool GPSMagellan::loadWaypoint(int, GPSWaypoint&) {
    lastError = text("Es kann kein einzelner Wegpunkt geladen werden.");
    return false;
}

bool GPSMagellan::canSendWaypoints() { return true; }
bool GPSMagellan::supportsUSBConnection() { return false; }
bool GPSMagellan::supportsTracking() { return false; }

// Callers handle 0 before coming here, since it has no case and would give the default text. The
// codes -1000 to -1002 from the callbacks have no case either, so they also end as the unknown
// error if the library passes them on.
QString GPSMagellan::codeText(int code) {
    switch (code) {
        case -1:
            return text("Waypoint-Datei nicht gefunden.");
        case -2:
            return text("Waypoint-Datei beschädigt.");
        case -3:
            return text("Kein GPS gefunden.");
        case -5:
            return text("Das angeschlossene GPS ist fehlerhaft.");
        case -7:
            return text("Fehlerhafter Aufruf der DLL.");
        case -9:
            return text("Geforderter Dateityp wird nicht unterstützt.");
        case -21:
            return text("Breitengrad außerhalb der erlaubten Spanne von -90 bis +90.");
        case -22:
            return text("Längengrad außerhalb der erlaubten Spanne von -180 bis +180.");
        case -23:
            return text("Wegpunktname enthält unerlaubte Zeichen.");
        case -24:
            return text("Kommentar zum Wegpunkt enthält nicht erlaubte Zeichen.");
        case -25:
            return text("Höhe des Wepunktes außerhalb der erlaubten Spanne von -199 bis 12192.");
        case -26:
            return text("Wegpunktname ist nicht eindeutig.");
        case -41:
            return text("Sinnloser Wegpunktindex in einer Route.");
        case -44:
            return text("Eine Route enthält einen Punkt gleich zwei mal direkt nebeneinander.");
        default:
            return text("Unbekannter Fehler aufgetreten.");
    }
}

// Has to succeed before download_, upload_ or library_ is used. The constructor sets library_
// after both pointers have been found, so a true answer covers all three.
bool GPSMagellan::haveLibrary() {
    if (library_) return true;
    lastError = text("DLL konnte nicht geladen werden.");
    return false;
}

// Picks the callbacks by direction: an upload reads `t` through the get functions, a download
// fills it through the put functions. The caller must have passed haveLibrary, and for an upload
// both counts and tables must be complete before the call.
bool GPSMagellan::transfer(bool upload, MagellanTransfer& t) {
    const int result =
        upload ? upload_(port, baud, magellanGetWaypoint, magellanGetRoute, magellanReportProgress, &t)
               : download_(port, baud, magellanPutWaypoint, magellanPutRoute, magellanReportProgress, &t);
    // The progress functions print to stdout, which may be buffered, so the lines are pushed out
    // once the transfer ends, whether or not it succeeded.
    std::fflush(stdout);
    if (result == 0) return true;
    lastError = codeText(result);
    return false;
}

std::vector<GPSRoute> GPSMagellan::routesOf(const MagellanTransfer& t) {
    std::vector<GPSRoute> routes;
    // The counts come with the downloaded data or from a caller of this static function, so they
    // are clamped to the table sizes before they serve as loop bounds.
    const int routeCount = std::clamp(t.routeCount, 0, MagellanTransfer::kRouteCapacity);
    const int waypointCount = std::clamp(t.waypointCount, 0, MagellanTransfer::kWaypointCapacity);
    for (int j = 0; j < routeCount; ++j) {
        const MagellanRouteRecord& r = t.routes[j];
        GPSRoute route(fieldText(r.name, sizeof r.name));
        const int n = std::clamp(r.count, 0, MagellanTransfer::kRoutePoints);
        for (int k = 0; k < n; ++k) {
            // Routes refer to waypoints by numbers that start at 1: number 1 is waypoints[0], and
            // with 5 waypoints 0 and 6 are skipped.
            const int number = r.waypoints[k];
            if (number < 1 || number > waypointCount) continue;
            const MagellanWaypointRecord& w = t.waypoints[number - 1];
            if (w.latitude == 0.0 && w.longitude == 0.0) continue;
            route.addWaypoint(waypointOf(w));
        }
        // A route whose points were all skipped is still returned, with its name and no points.
        routes.push_back(std::move(route));
    }
    return routes;
}

// Returns the waypoints that belong to no route. The first pass marks each number used by a route,
// the second copies the unmarked ones: with 3 waypoints and a route over 1 and 3, only the second
// is returned.
std::vector<GPSWaypoint> GPSMagellan::waypointsOf(const MagellanTransfer& t) {
    const int routeCount = std::clamp(t.routeCount, 0, MagellanTransfer::kRouteCapacity);
    const int waypointCount = std::clamp(t.waypointCount, 0, MagellanTransfer::kWaypointCapacity);
    std::vector<bool> onRoute(size_t(waypointCount), false);
    for (int j = 0; j < routeCount; ++j) {
        const int n = std::clamp(t.routes[j].count, 0, MagellanTransfer::kRoutePoints);
        for (int k = 0; k < n; ++k) {
            const int number = t.routes[j].waypoints[k];
            if (number >= 1 && number <= waypointCount) onRoute[size_t(number - 1)] = true;
        }
    }
    std::vector<GPSWaypoint> out;
    // A record with a latitude above 90 is left out as well, even if no route uses it.
    for (int i = 0; i < waypointCount; ++i)
        if (!onRoute[size_t(i)] && !(t.waypoints[i].latitude > 90)) out.push_back(waypointOf(t.waypoints[i]));
    return out;
}

// Puts all stored points into a single track in the order they arrived. The point constructor
// takes longitude first, the record holds latitude first.
GPSTrack GPSMagellan::trackOf(const MagellanTrackStore& store) {
    GPSTrack track(QStringLiteral("Track"));
    for (const MagellanTrackRecord& r : store.points)
        track.addPoint(GPSTrackPoint(r.longitude, r.latitude, r.altitude));
    return track;
}

// Returns a list with exactly one track, which has no points if the log was empty. The sink
// overload in GPSModels obtains its tracks through this method.
std::vector<GPSTrack>* GPSMagellan::loadAllTracks() {
    if (!haveLibrary()) return nullptr;
    auto down = reinterpret_cast<MagellanTrackFunction>(library_->resolve("DownloadTrackFromGPS"));
    if (!down) {
        lastError = text("DLL konnte nicht geladen werden.");
        return nullptr;
    }
    MagellanTrackStore store;
    const int result = down(port, baud, magellanPutTrackPoint, magellanReportTrackProgress, &store);
    std::fflush(stdout);
    // On failure the points received so far are dropped with the local store, so the caller never
    // gets part of a track.
    if (result != 0) {
        lastError = codeText(result);
        return nullptr;
    }
    return new std::vector<GPSTrack>{trackOf(store)};
}

// Sends the first `limit` points as one transfer and drops the rest. The caller must have passed
// haveLibrary, because library_ is used without a test.
bool GPSMagellan::uploadTrack(const GPSTrack& track, size_t limit) {
    auto up = reinterpret_cast<MagellanTrackFunction>(library_->resolve("UploadTrackToGPS"));
    if (!up) {
        lastError = text("DLL konnte nicht geladen werden.");
        return false;
    }
    MagellanTrackStore store;
    const size_t n = std::min(limit, track.points.size());
    for (size_t i = 0; i < n; ++i) {
        const GPSTrackPoint& p = track.points[i];
        // The last three fields get the same values for every point; only position and altitude
        // come from the track.
        store.points.push_back(MagellanTrackRecord{p.latitude, p.longitude, p.altitude, 10.0, 1, 0});
    }
    const int result = up(port, baud, magellanGetTrackPoint, magellanReportTrackProgress, &store);
    std::fflush(stdout);
    if (result == 0) return true;
    lastError = codeText(result);
    return false;
}

// Sends the track in full: maxTrackPoints is applied in sendTracks, not here.
bool GPSMagellan::sendTrack(GPSTrack track) {
    if (!haveLibrary()) return false;
    return uploadTrack(track, track.points.size());
}

// Runs one transfer per track and stops at the first failure, by which time the earlier tracks
// have already been sent. With distributeTrackPoints set and maxTrackPoints at 500, a track of
// 1200 points is cut to its first 500; with the flag off all 1200 go out.
bool GPSMagellan::sendTracks(const std::vector<GPSTrack>& tracks) {
    if (!haveLibrary()) return false;
    for (const GPSTrack& track : tracks) {
        // A limit below 1 is no limit: an empty track is not a sent one.
        size_t limit = track.points.size();
        if (distributeTrackPoints && maxTrackPoints >= 1 && limit > size_t(maxTrackPoints))
            limit = size_t(maxTrackPoints);
        if (!uploadTrack(track, limit)) return false;
    }
    return true;
}

std::vector<GPSRoute>* GPSMagellan::loadAllRoutes() {
    if (!haveLibrary()) return nullptr;
    // Each call starts with a new MagellanTransfer. The put functions expect the index to match
    // the count, so one still holding records would refuse index 0.
    auto t = std::make_unique<MagellanTransfer>();
    if (!transfer(false, *t)) return nullptr;
    // A transfer that succeeds but brings no routes is reported as a failure with its own text, so
    // the returned list has at least one route.
    if (t->routeCount == 0) {
        lastError = text("Keine Route gefunden.");
        return nullptr;
    }
    return new std::vector<GPSRoute>(routesOf(*t));
}

std::vector<GPSWaypoint>* GPSMagellan::loadAllWaypoints() {
    if (!haveLibrary()) return nullptr;
    auto t = std::make_unique<MagellanTransfer>();
    if (!transfer(false, *t)) return nullptr;
    if (t->waypointCount == 0) {
        lastError = text("Keine Wegpunkte gefunden.");
        return nullptr;
    }
    // The list can be empty without being an error: the test above looks at all waypoints, while
    // waypointsOf leaves out those used by routes.
    return new std::vector<GPSWaypoint>(waypointsOf(*t));
}

// Packs all routes into one transfer. The points of every route share the one waypoint table, and
// a point that occurs in two routes is stored twice, under two names.
bool GPSMagellan::sendRoutes(const std::vector<GPSRoute>& routes) {
    if (!haveLibrary()) return false;
    // Adds up the lengths after the cut to kRoutePoints, because that is what the loop below
    // writes. This check keeps its writes inside both tables.
    size_t total = 0;
    for (const GPSRoute& r : routes)
        total += std::min<size_t>(r.points.size(), MagellanTransfer::kRoutePoints);
    if (routes.size() > size_t(MagellanTransfer::kRouteCapacity) ||
        total > size_t(MagellanTransfer::kWaypointCapacity)) {
        lastError = text("Zu viele Routen oder Wegpunkte für das Gerät.");
        return false;
    }
    auto t = std::make_unique<MagellanTransfer>();
    // Number of waypoints already written by earlier routes. If the first route has 3 points, the
    // second starts with w = 3: its first point goes to waypoints[3], is named WP4 and is referred
    // to as number 4.
    int w = 0;
    for (size_t j = 0; j < routes.size(); ++j) {
        const GPSRoute& route = routes[j];
        MagellanRouteRecord& r = t->routes[j];
        putText(r.name, route.name, 7);
        const int n = int(std::min<size_t>(route.points.size(), MagellanTransfer::kRoutePoints));
        r.count = n;
        for (int k = 0; k < n; ++k) {
            // The running record number names the point: unique on the unit.
            const QString name = QStringLiteral("WP%1").arg(w + k + 1);
            // The generated name also replaces the comment, so the point's own name is not sent.
            t->waypoints[w + k] = waypointRecord(route.points[size_t(k)], name, name);
            r.waypoints[k] = w + k + 1;
        }
        w += n;
    }
    t->waypointCount = w;
    t->routeCount = int(routes.size());
    return transfer(true, *t);
}

// Unlike sendRoutes, this keeps the points' own names, cut to 7 characters, and uses them as
// comments too. Points beyond kRoutePoints are dropped without an error.
bool GPSMagellan::sendRoute(GPSRoute route) {
    if (!haveLibrary()) return false;
    auto t = std::make_unique<MagellanTransfer>();
    MagellanRouteRecord& r = t->routes[0];
    putText(r.name, route.name, 7);
    const int n = int(std::min<size_t>(route.points.size(), MagellanTransfer::kRoutePoints));
    r.count = n;
    for (int k = 0; k < n; ++k) {
        const GPSWaypoint& p = route.points[size_t(k)];
        t->waypoints[k] = waypointRecord(p, p.name(), p.name());
        r.waypoints[k] = k + 1;
    }
    t->waypointCount = n;
    t->routeCount = 1;
    return transfer(true, *t);
}

// Refuses a list that is too long as a whole instead of cutting it. Here the waypoint's own
// comment is sent, not its name as in the route uploads.
bool GPSMagellan::sendWaypoints(const std::vector<GPSWaypoint>& waypoints) {
    if (!haveLibrary()) return false;
    if (waypoints.size() > size_t(MagellanTransfer::kWaypointCapacity)) {
        lastError = text("Zu viele Routen oder Wegpunkte für das Gerät.");
        return false;
    }
    auto t = std::make_unique<MagellanTransfer>();
    for (size_t i = 0; i < waypoints.size(); ++i)
        t->waypoints[i] = waypointRecord(waypoints[i], waypoints[i].name(), waypoints[i].comment());
    t->waypointCount = int(waypoints.size());
    return transfer(true, *t);
}

// Goes through the list version, so the library and capacity checks apply here too.
bool GPSMagellan::sendWaypoint(GPSWaypoint waypoint) { return sendWaypoints({waypoint}); }

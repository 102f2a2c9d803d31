/*
 * Answers the program's GPS requests by turning GPS records into single point exchanges over a
 * NavibeLink and back. A transfer gets its link from connect(), repeats or checks each exchange,
 * and passes the link to disconnect() on success, failure and cancel alike. The link is local to
 * one transfer; what outlasts it are the port settings and lastError. Loaders that return a
 * pointer hand ownership of the list to the caller, with null meaning failure or cancel.
 */
#include "GPSModels/GPSNavibe.h"

#include <QCoreApplication>

namespace {
// The German source text is also the lookup key in the "GPSNavibe" context, so rewording a message
// detaches it from its translations.
QString text(const char* source) { return QCoreApplication::translate("GPSNavibe", source); }
}  // namespace

GPSNavibe::GPSNavibe() {
    port = 1;
    baud = 115200;
    maxTrackPoints = 500;
    maxRoutePoints = 100;
    connectionType = 2;
    distributeTrackPoints = true;
    distributeRoutePoints = true;
}

QString GPSNavibe::deviceName() { return QStringLiteral("Navibe GPS"); }

bool GPSNavibe::supportsTracks() { return true; }
bool GPSNavibe::canLoadSingleTrack() { return false; }
bool GPSNavibe::canCountTracks() { return true; }

// Runs a complete download and counts the result. A unit without points gives 0, while a failed or
// cancelled download gives -1.
int GPSNavibe::trackCount() {
    const std::unique_ptr<std::vector<GPSTrack>> tracks(loadAllTracks());
    return tracks ? int(tracks->size()) : -1;
}
bool GPSNavibe::supportsRoutes() { return true; }
bool GPSNavibe::canLoadSingleRoute() { return true; }
bool GPSNavibe::canSendRoutes() { return true; }
bool GPSNavibe::supportsWaypoints() { return true; }
bool GPSNavibe::canCountWaypoints() { return false; }
int GPSNavibe::waypointCount() { return -1; }
bool GPSNavibe::canLoadSingleWaypoint() { return false; }
bool GPSNavibe::canSendWaypoints() { return true; }
bool GPSNavibe::supportsSerialConnection() { return true; }
bool GPSNavibe::supportsUSBConnection() { return false; }
bool GPSNavibe::supportsTracking() { return true; }

std::unique_ptr<NavibeLink> GPSNavibe::connect() {
    auto link = std::make_unique<NavibeLink>(timing, opener);
    if (!link->open(port, baud, 8, 0, 0)) {
        // The device name is looked up only when no opener is set. An opener therefore gets the
        // plain "cannot be opened" text, never the one saying that nothing is connected.
        const QString device = opener ? QString() : SerialPortMap::device(port);
        if (!opener && device.isEmpty())
            lastError = text("An der Schnittstelle COM%1 ist kein Gerät angeschlossen.").arg(port);
        else if (device.isEmpty())
            lastError = text("Die Schnittstelle COM%1 kann nicht geöffnet werden.").arg(port);
        else
            lastError = text("Die Schnittstelle COM%1 (%2) kann nicht geöffnet werden.").arg(port).arg(device);
        return nullptr;
    }
    link->setTransferMode(true);
    return link;
}

void GPSNavibe::noAnswer() { lastError = text("Das Navibe-GPS an COM%1 antwortet nicht.").arg(port); }

// Sets no lastError on failure: the caller words the problem once its attempts are used up.
bool GPSNavibe::reconnect(NavibeLink& link) {
    link.close();
    if (!link.open(port, baud, 8, 0, 0)) return false;
    link.setTransferMode(true);
    return true;
}

// Transfer mode must end before close(), while the port can still carry the request.
void GPSNavibe::disconnect(NavibeLink& link) {
    link.setTransferMode(false);
    link.close();
}

std::vector<GPSTrack>* GPSNavibe::loadAllTracks() {
    if (!tracksSupported()) return nullptr;
    auto link = connect();
    if (!link) return nullptr;
    qint64 n = -1;
    // A negative count means no answer and is asked for again, up to kAttempts times. Zero is a
    // valid count and ends the loop.
    for (int attempt = 0; attempt < kAttempts && n < 0; ++attempt) n = link->trackPointCount();
    if (n < 0) {
        noAnswer();
        disconnect(*link);
        return nullptr;
    }
    // Checked before the loop, which also keeps the casts of n to int within range.
    if (n > kMaxStoredPoints) {
        lastError = text("Das GPS meldet %1 Trackpunkte, gelesen werden höchstens %2.").arg(n).arg(kMaxStoredPoints);
        disconnect(*link);
        return nullptr;
    }
    auto tracks = std::make_unique<std::vector<GPSTrack>>();
    GPSTrack current(QStringLiteral("Track"));
    for (int index = 0; index < int(n); ++index) {
        if (!reportProgress(index, n)) {
            disconnect(*link);
            return nullptr;
        }
        GPSTrackPoint point;
        bool startsTrack = false;
        bool read = false;
        // Ten reads at most, with the port reopened between them, so nine times at most; after the
        // last failed read a reopening would serve nothing.
        for (int attempt = 0; attempt < kAttempts && !read; ++attempt) {
            read = link->readTrackPoint(index, point, startsTrack);
            if (!read && attempt + 1 < kAttempts) reconnect(*link);
        }
        if (!read) {
            lastError = text("Trackpunkt %1 konnte nicht gelesen werden.").arg(index + 1);
            disconnect(*link);
            return nullptr;
        }
        // A mark closes the track before it. The first point's mark finds current empty and so
        // yields no empty track: five points with marks at 0 and 3 become tracks of three and two
        // points.
        if (startsTrack && !current.points.empty()) {
            tracks->push_back(std::move(current));
            current = GPSTrack(QStringLiteral("Track"));
        }
        current.addPoint(point);
    }
    // No mark follows the last track, so it is stored here.
    if (!current.points.empty()) tracks->push_back(std::move(current));
    disconnect(*link);
    // The answer is ignored, since the list is already complete.
    reportProgress(n, n);
    return tracks.release();
}

// Index 0 is the only route. Points are collected aside and appended after the last slot was read,
// so a failure or cancel leaves the caller's route unchanged.
bool GPSNavibe::loadRoute(int index, GPSRoute& route) {
    if (!routesSupported() || index != 0) return false;
    auto link = connect();
    if (!link) return false;
    std::vector<GPSWaypoint> points;
    for (int slot = 1; slot <= kRouteSlots; ++slot) {
        if (!reportProgress(slot - 1, kRouteSlots)) {
            disconnect(*link);
            return false;
        }
        double lon = 0, lat = 0;
        bool present = false, read = false;
        for (int attempt = 0; attempt < kAttempts && !read; ++attempt)
            read = link->readRoutePoint(slot, lon, lat, present);
        if (!read) {
            lastError = text("Der Routenpunkt %1 konnte nicht gelesen werden.").arg(slot);
            disconnect(*link);
            return false;
        }
        // Empty slots are skipped and gaps close up: slots 1, 2 and 5 filled give three
        // consecutive points.
        if (present) points.emplace_back(QString(), lon, lat);
    }
    disconnect(*link);
    for (GPSWaypoint& p : points) route.addWaypoint(std::move(p));
    return true;
}

// A unit with no route points gives a list holding one empty route, not an empty list.
std::vector<GPSRoute>* GPSNavibe::loadAllRoutes() {
    if (!routesSupported()) return nullptr;
    GPSRoute route(QStringLiteral("Route"));
    if (!loadRoute(0, route)) return nullptr;
    return new std::vector<GPSRoute>{std::move(route)};
}

bool GPSNavibe::sendRoute(GPSRoute route) {
    if (!routesSupported()) return false;
    auto link = connect();
    if (!link) return false;
    // All 99 slots are written, not just the filled ones, or the tail of a longer earlier route
    // would remain. A route of three points fills slots 1 to 3, and slots 4 to 99 get 199/99,
    // which lies outside any real position.
    for (int slot = 1; slot <= kRouteSlots; ++slot) {
        if (!reportProgress(slot - 1, kRouteSlots)) {
            disconnect(*link);
            return false;
        }
        // Slots count from 1 and points from 0, so slot 1 takes points[0].
        const bool filled = size_t(slot) <= route.points.size();
        const double lon = filled ? route.points[size_t(slot - 1)].longitude : 199;
        const double lat = filled ? route.points[size_t(slot - 1)].latitude : 99;
        if (!link->writeRoutePoint(slot, lon, lat)) {
            lastError = text("Die Route konnte nicht auf das Gerät geschrieben werden.");
            disconnect(*link);
            return false;
        }
    }
    disconnect(*link);
    return true;
}

bool GPSNavibe::sendRoutes(const std::vector<GPSRoute>& routes) {
    if (!routesSupported()) return false;
    if (routes.empty()) {
        lastError = text("Keine Routen zum Übertragen ausgewählt.");
        return false;
    }
    return sendRoute(routes.front());
}

bool GPSNavibe::loadWaypoint(int index, GPSWaypoint& waypoint) {
    if (!waypointsSupported() || index < 0 || index >= kRouteSlots) return false;
    auto link = connect();
    if (!link) return false;
    double lon = 0, lat = 0;
    bool present = false;
    const bool read = link->readRoutePoint(index + 1, lon, lat, present);
    disconnect(*link);
    if (!read) noAnswer();
    if (!read || !present) return false;
    waypoint.longitude = lon;
    waypoint.latitude = lat;
    return true;
}

std::vector<GPSWaypoint>* GPSNavibe::loadAllWaypoints() {
    if (!waypointsSupported()) return nullptr;
    auto link = connect();
    if (!link) return nullptr;
    NavibeLink::Waypoints w;
    const bool read = link->readWaypoints(w);
    // Closing before the result is checked covers both outcomes with one call.
    disconnect(*link);
    if (!read) {
        noAnswer();
        return nullptr;
    }
    auto list = new std::vector<GPSWaypoint>;
    static const char* const names[4] = {"A", "B", "C", "D"};
    // Unused slots are recognised by values beyond real degrees; the limits 98 and 198 sit just
    // below the 99 and 199 that sendRoute writes. Names keep the slot visible: with A and C in
    // use, the list has two entries, "A" and "C".
    for (int i = 0; i < 4; ++i)
        if (w.latitude[i] < 98 && w.longitude[i] < 198)
            list->emplace_back(QString::fromLatin1(names[i]), w.longitude[i], w.latitude[i]);
    return list;
}

bool GPSNavibe::writeWaypointsFrom(const std::vector<GPSWaypoint>& entries) {
    auto link = connect();
    if (!link) return false;
    NavibeLink::Waypoints w;
    // Slots without an entry keep what the unit holds, so they must be known
    // before anything is written.
    if (!link->readWaypoints(w)) {
        noAnswer();
        disconnect(*link);
        return false;
    }
    // Entries go to slots by position, not by name: two entries replace A and B, while C and D are
    // written back as read.
    for (size_t i = 0; i < entries.size() && i < 4; ++i) {
        w.longitude[i] = entries[i].longitude;
        w.latitude[i] = entries[i].latitude;
    }
    const bool written = link->writeWaypoints(w);
    disconnect(*link);
    if (!written) lastError = text("Die Wegpunkte konnten nicht auf das Gerät geschrieben werden.");
    return written;
}

bool GPSNavibe::sendWaypoint(GPSWaypoint waypoint) {
    if (!waypointsSupported()) return false;
    return writeWaypointsFrom({waypoint});
}

bool GPSNavibe::sendWaypoints(const std::vector<GPSWaypoint>& waypoints) {
    if (!waypointsSupported()) return false;
    // An empty list succeeds without opening the port, whereas sendRoutes reports an error for
    // one.
    if (waypoints.empty()) return true;
    return writeWaypointsFrom(waypoints);
}

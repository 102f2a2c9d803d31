// Lines built from GPS tracks and routes, and lines turned into tracks and
// routes for devices and files, with the splitting of long lines and the
// naming rules that keep names unique on the target.

#include "LCGeoObj/Path.h"
#include "UtilsLib/SimplifyPolyline.h"

#include <QCoreApplication>

#include <optional>
#include <set>

// An empty step means no reports and no way to cancel.
Path::Path(const GPSTrack& track) : Path(track, {}) {}

// step hears the number of points read after each 10,000 and once more at the end: 25,000 points
// give 10,000, 20,000 and 25,000. When it returns false the constructor just returns, so the
// object exists but its segments were not built here; a caller that cancelled must not use it as a
// finished line.
Path::Path(const GPSTrack& track, const std::function<bool(qsizetype done)>& step) {
    init();
    applyKindStyles(kLine);
    setName(track.name);
    points_.reserve(track.points.size());
    qsizetype done = 0;
    for (const GPSTrackPoint& p : track.points) {
        addPoint(PathPoint(p), true);
        if (++done % 10'000 == 0 && step && !step(done)) return;
    }
    if (step && !step(done)) return;
    // The points were added with noUpdate, so the work they skipped is done once here, before the
    // segments are built.
    changeCounter_ += 2;
    updateBridgeHeights();
    buildSegments();
    exportAsGPXRoute_ = false;
}

Path::Path(const GPSRoute& route) {
    init();
    applyKindStyles(kLine);
    for (const GPSWaypoint& w : route.points) addPoint(PathPoint(w), true);
    setName(route.name);
    changeCounter_ += 2;
    updateBridgeHeights();
    buildSegments();
}

GPSTrack Path::toGPSTrack() const {
    GPSTrack track(name());
    for (const auto& p : points_) track.addPoint(p->toGPSTrackPoint());
    return track;
}

std::vector<GPSTrack> Path::toGPSTracks(int maximum) const {
    std::vector<GPSTrack> tracks;
    std::optional<GPSTrack> open;
    int number = 0;
    for (int i = 0; i < pointCount(); ++i) {
        if (!open)
            open.emplace(QCoreApplication::translate("Path", "%1_%2", "Format für GPS-Track-Namen")
                             .arg(name())
                             .arg(++number));
        open->addPoint(points_[static_cast<size_t>(i)]->toGPSTrackPoint());
        // A track is closed when full or at the last point, and opened only when a point is at
        // hand, so none is empty. With a maximum of 10, 25 points give tracks 1 and 2 with 10
        // points and track 3 with 5; a maximum of 0 gives one track, which still carries the
        // number 1.
        if ((maximum > 0 && static_cast<int>(open->points.size()) >= maximum) || i == pointCount() - 1) {
            tracks.push_back(std::move(*open));
            open.reset();
        }
    }
    return tracks;
}

void Path::toGPSTracksNumbered(std::vector<GPSTrack>& list, int maximum) const {
    const int n = maximum < 1 ? 1000000 : maximum;
    int k = 0;
    for (int start = 0; start < pointCount(); start += n) {
        ++k;
        // Here the first part keeps the plain name and the numbers start with the second: Name,
        // Name2, Name3.
        GPSTrack track(k == 1 ? name() : name() + QString::number(k));
        for (int i = start; i < std::min(start + n, pointCount()); ++i)
            track.addPoint(points_[static_cast<size_t>(i)]->toGPSTrackPoint());
        list.push_back(std::move(track));
    }
}

QString Path::waypointBase(char prefix) const {
    QString base = QStringLiteral("WP");
    if (prefix != 0) base += QLatin1Char(prefix);
    return base;
}

namespace {

// The waypoint's name, or with a number when the name is used: the check
// restarts after each change.
QString uniqueWaypointName(const QString& stem, const std::set<QString>& used) {
    // The number is put on the stem, not on the last try: with WP and WP1 in use the result is
    // WP2.
    QString candidate = stem;
    int counter = 0;
    while (used.count(candidate)) candidate = stem + QString::number(++counter);
    return candidate;
}

}  // namespace

GPSRoute Path::toGPSRoute(char prefix) const {
    GPSRoute route(name());
    std::set<QString> used;
    const QString base = waypointBase(prefix);
    for (const auto& p : points_) {
        GPSWaypoint w = p->toGPSWaypoint();
        // Unnamed waypoints share one base, so without a prefix the first becomes WP and the
        // second WP1, as long as no named waypoint has taken these.
        const QString stem = w.name().isEmpty() ? base : w.name();
        const QString name = uniqueWaypointName(stem, used);
        used.insert(name);
        w.setName(name);
        route.addWaypoint(w);
    }
    return route;
}

std::vector<GPSRoute> Path::toGPSRoutes(char prefix, int maximum) const {
    std::vector<GPSRoute> routes;
    std::optional<GPSRoute> open;
    // One set serves all parts, so a waypoint name is used once over all the routes and not just
    // within one.
    std::set<QString> used;
    const QString base = waypointBase(prefix);
    int number = 0;
    for (int i = 0; i < pointCount(); ++i) {
        if (!open) open.emplace(name() + QLatin1Char('_') + QString::number(++number));
        GPSWaypoint w = points_[static_cast<size_t>(i)]->toGPSWaypoint();
        const QString stem = w.name().isEmpty() ? base : w.name();
        const QString name = uniqueWaypointName(stem, used);
        used.insert(name);
        w.setName(name);
        open->addWaypoint(w);
        if ((maximum > 0 && static_cast<int>(open->points.size()) >= maximum) || i == pointCount() - 1) {
            routes.push_back(std::move(*open));
            open.reset();
        }
    }
    return routes;
}

void Path::toGPSRoutesForDevice(std::vector<GPSRoute>& routes, char prefix, int maximum, bool reduce) const {
    std::set<QString> routeNames;
    std::set<QString> waypointNames;
    // Names already in the list count as taken, so several lines can be added in turn to one list.
    for (const GPSRoute& r : routes) {
        routeNames.insert(r.name);
        for (const GPSWaypoint& w : r.points) waypointNames.insert(w.name());
    }
    QString routeName = name();
    if (routeNames.count(routeName))
        for (int k = 1;; ++k)
            if (!routeNames.count(name() + QString::number(k))) {
                routeName = name() + QString::number(k);
                break;
            }
    routeNames.insert(routeName);

    const int limit = maximum < 1 ? 1000000 : maximum;
    std::vector<bool> keep(points_.size(), true);
    // Too many points are thinned out here rather than spread over several routes; without reduce
    // the route keeps them all.
    if (reduce && pointCount() > limit) {
        std::vector<P3D> positions;
        positions.reserve(points_.size());
        for (const auto& p : points_) {
            // Heights are left at 0, so only the shape in the plane decides which points go.
            const P2D q = p->get2DPosition();
            positions.emplace_back(q.x, q.y, 0.0);
        }
        simplifyPolyline(positions, keep, limit);
    }

    GPSRoute route(routeName);
    const QString base = waypointBase(prefix);
    // Unnamed waypoints are numbered from 1, so the first is WP1 and not WP. The counter runs on
    // from point to point, so numbers already tried are not tried again.
    int counter = 1;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (!keep[i]) continue;
        GPSWaypoint w = points_[i]->toGPSWaypoint();
        QString wpName = w.name();
        if (!wpName.isEmpty()) {
            if (waypointNames.count(wpName))
                for (int k = 1;; ++k)
                    if (!waypointNames.count(w.name() + QString::number(k))) {
                        wpName = w.name() + QString::number(k);
                        break;
                    }
        } else {
            while (waypointNames.count(base + QString::number(counter))) ++counter;
            wpName = base + QString::number(counter);
            ++counter;
        }
        waypointNames.insert(wpName);
        w.setName(wpName);
        route.addWaypoint(w);
    }
    routes.push_back(std::move(route));
}

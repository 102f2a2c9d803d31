/*
 * Keeps a line vertex's geographic and 2D map positions in step and moves its data to and from
 * XML, GPS records and German time text. The 2D position is a cache stamped with the projection it
 * was made for: the position setters renew the stamp, while get2DPosition and assignment convert
 * again when it no longer matches CoordManager. Each measured value has a presence flag, which
 * interpolation, checksum and saving test before they use the value. load sets flags but does not
 * clear them, so it expects a point in its constructed state.
 */
#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/GeoPositionCheck.h"

#include "GPSModels/GPSRecords.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "UtilsLib/XML_File.h"
#include "coords/CoordManager.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cstring>

namespace {

// Values at or below this read from a file stand for "absent".
constexpr double kAbsentBelow = -990000.0;
// Default that load passes for a missing key. It must stay below kAbsentBelow, or a missing value
// would be taken as a measured one.
constexpr double kAbsentValue = -1000000.0;

// Low half of the double's 64-bit pattern, the fine end of the mantissa. memcpy reads the pattern
// without breaking the aliasing rules.
std::uint32_t lowBits(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<std::uint32_t>(bits);
}

}  // namespace

// --- Time text -----------------------------------------------------------------------------------------

namespace {

const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

}  // namespace

QString PathPoint::timeText(const QDateTime& t) {
    if (!t.isValid()) return QString();
    return german().toString(t, QStringLiteral("h:mm:ss, dddd, d.M.yyyy"));
}

QDateTime PathPoint::timeFromText(const QString& text, const QDateTime& like) {
    // The patterns check only the shape and digit counts; whether such a time or day exists is
    // decided below by QTime and QDate.
    static const QRegularExpression timePart(QStringLiteral("^([0-9]{1,2}):([0-9]{2}):([0-9]{2})$"));
    static const QRegularExpression datePart(QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})$"));
    const QStringList parts = text.split(QLatin1Char(','));
    // Two parts are time and date, three have the weekday between them: "9:05:07, 3.8.2026" or
    // "9:05:07, Montag, 3.8.2026".
    if (parts.size() != 2 && parts.size() != 3) return {};
    const QRegularExpressionMatch t = timePart.match(parts.front().trimmed());
    const QRegularExpressionMatch d = datePart.match(parts.back().trimmed());
    if (!t.hasMatch() || !d.hasMatch()) return {};
    if (parts.size() == 3) {
        const QString weekday = parts[1].trimmed();
        bool known = false;
        // Qt numbers the weekdays from 1 for Monday to 7 for Sunday. The name must be a German
        // weekday, but it is not compared with the date.
        for (int day = 1; day <= 7 && !known; ++day)
            known = weekday.compare(german().dayName(day, QLocale::LongFormat), Qt::CaseInsensitive) == 0;
        if (!known) return {};
    }
    const QTime time(t.captured(1).toInt(), t.captured(2).toInt(), t.captured(3).toInt());
    const QDate date(d.captured(3).toInt(), d.captured(2).toInt(), d.captured(1).toInt());
    // Rejects text that fits the patterns but names no real moment, such as 25:00:00 or 31.2.2026.
    if (!time.isValid() || !date.isValid()) return {};
    if (!like.isValid()) return QDateTime(date, time, Qt::LocalTime);
    // A named time zone needs its own constructor; the one below carries just a time spec and an
    // offset in seconds, which counts for OffsetFromUTC alone.
    if (like.timeSpec() == Qt::TimeZone) return QDateTime(date, time, like.timeZone());
    return QDateTime(date, time, like.timeSpec(),
                     like.timeSpec() == Qt::OffsetFromUTC ? like.offsetFromUtc() : 0);
}

PathPoint::PathPoint(const PathPoint& other) { *this = other; }

PathPoint& PathPoint::operator=(const PathPoint& o) {
    if (this == &o) return *this;
    lon_ = o.lon_;
    lat_ = o.lat_;
    linkId_ = o.linkId_;
    height_ = o.height_;
    inclination_ = o.inclination_;
    speed_ = o.speed_;
    pulse_ = o.pulse_;
    watt_ = o.watt_;
    rpm_ = o.rpm_;
    time_ = o.time_;
    link_ = o.link_;
    bridgeMode_ = o.bridgeMode_;
    bridgeHeight_ = o.bridgeHeight_;
    hasHeight_ = o.hasHeight_;
    hasInclination_ = o.hasInclination_;
    hasSpeed_ = o.hasSpeed_;
    hasPulse_ = o.hasPulse_;
    hasWatt_ = o.hasWatt_;
    hasRPM_ = o.hasRPM_;
    hasLinkId_ = o.hasLinkId_;
    marked_ = o.marked_;
    flags_ = o.flags_;
    // The cached 2D position is taken when it was made for the current
    // projection (a new point has none of its own to compare with).
    if (o.projectionCurrent()) {
        x_ = o.x_;
        y_ = o.y_;
        projSystem_ = o.projSystem_;
        projZone_ = o.projZone_;
    } else {
        // The source's cache belongs to another projection, so the 2D position is worked out from
        // the longitude and latitude copied above. The source itself stays unchanged.
        const P2D p = CoordManager::instance()->convertGeoTo2D(lon_, lat_, true);
        x_ = p.x;
        y_ = p.y;
        updateProjectionKey();
    }
    return *this;
}

PathPoint::PathPoint(const GPSTrackPoint& p) {
    // The setters also raise the presence flags, so a value the record lacks stays marked as
    // absent.
    setGeoPosition(p.longitude, p.latitude);
    if (p.hasTime) setDateTime(p.time());
    if (p.hasSpeed) setSpeed(p.speed);
    if (p.hasAltitude) setHeight(p.altitude);
    if (p.hasHeartRate) setPulse(p.heartRate);
    if (p.hasCadence) setRPM(p.cadence);
}

PathPoint::PathPoint(const GPSWaypoint& p) {
    setGeoPosition(p.longitude, p.latitude);
    if (p.hasAltitude) setHeight(p.altitude);
}

void PathPoint::reset() {
    const PathPoint fresh;
    *this = fresh;
    // The assignment has just converted the fresh point's position and stamped it as current.
    // These lines take that back, so the cache counts as not yet made, as after construction.
    x_ = y_ = 0.0;
    projSystem_ = -1;
    projZone_ = 255;
}

void PathPoint::updateProjectionKey() {
    const CoordManager* cm = CoordManager::instance();
    projSystem_ = cm->system2D;
    projZone_ = static_cast<std::uint8_t>(cm->zone2D);
}

bool PathPoint::projectionCurrent() const {
    const CoordManager* cm = CoordManager::instance();
    // The zone is compared in the 8-bit form in which updateProjectionKey stores it; comparing it
    // unconverted could miss a match.
    return projSystem_ == cm->system2D && projZone_ == static_cast<std::uint8_t>(cm->zone2D);
}

// Both setters leave a 2D position made for the current projection and say
// so: converting it once more from the geographic position would move it by
// the datum shift's round-trip misfit (about a centimetre).
void PathPoint::setGeoPosition(double lon, double lat) {
    lon_ = lon;
    lat_ = lat;
    const P2D p = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
    x_ = p.x;
    y_ = p.y;
    updateProjectionKey();
}

void PathPoint::set2DPosition(double x, double y) {
    x_ = x;
    y_ = y;
    const P2D g = CoordManager::instance()->convert2DToGeo(x, y, true);
    lon_ = g.x;
    lat_ = g.y;
    updateProjectionKey();
}

void PathPoint::setPositions(double lon, double lat, double x, double y) {
    lon_ = lon;
    lat_ = lat;
    x_ = x;
    y_ = y;
    updateProjectionKey();
}

// Not const, because it may renew the cache. cached2DPosition returns the same fields without this
// check.
P2D PathPoint::get2DPosition() {
    if (!projectionCurrent()) {
        const P2D p = CoordManager::instance()->convertGeoTo2D(lon_, lat_, true);
        x_ = p.x;
        y_ = p.y;
        updateProjectionKey();
    }
    return P2D(x_, y_);
}

P2D PathPoint::getModelPosition() { return CoordManager::instance()->addOrigin(get2DPosition()); }

void PathPoint::swapBridgeEnd() {
    if (bridgeMode_ == 3)
        bridgeMode_ = 4;
    else if (bridgeMode_ == 4)
        bridgeMode_ = 3;
}

GPSTrackPoint PathPoint::toGPSTrackPoint() const {
    GPSTrackPoint p(lon_, lat_);
    // A device that keeps heights gets the line's.
    if (hasHeight_) {
        p.altitude = height_;
        p.hasAltitude = true;
    }
    return p;
}

GPSWaypoint PathPoint::toGPSWaypoint() const {
    QString name;
    if (hasLinkId_) {
        LCGeoObject* o = GeoObjectManager::instance()->findObjectById(linkId_);
        // The type test must come before the cast: type 0 is what allows the object to be treated
        // as a POI. Without a link, or with another type, the name stays empty.
        if (o && o->geoObjectType() == 0) {
            const POI* poi = static_cast<const POI*>(o);
            const int t = poi->drawType2D();
            name = (t == 0 || t == 2) ? poi->name() : poi->text(0, nullptr);
        }
    }
    return GPSWaypoint(name, lon_, lat_);
}

// Each field is read from a and b before it is overwritten, so a or b may be this point itself.
// Bridge state, file link, flags and projection stamp keep what this point had.
void PathPoint::interpolate(const PathPoint& a, const PathPoint& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    lon_ = a.lon_ * (1.0 - t) + b.lon_ * t;
    lat_ = a.lat_ * (1.0 - t) + b.lat_ * t;
    x_ = a.x_ * (1.0 - t) + b.x_ * t;
    y_ = a.y_ * (1.0 - t) + b.y_ * t;
    if (!a.time_.isNull() && !b.time_.isNull()) {
        const qint64 days = a.time_.date().daysTo(b.time_.date());
        // Whole days plus the difference of the times of day, which may be negative. From 23:59:50
        // to 0:00:10 the next day gives 86400000 - 86380000 = 20000 ms, so t = 0.5 lands on
        // midnight.
        const qint64 span = days * 86400000LL + a.time_.time().msecsTo(b.time_.time());
        time_ = a.time_.addMSecs(static_cast<qint64>(t * static_cast<double>(span)));
    }
    auto mix = [t](double va, double vb) { return va * (1.0 - t) + vb * t; };
    // A value exists between two points only when both ends have it; one end alone gives nothing
    // to mix.
    hasHeight_ = a.hasHeight_ && b.hasHeight_;
    if (hasHeight_) height_ = mix(a.height_, b.height_);
    hasInclination_ = a.hasInclination_ && b.hasInclination_;
    if (hasInclination_) inclination_ = mix(a.inclination_, b.inclination_);
    hasSpeed_ = a.hasSpeed_ && b.hasSpeed_;
    if (hasSpeed_) speed_ = mix(a.speed_, b.speed_);
    hasPulse_ = a.hasPulse_ && b.hasPulse_;
    if (hasPulse_) pulse_ = mix(a.pulse_, b.pulse_);
    hasWatt_ = a.hasWatt_ && b.hasWatt_;
    if (hasWatt_) watt_ = mix(a.watt_, b.watt_);
    hasRPM_ = a.hasRPM_ && b.hasRPM_;
    if (hasRPM_) rpm_ = mix(a.rpm_, b.rpm_);
    clearLinkId();
    marked_ = a.marked_ || b.marked_;
}

void PathPoint::addToChecksum(std::uint64_t fp[8], int i) const {
    // The factor makes the result depend on a point's place in the line, since XOR alone ignores
    // order. It starts at 1 because a factor of 0 would wipe out the first point's values.
    const double f = static_cast<double>(i) + 1.0;
    auto add = [&](int slot, double v) { fp[slot] ^= lowBits(v * f); };
    add(0, lon_);
    add(1, lat_);
    if (hasHeight_) add(2, height_);
    if (hasInclination_) add(3, inclination_);
    if (hasSpeed_) add(4, speed_);
    if (hasPulse_) add(5, pulse_);
    if (hasWatt_) add(6, watt_);
    if (hasRPM_) add(7, rpm_);
}

void PathPoint::save(XML_File& e) const {
    e.writeP2D(QStringLiteral("GeoPosition"), P2D(lon_, lat_));
    if (!link_.isEmpty()) e.writeString(QStringLiteral("Link"), link_);
    if (!time_.isNull()) e.writeDateTime(QStringLiteral("DateTime"), time_);
    // Values that are not finite are left out like unset ones.
    auto value = [&e](const char* key, double v, bool has) {
        // The presence flag itself is not written: load recognises an absent value by its missing
        // key.
        if (has && geocheck::finite(v)) e.writeDouble(QLatin1String(key), v);
    };
    value("Height", height_, hasHeight_);
    value("Inclination", inclination_, hasInclination_);
    value("Speed", speed_, hasSpeed_);
    value("Pulse", pulse_, hasPulse_);
    value("Watt", watt_, hasWatt_);
    value("RPM", rpm_, hasRPM_);
    if (hasLinkId_) e.writeUInt64(QStringLiteral("LinkID"), linkId_);
    if (bridgeMode_ != 0) e.writeInt(QStringLiteral("BridgeMode"), bridgeMode_);
}

void PathPoint::load(XML_File& e) {
    // The point's keys are its element's direct children (the handle is the
    // point's own list entry, so the caller loses nothing by the setting).
    e.setDirectValues(true);
    const P2D g = e.readP2D(QStringLiteral("GeoPosition"), P2D(0.0, 0.0));
    setGeoPosition(g.x, g.y);
    link_ = e.readString(QStringLiteral("Link"), QString());
    time_ = e.readDateTime(QStringLiteral("DateTime"), QDateTime());
    // The keys as literals: a QString made from Latin-1 per key and point
    // would cost an allocation each.
    auto value = [&e](const QString& key, double& v, bool& flag) {
        const double read = e.readDouble(key, kAbsentValue);
        // A height of -5.0 passes, the default -1000000.0 does not, and neither does NaN, as it
        // fails every comparison. A rejected value leaves both v and flag untouched.
        if (read > kAbsentBelow) {
            v = read;
            flag = true;
        }
    };
    value(QStringLiteral("Height"), height_, hasHeight_);
    value(QStringLiteral("Inclination"), inclination_, hasInclination_);
    value(QStringLiteral("Speed"), speed_, hasSpeed_);
    value(QStringLiteral("Pulse"), pulse_, hasPulse_);
    value(QStringLiteral("Watt"), watt_, hasWatt_);
    value(QStringLiteral("RPM"), rpm_, hasRPM_);
    const int64_t id = e.readInt64(QStringLiteral("LinkID"), -1);
    // 0 is what clearLinkId stores and -1 stands for a missing key, so neither makes a link.
    if (id > 0) setLinkId(static_cast<LCGUID>(id));
    const int mode = e.readInt(QStringLiteral("BridgeMode"), -1);
    // save leaves out mode 0, so a missing key means no bridge.
    bridgeMode_ = mode == -1 ? 0 : mode;
}

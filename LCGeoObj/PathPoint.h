#pragma once
// One vertex of a line: a geographic position with its cached position in the
// 2D map model, a time stamp, optional measured values (height, inclination,
// speed, pulse, power, cadence) each with its presence flag, an optional link
// to a point object, a file or URL link and the point's bridge state. A value
// whose flag is off has no meaning: it is neither saved nor interpolated.

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/Points.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

class GPSTrackPoint;
class GPSWaypoint;
class XML_File;

class PathPoint {
public:
    PathPoint() = default;
    // Copies every field; the cached 2D position is recomputed when it was
    // made for another projection than the current one.
    PathPoint(const PathPoint& other);
    PathPoint& operator=(const PathPoint& other);
    explicit PathPoint(const GPSTrackPoint& p);
    explicit PathPoint(const GPSWaypoint& p);
    virtual ~PathPoint() = default;

    // The state after construction.
    void reset();

    // Positions. The setters keep the other form in step.
    void setGeoPosition(double lon, double lat);
    void set2DPosition(double x, double y);
    // Both forms at once, as the caller worked them out for the current
    // projection (no conversion): points interpolated between others.
    void setPositions(double lon, double lat, double x, double y);
    double longitude() const { return lon_; }
    double latitude() const { return lat_; }
    P2D geoPosition() const { return P2D(lon_, lat_); }
    // The 2D-model position, recomputed when the projection changed.
    P2D get2DPosition();
    // The cached 2D-model position as it stands.
    P2D cached2DPosition() const { return P2D(x_, y_); }
    // get2DPosition plus the 2D origin: the 2D model's grid coordinates.
    P2D getModelPosition();

    QDateTime getDateTime() const { return time_; }
    void setDateTime(const QDateTime& t) { time_ = t; }
    // The time stamp as the point table shows it, "h:mm:ss, dddd, d.M.yyyy"
    // with the German weekday name ("9:05:07, Montag, 3.8.2026"); empty for a
    // point without time.
    QString timeText() const { return timeText(time_); }
    static QString timeText(const QDateTime& t);
    // Reads a text of that form back (blanks around the parts and a missing
    // weekday are allowed; a weekday that does not fit the date is ignored,
    // the date decides). The result has the time zone of `like` (local time
    // when `like` is invalid); an invalid date-time when the text is not
    // such a time.
    static QDateTime timeFromText(const QString& text, const QDateTime& like = {});
    QString link() const { return link_; }
    void setLink(const QString& link) { link_ = link; }

    // Optional values: the setter stores the value and sets its flag.
    double height() const { return height_; }
    bool hasHeight() const { return hasHeight_; }
    void setHeight(double v) { height_ = v, hasHeight_ = true; }
    void setHasHeight(bool on) { hasHeight_ = on; }
    double inclination() const { return inclination_; }
    bool hasInclination() const { return hasInclination_; }
    void setInclination(double v) { inclination_ = v, hasInclination_ = true; }
    void setHasInclination(bool on) { hasInclination_ = on; }
    double speed() const { return speed_; }
    bool hasSpeed() const { return hasSpeed_; }
    void setSpeed(double v) { speed_ = v, hasSpeed_ = true; }
    void setHasSpeed(bool on) { hasSpeed_ = on; }
    double pulse() const { return pulse_; }
    bool hasPulse() const { return hasPulse_; }
    void setPulse(double v) { pulse_ = v, hasPulse_ = true; }
    void setHasPulse(bool on) { hasPulse_ = on; }
    double watt() const { return watt_; }
    bool hasWatt() const { return hasWatt_; }
    void setWatt(double v) { watt_ = v, hasWatt_ = true; }
    void setHasWatt(bool on) { hasWatt_ = on; }
    double rpm() const { return rpm_; }
    bool hasRPM() const { return hasRPM_; }
    void setRPM(double v) { rpm_ = v, hasRPM_ = true; }
    void setHasRPM(bool on) { hasRPM_ = on; }

    // The point object this point is tied to.
    LCGUID linkId() const { return linkId_; }
    bool hasLinkId() const { return hasLinkId_; }
    void setLinkId(LCGUID id) { linkId_ = id, hasLinkId_ = true; }
    void clearLinkId() { linkId_ = 0, hasLinkId_ = false; }

    bool isMarked() const { return marked_; }
    void setMarked(bool on) { marked_ = on; }

    // A word of flags for the owner of a copy (not saved, not interpolated:
    // the profile data marks its points that coincide with nodes).
    int flags() const { return flags_; }
    void setFlags(int flags) { flags_ = flags; }

    // 0 none, 1 interior, 2 junction, 3 start, 4 end.
    int bridgeMode() const { return bridgeMode_; }
    void setBridgeMode(int mode) { bridgeMode_ = mode; }
    const std::optional<double>& bridgeHeight() const { return bridgeHeight_; }
    void setBridgeHeight(double h) { bridgeHeight_ = h; }
    // A start becomes an end and an end a start.
    void swapBridgeEnd();

    // A track point with this position only (current time, no values).
    GPSTrackPoint toGPSTrackPoint() const;
    // A waypoint at this position named after the linked point object.
    GPSWaypoint toGPSWaypoint() const;

    // This point becomes the point at fraction t (clamped to 0..1) from a to b.
    void interpolate(const PathPoint& a, const PathPoint& b, double t);
    // Adds the point (index i) to a line's fingerprint of eight slots.
    void addToChecksum(std::uint64_t fingerprint[8], int i) const;

    void save(XML_File& element) const;
    void load(XML_File& element);

private:
    void updateProjectionKey();
    bool projectionCurrent() const;

    double lon_ = 0.0, lat_ = 0.0;
    double x_ = 0.0, y_ = 0.0;
    LCGUID linkId_ = 0;
    double height_ = 0.0;
    double inclination_ = 0.0;
    double speed_ = 0.0;
    double pulse_ = 0.0;
    double watt_ = 0.0;
    double rpm_ = 0.0;
    QDateTime time_;
    QString link_;
    int bridgeMode_ = 0;
    std::optional<double> bridgeHeight_;
    bool hasHeight_ = false, hasInclination_ = false, hasSpeed_ = false, hasPulse_ = false, hasWatt_ = false,
         hasRPM_ = false;
    bool hasLinkId_ = false;
    bool marked_ = false;
    int flags_ = 0;
    int projSystem_ = -1;
    std::uint8_t projZone_ = 255;
};

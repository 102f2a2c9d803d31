#pragma once
// The plain records in which positions travel to and from GPS devices, device
// files and the exchange formats: waypoints, track points, tracks and routes.
// They know nothing of geo objects, projections or drawing, own no other
// object and are copied by value. Coordinates are WGS84 degrees, longitude
// first in every constructor.
//
// Header only: the geo objects include these records without linking the
// device library, which builds on them later in the library order.
//
// An optional value is meaningful only while its flag is set; a cleared flag
// means the value was not delivered, never that it is zero.

#include <QDateTime>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

struct GPSPoint {
    double longitude = 0.0;
    double latitude = 0.0;
    double altitude = 0.0;
    bool hasAltitude = false;

    GPSPoint() = default;
    GPSPoint(double lon, double lat) : longitude(lon), latitude(lat) {}
    GPSPoint(double lon, double lat, double alt)
        : longitude(lon), latitude(lat), altitude(alt), hasAltitude(true) {}
};

class GPSWaypoint : public GPSPoint {
public:
    GPSWaypoint() = default;
    GPSWaypoint(QString name, double lon, double lat) : GPSPoint(lon, lat), name_(std::move(name)) {}
    GPSWaypoint(QString name, double lon, double lat, double alt)
        : GPSPoint(lon, lat, alt), name_(std::move(name)) {}

    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    QString comment() const { return comment_; }
    // Sets the comment and marks it present (an empty text too).
    void setComment(const QString& comment) {
        comment_ = comment;
        hasComment = true;
    }

    int icon = 0;  // symbol number as a Magellan unit reports it
    bool hasIcon = false;
    bool hasComment = false;

private:
    QString name_;
    QString comment_;
};

class GPSTrackPoint : public GPSPoint {
public:
    // The time holds the moment of construction while hasTime stays false.
    GPSTrackPoint() : time_(QDateTime::currentDateTime()) {}
    explicit GPSTrackPoint(const GPSPoint& p) : GPSPoint(p), time_(QDateTime::currentDateTime()) {}
    GPSTrackPoint(double lon, double lat) : GPSPoint(lon, lat), time_(QDateTime::currentDateTime()) {}
    GPSTrackPoint(double lon, double lat, double alt)
        : GPSPoint(lon, lat, alt), time_(QDateTime::currentDateTime()) {}

    QDateTime time() const { return time_; }
    // Stores the time and marks it present.
    void setTime(const QDateTime& time) {
        time_ = time;
        hasTime = true;
    }

    double speed = 0.0;      // metres per second over ground
    double course = 0.0;     // degrees
    double heartRate = 0.0;  // beats per minute
    double cadence = 0.0;    // revolutions per minute
    bool hasTime = false;
    bool hasSpeed = false;
    bool hasCourse = false;
    bool hasHeartRate = false;
    bool hasCadence = false;

private:
    QDateTime time_;
};

struct GPSTrack {
    QString name;
    std::vector<GPSTrackPoint> points;

    GPSTrack() = default;
    explicit GPSTrack(QString trackName) : name(std::move(trackName)) {}
    void addPoint(GPSTrackPoint point) { points.push_back(std::move(point)); }
};

struct GPSRoute {
    QString name;
    std::vector<GPSWaypoint> points;

    GPSRoute() = default;
    explicit GPSRoute(QString routeName) : name(std::move(routeName)) {}
    void addWaypoint(GPSWaypoint waypoint) { points.push_back(std::move(waypoint)); }
};

// Takes one track of a read as soon as it is complete (the reader frees it
// afterwards). `step` tells how far the taker is with it (done of total)
// and answers false when the read is cancelled; false from the taker stops
// the read.
using GPSTrackSink =
    std::function<bool(GPSTrack& track, const std::function<bool(qint64 done, qint64 total)>& step)>;

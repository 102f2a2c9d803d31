#include "GPSModels/GarminBlocks.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "geometry/core/NumberText.h"

namespace {

// The part ranges (first, last, inclusive) of a list of n points.
std::vector<std::pair<qsizetype, qsizetype>> partsOf(qsizetype n, int maxPoints, bool split) {
    if (n == 0) return {{0, -1}};
    if (maxPoints < 1 || n <= maxPoints) return {{0, n - 1}};
    if (!split) return {{0, maxPoints - 1}};
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    qsizetype first = 0;
    for (;;) {
        const qsizetype last = std::min<qsizetype>(first + maxPoints - 1, n - 1);
        parts.emplace_back(first, last);
        if (last == n - 1) break;
        // The joint belongs to both parts; a part of one point has none.
        first = maxPoints > 1 ? last : last + 1;
    }
    return parts;
}

class Builder {
public:
    explicit Builder(QByteArrayView version = "100") { field(version); }
    void field(QByteArrayView text) {
        for (char c : text)
            if (c != '\0') block_.push_back(c);  // a NUL would end the field early
        block_.push_back('\0');
    }
    void text(const QString& s) { field(s.toLatin1()); }
    void number(double v) {
        kex::num::appendFixed(block_, v, 6);
        block_.push_back('\0');
    }
    void end() { block_.push_back('\0'); }
    // The block as the transport gets it: the final empty field closes it.
    QByteArray finish() {
        end();
        return QByteArray(block_.data(), qsizetype(block_.size()));
    }

private:
    std::string block_;
};

// A field within the block; its NUL follows it there.
using Field = QByteArrayView;

class Reader {
public:
    Reader(const char* data, qsizetype length) : data_(data), length_(data ? length : 0) {}
    // The next field; false when its NUL is not within the block.
    bool field(Field& out) {
        if (pos_ >= length_) return false;
        const void* nul = std::memchr(data_ + pos_, 0, size_t(length_ - pos_));
        if (!nul) return false;
        const qsizetype end = static_cast<const char*>(nul) - data_;
        out = Field(data_ + pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

private:
    const char* data_;
    qsizetype length_;
    qsizetype pos_ = 0;
};

QString latin(Field f) { return QString::fromLatin1(f); }

bool coordinate(Field f, double& out) {
    double v = 0;
    if (!kex::num::parseDouble(std::string_view(f.data(), size_t(f.size())), v) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// As the C library reads a number: what does not read is 0. The field's
// NUL ends the text.
double loose(Field f) { return kex::num::atofC(f.data()); }

// Fixed-width decimal digits; -1 when any is not a digit.
int digits(Field f, qsizetype at, qsizetype n) {
    int v = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        const char c = f[i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Local times of the points of one block. Asking the system for the local
// offset costs microseconds, so it is asked once per hour of the points;
// the times carry that offset. An hour whose start is not a plain local
// time (a change to or from summer time) is converted point by point.
class LocalTimes {
public:
    // "yyyyMMdd" and "hhmmss"; invalid when they do not read.
    QDateTime operator()(Field date, Field time) {
        if (date.size() != 8 || time.size() != 6) return QDateTime();
        const int y = digits(date, 0, 4), mo = digits(date, 4, 2), d = digits(date, 6, 2);
        const int h = digits(time, 0, 2), mi = digits(time, 2, 2), sec = digits(time, 4, 2);
        if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0) return QDateTime();
        const QDate day(y, mo, d);
        const QTime clock(h, mi, sec);
        if (!day.isValid() || !clock.isValid()) return QDateTime();
        if (day != day_ || h != hour_) {
            day_ = day;
            hour_ = h;
            const QDateTime start(day, QTime(h, 0));
            plain_ = start.isValid() && start.time() == QTime(h, 0) &&
                     QDateTime(day, QTime(h, 59, 59)).offsetFromUtc() == start.offsetFromUtc();
            offset_ = start.offsetFromUtc();
        }
        if (!plain_) return QDateTime(day, clock);
        // A time with no offset is a UTC time (as Qt makes it of one with
        // offset 0), which is made at half the cost.
        if (offset_ == 0) return QDateTime(day, clock, Qt::UTC);
        return QDateTime(day, clock, Qt::OffsetFromUTC, offset_);
    }

private:
    QDate day_;
    int hour_ = -1;
    bool plain_ = false;
    int offset_ = 0;
};

// The first field: the version, or why there is none.
GarminBlocks::ReadResult version(Reader& r, int expected, bool emptyMeansNone) {
    Field v;
    if (!r.field(v)) return GarminBlocks::ReadResult::Incomplete;
    if (v.isEmpty() && emptyMeansNone) return GarminBlocks::ReadResult::Empty;
    if (std::strtol(v.data(), nullptr, 10) != expected) return GarminBlocks::ReadResult::WrongVersion;
    return GarminBlocks::ReadResult::Ok;
}

// Lists of named records (tracks, routes), each a list of points of N
// fields: `point` takes the fields of one point into the record, false for
// a point that does not read.
template <typename Record, int N, typename Point>
GarminBlocks::ReadResult readNamedLists(const char* block, qsizetype length, int expected,
                                        std::vector<Record>& out, Point point) {
    Reader r(block, length);
    if (const GarminBlocks::ReadResult v = version(r, expected, true); v != GarminBlocks::ReadResult::Ok) return v;
    std::vector<Record> records;
    for (;;) {
        Field name;
        if (!r.field(name)) return GarminBlocks::ReadResult::Incomplete;
        if (name.isEmpty()) break;
        Record record(latin(name));
        for (;;) {
            Field f[N];
            if (!r.field(f[0])) return GarminBlocks::ReadResult::Incomplete;
            if (f[0].isEmpty()) break;
            for (int i = 1; i < N; ++i)
                if (!r.field(f[i])) return GarminBlocks::ReadResult::Incomplete;
            if (!point(record, f)) return GarminBlocks::ReadResult::Incomplete;
        }
        records.push_back(std::move(record));
    }
    out = std::move(records);
    return GarminBlocks::ReadResult::Ok;
}

}  // namespace

namespace GarminBlocks {

QString trackPartName(const QString& cutName, int k, int nameLimit) {
    const QString digits = QString::number(k);
    if (nameLimit < 1 || cutName.size() + digits.size() <= nameLimit) return cutName + digits;
    return cutName.left(std::max<qsizetype>(0, cutName.size() - digits.size())) + digits;
}

QString routePartName(const QString& name, int k) {
    if (name.size() < 12) return trackPartName(name, k);
    return name.left(12) + QString::number(k) + name.mid(13);
}

QByteArray tracksBlock(const std::vector<GPSTrack>& tracks, int maxPoints, bool split, int nameLimit) {
    Builder b;
    for (const GPSTrack& track : tracks) {
        // An empty name would read as the end of the block.
        const QString whole = track.name.isEmpty() ? QStringLiteral("Track") : track.name;
        const QString cut = nameLimit > 0 ? whole.left(nameLimit) : whole;
        const auto parts = partsOf(qsizetype(track.points.size()), maxPoints, split);
        for (size_t k = 0; k < parts.size(); ++k) {
            b.text(k == 0 ? cut : trackPartName(cut, int(k), nameLimit));
            for (qsizetype i = parts[k].first; i <= parts[k].second; ++i) {
                const GPSTrackPoint& p = track.points[size_t(i)];
                b.number(p.longitude);
                b.number(p.latitude);
                b.number(p.altitude);
            }
            b.end();
        }
    }
    return b.finish();
}

QByteArray routesBlock(const std::vector<GPSRoute>& routes, int maxPoints, bool split) {
    Builder b;
    for (const GPSRoute& route : routes) {
        const QString name = route.name.isEmpty() ? QStringLiteral("Route") : route.name;
        const auto parts = partsOf(qsizetype(route.points.size()), maxPoints, split);
        for (size_t k = 0; k < parts.size(); ++k) {
            b.text(k == 0 ? name : routePartName(name, int(k)));
            for (qsizetype i = parts[k].first; i <= parts[k].second; ++i) {
                const GPSWaypoint& w = route.points[size_t(i)];
                b.text(w.name().isEmpty() ? QStringLiteral("WP%1").arg(i) : w.name());
                b.number(w.longitude);
                b.number(w.latitude);
                b.field("0");
            }
            b.end();
        }
    }
    return b.finish();
}

QByteArray waypointsBlock(const std::vector<GPSWaypoint>& waypoints) {
    Builder b;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        const GPSWaypoint& w = waypoints[i];
        b.text(w.name().isEmpty() ? QStringLiteral("WP%1").arg(i) : w.name());
        b.number(w.longitude);
        b.number(w.latitude);
        b.number(w.altitude);
    }
    return b.finish();
}

ReadResult readTracks(const char* block, qsizetype length, std::vector<GPSTrack>& out) {
    const GPSTrackPoint blank;
    LocalTimes localTimes;
    return readNamedLists<GPSTrack, 7>(block, length, 300, out, [&](GPSTrack& track, const Field* f) {
        double lon = 0, lat = 0;
        if (!coordinate(f[2], lon) || !coordinate(f[3], lat)) return false;
        // A copy of one point: a new one would ask the clock each time.
        GPSTrackPoint p = blank;
        p.longitude = lon;
        p.latitude = lat;
        p.altitude = loose(f[4]);
        p.hasAltitude = true;
        const QDateTime when = localTimes(f[0], f[1]);
        if (when.isValid()) p.setTime(when);
        const double heartRate = loose(f[5]), cadence = loose(f[6]);
        if (heartRate > 0) {
            p.heartRate = heartRate;
            p.hasHeartRate = true;
        }
        if (cadence > 0 && cadence < 255) {
            p.cadence = cadence;
            p.hasCadence = true;
        }
        track.addPoint(std::move(p));
        return true;
    });
}

QByteArray unitTracksBlock(const std::vector<GPSTrack>& tracks) {
    Builder b("300");
    for (const GPSTrack& track : tracks) {
        b.text(track.name.isEmpty() ? QStringLiteral("Track") : track.name);
        for (const GPSTrackPoint& p : track.points) {
            const QDateTime local = p.hasTime ? p.time().toLocalTime() : QDateTime();
            if (local.isValid()) {
                b.text(local.toString(QStringLiteral("yyyyMMdd")));
                b.text(local.toString(QStringLiteral("hhmmss")));
            } else {
                b.field("00000000");
                b.field("000000");
            }
            b.number(p.longitude);
            b.number(p.latitude);
            b.number(p.hasAltitude ? p.altitude : 0.0);
            b.number(p.hasHeartRate && p.heartRate > 0 ? p.heartRate : 0.0);
            b.number(p.hasCadence && p.cadence > 0 && p.cadence < 255 ? p.cadence : 255.0);
        }
        b.end();
    }
    return b.finish();
}

ReadResult readSentTracks(const char* block, qsizetype length, std::vector<GPSTrack>& out) {
    return readNamedLists<GPSTrack, 3>(block, length, 100, out, [](GPSTrack& track, const Field* f) {
        double lon = 0, lat = 0;
        if (!coordinate(f[0], lon) || !coordinate(f[1], lat)) return false;
        track.points.emplace_back(lon, lat, loose(f[2]));
        return true;
    });
}

ReadResult readRoutes(const char* block, qsizetype length, std::vector<GPSRoute>& out) {
    return readNamedLists<GPSRoute, 4>(block, length, 100, out, [](GPSRoute& route, const Field* f) {
        double lon = 0, lat = 0;
        if (!coordinate(f[1], lon) || !coordinate(f[2], lat)) return false;
        route.addWaypoint(GPSWaypoint(latin(f[0]), lon, lat));
        return true;
    });
}

ReadResult readWaypoints(const char* block, qsizetype length, std::vector<GPSWaypoint>& out) {
    Reader r(block, length);
    if (const ReadResult v = version(r, 100, false); v != ReadResult::Ok) return v;
    std::vector<GPSWaypoint> waypoints;
    for (;;) {
        Field f[4];
        if (!r.field(f[0])) return ReadResult::Incomplete;
        if (f[0].isEmpty()) break;
        for (int i = 1; i < 4; ++i)
            if (!r.field(f[i])) return ReadResult::Incomplete;
        double lon = 0, lat = 0;
        if (!coordinate(f[1], lon) || !coordinate(f[2], lat)) return ReadResult::Incomplete;
        GPSWaypoint w(latin(f[0]), lon, lat, loose(f[3]));
        w.setComment(w.name());
        waypoints.push_back(std::move(w));
    }
    out = std::move(waypoints);
    return ReadResult::Ok;
}

}  // namespace GarminBlocks

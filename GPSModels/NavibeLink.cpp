/*
 * Talks to a GPS unit over a serial link, one text line for each command and each reply. A method
 * builds a "$BG728" command ending in '*'; framed() adds the checksum, send() writes it, receive()
 * waits a limited time for a line, and replyFields() tests and splits it. An empty field list
 * stands for no usable reply, so one length test covers silence and damage alike. The link and the
 * line being collected are kept between calls without a lock, so an object must not be used from
 * two threads at once.
 */
#include "GPSModels/NavibeLink.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/core/NumberText.h"

namespace {

// Takes both cases, as framed() itself writes small letters; -1 marks a character that is no hex
// digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool number(const QByteArray& field, double& out) {
    double v = 0;
    if (!kex::num::parseDouble(std::string_view(field.constData(), size_t(field.size())), v) ||
        !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool integer(const QByteArray& field, int& out) {
    return kex::num::parseInt(std::string_view(field.constData(), size_t(field.size())), out);
}

// "12:35:19": hours, minutes and seconds separated by single characters.
QTime timeOfDay(const QByteArray& f) {
    // A default QTime is invalid, and so is one built from parts out of range such as hour 25; the
    // caller needs only one validity test for both.
    if (f.size() != 8) return QTime();
    int h = 0, m = 0, s = 0;
    if (!integer(f.mid(0, 2), h) || !integer(f.mid(3, 2), m) || !integer(f.mid(6, 2), s)) return QTime();
    return QTime(h, m, s);
}

// "031594": month, day and the year after 2000.
QDate dateOf(const QByteArray& f) {
    if (f.size() != 6) return QDate();
    int month = 0, day = 0, year = 0;
    if (!integer(f.mid(0, 2), month) || !integer(f.mid(2, 2), day) || !integer(f.mid(4, 2), year))
        return QDate();
    return QDate(2000 + year, month, day);
}

// Distance in plain degrees, longitude and latitude alike: 0.00005 off in both is 0.00007 and
// matches, 0.00008 off in both is 0.00011 and does not.
bool near(double lon1, double lat1, double lon2, double lat2) {
    return std::hypot(lon1 - lon2, lat1 - lat2) < 0.0001;
}

}  // namespace

NavibeLink::NavibeLink(NavibeTiming timing, NavibeOpener opener)
    : timing_(timing), opener_(std::move(opener)) {}

NavibeLink::~NavibeLink() { close(); }

bool NavibeLink::open(int port, int baud, int dataBits, int stopBits, int parity) {
    close();
    if (opener_) {
        link_ = opener_(port, baud, timing_.readTimeoutMs);
    } else {
        auto serial = std::make_unique<SerialPort>();
        if (serial->open(SerialPortMap::device(port), SerialPort::Access::ReadWrite, baud, dataBits, stopBits,
                         parity)) {
            if (timing_.readTimeoutMs != 1000) serial->setReadTimeout(timing_.readTimeoutMs);
            link_ = std::move(serial);
        }
    }
    if (!link_) std::puts("GPS: Error opening Comport");
    // Bytes left from an earlier link must not become the start of the first line of this one.
    partial_.clear();
    line_.clear();
    inLine_ = false;
    return link_ != nullptr;
}

bool NavibeLink::close() {
    if (!link_) return true;
    const bool closed = link_->close();
    // The link is given up even when closing it failed; the result only reports that.
    link_.reset();
    return closed;
}

bool NavibeLink::readLine() {
    if (!link_) return false;
    // Bytes between lines (the line feed after each carriage return) are
    // dropped in the same call, so they never use up a reply window.
    for (int dropped = 0;;) {
        char c = 0;
        // partial_ and inLine_ are members, so a line cut by a time-out is continued by the next
        // call.
        if (link_->readByte(&c) != 1) return false;
        if (c == '$') {
            partial_ = QByteArray(1, c);
            inLine_ = true;
        } else if (inLine_ && (c == '\r' || partial_.size() >= kMaxLine)) {
            line_ = partial_;
            partial_.clear();
            inLine_ = false;
            return true;
        } else if (inLine_) {
            partial_.append(c);
        } else if (++dropped >= kMaxLine) {
            return true;  // a stream without lines: give the caller its turn
        }
    }
}

// Emptying line_ hands out each line once. Without it, receive() would return the old line again
// after a read that timed out.
QByteArray NavibeLink::takeLine() {
    QByteArray l = line_;
    line_.clear();
    return l;
}

// The command has to end in '*', because the digits are put straight at its end. The sum leaves
// out '$' and '*': for "$BG*" it is 0x42 ^ 0x47 = 0x05, and the line becomes "$BG*05" with
// carriage return and line feed.
QByteArray NavibeLink::framed(const QByteArray& command) {
    const qsizetype star = command.indexOf('*');
    const qsizetype end = star < 0 ? command.size() : star;
    unsigned sum = 0;
    for (qsizetype i = command.startsWith('$') ? 1 : 0; i < end; ++i)
        sum ^= static_cast<unsigned char>(command[i]);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", sum & 0xffu);
    return command + digits + "\r\n";
}

void NavibeLink::send(const QByteArray& command) {
    if (!link_) return;
    const QByteArray line = framed(command);
    std::printf(" >> %s", line.constData());
    qint64 done = 0;
    while (done < line.size()) {
        // A write may take only part of the line, so the rest is offered again. On an error or no
        // progress the command is dropped without a report; the caller notices by the reply that
        // does not come.
        const qint64 n = link_->write(line.constData() + done, line.size() - done);
        if (n <= 0) return;
        done += n;
    }
}

QByteArray NavibeLink::receive(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // At least one read is made, even for a window of 0 ms. The clock is looked at only between
    // reads, so the wait can exceed the window by the length of one readLine().
    do {
        readLine();
        const QByteArray l = takeLine();
        if (!l.isEmpty()) return l;
    } while (link_ && clock.elapsed() < milliseconds);
    return QByteArray();
}

QList<QByteArray> NavibeLink::replyFields(const QByteArray& reply) {
    if (!reply.startsWith('$')) return {};
    QByteArray body = reply;
    // A reply without a '*' is accepted unchecked. With one, two valid digits must follow and
    // match the sum.
    const qsizetype star = reply.indexOf('*');
    if (star >= 0) {
        unsigned sum = 0;
        for (qsizetype i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(reply[i]);
        if (reply.size() < star + 3) return {};
        const int hi = hexValue(reply[star + 1]), lo = hexValue(reply[star + 2]);
        if (hi < 0 || lo < 0 || unsigned(hi * 16 + lo) != (sum & 0xffu)) return {};
        // Cut before the '*', so that the last field carries no checksum text.
        body = reply.left(star);
    }
    return body.split(',');
}

QByteArray NavibeLink::coordinateText(double value) {
    return QByteArray::fromStdString(kex::num::general(value, 6));
}

QByteArray NavibeLink::exchange(const QByteArray& command, int milliseconds) {
    send(command);
    return receive(milliseconds);
}

void NavibeLink::setTransferMode(bool on) {
    // The last field is 0 for on and 1 for off. The reply is waited for and dropped, so that it is
    // not taken for the answer to the next command.
    exchange(on ? "$BG728,1,20,0*" : "$BG728,1,20,1*", timing_.shortReplyMs);
}

qint64 NavibeLink::trackPointCount() {
    const QList<QByteArray> f = replyFields(exchange("$BG728,0,16,*", timing_.shortReplyMs));
    long long n = 0;
    // The count is the fourth field. -1 means no usable reply, as 0 is a valid count.
    if (f.size() < 4 || !kex::num::parseLong(std::string_view(f[3].constData(), size_t(f[3].size())), n) ||
        n < 0)
        return -1;
    return n;
}

bool NavibeLink::readTrackPoint(int index, GPSTrackPoint& point, bool& startsTrack) {
    const QList<QByteArray> f =
        replyFields(exchange("$BG728,0,17," + QByteArray::number(index) + "*", timing_.trackPointReplyMs));
    // Field 13, the track start mark, is the last one used, hence 14 fields. Only the position is
    // required; altitude, time, speed and course are left unset when unreadable.
    if (f.size() < 14) return false;
    double lat = 0, lon = 0;
    if (!number(f[6], lat) || !number(f[7], lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) return false;
    GPSTrackPoint p(lon, lat);
    int alt = 0;
    if (integer(f[8], alt)) {
        p.altitude = alt;
        p.hasAltitude = true;
    }
    const QDateTime when(dateOf(f[5]), timeOfDay(f[4]), Qt::UTC);
    if (when.isValid()) p.setTime(when);
    double knots = 0, course = 0;
    if (number(f[10], knots)) {
        // Knots to km/h, then to metres per second: 10 knots are 18.52 km/h or 5.144 m/s.
        // NMEA::speed() gives km/h instead.
        p.speed = knots * 1.852 / 3.6;
        p.hasSpeed = true;
    }
    if (number(f[11], course)) {
        p.course = course;
        p.hasCourse = true;
    }
    // Assigned only now, so a failed call leaves the caller's point as it was.
    point = p;
    startsTrack = f[13].startsWith('1');
    return true;
}

bool NavibeLink::readRoutePoint(int slot, double& longitude, double& latitude, bool& present) {
    const QList<QByteArray> f =
        replyFields(exchange("$BG728,0,15," + QByteArray::number(slot) + "*", timing_.shortReplyMs));
    double lat = 0, lon = 0;
    if (f.size() < 6 || !number(f[4], lat) || !number(f[5], lon)) return false;
    latitude = lat;
    longitude = lon;
    // True as a result means that the slot was read. A latitude of 98 or more, or a longitude of
    // 198 or more, marks it as not present, and the numbers are still handed out.
    present = lat < 98 && lon < 198;
    return true;
}

bool NavibeLink::writeRoutePoint(int slot, double longitude, double latitude) {
    const QByteArray latText = coordinateText(latitude), lonText = coordinateText(longitude);
    // The position the unit is told, which is what it can report back.
    double sentLat = 0, sentLon = 0;
    number(latText, sentLat);
    number(lonText, sentLon);
    const QByteArray command =
        "$BG728,1,15," + QByteArray::number(slot) + "," + latText + "," + lonText + "*";
    // The unit's reply repeats the position; only a repeat close to what was sent counts as
    // written. Silence, a damaged reply or another position leads to the next of ten attempts.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QList<QByteArray> f = replyFields(exchange(command, timing_.shortReplyMs));
        double lat = 0, lon = 0;
        if (f.size() >= 6 && number(f[4], lat) && number(f[5], lon) && near(lon, lat, sentLon, sentLat))
            return true;
    }
    return false;
}

bool NavibeLink::readWaypoints(Waypoints& out) {
    const QList<QByteArray> f = replyFields(exchange("$BG728,0,14*", timing_.shortReplyMs));
    // Four pairs from field 3 on, latitude first: the last pair is in fields 9 and 10, which takes
    // 11 fields.
    if (f.size() < 11) return false;
    // Filled locally, so that an unreadable pair does not leave the caller with half a set.
    Waypoints w;
    for (int i = 0; i < 4; ++i)
        if (!number(f[3 + 2 * i], w.latitude[i]) || !number(f[4 + 2 * i], w.longitude[i])) return false;
    out = w;
    return true;
}

bool NavibeLink::writeWaypoints(const Waypoints& in) {
    QByteArray command = "$BG728,1,14";
    Waypoints sent;
    for (int i = 0; i < 4; ++i) {
        const QByteArray lat = coordinateText(in.latitude[i]), lon = coordinateText(in.longitude[i]);
        number(lat, sent.latitude[i]);
        number(lon, sent.longitude[i]);
        command += "," + lat + "," + lon;
    }
    command += "*";
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QList<QByteArray> f = replyFields(exchange(command, timing_.shortReplyMs));
        if (f.size() < 11) continue;
        // All four points must come back close to the sent ones; one mismatch repeats the whole
        // command, three attempts at most.
        bool all = true;
        for (int i = 0; i < 4 && all; ++i) {
            double lat = 0, lon = 0;
            all = number(f[3 + 2 * i], lat) && number(f[4 + 2 * i], lon) &&
                  near(lon, lat, sent.longitude[i], sent.latitude[i]);
        }
        if (all) return true;
    }
    return false;
}

void NavibeLink::sendSimpleCommand(int number) {
    // Numbers outside 1 to 13 are ignored. The command is sent without waiting for a reply.
    if (number >= 1 && number <= 13) send("$BG728,0," + QByteArray::number(number) + "*");
}

void NavibeLink::sendPair(int a, int b) {
    send("$BG728,0,21," + QByteArray::number(a) + "," + QByteArray::number(b) + "*");
}

void NavibeLink::sendList(const std::vector<int>& values) {
    // The values 3 and 5 give "$BG728,0,22,3,5*" before framing; an empty list gives
    // "$BG728,0,22*".
    QByteArray command = "$BG728,0,22";
    for (int v : values) command += "," + QByteArray::number(v);
    send(command + "*");
}

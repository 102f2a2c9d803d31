/*
 * Turns a stream of host bytes into answer bytes. write() gathers bytes in pending_ until a line
 * feed, answer() checks and carries out the finished line, and reply() applies at most one
 * injected fault before queueing the result in output_, from which the caller takes it byte by
 * byte. The track, route and waypoint arrays are the shared state: commands read them, and
 * commands 15 and 14 also write them. Routes and waypoints taken from the track copy its
 * positions, so the track has to be filled first.
 */
#include "NavibeEmulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "geometry/core/NumberText.h"

namespace {

// Empty fields are kept, so "a,,b" gives three fields and callers can rely on fixed positions. An
// empty string gives one empty field.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string field;
    for (char c : s) {
        if (c == sep) {
            out.push_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    out.push_back(field);
    return out;
}

bool toDouble(const std::string& s, double& out) {
    return kex::num::parseDouble(s, out) && std::isfinite(out);
}
bool toInt(const std::string& s, int& out) { return kex::num::parseInt(s, out); }

// ddmm.mmmm with its hemisphere letter.
bool nmeaAngle(const std::string& value, const std::string& hemisphere, double& out) {
    double v = 0;
    if (!toDouble(value, v)) return false;
    // 4807.038 gives 48 degrees, and the remaining 7.038 minutes divided by 60 make 48.1173.
    const double degrees = std::floor(v / 100);
    out = degrees + (v - degrees * 100) / 60;
    if (hemisphere == "S" || hemisphere == "W") out = -out;
    return true;
}

std::string attribute(const std::string& tag, const std::string& name) {
    const size_t at = tag.find(name + "=\"");
    if (at == std::string::npos) return {};
    const size_t start = at + name.size() + 2, end = tag.find('"', start);
    return end == std::string::npos ? std::string() : tag.substr(start, end - start);
}

}  // namespace

NavibeEmulator::NavibeEmulator() {
    for (int i = 0; i < 99; ++i) {
        // 99 and 199 lie outside the valid latitudes and longitudes and mark a slot as empty.
        routeLatitude[i] = 99;
        routeLongitude[i] = 199;
    }
}

void NavibeEmulator::inject(Fault fault, int command, int index, int count) {
    // Order matters: reply() uses the first entry that matches, so an earlier broad fault hides a
    // later specific one until its count is used up.
    faults_.push_back({fault, command, index, count});
}

void NavibeEmulator::setTrack(int n, const std::vector<int>& marks) {
    track.assign(size_t(std::max(n, 0)), TrackPoint());
    for (int i = 0; i < n; ++i) {
        TrackPoint& p = track[size_t(i)];
        p.latitude = 48.0 + i * 0.0001;
        p.longitude = 11.0 + i * 0.0002;
        p.altitude = 500 + i % 50;
        p.knots = 10;
        p.course = 90;
        char t[16];
        // One second per point, wrapping after a day: point 3661 gets 01:01:01.
        std::snprintf(t, sizeof t, "%02d:%02d:%02d", (i / 3600) % 24, (i / 60) % 60, i % 60);
        p.time = t;
    }
    for (int m : marks)
        if (m >= 0 && m < n) track[size_t(m)].startsTrack = true;
}

bool NavibeEmulator::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    // Points are collected here and moved into the track only at the end, so a failed load leaves
    // the old track as it was.
    std::vector<TrackPoint> points;
    if (text.find("<gpx") != std::string::npos) {
        // Starts true so that the first point begins a track even without a segment tag. The flag
        // then waits for the next point with readable coordinates, so an empty segment adds no
        // mark.
        bool newSegment = true;
        size_t at = 0;
        while ((at = text.find('<', at)) != std::string::npos) {
            const size_t end = text.find('>', at);
            if (end == std::string::npos) break;
            const std::string tag = text.substr(at, end - at + 1);
            if (tag.rfind("<trkseg", 0) == 0) newSegment = true;
            if (tag.rfind("<trkpt", 0) == 0) {
                // Only the tag's own attributes are read; altitude, time, speed and course keep
                // their defaults.
                TrackPoint p;
                if (toDouble(attribute(tag, "lat"), p.latitude) &&
                    toDouble(attribute(tag, "lon"), p.longitude)) {
                    p.startsTrack = newSegment;
                    newSegment = false;
                    points.push_back(p);
                }
            }
            at = end;
        }
    } else {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            const size_t star = line.find('*');
            const std::vector<std::string> f = split(line.substr(0, star), ',');
            // Any two-letter talker is accepted, and status "A" is required, so sentences without
            // a valid fix are skipped.
            if (f.size() < 10 || f[0].size() != 6 || f[0].compare(3, 3, "RMC") != 0 || f[2] != "A") continue;
            TrackPoint p;
            if (!nmeaAngle(f[3], f[4], p.latitude) || !nmeaAngle(f[5], f[6], p.longitude)) continue;
            // An unreadable speed or course does not drop the point, unlike an unreadable
            // position.
            toDouble(f[7], p.knots);
            toDouble(f[8], p.course);
            if (f[1].size() >= 6)
                p.time = f[1].substr(0, 2) + ":" + f[1].substr(2, 2) + ":" + f[1].substr(4, 2);
            // Day and month change places: "230394" becomes "032394".
            if (f[9].size() == 6) p.date = f[9].substr(2, 2) + f[9].substr(0, 2) + f[9].substr(4, 2);
            p.startsTrack = points.empty();
            points.push_back(p);
        }
    }
    if (points.empty()) return false;
    track = std::move(points);
    return true;
}

void NavibeEmulator::setMarks(const std::vector<int>& marks) {
    for (TrackPoint& p : track) p.startsTrack = false;
    for (int m : marks)
        if (m >= 0 && size_t(m) < track.size()) track[size_t(m)].startsTrack = true;
}

namespace {

// Index k of n spread evenly over `size` points, first and last included.
size_t spread(int k, int n, size_t size) {
    // With n = 3 and 100 points the indices are 0, 50 (49.5 rounded up) and 99. The test for n < 2
    // avoids dividing by zero. The size must be at least 1, which the callers ensure by filling
    // nothing from an empty track.
    return n < 2 ? 0 : size_t(std::llround(double(k) * double(size - 1) / double(n - 1)));
}

}  // namespace

void NavibeEmulator::setRouteFromTrack(int n) {
    n = track.empty() ? 0 : std::clamp(n, 0, 99);
    // All 99 slots are rewritten, so anything the host stored before is lost. storingOffset is not
    // applied here.
    for (int i = 0; i < 99; ++i) {
        const bool filled = i < n;
        routeLatitude[i] = filled ? track[spread(i, n, track.size())].latitude : 99;
        routeLongitude[i] = filled ? track[spread(i, n, track.size())].longitude : 199;
    }
}

void NavibeEmulator::setWaypointsFromTrack(int n) {
    n = track.empty() ? 0 : std::clamp(n, 0, 4);
    for (int i = 0; i < 4; ++i) {
        const bool filled = i < n;
        waypointLatitude[i] = filled ? track[spread(i, n, track.size())].latitude : 99;
        waypointLongitude[i] = filled ? track[spread(i, n, track.size())].longitude : 199;
    }
}

std::string NavibeEmulator::checksum(const std::string& body, bool upper) {
    unsigned sum = 0;
    // A leading '$' is left out of the sum, so a body gives the same digits with or without it.
    for (size_t i = body.empty() || body[0] != '$' ? 0 : 1; i < body.size(); ++i)
        sum ^= static_cast<unsigned char>(body[i]);
    char digits[3];
    std::snprintf(digits, sizeof digits, upper ? "%02X" : "%02x", sum & 0xffu);
    return digits;
}

std::string NavibeEmulator::coordinate(double v) const { return kex::num::fixed(v, 7); }

char NavibeEmulator::takeByte() {
    // Call only while hasOutput() is true; taking the front of an empty deque is undefined.
    const char c = output_.front();
    output_.pop_front();
    return c;
}

// Lines may arrive in pieces of any size, since an unfinished one stays in pending_ between calls.
void NavibeEmulator::write(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
            if (!pending_.empty()) answer(pending_);
            pending_.clear();
        } else if (pending_.size() < 4096) {
            // Beyond 4096 bytes the rest of a line is dropped, which bounds the buffer when no
            // line feed comes.
            pending_.push_back(c);
        }
    }
}

void NavibeEmulator::answer(const std::string& line) {
    // Logged before any check, so rejected lines show up here too.
    received.push_back(line);
    const size_t star = line.find('*');
    if (line.empty() || line[0] != '$' || star == std::string::npos || line.size() != star + 3 ||
        line.substr(star + 1) != checksum(line.substr(0, star))) {
        ++rejectedChecksums;
        return;
    }
    const std::vector<std::string> f = split(line.substr(1, star - 1), ',');
    int direction = -1, command = -1;
    // A line with a good checksum but another address or unreadable numbers gets no answer and is
    // not counted as rejected.
    if (f.size() < 3 || f[0] != "BG728" || !toInt(f[1], direction) || !toInt(f[2], command)) return;
    int index = -1;
    if (f.size() > 3) toInt(f[3], index);
    const std::string head = "$BG728," + f[1] + "," + f[2];
    switch (command) {
        case 20:
            reply(command, -1, head + ",OK");
            break;
        case 16:
            if (direction == 0)
                reply(command, -1,
                      head + "," + std::to_string(claimedCount >= 0 ? claimedCount : (long long)track.size()));
            break;
        case 17: {
            // Indices count from 0 here. The test for an empty track also protects the modulo
            // below.
            if (direction != 0 || index < 0 || track.empty()) return;
            const bool stored = size_t(index) < track.size();
            if (!stored && index >= claimedCount) return;
            TrackPoint p = track[size_t(index) % track.size()];
            // With 100 stored and 250 claimed, index 130 answers with point 30. Its mark is
            // cleared so that the repeats do not begin further tracks.
            if (!stored) p.startsTrack = false;
            reply(command, index,
                  head + "," + std::to_string(index) + "," + p.time + "," + p.date + "," +
                      coordinate(p.latitude) + "," + coordinate(p.longitude) + "," +
                      std::to_string(p.altitude) + ",8," + kex::num::fixed(p.knots, 2) + "," +
                      kex::num::fixed(p.course, 1) + ",0," + (p.startsTrack ? "1" : "0"));
            break;
        }
        case 15: {
            // Slots count from 1 on the wire and from 0 in the arrays.
            if (index < 1 || index > 99) return;
            double lat = 0, lon = 0;
            if (direction == 1) {
                if (f.size() < 6 || !toDouble(f[4], lat) || !toDouble(f[5], lon)) return;
                // Empty markers are stored without the offset; an offset of -2 would turn 99 into
                // 97, which no longer counts as empty.
                const bool empty = lat >= 98 || lon >= 198;
                routeLatitude[index - 1] = empty ? lat : lat + storingOffset;
                routeLongitude[index - 1] = empty ? lon : lon + storingOffset;
            }
            // Writes and reads both answer with what is now stored, so the host sees the offset in
            // the reply to its own write.
            reply(command, index,
                  head + "," + std::to_string(index) + "," + coordinate(routeLatitude[index - 1]) + "," +
                      coordinate(routeLongitude[index - 1]));
            break;
        }
        case 14: {
            if (direction == 1) {
                if (f.size() < 11) return;
                // All eight values are parsed before any is stored, so one bad field leaves the
                // four waypoints unchanged and the command unanswered.
                double v[8];
                for (int i = 0; i < 8; ++i)
                    if (!toDouble(f[size_t(3 + i)], v[i])) return;
                for (int i = 0; i < 4; ++i) {
                    waypointLatitude[i] = v[2 * i] + storingOffset;
                    waypointLongitude[i] = v[2 * i + 1] + storingOffset;
                }
            }
            std::string body = head;
            for (int i = 0; i < 4; ++i)
                body += "," + coordinate(waypointLatitude[i]) + "," + coordinate(waypointLongitude[i]);
            // The index -1 means that a fault aimed at a particular index never matches this
            // reply.
            reply(command, -1, body);
            break;
        }
        default:
            break;
    }
}

void NavibeEmulator::reply(int command, int index, std::string body) {
    for (Injected& fault : faults_) {
        // A count of 0 is used up, while a negative one is never decremented and so lasts until
        // the faults are cleared.
        if (fault.count == 0 || (fault.command >= 0 && fault.command != command) ||
            (fault.index >= 0 && fault.index != index))
            continue;
        if (fault.count > 0) --fault.count;
        switch (fault.fault) {
            case Fault::Silence:
                return;
            case Fault::Short:
                // The search starts at 7, just past "$BG728,", and finds the comma after the
                // command: "$BG728,0,17,5,..." becomes "$BG728,0,17". It still gets a correct
                // checksum below, so only the missing fields reveal the fault.
                body = body.substr(0, body.find(',', body.find(',', 7) + 1));
                break;
            case Fault::Unreadable: {
                // A position field that is no number, without a checksum to catch it.
                const std::vector<std::string> f = split(body, ',');
                std::string out;
                // The first four fields stay, so a reply for slot 5 still names its slot:
                // "$BG728,0,15,5,x.y,x.y".
                for (size_t i = 0; i < f.size(); ++i)
                    out += (i ? "," : "") + (i >= 4 ? std::string("x.y") : f[i]);
                output_.insert(output_.end(), out.begin(), out.end());
                output_.insert(output_.end(), {'\r', '\n'});
                return;
            }
            case Fault::Garbled: {
                // The sum is taken before the middle byte changes. That byte always becomes a
                // different one, so the sum can no longer match.
                std::string sum = checksum(body, upperCaseChecksums);
                body[body.size() / 2] = body[body.size() / 2] == '7' ? '3' : '7';
                const std::string out = body + "*" + sum + "\r\n";
                output_.insert(output_.end(), out.begin(), out.end());
                return;
            }
            case Fault::WrongChecksum: {
                // The extra '!' (0x21) flips two bits of the sum, so 5a becomes 7b and it always
                // differs from the right one, while the body stays intact.
                const std::string sum = checksum(body + "!", upperCaseChecksums);
                const std::string out = body + "*" + sum + "\r\n";
                output_.insert(output_.end(), out.begin(), out.end());
                return;
            }
        }
        // Only a shortened reply gets here; leaving the loop keeps later faults from applying or
        // losing a count.
        break;
    }
    const std::string out = body + "*" + checksum(body, upperCaseChecksums) + "\r\n";
    output_.insert(output_.end(), out.begin(), out.end());
}

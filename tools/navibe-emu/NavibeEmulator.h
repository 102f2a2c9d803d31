#pragma once
// A Navibe unit in memory: it takes the bytes a host writes, answers each
// "$BG728" command line whose checksum (two lower-case hexadecimal digits)
// matches, and keeps what a unit stores: track points with new-track marks,
// 99 route slots and the waypoints A to D. Positions are answered with seven
// decimals. Faults can be injected per command: silence, replies cut short,
// garbled or with a wrong checksum, and an offset on every stored position.
//
// navibe-emu puts it behind a pseudo terminal; tests use it in process.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class NavibeEmulator {
public:
    struct TrackPoint {
        double latitude = 0, longitude = 0;
        int altitude = 0;
        double knots = 0, course = 0;
        std::string time = "12:00:00";  // hh:mm:ss
        std::string date = "010126";    // mmddyy
        bool startsTrack = false;
    };

    enum class Fault { Silence, Short, Garbled, WrongChecksum, Unreadable };
    // Applies to the replies to commands with the given number (16, 17, 15,
    // 14, 20; -1 any) and, for 17 and 15, the given index or slot (-1 any),
    // for `count` replies (-1 for ever).
    void inject(Fault fault, int command = -1, int index = -1, int count = -1);
    void clearFaults() { faults_.clear(); }

    // n points along a line, new-track marks at the given indices.
    void setTrack(int n, const std::vector<int>& marks);
    // Track points from a file: GPX (<trkpt>, a <trkseg> starts a track) or
    // NMEA (RMC sentences). False when nothing could be read.
    bool loadFile(const std::string& path);
    // New-track marks at exactly these indices of the track.
    void setMarks(const std::vector<int>& marks);
    // The first n route slots (at most 99) and the first n waypoints (at
    // most 4, from A) at track points spread evenly from its first to its
    // last point; the other slots and waypoints are empty.
    void setRouteFromTrack(int n);
    void setWaypointsFromTrack(int n);

    std::vector<TrackPoint> track;
    double routeLatitude[99], routeLongitude[99];
    double waypointLatitude[4] = {48.1, 48.2, 48.3, 48.4};
    double waypointLongitude[4] = {11.1, 11.2, 11.3, 11.4};
    // Added to every position the unit stores.
    double storingOffset = 0;
    // Answer with upper-case checksum digits.
    bool upperCaseChecksums = false;
    // When 0 or more: the number of track points the unit claims to hold;
    // a point asked for beyond the stored ones repeats them in turn.
    long long claimedCount = -1;

    // Every command line received (without CR LF), accepted or not.
    std::vector<std::string> received;
    int rejectedChecksums = 0;

    NavibeEmulator();
    // Bytes from the host; complete lines are answered.
    void write(const char* data, size_t size);
    // The answer bytes not yet taken.
    bool hasOutput() const { return !output_.empty(); }
    char takeByte();
    void clearOutput() { output_.clear(); }

    static std::string checksum(const std::string& body, bool upper = false);

private:
    struct Injected {
        Fault fault;
        int command, index, count;
    };
    void answer(const std::string& line);
    void reply(int command, int index, std::string body);
    std::string coordinate(double v) const;

    std::vector<Injected> faults_;
    std::string pending_;
    std::deque<char> output_;
};

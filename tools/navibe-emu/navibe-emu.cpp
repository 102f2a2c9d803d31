// navibe-emu: a Navibe unit on a pseudo terminal, for trying the Navibe
// transfers without a unit.
//
//   navibe-emu [options] LINK
//
// Opens a pty pair, links its slave side at LINK (give the program the path
// through GLIDORA_SERIAL_PORTS="1=LINK"), prints "ready" and answers the
// commands written to it until it is stopped (SIGINT or SIGTERM), which
// removes the link. A link already at LINK is replaced; any other file there
// is left alone and the program ends.
//
// Options:
//   --points N            N track points (default 100)
//   --marks I,J,...       new-track marks at these indices (default 0; with
//                         --file the file's own unless given)
//   --file PATH           track points from a GPX or NMEA file
//   --route N             N route points spread evenly along the track
//   --waypoints N         waypoints A to the N-th (at most D) spread evenly
//                         along the track, the others empty
//   --fault KIND[:CMD[:COUNT]]
//                         silence, short, garbled, checksum or unreadable on
//                         the replies to command CMD (16, 17, 15, 14, 20;
//                         default all), COUNT times (default always)
//   --offset DEGREES      store every written position that far off
//   --upper               answer with upper-case checksum digits
//   --claim N             claim N track points (the stored ones repeat)

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "NavibeEmulator.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

int usage() {
    std::fputs(
        "usage: navibe-emu [--points N] [--marks I,J] [--file PATH] [--route N] [--waypoints N] "
        "[--fault KIND[:CMD[:COUNT]]] [--offset DEG] [--upper] [--claim N] LINK\n",
        stderr);
    return 2;
}

std::vector<int> numbers(const std::string& list) {
    std::vector<int> out;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = list.find_first_of(",:", start);
        out.push_back(std::atoi(list.substr(start, end - start).c_str()));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    NavibeEmulator unit;
    int points = 100;
    std::vector<int> marks{0};
    bool marksGiven = false;
    int routePoints = -1, waypoints = -1;
    std::string file, link;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--points" && hasValue) {
            points = std::atoi(argv[++i]);
        } else if (a == "--marks" && hasValue) {
            marks = numbers(argv[++i]);
            marksGiven = true;
        } else if (a == "--route" && hasValue) {
            routePoints = std::atoi(argv[++i]);
        } else if (a == "--waypoints" && hasValue) {
            waypoints = std::atoi(argv[++i]);
        } else if (a == "--file" && hasValue) {
            file = argv[++i];
        } else if (a == "--offset" && hasValue) {
            unit.storingOffset = std::strtod(argv[++i], nullptr);
        } else if (a == "--claim" && hasValue) {
            unit.claimedCount = std::atoll(argv[++i]);
        } else if (a == "--upper") {
            unit.upperCaseChecksums = true;
        } else if (a == "--fault" && hasValue) {
            const std::string option = argv[++i];
            const std::string kind = option.substr(0, option.find(':'));
            NavibeEmulator::Fault fault;
            if (kind == "silence")
                fault = NavibeEmulator::Fault::Silence;
            else if (kind == "short")
                fault = NavibeEmulator::Fault::Short;
            else if (kind == "garbled")
                fault = NavibeEmulator::Fault::Garbled;
            else if (kind == "checksum")
                fault = NavibeEmulator::Fault::WrongChecksum;
            else if (kind == "unreadable")
                fault = NavibeEmulator::Fault::Unreadable;
            else
                return usage();
            std::vector<int> rest = option.find(':') == std::string::npos
                                        ? std::vector<int>{}
                                        : numbers(option.substr(option.find(':') + 1));
            unit.inject(fault, rest.size() > 0 ? rest[0] : -1, -1, rest.size() > 1 ? rest[1] : -1);
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (link.empty()) {
            link = a;
        } else {
            return usage();
        }
    }
    if (link.empty()) return usage();
    if (!file.empty()) {
        if (!unit.loadFile(file)) {
            std::fprintf(stderr, "navibe-emu: no track points in %s\n", file.c_str());
            return 1;
        }
        if (marksGiven) unit.setMarks(marks);
    } else {
        unit.setTrack(points, marks);
    }
    if (routePoints >= 0) unit.setRouteFromTrack(routePoints);
    if (waypoints >= 0) unit.setWaypointsFromTrack(waypoints);

    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("navibe-emu: openpty");
        return 1;
    }
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    // A link left by an earlier run is replaced; anything else at the path
    // is not ours to remove.
    struct stat existing {};
    if (::lstat(link.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            std::fprintf(stderr, "navibe-emu: %s exists and is not a link\n", link.c_str());
            return 1;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(name, link.c_str()) != 0) {
        std::perror("navibe-emu: symlink");
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("ready\n");
    std::fflush(stdout);

    char buffer[512];
    while (!stopRequested) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EIO) break;
            continue;
        }
        unit.write(buffer, size_t(n));
        std::string out;
        while (unit.hasOutput()) out.push_back(unit.takeByte());
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t w = ::write(master, out.data() + done, out.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) break;
            done += size_t(w);
        }
    }
    ::unlink(link.c_str());
    ::close(slave);
    ::close(master);
    return 0;
}

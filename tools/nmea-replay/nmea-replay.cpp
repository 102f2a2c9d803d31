// nmea-replay: plays the sentences of an NMEA log on a pseudo terminal, as a
// GPS mouse on a serial port would send them.
//
//   nmea-replay [options] LOG LINK
//
// Opens a pty pair, links its slave side at LINK (the path the receiver is
// given, for example through GLIDORA_SERIAL_PORTS="1=LINK"), prints "ready"
// and a line end, and writes the log's sentences with CR LF, one fix per
// interval. A fix starts at each sentence of the type the log starts with.
// The log is played again from the start until the program is stopped
// (SIGINT or SIGTERM), which removes the link. A link already at LINK is
// replaced; any other file there is left alone and the program ends.
//
// Options:
//   --fast            one fix every 10 ms instead of every 1,000 ms
//   --interval MS     one fix every MS milliseconds
//   --once            play the log once, then keep the port open silently
//   --noise PERCENT   garble one byte of that share of the sentences and put
//                     a few bytes of noise between sentences
//   --silence N       after every N fixes stay silent for three intervals
//   --seed S          seed of the noise (fixed by default)

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

int usage() {
    std::fputs("usage: nmea-replay [--fast] [--interval MS] [--once] [--noise PERCENT] [--silence N] "
               "[--seed S] LOG LINK\n",
               stderr);
    return 2;
}

// The three letters after the talker: "GGA" of "$GPGGA,...".
std::string typeOf(const std::string& sentence) { return sentence.size() >= 6 ? sentence.substr(3, 3) : ""; }

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !stopRequested) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += size_t(n);
    }
    return true;
}

// Sleeps in short steps so that a stop request ends the wait.
void pause(long milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!stopRequested && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::min(std::chrono::milliseconds(20),
                                             std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 end - std::chrono::steady_clock::now())));
}

}  // namespace

int main(int argc, char** argv) {
    long interval = 1000;
    bool once = false;
    int noisePercent = 0;
    long silenceEvery = 0;
    unsigned long seed = 4711;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](long& out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            out = std::strtol(argv[++i], &end, 10);
            return end && *end == '\0' && out >= 0;
        };
        long v = 0;
        if (a == "--fast") {
            interval = 10;
        } else if (a == "--once") {
            once = true;
        } else if (a == "--interval" && number(v)) {
            interval = v;
        } else if (a == "--noise" && number(v) && v <= 100) {
            noisePercent = int(v);
        } else if (a == "--silence" && number(v)) {
            silenceEvery = v;
        } else if (a == "--seed" && number(v)) {
            seed = static_cast<unsigned long>(v);
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return usage();
    const std::string& logPath = positional[0];
    const std::string& linkPath = positional[1];

    // The sentences, without their line ends (CR LF or LF alike).
    std::vector<std::string> sentences;
    {
        std::ifstream in(logPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "nmea-replay: cannot read %s\n", logPath.c_str());
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            if (!line.empty() && line[0] == '$') sentences.push_back(line);
        }
    }
    if (sentences.empty()) {
        std::fprintf(stderr, "nmea-replay: no sentences in %s\n", logPath.c_str());
        return 1;
    }
    const std::string fixType = typeOf(sentences.front());

    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("nmea-replay: openpty");
        return 1;
    }
    // Raw until the receiver sets its own line settings: nothing is echoed.
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    // A link left by an earlier run is replaced; anything else at the path
    // is not ours to remove.
    struct stat existing {};
    if (::lstat(linkPath.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            std::fprintf(stderr, "nmea-replay: %s exists and is not a link\n", linkPath.c_str());
            return 1;
        }
        ::unlink(linkPath.c_str());
    }
    if (::symlink(name, linkPath.c_str()) != 0) {
        std::perror("nmea-replay: symlink");
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("ready\n");
    std::fflush(stdout);

    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    std::uniform_int_distribution<int> percent(0, 99), byte(0, 255);
    long fixes = 0;
    bool played = false;
    while (!stopRequested && !(once && played)) {
        for (size_t i = 0; i < sentences.size() && !stopRequested; ++i) {
            if (i > 0 && typeOf(sentences[i]) == fixType) {
                ++fixes;
                pause(interval);
                if (silenceEvery > 0 && fixes % silenceEvery == 0) pause(3 * interval);
            }
            std::string out = sentences[i];
            if (noisePercent > 0 && percent(random) < noisePercent) {
                out[1 + size_t(random()) % (out.size() - 1)] = char(byte(random));
                for (int k = byte(random) % 4; k > 0; --k) out.insert(out.begin(), char(byte(random) & 0x3f));
            }
            if (!writeAll(master, out + "\r\n")) stopRequested = 1;
        }
        played = true;
        if (!once) pause(interval);
    }
    while (!stopRequested) pause(100);
    ::unlink(linkPath.c_str());
    ::close(slave);
    ::close(master);
    return 0;
}

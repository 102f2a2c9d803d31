// NMEA and Magellan files in bulk, each beside GPSBabel doing the same work
// (its runs include starting its process and are skipped when gpsbabel is
// not installed):
// - framing and parsing 1,000,000 sentences (GGA, RMC and GLL in turn) fed
//   from memory through the reader thread, beside GPSBabel reading them with
//   its NMEA reader and writing nothing;
// - the reader thread on a pseudo terminal fed at 115,200 baud: its share
//   of one core, from the thread's own CPU time (at most 2 % expected);
// - a track of 200,000 points written and read as a Magellan track file,
//   beside GPSBabel writing one from CSV and reading ours.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "GPSModels/MagellanFile.h"
#include "GPSModels/NMEA.h"
#include "bench/support/BenchSupport.h"

namespace {

// The titles and command names in the summary at the end repeat these sizes as text, so a new
// value here needs new wording there.
constexpr int kSentences = 1000000;
constexpr int kTrackPoints = 200000;

// Frames a body as an NMEA sentence. The checksum is the XOR of the characters between "$" and
// "*", as two upper-case hex digits: "AB" gives 0x41 ^ 0x42 = 3, padded to "$AB*03".
QByteArray withSum(const QByteArray& body) {
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Sentence i of a drive: GGA, RMC and GLL in turn.
QByteArray sentence(int i) {
    // Three sentences in a row share one second and so one time and position: i = 0, 1 and 2 all
    // give second 0.
    const int second = i / 3;
    // Second 75 gives 100000 + 15 + 100 = 100115, that is 10:01:15. The minutes wrap after an
    // hour, so the hour stays at 10.
    const QByteArray time = QByteArray::number(100000 + second % 60 + (second / 60 % 60) * 100) + ".00";
    // Degrees and minutes run together, so second 1500 gives "4811.5000". The minutes start at 10
    // and stay below 50, as they do for the longitude, which keeps two digits before the point and
    // a valid value below 60.
    const QByteArray lat = "48" + QByteArray::number(10.0 + (second % 40000) * 1e-3, 'f', 4) + ",N";
    const QByteArray lon = "011" + QByteArray::number(20.0 + (second % 30000) * 1e-3, 'f', 4) + ",E";
    switch (i % 3) {
        case 0:
            return withSum("GPGGA," + time + "," + lat + "," + lon + ",1,08,0.9,545.4,M,46.9,M,,");
        case 1:
            return withSum("GPRMC," + time + ",A," + lat + "," + lon + ",022.4,084.4,150624,003.1,W");
        default:
            return withSum("GPGLL," + lat + "," + lon + "," + time + ",A");
    }
}

// Input shared by the benchmarks, in memory for our own code and as files for gpsbabel. The
// temporary folder also takes the track files the benchmarks write, and is removed with this
// object.
struct Setup {
    QTemporaryDir dir;
    QByteArray nmea;
    QString nmeaFile, trackCsv;
    std::vector<GPSTrack> tracks;
    std::unique_ptr<QCoreApplication> app;
    bool haveBabel = false;

    Setup() {
        // QCoreApplication keeps referring to argc and argv for as long as it lives, so they are
        // static and outlast this constructor.
        static int argc = 1;
        static char name[] = "bench_gpsmodels";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        haveBabel = !QStandardPaths::findExecutable(QStringLiteral("gpsbabel")).isEmpty();
        // GGA takes 72 bytes, RMC 75 and GLL 48 with their line ends, 65 on average, so 72 a
        // sentence holds them all without the buffer growing.
        nmea.reserve(kSentences * 72);
        for (int i = 0; i < kSentences; ++i) nmea += sentence(i);
        nmeaFile = dir.filePath(QStringLiteral("x.nmea"));
        // This file and the CSV below are flushed and closed when the constructor returns, before
        // a benchmark can hand them to gpsbabel.
        QFile f(nmeaFile);
        if (f.open(QIODevice::WriteOnly)) f.write(nmea);

        GPSTrack track(QStringLiteral("Lang"));
        QByteArray csv = "Latitude,Longitude,Altitude,Date,Time\n";
        const QDateTime start(QDate(2024, 6, 15), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < kTrackPoints; ++i) {
            GPSTrackPoint p(11.0 + i * 1e-5, 48.0 + 0.01 * std::sin(i * 1e-3), 400.0 + i % 500);
            // One point a second: 200,000 points last over 55 hours and pass midnight twice, which
            // is why the CSV carries the date beside the time.
            p.setTime(start.addSecs(i));
            track.addPoint(p);
            csv += QByteArray::number(p.latitude, 'f', 7) + "," + QByteArray::number(p.longitude, 'f', 7) +
                   "," + QByteArray::number(p.altitude, 'f', 1) + "," +
                   p.time().toString(QStringLiteral("yyyy/MM/dd,HH:mm:ss")).toLatin1() + "\n";
        }
        tracks.push_back(std::move(track));
        trackCsv = dir.filePath(QStringLiteral("track.csv"));
        QFile c(trackCsv);
        if (c.open(QIODevice::WriteOnly)) c.write(csv);
    }
};

// The data is built on the first call and then reused. Each benchmark calls this once before its
// timed loop, so that building the data is not measured.
Setup& setup() {
    static Setup s;
    return s;
}

bool runBabel(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("gpsbabel"), arguments);
    // A gpsbabel that does not start, or still runs after 600,000 ms (10 minutes), counts as
    // failed, as does a non-zero exit code.
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

// The bytes of a buffer, then a time-out that ends the reader.
class MemoryLink : public SerialLink {
public:
    // Neither the owner nor the bytes are copied, so both must outlive the link. The benchmark
    // passes the buffer of the static setup.
    MemoryLink(NMEA* owner, const QByteArray& bytes) : owner_(owner), bytes_(bytes) {}
    int readByte(char* out) override {
        if (next_ >= bytes_.size()) {
            // The stop request is what lets the benchmark's wait() return once the buffer is used
            // up.
            owner_->requestStop();
            return 0;
        }
        *out = bytes_.at(next_++);
        return 1;
    }

private:
    NMEA* owner_;
    const QByteArray& bytes_;
    qsizetype next_ = 0;
};

void BM_NmeaFramingAndParsing(benchmark::State& state) {
    const QByteArray& bytes = setup().nmea;
    for (auto _ : state) {
        NMEA nmea;
        // The link has to be in place before the thread starts, and the latitude is asked for only
        // after wait(), when the reader has finished.
        nmea.openLink(std::make_unique<MemoryLink>(&nmea, bytes));
        nmea.startThread();
        nmea.wait();
        double lat = 0;
        if (!nmea.latitude(&lat)) state.SkipWithError("nothing parsed");
    }
    state.counters["sentences"] = kSentences;
}
// Wall time counts here, because the work is done on the reader thread and the calling thread's
// CPU time would show little but waiting.
BENCHMARK(BM_NmeaFramingAndParsing)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_NmeaFramingAndParsing_gpsbabel(benchmark::State& state) {
    if (!setup().haveBabel) {
        state.SkipWithError("gpsbabel is not installed");
        return;
    }
    for (auto _ : state)
        if (!runBabel({"-i", "nmea", "-f", setup().nmeaFile, "-o", "unicsv", "-F", "/dev/null"}))
            state.SkipWithError("gpsbabel failed");
}
BENCHMARK(BM_NmeaFramingAndParsing_gpsbabel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// CPU seconds of this process's thread with the given name, from /proc.
double threadCpuSeconds(const QByteArray& name) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        // A thread may end between the listing and the opening of its file, in which case it is
        // passed over. The kernel ends the name with a line break, hence the trimming.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) return -1.0;
        const QByteArray all = stat.readAll();
        // The fields after the name in parentheses; utime and stime are the
        // 14th and 15th of the line.
        const QList<QByteArray> f = all.mid(all.lastIndexOf(')') + 2).split(' ');
        // The split starts at the line's third field, so fields 14 and 15 are f[11] and f[12], and
        // 13 entries are needed. With 100 ticks a second, 30 + 20 ticks make 0.5 s.
        if (f.size() < 13) return -1.0;
        return double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    // A negative result tells a missing thread from one that has used no CPU time yet; the pseudo
    // terminal benchmark polls for this.
    return -1.0;
}

void BM_ReaderThreadOnPty115200(benchmark::State& state) {
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    // Ties port number 1, opened below, to the terminal's path. It has to be set before openPort.
    qputenv("GLIDORA_SERIAL_PORTS", QByteArray("1=") + name);
    const QByteArray& bytes = setup().nmea;
    for (auto _ : state) {
        NMEA nmea;
        // threadCpuSeconds looks for this same name. It must fit the 15 characters Linux keeps of
        // a thread's name.
        nmea.setObjectName(QStringLiteral("nmea-reader"));
        if (!nmea.openPort(1, 115200, 8, 0, 0)) {
            state.SkipWithError("the pseudo terminal did not open");
            // Leaves the loop instead of returning, so that the variable is still unset and both
            // terminal ends are closed.
            break;
        }
        nmea.startThread();
        // 115,200 baud with 10 bits a character: 11,520 bytes a second, in
        // slices of 10 ms, for 5 seconds.
        std::atomic<bool> done{false};
        std::thread writer([&] {
            qsizetype at = 0;
            auto next = std::chrono::steady_clock::now();
            for (int slice = 0; slice < 500; ++slice) {
                // 11,520 bytes a second make 115.2 in 10 ms, rounded down to 115; 500 slices send
                // 57,500 bytes.
                const qsizetype n = 115;
                if (::write(master, bytes.constData() + at, size_t(n)) < 0) break;
                // The remainder keeps the position below size - n, so the next slice ends inside
                // the buffer.
                at = (at + n) % (bytes.size() - n);
                // Each deadline follows from the last one and not from the current time, so a late
                // wake-up does not add up and the rate holds.
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
            // Set after a failed write too, so that the wait for the reader's name below ends even
            // when the thread never shows up.
            done = true;
        });
        while (threadCpuSeconds("nmea-reader") < 0.0 && !done) std::this_thread::yield();
        const double cpuBefore = threadCpuSeconds("nmea-reader");
        const auto wallBefore = std::chrono::steady_clock::now();
        writer.join();
        // The reader's /proc entry lasts only while its thread runs, so the second reading comes
        // before closePort. Joining the writer first makes the span cover the rest of the
        // transfer.
        const double cpu = threadCpuSeconds("nmea-reader") - cpuBefore;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        // For example, 0.05 s of CPU time over 5 s of wall time give 1 percent.
        state.counters["core_percent"] = 100.0 * cpu / wall;
        double lat = 0;
        if (!nmea.latitude(&lat)) state.SkipWithError("nothing arrived");
        nmea.closePort();
    }
    qunsetenv("GLIDORA_SERIAL_PORTS");
    ::close(slave);
    ::close(master);
}
BENCHMARK(BM_ReaderThreadOnPty115200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MagellanWriteTracks(benchmark::State& state) {
    const QString out = setup().dir.filePath(QStringLiteral("ours.log"));
    for (auto _ : state)
        if (!MagellanFile::instance()->writeTracks(out, &setup().tracks)) state.SkipWithError("write failed");
    state.counters["points"] = kTrackPoints;
}
BENCHMARK(BM_MagellanWriteTracks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MagellanWriteTracks_gpsbabel(benchmark::State& state) {
    if (!setup().haveBabel) {
        state.SkipWithError("gpsbabel is not installed");
        return;
    }
    // gpsbabel takes the CSV rows as waypoints; the transform filter turns them into a track and
    // deletes the waypoints, so that it writes a track as our writer does.
    const QString out = setup().dir.filePath(QStringLiteral("babel.log"));
    for (auto _ : state)
        if (!runBabel({"-i", "unicsv,utc=0", "-f", setup().trackCsv, "-x", "transform,trk=wpt,del", "-o",
                       "magellan", "-F", out}))
            state.SkipWithError("gpsbabel failed");
}
BENCHMARK(BM_MagellanWriteTracks_gpsbabel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MagellanReadTracks(benchmark::State& state) {
    const QString in = setup().dir.filePath(QStringLiteral("ours.log"));
    // Writes its own input outside the timed loop, so the benchmark also works when a filter
    // leaves the writing one out.
    MagellanFile::instance()->writeTracks(in, &setup().tracks);
    for (auto _ : state) {
        std::vector<GPSTrack> back;
        // The order of the tests matters: back[0] is looked at only once the list is known not to
        // be empty. The point count catches a track read in part.
        if (!MagellanFile::instance()->readTracks(in, &back) || back.empty() ||
            back[0].points.size() != size_t(kTrackPoints))
            state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_MagellanReadTracks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MagellanReadTracks_gpsbabel(benchmark::State& state) {
    if (!setup().haveBabel) {
        state.SkipWithError("gpsbabel is not installed");
        return;
    }
    const QString in = setup().dir.filePath(QStringLiteral("ours.log"));
    // gpsbabel gets the file our writer made, so both readers work on the same bytes.
    MagellanFile::instance()->writeTracks(in, &setup().tracks);
    for (auto _ : state)
        if (!runBabel({"-t", "-i", "magellan", "-f", in, "-o", "unicsv", "-F", "/dev/null"}))
            state.SkipWithError("gpsbabel failed");
}
BENCHMARK(BM_MagellanReadTracks_gpsbabel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("NMEA framing and parsing, 10^6 sentences", "BM_NmeaFramingAndParsing",
           "BM_NmeaFramingAndParsing_gpsbabel", 0.5);
// Benchmarks are named by strings here, which the compiler does not check against the functions:
// renaming one needs the same change in its entry.
BENCH_PEER("Magellan track file written, 200,000 points", "BM_MagellanWriteTracks",
           "BM_MagellanWriteTracks_gpsbabel", 1.5);
BENCH_PEER("Magellan track file read, 200,000 points", "BM_MagellanReadTracks",
           "BM_MagellanReadTracks_gpsbabel", 1.5);

// The counter's name must match the key that the benchmark stores in state.counters, and the limit
// is in percent as well.
BENCH_COUNTER_LIMIT("NMEA reader thread at 115,200 baud, share of a core", "BM_ReaderThreadOnPty115200",
                    "core_percent", 2.0);

// The phone link's sendData with 200 MiB to a reader on the loopback,
// beside socat sending the same bytes to the same reader. The reader takes
// the bytes as fast as they come through its small receive buffer, so the
// time is the sender's; the link may never hold more than 25 MiB unsent (its
// peak is taken after every write into the socket). The reader checks the
// bytes it got.
#include "bench/support/BenchSupport.h"
#include "services/Connection.h"
#include "tests/support/LoopbackSocket.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

namespace {

constexpr qint64 kBytes = qint64(200) << 20;
constexpr qint64 kMostBuffered = qint64(25) << 20;

const QByteArray& payload() {
    static const QByteArray data = [] {
        QByteArray d(kBytes, Qt::Uninitialized);
        std::mt19937_64 random(62);
        for (qint64 i = 0; i + 8 <= kBytes; i += 8) {
            const uint64_t v = random();
            std::memcpy(d.data() + i, &v, 8);
        }
        return d;
    }();
    return data;
}

// Connects to 127.0.0.1:port (retrying until the sender listens) and reads
// until the sender closes or everything came.
struct Reader {
    explicit Reader(quint16 port) : thread([this, port] { run(port); }) {}
    ~Reader() {
        if (thread.joinable()) thread.join();
    }
    void run(quint16 port) {
        int fd = -1;
        for (int attempt = 0; attempt < 2000 && !stop; ++attempt) {
            fd = connectLoopback(port, 128 << 10);
            if (fd >= 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd < 0) {
            done = true;
            return;
        }
        connected = true;
        std::vector<char> block(64 << 10);
        const char* expected = payload().constData();
        const auto start = std::chrono::steady_clock::now();
        while (received < kBytes) {
            const ssize_t n = ::recv(fd, block.data(), block.size(), 0);
            if (n <= 0) break;
            // Compared as it comes, at memory speed, so that the check
            // never slows the reader down.
            if (received + n > kBytes || std::memcmp(block.data(), expected + received, size_t(n)) != 0)
                break;
            received += n;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ::close(fd);
        done = true;
    }
    std::atomic<bool> stop{false}, connected{false}, done{false};
    std::atomic<qint64> received{0};
    double seconds = 0.0;
    std::thread thread;
};

bool checkReader(benchmark::State& state, const Reader& reader) {
    if (reader.received != kBytes) {
        state.SkipWithError("the reader did not get the same bytes");
        return false;
    }
    return true;
}

void BM_PhoneLinkSend_Ours(benchmark::State& state) {
    const QByteArray& data = payload();
    qint64 peak = 0;
    for (auto _ : state) {
        Connection link(QHostAddress::LocalHost, 0, 0);
        LinkInterface lan;
        lan.up = lan.canBroadcast = true;
        lan.addresses = {QStringLiteral("192.168.17.5")};
        link.setInterfaceSource([lan] { return QList<LinkInterface>{lan}; });
        if (!link.startServer()) {
            state.SkipWithError("the link does not listen");
            return;
        }
        Reader reader(link.serverPort());
        QDeadlineTimer deadline(60000);
        while (!link.isConnected() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        link.resetPeakPendingBytes();
        const bool sent = link.sendData(data);
        // What is still unsent leaves while events run.
        while (!reader.done && link.isConnected())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        link.closeClient();
        reader.thread.join();
        if (!sent) {
            state.SkipWithError("sendData failed");
            return;
        }
        if (!checkReader(state, reader)) return;
        peak = std::max(peak, link.peakPendingBytes());
        state.SetIterationTime(reader.seconds);
    }
    state.counters["peak_MiB"] = double(peak) / (1 << 20);
    state.counters["MiB_per_s"] = benchmark::Counter(double(kBytes) / (1 << 20), benchmark::Counter::kIsRate);
    if (peak > kMostBuffered) state.SkipWithError("more than 25 MiB waited unsent");
}
BENCHMARK(BM_PhoneLinkSend_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PhoneLinkSend_Socat(benchmark::State& state) {
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        state.SkipWithError("socat is not installed");
        return;
    }
    QTemporaryFile file;
    if (!file.open() || file.write(payload()) != kBytes || !file.flush()) {
        state.SkipWithError("cannot write the bytes for socat");
        return;
    }
    for (auto _ : state) {
        // A free port for socat to listen on.
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &length);
        const quint16 port = ntohs(a.sin_port);
        ::close(probe);
        QProcess peer;
        peer.start(socat, {QStringLiteral("-u"), QStringLiteral("OPEN:") + file.fileName(),
                           QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port)});
        if (!peer.waitForStarted()) {
            state.SkipWithError("socat does not start");
            return;
        }
        Reader reader(port);
        reader.thread.join();
        peer.waitForFinished(60000);
        if (!checkReader(state, reader)) return;
        state.SetIterationTime(reader.seconds);
    }
    state.counters["MiB_per_s"] = benchmark::Counter(double(kBytes) / (1 << 20), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhoneLinkSend_Socat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// At least half of socat's throughput: at most twice its time.
BENCH_PEER("phone link sendData, 200 MiB over the loopback", "BM_PhoneLinkSend_Ours",
           "BM_PhoneLinkSend_Socat", 2.0);

}  // namespace

namespace bench {
void prepareProgram(int& argc, char** argv) {
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}
}  // namespace bench

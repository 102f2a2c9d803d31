// The NMEA receiver: sentence framing over a byte source (noise, a missed
// "$", the longest sentence kept, LF-only endings, the run flag cleared
// inside a sentence), and the live position over a pseudo terminal: the
// poll signal per tick inside the area, the tracking states, reopening and
// closing a silent port in time. One test plays a log with nmea-replay,
// ends the player and starts it again.
#include "GPSModels/NMEAGPS.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>

#include "tests/support/TestData.h"

namespace {

// "$" + body + "*" + the XOR of the body as two upper-case digits.
QByteArray withSum(const QByteArray& body) {
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper();
}

// Bytes in segments; the last byte of each segment clears the receiver's run
// flag as it is handed out, so the reader thread ends right there.
class SegmentSource : public SerialLink {
public:
    SegmentSource(NMEA* owner, QList<QByteArray> segments) : owner_(owner), segments_(std::move(segments)) {}
    int readByte(char* out) override {
        while (segment_ < segments_.size() && offset_ >= segments_[segment_].size()) ++segment_, offset_ = 0;
        if (segment_ >= segments_.size()) {
            owner_->requestStop();
            return 0;
        }
        *out = segments_[segment_][offset_++];
        if (offset_ == segments_[segment_].size()) owner_->requestStop();
        return 1;
    }

private:
    NMEA* owner_;
    QList<QByteArray> segments_;
    qsizetype segment_ = 0;
    qsizetype offset_ = 0;
};

// Runs the reader until the current segment is used up.
void runSegment(NMEA& nmea) {
    nmea.startThread();
    ASSERT_TRUE(nmea.wait(QDeadlineTimer(30000)));
}

double latitudeOf(const NMEA& n) {
    double v = NAN;
    n.latitude(&v);
    return v;
}

int satellitesOf(const NMEA& n) {
    int v = -1;
    n.satellites(&v);
    return v;
}

TEST(NMEAReceiverTest, FramingOverAByteSource) {
    // Latitudes 10, 20, ... tell the sentences apart.
    const QByteArray gga1 = withSum("GNGGA,100000,1000.000,N,01000.000,E,1,05,1.0,100.0,M,0.0,M,,");
    const QByteArray gllLf = withSum("GLGLL,2000.000,N,01000.000,E,100001,A");
    const QByteArray rmcEmpty = withSum("GPRMC,100002,V,,,,,000.0,000.0,150624,,,N");
    const QByteArray ggaSats7 = withSum("GPGGA,100003,,,,,0,07,,,M,,M,,");
    // The same GLL padded with blanks inside a field to the longest sentence
    // kept (4,096 characters without the CR), and one character longer.
    const QByteArray gllHead = "GPGLL,3000.000,N,01000.000,E,100004,A";
    auto padded = [&](int total) {
        QByteArray body = gllHead;
        body.insert(body.indexOf(",A"), QByteArray(total - 4 - body.size(), ' '));
        return withSum(body);
    };
    const QByteArray longest = padded(NMEA::kMaxSentence), tooLong = padded(NMEA::kMaxSentence + 1);
    ASSERT_EQ(longest.size(), NMEA::kMaxSentence);
    ASSERT_EQ(tooLong.size(), NMEA::kMaxSentence + 1);
    const QByteArray missedDollar = withSum("GPGGA,100005,5000.000,N,01000.000,E,1,05,1.0,100.0,M,0.0,M,,").mid(1);
    const QByteArray ggaSats9 = withSum("GPGGA,100006,,,,,0,09,,,M,,M,,");
    const QByteArray gga6 = withSum("GPGGA,100007,6000.000,N,01000.000,E,1,05,1.0,100.0,M,0.0,M,,");
    const QByteArray gll7 = withSum("GPGLL,7000.000,N,01000.000,E,100008,A");

    NMEA nmea;
    const qsizetype half = gga6.size() / 2;
    nmea.openLink(std::make_unique<SegmentSource>(
        &nmea, QList<QByteArray>{
                   "\x01\xff noise $$ \r\n" + gga1 + "\r\n",                        // 1: noise, then a sentence
                   gllLf + "\n" + rmcEmpty + "\r\n",                                // 2: LF only
                   tooLong + "\r\n" + ggaSats7 + "\r\n",                            // 3: one character too long
                   longest + "\r\n",                                                // 4: the longest kept
                   missedDollar + "\r\n" + ggaSats9 + "\r\n",                       // 5: the "$" missed
                   gga6.left(half),                                                 // 6: stopped inside
                   gga6.mid(half) + "\r\n" + gll7 + "\r\n",                         // 7: the rest of it
               }));
    runSegment(nmea);
    EXPECT_EQ(latitudeOf(nmea), 10.0);
    EXPECT_EQ(satellitesOf(nmea), 5);

    // A sentence ended by LF alone never completes: the next "$" starts over.
    runSegment(nmea);
    EXPECT_EQ(latitudeOf(nmea), 10.0);
    int d = 0, m = 0, y = 0;
    ASSERT_TRUE(nmea.fixDateTime(&d, &m, &y)) << "the CR LF sentence after it is read";
    EXPECT_EQ(y, 2024);

    runSegment(nmea);
    EXPECT_EQ(latitudeOf(nmea), 10.0) << "cut at the longest length, the checksum is lost";
    EXPECT_EQ(satellitesOf(nmea), 7) << "the next sentence is framed again";

    runSegment(nmea);
    EXPECT_EQ(latitudeOf(nmea), 30.0);

    runSegment(nmea);
    EXPECT_EQ(latitudeOf(nmea), 30.0) << "bytes without their \"$\" are dropped";
    EXPECT_EQ(satellitesOf(nmea), 9);

    runSegment(nmea);
    EXPECT_EQ(latitudeOf(nmea), 30.0) << "nothing of a sentence stopped inside";
    runSegment(nmea);
    EXPECT_EQ(latitudeOf(nmea), 70.0) << "its rest has no \"$\"; the sentence after it counts";
    int h = 0, min = 0, s = 0;
    ASSERT_TRUE(nmea.dateTime(&h, &min, &s));
    EXPECT_EQ(h * 10000 + min * 100 + s, 100008);
}

// Two sentences in turn, `rounds` times each, then the end of the reader.
class AlternatingSource : public SerialLink {
public:
    AlternatingSource(NMEA* owner, QByteArray a, QByteArray b, int rounds)
        : owner_(owner), lines_{a + "\r\n", b + "\r\n"}, left_(2 * rounds) {}
    int readByte(char* out) override {
        if (left_ == 0) {
            owner_->requestStop();
            return 0;
        }
        const QByteArray& line = lines_[left_ % 2];
        *out = line[offset_++];
        if (offset_ == line.size()) offset_ = 0, --left_;
        return 1;
    }

private:
    NMEA* owner_;
    QByteArray lines_[2];
    int left_;
    qsizetype offset_ = 0;
};

TEST(NMEAReceiverTest, ThePositionComesFromOneSentence) {
    // Positions (10, 10) and (20, 20) in turn: a position read while the
    // reader writes never pairs the longitude of one with the latitude of
    // the other.
    NMEAGPS gps;
    gps.setArea(BBox2D(P2D(0, 0), P2D(30, 30)));
    NMEA& nmea = gps.receiver();
    nmea.openLink(std::make_unique<AlternatingSource>(&nmea, withSum("GPGLL,1000.000,N,01000.000,E,100000,A"),
                                                      withSum("GPGLL,2000.000,N,02000.000,E,100001,A"),
                                                      5000));
    nmea.startThread();
    int reads = 0, mixed = 0;
    for (bool running = true; running;) {
        running = nmea.isRunning();
        double lon = 0, lat = 0;
        if (!gps.currentPosition(&lon, &lat)) continue;
        ++reads;
        if (lon != lat) ++mixed;
    }
    ASSERT_TRUE(nmea.wait(QDeadlineTimer(30000)));
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";

    // Both coordinates or none.
    NMEA half;
    half.setSentence(QString::fromLatin1(withSum("GPGLL,1000.000,N,,E,100000,A")));
    ASSERT_EQ(half.parseAvailable(), 1);
    double lon = -1, lat = -1;
    EXPECT_TRUE(half.latitude(nullptr));
    EXPECT_FALSE(half.position(&lon, &lat));
    EXPECT_EQ(lon, -1.0);
    EXPECT_EQ(lat, -1.0);
}

// The lines of a script, each followed by CR LF, then the end of the reader.
class ScriptSource : public SerialLink {
public:
    ScriptSource(NMEA* owner, std::function<QByteArray(int)> line, int count)
        : owner_(owner), line_(std::move(line)), count_(count) {}
    int readByte(char* out) override {
        if (offset_ == current_.size()) {
            if (next_ == count_) {
                owner_->requestStop();
                return 0;
            }
            current_ = line_(next_++) + "\r\n";
            offset_ = 0;
        }
        *out = current_[offset_++];
        return 1;
    }

private:
    NMEA* owner_;
    std::function<QByteArray(int)> line_;
    int count_;
    int next_ = 0;
    QByteArray current_;
    qsizetype offset_ = 0;
};

TEST(NMEAReceiverTest, AValueAppearsWithItsFlagWhileTheReaderWrites) {
    // 2,000 fixes without a height, then 2,000 with heights 0, 1, 2 ... and
    // speeds 0, 1, 2 ... knots. The getters run in this thread meanwhile:
    // a height or speed, once there, stays there and only grows, and each
    // answer is one the reader wrote.
    constexpr int kPlain = 2000, kWith = 2000;
    NMEA nmea;
    nmea.openLink(std::make_unique<ScriptSource>(
        &nmea,
        [](int i) {
            if (i < kPlain) return withSum("GPGGA,100000,4807.038,N,01131.000,E,1,08,0.9,,M,46.9,M,,");
            const QByteArray k = QByteArray::number(i - kPlain);
            return i % 2 ? withSum("GPGGA,100000,4807.038,N,01131.000,E,1,08,0.9," + k + ".0,M,46.9,M,,")
                         : withSum("GPRMC,100000,A,4807.038,N,01131.000,E," + k + ".0,084.4,230394,,");
        },
        kPlain + kWith));
    nmea.startThread();
    bool sawHeight = false, sawSpeed = false;
    double lastHeight = -1, lastSpeed = -1;
    int wrong = 0;
    for (bool running = true; running;) {
        running = nmea.isRunning();
        double v = -1;
        if (nmea.altitude(&v)) {
            if (v < lastHeight || v != std::floor(v) || v >= kWith) ++wrong;
            sawHeight = true;
            lastHeight = v;
        } else if (sawHeight) {
            ++wrong;
        }
        v = -1;
        if (nmea.speed(&v)) {
            if (v < lastSpeed) ++wrong;
            sawSpeed = true;
            lastSpeed = v;
        } else if (sawSpeed) {
            ++wrong;
        }
    }
    ASSERT_TRUE(nmea.wait(QDeadlineTimer(30000)));
    EXPECT_EQ(wrong, 0);
    double height = -1, speed = -1;
    ASSERT_TRUE(nmea.altitude(&height) && nmea.speed(&speed));
    EXPECT_EQ(height, kWith - 1);
    EXPECT_NEAR(speed, (kWith - 2) * 1.852, 1e-9);
}

TEST(NMEAReceiverTest, ALineWithoutCarriageReturnCostsOneParsePerCut) {
    // A megabyte without a carriage return after a "$": the reader cuts it
    // into sentences of the longest length kept and parses each once; the
    // bytes between them are dropped without parsing anything again. The
    // fix after it counts.
    constexpr int kBytes = 1 << 20;
    const QByteArray fix = withSum("GPGGA,100000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    NMEA nmea;
    nmea.openLink(std::make_unique<ScriptSource>(
        &nmea, [&](int i) { return i == 0 ? "$GPGGA" + QByteArray(kBytes, '7') : fix; }, 2));
    runSegment(nmea);
    double lat = 0;
    ASSERT_TRUE(nmea.latitude(&lat));
    EXPECT_NEAR(lat, 48.1173, 1e-12);
    EXPECT_LE(nmea.parsedCount(), 2 + kBytes / NMEA::kMaxSentence) << "parsed per byte";
}

// A pseudo terminal whose slave side is serial port 1.
class Pty {
public:
    Pty() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        termios tio{};
        tcgetattr(slave_, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave_, TCSANOW, &tio);
        qputenv("GLIDORA_SERIAL_PORTS", QByteArray("1=") + name);
    }
    ~Pty() {
        qunsetenv("GLIDORA_SERIAL_PORTS");
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    bool ok() const { return master_ >= 0; }
    int slave() const { return slave_; }
    void send(const QByteArray& bytes) const {
        const QByteArray line = bytes + "\r\n";
        ASSERT_EQ(::write(master_, line.constData(), size_t(line.size())), line.size());
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

// Processes events until the condition holds; false after 20 s.
bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

const QByteArray kGGA = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const double kLon = 11.0 + 31.0 / 60.0, kLat = 48.1173;

class NMEAGPSTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.ok());
        gps_.setPort(1, 4800, 8, 0, 0);
        gps_.setPollInterval(20);
    }
    // Tracking with the sentence received.
    void startWithPosition() {
        ASSERT_TRUE(gps_.setTracking(true));
        // Sent until the reader has it: it may have opened after the first.
        ASSERT_TRUE(eventually([&] {
            pty_.send(kGGA);
            return gps_.receiver().latitude(nullptr);
        }));
    }
    Pty pty_;
    NMEAGPS gps_;
};

TEST_F(NMEAGPSTest, ReportsOncePerTickInsideTheArea) {
    QSignalSpy spy(&gps_, &NMEAGPS::sigFlyToCoordinates);
    startWithPosition();
    EXPECT_TRUE(gps_.isTracking());

    // The empty area contains nothing: another timer of the same pace ticks
    // a few times while nothing is reported.
    QTimer clock;
    QSignalSpy ticks(&clock, &QTimer::timeout);
    clock.start(20);
    ASSERT_TRUE(eventually([&] { return ticks.count() >= 5; }));
    EXPECT_EQ(spy.count(), 0);

    gps_.setArea(BBox2D(P2D(11, 48), P2D(12, 49)));
    for (int tick = 1; tick <= 3; ++tick) {
        ASSERT_TRUE(spy.wait(20000));
        EXPECT_EQ(spy.count(), tick) << "one signal per tick, also for an unchanged position";
        EXPECT_DOUBLE_EQ(spy.last().at(0).toDouble(), kLon);
        EXPECT_DOUBLE_EQ(spy.last().at(1).toDouble(), kLat);
    }

    // The border and up to 1e-6 degrees outside count.
    const struct {
        double maxLon, maxLat;
        bool inside;
    } rows[] = {{kLon, kLat, true}, {kLon - 0.9e-6, kLat, true}, {kLon, kLat - 0.9e-6, true},
                {kLon - 1.1e-6, kLat, false}, {kLon, kLat - 1.1e-6, false}};
    for (const auto& row : rows) {
        gps_.setArea(BBox2D(P2D(11, 48), P2D(row.maxLon, row.maxLat)));
        double lon = 0, lat = 0;
        EXPECT_EQ(gps_.currentPosition(&lon, &lat), row.inside) << row.maxLon << " " << row.maxLat;
    }
}

TEST_F(NMEAGPSTest, TrackingStatesAndReopening) {
    NMEAGPS unset;
    EXPECT_FALSE(unset.setTracking(true)) << "no port number yet";
    EXPECT_TRUE(unset.setTracking(false));
    EXPECT_FALSE(unset.isTracking());

    gps_.setArea(BBox2D(P2D(11, 48), P2D(12, 49)));
    QSignalSpy spy(&gps_, &NMEAGPS::sigFlyToCoordinates);
    startWithPosition();
    EXPECT_FALSE(gps_.setTracking(true)) << "already tracking";
    EXPECT_TRUE(gps_.isTracking());

    // Port 0 while tracking closes the port; the owner still tracks and the
    // last position is still reported.
    EXPECT_TRUE(gps_.setPort(0, 4800, 8, 0, 0));
    EXPECT_FALSE(gps_.receiver().hasPort());
    EXPECT_FALSE(gps_.receiver().isRunning());
    EXPECT_TRUE(gps_.isTracking());
    const qsizetype before = spy.count();
    ASSERT_TRUE(spy.wait(20000));
    EXPECT_GT(spy.count(), before);

    // Stopping while no reader runs changes nothing.
    EXPECT_TRUE(gps_.setTracking(false));
    EXPECT_TRUE(gps_.isTracking());

    // A port that does not exist: the reader stays closed.
    EXPECT_TRUE(gps_.setPort(7, 4800, 8, 0, 0));
    EXPECT_FALSE(gps_.setTracking(true));
    EXPECT_FALSE(gps_.receiver().hasPort());
}

TEST_F(NMEAGPSTest, NewSettingsWhileReadingReopenThePort) {
    startWithPosition();
    EXPECT_TRUE(gps_.setPort(1, 9600, 7, 2, 2));
    EXPECT_TRUE(gps_.receiver().isRunning());
    EXPECT_FALSE(gps_.setPort(2, 9600, 8, 0, 0)) << "no port 2 in the map";
    EXPECT_FALSE(gps_.receiver().hasPort());
    EXPECT_TRUE(gps_.isTracking());
    EXPECT_TRUE(gps_.setPort(1, 4800, 8, 0, 0)) << "not reading: only stored";
    EXPECT_FALSE(gps_.receiver().isRunning());
}

TEST_F(NMEAGPSTest, LineSettingsOnTheTerminal) {
    // Stop-bit codes as the settings store them: 0 one, 1 one and a half
    // (two stop-bit times, as a UART gives 1.5 with 5 data bits), 2 two.
    // A pseudo terminal keeps 8 data bits without parity whatever is asked,
    // so only the stop bits, the speed and the read time-out show here.
    const struct {
        int baud, dataBits, stopBits, parity;
        bool twoStops;
        speed_t speed;
    } accepted[] = {{4800, 8, 0, 0, false, B4800},
                    {9600, 7, 1, 1, true, B9600},
                    {115200, 5, 2, 2, true, B115200},
                    {38400, 6, 0, 2, false, B38400}};
    for (const auto& a : accepted) {
        SerialPort port;
        ASSERT_TRUE(port.open(SerialPortMap::device(1), SerialPort::Access::ReadOnly, a.baud, a.dataBits,
                              a.stopBits, a.parity))
            << a.baud;
        termios tio{};
        ASSERT_EQ(tcgetattr(pty_.slave(), &tio), 0);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, a.twoStops) << a.baud;
        EXPECT_EQ(cfgetispeed(&tio), a.speed) << a.baud;
        // A read returns after one second when nothing arrived.
        EXPECT_EQ(tio.c_cc[VMIN], 0);
        EXPECT_EQ(tio.c_cc[VTIME], 10);
    }

    // The port was opened without waiting for a carrier, but it reads in
    // blocking mode again: a silent line times out (0) instead of failing.
    {
        SerialPort port;
        ASSERT_TRUE(port.open(SerialPortMap::device(1), SerialPort::Access::ReadOnly, 4800, 8, 0, 0));
        ASSERT_TRUE(port.setReadTimeout(100));
        char c = 0;
        EXPECT_EQ(port.readByte(&c), 0);
    }

    // Port numbers: the variable first, else the devices present in order.
    qputenv("GLIDORA_SERIAL_PORTS", "1=/dev/pts/4, 2=/path/link,x=/nowhere");
    EXPECT_EQ(SerialPortMap::device(1), QStringLiteral("/dev/pts/4"));
    EXPECT_EQ(SerialPortMap::device(2), QStringLiteral("/path/link"));
    EXPECT_EQ(SerialPortMap::device(3), SerialPortMap::presentDevices().value(2));
    EXPECT_EQ(SerialPortMap::device(0), QString());
    SerialPort notATerminal;
    test::TempDir dir;
    test::writeFile(dir.file("plain"), "$GPGGA\r\n");
    EXPECT_FALSE(notATerminal.open(QString::fromStdString(dir.file("plain")), SerialPort::Access::ReadOnly, 4800,
                                   8, 0, 0));
    EXPECT_FALSE(notATerminal.isOpen());
}

TEST_F(NMEAGPSTest, LineSettingsTheTerminalRefuses) {
    NMEA nmea;
    EXPECT_TRUE(nmea.openPort(1, 4800, 5, 1, 1));
    const struct {
        int baud, dataBits, stopBits, parity;
    } refused[] = {{4800, 9, 0, 0}, {4800, 4, 0, 0}, {4800, 8, 3, 0}, {4800, 8, 0, 3}, {0, 8, 0, 0},
                   {12345, 8, 0, 0}};
    for (const auto& r : refused) {
        EXPECT_FALSE(nmea.openPort(1, r.baud, r.dataBits, r.stopBits, r.parity))
            << r.baud << " " << r.dataBits << " " << r.stopBits << " " << r.parity;
        EXPECT_FALSE(nmea.hasPort());
    }
    EXPECT_FALSE(nmea.openPort(0, 4800, 8, 0, 0));
}

TEST_F(NMEAGPSTest, ClosingASilentPortTakesAtMostOneReadTimeOut) {
    ASSERT_TRUE(gps_.setTracking(true));
    ASSERT_TRUE(eventually([&] { return gps_.receiver().isRunning(); }));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(gps_.setTracking(false));
    EXPECT_LT(clock.elapsed(), 1100);
    EXPECT_FALSE(gps_.isTracking());

    auto other = std::make_unique<NMEAGPS>();
    other->setPort(1, 4800, 8, 0, 0);
    ASSERT_TRUE(other->setTracking(true));
    clock.restart();
    other.reset();
    EXPECT_LT(clock.elapsed(), 1100);
}

TEST(NMEAReplayTest, AReplayedLogReachesTheMouse) {
    test::TempDir dir;
    const QString link = QString::fromStdString(dir.file("gps-mouse"));
    QProcess replay;
    replay.start(QStringLiteral(NMEA_REPLAY_PROGRAM),
                 {QStringLiteral("--fast"), QStringLiteral("--noise"), QStringLiteral("20"),
                  QString::fromStdString(test::dataPath("GPSModels/mouse.log")), link});
    ASSERT_TRUE(replay.waitForStarted(20000));
    ASSERT_TRUE(replay.waitForReadyRead(20000));
    EXPECT_EQ(replay.readLine().trimmed(), QByteArray("ready"));
    qputenv("GLIDORA_SERIAL_PORTS", ("1=" + link).toLocal8Bit());

    NMEAGPS gps;
    gps.setPort(1, 4800, 8, 0, 0);
    gps.setPollInterval(20);
    gps.setArea(BBox2D(P2D(7.0, 49.0), P2D(7.1, 49.1)));
    QSignalSpy spy(&gps, &NMEAGPS::sigFlyToCoordinates);
    ASSERT_TRUE(gps.setTracking(true));
    ASSERT_TRUE(eventually([&] {
        int sats = 0;
        return spy.count() > 0 && gps.receiver().satellites(&sats) && gps.receiver().speed(nullptr);
    }));
    for (const QList<QVariant>& s : spy) {
        EXPECT_NEAR(s.at(0).toDouble(), 7.05, 0.01);
        EXPECT_NEAR(s.at(1).toDouble(), 49.05, 0.01);
    }
    EXPECT_TRUE(gps.hasSignal());

    // The replayer ends while the mouse is read: the port is lost and the
    // signal with it; started again on the same link, it is read again
    // without a new start of tracking.
    replay.terminate();
    EXPECT_TRUE(replay.waitForFinished(20000));
    EXPECT_FALSE(QFileInfo::exists(link)) << "the link goes with the replayer";
    ASSERT_TRUE(eventually([&] { return gps.receiver().portLost() && !gps.hasSignal(); }));
    EXPECT_TRUE(gps.isTracking());
    QProcess again;
    again.start(QStringLiteral(NMEA_REPLAY_PROGRAM),
                {QStringLiteral("--fast"), QString::fromStdString(test::dataPath("GPSModels/mouse.log")), link});
    ASSERT_TRUE(again.waitForStarted(20000));
    ASSERT_TRUE(again.waitForReadyRead(20000));
    ASSERT_TRUE(eventually([&] { return !gps.receiver().portLost() && gps.hasSignal(); }));
    EXPECT_TRUE(gps.setTracking(false));
    again.terminate();
    EXPECT_TRUE(again.waitForFinished(20000));
    qunsetenv("GLIDORA_SERIAL_PORTS");

    // A file that is not a link stays where it is, and nothing is played.
    const QString taken = QString::fromStdString(dir.file("taken"));
    test::writeFile(dir.file("taken"), "keep me");
    QProcess refused;
    refused.start(QStringLiteral(NMEA_REPLAY_PROGRAM),
                  {QString::fromStdString(test::dataPath("GPSModels/mouse.log")), taken});
    ASSERT_TRUE(refused.waitForFinished(20000));
    EXPECT_NE(refused.exitCode(), 0);
    EXPECT_EQ(test::readFile(dir.file("taken")), "keep me");
}

}  // namespace

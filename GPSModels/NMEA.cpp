/*
 * Turns the byte stream of a GPS receiver into stored position, time and motion values. The reader
 * thread loops in run(): readSentence() collects a sentence from link_ into sentence_ and sets
 * fresh_, parseAvailable() tests the checksum and picks the parser for the type, and the parser
 * stores what it could read under mutex_, where the getters copy it out. sentence_, fresh_ and
 * link_ are not under that mutex, so the thread must have ended before another thread changes
 * them; openPort() and closePort() see to that through endReader(). A port that fails is reopened
 * from within the loop.
 */
#include "GPSModels/NMEA.h"

#include <QMutexLocker>

#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>

#include "geometry/core/NumberText.h"

namespace {

// The fields of a sentence: the texts between commas, blanks trimmed.
// Field 0 is "$GPGGA"; the checksum stays on the last field.
struct Fields {
    // The parts are views into the bytes of s, so s must outlive this object. Text without a comma
    // gives one field, and fields beyond kMax are dropped; the parsers check the comma count first
    // (at most 14, so 15 fields) and stay within it.
    explicit Fields(const QByteArray& s) {
        std::string_view all(s.constData(), static_cast<size_t>(s.size()));
        size_t start = 0;
        while (count < kMax) {
            const size_t comma = all.find(',', start);
            parts[count++] =
                trim(all.substr(start, comma == std::string_view::npos ? all.npos : comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    static std::string_view trim(std::string_view t) {
        while (!t.empty() &&
               (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
            t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
            t.remove_suffix(1);
        return t;
    }
    // An index past the last field reads as an empty text, which real() treats as missing.
    std::string_view operator[](int i) const { return i < count ? parts[i] : std::string_view(); }

    static constexpr int kMax = 16;
    std::string_view parts[kMax];
    int count = 0;
};

std::optional<double> real(std::string_view t) {
    double v = 0.0;
    if (t.empty() || !kex::num::parseDouble(t, v) || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The number goes through real(), so "08" gives 8 and "7.9" gives 7. The limit of 2.0e9 lies below
// the largest 32-bit int, 2,147,483,647, and keeps the cast defined.
std::optional<int> integer(std::string_view t) {
    const std::optional<double> v = real(t);
    if (!v || std::fabs(*v) > 2.0e9) return std::nullopt;
    return static_cast<int>(std::trunc(*v));
}

// "4807.038" with the hemisphere "N": 48 degrees 7.038 minutes. A value
// beyond `limit` degrees (90 for latitudes, 180 for longitudes) is no
// position on the globe and counts as missing.
std::optional<double> coordinate(std::string_view value, std::string_view hemisphere, double limit) {
    const std::optional<double> v = real(value);
    if (!v) return std::nullopt;
    // 4807.038 / 100 is cut to 48 degrees; the remaining 7.038 minutes / 60 add 0.1173, which
    // gives 48.1173.
    const double degrees = std::trunc(*v / 100.0);
    double result = degrees + (*v - degrees * 100.0) / 60.0;
    if (!(std::fabs(result) <= limit)) return std::nullopt;
    if (hemisphere == "S" || hemisphere == "W") result = -result;
    return result;
}

std::optional<double> latitudeOf(std::string_view value, std::string_view hemisphere) {
    return coordinate(value, hemisphere, 90.0);
}
std::optional<double> longitudeOf(std::string_view value, std::string_view hemisphere) {
    return coordinate(value, hemisphere, 180.0);
}

struct TimeOfDay {
    int h, m, s;
};

// "123519" or "123519.00"; fractions of a second are dropped.
std::optional<TimeOfDay> timeOfDay(std::string_view t) {
    const std::optional<double> v = real(t);
    // The bounds come before the casts, which would be undefined for a number too large for an
    // int.
    if (!v || *v < 0.0 || *v >= 240000.0) return std::nullopt;
    // 123519 gives h = 12, then 3519 / 100 = 35 for m, then 19 for s. "126119" is in range as a
    // number, and only the test of the parts rejects it, for its 61 minutes. Second 60 passes, as
    // a leap second has it.
    const int h = static_cast<int>(*v / 10000.0);
    const int m = static_cast<int>((*v - h * 10000.0) / 100.0);
    const int s = static_cast<int>(*v - h * 10000.0 - m * 100.0);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 60) return std::nullopt;
    return TimeOfDay{h, m, s};
}

struct Date {
    int d, m, y;
};

// "230394": day, month, two-digit year (50 and less in this century).
std::optional<Date> date(std::string_view t) {
    int v[3];
    for (int i = 0; i < 3; ++i) {
        // The start is clamped to the length because substr() throws beyond it; a text that is too
        // short then yields an empty part and no date. "230394" gives 23, 3 and 94, hence 1994.
        const std::string_view part = t.substr(std::min<size_t>(t.size(), size_t(2 * i)), 2);
        if (part.empty() || !kex::num::parseInt(part, v[i])) return std::nullopt;
    }
    return Date{v[0], v[1], v[2] <= 50 ? 2000 + v[2] : 1900 + v[2]};
}

int hexDigit(char c) { return c > '9' ? c - 55 : c - '0'; }

// The steady clock does not jump when the system time is set, so the difference of two readings is
// a true age.
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

NMEA::NMEA() = default;

// The thread has to end before the members it uses are destroyed, and a QThread must not be
// destroyed while it runs.
NMEA::~NMEA() {
    endReader();
    link_.reset();
}

// The order matters: the cleared flag makes run() leave its loop, wait() blocks until it has, and
// then the run lock is free. Not to be called from the reader thread, which holds that lock
// itself.
void NMEA::endReader() {
    running_ = false;
    wait();
    const std::lock_guard<std::mutex> ended(runLock_);
}

bool NMEA::openPort(int port, int baud, int dataBits, int stopBits, int parity) {
    if (link_ && !closePort()) return false;
    auto serial = std::make_unique<SerialPort>();
    const QString device = SerialPortMap::device(port);
    if (!serial->open(device, SerialPort::Access::ReadOnly, baud, dataBits, stopBits, parity)) return false;
    // The plain pointer stays valid after the move below, since only the ownership passes to
    // link_. reopenLostPort() needs it to open the device again.
    serial_ = serial.get();
    device_ = device;
    line_ = {baud, dataBits, stopBits, parity};
    link_ = std::move(serial);
    lost_ = false;
    return true;
}

void NMEA::openLink(std::unique_ptr<SerialLink> link) {
    closePort();
    link_ = std::move(link);
    lost_ = false;
}

bool NMEA::closePort() {
    endReader();
    if (!link_) return true;
    // When the close is refused the link stays, but the reader thread has already ended; reading
    // goes on only after another startThread().
    if (!link_->close()) return false;
    link_.reset();
    serial_ = nullptr;
    lost_ = false;
    return true;
}

qint64 NMEA::positionAge() const {
    QMutexLocker lock(&mutex_);
    return positionAt_ < 0 ? -1 : steadyMs() - positionAt_;
}

// The flag is looked at before each step, so a stop is noticed after about 200 ms at most. Times
// are rounded up to whole steps: 1000 makes five, 300 makes two.
bool NMEA::pauseUnlessStopped(int milliseconds) {
    for (int slept = 0; slept < milliseconds && running_; slept += 200) msleep(200);
    return running_;
}

void NMEA::reopenLostPort() {
    lost_ = true;
    if (!serial_) {
        // A byte source of the caller's cannot come back.
        pauseUnlessStopped(200);
        return;
    }
    // link_ keeps owning the closed object, so hasPort() stays true while the device is away;
    // lost_ is what tells the two states apart.
    serial_->close();
    // Once a second, until the device is there again or the reader stops:
    // a receiver unplugged (or its program ended) and back is read again.
    while (pauseUnlessStopped(1000)) {
        if (serial_->open(device_, SerialPort::Access::ReadOnly, line_[0], line_[1], line_[2], line_[3])) {
            lost_ = false;
            return;
        }
    }
}

void NMEA::startThread() {
    if (isRunning()) return;
    // A thread that ran before has ended (also when the caller waited for
    // it itself): its run lock is free.
    { const std::lock_guard<std::mutex> ended(runLock_); }
    // Set before start(), because run() would leave at once on a cleared flag.
    running_ = true;
    start(QThread::InheritPriority);
}

void NMEA::run() {
    const std::lock_guard<std::mutex> running(runLock_);
    while (running_) {
        if (readSentence()) {
            // A byte outside any sentence brings nothing new: the sentence
            // read last is parsed once, so a stream without sentences costs
            // one step per byte, not one parse.
            if (fresh_) {
                fresh_ = false;
                parseAvailable();
            }
        } else if (running_ && readFailed_) {
            reopenLostPort();
        } else if (running_) {
            msleep(200);
        }
    }
}

bool NMEA::readSentence() {
    if (!link_) return false;
    // The bytes collected so far live in this call only: a time-out in the middle of a sentence
    // discards them, and its remaining bytes are skipped until the next '$'.
    QByteArray buffer;
    bool inSentence = false;
    for (;;) {
        char c = 0;
        const int read = link_->readByte(&c);
        readFailed_ = read < 0;
        if (read != 1) return false;
        // A '$' starts over even within a sentence, so one whose end was lost does not spoil the
        // next.
        if (c == '$') {
            if (!inSentence) buffer.reserve(kMaxSentence);
            buffer.clear();
            buffer.append(c);
            inSentence = true;
        } else if (inSentence && (c == '\r' || buffer.size() >= kMaxSentence)) {
            // A carriage return ends the sentence; so does the byte after
            // the longest sentence kept, which is dropped.
            sentence_ = QString::fromLatin1(buffer);
            fresh_ = true;
            inSentence = false;
        } else if (inSentence) {
            buffer.append(c);
        }
        if (!running_) return false;
        if (!inSentence) return true;
    }
}

void NMEA::setSentence(const QString& text) { sentence_ = text; }

bool NMEA::checksumPasses(const QByteArray& s) {
    const qsizetype star = s.indexOf('*');
    const qsizetype end = star < 0 ? s.size() : star;
    unsigned char sum = 0;
    // The sum covers the bytes between '$' and '*', both left out. Without a '*' it goes unused
    // and the text passes, the empty one included.
    for (qsizetype i = 1; i < end; ++i) sum ^= static_cast<unsigned char>(s.at(i));
    if (star < 0) return true;
    if (star + 2 >= s.size()) return false;  // fewer than two digits
    // The first digit is the high half: "47" is 4 * 16 + 7 = 71.
    const int value = hexDigit(s.at(star + 1)) * 16 + hexDigit(s.at(star + 2));
    return value == sum;
}

int NMEA::parseAvailable() {
    parsed_.fetch_add(1, std::memory_order_relaxed);
    const QByteArray s = sentence_.toLatin1();
    if (!checksumPasses(s)) return 0;
    // Shorter text has no complete type at positions 3 to 5. It still returns 1, as 0 is kept for
    // a failed checksum.
    if (s.size() < 6) return 1;
    // Skips the '$' and the two letters of the talker, so "$GPGGA" and "$GNGGA" both give "GGA".
    const std::string_view type(s.constData() + 3, 3);
    if (type == "GGA")
        parseGGA(s);
    else if (type == "RMC")
        parseRMC(s);
    else if (type == "GLL")
        parseGLL(s);
    return 1;
}

void NMEA::parseGGA(const QByteArray& s) {
    // Exactly 14 commas make fields 0 to 14. The checksum hangs on the last one, which is not read
    // here, so it never gets into a number.
    if (s.count(',') != 14) return;
    const Fields f(s);
    const auto time = timeOfDay(f[1]);
    const auto lat = latitudeOf(f[2], f[3]);
    const auto lon = longitudeOf(f[4], f[5]);
    const auto sats = integer(f[7]);
    const auto alt = real(f[9]);
    // The fields are parsed before the lock is taken, so getters wait only for the assignments.
    QMutexLocker lock(&mutex_);
    if (time) hours_ = time->h, minutes_ = time->m, seconds_ = time->s, hasTime_ = true;
    if (lat) latitude_ = *lat, hasLatitude_ = true;
    if (lon) longitude_ = *lon, hasLongitude_ = true;
    // The age counts from the last sentence with both coordinates; a single one is stored without
    // renewing it.
    if (lat && lon) positionAt_ = steadyMs();
    if (sats) satellites_ = *sats, hasSatellites_ = true;
    if (alt) altitude_ = *alt, hasAltitude_ = true;
}

void NMEA::parseRMC(const QByteArray& s) {
    const qsizetype commas = s.count(',');
    // Newer receivers append a mode field, which makes 12 commas; the fields read here have the
    // same index either way.
    if (commas != 11 && commas != 12) return;
    const Fields f(s);
    const auto time = timeOfDay(f[1]);
    const auto lat = latitudeOf(f[3], f[4]);
    const auto lon = longitudeOf(f[5], f[6]);
    // A speed that is no finite number of kilometres per hour (1e308 knots)
    // counts as missing.
    std::optional<double> knots = real(f[7]);
    if (knots && !std::isfinite(*knots * 1.852)) knots.reset();
    const auto course = real(f[8]);
    const auto day = date(f[9]);
    QMutexLocker lock(&mutex_);
    if (time) hours_ = time->h, minutes_ = time->m, seconds_ = time->s, hasTime_ = true;
    if (lat) latitude_ = *lat, hasLatitude_ = true;
    if (lon) longitude_ = *lon, hasLongitude_ = true;
    if (lat && lon) positionAt_ = steadyMs();
    // One knot is 1.852 km/h, so "022.4" is stored as 41.4848.
    if (knots) speed_ = *knots * 1.852, hasSpeed_ = true;
    if (course) course_ = *course, hasCourse_ = true;
    if (day) day_ = day->d, month_ = day->m, year_ = day->y, hasDate_ = true;
}

void NMEA::parseGLL(const QByteArray& s) {
    if (s.count(',') != 6) return;
    const Fields f(s);
    const auto lat = latitudeOf(f[1], f[2]);
    const auto lon = longitudeOf(f[3], f[4]);
    // In this type the time follows the position instead of leading the sentence.
    const auto time = timeOfDay(f[5]);
    QMutexLocker lock(&mutex_);
    if (time) hours_ = time->h, minutes_ = time->m, seconds_ = time->s, hasTime_ = true;
    if (lat) latitude_ = *lat, hasLatitude_ = true;
    if (lon) longitude_ = *lon, hasLongitude_ = true;
    if (lat && lon) positionAt_ = steadyMs();
}

namespace {
// The flag is read under the lock, as the reader thread writes it.
template <typename T>
bool copyOut(QMutex& mutex, const bool& has, const T& value, T* out) {
    // Flag and value come in by reference, so both are read here, after locking; passed by value
    // they would be read at the call, before it.
    QMutexLocker lock(&mutex);
    if (!has) return false;
    if (out) *out = value;
    return true;
}
}  // namespace

bool NMEA::longitude(double* out) const { return copyOut(mutex_, hasLongitude_, longitude_, out); }
bool NMEA::latitude(double* out) const { return copyOut(mutex_, hasLatitude_, latitude_, out); }
bool NMEA::altitude(double* out) const { return copyOut(mutex_, hasAltitude_, altitude_, out); }
bool NMEA::speed(double* out) const { return copyOut(mutex_, hasSpeed_, speed_, out); }
bool NMEA::course(double* out) const { return copyOut(mutex_, hasCourse_, course_, out); }
bool NMEA::satellites(int* out) const { return copyOut(mutex_, hasSatellites_, satellites_, out); }

bool NMEA::position(double* longitude, double* latitude) const {
    QMutexLocker lock(&mutex_);
    if (!hasLongitude_ || !hasLatitude_) return false;
    if (longitude) *longitude = longitude_;
    if (latitude) *latitude = latitude_;
    return true;
}

bool NMEA::dateTime(int* hours, int* minutes, int* seconds) const {
    QMutexLocker lock(&mutex_);
    if (!hasTime_) return false;
    if (hours) *hours = hours_;
    if (minutes) *minutes = minutes_;
    if (seconds) *seconds = seconds_;
    return true;
}

// Only RMC sets the date, while all three types set the time. Just after midnight the time can
// therefore belong to the new day while the date is still the old one.
bool NMEA::fixDateTime(int* day, int* month, int* year) const {
    QMutexLocker lock(&mutex_);
    if (!hasDate_) return false;
    if (day) *day = day_;
    if (month) *month = month_;
    if (year) *year = year_;
    return true;
}

/*
 * Reads and writes bytes on a serial device through termios and turns the port numbers of the
 * settings into device paths. open() takes the descriptor without blocking, claims it, sets the
 * raw line through configure() and only then makes it block again. fd_ is set after all of that
 * worked, so a value of zero or more means a configured port. readByte() hands out bytes from
 * buffer_ and asks the system only when that is used up, waiting at most timeoutMs_.
 */
#include "GPSModels/SerialPort.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

SerialLink::~SerialLink() = default;

qint64 SerialLink::write(const char*, qint64) { return -1; }

bool SerialLink::close() { return true; }

SerialPort::~SerialPort() { close(); }

bool SerialPort::configure(int fd, int baud, int dataBits, int stopBits, int parity) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    // glibc's cfsetspeed takes a plain rate such as 4800 as well as a B constant; a rate it
    // refuses fails the open.
    if (baud <= 0 || cfsetspeed(&tio, speed_t(baud)) != 0) return false;
    // The size bits form one field, and cfmakeraw has just set it to CS8. Without clearing it
    // first, adding CS7 would leave eight data bits.
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD;
    switch (dataBits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    case 8: tio.c_cflag |= CS8; break;
    default: return false;
    }
    switch (parity) {
    case 0: break;
    case 1: tio.c_cflag |= PARENB | PARODD; break;
    case 2: tio.c_cflag |= PARENB; break;
    default: return false;
    }
    switch (stopBits) {
    case 0: break;
    case 1:
    case 2: tio.c_cflag |= CSTOPB; break;
    default: return false;
    }
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // A read returns what has arrived, or nothing after one second.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 10;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;
    // Drops input that arrived before the new settings, since it may have been decoded at another
    // rate.
    tcflush(fd, TCIFLUSH);
    return true;
}

bool SerialPort::open(const QString& device, Access access, int baud, int dataBits, int stopBits,
                      int parity) {
    close();
    if (device.isEmpty()) return false;
    const QByteArray path = QFile::encodeName(device);
    // Opened without waiting for the carrier: a port whose modem lines were
    // never raised (most GPS mice drive no DCD) would otherwise block the
    // open for good. CLOCAL from configure() keeps later reads from waiting
    // for it; the descriptor then blocks again so that VTIME applies.
    const int flags = (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    const int fd = ::open(path.constData(), flags);
    if (fd < 0) return false;
    // A path that is no terminal is refused here. TIOCEXCL makes later opens by ordinary users
    // fail while this port is held.
    if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || !configure(fd, baud, dataBits, stopBits, parity)) {
        ::close(fd);
        return false;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    buffered_ = next_ = 0;
    timeoutMs_ = 1000;
    return true;
}

bool SerialPort::close() {
    if (fd_ < 0) return true;
    // The exclusive mark belongs to the terminal, not the descriptor, so it is lifted while the
    // descriptor can still be used.
    ioctl(fd_, TIOCNXCL);
    // Linux frees the descriptor even when close reports EINTR or EIO, so only EBADF counts as a
    // refusal.
    if (::close(fd_) != 0 && errno == EBADF) return false;
    fd_ = -1;
    buffered_ = next_ = 0;
    return true;
}

bool SerialPort::setReadTimeout(int milliseconds) {
    if (fd_ < 0) return false;
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return false;
    // VTIME counts tenths of a second in one byte: 1234 ms becomes 12, 30 ms is raised to 1 and
    // 30000 ms is capped at 255.
    tio.c_cc[VTIME] = cc_t(std::clamp((milliseconds + 50) / 100, 1, 255));
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
    // Takes the rounded value, so that poll and VTIME agree: 1234 ms waits 1200.
    timeoutMs_ = int(tio.c_cc[VTIME]) * 100;
    return true;
}

int SerialPort::readByte(char* out) {
    if (next_ < buffered_) {
        *out = buffer_[next_++];
        return 1;
    }
    if (fd_ < 0) return -1;
    // Waits for bytes in poll, not in read: a line that hung up (the device
    // unplugged, the other end of a pseudo terminal closed) is readable at
    // once and reads nothing, and is a failure, not a quiet line.
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do ready = ::poll(&p, 1, timeoutMs_);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) return -1;
    if (ready == 0) return 0;
    if (!(p.revents & POLLIN)) return -1;
    ssize_t n;
    do n = ::read(fd_, buffer_, sizeof buffer_);
    while (n < 0 && errno == EINTR);
    // poll announced data, so an empty read here means a hang-up, not a time-out.
    if (n <= 0) return -1;
    buffered_ = int(n);
    next_ = 1;
    *out = buffer_[0];
    return 1;
}

qint64 SerialPort::write(const char* data, qint64 size) {
    if (fd_ < 0) return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        // Bytes already written are reported rather than the error, so the caller must compare the
        // result with size.
        if (n <= 0) return done > 0 ? done : -1;
        done += n;
    }
    return done;
}

QStringList SerialPortMap::presentDevices() {
    QStringList devices;
    const QDir dev(QStringLiteral("/dev"));
    for (const QString& family : {QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"), QStringLiteral("rfcomm"),
                                 QStringLiteral("ttyS")}) {
        // ttyUSB0, ttyUSB1, ..., ttyUSB10 by their numbers.
        std::vector<std::pair<qlonglong, QString>> found;
        // Device nodes are listed only with QDir::System, as they are not regular files.
        for (const QString& name : dev.entryList({family + QLatin1Char('*')}, QDir::System | QDir::Files)) {
            bool ok = false;
            const qlonglong n = QStringView(name).mid(family.size()).toLongLong(&ok);
            if (ok && n >= 0) found.emplace_back(n, name);
        }
        std::sort(found.begin(), found.end());
        for (const auto& f : found) devices << dev.filePath(f.second);
    }
    return devices;
}

QString SerialPortMap::device(int port) {
    if (port <= 0) return QString();
    const QString mapped = qEnvironmentVariable("GLIDORA_SERIAL_PORTS");
    if (!mapped.isEmpty()) {
        for (const QString& entry : mapped.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq <= 0) continue;
            bool ok = false;
            // The first matching entry wins; a number the variable does not list falls through to
            // the present devices.
            if (entry.left(eq).trimmed().toInt(&ok) == port && ok) return entry.mid(eq + 1).trimmed();
        }
    }
    const QStringList present = presentDevices();
    return port <= present.size() ? present.at(port - 1) : QString();
}

#pragma once
// Serial ports over termios, and the numbers by which the GPS settings name
// them.
//
// A SerialPort is opened with the line settings the GPS models store: baud
// rate, data bits 5 to 8, a stop-bit code (0 one, 1 one and a half, 2 two)
// and a parity code (0 none, 1 odd, 2 even). Reads return after at most
// 1,000 ms even when nothing arrived; a line that hung up (device gone,
// the other end of a pseudo terminal closed) fails the read. Code 1 sets two stop bits, which a UART
// sends as one and a half with 5 data bits; termios has no 9 data bits, so
// such an open fails like any other.
//
// SerialLink is what the readers take bytes from: the port, or a byte source
// in memory in tests and fuzzing.

#include <QByteArray>
#include <QString>
#include <QStringList>

// A stream of bytes from a receiver.
class SerialLink {
public:
    virtual ~SerialLink();
    // One byte into *out: 1, 0 when nothing arrived within the read time-out,
    // -1 when the read failed.
    virtual int readByte(char* out) = 0;
    // Bytes to the device; the number written or -1.
    virtual qint64 write(const char* data, qint64 size);
    // False when the system refuses to close the link.
    virtual bool close();
};

class SerialPort : public SerialLink {
public:
    enum class Access { ReadOnly, ReadWrite };

    SerialPort() = default;
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device exclusively (read-only without becoming the
    // controlling terminal, or read-write) and applies the line settings;
    // false (nothing left open) on any failure. The open does not wait for
    // a carrier, nor do the reads.
    bool open(const QString& device, Access access, int baud, int dataBits, int stopBits, int parity);
    bool isOpen() const { return fd_ >= 0; }
    // False (port kept) when the system refuses to close it.
    bool close() override;

    int readByte(char* out) override;
    qint64 write(const char* data, qint64 size) override;

    // How long a read waits for the first byte, from 100 to 25,500 ms in
    // steps of 100 (1,000 after open). False when the port is closed or the
    // setting is refused.
    bool setReadTimeout(int milliseconds);

    // The termios settings alone, for a descriptor that is already open.
    static bool configure(int fd, int baud, int dataBits, int stopBits, int parity);

private:
    int fd_ = -1;
    // Bytes read ahead: one system call takes what has arrived.
    char buffer_[256];
    int buffered_ = 0;
    int next_ = 0;
    int timeoutMs_ = 1000;
};

// Port numbers (1 = the first) to device paths. The environment variable
// GLIDORA_SERIAL_PORTS ("1=/dev/pts/4,2=/path/link") comes first; else port
// n is the n-th present /dev/ttyUSB*, /dev/ttyACM*, /dev/rfcomm*, /dev/ttyS*,
// in that order.
class SerialPortMap {
public:
    // Empty when the number names no device.
    static QString device(int port);
    // The present devices in numbering order (without the variable).
    static QStringList presentDevices();
};

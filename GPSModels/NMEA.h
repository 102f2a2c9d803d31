#pragma once
// NMEA 0183 sentences of a GPS receiver turned into a position state.
//
// NMEA checks one sentence at a time (the XOR checksum after "*", when there
// is one) and parses GGA, RMC and GLL sentences of any talker into values
// that each carry their own validity flag. A flag once set stays set; a
// sentence whose field is empty or unreadable leaves the previous value. The
// state is guarded by a mutex, so getters may be called from another thread
// than the one that parses.
//
//   NMEA nmea;
//   nmea.setSentence("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
//   if (nmea.parseAvailable() == 1 && nmea.latitude(&lat)) ...
//
// Times are UTC as the receiver sends them. Speeds are kilometres per hour.
//
// As a receiver, NMEA reads a serial port in its own thread: openPort() in
// the GUI thread, startThread(), then the getters from any thread; the
// reader thread is the only writer of the state. closePort() ends the thread
// (within one read time-out of 1,000 ms) before the port is closed. The
// state survives closing and reopening.

#include <QMutex>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "GPSModels/SerialPort.h"
#include "LCGeoObj/ImportExport/GpsFormatHooks.h"

class NMEA : public QThread, public NmeaSentenceParser {
public:
    // The longest sentence kept; longer ones are cut there.
    static constexpr int kMaxSentence = 4096;

    NMEA();
    // Stops the reader thread and closes the port.
    ~NMEA() override;
    NMEA(const NMEA&) = delete;
    NMEA& operator=(const NMEA&) = delete;

    // Closes an open port first (ending the thread), then opens serial port
    // number `port` (SerialPortMap) read-only and exclusively with the line
    // settings. False leaves no port. The thread is not started.
    bool openPort(int port, int baud, int dataBits, int stopBits, int parity);
    // The same with a byte source of the caller's (tests, fuzzing).
    void openLink(std::unique_ptr<SerialLink> link);
    // Ends the thread, closes the port and forgets it; false (port kept)
    // when the system refuses to close it.
    bool closePort();
    bool hasPort() const { return link_ != nullptr; }
    // Starts the reader thread unless it runs.
    void startThread();
    // Clears the run flag without waiting.
    void requestStop() { running_ = false; }

    // Reads bytes until a sentence is complete (true), a byte outside any
    // sentence was read (true), nothing arrived or the read failed (false),
    // or the run flag was cleared (false).
    bool readSentence();

    // The text the next parseAvailable() parses.
    void setSentence(const QString& text) override;
    // 0 when the checksum fails; otherwise 1, whatever the type and whether
    // its fields could be used.
    int parseAvailable() override;

    bool longitude(double* out) const override;
    bool latitude(double* out) const override;
    // Both coordinates in one lock, so that they come from the same
    // sentence; false (out values untouched) unless both were received.
    bool position(double* longitude, double* latitude) const;
    // Metres above mean sea level (GGA only).
    bool altitude(double* out) const override;
    // Kilometres per hour (RMC).
    bool speed(double* out) const override;
    // Degrees (RMC).
    bool course(double* out) const;
    // Satellites in use (GGA).
    bool satellites(int* out) const;
    bool dateTime(int* hours, int* minutes, int* seconds) const override;
    bool fixDateTime(int* day, int* month, int* year) const override;

    // Milliseconds since the last sentence that carried a position; -1
    // while none did.
    qint64 positionAge() const;
    // The port failed (the receiver unplugged, the program behind a pseudo
    // terminal ended); the reader thread closed it and opens its device
    // again once a second until it is back.
    bool portLost() const { return lost_; }

    // How many times a sentence was checked and parsed (parseAvailable).
    qint64 parsedCount() const { return parsed_.load(std::memory_order_relaxed); }

    // The checksum test alone (see parseAvailable).
    static bool checksumPasses(const QByteArray& sentence);

protected:
    // While the run flag is set: read a sentence and parse it, or pause
    // 200 ms when nothing arrived.
    void run() override;

private:
    void parseGGA(const QByteArray& s);
    void parseRMC(const QByteArray& s);
    void parseGLL(const QByteArray& s);
    // Clears the run flag, waits for the reader thread and takes the run
    // lock after it (see runLock_).
    void endReader();
    // Sleeps in steps of 200 ms while the run flag stays set; the flag.
    bool pauseUnlessStopped(int milliseconds);
    // After a failed read: closes the port and opens it again (reader
    // thread).
    void reopenLostPort();

    // Held by the reader thread for the whole of run(). Whoever ends or
    // restarts the thread takes it after the thread's end, so that what the
    // thread did (the link's state, the parser's) is ordered before what
    // comes next by a lock of the program's own: ThreadSanitizer does not
    // see the ordering inside QThread::wait (Qt is not instrumented).
    std::mutex runLock_;
    QString sentence_;
    mutable QMutex mutex_;
    std::unique_ptr<SerialLink> link_;
    // The port link_ is when openPort() made it, with its device and line
    // settings for opening it again.
    SerialPort* serial_ = nullptr;
    QString device_;
    std::array<int, 4> line_{};
    std::atomic<bool> lost_{false};
    // The last read failed (not just timed out); reader thread only.
    bool readFailed_ = false;
    std::atomic<bool> running_{false};
    // A sentence was read that the reader thread has not parsed yet.
    bool fresh_ = false;
    std::atomic<qint64> parsed_{0};

    double longitude_ = 0.0, latitude_ = 0.0, altitude_ = 0.0, speed_ = 0.0, course_ = 0.0;
    int satellites_ = 0;
    int hours_ = 0, minutes_ = 0, seconds_ = 0;
    int day_ = 0, month_ = 0, year_ = 0;
    qint64 positionAt_ = -1;  // steady clock, milliseconds
    bool hasLongitude_ = false, hasLatitude_ = false, hasAltitude_ = false, hasSpeed_ = false,
         hasCourse_ = false, hasSatellites_ = false, hasTime_ = false, hasDate_ = false;
};

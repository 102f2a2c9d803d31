#pragma once
// A live position from a serial GPS receiver for the GPS windows.
//
// NMEAGPS owns one NMEA reader and a poll timer in the GUI thread. While
// tracking, every tick reads the latest position and, when it lies inside
// the area (BBox2D tolerance, 1e-6 degrees), emits sigFlyToCoordinates with
// longitude and latitude, also when it has not changed. The empty area
// contains nothing, so nothing is reported until the owner sets one.
//
// Each tick also emits sigSignal: whether a sentence with a position came
// within the last kSignalTimeoutMs and the port is there. A receiver whose
// port fails (unplugged, its program ended) is opened again by the reader
// once a second until it is back; nothing polls faster meanwhile.
//
// Failures to open the port print "GPS: Error opening Comport" to standard
// output; the message for the user belongs to the window that asked.

#include <QObject>

#include "GPSModels/NMEA.h"
#include "geometry/core/BBox2D.h"

class QTimer;

class NMEAGPS : public QObject {
    Q_OBJECT
public:
    explicit NMEAGPS(QObject* parent = nullptr);
    ~NMEAGPS() override;

    // Stores the settings. While the reader runs, the port is closed and,
    // unless the number is 0 or less, reopened with them and read again
    // (false when that fails). Tracking and timer stay as they are.
    bool setPort(int port, int baud, int dataBits, int stopBits, int parity);
    bool isTracking() const { return tracking_; }
    // On: false when already reading or without a port number, or when the
    // port cannot be opened. Off: closes the port and stops the timer.
    bool setTracking(bool on);
    void setPollInterval(int milliseconds);
    // Geographic box: longitude as x, latitude as y.
    void setArea(const BBox2D& area);
    // The latest position when there is one inside the area.
    bool currentPosition(double* longitude, double* latitude) const;
    // A position came within kSignalTimeoutMs and the port is there.
    static constexpr int kSignalTimeoutMs = 3000;
    bool hasSignal() const;

    // The reader, for its values beyond the position.
    NMEA& receiver() { return receiver_; }
    const NMEA& receiver() const { return receiver_; }

signals:
    void sigFlyToCoordinates(double longitude, double latitude);
    // Every tick while tracking: hasSignal().
    void sigSignal(bool received);

private slots:
    void slotPoll();

private:
    bool openAndStart();

    NMEA receiver_;
    bool tracking_ = false;
    int port_ = 0;
    int baud_ = 0;
    int dataBits_ = 0;
    int stopBits_ = 0;
    int parity_ = 0;
    int interval_ = 1000;
    QTimer* timer_ = nullptr;
    BBox2D area_;
};

#pragma once
// Measuring hook of the program (for the benchmarks only; nothing of this
// runs unless the variable is set):
//
//   GLIDORA_TEST_GPS_FOLLOW=<seconds>,<samples>  once the main window is up,
//       its GPS window is opened, "Zielkreuz an Position anzeigen" and "2D-Karte
//       auf Position zentrieren" are checked, the 2D map goes to street scale
//       (1.5 m a pixel) and receiving starts on the configured port. Then, in
//       turn, <samples> times: the process's share of a core while it follows
//       the fixes for <seconds>, and with receiving stopped while the map is
//       moved by an arrow key once a second (a redraw a second) for as long.
//       Each sample is printed as a line
//           gps-follow: follow|pan <percent> % <frames> frames
//       (frames: the 2D map's own renders), then the main window is closed.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class GpsFollowHook : public QObject {
    Q_OBJECT
public:
    // Null when the variable is not set or malformed.
    static GpsFollowHook* fromEnvironment();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GpsFollowHook(int seconds, int samples);
    void poll();
    bool setUp();
    void startPhase(int phase);
    void endSample();

    enum Phase { kWaiting, kSettleFollow, kFollow, kSettlePan, kPan, kDone };
    int sampleMs_;
    int samples_;
    int done_ = 0;
    Phase phase_ = kWaiting;
    QElapsedTimer phaseClock_;
    QElapsedTimer startClock_;
    double phaseCpu_ = 0.0;
    int frames_ = 0;
    int keys_ = 0;
    QTimer timer_;
};

/*
 * Polls a receiver that reads in its own thread and passes its position on as Qt signals.
 * setTracking() opens the port, starts the reader and then the timer; each tick runs slotPoll(),
 * which fetches the state through the receiver's locked getters. The port settings are only stored
 * until a reader is started with them.
 */
#include "GPSModels/NMEAGPS.h"

#include <QTimer>

#include <cstdio>

NMEAGPS::NMEAGPS(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setInterval(interval_);
    timer_->setSingleShot(false);
    connect(timer_, &QTimer::timeout, this, &NMEAGPS::slotPoll);
}

NMEAGPS::~NMEAGPS() { receiver_.closePort(); }

bool NMEAGPS::openAndStart() {
    if (!receiver_.openPort(port_, baud_, dataBits_, stopBits_, parity_)) {
        std::fputs("GPS: Error opening Comport\n", stdout);
        std::fflush(stdout);
        return false;
    }
    // The thread starts only after the port is open, since it reads the link without a lock.
    receiver_.startThread();
    return true;
}

bool NMEAGPS::setPort(int port, int baud, int dataBits, int stopBits, int parity) {
    port_ = port;
    baud_ = baud;
    dataBits_ = dataBits;
    stopBits_ = stopBits;
    parity_ = parity;
    // Without a running reader the settings just wait for the next setTracking(true).
    if (!receiver_.isRunning()) return true;
    receiver_.closePort();
    if (port_ <= 0) return true;
    return openAndStart();
}

bool NMEAGPS::setTracking(bool on) {
    if (on) {
        if (receiver_.isRunning() || port_ <= 0) return false;
        if (!openAndStart()) return false;
        tracking_ = true;
        if (!timer_->isActive()) timer_->start(interval_);
        return true;
    }
    if (!receiver_.isRunning()) return true;
    receiver_.closePort();
    tracking_ = false;
    if (timer_->isActive()) timer_->stop();
    return true;
}

void NMEAGPS::setPollInterval(int milliseconds) {
    interval_ = milliseconds;
    timer_->setInterval(milliseconds);
    if (timer_->isActive()) {
        timer_->stop();
        timer_->start(interval_);
    }
}

void NMEAGPS::setArea(const BBox2D& area) { area_.set(area); }

bool NMEAGPS::currentPosition(double* longitude, double* latitude) const {
    // Read into locals first, so that the caller's values stay untouched when the position lies
    // outside the area.
    double lon = 0.0, lat = 0.0;
    if (!receiver_.position(&lon, &lat)) return false;
    if (!area_.contains(P2D(lon, lat))) return false;
    if (longitude) *longitude = lon;
    if (latitude) *latitude = lat;
    return true;
}

bool NMEAGPS::hasSignal() const {
    const qint64 age = receiver_.positionAge();
    // An age of exactly 3000 ms still counts. The port is asked as well, because the age alone
    // would report a signal for up to three seconds after the port was lost.
    return age >= 0 && age <= kSignalTimeoutMs && receiver_.hasPort() && !receiver_.portLost();
}

void NMEAGPS::slotPoll() {
    emit sigSignal(hasSignal());
    double lon = 0.0, lat = 0.0;
    // currentPosition() does not look at the age, so the last position is still reported after the
    // signal has gone.
    if (currentPosition(&lon, &lat)) emit sigFlyToCoordinates(lon, lat);
}

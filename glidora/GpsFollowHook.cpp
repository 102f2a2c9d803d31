/*
 * Measures the process's CPU load and the map's paint count, first while the map follows live GPS
 * reception and then while key presses pan it, and prints one line per sample. A repeating timer
 * drives a small state machine: wait for start-up, settle, follow, settle, pan, and round again
 * until the requested rounds are done, when the main window is closed. Phase changes restart the
 * clock that the timer handler compares with, and the event filter counts paints in between.
 */
#include "glidora/GpsFollowHook.h"

#include "GPSModels/NMEAGPS.h"
#include "gui/GPS/WinGPSMaus.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/Win2D.h"
#include "render/DispOpenGL.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Phase ends are noticed only at a tick, so a sample can run slightly long; endSample divides by
// the time really elapsed.
constexpr int kPollMs = 50;
// After the main window is up: the start-up's own loading is over.
constexpr int kStartMs = 8000;
// Before each sample: the state switched to has settled.
constexpr int kSettleMs = 4000;
// Street scale, metres a pixel of the map.
constexpr double kMetresPerPixel = 1.5;

// User plus system time of all threads together, so a share worked out from it can exceed 100 % on
// several cores.
double processCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

Viewer2D* mapView() {
    WinBrevant* window = WinBrevant::instance();
    return window && window->win2D() ? window->win2D()->view() : nullptr;
}

}  // namespace

// "10,3" gives three rounds, each with a 10 s follow and a 10 s pan sample, so six printed lines.
// An unset variable splits into one part and yields null.
GpsFollowHook* GpsFollowHook::fromEnvironment() {
    const QStringList parts = qEnvironmentVariable("GLIDORA_TEST_GPS_FOLLOW").split(QLatin1Char(','));
    if (parts.size() != 2) return nullptr;
    bool secondsOk = false, samplesOk = false;
    const int seconds = parts[0].toInt(&secondsOk), samples = parts[1].toInt(&samplesOk);
    if (!secondsOk || !samplesOk || seconds < 1 || samples < 1) return nullptr;
    return new GpsFollowHook(seconds, samples);
}

GpsFollowHook::GpsFollowHook(int seconds, int samples) : sampleMs_(seconds * 1000), samples_(samples) {
    connect(&timer_, &QTimer::timeout, this, &GpsFollowHook::poll);
    timer_.start(kPollMs);
}

// Returning false lets the view still handle the event.
bool GpsFollowHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == mapView()) ++frames_;
    return false;
}

// Everything needed is checked before anything is changed, so poll can simply try again at the
// next tick after a false.
bool GpsFollowHook::setUp() {
    WinBrevant* window = WinBrevant::instance();
    Viewer2D* view = mapView();
    WinGPSMaus* live = window ? window->gpsMouse() : nullptr;
    if (!view || !live || !view->display || !view->isVisible()) return false;
    window->slotLiveGPS(true);
    live->check_ShowPos->setChecked(true);
    live->check_CenterOnPos->setChecked(true);
    const P3D at = view->getCameraPosition();
    // A view 800 pixels high puts the eye at 1.5 * 800 / 2 = 600, looking straight down.
    const P3D eye(at.x, at.y, kMetresPerPixel * view->height() / 2.0);
    view->display->camera.setEyePOIUp(eye, eye - V3D(0, 0, 1), V3D(0, 1, 0));
    view->slotProcessPaintGL();
    view->installEventFilter(this);
    window->raise();
    QApplication::setActiveWindow(window);
    return true;
}

void GpsFollowHook::startPhase(int phase) {
    phase_ = Phase(phase);
    phaseClock_.start();
    WinBrevant* window = WinBrevant::instance();
    WinGPSMaus* live = window ? window->gpsMouse() : nullptr;
    if (!live) return;
    if (phase_ == kSettleFollow) live->slotStartReceive();
    if (phase_ == kSettlePan) live->slotEndReceive();
    // Counters restart only here, which keeps the settling time out of the samples.
    if (phase_ == kFollow || phase_ == kPan) {
        phaseCpu_ = processCpuSeconds();
        frames_ = 0;
        keys_ = 0;
    }
}

// Must run before startPhase, which replaces the phase and clock read here. 2.5 CPU seconds over
// 10 s print as 25.0 %.
void GpsFollowHook::endSample() {
    const double share = (processCpuSeconds() - phaseCpu_) / (phaseClock_.elapsed() / 1000.0);
    std::printf("gps-follow: %s %.1f %% %d frames\n", phase_ == kFollow ? "follow" : "pan", 100.0 * share,
                frames_);
    std::fflush(stdout);
}

void GpsFollowHook::poll() {
    WinBrevant* window = WinBrevant::instance();
    if (!window) return;  // start-up still runs
    switch (phase_) {
        case kWaiting:
            if (!startClock_.isValid()) startClock_.start();
            if (startClock_.elapsed() >= kStartMs && setUp()) startPhase(kSettleFollow);
            break;
        case kSettleFollow:
            if (phaseClock_.elapsed() >= kSettleMs) startPhase(kFollow);
            break;
        case kFollow:
            if (phaseClock_.elapsed() >= sampleMs_) {
                endSample();
                startPhase(kSettlePan);
            }
            break;
        case kSettlePan:
            if (phaseClock_.elapsed() >= kSettleMs) startPhase(kPan);
            break;
        case kPan:
            // An arrow key a second on the map window, as a user moves the map.
            if (phaseClock_.elapsed() >= keys_ * 1000 && phaseClock_.elapsed() < sampleMs_) {
                // The count also sets the next due time: presses fall due at 0, 1000, 2000 ms, so
                // a 10 s sample sends at most ten.
                ++keys_;
                if (Win2D* map = window->win2D()) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                    // sendEvent returns only after delivery and does not take ownership, so the
                    // event can live on the stack.
                    QCoreApplication::sendEvent(map, &press);
                }
            }
            if (phaseClock_.elapsed() >= sampleMs_) {
                endSample();
                if (++done_ >= samples_) {
                    phase_ = kDone;
                    timer_.stop();
                    window->close();
                } else {
                    startPhase(kSettleFollow);
                }
            }
            break;
        case kDone:
            break;
    }
}

/*
 * Drives a test run from a timer that polls the main window. It can switch the photo layer on,
 * take a picture of the 2D view and then of the 3D view once each has settled, and close the
 * window after a set time or after the last picture.
 */
#include "glidora/TestHook.h"

#include "app/startup/IdleLoop.h"
#include "glidora/ProgramPorts.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Viewer2D.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QOpenGLWidget>

#include <cstdio>

namespace {

constexpr int kPollMs = 200;
// The pictures are taken at the latest after this long, loading or not.
constexpr int kPictureDeadlineMs = 90000;
// Five quiet polls of 200 ms are reached after about one second, so this limit is what holds back
// a picture of a view that has not begun to load.
constexpr int kLeastPhaseMs = 2000;

}  // namespace

TestHook* TestHook::fromEnvironment(ProgramIdlePorts& idle) {
    const QString folder = qEnvironmentVariable("GLIDORA_TEST_PICTURES");
    bool ok = false;
    const int seconds = qEnvironmentVariable("GLIDORA_TEST_QUIT_AFTER").toInt(&ok);
    const bool photos = qEnvironmentVariable("GLIDORA_TEST_PHOTO_LAYER") == QLatin1String("1");
    // An unset or non-numeric time leaves ok false, so without any of the three settings no hook
    // is created.
    if (folder.isEmpty() && !ok && !photos) return nullptr;
    return new TestHook(idle, folder, ok && seconds >= 0 ? seconds : -1, photos);
}

TestHook::TestHook(ProgramIdlePorts& idle, const QString& pictureFolder, int quitAfterSeconds, bool photoLayer)
    : idle_(idle),
      pictureFolder_(pictureFolder),
      quitAfterMs_(quitAfterSeconds >= 0 ? quitAfterSeconds * 1000 : -1),
      photoLayer_(photoLayer) {
    // The quit time counts from here, not from the moment the window appears.
    startedMs_ = QDateTime::currentMSecsSinceEpoch();
    connect(&timer_, &QTimer::timeout, this, &TestHook::poll);
    timer_.start(kPollMs);
}

bool TestHook::writeViewPicture(bool view3D, const QString& folder) {
    QOpenGLWidget* view =
        view3D ? ProgramStartPorts::view3DWidget() : static_cast<QOpenGLWidget*>(ProgramStartPorts::view2D());
    if (!view) {
        std::fprintf(stderr, "test hook: no %s view\n", view3D ? "3D" : "2D");
        return false;
    }
    const QImage picture = view->grabFramebuffer();
    return QDir().mkpath(folder) && !picture.isNull() &&
           picture.save(QDir(folder).filePath(QLatin1String(view3D ? "view3d.png" : "view2d.png")), "PNG");
}

void TestHook::poll() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    WinBrevant* window = WinBrevant::instance();
    if (!window) return;  // start-up still runs
    if (photoLayer_ && window->win2D()) {
        photoLayer_ = false;
        window->win2D()->actionShowPhotoLayer->setChecked(true);
    }
    if (!pictureFolder_.isEmpty()) {
        // Zero means that no phase has begun; the 2D phase starts with the first poll that finds
        // the window.
        if (phaseStartMs_ == 0) phaseStartMs_ = now;
        // Settled: the countdown of the view ran out and it no longer loads,
        // for a few polls in a row.
        const bool is3D = picturesDone_ == 1;
        const bool quiet = is3D ? IdleLoop::countdown3D == 0 && !idle_.needsRepaint3D()
                                : IdleLoop::countdown2D == 0 && !idle_.needsRepaint2D();
        // A single busy poll sets the count back to 0.
        quietPolls_ = quiet ? quietPolls_ + 1 : 0;
        // A view just shown begins to load with its first frame: give it time.
        const bool settled = quietPolls_ >= 5 && now - phaseStartMs_ >= kLeastPhaseMs;
        if (settled || now - phaseStartMs_ > kPictureDeadlineMs) {
            if (!writeViewPicture(is3D, pictureFolder_))
                std::fprintf(stderr, "test hook: picture of the %s view not written\n", is3D ? "3D" : "2D");
            quietPolls_ = 0;
            phaseStartMs_ = now;
            // A failed picture counts as done too, so the run moves on instead of trying again.
            if (++picturesDone_ == 1) {
                window->slot3D(true);
            } else {
                // The empty folder marks the pictures as finished, and later polls skip this
                // block.
                pictureFolder_.clear();
                if (quitAfterMs_ < 0) closeMainWindow();
            }
        }
    }
    // This applies even while pictures are still outstanding.
    if (quitAfterMs_ >= 0 && now - startedMs_ >= quitAfterMs_) closeMainWindow();
}

void TestHook::closeMainWindow() {
    // Stopped first, so that no further poll can close the window again while close() is running.
    timer_.stop();
    if (WinBrevant* window = WinBrevant::instance()) window->close();
}

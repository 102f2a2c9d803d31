#include "glidora/TestHook.h"

#include "app/startup/IdleLoop.h"
#include "glidora/ProgramPorts.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Viewer2D.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QOpenGLWidget>

#include <cstdio>

namespace {

constexpr int kPollMs = 200;
// The pictures are taken at the latest after this long, loading or not.
constexpr int kPictureDeadlineMs = 90000;

}  // namespace

TestHook* TestHook::fromEnvironment(ProgramIdlePorts& idle) {
    const QString folder = qEnvironmentVariable("GLIDORA_TEST_PICTURES");
    bool ok = false;
    const int seconds = qEnvironmentVariable("GLIDORA_TEST_QUIT_AFTER").toInt(&ok);
    if (folder.isEmpty() && !ok) return nullptr;
    return new TestHook(idle, folder, ok && seconds >= 0 ? seconds : -1);
}

TestHook::TestHook(ProgramIdlePorts& idle, const QString& pictureFolder, int quitAfterSeconds)
    : idle_(idle), pictureFolder_(pictureFolder), quitAfterMs_(quitAfterSeconds >= 0 ? quitAfterSeconds * 1000 : -1) {
    startedMs_ = QDateTime::currentMSecsSinceEpoch();
    connect(&timer_, &QTimer::timeout, this, &TestHook::poll);
    timer_.start(kPollMs);
}

bool TestHook::writeViewPictures(const QString& folder) {
    QOpenGLWidget* views[2] = {ProgramStartPorts::view2D(), ProgramStartPorts::view3DWidget()};
    const char* names[2] = {"view2d.png", "view3d.png"};
    bool ok = QDir().mkpath(folder);
    for (int i = 0; i < 2; ++i) {
        if (!views[i]) {
            std::fprintf(stderr, "test hook: no %s view\n", i == 0 ? "2D" : "3D");
            ok = false;
            continue;
        }
        const QImage picture = views[i]->grabFramebuffer();
        if (picture.isNull() || !picture.save(QDir(folder).filePath(QLatin1String(names[i])), "PNG")) ok = false;
    }
    return ok;
}

void TestHook::poll() {
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - startedMs_;
    WinBrevant* window = WinBrevant::instance();
    if (!window) return;  // start-up still runs
    if (!pictureFolder_.isEmpty()) {
        // Settled: both countdowns ran out and neither view still loads, for
        // a few polls in a row.
        const bool quiet = IdleLoop::countdown2D == 0 && IdleLoop::countdown3D == 0 && !idle_.needsRepaint2D() &&
                           !idle_.needsRepaint3D();
        quietPolls_ = quiet ? quietPolls_ + 1 : 0;
        if (quietPolls_ >= 5 || elapsed > kPictureDeadlineMs) {
            if (!writeViewPictures(pictureFolder_)) std::fprintf(stderr, "test hook: pictures not written\n");
            pictureFolder_.clear();
            if (quitAfterMs_ < 0) closeMainWindow();
        }
    }
    if (quitAfterMs_ >= 0 && elapsed >= quitAfterMs_) closeMainWindow();
}

void TestHook::closeMainWindow() {
    timer_.stop();
    if (WinBrevant* window = WinBrevant::instance()) window->close();
}

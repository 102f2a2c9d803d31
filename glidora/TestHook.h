#pragma once
// Test hook of the program (for the program tests and the idle benchmark
// only; the program does nothing of this unless the variables are set):
//
//   GLIDORA_TEST_PICTURES=<folder>  once the 2D view has drawn and nothing
//       loads any more, its picture is written to <folder>/view2d.png; then
//       the main window shows the 3D view, and once that has settled too its
//       picture goes to <folder>/view3d.png; then the main window is closed
//       (the normal stop sequence runs);
//   GLIDORA_TEST_QUIT_AFTER=<seconds>  the main window is closed after that
//       many seconds of running;
//   GLIDORA_TEST_PHOTO_LAYER=1  the 2D view's photo layer is switched on as
//       soon as the main window exists.

#include <QObject>
#include <QString>
#include <QTimer>

class ProgramIdlePorts;

class TestHook : public QObject {
    Q_OBJECT
public:
    // Null when neither variable is set.
    static TestHook* fromEnvironment(ProgramIdlePorts& idle);

    // Writes the picture of the 2D or the 3D view into `folder`; false when
    // the view is missing or the file cannot be written.
    static bool writeViewPicture(bool view3D, const QString& folder);

private:
    TestHook(ProgramIdlePorts& idle, const QString& pictureFolder, int quitAfterSeconds, bool photoLayer);
    void poll();
    void closeMainWindow();

    ProgramIdlePorts& idle_;
    QString pictureFolder_;
    int quitAfterMs_ = -1;
    int quietPolls_ = 0;
    int picturesDone_ = 0;  // 0 none, 1 the 2D view's, 2 both
    qint64 phaseStartMs_ = 0;
    QTimer timer_;
    qint64 startedMs_ = 0;
    bool photoLayer_ = false;  // still to be switched on
};

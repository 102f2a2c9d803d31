#pragma once
// Test hook of the program (for the program tests and the idle benchmark
// only; the program does nothing of this unless the variables are set):
//
//   GLIDORA_TEST_PICTURES=<folder>  once both views have drawn and nothing
//       loads any more, the pictures of the 2D and the 3D view are written to
//       <folder>/view2d.png and <folder>/view3d.png, then the main window is
//       closed (the normal stop sequence runs);
//   GLIDORA_TEST_QUIT_AFTER=<seconds>  the main window is closed after that
//       many seconds of running.

#include <QObject>
#include <QString>
#include <QTimer>

class ProgramIdlePorts;

class TestHook : public QObject {
    Q_OBJECT
public:
    // Null when neither variable is set.
    static TestHook* fromEnvironment(ProgramIdlePorts& idle);

    // Writes the pictures of both views into `folder`; false when a view is
    // missing or a file cannot be written.
    static bool writeViewPictures(const QString& folder);

private:
    TestHook(ProgramIdlePorts& idle, const QString& pictureFolder, int quitAfterSeconds);
    void poll();
    void closeMainWindow();

    ProgramIdlePorts& idle_;
    QString pictureFolder_;
    int quitAfterMs_ = -1;
    int quietPolls_ = 0;
    QTimer timer_;
    qint64 startedMs_ = 0;
};

#pragma once
// One QApplication for the widget tests, on Qt's offscreen platform unless a
// platform is chosen already.
#include <QApplication>

namespace test {

inline QApplication* ensureApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

}  // namespace test

#include <QTimer>

namespace test {

// Runs what a timer's time-out runs, at once (tests drive the timers): the
// timer is stopped first, as a single shot is when it fires.
inline void fireTimer(QTimer* timer) {
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

}  // namespace test

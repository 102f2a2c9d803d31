/*
 * Answers the platform questions of program start through POSIX and Qt, while the ports for
 * engines and windows keep the header's empty defaults. The cursor and event-loop calls need an
 * existing application object.
 */
#include "app/startup/StartupPorts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <unistd.h>

StartupPorts::~StartupPorts() = default;
IdlePorts::~IdlePorts() = default;

void endProcess(int code) {
    fflush(nullptr);
    ::_exit(code);
}

void StartupPorts::exitProcess(int code) { endProcess(code); }

quint64 StartupPorts::physicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot tell, so 0 means unknown. Widening each factor
    // first keeps the product in 64 bits.
    return pages > 0 && size > 0 ? static_cast<quint64>(pages) * static_cast<quint64>(size) : 0;
}

void StartupPorts::showWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

void StartupPorts::removeWaitCursor() { QApplication::restoreOverrideCursor(); }

double StartupPorts::openGLVersion() {
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.setFormat(QSurfaceFormat::defaultFormat());
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface)) return 0.0;
    const QSurfaceFormat f = context.format();
    context.doneCurrent();
    // Version 4.6 gives 4 + 6 / 10.0 = 4.6, while 0.0 means that no context could be made current.
    return f.majorVersion() + f.minorVersion() / 10.0;
}

int StartupPorts::execEventLoop() { return QCoreApplication::exec(); }

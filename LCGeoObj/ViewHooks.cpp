/*
 * Routes cursor, picking and map queries to functions installed in one shared ViewHooks object,
 * looked up anew at each call. Without cursor hooks, a flag pairs setting and restoring the
 * override cursor.
 */
#include "LCGeoObj/ViewHooks.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
bool gWaitCursorShown = false;
}

ViewHooks& ViewHooks::current() {
    static ViewHooks hooks;
    return hooks;
}

void setWaitCursor() {
    if (ViewHooks::current().setWaitCursor) {
        ViewHooks::current().setWaitCursor();
        return;
    }
    // Qt stacks override cursors, so a second set would need a second restore; the flag holds it
    // to one.
    if (gWaitCursorShown || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    gWaitCursorShown = true;
}

void unsetWaitCursor() {
    if (ViewHooks::current().unsetWaitCursor) {
        ViewHooks::current().unsetWaitCursor();
        return;
    }
    if (!gWaitCursorShown) return;
    gWaitCursorShown = false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

void activatePicking(bool on) {
    if (ViewHooks::current().activatePicking) ViewHooks::current().activatePicking(on);
}

P3D map2DTo3DPoint(const P2D& p) {
    if (ViewHooks::current().map2DTo3DPoint) return ViewHooks::current().map2DTo3DPoint(p);
    return P3D(0.0, 0.0, 0.0);
}

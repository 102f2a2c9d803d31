/*
 * Feeds mouse input to the 2D navigation and passes on the camera it moves. Each mouse event is
 * reduced to a button code, a device pixel position and modifiers, which are stored in viewer_
 * before its update() runs. lastButtons_ carries the code from one event to the next; comparing
 * the two tells a press, a drag and a release apart.
 */
#include "gui/Views/Wid2D.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include "render/DispManager.h"
#include "render/viewer2d/Map2DViewer.h"

// Tracking delivers moves without a button too; the first of them after a drag ends the gesture in
// mouseMoveEvent.
Wid2D::Wid2D(QWidget* parent, const char* name) : WGLQt(parent, name) { setMouseTracking(true); }

Wid2D::~Wid2D() { delete viewer_; }

void Wid2D::setOverlaysVisible(bool on) { overlaysOn_ = on; }

int Wid2D::buttonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::MiddleButton) code |= 2;
    if (buttons & Qt::RightButton) code |= 4;
    return code;
}

void Wid2D::emitCameraChanged() {
    if (display) emit sigCameraChanged(display->camera);
}

void Wid2D::paintGL() {
    if (display && paintingEnabled_) display->display();
}

void Wid2D::mousePressEvent(QMouseEvent* e) { mouseMoveEvent(e); }

void Wid2D::cameraMoved() {
    if (!display) return;
    // Observers hear of the camera before the signal goes out and the repaint is requested.
    display->camera.notifyObservers();
    emitCameraChanged();
    update();
}

void Wid2D::mouseMoveEvent(QMouseEvent* e) {
    if (!viewer_) return;
    const QPoint p = devicePoint(e->position());
    const int x = p.x(), y = p.y();
    int b = buttonCode(e->buttons());
    if (b & 1) {
        // The tool replaces the whole code: in mode 1 left and right together (5) also become 2.
        if (interactionMode_ == 1) b = 2;
        else if (interactionMode_ == 2) b = 4;
    }
    viewer_->lastMode = viewer_->mode;
    viewer_->mode = b;
    const Qt::KeyboardModifiers m = e->modifiers();
    auto place = [&] {
        lastX_ = x;
        lastY_ = y;
        viewer_->cursorX = x;
        viewer_->cursorY = y;
        if (display) {
            display->cursorX = x;
            display->cursorY = y;
        }
    };
    auto takeModifiers = [&] {
        viewer_->shiftHeld = (m & Qt::ShiftModifier) ? 1 : 0;
        viewer_->controlHeld = (m & Qt::ControlModifier) ? 1 : 0;
        viewer_->altHeld = (m & Qt::AltModifier) ? 1 : 0;
    };
    if (lastButtons_ != 0 && b == 0) {
        // The first event after the release.
        place();
        viewer_->shiftHeld = viewer_->controlHeld = viewer_->altHeld = 0;
        viewer_->update();
        cameraMoved();
    } else if (lastButtons_ != 0) {
        place();
        takeModifiers();
        viewer_->update();
        cameraMoved();
    } else if (b != 0) {
        // A press: the navigation remembers where the gesture starts.
        place();
        takeModifiers();
        // A press has not moved the camera yet, so a repaint is enough and no camera change is
        // reported.
        viewer_->update();
        update();
    }
    lastButtons_ = b;
}

void Wid2D::wheelEvent(QWheelEvent* e) {
    // The wheel stays without effect until setOverlaysVisible(true).
    if (!overlaysOn_ || !viewer_) return;
    const QPoint p = devicePoint(e->position());
    viewer_->zoomAt(p.x(), p.y(), double(e->angleDelta().y()));
    cameraMoved();
}

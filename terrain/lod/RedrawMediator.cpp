/*
 * Forwards camera changes and repaints to the display and the drawable, and passes over either of
 * them when its pointer is null.
 */
#include "terrain/lod/RedrawMediator.h"

#include "render/DispManager.h"

void RedrawMediator::cameraChanged(const Camera& camera) {
    if (display_) display_->setCamera(camera);
    if (drawable_) drawable_->cameraChanged(camera);
}

void RedrawMediator::redraw() {
    if (display_) display_->display();
}

void RedrawDispOpenGLMediator::setMediatorFlag(bool progressive) {
    if (drawable_) drawable_->progressive = progressive;
}

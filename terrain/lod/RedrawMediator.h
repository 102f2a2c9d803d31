#pragma once
// Connects a view's display manager with its terrain drawable: on every
// repaint the view hands the current camera to cameraChanged (display
// camera, then the drawable's camera pass) and then calls redraw (the
// display draws, which runs the drawable's draw pass).

#include "render/Camera.h"
#include "terrain/lod/QuadTreeMediator.h"

class DispManager;

class RedrawMediator : public Mediator {
public:
    RedrawMediator(DispManager* display, QuadTreeMediator* drawable)
        : display_(display), drawable_(drawable) {}
    virtual void cameraChanged(const Camera& camera);
    virtual void redraw();

    DispManager* display() const { return display_; }
    QuadTreeMediator* drawable() const { return drawable_; }

protected:
    DispManager* display_ = nullptr;
    QuadTreeMediator* drawable_ = nullptr;
};

class RedrawDispOpenGLMediator : public RedrawMediator {
public:
    using RedrawMediator::RedrawMediator;
    void setMediator(QuadTreeMediator* drawable) { drawable_ = drawable; }
    // The drawable's progressive flag (false while printing).
    void setMediatorFlag(bool progressive);
};

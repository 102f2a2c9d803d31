/*
 * Sets up an offscreen context, surface and framebuffer and switches drawing to them and back.
 * Initialize builds the three and leaves the caller's context current; BeginCapture then notes
 * that context and binds the buffer, and EndCapture returns to it. Between the two, makeCurrent
 * can bind the buffer again without changing what was noted. The noted context and surface are
 * plain pointers and must outlive the capture.
 */
#include "render/RenderTexture.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <iostream>

#include "render/GLFormat.h"

RenderTexture::RenderTexture(int width, int height, bool, bool) : width_(width), height_(height) {}

RenderTexture::~RenderTexture() { release(); }

QSurface* RenderTexture::deviceContext() const { return surface_.get(); }

void RenderTexture::release() {
    if (!context_) return;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    QSurface* currentSurface = current ? current->surface() : nullptr;
    const bool ownIsCurrent = current == context_.get();
    // A framebuffer's GL objects can only be deleted with a context of their share group current,
    // so the own context is activated first. The next line drops the object when that activation
    // failed and does nothing otherwise.
    if (framebuffer_ && context_->makeCurrent(surface_.get())) framebuffer_.reset();
    framebuffer_.reset();
    context_->doneCurrent();
    // The caller's context comes back only if it was a different one; the own context is about to
    // be destroyed.
    if (!ownIsCurrent && current && currentSurface) current->makeCurrent(currentSurface);
    context_.reset();
    surface_.reset();
    initialized_ = false;
}

bool RenderTexture::Initialize(bool shareObjects, bool, bool, bool, bool, int redBits, int greenBits,
                               int blueBits, int alphaBits, int) {
    // A repeated call starts afresh; even if it then fails, the earlier buffer is gone.
    release();
    // QOffscreenSurface needs a running QGuiApplication; a console-only QCoreApplication fails the
    // cast, as does having none.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        std::cerr << "RenderTexture: no GUI application for an offscreen context" << std::endl;
        return false;
    }
    // Only more than 8 bits is refused; a request for 5 bits passes and gets the 8-bit buffer.
    if (width_ < 1 || height_ < 1 || redBits > 8 || greenBits > 8 || blueBits > 8 || alphaBits > 8) {
        std::cerr << "RenderTexture: unsupported buffer " << width_ << " x " << height_ << std::endl;
        return false;
    }
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    // Captures context_ by reference, so it works before and after context_ is reset. With no
    // previous context it only clears the current one, if the own context still exists.
    auto restore = [&] {
        if (previous && previousSurface)
            previous->makeCurrent(previousSurface);
        else if (context_)
            context_->doneCurrent();
    };

    const QSurfaceFormat format = viewSurfaceFormat();
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(format);
    surface_->create();
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(format);
    // Sharing must be set before create(), which is when Qt applies it. Without a current context
    // the application's global share context is used, if there is one.
    if (shareObjects) {
        QOpenGLContext* share = previous ? previous : QOpenGLContext::globalShareContext();
        if (share) context_->setShareContext(share);
    }
    // The order matters: create() needs the share context and format set above, and makeCurrent
    // needs a created context.
    if (!surface_->isValid() || !context_->create() || !context_->makeCurrent(surface_.get())) {
        std::cerr << "RenderTexture: cannot create the offscreen context" << std::endl;
        restore();
        context_.reset();
        surface_.reset();
        return false;
    }
    GLint maxSize = 0;
    // The limit can be queried only now, with the new context current.
    context_->functions()->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width_ > maxSize || height_ > maxSize) {
        std::cerr << "RenderTexture: " << width_ << " x " << height_ << " exceeds the largest buffer size "
                  << maxSize << std::endl;
        context_->doneCurrent();
        context_.reset();
        surface_.reset();
        restore();
        return false;
    }
    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fboFormat.setInternalTextureFormat(GL_RGBA8);
    framebuffer_ = std::make_unique<QOpenGLFramebufferObject>(width_, height_, fboFormat);
    if (!framebuffer_->isValid()) {
        std::cerr << "RenderTexture: cannot allocate a " << width_ << " x " << height_ << " buffer"
                  << std::endl;
        // Goes first, while its context is still current.
        framebuffer_.reset();
        context_->doneCurrent();
        context_.reset();
        surface_.reset();
        restore();
        return false;
    }
    initialized_ = true;
    context_->doneCurrent();
    restore();
    return true;
}

bool RenderTexture::makeCurrent() {
    if (!initialized_) return false;
    if (!context_->makeCurrent(surface_.get())) {
        std::cerr << "RenderTexture: cannot make the offscreen context current" << std::endl;
        return false;
    }
    // Without the bind, drawing would go to the surface's default framebuffer.
    return framebuffer_->bind();
}

bool RenderTexture::BeginCapture() {
    if (!initialized_) {
        std::cerr << "RenderTexture::BeginCapture: not initialized" << std::endl;
        return false;
    }
    // Noted before switching. If the own context is already current, it is noted itself and
    // EndCapture leaves it current.
    previousContext_ = QOpenGLContext::currentContext();
    previousSurface_ = previousContext_ ? previousContext_->surface() : nullptr;
    return makeCurrent();
}

bool RenderTexture::EndCapture() {
    if (!initialized_) {
        std::cerr << "RenderTexture::EndCapture: not initialized" << std::endl;
        return false;
    }
    // Unbinding is a GL call on the own context, so it is skipped when other code has made another
    // context current.
    if (QOpenGLContext::currentContext() == context_.get()) framebuffer_->release();
    if (previousContext_ && previousSurface_ && previousContext_ != context_.get())
        previousContext_->makeCurrent(previousSurface_);
    else if (!previousContext_)
        context_->doneCurrent();
    previousContext_ = nullptr;
    previousSurface_ = nullptr;
    return true;
}

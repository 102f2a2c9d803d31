#pragma once
// RenderTexture: the offscreen render target of printing, posters, view
// export and the tile renderer - a framebuffer object (8-bit RGBA, 24-bit
// depth, 8-bit stencil) in a context of its own on an offscreen surface,
// sharing display lists and textures with the views unless asked not to.
// BeginCapture makes it current and EndCapture restores the context that was
// current before. Failures are written to standard error and give false.

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QSurface;

class RenderTexture {
public:
    // The buffer's size in pixels; the two texture switches are accepted for
    // the callers' sake, the target is always a plain offscreen buffer.
    RenderTexture(int width, int height, bool isTexture = false, bool isDepthTexture = false);
    // Releases the buffer and its context; when its context was current, no
    // context is current afterwards.
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    // True when a buffer of the requested size exists with 8 bits per colour
    // channel, 24-bit depth and 8-bit stencil; false above the largest
    // renderbuffer size or when allocation fails. With shareObjects its
    // context shares objects with the context current now (or the views').
    bool Initialize(bool shareObjects = true, bool depth = true, bool stencil = true, bool mipmap = false,
                    bool anisoFilter = false, int redBits = 8, int greenBits = 8, int blueBits = 8,
                    int alphaBits = 8, int updateMode = 0);
    // Remembers the current context, makes the buffer's context current and
    // binds the buffer; false without a successful Initialize.
    bool BeginCapture();
    // Makes the remembered context current again; false without Initialize.
    bool EndCapture();
    // Makes the buffer's context current and binds the buffer (before each tile).
    bool makeCurrent();

    QSurface* deviceContext() const;
    QOpenGLContext* renderingContext() const { return context_.get(); }
    QOpenGLFramebufferObject* framebuffer() const { return framebuffer_.get(); }
    bool isInitialized() const { return initialized_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void release();

    int width_;
    int height_;
    bool initialized_ = false;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer_;
    QOpenGLContext* previousContext_ = nullptr;
    QSurface* previousSurface_ = nullptr;
};

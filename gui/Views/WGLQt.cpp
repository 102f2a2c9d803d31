#include "gui/Views/WGLQt.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render/DispManager.h"
#include "render/GLFormat.h"

WGLQt::WGLQt(QWidget* parent, const char* name)
    : QOpenGLWidget(parent), ViewerWindow(nullptr, nullptr, 0, 0) {
    if (name) setObjectName(QString::fromLatin1(name));
    setFormat(viewSurfaceFormat());
    // The picture stays in the widget's framebuffer from one paint to the
    // next: a paint the view skips (drawing blocked while objects are being
    // made) shows the last picture instead of an empty, black frame.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setMouseTracking(true);
}

WGLQt::~WGLQt() = default;

std::string WGLQt::noContextMessage(bool hasOpenGL, bool doubleBuffered) {
    std::string text = "Error: No OpenGL rendering context.";
    if (hasOpenGL) {
        if (!doubleBuffered) text += " Try to use double buffering.";
    } else {
        text += " The system hasn't got any OpenGL support.";
    }
    return text;
}

bool WGLQt::probeContext(std::string* message) {
    if (withProbeContext([](QOpenGLContext&) {})) return true;
    // None could be made current: a context of the view format tells why.
    QOpenGLContext context;
    context.setFormat(viewSurfaceFormat());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    bool ok = false;
    if (context.create()) {
        surface.create();
        ok = surface.isValid() && context.makeCurrent(&surface);
        if (ok) context.doneCurrent();
    }
    if (!ok && message) {
        // A context that exists but cannot draw points at the format; none
        // at all means the platform has no OpenGL.
        const bool hasOpenGL = context.isValid() && surface.isValid();
        *message = noContextMessage(hasOpenGL, context.format().swapBehavior() != QSurfaceFormat::SingleBuffer);
    }
    return ok;
}

void WGLQt::ensureContextOrExit() {
    static bool checked = false;
    if (checked) return;
    std::string message;
    if (!probeContext(&message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
        // Nothing after a failed context may touch GL: end at once.
        std::_Exit(1);
    }
    checked = true;
}

void WGLQt::checkContext() {
    if (context() && context()->isValid()) return;
    std::fprintf(stderr, "%s\n", noContextMessage(false, true).c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

void WGLQt::initializeGL() { checkContext(); }

QPoint WGLQt::devicePoint(const QPointF& logical) const {
    const qreal r = devicePixelRatioF();
    return QPoint(int(std::floor(logical.x() * r)), int(std::floor(logical.y() * r)));
}

int WGLQt::deviceWidth() const { return int(std::lround(width() * devicePixelRatioF())); }

int WGLQt::deviceHeight() const { return int(std::lround(height() * devicePixelRatioF())); }

void WGLQt::resizeGL(int, int) {
    makeCurrent();
    const int w = deviceWidth(), h = deviceHeight();
    if (!display || w < 1 || h < 1) return;
    if (w == display->windowWidth && h == display->windowHeight) return;
    display->setResolution(w, h);
    emitCameraChanged();
    update();
}

void WGLQt::emitCameraChanged() {
    if (display) emit sigCameraChanged(display->camera);
}

void WGLQt::paintGL() {
    if (display) display->display();
}

/*
 * Defines the one surface format of the views and runs probes in a matching context. Start-up
 * makes that format the default, and the probe later compares against it to decide whether the
 * shared context can serve.
 */
#include "render/GLFormat.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <memory>

QSurfaceFormat viewSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setOption(QSurfaceFormat::DeprecatedFunctions);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

void prepareOpenGL() {
    // QApplication creates the global share context from the default format, so both settings must
    // precede it.
    QSurfaceFormat::setDefaultFormat(viewSurfaceFormat());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool withProbeContext(const std::function<void(QOpenGLContext&)>& probe) {
    // A context that is already current is used as it is, whatever its format, and stays current
    // afterwards.
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
        probe(*current);
        return true;
    }
    // Offscreen surfaces need a QGuiApplication; with none, or only a core application, the probe
    // is not run.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    // The shared context serves where it was made with the view format and
    // lives on this thread; a context current elsewhere is never taken over.
    const bool useShared = shared && shared->isValid() && shared->thread() == QThread::currentThread() &&
                           QSurfaceFormat::defaultFormat() == viewSurfaceFormat();
    std::unique_ptr<QOpenGLContext> own;
    QOpenGLContext* context = shared;
    if (!useShared) {
        own = std::make_unique<QOpenGLContext>();
        own->setFormat(viewSurfaceFormat());
        if (!own->create()) return false;
        context = own.get();
    }
    QOffscreenSurface surface;
    // Uses the format the context really got, which may differ from the requested one, so that
    // surface and context match.
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface)) return false;
    probe(*context);
    // Released before the surface and an own context are destroyed at the end of the scope.
    context->doneCurrent();
    return true;
}

#pragma once
// The OpenGL widgets of the map views. WGLQt ties a QOpenGLWidget to the
// display that renders it (the ViewerWindow part holds the display, made by
// the concrete view): it passes size changes to the display, reports them
// as camera changes and paints through the display. Before the first view
// is made, the program checks that an OpenGL context can be had at all; a
// machine without one gets a line on standard error and exit code 1.

#include <QOpenGLWidget>

#include <string>

#include "render/Camera.h"
#include "render/Viewer.h"

class DispManager;

class WGLQt : public QOpenGLWidget, public ViewerWindow {
    Q_OBJECT
public:
    explicit WGLQt(QWidget* parent = nullptr, const char* name = nullptr);
    ~WGLQt() override;

    // The line written when no context can be had. hasOpenGL: the platform
    // offers OpenGL at all; doubleBuffered: the format asked for double
    // buffering.
    static std::string noContextMessage(bool hasOpenGL, bool doubleBuffered);
    // Tries a context of the views' format on an offscreen surface; false
    // (with the message) when none can be made current.
    static bool probeContext(std::string* message);
    // probeContext once per process; on failure writes the message to
    // standard error and ends the process with exit code 1.
    static void ensureContextOrExit();

    // The view draws in device pixels (the widget's size times
    // devicePixelRatioF): Qt's logical positions and sizes are taken into
    // them here, so that picture and pointer agree at any scale factor.
    QPoint devicePoint(const QPointF& logical) const;
    int deviceWidth() const;
    int deviceHeight() const;

signals:
    void sigCameraChanged(Camera);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    // The context check of initializeGL: returns when the widget's context
    // is valid, otherwise reports and ends the process.
    void checkContext();
    // Sends a copy of the display's camera with this view's camera signal.
    virtual void emitCameraChanged();
};

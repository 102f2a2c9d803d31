#pragma once
// Wid2D: the OpenGL widget of a 2D map. It turns Qt mouse events into the
// button and modifier state of the 2D navigation (Map2DViewer), lets it move
// the display's camera and reports every change with sigCameraChanged.
// Button codes for the navigation: left 1, middle 2, right 4.

#include "gui/Views/WGLQt.h"

class Map2DViewer;
class QMouseEvent;
class QWheelEvent;

class Wid2D : public WGLQt {
    Q_OBJECT
public:
    explicit Wid2D(QWidget* parent = nullptr, const char* name = nullptr);
    ~Wid2D() override;

    // Switches the overlays and the navigation of the view; here only stored.
    virtual void setOverlaysVisible(bool on);
    bool overlaysVisible() const { return overlaysOn_; }

    // 0 default, 1 pan tool (left pans), 2 left zooms, 3 distance, 4 area.
    void setInteractionMode(int mode) { interactionMode_ = mode; }
    int interactionMode() const { return interactionMode_; }

    Map2DViewer* navigation() const { return viewer_; }
    Camera* camera() const { return camera_; }

    // The navigation code of Qt buttons: left 1, middle 2, right 4.
    static int buttonCode(Qt::MouseButtons buttons);

signals:
    void sigCameraChanged(Camera);

protected:
    void paintGL() override;
    void emitCameraChanged() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

    int interactionMode_ = 0;
    bool overlaysOn_ = false;
    Camera* camera_ = nullptr;       // the display's camera, not owned
    Map2DViewer* viewer_ = nullptr;  // owned
    int lastX_ = 0, lastY_ = 0;
    int lastButtons_ = 0;
    bool paintingEnabled_ = false;

private:
    void cameraMoved();
};

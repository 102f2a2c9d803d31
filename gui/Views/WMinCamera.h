#pragma once
// WMinCamera: a small dialog that shows the 3D camera as numbers - position
// in the display coordinate system, height above ground, compass direction
// and tilt of the view - lets the user type or dial new values, and creates
// a text point at the camera position. The host gives it the camera and
// connects sigCameraChanged to the 3D view:
//
//   auto* dialog = new WMinCamera(mainWindow);
//   dialog->setCamera(*view->currentCamera());
//   connect(dialog, &WMinCamera::sigCameraChanged, view, &WGlidora::slotSetCamera);
//
// Return or Enter applies the typed values; every other key is consumed, so
// Escape does not close the dialog.

#include <QDialog>

#include <memory>

#include "render/Camera.h"
#include "ui_GuiCamera.h"

class WMinCamera : public QDialog, public Ui::GuiCamera {
    Q_OBJECT
public:
    explicit WMinCamera(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~WMinCamera() override;

    // Copies the camera into the dialog (the first one is also kept as the
    // initial camera) and refreshes every control from it.
    void setCamera(const Camera& camera);
    Camera camera() const { return camera_; }
    double direction() const { return direction_; }
    double tilt() const { return tilt_; }

    // Compass direction (0 north = +y, 90 east = +x, in [0, 360)) and tilt
    // (degrees above the horizontal) of a view from eye to poi.
    static void directionToAngles(const P3D& eye, const P3D& poi, double& direction, double& tilt);
    // The unit view vector of a direction and tilt.
    static V3D anglesToDirection(double direction, double tilt);
    // The terrain height under a 3D model position; 0 without a 3D view.
    static double groundHeight(double x, double y);

signals:
    void sigCameraChanged(Camera camera);
    void sigPositionMarked(QString name);
    void sigKeyEvent(QEvent* event);
    void sigAccelEvent(QEvent* event);

public slots:
    void slotSliderChanged();
    void slotMarkPosButton();
    // Applies the fields; reports the camera only when its eye moved.
    void slotControlChanged();
    // Tilts by delta steps of the tilt dial, unless that leaves -89 .. 89.
    void slotRotDecl(int delta);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void updateFromCamera();
    void applyToCamera();
    void setAngleTexts(double direction, double tilt);

    Camera camera_;
    std::unique_ptr<Camera> initialCamera_;
    double direction_ = 0.0;
    double tilt_ = 0.0;
    V3D view_{0.0, 1.0, 0.0};
    bool updating_ = false;
};

#pragma once
// The 3D view's navigation control: a compass ring and a tilt scale around a
// centre disc. Folded away to a small compass rose while the pointer is
// elsewhere, it flips open when the pointer comes over it. Pressing and
// holding a part moves the camera continuously: the disc translates (left
// button) or drives and turns (middle button), the ring turns the view, the
// left half of the outer ring sets the pitch and the right half raises or
// lowers the eye; a double click on the ring turns the view to the nearest
// compass direction. The control never moves the camera itself: it emits a
// changed copy of its display's camera through sigCameraChanged.
//
// The 3D view places it at (-10, -10) with size 100 x 100, loads its images
// with loadTextures("data\\camview"), installs it as event filter on itself
// and switches mouse tracking on.

#include <string>

#include "geometry/core/Points.h"
#include "render/Camera.h"
#include "render/gadgets/Gadget.h"

class CameraGadget : public Gadget {
    Q_OBJECT

public:
    enum Part { None = 0, Translate = 1, Drive = 2, Rotate = 3, Tilt = 4, Height = 5 };
    enum Image {
        Background,
        RotateRing,
        Compass,
        TiltMarker,
        TranslateGlow,
        DriveGlow,
        RotateGlow,
        TiltGlow,
        HeightGlow,
        ImageCount
    };

    explicit CameraGadget(QObject* parent = nullptr);
    ~CameraGadget() override;

    // The nine image names from the prefix ("<prefix>_background.tif", ...);
    // the images are loaded on first draw.
    void loadTextures(const char* prefix);
    void draw() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool isActive() const override { return active || redrawRequested; }

    // Follows the display's camera and the pointer, opens or folds the
    // control by one step; true while the pointer is on it (and no drag from
    // outside passes) or a part is held.
    bool updateState();
    // Local coordinates of the pointer: (0, 0) the centre, +-0.5 the edges.
    V2D toLocal() const;
    // The part under local (u, v) for a Qt mouse button.
    static int partAt(double u, double v, int button);
    // Runs the action of a part at local (u, v); false without a display.
    bool runPart(int part, double u, double v, bool press);
    // Turns the view to the compass direction near local (u, v) on the ring;
    // false when none lies within 0.99 (cosine).
    bool snap(double u, double v);

    std::string imageNames[ImageCount];
    unsigned int textures[ImageCount] = {};
    float foldAngle = -90.0f;
    bool animate = true;
    int countdown = 10, countdownStart = 10;
    int activePart = 0;
    V3D pressDirection;
    V2D pressPoint;
    double heading = 0.0;
    double pitch = 0.0;
    bool redrawRequested = false;
    bool dragFromOutside = false;

signals:
    void sigCameraChanged(Camera camera);

private:
    // The camera of the drawable's display; null without one.
    const Camera* displayCamera() const;
    void drawImage(Image image, double degrees);
};

#pragma once
// Viewers turn mouse movement into camera changes for one view. Viewer holds
// the mouse state and the camera it steers (the display's own camera);
// FlyPlaneViewer is the fly-through navigation of the 3D view: dragging turns
// and flies, panning moves sideways and up, and further operations turn or
// orbit the camera, set its home position and fit its clip planes to the
// scene. ViewerWindow is the mix-in base of the GL view widgets that ties a
// viewer to a display and registers the window in a process-wide list.

#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"

class Camera;
class DispManager;

class Viewer {
public:
    enum Buttons { LeftButton = 1, MiddleButton = 2 };

    Viewer() = default;
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;
    virtual ~Viewer() = default;

    // Applies the mouse state to the camera and returns it, changed or not.
    virtual Camera* update() = 0;
    // Forgets the previous position and mode, clears the modifiers and sets
    // the three speeds to 1.
    virtual void reset();
    virtual void home() {}

    float moveSpeed = 1.0f;
    float panSpeed = 1.0f;
    float turnSpeed = 1.0f;
    int shiftHeld = 0;
    int controlHeld = 0;
    int altHeld = 0;
    Camera* camera = nullptr;            // steered, not owned
    DispManager* dispManager = nullptr;  // receives the cursor position, not owned
    int cursorX = -1;
    int cursorY = -1;
    int lastX = -1;
    int lastY = -1;
    int mode = 0;  // Buttons held
    int lastMode = -1;
};

class FlyPlaneViewer : public Viewer {
public:
    explicit FlyPlaneViewer(const BBox3D& sceneBox = BBox3D());

    Camera* update() override;
    void reset() override;
    // Eye above the scene's south edge, looking north and 30 degrees down.
    void home() override;
    // Turns the view direction about the up axis (radians).
    virtual void turn(double angle);
    // Turns the eye about the vertical line through `centre` (radians).
    virtual void orbit(const P3D& centre, double angle);
    virtual void setSceneBox(const BBox3D& box);

    // Moves the cursor by (dx, dy) and passes the new position to the display.
    void moveCursor(int dx, int dy);
    // Sets the camera's clip values so that the box fits between them, with
    // margins in front and behind (fractions of the box's depth). flat: the
    // box lies on the ground of a 2D-placed scene (moved to start at x, y 0).
    void fitClipPlanes(const BBox3D& box, double frontMargin, double backMargin, bool flat);

    float moveScale = 0.0f;
    BBox3D sceneBox;
    int deadZone = 1;
    V3D upAxis{0.0, 0.0, 1.0};
    bool fixedUpAxis = false;
    bool fixedHeight = false;
    V3D referenceUp{0.0, 0.0, 1.0};
    double yaw = 0.0;
    double pitch = 0.0;
    double forward = 0.0;
    double lift = 0.0;
    double sideStep = 0.0;
    double fixedHeightValue = 0.0;
    float forwardFactor = 1.0f / 14.0f;
    float panFactor = 1.0f / 15.0f;
    float turnFactor = 0.1f;

private:
    void applyMotion();
    // The camera takes eye, point of interest and referenceUp unless the view
    // direction is within 0.9999 of referenceUp.
    void placeCamera(const P3D& eye, const P3D& poi);
};

class ViewerWindow {
public:
    // Keeps the display, registers the window under the next running number
    // and points the viewer at the display's camera.
    ViewerWindow(Viewer* viewer, DispManager* display, int unused, int value);
    // Leaves the window list.
    virtual ~ViewerWindow();
    ViewerWindow(const ViewerWindow&) = delete;
    ViewerWindow& operator=(const ViewerWindow&) = delete;

    // No window runs a main loop of its own: reports and ends the program.
    [[noreturn]] virtual void mainLoop();

    // The window registered under the number, or null.
    static ViewerWindow* windowForId(int id);

    int windowId() const { return id_; }
    DispManager* display = nullptr;
    int value = 0;
    int flag = 0;

private:
    int id_ = -1;
};

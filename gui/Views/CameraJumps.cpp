/*
 * Moves the 2D view to a region or centre and the 3D camera to a fixed offset from a point, and
 * reads both positions back. The 2D region jumps repaint at once; the 3D jump changes a copy of
 * the camera, gives it to the display and then informs the main window.
 */
#include "gui/Views/CameraJumps.h"

#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "render/DispOpenGL.h"

// The camera jumps act on the published views; without one they do nothing.
bool show2DAround(double x, double y) {
    if (Viewer2D* view = Viewer2D::instance()) {
        view->zoomToRegion(x - 2000.0, y - 2000.0, x + 2000.0, y + 2000.0, false);
        view->slotProcessPaintGL();
    }
    return true;
}

void show2DRect(int x1, int y1, int x2, int y2) {
    if (Viewer2D* view = Viewer2D::instance()) {
        view->zoomToRegion(x1, y1, x2, y2, false);
        view->slotProcessPaintGL();
    }
}

void set2DCameraPosition(double x, double y) {
    if (Viewer2D* view = Viewer2D::instance()) view->slotCameraPosition(int(x), int(y));
}

BBox2D get2DViewRect() {
    BBox2D region;
    if (Viewer2D* view = Viewer2D::instance()) view->getViewRegion(&region, true);
    return region;
}
P2D get2DViewMin() { return get2DViewRect().min; }
P2D get2DViewMax() { return get2DViewRect().max; }

bool set3DCameraLookAt(double x, double y, double z) {
    DispOpenGL* display = WGlidora::display3D();
    if (!display) return true;
    Camera camera = display->camera;
    // Points from the target to the eye, 500 back in y and 750 up. Normalized it is about (0,
    // -0.55, 0.83), so eye - d lies one unit from the eye, straight towards (x, y, z).
    V3D d(0.0, -500.0, 750.0);
    const P3D eye(x, y - 500.0, z + 750.0);
    d.normalize();
    camera.setEyePOIUp(eye, eye - d, camera.up);
    display->setCamera(camera);
    if (MainWindowAccess* main = MainWindowAccess::current()) {
        main->cameraMoved(camera);
        main->redraw3D();
    }
    return true;
}

P2D get3DCameraGroundPoint() {
    const DispOpenGL* display = WGlidora::display3D();
    return display ? P2D(display->camera.EyePos.x, display->camera.EyePos.y) : P2D(0, 0);
}

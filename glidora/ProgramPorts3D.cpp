// The 3D side of the program's adapters: the 3D view and window.
#include "glidora/ProgramPorts.h"

#include "gui/KorvanGUI/FlightManager.h"

#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/WGlidora.h"
#include "render/Camera.h"
#include "render/DispOpenGL.h"
#include "render/Viewer.h"

namespace {

// Has no state and looks the view up at each call. Without a view it returns false and leaves min
// and max as they were.
struct View3DAdapter : View3DPort {
    bool getTerrainBounds(P2D& min, P2D& max) override {
        WGlidora* view = WGlidora::instance();
        return view && view->getTerrainBounds(min, max);
    }
};

}  // namespace

// The adapter is a function-local static, so unlike those in Adapters it outlives the ports
// object; the destructor still takes its registration back.
void ProgramStartPorts::install3DPorts() {
    static View3DAdapter adapter;
    SystemPorts::setView3D(&adapter);
}

QOpenGLWidget* ProgramStartPorts::view3DWidget() { return WGlidora::instance(); }

void ProgramStartPorts::setMinCameraHeight3D(double height) {
    if (WGlidora* view = WGlidora::instance()) view->setGroundClearance(height);
}

void ProgramStartPorts::setCamera3D(const P3D& eye, const P3D& poi, const P3D& up) {
    WGlidora* view = WGlidora::instance();
    // The view can exist before its display does, and the camera belongs to the display, so both
    // are checked. The request is dropped if either is missing.
    if (!view || !view->display()) return;
    // The new position is set on a copy and handed over in one call, so the view never sees a
    // half-changed camera. The up vector arrives as a point and is converted to a direction.
    Camera camera = view->display()->camera;
    camera.setEyePOIUp(eye, poi, V3D(up.x, up.y, up.z));
    view->slotSetCamera(camera);
}

void ProgramStartPorts::resetCamera3D() {
    if (WGlidora* view = WGlidora::instance()) view->resetToViewerStart(false);
}

void ProgramStartPorts::setSingleLevelTextures3D(bool on) {
    if (DispOpenGL* display = WGlidora::display3D()) display->singleLevelTextures = on;
}

bool ProgramIdlePorts::has3DDisplay() { return WGlidora::display3D() != nullptr; }

void ProgramIdlePorts::setTextureFolder3D(const std::string& folder) {
    if (DispOpenGL* display = WGlidora::display3D()) display->setTextureFolder(folder);
}

int ProgramIdlePorts::mouseState3D() {
    WGlidora* view = WGlidora::instance();
    return view ? view->mouseState() : 0;
}

bool ProgramIdlePorts::rightButton3D() {
    WGlidora* view = WGlidora::instance();
    return view && view->rightButtonHeld();
}

bool ProgramIdlePorts::needsRepaint3D() {
    WGlidora* view = WGlidora::instance();
    return view && view->needsRepaint();
}

// Without a 3D view the tick simply skips this step.
void ProgramIdlePorts::updateView3D() {
    if (WGlidora* view = WGlidora::instance()) view->updateView();
}

void ProgramIdlePorts::updateDataLoadingLabel3D() {
    WinBrevant* w = WinBrevant::instance();
    if (Win3D* win = w ? w->win3D() : nullptr) win->updateDataLoadingLabel();
}

void ProgramIdlePorts::postRepeatMove3D() {
    if (WGlidora* view = WGlidora::instance()) view->postRepeatMove();
}

// Nothing that getGroundPoint may return is used. The call is made for its effect, so it must not
// be removed as an idle query.
void ProgramIdlePorts::keepCameraAboveGround3D() {
    if (WGlidora* view = WGlidora::instance()) view->getGroundPoint();
}

// One step of the flight along a line (it does nothing while no flight runs).
void ProgramIdlePorts::stepFlight() {
    FlightManager* flight = FlightManager::instance();
    flight->doCameraFlight(flight->line());
}

void ProgramOptionsPorts::previewFieldOfView(int degrees) {
    WGlidora* view = WGlidora::instance();
    // Each link of the chain may be null, and the preview is then skipped without a message.
    if (!view || !view->getViewer() || !view->getViewer()->camera) return;
    // The angle goes straight into the live camera and the old value is not kept here, so whoever
    // ends a preview has to pass the former angle again.
    view->getViewer()->camera->setFovY(degrees);
    view->updateView();
}

bool ProgramOptionsPorts::camera3D(P3D& eye, P3D& poi, P3D& up) {
    DispOpenGL* display = WGlidora::display3D();
    // On false the three outputs keep their old values. On success they are copies, so later
    // camera moves do not change them.
    if (!display) return false;
    const Camera& c = display->camera;
    eye = c.EyePos;
    poi = c.Poi;
    up = P3D(c.up.x, c.up.y, c.up.z);
    return true;
}

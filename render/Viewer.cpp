/*
 * Mouse movement becomes camera motion in two steps: update turns the cursor's shift since the
 * last position into yaw, pitch, forward, lift and side-step amounts, and applyMotion spends them
 * on the eye and view direction. Motion, turn and orbit all end in placeCamera, which can refuse
 * the result. The camera steered is the display's own, reached through a pointer that
 * ViewerWindow's constructor sets; while it is null, the camera operations do nothing. Flying and
 * panning also need a non-empty scene box, which sets their step length.
 */
#include "render/Viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

#include "render/Camera.h"
#include "render/DispManager.h"

namespace {

constexpr double kDegree = 3.14159265359 / 180.0;

// v turned about the axis by the angle (radians, right-handed).
V3D rotate(const V3D& v, const V3D& axis, double angle) {
    // Rodrigues' rotation formula needs a unit axis, so the axis is normalised first; one of
    // almost no length gives v back unchanged instead of dividing by zero.
    V3D k = axis;
    if (k.length() <= 1e-12) return v;
    k = k * (1.0 / k.length());
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return v * c + k.cross(v) * s + k * (dot(k, v) * (1.0 - c));
}

V3D asVector(const P3D& p) { return V3D(p.x, p.y, p.z); }

const V3D kDown(0.0, 0.0, -1.0);

}  // namespace

// ------------------------------------------------------------------- Viewer

void Viewer::reset() {
    lastX = lastY = -1;
    lastMode = -1;
    shiftHeld = controlHeld = altHeld = 0;
    moveSpeed = panSpeed = turnSpeed = 1.0f;
}

// ----------------------------------------------------------- FlyPlaneViewer

FlyPlaneViewer::FlyPlaneViewer(const BBox3D& box) { setSceneBox(box); }

void FlyPlaneViewer::setSceneBox(const BBox3D& box) {
    sceneBox = box;
    if (box.isEmpty()) {
        moveScale = 0.0f;
        return;
    }
    const double extent = std::max({box.width(), box.height(), box.depth()});
    // An extent of 1000 gives 1.732 * 10, about 17.3 units; with the default factors and speeds,
    // dy = -14 then flies 17.3 units forward.
    moveScale = static_cast<float>(std::sqrt(3.0) * (extent / 100.0));
}

void FlyPlaneViewer::reset() {
    Viewer::reset();
    yaw = pitch = forward = lift = sideStep = 0.0;
}

void FlyPlaneViewer::moveCursor(int dx, int dy) {
    lastX = cursorX;
    lastY = cursorY;
    cursorX += dx;
    cursorY += dy;
    if (dispManager) {
        dispManager->cursorX = cursorX;
        dispManager->cursorY = cursorY;
    }
}

Camera* FlyPlaneViewer::update() {
    if (!camera) return nullptr;
    // Pressing or releasing a button starts a new drag: movement made under the old mode is
    // discarded and this call only sets the starting point.
    if (mode != lastMode) {
        lastX = lastY = -1;
        lastMode = mode;
    }
    if (lastX == -1 && lastY == -1) {
        lastX = cursorX;
        lastY = cursorY;
        return camera;
    }
    const int dx = cursorX - lastX;
    const int dy = cursorY - lastY;
    yaw = pitch = forward = lift = sideStep = 0.0;
    const bool moved = dx != 0 || dy != 0;
    bool pan = false;
    if (mode & LeftButton) {
        if (!shiftHeld && !controlHeld && !altHeld) {
            // Angles are in degrees: dx = 20 gives yaw -2 at the default speed, a turn to the
            // right. Steps up to deadZone pixels are ignored.
            if (std::abs(dx) > deadZone) yaw = -turnFactor * dx * turnSpeed;
            if (std::abs(dy) > deadZone) forward = -(forwardFactor * moveSpeed * moveScale * dy);
        } else if (shiftHeld && !controlHeld) {
            if (std::abs(dy) > deadZone) pitch = turnFactor * turnSpeed * dy;
            if (std::abs(dx) > deadZone) yaw -= turnFactor * dx * turnSpeed;
        }
        pan = altHeld && moved;
    } else if (mode & MiddleButton) {
        pan = moved;
    } else {
        lastX = cursorX;
        lastY = cursorY;
        return camera;
    }
    if (pan) {
        sideStep = -dx * panSpeed * panFactor * moveScale;
        lift = moveScale * panFactor * (-dy * panSpeed);
    }
    if (yaw != 0.0 || pitch != 0.0 || forward != 0.0 || lift != 0.0 || sideStep != 0.0) applyMotion();
    lastX = cursorX;
    lastY = cursorY;
    return camera;
}

void FlyPlaneViewer::applyMotion() {
    P3D eye = camera->EyePos;
    V3D up = camera->up;
    V3D d = camera->Poi - eye;
    double h0 = eye.z;
    // The double cross product leaves the part of up that is perpendicular to the view direction.
    // turn and orbit later use the same stored axis.
    if (!fixedUpAxis) upAxis = d.cross(up).cross(d).getNormalized();
    V3D side;
    if (sideStep != 0.0 || pitch != 0.0) side = upAxis.cross(d).getNormalized();
    if (forward != 0.0) {
        if (up != upAxis) {
            const V3D level = d - upAxis * dot(d, upAxis);
            if (level.length() > 1e-6) eye += level * (forward / level.length());
        } else {
            eye += d.getNormalized() * forward;
        }
    }
    if (lift != 0.0) {
        eye += upAxis * lift;
        // The height to keep must include the lift, or the restore further down would cancel it.
        h0 = eye.z;
    }
    if (sideStep != 0.0) eye += side * sideStep;

    const double s = std::fabs(dot(d.getNormalized(), kDown));
    // Near the vertical, a pitch that would tip the view further towards it is dropped, while one
    // leading away passes. Looking down, d.z is negative and a positive pitch means further down.
    if (s > 0.99 && pitch * d.z < 0.0) pitch = 0.0;
    // Yaw fades out near the vertical: at s = 0.95 a turn of 2 degrees shrinks to about 0.1.
    if (s > 0.9) yaw *= 1.0001 - s;
    if (!controlHeld) {
        if (yaw != 0.0) d = rotate(d, upAxis, yaw * kDegree);
        if (pitch != 0.0) {
            d = rotate(d, side, pitch * kDegree);
            up = rotate(up, side, pitch * kDegree);
        }
    }
    // Flying forward while looking down at a moderate angle keeps the height.
    if (d.z < 0.0 && dot(d.getNormalized(), kDown) < 0.95) eye.z = h0;
    if (fixedHeight) eye.z = fixedHeightValue;
    placeCamera(eye, eye + d);
}

void FlyPlaneViewer::placeCamera(const P3D& eye, const P3D& poi) {
    // A refused direction also discards the new eye position, so eye and point of interest change
    // together or not at all.
    if (dot((poi - eye).getNormalized(), referenceUp) < 0.9999) camera->setEyePOIUp(eye, poi, referenceUp);
}

void FlyPlaneViewer::turn(double angle) {
    if (!camera) return;
    const P3D eye = camera->EyePos;
    const V3D d = rotate(camera->Poi - eye, upAxis, angle);
    if (camera->up != upAxis) camera->up = rotate(camera->up, upAxis, angle);
    placeCamera(eye, eye + d);
}

void FlyPlaneViewer::orbit(const P3D& centre, double angle) {
    if (!camera) return;
    const P3D a = centre - upAxis * dot(asVector(centre), upAxis);
    const P3D eye = a + rotate(camera->EyePos - a, upAxis, angle);
    P3D poi;
    if (camera->up != upAxis) {
        const V3D up = rotate(camera->up, upAxis, angle);
        // Rounding could push the dot product past 1, and acos would return NaN.
        const double t = std::clamp(dot(up, upAxis), -1.0, 1.0);
        const V3D offset = eye - centre;
        const double horizontal = (offset - upAxis * dot(offset, upAxis)).length();
        poi = a + upAxis * dot(asVector(eye), upAxis);
        // The aim point drops below eye level by tan(tilt) times the distance from the axis: 30
        // degrees at 100 units gives 57.7.
        poi -= upAxis * (std::tan(std::acos(t)) * horizontal);
    } else {
        poi = a + upAxis * dot(asVector(camera->Poi), upAxis);
    }
    placeCamera(eye, poi);
}

void FlyPlaneViewer::home() {
    if (!camera || sceneBox.isEmpty()) return;
    const P3D& m = sceneBox.min;
    const P3D& big = sceneBox.max;
    const V3D e = big - m;
    // A box from the origin to (1000, 1000, 100) and a fovY of 30 put the eye at (500, 100, 170).
    const P3D eye(m.x + 0.5 * e.x, m.y + camera->fovY / 30.0 * 100.0, big.z + 0.7 * e.z);
    camera->setEye(eye);
    camera->setUp(referenceUp);
    camera->setPOI(eye + V3D(0.0, std::cos(30.0 * kDegree), -std::sin(30.0 * kDegree)));
}

void FlyPlaneViewer::fitClipPlanes(const BBox3D& sceneBounds, double frontMargin, double backMargin,
                                   bool flat) {
    if (!camera || sceneBounds.isEmpty()) return;
    BBox3D box(sceneBounds.min, sceneBounds.max);
    if (flat) box = BBox3D(P3D(0.0, 0.0, box.min.z), P3D(box.width(), box.height(), box.max.z));
    const P3D eye = camera->EyePos;
    const V3D view = (camera->Poi - eye).getNormalized();
    double f = HUGE_VAL, g = -HUGE_VAL;
    for (int i = 0; i < 8; ++i) {
        const double along = dot(box.corner(i) - eye, view);
        f = std::min(f, along);
        g = std::max(g, along);
    }
    if (g < f || f <= 0.0) f = 0.0;
    double nearValue = f - (g - f) * frontMargin;
    double farValue = g + (g - f) * backMargin;
    if (nearValue > farValue || nearValue <= 10.0) nearValue = 10.0;
    if (flat) {
        if (nearValue < 11.0) nearValue = std::max(eye.z * 30.0 / std::max(box.depth(), 100.0), 5.0);
    } else {
        // Longer ranges get a larger near value, since depth resolution suffers as far/near grows.
        // From 10 and 200000, near becomes 50, then 100; the last test fails.
        if (nearValue < farValue - 10000.0) nearValue = 50.0;
        if (nearValue < farValue - 100000.0) nearValue = 100.0;
        if (nearValue < farValue - 800000.0) nearValue = 300.0;
    }
    // Short ranges are widened: 10 to 300 becomes -490 to 800, and the near value is then lifted
    // back to 10.
    if (farValue - nearValue < 1000.0) {
        nearValue -= 500.0;
        farValue += 500.0;
        nearValue = std::max(nearValue, 10.0);
    }
    camera->setClip(static_cast<float>(nearValue), static_cast<float>(farValue));
}

// ------------------------------------------------------------- ViewerWindow

namespace {

struct WindowList {
    int nextId = 0;
    std::vector<std::pair<int, ViewerWindow*>> windows;
};

WindowList& windowList() {
    // Built on first use, so the list exists even for a window constructed during static
    // initialisation.
    static WindowList list;
    return list;
}

}  // namespace

ViewerWindow::ViewerWindow(Viewer* viewer, DispManager* disp, int, int v) : display(disp), value(v) {
    WindowList& list = windowList();
    // Numbers only grow, so that of a destroyed window is not handed out again.
    id_ = list.nextId++;
    list.windows.emplace_back(id_, this);
    if (viewer && display) {
        viewer->camera = &display->camera;
        viewer->dispManager = display;
    }
    flag = 1;
}

ViewerWindow::~ViewerWindow() {
    auto& windows = windowList().windows;
    windows.erase(
        std::remove_if(windows.begin(), windows.end(), [this](const auto& w) { return w.second == this; }),
        windows.end());
}

void ViewerWindow::mainLoop() {
    std::cerr << " No virtual main loops ! -> failure and exit" << std::endl;
    std::exit(1);
}

ViewerWindow* ViewerWindow::windowForId(int id) {
    for (const auto& [number, window] : windowList().windows)
        if (number == id) return window;
    return nullptr;
}

/*
 * Turns mouse drags, wheel turns and view commands into new eye positions and hands them to the
 * camera through setEyePOIUp. A drag event computes the eye from the state frozen when the gesture
 * began (start eye, look offset, cursor, pixel sizes), not from the previous event, so rounding
 * does not add up over a long drag. The wheel overwrites the same start eye and offset. Drags and
 * the wheel pass their height through clampHeight, whereas home() takes its height from the scene
 * box.
 */
#include "render/viewer2d/Map2DViewer.h"

#include <algorithm>
#include <cmath>

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "render/Camera.h"

namespace {

constexpr double kPi = 3.141592653589793;

double tanDegrees(double degrees) { return std::tan(degrees * kPi / 180.0); }

// How far the wheel may take the eye beyond the product's map area.
constexpr double kWheelMargin = 5000.0;

}  // namespace

Map2DViewer::Map2DViewer(const BBox3D& box) {
    // During construction this virtual call reaches this class's own setSceneBox, not that of a
    // derived class.
    setSceneBox(box);
    shiftHeld = controlHeld = altHeld = 0;
    lastMode = 0;
}

void Map2DViewer::setSceneBox(const BBox3D& box) {
    sceneBox = box;
    // The diagonal of a cube as wide as the longest side, divided by 100: a box of 1000 x 400 x 50
    // gives 1.732 * 1000 / 100 = 17.32.
    moveScale =
        box.isEmpty() ? 0.0 : std::sqrt(3.0) * std::max({box.width(), box.height(), box.depth()}) / 100.0;
}

float Map2DViewer::clampHeight(double h) const {
    // The upper limit last: a lower limit above the upper one gives the upper.
    return std::min(std::max(static_cast<float>(h), minHeight), maxHeight);
}

void Map2DViewer::startGesture() {
    startEye = camera->EyePos;
    eyeToPoi = camera->Poi - camera->EyePos;
}

Camera* Map2DViewer::update() {
    if (!camera) return nullptr;
    const int f = mode;
    const bool left = f & 1, middle = f & 2, right = f & 4;
    const bool zoomDrag = right || (left && altHeld);
    const bool panDrag = middle || (left && shiftHeld);

    if (lastMode == 0 && f != 0) {
        // The first event of a gesture: it is the drag origin for every
        // gesture that pans or zooms (and for a left drag with Control).
        if (right || middle || (left && (shiftHeld || controlHeld || altHeld))) {
            lastX = cursorX;
            lastY = cursorY;
            const float h = static_cast<float>(camera->EyePos.z);
            // fovX enters as half the opening angle, so this is half the ground size of a pixel
            // and the factor 2 follows at sx. With fovX 45, height 1000 and 1000 pixels it is 1,
            // and a drag of 10 pixels moves the eye 20 units.
            pixelSizeX = static_cast<float>(tanDegrees(camera->fovX) * h / static_cast<int>(camera->xRes));
            pixelSizeY = static_cast<float>(tanDegrees(camera->fovY) * h / static_cast<int>(camera->yRes));
        }
        startGesture();
    }

    const int dx = cursorX - lastX;
    const int dy = cursorY - lastY;
    const float sx = static_cast<float>(dx) * 2.0f * pixelSizeX;
    const float sy = static_cast<float>(dy) * 2.0f * pixelSizeY;
    zoomOffset = panX = panY = 0.0;

    bool moved = false;
    if (zoomDrag && dy != 0) {
        // The product with the absolute value grows quadratically yet keeps the sign: at speed 1,
        // 10 pixels down give -1 and 100 pixels give -100. The offset is subtracted from the
        // height, so dragging down raises the eye.
        zoomOffset = -0.01 * dy * std::abs(dy) * moveSpeed;
        moved = true;
    }
    if (panDrag && (dx != 0 || dy != 0)) {
        panX = sx;
        panY = sy;
        moved = true;
    }
    if (moved) {
        const float h = clampHeight(startEye.z - zoomOffset);
        const P3D eye(startEye.x - panX, startEye.y + panY, h);
        camera->setEyePOIUp(eye, eye + eyeToPoi, V3D(0.0, 1.0, 0.0));
    }
    return camera;
}

void Map2DViewer::reset() {
    Viewer::reset();
    zoomOffset = panX = panY = 0.0;
}

void Map2DViewer::zoomAt(int x, int y, double delta) {
    if (!camera) return;
    const P3D e = camera->EyePos;
    startEye = e;
    eyeToPoi = camera->Poi - e;
    // The step grows with the height: at speed 1, a notch of 120 at height 10000 lowers the eye by
    // 6.
    zoomOffset = moveSpeed * delta * e.z / 200000.0;
    const float h = clampHeight(e.z - zoomOffset);

    double nx = e.x, ny = e.y;
    if (ConfigManager::instance()->getMouseWheelFunc() == 1 && e.z != 0.0) {
        const double w = camera->xRes, hh = camera->yRes;
        const double mx = e.x + tanDegrees(camera->fovX) * 2.0 * e.z / w * (x - w / 2.0);
        const double my = e.y - tanDegrees(camera->fovY) * 2.0 * e.z / hh * (y - hh / 2.0);
        // Scaling the eye's distance from the map point by the height ratio keeps that point under
        // the mouse: at half the height, an eye 100 units away ends 50 away. The clamped height is
        // used, so at a height limit the ratio is 1 and the view does not slide.
        const double k = h / e.z;
        nx = mx + k * (e.x - mx);
        ny = my + k * (e.y - my);
        if (const Product* product = Product::current()) {
            const P2D origin = CoordManager::instance()->origin2D;
            const double loX = product->getCoordLUX() - kWheelMargin - origin.x;
            const double hiX = product->getCoordROX() + kWheelMargin - origin.x;
            const double loY = product->getCoordLUY() - kWheelMargin - origin.y;
            const double hiY = product->getCoordROY() + kWheelMargin - origin.y;
            nx = std::min(std::max(nx, loX), hiX);
            ny = std::min(std::max(ny, loY), hiY);
        }
    }
    const P3D eye(nx, ny, h);
    camera->setEyePOIUp(eye, eye + eyeToPoi, V3D(0.0, 1.0, 0.0));
}

void Map2DViewer::home() {
    if (!camera || sceneBox.isEmpty()) return;
    const P2D o = CoordManager::instance()->origin2D;
    const V3D s(o.x, o.y, 0.0);
    const P3D lo = sceneBox.min - s;
    const P3D hi = sceneBox.max - s;
    const P3D c = lo + (hi - lo) * 0.5;
    const double d = (sceneBox.max - sceneBox.min).length();

    V3D dir = camera->Poi - camera->EyePos;
    const double u = dir.length();
    if (u <= 0.0) return;
    dir = dir * (1.0 / u);
    // The narrower opening angle needs the longer distance, hence the maximum. A diagonal of 1000
    // with both angles at 45 gives 500 + 250 = 750.
    const double dist =
        std::max(d / (2.0 * tanDegrees(camera->fovX)), d / (2.0 * tanDegrees(camera->fovY))) + d / 4.0;
    P3D eye = c - dir * dist;
    eye.z = hi.z;
    camera->setEyePOIUp(eye, eye + dir * u, camera->up);
}

void Map2DViewer::setExtremeHeight(bool top) {
    if (!camera) return;
    const V3D offset = camera->Poi - camera->EyePos;
    const P3D eye(camera->EyePos.x, camera->EyePos.y, top ? maxHeight : minHeight);
    camera->setEyePOIUp(eye, eye + offset, V3D(0.0, 1.0, 0.0));
}

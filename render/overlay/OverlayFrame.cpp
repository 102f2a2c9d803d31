/*
 * Works out which part of which picture an overlay draws in, and converts between its pixels and
 * the map. The other methods rely on of() having returned true: only then are the camera set and
 * the height, by which halfPixel divides, above zero.
 */
#include "render/overlay/OverlayFrame.h"

#include <GL/gl.h>

#include <cmath>

#include "render/DispManager.h"
#include "render/OrthoProjection.h"

namespace {
constexpr double kPi = 3.141592653589793;
}

namespace {
double screenRatio = 1.0;
}

void OverlayFrame::setScreenPixelRatio(double ratio) { screenRatio = ratio > 0.0 ? ratio : 1.0; }

bool OverlayFrame::of(const DispManager* display, const Camera* camera, OverlayFrame& frame) {
    frame = OverlayFrame();
    frame.pixelRatio = display && display->offscreenCamera ? 1.0 : screenRatio;
    if (display && display->offscreenCamera) camera = display->offscreenCamera;
    if (!camera) return false;
    frame.camera = camera;
    // Positions stay in pixels of the full image. For a tile covering columns 1000 to 2000 of a
    // 4000 pixel wide image, left is 1000 and width 4000, so overlays join up across tiles.
    if (display && display->tileRect[4] > 0 && display->tileRect[5] > 0) {
        const int* r = display->tileRect;
        frame.left = r[0];
        frame.right = r[1];
        frame.bottom = r[2];
        frame.top = r[3];
        frame.width = r[4];
        frame.height = r[5];
    } else {
        frame.width = frame.right = static_cast<int>(camera->xRes);
        frame.height = frame.top = static_cast<int>(camera->yRes);
    }
    return frame.width > 0 && frame.height > 0;
}

// fovY acts as half the opening angle: the whole picture is 2 * tan(fovY) * eye height tall.
double OverlayFrame::halfPixel() const {
    return std::tan(camera->fovY * kPi / 180.0) * camera->EyePos.z / height;
}

P2D OverlayFrame::windowToMap(int x, int y) const {
    const double s = halfPixel();
    const P3D& e = camera->EyePos;
    return P2D(e.x + (x - width / 2) * 2.0 * s, e.y - (y - height / 2) * 2.0 * s);
}

// With a picture of 800 x 600 and s = 0.5, the point 100 east and 100 north of the eye gives (500,
// 400); windowToMap gets it back from (500, 200), as its y runs down.
P2D OverlayFrame::mapToWindow(double x, double y) const {
    const double s = halfPixel();
    const P3D& e = camera->EyePos;
    return P2D(std::trunc((x - e.x) / (2.0 * s) + width / 2), std::trunc((y - e.y) / (2.0 * s) + height / 2));
}

void OverlayFrame::beginPixels() const {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    glLineWidth(1.0f);
    pushOrtho2D(left, right, bottom, top);
}

void OverlayFrame::endPixels() { popOrtho2D(); }

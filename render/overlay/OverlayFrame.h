#pragma once
// The part of the picture an overlay draws in: on screen the whole window,
// in tiled offscreen rendering the current tile of the full image, with the
// camera of the full image, so overlays come out at the full image's scale.

#include "render/Camera.h"

class DispManager;

struct OverlayFrame {
    int left = 0, right = 0, bottom = 0, top = 0;  // the part drawn, in pixels of the full image
    int width = 0, height = 0;                     // the full image
    const Camera* camera = nullptr;                // the full image's camera
    // Device pixels per logical pixel of the screen picture (1 offscreen):
    // the smallest sizes of texts and marks grow with it, like the widgets.
    double pixelRatio = 1.0;

    // The screen's ratio, given by the map views as they paint.
    static void setScreenPixelRatio(double ratio);

    // From the display's tile rectangle and offscreen camera; without a
    // display (or before its first frame) the camera's resolution is the
    // whole picture. False when there is no camera.
    static bool of(const DispManager* display, const Camera* camera, OverlayFrame& frame);

    // Half the map size of one pixel: tan(fovY) * eye height / image height.
    double halfPixel() const;
    // Window pixel (origin top left, y down) to local 2D map coordinates.
    P2D windowToMap(int x, int y) const;
    // Local 2D map coordinates to GL window coordinates (origin bottom left),
    // each truncated towards zero.
    P2D mapToWindow(double x, double y) const;

    // Starts drawing in the full image's pixels: depth test and 2D texturing
    // off, colour material on, line width 1, the projection pushed and set
    // to the part drawn, the model-view pushed and reset. endPixels pops both.
    void beginPixels() const;
    static void endPixels();
};

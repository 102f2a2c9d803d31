#pragma once
// Map2DViewer: the navigation of the 2D map view. The view's camera looks
// straight down; its eye height is the zoom. Drags pan (middle button, or
// left with Shift) and zoom (right button, or left with Alt; moving the
// mouse up lowers the eye), every offset measured from the press of the
// gesture. The wheel zooms about the view centre or, with the setting
// MOUSEWHEELFUNC 1, about the map point under the mouse, keeping the eye
// within 5000 units of the current product's map area. home() frames the
// scene box; setExtremeHeight() jumps to the highest or lowest eye height.

#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"
#include "render/Viewer.h"

class Map2DViewer : public Viewer {
public:
    explicit Map2DViewer(const BBox3D& sceneBox = BBox3D());

    // Called on every mouse event with the mouse fields filled in; moves the
    // camera and returns it (null without a camera).
    Camera* update() override;
    // Forgets the drag origin and the gesture, clears the modifiers and sets
    // the speeds back to 1.
    void reset() override;
    // Eye above the centre of the scene box at its upper z, far enough for
    // the whole box; the up vector stays.
    void home() override;
    // Eye height maxHeight (top) or minHeight; x, y and the eye-to-point
    // offset stay, up becomes (0, 1, 0).
    virtual void setExtremeHeight(bool top);
    virtual void setSceneBox(const BBox3D& box);
    // The wheel at window position (x, y) with the wheel delta (120 a notch).
    void zoomAt(int x, int y, double delta);

    double moveScale = 0.0;
    BBox3D sceneBox;  // grid coordinates (the 2D origin not yet taken off)
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    P3D startEye;
    V3D eyeToPoi;
    float pixelSizeX = 0.0f;
    float pixelSizeY = 0.0f;
    double zoomOffset = 0.0;
    double panX = 0.0;
    double panY = 0.0;

private:
    void startGesture();
    float clampHeight(double h) const;
};

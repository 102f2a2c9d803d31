#pragma once
// Overlay2DDraw: the drawable of the 2D view's overlays (queue key 120). Each
// frame it draws the coordinate grid and the scale bar, then a position
// marker (used by the live GPS windows) and a symbol showing where the 3D
// camera stands and looks. Marker and symbol keep their size on the screen
// at every zoom: their half size is tan(markerAngle) times the eye height.

#include <functional>
#include <string>

#include "render/DrawableObject.h"

class Camera;
class CoordGrid;
class ScaleInfo;

class Overlay2DDraw : public DrawableObject {
public:
    // grid and bar: the overlays to draw first; null for the process-wide ones.
    explicit Overlay2DDraw(CoordGrid* grid = nullptr, ScaleInfo* bar = nullptr);
    ~Overlay2DDraw() override;

    void draw() override;
    // Deletes the built-in marker texture (the display's context current).
    void releaseGL() override;

    // Image file of the marker; null or empty: the built-in black cross.
    void setMarkerImage(const char* file);
    void setMarkerVisible(bool on) { markerVisible = on; }
    void setMarkerPosition(double x, double y) {
        markerX = x;
        markerY = y;
    }
    // Image file of the 3D camera symbol; null or empty: no symbol.
    void setOverlayImage(const char* file);

    // The camera of the 3D view, asked on every frame; installed by the 3D
    // view (a null result or no source: no symbol).
    using Camera3DSource = std::function<const Camera*()>;
    static void setCamera3DSource(Camera3DSource source);

    std::string markerImage;
    bool markerVisible = false;
    double markerX = 0.0;
    double markerY = 0.0;
    double markerAngle = 3.0;  // degrees
    bool markerHighlighted = false;
    unsigned int defaultMarkerTexture = 0;  // GL name, built on first use
    std::string cameraSymbolImage;
    bool cameraSymbolVisible = true;

private:
    bool bindMarkerTexture();
    void drawMarker(double h);
    void drawCameraSymbol(double h);

    CoordGrid* grid_;
    ScaleInfo* bar_;
    void* markerContext_ = nullptr;  // the GL context of defaultMarkerTexture
};

#pragma once
// ScaleInfo: the scale bar near the top-left corner of the 2D view. It is a
// quarter of the view wide, rounded down to a whole number of tens,
// hundreds, ... of metres, divided into alternating white and black
// segments, with the unit and the length written under it. One object in
// the process (instance()); inert until it has a camera and after a font
// failure.

#include <QObject>
#include <QString>

#include <memory>
#include <string>

#include "render/overlay/OverlayFonts.h"

class Camera;
class DispManager;
struct OverlayFrame;

class ScaleInfo : public QObject {
public:
    // The process-wide scale bar, made on first use.
    static ScaleInfo* instance();

    // fontFile: see OverlayFonts (empty: the system's Arial).
    explicit ScaleInfo(const std::string& fontFile = {});

    void setCamera(Camera* camera) { this->camera = camera; }
    // Draws the bar into the current context. The display supplies the part
    // of the picture being drawn and, in tiled rendering, the full picture's
    // camera; without one the camera's resolution is the picture.
    void draw(const DispManager* display = nullptr);

    // The bar for a quarter of the view of the given map length (metres).
    struct Bar {
        double length = 0.0;  // metres
        int segments = 0;
        QString number;  // the length in the unit
        QString unit;    // "m" or "km"
    };
    static Bar barFor(double quarterLength);

    // Where the bar's box lies in the full picture of `frame` (pixels from
    // its bottom left): its left edge and its bottom and top; its right end
    // follows the map. False when the setting hides the bar. Texts at the
    // left edge (the grid's labels) keep out of this band.
    struct Band {
        double left = 0.0, bottom = 0.0, top = 0.0;
    };
    static bool band(const OverlayFrame& frame, Band& out);

    bool usable() const { return fonts.usable(); }

    double fontSize = 0.0;
    Camera* camera = nullptr;
    OverlayFonts fonts;
    double lineHeight = 0.0;
};

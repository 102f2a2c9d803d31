#pragma once
// RenderMode: the small render-settings record of every drawable and every
// display - shading, texturing, how polygons are filled and where the colour
// comes from. Built from a preset code; preset -1 marks the settings inactive.

#include "geometry/core/RGBAColor.h"

class RenderMode {
public:
    // Flat, untextured, filled front and back, plain colour; then the preset.
    explicit RenderMode(int presetCode = -1);

    // Applies a preset of the table (0-3 lines, 10-13 lit, 20-23 vertex
    // colours, 100 plain filled); -1 only makes the settings inactive; any
    // other code is stored without changing anything else.
    void setPreset(int presetCode);

    // Lighting is on for the lit colour modes 1 and 5, and for the second
    // colour (3) on filled front and back faces.
    bool lightingOn() const {
        return colourMode == 1 || colourMode == 5 || (colourMode == 3 && faceMode == 2);
    }

    bool smooth = false;
    bool textured = false;
    bool active = true;
    int option = 1;
    int faceMode = 2;    // 0 points, 1 lines, 2 filled, 3 front only, 4 back only
    int colourMode = 0;  // 0 colour, 1 lit material, 3 secondColour, 4/5 vertex colours unlit/lit
    int code = -1;
    RGBAColor colour{0.8f, 0.8f, 0.8f, 1.0f};
    RGBAColor secondColour{1.0f, 1.0f, 0.0f, 1.0f};
};

#pragma once
// Colour conversion of the export's colour code.

// r, g, b in 0 to 1. Hue in degrees (0 to 360, -1 for a grey), lightness and
// saturation in 0 to 1.
void rgbToHsl(double r, double g, double b, double& hue, double& lightness, double& saturation);

/*
 * Derives lightness, saturation and hue from the largest and smallest channel; greys leave early
 * because the later divisions would be by zero.
 */
#include "MobileDeviceExport/ColorConversion.h"

#include <algorithm>

void rgbToHsl(double r, double g, double b, double& hue, double& lightness, double& saturation) {
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    lightness = (max + min) / 2.0;
    if (max == min) {
        saturation = 0.0;
        hue = -1.0;
        return;
    }
    const double d = max - min;
    saturation = lightness < 0.5 ? d / (max + min) : d / (2.0 - max - min);
    const double rc = (max - r) / d;
    const double gc = (max - g) / d;
    const double bc = (max - b) / d;
    if (r == max)
        hue = bc - gc;
    else if (g == max)
        hue = 2.0 + rc - bc;
    else
        hue = 4.0 + gc - rc;
    hue *= 60.0;
    // Red as maximum with more blue than green falls below zero: (1, 0, 0.5) gives -30, stored as
    // 330.
    if (hue < 0.0) hue += 360.0;
}

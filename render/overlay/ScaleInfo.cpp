/*
 * Draws a scale bar near the top left of the picture, with its length as a round map distance. The
 * camera gives the map length of a quarter of the view, barFor rounds it down to a number that
 * reads well, and draw turns that back into pixels. Size and place come from geometryOf, which
 * band shares so that others can keep clear of the box.
 */
#include "render/overlay/ScaleInfo.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/ConfigManager.h"
#include "render/Camera.h"
#include "render/overlay/OverlayFrame.h"

namespace {
constexpr double kPi = 3.141592653589793;
}

ScaleInfo* ScaleInfo::instance() {
    static ScaleInfo* bar = new ScaleInfo();
    return bar;
}

ScaleInfo::ScaleInfo(const std::string& fontFile) : fonts(true, fontFile) {}

// Rounds down to one leading digit: 2740 gives 2000, two segments and "2 km"; 734 gives 700, seven
// segments and "700 m"; 134 gives 100, shown in ten segments. Below 10 both length and segments
// are 0. From 1000000 on the step stays 100000, so 1234567 gives twelve segments and "1200 km".
ScaleInfo::Bar ScaleInfo::barFor(double quarterLength) {
    Bar bar;
    const int k = static_cast<int>(quarterLength);
    int step;
    if (k < 100)
        step = 10;
    else if (k < 1000)
        step = 100;
    else if (k < 10000)
        step = 1000;
    else if (k < 100000)
        step = 10000;
    else
        step = 100000;
    const int length = k - k % step;
    bar.length = length;
    bar.segments = length / step;
    if (bar.segments == 1) bar.segments = 10;  // a leading 1 is shown in tenths
    const bool km = step >= 1000;
    bar.number = QString::number(km ? length / 1000.0 : static_cast<double>(length), 'f', 0);
    bar.unit = km ? QStringLiteral("km") : QStringLiteral("m");
    return bar;
}

namespace {

// The geometry of the bar in a picture: its scale factor, the margin to the
// left edge and the base line (pixels from the bottom), near the top-left.
struct Geometry {
    double fontSize, f, g;
    int m, b;
};

Geometry geometryOf(const OverlayFrame& frame) {
    Geometry out;
    // The text grows with the picture but never falls below 11 logical pixels. A height of 1000 at
    // ratio 1 gives size 14, f about 1.27, m = 50 and b = 950; a height of 700 gives 10, raised to
    // 11, so f = 1.
    out.fontSize = std::max(double(frame.height / 70), std::round(11.0 * frame.pixelRatio));
    out.f = out.fontSize / 11.0;
    out.g = frame.pixelRatio;
    out.m = static_cast<int>(0.05 * frame.height);
    out.b = static_cast<int>(frame.height - 0.05 * frame.height);
    return out;
}

}  // namespace

// These offsets must match the background rectangle in draw, or the reported area no longer fits
// the box on the screen.
bool ScaleInfo::band(const OverlayFrame& frame, Band& out) {
    if (ConfigManager::instance()->getMap2DMassstab() == 0) return false;
    const Geometry geo = geometryOf(frame);
    out.left = geo.m - 12.0 * geo.g;
    out.bottom = geo.b - 17.0 * geo.f;
    out.top = geo.b + 12.0 * geo.f;
    return true;
}

void ScaleInfo::draw(const DispManager* display) {
    if (!camera || !fonts.usable()) return;
    OverlayFrame frame;
    if (!OverlayFrame::of(display, camera, frame)) return;
    const int width = frame.width, height = frame.height;
    const Camera& cam = *frame.camera;

    const Geometry geo = geometryOf(frame);
    fontSize = geo.fontSize;
    const double f = geo.f, g = geo.g;
    const int m = geo.m, b = geo.b;
    // Done before the bar's setting is tested, so font size and line height are up to date even
    // while the bar is switched off.
    if (!fonts.ensureSize(static_cast<int>(fontSize))) return;
    lineHeight = fonts.lineHeight();
    if (ConfigManager::instance()->getMap2DMassstab() == 0) return;

    // The map length of a quarter of the view, in single precision.
    const int q = width / 4;
    const float ex = static_cast<float>(cam.EyePos.x), ez = static_cast<float>(cam.EyePos.z);
    const float perPixelX =
        2.0f * static_cast<float>(std::tan(cam.fovX * kPi / 180.0)) * ez / static_cast<float>(width);
    auto mapX = [&](int px) { return ex + static_cast<float>(px - width / 2) * perPixelX; };
    const float quarter = mapX(m + q) - mapX(m);
    // Map size of one pixel, by which the bar's length is divided: 200 m at 0.5 m per pixel make
    // 400 pixels. A picture under 4 pixels wide has q = 0 and a bar of length 0.
    const double u = q == 0 ? 1.0 : 2.0 * std::tan(cam.fovY * kPi / 180.0) * cam.EyePos.z / height;
    const Bar bar = barFor(quarter);
    const double p = bar.length / u;
    const int n = bar.segments;

    frame.beginPixels();

    glEnable(GL_BLEND);
    // With alpha 0.5 both factors are one half, so the box is an even mix of white and map.
    glBlendFunc(GL_SRC_ALPHA, GL_SRC_ALPHA);
    glTranslated(m, b, 0.0);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glRectd(-12.0 * g, -17.0 * f, p + 13.0 * g, 12.0 * f);
    glDisable(GL_BLEND);
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2d(-12.0 * g, -17.0 * f);
    glVertex2d(p + 13.0 * g, -17.0 * f);
    glVertex2d(p + 13.0 * g, 12.0 * f);
    glVertex2d(-12.0 * g, 12.0 * f);
    glEnd();

    // The segments start with white and alternate. With n = 0 the loop does not run, so nothing is
    // divided by zero.
    for (int i = 1; i <= n; ++i) {
        if (i % 2)
            glColor3f(1.0f, 1.0f, 1.0f);
        else
            glColor3f(0.0f, 0.0f, 0.0f);
        glRectd((i - 1) * p / n, f, i * p / n, 5.0 * f);
    }
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2d(0.0, 0.0);
    glVertex2d(p, 0.0);
    glVertex2d(p, 5.0 * f);
    glVertex2d(0.0, 5.0 * f);
    glEnd();

    const GlttFont& font = fonts.textFont();
    const std::string unit = toFontText(bar.unit), number = toFontText(bar.number);
    // Drops the shift to the bar's corner; the text positions below are again counted from the
    // picture's corner.
    glLoadIdentity();
    glTranslated(m, b - lineHeight, 0.0);
    font.render(unit);
    glLoadIdentity();
    // Ends the number at the bar's right end: with m = 50, p = 180 and a text 30 wide it starts at
    // 200.
    glTranslated(m + p - fonts.filled().width(number), b - lineHeight, 0.0);
    font.render(number);

    OverlayFrame::endPixels();
}

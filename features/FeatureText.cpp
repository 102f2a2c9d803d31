/*
 * Turns Latin-1 text into 2D label requests for a replaceable sink, and draws 3D text directly in
 * OpenGL with a polygon font. The 2D calls all end in labelParams, which joins the caller's
 * position and style with the stored colours and opacity, so these must be set before the label
 * they are meant for. The 3D calls share one lazily made font slot, which createFont fills and
 * resetFont empties. Measuring and drawing use the same scale factors on both paths, so a measured
 * box fits the text drawn afterwards with equal size and style.
 */
#include "features/FeatureText.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "coords/CoordManager.h"
#include "features/FeatureLog.h"
#include "features/FeatureManager.h"
#include "render/fonts/FontLocator.h"
#include "render/fonts/GlttFont.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class RendererSink : public FeatureLabelSink {
public:
    void drawLabel(const TextLabelParams& label) override { TextLabelRenderer::instance()->drawLabel(label); }
    void measureText(const QString& text, double size, double& width, double& height, int style) override {
        TextLabelRenderer::instance()->measureText(text, size, width, height, style);
    }
};

FeatureLabelSink*& installedSink() {
    static FeatureLabelSink* sink = nullptr;
    return sink;
}

// Chosen anew on each call, so a sink installed or removed takes effect with the next label or
// measurement. Just the pointer is kept: an installed sink must stay alive until it is replaced.
FeatureLabelSink& sink() {
    static RendererSink renderer;
    FeatureLabelSink* s = installedSink();
    return s ? *s : renderer;
}

// The font slot of the 3D text: made on first use and kept.
struct FontSlot {
    // Declared before the font that is built from it: members are destroyed in reverse order, so
    // the font goes first.
    std::unique_ptr<GlttFace> face;
    std::unique_ptr<GlttFont> font;
    std::string file;    // empty: the system's sans-serif face
    bool tried = false;  // one attempt until the next reset
};

// Kept until the program ends: the glyphs live in GL display lists that
// must not be released after the GUI is gone.
FontSlot& fontSlot() {
    static FontSlot* slot = new FontSlot;
    return *slot;
}

// Rounds a colour part to the nearest step of 0-255 and clamps values outside 0-1: 0.5 gives
// trunc(128.0) = 128, 1.0 gives trunc(255.5) = 255, 1.2 is held at 255.
int channel(float c) { return std::clamp(int(std::trunc(double(c) * 255.0 + 0.5)), 0, 255); }

QString fromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

}  // namespace

FeatureText* FeatureText::instance() {
    static FeatureText* text = new FeatureText;
    return text;
}

void FeatureText::setLabelSink(FeatureLabelSink* s) { installedSink() = s; }

int FeatureText::plateAlpha(double opacity) {
    // Written as a negated test so that NaN also ends here and never reaches the cast to int. An
    // opacity of 0.65 gives trunc(166.4) = 166.
    if (!(opacity > 0.0)) return 0;
    // An opacity of 1 would give 256, which wraps to a clear plate in 8 bits.
    return int(std::min(255.0, std::trunc(opacity * 256.0)));
}

TextLabelParams FeatureText::labelParams(double x, double y, double dx, double dy, double size,
                                         const std::string& text, int style) const {
    TextLabelParams p;
    p.x = x;
    p.y = y;
    p.dx = dx;
    p.dy = dy;
    // The same factor 18 as in measureText; changing one alone would make placement reserve boxes
    // of the wrong size.
    p.size = size * 18.0;
    p.text = fromLatin1(text);
    p.textColour = QColor(channel(textColour_.r), channel(textColour_.g), channel(textColour_.b), 255);
    p.backColour = QColor(channel(plateColour_.r), channel(plateColour_.g), channel(plateColour_.b),
                          plateAlpha(plateOpacity_));
    p.frameCount = style;
    p.italic = false;
    p.weight = FeatureManager::instance()->isOffscreenRendering() ? 99 : 60;
    p.stretch = 100;
    return p;
}

P2D FeatureText::drawLabel(double x, double y, double dx, double dy, double size, const std::string& text,
                           int style) {
    sink().drawLabel(labelParams(x, y, dx, dy, size, text, style));
    return P2D(x, y);
}

P2D FeatureText::drawLabel(double x, double y, double dx, double dy, const std::string& text, int style) {
    return drawLabel(x, y, dx, dy, size_, text, style);
}

P2D FeatureText::drawLabelAtAngle(double x, double y, double degrees, double size, const std::string& text,
                                  int style) {
    const double a = degrees * kPi / 180.0;
    // The angle runs counter-clockwise from the x axis in degrees; 90 gives the direction (0, 10),
    // apart from rounding.
    return drawLabel(x, y, 10.0 * std::cos(a), 10.0 * std::sin(a), size, text, style);
}

P2D FeatureText::drawLabelAtAngle(double x, double y, double degrees, const std::string& text, int style) {
    return drawLabelAtAngle(x, y, degrees, size_, text, style);
}

// Measures at the stored size, not at a size passed to drawLabel, so setSize must come first. Both
// results are zeroed before the sink fills them in.
void FeatureText::measureText(const std::string& text, double& width, double& height, int style) {
    width = height = 0.0;
    sink().measureText(fromLatin1(text), size_ * 18.0, width, height, style);
}

// ------------------------------------------------------------------ 3D text

void FeatureText::resetFont(const std::string& fontFile) {
    FontSlot& slot = fontSlot();
    // The font is dropped before the face it was built from. Clearing the tried flag below allows
    // a new attempt after a failed one.
    slot.font.reset();
    slot.face.reset();
    slot.file = fontFile;
    slot.tried = false;
}

void FeatureText::createFont() {
    FontSlot& slot = fontSlot();
    if (slot.font || slot.tried) return;
    // Set before the work starts, so a missing or unreadable font file costs one search and one
    // log line, not one per sign and frame.
    slot.tried = true;
    const std::string path = slot.file.empty() ? locateFontFile("Arial") : slot.file;
    auto face = std::make_unique<GlttFace>();
    if (path.empty() || !face->open(path)) {
        features::log("Fehler beim Anlegen des Fonts im FeatureText!\n");
        return;
    }
    // Built in local pointers and moved into the slot after success, so a font in the slot always
    // has its face beside it. Moving the pointer leaves the face object at its address.
    auto font = std::make_unique<GlttFont>(GlttFontKind::Polygon, *face);
    font->setPrecision(1.0);
    if (!font->create(100)) return;
    slot.face = std::move(face);
    slot.font = std::move(font);
}

bool FeatureText::has3DFont() {
    createFont();
    return fontSlot().font != nullptr;
}

bool FeatureText::measure3DText(const std::string& text, double size, double& width, double& height) {
    width = height = 0.0;
    createFont();
    const GlttFont* font = fontSlot().font.get();
    if (!font) return false;
    // The font is created at size 100, so its measures are scaled by size / 100: a font width of
    // 250 at size 8 gives 20.
    width = font->width(text) / 100.0 * size;
    height = font->height() / 100.0 * size;
    return true;
}

void FeatureText::draw3DText(double x, double y, double z, double tilt, double heading, double size,
                             const std::string& text, bool withPlate) {
    createFont();
    const GlttFont* font = fontSlot().font.get();
    // The lower bound on the size also keeps the divisions by the scale further down away from
    // zero.
    if (!font || size < 0.001) return;

    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    glEnable(GL_NORMALIZE);

    // Grid coordinates; the 3D view's positions are taken off its own origin.
    const P2D origin = CoordManager::instance()->origin3D;
    glTranslated(x - origin.x, y - origin.y, z);
    // OpenGL applies the last call to the vertices first: the text is scaled, tilted about its own
    // base line, turned about the vertical and then moved into place. A tilt of 90 stands it
    // upright.
    glRotated(heading, 0.0, 0.0, 1.0);
    glRotated(tilt, 1.0, 0.0, 0.0);
    double w = 0.0, h = 0.0;
    measure3DText(text, size, w, h);
    const double scale = size / 100.0;
    glScaled(scale, scale, scale);
    // Back to font units, because the matrix already scales everything drawn from here on.
    w /= scale;
    h /= scale;

    if (withPlate) {
        // Centres the text on the given point; without a plate the text starts at that point
        // instead.
        glTranslated(-w / 2.0, -h / 2.0, 0.0);
        glDisable(GL_CULL_FACE);
        glColor4f(1.0f, 1.0f, 0.2f, 1.0f);
        // The plate in font units: a text with w = 200 and h = 100 gets x from -20 to 220 and y
        // from -35 to 95.
        const double x0 = -20.0, y0 = -15.0 - 0.2 * h, x1 = w + 20.0, y1 = 0.8 * h + 15.0;
        glBegin(GL_QUADS);
        glVertex2d(x0, y0);
        glVertex2d(x1, y0);
        glVertex2d(x1, y1);
        glVertex2d(x0, y1);
        glEnd();
        // The black border: bands along the sides, quarter discs at the corners.
        const double b = 15.0;
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        auto band = [](double ax, double ay, double bx, double by) {
            glBegin(GL_QUADS);
            glVertex2d(ax, ay);
            glVertex2d(bx, ay);
            glVertex2d(bx, by);
            glVertex2d(ax, by);
            glEnd();
        };
        // The bands end at the plate's corners, leaving a square of side b open at each for the
        // disc.
        band(x0, y0 - b, x1, y0);
        band(x0, y1, x1, y1 + b);
        band(x0 - b, y0, x0, y1);
        band(x1, y0, x1 + b, y1);
        struct Corner {
            double x, y, start;
        } corners[] = {{x1, y1, 0.0}, {x0, y1, kPi / 2}, {x0, y0, kPi}, {x1, y0, 3 * kPi / 2}};
        // Each fan sweeps 90 degrees in four steps of 22.5 from its start angle. At the upper
        // right it runs from (x1 + b, y1) to (x1, y1 + b), meeting the outer edges of both
        // neighbouring bands.
        for (const Corner& c : corners) {
            glBegin(GL_TRIANGLE_FAN);
            glVertex2d(c.x, c.y);
            for (int k = 0; k <= 4; ++k) {
                const double a = c.start + k * kPi / 8.0;
                glVertex2d(c.x + b * std::cos(a), c.y + b * std::sin(a));
            }
            glEnd();
        }
        glEnable(GL_CULL_FACE);
    }

    glEnable(GL_POLYGON_OFFSET_FILL);
    // Text and plate lie in the same plane; the negative offset pulls the glyphs towards the
    // viewer in depth, so they don't flicker against the plate.
    glPolygonOffset(-5.0f, -5.0f);
    glColor4f(textColour_.r, textColour_.g, textColour_.b, 1.0f);
    font->render(text);
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPopMatrix();
}

void FeatureText::drawBox(double x0, double y0, double x1, double y1) {
    // An eighth of the shorter side is cut off at each corner: a box of 80 by 40 loses 5. The two
    // corner points may come in any order.
    const double cut = std::min(std::fabs(x1 - x0), std::fabs(y1 - y0)) / 8.0;
    const double lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
    // Takes off the 2D origin here, while drawLabel hands its grid coordinates on unchanged.
    const P2D o = CoordManager::instance()->origin2D;
    glColor4f(plateColour_.r, plateColour_.g, plateColour_.b, float(plateOpacity_));
    glBegin(GL_POLYGON);
    const double pts[8][2] = {{lx + cut, ly}, {hx - cut, ly}, {hx, ly + cut}, {hx, hy - cut},
                              {hx - cut, hy}, {lx + cut, hy}, {lx, hy - cut}, {lx, ly + cut}};
    for (const auto& p : pts) glVertex2d(p[0] - o.x, p[1] - o.y);
    glEnd();
}

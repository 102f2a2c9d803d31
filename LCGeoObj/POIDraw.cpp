/*
 * Draws the point signs of the 2D map with immediate-mode OpenGL and lays the configured default
 * looks over 2D and 3D signs. Each 2D draw works out the sign's size, asks place() where the sign
 * stands this frame and whether it is dimmed, paints it, and ends by storing the pick box around
 * the place just drawn. Picture, text and marker signs are painted afresh each frame, while
 * annotations keep a display list that is rebuilt when something baked into it changes. The signs
 * share the highlight flag of GeoObjectManager, and the annotations also share one font and one
 * face.
 */
#include "LCGeoObj/POIDraw.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDrawable2D.h"
#include "LCGeoObj/POIDrawable3D.h"
#include "LCGeoObj/UnitCircle.h"
#include "UtilsLib/SharedException.h"
#include "app/ConfigManager.h"
#include "render/fonts/GlttFont.h"

#include <GL/gl.h>

#include <cstdio>
#include <initializer_list>

namespace {

RGBAColor rgba(const QColor& c) { return ConfigValues::fromQColor(c); }

// The signs lie in the plane z = 1, so among signs drawn without a depth test the later one covers
// the earlier.
void vertex(double x, double y) { glVertex3d(x, y, 1.0); }

// A rectangle at z = 1: its outline (GL_LINE_LOOP) or filled (GL_QUADS).
void rectangle(GLenum mode, const BBox2D& b) {
    glBegin(mode);
    vertex(b.min.x, b.min.y);
    vertex(b.max.x, b.min.y);
    vertex(b.max.x, b.max.y);
    vertex(b.min.x, b.max.y);
    glEnd();
}

// The white and black dashed connector of a highlighted sign.
void drawConnector(const P2D& from, const P2D& to) {
    // The caller's line width is read first and put back at the end, because the borders drawn
    // after the connector set no width of their own.
    GLfloat width = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    // The two patterns are complements: 0xAAAA paints every second bit white and 0x5555 fills the
    // gaps with black. With factor 10 each bit covers 10 pixels, so the line shows 10 white, 10
    // black and so on without a hole.
    glLineStipple(10, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    glLineWidth(2.0f);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) glLineStipple(10, 0x5555);
        const float grey = pass == 0 ? 1.0f : 0.0f;
        glColor4f(grey, grey, grey, 1.0f);
        glBegin(GL_LINES);
        vertex(from.x, from.y);
        vertex(to.x, to.y);
        glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(width);
}

// Where a sign is drawn this frame: its place c, moved by the highlight
// animation of its owner (with the connector drawn), and whether it is
// dimmed (a highlight of another object runs).
struct Placement {
    P2D c;
    P2D base;
    bool highlighted = false;
    bool dimmed = false;
};

// Asks the owner for this frame's offset v and adds it to c. With c = (100, 50) and v = (5, 0) the
// sign is drawn at (105, 50), joined by the connector to (100, 50). Each draw calls it just once,
// since it both steps the animation and paints. A sign without an owner stays at c.
Placement place(POIDrawable2D& sign, const P2D& c) {
    Placement p;
    p.c = p.base = c;
    if (POI* owner = sign.owner()) {
        P2D v;
        if (owner->stepHighlight(v)) {
            p.highlighted = true;
            p.c = P2D(c.x + v.x, c.y + v.y);
            // Painted before the sign itself, so that the sign covers the connector's end.
            drawConnector(c, p.c);
        }
    }
    // Evaluated after the step, because the highlighted sign itself must keep its full strength
    // while the others are dimmed.
    p.dimmed = GeoObjectManager::instance()->highlightRunning && !p.highlighted;
    return p;
}

// A sign without an owner has no place of its own and falls back to the origin.
P2D positionOf(const POIDrawable2D& sign) {
    return sign.owner() ? sign.owner()->position2D() : P2D(0.0, 0.0);
}

double eyeOf(const POIDrawable2D& sign) { return geo::eyeHeight(sign.dispManager); }

// Picture, text and marker signs: no depth test, colour material, no culling.
void flatSignState(bool textured) {
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (textured)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
}

// The alpha passed in takes the place of any alpha in the colour, so the callers decide about
// opacity alone.
void rgb(const RGBAColor& c, double alpha) { glColor4f(c.r, c.g, c.b, static_cast<float>(alpha)); }

}  // namespace

// ------------------------------------------------------------------- measures

double POIDraw2D::opacity(double backAlpha, bool dimmed, double fadeLevel) {
    if (dimmed) return backAlpha * 0.7;
    if (fadeLevel < 1.0) return backAlpha * (0.5 + 0.5 * fadeLevel);
    return backAlpha;
}

BBox2D POIDraw2D::boxAround(const P2D& c, double hx, double hy) {
    return BBox2D(P2D(c.x - hx, c.y - hy), P2D(c.x + hx, c.y + hy));
}

// For eye height 150 and scale factor 1, s is 10. Aspect 2 (a tall picture) gives hw = 5 and hh =
// 10, aspect 0.5 gives hw = 10 and hh = 5. The division is reached for aspects above 1 only, so an
// aspect of 0 yields a flat picture and no division by zero.
void PicSignDraw2D::halfSizes(double eye, double scaleFac, double aspect, double& hw, double& hh) {
    const double s = eye / 15.0 * scaleFac;
    if (aspect > 1.0) {
        hw = s / aspect;
        hh = s;
    } else {
        hw = s;
        hh = s * aspect;
    }
}

// The margins are in font units and grow with k. For W = 128, H = 32 and k = 1 at the origin the
// box runs from (-20, -50) to (148, 32); the 50 below the base line leaves room for descending
// letters.
BBox2D AnnotationDraw2D::background(const P2D& c, double W, double H, double k) {
    return BBox2D(P2D(c.x - 20.0 * k, c.y - 50.0 * k), P2D(c.x + (W + 20.0) * k, c.y + H * k));
}

BBox2D AnnotationDraw2D::pickBox(const P2D& c, double W, double H, double k) {
    return BBox2D(P2D(c.x - 30.0 * k, c.y + (H + 30.0) * k), P2D(c.x + (W + 30.0) * k, c.y - 30.0 * k));
}

// -------------------------------------------------------------------- drawing

void PicSignDraw2D::draw(POIDrawable2D& sign) {
    sign.updateTexture();
    const bool textured = bindSignPicture(sign.picture);
    flatSignState(textured);
    glPushMatrix();
    double hw = 0.0, hh = 0.0;
    halfSizes(eyeOf(sign), sign.scaleFac(), sign.pictureAspect, hw, hh);
    P2D c = positionOf(sign);
    // The offset counts in half sizes of the picture, so it keeps its proportion at every eye
    // height. An x offset of 1 puts the left edge of the picture on the owner's position.
    if (sign.owner()) c = P2D(c.x + sign.owner()->picOffset.x * hw, c.y + sign.owner()->picOffset.y * hh);
    // Called with the shifted centre, so the connector starts where the picture normally stands
    // and not at the owner's position.
    const Placement at = place(sign, c);
    const double x = at.c.x, y = at.c.y;
    // White leaves the colours of the picture unchanged under OpenGL's default texture mode and
    // only adds the opacity. Without a texture a plain white rectangle is drawn.
    glColor4f(1.0f, 1.0f, 1.0f, static_cast<float>(opacity(sign.backAlpha(), at.dimmed, sign.fadeLevel)));
    if (textured) glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    // The lower edge takes t = 1 and the upper edge t = 0, so the first row of the texture comes
    // out at the top.
    glTexCoord2d(0.0, 1.0);
    vertex(x - hw, y - hh);
    glTexCoord2d(1.0, 1.0);
    vertex(x + hw, y - hh);
    glTexCoord2d(1.0, 0.0);
    vertex(x + hw, y + hh);
    glTexCoord2d(0.0, 0.0);
    vertex(x - hw, y + hh);
    glEnd();
    // Border and selection frame are plain opaque lines. With the texture still on they would be
    // tinted by it.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (sign.borderType() != 0) {
        rgb(sign.borderColor(), 1.0);
        rectangle(GL_LINE_LOOP, boxAround(at.c, hw, hh));
    }
    if (sign.isSelected()) {
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(3.0f);
        glColor4f(1.0f, 0.3f, 0.0f, 1.0f);
        rectangle(GL_LINE_LOOP, boxAround(at.c, 1.15 * hw, 1.15 * hh));
    }
    sign.setHitBox(pickBox(at.c, hw, hh));
    glPopMatrix();
}

void TextSignDraw2D::draw(POIDrawable2D& sign) {
    flatSignState(false);
    // The half side follows the eye height: at 400 with scale factor 1 it is 10, the selection
    // frame and pick box then reach 12.5 from the centre.
    const double s = halfSide(eyeOf(sign), sign.scaleFac());
    const Placement at = place(sign, positionOf(sign));
    // A back alpha outside 0..1 draws opaque, fading or not.
    const double alpha = opacity(clampedAlpha(sign.backAlpha()), at.dimmed, sign.fadeLevel);
    const BBox2D square = boxAround(at.c, s, s);
    rgb(sign.frameColor(), alpha);
    rectangle(GL_QUADS, square);
    glDisable(GL_BLEND);
    rgb(sign.textColor(), 1.0);
    // The face of the sign is a cross of its two diagonals in the text colour; the text string is
    // not read here.
    glBegin(GL_LINES);
    vertex(square.min.x, square.min.y);
    vertex(square.max.x, square.max.y);
    vertex(square.min.x, square.max.y);
    vertex(square.max.x, square.min.y);
    glEnd();
    if (sign.borderType() != 0) {
        rgb(sign.borderColor(), 1.0);
        rectangle(GL_LINE_LOOP, square);
    }
    if (sign.isSelected()) {
        glColor4f(1.0f, 0.6f, 0.0f, 1.0f);
        rectangle(GL_LINE_LOOP, boxAround(at.c, 1.25 * s, 1.25 * s));
    }
    // Stored in every draw, selected or not, and around the moved centre, so picking follows a
    // sign while its highlight runs.
    sign.setHitBox(boxAround(at.c, 1.25 * s, 1.25 * s));
}

void MarkerDraw2D::draw(POIDrawable2D& sign) {
    flatSignState(false);
    const double s = TextSignDraw2D::halfSide(eyeOf(sign), sign.scaleFac());
    const Placement at = place(sign, positionOf(sign));
    const double x = at.c.x, y = at.c.y;
    const int type = sign.markerType();
    // Only the square takes the fade factor.
    const double alpha = type == 0 ? opacity(sign.backAlpha(), at.dimmed, sign.fadeLevel)
                                   : (at.dimmed ? sign.backAlpha() * 0.7 : sign.backAlpha());
    rgb(sign.frameColor(), alpha);
    // Measures of the plus: its arms are 0.4 s wide to each side of the axis and reach 1.6 s from
    // the centre. For s = 10 that is 4 and 16.
    const double a = 0.4 * s, b = 1.6 * s;
    switch (type) {
        case 1:
            rectangle(GL_QUADS, boxAround(at.c, a, b));
            rectangle(GL_QUADS, boxAround(at.c, b, a));
            break;
        case 2:
            glBegin(GL_TRIANGLE_FAN);
            for (const auto& p : kUnitCircle) vertex(x + s * p[0], y + s * p[1]);
            glEnd();
            break;
        case 3:
            glBegin(GL_TRIANGLES);
            vertex(x - s, y - s);
            vertex(x + s, y - s);
            vertex(x, y + s);
            glEnd();
            break;
        // Type 0 and any unknown type are drawn as a square.
        default:
            rectangle(GL_QUADS, boxAround(at.c, s, s));
            break;
    }
    glDisable(GL_BLEND);
    if (sign.borderType() != 0) {
        rgb(sign.borderColor(), 1.0);
        glBegin(GL_LINE_LOOP);
        // The outline repeats the shape of the filling. Its corners must follow the contour in
        // order, as GL_LINE_LOOP joins them as they come; the plus has twelve, clockwise from the
        // upper left of its top arm.
        switch (type) {
            case 1:
                for (const auto& p :
                     {P2D(-a, b), P2D(a, b), P2D(a, a), P2D(b, a), P2D(b, -a), P2D(a, -a), P2D(a, -b),
                      P2D(-a, -b), P2D(-a, -a), P2D(-b, -a), P2D(-b, a), P2D(-a, a)})
                    vertex(x + p.x, y + p.y);
                break;
            case 2:
                for (const auto& p : kUnitCircle) vertex(x + s * p[0], y + s * p[1]);
                break;
            case 3:
                vertex(x - s, y - s);
                vertex(x + s, y - s);
                vertex(x, y + s);
                break;
            default:
                vertex(x - s, y - s);
                vertex(x + s, y - s);
                vertex(x + s, y + s);
                vertex(x - s, y + s);
                break;
        }
        glEnd();
    }
    if (sign.isSelected()) {
        // The plus needs the larger factor since its arms reach 1.6 s: for s = 10 its frame lies
        // at 18.5, that of the other shapes at 12.5.
        const double f = selectionFactor(type) * s;
        glColor4f(1.0f, 0.6f, 0.0f, 1.0f);
        rectangle(GL_LINE_LOOP, boxAround(at.c, f, f));
    }
    sign.setHitBox(pickBox(at.c, s));
}

namespace {

// Shared by all labels, so that a missing font does not print a line for each label in each frame.
bool fontFailureReported = false;

}  // namespace

bool AnnotationDraw2D::provideFont(POIDrawable2D& sign) {
    // The label goes without its text when the font cannot be had; the
    // reason is told once (the font kit's own error as it was raised).
    const char* missing = nullptr;
    try {
        // The face has to exist before a font can be made from it. A font file already named is
        // set again, otherwise loadFont() picks one.
        if (!POIDrawable2D::sharedFace()) {
            if (!POIDrawable2D::sharedFontFile().empty())
                POIDrawable2D::setFontFile(POIDrawable2D::sharedFontFile());
            else
                POIDrawable2D::loadFont();
        }
        // Face and font are checked again after the attempt, since a call may come back without an
        // exception and still leave nothing behind.
        if (!POIDrawable2D::sharedFace()) {
            missing = "No face set for sign text";
        } else if (!POIDrawable2D::sharedFont()) {
            sign.createFont();
            if (!POIDrawable2D::sharedFont()) missing = "No font created for sign text";
        }
    } catch (const SharedException& e) {
        if (!fontFailureReported) std::fprintf(stderr, "Sign text not drawn: %s\n", e.what());
        fontFailureReported = true;
        return false;
    }
    if (missing) {
        if (!fontFailureReported) std::fprintf(stderr, "Sign text not drawn: %s\n", missing);
        fontFailureReported = true;
        return false;
    }
    // Success arms the report again, so a later failure is told once more.
    fontFailureReported = false;
    return true;
}

void AnnotationDraw2D::draw(POIDrawable2D& sign) {
    const std::string text = sign.text();
    const double k = sign.scaleFac();
    const P2D c = positionOf(sign);
    const bool highlightRunning = GeoObjectManager::instance()->highlightRunning;
    const Placement at = place(sign, c);
    // Until the text has been measured its size is taken as 128 by 32. It is called again after
    // measureText(), so that background, frame and pick box use the new size.
    auto measures = [&](double& W, double& H) {
        W = sign.textWidth() > 0.0f ? sign.textWidth() : 128.0;
        H = sign.textHeight > 0.0f ? sign.textHeight : 32.0;
    };
    double W = 0.0, H = 0.0;
    measures(W, H);
    // A second connector, from the right end of the label's background at base line height;
    // place() has drawn the one at the left.
    if (at.highlighted && highlightRunning)
        drawConnector(P2D(c.x + (W + 20.0) * k, c.y), P2D(at.c.x + (W + 20.0) * k, at.c.y));
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The matrix is saved outside the list because the list itself translates and scales, on a
    // replay as well.
    glPushMatrix();
    // Place, colours and opacity are baked into the list, so a running highlight or a changed fade
    // needs a new one. lastDimmed forces one more compile after the dimming ends, which brings
    // back the full strength. A list made in another context cannot be replayed here.
    const bool compile = sign.displayList < 0 || sign.displayListContext != POIDrawable2D::currentContext() ||
                         sign.changed || highlightRunning || sign.fadeOut != lastFadeOut || at.dimmed ||
                         lastDimmed || sign.fadeLevel != lastFadeLevel;
    if (compile) {
        sign.setChanged(false);
        sign.releaseDisplayList();
        const bool withText = provideFont(sign);
        // Must come before the background is drawn, which depends on the measured size.
        if (withText) sign.measureText();
        measures(W, H);
        const GLuint list = glGenLists(1);
        if (list != 0) {
            sign.displayList = static_cast<int>(list);
            sign.displayListContext = POIDrawable2D::currentContext();
            // Compiles and draws at once, so the label is visible in the frame that builds it.
            // When no list name can be had, the same calls simply draw directly.
            glNewList(list, GL_COMPILE_AND_EXECUTE);
        }
        rgb(sign.frameColor(), opacity(sign.backAlpha(), at.dimmed, sign.fadeLevel));
        rectangle(GL_QUADS, background(at.c, W, H, k));
        glTranslated(at.c.x, at.c.y, 1.0);
        rgb(sign.textColor(), 1.0);
        if (k != 1.0) {
            // Scaling changes the length of the glyph normals too; GL_NORMALIZE brings them back
            // to unit length.
            glEnable(GL_NORMALIZE);
            glScaled(k, k, k);
        }
        // The text goes into the list too: the polygon glyphs are the
        // expensive part of the label.
        if (withText) POIDrawable2D::sharedFont()->render(text);
        if (list != 0) glEndList();
        ++compileCount;
        // Remembered for the comparison in the next draw. This is state of one label, so a
        // strategy cannot be shared between signs.
        lastDimmed = at.dimmed;
        lastFadeLevel = sign.fadeLevel;
        lastFadeOut = sign.fadeOut;
    } else {
        glCallList(static_cast<GLuint>(sign.displayList));
    }
    glPopMatrix();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const double x = at.c.x, y = at.c.y;
    if (sign.isSelected()) {
        glColor4f(1.0f, 0.6f, 0.0f, 1.0f);
        // The frame stands 10 k outside the background at the left, right and bottom and 20 k
        // above it. The first corner is repeated to close the strip.
        glBegin(GL_LINE_STRIP);
        vertex(x - 30.0 * k, y - 60.0 * k);
        vertex(x + (W + 30.0) * k, y - 60.0 * k);
        vertex(x + (W + 30.0) * k, y + (H + 20.0) * k);
        vertex(x - 30.0 * k, y + (H + 20.0) * k);
        vertex(x - 30.0 * k, y - 60.0 * k);
        glEnd();
    }
    sign.setHitBox(pickBox(at.c, W, H, k));
}

// Text and frame colours are not set, as draw() of this kind uses neither; they keep their values.
void PicSignDraw2D::applyDefaults(POIDrawable2D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.setBorderColor(rgba(cm->getPicPoiBorderColor()));
    s.setArrowColor(rgba(cm->getPicPoiArrowColor()));
    s.setBackAlpha(cm->getPicPoiAlpha());
    s.setDistance(static_cast<float>(cm->getPicPoiDistance()));
    s.setScaleFac(cm->getPicPoiSize2D());
    s.setBorderType(cm->getPicPoiBorder());
}

void TextSignDraw2D::applyDefaults(POIDrawable2D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.setTextColor(rgba(cm->getTextPoiTextColor()));
    s.setFrameColor(rgba(cm->getTextPoiBackColor()));
    s.setBorderColor(rgba(cm->getTextPoiBorderColor()));
    s.setArrowColor(rgba(cm->getTextPoiArrowColor()));
    s.setBackAlpha(cm->getTextPoiAlpha());
    s.setDistance(static_cast<float>(cm->getTextPoiDistance()));
    s.setScaleFac(cm->getTextPoiSize2D());
    s.setBorderType(cm->getTextPoiBorder());
}

// The frame colour is the filling of the marker. Text colour, arrow colour and distance are left
// as they are.
void MarkerDraw2D::applyDefaults(POIDrawable2D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.setMarkerType(cm->getMarkerType());
    s.setBorderType(cm->getMarkerBorder());
    s.setBackAlpha(cm->getMarkerAlpha());
    s.setScaleFac(cm->getMarkerSize());
    s.setFrameColor(rgba(cm->getMarkerBackColor()));
    s.setBorderColor(rgba(cm->getMarkerBorderColor()));
}

// Sets no border, as the label's draw() paints none.
void AnnotationDraw2D::applyDefaults(POIDrawable2D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.setTextColor(rgba(cm->getAnnotationsColor()));
    s.setFrameColor(rgba(cm->getAnnotationsBackColor()));
    s.setBackAlpha(cm->getAnnotationsAlpha());
    s.setScaleFac(cm->getAnnotationsSize());
}

void TextSignDraw3D::applyDefaults(POIDrawable3D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.textColor = rgba(cm->getTextPoiTextColor());
    s.frameColor = rgba(cm->getTextPoiBackColor());
    s.borderColor = rgba(cm->getTextPoiBorderColor());
    s.arrowColor = rgba(cm->getTextPoiArrowColor());
    s.backAlpha = cm->getTextPoiAlpha();
    s.distance = static_cast<float>(cm->getTextPoiDistance());
    // Size is configured separately for 2D and 3D, while colours, alpha, distance and border come
    // from the same settings as in the 2D sign.
    s.scaleFac = static_cast<float>(cm->getTextPoiSize3D());
    s.borderType = cm->getTextPoiBorder();
    s.arrowType = cm->getTextPoiArrow();
    // The fields are written directly and not through setters, so both change flags have to be
    // raised by hand.
    s.changed = true;
    s.poleChanged = true;
}

void PicSignDraw3D::applyDefaults(POIDrawable3D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.borderColor = rgba(cm->getPicPoiBorderColor());
    s.arrowColor = rgba(cm->getPicPoiArrowColor());
    s.backAlpha = cm->getPicPoiAlpha();
    s.distance = static_cast<float>(cm->getPicPoiDistance());
    s.scaleFac = static_cast<float>(cm->getPicPoiSize3D());
    s.borderType = cm->getPicPoiBorder();
    s.arrowType = cm->getPicPoiArrow();
    s.changed = true;
    s.poleChanged = true;
}

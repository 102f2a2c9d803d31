// The drawing of 3D signs: a board with a picture or a text standing on a
// pole or hanging from an arrow above the point, turned as its orientation
// asks. All geometry but the text goes into the sign's display lists; the
// text is drawn by the font every frame. GUI thread, with the 3D view's
// context current.

#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDraw.h"
#include "LCGeoObj/POIDrawable3D.h"
#include "render/DispManager.h"
#include "render/Material.h"
#include "render/fonts/GlttFont.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

// Both kinds of sign share drawSign; the flag selects a text or a picture board.
void TextSignDraw3D::draw(POIDrawable3D& sign) { sign.drawSign(false); }

void PicSignDraw3D::draw(POIDrawable3D& sign) { sign.drawSign(true); }

namespace {

// A zero vector comes back as zero, which avoids a division by zero when the crossed directions
// are parallel.
V3D unit(const V3D& v) {
    const double len = v.length();
    return len > 0.0 ? V3D(v.x / len, v.y / len, v.z / len) : V3D(0.0, 0.0, 0.0);
}

void rectangle(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// Four bars of width b along the inside of the rectangle (x0, y0)-(x1, y1).
void frameBars(float x0, float y0, float x1, float y1, float b) {
    rectangle(x0, y0, x1, y0 + b);
    rectangle(x0, y1 - b, x1, y1);
    // The side bars stop short of the bottom and top bars, so no corner is painted twice.
    rectangle(x0, y0 + b, x0 + b, y1 - b);
    rectangle(x1 - b, y0 + b, x1, y1 - b);
}

// The border of a board from (-m, -m) to (w + m, top + m): type 2 along the
// edge, type 1 set in by b.
void border(int type, float w, float top, float m, float b) {
    // With m = 2, b = 1, w = 10 and top = 5, type 2 frames (-2, -2) to (12, 7) and type 1 frames
    // (-1, -1) to (11, 6). Other types draw nothing.
    if (type == 2) frameBars(-m, -m, w + m, top + m, b);
    if (type == 1) frameBars(b - m, b - m, w + m - b, top + m - b, b);
}

constexpr double kPi = 3.14159265358979323846;

// The colour's own alpha is ignored; the caller passes the one to use.
void setColour(const RGBAColor& c, float alpha) { glColor4f(c.r, c.g, c.b, alpha); }

}  // namespace

// Draws upwards along z from the sign's point. Type 1 is a rod with a ball at each end, type 2 an
// arrow with its tip on the point; other types draw nothing. The matrix is restored, so the caller
// continues at the point.
void POIDrawable3D::drawPole(float r) {
    const double d = distance;
    glPushMatrix();
    if (arrowType == 1) {
        gluSphere(quadric_, 2.0 * r, 6, 5);
        gluCylinder(quadric_, r, r, d, 6, 1);
        glTranslated(0.0, 0.0, d);
        gluSphere(quadric_, 2.0 * r, 6, 5);
    } else if (arrowType == 2) {
        // t is half the arrow head's length, capped so that the head takes at most two fifths of
        // the distance. For d = 10 and scale 1, t = min(1, 2) = 1: the cone reaches from 0 to 2
        // and the shaft from 1 to 10. The shaft starts where the cone is exactly r wide, so the
        // two join without a gap.
        const double t = std::min(0.1 * scaleFac * d, d / 5.0);
        gluCylinder(quadric_, 0.0, 2.0 * r, 2.0 * t, 6, 1);
        glTranslated(0.0, 0.0, t);
        gluCylinder(quadric_, r, r, d - t, 6, 1);
        glTranslated(0.0, 0.0, d - t);
        gluSphere(quadric_, 2.0 * r, 6, 5);
    }
    glPopMatrix();
}

void POIDrawable3D::drawPictureBoard(float w, float hp) {
    const float m = margin, b = borderWidth;
    if (frame == 1) {
        glPushMatrix();
        // z points away from the viewer here, so the board lies slightly behind the border, which
        // is drawn at z = 0.
        glTranslated(0.0, 0.0, 0.04 * textHeight);
        glDisable(GL_COLOR_MATERIAL);
        glColor4f(1.0f, 1.0f, 1.0f, static_cast<float>(backAlpha));
        glBegin(GL_TRIANGLE_STRIP);
        // Texture row 0 belongs at the top edge, so t runs from 1 at the bottom to 0 at the top.
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-m, -m);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-m, hp + m);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(w + m, -m);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(w + m, hp + m);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_CULL_FACE);
        glPopMatrix();
    }
    if (borderType != 0) {
        // Repeated because texturing may still be on from drawSign when frame is not 1 and the
        // block above was skipped.
        glDisable(GL_TEXTURE_2D);
        setColour(borderColor, 1.0f);
        border(borderType, w, hp, m, b);
    }
}

void POIDrawable3D::drawTextBoard(float w) {
    const float m = margin, b = borderWidth, h = textHeight;
    const bool rounded = backRounded != 0;
    if (frame == 1) {
        glPushMatrix();
        glTranslated(0.0, 0.0, 0.04 * h);
        setColour(frameColor, static_cast<float>(backAlpha));
        rectangle(-m, -m, w + m, h + m);
        if (rounded) {
            // Half the board's full height: with m = 2 and h = 10 the board spans -2 to 12, so the
            // radius is 7 around the centre at y = 5.
            const float radius = m + h / 2.0f;
            for (int side = 0; side < 2; ++side) {
                const float cx = side == 0 ? -m : w + m;
                const float sign = side == 0 ? -1.0f : 1.0f;
                // Each fan runs from the top through the outer side to the bottom. The two wind in
                // opposite directions and rely on drawSign having switched culling off.
                glBegin(GL_TRIANGLE_FAN);
                glVertex2f(cx, h / 2.0f);
                for (int i = 0; i <= 20; ++i) {
                    const double a = kPi * i / 20.0;
                    glVertex2f(cx + sign * radius * static_cast<float>(std::sin(a)),
                               h / 2.0f + radius * static_cast<float>(std::cos(a)));
                }
                glEnd();
            }
        }
        glEnable(GL_CULL_FACE);
        glPopMatrix();
    }
    if (borderType == 0) return;
    setColour(borderColor, 1.0f);
    if (!rounded) {
        border(borderType, w, h, m, b);
        return;
    }
    // The rounded border is set in by b whatever the border type. With m = 2, b = 1 and h = 10 the
    // bars cover y = -1 to 0 and 10 to 11; the half rings, with radii 5 and 6 around y = 5, meet
    // them at the same heights.
    rectangle(-m, b - m, w + m, 2.0f * b - m);
    rectangle(-m, h + m - 2.0f * b, w + m, h + m - b);
    const float inner = m + h / 2.0f - 2.0f * b, outer = m + h / 2.0f - b;
    for (int side = 0; side < 2; ++side) {
        const float cx = side == 0 ? -m : w + m;
        const float sign = side == 0 ? -1.0f : 1.0f;
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i <= 20; ++i) {
            const double a = kPi * i / 20.0;
            const float s = sign * static_cast<float>(std::sin(a)), c = static_cast<float>(std::cos(a));
            glVertex2f(cx + inner * s, h / 2.0f + inner * c);
            glVertex2f(cx + outer * s, h / 2.0f + outer * c);
        }
        glEnd();
    }
}

// Runs the sign's lists in the order 0, 1, 3, 4, then the text, then 2. A list that is still valid
// is called, an outdated one is recorded instead. The lists depend on each other's matrix and
// state changes: list 0 pushes the matrix and list 2 pops it, so no return may come between them.
void POIDrawable3D::drawSign(bool pictureSign) {
    // These exits come before any GL state is changed, as list 2 would not run to undo it.
    if (outsideModel && orientation != 2) return;
    if (pictureSign && picFileName.empty()) return;
    if (antialiasing) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_POLYGON_SMOOTH);
    }
    if (pictureSign && pictureDirty) {
        updateTexture();
        pictureDirty = false;
    }
    const P3D p = owner() ? owner()->position3D() : P3D(0.0, 0.0, 0.0);
    const float sf = scaleFac, d = distance, hProp = height;
    // Read once, because changed is cleared further down and lists 0, 3 and 4 must decide on the
    // same value.
    const bool recompile = changed;

    // List 0: material and place.
    GlttFont* font = nullptr;
    if (displayLists[0] < 0 || recompile) {
        font = signFont();
        measureText();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        beginList(0);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_COLOR_MATERIAL);
        MaterialManager& materials = MaterialManager::instance();
        const std::uint32_t handle = materialHandle(material);
        // The material's values are recorded in the list, so a later change to the material shows
        // only after the sign is marked changed.
        if (const Material* mat = materials.get(handle)) {
            glMaterialfv(GL_FRONT, GL_AMBIENT, mat->ambient);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, mat->diffuse);
            glMaterialfv(GL_FRONT, GL_SPECULAR, mat->specular);
            glMaterialfv(GL_FRONT, GL_EMISSION, mat->emissive);
            glMaterialf(GL_FRONT, GL_SHININESS, mat->shininess);
        } else {
            const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f}, diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f},
                        none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
            glMaterialfv(GL_FRONT, GL_SPECULAR, none);
            glMaterialfv(GL_FRONT, GL_EMISSION, none);
            glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
        }
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // The position is recorded as well. Orientation 2 depends on the camera, so its place is
        // worked out anew below in every frame.
        if (orientation != 2) glTranslated(p.x, p.y, p.z);
        endList(0);
    } else {
        font = signFont();
        callList(0);
    }

    // Orientation: sign x along R, y along F, z along U.
    V3D r(1.0, 0.0, 0.0), f(0.0, -1.0, 0.0), u(0.0, 0.0, 1.0);
    if (orientation != 0 && dispManager) {
        const Camera& cam = dispManager->camera;
        const P3D& eye = cam.EyePos;
        // Fixed to the view: p.x and p.y are offsets to the right and up on a plane 100 units in
        // front of the eye, not model coordinates.
        if (orientation == 2) {
            f = unit(eye - cam.Poi);
            r = unit(unit(cam.up).cross(f));
            u = unit(f.cross(r));
            const P3D at = eye + r * p.x + u * p.y - f * 100.0;
            glTranslated(at.x, at.y, at.z);
        } else if (cameraFacing) {
            f = unit(eye - cam.Poi);
            r = unit(unit(cam.up).cross(f));
        } else {
            // Turns towards the eye point itself, so signs in different places get different
            // angles; R is always horizontal.
            f = unit(eye - p);
            r = unit(V3D(0.0, 0.0, 1.0).cross(f));
        }
    }
    // OpenGL reads matrices by column, so R, F and U are the images of the x, y and z axes.
    const double basis[16] = {r.x, r.y, r.z, 0.0, f.x, f.y, f.z, 0.0, u.x, u.y, u.z, 0.0, 0.0, 0.0, 0.0, 1.0};
    glMultMatrixd(basis);

    // List 1: pole, then the board's plane (x along R, y up, z away).
    const float poleRadius = hProp * sf * 0.04f;
    if (displayLists[1] < 0 || poleChanged) {
        beginList(1);
        setColour(arrowColor, 1.0f);
        drawPole(poleRadius);
        // Recorded after the pole to tip the drawing plane upright for everything that follows.
        // List 1 is therefore needed even when the arrow type draws no pole.
        glRotated(90.0, 1.0, 0.0, 0.0);
        endList(1);
        poleChanged = false;
    } else {
        callList(1);
    }

    // List 3: selection frame.
    if (selected) {
        if (displayLists[3] < 0 || recompile) {
            beginList(3);
            const float e = margin * sf;
            float top;
            if (pictureSign)
                top = arrowType == 3 ? static_cast<float>(pictureHeight) + 4.0f * e
                                     : sf * static_cast<float>(pictureHeight) + d + 4.0f * e;
            else
                top = arrowType == 3 ? hProp + 2.0f * e : sf * hProp + d + 2.0f * e;
            float left = -boardWidth / 2.0f - e;
            float right = -left;
            // The rounded ends add half the height on each side: width 40, margin 1 and height 10
            // move left from -21 to -26.
            if (backRounded) {
                left -= hProp / 2.0f;
                right += hProp / 2.0f;
            }
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glDisable(GL_CULL_FACE);
            glLineStipple(3, 0xAAAA);
            glEnable(GL_LINE_STIPPLE);
            glColor3f(1.0f, 0.6f, 0.0f);
            glBegin(GL_LINE_STRIP);
            glVertex2f(left, 0.0f);
            glVertex2f(left, top);
            glVertex2f(right, top);
            glVertex2f(right, 0.0f);
            glVertex2f(left, 0.0f);
            glEnd();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glEnable(GL_CULL_FACE);
            glDisable(GL_LINE_STIPPLE);
            endList(3);
        } else {
            callList(3);
        }
    }

    // List 4: the board.
    if (pictureSign) {
        // Kept out of list 4, because the view's texturing switch can change without the sign
        // being marked changed.
        if (dispManager && !dispManager->texturing) {
            glDisable(GL_TEXTURE_2D);
        } else {
            glEnable(GL_TEXTURE_2D);
            bindSignPicture(picture);
        }
    }
    if (displayLists[4] < 0 || recompile) {
        beginList(4);
        // Lifting before scaling keeps d unscaled, while the margin below is scaled. With d = 20,
        // scale 2 and margin 1 the origin lands at 22 and the board's lower edge at 20, the top of
        // the pole.
        if (arrowType != 3) glTranslated(0.0, d, 0.0);
        if (sf != 1.0f) {
            // Scaling also changes the length of normals; GL_NORMALIZE corrects that until list 2
            // turns it off.
            glEnable(GL_NORMALIZE);
            glScaled(sf, sf, sf);
        }
        glTranslated(-centreX, margin, 0.0);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        if (pictureSign)
            drawPictureBoard(textWidth, static_cast<float>(pictureHeight));
        else
            drawTextBoard(textWidth);
        // This shift stays in force after the list ends and places the text rendered below.
        glTranslated(0.0, -textDesc, 0.0);
        setColour(textColor, textColor.a);
        endList(4);

        // List 2: closing state, from the current properties; called after
        // the text.
        beginList(2, false);
        if (antialiasing) {
            glDisable(GL_POLYGON_SMOOTH);
            glDisable(GL_LINE_SMOOTH);
        }
        if (sf != 1.0f) glDisable(GL_NORMALIZE);
        // The board functions switch culling back on only when frame is 1; this covers the other
        // case.
        if (frame != 1) glEnable(GL_CULL_FACE);
        // Matches the push in list 0.
        glPopMatrix();
        glDisable(GL_COLOR_MATERIAL);
        endList(2);
        changed = false;
    } else {
        callList(4);
    }
    if (pictureSign) glBindTexture(GL_TEXTURE_2D, 0);

    // The text itself, every frame, opaque in the text colour.
    if (!pictureSign && font) {
        glColor4f(textColor.r, textColor.g, textColor.b, 1.0f);
        font->render(text);
    }
    callList(2);
}

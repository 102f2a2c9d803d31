#pragma once
// The drawing strategies of point signs, one per kind: the 2D signs hand
// their drawing to a POIDraw2D (picture, text point, marker, annotation), the
// 3D signs to a POIDraw3D (picture board, text board). A strategy is owned by
// its sign, holds no reference to it and knows the configured default look of
// its kind (applyDefaults).
//
// The 2D strategies draw into the 2D map display with its context current, in
// 2D-model units, and end by storing the sign's pick box. Picture, text and
// marker signs keep their size on screen (it follows the eye height E of the
// display's camera); annotations are labels sized in map units. The measures
// are public so that the drawing and its tests share them.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <string>

class POIDrawable2D;
class POIDrawable3D;

class POIDraw2D {
public:
    virtual void draw(POIDrawable2D&) {}
    // The configured default look of the kind, set through the sign's setters.
    virtual void applyDefaults(POIDrawable2D&) {}
    virtual ~POIDraw2D() = default;

    // Opacity of a sign: back alpha x 0.7 while dimmed (a highlight of
    // another object runs), x (0.5 + 0.5 fade level) while fading in or out.
    static double opacity(double backAlpha, bool dimmed, double fadeLevel);
    // A box of half extents (hx, hy) around c.
    static BBox2D boxAround(const P2D& c, double hx, double hy);
};

class PicSignDraw2D : public POIDraw2D {
public:
    void draw(POIDrawable2D& sign) override;
    void applyDefaults(POIDrawable2D& sign) override;

    // Half width and height of the picture for eye height E, scale factor
    // and aspect (height / width): the longer side is 2 s with s = E / 15 x
    // scale factor.
    static void halfSizes(double eye, double scaleFac, double aspect, double& hw, double& hh);
    // The pick box: 1.15 times the picture.
    static BBox2D pickBox(const P2D& c, double hw, double hh) { return boxAround(c, 1.15 * hw, 1.15 * hh); }
};

class TextSignDraw2D : public POIDraw2D {
public:
    void draw(POIDrawable2D& sign) override;
    void applyDefaults(POIDrawable2D& sign) override;

    // Half side s = E / 40 x scale factor (markers too).
    static double halfSide(double eye, double scaleFac) { return eye / 40.0 * scaleFac; }
    // A back alpha outside 0..1 draws opaque.
    static double clampedAlpha(double backAlpha) {
        return backAlpha < 0.0 || backAlpha > 1.0 ? 1.0 : backAlpha;
    }
};

class MarkerDraw2D : public POIDraw2D {
public:
    void draw(POIDrawable2D& sign) override;
    void applyDefaults(POIDrawable2D& sign) override;

    // Distance of the selection square from the centre, in half sides:
    // 1.85 for the plus (type 1), else 1.25.
    static double selectionFactor(int markerType) { return markerType == 1 ? 1.85 : 1.25; }
    // The pick box of every marker type: 1.6 half sides.
    static BBox2D pickBox(const P2D& c, double s) { return boxAround(c, 1.6 * s, 1.6 * s); }
};

class AnnotationDraw2D : public POIDraw2D {
public:
    void draw(POIDrawable2D& sign) override;
    void applyDefaults(POIDrawable2D& sign) override;

    // The label's background for text width W and height H (font units) at
    // scale k, the base line starting at c.
    static BBox2D background(const P2D& c, double W, double H, double k);
    static BBox2D pickBox(const P2D& c, double W, double H, double k);

    // The state of the last compile.
    bool lastDimmed = false;
    bool lastFadeOut = false;
    double lastFadeLevel = -1.0;
    // How often the label was compiled (tests).
    int compileCount = 0;

private:
    // Provides the shared font; false, with the reason reported once, when
    // the label has to go without its text.
    static bool provideFont(POIDrawable2D& sign);
};

class POIDraw3D {
public:
    virtual void draw(POIDrawable3D&) {}
    virtual void applyDefaults(POIDrawable3D&) {}
    virtual ~POIDraw3D() = default;
};

class TextSignDraw3D : public POIDraw3D {
public:
    void draw(POIDrawable3D& sign) override;
    void applyDefaults(POIDrawable3D& sign) override;
};

class PicSignDraw3D : public POIDraw3D {
public:
    void draw(POIDrawable3D& sign) override;
    void applyDefaults(POIDrawable3D& sign) override;
};

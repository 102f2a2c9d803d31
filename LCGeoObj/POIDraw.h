#pragma once
// The drawing strategies of point signs, one per kind: the 2D signs hand
// their drawing to a POIDraw2D (picture, text point, marker, annotation), the
// 3D signs to a POIDraw3D (picture board, text board). A strategy is owned by
// its sign, holds no reference to it and knows the configured default look of
// its kind (applyDefaults). The drawing bodies come with the signs' drawing.

class POIDrawable2D;
class POIDrawable3D;

class POIDraw2D {
public:
    virtual void draw(POIDrawable2D&) {}
    // The configured default look of the kind, set through the sign's setters.
    virtual void applyDefaults(POIDrawable2D&) {}
    virtual ~POIDraw2D() = default;
};

class PicSignDraw2D : public POIDraw2D {
public:
    void applyDefaults(POIDrawable2D& sign) override;
};

class TextSignDraw2D : public POIDraw2D {
public:
    void applyDefaults(POIDrawable2D& sign) override;
};

class MarkerDraw2D : public POIDraw2D {
public:
    void applyDefaults(POIDrawable2D& sign) override;
};

class AnnotationDraw2D : public POIDraw2D {
public:
    void applyDefaults(POIDrawable2D& sign) override;

    // The state of the last compile.
    bool lastDimmed = false;
    bool lastFadeOut = false;
    double lastFadeLevel = -1.0;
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

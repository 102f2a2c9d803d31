#pragma once
// FeatureText: the one writer of text of the vector layer. Street, route and
// place names in the 2D map go to the display engine's text-label renderer
// as label plates; place signs in the 3D view are drawn as polygon glyphs of
// a TrueType font. It keeps the size factor and the colours of the next
// label (the label code sets them before each label) and measures texts for
// the label placement.
//
// 2D labels go through a label sink: the display engine's renderer unless a
// test installs a recording one (setLabelSink), so placement runs headless.
//
// GUI thread only (the view's GL context current for drawing).

#include <QString>

#include <memory>
#include <string>

#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"
#include "render/labels/TextLabelRenderer.h"

class GlttFace;
class GlttFont;

// Where 2D labels go and how they are measured.
class FeatureLabelSink {
public:
    virtual ~FeatureLabelSink() = default;
    virtual void drawLabel(const TextLabelParams& label) = 0;
    virtual void measureText(const QString& text, double size, double& width, double& height, int style) = 0;
};

class FeatureText {
public:
    static FeatureText* instance();

    void setSize(double size) { size_ = size; }
    double size() const { return size_; }
    void setTextColour(const RGBAColor& c) { textColour_ = c; }
    void setPlateColour(const RGBAColor& c) { plateColour_ = c; }
    void setPlateOpacity(double opacity) { plateOpacity_ = opacity; }
    const RGBAColor& textColour() const { return textColour_; }
    const RGBAColor& plateColour() const { return plateColour_; }
    double plateOpacity() const { return plateOpacity_; }

    // One 2D label at (x, y) in grid coordinates along (dx, dy), the text
    // Latin-1, style 0-2 the number of frame lines; gives back (x, y).
    P2D drawLabel(double x, double y, double dx, double dy, double size, const std::string& text, int style);
    // The same at the current size factor.
    P2D drawLabel(double x, double y, double dx, double dy, const std::string& text, int style);
    P2D drawLabelAtAngle(double x, double y, double degrees, double size, const std::string& text, int style);
    P2D drawLabelAtAngle(double x, double y, double degrees, const std::string& text, int style);
    // The parameters drawLabel hands to the renderer.
    TextLabelParams labelParams(double x, double y, double dx, double dy, double size,
                                const std::string& text, int style) const;
    // Width and height of the text at the current size factor, in grid units
    // of the label scale.
    void measureText(const std::string& text, double& width, double& height, int style);

    // A place sign: the text standing at (x, y, z) (grid x and y, drawn off
    // the 3D origin), turned
    // by heading about the vertical and tilted about x, size the height
    // scale; with the yellow plate and its rounded black border.
    void draw3DText(double x, double y, double z, double tilt, double heading, double size,
                    const std::string& text, bool withPlate);
    // Width and height of a 3D text of that size; false (zeros) without font.
    bool measure3DText(const std::string& text, double size, double& width, double& height);
    // The rectangle as an octagon in the plate colour and opacity.
    void drawBox(double x0, double y0, double x1, double y1);

    // The plate alpha of an opacity: trunc(opacity * 256) within 0-255.
    static int plateAlpha(double opacity);
    // Null: the display engine's renderer again. The sink is not owned.
    static void setLabelSink(FeatureLabelSink* sink);
    // Drops the 3D font; the next 3D text opens this file (empty: the
    // system's Arial, which fontconfig resolves to Liberation Sans).
    static void resetFont(const std::string& fontFile = std::string());
    // Whether the 3D font exists after trying to make it.
    bool has3DFont();

private:
    FeatureText() = default;
    void createFont();

    double size_ = 1.0;
    double plateOpacity_ = 0.65;
    RGBAColor textColour_{0.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor plateColour_{1.0f, 1.0f, 1.0f, 1.0f};
};

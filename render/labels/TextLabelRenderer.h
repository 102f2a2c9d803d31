#pragma once
// TextLabelRenderer: short texts (street and place names) drawn into an
// OpenGL view at a map position, turned along a direction, scaled with the
// map, optionally on a bevelled background box with frame lines. Each
// distinct label is painted once with QPainter into a transparent picture
// whose sides are powers of two, uploaded into a shared texture of the
// current GL context (TextLabelAtlas, which keeps the picture's coverage),
// cached (TextLabelCache) and then drawn as a textured quad in the text
// colour - only the part of it where the picture has coverage. drawLabels
// draws a frame's labels in one batch: one vertex array per atlas page and
// level of detail under a single state set-up. Under an affine projection a
// label's level of detail is worked out from its size and pinned (GL would
// find the same for every pixel of the quad, only slower).
//
// A process-wide singleton with one font ("Arial" 24, which fontconfig
// resolves to Liberation Sans); it also measures labels for the placement
// code. GUI thread only, with the view's GL context current.
//
//   TextLabelParams label;
//   label.x = 3504200; label.y = 5406300; label.dx = 1; label.size = 40;
//   label.text = QStringLiteral("Hauptstraße");
//   TextLabelRenderer::instance()->drawLabel(label);
//   TextLabelRenderer::instance()->drawLabels(labelsOfTheFrame);

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include "render/labels/TextLabelAtlas.h"
#include "render/labels/TextLabelCache.h"

class QOpenGLContext;

// The parameters of one label.
struct TextLabelParams {
    double x = 0.0, y = 0.0;    // anchor in map coordinates (the 2D origin is taken off here)
    double dx = 1.0, dy = 0.0;  // reading direction; only its angle matters
    double size = 1.0;          // label scale
    QString text;
    QColor textColour{0, 0, 0, 255};  // text and frame lines
    QColor backColour{0, 0, 0, 0};    // background box (transparent: no visible box)
    int frameCount = 0;               // frame lines inside the box edge
    bool italic = false;
    int weight = 50;    // QFont's old scale, 50 normal
    int stretch = 100;  // percent

    bool operator==(const TextLabelParams&) const = default;
};

class TextLabelRenderer : public QObject {
    Q_OBJECT

public:
    // 1/23.9, the label scale constant.
    static constexpr double kScale = 0.041841004184100423;

    static TextLabelRenderer* instance();

    // Draws one label into the current GL context; nothing without a current
    // context, for |(dx, dy)| < 0.0001, size < 0.001 or without the font. The
    // depth test is off while it draws and on afterwards.
    void drawLabel(const TextLabelParams& label);
    // Draws the labels in their order as drawLabel does one by one, in one
    // batch: the texts between two background boxes go in one draw call per
    // atlas page and level of detail (texts of different pages or sizes that
    // overlap may blend in another order). The same batch drawn again in the
    // same view and scale, with nothing cached or dropped meanwhile, is
    // placed as it was the last time.
    void drawLabels(const std::vector<TextLabelParams>& labels);
    // Width W/18 size k and height H/18 size k f of the text in the label
    // font, f = 1.1 for style 2, 1.05 for style 1, 1 otherwise.
    void measureText(const QString& text, double size, double& width, double& height, int style) const;

    const QFont& font() const { return font_; }
    TextLabelCache& cache() { return *cache_; }
    TextLabelAtlas& atlas() { return atlas_; }
    // The texture side for a text extent in pixels: 16, doubled while below
    // the extent's integer part.
    static int textureSide(double extent);

private:
    struct BatchMemo;

    TextLabelRenderer();
    ~TextLabelRenderer() override;
    void watchContext(QOpenGLContext* context);
    void draw(const TextLabelParams* labels, std::size_t count);

    QFont font_;
    TextLabelAtlas atlas_;
    std::unique_ptr<TextLabelCache> cache_;
    std::unordered_set<QOpenGLContext*> watched_;
    std::unique_ptr<BatchMemo> memo_;
};

// Fills the bevelled box (x0, y0)-(x1, y1) with `frameCount` frame lines in
// the line colour, in the current GL context.
void drawLabelBox(double x0, double y0, double x1, double y1, int frameCount, const QColor& boxColour,
                  const QColor& lineColour);

#pragma once
// CoordGrid: the coordinate grid of the 2D map view in the user's display
// coordinate system, with the values written along the left and bottom
// edges. The map is shown in the 2D model's projection, the grid lines are
// lines of constant easting and northing (or longitude and latitude) of the
// display system, which may have several zones: the grid is computed zone by
// zone, each node projected into the map, lines clipped at the zone
// boundaries and labels placed where lines cross fixed screen positions
// (x = 20 for the left labels, y = 100 for the bottom ones).
//
// One grid in the process (instance()); the 2D view hands it its display's
// camera. The data extent (the terrain's quadtree box) comes from a source
// that the terrain side installs; without one the visible area is not
// clipped.

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"
#include "render/overlay/OverlayFonts.h"

class Camera;
class DispManager;
struct OverlayFrame;

class CoordGrid : public QObject {
public:
    // The process-wide grid, made on first use.
    static CoordGrid* instance();

    // fontFile: see OverlayFonts (empty: the system's Arial).
    explicit CoordGrid(const std::string& fontFile = {});

    void setCamera(Camera* camera) { this->camera = camera; }
    // Draws grid and labels into the current context. The display supplies
    // the part of the picture being drawn and, in tiled rendering, the full
    // picture's camera; without one the camera's resolution is the picture.
    void draw(const DispManager* display = nullptr);

    // Window pixel (origin top left) to local 2D map coordinates, and local
    // 2D map coordinates to GL window coordinates (origin bottom left,
    // truncated), for the display's current frame.
    P2D windowToMap(int x, int y, const DispManager* display = nullptr) const;
    P2D mapToWindow(double x, double y, const DispManager* display = nullptr) const;

    // The data extent in grid coordinates (the terrain's quadtree box); an
    // empty box or no source leaves the visible area unclipped.
    using ExtentSource = std::function<BBox3D()>;
    static void setExtentSource(ExtentSource source);

    struct Label {
        int position = 0;  // y of a left label, x of a bottom label (window pixels)
        QString text;
    };
    // Records a label in an edge's list: a text already listed (the same
    // northing met again in a later zone) only moves to the new position.
    static void recordLabel(std::vector<Label>& list, int position, const QString& text);

    // The labels and the step of the last frame drawn.
    const std::vector<Label>& lastLeftLabels() const { return doneLeft_; }
    const std::vector<Label>& lastBottomLabels() const { return doneBottom_; }
    double lastStep() const { return lastStep_; }
    // The height (pixels from the picture's bottom) that the last frame's
    // bottom labels cover; 0 when none were drawn. Texts placed at the
    // bottom edge go above it.
    int bottomLabelBand() const { return bottomBand_; }
    // Likewise the width from the picture's left edge of the left labels.
    int leftLabelBand() const { return leftBand_; }

    bool usable() const { return fonts.usable(); }

    Camera* camera = nullptr;
    OverlayFonts fonts;
    double fontSize = 0.0;
    bool showLeftLabels = true;
    bool showBottomLabels = true;

private:
    // Left labels that would lie on the scale bar's box (`frame`'s) are
    // left out: the bar stays readable.
    void drawLabels(const OverlayFrame& frame) const;

    std::vector<Label> left_, bottom_;
    std::vector<Label> doneLeft_, doneBottom_;
    double lastStep_ = 0.0;
    mutable int bottomBand_ = 0;
    mutable int leftBand_ = 0;
};

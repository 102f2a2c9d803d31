#pragma once
// The geometry of printing, without widgets or OpenGL: the map scales on
// offer, the placement of a picture on the printable area and its changes by
// the mouse, the widening of a map region to fill the page, the pages laid
// along a line and the sheets of a poster.
//
// Units: placements in millimetres from the top left of the printable area
// (y downward); regions and pages in map metres (y upward).

#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

namespace printlayout {

// A printer resolution of 0 counts as 300 dpi.
int effectiveDpi(int dpi);
// Device pixels to millimetres.
double pixelsToMm(double pixels, int dpi);

// One of the eight map scales: its text and millimetres on paper per
// kilometre on the ground.
struct Scale {
    const char* text;
    double mmPerKm;
};
// 1:500 000 .. 1:10 000, coarsest first.
const std::array<Scale, 8>& scales();
// How many of the scales (always the first ones) show the whole region
// (metres) strictly inside the printable area (millimetres).
int fittingScales(double regionWidth, double regionHeight, double printableWidth, double printableHeight);
// Metres of ground that a printable length in millimetres covers at a scale.
double groundSize(double printableMm, double mmPerKm);

// A picture on the printable area.
struct Placement {
    double left = 0, top = 0, width = 0, height = 0;
};

// Keeps the picture on the printable area (pw x ph) at least 4 mm in size,
// and with fixedRatio at width / height = ratio. previewScale: pixels per
// millimetre of the preview, the grid a picture wider than the page snaps to.
void clamp(Placement& p, double pw, double ph, double previewScale, bool fixedRatio, double ratio);
// The picture as large as the printable area allows at height / width =
// aspect, centred.
Placement maximised(double pw, double ph, double aspect);
void centre(Placement& p, double pw, double ph);

// Where a pointer coordinate lies against an edge pair [lo, hi] of the
// picture in preview pixels: 0 at the low edge, 1 inside, 2 at the high edge,
// -1 outside.
int zone(int x, int lo, int hi);
// The drag mode of a horizontal and a vertical zone (1 move, 2..9 the
// corners and edges clockwise from the top left); 0 when one is outside.
int dragMode(int h, int v);
// Applies a pointer movement in millimetres to the placement.
void drag(int mode, Placement& p, double dx, double dy, bool fixedRatio);

// The region grown so that the map at the picture's scale fills the printable
// area of fullWidth x fullHeight millimetres around the placed picture.
BBox2D expandedRegion(const BBox2D& region, const Placement& p, double fullWidth, double fullHeight);

// ---- pages along a line

// The points a line is followed by: each segment sampled every 50 units at
// most, the last point once.
std::vector<P2D> lineSamples(const std::vector<P2D>& points);
// Pages of pageWidth x pageHeight metres along the line, in order: each holds
// a stretch of at most 90 % of the page in either direction, centred; a new
// page starts at the sample before the first one the others cannot take.
// `progress` (may be empty) is called before every tenth point.
std::vector<BBox2D> stripPages(const std::vector<P2D>& points, double pageWidth, double pageHeight,
                               const std::function<void()>& progress = {});
// The camera resolution for a page: the longer side of the page keeps its
// pixels, the other follows the page's proportions.
void pageResolution(int& width, int& height, double pageWidth, double pageHeight);
// The eye height at which a camera with the horizontal half angle (degrees)
// shows halfWidth metres either side.
double eyeHeightFor(double halfWidth, double fovXDegrees);

// ---- posters

struct PosterGrid {
    int columns = 0;
    int rows = 0;
    std::vector<BBox2D> pages;  // from the bottom left, row by row
};
// Whole sheets from the region's lower left corner that cover the region.
PosterGrid posterGrid(const BBox2D& region, double pageWidth, double pageHeight);
// What sheet k of a grid with `columns` columns and `count` sheets shows.
struct SheetAids {
    bool leftLabels;
    bool bottomLabels;
    bool scaleBar;
};
SheetAids sheetAids(int k, int columns, int count, bool scaleBarWanted);

// A page's frame in a preview of region (pixels, y downward).
QRect previewRect(const BBox2D& page, const BBox2D& region, double sx, double sy);

// "%1 :          (%2)" with a page number above 0, else the text itself.
QString attributionText(const QString& text, int page);

}  // namespace printlayout

/*
 * Draws the coordinate grid of the chosen display system over the map view, with texts along the
 * left and bottom edges. CoordGrid::draw clips the visible area to the data extent and picks one
 * grid step per frame. For each zone in view it then turns grid nodes into geographic, map and
 * window positions and joins them with GL lines. While the lines are emitted, crossings near the
 * edges are collected in left_ and bottom_. CoordGrid::drawLabels paints those lists after the
 * last zone, and the lists then move to doneLeft_ and doneBottom_ as the finished frame's result.
 */
#include "render/overlay/CoordGrid.h"

#include <GL/gl.h>

#include <QColor>

#include <algorithm>
#include <cmath>

#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "geometry/core/BBox2D.h"
#include "render/Camera.h"
#include "render/overlay/OverlayFrame.h"
#include "render/overlay/ScaleInfo.h"

namespace {

// The static inside the function is built on first use, so setExtentSource works at any point of
// start-up. It is shared by all grids and stays empty until set, which is why draw tests it before
// calling it.
CoordGrid::ExtentSource& extentSource() {
    static CoordGrid::ExtentSource source;
    return source;
}

constexpr double kSideTolerance = 1e-6;
constexpr double kMaxLatitude = 85.0;
constexpr int kLeftLabelX = 20;
constexpr int kBottomLabelY = 100;
constexpr int kLabelMargin = 20;
constexpr double kMaxStepsAcross = 15.0;

// A zone boundary in window coordinates, from south to north.
struct Boundary {
    // The sign of the cross product tells the side. With a = (100, 0) and b = (100, 50), the point
    // (90, 10) gives 0 * 10 - 50 * (-10) = 500, so it lies west.
    P2D a, b;
    // > 0 west (left of the northward line), < 0 east.
    double side(const P2D& p) const { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }
    // A point within the tolerance of the line is neither west nor east, so a node on a shared
    // boundary counts as inside for both zones.
    bool isWest(const P2D& p) const { return side(p) > kSideTolerance; }
    bool isEast(const P2D& p) const { return side(p) < -kSideTolerance; }
    // Where the segment p-q meets the infinite line.
    P2D intersect(const P2D& p, const P2D& q) const {
        // p and q must lie on opposite sides, as the callers check first; otherwise sp - sq could
        // be zero. Sides of 500 and -500 give t = 0.5, the middle of p-q.
        const double sp = side(p), sq = side(q);
        const double t = sp / (sp - sq);
        return P2D(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y));
    }
};

// One grid crossing in three systems: window is what gets drawn, map is tested against the visible
// area, and geo is tested against the latitude band and the zone limits and supplies the label
// text.
struct Node {
    P2D map;     // local 2D map coordinates
    P2D window;  // GL window coordinates
    P2D geo;     // longitude, latitude
};

BBox2D boxOf(const P2D& a, const P2D& b, const P2D& c) {
    BBox2D box;
    box.add(a);
    box.add(b);
    box.add(c);
    return box;
}

// Boxes that merely touch count as overlapping, so a zone at the very edge of the view is kept.
bool separated(const BBox2D& a, const BBox2D& b) {
    return a.min.x > b.max.x + kSideTolerance || b.min.x > a.max.x + kSideTolerance ||
           a.min.y > b.max.y + kSideTolerance || b.min.y > a.max.y + kSideTolerance;
}

}  // namespace

CoordGrid* CoordGrid::instance() {
    static CoordGrid* grid = new CoordGrid();
    return grid;
}

CoordGrid::CoordGrid(const std::string& fontFile) : fonts(false, fontFile) {}

void CoordGrid::setExtentSource(ExtentSource source) { extentSource() = std::move(source); }

// Yields (0, 0) when no frame can be made from the display and the camera.
P2D CoordGrid::windowToMap(int x, int y, const DispManager* display) const {
    OverlayFrame frame;
    if (!OverlayFrame::of(display, camera, frame)) return P2D(0.0, 0.0);
    return frame.windowToMap(x, y);
}

P2D CoordGrid::mapToWindow(double x, double y, const DispManager* display) const {
    OverlayFrame frame;
    if (!OverlayFrame::of(display, camera, frame)) return P2D(0.0, 0.0);
    return frame.mapToWindow(x, y);
}

void CoordGrid::draw(const DispManager* display) {
    if (!camera || !fonts.usable()) return;
    OverlayFrame frame;
    if (!OverlayFrame::of(display, camera, frame)) return;
    const int width = frame.width, height = frame.height;

    // 1. Fonts at the size of the picture.
    const int fs = std::max(height / 85, int(std::lround(10.0 * frame.pixelRatio)));
    if (!fonts.ensureSize(fs)) return;
    fontSize = fs;
    // 2.
    if (ConfigManager::instance()->getMap2DGrid() == 0) return;

    // 4. The display system: zones and candidate steps.
    const CoordManager* cm = CoordManager::instance();
    const CoordSystemInfo info = cm->displaySystemInfo();
    const int system = cm->displaySystem;

    // 5. The visible area, clipped to the data extent.
    const P2D c0 = frame.windowToMap(0, 0), c1 = frame.windowToMap(width, height);
    // The window corners may map in either order on each axis, so the limits are sorted here.
    double left = std::min(c0.x, c1.x), right = std::max(c0.x, c1.x);
    double bottom = std::min(c0.y, c1.y), top = std::max(c0.y, c1.y);
    if (extentSource()) {
        const BBox3D extent = extentSource()();
        // The extent is in full coordinates and the view in local ones, hence subtractOrigin. An
        // empty extent leaves the view unclipped.
        if (!extent.isEmpty()) {
            const P2D lo = cm->subtractOrigin(P2D(extent.min.x, extent.min.y));
            const P2D hi = cm->subtractOrigin(P2D(extent.max.x, extent.max.y));
            left = std::max(left, lo.x);
            bottom = std::max(bottom, lo.y);
            right = std::min(right, hi.x);
            top = std::min(top, hi.y);
        }
    }
    // Clipping against data outside the view turns the range around, which ends the drawing here.
    // The check for intervals also protects the back() call below.
    if (!(left < right && bottom < top) || info.gridIntervals.empty()) return;
    BBox2D screen;
    screen.add(frame.mapToWindow(left, bottom));
    screen.add(frame.mapToWindow(right, top));

    // 3. GL state.
    glDisable(GL_LIGHTING);
    // From here on there is no early return, so endPixels at the end is reached in every case.
    frame.beginPixels();
    const QColor lineColour = ConfigManager::instance()->getGridColor();

    // 6. Latitude band.
    double maxLat = -90.0;
    // Latitude along a straight map edge can peak between its corners, so the middle is sampled
    // too.
    for (double x : {left, (left + right) / 2.0, right})
        maxLat = std::max(maxLat, cm->convert2DToGeo(x, top, true).y);
    maxLat = std::min(maxLat, kMaxLatitude);
    const double bottomLat = cm->convert2DToGeo(left, bottom, true).y;

    // 7. Zone by zone.
    std::vector<CoordZone> zones = info.zones;
    // A system without zones still needs one pass of the loop. That single entry is never culled,
    // since culling asks for two zones or more.
    if (zones.empty()) zones.push_back(CoordZone{0, 0.0, 180.0, 0.0});
    const bool cull = zones.size() >= 2;
    auto geoToWindow = [&](double lon, double lat) {
        const P2D map = cm->convertGeoTo2D(lon, lat, true);
        return frame.mapToWindow(map.x, map.y);
    };
    // Zero means that no step has been chosen yet. The first zone that survives culling sets it,
    // and the later zones share it so that the spacing stays the same across the view.
    double step = 0.0;
    bool firstDrawn = true;
    std::vector<Node> nodes;
    for (const CoordZone& zone : zones) {
        // a. Boundaries.
        const Boundary west{geoToWindow(zone.west, bottomLat - 2.0), geoToWindow(zone.west, maxLat + 2.0)};
        const Boundary east{geoToWindow(zone.east, bottomLat - 2.0), geoToWindow(zone.east, maxLat + 2.0)};
        // b. Culling.
        if (cull && separated(boxOf(east.a, east.b, west.a), screen) &&
            separated(boxOf(east.b, west.a, west.b), screen))
            continue;
        // c, d. Step (once per frame) and the zone's node range.
        auto toSystem = [&](double x, double y) {
            // The zone number is passed explicitly, so a view corner outside this zone is still
            // expressed in the zone's own coordinates.
            const P2D geo = cm->convert2DToGeo(x, y, true);
            return cm->convertGeoToSystem(geo.x, geo.y, system, zone.zone);
        };
        const P2D bl = toSystem(left, bottom), tr = toSystem(right, top);
        if (step == 0.0) {
            // The first interval with at most 15 steps on both axes wins, so the list has to run
            // from fine to coarse; the last one serves when none fits. For a view of 12000 by
            // 8000, 500 gives 24 steps and fails, while 1000 gives 12 and 8 and is taken.
            step = info.gridIntervals.back();
            for (double candidate : info.gridIntervals) {
                if (std::fabs(tr.x - bl.x) / candidate <= kMaxStepsAcross &&
                    std::fabs(tr.y - bl.y) / candidate <= kMaxStepsAcross) {
                    step = candidate;
                    break;
                }
            }
        }
        // Starts on a multiple of the step at or below the corner. With step 1000, a left edge of
        // 3504200 starts at 3504000; a right edge of 3515700 gives fx = 13.7 and nx = 13, so the
        // nodes run to 3517000, past the edge.
        const double x0 = std::floor(bl.x / step) * step, y0 = std::floor(bl.y / step) * step;
        const double fx = (tr.x - x0) / step + 2.0, fy = (tr.y - y0) / step + 2.0;
        // A zone far outside the view could ask for an endless grid, and one
        // whose system runs against the view's axes gives a reversed range
        // (negative counts): neither has nodes to draw.
        if (!(fx >= 0.0 && fy >= 0.0 && fx < 1000.0 && fy < 1000.0)) continue;
        // NaN fails the test above as well, so both casts get values from 0 up to below 1000.
        const int nx = static_cast<int>(fx), ny = static_cast<int>(fy);

        // e. Boundaries.
        glColor3f(lineColour.redF(), lineColour.greenF(), lineColour.blueF());
        // Stays open until this zone's glEnd, and GL allows little more than vertex calls in
        // between. That is why label texts are merely recorded in the loops below.
        glBegin(GL_LINES);
        glVertex2d(east.a.x, east.a.y);
        glVertex2d(east.b.x, east.b.y);
        if (firstDrawn) {
            glVertex2d(west.a.x, west.a.y);
            glVertex2d(west.b.x, west.b.y);
        }
        firstDrawn = false;

        // f. Nodes i = -3..nx, j = -2..ny.
        const int columns = nx + 4, rows = ny + 3;
        // The vector is reused from zone to zone and resize does not clear it; the loops below
        // overwrite each node completely.
        nodes.resize(static_cast<size_t>(columns) * rows);
        // Shown in the map's own system and zone, a node's map position is
        // its grid position less the origin: no way through WGS84 and back.
        const bool mapSystem = system == cm->system2D && (system == csGEO || zone.zone == cm->zone2D);
        for (int j = -2; j <= ny; ++j) {
            for (int i = -3; i <= nx; ++i) {
                Node& n = nodes[static_cast<size_t>(j + 2) * columns + (i + 3)];
                const P2D grid(x0 + i * step, y0 + j * step);
                n.geo = cm->convertSystemToGeo(grid.x, grid.y, system, zone.zone);
                if (!mapSystem)
                    n.map = cm->convertGeoTo2D(n.geo.x, n.geo.y, true);
                else
                    n.map = system == csGEO ? grid : cm->subtractOrigin(grid);
                n.window = frame.mapToWindow(n.map.x, n.map.y);
            }
        }
        auto node = [&](int i, int j) -> const Node& {
            return nodes[static_cast<size_t>(j + 2) * columns + (i + 3)];
        };
        auto above = [&](const Node& n) { return n.map.y > top || n.geo.y > maxLat; };
        auto below = [&](const Node& n) { return n.map.y < bottom || n.geo.y < bottomLat; };
        QString first, second;
        // The last row and column serve just as end points, because each node looks at its
        // neighbours i + 1 and j + 1.
        for (int j = -2; j <= ny - 1; ++j) {
            for (int i = -3; i <= nx - 1; ++i) {
                const Node& n1 = node(i, j);
                const Node& n2 = node(i + 1, j);
                const Node& n3 = node(i, j + 1);

                // Horizontal segment.
                if (!(n1.geo.y > maxLat && n2.geo.y > maxLat)) {
                    P2D p1 = n1.window, p2 = n2.window;
                    // Taken before clipping, which moves p1 and p2.
                    const bool p1Out = west.isWest(p1) || east.isEast(p1);
                    const bool p2Out = west.isWest(p2) || east.isEast(p2);
                    bool clipped = false;
                    // A segment crossing the boundary is cut there and the neighbouring zone draws
                    // the rest in its own grid. The east test uses the moved p1, so a segment
                    // spanning the whole zone is cut at both ends.
                    if (west.isWest(p1) && west.isEast(p2)) {
                        p1 = west.intersect(p1, p2);
                        clipped = true;
                    }
                    if (east.isEast(p2) && east.isWest(p1)) {
                        p2 = east.intersect(p1, p2);
                        clipped = true;
                    }
                    // With an end outside, the segment survives only if it was cut; with both
                    // inside, it must run from left to right.
                    const bool keep = (p1Out || p2Out) ? clipped : p2.x > p1.x;
                    if (keep && p2.x >= 0.0 && p1.x <= width) {
                        const bool wrongSide = (above(n1) && above(n2)) || (below(n1) && below(n2)) ||
                                               (n1.geo.x < zone.west && n2.geo.x < zone.west) ||
                                               (n1.geo.x > zone.east && n2.geo.x > zone.east);
                        if (!wrongSide) {
                            glVertex2d(p1.x, p1.y);
                            glVertex2d(p2.x, p2.y);
                        }
                        // The half-open test gives a crossing to one of two adjoining segments,
                        // not to both. From (-30, 200) to (70, 210) the label height is 200 + 50 *
                        // 10 / 100 = 205.
                        if (p1.x < kLeftLabelX && kLeftLabelX <= p2.x) {
                            const double y =
                                p1.x == p2.x ? p1.y
                                             : p1.y + (kLeftLabelX - p1.x) * (p2.y - p1.y) / (p2.x - p1.x);
                            if (y > -kLabelMargin && y < height + kLabelMargin) {
                                // The text comes from the node rather than the clipped point, so
                                // it names the grid line itself.
                                cm->formatCoordinates(n1.geo.x, n1.geo.y, first, second, false);
                                CoordGrid::recordLabel(left_, static_cast<int>(y), second);
                            }
                        }
                    }
                }

                // Vertical segment: only wholly inside the zone.
                const P2D& p1 = n1.window;
                const P2D& p3 = n3.window;
                if (!west.isWest(p1) && !west.isWest(p3) && !east.isEast(p1) && !east.isEast(p3)) {
                    glVertex2d(p1.x, p1.y);
                    glVertex2d(p3.x, p3.y);
                    // The same half-open crossing test, here for a line going up through height
                    // 100; the column's label goes to the bottom list.
                    if (p1.y < kBottomLabelY && kBottomLabelY <= p3.y) {
                        const double x = p1.y == p3.y
                                             ? p1.x
                                             : p1.x + (kBottomLabelY - p1.y) * (p3.x - p1.x) / (p3.y - p1.y);
                        if (x > -kLabelMargin && x < width + kLabelMargin) {
                            cm->formatCoordinates(n3.geo.x, n3.geo.y, first, second, false);
                            CoordGrid::recordLabel(bottom_, static_cast<int>(x), first);
                        }
                    }
                }
            }
        }
        // h.
        glEnd();
    }
    // The labels once, after the last zone: drawn after every zone, the
    // earlier zones' labels came out again on top of themselves (darker) and
    // a northing met in two zones showed at both places, though its list
    // keeps one label.
    drawLabels(frame);

    // Swapping hands over this frame's labels, and clearing then removes the previous frame's, so
    // both lists start empty next time. An early return above leaves the last finished frame's
    // results in place.
    lastStep_ = step;
    doneLeft_.swap(left_);
    doneBottom_.swap(bottom_);
    left_.clear();
    bottom_.clear();

    // 8.
    OverlayFrame::endPixels();
}

void CoordGrid::drawLabels(const OverlayFrame& frame) const {
    const GlttFont& font = fonts.textFont();
    const GlttFont& filled = fonts.filled();
    glColor3f(0.0f, 0.0f, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ScaleInfo::Band bar;
    const bool withBar = ScaleInfo::band(frame, bar);
    float llx, lly, urx, ury;
    leftBand_ = 0;
    for (const Label& label : left_) {
        const std::string text = toFontText(label.text);
        filled.boundingBox(text, llx, lly, urx, ury);
        const float pos = static_cast<float>(label.position);
        // These are the edges of the white box drawn below, so a label whose box would reach the
        // scale bar is left out.
        const bool onBar = withBar && urx + 2.0f > bar.left && ury + pos + 4.0f > bar.bottom &&
                           lly + pos + 2.0f < bar.top;
        if (showLeftLabels && !onBar) {
            // Measures the strip taken up by the labels actually shown: urx = 57.2 gives 58 + 3 =
            // 61.
            leftBand_ = std::max(leftBand_, static_cast<int>(std::ceil(urx)) + 3);
            glEnable(GL_BLEND);
            glColor4f(1.0f, 1.0f, 1.0f, 0.7f);
            glRectf(llx, lly + pos + 2.0f, urx + 2.0f, ury + pos + 4.0f);
            glDisable(GL_BLEND);
            glColor3f(0.0f, 0.0f, 0.0f);
            glLoadIdentity();
            // The shift by 1 and pos + 3 leaves a one pixel rim of the box around the text.
            glTranslatef(1.0f, pos + 3.0f, 0.0f);
            font.render(text);
        }
        glLoadIdentity();
    }
    bottomBand_ = 0;
    for (const Label& label : bottom_) {
        const std::string text = toFontText(label.text);
        glLoadIdentity();
        glTranslatef(static_cast<float>(label.position), 5.0f, 0.0f);
        // The text runs upwards, so its length urx counts as height in the band below. The box is
        // drawn under the same rotation and needs no position of its own.
        glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
        filled.boundingBox(text, llx, lly, urx, ury);
        if (showBottomLabels) {
            bottomBand_ = std::max(bottomBand_, 5 + static_cast<int>(std::ceil(urx)) + 1);
            glEnable(GL_BLEND);
            glColor4f(1.0f, 1.0f, 1.0f, 0.7f);
            glRectf(llx - 1.0f, lly - 1.0f, urx + 1.0f, ury + 1.0f);
            glDisable(GL_BLEND);
            glColor3f(0.0f, 0.0f, 0.0f);
            font.render(text);
        }
        glLoadIdentity();
    }
}

// Keeps one entry per text. A repeated text overwrites the position, so the crossing found last
// decides where the label stands.
void CoordGrid::recordLabel(std::vector<Label>& list, int position, const QString& text) {
    for (Label& label : list) {
        if (label.text == text) {
            label.position = position;
            return;
        }
    }
    list.push_back({position, text});
}

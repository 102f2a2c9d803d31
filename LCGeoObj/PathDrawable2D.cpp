/*
 * Turns the points of a path into immediate-mode OpenGL for the 2D map and answers the pick test
 * on the same geometry. A draw derives the sizes from the eye height, sets up the blending state
 * and then takes the line or the area branch. On the line branch the band goes first, because it
 * gathers the frame arrays that the dashes, point marks and kilometre ticks read; areas read the
 * owner's points directly and go through the GLU tessellator. Drawing the route points leaves a
 * symbol box on them, which a later pick test reads. The via picture naming and the flag offset
 * are shared by all drawables, while loaded flag pictures belong to one drawable.
 */
#include "LCGeoObj/PathDrawable2D.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POIDraw.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/UnitCircle.h"
#include "UtilsLib/XML_File.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/Line2D.h"
#include "render/DispManager.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace {

// The tolerance applies to each axis separately, so two points 1e-6 apart in both x and y still
// count as the same.
bool samePoint(const P2D& a, const P2D& b) {
    return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6;
}

// The vertex records of one area polygon and those the tessellator combines.
struct TessRecords {
    // The tessellator keeps the addresses of these elements, so the vector must be complete before
    // the first one is handed over and must not grow until the polygon has ended.
    std::vector<std::array<GLdouble, 3>> points;
    // A deque, because push_back leaves the addresses of its existing elements valid; a vector
    // could move vertices the tessellator still points to.
    std::deque<std::array<GLdouble, 3>> combined;
};

void GLAPIENTRY tessBegin(GLenum mode) { glBegin(mode); }
void GLAPIENTRY tessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void GLAPIENTRY tessEnd() { glEnd(); }
void GLAPIENTRY tessError(GLenum code) {
    // Asked for and dropped: an odd area simply draws what the tessellator made.
    (void)gluErrorString(code);
}
// Called where edges cross or vertices coincide and a new vertex is needed. The neighbours and
// their weights are ignored, since a vertex here carries nothing but its position. The record has
// to outlive this call, so it is stored with the polygon's records, which arrive as the polygon
// data.
void GLAPIENTRY tessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* polygonData) {
    auto* records = static_cast<TessRecords*>(polygonData);
    records->combined.push_back({coords[0], coords[1], coords[2]});
    *out = records->combined.back().data();
}

using TessCallback = void(GLAPIENTRY*)();

}  // namespace

// gluNewTess may return null; the destructor and drawArea both test for that.
PathDrawable2D::PathDrawable2D(Path* owner) : owner_(owner), tessellator_(gluNewTess()) {}

// With no owner, a copy neither draws nor reports a hit until setPath is called. Its flag list
// starts empty, so its pictures are loaded when it first draws its route points.
PathDrawable2D::PathDrawable2D(const PathDrawable2D& o)
    : DrawableObject(o),
      antialiasing(o.antialiasing),
      halfWidth(o.halfWidth),
      pathColor(o.pathColor),
      pointColor(o.pointColor),
      markingColor(o.markingColor),
      alpha(o.alpha),
      selected(o.selected),
      pointRadius(o.pointRadius),
      circlePieces(o.circlePieces),
      tessellator_(gluNewTess()) {
    geo::forgetDisplay(this);
}

PathDrawable2D::~PathDrawable2D() {
    if (tessellator_) gluDeleteTess(tessellator_);
    for (Flag& f : flags_) releaseSignPicture(f.picture);
}

namespace {

// A function-local static is built on first use, so the setter may run during static
// initialisation of another unit. It starts empty, which flagPictureOf tests for.
std::function<std::string(int)>& viaFlagName() {
    static std::function<std::string(int)> name;
    return name;
}

V2D& flagOffsetValue() {
    static V2D offset{0.0, 0.0};
    return offset;
}

}  // namespace

void PathDrawable2D::setViaFlagPicture(std::function<std::string(int)> name) { viaFlagName() = std::move(name); }

void PathDrawable2D::setFlagOffset(const V2D& offset) { flagOffsetValue() = offset; }

V2D PathDrawable2D::flagOffset() { return flagOffsetValue(); }

// The offset moves the centre in units of the half sizes. For p = (100, 100), hw = 10, hh = 20 and
// offset (0, 1) the centre is (100, 120) and the box runs from (90, 100) to (110, 140), so the
// point sits in the middle of the lower edge.
BBox2D PathDrawable2D::flagBox(const P2D& p, double hw, double hh, const V2D& offset) {
    const P2D c(p.x + offset.x * hw, p.y + offset.y * hh);
    return BBox2D(P2D(c.x - hw, c.y - hh), P2D(c.x + hw, c.y + hh));
}

// With four route points, index 0 gives the start flag, 1 and 2 the via flags and 3 the
// destination. The start is tested first, so a single route point shows the start flag.
std::string PathDrawable2D::flagPictureOf(int index, int count) {
    if (index == 0) return kStartFlagPicture;
    if (index == count - 1) return kDestinationFlagPicture;
    const auto& via = viaFlagName();
    return via ? via(index) : std::string(kViaFlagPicture);
}

// pointRadius is the value of the last updateSizes, so the reach follows the zoom level last
// drawn; before that it is 2 * 10 = 20 units. An index for which the owner returns no point is
// simply not near.
bool PathDrawable2D::isNearPoint(const P2D& position, int index) const {
    if (!owner_) return false;
    LinkedPathPoint* p = owner_->point(index);
    return p && distance(p->get2DPosition(), position) <= 2.0 * pointRadius;
}

// Selection, half width and point radius are not written: the sizes are worked out again at each
// draw.
void PathDrawable2D::save(XML_File& e) const {
    e.writeColor(QStringLiteral("PathColor"), pathColor);
    e.writeColor(QStringLiteral("PointColor"), pointColor);
    e.writeColor(QStringLiteral("MarkingColor"), markingColor);
    e.writeDouble(QStringLiteral("Alpha"), alpha);
    e.writeBool(QStringLiteral("Antialiasing"), antialiasing);
    e.writeInt(QStringLiteral("CirclePieces"), circlePieces);
}

bool PathDrawable2D::load(XML_File& element) {
    XML_File e(element);
    e.setDirectValues(true);
    markingColor = e.readColor(QStringLiteral("MarkingColor"), markingColor);
    pathColor = e.readColor(QStringLiteral("PathColor"), pathColor);
    pointColor = e.readColor(QStringLiteral("PointColor"), pointColor);
    alpha = static_cast<float>(e.readDouble(QStringLiteral("Alpha"), alpha));
    antialiasing = e.readBool(QStringLiteral("Antialiasing"), antialiasing);
    circlePieces = e.readInt(QStringLiteral("CirclePieces"), circlePieces);
    return true;
}

// ------------------------------------------------------------------ measures

double PathDrawable2D::markSize(double r) {
    // The factor shrinks as r grows: r = 6500 gives 0.5 * 0.7 * 6500 = 2275. At 8000 it has come
    // down to 1 - 8000/13000, about 1 - 0.6154, so the constant of the next line joins on without
    // a visible jump and the size is proportional to r from there.
    if (r <= 8000.0) return (1.0 - r / 13000.0) * 0.7 * r;
    return (1.0 - 0.6154) * 0.7 * r;
}

// Opaque up to 10000, then fading linearly: 15000 gives 0.5 and 20000 gives 0, so the ticks do not
// vanish abruptly at the limit.
double PathDrawable2D::distanceTickAlpha(double e) {
    if (e > 20000.0) return 0.0;
    if (e > 10000.0) return 1.0 - (e - 10000.0) / 10000.0;
    return 1.0;
}

void PathDrawable2D::forEachKilometre(const std::vector<P2D>& pts,
                                      const std::function<void(const P2D&, const V2D&)>& f) {
    // `before` is the length up to the segment's start and k0 the whole kilometres reached by
    // then. For segments of 700 and 1600 the second goes from 700 to 2300, so k = 2 and the marks
    // lie at t = 300/1600 and 1300/1600. A mark falling exactly on a point is reported at the end
    // of the segment that reaches it and not again by the next one. The start itself is not
    // reported.
    double before = 0.0;
    long k0 = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const P2D& prev = pts[i - 1];
        const P2D& cur = pts[i];
        const double l = distance(prev, cur);
        const long k = static_cast<long>((before + l) / 1000.0);
        // A repeated point has no direction and would divide by zero. It adds no length, so no
        // mark is lost by passing over it.
        if (l > 0.0) {
            const V2D d((cur.x - prev.x) / l, (cur.y - prev.y) / l);
            for (long j = k0 + 1; j <= k; ++j) {
                const double t = (double(j) * 1000.0 - before) / l;
                f(P2D(prev.x * (1.0 - t) + cur.x * t, prev.y * (1.0 - t) + cur.y * t), d);
            }
        }
        k0 = k;
        before += l;
    }
}

std::vector<int> PathDrawable2D::bandPoints(const std::vector<P2D>& pts, double tolerance) {
    std::vector<int> kept;
    const int n = static_cast<int>(pts.size());
    if (n == 0) return kept;
    // Runs without repeated points first.
    std::vector<int> distinct;
    // Holds indices into pts. Each point is compared with the last one kept, not with its
    // neighbour, so a slow drift in tiny steps is still picked up once it adds up. Where the line
    // ends in repeated points, the first of them stands for the end.
    distinct.reserve(pts.size());
    distinct.push_back(0);
    for (int i = 1; i < n; ++i)
        if (!samePoint(pts[size_t(i)], pts[size_t(distinct.back())])) distinct.push_back(i);
    const int m = static_cast<int>(distinct.size());
    if (tolerance <= 0.0 || m < 3) return distinct;
    // Indexed by position in `distinct`, not in pts; the result is translated back at the end.
    std::vector<char> keep(size_t(m), 0);
    std::vector<std::pair<int, int>> stack;
    constexpr int kRun = 256;
    // Neighbouring runs share their boundary point, so the simplified line has no gaps. With 600
    // distinct points the runs are 0-256, 256-512 and 512-599.
    for (int start = 0; start < m - 1; start += kRun) {
        const int end = std::min(start + kRun, m - 1);
        keep[size_t(start)] = keep[size_t(end)] = 1;
        stack.emplace_back(start, end);
        // An explicit stack replaces recursion. The order in which spans are handled does not
        // matter, because they only set entries in `keep`.
        while (!stack.empty()) {
            const auto [a, b] = stack.back();
            stack.pop_back();
            if (b - a < 2) continue;
            const P2D& pa = pts[size_t(distinct[size_t(a)])];
            const P2D& pb = pts[size_t(distinct[size_t(b)])];
            const double dx = pb.x - pa.x, dy = pb.y - pa.y, len2 = dx * dx + dy * dy;
            double worst = -1.0;
            int at = -1;
            for (int i = a + 1; i < b; ++i) {
                const P2D& q = pts[size_t(distinct[size_t(i)])];
                // The distance is taken to the segment, not to the endless line through it, so a
                // spike beyond an end is not lost. From (0, 0) to (10, 0) the point (13, 4) has t
                // = 1.3, clamped to 1, and lies 5 away instead of 4. If both ends coincide, as on
                // a closed loop, t stays 0 and the distance is measured from that end.
                double t = len2 > 0.0 ? ((q.x - pa.x) * dx + (q.y - pa.y) * dy) / len2 : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = pa.x + t * dx - q.x, ey = pa.y + t * dy - q.y;
                const double e = ex * ex + ey * ey;
                if (e > worst) worst = e, at = i;
            }
            // Both sides are squared, which saves a root for each point. The farthest point is
            // kept and splits the span in two; a span within the tolerance loses its inner points.
            if (worst > tolerance * tolerance) {
                keep[size_t(at)] = 1;
                stack.emplace_back(a, at);
                stack.emplace_back(at, b);
            }
        }
    }
    // Going through the flags in order returns the indices ascending, whatever order the stack
    // worked in.
    for (int i = 0; i < m; ++i)
        if (keep[size_t(i)]) kept.push_back(distinct[size_t(i)]);
    return kept;
}

bool PathDrawable2D::ringContains(const std::vector<P2D>& ring, const P2D& p) {
    // Crossings of a ray from p towards +x, that is to a point beyond the
    // ring's box; each edge counts with its lower end in and its upper end
    // out, so a ray through a vertex counts once.
    bool inside = false;
    const size_t n = ring.size();
    // j starts at the last point, which supplies the closing edge. For an empty ring n - 1 wraps
    // around, but the loop body does not run then.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const P2D& a = ring[i];
        const P2D& b = ring[j];
        // A horizontal edge fails this test, so the division below does not meet b.y - a.y = 0.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

// ---------------------------------------------------------------- hit test

bool PathDrawable2D::isHit(double x, double y, double) const {
    if (!owner_ || !dispManager || owner_->pointCount() == 0) return false;
    // Wider than the band at width factor 1: an eye height of 900 gives a reach of 18 against a
    // half width of 10.
    const double tolerance = geo::eyeHeight(dispManager) / 50.0;
    const P2D p(x, y);
    if (owner_->pathDrawType() == Path::kRouting) {
        // The boxes are those stored by the last drawing, so the pick matches what is on screen.
        // The result says only that something was hit; symbolHit records which route point it was.
        // A miss goes on to the test of the line itself.
        for (int i = 0; i < owner_->routingPointCount(); ++i) {
            RoutingPathPoint& r = owner_->routingPoint(i);
            if (r.symbolBox.contains(p)) {
                r.symbolHit = true;
                return true;
            }
        }
    }
    const int n = owner_->pointCount();
    std::vector<P2D> ring;
    ring.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ring.push_back(owner_->point(i)->get2DPosition());
    for (int i = 1; i < n; ++i)
        if (LineSegment2D(ring[size_t(i - 1)], ring[size_t(i)]).distance(p) < tolerance) return true;
    // The inside of a closed figure and its closing edge count for areas only. Two points enclose
    // nothing, hence the test for more than two before the ring test.
    if (owner_->pathDrawType() != Path::kArea) return false;
    if (n > 1 && LineSegment2D(ring.front(), ring.back()).distance(p) < tolerance) return true;
    return n > 2 && ringContains(ring, p);
}

// ----------------------------------------------------------------- drawing

void PathDrawable2D::updateSizes() {
    // Without a display the previous sizes stay. With one, an eye height of 9000 and factor 1 give
    // a half width of 100 and a point radius of 150.
    if (!dispManager) return;
    const double e = static_cast<float>(geo::eyeHeight(dispManager));
    const double f = owner_ ? owner_->pathWidthFactor() : 1.0;
    halfWidth = f * e / 90.0;
    pointRadius = f * e / 60.0;
}

void PathDrawable2D::draw() {
    if (!visible || !owner_ || owner_->pointCount() == 0 || !dispManager) return;
    // Has to come before the passes, which size their shapes from halfWidth and pointRadius.
    updateSizes();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With the depth test off, whatever is drawn later covers what came before, so the order of
    // the passes is the layering and the z values used below do not decide it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    if (antialiasing) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_POLYGON_SMOOTH);
    }
    // Whatever is neither a line nor a routed line is drawn as an area.
    const int kind = owner_->pathDrawType();
    if (kind == Path::kLine || kind == Path::kRouting)
        drawLine();
    else
        drawArea();
    if (owner_->profileMarkerVisible() && (kind == Path::kLine || kind == Path::kRouting))
        drawProfileMarker();
}

void PathDrawable2D::drawLine() {
    // Must come first: it fills the frame arrays for the marks and ticks, and it has to lie
    // beneath them.
    drawBand();
    if (selected && owner_->pathDrawType() == Path::kLine) {
        drawPointMarks();
        drawDistanceTicks();
    }
    if (owner_->pathDrawType() == Path::kRouting) drawRoutingPoints();
}

void PathDrawable2D::drawBand() {
    // While a highlight is running the band is drawn at 70 percent of its opacity; the dashes and
    // marks keep theirs.
    const float dim = GeoObjectManager::instance()->highlightRunning ? 0.7f : 1.0f;
    glColor4f(pathColor.r, pathColor.g, pathColor.b, alpha * dim);
    const int n = owner_->pointCount();
    // Every point's position is cached in the point and, with its bridge
    // mode and mark, in the frame's own arrays, which the passes that follow
    // read: one walk over the points per frame.
    framePoints_.resize(size_t(n));
    // The arrays are members so that their storage is reused from frame to frame.
    frameBridge_.resize(size_t(n));
    frameMarked_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        LinkedPathPoint* p = owner_->point(i);
        const P2D q = p->get2DPosition();
        p->drawX = q.x;
        p->drawY = q.y;
        framePoints_[size_t(i)] = q;
        frameBridge_[size_t(i)] = static_cast<unsigned char>(p->bridgeMode());
        frameMarked_[size_t(i)] = selected && owner_->isPointMarked(i);
    }
    // A single point has no band, but its entries are filled by now, so drawPointMarks can still
    // show it.
    if (n < 2) return;
    // A quarter of a pixel is the most the band may move from the line.
    const std::vector<P2D>& pts = framePoints_;
    const std::vector<int> through = bandPoints(pts, 0.25 * dispManager->camera.pixelHeight);
    glBegin(GL_TRIANGLE_STRIP);
    for (size_t k = 1; k < through.size(); ++k) {
        const P2D& p = pts[size_t(through[k - 1])];
        const P2D& q = pts[size_t(through[k])];
        const double l = distance(p, q);
        // The segment's left normal, scaled to the half width. From (0, 0) to (10, 0) with half
        // width 2 it is (0, 2), giving the corners (0, 2), (0, -2), (10, 2) and (10, -2). The
        // segments share one strip, so the triangles between one segment's end and the next one's
        // start close the wedge at a bend.
        const double nx = -(q.y - p.y) / l * halfWidth, ny = (q.x - p.x) / l * halfWidth;
        glVertex3d(p.x + nx, p.y + ny, 0.0);
        glVertex3d(p.x - nx, p.y - ny, 0.0);
        glVertex3d(q.x + nx, q.y + ny, 0.0);
        glVertex3d(q.x - nx, q.y - ny, 0.0);
    }
    glEnd();
    drawBridgeDashes();
}

void PathDrawable2D::drawBridgeDashes() {
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    GLfloat width = 1.0f;
    // The line width is global GL state, so it is read here and put back at the end.
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(2.0f);
    glLineStipple(5, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    glBegin(GL_LINE_STRIP);
    for (size_t i = 0; i < framePoints_.size(); ++i) {
        // A point with mode 0 is left out but does not end the strip; mode 4 does. The modes 0, 3,
        // 2, 4, 0, 3, 4 give two dashed lines, through points 1-2-3 and 5-6.
        if (frameBridge_[i] == 0) continue;
        glVertex3d(framePoints_[i].x, framePoints_[i].y, 0.0);
        if (frameBridge_[i] == 4) {
            // If the last point has mode 4, the strip opened here stays empty and draws nothing.
            glEnd();
            glBegin(GL_LINE_STRIP);
        }
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(width);
}

void PathDrawable2D::drawCircle(double x, double y, double radius, bool ring) const {
    glPushMatrix();
    glTranslated(x, y, 0.0);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(0.0, 0.0, 0.0);
    for (const auto& c : kUnitCircle) glVertex3d(c[0] * radius, c[1] * radius, 0.0);
    glEnd();
    if (ring) {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        glBegin(GL_TRIANGLE_STRIP);
        for (const auto& c : kUnitCircle) {
            glVertex3d(c[0] * radius, c[1] * radius, 0.0);
            glVertex3d(c[0] * radius * 1.4, c[1] * radius * 1.4, 0.0);
        }
        glEnd();
        glColor4f(0.0f, 0.0f, 0.0f, alpha);
        glBegin(GL_LINE_STRIP);
        for (const auto& c : kUnitCircle) glVertex3d(c[0] * radius * 1.4, c[1] * radius * 1.4, 0.0);
        glEnd();
    }
    glPopMatrix();
}

namespace {

// The black bridge cross of a point mark (mode 2), or its vertical stroke
// with the half stroke to the right (3) or the left (4).
void bridgeMark(int mode, double x, double y, double r) {
    // Other modes draw nothing and leave the current colour alone; a drawn mark leaves it black.
    if (mode < 2 || mode > 4) return;
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex3d(x, y - r, 0.0);
    glVertex3d(x, y + r, 0.0);
    glVertex3d(mode == 3 ? x : x - r, y, 0.0);
    glVertex3d(mode == 4 ? x : x + r, y, 0.0);
    glEnd();
}

}  // namespace

// Relies on drawBand having filled the frame arrays for this frame, with one entry per owner
// point.
void PathDrawable2D::drawPointMarks() {
    const double r = pointRadius;
    const double s = markSize(r);
    const int n = owner_->pointCount();
    const bool ownerSelected = owner_->isSelected();
    // The direction darts of the plain interior points go out as one batch of
    // triangles (each dart is the fan tip, corner, notch, corner); their
    // bridge spokes as one batch of lines afterwards.
    std::vector<P2D> darts, spokes;
    P2D lastDart;
    auto colour = [](const RGBAColor& c) { glColor4f(c.r, c.g, c.b, 1.0f); };
    for (int i = 0; i < n; ++i) {
        const P2D& P = framePoints_[size_t(i)];
        const int mode = frameBridge_[size_t(i)];
        // The larger disc in the marking colour lies beneath the normal one, leaving a rim half a
        // radius wide.
        if (frameMarked_[size_t(i)] && ownerSelected) {
            colour(markingColor);
            drawCircle(P.x, P.y, 1.5 * r, i == 0);
            colour(pointColor);
            drawCircle(P.x, P.y, r, false);
            bridgeMark(mode, P.x, P.y, r);
        } else if (i > 0 && i < n - 1) {
            // A dart closer than its size to the last one drawn would lie
            // mostly on top of it: a dense track shows every other, every
            // third ... dart, zooming in shows them all.
            if (!darts.empty() && std::fabs(P.x - lastDart.x) < s && std::fabs(P.y - lastDart.y) < s &&
                distance(P, lastDart) < s)
                continue;
            const P2D& prev = framePoints_[size_t(i - 1)];
            const P2D& next = framePoints_[size_t(i + 1)];
            // The dart points from the previous point to the next, which at a bend lies between
            // the directions of the two segments. If those two points coincide there is no
            // direction and no dart.
            const V2D D(next.x - prev.x, next.y - prev.y);
            const double len = std::sqrt(D.x * D.x + D.y * D.y);
            if (len <= 1e-5) continue;
            // Set only once a dart is certain, so a skipped point does not thin out those after
            // it.
            lastDart = P;
            const V2D a = D * (s / len);
            // b and c are a turned by 120 degrees clockwise and anticlockwise. With P at the
            // origin and a = (10, 0) the tip is (12, 0), the corners about (-7, -12.1) and (-7,
            // 12.1) and the notch (-5, 0). The notch lies ahead of the corners, so the back is
            // hollow and the dart needs two triangles.
            const V2D b(-0.5 * a.x + 0.866 * a.y, -0.866 * a.x - 0.5 * a.y);
            const V2D c(-0.5 * a.x - 0.866 * a.y, 0.866 * a.x - 0.5 * a.y);
            const P2D tip = P + a * 1.2, left = P + b * 1.4, notch = P - a * 0.5, right = P + c * 1.4;
            darts.insert(darts.end(), {tip, left, notch, tip, notch, right});
            // Modes 2 to 4 look alike on a dart: three spokes from the point to its corners.
            if (mode >= 2 && mode <= 4) spokes.insert(spokes.end(), {P, tip, P, left, P, right});
        } else {
            // The unmarked first and last points, and a lone point, are discs; the ring singles
            // out the start of the line.
            colour(pointColor);
            drawCircle(P.x, P.y, r, i == 0);
            bridgeMark(mode, P.x, P.y, r);
        }
    }
    // The batches are sent after the loop, so darts lie over the discs and the spokes over the
    // darts.
    if (!darts.empty()) {
        colour(pointColor);
        glBegin(GL_TRIANGLES);
        for (const P2D& q : darts) glVertex3d(q.x, q.y, 0.0);
        glEnd();
    }
    if (!spokes.empty()) {
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        for (const P2D& q : spokes) glVertex3d(q.x, q.y, 0.0);
        glEnd();
    }
}

void PathDrawable2D::drawDistanceTicks() {
    const double e = geo::eyeHeight(dispManager);
    if (e > 20000.0) return;
    const double s = markSize(pointRadius);
    glColor4f(0.0f, 0.0f, 0.0f, static_cast<float>(distanceTickAlpha(e)));
    glBegin(GL_LINES);
    // Measures along the full set of points, not the simplified band, so the ticks stay in place
    // as the zoom changes. The callback runs between glBegin and glEnd and may therefore only emit
    // vertices.
    forEachKilometre(framePoints_, [&](const P2D& q, const V2D& d) {
        // The direction turned by a right angle; the tick reaches 1.2 s to both sides, 2.4 s in
        // all.
        const V2D across(d.y * 1.2 * s, -d.x * 1.2 * s);
        glVertex3d(q.x + across.x, q.y + across.y, 0.0);
        glVertex3d(q.x - across.x, q.y - across.y, 0.0);
    });
    glEnd();
}

bool PathDrawable2D::drawFlag(int index, int count, const P2D& p, double eye, BBox2D& box) {
    // The index must lie within flags_, which drawRoutingPoints sizes beforehand.
    Flag& flag = flags_[size_t(index)];
    const std::string name = flagPictureOf(index, count);
    // A route point's name can change, for instance when a point is added behind the destination,
    // which then becomes a via point. `loaded` is set whatever the outcome, so a picture that
    // cannot be loaded is not tried again in each frame.
    if (!flag.loaded || flag.name != name) {
        flag.name = name;
        flag.loaded = true;
        loadSignPicture(flag.picture, name, "_2D");
    }
    // The program's default picture would stand for a missing flag: the
    // square is drawn instead.
    if (flag.picture.showsDefault || !bindSignPicture(flag.picture)) return false;
    double hw = 0.0, hh = 0.0;
    PicSignDraw2D::halfSizes(eye, kFlagScale, flag.picture.aspect, hw, hh);
    box = flagBox(p, hw, hh, flagOffset());
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBegin(GL_QUADS);
    // The texture's second coordinate runs downwards here: 1 belongs to the lower edge of the box
    // and 0 to the upper.
    glTexCoord2d(0.0, 1.0);
    glVertex3d(box.min.x, box.min.y, 1.0);
    glTexCoord2d(1.0, 1.0);
    glVertex3d(box.max.x, box.min.y, 1.0);
    glTexCoord2d(1.0, 0.0);
    glVertex3d(box.max.x, box.max.y, 1.0);
    glTexCoord2d(0.0, 0.0);
    glVertex3d(box.min.x, box.max.y, 1.0);
    glEnd();
    // Texturing is switched off again before the outline and the later shapes, which are meant to
    // show plain colours.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    if (owner_->isSelected()) {
        const RGBAColor& c = markingColor;
        glColor4f(c.r, c.g, c.b, 1.0f);
        glBegin(GL_LINE_LOOP);
        glVertex3d(box.min.x, box.min.y, 1.0);
        glVertex3d(box.max.x, box.min.y, 1.0);
        glVertex3d(box.max.x, box.max.y, 1.0);
        glVertex3d(box.min.x, box.max.y, 1.0);
        glEnd();
    }
    return true;
}

void PathDrawable2D::drawRoutingPoints() {
    if (owner_->isEditedByRouting()) return;
    const double d = 2.0 * pointRadius;
    const RGBAColor& c = owner_->isSelected() ? markingColor : pointColor;
    const int count = owner_->routingPointCount();
    // Done before drawFlag indexes the list. The entries persist between frames, so an unchanged
    // flag is loaded once.
    flags_.resize(size_t(count));
    const double eye = geo::eyeHeight(dispManager);
    for (int i = 0; i < count; ++i) {
        RoutingPathPoint& rp = owner_->routingPoint(i);
        const P2D p = rp.position();
        // The route point's flag, as while the routing edits the line; its
        // box is what a click picks.
        BBox2D shown;
        if (drawFlag(i, count, p, eye, shown)) {
            rp.symbolBox = shown;
            continue;
        }
        // Set anew for each square, because drawFlag and the black outline below change the
        // current colour.
        glColor4f(c.r, c.g, c.b, alpha);
        glBegin(GL_QUADS);
        glVertex3d(p.x - d, p.y - d, 1.0);
        glVertex3d(p.x + d, p.y - d, 1.0);
        glVertex3d(p.x + d, p.y + d, 1.0);
        glVertex3d(p.x - d, p.y + d, 1.0);
        glEnd();
        // The outline is drawn without blending; it comes back on afterwards because the next fill
        // or flag uses alpha.
        glDisable(GL_BLEND);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINE_STRIP);
        glVertex3d(p.x - d, p.y - d, 1.0);
        glVertex3d(p.x + d, p.y - d, 1.0);
        glVertex3d(p.x + d, p.y + d, 1.0);
        glVertex3d(p.x - d, p.y + d, 1.0);
        glVertex3d(p.x - d, p.y - d, 1.0);
        glEnd();
        glEnable(GL_BLEND);
        // The same square as drawn: a point radius of 150 gives d = 300 and a box 600 wide.
        rp.symbolBox = BBox2D(P2D(p.x - d, p.y - d), P2D(p.x + d, p.y + d));
    }
}

void PathDrawable2D::drawProfileMarker() {
    updateSizes();
    // Four triangles point at the position from below, above, right and left. With a half width of
    // 100, s is 150, so their bases are 300 wide and 450 away, while the tips stay 5 model units
    // off the position at any zoom.
    const double s = 1.5 * halfWidth;
    const P2D m = owner_->profileMarkerPosition();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    // The triangles do not share one winding: in the usual case of s well above 5/3 the lower and
    // right ones run anticlockwise, the upper and left ones clockwise. With culling on, half of
    // the marker would be missing.
    glDisable(GL_CULL_FACE);
    glColor3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex3d(m.x - s, m.y - 3 * s, 1.0);
    glVertex3d(m.x + s, m.y - 3 * s, 1.0);
    glVertex3d(m.x, m.y - 5, 1.0);
    glVertex3d(m.x - s, m.y + 3 * s, 1.0);
    glVertex3d(m.x + s, m.y + 3 * s, 1.0);
    glVertex3d(m.x, m.y + 5, 1.0);
    glVertex3d(m.x + 3 * s, m.y - s, 1.0);
    glVertex3d(m.x + 3 * s, m.y + s, 1.0);
    glVertex3d(m.x + 5, m.y, 1.0);
    glVertex3d(m.x - 3 * s, m.y - s, 1.0);
    glVertex3d(m.x - 3 * s, m.y + s, 1.0);
    glVertex3d(m.x - 5, m.y, 1.0);
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
}

void PathDrawable2D::drawArea() {
    glColor4f(pathColor.r, pathColor.g, pathColor.b, alpha);
    // The user may have entered the points in either direction, so the fill must not depend on its
    // winding.
    glDisable(GL_CULL_FACE);
    const int n = owner_->pointCount();
    if (tessellator_) {
        TessRecords records;
        records.points.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const P2D p = owner_->point(i)->get2DPosition();
            records.points.push_back({p.x, p.y, 0.0});
        }
        // With the nonzero rule, a part the outline winds around twice in the same direction is
        // filled instead of becoming a hole.
        gluTessProperty(tessellator_, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessCallback(tessellator_, GLU_TESS_BEGIN, reinterpret_cast<TessCallback>(tessBegin));
        gluTessCallback(tessellator_, GLU_TESS_VERTEX, reinterpret_cast<TessCallback>(tessVertex));
        gluTessCallback(tessellator_, GLU_TESS_END, reinterpret_cast<TessCallback>(tessEnd));
        gluTessCallback(tessellator_, GLU_TESS_ERROR, reinterpret_cast<TessCallback>(tessError));
        // The _DATA form receives the pointer given to gluTessBeginPolygon, through which
        // tessCombine finds the records. Without a combine callback, an outline that crosses
        // itself ends in a tessellator error.
        gluTessCallback(tessellator_, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(tessCombine));
        gluTessBeginPolygon(tessellator_, &records);
        gluTessBeginContour(tessellator_);
        // The first pointer supplies the coordinates, the second is what tessVertex gets back;
        // here both are the same record.
        for (auto& r : records.points) gluTessVertex(tessellator_, r.data(), r.data());
        gluTessEndContour(tessellator_);
        // The vertex addresses are still in use up to the end of this call, so the records must
        // live until it returns.
        gluTessEndPolygon(tessellator_);
    }
    if (!selected) return;
    const double r = pointRadius;
    const bool ownerSelected = owner_->isSelected();
    for (int i = 0; i < n; ++i) {
        // Read from the owner, because drawBand does not run for an area and the frame arrays do
        // not hold its points.
        const P2D p = owner_->point(i)->get2DPosition();
        if (owner_->isPointMarked(i) && ownerSelected) {
            glColor4f(markingColor.r, markingColor.g, markingColor.b, 1.0f);
            drawCircle(p.x, p.y, 1.5 * r, false);
            glColor4f(pointColor.r, pointColor.g, pointColor.b, 1.0f);
            drawCircle(p.x, p.y, r, false);
        }
        glColor4f(pointColor.r, pointColor.g, pointColor.b, 1.0f);
        drawCircle(p.x, p.y, r, false);
    }
}

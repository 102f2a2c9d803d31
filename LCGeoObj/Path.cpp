/*
 * Holds a line, an area or a route as a list of points, together with its look in both views, its
 * routing data and the bookkeeping for drawing. Copying, loading and restoring a snapshot each add
 * the points one by one through addPoint(), then attach the drawables and refresh the bridge
 * heights once at the end. Looks are addressed by a view number: 0 is 2D, 1 is 3D, and 2 sets
 * both. Changes reach the drawing through displayListsStale_ and changeCounter_, which is raised
 * in steps of two. Display lists of old segments are collected from the quadtree before it goes
 * and are retired for a later 3D draw.
 */
#include "LCGeoObj/Path.h"
#include "LCGeoObj/GeoPositionCheck.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/RetiredLists.h"
#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "geometry/core/Line2D.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Answer of the colour getters for a view that has no drawable.
const RGBAColor kOpaqueBlack(0.0f, 0.0f, 0.0f, 1.0f);

RGBAColor rgba(const QColor& c) { return ConfigValues::fromQColor(c); }

// The size is passed along, so a zero byte inside the text does not cut it short.
QString latin1Text(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Characters outside Latin-1 do not survive this conversion.
std::string latin1Bytes(const QString& s) { return s.toLatin1().toStdString(); }

// A routing point's position read from the file: the geographic one when
// it is valid, else the grid one.
constexpr double kNoGeo = -1000.0;

// No route has more routing points or options than this; a larger count in
// a file is garbage, not a route.
constexpr int kMaxRoutingEntries = 100000;

// The number of routing entries to make for a list: the stored count, or,
// when that is negative or beyond any real route, the entries present from
// index 0 on.
int routingEntryCount(XML_File& element, const QString& countKey, const QString& entryName) {
    // Examples: a count of 3 with two entries stays 3, and the caller fills the third with
    // defaults. A count of -1 with two entries gives 2. A missing count reads as 0, and no entry
    // is looked at.
    const int stored = element.readInt(countKey, 0);
    if (stored >= 0 && stored <= kMaxRoutingEntries) return stored;
    int present = 0;
    while (present < kMaxRoutingEntries && element.getListElement(entryName, present).isValid()) ++present;
    // Counting stops at the first gap, so entries behind a missing index are not included.
    return present;
}

}  // namespace

// --- Construction ------------------------------------------------------------------------

void Path::init() {
    // Also runs on a path already in use, from copyPointsFrom(). It resets kind, name, drawables
    // and tree but leaves the points and routing data alone, so the caller empties those first.
    kind_ = kLine;
    selected_ = -1;
    setGeoObjectType(1);
    drawable2D_ = std::make_unique<PathDrawable2D>(this);
    drawable3D_ = std::make_unique<PathDrawable3D>(this);
    setName(kindName(kLine));
    widthFactor_ = 1.0;
    profileMarkerVisible_ = false;
    lastMovedPoint_ = -1;
    // On a reused path the old tree may own compiled lists. Their numbers must be collected before
    // the tree is replaced, or nobody could delete them any more.
    if (quadtree_ && quadtree_->root()) quadtree_->root()->collectDisplayLists(discardedLists_);
    quadtree_ = std::make_unique<PathQuadtree>();
    changeCounter_ = 0;
    // Needs the new tree made just above.
    sizeTreeToTerrain();
    profileMarkerPosition_ = P2D(0.0, 0.0);
    markedCount_ = 0;
    displayListsStale_ = false;
    profileDirty_ = false;
    exportAsGPXRoute_ = false;
}

// A plain line with the drawables' own colours; the configured styles are applied only by the
// constructor that takes a kind.
Path::Path() { init(); }

// An unknown kind is accepted: the path is then named as undefined and keeps the drawables' own
// look.
Path::Path(int kind) {
    init();
    kind_ = kind;
    setName(kindName(kind));
    applyKindStyles(kind);
}

void Path::applyKindStyles(int kind) {
    const ConfigManager* cm = ConfigManager::instance();
    struct Look {
        QColor line, point, marking;
        double alpha, width;
    };
    Look look;
    switch (kind) {
        case kLine:
            look = {cm->getPathColor1(), cm->getPathColor2(), cm->getPathColor3(), cm->getPathAlpha(),
                    cm->getPathWidth()};
            break;
        // For an area the configured point size serves as the width factor.
        case kArea:
            look = {cm->getAreaColor(), cm->getAreaPointColor(), cm->getAreaMarkerColor(), cm->getAreaAlpha(),
                    cm->getAreaPointSize()};
            break;
        case kRouting:
            look = {cm->getRoutingPathColor1(), cm->getRoutingPathColor2(), cm->getRoutingPathColor3(),
                    cm->getRoutingPathAlpha(), cm->getRoutingPathWidth()};
            break;
        default:
            // Returns before any setter runs, so an unknown kind changes nothing.
            return;
    }
    // The order of the settings: an area takes its alpha last.
    setPathColor(2, rgba(look.line));
    if (kind != kArea) setAlpha(2, static_cast<float>(look.alpha));
    setPointColor(2, rgba(look.point));
    setMarkingColor(2, rgba(look.marking));
    setPathWidthFactor(look.width);
    if (kind == kArea) setAlpha(2, static_cast<float>(look.alpha));
}

// The new path has no drawables yet, so copyFrom() finds no displays to keep and the copy is not
// shown until someone registers it.
Path::Path(const Path& other) : LCGeoObject(other) { copyFrom(other); }

Path& Path::operator=(const Path& other) {
    // Assigning a path to itself must stop here: copyFrom() clears the points of this path before
    // it reads those of the other.
    if (this != &other) copyFrom(other);
    return *this;
}

Path::~Path() {
    // Comes first, while points, links and drawables are still intact for whoever is notified.
    GeoObjectManager::instance()->notifyDeletingPath(this);
    // The displays have to let go of the drawables before these are destroyed below.
    removeDrawables();
    points_.clear();
    routingPoints_.clear();
    routingParameters_.clear();
    linkedPointIndexes_.clear();
    changedTiles_.clear();
    // The segments' display lists go with the next 3D draw.
    if (quadtree_ && quadtree_->root()) quadtree_->root()->collectDisplayLists(discardedLists_);
    // Follows the collecting above and also takes lists gathered earlier by init().
    geo::retireDisplayLists(discardedLists_);
    quadtree_.reset();
    drawable2D_.reset();
    drawable3D_.reset();
}

// An empty path gives the range 0 to -1, which copies no point.
void Path::copyFrom(const Path& other) { copyPointsFrom(other, 0, other.pointCount() - 1); }

void Path::copyPointsFrom(const Path& other, int first, int last) {
    // A path that is registered keeps its displays for the new drawables.
    DispManager* display2D = drawable2D_ ? drawable2D_->dispManager : nullptr;
    DispManager* display3D = drawable3D_ ? drawable3D_->dispManager : nullptr;
    // The old drawables leave their displays before init() destroys them.
    removeDrawables();
    clearPoints();
    routingPoints_.clear();
    routingParameters_.clear();
    init();
    // Must follow init(), which sets name and object type back to those of a new line.
    LCGeoObject::operator=(other);
    kind_ = other.kind_;
    selected_ = other.selected_;
    profileMarkerVisible_ = false;
    drawable2D_ = other.drawable2D_ ? std::make_unique<PathDrawable2D>(*other.drawable2D_) : nullptr;
    drawable3D_ = other.drawable3D_ ? std::make_unique<PathDrawable3D>(*other.drawable3D_) : nullptr;
    // Set after the drawables have been replaced, so that the new 3D drawable receives the factor
    // too.
    setPathWidthFactor(other.widthFactor_);
    // The range is clamped to the points there are: with 10 points, -2 to 20 becomes 0 to 9. A
    // first index behind the last copies none.
    const int from = std::max(first, 0);
    const int to = std::min(last, other.pointCount() - 1);
    for (int i = from; i <= to; ++i) addPoint(*other.points_[static_cast<size_t>(i)], true);
    routingParameters_ = other.routingParameters_;
    routingPoints_ = other.routingPoints_;
    // The copied drawables came from the other path and must be pointed at this one before a
    // display can draw them.
    attachDrawables();
    // Registers the new drawables only where the old ones were; for an unregistered path both
    // displays are null and nothing happens.
    addDrawables(display2D, display3D);
    setModified(true);
    changeCounter_ += 2;
    updateBridgeHeights();
}

// The caller owns the result.
Path* Path::clone() const {
    Path* p = new Path(*this);
    // A clone is an object of its own, so it needs its own id and must not keep the cloud id of
    // the original.
    p->setId(p->generateId());
    p->setCloudId(QString());
    // Areas keep the tree made during copying; lines and routes get a fresh one with newly set up
    // segments.
    if (kind_ != kArea) {
        p->quadtree_ = std::make_unique<PathQuadtree>();
        p->sizeTreeToTerrain();
        p->resetSegments();
        p->attachDrawables();
    }
    return p;
}

// The caller owns the result. Indexes outside the path are clamped by copyPointsFrom(). Unlike in
// clone(), the tree is set up anew for every kind.
Path* Path::copyRange(int first, int last) const {
    Path* p = new Path();
    p->copyPointsFrom(*this, first, last);
    p->setId(p->generateId());
    p->quadtree_ = std::make_unique<PathQuadtree>();
    p->sizeTreeToTerrain();
    p->resetSegments();
    p->attachDrawables();
    return p;
}

void Path::clearPoints() {
    points_.clear();
    // These entries refer to places in points_, so the two lists are emptied together. Segments
    // and change counter are left to the caller.
    linkedPointIndexes_.clear();
}

// --- Object operations ----------------------------------------------------------------------

void Path::setSelected(bool on) {
    if (drawable2D_) drawable2D_->setSelected(on);
    if (drawable3D_) drawable3D_->style.setSelected(on);
}

bool Path::isSelected() const {
    // True only when both drawables exist and both are selected.
    return drawable2D_ && drawable3D_ && drawable2D_->isSelected() && drawable3D_->style.isSelected();
}

void Path::addDrawables(DispManager* display2D, DispManager* display3D) {
    // A null display is skipped, so a path can be added to one view alone.
    if (drawable2D_ && display2D) geo::addToDisplay(display2D, drawable2D_.get());
    if (drawable3D_ && display3D) geo::addToDisplay(display3D, drawable3D_.get());
}

void Path::removeDrawables() {
    if (drawable2D_) geo::removeFromDisplay(drawable2D_.get());
    if (drawable3D_) geo::removeFromDisplay(drawable3D_.get());
}

void Path::updateProjection() {
    // Longitude and latitude are the lasting position. Writing them back unchanged makes each
    // point renew what it derives from them, and the segments are then built on the result.
    for (auto& p : points_) p->setGeoPosition(p->longitude(), p->latitude());
    buildSegments();
}

bool Path::intersects(const BBox2D& box) const {
    const int n = pointCount();
    // Only edges are tested, not the inside: a box lying wholly within an area, away from its
    // outline, gives false. A path with a single point has no edge and never intersects.
    for (int i = 1; i < n; ++i)
        if (box.intersects(LineSegment2D(pointPosition(i - 1), pointPosition(i)))) return true;
    // An area also has the edge from its last point back to the first, which is not stored as a
    // point.
    if (kind_ == kArea && n > 1 && box.intersects(LineSegment2D(pointPosition(n - 1), pointPosition(0))))
        return true;
    return false;
}

// --- Kind and points ------------------------------------------------------------------------

void Path::setPathDrawTypeValue(int kind) {
    // Changes the kind alone; name and configured styles stay as they are.
    kind_ = kind;
    setModified(true);
}

QString Path::kindName(int kind) {
    switch (kind) {
        case kLine:
            return QCoreApplication::translate("Path", "Linie");
        case kArea:
            return QCoreApplication::translate("Path", "Fläche");
        case kRouting:
            return QCoreApplication::translate("Path", "Routing");
        default:
            return QCoreApplication::translate("Path", "undefiniert");
    }
}

LinkedPathPoint* Path::point(int i) const {
    // Null for an index out of range. The path keeps ownership, so the pointer ends with the
    // point, for instance at clearPoints().
    return validIndex(i) ? points_[static_cast<size_t>(i)].get() : nullptr;
}

// No range check here: the index must lie between 0 and pointCount() - 1.
P2D Path::pointPosition(int i) const { return points_[static_cast<size_t>(i)]->get2DPosition(); }

QList<P2D> Path::pointPositions() const {
    QList<P2D> out;
    out.reserve(pointCount());
    for (const auto& p : points_) out.append(p->get2DPosition());
    return out;
}

// --- Look ----------------------------------------------------------------------------------------

RGBAColor Path::colourOf(int view, bool* ok, RGBAColor PathDrawable2D::*in2D,
                         RGBAColor (PathDrawStyle::*in3D)() const) const {
    // Member pointers let the three colour getters share this code: 2D colours are plain fields,
    // 3D ones come from the style's getter. Any view other than 0 reads 3D. ok, when given, tells
    // a real colour from the black returned without a drawable.
    if (view == 0) {
        if (ok) *ok = drawable2D_ != nullptr;
        return drawable2D_ ? (*drawable2D_).*in2D : kOpaqueBlack;
    }
    if (ok) *ok = drawable3D_ != nullptr;
    return drawable3D_ ? (drawable3D_->style.*in3D)() : kOpaqueBlack;
}

void Path::setColourOf(int view, const RGBAColor& c, RGBAColor PathDrawable2D::*in2D,
                       void (PathDrawStyle::*in3D)(const RGBAColor&)) {
    // The two tests are written as exclusions: view 0 skips 3D, view 1 skips 2D, and 2 passes
    // both.
    if (view != 1 && drawable2D_) (*drawable2D_).*in2D = c;
    if (view != 0 && drawable3D_) (drawable3D_->style.*in3D)(c);
    setModified(true);
}

RGBAColor Path::pathColor(int view, bool* ok) const {
    return colourOf(view, ok, &PathDrawable2D::pathColor, &PathDrawStyle::pathColor);
}

RGBAColor Path::pointColor(int view, bool* ok) const {
    return colourOf(view, ok, &PathDrawable2D::pointColor, &PathDrawStyle::pointColor);
}

RGBAColor Path::markingColor(int view, bool* ok) const {
    return colourOf(view, ok, &PathDrawable2D::markingColor, &PathDrawStyle::markingColor);
}

void Path::setPathColor(int view, const RGBAColor& c) {
    setColourOf(view, c, &PathDrawable2D::pathColor, &PathDrawStyle::setPathColor);
    // Raised for view 0 as well, although only the 3D lists hold the colour.
    displayListsStale_ = true;
}

void Path::setPointColor(int view, const RGBAColor& c) {
    setColourOf(view, c, &PathDrawable2D::pointColor, &PathDrawStyle::setPointColor);
    displayListsStale_ = true;
}

void Path::setMarkingColor(int view, const RGBAColor& c) {
    // The marking colour is drawn in 2D only: the 3D lists stay.
    setColourOf(view, c, &PathDrawable2D::markingColor, &PathDrawStyle::setMarkingColor);
}

float Path::alpha(int view, bool* ok) const {
    if (view == 0) {
        if (ok) *ok = drawable2D_ != nullptr;
        // Without a drawable the answer is 0, fully transparent, whereas the colour getters answer
        // opaque black.
        return drawable2D_ ? drawable2D_->alpha : 0.0f;
    }
    if (ok) *ok = drawable3D_ != nullptr;
    return drawable3D_ ? static_cast<float>(drawable3D_->style.alpha()) : 0.0f;
}

void Path::setAlpha(int view, float a) {
    if (view != 1 && drawable2D_) drawable2D_->alpha = a;
    if (view != 0 && drawable3D_) drawable3D_->style.setAlpha(a);
    displayListsStale_ = true;
    setModified(true);
}

void Path::setPathWidthFactor(double factor) {
    // Kept in the path itself, so the factor outlives a replaced drawable. Unlike the colour and
    // alpha setters, this one does not mark the path as modified.
    widthFactor_ = factor;
    displayListsStale_ = true;
    if (drawable3D_) drawable3D_->style.setWidthFactor(static_cast<float>(factor));
}

void Path::setAntialiasing(bool on) {
    if (drawable2D_) drawable2D_->antialiasing = on;
    if (drawable3D_) drawable3D_->antialiasing = on;
    setModified(true);
    changeCounter_ += 2;
}

bool Path::antialiasing(int view) const {
    const bool a2 = drawable2D_ && drawable2D_->antialiasing;
    const bool a3 = drawable3D_ && drawable3D_->antialiasing;
    switch (view) {
        case 0:
            return a2;
        case 1:
            return a3;
        case 2:
            // For both views the answer is true only if both use it; a mixed state reads as off.
            return a2 && a3;
        default:
            return false;
    }
}

void Path::setProfileMarkerVisible(bool on) {
    profileMarkerVisible_ = on;
    displayListsStale_ = true;
}

void Path::setProfileMarkerPosition(const P2D& p) {
    profileMarkerPosition_ = p;
    // Marked stale even while the marker is hidden.
    displayListsStale_ = true;
}

// --- Geometry ------------------------------------------------------------------------------------

double Path::length() const {
    // The open line only: the way back to the start is left to perimeter(). Fewer than two points
    // give 0.
    double sum = 0.0;
    for (int i = 1; i < pointCount(); ++i) sum += distance(pointPosition(i - 1), pointPosition(i));
    return sum;
}

double Path::perimeter() const {
    const int n = pointCount();
    if (n < 2) return 0.0;
    // Two points count their distance twice, out and back.
    return length() + distance(pointPosition(n - 1), pointPosition(0));
}

double Path::area() const {
    const int n = pointCount();
    if (n < 2) return 0.0;
    // Adds the signed trapezoid between each edge and the x axis. For the square (0,0), (1000,0),
    // (1000,1000), (0,1000) only the top edge counts: (1000 + 1000) * (1000 - 0) / 2 = 1000000,
    // which the division below turns into 1.
    double sum = 0.0;
    P2D prev = pointPosition(0);
    for (int i = 1; i < n; ++i) {
        const P2D cur = pointPosition(i);
        sum += (cur.y + prev.y) * (prev.x - cur.x) / 2.0;
        prev = cur;
    }
    const P2D first = pointPosition(0);
    // The closing edge from the last point to the first; without it the sum would depend on where
    // the origin lies.
    sum += (first.y + prev.y) * (prev.x - first.x) / 2.0;
    // The sign only tells the direction of travel, so it is dropped. Loops of a self-crossing
    // outline that run in opposite directions cancel each other out.
    return std::fabs(sum) / 1000000.0;
}

double Path::markedLength() const {
    // An edge counts only if both its ends are marked: with points 1, 2 and 4 marked, just the
    // edge from 1 to 2 is added.
    double sum = 0.0;
    for (int i = 1; i < pointCount(); ++i)
        if (points_[static_cast<size_t>(i - 1)]->isMarked() && points_[static_cast<size_t>(i)]->isMarked())
            sum += distance(pointPosition(i - 1), pointPosition(i));
    return sum;
}

BBox2D Path::boundingBox() const {
    // Without points the result is the box as its default constructor leaves it.
    BBox2D box;
    for (const auto& p : points_) box.add(p->get2DPosition());
    return box;
}

BBox2D Path::geoBoundingBox() const {
    BBox2D box;
    // In longitude and latitude, not in the 2D coordinates of boundingBox().
    for (const auto& p : points_) box.add(p->geoPosition());
    return box;
}

int Path::nearestPointIndex(const P2D& position, double radius) const {
    if (points_.empty()) return -1;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < pointCount(); ++i) {
        const double d = distance(pointPosition(i), position);
        // The strict comparison lets the first of equally near points win, so on a closed track
        // the start is found rather than the end. A distance that is not a number never wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    const float eye = static_cast<float>(geo::eyeHeight(drawable2D_ ? drawable2D_->dispManager : nullptr));
    // The reach grows with the eye height, so the same radius covers more ground when zoomed out.
    // Eye height 1000 and radius 5 give 83.3, cut to 83 below; a point 83.2 away is then missed.
    double threshold = static_cast<double>(eye) / 60.0 * radius;
    // Truncated to an integer, as far as an integer reaches.
    threshold = std::isfinite(threshold) ? std::clamp(threshold, -2.0e9, 2.0e9) : 0.0;
    const int limit = static_cast<int>(threshold);
    return best < 0 || bestDistance > limit ? -1 : best;
}

bool Path::isNearPoint2D(double x, double y, int i) const {
    return drawable2D_ && drawable2D_->isNearPoint(P2D(x, y), i);
}

// Makes a pair of queries from one test. On a path without points the "all" query is true and the
// "any" query false, so a caller that needs data must look at the number of points as well.
#define GLIDORA_PATH_QUERY(All, Any, test)                                                         \
    bool Path::All() const {                                                                       \
        return std::all_of(points_.begin(), points_.end(), [](const auto& p) { return p->test; }); \
    }                                                                                              \
    bool Path::Any() const {                                                                       \
        return std::any_of(points_.begin(), points_.end(), [](const auto& p) { return p->test; }); \
    }
// The test is pasted behind "p->", so it cannot begin with a negation; hence the comparison with
// false.
GLIDORA_PATH_QUERY(allPointsHaveTime, anyPointHasTime, getDateTime().isNull() == false)
GLIDORA_PATH_QUERY(allPointsHaveHeight, anyPointHasHeight, hasHeight())
GLIDORA_PATH_QUERY(allPointsHaveSpeed, anyPointHasSpeed, hasSpeed())
GLIDORA_PATH_QUERY(allPointsHavePulse, anyPointHasPulse, hasPulse())
GLIDORA_PATH_QUERY(allPointsHaveWatt, anyPointHasWatt, hasWatt())
GLIDORA_PATH_QUERY(allPointsHaveRPM, anyPointHasRPM, hasRPM())
GLIDORA_PATH_QUERY(allPointsHaveInclination, anyPointHasInclination, hasInclination())
#undef GLIDORA_PATH_QUERY

// --- Routing data ------------------------------------------------------------------------------------

bool Path::takeChangedRoutingPointName(std::string& out) {
    // Hands out one name per call and clears its flag, so calling until false is returned yields
    // each hit once.
    for (RoutingPathPoint& p : routingPoints_) {
        if (p.symbolHit) {
            out = p.name();
            p.symbolHit = false;
            return true;
        }
    }
    return false;
}

bool Path::routingParameter(int i, std::string& key, int& value) const {
    // On false, key and value are left untouched.
    if (i < 0 || i >= routingParameterCount()) return false;
    key = routingParameters_[static_cast<size_t>(i)].key;
    value = routingParameters_[static_cast<size_t>(i)].value;
    return true;
}

void Path::setRoutingParameter(const std::string& key, int value) {
    // A known key keeps its place and only changes its value; a new one goes to the end. Keys set
    // this way stay unique.
    for (RoutingPathParameter& p : routingParameters_)
        if (p.key == key) {
            p.value = value;
            return;
        }
    routingParameters_.emplace_back(key, value);
}

// --- 3D bookkeeping ------------------------------------------------------------------------------------

void Path::attachDrawables() {
    // Needed whenever the drawables were copied or loaded. The raised counter makes the change
    // visible even if no point moved.
    if (drawable2D_) drawable2D_->setPath(this);
    if (drawable3D_) drawable3D_->setPath(this);
    changeCounter_ += 2;
}

void Path::geometryChanged(bool suppress) {
    // For callers that change many points in a row: they suppress each step and do the two updates
    // below themselves at the end.
    if (suppress) return;
    changeCounter_ += 2;
    updateBridgeHeights();
}

void Path::update3D(bool rebuild) {
    if (drawable3D_) displayListsStale_ = true;
    changeCounter_ += 2;
    // Only a change to the points or segments needs this; a change of look is served by the stale
    // lists alone.
    if (rebuild) buildSegments();
}

// --- Snapshots ------------------------------------------------------------------------------------------

PathMemento Path::createMemento() const {
    PathMemento m;
    bool ok = false;
    // The look is read from the 3D view. Values that differ in 2D are held by the drawables' text
    // recorded at the end.
    m.styleValue = alpha(1, &ok);
    m.markingColor = markingColor(1);
    m.pointColor = pointColor(1);
    m.pathColor = pathColor(1);
    m.widthFactor = widthFactor_;
    m.name = name();
    m.link = link();
    m.remark = remark();
    m.id = id();
    m.geoObjectType = geoObjectType();
    m.priority = priority();
    m.locked = isLocked();
    m.kind = kind_;
    m.selectedPoint = selected_;
    const CoordManager* cm = CoordManager::instance();
    m.points.reserve(points_.size());
    for (const auto& p : points_) {
        PathPointMemento pm;
        pm.link = p->link();
        pm.lon = p->longitude();
        pm.lat = p->latitude();
        // Computed anew from longitude and latitude. restoreMemento() places the points by the
        // geographic pair and does not read x and y.
        const P2D xy = cm->convertGeoTo2D(pm.lon, pm.lat, true);
        pm.x = xy.x;
        pm.y = xy.y;
        pm.time = p->getDateTime();
        // Each measured value is recorded along with its flag, so a missing value stays distinct
        // from a real 0.
        pm.hasHeight = p->hasHeight();
        pm.height = p->height();
        pm.hasInclination = p->hasInclination();
        pm.inclination = p->inclination();
        pm.hasSpeed = p->hasSpeed();
        pm.speed = p->speed();
        pm.hasPulse = p->hasPulse();
        pm.pulse = p->pulse();
        pm.hasWatt = p->hasWatt();
        pm.watt = p->watt();
        pm.hasRPM = p->hasRPM();
        pm.rpm = p->rpm();
        pm.hasLinkId = p->hasLinkId();
        pm.linkId = p->linkId();
        pm.bridgeMode = p->bridgeMode();
        pm.marked = p->isMarked();
        m.points.push_back(std::move(pm));
    }
    for (const RoutingPathPoint& r : routingPoints_) {
        RoutingPathPointMemento rm;
        rm.name = r.name();
        rm.nameByUser = r.nameByUser;
        rm.pathIndex = r.pathIndex;
        const P2D pos = r.position();
        rm.x = pos.x;
        rm.y = pos.y;
        const P2D user = r.userPosition();
        rm.userX = user.x;
        rm.userY = user.y;
        rm.lon = r.geoPosition.x;
        rm.lat = r.geoPosition.y;
        rm.userLon = r.geoUserPosition.x;
        rm.userLat = r.geoUserPosition.y;
        m.routingPoints.push_back(std::move(rm));
    }
    for (const RoutingPathParameter& r : routingParameters_) {
        RoutingPathParameterMemento rm;
        rm.key = r.key;
        rm.value = r.value;
        m.routingParameters.push_back(std::move(rm));
    }
    // Uses the same writer as the file, so whatever saveDrawables() stores is covered by the
    // snapshot too.
    m.drawables = recordText([this](XML_File& e) { saveDrawables(e); });
    return m;
}

bool Path::restoreMemento(const PathMemento& m) {
    // Sets both views to the recorded 3D look at first; loading the drawables' text further down
    // brings back what differs in 2D. That order must stay.
    setAlpha(2, m.styleValue);
    setPointColor(2, m.pointColor);
    setMarkingColor(2, m.markingColor);
    setPathColor(2, m.pathColor);
    setPathWidthFactor(m.widthFactor);
    setName(m.name);
    setLink(m.link);
    setPriority(m.priority);
    // Set before the links are handled below, since these register the path under id().
    setId(m.id);
    setLocked(m.locked);
    setRemark(m.remark);
    // Compared before kind_ is overwritten; it is the return value.
    const bool kindChanged = kind_ != m.kind;
    kind_ = m.kind;
    setModified(true);

    GeoObjectManager* gom = GeoObjectManager::instance();
    // The ids are gathered first, because unlinkPoints() changes the very points being looped
    // over.
    std::vector<LCGUID> linked;
    for (const auto& p : points_)
        if (p->hasLinkId()) linked.push_back(p->linkId());
    for (LCGUID linkId : linked) {
        // Both sides of a link are released: the object forgets this path, then the points forget
        // the object. The object may no longer exist, and then only the points are handled.
        if (LCGeoObject* o = gom->findObjectById(linkId)) o->removeLink(id());
        unlinkPoints(linkId);
    }
    clearPoints();
    for (const PathPointMemento& pm : m.points) {
        PathPoint p;
        p.setLink(pm.link);
        p.setGeoPosition(pm.lon, pm.lat);
        p.setDateTime(pm.time);
        p.setHeight(pm.height);
        // The flag is set after its value, here and for the values below, so the recorded flag
        // stands whatever the value's setter does to it.
        p.setHasHeight(pm.hasHeight);
        p.setInclination(pm.inclination);
        p.setHasInclination(pm.hasInclination);
        p.setSpeed(pm.speed);
        p.setHasSpeed(pm.hasSpeed);
        p.setPulse(pm.pulse);
        p.setHasPulse(pm.hasPulse);
        p.setWatt(pm.watt);
        p.setHasWatt(pm.hasWatt);
        p.setRPM(pm.rpm);
        p.setHasRPM(pm.hasRPM);
        if (pm.hasLinkId) {
            p.setLinkId(pm.linkId);
            // Renews the object's side of the link, which was removed above.
            if (LCGeoObject* o = gom->findObjectById(pm.linkId)) o->addLink(id());
        }
        p.setBridgeMode(pm.bridgeMode);
        p.setMarked(pm.marked);
        addPoint(p, true);
    }
    routingPoints_.clear();
    for (const RoutingPathPointMemento& rm : m.routingPoints) {
        RoutingPathPoint r;
        r.setName(rm.name);
        r.nameByUser = rm.nameByUser;
        r.pathIndex = rm.pathIndex;
        r.geoPosition = P2D(rm.lon, rm.lat);
        r.geoUserPosition = P2D(rm.userLon, rm.userLat);
        routingPoints_.push_back(r);
    }
    routingParameters_.clear();
    for (const RoutingPathParameterMemento& rm : m.routingParameters)
        routingParameters_.emplace_back(rm.key, rm.value);

    // Must wait until the points are back, as must the selection, whose index refers to them.
    collectLinkedPoints();
    setSelectedPoint(m.selectedPoint, true);
    // The drawables' other values (widths, styles, the 3D line) as they were.
    readRecordText(m.drawables, [this](XML_File& e) { loadDrawables(e); });
    attachDrawables();
    changeCounter_ += 2;
    setLastChangeKind(kNoRun);
    updateBridgeHeights();
    buildSegments();
    return kindChanged;
}

// --- XML
// ----------------------------------------------------------------------------------------------------

void Path::save(XML_File& e) {
    LCGeoObject::save(e);
    e.writeDouble(QStringLiteral("PathWidthFactor"), widthFactor_);
    // A route is stored as a line with an extra flag: kRouting writes the draw type kLine and
    // IsRoutingPath true, which load() joins again.
    if (kind_ == kRouting) e.writeBool(QStringLiteral("IsRoutingPath"), true);
    e.writeInt(QStringLiteral("PathDrawType"), kind_ == kRouting ? kLine : kind_);
    XML_File list = e.addElement(QStringLiteral("PathPoints"));
    list.setCheckUniqueNames(false);
    // Points off the globe (never read from a file, but a conversion may
    // give them) are left out: the file gets no "nan".
    auto onGlobe = [this](int i) {
        const PathPoint& p = *points_[static_cast<size_t>(i)];
        return geocheck::validPosition(p.longitude(), p.latitude());
    };
    // The count must match the entries really written. With five points, one of them off the
    // globe, the file gets count 4 and indexes 0 to 3.
    int kept = 0;
    for (int i = 0; i < pointCount(); ++i) kept += onGlobe(i) ? 1 : 0;
    list.writeInt(QStringLiteral("count"), kept);
    for (int i = 0, written = 0; i < pointCount(); ++i) {
        if (!onGlobe(i)) continue;
        // Numbered by written, not by i: load() asks for each index below the count and gives up
        // at a gap.
        XML_File entry = list.addListElement(QStringLiteral("Point"), written++);
        points_[static_cast<size_t>(i)]->save(entry);
    }
    saveDrawables(e);
    const CoordManager* cm = CoordManager::instance();
    e.setCheckUniqueNames(false);
    e.writeInt(QStringLiteral("RoutingPointCount"), routingPointCount());
    for (int i = 0; i < routingPointCount(); ++i) {
        const RoutingPathPoint& r = routingPoints_[static_cast<size_t>(i)];
        XML_File entry = e.addListElement(QStringLiteral("RoutingPoint"), i);
        // The grid position is written with the origin added. It serves load() only when the
        // geographic position is missing.
        entry.writeP2D(QStringLiteral("position"), cm->addOrigin(r.position()));
        entry.writeP2D(QStringLiteral("geoPosition"), r.geoPosition);
        entry.writeBool(QStringLiteral("nameByUser"), r.nameByUser);
        entry.writeString(QStringLiteral("name"), latin1Text(r.name()));
        entry.writeP2D(QStringLiteral("userPosition"), cm->addOrigin(r.userPosition()));
        entry.writeP2D(QStringLiteral("geoUserPosition"), r.geoUserPosition);
        entry.writeInt(QStringLiteral("pathIndex"), r.pathIndex);
    }
    e.writeInt(QStringLiteral("RoutingParameterCount"), routingParameterCount());
    for (int i = 0; i < routingParameterCount(); ++i) {
        const RoutingPathParameter& r = routingParameters_[static_cast<size_t>(i)];
        XML_File entry = e.addListElement(QStringLiteral("RoutingParameter"), i);
        entry.writeString(QStringLiteral("key"), latin1Text(r.key));
        entry.writeInt(QStringLiteral("value"), r.value);
    }
}

void Path::saveDrawables(XML_File& e) const {
    // A missing drawable writes no element, which loadDrawables() accepts.
    if (drawable2D_) {
        XML_File d = e.addElement(QStringLiteral("PathDrawable2D"));
        drawable2D_->save(d);
    }
    if (drawable3D_) {
        XML_File d = e.addElement(QStringLiteral("PathDrawable3D"));
        drawable3D_->save(d);
    }
}

bool Path::loadDrawables(XML_File& e) {
    XML_File d2 = e.getElement(QStringLiteral("PathDrawable2D"), true);
    // An absent element is no error and leaves the drawable as it is; only one that is present but
    // cannot be loaded gives false.
    if (d2.isValid() && drawable2D_ && !drawable2D_->load(d2)) return false;
    XML_File d3 = e.getElement(QStringLiteral("PathDrawable3D"), true);
    if (d3.isValid() && drawable3D_ && !drawable3D_->load(d3)) return false;
    return true;
}

bool Path::load(XML_File& element) {
    XML_File e(element);
    e.setDirectValues(true);
    LCGeoObject::load(e);
    // From here on values go straight into the path, so a false result leaves it partly filled.
    // Points are added to those already there; the path is expected to be empty.
    setPathWidthFactor(e.readDouble(QStringLiteral("PathWidthFactor"), widthFactor_));
    int kind = e.readInt(QStringLiteral("PathDrawType"), 0);
    // The flag is consulted only for a line, the draw type under which save() stores routes.
    if (kind == kLine && e.readBool(QStringLiteral("IsRoutingPath"), false)) kind = kRouting;
    if (kind != kLine && kind != kArea && kind != kRouting) return false;
    kind_ = kind;

    XML_File list = e.getElement(QStringLiteral("PathPoints"), true);
    if (!list.isValid()) return false;
    const int count = list.readInt(QStringLiteral("count"), 0);
    for (int i = 0; i < count; ++i) {
        XML_File entry = list.getListElement(QStringLiteral("Point"), i);
        // Points are treated strictly, unlike the routing entries below: one missing or invalid
        // point ends the load.
        if (!entry.isValid()) return false;
        PathPoint p;
        p.load(entry);
        if (!geocheck::validPoint(p)) return false;
        addPoint(p, true);
    }
    if (!loadDrawables(e)) return false;

    // A count beyond the entries present does not cost the user the line:
    // a missing entry gives a routing point or option with the defaults.
    // Only a count above any real route's is no count at all; then just the
    // entries present are read.
    const CoordManager* cm = CoordManager::instance();
    routingPoints_.clear();
    const int routingCount = routingEntryCount(e, QStringLiteral("RoutingPointCount"),
                                               QStringLiteral("RoutingPoint"));
    for (int i = 0; i < routingCount; ++i) {
        XML_File entry = e.getListElement(QStringLiteral("RoutingPoint"), i);
        RoutingPathPoint r;
        const P2D geo = entry.readP2D(QStringLiteral("geoPosition"), P2D(kNoGeo, 0.0));
        // The default longitude of -1000 lies below the limit, so a missing entry falls through to
        // the grid position. A stored longitude of 9.1 is used directly.
        if (geo.x >= -360.0)
            r.geoPosition = geo;
        else
            r.setPosition(cm->subtractOrigin(entry.readP2D(QStringLiteral("position"), P2D(0.0, 0.0))));
        r.nameByUser = entry.readBool(QStringLiteral("nameByUser"), false);
        r.setName(latin1Bytes(entry.readString(QStringLiteral("name"), QString())));
        const P2D geoUser = entry.readP2D(QStringLiteral("geoUserPosition"), P2D(kNoGeo, 0.0));
        if (geoUser.x >= -360.0)
            r.geoUserPosition = geoUser;
        else
            r.setUserPosition(entry.readP2D(QStringLiteral("userPosition"), P2D(0.0, 0.0)));
        r.pathIndex = entry.readInt(QStringLiteral("pathIndex"), 0);
        routingPoints_.push_back(r);
    }
    routingParameters_.clear();
    const int parameterCount = routingEntryCount(e, QStringLiteral("RoutingParameterCount"),
                                                 QStringLiteral("RoutingParameter"));
    for (int i = 0; i < parameterCount; ++i) {
        XML_File entry = e.getListElement(QStringLiteral("RoutingParameter"), i);
        routingParameters_.emplace_back(latin1Bytes(entry.readString(QStringLiteral("key"), QString())),
                                        entry.readInt(QStringLiteral("value"), 0));
    }
    attachDrawables();
    // Comes after the reading, because steps on the way may mark the path as modified; a path just
    // read counts as unchanged.
    setModified(false);
    changeCounter_ += 2;
    updateBridgeHeights();
    return true;
}

// Label geometry of street-name positions, the candidate queue and the
// placement pass, and the production of label positions along streets.
#include "features/StreetLabels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/Feature.h"
#include "features/FeatureManager.h"
#include "features/FeatureText.h"
#include "features/NamePosition.h"
#include "render/streets/StreetShape.h"

namespace {

// Owns its own copy of the position. An accepted candidate is moved from the queue into the placed
// list, and a rejected one is dropped with the queue.
struct LabelCandidate {
    std::string text;
    std::unique_ptr<SimpleNamePosition> position;
};

// The order is the priority: the placement pass goes from front to back, and a label accepted
// earlier blocks later ones that conflict with it.
std::deque<LabelCandidate>& candidates() {
    static std::deque<LabelCandidate> queue;
    return queue;
}

// Kept between passes so that an unchanged view can be redrawn without placing again.
std::vector<LabelCandidate>& placedLabels() {
    static std::vector<LabelCandidate> placed;
    return placed;
}

// Set while the placement pass draws newly accepted labels.
bool& placing() {
    static bool on = false;
    return on;
}

double length(const V2D& v) { return std::hypot(v.x, v.y); }
double dotOf(const V2D& a, const V2D& b) { return a.x * b.x + a.y * b.y; }

// Shift along and across in units of the extents, by alignment code.
void alignmentShift(int code, double& f, double& e) {
    // The code is a sum of two parts: 0, 1 or 2 shifts along by 0, half or the whole extent, and
    // 0, 4 or 8 does the same across. So 5 = 1 + 4 centres the label on the anchor, and 6 = 2 + 4
    // ends it there, centred across. Other codes, such as 3 or 7, give no shift.
    switch (code) {
        case 1:
            f = -0.5, e = 0.0;
            break;
        case 2:
            f = -1.0, e = 0.0;
            break;
        case 4:
            f = 0.0, e = -0.5;
            break;
        case 5:
            f = -0.5, e = -0.5;
            break;
        case 6:
            f = -1.0, e = -0.5;
            break;
        case 8:
            f = 0.0, e = -1.0;
            break;
        case 9:
            f = -0.5, e = -1.0;
            break;
        case 10:
            f = -1.0, e = -1.0;
            break;
        default:
            f = 0.0, e = 0.0;
            break;
    }
}

// Level 16 divides the root box into 65536 cells per axis.
constexpr int kCellKeyLevel = 16;

}  // namespace

// ---------------------------------------------------------------- designs

const StreetNameDesign* streetNameDesign(int subType) {
    // Built once, at the first call. Entries not assigned here keep the defaults of
    // StreetNameDesign, yet a pointer to them is still returned.
    static const std::array<StreetNameDesign, 20> table = [] {
        std::array<StreetNameDesign, 20> t;
        const RGBAColor black(0, 0, 0, 1);
        t[2].plateColour = RGBAColor(0, 0, 1, 1);
        t[2].textColour = RGBAColor(1, 1, 1, 1);
        t[3].plateColour = RGBAColor(1, 1, 0, 1);
        t[14].plateColour = RGBAColor(1, 0.5f, 0.1f, 1);
        t[15].plateColour = RGBAColor(1, 0.2f, 0, 1);
        t[16].plateColour = RGBAColor(1, 0.1f, 0.1f, 1);
        t[17].plateColour = RGBAColor(0.7f, 0.6f, 1, 1);
        t[18].plateColour = RGBAColor(0.75f, 0.55f, 1, 1);
        t[19].plateColour = RGBAColor(0.9f, 0.5f, 1, 1);
        for (int i : {3, 14, 15, 16, 17, 18, 19}) t[size_t(i)].textColour = black;
        return t;
    }();
    return subType >= 0 && subType < 20 ? &table[size_t(subType)] : nullptr;
}

// A zoom of 0 or less gives 0 instead of a division by zero, and anchorOffset then applies no
// shift. For example, view scale 60 and zoom 2 give 60 / 60 * 1000 / 2 = 500.
double streetLabelScale() {
    const double zoom = FeatureManager::zoomLevel();
    return zoom > 0.0 ? FeatureManager::viewScale() / 60.0 * 1000.0 / zoom : 0.0;
}

// --------------------------------------------------------------- cell keys

LabelCellKey LabelCellKey::of(const P2D& p, int level, const BBox2D& root) {
    const double w = root.max.x - root.min.x, h = root.max.y - root.min.y;
    // The negated comparisons also reject NaN extents. Level 31 is the limit so that the index and
    // the shifts in common and contains stay within 32 bits.
    if (level < 0 || level > 31 || !(w > 0.0) || !(h > 0.0) || !root.contains(p)) return {};
    const double n = std::ldexp(1.0, level);
    const double cells = n - 1.0;  // the root's far edge belongs to the last cell
    LabelCellKey k;
    // At level 2 with a root from 0 to 100, x = 60 gives floor(4 * 0.6) = 2, while x = 100 gives 4
    // and is held at 3.
    k.x = std::uint32_t(std::min(cells, std::floor(n * (p.x - root.min.x) / w)));
    k.y = std::uint32_t(std::min(cells, std::floor(n * (p.y - root.min.y) / h)));
    k.level = level;
    return k;
}

// Halving an index gives the parent cell, so the deeper key is first raised to the level of the
// other, then both climb until they meet. With equal y, x = 5 and x = 6 at level 3 become 2 and 3,
// then 1 and 1, so the result is at level 1.
LabelCellKey LabelCellKey::common(LabelCellKey a, LabelCellKey b) {
    if (a.level > b.level) std::swap(a, b);
    const int drop = b.level - a.level;
    b.x >>= drop;
    b.y >>= drop;
    b.level = a.level;
    while ((a.x != b.x || a.y != b.y) && a.level > 0) {
        a.x >>= 1, a.y >>= 1, --a.level;
        b.x >>= 1, b.y >>= 1, --b.level;
    }
    return a;
}

bool LabelCellKey::contains(const LabelCellKey& o) const {
    if (o.level < level) return false;
    const int drop = o.level - level;
    // Shifting raises the other cell to this level: cell 5 at level 3 lies in cell 2 at level 2,
    // because 5 >> 1 is 2.
    return (o.x >> drop) == x && (o.y >> drop) == y;
}

// -------------------------------------------------------- label geometry

void SimpleNamePosition::setLabelSize(double width, double height) {
    // Must be called before computeRectangle, which keeps its first result and does not notice a
    // later change of size.
    extentAlong_ = 1.25 * width;
    extentAcross_ = 1.3 * height;
}

BBox2D SimpleNamePosition::labelBox(const char* text) const {
    (void)text;
    const double len = length(direction_);
    if (len < 0.0001) return BBox2D();
    // v is u turned by a quarter, so the extents along and across the reading direction can be
    // applied separately. The alignment is not considered in this box.
    const V2D u(direction_.x / len, direction_.y / len), v(-u.y, u.x);
    const P2D a = anchor_;
    const P2D b(a.x + extentAlong_ * u.x, a.y + extentAlong_ * u.y);
    const P2D c(b.x + extentAcross_ * v.x, b.y + extentAcross_ * v.y);
    const P2D d(a.x + extentAcross_ * v.x, a.y + extentAcross_ * v.y);
    BBox2D box(a, b, c);
    box.add(d);
    return box;
}

double SimpleNamePosition::overhang(bool flag) const {
    const double len = length(direction_);
    if (!flag || len < 0.001 || extentAlong_ < 0.001) return 1000.0;
    // The share by which the label is longer than its direction vector: 120 over a vector of 100
    // gives 0.2, and a shorter label gives 0. The value 1000 above is returned when there is no
    // usable length to compare.
    return std::max(0.0, extentAlong_ / len - 1.0);
}

V2D SimpleNamePosition::anchorOffset(const V2D& direction) const {
    const double len = length(direction);
    if (len < 0.001 || streetLabelScale() < 0.0001) return V2D(0.0, 0.0);
    const V2D u(direction.x / len, direction.y / len), v(-u.y, u.x);
    double f = 0.0, e = 0.0;
    alignmentShift(alignment_, f, e);
    // With code 5, a direction along x and extents of 100 by 20, the offset is (-50, -10), which
    // puts the anchor at the centre of the rectangle.
    return V2D(f * extentAlong_ * u.x + e * extentAcross_ * v.x,
               f * extentAlong_ * u.y + e * extentAcross_ * v.y);
}

void SimpleNamePosition::computeRectangle() {
    if (rectangleDone_) return;
    const double len = length(direction_);
    // A tiny direction is scaled instead of divided by its length, so a zero vector causes no NaN.
    // It stays zero, and all four corners then fall on the anchor.
    const V2D u = len < 0.0001 ? V2D(direction_.x * 1000.0, direction_.y * 1000.0)
                               : V2D(direction_.x / len, direction_.y / len);
    const V2D v(-u.y, u.x);
    const V2D off = anchorOffset(u);
    const P2D s(anchor_.x + off.x, anchor_.y + off.y);
    corners_[0] = s;
    corners_[1] = P2D(s.x + extentAlong_ * u.x, s.y + extentAlong_ * u.y);
    corners_[2] = P2D(corners_[1].x + extentAcross_ * v.x, corners_[1].y + extentAcross_ * v.y);
    corners_[3] = P2D(s.x + extentAcross_ * v.x, s.y + extentAcross_ * v.y);
    // Normal i belongs to the edge from corner i to the next corner and points outward. intersects
    // pairs them by index, so the two orders must change together.
    normals_[0] = V2D(-v.x, -v.y);
    normals_[1] = u;
    normals_[2] = v;
    normals_[3] = V2D(-u.x, -u.y);
    // Taken before the loop, since the loop overwrites the corners it is computed from. Each
    // corner then moves outward by a tenth of its distance, so 100 by 20 becomes 110 by 22 and the
    // normals stay valid.
    const P2D centre((corners_[0].x + corners_[2].x) / 2.0, (corners_[0].y + corners_[2].y) / 2.0);
    for (P2D& c : corners_) c = P2D(c.x + 0.1 * (c.x - centre.x), c.y + 0.1 * (c.y - centre.y));
    const BBox2D root = FeatureManager::instance()->bbox();
    // The key is narrowed to the deepest cell that holds all four corners. A corner outside the
    // root box yields (0, 0, 0), which pulls the key up to the root cell; that cell contains every
    // other, so the early exit in intersects does not apply.
    LabelCellKey key = LabelCellKey::of(corners_[0], kCellKeyLevel, root);
    for (int i = 1; i < 4; ++i)
        key = LabelCellKey::common(key, LabelCellKey::of(corners_[i], kCellKeyLevel, root));
    cellKey_ = key;
    rectangleDone_ = true;
}

bool SimpleNamePosition::intersects(const char* text, NamePosition* otherBase, const char* otherText) {
    // Whatever cannot be compared counts as a conflict, so the candidate is not placed.
    if (!otherBase || otherBase->positionKind() != 1 || !text || !otherText) return true;
    auto* other = static_cast<SimpleNamePosition*>(otherBase);
    computeRectangle();
    other->computeRectangle();
    // Two cells are either nested or separate. If neither holds the other, the rectangles inside
    // them cannot overlap and the corner tests are skipped.
    if (!cellKey_.contains(other->cellKey_) && !other->cellKey_.contains(cellKey_)) return false;

    P2D theirs[4];
    // The corners are copied because the enlargement for equal names must not alter the cached
    // rectangle of the placed label.
    for (int i = 0; i < 4; ++i) theirs[i] = other->corners_[i];
    if (std::strcmp(text, otherText) == 0) {
        // The same name must keep sixteen times the placed label's size away.
        P2D m(0.0, 0.0);
        for (const P2D& c : theirs) m = P2D(m.x + c.x / 4.0, m.y + c.y / 4.0);
        for (P2D& c : theirs) c = P2D(m.x + 16.0 * (c.x - m.x), m.y + 16.0 * (c.y - m.y));
    }
    // Two convex shapes are apart when an edge of one has the whole other shape on its outer side.
    // A dot product of 0 or more puts a corner there, so rectangles that merely touch do not
    // conflict: an edge at x = 10 with normal (1, 0) separates corners whose x is 10 or more.
    auto separates = [](const P2D* corners, const V2D* normals, const P2D* others) {
        for (int i = 0; i < 4; ++i) {
            bool all = true;
            for (int k = 0; k < 4 && all; ++k)
                all = dotOf(V2D(others[k].x - corners[i].x, others[k].y - corners[i].y), normals[i]) >= 0.0;
            if (all) return true;
        }
        return false;
    };
    // The edges of both rectangles have to be tried, since with rotated labels the separating edge
    // may belong to just one of them. Scaling about the centre keeps directions, so the stored
    // normals also fit the enlarged corners.
    if (separates(corners_, normals_, theirs)) return false;
    if (separates(theirs, other->normals_, corners_)) return false;
    return true;
}

BBox2D SimpleNamePosition::placedBox(double grow) {
    computeRectangle();
    P2D m(0.0, 0.0);
    for (const P2D& c : corners_) m = P2D(m.x + c.x / 4.0, m.y + c.y / 4.0);
    BBox2D box;
    for (const P2D& c : corners_)
        box.add(grow == 1.0 ? c : P2D(m.x + grow * (c.x - m.x), m.y + grow * (c.y - m.y)));
    return box;
}

bool SimpleNamePosition::drawLabel(const char* text) {
    FeatureManager* manager = FeatureManager::instance();
    // A hidden street type counts as handled and returns true; false is kept for a missing text or
    // a direction too short to draw along.
    if (!manager->isStreetTypeVisible(subType_)) return true;
    if (!text || length(direction_) < 0.001) return false;
    FeatureText* ft = FeatureText::instance();
    if (const StreetNameDesign* d = streetNameDesign(subType_)) {
        ft->setTextColour(d->textColour);
        ft->setPlateColour(d->plateColour);
        ft->setPlateOpacity(d->plateOpacity);
    }
    const V2D off = anchorOffset(direction_);
    ft->drawLabel(anchor_.x + off.x, anchor_.y + off.y, direction_.x, direction_.y, streetLabelScale(), text,
                  subType_ > 13 ? 1 : 0);
    // FeatureText is shared, so the colours go back to black on white for whoever draws next.
    ft->setTextColour(RGBAColor(0, 0, 0, 1));
    ft->setPlateColour(RGBAColor(1, 1, 1, 1));
    // Hits are recorded only while labels are being placed. The redraw of an unchanged view also
    // comes through here and would otherwise add each hit again.
    if (subType_ > 13 && placing()) {
        computeRectangle();
        RouteHit hit;
        hit.a = corners_[2];
        hit.b = corners_[0];
        hit.routeType = subType_;
        hit.wayId = osmId_;
        hit.reference = text;
        manager->addRouteHit(hit);
    }
    return true;
}

// ---------------------------------------------------- queue and placement

void queueStreetLabel(const SimpleNamePosition& position, const std::string& text, bool atFront) {
    // Text and position are copied, so the caller's objects need not outlive the call. Of several
    // labels put at the front, the last one is considered first.
    LabelCandidate c{text, std::make_unique<SimpleNamePosition>(position)};
    if (atFront)
        candidates().push_front(std::move(c));
    else
        candidates().push_back(std::move(c));
}

int queuedStreetLabelCount() { return int(candidates().size()); }
int placedStreetLabelCount() { return int(placedLabels().size()); }

std::vector<PlacedStreetLabel> placedStreetLabels() {
    std::vector<PlacedStreetLabel> out;
    for (LabelCandidate& l : placedLabels()) out.push_back({l.text, l.position->placedBox()});
    return out;
}

void clearStreetLabels() {
    candidates().clear();
    placedLabels().clear();
}

void placeStreetNameLabels() {
    std::vector<LabelCandidate>& placed = placedLabels();
    // With an unchanged view the accepted labels are drawn again in their old order, and neither
    // the queue nor the placed list is touched.
    if (!FeatureManager::instance()->viewChanged()) {
        for (LabelCandidate& l : placed) l.position->drawLabel(l.text.c_str());
        return;
    }
    placed.clear();
    placing() = true;
    // Accepted labels by their boxes in a grid of buckets: a candidate is
    // tested only against labels whose box meets its own, and against the
    // labels of its name whose box grown sixteen times meets it. Rectangles
    // with disjoint boxes never intersect, so the outcome is that of testing
    // every accepted label.
    double extent = 0.0;
    for (LabelCandidate& c : candidates()) {
        // This fixes the rectangle of each candidate, so sizes must have been set before queueing.
        const BBox2D b = c.position->placedBox();
        extent += std::max(b.width(), b.height());
    }
    // Buckets are twice as wide as the average longer box side, so a typical label touches few of
    // them: ten candidates whose sides sum to 500 give 100. The lower bound avoids a division by
    // zero when all boxes are points.
    const double cell =
        candidates().empty() ? 1.0 : std::max(2.0 * extent / double(candidates().size()), 1e-6);
    std::unordered_map<std::int64_t, std::vector<int>> buckets;
    std::vector<int> oversized;  // boxes of too many buckets (or not finite)
    std::unordered_map<std::string, std::vector<int>> byName;
    std::vector<BBox2D> grownBoxes;
    // seen[i] holds the number of the last candidate tested against placed label i. A label found
    // through several buckets or lists is thus tested once, without resetting the vector for each
    // candidate.
    std::vector<int> seen;
    int stamp = 0;
    auto cellRange = [&](const BBox2D& b, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                         std::int64_t& y1) {
        const double cx0 = std::floor(b.min.x / cell), cy0 = std::floor(b.min.y / cell);
        const double cx1 = std::floor(b.max.x / cell), cy1 = std::floor(b.max.y / cell);
        // Written as negations so that NaN fails as well. A box may span up to 17 buckets per
        // axis, and the bound of 1e9 keeps the indices within the 32 bits that key gives each of
        // them.
        if (!(cx1 - cx0 <= 16 && cy1 - cy0 <= 16) || !(std::abs(cx0) < 1e9 && std::abs(cy0) < 1e9))
            return false;
        x0 = std::int64_t(cx0), y0 = std::int64_t(cy0), x1 = std::int64_t(cx1), y1 = std::int64_t(cy1);
        return true;
    };
    // x fills the upper half and y the lower. The mask keeps the sign bits of a negative y out of
    // the x half.
    auto key = [](std::int64_t x, std::int64_t y) { return (x << 32) ^ (y & 0xffffffff); };
    for (LabelCandidate& c : candidates()) {
        const BBox2D box = c.position->placedBox();
        ++stamp;
        bool conflict = false;
        auto test = [&](int i) {
            // Returning false is right here: had the earlier test found a conflict, the search
            // would have ended already.
            if (seen[size_t(i)] == stamp) return false;
            seen[size_t(i)] = stamp;
            LabelCandidate& p = placed[size_t(i)];
            return c.position->intersects(c.text.c_str(), p.position.get(), p.text.c_str());
        };
        // These labels are in no bucket, so each candidate must be tested against them directly.
        for (int i : oversized)
            if ((conflict = test(i))) break;
        std::int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // an empty range until cellRange sets it
        const bool bounded = cellRange(box, x0, y0, x1, y1);
        if (!bounded) {
            // Without a bucket range the grid cannot narrow the search, so every accepted label is
            // tested.
            for (int i = 0; i < int(placed.size()) && !conflict; ++i) conflict = test(i);
        } else {
            for (std::int64_t x = x0; x <= x1 && !conflict; ++x)
                for (std::int64_t y = y0; y <= y1 && !conflict; ++y) {
                    const auto it = buckets.find(key(x, y));
                    if (it == buckets.end()) continue;
                    for (int i : it->second)
                        if ((conflict = test(i))) break;
                }
        }
        // Labels of the same name conflict at a distance and may share no bucket, so they are
        // looked up by text, with the grown box as a cheap first filter.
        if (!conflict)
            if (const auto same = byName.find(c.text); same != byName.end())
                for (int i : same->second)
                    if (!grownBoxes[size_t(i)].isDisjoint(box) && (conflict = test(i))) break;
        if (conflict) continue;
        // placed, seen and grownBoxes run in parallel under this index, which the buckets and
        // byName store. The three must grow together.
        const int index = int(placed.size());
        // c is empty after the move, so the lines below read the text and position from
        // placed.back().
        placed.push_back(std::move(c));
        seen.push_back(0);
        grownBoxes.push_back(placed.back().position->placedBox(16.0));
        byName[placed.back().text].push_back(index);
        if (bounded) {
            for (std::int64_t x = x0; x <= x1; ++x)
                for (std::int64_t y = y0; y <= y1; ++y) buckets[key(x, y)].push_back(index);
        } else {
            oversized.push_back(index);
        }
        // Drawn while placing() is still set, so that drawLabel records the route hits.
        placed.back().position->drawLabel(placed.back().text.c_str());
    }
    placing() = false;
    candidates().clear();
}

// ------------------------------------------------------ street-name feature

void FeatureStreetName::computeLabelSize(const char* text) {
    FeatureText* ft = FeatureText::instance();
    const std::string t = text ? text : "";
    // The text is measured once, at size 10, and later calls only scale the result: a width of 60
    // at scale 15 gives 15 * 60 * 0.1 = 90.
    if (!(baseWidth_ > 0.0)) {
        ft->setSize(10.0);
        ft->measureText(t, baseWidth_, baseHeight_, 0);
    }
    const double s = streetLabelScale();
    ft->setSize(s);
    labelWidth_ = s * baseWidth_ * 0.1;
    labelHeight_ = s * baseHeight_ * 0.1;
}

bool FeatureStreetName::draw(bool pass3D) {
    FeatureManager* manager = FeatureManager::instance();
    // Nothing is queued for an unchanged view, since the placement pass then redraws what it
    // already holds.
    if (pass3D || !manager->viewChanged()) return true;
    if (positions_.empty() || !data_ || data_->nameCount() < 1) return true;
    const char* name = data_->name(0);
    if (!name || std::strlen(name) < 2) return true;
    // Must come before the queueing, because queueLabel copies the computed width and height into
    // each position.
    computeLabelSize(name);
    const BBox2D view = manager->viewBox();
    auto queue = [&](const NamePosition* p, bool atFront) {
        if (p && !p->labelBox(name).isDisjoint(view)) queueLabel(p, name, atFront);
    };
    // The ends of the street take priority over the positions between them. Positions A, B, C, D
    // put into an empty queue stand as D, A, B, C.
    queue(positions_.front().get(), true);
    if (positions_.size() >= 2) queue(positions_.back().get(), true);
    for (size_t i = 1; i + 1 < positions_.size(); ++i) queue(positions_[i].get(), false);
    return true;
}

void FeatureStreetName::queueLabel(const NamePosition* p, const char* name, bool atFront) const {
    if (!p || p->positionKind() != 1 || !name) return;
    // The size is set on a copy, so the stored position never caches a rectangle that belongs to
    // one particular zoom.
    SimpleNamePosition copy(*static_cast<const SimpleNamePosition*>(p));
    copy.setLabelSize(labelWidth_, labelHeight_);
    queueStreetLabel(copy, name, atFront);
}

// The result is created at the first anchor inside the box, so null means that none was found.
std::unique_ptr<FeatureStreetName> FeatureStreetName::clipToBox(const BBox2D& box) const {
    std::unique_ptr<FeatureStreetName> out;
    for (const auto& p : positions_) {
        if (p->positionKind() != 1) continue;
        const SimpleNamePosition& s = *static_cast<const SimpleNamePosition*>(p.get());
        if (!box.contains(s.anchor())) continue;
        if (!out) {
            out = std::make_unique<FeatureStreetName>();
            out->assignFrom(*this);
        }
        out->addPosition(new SimpleNamePosition(s));
    }
    return out;
}

// True in the same cases in which clipToBox returns an object, but without copying positions.
bool FeatureStreetName::anyAnchorIn(const BBox2D& box) const {
    for (const auto& p : positions_)
        if (p->positionKind() == 1 && box.contains(static_cast<const SimpleNamePosition*>(p.get())->anchor()))
            return true;
    return false;
}

// ----------------------------------------------------- position production

void FeatureSimpleStreet::generateNamePositions(FeatureStreetName* target) const {
    if (!target || !shape_) return;
    const StreetShape& s = *shape_;
    const double L = s.length();
    // The direction is the chord between two points of the street, so the label follows its local
    // course. It is not normalised; overhang compares the label with this length.
    auto add = [&](const P2D& at, int alignment, const P2D& from, const P2D& to) {
        auto* p = new SimpleNamePosition;
        p->setAnchor(at.x, at.y);
        p->setDirection(to.x - from.x, to.y - from.y);
        p->setAlignment(alignment);
        p->setSubType(type_);
        p->setOsmId(osmId_);
        target->addPosition(p);
    };
    // Streets under 10 get no position, and the negated form also turns away a NaN length.
    if (!(L >= 10.0)) return;
    if (L < 90.0) {
        add(s.pointAtDistance(L / 2), 5, s.pointAtDistance(L / 2 - 20), s.pointAtDistance(L / 2 + 20));
        return;
    }
    // Code 4 starts the label at the first point and code 6 below ends it at the last one, so both
    // run inward along the street.
    add(s.firstPoint(), 4, s.firstPoint(), s.pointAtDistance(30));
    // Inner labels are spaced L / m apart, which is at least 60. L = 200 gives m = 3 and anchors
    // at about 66.7 and 133.3; L = 100 gives m = 1 and only the two end labels.
    const int m = int(std::floor(L / 60.0));
    for (int k = 1; k < m; ++k) {
        const double d = k * L / m;
        add(s.pointAtDistance(d), 5, s.pointAtDistance(d - 20), s.pointAtDistance(d + 20));
    }
    add(s.lastPoint(), 6, s.pointAtDistance(L - 30), s.lastPoint());
}

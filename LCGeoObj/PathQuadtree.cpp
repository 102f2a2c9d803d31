/*
 * Cuts a line into chained segments, one for each tile the line passes at a given level of a
 * quadtree, and thins each segment's points for drawing. extendChain takes the points in line
 * order, finds their tiles through keys that interleave column and row bits, and also makes empty
 * segments for tiles that are merely crossed. buildDrawPoints then clips the line at the tile's
 * edges, using the neighbouring segments, and simplifies it to the tile's tolerance. Tiles and
 * segments live in pools owned by the tree: reset makes them free for reuse, so pointers to them
 * hold only until then.
 */
#include "LCGeoObj/PathQuadtree.h"

#include "coords/CoordManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iostream>

// --- LinkedPathPoint --------------------------------------------------------------------------

PathSegment* LinkedPathPoint::segmentAt(int level) const {
    // A level beyond the list has simply had no segment set yet, so it reads the same as an empty
    // slot.
    if (level < 0 || level >= static_cast<int>(segments_.size())) return nullptr;
    return segments_[static_cast<size_t>(level)];
}

void LinkedPathPoint::setSegmentAt(int level, PathSegment* segment) {
    if (level < 0) return;
    // Levels skipped on the way are filled with null: setting level 5 on an empty list makes six
    // slots, with 0 to 4 empty.
    if (level >= static_cast<int>(segments_.size()))
        segments_.resize(static_cast<size_t>(level) + 1, nullptr);
    segments_[static_cast<size_t>(level)] = segment;
}

// --- PathSegment: neighbours and draw points ---------------------------------------------------

void PathSegment::recycle() {
    // Clearing the lists instead of replacing them lets a reused segment keep their storage for
    // the next cut.
    drawPoints.clear();
    workPoints.clear();
    sourcePoints.clear();
    vertices.clear();
    // The list's name is forgotten here, not deleted. Names that are still to be freed must be
    // gathered with collectDisplayLists before the segment is reused.
    displayList = 0;
    listCompiles = 0;
    next_ = nullptr;
    previous_ = nullptr;
    tile_ = nullptr;
    dirty_ = false;
    listStale_ = false;
}

// Segments whose tile the line merely crosses hold no source points, so the search goes back along
// the chain until one has some. Null means the line starts in this segment.
LinkedPathPoint* PathSegment::lastPointBefore() const {
    for (const PathSegment* s = previous_; s; s = s->previous_)
        if (!s->sourcePoints.empty()) return s->sourcePoints.back();
    return nullptr;
}

// Counterpart of lastPointBefore towards the line's end; null when no later segment has a point.
LinkedPathPoint* PathSegment::firstPointAfter() const {
    for (const PathSegment* s = next_; s; s = s->next_)
        if (!s->sourcePoints.empty()) return s->sourcePoints.front();
    return nullptr;
}

namespace {

double bridgeHeightOf(const PathPoint& p) { return p.bridgeHeight().value_or(0.0); }

// Sets a fresh point (no values) to the place at fraction u from a to b:
// both positions interpolated (the map projection is smooth enough over a
// line's piece for drawing).
void placeBetween(PathPoint& point, const PathPoint& a, const PathPoint& b, double u) {
    // Reads the cached 2D positions, so a and b must be current for the projection; setPositions
    // then stamps the result as current too. u may lie outside 0..1, which placeLead uses to go
    // beyond a.
    const P2D ga = a.geoPosition(), gb = b.geoPosition();
    const P2D pa = a.cached2DPosition(), pb = b.cached2DPosition();
    point.setPositions(ga.x + (gb.x - ga.x) * u, ga.y + (gb.y - ga.y) * u, pa.x + (pb.x - pa.x) * u,
                       pa.y + (pb.y - pa.y) * u);
}

// Sets a fresh point to the crossing of the piece from `from` to `to` at the
// grid position `at`; a bridge piece hands it the interpolated bridge height.
void placeCrossing(PathPoint& point, const P2D& at, LinkedPathPoint& from, LinkedPathPoint& to,
                   bool onBridge) {
    // These two calls also renew the 2D caches of both points, so they have to come before
    // placeBetween, which reads the caches unchecked.
    const P2D a = from.getModelPosition();
    const P2D b = to.getModelPosition();
    const double whole = (b - a).length();
    // Fraction by distance along the piece: from (0,0) to (30,40) with the crossing at (15,20) it
    // is 25 / 50 = 0.5. A piece without length takes its start.
    const double u = whole == 0.0 ? 0.0 : (at - a).length() / whole;
    placeBetween(point, from, to, u);
    // The crossing itself exactly where the clipping put it.
    const P2D model = CoordManager::instance()->subtractOrigin(at);
    point.setPositions(point.longitude(), point.latitude(), model.x, model.y);
    if (onBridge) {
        // Mode 1 because the crossing lies inside the bridge, whatever role the two end points
        // have.
        point.setBridgeMode(1);
        point.setBridgeHeight(bridgeHeightOf(from) * (1.0 - u) + bridgeHeightOf(to) * u);
    }
}

// Squared 2D distance of p to the segment a-b (to the nearer end when the
// foot lies outside it; to a when a and b are closer than 1e-6).
double distance2ToSpan(const P2D& p, const P2D& a, const P2D& b) {
    const V2D ab = b - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    if (len2 < 1e-12) {
        const V2D d = p - a;
        return d.x * d.x + d.y * d.y;
    }
    const V2D ap = p - a;
    const double t = (ap.x * ab.x + ap.y * ab.y) / len2;
    if (t <= 0.0) return ap.x * ap.x + ap.y * ap.y;
    if (t >= 1.0) {
        const V2D d = p - b;
        return d.x * d.x + d.y * d.y;
    }
    // The cross product is the distance times the length of a-b, so its square over len2 is the
    // squared distance. For p = (3,4) and the segment (0,0)-(10,0), c = -40 and 1600 / 100 = 16.
    const double c = ap.x * ab.y - ap.y * ab.x;
    return c * c / len2;
}

// Ordering by the smaller distance makes the standard heap functions keep the span with the
// largest deviation at the front.
struct SpanLess {
    bool operator()(const SimplifySpan& a, const SimplifySpan& b) const { return a.distance2 < b.distance2; }
};

// Sets a fresh point to the lead point a unit beyond `end`, away from
// `inner` (or `innerFar` when `inner` lies within 0.001 of the end).
void placeLead(PathPoint& lead, const std::vector<P2D>& at, const std::vector<const PathPoint*>& work,
               int end, int inner, int innerFar) {
    const int n = static_cast<int>(at.size());
    int other = inner;
    // With two points there is no innerFar: the caller then passes 2 or -1, both out of range. The
    // test of n therefore has to come first.
    if (n > 2 && (at[static_cast<size_t>(end)] - at[static_cast<size_t>(inner)]).length() < 0.001)
        other = innerFar;
    const double len = (at[static_cast<size_t>(end)] - at[static_cast<size_t>(other)]).length();
    const PathPoint& e = *work[static_cast<size_t>(end)];
    // The fraction -1 / len goes one unit past the end. With the end at (10,0) and the other point
    // at (6,0), len is 4, u is -0.25 and the lead lands at (11,0).
    if (len > 0.01) {
        // Continuing the piece from the other point.
        placeBetween(lead, e, *work[static_cast<size_t>(other)], -1.0 / len);
    } else {
        // The points are too close to give a direction, so the lead goes one unit along x.
        const P2D p = at[static_cast<size_t>(end)] + V2D(1.0, 0.0);
        lead.set2DPosition(p.x, p.y);
    }
    // The lead continues a bridge when either end of the outermost piece belongs to one, and stays
    // level at the end point's height.
    if (e.bridgeMode() != 0 || work[static_cast<size_t>(inner)]->bridgeMode() != 0) {
        lead.setBridgeMode(1);
        lead.setBridgeHeight(bridgeHeightOf(e));
    }
}

}  // namespace

// Needs the chain around this segment linked and filled, since entry and exit come from the
// neighbours' points. The result runs lead, entry, kept points, exit, lead. It returns false with
// no draw points when the segment has no tile or the simplification meets a bad span.
bool PathSegment::buildDrawPoints() {
    drawPoints.clear();
    workPoints.clear();
    if (!tile_) return false;
    const double tol = tile_->simplifyTolerance();
    // Squared once here, so that the spans' squared distances can be compared without a square
    // root.
    const double tol2 = tol * tol;
    LinkedPathPoint* before = lastPointBefore();
    LinkedPathPoint* after = firstPointAfter();

    // The work points: entry, source points, exit (grid coordinates for the
    // clipping). The source points are not copied, only referred to.
    // Scratch lists kept between calls (GUI thread only).
    thread_local std::vector<const PathPoint*> work;
    thread_local std::vector<P2D> at;
    thread_local std::vector<char> kept;
    thread_local std::vector<SimplifySpan> spanHeap;
    // The list still holds pointers to the entry and exit of the previous call, which no longer
    // exist, so it has to be emptied before use.
    work.clear();
    PathPoint entry, exit;
    if (before) {
        // In a segment without source points the line crosses the tile in one piece, so entry and
        // exit are both clipped from the piece between `before` and `after`.
        LinkedPathPoint* first = sourcePoints.empty() ? after : sourcePoints.front();
        if (first) {
            const P2D e = tile_->entryPoint(before->getModelPosition(), first->getModelPosition());
            const int mb = before->bridgeMode();
            // The piece lies on a bridge when it leaves an interior, junction or start point, or
            // arrives at an interior one. An end point before it closes the bridge.
            const bool bridge = mb == 1 || mb == 2 || mb == 3 || first->bridgeMode() == 1;
            placeCrossing(entry, e, *before, *first, bridge);
            work.push_back(&entry);
        }
    }
    // The source points' 2D positions are current: the cut took every
    // point's model position (and a projection change re-projects all
    // points before the next cut).
    work.insert(work.end(), sourcePoints.begin(), sourcePoints.end());
    if (after) {
        LinkedPathPoint* last = sourcePoints.empty() ? before : sourcePoints.back();
        if (last) {
            const P2D x = tile_->exitPoint(last->getModelPosition(), after->getModelPosition());
            const int ma = after->bridgeMode();
            // Mirror image of the entry test: the piece arrives at an interior, junction or end
            // point, or leaves an interior one.
            const bool bridge = last->bridgeMode() == 1 || ma == 1 || ma == 2 || ma == 4;
            placeCrossing(exit, x, *last, *after, bridge);
            work.push_back(&exit);
        }
    }

    // Douglas-Peucker, the widest span first.
    const int n = static_cast<int>(work.size());
    at.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) at[static_cast<size_t>(i)] = work[static_cast<size_t>(i)]->cached2DPosition();
    kept.assign(static_cast<size_t>(n), 0);
    if (n > 0) {
        // The first and last points must survive, as they join this segment to its neighbours at
        // the tile's edges.
        kept.front() = 1;
        kept.back() = 1;
    }
    auto spanOf = [&](int first, int last) {
        // Stays at distance 0 and farthest -1 when all inner points lie exactly on the line. The
        // loop below stops at such a span as long as the tolerance is greater than zero.
        SimplifySpan span{this, first, last, -1, 0.0};
        const P2D a = at[static_cast<size_t>(first)];
        const P2D b = at[static_cast<size_t>(last)];
        const double abx = b.x - a.x, aby = b.y - a.y;
        const double len2 = abx * abx + aby * aby;
        // First and last point coincide, as in a closed loop within the tile, so there is no
        // direction to divide by and the distance to the point itself counts.
        if (len2 < 1e-12) {
            for (int i = first + 1; i < last; ++i) {
                const double d2 = distance2ToSpan(at[static_cast<size_t>(i)], a, b);
                if (d2 > span.distance2) {
                    span.distance2 = d2;
                    span.farthest = i;
                }
            }
            return span;
        }
        // distance2ToSpan without a division per point.
        const double inverse = 1.0 / len2;
        for (int i = first + 1; i < last; ++i) {
            const P2D& p = at[static_cast<size_t>(i)];
            const double apx = p.x - a.x, apy = p.y - a.y;
            // The projection is left unscaled: along / len2 would be the fraction 0..1, so the
            // tests compare with 0 and len2 instead.
            const double along = apx * abx + apy * aby;
            double d2;
            if (along <= 0.0) {
                d2 = apx * apx + apy * apy;
            } else if (along >= len2) {
                const double bpx = p.x - b.x, bpy = p.y - b.y;
                d2 = bpx * bpx + bpy * bpy;
            } else {
                const double c = apx * aby - apy * abx;
                d2 = c * c * inverse;
            }
            if (d2 > span.distance2) {
                span.distance2 = d2;
                span.farthest = i;
            }
        }
        return span;
    };
    // Counts kept points just to size drawPoints; bridge points added later may exceed it, and the
    // list then grows.
    int keptCount = n > 1 ? 2 : n;
    if (n > 2) {
        // A max-heap of spans by the squared distance of their farthest point.
        spanHeap.clear();
        auto push = [&](const SimplifySpan& span) {
            spanHeap.push_back(span);
            std::push_heap(spanHeap.begin(), spanHeap.end(), SpanLess());
        };
        push(spanOf(0, n - 1));
        while (!spanHeap.empty()) {
            std::pop_heap(spanHeap.begin(), spanHeap.end(), SpanLess());
            const SimplifySpan span = spanHeap.back();
            spanHeap.pop_back();
            // The front span has the largest deviation of all that remain, so once it is within
            // the tolerance the others are too. A deviation equal to the tolerance is still split.
            if (tol2 > span.distance2) break;
            if (span.first < 0 || span.last >= n || span.farthest <= span.first ||
                span.farthest >= span.last) {
                std::cerr << "Error !!" << std::endl;
                return false;
            }
            kept[static_cast<size_t>(span.farthest)] = 1;
            ++keptCount;
            // A span of two adjacent points has nothing left to drop and is not pushed. With n = 5
            // and farthest 1, the span 0-1 is skipped and 1-4 goes on the heap.
            if (span.farthest - span.first > 1) push(spanOf(span.first, span.farthest));
            if (span.last - span.farthest > 1) push(spanOf(span.farthest, span.last));
        }
    }

    drawPoints.reserve(static_cast<size_t>(keptCount) + 2);
    if (n >= 2) placeLead(drawPoints.emplace_back(), at, work, 0, 1, 2);
    // Bridge points are kept even when they lie within the tolerance, so that their mode and
    // height reach the drawing.
    for (int i = 0; i < n; ++i)
        if (kept[static_cast<size_t>(i)] || work[static_cast<size_t>(i)]->bridgeMode() != 0)
            drawPoints.push_back(*work[static_cast<size_t>(i)]);
    if (n >= 2) placeLead(drawPoints.emplace_back(), at, work, n - 1, n - 2, n - 3);

    // Reached only with a complete list; the early returns leave both marks as they were.
    setDirty(true);
    tile_->setChanged(true);
    return true;
}

// --- PathQuadTile ---------------------------------------------------------------------------------

PathQuadTile::PathQuadTile(PathQuadtree& tree, const BBox2D& box, std::uint32_t key, int depth,
                           PathQuadTile* parent)
    : tree_(&tree), depth_(depth), key_(key), parent_(parent), box_(box) {}

PathQuadTile::~PathQuadTile() = default;

void PathQuadTile::recycle(const BBox2D& box, std::uint32_t key, int depth, PathQuadTile* parent) {
    // Children and segments belong to the tree's pools, so dropping the pointers frees nothing.
    // tree_ stays, because a pooled tile remains with its tree.
    for (PathQuadTile*& c : children_) c = nullptr;
    segments_.clear();
    depth_ = depth;
    key_ = key;
    changed_ = false;
    parent_ = parent;
    box_ = box;
}

// Rows count from the north, so row 0 is the upper half. For the box (0,0)-(100,100), column 1 and
// row 0 give (50,50)-(100,100).
BBox2D PathQuadTile::childBox(int column, int row) const {
    const double hw = (box_.max.x - box_.min.x) / 2.0;
    const double hh = (box_.max.y - box_.min.y) / 2.0;
    return BBox2D(P2D(box_.min.x + hw * column, box_.max.y - hh * (row + 1)),
                  P2D(box_.min.x + hw * (column + 1), box_.max.y - hh * row));
}

PathQuadTile* PathQuadTile::child(int column, int row) {
    if (column < 0 || column > 1 || row < 0 || row > 1) return nullptr;
    // The slot index puts the column first, while the two bits appended to the key put the row
    // first. Below the root, column 1 and row 0 use slot 2 but get the key 3 * 4 + 1 = 13.
    PathQuadTile*& slot = children_[column * 2 + row];
    if (!slot)
        slot = tree_->newTile(
            childBox(column, row),
            key_ * 4u + 2u * static_cast<std::uint32_t>(row) + static_cast<std::uint32_t>(column), depth_ + 1,
            this);
    return slot;
}

PathQuadTile* PathQuadTile::findByKey(std::uint32_t key, bool create) {
    // 0 stands for "no tile" throughout; a real key begins with two set bits.
    if (key == 0) return nullptr;
    const int level = PathQuadtree::levelOfKey(key);
    if (level > PathQuadtree::kMaxKeyLevel) return nullptr;
    PathQuadTile* t = this;
    while (t && t->key_ != key) {
        // b is the number of key bits below this tile's level, and its top two choose the next
        // child. For key 13 from the root, b = 2, so the column is bit 0 = 1 and the row is bit 1
        // = 0.
        const int b = 2 * (level - t->depth_);
        if (b < 2) return nullptr;  // not below this tile
        const int column = static_cast<int>((key >> (b - 2)) & 1u);
        const int row = static_cast<int>((key >> (b - 1)) & 1u);
        t = create ? t->child(column, row) : t->existingChild(column, row);
    }
    return t;
}

// Only tiles that already exist need the new box; a later one computes its own from its parent.
// Keys and segments are left alone.
void PathQuadTile::setBox(const BBox2D& box) {
    box_ = box;
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 2; ++row)
            if (children_[column * 2 + row]) children_[column * 2 + row]->setBox(childBox(column, row));
}

void PathQuadTile::clip(const P2D& a, const P2D& b, double& tEnter, double& tExit, int& exitX,
                        int& exitY) const {
    const double dx = b.x - a.x, dy = b.y - a.y;
    constexpr double kInfinity = 1e300;
    // Infinite limits remain for an axis along which the piece does not move, so that axis never
    // decides the entry or the exit.
    double enterX = -kInfinity, leaveX = kInfinity, enterY = -kInfinity, leaveY = kInfinity;
    if (dx > 0.0) {
        enterX = (box_.min.x - a.x) / dx;
        leaveX = (box_.max.x - a.x) / dx;
    } else if (dx < 0.0) {
        enterX = (box_.max.x - a.x) / dx;
        leaveX = (box_.min.x - a.x) / dx;
    }
    if (dy > 0.0) {
        enterY = (box_.min.y - a.y) / dy;
        leaveY = (box_.max.y - a.y) / dy;
    } else if (dy < 0.0) {
        enterY = (box_.max.y - a.y) / dy;
        leaveY = (box_.min.y - a.y) / dy;
    }
    // The piece is inside once it has entered on both axes and until it leaves on the first. A
    // piece that misses the box is not reported, so callers pass one that touches it.
    tEnter = std::clamp(std::max(enterX, enterY), 0.0, 1.0);
    const double leave = std::min(leaveX, leaveY);
    tExit = std::clamp(leave, 0.0, 1.0);
    // Edges left through before b is reached; both at a corner. Rows count
    // southwards, so leaving by the south (falling y) is +1.
    constexpr double kSame = 1e-10;
    // In the box (0,0)-(100,100), a piece from (50,50) to (150,50) leaves at 0.5 with exitX 1 and
    // exitY 0. One to (150,150) leaves both edges at once and gives 1 and -1, the tile diagonally
    // north-east.
    exitX = exitY = 0;
    if (leave < 1.0 - kSame) {
        if (leaveX <= leave + kSame) exitX = dx > 0.0 ? 1 : -1;
        if (leaveY <= leave + kSame) exitY = dy > 0.0 ? -1 : 1;
    }
}

P2D PathQuadTile::entryPoint(const P2D& a, const P2D& b) const {
    double t0, t1;
    int ex, ey;
    clip(a, b, t0, t1, ex, ey);
    // A start inside the tile is returned unchanged, so no rounding creeps in; exitPoint does the
    // same for b.
    return t0 <= 0.0 ? a : P2D(a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0);
}

P2D PathQuadTile::exitPoint(const P2D& a, const P2D& b) const {
    double t0, t1;
    int ex, ey;
    clip(a, b, t0, t1, ex, ey);
    return t1 >= 1.0 ? b : P2D(a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1);
}

P2D PathQuadTile::exitPointAndNeighbour(const P2D& a, const P2D& b, std::uint32_t& neighbour) const {
    double t0, t1;
    int ex, ey;
    clip(a, b, t0, t1, ex, ey);
    // 0 when b is reached within this tile, and also when the way out leads over the tree's own
    // edge.
    neighbour = ex == 0 && ey == 0 ? 0u : neighbourKey(ex, ey);
    return t1 >= 1.0 ? b : P2D(a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1);
}

std::uint32_t PathQuadTile::neighbourKey(int dx, int dy) const {
    std::uint32_t column = 0, row = 0;
    // Takes the key apart again: even bits are the column, odd bits the row. Stopping before
    // depth_ leaves out the leading pair of marker bits.
    for (int i = 0; i < depth_; ++i) {
        column |= ((key_ >> (2 * i)) & 1u) << i;
        row |= ((key_ >> (2 * i + 1)) & 1u) << i;
    }
    // Signed and wider than the key parts, so that stepping west from column 0 gives -1 and is
    // caught below instead of wrapping around.
    const long long c = static_cast<long long>(column) + dx;
    const long long r = static_cast<long long>(row) + dy;
    const long long size = 1ll << depth_;
    if (c < 0 || r < 0 || c >= size || r >= size) return 0;
    return PathQuadtree::keyOf(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r), depth_);
}

void PathQuadTile::drawSegments(const PathDrawStyle& style) {
    for (auto& s : segments_) s->draw(style);
}

// Covers this tile and everything beneath it, whereas the tree's method of the same name goes
// through the segment pool.
void PathQuadTile::collectDisplayLists(std::vector<unsigned>& lists) const {
    for (const auto& s : segments_)
        if (s->displayList != 0) lists.push_back(s->displayList);
    for (const auto& c : children_)
        if (c) c->collectDisplayLists(lists);
}

void PathQuadTile::dump(std::ostream& out, const std::string& indent) const {
    // The last existing child is looked up first because it gets the closing branch sign. Index i
    // splits into column i / 2 and row i % 2, as in child().
    int last = -1;
    for (int i = 0; i < 4; ++i)
        if (children_[i]) last = i;
    for (int i = 0; i < 4; ++i) {
        const PathQuadTile* c = children_[i];
        if (!c) continue;
        out << indent << (i == last ? " *-" : " +-") << "(" << i / 2 << "," << i % 2 << "), Level "
            << c->depth_ << " , Segmente: " << c->segments_.size() << " - ";
        for (const auto& s : c->segments_)
            out << "(" << s->sourcePoints.size() << "/" << s->drawPoints.size() << ") ";
        out << "\n";
        c->dump(out, indent + " | ");
    }
}

// --- PathQuadtree -----------------------------------------------------------------------------------

PathQuadtree::PathQuadtree() { root_ = newTile(box_, 3u, 0, nullptr); }

PathQuadtree::~PathQuadtree() = default;

void PathQuadtree::setBox(const BBox2D& box) {
    // keyAt computes with the tree's box and the tiles clip with their own, so both have to change
    // together.
    box_ = box;
    root_->setBox(box);
}

void PathQuadtree::reset() {
    // After a cut the pools keep at most twice what it used, so a line made
    // shorter gives most of its storage back. (A reset of a tree without
    // segments keeps them: it usually comes just before the next cut.)
    if (segmentsUsed_ > 0) {
        // With 500 segments in the pool and 100 used, 300 are destroyed. The points are not
        // touched here, so a segment pointer still held by one must not be followed until the next
        // cut sets it.
        if (segments_.size() > 2 * segmentsUsed_) segments_.resize(2 * segmentsUsed_);
        if (tiles_.size() > 2 * tilesUsed_) tiles_.resize(2 * tilesUsed_);
    }
    tilesUsed_ = 0;
    segmentsUsed_ = 0;
    // The counters are zero by now, so this takes the first pooled tile, and recycling it cuts off
    // the old tree.
    root_ = newTile(box_, 3u, 0, nullptr);
}

PathQuadTile* PathQuadtree::newTile(const BBox2D& box, std::uint32_t key, int depth, PathQuadTile* parent) {
    if (tilesUsed_ < tiles_.size()) {
        PathQuadTile* t = tiles_[tilesUsed_++].get();
        t->recycle(box, key, depth, parent);
        return t;
    }
    // Held by unique_ptr, so a tile keeps its address when the pool grows; parents, children and
    // segments refer to it by plain pointer.
    tiles_.push_back(std::make_unique<PathQuadTile>(*this, box, key, depth, parent));
    ++tilesUsed_;
    return tiles_.back().get();
}

PathSegment* PathQuadtree::newSegment(PathQuadTile* t) {
    PathSegment* s;
    if (segmentsUsed_ < segments_.size()) {
        s = segments_[segmentsUsed_++].get();
        s->recycle();
    } else {
        segments_.push_back(std::make_unique<PathSegment>());
        ++segmentsUsed_;
        s = segments_.back().get();
    }
    // A reused segment has lost its tile and neighbours, so the tile is set here, while linking it
    // into a chain is left to extendChain.
    s->setTile(t);
    s->setDirty(true);
    t->segments_.push_back(s);
    t->setChanged(true);
    return s;
}

void PathQuadtree::collectDisplayLists(std::vector<unsigned>& lists) const {
    // Looks only at segments of the current cut. After reset the count is 0 and nothing is found,
    // so names have to be collected before it.
    for (size_t i = 0; i < segmentsUsed_; ++i)
        if (const unsigned list = segments_[i]->displayList; list != 0) lists.push_back(list);
}

int PathQuadtree::levelOfKey(std::uint32_t key) {
    if (key == 0) return 0;
    // The highest set bit of a key sits at 2 * level + 1: the root's 3 has it at 1 and gives level
    // 0, 13 has it at 3 and gives level 1.
    return (31 - std::countl_zero(key)) / 2;
}

std::uint32_t PathQuadtree::keyOf(std::uint32_t column, std::uint32_t row, int level) {
    // The extra bit in front of column and row marks the level, so equal positions on different
    // levels get different keys. Column 2, row 1, level 2 become 110 and 101, which interleave to
    // 54.
    const std::uint32_t c = column | (1u << level), r = row | (1u << level);
    std::uint32_t key = 0;
    for (int i = 0; i <= level; ++i) key |= (((c >> i) & 1u) << (2 * i)) | (((r >> i) & 1u) << (2 * i + 1));
    return key;
}

std::uint32_t PathQuadtree::keyAt(double x, double y, int level) const {
    if (level < 0 || level > maxLevel_ || level > kMaxKeyLevel) return 0;
    if (!box_.contains(P2D(x, y))) return 0;
    if (level == 0) return 3;
    const double size = static_cast<double>(1u << level);
    const double w = box_.width() / size, h = box_.height() / size;
    // A point exactly on the east or south edge would fall into a column or row past the last one,
    // so it is moved slightly inwards.
    const double xs = x == box_.max.x ? x - 0.00001 : x;
    const double ys = y == box_.min.y ? y + 0.00001 : y;
    // The tolerance of contains lets a point a hair outside through: it
    // belongs to the edge's tile.
    const std::uint32_t last = (1u << level) - 1u;
    // With the box (0,0)-(100,100) and level 2 the tiles are 25 wide, so (60,30) gives column 2
    // and row 2. The value stays a double until its sign is checked, because converting a negative
    // one to unsigned is undefined.
    const double c = std::trunc((xs - box_.min.x) / w), r = std::trunc((box_.max.y - ys) / h);
    const std::uint32_t column = c <= 0.0 ? 0u : std::min(static_cast<std::uint32_t>(c), last);
    const std::uint32_t row = r <= 0.0 ? 0u : std::min(static_cast<std::uint32_t>(r), last);
    return keyOf(column, row, level);
}

PathQuadTile* PathQuadtree::tileAt(double x, double y, int level) {
    const std::uint32_t key = keyAt(x, y, level);
    // Creates the missing tiles on the way down, so asking for a place inside the box also builds
    // its branch.
    return key == 0 ? nullptr : root_->findByKey(key, true);
}

bool PathQuadtree::extendChain(LinkedPathPoint* previous, LinkedPathPoint* c, int level,
                               std::vector<PathSegment*>& finished) {
    return extendChain(previous, c, c->getModelPosition(), level, finished);
}

bool PathQuadtree::extendChain(LinkedPathPoint* previous, LinkedPathPoint* c, const P2D& gc, int level,
                               std::vector<PathSegment*>& finished) {
    // Starts a chain. A first point outside the tree gets no segment, and the points after it then
    // get none at this level either, as the test of s below ends the call.
    if (!previous) {
        PathQuadTile* t = tileAt(gc.x, gc.y, level);
        if (!t) return true;
        PathSegment* s = newSegment(t);
        s->sourcePoints.push_back(c);
        c->setSegmentAt(level, s);
        return true;
    }
    PathSegment* s = previous->segmentAt(level);
    if (!s) return true;
    if (!s->tile()) {
        std::cerr << "PathSegment without Tile? Never possible! (Major problem though!!)" << std::endl;
        return true;
    }
    // The usual case: the line stays in the tile and its segment just grows.
    if (s->tile()->box().contains(gc)) {
        s->sourcePoints.push_back(c);
        c->setSegmentAt(level, s);
        return true;
    }
    // The line leaves s's tile: a segment for every tile on the way.
    PathQuadTile* target = tileAt(gc.x, gc.y, level);
    if (!target) return true;
    LinkedPathPoint* q = s->lastSourcePoint();
    if (!q) q = s->lastPointBefore();
    if (!q) {
        std::cerr << "Error! Missing Point! Shouldn't happen." << std::endl;
        return false;
    }
    // The whole piece from a to c is clipped anew in every tile, so rounding does not add up along
    // the walk.
    const P2D a = q->getModelPosition();
    PathQuadTile* t = s->tile();
    // Every step moves one column or row towards c, so the walk ends; the
    // bound only guards against tiles the line misses by rounding.
    const long long bound = 2ll * (1ll << level) + 2;
    for (long long step = 0; step <= bound; ++step) {
        std::uint32_t key = 0;
        t->exitPointAndNeighbour(a, gc, key);
        // A key of 0 means that the clipping sees no further tile; then, or at the last allowed
        // step, the walk jumps straight to c's tile so the chain still reaches it.
        t = key != 0 && step < bound ? tileByKey(key) : target;
        if (!t) break;
        PathSegment* n = newSegment(t);
        // Tiles passed on the way get a segment without source points; only the one in c's tile
        // receives the point.
        if (t == target) {
            n->sourcePoints.push_back(c);
            c->setSegmentAt(level, n);
        }
        n->setPrevious(s);
        s->setNext(n);
        // s now has its successor and will get no more points. The segment that holds c is not
        // reported, because later points may still join it.
        finished.push_back(s);
        s = n;
        if (t == target) break;
    }
    return true;
}

void PathQuadtree::dump(std::ostream& out) const {
    out << "Root\n";
    root_->dump(out, "");
}

#pragma once
// The partition of a line over the terrain's quad tiles, which lets the 3D
// view drape each piece of a line over the tile it is drawn at: per level one
// chain of segments, one for every tile the line passes, held in a quadtree
// keyed like the terrain's tiles (root 3, child = 4 x parent + 2 x row +
// column, row 0 north, column 0 west). Path::buildSegments cuts a line into
// the tree (PathSegments.cpp); each segment keeps a short list of draw points
// (border crossings, the simplified path points and one lead point at either
// end) that the terrain drapes into 3D vertices.
//
// LinkedPathPoint is the class of every point a line stores: a PathPoint that
// knows the segment holding it on each level.
//
// Keys are 32 bits wide, which holds levels 0 to 15; deeper levels have no
// key and get no segments.

#include "LCGeoObj/PathPoint.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

class PathDrawStyle;
class PathQuadTile;
class PathQuadtree;
class PathSegment;

class LinkedPathPoint : public PathPoint {
public:
    LinkedPathPoint() = default;
    // A point without segments.
    explicit LinkedPathPoint(const PathPoint& p) : PathPoint(p) {}
    // Copies the point and shares the other's segments; draw position 0.
    LinkedPathPoint(const LinkedPathPoint& other) : PathPoint(other), segments_(other.segments_) {}
    LinkedPathPoint& operator=(const LinkedPathPoint& other) = default;
    ~LinkedPathPoint() override = default;

    // The segment holding the point at a level; null for a level outside
    // the list.
    PathSegment* segmentAt(int level) const;
    // Nothing for a negative level; the list grows with nulls up to it.
    void setSegmentAt(int level, PathSegment* segment);
    void clearSegments() { segments_.clear(); }

    // 2D-model position the 2D drawable cached while drawing.
    double drawX = 0.0;
    double drawY = 0.0;

private:
    std::vector<PathSegment*> segments_;
};

// One span of the simplification of a segment's work points.
struct SimplifySpan {
    PathSegment* segment = nullptr;
    int first = 0;
    int last = 0;
    int farthest = -1;  // -1 when no point lies farther than 0
    double distance2 = 0.0;
};

// One piece of a line's chain on one level: the points in its tile and the
// points it is drawn through.
class PathSegment {
public:
    virtual ~PathSegment() = default;

    PathQuadTile* tile() const { return tile_; }
    void setTile(PathQuadTile* tile) { tile_ = tile; }
    bool isDirty() const { return dirty_; }
    // Setting it also marks the display list stale.
    void setDirty(bool on) {
        dirty_ = on;
        if (on) listStale_ = true;
    }
    bool isListStale() const { return listStale_; }
    PathSegment* next() const { return next_; }
    PathSegment* previous() const { return previous_; }
    void setNext(PathSegment* s) { next_ = s; }
    void setPrevious(PathSegment* s) { previous_ = s; }
    LinkedPathPoint* firstSourcePoint() const {
        return sourcePoints.empty() ? nullptr : sourcePoints.front();
    }
    LinkedPathPoint* lastSourcePoint() const { return sourcePoints.empty() ? nullptr : sourcePoints.back(); }
    // The last source point of the nearest previous segment that has any.
    LinkedPathPoint* lastPointBefore() const;
    // The first source point of the nearest next segment that has any.
    LinkedPathPoint* firstPointAfter() const;

    // Border crossings, source points, simplification and the lead points;
    // the segment becomes dirty and its tile changed. False (and no draw
    // points) when the simplification finds its spans broken.
    bool buildDrawPoints();

    // GL context current (PathSegmentDraw.cpp): draws the draped vertices as
    // a ribbon with arrows at the path's points, from the display list when
    // it is current.
    void draw(const PathDrawStyle& style);
    // Deletes the display list (id 0, no longer stale).
    void deleteList();
    // A draw point's place on the terrain: x, y in the 3D model, z the
    // terrain height there (0 without a terrain or a height).
    static P3D to3D(const PathPoint& drawPoint);
    // Half width of the ribbon (and its lift above the terrain) for a width
    // factor: 17 at factor 1, growing with its square.
    static float halfWidth(double widthFactor);

    std::vector<PathPoint> drawPoints;
    std::vector<PathPoint> workPoints;
    std::vector<LinkedPathPoint*> sourcePoints;  // not owned
    std::vector<P3D> vertices;
    unsigned displayList = 0;
    // How often the display list was compiled (diagnostics).
    int listCompiles = 0;

private:
    friend class PathQuadtree;
    // Back to the state of a new segment; the lists keep their storage for
    // the next cut.
    void recycle();

    PathSegment* next_ = nullptr;
    PathSegment* previous_ = nullptr;
    PathQuadTile* tile_ = nullptr;
    bool dirty_ = false;
    bool listStale_ = false;
};

// Tiles and their segments are kept by their tree (PathQuadtree), which
// hands them out again after a reset.
class PathQuadTile {
public:
    PathQuadTile(PathQuadtree& tree, const BBox2D& box, std::uint32_t key, int depth, PathQuadTile* parent);
    virtual ~PathQuadTile();
    PathQuadTile(const PathQuadTile&) = delete;
    PathQuadTile& operator=(const PathQuadTile&) = delete;

    // The child at (column, row), made when missing; null outside 0..1.
    PathQuadTile* child(int column, int row);
    PathQuadTile* existingChild(int column, int row) const {
        return column < 0 || column > 1 || row < 0 || row > 1 ? nullptr : children_[column * 2 + row];
    }
    // The tile of a key below (or at) this one; missing tiles on the way
    // are made when `create` is set, else the result is null. Null for key 0
    // and for keys deeper than level 15.
    PathQuadTile* findByKey(std::uint32_t key, bool create);

    const BBox2D& box() const { return box_; }
    // Sets the box; the children's boxes follow.
    void setBox(const BBox2D& box);
    int depth() const { return depth_; }
    std::uint32_t key() const { return key_; }
    PathQuadTile* parent() const { return parent_; }
    bool isChanged() const { return changed_; }
    void setChanged(bool on) { changed_ = on; }
    // The segments in this tile, in the order they were cut (held by the tree).
    const std::vector<PathSegment*>& segments() const { return segments_; }

    // A 200th of the tile's width.
    double simplifyTolerance() const { return box_.width() / 200.0; }
    // Where the segment a-b enters and leaves the tile (grid coordinates);
    // an end inside the tile is its own entry or exit.
    P2D entryPoint(const P2D& a, const P2D& b) const;
    P2D exitPoint(const P2D& a, const P2D& b) const;
    // The exit of a-b and the key of the tile beyond the edge (or corner) it
    // leaves by; key 0 when b lies in the tile or the step leaves the tree.
    P2D exitPointAndNeighbour(const P2D& a, const P2D& b, std::uint32_t& neighbour) const;
    // The key of the tile dx columns east and dy rows south at the same
    // level; 0 outside the tree.
    std::uint32_t neighbourKey(int dx, int dy) const;

    // Draws every segment in list order (GL context current).
    void drawSegments(const PathDrawStyle& style);
    // Appends the display lists of every segment of this subtree.
    void collectDisplayLists(std::vector<unsigned>& lists) const;

    void dump(std::ostream& out, const std::string& indent) const;

private:
    friend class PathQuadtree;
    // Back to the state of a new tile with these values; the segment list
    // keeps its storage.
    void recycle(const BBox2D& box, std::uint32_t key, int depth, PathQuadTile* parent);
    BBox2D childBox(int column, int row) const;
    // Liang-Barsky parameters of a-b against the box: entry and exit in 0..1
    // (clamped), and the edges crossed at the exit (dx, dy).
    void clip(const P2D& a, const P2D& b, double& tEnter, double& tExit, int& exitX, int& exitY) const;

    PathQuadtree* tree_;
    PathQuadTile* children_[4] = {nullptr, nullptr, nullptr, nullptr};  // column * 2 + row
    std::vector<PathSegment*> segments_;
    int depth_ = 0;
    std::uint32_t key_ = 3;
    bool changed_ = false;
    PathQuadTile* parent_ = nullptr;
    BBox2D box_;
};

class PathQuadtree {
public:
    // The deepest level a 32-bit key holds.
    static constexpr int kMaxKeyLevel = 15;

    PathQuadtree();
    virtual ~PathQuadtree();
    PathQuadtree(const PathQuadtree&) = delete;
    PathQuadtree& operator=(const PathQuadtree&) = delete;

    int maxLevel() const { return maxLevel_; }
    void setMaxLevel(int level) { maxLevel_ = level; }
    const BBox2D& box() const { return box_; }
    // Sets the tree's and the root's box (grid coordinates).
    void setBox(const BBox2D& box);
    // Drops every tile and segment (kept for the next cut) and starts a new
    // root with the tree's box.
    void reset();
    PathQuadTile* root() const { return root_; }
    // Appends the display lists of every segment of the tree.
    void collectDisplayLists(std::vector<unsigned>& lists) const;

    // The key of the tile holding (x, y) at a level; 0 outside the tree or
    // its levels. A point on the east or south edge of the tree belongs to
    // the last column or row.
    std::uint32_t keyAt(double x, double y, int level) const;
    // The tile holding (x, y) at a level, made with every missing tile on the
    // way; null where keyAt gives 0.
    PathQuadTile* tileAt(double x, double y, int level);
    PathQuadTile* tileByKey(std::uint32_t key) { return root_->findByKey(key, true); }
    bool hasTile(std::uint32_t key) const { return root_->findByKey(key, false) != nullptr; }
    // The level of a key.
    static int levelOfKey(std::uint32_t key);
    // The key of (column, row) at a level.
    static std::uint32_t keyOf(std::uint32_t column, std::uint32_t row, int level);

    // "Root" and one line per tile with its segments' point counts.
    void dump(std::ostream& out) const;

    // Adds point c to the chain of a level: the first point (no previous)
    // starts a segment in its tile; a point in the previous point's tile
    // joins its segment; otherwise a new segment follows for every tile the
    // line from the previous point passes, the last holding c. Segments
    // finished on the way are appended to `finished`. A point outside the
    // tree, or a previous point without a segment, adds nothing. False when
    // the chain is broken (reported on the error stream).
    bool extendChain(LinkedPathPoint* previous, LinkedPathPoint* c, int level,
                     std::vector<PathSegment*>& finished);
    // The same with c's grid position given.
    bool extendChain(LinkedPathPoint* previous, LinkedPathPoint* c, const P2D& grid, int level,
                     std::vector<PathSegment*>& finished);

private:
    friend class PathQuadTile;
    // A tile or segment from the pools: a recycled one while any is left
    // over from before the last reset, else a new one.
    PathQuadTile* newTile(const BBox2D& box, std::uint32_t key, int depth, PathQuadTile* parent);
    PathSegment* newSegment(PathQuadTile* tile);

    int maxLevel_ = 0;
    BBox2D box_;
    // The tiles and segments the tree made; the first tilesUsed_ and
    // segmentsUsed_ are in use. A cut of a long line makes tens of thousands
    // of each, so a rebuild takes them over instead of freeing and making
    // them again.
    std::vector<std::unique_ptr<PathQuadTile>> tiles_;
    std::vector<std::unique_ptr<PathSegment>> segments_;
    size_t tilesUsed_ = 0;
    size_t segmentsUsed_ = 0;
    PathQuadTile* root_ = nullptr;
};

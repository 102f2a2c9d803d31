#pragma once
// The partition of a line over the terrain's quad tiles, which lets the 3D
// view drape each piece of a line over the tile it is drawn at: per level one
// chain of segments, one for every tile the line passes, held in a quadtree
// keyed like the terrain's tiles (root 3, child = 4 x parent + 2 x row +
// column). This file keeps the tree's state; the cutting of a line into the
// tree's segments and their drawing come with the line's 3D drawing.
//
// LinkedPathPoint is the class of every point a line stores: a PathPoint that
// knows the segment holding it on each level.

#include "LCGeoObj/PathPoint.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <cstdint>
#include <memory>
#include <vector>

class PathQuadTile;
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
    PathSegment* next() const { return next_; }
    PathSegment* previous() const { return previous_; }
    void setNext(PathSegment* s) { next_ = s; }
    void setPrevious(PathSegment* s) { previous_ = s; }
    LinkedPathPoint* firstSourcePoint() const {
        return sourcePoints.empty() ? nullptr : sourcePoints.front();
    }
    LinkedPathPoint* lastSourcePoint() const { return sourcePoints.empty() ? nullptr : sourcePoints.back(); }

    std::vector<PathPoint> drawPoints;
    std::vector<PathPoint> workPoints;
    std::vector<LinkedPathPoint*> sourcePoints;  // not owned
    std::vector<P3D> vertices;
    unsigned displayList = 0;

private:
    PathSegment* next_ = nullptr;
    PathSegment* previous_ = nullptr;
    PathQuadTile* tile_ = nullptr;
    bool dirty_ = false;
    bool listStale_ = false;
};

class PathQuadTile {
public:
    PathQuadTile(const BBox2D& box, std::uint32_t key, int depth, PathQuadTile* parent);
    virtual ~PathQuadTile();
    PathQuadTile(const PathQuadTile&) = delete;
    PathQuadTile& operator=(const PathQuadTile&) = delete;

    // The child at (column, row), made when missing; null outside 0..1.
    PathQuadTile* child(int column, int row);
    const BBox2D& box() const { return box_; }
    // Sets the box; the children's boxes follow.
    void setBox(const BBox2D& box);
    int depth() const { return depth_; }
    std::uint32_t key() const { return key_; }
    PathQuadTile* parent() const { return parent_; }
    bool isChanged() const { return changed_; }
    void setChanged(bool on) { changed_ = on; }
    void addSegment(std::unique_ptr<PathSegment> segment) { segments_.push_back(std::move(segment)); }
    const std::vector<std::unique_ptr<PathSegment>>& segments() const { return segments_; }

private:
    BBox2D childBox(int column, int row) const;

    std::unique_ptr<PathQuadTile> children_[4];  // column * 2 + row
    std::vector<std::unique_ptr<PathSegment>> segments_;
    int depth_ = 0;
    std::uint32_t key_ = 3;
    bool changed_ = false;
    PathQuadTile* parent_ = nullptr;
    BBox2D box_;
};

class PathQuadtree {
public:
    PathQuadtree();
    virtual ~PathQuadtree() = default;

    int maxLevel() const { return maxLevel_; }
    void setMaxLevel(int level) { maxLevel_ = level; }
    const BBox2D& box() const { return box_; }
    // Sets the tree's and the root's box (grid coordinates).
    void setBox(const BBox2D& box);
    // Drops every tile and segment and starts a new root with the tree's box.
    void reset();
    PathQuadTile* root() const { return root_.get(); }

private:
    int maxLevel_ = 0;
    BBox2D box_;
    std::unique_ptr<PathQuadTile> root_;
};

// The cut of a line along the terrain's quad tiles, its draping onto the
// tiles the terrain draws, and the drawing of those tiles' segments.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathTerrain.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// The path's levels that have keys.
int deepestLevel(const PathQuadtree& tree) { return std::min(tree.maxLevel(), PathQuadtree::kMaxKeyLevel); }

}  // namespace

bool Path::buildSegments() {
    if (changeCounter_ == 1) return false;
    resetSegments();
    const int deepest = deepestLevel(*quadtree_);
    PathQuadtree& tree = *quadtree_;

    // An area's closing edge is cut through a temporary copy of its first
    // point.
    const bool closing = kind_ == kArea && pointCount() > 2;
    if (closing)
        points_.push_back(std::make_unique<LinkedPathPoint>(static_cast<const PathPoint&>(*points_.front())));

    std::vector<PathSegment*> finished;
    // Levels whose chain broke (an inner link missing): left without further
    // segments for this line rather than ending the program.
    std::vector<char> broken(static_cast<size_t>(std::max(deepest, 0)) + 1, 0);
    LinkedPathPoint* previous = nullptr;
    for (auto& owned : points_) {
        LinkedPathPoint* c = owned.get();
        const P2D grid = c->getModelPosition();
        for (int level = deepest; level >= 0; --level)
            if (!broken[static_cast<size_t>(level)] && !tree.extendChain(previous, c, grid, level, finished))
                broken[static_cast<size_t>(level)] = 1;
        // A segment finished by c has all its points, and c is the first
        // point after it: its draw points are made now, while its points
        // are still in the cache.
        for (PathSegment* s : finished) s->buildDrawPoints();
        finished.clear();
        previous = c;
    }
    if (!points_.empty())
        for (int level = 0; level <= deepest; ++level)
            if (PathSegment* s = points_.back()->segmentAt(level)) s->buildDrawPoints();

    // The segments built from the closing point keep pointing at it while
    // they live: it is kept aside until the next reset.
    if (closing) {
        closingPoint_ = std::move(points_.back());
        points_.pop_back();
    }
    changedTiles_.clear();
    changeCounter_ = 1;
    return true;
}

void Path::resetSegments() {
    quadtree_->collectDisplayLists(discardedLists_);
    changedTiles_.clear();
    quadtree_->reset();
    closingPoint_.reset();
    for (auto& p : points_) p->clearSegments();
    changeCounter_ = 0;
    displayListsStale_ = true;
}

void Path::setTerrainTree(const BBox2D& box, int levels) {
    resetSegments();
    quadtree_->setBox(box);
    quadtree_->setMaxLevel(levels);
}

void Path::sizeTreeToTerrain() {
    if (const PathTerrain* terrain = GeoObjectManager::instance()->pathTerrain())
        setTerrainTree(terrain->quadtreeBox(), terrain->maxDepth() + 1);
}

PathSegment* Path::firstPointSegment(int level) const {
    return points_.empty() ? nullptr : points_.front()->segmentAt(level);
}

PathSegment* Path::lastPointSegment(int level) const {
    return points_.empty() ? nullptr : points_.back()->segmentAt(level);
}

void Path::extendSegments() {
    const int n = pointCount();
    if (n < 3) return;
    const int deepest = deepestLevel(*quadtree_);
    LinkedPathPoint* previous = points_[static_cast<size_t>(n - 2)].get();
    LinkedPathPoint* last = points_.back().get();
    PathSegment* s = previous->segmentAt(deepest);
    if (!s || !s->tile()) return;
    const P2D g = last->getModelPosition();
    if (!s->tile()->box().contains(g)) return;
    for (int level = deepest; level >= 0; --level) {
        PathSegment* t = previous->segmentAt(level);
        if (!t || !t->tile()) continue;
        t->sourcePoints.push_back(last);
        last->setSegmentAt(level, t);
        t->buildDrawPoints();
    }
}

void Path::terrainTileChanged(std::uint32_t key, std::uint32_t tileHandle) {
    PathTerrain* terrain = GeoObjectManager::instance()->pathTerrain();
    if (!terrain || !quadtree_->hasTile(key)) return;
    PathQuadTile* tile = quadtree_->root()->findByKey(key, false);
    changedTiles_.push_back(tile);
    if (!tile->isChanged()) return;
    std::vector<DrapePoint> piece;
    for (const auto& segment : tile->segments()) {
        segment->vertices.clear();
        piece.clear();
        piece.reserve(segment->drawPoints.size());
        for (PathPoint& p : segment->drawPoints) piece.push_back(toDrapePoint(p));
        terrain->addPathSegment(tileHandle, piece, segment->vertices);
        // From the back, every vertex closer than 0.05 to the one before it
        // goes; each test sees its predecessor still in place.
        std::vector<P3D>& v = segment->vertices;
        size_t kept = v.empty() ? 0 : 1;
        P3D before = v.empty() ? P3D() : v.front();
        for (size_t i = 1; i < v.size(); ++i) {
            const P3D here = v[i];
            if ((here - before).length() >= 0.05) v[kept++] = here;
            before = here;
        }
        v.resize(kept);
        segment->setDirty(false);
    }
    tile->setChanged(false);
}

void Path::deleteSegmentLists() {
    for (unsigned list : discardedLists_) glDeleteLists(list, 1);
    discardedLists_.clear();
    for (int level = 0; level <= deepestLevel(*quadtree_); ++level)
        for (PathSegment* s = firstPointSegment(level); s; s = s->next()) s->deleteList();
    displayListsStale_ = false;
}

void Path::processChangedTiles(const PathDrawStyle& style) {
    if (displayListsStale_) deleteSegmentLists();
    for (PathQuadTile* tile : changedTiles_) tile->drawSegments(style);
    changedTiles_.clear();
}

#include "LCGeoObj/PathQuadtree.h"

PathSegment* LinkedPathPoint::segmentAt(int level) const {
    if (level < 0 || level >= static_cast<int>(segments_.size())) return nullptr;
    return segments_[static_cast<size_t>(level)];
}

void LinkedPathPoint::setSegmentAt(int level, PathSegment* segment) {
    if (level < 0) return;
    if (level >= static_cast<int>(segments_.size()))
        segments_.resize(static_cast<size_t>(level) + 1, nullptr);
    segments_[static_cast<size_t>(level)] = segment;
}

PathQuadTile::PathQuadTile(const BBox2D& box, std::uint32_t key, int depth, PathQuadTile* parent)
    : depth_(depth), key_(key), parent_(parent), box_(box) {}

PathQuadTile::~PathQuadTile() = default;

BBox2D PathQuadTile::childBox(int column, int row) const {
    const double hw = (box_.max.x - box_.min.x) / 2.0;
    const double hh = (box_.max.y - box_.min.y) / 2.0;
    return BBox2D(P2D(box_.min.x + hw * column, box_.max.y - hh * (row + 1)),
                  P2D(box_.min.x + hw * (column + 1), box_.max.y - hh * row));
}

PathQuadTile* PathQuadTile::child(int column, int row) {
    if (column < 0 || column > 1 || row < 0 || row > 1) return nullptr;
    std::unique_ptr<PathQuadTile>& slot = children_[column * 2 + row];
    if (!slot)
        slot = std::make_unique<PathQuadTile>(
            childBox(column, row),
            key_ * 4u + 2u * static_cast<std::uint32_t>(row) + static_cast<std::uint32_t>(column), depth_ + 1,
            this);
    return slot.get();
}

void PathQuadTile::setBox(const BBox2D& box) {
    box_ = box;
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 2; ++row)
            if (children_[column * 2 + row]) children_[column * 2 + row]->setBox(childBox(column, row));
}

PathQuadtree::PathQuadtree() : root_(std::make_unique<PathQuadTile>(box_, 3u, 0, nullptr)) {}

void PathQuadtree::setBox(const BBox2D& box) {
    box_ = box;
    root_->setBox(box);
}

void PathQuadtree::reset() { root_ = std::make_unique<PathQuadTile>(box_, 3u, 0, nullptr); }

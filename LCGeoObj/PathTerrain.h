#pragma once
// What the lines and signs take from the 3D terrain: draping a path piece
// onto a drawn terrain tile, the height at a 3D-model position, the height
// scale, and the extent and depth the lines size their quadtrees by.
//
// GeoObjectManager reaches the 3D view's QuadTreeMediator through this
// interface (mediatorTerrain); another terrain (a flat one, a test's) can
// stand in through GeoObjectManager::setPathTerrain.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "terrain/lod/DrapePoint.h"

#include <cstdint>
#include <memory>
#include <vector>

class PathPoint;
class QuadTreeMediator;

class PathTerrain {
public:
    virtual ~PathTerrain() = default;
    // Appends the draped 3D vertices of a piece on the tile of a handle.
    virtual void addPathSegment(std::uint32_t tileHandle, const std::vector<DrapePoint>& piece,
                                std::vector<P3D>& vertices) = 0;
    // The terrain height at a 3D-model position; false where it has none.
    virtual bool getHeightAt(double x, double y, double& height) const = 0;
    virtual double heightScale() const = 0;
    // The x-y extent of the terrain's quadtree (grid coordinates).
    virtual BBox2D quadtreeBox() const = 0;
    // The terrain's deepest level.
    virtual int maxDepth() const = 0;
};

// The access through a terrain quadtree drawable (not owned).
std::unique_ptr<PathTerrain> mediatorTerrain(QuadTreeMediator* mediator);

// A path point as the terrain drapes it: its grid position, bridge mode and
// stored height (the bridge height on a bridge, else its measured height,
// else 0).
DrapePoint toDrapePoint(PathPoint& point);

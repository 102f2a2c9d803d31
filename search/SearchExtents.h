#pragma once
// Where a chosen search answer lies, for showing it on the map: the drawn
// pieces of a street (by its name) and the extent of a place (by its row
// of the place-search database). Read at once through the feature
// manager's connection under its lock; the names are bound as parameters.

#include <string>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "render/streets/StreetShape.h"

class FeatureManager;

namespace search {

// The shapes (map coordinates) of the street pieces of a name (Latin-1) in
// the feature database; empty when it has none with a shape.
std::vector<StreetShape> streetShapesNamed(FeatureManager& features, const std::string& latin1Name);

// The longitudes and latitudes of a place: the box of its addresses and
// streets, else its own position; false when the row is unknown.
bool placeExtent(FeatureManager& features, int placeId, BBox2D& geo);

// The positions (longitude, latitude) of a place's addresses and streets.
std::vector<P2D> placeRowPositions(FeatureManager& features, int placeId);

// A place's own position (longitude, latitude); false when the row is
// unknown.
bool placePosition(FeatureManager& features, int placeId, P2D& geo);

// Where a street (its id in the search database) lies in a place: the
// position of its first row there; false when it has none.
bool streetPositionInPlace(FeatureManager& features, int streetId, int placeId, P2D& geo);

// The pieces of a street name that lie together, as one street of one
// place: pieces whose boxes come within `gap` map units of each other join
// the same group. Groups in the order of their first piece.
struct StreetPieceGroup {
    std::vector<StreetShape> shapes;
    BBox2D box;
};
std::vector<StreetPieceGroup> groupStreetPieces(std::vector<StreetShape> shapes, double gap);

// The distance from a point to a group's lines (map units).
double distanceToGroup(const StreetPieceGroup& group, const P2D& point);
// The index of the group nearest a point; -1 when there is none.
int nearestGroup(const std::vector<StreetPieceGroup>& groups, const P2D& point);

}  // namespace search

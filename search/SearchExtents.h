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

}  // namespace search

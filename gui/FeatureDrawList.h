#pragma once
// The one call printing makes into the vector features: rebuild their draw
// lists for a region (grid coordinates) at a printer resolution, so that a
// printed page shows the streets and points of interest of its own area at
// the detail the resolution needs. The features library installs the real
// call; until then it does nothing.

#include <functional>

#include "geometry/core/BBox2D.h"

namespace featuredraw {

using UpdateDrawList = std::function<void(const BBox2D& gridRegion, int dpi)>;
// Empty: nothing happens on an update.
void setUpdateDrawList(UpdateDrawList update);
void updateDrawList(const BBox2D& gridRegion, int dpi);

}  // namespace featuredraw

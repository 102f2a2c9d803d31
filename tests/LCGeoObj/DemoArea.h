#pragma once
// The demo area's coordinate systems as the geo-object tests use them: 2D
// and 3D model in Gauss-Krueger zone 3, both with the area's south-west
// corner as origin.

#include "coords/CoordManager.h"

namespace geotest {

inline constexpr double kWest = 3500000.0;
inline constexpr double kSouth = 5400000.0;

inline void useDemoArea() {
    CoordManager* cm = CoordManager::instance();
    cm->reset();
    cm->system2D = csGK;
    cm->zone2D = 3;
    cm->system3D = csGK;
    cm->zone3D = 3;
    cm->origin2D = P2D(kWest, kSouth);
    cm->origin3D = P2D(kWest, kSouth);
}

}  // namespace geotest

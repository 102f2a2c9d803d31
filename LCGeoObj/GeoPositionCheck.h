#pragma once
// The one check of positions and values that files carry, for every reader
// and writer of geo objects (exchange formats and the project file): a
// position is usable when both numbers are finite, the latitude lies within
// -90..90 and the longitude within -180..180 degrees; heights and the other
// values of a point are usable when finite. Readers refuse what fails (the
// point, the object or the file, as each format does with broken content);
// writers leave it out, so no file ever gets "nan" or "inf".

#include <cmath>

#include "geometry/core/Points.h"

class Path;
class PathPoint;
class POI;

namespace geocheck {

inline bool validPosition(double lon, double lat) {
    return std::isfinite(lon) && std::isfinite(lat) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}
inline bool validPosition(const P2D& lonLat) { return validPosition(lonLat.x, lonLat.y); }
inline bool finite(double v) { return std::isfinite(v); }
// Grid coordinates in metres (Gauss-Krueger, Swiss, LUREF ...) that can lie
// on the globe: finite and within 100,000 km of the grid's origin. The
// conversions answer a failure with (0, 0), so a reader checks the grid
// values before converting them.
inline bool validGrid(double x, double y) {
    return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= 1e8 && std::fabs(y) <= 1e8;
}

// The point's position and every value it holds (height, inclination,
// speed, pulse, power, cadence) are usable.
bool validPoint(const PathPoint& point);
// The point object's position and its height, when set, are usable.
bool validPoint(const POI& poi);
// Every point of the line has a usable position (for writers that derive
// distances and times from the whole line and so write it whole or not).
bool validPositions(const Path& line);

}  // namespace geocheck

/*
 * Applies the header's checks to whole objects, stopping at the first value that fails.
 */
#include "LCGeoObj/GeoPositionCheck.h"

#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"

namespace geocheck {

bool validPoint(const PathPoint& p) {
    if (!validPosition(p.longitude(), p.latitude())) return false;
    // A value the point does not hold passes, whatever number is stored; one it holds must be
    // finite.
    return (!p.hasHeight() || finite(p.height())) && (!p.hasInclination() || finite(p.inclination())) &&
           (!p.hasSpeed() || finite(p.speed())) && (!p.hasPulse() || finite(p.pulse())) &&
           (!p.hasWatt() || finite(p.watt())) && (!p.hasRPM() || finite(p.rpm()));
}

bool validPoint(const POI& poi) {
    return validPosition(poi.geoPosition()) && (!poi.isHeightSet() || finite(poi.height()));
}

// A line without points passes.
bool validPositions(const Path& line) {
    for (int i = 0; i < line.pointCount(); ++i) {
        const PathPoint* p = line.point(i);
        if (!validPosition(p->longitude(), p->latitude())) return false;
    }
    return true;
}

}  // namespace geocheck

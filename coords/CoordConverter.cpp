/*
 * Turns Gauss-Krueger positions into points with longitude as x and latitude as y, and forwards
 * the 2D box mapping to the overload that needs no converter.
 */
#include "coords/CoordConverter.h"

CoordConverter::CoordConverter() : source(P3D(0, 0, 0), P3D(1, 1, 1)), target(P3D(0, 0, 0), P3D(1, 1, 1)) {}

P2D CoordConverter::gkZoneToGeo(int zone, double rechts, double hoch) {
    converter.setGKToWGS84();
    double lat = 0.0, lon = 0.0;
    converter.gkToGeo(3 * zone, rechts, hoch, lat, lon);
    return P2D(lon, lat);
}

void mapBoxToBox2D(CoordConverter& /*converter*/, double& x, double& y, const BBox2D& source,
                   const BBox2D& target) {
    mapBoxToBox2D(x, y, source, target);
}

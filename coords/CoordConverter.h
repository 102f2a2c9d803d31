#pragma once
// A geodesy engine bundled with a source and a target box for linear
// box-to-box mappings: the height model maps positions of its extent onto the
// grid of its height tiles with it, and several readers convert Gauss-Krueger
// positions of a given zone. Both boxes are the unit box after construction,
// so the mapping is the identity until a user sets other boxes.
//
// Points are read from text streams with operator>>(std::istream&, P2D&)
// (geometry/core/Points.h): separator, x, separator, y, separator.

#include "coords/GeoConverter.h"
#include "geometry/core/BoxMapping.h"

class CoordConverter {
public:
    CoordConverter();
    ~CoordConverter() = default;

    // (lon, lat) of a Gauss-Krueger position in the given zone (central
    // meridian 3 * zone); the Rechtswert keeps its zone millions.
    P2D gkZoneToGeo(int zone, double rechts, double hoch);

    GeoConverter converter;
    BBox3D source;
    BBox3D target;
};

// The box mappings of geometry/core/BoxMapping.h; this form of (x, y), written
// back into x and y, takes a converter that only carries the call.
void mapBoxToBox2D(CoordConverter& converter, double& x, double& y, const BBox2D& source,
                   const BBox2D& target);

#pragma once
// One route point of a routed line: the place on the route and the place the
// user chose (both kept as WGS84 longitude and latitude), its name, the index
// of the line point it lies at, and what the line's 2D drawable last drew for
// it (the symbol's box and whether a click hit it). The routed line owns its
// list of these and saves them with itself.
//
// Header only: the geo objects include it without linking the routing
// library, which builds on them later in the library order.

#include "coords/CoordManager.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <string>
#include <utility>

class RoutingPathPoint {
public:
    RoutingPathPoint() = default;
    RoutingPathPoint(const RoutingPathPoint&) = default;
    RoutingPathPoint& operator=(const RoutingPathPoint&) = default;
    virtual ~RoutingPathPoint() = default;

    // The 8-bit name.
    std::string name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // 2D-model positions (origin subtracted) in and out; stored geographic.
    void setPosition(const P2D& p) { geoPosition = CoordManager::instance()->convert2DToGeo(p.x, p.y, true); }
    P2D position() const {
        return CoordManager::instance()->convertGeoTo2D(geoPosition.x, geoPosition.y, true);
    }
    void setUserPosition(const P2D& p) {
        geoUserPosition = CoordManager::instance()->convert2DToGeo(p.x, p.y, true);
    }
    P2D userPosition() const {
        return CoordManager::instance()->convertGeoTo2D(geoUserPosition.x, geoUserPosition.y, true);
    }

    int pathIndex = 0;
    P2D geoPosition{0.0, 0.0};      // longitude, latitude on the route
    P2D geoUserPosition{0.0, 0.0};  // longitude, latitude the user chose
    bool nameByUser = false;
    // Set by the routed line's 2D drawable when a click hits the symbol; the
    // 2D window reads and clears it.
    bool symbolHit = false;
    BBox2D symbolBox;  // the symbol as last drawn

private:
    std::string name_;
};

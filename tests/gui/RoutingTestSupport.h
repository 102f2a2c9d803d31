#pragma once
// The routing controller of the program holding a route of two points on a
// routed line, without computing it: for the windows that only pass route
// points on to the controller.
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "routing/RoutingEngine.h"

namespace test {

// The route (100,100) to (900,100) in grid metres on `line`, its flags
// placed and the start flag selected when asked.
inline void routeWithFlag(Path& line, bool startSelected) {
    RoutingEngine* engine = RoutingEngine::instance();
    engine->loadFromPath(&line);
    engine->createFlagPois();
    engine->clearRouteAndPath();
    for (double x : {100.0, 900.0}) {
        RoutePoint p;
        p.set2DPosition(P2D(x, 100.0));
        engine->points.push_back(p);
    }
    engine->updateFlagPois();
    engine->deselectFlagPois();
    engine->startFlag->setSelected(startSelected);
}

}  // namespace test

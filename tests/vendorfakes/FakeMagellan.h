#pragma once
// What the stand-in for the Magellan transfer library does: the records it
// hands to the download callbacks, the results it returns, and what it got
// from the upload callbacks. The test owns the scenario.
#include <vector>

#include "GPSModels/MagellanLibrary.h"

struct FakeMagellanScenario {
    // Returned by a transfer whose callbacks all answered 0.
    int result = 0;
    int trackResult = 0;
    // The track upload (counted from 0) that returns trackResult; -1 all.
    int failingTrackUpload = -1;
    std::vector<MagellanWaypointRecord> waypoints;
    std::vector<MagellanRouteRecord> routes;
    std::vector<MagellanTrackRecord> trackPoints;

    // Filled by the library.
    std::vector<MagellanWaypointRecord> sentWaypoints;
    std::vector<MagellanRouteRecord> sentRoutes;
    std::vector<std::vector<MagellanTrackRecord>> sentTracks;
    int trackUploads = 0;
    int port = 0, baud = 0;
};

extern "C" typedef void (*FakeMagellanSetScenario)(FakeMagellanScenario*);

#pragma once
// What the stand-in for the Suunto device library holds and answers, and
// what it was asked. The test owns the scenario.
#include <cstdint>
#include <vector>

#include "GPSModels/SuuntoLibrary.h"

struct FakeSuuntoTrack {
    int32_t headerCount = 0;  // announced in the header
    int headerResult = 0, pointsResult = 0;
    std::vector<SuuntoTrackPoint> points;  // headerCount of them are written
};

struct FakeSuuntoRoute {
    SuuntoRouteHeader header{};
    int headerResult = 0, pointsResult = 0;
    std::vector<SuuntoRoutePoint> points;  // count + extra of them are written
};

struct FakeSuuntoScenario {
    int answeringPort = 3;  // SearchOnPort answers 0 here
    int searchPortsAnswer = -1;
    std::vector<FakeSuuntoTrack> tracks;
    std::vector<FakeSuuntoRoute> routes;
    int putResult = 0;
    int failingPut = -1;  // the PutRoute call (from 0) that answers putResult; -1 all

    // Filled by the library.
    std::vector<int> trackHeaderCalls, trackPointCalls, routeHeaderCalls;
    std::vector<SuuntoRouteHeader> putHeaders;
    std::vector<std::vector<SuuntoRoutePoint>> putPoints;
    int putCalls = 0;
};

extern "C" typedef void (*FakeSuuntoSetScenario)(FakeSuuntoScenario*);

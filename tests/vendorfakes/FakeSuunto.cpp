// A stand-in for the Suunto device library with its exported symbols,
// driven by the scenario the test sets. Buffers are filled exactly as far
// as the headers announce, so a buffer sized too small is overrun.
#include "FakeSuunto.h"

#include <cstddef>

// Answers the device calls from the scenario's tracks and routes and records which ones were asked
// for and what was sent. Fake_SetScenario must run first, because the other functions use the
// scenario pointer unchecked. A caller reads a header first to size its buffer, then fetches the
// points into it. The macro gives the functions unmangled names and keeps them visible, so they
// can be looked up by name in the built library.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
FakeSuuntoScenario* scenario = nullptr;
}

EXPORT void Fake_SetScenario(FakeSuuntoScenario* s) { scenario = s; }

// The access value is not checked.
EXPORT int SearchOnPort(int64_t, int port) { return port == scenario->answeringPort ? 0 : -1; }
EXPORT int SearchOnPorts(int64_t) { return scenario->searchPortsAnswer; }

EXPORT int GetTrackCount() { return int(scenario->tracks.size()); }

EXPORT int GetTrackHeader(int track, SuuntoTrackHeader* header) {
    // Noted before the range check, so the test also sees calls with a number that does not exist.
    scenario->trackHeaderCalls.push_back(track);
    // Tracks are numbered from 1 and routes from 0: with three of each, 1 to 3 and 0 to 2 are
    // valid.
    if (track < 1 || track > int(scenario->tracks.size())) return -1;
    const FakeSuuntoTrack& t = scenario->tracks[std::size_t(track - 1)];
    *header = SuuntoTrackHeader{};
    // The announced count is set apart from the stored points, so a header can promise more or
    // fewer than there are.
    header->pointCount = t.headerCount;
    return t.headerResult;
}

EXPORT int GetTrackPoints(int track, SuuntoTrackPoint* points) {
    scenario->trackPointCalls.push_back(track);
    if (track < 1 || track > int(scenario->tracks.size())) return -1;
    const FakeSuuntoTrack& t = scenario->tracks[std::size_t(track - 1)];
    // The smaller count wins: 5 announced and 3 stored writes 3 points, 2 announced and 3 stored
    // writes 2.
    for (int i = 0; i < t.headerCount && i < int(t.points.size()); ++i) points[i] = t.points[std::size_t(i)];
    return t.pointsResult;
}

EXPORT int GetRouteCount() { return int(scenario->routes.size()); }

EXPORT int GetRouteHeader(int route, SuuntoRouteHeader* header) {
    scenario->routeHeaderCalls.push_back(route);
    if (route < 0 || route >= int(scenario->routes.size())) return -1;
    *header = scenario->routes[std::size_t(route)].header;
    return scenario->routes[std::size_t(route)].headerResult;
}

EXPORT int GetRoutePoints(int route, SuuntoRoutePoint* points) {
    if (route < 0 || route >= int(scenario->routes.size())) return -1;
    const FakeSuuntoRoute& r = scenario->routes[std::size_t(route)];
    // Added in 64 bits, since the sum of two large counts from the header could overflow an int.
    const int64_t n = int64_t(r.header.pointCount) + r.header.extraCount;
    for (int64_t i = 0; i < n && i < int64_t(r.points.size()); ++i) points[i] = r.points[std::size_t(i)];
    return r.pointsResult;
}

EXPORT int PutRoute(SuuntoRouteHeader header, const SuuntoRoutePoint* points) {
    const int call = scenario->putCalls++;
    // A negative failingPut makes each call fail, otherwise only the call with that number,
    // counted from 0. A failed call still counts but leaves no header or points behind.
    if (scenario->putResult != 0 && (scenario->failingPut < 0 || scenario->failingPut == call))
        return scenario->putResult;
    scenario->putHeaders.push_back(header);
    // The points are copied, as the pointer belongs to the caller and need not stay valid after
    // the call.
    scenario->putPoints.emplace_back(points, points + header.pointCount);
    return 0;
}

#pragma once
// Navibe units on a serial port (NavibeLink): the recorded track points,
// split into tracks at the unit's new-track marks; the single route of 99
// point slots; the four waypoints A to D.
//
// Every transfer opens the port, switches the unit into transfer mode, does
// its exchange, leaves transfer mode and closes the port, so that between
// transfers the NMEA receiver can use the same port for live tracking.
//
// Nothing is invented or dropped silently: a port that cannot be opened, a
// unit that does not answer, a point that does not arrive after its
// attempts, a write the unit does not report back, or a waypoint read
// without reply fails the transfer with its text.
//
// A unit claiming more track points than kMaxStoredPoints is not read: the
// download fails at once with the numbers. `maxTrackPoints` is what one
// track may hold on the unit (the upload's limit); the count the unit
// reports is of all its tracks together, so it is not held to that.
// Downloads, the track count and route transfers tell `progress` per point
// and end when it cancels.

#include <memory>

#include "GPSModels/GPSModels.h"
#include "GPSModels/NavibeLink.h"

class GPSNavibe : public GPSModels {
public:
    GPSNavibe();

    QString deviceName() override;

    bool supportsTracks() override;
    bool canLoadSingleTrack() override;
    std::vector<GPSTrack>* loadAllTracks() override;
    // The unit stores points with new-track marks, not tracks: counting
    // them reads the points (with progress, cancellable) as a download does.
    bool canCountTracks() override;
    int trackCount() override;

    bool supportsRoutes() override;
    bool canLoadSingleRoute() override;
    bool loadRoute(int index, GPSRoute& route) override;
    std::vector<GPSRoute>* loadAllRoutes() override;
    bool canSendRoutes() override;
    bool sendRoute(GPSRoute route) override;
    bool sendRoutes(const std::vector<GPSRoute>& routes) override;

    bool supportsWaypoints() override;
    bool canCountWaypoints() override;
    int waypointCount() override;
    bool canLoadSingleWaypoint() override;
    bool loadWaypoint(int index, GPSWaypoint& waypoint) override;
    std::vector<GPSWaypoint>* loadAllWaypoints() override;
    bool canSendWaypoints() override;
    bool sendWaypoint(GPSWaypoint waypoint) override;
    bool sendWaypoints(const std::vector<GPSWaypoint>& waypoints) override;

    bool supportsSerialConnection() override;
    bool supportsUSBConnection() override;
    bool supportsTracking() override;

    // The reply windows and read time-out, and how the port is reached
    // (tests put an emulator there).
    NavibeTiming timing;
    NavibeOpener opener;

    static constexpr int kRouteSlots = 99;
    static constexpr int kAttempts = 10;
    // The most track points a download asks for, whatever the limit set:
    // more than a unit's memory holds.
    static constexpr qint64 kMaxStoredPoints = 1'000'000;

private:
    // An open link in transfer mode, or null with the reason in the last
    // error.
    std::unique_ptr<NavibeLink> connect();
    // The unit did not answer: the text in the last error.
    void noAnswer();
    bool reconnect(NavibeLink& link);
    static void disconnect(NavibeLink& link);
    bool writeWaypointsFrom(const std::vector<GPSWaypoint>& entries);
};

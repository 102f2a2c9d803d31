#pragma once
// Garmin units through a GarminTransport: all tracks, routes and waypoints
// are downloaded at once, and lists of them sent. Tracks and routes longer
// than the limits are split into parts (or cut, without splitting).
//
// Reading tries the address `port`, then -1, then the drive code the
// transport finds; writing builds the whole block first, then tries `port`,
// -1 and the drive code (even 0) until one takes it.

#include <memory>

#include "GPSModels/GPSModels.h"
#include "GPSModels/GarminTransport.h"

class GarminGPS : public GPSModels {
public:
    // Without a transport the program's own is used: units mounted as a
    // drive (GarminDriveTransport).
    explicit GarminGPS(std::unique_ptr<GarminTransport> transport = nullptr);
    ~GarminGPS() override;

    QString deviceName() override;

    bool supportsTracks() override;
    // Counts come from a transport that can tell them (a unit on a drive);
    // the count is what a read of all of that kind hands over.
    bool canCountTracks() override;
    int trackCount() override;
    std::vector<GPSTrack>* loadAllTracks() override;
    bool loadAllTracks(const GPSTrackSink& take) override;
    bool canSendTracks() override;
    bool sendTrack(GPSTrack track) override;
    bool sendTracks(const std::vector<GPSTrack>& tracks) override;

    bool supportsRoutes() override;
    bool canCountRoutes() override;
    int routeCount() override;
    std::vector<GPSRoute>* loadAllRoutes() override;
    bool canSendRoutes() override;
    bool sendRoute(GPSRoute route) override;
    bool sendRoutes(const std::vector<GPSRoute>& routes) override;

    bool supportsWaypoints() override;
    bool canCountWaypoints() override;
    int waypointCount() override;
    std::vector<GPSWaypoint>* loadAllWaypoints() override;
    bool canSendWaypoints() override;
    bool sendWaypoint(GPSWaypoint waypoint) override;
    bool sendWaypoints(const std::vector<GPSWaypoint>& waypoints) override;

    bool canSplitTracks() override;
    // Serial only when the transport reaches serial units; a stored serial
    // connection then reads as USB.
    bool supportsSerialConnection() override;
    bool readSettings(XML_File element) override;
    // A unit on a drive keeps whole names.
    bool keepsWholeNames() override;

private:
    using ReadFunction = const char* (GarminTransport::*)(int, qsizetype*);
    using WriteFunction = int (GarminTransport::*)(int, const char*, qsizetype);
    // The block from the first address that answers, or null.
    const char* reach(ReadFunction read, qsizetype* length);
    // The tracks straight from a transport that reads them as records: 1
    // read, 0 failed (the last error says why), -1 no such transport.
    int reachTracks(const GPSTrackSink& take);
    // The count of kind 0 (tracks), 1 (routes) or 2 (waypoints) from the
    // first address that answers; -1 with the last error set.
    int reachCount(int kind);
    bool deliver(WriteFunction write, const QByteArray& block);
    // The failure's text followed by the transport's reason, when it gave one.
    QString withProblem(const QString& failure) const;

    std::unique_ptr<GarminTransport> transport_;
    // Whether the last write found a unit's drive.
    bool foundUnit_ = false;
};

#pragma once
// Magellan units through the Magellan transfer library, loaded at run time
// from the program's library folder only (never from the working folder):
// the track log as one track, all routes and all waypoints, and uploads of
// tracks, routes and waypoints.
//
// A transfer the library reports as failed gives the text of its code and
// nothing partial; an upload that does not fit the unit's tables (20 routes,
// 500 waypoints) is refused before anything is sent.

#include <QLibrary>
#include <QString>

#include <memory>

#include "GPSModels/GPSModels.h"
#include "GPSModels/MagellanLibrary.h"

class GPSMagellan : public GPSModels {
public:
    // The library is looked for in libraryFolder, which must be absolute;
    // empty means the program's own: applicationDirPath() + "/lib/".
    explicit GPSMagellan(const QString& libraryFolder = QString());
    ~GPSMagellan() override;

    bool libraryLoaded() const { return library_ != nullptr; }

    QString deviceName() override;
    bool testPort() override;
    bool searchPorts() override;

    bool supportsTracks() override;
    QString trackName(int index) override;
    bool loadTrack(int index, GPSTrack& track) override;
    std::vector<GPSTrack>* loadAllTracks() override;
    bool canSendTracks() override;
    bool sendTrack(GPSTrack track) override;
    bool sendTracks(const std::vector<GPSTrack>& tracks) override;

    bool supportsRoutes() override;
    QString routeName(int index) override;
    bool loadRoute(int index, GPSRoute& route) override;
    std::vector<GPSRoute>* loadAllRoutes() override;
    bool canSendRoutes() override;
    bool sendRoute(GPSRoute route) override;
    bool sendRoutes(const std::vector<GPSRoute>& routes) override;

    bool supportsWaypoints() override;
    bool loadWaypoint(int index, GPSWaypoint& waypoint) override;
    std::vector<GPSWaypoint>* loadAllWaypoints() override;
    bool canSendWaypoints() override;
    bool sendWaypoint(GPSWaypoint waypoint) override;
    bool sendWaypoints(const std::vector<GPSWaypoint>& waypoints) override;

    bool supportsUSBConnection() override;
    bool supportsTracking() override;

    // The text of a library result code.
    static QString codeText(int code);
    // The records of a finished download; numbers outside the waypoint
    // table are skipped, as are route points at exactly 0/0.
    static std::vector<GPSRoute> routesOf(const MagellanTransfer& t);
    static std::vector<GPSWaypoint> waypointsOf(const MagellanTransfer& t);
    static GPSTrack trackOf(const MagellanTrackStore& store);

    static QString libraryFileName() { return QStringLiteral("libtn_wpt.so"); }

private:
    bool haveLibrary();
    // Runs a route and waypoint transfer; false with the code's text.
    bool transfer(bool upload, MagellanTransfer& t);
    bool uploadTrack(const GPSTrack& track, size_t limit);

    std::unique_ptr<QLibrary> library_;
    MagellanTransferFunction download_ = nullptr;
    MagellanTransferFunction upload_ = nullptr;
};

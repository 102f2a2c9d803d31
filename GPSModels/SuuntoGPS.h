#pragma once
// Suunto units through the Suunto device library, loaded at run time from
// the program's library folder only: tracks and routes are read, routes
// sent. Without the library every query answers false and says so.
//
// Counts from the unit are checked before any buffer is sized by them; a
// failed port search keeps the port.

#include <QLibrary>

#include <memory>

#include "GPSModels/GPSModels.h"
#include "GPSModels/SuuntoLibrary.h"

class SuuntoGPS : public GPSModels {
public:
    // As GPSMagellan: an absolute folder, empty for applicationDirPath() +
    // "/lib/".
    explicit SuuntoGPS(const QString& libraryFolder = QString());
    ~SuuntoGPS() override;

    bool libraryLoaded() const { return library_ != nullptr; }
    static QString libraryFileName() { return QStringLiteral("libx9.so"); }
    // The most points a header may announce.
    static constexpr int kMaxPoints = 1000000;

    QString deviceName() override;
    bool canTestPort() override;
    bool testPort() override;
    bool canSearchPorts() override;
    bool searchPorts() override;

    bool supportsTracks() override;
    bool canCountTracks() override;
    int trackCount() override;
    bool canLoadSingleTrack() override;
    bool loadTrack(int index, GPSTrack& track) override;
    std::vector<GPSTrack>* loadAllTracks() override;
    bool canSendTracks() override;
    bool sendTrack(GPSTrack track) override;
    bool sendTracks(const std::vector<GPSTrack>& tracks) override;

    bool supportsRoutes() override;
    bool canCountRoutes() override;
    int routeCount() override;
    bool canNameRoutes() override;
    QString routeName(int index) override;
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

    bool supportsUSBConnection() override;
    bool supportsTracking() override;

    // The points of a track read from the unit.
    static std::vector<GPSTrackPoint> trackPointsOf(const SuuntoTrackPoint* records, int n);
    static std::vector<GPSWaypoint> routePointsOf(const SuuntoRoutePoint* records, int n);
    static QString nameOf(const char* field, int width);

private:
    // The library's answer, or false with the load text.
    bool loaded();
    bool noWaypoints();
    // A function of the library; null with the fitting text.
    void* function(const char* name);
    // The answer of a count function; false with the fitting text when the
    // library or the function is missing.
    bool counted(const char* name, int& count);

    std::unique_ptr<QLibrary> library_;
};

#pragma once
// The device model behind every GPS transfer. A device class derives from
// GPSModels and answers the capability queries and transfer operations for
// tracks, routes and waypoints; the GPS windows enable their controls from
// the queries, call the operations and show the last error after a failure.
//
// The operations come in three families of the same shape: the supports
// query says whether the device handles the family at all, the count, name,
// single-load and send queries whether that operation is offered; load-all
// is offered whenever the family is supported. An operation that is not
// offered gives its base result (false, -1, an empty string or null) and a
// German text in the last error. Where two texts apply, the family's general
// text wins ("Es können keine Tracks verwaltet werden.").
//
// Nothing clears the last error except takeErrorText(): the windows call it
// before an operation (dropping the result) and after a failure.
//
// loadAll* return a list made with new that the caller owns; null is a
// failure. The send operations keep nothing of what they are given.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "GPSModels/GPSRecords.h"

class XML_File;

class GPSModels : public QObject {
public:
    GPSModels();
    ~GPSModels() override;

    virtual QString deviceName() = 0;
    virtual bool canTestPort();
    virtual bool testPort();
    virtual bool canSearchPorts();
    virtual bool searchPorts();

    virtual bool supportsTracks();
    virtual bool canCountTracks();
    virtual int trackCount();
    virtual bool canNameTracks();
    virtual QString trackName(int index);
    virtual bool canLoadSingleTrack();
    virtual bool loadTrack(int index, GPSTrack& track);
    virtual std::vector<GPSTrack>* loadAllTracks();
    // The tracks of loadAllTracks, each handed to `take` as the device gives
    // it; false (the last error says why) as loadAllTracks fails or when
    // `take` stops. A device that reads in pieces frees each piece once
    // taken; the others hand over their whole list.
    virtual bool loadAllTracks(const GPSTrackSink& take);
    virtual bool canSendTracks();
    virtual bool sendTrack(GPSTrack track);
    virtual bool sendTracks(const std::vector<GPSTrack>& tracks);

    virtual bool supportsRoutes();
    virtual bool canCountRoutes();
    virtual int routeCount();
    virtual bool canNameRoutes();
    virtual QString routeName(int index);
    virtual bool canLoadSingleRoute();
    virtual bool loadRoute(int index, GPSRoute& route);
    virtual std::vector<GPSRoute>* loadAllRoutes();
    virtual bool canSendRoutes();
    virtual bool sendRoute(GPSRoute route);
    virtual bool sendRoutes(const std::vector<GPSRoute>& routes);

    virtual bool supportsWaypoints();
    virtual bool canCountWaypoints();
    virtual int waypointCount();
    virtual bool canLoadSingleWaypoint();
    virtual bool loadWaypoint(int index, GPSWaypoint& waypoint);
    virtual std::vector<GPSWaypoint>* loadAllWaypoints();
    virtual bool canSendWaypoints();
    virtual bool sendWaypoint(GPSWaypoint waypoint);
    virtual bool sendWaypoints(const std::vector<GPSWaypoint>& waypoints);

    virtual bool supportsSerialConnection();
    virtual bool supportsUSBConnection();
    virtual bool supportsTracking();
    // Asked by nothing; false in every model.
    virtual bool optionalCapability();
    virtual bool canSplitTracks();
    // Whether the device keeps names of any length (false: the old units'
    // 13 characters for tracks, 10 or 8 for waypoints).
    virtual bool keepsWholeNames();

    // The connection settings as children of the element: "Port", "Baud",
    // "MaxTrackPoints", "MaxRoutePoints", "DistributeTrackPoints",
    // "DistributeRoutePoints", "Connectiontype".
    void writeSettings(XML_File element);
    // A missing or unreadable key keeps the current value; "Connectiontype"
    // is taken only as 0, 1 or 2. Always true.
    virtual bool readSettings(XML_File element);
    // The GPS settings of a window: "Selected_Model" (the current model's
    // device name), "NumModels" and per model the list element "Model" with
    // its "Type" (device name) and its own keys.
    static void writeModelList(XML_File element, GPSModels& current,
                               const std::vector<std::unique_ptr<GPSModels>>& models);

    // The last error, which is cleared.
    QString takeErrorText();

    // Told how far a long transfer is (done of total steps, such as track
    // points); an answer of false cancels it, which fails the transfer with
    // "Die Übertragung wurde abgebrochen.". Unset, nothing is told.
    std::function<bool(qint64 done, qint64 total)> progress;

    int port = 1;  // 1 is the first serial port
    int baud = 4800;
    int maxTrackPoints = 500;
    int maxRoutePoints = 100;
    int connectionType = 0;  // 0 automatic, 1 USB, 2 serial
    // A track or route longer than the device takes: split (Garmin) or cut
    // (Magellan) when set; the device classes say which.
    bool distributeTrackPoints = true;
    bool distributeRoutePoints = true;
    QString lastError;

protected:
    // Tells `progress`; false (with the text in the last error) when it
    // cancels.
    bool reportProgress(qint64 done, qint64 total);
    // The family's general text when it is not supported: false then.
    bool tracksSupported();
    bool routesSupported();
    bool waypointsSupported();
};

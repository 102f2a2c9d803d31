#pragma once
// The tabbed GPS manager: tracks, routes and waypoints between the project
// and a Garmin, Suunto or Magellan unit, and the live position of a serial
// NMEA receiver on the 2D map, all in one window.
//
//   auto* gps = new WinGPS(mainWindow, "WinGPS");
//   gps->setTrackingArea(bounds);   // until then the receiver reports nothing
//   gps->show();
//
// The transfers, their questions and name rules are those of the transfer
// assistant. A drop of tab-separated object names on a transfer page sends
// the selection when the counts agree. Device calls block the GUI thread;
// every box goes through the prompt interface.

#include "gui/GPS/GUI_GPS.h"
#include "gui/GPS/GpsWindowParts.h"

#include <memory>
#include <vector>

class BBox2D;
class GPSModels;
class NMEAGPS;
class XML_File;

class WinGPS : public GUI_GPS {
    Q_OBJECT
public:
    WinGPS(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    // With other device models, in list order, each with its combo label
    // (tests); the first becomes current.
    WinGPS(QWidget* parent, const char* name, Qt::WindowFlags flags,
           std::vector<std::pair<std::unique_ptr<GPSModels>, QString>> models);
    ~WinGPS() override;

    void writeSettings(XML_File element);
    // False at the first missing or unmatched piece; what was read before
    // stays applied.
    bool readSettings(XML_File element);
    // Geographic degrees: the area in which the receiver reports positions.
    void setTrackingArea(const BBox2D& area);

    void updateEnabledControls();
    bool hasInvalidChars(const QString& name);
    QString replaceInvalidChars(const QString& name);
    int maxWaypointNameLength();

    GPSModels* currentModel() const { return current_; }
    const std::vector<std::unique_ptr<GPSModels>>& models() const { return models_; }
    NMEAGPS* liveReceiver() const { return receiver_; }
    bool tooLong() const { return tooLong_; }

public slots:
    void slotUpdateTrackInfo() override;
    void slotLoadAllTracks() override;
    void slotLoadTrack() override;
    void slotExportTrack() override;
    void slotUpdateRouteInfo() override;
    void slotLoadAllRoutes() override;
    void slotLoadRoute() override;
    void slotExportRoute() override;
    void slotTypeChanged(int row) override;
    void slotUpdateWaypointInfo() override;
    void slotLoadAllWaypoints() override;
    void slotExportWaypoints() override;
    void slotStartTracking() override;
    void slotEndTracking() override;
    void slotTrackPathChanged(int) override {}
    void slotTrackIntervallChanged(int row) override;
    void slotConnectionChanged(int id) override;
    void slotPortChanged(int row) override;
    void slotBaudChanged(int row) override;
    void slotReceiveDragAndDrop() override {}
    void slotMaxTrackPointsChanged() override;
    void slotMaxRoutePointsChanged() override;
    void slotTrackPathOpened(int row) override;
    void slotTabChanged(QWidget*) override {}
    void slotActivateTrackSelection() override;

protected slots:
    void slotTracking(double longitude, double latitude);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    gpswin::ConnectionControls connectionControls() const;

    std::vector<std::unique_ptr<GPSModels>> models_;
    GPSModels* current_ = nullptr;
    NMEAGPS* receiver_ = nullptr;
    bool tooLong_ = false;
};

#pragma once
// The GPS transfer assistant: page by page the user chooses the connection,
// import or export and the kind of data, and moves tracks, routes and
// waypoints between the project and a GPS device (a Garmin and a Navibe
// model), or through Magellan text files. A tracking page follows a serial
// NMEA receiver on the 2D map and can add its positions to a line.
//
//   auto* gps = new WinGPS_Assistent(mainWindow, "WinGPS_Assistent", true);
//   gps->selectModel(QStringLiteral("Navibe GPS"));
//   gps->show();   // emits sigShow(true); Cancel and End emit sigClose(false)
//
// Imported lines and points are locked. Device operations block the GUI
// thread; every box goes through the prompt interface.

#include <QDialog>

#include <memory>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "gui/GPS/GpsWindowParts.h"
#include "ui_GUI_GPS_Assistent.h"

class GPSModels;
class NMEAGPS;
class XML_File;

class WinGPS_Assistent : public QDialog, public Ui::GUI_GPS_Assistent {
    Q_OBJECT
public:
    WinGPS_Assistent(QWidget* parent, const char* name, bool modal);
    // With other device models than the Garmin and Navibe ones, in list order
    // (tests); the first becomes current.
    WinGPS_Assistent(QWidget* parent, const char* name, bool modal,
                     std::vector<std::unique_ptr<GPSModels>> models);
    ~WinGPS_Assistent() override;

    void resetToFirstPage();
    // The first model of this device name becomes current; an unknown name
    // changes nothing.
    void selectModel(const QString& name);
    // The element "GPS" of the window settings.
    void writeSettings(XML_File element);
    // False without models, or when "Selected_Model" names none of them;
    // entries of unknown devices are skipped.
    bool readSettings(XML_File element);
    // The bounds (geographic degrees) of the current 2D data set: the area in
    // which the live receiver reports positions.
    void emptyBoxSetter(const BBox2D& bounds);
    // Route transfers thin their lines also for other models than the Navibe.
    void setReduceLinesOnExport(bool on) { reduceLines_ = on; }

    void updateEnabledControls();
    bool hasInvalidChars(const QString& name);
    QString replaceInvalidChars(const QString& name);
    int maxWaypointNameLength();

    GPSModels* currentModel() const { return current_; }
    const std::vector<std::unique_ptr<GPSModels>>& models() const { return models_; }
    NMEAGPS* liveReceiver() const { return receiver_; }
    bool tooLong() const { return tooLong_; }

signals:
    void sigClose(bool);
    void sigShow(bool);

public slots:
    void slotUpdateTrackInfo();
    void slotLoadAllTracks();
    void slotLoadTrack();
    void slotExportTrack();
    void slotExportTrackE();
    void slotUpdateRouteInfo();
    void slotLoadAllRoutes();
    void slotLoadRoute();
    void slotExportRoute();
    void slotExportRouteE();
    void slotTypeChanged(int index);
    void slotUpdateWaypointInfo();
    void slotLoadAllWaypoints();
    void slotExportWaypoints();
    void slotStartTracking();
    void slotEndTracking();
    void slotTrackPathChanged(int) {}
    void slotTrackIntervallChanged(int row);
    void slotConnectionChanged(int type);
    void slotPortChanged(int row);
    void slotBaudChanged(int row);
    void slotReceiveDragAndDrop() {}
    void slotMaxTrackPointsChanged();
    void slotMaxRoutePointsChanged();
    void slotMaxTrackPointsChangedE();
    void slotMaxRoutePointsChangedE();
    void slotTrackPathOpened(int row);
    void slotActivateTrackSelection();
    void slotContinue1();
    void slotContinue2();
    void slotContinue3();
    void slotContinue4();
    void slotContinue5();
    void slotContinue6();
    void slotContinue7();
    void slotContinue8();
    void slotContinue9();
    void slotContinue10();
    void slotContinue11();
    void slotBack1();
    void slotBack2();
    void slotBack3();
    void slotBack4();
    void slotBack5();
    void slotBack6();
    void slotBack7();
    void slotBack8();
    void slotBack9();
    void slotBack10();
    void slotCancel();
    void slotEnd();

protected slots:
    void slotTracking(double longitude, double latitude);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void fillLimitFields();
    void showPage(int index);
    void finish();
    gpswin::ConnectionControls connectionControls() const;

    std::vector<std::unique_ptr<GPSModels>> models_;
    GPSModels* current_ = nullptr;
    NMEAGPS* receiver_ = nullptr;
    bool tooLong_ = false;
    bool reduceLines_ = false;
};

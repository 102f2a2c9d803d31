#pragma once
// The form of the tabbed GPS manager ("GPS-Manager"): a model combo above
// the pages "Tracks", "Routen", "Wegpunkte", "Online-GPS" and
// "Einstellungen". The form connects its controls to the virtual slots
// below, which only report that they are not implemented; `WinGPS` gives
// them their behaviour.

#include <QWidget>

#include "ui_GUI_GPS.h"

class QButtonGroup;

class GUI_GPS : public QWidget, public Ui::GUI_GPS {
    Q_OBJECT
public:
    explicit GUI_GPS(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // The radio buttons of "Anschluss" with the ids 0 (automatic), 1 (USB)
    // and 2 (serial).
    QButtonGroup* connectionButtons() const { return connection_; }

public slots:
    virtual void slotUpdateTrackInfo();
    virtual void slotLoadAllTracks();
    virtual void slotLoadTrack();
    virtual void slotExportTrack();
    virtual void slotUpdateRouteInfo();
    virtual void slotLoadAllRoutes();
    virtual void slotLoadRoute();
    virtual void slotExportRoute();
    virtual void slotTypeChanged(int row);
    virtual void slotUpdateWaypointInfo();
    virtual void slotLoadAllWaypoints();
    virtual void slotExportWaypoints();
    virtual void slotStartTracking();
    virtual void slotEndTracking();
    virtual void slotTrackPathChanged(int row);
    virtual void slotTrackIntervallChanged(int row);
    virtual void slotConnectionChanged(int id);
    virtual void slotPortChanged(int row);
    virtual void slotBaudChanged(int row);
    virtual void slotReceiveDragAndDrop();
    virtual void slotMaxTrackPointsChanged();
    virtual void slotMaxRoutePointsChanged();
    virtual void slotTrackPathOpened(int row);
    virtual void slotTabChanged(QWidget* page);
    virtual void slotActivateTrackSelection();

protected slots:
    virtual void languageChange();

private:
    QButtonGroup* connection_;
};

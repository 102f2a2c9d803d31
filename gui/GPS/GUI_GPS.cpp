/*
 * Sets up the generated form and connects its controls to virtual slots, whose bodies here just
 * write a warning. The connections are made in the constructor through pointers to virtual
 * members, so a derived class gives a control its behaviour by overriding the slot and must not
 * connect it again, or the slot would run twice.
 */
#include "gui/GPS/GUI_GPS.h"

#include <QButtonGroup>
#include <QtGlobal>

GUI_GPS::GUI_GPS(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
    // Comes before setupUi(), because code generated by uic names the form itself if it has no
    // name yet. A null name leaves that default.
    if (name) setObjectName(QString::fromLatin1(name));
    setupUi(this);
    // The group makes the buttons exclusive and turns a click into the id given here, which
    // idClicked passes to slotConnectionChanged(). It is a child of the form and is deleted with
    // it.
    connection_ = new QButtonGroup(this);
    connection_->addButton(radio_AutoConnect, 0);
    connection_->addButton(radio_USBConnect, 1);
    connection_->addButton(radio_SerialConnect, 2);

    const auto click = [this](QPushButton* button, void (GUI_GPS::*slot)()) {
        connect(button, &QPushButton::clicked, this, slot);
    };
    click(button_UpdateTracks, &GUI_GPS::slotUpdateTrackInfo);
    click(button_LoadAllTracks, &GUI_GPS::slotLoadAllTracks);
    click(button_LoadTrack, &GUI_GPS::slotLoadTrack);
    click(button_ExportTracks, &GUI_GPS::slotExportTrack);
    click(button_UpdateRoute, &GUI_GPS::slotUpdateRouteInfo);
    click(button_LoadAllRoutes, &GUI_GPS::slotLoadAllRoutes);
    click(button_LoadRoute, &GUI_GPS::slotLoadRoute);
    click(button_ExportRoute, &GUI_GPS::slotExportRoute);
    click(button_UpdateWaypoints, &GUI_GPS::slotUpdateWaypointInfo);
    click(button_LoadAllWaypoints, &GUI_GPS::slotLoadAllWaypoints);
    click(button_ExportWaypoints, &GUI_GPS::slotExportWaypoints);
    click(button_StartTracking, &GUI_GPS::slotStartTracking);
    click(button_EndTracking, &GUI_GPS::slotEndTracking);
    // activated reports a choice made by the user, not a row set by code, so filling the combos or
    // restoring settings does not call these slots.
    connect(combo_GPSType, &QComboBox::activated, this, &GUI_GPS::slotTypeChanged);
    connect(combo_TrackingIntervall, &QComboBox::activated, this, &GUI_GPS::slotTrackIntervallChanged);
    connect(combo_SerialBaud, &QComboBox::activated, this, &GUI_GPS::slotBaudChanged);
    connect(combo_SerialPort, &QComboBox::activated, this, &GUI_GPS::slotPortChanged);
    connect(connection_, &QButtonGroup::idClicked, this, &GUI_GPS::slotConnectionChanged);
    // Emitted on Return or when the field loses focus, not for each typed character.
    connect(edit_MaxTrackPoint, &QLineEdit::editingFinished, this, &GUI_GPS::slotMaxTrackPointsChanged);
    connect(edit_MaxRoutePoint, &QLineEdit::editingFinished, this, &GUI_GPS::slotMaxRoutePointsChanged);
    connect(combo_TrackingPath, &LCComboBox::sigPopup, this, &GUI_GPS::slotActivateTrackSelection);
    // Hands over the page instead of its index, so slotTabChanged() does not depend on the tab
    // order. Without tabs the index is -1 and the page is null.
    connect(tabwidget, &QTabWidget::currentChanged, this,
            [this](int index) { slotTabChanged(tabwidget->widget(index)); });
}

// Sets the texts of the existing widgets again; the widgets and their connections stay.
void GUI_GPS::languageChange() { retranslateUi(this); }

// The signature is joined to the other literals at compile time, so it must be a string literal.
// The result is a printf-style format and must hold no percent sign.
#define GUI_GPS_STUB(signature) qWarning("GUI_GPS::" signature ": Not implemented yet")
void GUI_GPS::slotUpdateTrackInfo() { GUI_GPS_STUB("slotUpdateTrackInfo()"); }
void GUI_GPS::slotLoadAllTracks() { GUI_GPS_STUB("slotLoadAllTracks()"); }
void GUI_GPS::slotLoadTrack() { GUI_GPS_STUB("slotLoadTrack()"); }
void GUI_GPS::slotExportTrack() { GUI_GPS_STUB("slotExportTrack()"); }
void GUI_GPS::slotUpdateRouteInfo() { GUI_GPS_STUB("slotUpdateRouteInfo()"); }
void GUI_GPS::slotLoadAllRoutes() { GUI_GPS_STUB("slotLoadAllRoutes()"); }
void GUI_GPS::slotLoadRoute() { GUI_GPS_STUB("slotLoadRoute()"); }
void GUI_GPS::slotExportRoute() { GUI_GPS_STUB("slotExportRoute()"); }
void GUI_GPS::slotTypeChanged(int) { GUI_GPS_STUB("slotTypeChanged(int)"); }
void GUI_GPS::slotUpdateWaypointInfo() { GUI_GPS_STUB("slotUpdateWaypointInfo()"); }
void GUI_GPS::slotLoadAllWaypoints() { GUI_GPS_STUB("slotLoadAllWaypoints()"); }
void GUI_GPS::slotExportWaypoints() { GUI_GPS_STUB("slotExportWaypoints()"); }
void GUI_GPS::slotStartTracking() { GUI_GPS_STUB("slotStartTracking()"); }
void GUI_GPS::slotEndTracking() { GUI_GPS_STUB("slotEndTracking()"); }
void GUI_GPS::slotTrackPathChanged(int) { GUI_GPS_STUB("slotTrackPathChanged(int)"); }
void GUI_GPS::slotTrackIntervallChanged(int) { GUI_GPS_STUB("slotTrackIntervallChanged(int)"); }
void GUI_GPS::slotConnectionChanged(int) { GUI_GPS_STUB("slotConnectionChanged(int)"); }
void GUI_GPS::slotPortChanged(int) { GUI_GPS_STUB("slotPortChanged(int)"); }
void GUI_GPS::slotBaudChanged(int) { GUI_GPS_STUB("slotBaudChanged(int)"); }
void GUI_GPS::slotReceiveDragAndDrop() { GUI_GPS_STUB("slotReceiveDragAndDrop()"); }
void GUI_GPS::slotMaxTrackPointsChanged() { GUI_GPS_STUB("slotMaxTrackPointsChanged()"); }
void GUI_GPS::slotMaxRoutePointsChanged() { GUI_GPS_STUB("slotMaxRoutePointsChanged()"); }
void GUI_GPS::slotTrackPathOpened(int) { GUI_GPS_STUB("slotTrackPathOpened(int)"); }
void GUI_GPS::slotTabChanged(QWidget*) { GUI_GPS_STUB("slotTabChanged(QWidget*)"); }
void GUI_GPS::slotActivateTrackSelection() { GUI_GPS_STUB("slotActivateTrackSelection()"); }

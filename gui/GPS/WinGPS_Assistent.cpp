/*
 * Drives a page-by-page dialog that moves tracks, routes and waypoints between the project and a
 * GPS unit, or through Magellan files. The Continue and Back slots move through one page stack,
 * while the transfer slots do the device work and then unlock or open the next step. current_
 * points into models_ and carries the connection, port and point limits that the fields edit and
 * the transfers use. Device work goes through a GpsTransfers object made for each action and the
 * helpers in gpswin; file work goes through the MagellanFileCommands singleton. Changing the model
 * runs through slotTypeChanged(), which refreshes the fields and buttons. A separate NMEA
 * receiver, owned by the dialog, feeds slotTracking().
 */
#include "gui/GPS/WinGPS_Assistent.h"

#include "GPSModels/GPSModels.h"
#include "GPSModels/GPSNavibe.h"
#include "GPSModels/GarminGPS.h"
#include "GPSModels/NMEAGPS.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/MagellanFileCommands.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/XML_File.h"
#include "app/Prompt.h"
#include "gui/GPS/GpsTransfers.h"
#include "gui/GPS/GpsWindowParts.h"

#include <QCloseEvent>
#include <QIntValidator>
#include <QShowEvent>

#include <climits>

namespace {

// Positions in GPSAssistent_stack, so they must follow the page order of the form: a page inserted
// at 5 would shift every later number by one.
constexpr int kPageDevice = 0, kPageImportExport = 1, kPageImportTracks = 2, kPageImportRoutes = 3,
              kPageImportWaypoints = 4, kPageExportTracks = 5, kPageExportRoutes = 6,
              kPageExportWaypoints = 7, kPageFiles = 8, kPageFileTracks = 9, kPageFileRoutes = 10,
              kPageDone = 11;

// The order counts: the first entry is current until another is chosen, and slotTypeChanged()
// takes a position in this list.
std::vector<std::unique_ptr<GPSModels>> deviceModels() {
    std::vector<std::unique_ptr<GPSModels>> list;
    list.push_back(std::make_unique<GarminGPS>());
    list.push_back(std::make_unique<GPSNavibe>());
    return list;
}

GeoObjectManager* gom() { return GeoObjectManager::instance(); }

constexpr char kContext[] = "WinGPS_Assistent";

}  // namespace

WinGPS_Assistent::WinGPS_Assistent(QWidget* parent, const char* name, bool modal)
    : WinGPS_Assistent(parent, name, modal, deviceModels()) {}

// An empty list is allowed: current_ is then null, and the methods that use the model test it
// first. setupUi() must come before anything that touches a widget.
WinGPS_Assistent::WinGPS_Assistent(QWidget* parent, const char* name, bool modal,
                                   std::vector<std::unique_ptr<GPSModels>> models)
    : QDialog(parent), models_(std::move(models)) {
    if (name) setObjectName(QString::fromLatin1(name));
    setModal(modal);
    receiver_ = new NMEAGPS();
    setupUi(this);
    combo_GPSType->clear();
    GPSAssistent_stack->setCurrentIndex(kPageDevice);
    // A plain pointer into models_, which keeps the ownership; it stays valid because no method
    // here adds or removes models.
    current_ = models_.empty() ? nullptr : models_.front().get();
    // The limit fields start with the model's numbers, so that a transfer
    // before the first model choice does not take an empty field as 0.
    for (QLineEdit* field :
         {edit_MaxTrackPoint, edit_MaxRoutePoint, edit_MaxTrackPointE, edit_MaxRoutePointE})
        field->setValidator(new QIntValidator(1, INT_MAX, field));
    fillLimitFields();
    updateEnabledControls();
    connect(receiver_, &NMEAGPS::sigFlyToCoordinates, this, &WinGPS_Assistent::slotTracking);
    receiver_->setTracking(false);
    tooLong_ = false;
    build();
}

// receiver_ was created without a Qt parent, so it is deleted by hand; its connection to the
// dialog goes with it.
WinGPS_Assistent::~WinGPS_Assistent() { delete receiver_; }

// The combo boxes report through activated, which fires for user choices only, so filling them
// from a model does not write back into it. The limit fields report when Return is pressed or the
// focus leaves, not at each key.
void WinGPS_Assistent::build() {
    const auto click = [this](QPushButton* button, void (WinGPS_Assistent::*slot)()) {
        connect(button, &QPushButton::clicked, this, slot);
    };
    click(button_UpdateTracks, &WinGPS_Assistent::slotUpdateTrackInfo);
    click(button_LoadAllTracks, &WinGPS_Assistent::slotLoadAllTracks);
    click(button_LoadTrack, &WinGPS_Assistent::slotLoadTrack);
    click(button_ExportTracks, &WinGPS_Assistent::slotExportTrack);
    click(button_ExportTracksE, &WinGPS_Assistent::slotExportTrackE);
    click(button_UpdateRoute, &WinGPS_Assistent::slotUpdateRouteInfo);
    click(button_LoadAllRoutes, &WinGPS_Assistent::slotLoadAllRoutes);
    click(button_LoadRoute, &WinGPS_Assistent::slotLoadRoute);
    click(button_ExportRoute, &WinGPS_Assistent::slotExportRoute);
    click(button_ExportRouteE, &WinGPS_Assistent::slotExportRouteE);
    click(button_UpdateWaypoints, &WinGPS_Assistent::slotUpdateWaypointInfo);
    click(button_LoadAllWaypoints, &WinGPS_Assistent::slotLoadAllWaypoints);
    click(button_ExportWaypoints, &WinGPS_Assistent::slotExportWaypoints);
    connect(combo_GPSType, &QComboBox::activated, this, &WinGPS_Assistent::slotTypeChanged);
    connect(combo_SerialPort, &QComboBox::activated, this, &WinGPS_Assistent::slotPortChanged);
    connect(combo_SerialBaud, &QComboBox::activated, this, &WinGPS_Assistent::slotBaudChanged);
    connect(edit_MaxTrackPoint, &QLineEdit::editingFinished, this,
            &WinGPS_Assistent::slotMaxTrackPointsChanged);
    connect(edit_MaxRoutePoint, &QLineEdit::editingFinished, this,
            &WinGPS_Assistent::slotMaxRoutePointsChanged);
    connect(edit_MaxTrackPointE, &QLineEdit::editingFinished, this,
            &WinGPS_Assistent::slotMaxTrackPointsChangedE);
    connect(edit_MaxRoutePointE, &QLineEdit::editingFinished, this,
            &WinGPS_Assistent::slotMaxRoutePointsChangedE);
    click(button_Continue, &WinGPS_Assistent::slotContinue1);
    click(button_Continue_2, &WinGPS_Assistent::slotContinue2);
    for (QPushButton* b : {button_Continue_3, button_Continue_4, button_Continue_5, button_Continue_6,
                           button_Continue_7, button_Continue_8})
        click(b, &WinGPS_Assistent::slotContinue3);
    click(button_Continue_9, &WinGPS_Assistent::slotContinue9);
    click(button_Continue_10, &WinGPS_Assistent::slotContinue10);
    click(button_Continue_11, &WinGPS_Assistent::slotContinue11);
    for (QPushButton* b :
         {button_Cancel, button_Cancel_2, button_Cancel_3, button_Cancel_4, button_Cancel_5, button_Cancel_6,
          button_Cancel_7, button_Cancel_8, button_Cancel_9, button_Cancel_10, button_Cancel_11})
        click(b, &WinGPS_Assistent::slotCancel);
    click(button_End, &WinGPS_Assistent::slotEnd);
    click(button_Back_1, &WinGPS_Assistent::slotBack1);
    click(button_Back_2, &WinGPS_Assistent::slotBack2);
    click(button_Back_3, &WinGPS_Assistent::slotBack3);
    click(button_Back_4, &WinGPS_Assistent::slotBack4);
    click(button_Back_5, &WinGPS_Assistent::slotBack5);
    click(button_Back_6, &WinGPS_Assistent::slotBack6);
    click(button_Back_7, &WinGPS_Assistent::slotBack7);
    click(button_Back_8, &WinGPS_Assistent::slotBack8);
    click(button_Back_9, &WinGPS_Assistent::slotBack9);
    click(button_Back_10, &WinGPS_Assistent::slotBack10);
}

// --- Pages -------------------------------------------------------------------------------

void WinGPS_Assistent::showPage(int index) { GPSAssistent_stack->setCurrentIndex(index); }

void WinGPS_Assistent::resetToFirstPage() { showPage(kPageDevice); }

// hide() sends no close event, so sigClose has to be emitted here; closeEvent() covers the
// window's own close button. Going back to the first page makes the next show start over, which
// closeEvent() does not do.
void WinGPS_Assistent::finish() {
    hide();
    showPage(kPageDevice);
    emit sigClose(false);
}

void WinGPS_Assistent::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    emit sigClose(false);
}

void WinGPS_Assistent::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    emit sigShow(true);
}

void WinGPS_Assistent::slotContinue1() {
    // The buttons stand for connection types 0, 1 and 2; with none checked the model keeps the
    // type it has.
    if (radio_AutoConnect->isChecked())
        slotConnectionChanged(0);
    else if (radio_USBConnect->isChecked())
        slotConnectionChanged(1);
    else if (radio_SerialConnect->isChecked())
        slotConnectionChanged(2);
    bool line = false, point = false;
    // One object of a kind is enough: two lines and no point allow tracks and routes, if the model
    // can send them, and leave the three point exports off.
    for (const LCGeoObject* o : gom()->selectedObjects()) {
        line = line || o->geoObjectType() == 1;
        point = point || o->geoObjectType() == 0;
    }
    const bool tracks = line && current_ && current_->canSendTracks();
    const bool routes = line && current_ && current_->canSendRoutes();
    const bool points = point && current_ && current_->canSendWaypoints();
    radio_ExportTrack->setEnabled(tracks);
    radio_ExportTrackE->setEnabled(tracks);
    radio_ExportRoute->setEnabled(routes);
    radio_ExportRouteE->setEnabled(routes);
    radio_ExportPoint->setEnabled(points);
    radio_ExportPointE->setEnabled(points);
    radio_ExportGeoE->setEnabled(points);
    showPage(kPageImportExport);
}

void WinGPS_Assistent::slotContinue2() {
    // An import page shows what the unit holds as it opens, where the
    // model can count it; "Aktualisieren" asks again.
    if (radio_ImportTrack->isChecked()) {
        button_Continue_3->setEnabled(false);
        showPage(kPageImportTracks);
        if (current_ && current_->canCountTracks()) slotUpdateTrackInfo();
    } else if (radio_ImportRoute->isChecked()) {
        // With the custom choice, slotLoadAllRoutes() passes over points whose name starts with
        // this text. Every name starts with an empty text, so an empty field would leave out all
        // points.
        if (line_WPstart->text().isEmpty()) line_WPstart->setText(QStringLiteral("WP"));
        button_Continue_4->setEnabled(false);
        showPage(kPageImportRoutes);
        if (current_ && current_->canCountRoutes()) slotUpdateRouteInfo();
    } else if (radio_ImportPoint->isChecked()) {
        button_Continue_5->setEnabled(false);
        showPage(kPageImportWaypoints);
        if (current_ && current_->canCountWaypoints()) slotUpdateWaypointInfo();
    } else if (radio_ExportTrack->isChecked()) {
        // Locked until slotExportTrack() reports that something was sent; the route and waypoint
        // pages work the same way with their own buttons.
        button_Continue_6->setEnabled(false);
        showPage(kPageExportTracks);
    } else if (radio_ExportRoute->isChecked()) {
        button_Continue_7->setEnabled(false);
        showPage(kPageExportRoutes);
    } else if (radio_ExportPoint->isChecked()) {
        button_Continue_8->setEnabled(false);
        showPage(kPageExportWaypoints);
    }
}

void WinGPS_Assistent::slotContinue3() { showPage(kPageDone); }
void WinGPS_Assistent::slotContinue4() { showPage(kPageDone); }
void WinGPS_Assistent::slotContinue5() { showPage(kPageDone); }
void WinGPS_Assistent::slotContinue6() { showPage(kPageDone); }
void WinGPS_Assistent::slotContinue7() { showPage(kPageDone); }
void WinGPS_Assistent::slotContinue8() { showPage(kPageDone); }

// File imports and the waypoint and geocache exports run right here. Track and route exports only
// open their own page, where slotExportTrackE() or slotExportRouteE() does the work and moves on
// to the last page.
void WinGPS_Assistent::slotContinue9() {
    MagellanFileCommands* files = MagellanFileCommands::instance();
    // Imports add to the project, so listeners are told before the last page shows; the export
    // branches send no such signal.
    const auto imported = [this] {
        gom()->sendSigObjectListChanged();
        showPage(kPageDone);
    };
    if (radio_ImportTrackE->isChecked()) {
        files->importTracks();
        imported();
    } else if (radio_ImportRouteE->isChecked()) {
        files->importRoutes();
        imported();
    } else if (radio_ImportPointE->isChecked()) {
        files->importWaypoints();
        imported();
    } else if (radio_ImportGeoE->isChecked()) {
        files->importGeocaches();
        imported();
    } else if (radio_ExportTrackE->isChecked()) {
        button_Continue_10->setEnabled(false);
        showPage(kPageFileTracks);
    } else if (radio_ExportRouteE->isChecked()) {
        button_Continue_11->setEnabled(false);
        showPage(kPageFileRoutes);
    } else if (radio_ExportPointE->isChecked() || radio_ExportGeoE->isChecked()) {
        // The radio buttons were enabled for the selection as it was in slotContinue1(); it may
        // have changed since, so it is checked again. An empty selection and one without points
        // get different warnings, and both leave the page open.
        const QList<LCGeoObject*> selection = gom()->selectedObjects();
        if (selection.isEmpty()) {
            Prompt::warning(this, tr("Fehler"),
                            tr("Sie müssen zunächst Punkte auswählen, die exportiert werden sollen."));
            return;
        }
        bool point = false;
        for (const LCGeoObject* o : selection) point = point || o->geoObjectType() == 0;
        if (!point) {
            Prompt::warning(
                this, tr("Fehler"),
                tr("Es müssen Punktobjekte selektiert sein, die als Wegpunkte exportiert werden können!"));
            return;
        }
        if (radio_ExportPointE->isChecked())
            files->exportWaypoints();
        else
            files->exportGeocaches();
        showPage(kPageDone);
    }
}

void WinGPS_Assistent::slotContinue10() { showPage(kPageDone); }
void WinGPS_Assistent::slotContinue11() { showPage(kPageDone); }

void WinGPS_Assistent::slotBack1() { showPage(kPageDevice); }
// slotBack2() to slotBack7() all return to the import and export choice, not to the neighbour in
// the stack.
void WinGPS_Assistent::slotBack2() { showPage(kPageImportExport); }
void WinGPS_Assistent::slotBack3() { showPage(kPageImportExport); }
void WinGPS_Assistent::slotBack4() { showPage(kPageImportExport); }
void WinGPS_Assistent::slotBack5() { showPage(kPageImportExport); }
void WinGPS_Assistent::slotBack6() { showPage(kPageImportExport); }
void WinGPS_Assistent::slotBack7() { showPage(kPageImportExport); }
void WinGPS_Assistent::slotBack8() { showPage(kPageDevice); }
void WinGPS_Assistent::slotBack9() { showPage(kPageFiles); }
void WinGPS_Assistent::slotBack10() { showPage(kPageFiles); }

void WinGPS_Assistent::slotCancel() { finish(); }
void WinGPS_Assistent::slotEnd() { finish(); }

// --- Models and settings -------------------------------------------------------------

void WinGPS_Assistent::selectModel(const QString& name) {
    // An unknown name changes nothing. The loop does not stop at a match, so of two models with
    // the same name the later one ends up current.
    for (size_t i = 0; i < models_.size(); ++i)
        if (models_[i]->deviceName() == name) {
            current_ = models_[i].get();
            lblDevice->setText(name);
            slotTypeChanged(static_cast<int>(i));
        }
}

// Both fields of a limit are filled from one model number, so the device and file pages start out
// alike.
void WinGPS_Assistent::fillLimitFields() {
    if (!current_) return;
    gpswin::showLimit(edit_MaxTrackPoint, current_->maxTrackPoints);
    gpswin::showLimit(edit_MaxTrackPointE, current_->maxTrackPoints);
    gpswin::showLimit(edit_MaxRoutePoint, current_->maxRoutePoints);
    gpswin::showLimit(edit_MaxRoutePointE, current_->maxRoutePoints);
}

void WinGPS_Assistent::slotTypeChanged(int index) {
    if (index < 0 || index >= static_cast<int>(models_.size())) return;
    group_Connection->setEnabled(true);
    current_ = models_[static_cast<size_t>(index)].get();
    // The first page names the model every transfer goes to, however it was
    // chosen (the settings, the device selector).
    lblDevice->setText(current_->deviceName());
    // The entries belong to the unit chosen before. They must go before updateEnabledControls()
    // runs, as it enables the load buttons by the number of entries left.
    combo_ChooseTrack->clear();
    combo_LoadRoute->clear();
    gpswin::showModelSettings(*current_, connectionControls());
    fillLimitFields();
    updateEnabledControls();
}

void WinGPS_Assistent::writeSettings(XML_File element) {
    if (current_) GPSModels::writeModelList(element, *current_, models_);
}

bool WinGPS_Assistent::readSettings(XML_File element) {
    if (!element.isValid()) return false;
    // A missing count reads as -1 and fails like 0.
    const int count = element.readInt(QStringLiteral("NumModels"), -1);
    if (count <= 0) return false;
    // The list ends at its first missing entry, whatever the count says; an
    // entry of a device this window does not hold is skipped.
    for (int c = 0; c < count; ++c) {
        XML_File entry = element.getListElement(QStringLiteral("Model"), c);
        // With a count of 5 and two entries, both are read and the loop ends at c = 2.
        if (!entry.isValid()) break;
        const QString type = entry.readString(QStringLiteral("Type"), QString());
        if (type.isNull()) continue;
        for (const auto& model : models_)
            if (model->deviceName() == type) model->readSettings(entry);
    }
    const QString selected = element.readString(QStringLiteral("Selected_Model"), QString());
    if (selected.isNull()) return false;
    bool found = false;
    for (size_t i = 0; i < models_.size(); ++i)
        if (models_[i]->deviceName() == selected) {
            // The entries must have been read by now, as this shows the model's connection
            // settings and limits in the controls.
            slotTypeChanged(static_cast<int>(i));
            found = true;
        }
    return found;
}

// Hands the receiver the area in which it reports positions; nothing is emptied here.
void WinGPS_Assistent::emptyBoxSetter(const BBox2D& bounds) { receiver_->setArea(bounds); }

void WinGPS_Assistent::updateEnabledControls() {
    if (!current_) return;
    GPSModels& m = *current_;
    group_TrackInfo->setEnabled(m.canCountTracks());
    button_UpdateTracks->setEnabled(m.canCountTracks());
    group_RouteInfo->setEnabled(m.canCountRoutes());
    button_UpdateRoute->setEnabled(m.canCountRoutes());
    group_WaypointInfo->setEnabled(m.canCountWaypoints());
    button_UpdateWaypoints->setEnabled(m.canCountWaypoints());
    combo_ChooseTrack->setEnabled(m.canLoadSingleTrack());
    combo_LoadRoute->setEnabled(m.canLoadSingleRoute());
    button_ExportTracks->setEnabled(m.canSendTracks());
    button_ExportRoute->setEnabled(m.canSendRoutes());
    button_ExportWaypoints->setEnabled(m.canSendWaypoints());
    // These two follow the contents of the boxes, not the abilities of the model, so this method
    // has to run after each refresh or clearing of the lists.
    button_LoadTrack->setEnabled(combo_ChooseTrack->count() > 0);
    button_LoadRoute->setEnabled(combo_LoadRoute->count() > 0);
    gpswin::enableConnection(m, connectionControls());
}

void WinGPS_Assistent::slotConnectionChanged(int type) {
    if (current_ && type >= 0 && type <= 2) current_->connectionType = type;
}

void WinGPS_Assistent::slotPortChanged(int row) {
    if (!current_) return;
    // Row 0 is port 1, so row 3 gives port 4. The live receiver takes its port from the model too
    // and is updated at once.
    current_->port = row + 1;
    gpswin::applyReceiverPort(*receiver_, *current_);
}

void WinGPS_Assistent::slotBaudChanged(int) {
    if (!current_) return;
    current_->baud = combo_SerialBaud->currentText().toInt();
    gpswin::applyReceiverPort(*receiver_, *current_);
}

void WinGPS_Assistent::slotMaxTrackPointsChanged() {
    // This field and its twin for the file export write the same model number, so the last
    // finished edit counts for both.
    if (current_) gpswin::takeLimit(edit_MaxTrackPoint, current_->maxTrackPoints);
}
void WinGPS_Assistent::slotMaxRoutePointsChanged() {
    if (current_) gpswin::takeLimit(edit_MaxRoutePoint, current_->maxRoutePoints);
}
void WinGPS_Assistent::slotMaxTrackPointsChangedE() {
    if (current_) gpswin::takeLimit(edit_MaxTrackPointE, current_->maxTrackPoints);
}
void WinGPS_Assistent::slotMaxRoutePointsChangedE() {
    if (current_) gpswin::takeLimit(edit_MaxRoutePointE, current_->maxRoutePoints);
}

// --- Device imports ------------------------------------------------------------------

void WinGPS_Assistent::slotUpdateTrackInfo() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    gpswin::refreshList(device, *current_, gpswin::Kind::Tracks, combo_ChooseTrack, text_TrackAnz, kContext);
    updateEnabledControls();
}

void WinGPS_Assistent::slotUpdateRouteInfo() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    gpswin::refreshList(device, *current_, gpswin::Kind::Routes, combo_LoadRoute, text_RouteAnz, kContext);
    updateEnabledControls();
}

void WinGPS_Assistent::slotUpdateWaypointInfo() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    // Waypoints have a count but no list to choose from, so no button depends on the result and
    // the controls stay as they are.
    gpswin::refreshWaypointCount(device, *current_, text_WaypointAnz);
}

void WinGPS_Assistent::slotLoadAllTracks() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    // The last page opens only after a successful import; otherwise the page stays and the user
    // can try again.
    if (gpswin::importAllTracks(device, *current_, this, kContext)) showPage(kPageDone);
}

void WinGPS_Assistent::slotLoadTrack() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    // The track is named by its row in the box; an empty box gives -1. The page stays open, so
    // further tracks can follow.
    gpswin::importOne(device, *current_, gpswin::Kind::Tracks, combo_ChooseTrack->currentIndex(), this,
                      kContext);
}

void WinGPS_Assistent::slotLoadRoute() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    gpswin::importOne(device, *current_, gpswin::Kind::Routes, combo_LoadRoute->currentIndex(), this,
                      kContext);
}

void WinGPS_Assistent::slotLoadAllRoutes() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    // Route points become linked text points as page 3 chooses: none, those
    // not named with the prefix, or all; points with a comment never.
    const auto texts = [this](Path* line, const GPSRoute& route) {
        if (radio_WPnone->isChecked()) return;
        const QString prefix = line_WPstart->text();
        // Point i of the route belongs to point i of the line, so the index must keep counting
        // over points that get no text.
        for (size_t i = 0; i < route.points.size(); ++i) {
            const GPSWaypoint& waypoint = route.points[i];
            if (waypoint.hasComment) continue;
            bool take = false;
            if (radio_WPcustom->isChecked())
                take = !waypoint.name().startsWith(prefix, Qt::CaseSensitive);
            else if (radio_WPall->isChecked())
                take = true;
            if (!take) continue;
            PathPoint* linePoint = line->point(static_cast<int>(i));
            // A route point without a counterpart on the line gets no text.
            if (!linePoint) continue;
            auto* text = new POI(1, 2);
            text->setName(waypoint.name());
            text->setText(2, waypoint.name());
            text->setPosition2D(linePoint->get2DPosition());
            text->setLocked(true);
            gom()->addObject(text);
            // The link runs both ways by id: the line point names its text, and the text names the
            // line.
            linePoint->setLinkId(text->id());
            text->addLink(line->id());
        }
    };
    // texts is handed over as a callback that receives a line together with the route it came
    // from; it runs as part of the import, before the last page opens.
    if (gpswin::importAllRoutes(device, *current_, this, kContext, texts)) showPage(kPageDone);
}

void WinGPS_Assistent::slotLoadAllWaypoints() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    if (gpswin::importAllWaypoints(device, *current_, this, kContext)) showPage(kPageDone);
}

// --- Transfers to the device and to files --------------------------------------------

bool WinGPS_Assistent::hasInvalidChars(const QString& name) {
    // Without a model no name counts as invalid, since the check depends on the device name.
    return current_ && GpsTransfers::hasInvalidChars(current_->deviceName(), name);
}

QString WinGPS_Assistent::replaceInvalidChars(const QString& name) {
    return GpsTransfers::replaceInvalidChars(name);
}

int WinGPS_Assistent::maxWaypointNameLength() {
    return GpsTransfers::maxWaypointNameLength(current_ ? current_->deviceName() : QString());
}

void WinGPS_Assistent::slotExportTrack() {
    if (!current_) return;
    GpsTransfers send(this, kContext);
    // The callback lets the transfer take the number in the limit field into the model, and
    // tooLong_ is filled through the pointer. Any result but NotSent unlocks Continue.
    if (send.sendTracks(*current_, gom()->selectedObjects(), &tooLong_,
                        [this] { slotMaxTrackPointsChanged(); }) != GpsTransfers::NotSent)
        button_Continue_6->setEnabled(true);
}

void WinGPS_Assistent::slotExportRoute() {
    if (!current_) return;
    GpsTransfers send(this, kContext);
    // The Navibe model gets thinned lines whatever reduceLines_ says; for other devices the flag
    // alone decides.
    const bool thin = reduceLines_ || current_->deviceName() == QStringLiteral("Navibe GPS");
    if (send.sendRoutes(*current_, gom()->selectedObjects(), thin) != GpsTransfers::NotSent)
        button_Continue_7->setEnabled(true);
}

void WinGPS_Assistent::slotExportWaypoints() {
    if (!current_) return;
    GpsTransfers send(this, kContext);
    if (send.sendWaypoints(*current_, gom()->selectedObjects()) != GpsTransfers::NotSent)
        button_Continue_8->setEnabled(true);
}

namespace {

// The line checks of the file exports; true when a line is selected.
bool linesSelected(QWidget* parent) {
    const QList<LCGeoObject*> selection = gom()->selectedObjects();
    if (selection.isEmpty()) {
        Prompt::warning(
            parent, WinGPS_Assistent::tr("Fehler"),
            WinGPS_Assistent::tr("Sie müssen zunächst Linien auswählen, die exportiert werden sollen."));
        return false;
    }
    // The first line found ends the search, so points selected alongside do not matter. The second
    // warning is reached only by a selection that holds objects but no line.
    for (const LCGeoObject* o : selection)
        if (o->geoObjectType() == 1) return true;
    Prompt::warning(parent, WinGPS_Assistent::tr("Fehler"),
                    WinGPS_Assistent::tr(
                        "Es müssen Linien selektiert sein, die als Wegpunkte exportiert werden können!"));
    return false;
}

}  // namespace

void WinGPS_Assistent::slotExportTrackE() {
    if (!current_ || !linesSelected(this)) return;
    MagellanFileCommands* files = MagellanFileCommands::instance();
    // The exporter is a shared object with a limit field of its own, so the model's number has to
    // be copied there before the export starts.
    files->maxTrackPoints = current_->maxTrackPoints;
    files->exportTracks();
    showPage(kPageDone);
}

void WinGPS_Assistent::slotExportRouteE() {
    if (!current_ || !linesSelected(this)) return;
    MagellanFileCommands* files = MagellanFileCommands::instance();
    files->maxRoutePoints = current_->maxRoutePoints;
    files->exportRoutes();
    showPage(kPageDone);
}

// --- Live tracking -------------------------------------------------------------------

void WinGPS_Assistent::slotTrackIntervallChanged(int row) {
    receiver_->setPollInterval(gpswin::pollInterval(row));
}

void WinGPS_Assistent::slotStartTracking() {
    gpswin::startTracking(*receiver_);
    updateEnabledControls();
}

void WinGPS_Assistent::slotEndTracking() {
    gpswin::endTracking(*receiver_);
    updateEnabledControls();
}

void WinGPS_Assistent::slotTracking(double longitude, double latitude) {
    // The check boxes are read anew for every position, so a change takes effect with the next
    // one. The target line is given by its name in the box, not by an id.
    gpswin::followPosition(longitude, latitude, check_ShowTrackPos->isChecked(),
                           check_AddTrackPoints->isChecked(), combo_TrackingPath->currentText());
}

void WinGPS_Assistent::slotActivateTrackSelection() {
    slotTrackPathOpened(combo_TrackingPath->currentIndex());
}

void WinGPS_Assistent::slotTrackPathOpened(int row) { gpswin::refreshLineChoice(combo_TrackingPath, row); }

gpswin::ConnectionControls WinGPS_Assistent::connectionControls() const {
    // Filled by position: the two combo boxes share a type, as do the three radio buttons, so a
    // swapped pair would compile and drive the wrong control.
    return {combo_SerialPort, combo_SerialBaud, radio_AutoConnect, radio_USBConnect, radio_SerialConnect, frame};
}

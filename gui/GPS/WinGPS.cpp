/*
 * Connects the controls of the GPS window with a list of device models and one live receiver.
 * Choosing a device type sets current_, and the slots hand that model to the gpswin functions or
 * to GpsTransfers. Edits of port, speed, connection and limits go straight into the model; port
 * and speed go on to the receiver as well. The enabled state of the controls is derived again in
 * updateEnabledControls after a change of device, list or tracking. Positions from the receiver
 * arrive in slotTracking. With an empty model list current_ is null, which the device slots check
 * first.
 */
#include "gui/GPS/WinGPS.h"

#include "GPSModels/GPSMagellan.h"
#include "GPSModels/GPSModels.h"
#include "GPSModels/GarminGPS.h"
#include "GPSModels/NMEAGPS.h"
#include "GPSModels/SuuntoGPS.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "UtilsLib/XML_File.h"
#include "geometry/core/BBox2D.h"
#include "gui/GPS/GpsTransfers.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIntValidator>
#include <QMimeData>

#include <climits>

namespace {

// Handed to the shared functions so that their texts are translated in this window's context.
constexpr char kContext[] = "WinGPS";

// The order here becomes the row order of the type combo. The labels are for display only; stored
// settings identify a model by its deviceName().
std::vector<std::pair<std::unique_ptr<GPSModels>, QString>> deviceModels() {
    std::vector<std::pair<std::unique_ptr<GPSModels>, QString>> list;
    list.emplace_back(std::make_unique<GarminGPS>(), WinGPS::tr("Garmin"));
    list.emplace_back(std::make_unique<SuuntoGPS>(), WinGPS::tr("Suunto"));
    list.emplace_back(std::make_unique<GPSMagellan>(), WinGPS::tr("Magellan"));
    return list;
}

GeoObjectManager* gom() { return GeoObjectManager::instance(); }

}  // namespace

WinGPS::WinGPS(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : WinGPS(parent, name, flags, deviceModels()) {}

// Takes the models by value and moves them into models_, so combo row i and models_[i] always
// belong together.
WinGPS::WinGPS(QWidget* parent, const char* name, Qt::WindowFlags flags,
               std::vector<std::pair<std::unique_ptr<GPSModels>, QString>> models)
    : GUI_GPS(parent, name, flags) {
    // Made before the first updateEnabledControls below, which asks it whether it is tracking.
    receiver_ = new NMEAGPS();
    combo_GPSType->clear();
    for (auto& [model, label] : models) {
        models_.push_back(std::move(model));
        combo_GPSType->addItem(label);
    }
    combo_GPSType->setCurrentIndex(0);
    // Points to a model owned by models_ and must not be deleted through this pointer.
    current_ = models_.empty() ? nullptr : models_.front().get();
    // The limit fields start with the model's numbers and take 1 or more, so
    // that a transfer before the first model choice does not store 0.
    for (QLineEdit* field : {edit_MaxTrackPoint, edit_MaxRoutePoint})
        field->setValidator(new QIntValidator(1, INT_MAX, field));
    if (current_) {
        gpswin::showLimit(edit_MaxTrackPoint, current_->maxTrackPoints);
        gpswin::showLimit(edit_MaxRoutePoint, current_->maxRoutePoints);
    }
    updateEnabledControls();
    // The same entry that refreshLineChoice shows for a project without lines.
    combo_TrackingPath->addItem(QStringLiteral("-"));
    if (current_) receiver_->setPort(current_->port, current_->baud, 8, 0, 0);
    connect(receiver_, &NMEAGPS::sigFlyToCoordinates, this, &WinGPS::slotTracking);
    receiver_->setTracking(false);
    tooLong_ = false;
}

// The receiver was created without a parent, so it has to be deleted here.
WinGPS::~WinGPS() { delete receiver_; }

gpswin::ConnectionControls WinGPS::connectionControls() const {
    // The values fill the struct by position. The three radio buttons share one type, so the
    // compiler would not notice a swapped order.
    return {combo_SerialPort, combo_SerialBaud, radio_AutoConnect, radio_USBConnect, radio_SerialConnect, frameSerial};
}

// --- Settings ------------------------------------------------------------------------

void WinGPS::writeSettings(XML_File element) {
    if (current_) GPSModels::writeModelList(element, *current_, models_);
}

// Entries are applied one by one and reading stops at the first bad one. If the second of three
// has an unknown type, the first model keeps what it read, the result is false and the stored
// selection is not applied.
bool WinGPS::readSettings(XML_File element) {
    // The default of -1 makes a missing number end the same way as a count of 0.
    const int count = element.readInt(QStringLiteral("NumModels"), -1);
    if (count < 1) return false;
    for (int c = 0; c < count; ++c) {
        XML_File entry = element.getListElement(QStringLiteral("Model"), c);
        if (!entry.isValid()) return false;
        const QString type = entry.readString(QStringLiteral("Type"), QString());
        // The null default distinguishes a missing type from one that was stored.
        if (type.isNull() || models_.empty()) return false;
        // `matched` catches a type that no model has, `read` a model that could not take its
        // entry; either one ends the reading.
        bool read = false, matched = false;
        for (const auto& model : models_)
            if (model->deviceName() == type) {
                matched = true;
                read = model->readSettings(entry);
            }
        if (!matched || !read) return false;
    }
    const QString selected = element.readString(QStringLiteral("Selected_Model"), QString());
    if (selected.isNull()) return false;
    // Goes through slotTypeChanged so that the controls follow the choice. A name that no model
    // has leaves the current device and still counts as success.
    for (size_t i = 0; i < models_.size(); ++i)
        if (models_[i]->deviceName() == selected) slotTypeChanged(static_cast<int>(i));
    return true;
}

void WinGPS::setTrackingArea(const BBox2D& area) { receiver_->setArea(area); }

void WinGPS::slotTypeChanged(int row) {
    // A combo reports -1 when it has no current row, for instance after clear(); the current
    // device then stays.
    if (row < 0 || row >= static_cast<int>(models_.size())) return;
    // Has to come first, because the calls below show and query the new current device.
    current_ = models_[static_cast<size_t>(row)].get();
    // The entries belong to the device chosen before. They go before updateEnabledControls runs,
    // which disables the load buttons for empty lists.
    combo_ChooseTrack->clear();
    combo_LoadRoute->clear();
    gpswin::showModelSettings(*current_, connectionControls());
    gpswin::showLimit(edit_MaxTrackPoint, current_->maxTrackPoints);
    gpswin::showLimit(edit_MaxRoutePoint, current_->maxRoutePoints);
    combo_GPSType->setCurrentIndex(row);
    updateEnabledControls();
}

void WinGPS::slotPortChanged(int row) {
    if (!current_) return;
    // The reverse of showModelSettings: row 0 is port 1.
    current_->port = row + 1;
    gpswin::applyReceiverPort(*receiver_, *current_);
}

void WinGPS::slotBaudChanged(int) {
    if (!current_) return;
    // The speed comes from the text of the entry, not from its row, so the entries may stand in
    // any order.
    current_->baud = combo_SerialBaud->currentText().toInt();
    gpswin::applyReceiverPort(*receiver_, *current_);
}

void WinGPS::slotConnectionChanged(int id) {
    // The ids match the numbers in showModelSettings: 0 automatic, 1 USB, 2 serial. Others, such
    // as -1, are ignored.
    if (current_ && id >= 0 && id <= 2) current_->connectionType = id;
}

void WinGPS::slotMaxTrackPointsChanged() {
    // The limit is passed by reference, so a valid number is stored in the model directly and a
    // bad one leaves it as it was.
    if (current_) gpswin::takeLimit(edit_MaxTrackPoint, current_->maxTrackPoints);
}

void WinGPS::slotMaxRoutePointsChanged() {
    if (current_) gpswin::takeLimit(edit_MaxRoutePoint, current_->maxRoutePoints);
}

// Reads the receiver, the current model and the two device lists, so it must run after a change to
// one of them, not before.
void WinGPS::updateEnabledControls() {
    const bool tracking = receiver_ && receiver_->isTracking();
    // These two depend only on the receiver and are therefore set even without a current model.
    button_StartTracking->setEnabled(!tracking);
    button_EndTracking->setEnabled(tracking);
    if (!current_) return;
    GPSModels& m = *current_;
    // The tab numbers 0 to 3 are the same pages that dropEvent tells apart.
    tabwidget->setTabEnabled(0, m.supportsTracks());
    tabwidget->setTabEnabled(1, m.supportsRoutes());
    tabwidget->setTabEnabled(2, m.supportsWaypoints());
    tabwidget->setTabEnabled(3, m.supportsTracking());
    group_TrackInfo->setEnabled(m.canCountTracks());
    group_RouteInfo->setEnabled(m.canCountRoutes());
    group_WaypointInfo->setEnabled(m.canCountWaypoints());
    combo_ChooseTrack->setEnabled(m.canLoadSingleTrack());
    combo_LoadRoute->setEnabled(m.canLoadSingleRoute());
    // Loading a single track needs a filled list, so the button becomes usable only after
    // slotUpdateTrackInfo has brought in entries.
    button_LoadTrack->setEnabled(combo_ChooseTrack->count() > 0);
    button_LoadRoute->setEnabled(combo_LoadRoute->count() > 0);
    button_ExportTracks->setEnabled(m.canSendTracks());
    button_ExportRoute->setEnabled(m.canSendRoutes());
    button_ExportWaypoints->setEnabled(m.canSendWaypoints());
    gpswin::enableConnection(m, connectionControls());
}

// --- Device imports ------------------------------------------------------------------

void WinGPS::slotUpdateTrackInfo() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    gpswin::refreshList(device, *current_, gpswin::Kind::Tracks, combo_ChooseTrack, text_TrackAnz, kContext);
    // The refresh may have filled or emptied the list, which decides whether the load button is
    // enabled.
    updateEnabledControls();
}

void WinGPS::slotUpdateRouteInfo() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    gpswin::refreshList(device, *current_, gpswin::Kind::Routes, combo_LoadRoute, text_RouteAnz, kContext);
    updateEnabledControls();
}

void WinGPS::slotUpdateWaypointInfo() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    // Only a label changes here, so the enabled controls need no update.
    gpswin::refreshWaypointCount(device, *current_, text_WaypointAnz);
}

void WinGPS::slotLoadAllTracks() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    gpswin::importAllTracks(device, *current_, this, kContext);
}

void WinGPS::slotLoadTrack() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    // The row serves as the device index, since refreshList adds one entry per index. Without a
    // current row importOne warns and does not contact the device.
    gpswin::importOne(device, *current_, gpswin::Kind::Tracks, combo_ChooseTrack->currentIndex(), this,
                      kContext);
}

void WinGPS::slotLoadAllRoutes() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    gpswin::importAllRoutes(device, *current_, this, kContext);
}

void WinGPS::slotLoadRoute() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    gpswin::importOne(device, *current_, gpswin::Kind::Routes, combo_LoadRoute->currentIndex(), this,
                      kContext);
}

void WinGPS::slotLoadAllWaypoints() {
    if (!current_) return;
    GpsTransfers device(this, kContext);
    // The window is the owner of the undo steps and also the parent of a possible warning.
    gpswin::importAllWaypoints(device, *current_, this, kContext);
}

// --- Transfers to the device -----------------------------------------------------------

bool WinGPS::hasInvalidChars(const QString& name) {
    // Without a current device there are no name rules, so no name is rejected.
    return current_ && GpsTransfers::hasInvalidChars(current_->deviceName(), name);
}

QString WinGPS::replaceInvalidChars(const QString& name) { return GpsTransfers::replaceInvalidChars(name); }

int WinGPS::maxWaypointNameLength() {
    return GpsTransfers::maxWaypointNameLength(current_ ? current_->deviceName() : QString());
}

void WinGPS::slotExportTrack() {
    if (!current_) return;
    GpsTransfers send(this, kContext);
    // The callback takes over the limit field at transfer time, so a number just typed already
    // counts for this transfer.
    send.sendTracks(*current_, gom()->selectedObjects(), &tooLong_, [this] { slotMaxTrackPointsChanged(); });
}

void WinGPS::slotExportRoute() {
    if (!current_) return;
    GpsTransfers send(this, kContext);
    // The false sends the routes without thinning.
    send.sendRoutes(*current_, gom()->selectedObjects(), false);
}

void WinGPS::slotExportWaypoints() {
    if (!current_) return;
    GpsTransfers send(this, kContext);
    send.sendWaypoints(*current_, gom()->selectedObjects());
}

// --- Live tracking -------------------------------------------------------------------

void WinGPS::slotTrackIntervallChanged(int row) { receiver_->setPollInterval(gpswin::pollInterval(row)); }

void WinGPS::slotStartTracking() {
    gpswin::startTracking(*receiver_);
    // Must follow the start, because the buttons are set from the receiver's state.
    updateEnabledControls();
}

void WinGPS::slotEndTracking() {
    gpswin::endTracking(*receiver_);
    updateEnabledControls();
}

void WinGPS::slotTracking(double longitude, double latitude) {
    // The first checkbox controls only the centring; the marker is moved either way.
    gpswin::followPosition(longitude, latitude, check_ShowTrackPos->isChecked(),
                           check_AddTrackPoints->isChecked(), combo_TrackingPath->currentText());
}

// Passes the current row along, so a rebuilt list selects the same row number again.
void WinGPS::slotActivateTrackSelection() { slotTrackPathOpened(combo_TrackingPath->currentIndex()); }

void WinGPS::slotTrackPathOpened(int row) { gpswin::refreshLineChoice(combo_TrackingPath, row); }

// --- Drag and drop -------------------------------------------------------------------

void WinGPS::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry text are accepted, since dropEvent reads names from it.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

// On the first three pages the drop starts the transfer of the current selection; the dropped
// names are only counted. On the tracking page the first name chooses the line that takes the
// positions.
void WinGPS::dropEvent(QDropEvent* event) {
    // Brings the line list up to date first, so that the search on the tracking page can also find
    // new lines.
    slotTrackPathOpened(0);
    if (!event->mimeData()->hasText()) return;
    // Names are separated by tabs and empty parts are dropped: "A", tab, "B", tab gives two names.
    const QStringList names = event->mimeData()->text().split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    const int page = tabwidget->currentIndex();
    if (page <= 2) {
        // A differing number means the drop does not match the selection, so nothing is sent.
        if (names.size() != gom()->selectedObjects().size()) return;
        if (page == 0)
            slotExportTrack();
        else if (page == 1)
            slotExportRoute();
        else
            slotExportWaypoints();
    } else if (page == 3 && !names.isEmpty()) {
        // If no entry has the name, the choice stays as the refresh above left it.
        for (int row = 0; row < combo_TrackingPath->count(); ++row)
            if (combo_TrackingPath->itemText(row) == names.first()) combo_TrackingPath->setCurrentIndex(row);
    }
    event->acceptProposedAction();
}

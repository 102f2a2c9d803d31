/*
 * Turns the fixes of a serial NMEA receiver into a marker on the 2D view and, while recording,
 * into points of one project line. The serial boxes feed applyPort(), which hands all five
 * settings to the receiver at once. The receiver answers through two signals: one drives the
 * signal label, the other brings a position to slotTracking(), which stamps it, moves the marker
 * and appends it to the line. The slots that start or stop receiving or recording end in
 * updateControls(), so the buttons follow these states.
 */
#include "gui/GPS/WinGPSMaus.h"

#include "GPSModels/GPSRecords.h"
#include "GPSModels/NMEAGPS.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/Viewer2D.h"

#include <QDateTime>

// activated reports only a choice made by the user, not setCurrentIndex(), so refresh() has to
// call slotTrackPathChanged() itself.
WinGPSMaus::WinGPSMaus(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    receiver_ = new NMEAGPS();
    setupUi(this);
    connect(combo_SerialPort, &QComboBox::activated, this, &WinGPSMaus::slotPortChanged);
    connect(combo_SerialBaud, &QComboBox::activated, this, &WinGPSMaus::slotBaudChanged);
    connect(combo_SerialBits, &QComboBox::activated, this, &WinGPSMaus::slotBitsChanged);
    connect(combo_SerialStop, &QComboBox::activated, this, &WinGPSMaus::slotStopChanged);
    connect(combo_SerialParity, &QComboBox::activated, this, &WinGPSMaus::slotParityChanged);
    connect(button_StartReceive, &QPushButton::clicked, this, &WinGPSMaus::slotStartReceive);
    connect(button_EndReceive, &QPushButton::clicked, this, &WinGPSMaus::slotEndReceive);
    connect(check_ShowPos, &QCheckBox::stateChanged, this, &WinGPSMaus::slotShowChanged);
    connect(check_CenterOnPos, &QCheckBox::stateChanged, this, &WinGPSMaus::slotCenterChanged);
    connect(combo_Line, &QComboBox::activated, this, &WinGPSMaus::slotTrackPathChanged);
    connect(button_NewLine, &QPushButton::clicked, this, &WinGPSMaus::slotNewLine);
    connect(button_StartTracking, &QPushButton::clicked, this, &WinGPSMaus::slotStartTracking);
    connect(button_EndTracking, &QPushButton::clicked, this, &WinGPSMaus::slotEndTracking);
    connect(button_End, &QPushButton::clicked, this, &WinGPSMaus::slotFinished);
    connect(receiver_, &NMEAGPS::sigFlyToCoordinates, this, &WinGPSMaus::slotTracking);
    connect(receiver_, &NMEAGPS::sigSignal, this, &WinGPSMaus::showSignal);
}

WinGPSMaus::~WinGPSMaus() { delete receiver_; }

bool WinGPSMaus::receiving() const { return receiver_->isTracking(); }

// Stops a running receiver before the settings change and starts it again afterwards; a stopped
// one just takes the settings and stays off. The restart can fail, so slotStartReceive() asks
// receiving() again afterwards.
void WinGPSMaus::applyPort() {
    const bool was = receiving();
    if (was) receiver_->setTracking(false);
    receiver_->setPort(port_, baud_, dataBits_, stopBits_, parity_);
    if (was) receiver_->setTracking(true);
}

void WinGPSMaus::slotPortChanged(int index) {
    port_ = index + 1;
    applyPort();
}

void WinGPSMaus::slotBaudChanged(int) {
    baud_ = combo_SerialBaud->currentText().toInt();
    applyPort();
}

void WinGPSMaus::slotBitsChanged(int) {
    dataBits_ = combo_SerialBits->currentText().toInt();
    applyPort();
}

void WinGPSMaus::slotStopChanged(int index) {
    stopBits_ = index == 1 ? 1 : index == 2 ? 2 : 0;
    applyPort();
}

void WinGPSMaus::slotParityChanged(int index) {
    // Rows 1 and 2 swap on the way to the receiver's code: row 1 gives 2 and row 2 gives 1.
    // Passing the index through would select the wrong parity. Any other row gives 0.
    parity_ = index == 1 ? 2 : index == 2 ? 1 : 0;
    applyPort();
}

void WinGPSMaus::updateControls() {
    const bool on = receiving();
    const bool hasTarget = !target_.isEmpty();
    group_Port->setEnabled(!on);
    button_StartReceive->setEnabled(!on);
    button_EndReceive->setEnabled(on);
    // Recording needs reception and a target line. While it runs, the line box and the new-line
    // button are locked, so the user cannot change the target under it.
    button_StartTracking->setEnabled(on && !recording_ && hasTarget);
    button_EndTracking->setEnabled(recording_);
    combo_Line->setEnabled(!recording_ && hasTarget);
    button_NewLine->setEnabled(!recording_);
}

void WinGPSMaus::showSignal(bool received) {
    const QString text = received ? tr("(Signal empfangen)") : tr("(Kein Signal)");
    // Told every tick: only a change is drawn.
    if (label_Receiving->text() == text && label_Receiving->isEnabled() == received) return;
    label_Receiving->setText(received ? tr("(Signal empfangen)") : tr("(Kein Signal)"));
    label_Receiving->setAutoFillBackground(received);
    QPalette palette = label_Receiving->palette();
    palette.setColor(QPalette::Window, received ? QColor(0, 255, 0) : QColor(Qt::transparent));
    label_Receiving->setPalette(palette);
    label_Receiving->setEnabled(received);
}

void WinGPSMaus::slotStartReceive() {
    // The default settings never pass through a combo slot, so the receiver has to get them here.
    // One that is already running is restarted by this and not started a second time below.
    applyPort();
    if (!receiving()) receiver_->setTracking(true);
    Viewer2D* view = Viewer2D::instance();
    if (view && check_ShowPos->isChecked()) view->showGpsPosition(true);
    showSignal(false);
    if (!receiving())
        Prompt::warning(this, tr("Verbindungsproblem"), tr("Port konnte nicht geöffnet werden."));
    updateControls();
}

void WinGPSMaus::slotEndReceive() {
    if (receiving()) receiver_->setTracking(false);
    // Recording ends with reception, so a later start receives without recording until the user
    // starts that again.
    if (recording_) recording_ = false;
    if (Viewer2D* view = Viewer2D::instance()) {
        view->showGpsPosition(false);
        view->slotProcessPaintGL();
    }
    showSignal(false);
    updateControls();
}

void WinGPSMaus::slotShowChanged(int) {
    Viewer2D* view = Viewer2D::instance();
    if (!view) return;
    if (receiving()) view->showGpsPosition(check_ShowPos->isChecked());
    view->slotProcessPaintGL();
}

void WinGPSMaus::slotTrackPathChanged(int index) {
    if (index < 0 || index >= combo_Line->count()) return;
    target_ = combo_Line->itemText(index);
    targetId_ = combo_Line->itemData(index).value<LCGUID>();
}

void WinGPSMaus::slotStartTracking() {
    recording_ = true;
    updateControls();
}

void WinGPSMaus::slotEndTracking() {
    recording_ = false;
    updateControls();
}

void WinGPSMaus::slotFinished() { hide(); }

void WinGPSMaus::slotNewLine() {
    auto* line = new Path(Path::kLine);
    // A directly connected slot has run by the time emit returns, so inProject() then shows
    // whether someone took the line.
    emit sigNewLine(line);
    // Without a main window to take it, the project takes it directly.
    if (!line->inProject()) GeoObjectManager::instance()->addObject(line);
    // The new line is what the user asked to record into.
    target_ = line->name();
    // Set before refresh(), which searches the list for this id; with the old id it would go back
    // to the previous line.
    targetId_ = line->id();
    refresh();
}

void WinGPSMaus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refresh();
}

void WinGPSMaus::refresh() {
    combo_Line->clear();
    int chosen = -1;
    for (const LCGeoObject* o : GeoObjectManager::instance()->allObjects()) {
        if (o->geoObjectType() != 1) continue;
        // The count before adding is the row the line is about to get: with two lines listed, a
        // match becomes row 2.
        if (o->id() == targetId_) chosen = combo_Line->count();
        combo_Line->addItem(o->name(), QVariant::fromValue<LCGUID>(o->id()));
    }
    if (combo_Line->count() > 0) {
        combo_Line->setEnabled(true);
        // The box shows the line the points go to; a target that is gone
        // gives way to the first line.
        if (chosen < 0) chosen = 0;
        combo_Line->setCurrentIndex(chosen);
        slotTrackPathChanged(chosen);
    } else {
        combo_Line->addItem(QStringLiteral("-"));
        combo_Line->setCurrentIndex(0);
        target_.clear();
        targetId_ = 0;
    }
    updateControls();
    if (const Product* product = Product::current()) {
        const CoordManager* cm = CoordManager::instance();
        const P2D lowerLeft = cm->convert2DToGeo(product->getCoordLUX(), product->getCoordLUY(), false);
        const P2D upperRight = cm->convert2DToGeo(product->getCoordROX(), product->getCoordROY(), false);
        BBox2D area;
        // Two opposite corners in geographic coordinates span the area; without a current data set
        // the receiver keeps the one it had.
        area.add(lowerLeft);
        area.add(upperRight);
        receiver_->setArea(area);
    }
}

void WinGPSMaus::slotTracking(double longitude, double latitude) {
    // The last position of a receiver gone quiet is no new one: it is
    // neither shown as current nor recorded again.
    if (!receiver_->hasSignal()) return;
    GPSTrackPoint point(longitude, latitude);
    point.setTime(QDateTime::currentDateTime());
    double value = 0.0;
    // The flag is set only when the receiver delivers a value, so a missing speed or altitude is
    // not stored as a measured 0.
    if (receiver_->receiver().speed(&value)) {
        // From km/h to m/s: 36 becomes 10.
        point.speed = value / 3.6;
        point.hasSpeed = true;
    }
    if (receiver_->receiver().altitude(&value)) {
        point.altitude = value;
        point.hasAltitude = true;
    }
    const P2D p = CoordManager::instance()->convertGeoTo2D(longitude, latitude, true);
    // The marker moves and the map centres on it in one frame; the same fix
    // again (the receiver reports once a tick) draws nothing.
    if (Viewer2D* view = Viewer2D::instance())
        view->showGpsFix(p.x, p.y, check_ShowPos->isChecked(), check_CenterOnPos->isChecked());
    if (recording_) {
        GeoObjectManager* gom = GeoObjectManager::instance();
        // Only the chosen line takes the points, not others of its name.
        LCGeoObject* o = targetId_ ? gom->findObjectById(targetId_) : nullptr;
        // The id is resolved for each fix, so a line deleted meanwhile leaves no stale pointer
        // here. The type check makes the cast to Path valid.
        if (o && o->geoObjectType() == 1) {
            auto* line = static_cast<Path*>(o);
            line->addPoint(PathPoint(point));
            line->geometryChanged();
        }
        gom->sendSigObjectListChanged();
        emit sigSelectionChanged();
    }
    updateControls();
}

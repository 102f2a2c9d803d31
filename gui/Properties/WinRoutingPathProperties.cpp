#include "gui/Properties/WinRoutingPathProperties.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "gui/ObjectManager/WinPathPointEdit.h"
#include "gui/Properties/WinPathProperties.h"
#include "gui/TiravelGUI/WinBrevant.h"

#include <QLocale>

WinRoutingPathProperties::WinRoutingPathProperties(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {
    setupUi(this);
    edits_.setControls({nameLineEdit, linkLineEdit, linkPushButton, lockButton, pathColorPickFrame,
                        waypointColorPickFrame, markingColorPickFrame, transparencySpinBox, sliderPathWidth,
                        0.2});
    addAction(actionPOIonLine);
    actionPOIonLine->setEnabled(false);

    // The tab widget's page changes are left unconnected: switching tabs
    // refills nothing.
    connect(markingColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinRoutingPathProperties::slotMarkingColorChanged);
    connect(pathColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinRoutingPathProperties::slotPathColorChanged);
    connect(waypointColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinRoutingPathProperties::slotPointColorChanged);
    if (WinBrevant* main = WinBrevant::instance())
        connect(main, &WinBrevant::sig2DPointPicked, this, &WinRoutingPathProperties::slotProcess2DPickPoint);
    connect(PathEditLogic::instance(), &PathEditLogic::signalUpdate, this,
            &WinRoutingPathProperties::slotPathLogicUpdate);
    connect(linkPushButton, &QPushButton::clicked, this, &WinRoutingPathProperties::slotLinkPushButton);
    connect(nameLineEdit, &QLineEdit::editingFinished, this,
            &WinRoutingPathProperties::slotObjectNameChanged);
    connect(linkLineEdit, &QLineEdit::editingFinished, this, &WinRoutingPathProperties::slotLinkChanged);
    connect(sliderPathWidth, &QSlider::valueChanged, this, &WinRoutingPathProperties::slotPathWidthChanged);
    connect(pushButton12, &QPushButton::clicked, this, &WinRoutingPathProperties::slotOpenLink);
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinRoutingPathProperties::slotPathTransparencyChanged);
    connect(lockButton, &QPushButton::toggled, this, &WinRoutingPathProperties::slotLockButtonToggled);
    connect(bDefStandard, &QPushButton::clicked, this, &WinRoutingPathProperties::slotDefine);
    connect(actionPOIonLine, &QAction::triggered, this,
            qOverload<>(&WinRoutingPathProperties::slotTextAtPoint));
    connect(GeoObjectManager::instance(), &GeoObjectManager::sigPathPointChanged, this,
            &WinRoutingPathProperties::slotPathPointChanged);
    connect(tools_.pointEditor(), &WinPathPointEdit::sigWidgetClosed, this,
            &WinRoutingPathProperties::slotPathPointEditClosed);
}

LCGeoObject* WinRoutingPathProperties::object() const { return line(); }

Path* WinRoutingPathProperties::line() const { return edits_.path(); }

void WinRoutingPathProperties::setObject(LCGeoObject* object) {
    record(QStringLiteral("setObject"));
    auto* path = object && object->geoObjectType() == 1 ? static_cast<Path*>(object) : nullptr;
    if (!path) {
        edits_.id = 0;
        return;
    }
    // Leaving the add modes announces nothing while the line is shown.
    edits_.filling = true;
    deactivateEditing();
    edits_.filling = false;
    edits_.id = path->id();
    fillTabs(pathTab->currentIndex());
    tools_.pickTarget = true;
    tools_.pointEditor()->updateEditable();
}

void WinRoutingPathProperties::clearObject() {
    record(QStringLiteral("clearObject"));
    edits_.id = 0;
}

void WinRoutingPathProperties::deactivateEditing() {
    record(QStringLiteral("deactivateEditing"));
    PathEditLogic* logic = PathEditLogic::instance();
    logic->slotAddPointAtBegin(false);
    logic->slotAddPointAtEnd(false);
    logic->slotAddPointBeforeCurrent(false);
    logic->slotAddPointAfterCurrent(false);
    if (WinBrevant* main = WinBrevant::instance()) main->slotActivatePicking(false);
}

void WinRoutingPathProperties::resetAddModes() {
    record(QStringLiteral("resetAddModes"));
    PathEditLogic::instance()->resetAddModes();
}

void WinRoutingPathProperties::hidePointEditor() {
    record(QStringLiteral("hidePointEditor"));
    tools_.pointEditor()->hide();
}

void WinRoutingPathProperties::refreshPointEditor() {
    record(QStringLiteral("refreshPointEditor"));
    tools_.refreshPointEditor();
}

void WinRoutingPathProperties::showEvent(QShowEvent* event) {
    actionPOIonLine->setEnabled(true);
    QWidget::showEvent(event);
}

void WinRoutingPathProperties::hideEvent(QHideEvent* event) {
    actionPOIonLine->setEnabled(false);
    QWidget::hideEvent(event);
}

// --- Filling -----------------------------------------------------------------------------

void WinRoutingPathProperties::slotFillCurrentTab(int index) {
    deactivateEditing();
    fillTabs(index);
}

void WinRoutingPathProperties::fillTabs(int index) {
    Path* path = line();
    if (index < 0 || !path) return;
    edits_.filling = true;
    fillGeneralTab();
    edits_.fillLook(*path);
    edits_.filling = false;
}

void WinRoutingPathProperties::fillGeneralTab() {
    Path* path = line();
    if (!path) return;
    countWaypointValue->setText(QLocale().toString(path->pointCount()));
    edits_.fillGeneral(*path);
    updateLengthDisplay();
}

void WinRoutingPathProperties::updateLengthDisplay() {
    Path* path = line();
    if (!path) return;
    const LengthText total = lengthText(path->length());
    pathLengthValue->setText(total.value);
    pathLengthUnit->setText(total.unit);
    routingPointsCount->setText(QLocale().toString(path->routingPointCount()));
}

void WinRoutingPathProperties::updatePointCount() {
    Path* path = line();
    if (!path) return;
    countWaypointValue->setText(QLocale().toString(path->pointCount()));
    emit sigNumWaypointsChanged();
    updateLengthDisplay();
}

void WinRoutingPathProperties::emitUpdate() {
    if (!edits_.filling) emit sigUpdate();
}

void WinRoutingPathProperties::slotPathLogicUpdate() {
    updatePointCount();
    emitUpdate();
}

void WinRoutingPathProperties::slotPathPointChanged(int) { updateLengthDisplay(); }

// --- Edits -----------------------------------------------------------------------------------

void WinRoutingPathProperties::slotObjectNameChanged() {
    if (Path* path = edits_.rename(true)) emit sigObjectChanged(path->id());
}

void WinRoutingPathProperties::slotLinkChanged() { edits_.changeLink(); }

void WinRoutingPathProperties::slotLinkPushButton() { edits_.pickLink(); }

void WinRoutingPathProperties::slotOpenLink() { edits_.openLink(); }

void WinRoutingPathProperties::slotPathColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::PathColor)) emitUpdate();
}

void WinRoutingPathProperties::slotPointColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::PointColor)) emitUpdate();
}

void WinRoutingPathProperties::slotMarkingColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::MarkingColor)) emitUpdate();
}

void WinRoutingPathProperties::slotPathTransparencyChanged(int value) {
    if (edits_.changeLook(PathPageEdits::Look::Transparency, value)) emitUpdate();
}

void WinRoutingPathProperties::slotPathWidthChanged(int value) {
    if (edits_.changeLook(PathPageEdits::Look::Width, value)) emitUpdate();
}

void WinRoutingPathProperties::slotLockButtonToggled(bool on) {
    Path* path = edits_.setLocked(on);
    if (!path) return;
    // The general tab at once (link controls, add modes); the look controls
    // follow the lock when the line is shown next.
    edits_.filling = true;
    fillGeneralTab();
    edits_.filling = false;
    tools_.pointEditor()->updateEditable();
    emit sigObjectChanged(path->id());
}

void WinRoutingPathProperties::slotDefine() { edits_.saveLineDefaults(true); }

// --- Points ------------------------------------------------------------------------------------

void WinRoutingPathProperties::activatePathCreation(bool on) {
    // Route points go through the routing panel: it leaves the add modes and
    // takes the next clicks for its first route-point row.
    if (routing_) routing_->slotAddPoint(0, true, !on);
}

void WinRoutingPathProperties::slotProcess2DPickPoint(P2D position) {
    if (!tools_.takesPicks()) return;
    if (tools_.addPicked(position)) emitUpdate();
    updatePointCount();
}

void WinRoutingPathProperties::slotDeleteSelectedWaypoint() {
    record(QStringLiteral("slotDeleteSelectedWaypoint"));
    if (!tools_.deleteMarked()) return;
    updatePointCount();
    emitUpdate();
}

void WinRoutingPathProperties::slotTextAtPoint() { slotLabelSelectedWaypoint(); }

void WinRoutingPathProperties::slotTextAtPoint(bool) { slotLabelSelectedWaypoint(); }

void WinRoutingPathProperties::slotLabelSelectedWaypoint() {
    record(QStringLiteral("slotLabelSelectedWaypoint"));
    if (tools_.labelSelected()) emitUpdate();
}

void WinRoutingPathProperties::slotCreateBridge() {
    if (tools_.createBridge()) emit sigUpdate();
}

void WinRoutingPathProperties::slotDeleteBridge() {
    if (tools_.deleteBridge()) emit sigUpdate();
}

// --- Line tools --------------------------------------------------------------------------------

void WinRoutingPathProperties::slotCicloHacImport() {
    if (!line()) return;
    tools_.cicloHacImport();
    updatePointCount();
}

void WinRoutingPathProperties::slotEditPoints(bool on) {
    record(QStringLiteral("slotEditPoints(%1)").arg(on));
    tools_.editPoints(on, true);
}

void WinRoutingPathProperties::slotShowHeightProfil() { tools_.showProfile(); }

void WinRoutingPathProperties::slotSimplify() {
    tools_.simplify(true);
    fillGeneralTab();
    refreshPointEditor();
}

void WinRoutingPathProperties::slotFilter() {
    tools_.filter(true);
    fillGeneralTab();
    refreshPointEditor();
}

void WinRoutingPathProperties::slotSplit() {
    tools_.split(true);
    fillGeneralTab();
}

void WinRoutingPathProperties::slotGeotagging() { tools_.geotagging(); }

void WinRoutingPathProperties::slotDelHeight() { tools_.deleteHeights(); }

void WinRoutingPathProperties::slotRaster() {
    if (Path* path = tools_.raster()) {
        updatePointCount();
        emit sigObjectChanged(path->id());
    }
}

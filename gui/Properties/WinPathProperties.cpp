#include "gui/Properties/WinPathProperties.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "app/Product.h"
#include "gui/ObjectManager/WinPathPointEdit.h"
#include "gui/TiravelGUI/WinBrevant.h"

#include <QLocale>

#include <cmath>

LengthText lengthText(double metres) {
    const QLocale locale;
    if (metres < 1000.0) return {locale.toString(metres, 'f', 3), QStringLiteral("m")};
    return {locale.toString(metres / 1000.0, 'f', 1), QStringLiteral("km")};
}

WinPathProperties::WinPathProperties(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {
    setupUi(this);
    edits_.setControls({nameLineEdit, linkLineEdit, linkPushButton, lockButton, pathColorPickFrame,
                        waypointColorPickFrame, markingColorPickFrame, transparencySpinBox, sliderPathWidth,
                        0.2});
    addAction(actionPOIonLine);
    actionPOIonLine->setEnabled(false);
    const Product* product = Product::current();
    if (product && !product->isMode3D()) pathTab->removeTab(pathTab->indexOf(tabExport));

    connect(pathTab, &QTabWidget::currentChanged, this, &WinPathProperties::slotFillCurrentTab);
    connect(actionPOIonLine, &QAction::triggered, this, qOverload<>(&WinPathProperties::slotTextAtPoint));
    connect(linkPushButton, &QPushButton::clicked, this, &WinPathProperties::slotLinkPushButton);
    connect(nameLineEdit, &QLineEdit::editingFinished, this, &WinPathProperties::slotObjectNameChanged);
    connect(linkLineEdit, &QLineEdit::editingFinished, this, &WinPathProperties::slotLinkChanged);
    connect(markingColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPathProperties::slotMarkingColorChanged);
    connect(pathColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPathProperties::slotPathColorChanged);
    connect(waypointColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPathProperties::slotPointColorChanged);
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinPathProperties::slotPathTransparencyChanged);
    connect(sliderPathWidth, &QSlider::valueChanged, this, &WinPathProperties::slotPathWidthChanged);
    connect(pushButton12, &QPushButton::clicked, this, &WinPathProperties::slotOpenLink);
    connect(lockButton, &QPushButton::toggled, this, &WinPathProperties::slotLockButtonToggled);
    connect(bDefStandard, &QPushButton::clicked, this, &WinPathProperties::slotDefine);
    connect(checkGPXRoute, &QCheckBox::stateChanged, this, &WinPathProperties::slotGPXRouteClicked);
    connect(PathEditLogic::instance(), &PathEditLogic::signalUpdate, this,
            &WinPathProperties::slotPathLogicUpdate);
    GeoObjectManager* gom = GeoObjectManager::instance();
    connect(gom, &GeoObjectManager::sigPathPointChanged, this, &WinPathProperties::slotPathPointChanged);
    if (WinBrevant* main = WinBrevant::instance())
        connect(main, &WinBrevant::sig2DPointPicked, this, &WinPathProperties::slotProcess2DPickPoint);
    connect(tools_.pointEditor(), &WinPathPointEdit::sigWidgetClosed, this,
            &WinPathProperties::slotPathPointEditClosed);
}

WinPathProperties::~WinPathProperties() = default;

LCGeoObject* WinPathProperties::object() const { return line(); }

Path* WinPathProperties::line() const { return edits_.path(); }

void WinPathProperties::setObject(LCGeoObject* object) {
    record(QStringLiteral("setObject"));
    auto* path = object && object->geoObjectType() == 1 ? static_cast<Path*>(object) : nullptr;
    if (!path) {
        edits_.id = 0;
        return;
    }
    PathEditLogic::instance()->slotDeactivateAll();
    edits_.id = path->id();
    fillTabs(pathTab->currentIndex());
    tools_.pickTarget = true;
    tools_.pointEditor()->updateEditable();
}

void WinPathProperties::clearObject() {
    record(QStringLiteral("clearObject"));
    edits_.id = 0;
}

void WinPathProperties::deactivateEditing() {
    record(QStringLiteral("deactivateEditing"));
    PathEditLogic::instance()->slotDeactivateAll();
}

void WinPathProperties::resetAddModes() {
    record(QStringLiteral("resetAddModes"));
    PathEditLogic::instance()->resetAddModes();
}

void WinPathProperties::hidePointEditor() {
    record(QStringLiteral("hidePointEditor"));
    tools_.pointEditor()->hide();
}

void WinPathProperties::refreshPointEditor() {
    record(QStringLiteral("refreshPointEditor"));
    tools_.refreshPointEditor();
}

void WinPathProperties::showEvent(QShowEvent* event) {
    actionPOIonLine->setEnabled(true);
    QWidget::showEvent(event);
}

void WinPathProperties::hideEvent(QHideEvent* event) {
    actionPOIonLine->setEnabled(false);
    QWidget::hideEvent(event);
}

// --- Filling -----------------------------------------------------------------------------

void WinPathProperties::slotFillCurrentTab(int index) {
    PathEditLogic::instance()->slotDeactivateAll();
    if (line()) fillTabs(index);
}

void WinPathProperties::fillTabs(int index) {
    if (index < 0 || !line()) return;
    edits_.filling = true;
    fillGeneralTab();
    fillAppearanceTab();
    checkGPXRoute->setChecked(line()->exportAsGPXRoute());
    edits_.filling = false;
}

void WinPathProperties::fillGeneralTab() {
    Path* path = line();
    if (!path) return;
    countWaypointValue->setText(QLocale().toString(path->pointCount()));
    edits_.fillGeneral(*path);
    updateLengthDisplay();
}

void WinPathProperties::fillAppearanceTab() {
    if (Path* path = line()) edits_.fillLook(*path);
}

void WinPathProperties::updateLengthDisplay() {
    Path* path = line();
    if (!path) return;
    const LengthText total = lengthText(path->length());
    pathLengthValue->setText(total.value);
    pathLengthUnit->setText(total.unit);
    const LengthText marked = lengthText(path->markedLength());
    selectionLengthValue->setText(marked.value);
    selectionLengthUnit->setText(marked.unit);
}

void WinPathProperties::updatePointCount() {
    Path* path = line();
    if (!path) return;
    countWaypointValue->setText(QLocale().toString(path->pointCount()));
    emit sigNumWaypointsChanged();
    updateLengthDisplay();
}

void WinPathProperties::slotPathLogicUpdate() {
    if (!line()) return;
    updatePointCount();
    if (!edits_.filling) emit sigUpdate();
}

void WinPathProperties::slotPathPointChanged(int) { updateLengthDisplay(); }

// --- Edits -----------------------------------------------------------------------------------

void WinPathProperties::slotObjectNameChanged() {
    if (Path* path = edits_.rename(true)) emit sigObjectChanged(path->id());
}

void WinPathProperties::slotLinkChanged() { edits_.changeLink(); }

void WinPathProperties::slotLinkPushButton() { edits_.pickLink(); }

void WinPathProperties::slotOpenLink() { edits_.openLink(); }

void WinPathProperties::slotPathColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::PathColor)) emit sigUpdate();
}

void WinPathProperties::slotPointColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::PointColor)) emit sigUpdate();
}

void WinPathProperties::slotMarkingColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::MarkingColor)) emit sigUpdate();
}

void WinPathProperties::slotPathTransparencyChanged(int value) {
    if (edits_.changeLook(PathPageEdits::Look::Transparency, value)) emit sigUpdate();
}

void WinPathProperties::slotPathWidthChanged(int value) {
    if (edits_.changeLook(PathPageEdits::Look::Width, value)) emit sigUpdate();
}

void WinPathProperties::slotLockButtonToggled(bool on) {
    Path* path = edits_.setLocked(on);
    if (!path) return;
    // Refilled as when shown: the controls' change slots write nothing back.
    edits_.filling = true;
    fillGeneralTab();
    fillAppearanceTab();
    edits_.filling = false;
    tools_.pointEditor()->updateEditable();
    emit sigObjectChanged(path->id());
}

void WinPathProperties::slotGPXRouteClicked(int state) {
    Path* path = line();
    if (!path) return;
    const bool on = state == Qt::Checked;
    if (on == path->exportAsGPXRoute()) return;
    path->setExportAsGPXRoute(on);
    path->setModified(true);
    GeoObjectManager::instance()->setModified(true);
}

void WinPathProperties::slotDefine() { edits_.saveLineDefaults(false); }

// --- Points ------------------------------------------------------------------------------------

void WinPathProperties::activatePathCreation(bool on) { PathEditLogic::instance()->slotAddPointAtEnd(on); }

void WinPathProperties::slotProcess2DPickPoint(P2D position) {
    if (!tools_.takesPicks()) return;
    if (tools_.addPicked(position)) emit sigUpdate();
    updatePointCount();
}

void WinPathProperties::slotDeleteSelectedWaypoint() {
    record(QStringLiteral("slotDeleteSelectedWaypoint"));
    if (!tools_.deleteMarked()) return;
    updatePointCount();
    emit sigUpdate();
}

void WinPathProperties::slotTextAtPoint() { slotLabelSelectedWaypoint(); }

void WinPathProperties::slotTextAtPoint(bool) { slotLabelSelectedWaypoint(); }

void WinPathProperties::slotLabelSelectedWaypoint() {
    record(QStringLiteral("slotLabelSelectedWaypoint"));
    if (tools_.labelSelected()) emit sigUpdate();
}

void WinPathProperties::slotCreateBridge() {
    if (tools_.createBridge()) emit sigUpdate();
}

void WinPathProperties::slotDeleteBridge() {
    if (tools_.deleteBridge()) emit sigUpdate();
}

// --- Line tools --------------------------------------------------------------------------------

void WinPathProperties::slotCicloHacImport() {
    if (!line()) return;
    tools_.cicloHacImport();
    updatePointCount();
}

void WinPathProperties::slotEditPoints(bool on) {
    record(QStringLiteral("slotEditPoints(%1)").arg(on));
    tools_.editPoints(on, false);
}

void WinPathProperties::slotShowHeightProfil() { tools_.showProfile(); }

void WinPathProperties::slotSimplify() {
    if (!tools_.simplify(false)) return;
    fillGeneralTab();
    refreshPointEditor();
}

void WinPathProperties::slotFilter() {
    if (!tools_.filter(false)) return;
    fillGeneralTab();
    refreshPointEditor();
}

void WinPathProperties::slotSplit() {
    if (tools_.split(false)) fillGeneralTab();
}

void WinPathProperties::slotGeotagging() { tools_.geotagging(); }

void WinPathProperties::slotDelHeight() { tools_.deleteHeights(); }

void WinPathProperties::slotRaster() {
    if (Path* path = tools_.raster()) {
        updatePointCount();
        emit sigObjectChanged(path->id());
    }
}

#include "gui/Properties/WinPolygonProperties.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/ViewHooks.h"
#include "app/ConfigManager.h"
#include "app/ConfigValues.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "geometry/core/KexUtils.h"
#include "gui/ObjectManager/WinAnnotationsProperties.h"
#include "gui/Properties/WinPathProperties.h"
#include "gui/TiravelGUI/WinBrevant.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr int k2D = 0;
constexpr int kBoth = 2;

QColor shownColor(const RGBAColor& c) {
    auto byte = [](float v) { return std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255); };
    return QColor(byte(c.r), byte(c.g), byte(c.b), 255);
}

RGBAColor frameColor(const QColorPickFrame* frame) {
    const QColor c = frame->color();
    return rgbBytesToColor(c.red(), c.green(), c.blue());
}

}  // namespace

MeasureText areaText(double squareKilometres) {
    return {QLocale().toString(squareKilometres, 'f', squareKilometres < 1.0 ? 3 : 1), QStringLiteral("km²")};
}

WinPolygonProperties::WinPolygonProperties(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f), linkFolder_(Product::getDocumentsDir()) {
    setupUi(this);
    connect(polyTab, &QTabWidget::currentChanged, this, &WinPolygonProperties::slotFillCurrentTab);
    connect(polyColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPolygonProperties::slotPolyColorChanged);
    connect(waypointColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPolygonProperties::slotPointColorChanged);
    connect(markingColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPolygonProperties::slotMarkingColorChanged);
    if (WinBrevant* main = WinBrevant::instance())
        connect(main, &WinBrevant::sig2DPointPicked, this, &WinPolygonProperties::slotProcess2DPickPoint);
    connect(linkLineEdit, &QLineEdit::editingFinished, this, &WinPolygonProperties::slotLinkChanged);
    connect(linkPushButton, &QPushButton::clicked, this, &WinPolygonProperties::slotLinkPushButton);
    connect(lockButton, &QPushButton::toggled, this, &WinPolygonProperties::slotLockButtonToggled);
    connect(nameLineEdit, &QLineEdit::editingFinished, this, &WinPolygonProperties::slotObjectNameChanged);
    connect(pushButton6, &QPushButton::clicked, this, &WinPolygonProperties::slotOpenLink);
    connect(sliderPolyBorderWidth, &QSlider::valueChanged, this, &WinPolygonProperties::slotPolyWidthChanged);
    connect(transparencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &WinPolygonProperties::slotPolyTransparencyChanged);
    connect(bDefStandard, &QPushButton::clicked, this, &WinPolygonProperties::slotDefine);
    connect(PathEditLogic::instance(), &PathEditLogic::signalUpdate, this,
            &WinPolygonProperties::slotPathLogicUpdate);
}

LCGeoObject* WinPolygonProperties::object() const { return area(); }

Path* WinPolygonProperties::area() const {
    if (!areaId_) return nullptr;
    LCGeoObject* o = GeoObjectManager::instance()->findObjectById(areaId_);
    return o && o->geoObjectType() == 1 ? static_cast<Path*>(o) : nullptr;
}

void WinPolygonProperties::setObject(LCGeoObject* object) {
    record(QStringLiteral("setObject"));
    if (!object || object->geoObjectType() != 1) return;
    deactivateEditing();
    areaId_ = object->id();
    fillTabs(polyTab->currentIndex());
    pickTarget_ = true;
}

void WinPolygonProperties::clearObject() {
    record(QStringLiteral("clearObject"));
    areaId_ = 0;
}

void WinPolygonProperties::deactivateEditing() {
    record(QStringLiteral("deactivateEditing"));
    activatePicking(false);
}

void WinPolygonProperties::activatePolyCreation(bool on) {
    PathEditLogic::instance()->slotAddPointAfterCurrent(on);
}

void WinPolygonProperties::slotFillCurrentTab(int index) {
    deactivateEditing();
    if (area()) fillTabs(index);
}

void WinPolygonProperties::fillTabs(int index) {
    if (index < 0 || !area()) return;
    filling_ = true;
    if (index == 0) fillGeneralTab();
    fillAppearanceTab();
    filling_ = false;
}

void WinPolygonProperties::fillGeneralTab() {
    Path* path = area();
    if (!path) return;
    nameLineEdit->setText(path->name());
    linkLineEdit->setText(path->link());
    const bool locked = path->isLocked();
    {
        const QSignalBlocker block(lockButton);
        lockButton->setChecked(locked);
        lockButton->slotToggled(locked);
    }
    if (locked) PathEditLogic::instance()->resetAddModes();
    PathEditLogic::instance()->update();
    updateValues();
    for (QWidget* w : {static_cast<QWidget*>(linkLineEdit), static_cast<QWidget*>(linkPushButton),
                       static_cast<QWidget*>(nameLineEdit)})
        w->setEnabled(!locked);
}

void WinPolygonProperties::fillAppearanceTab() {
    Path* path = area();
    if (!path) return;
    bool ok = false;
    RGBAColor c = path->pathColor(k2D, &ok);
    if (ok) polyColorPickFrame->setColor(shownColor(c));
    const float alpha = path->alpha(k2D, &ok);
    transparencySpinBox->setValue(
        ok && alpha >= 0.0f && alpha <= 1.0f ? static_cast<int>(std::floor((1.0 - alpha) * 100.0 + 0.5)) : 0);
    const double factor = path->pathWidthFactor();
    sliderPolyBorderWidth->setValue(
        factor >= 0.5 && factor <= 2.5 ? static_cast<int>(std::lround(factor * 100.0)) : 100);
    c = path->pointColor(k2D, &ok);
    if (ok) waypointColorPickFrame->setColor(shownColor(c));
    c = path->markingColor(k2D, &ok);
    if (ok) markingColorPickFrame->setColor(shownColor(c));
    const bool locked = path->isLocked();
    for (QWidget* w :
         {static_cast<QWidget*>(transparencySpinBox), static_cast<QWidget*>(polyColorPickFrame),
          static_cast<QWidget*>(waypointColorPickFrame), static_cast<QWidget*>(markingColorPickFrame),
          static_cast<QWidget*>(sliderPolyBorderWidth)})
        w->setEnabled(!locked);
}

void WinPolygonProperties::updateValues() {
    Path* path = area();
    if (!path) return;
    const bool measured = path->pointCount() >= 2;
    const MeasureText a = areaText(measured ? path->area() : 0.0);
    polyAreaValue->setText(a.value);
    polyAreaUnit->setText(a.unit);
    const LengthText p = lengthText(measured ? path->perimeter() : 0.0);
    polyPerimeterValue->setText(p.value);
    polyPerimeterUnit->setText(p.unit);
}

void WinPolygonProperties::slotPathLogicUpdate() {
    updateValues();
    if (!filling_) emit sigUpdate();
}

void WinPolygonProperties::slotObjectNameChanged() {
    Path* path = area();
    if (!path || filling_) return;
    const QString text = nameLineEdit->text();
    if (text == path->name()) return;
    // An area's name is changed without an undo step.
    const QString unique = GeoObjectManager::instance()->makeUniqueName(text);
    path->setName(unique);
    path->setModified(true);
    GeoObjectManager::instance()->setModified(true);
    nameLineEdit->setText(unique);
    emit sigObjectChanged(path->id());
}

void WinPolygonProperties::slotLinkChanged() {
    Path* path = area();
    if (!path || filling_) return;
    const QString text = linkLineEdit->text();
    if (text != path->link()) path->setLinkUndoable(text);
}

void WinPolygonProperties::slotLinkPushButton() {
    Path* path = area();
    if (!path) return;
    const QString file =
        Prompt::current().openFileName(this, tr("Wähle eine Verknüpfung"), linkFolder_, QString());
    if (file.isEmpty()) return;
    linkFolder_ = QFileInfo(file).absolutePath();
    linkLineEdit->setText(file);
    if (!filling_ && file != path->link()) path->setLinkUndoable(file);
}

void WinPolygonProperties::slotOpenLink() {
    Path* path = area();
    if (!path) return;
    slotLinkChanged();
    WinAnnotationsProperties::openObjectLink(this, path->link());
}

void WinPolygonProperties::slotPolyTransparencyChanged(int value) {
    Path* path = area();
    if (!path || filling_) return;
    path->setAlphaUndoable(kBoth, static_cast<float>((100 - value) / 100.0));
    emit sigUpdate();
}

void WinPolygonProperties::slotPolyColorChanged() {
    Path* path = area();
    if (!path || filling_) return;
    path->setPathColorUndoable(kBoth, frameColor(polyColorPickFrame));
    emit sigUpdate();
}

void WinPolygonProperties::slotPointColorChanged() {
    Path* path = area();
    if (!path || filling_) return;
    path->setPointColorUndoable(kBoth, frameColor(waypointColorPickFrame));
    emit sigUpdate();
}

void WinPolygonProperties::slotMarkingColorChanged() {
    Path* path = area();
    if (!path || filling_) return;
    path->setMarkingColorUndoable(kBoth, frameColor(markingColorPickFrame));
    emit sigUpdate();
}

void WinPolygonProperties::slotPolyWidthChanged(int value) {
    Path* path = area();
    if (!path || filling_) return;
    path->setPathWidthFactorUndoable(value / 100.0);
    emit sigUpdate();
}

void WinPolygonProperties::slotProcess2DPickPoint(P2D position) {
    Path* path = area();
    if (!path || !pickTarget_ || path->isLocked()) return;
    PathEditLogic* logic = PathEditLogic::instance();
    const bool after = logic->addAfterCurrent();
    if (after || logic->addBeforeCurrent()) {
        PathPoint point;
        point.set2DPosition(position.x, position.y);
        if (path->pointCount() == 0) {
            path->addPointUndoable(point);
            path->setSelectedPoint(path->pointCount() - 1, true);
            emit sigUpdate();
            updateValues();
            return;
        }
        const int s = path->selectedPoint();
        if (s < 0 || s >= path->pointCount()) return;
        if (after) {
            path->insertPointAfterUndoable(s, point);
            path->setSelectedPoint(s + 1, true);
        } else {
            path->insertPointAtUndoable(s, point);
            path->setSelectedPoint(s, true);
        }
        emit sigUpdate();
    }
    updateValues();
}

void WinPolygonProperties::slotDeleteSelectedWaypoint() {
    record(QStringLiteral("slotDeleteSelectedWaypoint"));
    Path* path = area();
    if (!path || path->isLocked() || path->markedPointCount() == 0) return;
    path->removeMarkedPointsUndoable();
    updateValues();
    emit sigUpdate();
}

void WinPolygonProperties::slotLockButtonToggled(bool on) {
    Path* path = area();
    if (!path || on == path->isLocked()) return;
    path->setLocked(on);
    // Not undoable, but stored with the project.
    path->setModified(true);
    GeoObjectManager::instance()->setModified(true);
    filling_ = true;
    fillGeneralTab();
    fillAppearanceTab();
    filling_ = false;
    emit sigObjectChanged(path->id());
}

void WinPolygonProperties::slotDefine() {
    Path* path = area();
    if (!path) return;
    ConfigManager* config = ConfigManager::instance();
    bool ok = false;
    config->setAreaColor(ConfigValues::toQColor(path->pathColor(k2D, &ok)));
    config->setAreaPointColor(ConfigValues::toQColor(path->pointColor(k2D, &ok)));
    config->setAreaMarkerColor(ConfigValues::toQColor(path->markingColor(k2D, &ok)));
    config->setAreaPointSize(path->pathWidthFactor());
    config->setAreaAlpha(path->alpha(k2D, &ok));
    config->setChanged(true);
    config->save(true);
}

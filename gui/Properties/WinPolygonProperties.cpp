/*
 * Shows an area's path on a property page and passes control edits on through edits_. Each slot
 * looks the path up anew with area() or through edits_, so no Path pointer outlives a call.
 * Filling raises edits_.filling, which the change slots rely on to tell a program's setting of a
 * control from a user's edit. Look edits and new corners are announced with sigUpdate, a new name
 * or lock with sigObjectChanged. Map clicks end in slotProcess2DPickPoint(), which needs
 * setObject() to have made the page a pick target and one of PathEditLogic's insert modes to be
 * on.
 */
#include "gui/Properties/WinPolygonProperties.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/ViewHooks.h"
#include "app/ConfigManager.h"
#include "app/ConfigValues.h"
#include "app/Product.h"
#include "gui/Properties/WinPathProperties.h"
#include "gui/Widgets/MainWindowAccess.h"

#include <QLocale>

namespace {

constexpr int k2D = 0;

}  // namespace

MeasureText areaText(double squareKilometres) {
    // The number of decimals is chosen before rounding: 0.25 is shown with three (0.250), 12.34
    // with one (12.3), and 0.9996 still counts as below 1 and becomes 1.000. The decimal separator
    // follows the default locale.
    return {QLocale().toString(squareKilometres, 'f', squareKilometres < 1.0 ? 3 : 1), QStringLiteral("km²")};
}

WinPolygonProperties::WinPolygonProperties(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {
    setupUi(this);
    // Has to come after setupUi(), which creates the widgets whose pointers are handed over.
    edits_.setControls({nameLineEdit, linkLineEdit, linkPushButton, lockButton, polyColorPickFrame,
                        waypointColorPickFrame, markingColorPickFrame, transparencySpinBox,
                        sliderPolyBorderWidth, 0.5});
    connect(polyTab, &QTabWidget::currentChanged, this, &WinPolygonProperties::slotFillCurrentTab);
    connect(polyColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPolygonProperties::slotPolyColorChanged);
    connect(waypointColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPolygonProperties::slotPointColorChanged);
    connect(markingColorPickFrame, &QColorPickFrame::sigColorChanged, this,
            &WinPolygonProperties::slotMarkingColorChanged);
    // Without a main window the page still fills and edits, it just gets no map clicks.
    if (MainWindowAccess* main = MainWindowAccess::current())
        main->onPointPicked2D(this, [this](P2D p) { slotProcess2DPickPoint(p); });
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

Path* WinPolygonProperties::area() const { return edits_.path(); }

void WinPolygonProperties::setObject(LCGeoObject* object) {
    record(QStringLiteral("setObject"));
    // An object of another type leaves the page as it was, still bound to its previous id.
    if (!object || object->geoObjectType() != 1) return;
    // Picking ends while the old id is still set, so a mode begun for the previous area does not
    // carry over to the new one.
    deactivateEditing();
    edits_.id = object->id();
    fillTabs(polyTab->currentIndex());
    pickTarget_ = true;
}

void WinPolygonProperties::clearObject() {
    record(QStringLiteral("clearObject"));
    edits_.id = 0;
}

void WinPolygonProperties::deactivateEditing() {
    record(QStringLiteral("deactivateEditing"));
    activatePicking(false);
}

void WinPolygonProperties::activatePolyCreation(bool on) {
    // Only the insert-after mode is switched. The clicks themselves arrive in
    // slotProcess2DPickPoint(), which asks PathEditLogic which mode is on.
    PathEditLogic::instance()->slotAddPointAfterCurrent(on);
}

void WinPolygonProperties::slotFillCurrentTab(int index) {
    deactivateEditing();
    if (area()) fillTabs(index);
}

void WinPolygonProperties::fillTabs(int index) {
    if (index < 0 || !area()) return;
    // The flag is a plain bool without nesting: a fill started inside another one would clear it
    // too early, so the two fill helpers below leave it to fillTabs() and refill().
    edits_.filling = true;
    // The general tab is filled only when it is the one shown; slotFillCurrentTab() catches up
    // when the user switches to it. The appearance controls are filled for any valid index.
    if (index == 0) fillGeneralTab();
    fillAppearanceTab();
    edits_.filling = false;
}

// Unlike fillTabs() this fills both tabs whichever is in front, because a changed lock has to show
// on both at once.
void WinPolygonProperties::refill() {
    edits_.filling = true;
    fillGeneralTab();
    fillAppearanceTab();
    edits_.filling = false;
}

void WinPolygonProperties::fillGeneralTab() {
    Path* path = area();
    if (!path) return;
    edits_.fillGeneral(*path);
    updateValues();
    // Set on each general fill, so the refill() after a lock toggle is enough to open or close the
    // name field.
    nameLineEdit->setEnabled(!path->isLocked());
}

void WinPolygonProperties::fillAppearanceTab() {
    if (Path* path = area()) edits_.fillLook(*path);
}

void WinPolygonProperties::updateValues() {
    Path* path = area();
    if (!path) return;
    // With fewer than two corners nothing is measured and both values are shown as zero, the area
    // as 0.000 km².
    const bool measured = path->pointCount() >= 2;
    const MeasureText a = areaText(measured ? path->area() : 0.0);
    polyAreaValue->setText(a.value);
    polyAreaUnit->setText(a.unit);
    const LengthText p = lengthText(measured ? path->perimeter() : 0.0);
    polyPerimeterValue->setText(p.value);
    polyPerimeterUnit->setText(p.unit);
}

// The measures are refreshed even during a fill; only the announcement is held back, so that
// showing an area does not look like a change to listeners.
void WinPolygonProperties::slotPathLogicUpdate() {
    updateValues();
    if (!edits_.filling) emit sigUpdate();
}

// editingFinished comes on Return and again on loss of focus, so this can run without a new name.
// The signal goes out only when rename() hands back a path.
void WinPolygonProperties::slotObjectNameChanged() {
    // An area's name is changed without an undo step.
    if (Path* path = edits_.rename(false)) emit sigObjectChanged(path->id());
}

void WinPolygonProperties::slotLinkChanged() { edits_.changeLink(); }

void WinPolygonProperties::slotLinkPushButton() { edits_.pickLink(); }

void WinPolygonProperties::slotOpenLink() { edits_.openLink(); }

void WinPolygonProperties::slotPolyTransparencyChanged(int value) {
    // The five look slots share this pattern: changeLook() does the work for the named aspect and
    // its result alone decides whether sigUpdate is sent.
    if (edits_.changeLook(PathPageEdits::Look::Transparency, value)) emit sigUpdate();
}

void WinPolygonProperties::slotPolyColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::PathColor)) emit sigUpdate();
}

void WinPolygonProperties::slotPointColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::PointColor)) emit sigUpdate();
}

void WinPolygonProperties::slotMarkingColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::MarkingColor)) emit sigUpdate();
}

void WinPolygonProperties::slotPolyWidthChanged(int value) {
    if (edits_.changeLook(PathPageEdits::Look::Width, value)) emit sigUpdate();
}

void WinPolygonProperties::slotProcess2DPickPoint(P2D position) {
    Path* path = area();
    if (!path || !pickTarget_ || path->isLocked()) return;
    PathEditLogic* logic = PathEditLogic::instance();
    // If both modes are on, inserting after the selected corner wins; if neither is on, the click
    // only refreshes the measures.
    const bool after = logic->addAfterCurrent();
    if (after || logic->addBeforeCurrent()) {
        PathPoint point;
        point.set2DPosition(position.x, position.y);
        // An empty area has no corner to insert next to, so in either mode the point becomes
        // corner 0 and is selected as the anchor for the next click.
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
            // The selection moves to the new corner, so clicks continue in order: with corner 2
            // selected the point becomes corner 3, and the next click makes corner 4.
            path->setSelectedPoint(s + 1, true);
        } else {
            path->insertPointAtUndoable(s, point);
            // The new corner takes index s and the old one moves to s + 1. Keeping s selected
            // means the next click lands before the corner just added.
            path->setSelectedPoint(s, true);
        }
        emit sigUpdate();
    }
    updateValues();
}

void WinPolygonProperties::slotDeleteSelectedWaypoint() {
    record(QStringLiteral("slotDeleteSelectedWaypoint"));
    Path* path = area();
    // Leaving early with nothing marked keeps an empty removal from being run as an undoable step.
    if (!path || path->isLocked() || path->markedPointCount() == 0) return;
    path->removeMarkedPointsUndoable();
    updateValues();
    emit sigUpdate();
}

void WinPolygonProperties::slotLockButtonToggled(bool on) {
    Path* path = edits_.setLocked(on);
    if (!path) return;
    // The controls follow the new lock state before listeners are told about it.
    refill();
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
    // The size is the path's own width factor, not a per-view value like the colours and the
    // transparency, which are read for 2D.
    config->setAreaPointSize(path->pathWidthFactor());
    config->setAreaAlpha(path->alpha(k2D, &ok));
    config->setChanged(true);
    config->save(true);
}

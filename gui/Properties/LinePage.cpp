/*
 * Wires the controls of a line form to slots and shares the work out: name, link, look and lock go
 * to edits_, point operations and dialogs to tools_. Their return values decide whether the page
 * refreshes its count and length and which signal it sends. setUpPage() must run before the page
 * is shown or filled, because the control pointers in form_ are null until then.
 */
#include "gui/Properties/LinePage.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "gui/ObjectManager/WinLockButton.h"
#include "gui/ObjectManager/WinPathPointEdit.h"
#include "gui/Widgets/SmallWidgets.h"
#include "gui/Widgets/MainWindowAccess.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

// The unit is chosen before rounding. With a decimal point as separator, 999.5 gives 999.500 and
// m, while 1234 gives 1.2 and km.
LengthText lengthText(double metres) {
    const QLocale locale;
    if (metres < 1000.0) return {locale.toString(metres, 'f', 3), QStringLiteral("m")};
    return {locale.toString(metres / 1000.0, 'f', 1), QStringLiteral("km")};
}

LinePage::LinePage(QWidget* parent, Qt::WindowFlags f, bool routed) : QWidget(parent, f), routed_(routed) {}

// Meant to run once per page: a second call would connect the slots again, and each edit would
// then be handled twice.
void LinePage::setUpPage(const Form& form) {
    form_ = form;
    const PathPageEdits::Controls& c = form.edits;
    edits_.setControls(c);
    addAction(form.textAtPoint);
    form.textAtPoint->setEnabled(false);
    // slotTextAtPoint() exists with and without a bool, so the overload has to be named for the
    // connection.
    connect(form.textAtPoint, &QAction::triggered, this, qOverload<>(&LinePage::slotTextAtPoint));
    connect(c.linkButton, &QPushButton::clicked, this, &LinePage::slotLinkPushButton);
    connect(c.name, &QLineEdit::editingFinished, this, &LinePage::slotObjectNameChanged);
    connect(c.link, &QLineEdit::editingFinished, this, &LinePage::slotLinkChanged);
    connect(c.markingColor, &QColorPickFrame::sigColorChanged, this, &LinePage::slotMarkingColorChanged);
    connect(c.pathColor, &QColorPickFrame::sigColorChanged, this, &LinePage::slotPathColorChanged);
    connect(c.pointColor, &QColorPickFrame::sigColorChanged, this, &LinePage::slotPointColorChanged);
    connect(c.transparency, qOverload<int>(&QSpinBox::valueChanged), this,
            &LinePage::slotPathTransparencyChanged);
    connect(c.width, &QSlider::valueChanged, this, &LinePage::slotPathWidthChanged);
    connect(form.openLink, &QPushButton::clicked, this, &LinePage::slotOpenLink);
    connect(c.lock, &QPushButton::toggled, this, &LinePage::slotLockButtonToggled);
    connect(form.define, &QPushButton::clicked, this, &LinePage::slotDefine);
    // The line editor logic and the object manager are shared objects, so their signals also
    // arrive while this page shows no line. The slots have to cope with that.
    connect(PathEditLogic::instance(), &PathEditLogic::signalUpdate, this, &LinePage::slotPathLogicUpdate);
    connect(GeoObjectManager::instance(), &GeoObjectManager::sigPathPointChanged, this,
            &LinePage::slotPathPointChanged);
    // Without a main window no picked positions arrive; the other connections don't depend on it.
    if (MainWindowAccess* main = MainWindowAccess::current())
        main->onPointPicked2D(this, [this](P2D p) { slotProcess2DPickPoint(p); });
    connect(tools_.pointEditor(), &WinPathPointEdit::sigWidgetClosed, this,
            &LinePage::slotPathPointEditClosed);
}

LCGeoObject* LinePage::object() const { return line(); }

Path* LinePage::line() const { return edits_.path(); }

void LinePage::setObject(LCGeoObject* object) {
    record(QStringLiteral("setObject"));
    // Type 1 marks a Path, and this test is what makes the static_cast valid. Other objects are
    // treated like null.
    auto* path = object && object->geoObjectType() == 1 ? static_cast<Path*>(object) : nullptr;
    if (!path) {
        // Only the id is dropped. The controls keep their contents and the edit modes are not
        // ended on this way out.
        edits_.id = 0;
        return;
    }
    // Leaving the add modes announces nothing while the line is shown.
    edits_.filling = true;
    endEditModes();
    edits_.filling = false;
    // Set only after the modes have ended, so endEditModes() still works with the line shown
    // before.
    edits_.id = path->id();
    fillTabs(form_.tabs->currentIndex());
    // From now on positions picked in the map may become points of this line, until
    // clearNewObjectFlag() withdraws it.
    tools_.pickTarget = true;
    tools_.pointEditor()->updateEditable();
}

void LinePage::clearObject() {
    record(QStringLiteral("clearObject"));
    edits_.id = 0;
}

void LinePage::deactivateEditing() {
    record(QStringLiteral("deactivateEditing"));
    endEditModes();
}

void LinePage::clearNewObjectFlag() {
    record(QStringLiteral("clearNewObjectFlag"));
    tools_.pickTarget = false;
}

void LinePage::resetAddModes() {
    record(QStringLiteral("resetAddModes"));
    // Goes straight to the shared line editor logic, whereas deactivateEditing() uses the page's
    // own endEditModes().
    PathEditLogic::instance()->resetAddModes();
}

void LinePage::hidePointEditor() {
    record(QStringLiteral("hidePointEditor"));
    tools_.pointEditor()->hide();
}

void LinePage::refreshPointEditor() {
    record(QStringLiteral("refreshPointEditor"));
    tools_.refreshPointEditor();
}

void LinePage::activateCreation(bool on) {
    record(QStringLiteral("activateCreation(%1)").arg(on));
    activatePathCreation(on);
}

void LinePage::showEvent(QShowEvent* event) {
    form_.textAtPoint->setEnabled(true);
    QWidget::showEvent(event);
}

void LinePage::hideEvent(QHideEvent* event) {
    form_.textAtPoint->setEnabled(false);
    QWidget::hideEvent(event);
}

// --- Filling -----------------------------------------------------------------------------

void LinePage::slotFillCurrentTab(int index) {
    // Unlike in setObject(), the modes end outside the filling flag, so an update that this
    // triggers through emitUpdate() is sent.
    endEditModes();
    fillTabs(index);
}

// The index only tells whether there is a tab at all: Qt reports -1 for an empty tab widget, and
// then nothing is filled. For other values all shared controls are filled, whichever tab is in
// front.
void LinePage::fillTabs(int index) {
    Path* path = line();
    if (index < 0 || !path) return;
    // The flag is a plain bool, not a counter. A nested fillTabs() would clear it early and let
    // the remaining controls write back.
    edits_.filling = true;
    fillGeneralTab();
    edits_.fillLook(*path);
    edits_.filling = false;
}

void LinePage::refillAfterLock() { fillTabs(form_.tabs->currentIndex()); }

void LinePage::fillGeneralTab() {
    Path* path = line();
    // Needed because the simplify, filter and split slots also get here on the routed-line page
    // when no line is shown.
    if (!path) return;
    form_.pointCount->setText(QLocale().toString(path->pointCount()));
    edits_.fillGeneral(*path);
    updateLengthDisplay();
}

void LinePage::updateLengthDisplay() {
    Path* path = line();
    if (!path) return;
    const LengthText total = lengthText(path->length());
    form_.length->setText(total.value);
    form_.lengthUnit->setText(total.unit);
}

void LinePage::updatePointCount() {
    Path* path = line();
    if (!path) return;
    form_.pointCount->setText(QLocale().toString(path->pointCount()));
    emit sigNumWaypointsChanged();
    updateLengthDisplay();
}

void LinePage::emitUpdate() {
    if (!edits_.filling) emit sigUpdate();
}

// The count is refreshed only for a shown line, but the routed-line page passes the update on even
// without one.
void LinePage::slotPathLogicUpdate() {
    updatePointCount();
    if (routed_ || line()) emitUpdate();
}

// The index is not used: a moved point can change the length of the whole line, so the total is
// read again.
void LinePage::slotPathPointChanged(int) { updateLengthDisplay(); }

// --- Edits -----------------------------------------------------------------------------------

void LinePage::slotObjectNameChanged() {
    if (Path* path = edits_.rename(true)) emit sigObjectChanged(path->id());
}

void LinePage::slotLinkChanged() { edits_.changeLink(); }

void LinePage::slotLinkPushButton() { edits_.pickLink(); }

void LinePage::slotOpenLink() { edits_.openLink(); }

void LinePage::slotPathColorChanged() {
    // The look slots all follow this pattern: changeLook() is told which property changed, the
    // spin box and slider slots add the new value, and an update is sent only if it returns true.
    if (edits_.changeLook(PathPageEdits::Look::PathColor)) emitUpdate();
}

void LinePage::slotPointColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::PointColor)) emitUpdate();
}

void LinePage::slotMarkingColorChanged() {
    if (edits_.changeLook(PathPageEdits::Look::MarkingColor)) emitUpdate();
}

void LinePage::slotPathTransparencyChanged(int value) {
    if (edits_.changeLook(PathPageEdits::Look::Transparency, value)) emitUpdate();
}

void LinePage::slotPathWidthChanged(int value) {
    if (edits_.changeLook(PathPageEdits::Look::Width, value)) emitUpdate();
}

void LinePage::slotLockButtonToggled(bool on) {
    Path* path = edits_.setLocked(on);
    if (!path) return;
    // Controls and point editor are brought in line with the new lock state before others hear of
    // the change.
    refillAfterLock();
    tools_.pointEditor()->updateEditable();
    emit sigObjectChanged(path->id());
}

void LinePage::slotDefine() { edits_.saveLineDefaults(routed_); }

// --- Points ------------------------------------------------------------------------------------

void LinePage::slotProcess2DPickPoint(P2D position) {
    // Picks are reported whether or not this page is the target, so they are filtered here first.
    if (!tools_.takesPicks()) return;
    if (tools_.addPicked(position)) emitUpdate();
    // Runs even if no point was added, for example when no add mode is active.
    updatePointCount();
}

void LinePage::slotDeleteSelectedWaypoint() {
    record(QStringLiteral("slotDeleteSelectedWaypoint"));
    // True means that there was a line, not that points were marked, so the refresh below may find
    // nothing changed.
    if (!tools_.deleteMarked()) return;
    updatePointCount();
    emitUpdate();
}

void LinePage::slotTextAtPoint() { slotLabelSelectedWaypoint(); }

void LinePage::slotTextAtPoint(bool) { slotLabelSelectedWaypoint(); }

void LinePage::slotLabelSelectedWaypoint() {
    record(QStringLiteral("slotLabelSelectedWaypoint"));
    if (tools_.labelSelected()) emitUpdate();
}

void LinePage::slotCreateBridge() {
    // Sent directly instead of through emitUpdate(), so the filling flag does not hold it back.
    if (tools_.createBridge()) emit sigUpdate();
}

void LinePage::slotDeleteBridge() {
    if (tools_.deleteBridge()) emit sigUpdate();
}

// --- Line tools --------------------------------------------------------------------------------
// The routed-line page opens the point editor and the line dialogs also
// without a shown line.

void LinePage::slotCicloHacImport() {
    if (!line()) return;
    tools_.cicloHacImport();
    // The count is read again however the import dialog ended.
    updatePointCount();
}

void LinePage::slotEditPoints(bool on) {
    record(QStringLiteral("slotEditPoints(%1)").arg(on));
    tools_.editPoints(on, routed_);
}

void LinePage::slotShowHeightProfil() { tools_.showProfile(); }

void LinePage::slotSimplify() {
    // True means that the dialog was run, not that a line was altered, so the display is simply
    // read again.
    if (!tools_.simplify(routed_)) return;
    fillGeneralTab();
    refreshPointEditor();
}

void LinePage::slotFilter() {
    if (!tools_.filter(routed_)) return;
    fillGeneralTab();
    refreshPointEditor();
}

void LinePage::slotSplit() {
    if (tools_.split(routed_)) fillGeneralTab();
}

void LinePage::slotGeotagging() { tools_.geotagging(); }

void LinePage::slotDelHeight() { tools_.deleteHeights(); }

void LinePage::slotRaster() {
    // Null means there was no suitable line or the user declined. On success the tool has already
    // refreshed the point editor, which leaves count and length to do here.
    if (Path* path = tools_.raster()) {
        updatePointCount();
        emit sigObjectChanged(path->id());
    }
}

// The main window's side of MainWindowAccess: each call runs the command,
// slot or tool-window call the areas used to reach through the window
// itself, with the same checks for windows not made.

#include "gui/TiravelGUI/WinBrevant.h"

#include "gui/GPS/WinGPS_Assistent.h"
#include "gui/KorvanGUI/WinPathFlight.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Routing/WinRouting.h"
#include "gui/Search/WinSearchV2.h"
#include "gui/Search/WinSearchV5.h"

// --- The views ---

void WinBrevant::show2DView() { slot2D(true); }
void WinBrevant::show3DView() { slot3D(true); }
void WinBrevant::setFullscreen2D(bool on) { slotFullscreen2D(on); }
void WinBrevant::redraw2D() { slotUpdate2D(); }
void WinBrevant::redraw3D() { slotUpdate3D(); }
void WinBrevant::idleRedraw2D() { slotIdleUpdate2D(); }
void WinBrevant::idleRedraw3D() { slotIdleUpdate3D(); }

// Takes the text that SIGNAL() makes, not a member pointer. Both slots have no parameters, so a
// signal with any arguments fits. The connections are not unique: a second call with the same
// sender and signal makes each emission redraw both views twice.
void WinBrevant::redrawViewsOn(QObject* sender, const char* signal) {
    connect(sender, signal, this, SLOT(slotUpdate2D()));
    connect(sender, signal, this, SLOT(slotUpdate3D()));
}

// Can be called repeatedly with the same state, since UniqueConnection refuses a duplicate.
// Switching off removes every connection from this signal to slotUpdate2D, including one made by
// redrawViewsOn, whose 3D connection stays.
void WinBrevant::redraw2DOn(QObject* sender, const char* signal, bool on) {
    if (on)
        connect(sender, signal, this, SLOT(slotUpdate2D()), Qt::UniqueConnection);
    else
        disconnect(sender, signal, this, SLOT(slotUpdate2D()));
}

// The corners are WGS84 longitude and latitude, not map coordinates; slotFocusOn converts them and
// does nothing without a 2D window.
void WinBrevant::focusOn(P2D min, P2D max) { slotFocusOn(min, max); }
void WinBrevant::cameraMoved(const Camera& camera) { slotAktPosition(camera); }
void WinBrevant::activatePicking(bool on) { slotActivatePicking(on); }
void WinBrevant::activateSelection(bool on) { slotActivateSelection(on); }
void WinBrevant::showCameraWindow(bool on) { slotCamWin(on); }
void WinBrevant::showLightWindow(bool on) { slotLight(on); }
void WinBrevant::openOptions() { slotOptions(); }

// --- What the views report ---

QMetaObject::Connection WinBrevant::onPointPicked2D(QObject* receiver, std::function<void(P2D)> slot) {
    // The receiver is the connection's context: the slot is dropped when the receiver is
    // destroyed. A std::function cannot be named in a later disconnect, so the returned handle is
    // the way to end just this connection sooner.
    return connect(this, &WinBrevant::sig2DPointPicked, receiver, std::move(slot));
}

QMetaObject::Connection WinBrevant::onPointPicked3D(QObject* receiver, std::function<void(P3D)> slot) {
    return connect(this, &WinBrevant::sig3DPointPicked, receiver, std::move(slot));
}

QMetaObject::Connection WinBrevant::onSelectedDrawables2D(
    QObject* receiver, std::function<void(std::vector<DrawableObject*>)> slot) {
    return connect(this, &WinBrevant::sigSelectedDrawables2D, receiver, std::move(slot));
}

QMetaObject::Connection WinBrevant::onOptionsApplied(QObject* receiver, std::function<void()> slot) {
    return connect(this, &WinBrevant::sigApplyOptions, receiver, std::move(slot));
}

// Connects only to the search windows that exist at the time of the call; one made later needs
// another call. With both present, either can run the slot, so it is copied into each connection
// rather than moved.
void WinBrevant::onRoutingItemsOutdated(QObject* receiver, const std::function<void()>& slot) {
    if (searchV5_) connect(searchV5_, &WinSearchV5::sigNeedRefreshRoutingItems, receiver, slot);
    if (searchV2_) connect(searchV2_, &WinSearchV2::sigNeedRefreshRoutingItems, receiver, slot);
}

// --- The project and the object manager ---

void WinBrevant::commandOpenProject() { slotLoadProject(); }
void WinBrevant::commandAddProject() { slotAddProject(); }
void WinBrevant::commandSaveProject() { slotSaveProject(); }
void WinBrevant::commandSaveProjectAs() { slotSaveAs(); }
void WinBrevant::commandDeleteSelection() { slot_create_edit_delete(); }
void WinBrevant::showObjectProperties(bool on) { slotObjectProperties(on); }

// Without an object manager the object is not passed on, and the caller gets no sign of it.
void WinBrevant::addObjectUndoable(LCGeoObject* object) {
    if (objectManager_) objectManager_->addObjectUndoable(object);
}

void WinBrevant::startRoutedLine() {
    if (objectManager_) objectManager_->slotAddRoutingPath();
}

void WinBrevant::createObjectPath(int drawType) {
    if (objectManager_) objectManager_->createPath(drawType);
}

void WinBrevant::endObjectCreation() {
    if (objectManager_) objectManager_->uncheckCreateActions(nullptr);
}

void WinBrevant::resetObjectButtons() {
    if (objectManager_) objectManager_->slotDisableButtons();
}

void WinBrevant::setObjectListMultiSelection(bool on) {
    // The manager can exist without its tree, so both are tested, the manager first.
    if (objectManager_ && objectManager_->objectTree) objectManager_->objectTree->setMultiSelection(on);
}

// Compares the tool box's current page only; it stays true while the tool box itself is hidden.
bool WinBrevant::isRoutingPageShown() const { return toolBox->currentWidget() == page_Routing; }
void WinBrevant::showObjectsPage() { toolBox->setCurrentWidget(page_Objekte); }

// --- Other areas' windows ---

void WinBrevant::showRouting() { slotRouting(true); }

void WinBrevant::finishRouting() {
    if (routing_) routing_->slotClickedEndRouting();
}

// With 0 points only the start action is enabled, with 1 also the end, from 2 on also the
// intermediate point. Each call sets all three, so a falling count disables them again.
void WinBrevant::enableSearchRouteActions(int pointCount) {
    if (!searchV5_) return;
    searchV5_->actionStartRoute->setEnabled(true);
    searchV5_->actionEndeRoute->setEnabled(pointCount > 0);
    searchV5_->actionZwischenpunktRoute->setEnabled(pointCount > 1);
}

void WinBrevant::commandShowProfile() { slot_look_tour_profile(); }
void WinBrevant::pathEditorClosed() { slot_PathEdit_closed(); }

void WinBrevant::stopPathFlight() {
    if (pathFlight_) pathFlight_->slotDeactivateFlight();
}

void WinBrevant::flyAlongPath(bool on) {
    if (pathFlight_) pathFlight_->slotFly(on);
}

// The model is selected before slotGPS runs. With no assistant window at that moment the model is
// not stored, and only slotGPS(true) is called.
void WinBrevant::openGpsAssistant(const QString& model) {
    if (gpsAssistant_) gpsAssistant_->selectModel(model);
    slotGPS(true);
}

/*
 * Turns toolbar actions into changes of the edited line. The edited object comes in through
 * setObject, and the commands ask editedPath first whether it is a line at all. The four add modes
 * share one switch, setMode, which also turns picking in the views on or off. Changes end in
 * emitSignalUpdate, and its busy_ flag keeps listeners from switching modes while they are being
 * told.
 */
#include "LCGeoObj/PathEditLogic.h"

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ViewHooks.h"

#include <QCoreApplication>

PathEditLogic* PathEditLogic::instance() {
    static PathEditLogic* logic = new PathEditLogic();
    return logic;
}

void PathEditLogic::setObject(LCGeoObject* object) {
    object_.reset(object);
    emitSignalUpdate();
}

// The static_cast is unchecked, so the type number must be tested first; callers get null for
// other objects and for none.
Path* PathEditLogic::editedPath() const {
    LCGeoObject* o = object();
    return o && o->geoObjectType() == 1 ? static_cast<Path*>(o) : nullptr;
}

bool PathEditLogic::isLineSelected() const {
    const Path* p = editedPath();
    return p && p->pathDrawType() == Path::kLine;
}

bool PathEditLogic::isAreaSelected() const {
    const Path* p = editedPath();
    return p && p->pathDrawType() == Path::kArea;
}

bool PathEditLogic::isObjectLocked() const {
    const LCGeoObject* o = object();
    return o && o->isLocked();
}

void PathEditLogic::resetAddModes() {
    addAtBegin_ = addAtEnd_ = addBeforeCurrent_ = addAfterCurrent_ = false;
    emitSignalUpdate();
}

// A listener that calls back into the editor meets busy_ set: its nested signal is dropped, which
// ends the recursion.
void PathEditLogic::emitSignalUpdate() {
    if (busy_) return;
    busy_ = true;
    emit signalUpdate();
    busy_ = false;
}

// mode must be one of the four members, since its address decides which flag stays on: with
// addAtEnd_ passed, the comparison is true only for addAtEnd_ and the other three are cleared.
void PathEditLogic::setMode(bool& mode, bool on) {
    if (busy_) return;
    mode = on;
    if (on) {
        addAtBegin_ = &mode == &addAtBegin_;
        addAtEnd_ = &mode == &addAtEnd_;
        addBeforeCurrent_ = &mode == &addBeforeCurrent_;
        addAfterCurrent_ = &mode == &addAfterCurrent_;
    }
    activatePicking(on);
    emitSignalUpdate();
}

void PathEditLogic::slotAddPointAtBegin(bool on) { setMode(addAtBegin_, on); }
void PathEditLogic::slotAddPointAtEnd(bool on) { setMode(addAtEnd_, on); }
void PathEditLogic::slotAddPointBeforeCurrent(bool on) { setMode(addBeforeCurrent_, on); }
void PathEditLogic::slotAddPointAfterCurrent(bool on) { setMode(addAfterCurrent_, on); }

void PathEditLogic::slotDeactivateAll() {
    if (!isAddModeActive()) return;
    addAtBegin_ = addAtEnd_ = addBeforeCurrent_ = addAfterCurrent_ = false;
    activatePicking(false);
    emitSignalUpdate();
}

void PathEditLogic::slotDeleteCurrent() {
    Path* path = editedPath();
    if (!path) return;
    if (path->markedPointCount() >= 2) {
        path->removeMarkedPoints();
    } else {
        const int s = path->selectedPoint();
        if (s >= 0) {
            path->removePointUndoable(s);
            // After removing point 3 the selection goes to 2; after removing point 0 it stays at 0
            // while points are left, else it becomes -1.
            path->setSelectedPoint(s == 0 && path->pointCount() > 0 ? 0 : s - 1, true);
        }
    }
    emitSignalUpdate();
}

void PathEditLogic::slotSplitPath() {
    Path* path = editedPath();
    if (!path || path->pointCount() < 1) return;
    const int s = path->selectedPoint();
    if (s <= 0 || s >= path->pointCount() - 1) return;
    GeoObjectManager* gom = GeoObjectManager::instance();
    auto* cmd = new CmdGomChanged(QCoreApplication::translate("Objektfenster", "Linie aufgeteilt"));
    cmd->setBefore(gom->createMemento());
    pushUndoCommand(cmd);

    // Both halves keep the split point: with 6 points and s = 2 the copy keeps points 0 to 2 and
    // the line keeps 2 to 5.
    Path* part = path->clone();
    while (part->pointCount() > s + 1) part->removePointNoUpdate(part->pointCount() - 1);
    path->setSelectedPoint(0, false);
    for (int i = 0; i < s; ++i) path->removePointNoUpdate(0);
    part->pointsChanged();
    path->pointsChanged();

    part->setSelected(true);
    part->setName(path->name());
    ObjectContainer* folder = path->parent();
    int index = folder ? gom->indexInContainer(path, folder) : gom->indexOf(path);
    // A folder that does not list the line yields a negative index, so the manager's own index is
    // used without a folder.
    if (index < 0) {
        folder = nullptr;
        index = gom->indexOf(path);
    }
    gom->insertObject(part, index + 1, folder);
    emit gom->sigObjectListChanged();
    part->setSelected(false);
    path->setSelected(false);
    emit gom->sigSelectionChanged();
    emitSignalUpdate();
}

void PathEditLogic::slotReversePath() {
    Path* path = editedPath();
    if (!path) return;
    path->reverseUndoable();
    emitSignalUpdate();
}

void PathEditLogic::slotSetBridge() {
    if (Path* path = editedPath()) {
        if (path->markedPointCount() > 1) path->setBridge();
        emitSignalUpdate();
    }
}

void PathEditLogic::slotDelBridge() {
    if (Path* path = editedPath()) {
        if (path->markedPointCount() >= 1) path->deleteBridges();
        emitSignalUpdate();
    }
}

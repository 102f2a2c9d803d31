/*
 * Undo and redo work by exchanging snapshots. Undo stores the present state as the one after, then
 * puts back the one before; redo applies the stored one. CmdGomChanged does this for the whole
 * object list. ObjectChangeCommand runs the same steps for one object and leaves finding,
 * recording and restoring to SnapshotCommand, which fits them to a path, a POI or a folder.
 */
#include "LCGeoObj/Commands.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"

QtCommand* pushUndoCommand(QtCommand* command) {
    QtUndoStack* stack = QtUndoStack::instance();
    if (!stack) {
        delete command;
        return nullptr;
    }
    stack->push(command);
    return command;
}

CmdGomChanged::CmdGomChanged(const QString& text, int) : QtCommand(text), text_(text) {}

void CmdGomChanged::undo() {
    GeoObjectManager* gom = GeoObjectManager::instance();
    // Taken before the restore, which would otherwise overwrite the state that redo needs.
    after_ = gom->createMemento();
    hasAfter_ = true;
    gom->restoreMemento(GOMMemento(before_));
}

void CmdGomChanged::redo() {
    if (!hasAfter_) return;
    GeoObjectManager::instance()->restoreMemento(GOMMemento(after_));
}

ObjectChangeCommand::ObjectChangeCommand(const QString& text) : QtCommand(text), text_(text) {}

void ObjectChangeCommand::undo() {
    if (objectId == 0) return;
    if (LCGeoObject* o = findObject()) {
        recordAfter(o);
        hasAfter_ = true;
        restore(o, false);
    }
    // Sent also when the object was not found and nothing was restored.
    GeoObjectManager::instance()->sendSigUndoOccured(objectId);
}

void ObjectChangeCommand::redo() {
    if (objectId == 0 || !hasAfter_) return;
    if (LCGeoObject* o = findObject()) restore(o, true);
}

namespace {

// Only declared in general, so a kind without its own number does not link. The numbers are those
// of geoObjectType.
template <typename Object>
int kindOf();
template <>
int kindOf<POI>() {
    return 0;
}
template <>
int kindOf<Path>() {
    return 1;
}
template <>
int kindOf<ObjectContainer>() {
    return 2;
}

}  // namespace

template <typename Object, typename Memento>
LCGeoObject* SnapshotCommand<Object, Memento>::findObject() const {
    // The first object of the tree with the id, found without the walk of
    // allObjects, which would renumber every object's priority.
    LCGeoObject* o = GeoObjectManager::instance()->findObjectById(objectId);
    // The kind test is what makes the static_casts in recordAfter and restore valid.
    return o && o->geoObjectType() == kindOf<Object>() ? o : nullptr;
}

template <typename Object, typename Memento>
void SnapshotCommand<Object, Memento>::recordAfter(LCGeoObject* o) {
    after_ = static_cast<Object*>(o)->createMemento();
}

template <typename Object, typename Memento>
void SnapshotCommand<Object, Memento>::restore(LCGeoObject* o, bool after) {
    static_cast<Object*>(o)->restoreMemento(Memento(after ? after_ : before_));
}

// The member templates are defined in this source file, so their code for each kind has to be
// instantiated here.
template class SnapshotCommand<Path, PathMemento>;
template class SnapshotCommand<POI, POIMemento>;
template class SnapshotCommand<ObjectContainer, ObjectContainerMemento>;

CmdPathChanged::CmdPathChanged(const QString& text, int) : SnapshotCommand(text) {}

CmdPoiChanged::CmdPoiChanged(const QString& text, int) : SnapshotCommand(text) {}

CmdObjectContainerChanged::CmdObjectContainerChanged(const QString& text, int) : SnapshotCommand(text) {}

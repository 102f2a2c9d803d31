#include "LCGeoObj/Commands.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"

namespace {

// The first object of the whole tree with the id (walk order).
LCGeoObject* firstWithId(LCGUID id) {
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
        if (o->id() == id) return o;
    return nullptr;
}

}  // namespace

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
    GeoObjectManager::instance()->sendSigUndoOccured(objectId);
}

void ObjectChangeCommand::redo() {
    if (objectId == 0 || !hasAfter_) return;
    if (LCGeoObject* o = findObject()) restore(o, true);
}

CmdPathChanged::CmdPathChanged(const QString& text, int) : ObjectChangeCommand(text) {}

LCGeoObject* CmdPathChanged::findObject() const {
    LCGeoObject* o = firstWithId(objectId);
    return o && o->geoObjectType() == 1 ? o : nullptr;
}

void CmdPathChanged::recordAfter(LCGeoObject* o) { after_ = static_cast<Path*>(o)->createMemento(); }

void CmdPathChanged::restore(LCGeoObject* o, bool after) {
    static_cast<Path*>(o)->restoreMemento(PathMemento(after ? after_ : before_));
}

CmdPoiChanged::CmdPoiChanged(const QString& text, int) : ObjectChangeCommand(text) {}

LCGeoObject* CmdPoiChanged::findObject() const {
    LCGeoObject* o = firstWithId(objectId);
    return o && o->geoObjectType() == 0 ? o : nullptr;
}

void CmdPoiChanged::recordAfter(LCGeoObject* o) { after_ = static_cast<POI*>(o)->createMemento(); }

void CmdPoiChanged::restore(LCGeoObject* o, bool after) {
    static_cast<POI*>(o)->restoreMemento(POIMemento(after ? after_ : before_));
}

CmdObjectContainerChanged::CmdObjectContainerChanged(const QString& text, int) : ObjectChangeCommand(text) {}

LCGeoObject* CmdObjectContainerChanged::findObject() const {
    LCGeoObject* o = GeoObjectManager::instance()->findObjectById(objectId);
    return o && o->geoObjectType() == 2 ? o : nullptr;
}

void CmdObjectContainerChanged::recordAfter(LCGeoObject* o) {
    after_ = static_cast<ObjectContainer*>(o)->createMemento();
}

void CmdObjectContainerChanged::restore(LCGeoObject* o, bool after) {
    static_cast<ObjectContainer*>(o)->restoreMemento(ObjectContainerMemento(after ? after_ : before_));
}

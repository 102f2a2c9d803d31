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

CmdPathChanged::CmdPathChanged(const QString& text, int) : QtCommand(text), text_(text) {}

void CmdPathChanged::undo() {
    if (objectId == 0) return;
    LCGeoObject* o = firstWithId(objectId);
    if (o && o->geoObjectType() == 1) {
        Path* path = static_cast<Path*>(o);
        after_ = path->createMemento();
        hasAfter_ = true;
        path->restoreMemento(PathMemento(before_));
    }
    GeoObjectManager::instance()->sendSigUndoOccured(objectId);
}

void CmdPathChanged::redo() {
    if (objectId == 0 || !hasAfter_) return;
    LCGeoObject* o = firstWithId(objectId);
    if (o && o->geoObjectType() == 1) static_cast<Path*>(o)->restoreMemento(PathMemento(after_));
}

CmdPoiChanged::CmdPoiChanged(const QString& text, int) : QtCommand(text), text_(text) {}

void CmdPoiChanged::undo() {
    if (objectId == 0) return;
    LCGeoObject* o = firstWithId(objectId);
    if (o && o->geoObjectType() == 0) {
        POI* poi = static_cast<POI*>(o);
        after_ = poi->createMemento();
        hasAfter_ = true;
        poi->restoreMemento(POIMemento(before_));
    }
    GeoObjectManager::instance()->sendSigUndoOccured(objectId);
}

void CmdPoiChanged::redo() {
    if (objectId == 0 || !hasAfter_) return;
    LCGeoObject* o = firstWithId(objectId);
    if (o && o->geoObjectType() == 0) static_cast<POI*>(o)->restoreMemento(POIMemento(after_));
}

CmdObjectContainerChanged::CmdObjectContainerChanged(const QString& text, int)
    : QtCommand(text), text_(text) {}

void CmdObjectContainerChanged::undo() {
    if (objectId == 0) return;
    LCGeoObject* o = GeoObjectManager::instance()->findObjectById(objectId);
    if (o && o->geoObjectType() == 2) {
        ObjectContainer* c = static_cast<ObjectContainer*>(o);
        after_ = c->createMemento();
        hasAfter_ = true;
        c->restoreMemento(ObjectContainerMemento(before_));
    }
    GeoObjectManager::instance()->sendSigUndoOccured(objectId);
}

void CmdObjectContainerChanged::redo() {
    if (objectId == 0 || !hasAfter_) return;
    LCGeoObject* o = GeoObjectManager::instance()->findObjectById(objectId);
    if (o && o->geoObjectType() == 2)
        static_cast<ObjectContainer*>(o)->restoreMemento(ObjectContainerMemento(after_));
}

#pragma once
// The undo commands of geo objects. Each holds the snapshot taken before the
// change, of one object (found again by its id) or of the whole object list;
// undoing restores it. Undoing also records the state it leaves as the
// snapshot after, so that a redo brings it back; a snapshot that was never
// recorded is never applied, so the redo the stack runs at the push changes
// nothing.
//
// The single-object commands get their object's id after the push (public
// field objectId); until then they do nothing.

#include "LCGeoObj/LCGUID.h"
#include "LCGeoObj/Mementos.h"
#include "UtilsLib/QtCommand.h"

#include <QString>

class LCGeoObject;

// Hands a command to the program's undo stack, which runs its redo once and
// owns it from then on. Without an undo stack the command is deleted; the
// result is then null.
QtCommand* pushUndoCommand(QtCommand* command);

class CmdGomChanged : public QtCommand {
    Q_OBJECT
public:
    explicit CmdGomChanged(const QString& text, int unused = 0);
    void setBefore(const GOMMemento& m) { before_ = m; }
    void undo() override;
    void redo() override;

private:
    GOMMemento before_;
    GOMMemento after_;
    bool hasAfter_ = false;
    QString text_;
};

// The commands of single objects, which find their object again by its id
// and apply their snapshots to it.
class ObjectChangeCommand : public QtCommand {
    Q_OBJECT
public:
    explicit ObjectChangeCommand(const QString& text);
    // Restores the state before (recording the present state as the one
    // after) and reports the id through GeoObjectManager::sigUndoOccured.
    void undo() override;
    // Restores the state after when one was recorded.
    void redo() override;

    LCGUID objectId = 0;

protected:
    // The object with the id when it is of the command's kind, else null.
    virtual LCGeoObject* findObject() const = 0;
    virtual void recordAfter(LCGeoObject* object) = 0;
    virtual void restore(LCGeoObject* object, bool after) = 0;

    bool hasAfter_ = false;
    QString text_;
};

class ObjectContainer;
class POI;
class Path;

// The snapshots of one kind of object (Object with its Memento).
template <typename Object, typename Memento>
class SnapshotCommand : public ObjectChangeCommand {
public:
    explicit SnapshotCommand(const QString& text) : ObjectChangeCommand(text) {}
    void setBefore(const Memento& m) { before_ = m; }
    void setAfter(const Memento& m) {
        after_ = m;
        hasAfter_ = true;
    }

protected:
    LCGeoObject* findObject() const override;
    void recordAfter(LCGeoObject* object) override;
    void restore(LCGeoObject* object, bool after) override;

private:
    Memento before_;
    Memento after_;
};

class CmdPathChanged : public SnapshotCommand<Path, PathMemento> {
    Q_OBJECT
public:
    explicit CmdPathChanged(const QString& text, int unused = 0);
};

class CmdPoiChanged : public SnapshotCommand<POI, POIMemento> {
    Q_OBJECT
public:
    explicit CmdPoiChanged(const QString& text, int unused = 0);
};

// Its object is looked up with GeoObjectManager::findObjectById.
class CmdObjectContainerChanged : public SnapshotCommand<ObjectContainer, ObjectContainerMemento> {
    Q_OBJECT
public:
    explicit CmdObjectContainerChanged(const QString& text, int unused = 0);
};

// Pushes a single-object command and gives it the object's id.
template <typename Cmd, typename Object>
Cmd* pushFor(Cmd* command, const Object* object) {
    if (!pushUndoCommand(command)) return nullptr;
    command->objectId = object->id();
    return command;
}

// Opens a run of undoable edits of `kind` on the object: a command holding
// its state before, pushed before the change is applied.
template <typename Cmd, typename Object>
void openRun(Object* object, int kind, const QString& text) {
    auto* command = new Cmd(text);
    command->setBefore(object->createMemento());
    object->startRun(kind, pushFor(command, object));
}

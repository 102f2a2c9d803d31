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

class CmdPathChanged : public QtCommand {
    Q_OBJECT
public:
    explicit CmdPathChanged(const QString& text, int unused = 0);
    void setBefore(const PathMemento& m) { before_ = m; }
    void setAfter(const PathMemento& m) {
        after_ = m;
        hasAfter_ = true;
    }
    void undo() override;
    void redo() override;

    LCGUID objectId = 0;

private:
    PathMemento before_;
    PathMemento after_;
    bool hasAfter_ = false;
    QString text_;
};

class CmdPoiChanged : public QtCommand {
    Q_OBJECT
public:
    explicit CmdPoiChanged(const QString& text, int unused = 0);
    void setBefore(const POIMemento& m) { before_ = m; }
    void setAfter(const POIMemento& m) {
        after_ = m;
        hasAfter_ = true;
    }
    void undo() override;
    void redo() override;

    LCGUID objectId = 0;

private:
    POIMemento before_;
    POIMemento after_;
    bool hasAfter_ = false;
    QString text_;
};

class CmdObjectContainerChanged : public QtCommand {
    Q_OBJECT
public:
    explicit CmdObjectContainerChanged(const QString& text, int unused = 0);
    void setBefore(const ObjectContainerMemento& m) { before_ = m; }
    void undo() override;
    void redo() override;

    LCGUID objectId = 0;

private:
    ObjectContainerMemento before_;
    ObjectContainerMemento after_;
    bool hasAfter_ = false;
    QString text_;
};

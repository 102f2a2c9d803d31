#pragma once
// One undo step for a change of the object list: the snapshot of the whole
// list before the change, pushed before the objects change (undo restores it).

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "UtilsLib/QtUndoStack.h"

#include <QCoreApplication>

inline void pushObjectListStep(const QString& text)
{
    auto* command = new CmdGomChanged(text);
    command->setBefore(GeoObjectManager::instance()->createMemento());
    if (QtUndoStack* stack = QtUndoStack::instance(QCoreApplication::instance()))
        stack->push(command);
    else
        delete command;
}

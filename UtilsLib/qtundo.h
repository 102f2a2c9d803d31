#pragma once
// Chief header of the undo machinery: the command base and the program-wide
// undo stack.
#include "UtilsLib/QtCommand.h"
#include "UtilsLib/QtUndoStack.h"

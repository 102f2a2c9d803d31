// The object manager's slots and operations whose commands are not built
// yet: empty bodies. A command that gets built moves its body out of this
// file into its own (WinObjectCommands.cpp, WinObjectFiles.cpp, ...).

#include "gui/ObjectManager/WinObject.h"

// clang-format off
void WinObject::slotDisableButtons() { uncheckCreateActions(nullptr); }
// clang-format on

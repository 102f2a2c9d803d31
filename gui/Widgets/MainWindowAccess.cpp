/*
 * Keeps the registered main window as a plain pointer that is neither owned nor deleted here.
 */
#include "gui/Widgets/MainWindowAccess.h"

namespace {
MainWindowAccess* gCurrent = nullptr;
}

MainWindowAccess* MainWindowAccess::current() { return gCurrent; }

void MainWindowAccess::setCurrent(MainWindowAccess* window) { gCurrent = window; }

void MainWindowAccess::clearCurrent(MainWindowAccess* window) {
    if (gCurrent == window) gCurrent = nullptr;
}

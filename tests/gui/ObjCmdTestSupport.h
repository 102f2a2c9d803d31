#pragma once
// Shared by the object manager's command tests: one temporary home for the
// whole test program, made before Qt or the product look at the folders, and
// a fixture with a fresh object manager window over an empty project.

#include "LCGeoObj/GeoObjectManager.h"
#include "UtilsLib/QtUndoStack.h"
#include "gui/ObjectManager/WinObject.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TempHome.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace objcmdtest {

inline test::TempHome& home() {
    static test::TempHome h;
    return h;
}

// The window over the demo area; project and undo stack empty before and
// after each test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        home();
        test::ensureApplication();
        geotest::useDemoArea();
        undo = QtUndoStack::instance(qApp);
        gom()->clear();
        undo->clear();
        window = std::make_unique<WinObject>();
    }
    void TearDown() override {
        window.reset();
        undo->clear();
        gom()->clear();
    }
    static GeoObjectManager* gom() { return GeoObjectManager::instance(); }

    QtUndoStack* undo = nullptr;
    std::unique_ptr<WinObject> window;
};

}  // namespace objcmdtest

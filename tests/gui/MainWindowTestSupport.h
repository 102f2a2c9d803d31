#pragma once
// The main window under test: a current product read from a small
// description, the demo product's files for the views, and the window.
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ProductTestSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace test {

// The main window holds the GL map views: its tests need a display
// (xvfb-run) and the demo product's files, whose 3D scene the 3D window
// builds when the current product has no 3D data set of its own.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGLApplication();
        if (!haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(prepareDemo());
    }
};

inline std::unique_ptr<WinBrevant> makeWindow() {
    ensureGLApplication();
    ConfigManager::instance()->setMap2DGrid(1);
    ConfigManager::instance()->setMap2DMassstab(1);
    ConfigManager::instance()->setShowTutorialOnStart(false);
    return std::make_unique<WinBrevant>("Testkarte", QLatin1String(demo::kSceneFile3D),
                                        DemoProduct::instance().folder());
}

// The main window on the demo product for the tests of its layouts, help,
// bookmarks and tutorial commands.
class DemoMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGLApplication();
        if (!haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(prepareDemo());
    }

    static std::unique_ptr<WinBrevant> makeWindow() {
        ConfigManager::instance()->setShowTutorialOnStart(false);
        return std::make_unique<WinBrevant>("Testkarte", QLatin1String(demo::kSceneFile3D),
                                            DemoProduct::instance().folder());
    }
};

}  // namespace test

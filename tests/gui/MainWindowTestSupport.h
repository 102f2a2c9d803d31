#pragma once
// The main window on the demo product for the tests of its layouts, help,
// bookmarks and tutorial commands: it holds the GL map views, so these tests
// need a display (xvfb-run) and skip without one.
#include "app/ConfigManager.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "tests/gui/View2DTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <memory>

namespace test {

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

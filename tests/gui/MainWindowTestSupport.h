#pragma once
// The main window under test: a current product read from a small
// description, the demo product's files for the views, and the window.
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/WGlidora.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ProductTestSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

// Paints the 3D view like the idle loop until the terrain has loaded (and
// 15 frames after).
inline void settle3D(WGlidora* view) {
    int quiet = 0;
    for (int i = 0; i < 3000 && quiet < 15; ++i) {
        const bool busy = view->needsRepaint();
        view->update();
        QCoreApplication::processEvents();
        QTest::qWait(2);
        quiet = busy ? 0 : quiet + 1;
    }
}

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

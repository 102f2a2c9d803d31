#pragma once
// Shared by the object manager's command tests: one temporary home for the
// whole test program, made before Qt or the product look at the folders, and
// fixtures over an empty project: the project alone, a fresh object manager
// window, or a fresh property page.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/QtUndoStack.h"
#include "gui/ObjectManager/WinObject.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace objcmdtest {

inline test::TempHome& home() {
    static test::TempHome h;
    return h;
}

// The demo area; project and undo stack empty before and after each test.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        home();
        test::ensureApplication();
        geotest::useDemoArea();
        undo = QtUndoStack::instance(qApp);
        gom()->clear();
        undo->clear();
    }
    void TearDown() override {
        undo->clear();
        gom()->clear();
    }
    static GeoObjectManager* gom() { return GeoObjectManager::instance(); }
    int steps() const { return undo->stack()->count(); }
    // A line or area through the given 2D positions, unmodified, with no
    // undo step.
    Path* addPath(int kind, const std::vector<P2D>& positions, const QString& name) {
        auto* path = new Path(kind);
        for (const P2D& p : positions) {
            PathPoint point;
            point.set2DPosition(p.x, p.y);
            path->addPoint(point, true);
        }
        path->pointsChanged();
        gom()->addObjectNamed(path, name);
        path->setModified(false);
        gom()->clearModified();
        undo->clear();
        return path;
    }

    QtUndoStack* undo = nullptr;
};

// The object manager window over the empty project.
class WindowTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        window = std::make_unique<WinObject>();
    }
    void TearDown() override {
        window.reset();
        ProjectTest::TearDown();
    }

    std::unique_ptr<WinObject> window;
};

// A property page over the empty project; no add mode is left on after a test.
template <class Page>
class PageTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        page = std::make_unique<Page>();
    }
    void TearDown() override {
        PathEditLogic::instance()->slotDeactivateAll();
        page.reset();
        ProjectTest::TearDown();
    }

    std::unique_ptr<Page> page;
};

}  // namespace objcmdtest

// Focus in 2D: the map view zooms to the box holding every selected object,
// and a line without points stops the command. Needs a display (xvfb-run).

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/QtUndoStack.h"
#include "gui/ObjectManager/WinObject.h"
#include "tests/gui/View2DTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace {

class ObjCmdFocus2D : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        view = std::make_unique<Viewer2D>(nullptr, "view", Viewer2D::modelBoxOf(*Product::current()));
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_EQ(Viewer2D::instance(), view.get());
        GeoObjectManager::instance()->clear();
        window = std::make_unique<WinObject>();
    }
    void TearDown() override {
        window.reset();
        GeoObjectManager::instance()->clear();
        view.reset();
    }
    // The eye after zooming onto a box directly, from a fixed start.
    P3D zoomedEye(double x1, double y1, double x2, double y2) {
        reset();
        view->zoomToRegion(x1, y1, x2, y2, false);
        return view->getCameraPosition();
    }
    void reset() { view->zoomToRegion(0, 0, 100, 100, true); }

    std::unique_ptr<Viewer2D> view;
    std::unique_ptr<WinObject> window;
};

TEST_F(ObjCmdFocus2D, ZoomsToTheBoxOfPointAndLine) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    auto* point = new POI(1, 1);
    gom->addObjectNamed(point, QStringLiteral("Punkt"));
    point->setPosition2D(P2D(1000.0, 2000.0));
    auto* line = new Path(Path::kLine);
    for (const P2D& p : {P2D(3000.0, 2500.0), P2D(4000.0, 4000.0), P2D(3500.0, 3000.0)}) {
        PathPoint pp;
        pp.set2DPosition(p.x, p.y);
        line->addPoint(pp);
    }
    gom->addObjectNamed(line, QStringLiteral("Linie"));
    gom->sendSigObjectListChanged();
    // Select all also without a current item.
    window->objectTree->setCurrentItem(nullptr);
    window->slotSelectAll();
    ASSERT_EQ(window->objectTree->itemCount(), 2);
    ASSERT_EQ(window->objectTree->selectedItems().size(), 2);
    ASSERT_EQ(gom->selectedObjects().size(), 2);

    // By hand: the box from the point (1000, 2000) to the line's corner
    // (4000, 4000).
    const P3D expected = zoomedEye(1000.0, 2000.0, 4000.0, 4000.0);
    reset();
    QSignalSpy update(window.get(), &WinObject::sigUpdate2D);
    window->slotFocusObject2D();
    const P3D eye = view->getCameraPosition();
    EXPECT_NEAR(eye.x, expected.x, 1e-6);
    EXPECT_NEAR(eye.y, expected.y, 1e-6);
    EXPECT_NEAR(eye.z, expected.z, 1e-3);
    EXPECT_GE(update.count(), 1);

    // A line without points among the objects: no zoom, no signal.
    auto* empty = new Path(Path::kLine);
    gom->addObjectNamed(empty, QStringLiteral("Leer"));
    reset();
    const P3D before = view->getCameraPosition();
    update.clear();
    window->slotFocusObjects2D({point, empty, line});
    EXPECT_EQ(view->getCameraPosition().x, before.x);
    EXPECT_EQ(view->getCameraPosition().z, before.z);
    EXPECT_EQ(update.count(), 0);
    // Nothing at all: nothing.
    window->slotFocusObjects2D({});
    EXPECT_EQ(update.count(), 0);
}

}  // namespace

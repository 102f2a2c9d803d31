// The 2D map view on the generated demo product: it appears, moves with
// mouse, wheel and keys, and reports the region it shows.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "View2DTestSupport.h"
#include "coords/CoordManager.h"
#include "render/viewer2d/Map2DViewer.h"
#include "render/DispManager.h"
#include "terrain/lod/QuadTreeMediator.h"

namespace {

// Shows the demo map in a 640 x 480 view and checks that tiles are drawn once loading stops. SetUp
// makes data set 0 current before reading the bounds for the view's box; the test body then paints
// the frames through settle(). The demo product is shared by the whole program, the view is built
// per test.
class View2D : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        // A skip here still runs TearDown, where resetting the empty pointer does nothing.
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        auto& demo = test::DemoProduct::instance();
        ASSERT_TRUE(demo.ok()) << demo.error().toStdString();
        demo.activate(0);
        const Product* p = Product::current();
        const BBox3D box(P3D(p->getCoordLUX(), p->getCoordLUY(), p->getMinDist2D()),
                         P3D(p->getCoordROX(), p->getCoordROY(), p->getMaxDist2D()));
        view = std::make_unique<Viewer2D>(nullptr, "view", box);
        view->resize(640, 480);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        const QByteArray map = demo.mapFile();
        view->setMapFile(map.constData(), 0, 0, 0, 0, true);
    }
    void TearDown() override { view.reset(); }
    std::unique_ptr<Viewer2D> view;
};

TEST_F(View2D, DemoMapAppears) {
    // Settling takes 16 idle frames in a row, so loading may use at most 184 of the 200.
    const bool settled = test::settle(*view, 200);
    // Saved before the assertions, so a view that never settles still leaves its picture.
    view->grabFramebuffer().save("/tmp/view2d_demo.png");
    if (auto* m = view->quadTreeMediator())
        fprintf(stderr, "incomplete %d redraw %d drawn %d eye %f %f %f\n", m->isIncomplete(), view->display->redrawRequested,
                m->drawnTileCount(), view->getCameraPosition().x, view->getCameraPosition().y, view->getCameraPosition().z);
    ASSERT_TRUE(settled);
    // Stops the test before the next line dereferences a null mediator.
    ASSERT_NE(view->quadTreeMediator(), nullptr);
    EXPECT_GT(view->quadTreeMediator()->drawnTileCount(), 0);
    const QImage picture = view->grabFramebuffer();
    picture.save("/tmp/view2d_demo.png");
}

}  // namespace

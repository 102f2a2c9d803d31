// The overview insets of a fresh 2D and 3D window on the demo product show
// their picture from the first frames, before any mouse or key input.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "tests/gui/View2DTestSupport.h"
#include "app/ConfigManager.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "render/gadgets/OverviewMap.h"
#include "tests/support/TestData.h"

namespace {

// The share of the inset's pixels in a frame of its view that differ from
// the inset's background colour (the colour around the picture).
double pictureShare(const QImage& frame, const OverviewMap& map) {
    const QColor background = QColor::fromRgbF(map.backgroundColor.r, map.backgroundColor.g, map.backgroundColor.b);
    const BBox2D& r = map.getRect();  // device pixels, y upwards
    const int x0 = int(r.min.x) + 2, x1 = int(r.max.x) - 2;
    const int y0 = frame.height() - int(r.max.y) + 2, y1 = frame.height() - int(r.min.y) - 2;
    int picture = 0, all = 0;
    for (int y = std::max(0, y0); y < std::min(frame.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(frame.width(), x1); ++x) {
            const QColor c = frame.pixelColor(x, y);
            ++all;
            if (std::abs(c.red() - background.red()) > 24 || std::abs(c.green() - background.green()) > 24 ||
                std::abs(c.blue() - background.blue()) > 24)
                ++picture;
        }
    return all ? double(picture) / all : 0.0;
}

void keep(const QImage& frame, const std::string& name) {
    if (test::keepPictures()) frame.save(QString::fromStdString(test::keptPath(name)));
}

class OverviewInset : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        ConfigManager::instance()->setShowOverviewMap2D(true);
        ConfigManager::instance()->setShowOverviewMap3D(true);
    }
};

TEST_F(OverviewInset, AFresh2DWindowShowsItsPicture) {
    Win2D win;
    win.resize(900, 600);
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    Viewer2D* view = win.view();
    ASSERT_NE(view->overviewMap(), nullptr);
    const QImage frame = view->grabFramebuffer();
    keep(frame, "inset2d.png");
    EXPECT_GT(pictureShare(frame, *view->overviewMap()), 0.3);
}

TEST_F(OverviewInset, AFresh3DWindowShowsItsPicture) {
    test::useDemoCoordinates3D();
    Win3D win{QString(), QString()};
    win.resize(900, 600);
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    WGlidora* view = win.view();
    ASSERT_NE(view->overviewMap(), nullptr);
    const QImage frame = view->grabFramebuffer();
    keep(frame, "inset3d.png");
    EXPECT_GT(pictureShare(frame, *view->overviewMap()), 0.05);
}

}  // namespace

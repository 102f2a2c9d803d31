// The demo project's routed line "Route zum Gipfel" in the 2D map while the
// routing panel edits it and after "Bearbeitung beenden": the start and
// destination flags are the same pictures in both states.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/SignPicture.h"
#include "LCGeoObj/PathDrawable2D.h"
#include "coords/CoordManager.h"
#include "gui/Routing/WinRouting.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/Win2D.h"
#include "routing/RoutingEngine.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace {

class RouteFlags : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        // The program's flag pictures, as the installation has them.
        ASSERT_TRUE(pictures.isValid());
        QString error;
        ASSERT_TRUE(demo::writeRouteFlags(pictures.path(), demo::Options(), &error)) << error.toStdString();
        setSignPictureFolder(QFile::encodeName(pictures.path()).toStdString());
        win = std::make_unique<Win2D>();
        win->resize(680, 560);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        view = win->view();
        RoutingEngine* engine = RoutingEngine::instance();
        engine->createFlagPois();
        // (Flags made by an earlier test took their pictures from elsewhere.)
        engine->startFlag->setPicFileName(2, QString::fromLatin1(PathDrawable2D::kStartFlagPicture));
        engine->destinationFlag->setPicFileName(2, QString::fromLatin1(PathDrawable2D::kDestinationFlagPicture));
        ASSERT_TRUE(test::openDemoProject());
        for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
            if (o->name() == QStringLiteral("Route zum Gipfel")) route = dynamic_cast<Path*>(o);
        ASSERT_NE(route, nullptr);
        panel = std::make_unique<WinRouting>();
    }
    void TearDown() override {
        RoutingEngine::instance()->clearRoute();
        panel.reset();
        GeoObjectManager::instance()->clear();
        win.reset();
        setSignPictureFolder(std::string());
    }
    QImage picture() {
        EXPECT_TRUE(test::settle(*view));
        return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir pictures;
    std::unique_ptr<Win2D> win;
    Viewer2D* view = nullptr;
    std::unique_ptr<WinRouting> panel;
    Path* route = nullptr;
};

// Pixels of a picture around a place with a colour near the given one
// (each channel within 40), and the nearly white ones.
struct Colours {
    int near = 0;
    int white = 0;
    int all = 0;
};
Colours coloursAround(const QImage& picture, QPoint c, int half, QColor colour) {
    Colours out;
    for (int y = c.y() - half; y <= c.y() + half; ++y)
        for (int x = c.x() - half; x <= c.x() + half; ++x) {
            if (!picture.rect().contains(x, y)) continue;
            const QRgb p = picture.pixel(x, y);
            ++out.all;
            out.near += std::abs(qRed(p) - colour.red()) < 40 && std::abs(qGreen(p) - colour.green()) < 40 &&
                        std::abs(qBlue(p) - colour.blue()) < 40;
            out.white += qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245;
        }
    return out;
}

// The route while the routing panel edits it shows its start, via and
// destination flags; after "Bearbeitung beenden" the same flags stand at its
// route points (the cloth colours of the flag pictures: green, chequered
// black, yellow), not white squares.
TEST_F(RouteFlags, AFinishedRouteKeepsItsFlagPictures) {
    GeoObjectManager::instance()->setAllSelected(false);
    ASSERT_EQ(route->routingPointCount(), 3);
    // The camera over the route, its ends well inside the picture.
    P2D lo = route->point(0)->get2DPosition(), hi = lo;
    for (int i = 0; i < route->pointCount(); ++i) {
        const P2D p = route->point(i)->get2DPosition();
        lo = P2D(std::min(lo.x, p.x), std::min(lo.y, p.y));
        hi = P2D(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
    const double span = std::max(hi.x - lo.x, hi.y - lo.y) * 1.6;
    const P3D eye((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, span * view->height() / (2.0 * 350.0));
    view->display->camera.setEyePOIUp(eye, P3D(eye.x, eye.y, eye.z - 1), V3D(0, 1, 0));

    panel->loadRoutedPath(route);
    const QImage editing = picture();
    editing.save(QStringLiteral("route-flags-editing.png"));
    panel->slotClickedEndRouting();
    ASSERT_FALSE(route->isEditedByRouting());
    const QImage finished = picture();
    finished.save(QStringLiteral("route-flags-finished.png"));

    const QColor cloth[] = {QColor(40, 170, 60), QColor(245, 210, 30), QColor(30, 30, 30)};
    for (int i = 0; i < 3; ++i) {
        const QPoint at = test::viewPixel(view, route->routingPoint(i).position());
        const Colours done = coloursAround(finished, at, 12, cloth[i]);
        SCOPED_TRACE(i);
        EXPECT_GT(done.near, done.all / 10) << done.near << " of " << done.all;
        EXPECT_LT(done.white, done.all / 2) << done.white << " of " << done.all;
        // The start and the destination as while editing (the via flag's
        // number is the routing's own picture).
        if (i == 1) continue;
        const Colours edited = coloursAround(editing, at, 12, cloth[i]);
        EXPECT_GT(edited.near, edited.all / 10) << edited.near << " of " << edited.all;
        EXPECT_NEAR(done.near, edited.near, edited.near / 2 + 5);
    }
}

}  // namespace

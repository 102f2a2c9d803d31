// The coordinate grid's and the scale bar's texts in the real 2D view, as Qt
// shows the view: the grabbed picture composed over white. Thin texts blend
// with partial alpha; the view's picture must stay opaque, or they come out
// faint and broken on screen while the colour channels look right.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"
#include "tests/gui/View2DTestSupport.h"
#include "tests/support/TestData.h"

namespace {

constexpr int kW = 640, kH = 480;

// What the screen shows: the picture drawn over the window's white.
QImage overWhite(const QImage& picture) {
    QImage shown(picture.size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    painter.drawImage(0, 0, picture);
    return shown;
}

struct Difference {
    int largest = 0;
    double mean = 0.0;
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int c : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))}) {
                d.largest = std::max(d.largest, c);
                sum += c;
            }
        }
    d.mean = sum / (3.0 * a.width() * a.height());
    return d;
}

TEST(View2DOverlayTexts, GridAndScaleBarTextsAreOpaqueAndMatchTheReference) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::prepareDemo());
    ConfigManager* config = ConfigManager::instance();
    const int grid = config->getMap2DGrid(), bar = config->getMap2DMassstab();
    config->setMap2DGrid(1);
    config->setMap2DMassstab(1);
    // Grid values in Gauss-Krueger, as the demo area's map.
    CoordManager* coords = CoordManager::instance();
    const CoordManager savedCoords = *coords;
    coords->system2D = csGK;
    coords->zone2D = demo::kGKZone;
    coords->setDisplaySystem(csGK, 0);
    auto view = std::make_unique<Viewer2D>(nullptr, "view", Viewer2D::modelBoxOf(*Product::current()));
    view->resize(kW, kH);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QByteArray map = test::DemoProduct::instance().mapFile();
    view->setMapFile(map.constData(), 0, 0, 0, 0, true);
    ASSERT_TRUE(test::settle(*view));
    // The demo area from 12 km up.
    Camera& camera = view->display->camera;
    camera.setEyePOIUp(P3D(5000, 5000, 12000), P3D(5000, 5000, 11999), V3D(0, 1, 0));
    ASSERT_TRUE(test::settle(*view));
    const QImage grabbed = view->grabFramebuffer();
    config->setMap2DGrid(grid);
    config->setMap2DMassstab(bar);
    *coords = savedCoords;
    view.reset();
    ASSERT_EQ(grabbed.size(), QSize(kW, kH));

    // Not one pixel the screen would show translucent.
    int translucent = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) translucent += qAlpha(grabbed.pixel(x, y)) != 255;
    EXPECT_EQ(translucent, 0);

    // The texts: the scale bar (top left) with the left grid labels below
    // it, and the bottom grid labels.
    const QImage shown = overWhite(grabbed);
    const QString reference = QString::fromStdString(test::dataPath("gui/view2d_overlay_texts.png"));
    const QRect regions[] = {QRect(0, 0, 240, 200), QRect(0, kH - 80, kW, 80)};
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) {
        shown.save(reference);
        GTEST_SKIP() << "reference written";
    }
    const QImage expected(reference);
    ASSERT_EQ(expected.size(), shown.size());
    for (const QRect& r : regions) {
        const Difference d = compare(shown.copy(r), expected.copy(r));
        EXPECT_LT(d.mean, 2.0) << r.x() << "," << r.y();
        EXPECT_LE(d.largest, 64) << r.x() << "," << r.y();
    }
}

}  // namespace

// The 2D overlays: scale bar and coordinate grid. Values are worked by hand
// from the rules of the bar and the grid.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <set>

#include "GLTestSupport.h"
#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "render/Camera.h"
#include "render/DispOpenGL.h"
#include "render/overlay/CoordGrid.h"
#include "render/overlay/ScaleInfo.h"

namespace {

constexpr double kTan30 = 0.57735026918962576;

// Eye height at which one pixel of a picture `rows` high is `metres` wide
// (half opening angle 30 degrees).
double heightFor(double metres, int rows) { return metres * rows / (2.0 * kTan30); }

class Overlays : public ::testing::Test {
protected:
    void SetUp() override {
        savedCoords = *CoordManager::instance();
        ConfigManager* cfg = ConfigManager::instance();
        savedGrid = cfg->getMap2DGrid();
        savedBar = cfg->getMap2DMassstab();
        cfg->setMap2DGrid(1);
        cfg->setMap2DMassstab(1);
        // The demo area: Gauss-Krueger zone 3, shown in Gauss-Krueger.
        CoordManager* cm = CoordManager::instance();
        cm->system2D = csGK;
        cm->zone2D = 3;
        cm->origin2D = P2D(3500000, 5400000);
        cm->setDisplaySystem(csGK, 0);
        CoordGrid::setExtentSource({});
    }
    void TearDown() override {
        ConfigManager::instance()->setMap2DGrid(savedGrid);
        ConfigManager::instance()->setMap2DMassstab(savedBar);
        *CoordManager::instance() = savedCoords;
        CoordGrid::setExtentSource({});
    }
    static Camera downCamera(double x, double y, double z, int width, int height) {
        return Camera(P3D(x, y, z), P3D(x, y, 0), V3D(0, 1, 0), 30, 30, width, height);
    }

    CoordManager savedCoords;
    int savedGrid = 0, savedBar = 0;
};

TEST(ScaleBar, RoundsTheQuarterLengthDown) {
    struct Case {
        double quarter;
        double length;
        int segments;
        const char* number;
        const char* unit;
    } cases[] = {
        {57, 50, 5, "50", "m"},        {150, 100, 10, "100", "m"},       {8, 0, 0, "0", "m"},
        {23400, 20000, 2, "20", "km"}, {999.9, 900, 9, "900", "m"},      {1500, 1000, 10, "1", "km"},
        {99999, 90000, 9, "90", "km"}, {250000, 200000, 2, "200", "km"}, {10, 10, 10, "10", "m"},
    };
    for (const Case& c : cases) {
        const ScaleInfo::Bar bar = ScaleInfo::barFor(c.quarter);
        EXPECT_EQ(bar.length, c.length) << c.quarter;
        EXPECT_EQ(bar.segments, c.segments) << c.quarter;
        EXPECT_EQ(bar.number.toStdString(), c.number) << c.quarter;
        EXPECT_EQ(bar.unit.toStdString(), c.unit) << c.quarter;
    }
}

TEST(GridLabels, TheSameTextInALaterZoneOnlyMoves) {
    // Two zones meeting a northing: one label, at the position met last;
    // other texts keep their order.
    std::vector<CoordGrid::Label> left;
    CoordGrid::recordLabel(left, 100, QStringLiteral("5 400 000"));
    CoordGrid::recordLabel(left, 300, QStringLiteral("5 401 000"));
    CoordGrid::recordLabel(left, 120, QStringLiteral("5 400 000"));
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].text, QStringLiteral("5 400 000"));
    EXPECT_EQ(left[0].position, 120);
    EXPECT_EQ(left[1].position, 300);
}

TEST_F(Overlays, ScaleBarSegmentsAndFontSizes) {
    test::GLTarget target(400, 300);
    ASSERT_TRUE(target.ok());
    DispOpenGL display;
    display.setBackgroundColour(0, 0, 1);
    // A quarter of 400 pixels is 100 pixels = 57 m: a 50 m bar of 5
    // segments, 87.7 pixels long from x = 15 (5 % of 300), its segments
    // between 1 and 5 pixels above y = 285.
    Camera camera = downCamera(0, 0, heightFor(0.57, 300), 400, 300);
    display.setCamera(camera);
    ScaleInfo bar;
    bar.setCamera(&display.camera);
    display.display();
    bar.draw(&display);
    const QImage image = target.image();
    const int row = 299 - 288;
    for (int segment = 0; segment < 5; ++segment) {
        const int x = 15 + static_cast<int>((segment + 0.5) * 87.72 / 5);
        const int grey = segment % 2 ? 0 : 255;
        EXPECT_EQ(qRed(image.pixel(x, row)), grey) << segment;
        EXPECT_EQ(qBlue(image.pixel(x, row)), grey) << segment;
    }
    EXPECT_EQ(image.pixel(15 + 87, row), qRgb(0, 0, 0)) << "the bar's right outline";
    EXPECT_NE(image.pixel(15 + 90, row), qRgb(0, 0, 0)) << "beyond the bar";
    EXPECT_EQ(image.pixel(200, 150), qRgb(0, 0, 255)) << "away from the bar";
    EXPECT_EQ(bar.fontSize, 11.0);  // 300 / 70 = 4, raised to 11
    EXPECT_EQ(bar.fonts.textFont().kind(), GlttFontKind::Outline);

    // Taller pictures: 840 / 70 = 12 takes the filled font.
    for (auto [rows, size, kind] :
         {std::tuple{600, 11, GlttFontKind::Outline}, std::tuple{840, 12, GlttFontKind::Filled},
          std::tuple{1400, 20, GlttFontKind::Filled}}) {
        Camera tall = downCamera(0, 0, 1000, 800, rows);
        bar.setCamera(&tall);
        bar.draw(nullptr);
        EXPECT_EQ(bar.fontSize, size);
        EXPECT_EQ(bar.fonts.textFont().kind(), kind);
        EXPECT_GT(bar.lineHeight, size);
    }
}

TEST_F(Overlays, GridFontSizesAndStep) {
    test::GLTarget target(64, 64);
    ASSERT_TRUE(target.ok());
    CoordGrid grid;
    for (auto [rows, size, kind] :
         {std::tuple{600, 10, GlttFontKind::Outline}, std::tuple{1020, 12, GlttFontKind::Filled}}) {
        Camera camera = downCamera(5000, 5000, 1000, 800, rows);
        grid.setCamera(&camera);
        grid.draw();
        EXPECT_EQ(grid.fontSize, size);
        EXPECT_EQ(grid.fonts.textFont().kind(), kind);
    }
    // 9 km by 5 km (900 x 500 pixels of 10 m): 18 steps of 500 are too
    // many, 9 of 1000 fit.
    Camera camera = downCamera(5000, 5000, heightFor(10, 500), 900, 500);
    grid.setCamera(&camera);
    grid.draw();
    EXPECT_EQ(grid.lastStep(), 1000.0);
    // 4.5 x 2.5 km: 500.
    camera = downCamera(5000, 5000, heightFor(5, 500), 900, 500);
    grid.draw();
    EXPECT_EQ(grid.lastStep(), 500.0);
}

TEST_F(Overlays, GridLabelsOfTheDemoArea) {
    // 9 x 5 km around (3505000, 5405000): northings 5403000 .. 5407000 on the
    // left, eastings 3501000 .. 3509000 at the bottom, each once.
    test::GLTarget target(64, 64);
    ASSERT_TRUE(target.ok());
    CoordGrid grid;
    Camera camera = downCamera(5000, 5000, heightFor(10, 500), 900, 500);
    grid.setCamera(&camera);
    grid.draw();
    std::set<QString> left, bottom;
    for (const auto& l : grid.lastLeftLabels()) {
        EXPECT_TRUE(left.insert(l.text).second) << l.text.toStdString();
        // The line's window height: (northing - 5405000) / 10 + 250, within
        // the datum-free identity of the display and the model system.
        const int northing = l.text.toInt();
        EXPECT_NEAR(l.position, (northing - 5405000) / 10 + 250, 1) << l.text.toStdString();
    }
    for (const auto& l : grid.lastBottomLabels()) {
        EXPECT_TRUE(bottom.insert(l.text).second) << l.text.toStdString();
        const int easting = l.text.toInt();
        EXPECT_NEAR(l.position, (easting - 3505000) / 10 + 450, 1) << l.text.toStdString();
    }
    EXPECT_EQ(left.size(), 5u);
    EXPECT_EQ(bottom.size(), 9u);
    // The data extent clips the area to its eastern half (from 3505000):
    // 4.5 x 5 km takes 10 steps of 500.
    CoordGrid::setExtentSource([] {
        BBox3D box;
        box.min = P3D(3505000, 5400000, 0);
        box.max = P3D(3520000, 5420000, 100);
        return box;
    });
    grid.draw();
    EXPECT_EQ(grid.lastStep(), 500.0);
}

TEST_F(Overlays, MissingFontGivesOneMessageAndNothingDrawn) {
    test::GLTarget target(64, 64);
    ASSERT_TRUE(target.ok());
    ::testing::internal::CaptureStderr();
    CoordGrid grid("/nonexistent/folder/arial.ttf");
    ScaleInfo bar("/nonexistent/folder/arial.ttf");
    Camera camera = downCamera(5000, 5000, 1000, 64, 64);
    grid.setCamera(&camera);
    bar.setCamera(&camera);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int frame = 0; frame < 3; ++frame) {
        grid.draw();
        bar.draw();
    }
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages,
              "Unable to open arial.ttf file (Windows font) !\n"
              "Unable to open arial.ttf file (Windows font) !\n");
    EXPECT_FALSE(grid.usable());
    EXPECT_FALSE(bar.usable());
    EXPECT_TRUE(grid.lastLeftLabels().empty());
    const QImage image = target.image();
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 7) ASSERT_EQ(image.pixel(x, y), qRgb(0, 0, 255));
}

}  // namespace

namespace {

// A view across the border of Gauss-Krueger zones 3 and 4 (10.5 degrees
// east) shows the labels of both zones, each once: drawn after every zone,
// the first zone's white label boxes (70 % white) were blended twice and
// came out at 91 % (232 of 255).
TEST_F(Overlays, GridLabelsAcrossTwoZonesAreDrawnOnce) {
    const int width = 400, height = 200;
    test::GLTarget target(width, height);
    ASSERT_TRUE(target.ok());
    const P2D border = CoordManager::instance()->convertGeoTo2D(10.5, 48.8, true);
    ConfigManager* cfg = ConfigManager::instance();
    const QColor savedColour = cfg->getGridColor();
    cfg->setGridColor(Qt::black);
    CoordGrid grid;
    Camera camera = downCamera(border.x, border.y, heightFor(50, height), width, height);
    grid.setCamera(&camera);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    grid.draw();
    glFinish();
    cfg->setGridColor(savedColour);
    ASSERT_FALSE(grid.lastLeftLabels().empty());
    const QImage image = target.image();
    // The left edge above the bottom labels (which meet each other at the
    // zone border and the left labels in the corner).
    int brightest = 0;
    for (int y = 0; y < height - 60; ++y)
        for (int x = 0; x < 60; ++x) brightest = std::max(brightest, qRed(image.pixel(x, y)));
    EXPECT_GE(brightest, 170) << "the label boxes are drawn";
    EXPECT_LE(brightest, 190) << "and blended once";
}

}  // namespace

namespace {

// A left label that would lie on the scale bar's box in the top-left corner
// is left out while the bar is shown; the other labels stay.
TEST_F(Overlays, LeftLabelsKeepOffTheScaleBar) {
    const int width = 900, height = 500;
    test::GLTarget target(width, height);
    ASSERT_TRUE(target.ok());
    ConfigManager* cfg = ConfigManager::instance();
    const QColor savedColour = cfg->getGridColor();
    cfg->setGridColor(Qt::black);
    // 10 m a pixel; the northing 5407000 crosses the left edge 470 pixels
    // up, in the bar's band (base line 475, 17 below and 12 above it).
    Camera camera = downCamera(5000, 4800, heightFor(10, height), width, height);
    CoordGrid grid;
    grid.setCamera(&camera);
    for (const bool bar : {true, false}) {
        SCOPED_TRACE(bar ? "with the bar" : "without");
        cfg->setMap2DMassstab(bar ? 1 : 0);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        grid.draw();
        glFinish();
        bool crossing = false;
        for (const auto& l : grid.lastLeftLabels()) crossing = crossing || (l.position > 458 && l.position < 487);
        ASSERT_TRUE(crossing) << "a label falls into the band";
        const QImage image = target.image();
        // The brightest pixel of the band's rows (image rows from the top)
        // at the left edge, and of the rows below it.
        const auto brightest = [&image](int fromRow, int toRow) {
            int b = 0;
            for (int y = fromRow; y < toRow; ++y)
                for (int x = 0; x < 40; ++x) b = std::max(b, qRed(image.pixel(x, y)));
            return b;
        };
        if (bar)
            EXPECT_EQ(brightest(height - 487, height - 458), 0) << "no label box on the bar";
        else
            EXPECT_GE(brightest(height - 487, height - 458), 170) << "the label is drawn";
        EXPECT_GE(brightest(height - 458, height - 60), 170) << "the other labels are drawn";
    }
    cfg->setGridColor(savedColour);
}

}  // namespace

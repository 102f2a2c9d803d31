// The geometry of printing, worked by hand from the printing rules: the
// scales on offer, the placement's clamps and mouse drags, maximising and
// widening a region, pages along a line and poster sheets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gui/Printing/PrintLayout.h"

namespace {

using printlayout::Placement;

void expectPlacement(const Placement& p, const Placement& want, const std::string& what) {
    EXPECT_NEAR(p.left, want.left, 1e-9) << what;
    EXPECT_NEAR(p.top, want.top, 1e-9) << what;
    EXPECT_NEAR(p.width, want.width, 1e-9) << what;
    EXPECT_NEAR(p.height, want.height, 1e-9) << what;
}

TEST(PrintLayout, ScaleListAndWhatFits) {
    const char* texts[] = {"1:  500 000", "1:  250 000", "1:  200 000", "1:  100 000",
                           "1:   50 000", "1:   25 000", "1:   20 000", "1:   10 000"};
    const double factors[] = {2, 4, 5, 10, 20, 40, 50, 100};
    for (int i = 0; i < 8; ++i) {
        EXPECT_STREQ(printlayout::scales()[std::size_t(i)].text, texts[i]);
        EXPECT_EQ(printlayout::scales()[std::size_t(i)].mmPerKm, factors[i]);
    }
    struct Case {
        double w, h;
        int n;
    } cases[] = {
        {1000, 1000, 8},       // 100 mm at 1:10 000
        {400000, 1000, 0},     // 800 mm even at 1:500 000
        {100000, 1000, 0},     // exactly 200 mm at 1:500 000: not strictly inside
        {4000, 3000, 6},       // 1:25 000 is 160 mm, 1:20 000 200 mm: not inside
        {1000, 5740, 6},       // 1:20 000: 287 mm of 287, not inside
        {40000, 1000, 2},      // 1:200 000: 200 mm, not inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(printlayout::fittingScales(c.w, c.h, 200, 287), c.n) << c.w << " x " << c.h;
}

TEST(PrintLayout, ResolutionAndMillimetres) {
    EXPECT_EQ(printlayout::effectiveDpi(0), 300);
    EXPECT_EQ(printlayout::effectiveDpi(600), 600);
    EXPECT_DOUBLE_EQ(printlayout::pixelsToMm(300, 0), 25.4);
    EXPECT_DOUBLE_EQ(printlayout::pixelsToMm(1200, 600), 50.8);
    // 1:25 000 is 40 mm per km: 200 mm cover 5 km.
    EXPECT_DOUBLE_EQ(printlayout::groundSize(200, 40), 5000);
}

TEST(PrintLayout, ClampsKeepThePictureOnThePage) {
    struct Case {
        const char* what;
        Placement in;
        bool fixed;
        double ratio;
        Placement out;
    } cases[] = {
        {"wider than the page", {10, 10, 300, 50}, false, 1, {0, 10, 200, 50}},
        {"below 4 mm", {10, 10, 1, 2}, false, 1, {10, 10, 4, 4}},
        {"negative offsets", {-5, -7, 50, 50}, false, 1, {0, 0, 50, 50}},
        {"beyond the right edge", {190, 10, 50, 50}, false, 1, {150, 10, 50, 50}},
        {"beyond the bottom edge", {10, 280, 50, 50}, false, 1, {10, 237, 50, 50}},
        {"taller than the page", {10, 10, 50, 400}, false, 1, {10, 0, 50, 287}},
        {"ratio 2 keeps the narrower side", {10, 10, 100, 100}, true, 2, {10, 10, 100, 50}},
        {"ratio 0.5", {10, 10, 100, 100}, true, 0.5, {10, 10, 50, 100}},
    };
    for (const Case& c : cases) {
        Placement p = c.in;
        printlayout::clamp(p, 200, 287, 1.0, c.fixed, c.ratio);
        expectPlacement(p, c.out, c.what);
    }
    // Wider than the page snaps to the preview's pixel grid: int(200 x 1.7) / 1.7.
    Placement p{0, 0, 250, 10};
    printlayout::clamp(p, 200, 287, 1.7, false, 1);
    EXPECT_NEAR(p.width, 340 / 1.7, 1e-9);
}

TEST(PrintLayout, ZonesAndDragModes) {
    struct Case {
        int x, lo, hi, zone;
    } zones[] = {
        {198, 100, 200, 2}, {104, 100, 200, 0}, {150, 100, 200, 1}, {300, 100, 200, -1}, {96, 100, 200, 0},
        // a rectangle 14 pixels or narrower: thirds (t = 3)
        {96, 100, 110, 0}, {103, 100, 110, 0}, {105, 100, 110, 1}, {107, 100, 110, 2}, {115, 100, 110, 2},
        {116, 100, 110, -1},
    };
    for (const Case& c : zones) EXPECT_EQ(printlayout::zone(c.x, c.lo, c.hi), c.zone) << c.x << " in " << c.lo << ".." << c.hi;
    const int modes[3][3] = {{2, 9, 8}, {3, 1, 7}, {4, 5, 6}};  // [h][v]
    for (int h = 0; h < 3; ++h)
        for (int v = 0; v < 3; ++v) EXPECT_EQ(printlayout::dragMode(h, v), modes[h][v]) << h << "," << v;
    EXPECT_EQ(printlayout::dragMode(-1, 1), 0);
    EXPECT_EQ(printlayout::dragMode(1, -1), 0);
}

TEST(PrintLayout, DragModesMoveAndResize) {
    // Picture 80 x 40 (r = 2) at (10, 20); the pointer moves (4, 6) mm:
    // f = dx / r = 2, g = dy x r = 12.
    struct Case {
        int mode;
        Placement free, fixed;
    } cases[] = {
        {1, {14, 26, 80, 40}, {14, 26, 80, 40}}, {2, {14, 26, 76, 34}, {14, 22, 76, 38}},
        {3, {10, 26, 80, 34}, {16, 26, 68, 34}}, {4, {10, 26, 84, 34}, {10, 18, 84, 42}},
        {5, {10, 20, 84, 40}, {10, 19, 84, 42}}, {6, {10, 20, 84, 46}, {10, 20, 84, 46}},
        {7, {10, 20, 80, 46}, {4, 20, 92, 46}},  {8, {14, 20, 76, 46}, {14, 20, 76, 46}},
        {9, {14, 20, 76, 40}, {14, 21, 76, 38}},
    };
    for (const Case& c : cases)
        for (bool fixed : {false, true}) {
            Placement p{10, 20, 80, 40};
            printlayout::drag(c.mode, p, 4, 6, fixed);
            expectPlacement(p, fixed ? c.fixed : c.free, "mode " + std::to_string(c.mode) + (fixed ? " fixed" : ""));
        }
}

TEST(PrintLayout, MaximiseAndExpand) {
    expectPlacement(printlayout::maximised(200, 287, 0.75), {0, 68.5, 200, 150}, "landscape picture");
    // Too tall at full width: 400 mm scaled by 287 / 400.
    expectPlacement(printlayout::maximised(200, 287, 2.0), {28.25, 0, 143.5, 287}, "portrait picture");
    // 4 x 3 km shown 160 x 120 mm at (20, 30): 25 m per mm both ways.
    const BBox2D grown = printlayout::expandedRegion(BBox2D(P2D(0, 0), P2D(4000, 3000)), {20, 30, 160, 120}, 200, 287);
    EXPECT_NEAR(grown.min.x, -500, 1e-9);
    EXPECT_NEAR(grown.min.y, -(287 - 30 - 120) * 25.0, 1e-9);  // the space below the picture, south
    EXPECT_NEAR(grown.max.x, 4500, 1e-9);
    EXPECT_NEAR(grown.max.y, 3750, 1e-9);  // the space above, north
}

TEST(PrintLayout, LineSamples) {
    const std::vector<P2D> samples = printlayout::lineSamples({P2D(0, 0), P2D(120, 0)});
    ASSERT_EQ(samples.size(), 4u);
    const double xs[] = {0, 40, 80, 120};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(samples[std::size_t(i)].x, xs[i], 1e-9);
        EXPECT_EQ(samples[std::size_t(i)].y, 0);
    }
    // 50 units or less: one sample.
    EXPECT_EQ(printlayout::lineSamples({P2D(0, 0), P2D(50, 0), P2D(50, 30)}).size(), 3u);
}

TEST(PrintLayout, StripPages) {
    // A short line: one page of the page's size, centred on the line.
    std::vector<BBox2D> pages = printlayout::stripPages({P2D(0, 0), P2D(120, 0)}, 5000, 7175);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].min.x, 60 - 2500, 1e-9);
    EXPECT_NEAR(pages[0].max.y, 7175 / 2.0, 1e-9);

    // 20 km east: 401 samples 49.875 apart; a page takes 90 steps (4488.75 <
    // 0.9 x 5000), the next starts at the sample before: 0-90-180-270-360-400.
    const std::vector<P2D> straight{P2D(0, 0), P2D(20000, 0)};
    EXPECT_EQ(printlayout::stripPages(straight, 5000, 7175).size(), 5u);
    // Landscape: 129 steps per page (6433.9 < 0.9 x 7175): 0-129-258-387-400.
    EXPECT_EQ(printlayout::stripPages(straight, 7175, 5000).size(), 4u);

    // A zig-zag: every page has the full size, every sample is on a page, and
    // each new page holds the sample before its first one (consecutive pages overlap).
    const std::vector<P2D> zigzag{P2D(0, 0), P2D(3000, 6000), P2D(6000, 0), P2D(9000, 6000), P2D(12000, 0)};
    int progress = 0;
    pages = printlayout::stripPages(zigzag, 5000, 7175, [&] { ++progress; });
    EXPECT_EQ(progress, 1);  // before point 0
    ASSERT_GE(pages.size(), 3u);
    for (const BBox2D& p : pages) {
        EXPECT_NEAR(p.width(), 5000, 1e-6);
        EXPECT_NEAR(p.height(), 7175, 1e-6);
    }
    for (const P2D& s : printlayout::lineSamples(zigzag))
        EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [&](const BBox2D& p) { return p.contains(s); }))
            << s.x << "," << s.y;
    for (std::size_t i = 1; i < pages.size(); ++i) EXPECT_FALSE(pages[i - 1].isDisjoint(pages[i])) << i;
}

TEST(PrintLayout, PageCameraAndResolution) {
    int w = 640, h = 480;
    printlayout::pageResolution(w, h, 5000, 7175);  // taller: the height follows
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, int(7175 * 640 / 5000.0));
    w = 640, h = 480;
    printlayout::pageResolution(w, h, 7175, 5000);
    EXPECT_EQ(w, int(7175 * 480 / 5000.0));
    EXPECT_EQ(h, 480);
    EXPECT_NEAR(printlayout::eyeHeightFor(2500, 45), 2500, 1e-9);
}

TEST(PrintLayout, PosterSheets) {
    // 3.5 x 2.2 km at 1:25 000 on 200 x 287 mm: pages of 5 x 7.175 km.
    printlayout::PosterGrid g = printlayout::posterGrid(BBox2D(P2D(1000, 2000), P2D(4500, 4200)), 5000, 7175);
    EXPECT_EQ(g.columns, 1);
    EXPECT_EQ(g.rows, 1);
    ASSERT_EQ(g.pages.size(), 1u);
    EXPECT_EQ(g.pages[0].min, P2D(1000, 2000));
    EXPECT_EQ(g.pages[0].max, P2D(6000, 9175));
    // 1:50 000 on 200 mm: 10 km pages. The grid starts at the lower left and
    // adds a column where the region ends on a page edge: 10 km gives 2
    // columns, 20 km (exactly two pages) 3, 25 km 3.
    const struct {
        double width;
        int columns;
    } widths[] = {{9999, 1}, {10000, 2}, {20000, 3}, {25000, 3}};
    for (const auto& c : widths)
        EXPECT_EQ(printlayout::posterGrid(BBox2D(P2D(0, 0), P2D(c.width, 1000)), 10000, 14350).columns, c.columns)
            << c.width;
    // Row by row from the bottom left.
    g = printlayout::posterGrid(BBox2D(P2D(0, 0), P2D(15000, 15000)), 10000, 14350);
    ASSERT_EQ(g.pages.size(), 4u);
    EXPECT_EQ(g.pages[1].min, P2D(10000, 0));
    EXPECT_EQ(g.pages[2].min, P2D(0, 14350));
}

TEST(PrintLayout, PosterSheetAids) {
    // 2 columns x 3 rows: sheets 0 1 bottom, 4 5 top.
    struct Case {
        int k;
        bool left, bottom, bar;
    } cases[] = {{0, true, true, false},  {1, false, true, false}, {2, true, false, false},
                 {3, false, false, false}, {4, true, false, true}, {5, false, false, false}};
    for (const Case& c : cases) {
        const printlayout::SheetAids a = printlayout::sheetAids(c.k, 2, 6, true);
        EXPECT_EQ(a.leftLabels, c.left) << c.k;
        EXPECT_EQ(a.bottomLabels, c.bottom) << c.k;
        EXPECT_EQ(a.scaleBar, c.bar) << c.k;
        EXPECT_FALSE(printlayout::sheetAids(c.k, 2, 6, false).scaleBar) << c.k;
    }
    EXPECT_TRUE(printlayout::sheetAids(0, 1, 1, true).scaleBar);  // one sheet: it has the bar
}

TEST(PrintLayout, PreviewFramesAndAttributionText) {
    // Region 1000 x 800 m from (100, 200) drawn 489 x 400 pixels.
    const BBox2D region(P2D(100, 200), P2D(1100, 1000));
    const QRect r = printlayout::previewRect(BBox2D(P2D(300, 400), P2D(800, 900)), region, 0.489, 0.5);
    EXPECT_EQ(r, QRect(int(200 * 0.489), int((800 - 700) * 0.5), int(500 * 0.489), int(500 * 0.5)));
    EXPECT_EQ(printlayout::attributionText("Daten", 3), QString("Daten :          (3)"));
    EXPECT_EQ(printlayout::attributionText("Daten", -1), QString("Daten"));
    EXPECT_EQ(printlayout::attributionText("Daten", 0), QString("Daten"));
}

}  // namespace

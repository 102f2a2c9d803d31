// The demo area's topographic map: the same pixels for the same box, tiles
// that meet, and what the map shows where the height model and the features
// say (the lake, the forest on the summits, contour lines on the 10 m levels).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "terrain/demo/DemoTerrain.h"
#include "terrain/demo/DemoTopoMap.h"

namespace {

struct Pixel {
    int r, g, b;
};

Pixel at(const PicImage& p, int x, int y) {
    const uint8_t* px = p.row(y) + size_t(x) * 3;
    return {px[0], px[1], px[2]};
}

// The pixel of a Gauss-Krueger position in a picture over `box`.
Pixel atPosition(const PicImage& p, const BBox2D& box, double x, double y) {
    const int col = int((x - box.min.x) / box.width() * p.width);
    const int row = int((box.max.y - y) / box.height() * p.height);
    return at(p, col, row);
}

const BBox2D kArea = demoTerrainBox();

TEST(DemoTopoMap, SameBoxSamePixelsAndTilesMeet) {
    const PicImage whole = renderDemoTopoMap(kArea, 256, 256);
    const PicImage again = renderDemoTopoMap(kArea, 256, 256);
    ASSERT_EQ(whole.width, 256);
    EXPECT_EQ(whole.pixels, again.pixels);

    // The western half drawn on its own at the same scale: the same map, but
    // for the labels and symbols cut at its eastern edge.
    const BBox2D west(kArea.min, P2D(kArea.min.x + kArea.width() / 2, kArea.max.y));
    const PicImage half = renderDemoTopoMap(west, 128, 256);
    long differing = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x) {
            const Pixel a = at(whole, x, y), b = at(half, x, y);
            differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6;
        }
    EXPECT_LT(differing, 128 * 256 / 100) << "at most 1 % of the pixels";
}

TEST(DemoTopoMap, ShowsTheLakeTheForestAndTheContours) {
    // 2.5 m per pixel over a square kilometre around the highest summit.
    ASSERT_EQ(demoSummits().size(), 4u);
    const DemoSummit& top = demoSummits()[0];
    EXPECT_GT(top.height, 690.0);
    EXPECT_NEAR(top.height, demoHillHeight(top.position.x, top.position.y), 1e-9);
    EXPECT_EQ(demoLandCoverAt(top.position.x, top.position.y), DemoLandCover::Forest);

    // The lake: blue inside.
    P2D lake(0, 0);
    bool found = false;
    for (double x = kArea.min.x; x < kArea.max.x && !found; x += 50)
        for (double y = kArea.min.y; y < kArea.max.y && !found; y += 50)
            if (demoLandCoverAt(x, y) == DemoLandCover::Water && demoLandCoverAt(x + 150, y) == DemoLandCover::Water &&
                demoLandCoverAt(x - 150, y) == DemoLandCover::Water) {
                lake = P2D(x, y);
                found = true;
            }
    ASSERT_TRUE(found);
    const BBox2D around(P2D(lake.x - 400, lake.y - 400), P2D(lake.x + 400, lake.y + 400));
    const PicImage water = renderDemoTopoMap(around, 160, 160);
    const Pixel w = atPosition(water, around, lake.x + 60, lake.y - 120);  // off the name in its middle
    EXPECT_GT(w.b, w.r + 50);

    // A 10 m level: walking east from the summit's box, the pixel where the
    // height model crosses 680 m is darker and redder than the ground 15 m
    // (6 pixels) either side.
    const BBox2D box(P2D(top.position.x - 500, top.position.y - 500), P2D(top.position.x + 500, top.position.y + 500));
    const PicImage map = renderDemoTopoMap(box, 400, 400);
    double lo = top.position.x + 50, hi = top.position.x + 499;
    ASSERT_GT(demoHillHeight(lo, top.position.y), 680.0);
    ASSERT_LT(demoHillHeight(hi, top.position.y), 680.0);
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (demoHillHeight(mid, top.position.y) > 680.0 ? lo : hi) = mid;
    }
    const double y = top.position.y - 1.0;
    const Pixel on = atPosition(map, box, lo, y), west = atPosition(map, box, lo - 15, y),
                east = atPosition(map, box, lo + 15, y);
    for (const Pixel& ground : {west, east}) {
        EXPECT_LT(on.g + 20, ground.g);
        EXPECT_GT(on.r - on.g, ground.r - ground.g);
    }
}

}  // namespace

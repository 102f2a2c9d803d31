// Projective camera and tile arithmetic, with hand-built matrices.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <random>

#include "render/DispOpenGL.h"
#include "render/ProjectiveCamera.h"
#include "render/TrAction.h"

namespace {

// Eye at the origin looking down -z; 90 degrees vertically, aspect 4:3,
// near 1, far 100; viewport 800 x 600.
COGLCamera perspectiveCamera() {
    const float f = 1.0f, aspect = 4.0f / 3.0f, n = 1.0f, fa = 100.0f;
    const float p[16] = {
        f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (fa + n) / (n - fa), -1, 0, 0, 2 * fa * n / (n - fa), 0};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    COGLCamera c;
    c.setMatrices(p, identity);
    c.halfWidth = 400;
    c.halfHeight = 300;
    return c;
}

TEST(COGLCamera, ProjectsTheViewCentreToTheViewportCentre) {
    const COGLCamera c = perspectiveCamera();
    const P3D p = c.project(0.0, 0.0, -10.0);
    EXPECT_NEAR(p.x, 400.0, 1e-4);
    EXPECT_NEAR(p.y, 300.0, 1e-4);
    // x = 1 at distance 10: 0.75 / 10 of the half width to the right.
    EXPECT_NEAR(c.project(1.0, 0.0, -10.0).x, 430.0, 1e-3);
    // Nothing captured yet: every point is the sentinel.
    const P3D none = COGLCamera().project(1, 2, 3);
    EXPECT_EQ(none.z, 2147483648.0);
}

TEST(COGLCamera, ProjectBoxCases) {
    const COGLCamera c = perspectiveCamera();
    int x0 = 7, y0 = 7, x1 = 7, y1 = 7;
    // In front and inside.
    EXPECT_TRUE(c.projectBox(BBox3D(P3D(-1, -1, -12), P3D(1, 1, -10)), x0, y0, x1, y1));
    EXPECT_EQ(x0, -30);
    EXPECT_EQ(y0, -30);
    EXPECT_EQ(x1, 30);
    EXPECT_EQ(y1, 30);

    // Wholly behind the eye: false, outputs untouched.
    x0 = y0 = x1 = y1 = 7;
    EXPECT_FALSE(c.projectBox(BBox3D(P3D(-1, -1, 5), P3D(1, 1, 10)), x0, y0, x1, y1));
    EXPECT_EQ(x0, 7);
    EXPECT_EQ(x1, 7);

    // The eye inside the box: true and saturated.
    EXPECT_TRUE(c.projectBox(BBox3D(P3D(-1, -1, -1), P3D(1, 1, 1)), x0, y0, x1, y1));
    EXPECT_TRUE(x0 <= -2000000000 || x1 >= 2000000000 || y0 <= -2000000000 || y1 >= 2000000000);

    // Beyond the right edge: false. Beyond the left edge: x0, y0 written, false.
    x0 = y0 = x1 = y1 = 7;
    EXPECT_FALSE(c.projectBox(BBox3D(P3D(20, -1, -11), P3D(30, 1, -10)), x0, y0, x1, y1));
    EXPECT_EQ(x0, 7);
    EXPECT_FALSE(c.projectBox(BBox3D(P3D(-30, -1, -11), P3D(-20, 1, -10)), x0, y0, x1, y1));
    EXPECT_EQ(x0, -900);  // -30 * 0.75 / 10 * 400
    EXPECT_EQ(x1, 7);
}

// The rectangle corner by corner as the header describes it: each corner
// through the combined matrix (float, terms summed in index order), divided
// by w (2^31 where w is 0), the bounds of the points; boxes reaching behind
// the eye are left to the hand-worked cases above.
struct Rect {
    bool in;
    int x0, y0, x1, y1;
    bool operator==(const Rect&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Rect& r) {
        return out << r.in << " (" << r.x0 << ", " << r.y0 << ") (" << r.x1 << ", " << r.y1 << ")";
    }
};
std::optional<Rect> cornerByCorner(const COGLCamera& c, const BBox3D& box) {
    const float* m = c.combined;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    int behind = 0;
    for (int i = 0; i < 8; ++i) {
        const P3D p = box.corner(i);
        const float v[3] = {float(p.x), float(p.y), float(p.z)};
        float clip[4];
        for (int r = 0; r < 4; ++r) clip[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r];
        behind += clip[3] < 0.0f;
        for (int k = 0; k < 3; ++k) {
            const double n = clip[3] == 0.0f ? 2147483648.0 : double(clip[k] / clip[3]);
            lo[k] = std::min(lo[k], n);
            hi[k] = std::max(hi[k], n);
        }
    }
    if (behind != 0 && behind != 8) return std::nullopt;
    auto pixel = [](int half, double n) { return int(std::clamp(half * n, -2147483647.0, 2147483647.0)); };
    Rect r{false, 7, 7, 7, 7};
    if (lo[0] >= 1.0 || lo[1] >= 1.0 || lo[2] >= 1.0) return r;
    r.x0 = pixel(c.halfWidth, lo[0]);
    r.y0 = pixel(c.halfHeight, lo[1]);
    if (hi[0] > -1.0 && hi[1] > -1.0 && hi[2] > -1.0) {
        r.in = true;
        r.x1 = pixel(c.halfWidth, hi[0]);
        r.y1 = pixel(c.halfHeight, hi[1]);
    }
    return r;
}

TEST(COGLCamera, ProjectBoxGivesTheRectangleOfItsCorners) {
    // A tilted view of terrain-like boxes (seeded), some behind the eye,
    // many at the edges of the view; and boxes reaching up to the eye plane
    // (w 0) of the untilted camera.
    const COGLCamera straight = perspectiveCamera();
    COGLCamera tilted = straight;
    // Turned by 0.4 about z, then tilted by 0.6 about x, 40 units away.
    const double ct = std::cos(0.6), st = std::sin(0.6), cy = std::cos(0.4), sy = std::sin(0.4);
    const double rotation[3][3] = {{cy, -sy, 0}, {ct * sy, ct * cy, -st}, {st * sy, st * cy, ct}};
    float view[16] = {};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) view[4 * col + r] = float(rotation[r][col]);
    view[12] = -3.5f;
    view[13] = 1.25f;
    view[14] = -40.0f;
    view[15] = 1;
    tilted.setMatrices(tilted.projection, view);
    // Half sizes of 2^28 pixels show every float the corners differ in.
    COGLCamera fine = tilted;
    fine.halfWidth = fine.halfHeight = 1 << 28;
    std::mt19937 random(8119);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (random() / 4294967296.0); };
    int compared = 0, inside = 0;
    for (int i = 0; i < 20000; ++i) {
        const P3D a(uniform(-60, 60), uniform(-60, 60), uniform(-60, 30));
        const P3D size(uniform(0, 20), uniform(0, 20), uniform(0, 4));
        BBox3D box(a, P3D(a.x + size.x, a.y + size.y, a.z + size.z));
        const bool onEyePlane = i % 50 == 0;
        if (onEyePlane) box = BBox3D(P3D(a.x / 20, a.y / 20, -size.z / 2), P3D(a.x / 20 + 1, a.y / 20 + 1, 0.0));
        const COGLCamera& c = onEyePlane ? straight : (i % 2 ? fine : tilted);
        const std::optional<Rect> expected = cornerByCorner(c, box);
        if (!expected) continue;
        Rect got{false, 7, 7, 7, 7};
        got.in = c.projectBox(box, got.x0, got.y0, got.x1, got.y1);
        ASSERT_EQ(got, *expected) << i;
        ++compared;
        inside += got.in;
    }
    EXPECT_GT(compared, 10000);
    EXPECT_GT(inside, 1000);
    EXPECT_LT(inside, compared - 1000);
}

TEST(ProjectiveCamera, AssignKeepsTheCapturedMatrices) {
    ProjectiveCamera a(Camera(P3D(0, 0, 5), P3D(0, 0, 0), V3D(0, 1, 0), 20, 20, 721, 577), 1);
    a.glCamera = perspectiveCamera();
    ProjectiveCamera b(3);
    b.assign(a);
    EXPECT_EQ(b.mode, 1);
    EXPECT_EQ(b.EyePos, P3D(0, 0, 5));
    EXPECT_EQ(b.glCamera.halfWidth, 0);
    Camera other;
    a.setCamera(other);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.glCamera.halfWidth, 400);
}

// ------------------------------------------------------------------- tiles

TEST(TileContext, TileArithmeticAndQueryCodes) {
    TileContext tiles;
    ASSERT_TRUE(tiles.setTileSize(1024, 1024, 0));
    tiles.setImageSize(2500, 1200);
    tiles.setRowOrder(TileContext::TopToBottom);
    EXPECT_EQ(tiles.get(TileContext::Columns), 3);
    EXPECT_EQ(tiles.get(TileContext::Rows), 2);
    EXPECT_EQ(tiles.get(TileContext::ImageWidth), 2500);
    EXPECT_EQ(tiles.get(TileContext::ImageHeight), 1200);
    EXPECT_EQ(tiles.get(TileContext::TileWidth), 1024);
    EXPECT_EQ(tiles.get(TileContext::TileBorder), 0);
    EXPECT_EQ(tiles.get(TileContext::RowOrder), 112);
    EXPECT_EQ(tiles.get(TileContext::CurrentRow), -1);
    EXPECT_EQ(tiles.get(TileContext::CurrentColumn), -1);
    EXPECT_EQ(tiles.get(99), 0);
    EXPECT_EQ(tiles.get(112), 0);

    struct Tile {
        int row, column, width, height;
    };
    // Top to bottom: the top row (row 1) first, 176 pixels high; the right
    // column 452 pixels wide.
    const Tile expected[] = {{1, 0, 1024, 176},  {1, 1, 1024, 176},  {1, 2, 452, 176},
                             {0, 0, 1024, 1024}, {0, 1, 1024, 1024}, {0, 2, 452, 1024}};
    for (int i = 0; i < 6; ++i) {
        Tile t;
        ASSERT_TRUE(tiles.tileLayout(i, t.row, t.column, t.width, t.height));
        EXPECT_EQ(t.row, expected[i].row) << i;
        EXPECT_EQ(t.column, expected[i].column) << i;
        EXPECT_EQ(t.width, expected[i].width) << i;
        EXPECT_EQ(t.height, expected[i].height) << i;
    }
    int r, c, w, h;
    EXPECT_FALSE(tiles.tileLayout(6, r, c, w, h));

    tiles.setImageSize(2048, 1024);
    EXPECT_EQ(tiles.get(TileContext::Columns), 2);
    EXPECT_EQ(tiles.get(TileContext::Rows), 1);
    EXPECT_FALSE(tiles.setTileSize(10, 10, 5));
    ASSERT_TRUE(tiles.setTileSize(100, 100, 10));
    EXPECT_EQ(tiles.get(TileContext::Columns), 26);  // 80 inner pixels per tile
}

// A 3D picture takes tiles of the whole window, the 2D map tiles of 1024
// pixels or the window where it is smaller.
TEST(OffscreenAction, TileBufferFollowsASmallerWindowAndCountsThePasses) {
    struct Case {
        bool map;
        int windowWidth, windowHeight, width, height;
        int tileWidth, tileHeight, columns, rows;
    };
    const Case cases[] = {{false, 800, 600, 2500, 1200, 800, 600, 4, 2},
                          {false, 1280, 1024, 2048, 1024, 1280, 1024, 2, 1},
                          {false, 2500, 1200, 2500, 1200, 2500, 1200, 1, 1},
                          {true, 800, 600, 2500, 1200, 800, 600, 4, 2},
                          {true, 2500, 1200, 2500, 1200, 1024, 1024, 3, 2}};
    QImage picture(2500, 1200, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.map ? "2D " : "3D ") << c.windowWidth << " x " << c.windowHeight);
        DispOpenGL display;
        display.setResolution(c.windowWidth, c.windowHeight);
        std::unique_ptr<OffscreenAction> action;
        if (c.map)
            action = std::make_unique<OffscreenAction2D>();
        else
            action = std::make_unique<OffscreenAction3D>();
        ASSERT_TRUE(action->init(&display, &painter, c.width, c.height, 0, 0, nullptr));
        EXPECT_EQ(action->tileWidth, c.tileWidth);
        EXPECT_EQ(action->tileHeight, c.tileHeight);
        EXPECT_EQ(action->columns, c.columns);
        EXPECT_EQ(action->rows, c.rows);
        EXPECT_EQ(action->passCount, c.columns * c.rows);
    }

    DispOpenGL display;
    OffscreenAction3D none;
    EXPECT_FALSE(none.init(&display, nullptr, 10, 10, 0, 0, nullptr));
    EXPECT_EQ(none.passCount, 0);
}

TEST(OffscreenAction, TilesArePaintedTopRowFirstAtTheirPlace) {
    DispOpenGL display;
    display.setResolution(1024, 1024);
    QImage picture(2500, 1200, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        OffscreenAction3D action;
        ASSERT_TRUE(action.init(&display, &painter, 2500, 1200, 0, 0, nullptr));
        // A tile buffer of the top-right tile (452 x 176): bottom row red,
        // every other row blue; RGBA rows bottom-up, 1024 pixels apart.
        ASSERT_EQ(action.tileBytesPerPixel, 4);
        std::vector<unsigned char> pixels(1024 * 1024 * 4, 0);
        for (int row = 0; row < 176; ++row)
            for (int x = 0; x < 452; ++x) {
                unsigned char* p = &pixels[(x + row * 1024) * 4];
                if (row == 0)
                    p[0] = 255;
                else
                    p[2] = 255;
            }
        action.tileDone(2, 1, 452, 176, pixels.data());
    }
    EXPECT_EQ(picture.pixel(2048, 0), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(2499, 174), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(2048, 175), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(2048, 176), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(2047, 0), qRgb(0, 0, 0));
}

// A tile lands alike whether it is written straight into the picture (plain
// 32-bit images, a painter shifted by whole pixels) or painted as an image
// (a clip, another format): red bottom row, green above,
// blue elsewhere, opaque, at the painter's place.
TEST(OffscreenAction, TilesLandAlikeOnEveryPainter) {
    struct Case {
        const char* name;
        QImage::Format format;
        QPoint shift;
        bool clip;
    };
    const Case cases[] = {{"plain", QImage::Format_RGB32, {0, 0}, false},
                          {"premultiplied", QImage::Format_ARGB32_Premultiplied, {0, 0}, false},
                          {"shifted", QImage::Format_RGB32, {7, -3}, false},
                          {"clipped", QImage::Format_RGB32, {0, 0}, true},
                          {"other format", QImage::Format_RGB888, {0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DispOpenGL display;
        display.setResolution(64, 64);
        QImage picture(100, 100, c.format);
        picture.fill(Qt::black);
        {
            QPainter painter(&picture);
            painter.translate(c.shift);
            if (c.clip) painter.setClipRect(QRect(0, 0, 100, 100));
            OffscreenAction3D action;
            ASSERT_TRUE(action.init(&display, &painter, 100, 80, 10, 5, nullptr));
            // Tile (1, 0) of 64 x 64 tiles: 36 x 64 pixels, rows bottom-up;
            // the frame buffer's alpha is 0, the picture is opaque anyway.
            std::vector<unsigned char> pixels(64 * 64 * 4, 0);
            for (int row = 0; row < 64; ++row)
                for (int x = 0; x < 36; ++x) pixels[(x + row * 64) * 4 + (row == 0 ? 0 : row == 1 ? 1 : 2)] = 255;
            action.tileDone(1, 0, 36, 64, pixels.data());
        }
        // Rows 5 + 80 - 64 to 5 + 80 - 1 of the picture from x 64 + 10 (the
        // part beyond x 99 cut off), shifted.
        const QPoint at = QPoint(74, 5 + 80 - 64) + c.shift;
        EXPECT_EQ(picture.pixel(at.x(), at.y()), qRgb(0, 0, 255));
        EXPECT_EQ(picture.pixel(at.x() + 18, at.y() + 61), qRgb(0, 0, 255));
        EXPECT_EQ(picture.pixel(at.x() + 18, at.y() + 62), qRgb(0, 255, 0));
        EXPECT_EQ(picture.pixel(at.x(), at.y() + 63), qRgb(255, 0, 0));
        EXPECT_EQ(picture.pixel(at.x(), at.y() + 64), qRgb(0, 0, 0));
        // Left of the tile and above it nothing changed.
        EXPECT_EQ(picture.pixel(at.x() - 1, at.y() + 10), qRgb(0, 0, 0));
        EXPECT_EQ(picture.pixel(at.x(), at.y() - 1), qRgb(0, 0, 0));
    }
}

}  // namespace

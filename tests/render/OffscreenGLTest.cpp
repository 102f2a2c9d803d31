// Tiled offscreen rendering and anti-aliasing in a GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>
#include <QPainter>

#include <set>

#include "GLTestSupport.h"
#include "SceneSupport.h"
#include "render/AntiAliasing.h"
#include "render/DispOpenGL.h"
#include "render/Simple2D.h"
#include "render/TrAction.h"

namespace {

// A scene over the whole picture: a gradient sky, a few rectangles and a
// slanted triangle, seen from 10 above at 30 degrees down.
struct Scene {
    Scene()
        : sky(RGBAColor(0.9f, 0.6f, 0.2f), RGBAColor(0.1f, 0.2f, 0.8f), 0.3f),
          a(-3, -1, -1, 2, 0, RGBAColor(1, 0, 0)),
          b(0.5, -2, 2.5, 0.5, 0.5, RGBAColor(0, 1, 0)),
          c(-1, 1, 4, 3, -1, RGBAColor(1, 1, 0)),
          t(P3D(-4, -3, 1), P3D(3, -2.5, 0), P3D(-1, 4, 2), RGBAColor(0.5f, 0.2f, 0.9f)) {}
    void addTo(DispManager& display) {
        display.addDrawable(&sky, 0);
        for (DrawableObject* d : {static_cast<DrawableObject*>(&a), static_cast<DrawableObject*>(&b),
                                  static_cast<DrawableObject*>(&c), static_cast<DrawableObject*>(&t)})
            display.addDrawable(d, 1);
    }
    BackgroundGouraud sky;
    test::Rect a, b, c;
    test::Triangle t;
};

Camera sceneCamera(int width, int height) {
    Camera camera(P3D(0, -9, 6), P3D(0, 0, 0), V3D(0, 0, 1), 30, 25, width, height);
    camera.setClip(-8.0f, 20.0f);  // from 2.8 before the point of interest
    return camera;
}

QImage renderFull(int width, int height, bool sky) {
    test::GLTarget target(width, height);
    if (!target.ok()) return {};
    DispOpenGL display;
    display.setCamera(sceneCamera(width, height));
    display.setBackgroundColour(0.2f, 0.3f, 0.4f);
    Scene scene;
    scene.addTo(display);
    if (!sky) display.removeDrawable(&scene.sky);
    display.display();
    return target.image();
}

// The tiles of each pass: column, row, width, height.
using TileList = std::vector<std::vector<int>>;

// Where the tiled picture goes: the action's offset, the painter's shift,
// the picture's size (0: the rendering's) and whether the painter is
// clipped after the action was set up.
struct Placement {
    QPoint offset{0, 0}, shift{0, 0};
    QSize picture{0, 0};
    bool clipLater = false;
};

QImage renderTiled(int width, int height, int window, bool sky, TileList& tiles, const Placement& place = {}) {
    test::GLTarget target(window, window);
    if (!target.ok()) return {};
    DispOpenGL display;
    display.setCamera(sceneCamera(width, height));
    display.setResolution(window, window);
    display.setBackgroundColour(0.2f, 0.3f, 0.4f);
    Scene scene;
    scene.addTo(display);
    if (!sky) display.removeDrawable(&scene.sky);

    QImage picture(place.picture.isEmpty() ? QSize(width, height) : place.picture, QImage::Format_RGB32);
    picture.fill(Qt::black);
    struct Recording : OffscreenAction3D {
        TileList* tiles = nullptr;
        void tileDone(int column, int row, int w, int h, const unsigned char* pixels) override {
            tiles->push_back({column, row, w, h});
            OffscreenAction3D::tileDone(column, row, w, h, pixels);
        }
    };
    QPainter painter(&picture);
    painter.translate(place.shift);
    auto* action = new Recording;
    action->tiles = &tiles;
    if (!action->init(&display, &painter, width, height, place.offset.x(), place.offset.y(), nullptr)) {
        delete action;
        return {};
    }
    if (place.clipLater) painter.setClipRect(QRect(QPoint(0, 0), picture.size()).translated(-place.shift));
    action->renderTarget = &target.target();
    display.addAction(action);
    display.display();
    EXPECT_TRUE(display.removeAction(action));
    delete action;
    // The display has its camera back.
    EXPECT_EQ(display.camera.xRes, window);
    return picture;
}

// Tile seams and rounding may move a few edge pixels.
void expectAlike(const QImage& tiled, const QImage& full) {
    ASSERT_EQ(tiled.size(), full.size());
    EXPECT_LT(test::meanChannelDifference(tiled, full), 0.05);
    int different = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (tiled.pixel(x, y) != full.pixel(x, y)) ++different;
    EXPECT_LT(different, full.width() * full.height() / 1000);
}

TEST(TiledRendering, SixTilesMatchOneFullSizeRendering) {
    const int width = 2500, height = 1200;
    const QImage full = renderFull(width, height, true);
    TileList tiles;
    const QImage tiled = renderTiled(width, height, 1024, true, tiles);
    const TileList expected = {{0, 1, 1024, 176},  {1, 1, 1024, 176},  {2, 1, 452, 176},
                               {0, 0, 1024, 1024}, {1, 0, 1024, 1024}, {2, 0, 452, 1024}};
    EXPECT_EQ(tiles, expected);

    // Top row first: the sky's top colour at the top of the picture.
    const QRgb top = tiled.pixel(5, 0);
    EXPECT_NEAR(qBlue(top), 204, 3);
    EXPECT_NEAR(qRed(top), 25, 3);
    const QRgb bottom = tiled.pixel(5, height - 1);
    EXPECT_NEAR(qRed(bottom), 230, 3);
    expectAlike(tiled, full);
}

// Tiles read from the frame buffer land at the painter's place with what
// lies beyond the picture cut off, also when the painter was clipped after
// the set-up (then painted as images).
TEST(TiledRendering, TilesLandAtTheirPlaceAndCutOffAtThePictureEdge) {
    const int width = 600, height = 400;
    const QImage full = renderFull(width, height, true);
    struct Case {
        const char* name;
        bool clipLater;
    };
    for (const Case& c : {Case{"straight", false}, Case{"clipped later", true}}) {
        SCOPED_TRACE(c.name);
        Placement place;
        place.offset = QPoint(5, 3);
        place.shift = QPoint(7, 4);
        place.picture = QSize(590, 400);  // the right 22 columns and the bottom 7 rows cut off
        place.clipLater = c.clipLater;
        TileList tiles;
        const QImage tiled = renderTiled(width, height, 256, true, tiles, place);
        EXPECT_EQ(tiles.size(), 6u);
        expectAlike(tiled.copy(12, 7, 578, 393), full.copy(0, 0, 578, 393));
        // Nothing above or left of the picture's place.
        EXPECT_EQ(tiled.pixel(11, 100), qRgb(0, 0, 0));
        EXPECT_EQ(tiled.pixel(100, 6), qRgb(0, 0, 0));
    }
}

TEST(TiledRendering, EveryTileStartsFromClearedBuffers) {
    // Without a background that repaints each tile, a tile must not show what
    // the previous one left in the colour and depth buffers.
    TileList tiles;
    const QImage tiled = renderTiled(1500, 700, 512, false, tiles);
    EXPECT_EQ(tiles.size(), 6u);
    expectAlike(tiled, renderFull(1500, 700, false));
}

TEST(AntiAliasing, TablesAndRandomJitter) {
    GLAntiAliasing aa;
    aa.passCount = 8;
    aa.table = jitterTable(8);
    ASSERT_NE(aa.table, nullptr);
    EXPECT_FLOAT_EQ(aa.jitter(0).x, -0.334818f);
    EXPECT_FLOAT_EQ(aa.jitter(7).y, -0.054399f);
    EXPECT_FLOAT_EQ(jitterTable(2)[0].x, 0.246490f);
    EXPECT_FLOAT_EQ(jitterTable(4)[0].y, 0.353730f);
    for (int n : {3, 15, 24, 66}) EXPECT_NE(jitterTable(n), nullptr) << n;

    aa.passCount = 5;
    aa.table = jitterTable(5);
    EXPECT_EQ(aa.table, nullptr);
    std::set<float> seen;
    for (int i = 0; i < 5; ++i) {
        const JitterPoint j = aa.jitter(i);
        EXPECT_LE(std::abs(j.x), 0.45f);
        EXPECT_LE(std::abs(j.y), 0.45f);
        seen.insert(j.x);
    }
    EXPECT_EQ(seen.size(), 5u);
}

// Distinct grey levels of a picture's red channel.
std::set<int> levels(const QImage& image) {
    std::set<int> result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) result.insert(qRed(image.pixel(x, y)));
    return result;
}

TEST(AntiAliasing, EightPassesSoftenAnEdge) {
    test::GLTarget target(64, 64);
    ASSERT_TRUE(target.ok());
    DispOpenGL display;
    display.setCamera(Camera(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 64, 64));
    test::Triangle white(P3D(-3, -3, 0), P3D(3, -2, 0), P3D(-2, 3, 0), RGBAColor(1, 1, 1));
    display.addDrawable(&white, 1);
    display.display();
    const QImage hard = target.image();
    EXPECT_EQ(levels(hard), (std::set<int>{0, 255}));

    auto* aa = new GLAntiAliasing;
    aa->passCount = 8;
    display.addAction(aa);
    display.display();
    const QImage soft = target.image();
    EXPECT_EQ(aa->table, jitterTable(8));
    EXPECT_GT(levels(soft).size(), 6u);
    // Inside and outside keep their colour; only the edge changes.
    EXPECT_EQ(qRed(soft.pixel(20, 40)), 255);
    EXPECT_EQ(qRed(soft.pixel(2, 2)), 0);
    EXPECT_LT(test::meanChannelDifference(hard, soft), 8.0);
}

}  // namespace

namespace {

// A drawable that follows the tile camera, as the 2D map does.
struct Follower : DrawableObject, CameraFollower {
    void setCamera(const Camera& camera) override { cameras.push_back(camera); }
    void draw() override { offscreen.push_back(dispManager->offscreenCamera); }
    std::vector<Camera> cameras;
    std::vector<Camera*> offscreen;
};

TEST(TiledRendering, TwoDimensionalTilesMoveTheCameraOverTheGround) {
    test::GLTarget target(512, 512);
    ASSERT_TRUE(target.ok());
    DispOpenGL display;
    display.setCamera(Camera(P3D(0, 0, 100), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 512, 512));
    Follower map;
    display.addDrawable(&map, 1);
    QImage picture(1000, 600, QImage::Format_RGB32);
    QPainter painter(&picture);

    auto* action = new OffscreenAction2D;
    ASSERT_TRUE(action->initFor(&map, &painter, 1000, 600, 0, 0, nullptr));
    action->renderTarget = &target.target();
    display.addAction(action);
    display.display();
    display.removeAction(action);
    ASSERT_EQ(map.cameras.size(), 4u);
    ASSERT_EQ(map.offscreen.size(), 4u);
    EXPECT_EQ(map.offscreen[0], &action->savedCamera);
    const double half = 100.0 * std::tan(30.0 * M_PI / 180.0);  // ground half width
    // Top row first (row 1), left column first; the ground splits evenly.
    EXPECT_NEAR(map.cameras[0].EyePos.x, -half / 2, 1e-6);
    EXPECT_NEAR(map.cameras[0].EyePos.y, half / 2, 1e-6);
    EXPECT_NEAR(map.cameras[1].EyePos.x, half / 2, 1e-6);
    EXPECT_NEAR(map.cameras[2].EyePos.y, -half / 2, 1e-6);
    EXPECT_DOUBLE_EQ(map.cameras[3].EyePos.z, 100.0);
    EXPECT_NEAR(map.cameras[3].Poi.x, half / 2, 1e-6);
    EXPECT_NEAR(map.cameras[3].fovY, 30.0, 1e-4);  // atan(ground height of a tile / height)
    delete action;
    // Afterwards the display has its camera back and no offscreen camera.
    EXPECT_EQ(display.offscreenCamera, nullptr);
    EXPECT_EQ(display.camera.EyePos, P3D(0, 0, 100));

    // One tile: the map gets the saved camera itself.
    map.cameras.clear();
    auto* single = new OffscreenAction2D;
    ASSERT_TRUE(single->initFor(&map, &painter, 400, 300, 0, 0, nullptr));
    single->renderTarget = &target.target();
    display.addAction(single);
    display.display();
    display.removeAction(single);
    delete single;
    ASSERT_EQ(map.cameras.size(), 1u);
    EXPECT_EQ(map.cameras[0].EyePos, P3D(0, 0, 100));
    display.removeDrawable(&map);
}

}  // namespace

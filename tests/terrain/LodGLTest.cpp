// The terrain quadtree drawn into an offscreen target: the demo data's map
// set in 2D and its height field in 3D from the demo camera, compared with
// reference pictures; no background inside the terrain; a settled static
// view reports nothing loading; leaves without their own texture show an
// ancestor's.
#include <gtest/gtest.h>

#include <QImage>

#include "render/Camera.h"
#include "terrain/demo/DemoTerrain.h"
#include "terrain/lod/TerrainTileHook.h"
#include "tests/render/GLTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/terrain/LodGLSupport.h"
#include "tests/terrain/LodTestSupport.h"
#include "tools/demodata/DemoData.h"

namespace {

constexpr int kWidth = 360, kHeight = 288;

bool isBackground(QRgb p) { return qRed(p) > 240 && qGreen(p) < 15 && qBlue(p) > 240; }

class LodGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new test::TempDir;
        std::string error;
        written = lodgl::writeSmallDemoTerrain(dir->path(), &error);
        QString cameraError;
        written = written &&
                  demo::writeStartCameras(QString::fromStdString(dir->path()), demo::Options(), &cameraError);
        error += cameraError.toStdString();
        message = error;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(written) << message;
        target = std::make_unique<test::GLTarget>(kWidth, kHeight);
        if (!target->ok()) GTEST_SKIP() << "no GL context";
    }
    static std::string file(const char* name) { return dir->path() + "/" + name; }
    static Camera startCamera() {
        PointerArray cameras = readCameraList(file(demo::kStartCameras3D).c_str());
        Camera c = cameras.count > 0 ? *static_cast<Camera*>(cameras.get(0)) : Camera();
        deleteCameraList(cameras);
        return c;
    }
    static BBox2D area() {
        return BBox2D(P2D(demo::kAreaWest, demo::kAreaSouth), P2D(demo::kAreaEast, demo::kAreaNorth));
    }
    // Looking straight down on the middle of the area from `height`.
    static Camera topDown(double height) {
        const double w = demo::kAreaEast - demo::kAreaWest, d = demo::kAreaNorth - demo::kAreaSouth;
        return Camera(P3D(w / 2, d / 2, height), P3D(w / 2, d / 2, 0), V3D(0, 1, 0), 30, 24, kWidth, kHeight);
    }

    static test::TempDir* dir;
    static bool written;
    static std::string message;
    std::unique_ptr<test::GLTarget> target;
};

test::TempDir* LodGL::dir = nullptr;
bool LodGL::written = false;
std::string LodGL::message;

TEST_F(LodGL, MapIn2DSettlesCompleteAndMatchesItsReference) {
    lodgl::Map2D map;
    ASSERT_TRUE(map.open(file(demo::kTileSet3D), area()));
    QuadTreeMediator& m = *map.mediator;
    const Camera camera = topDown(9000);
    ASSERT_TRUE(lodgl::settle(m, camera, kWidth, kHeight));
    const std::string shape = m.root()->hasChildren() ? "split" : "root";
    EXPECT_EQ(shape, "split");
    // A static camera with everything loaded: nothing is loading.
    lodgl::frame(m, camera, kWidth, kHeight);
    EXPECT_FALSE(m.isIncomplete());
    const QImage picture = target->image();
    int background = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) background += isBackground(picture.pixel(x, y));
    EXPECT_EQ(background, 0);  // the area fills the view
    EXPECT_TRUE(test::matchesReference(picture, "lod_map2d.png", 24));

    // Every node's texture was locked once: releasing unlocks and frees
    // them without complaint.
    std::vector<TextureHandle> handles;
    std::vector<const QuadNode*> stack{m.root()};
    while (!stack.empty()) {
        const QuadNode* n = stack.back();
        stack.pop_back();
        if (n->quad().texture) handles.push_back(n->quad().texture);
        for (int i = 0; n->hasChildren() && i < 4; ++i) stack.push_back(n->child(i));
    }
    ASSERT_GT(handles.size(), 4u);
    testing::internal::CaptureStdout();
    m.releaseTextures();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(m.root()->quad().texture);
    for (TextureHandle h : handles) EXPECT_EQ(CTextureManager::instance()->peekTexture(h), nullptr);
    // A texture locked once more than the node knows survives the node,
    // with a message.
    ASSERT_TRUE(lodgl::settle(m, camera, kWidth, kHeight));
    QuadNode* leaf = m.root();
    while (leaf->hasChildren()) leaf = leaf->child(3);
    const TextureHandle kept = leaf->quad().texture;
    ASSERT_TRUE(kept);
    ASSERT_NE(leaf, m.root());
    CTextureManager::instance()->lockTexture(kept);
    testing::internal::CaptureStdout();
    m.deleteSubtrees();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LOCK ERROR: \n");
    EXPECT_NE(CTextureManager::instance()->peekTexture(kept), nullptr);
    CTextureManager::instance()->unlockTexture(kept);
    CTextureManager::instance()->releaseTexture(kept);
}

TEST_F(LodGL, LeavesWithoutOwnTexturesShowTheirAncestorsPart) {
    // Own textures down to the deepest level, against textures only at the
    // root: leaves three levels below it sample an eighth of it per axis.
    const Camera camera = topDown(9000);
    QImage full, fromRoot;
    for (int textureDepth : {3, 0}) {
        lodgl::Map2D map;
        ASSERT_TRUE(map.open(file(demo::kTileSet3D), area()));
        QuadTreeMediator& m = *map.mediator;
        m.setMaxDepth(3);
        m.maxTextureDepth = textureDepth;
        m.sizeScale = 8;  // every node is too coarse: the tree goes to depth 3
        ASSERT_TRUE(lodgl::settle(m, camera, kWidth, kHeight));
        EXPECT_EQ(lodtest::deepest(m.root()), 3);
        (textureDepth ? full : fromRoot) = target->image();
    }
    // The root's texture is 128 pixels for the whole area: coarser, the same
    // map in the same place. The map's fine lines and labels are not in the
    // root's texture, so the two are compared at an eighth of their size.
    auto coarse = [](const QImage& i) {
        return i.scaled(i.width() / 8, i.height() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    EXPECT_LT(test::meanChannelDifference(coarse(full), coarse(fromRoot)), 8.0);
    int background = 0;
    for (int y = 0; y < fromRoot.height(); ++y)
        for (int x = 0; x < fromRoot.width(); ++x) background += isBackground(fromRoot.pixel(x, y));
    EXPECT_EQ(background, 0);
}

TEST_F(LodGL, WhileTexturesLoadLeavesShowTheirParents) {
    lodgl::Map2D map;
    ASSERT_TRUE(map.open(file(demo::kTileSet3D), area()));
    QuadTreeMediator& m = *map.mediator;
    ASSERT_TRUE(lodgl::settle(m, topDown(9000), kWidth, kHeight));
    const int before = lodtest::deepest(m.root());
    // Closer: the leaves split at once, their own textures are still on the
    // way, and the first frame shows the parents' textures in their place.
    lodgl::frame(m, topDown(2500), kWidth, kHeight);
    EXPECT_GT(lodtest::deepest(m.root()), before);
    EXPECT_TRUE(m.isIncomplete());
    const QImage picture = target->image();
    int background = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) background += isBackground(picture.pixel(x, y));
    EXPECT_EQ(background, 0);
    EXPECT_TRUE(lodgl::settle(m, topDown(2500), kWidth, kHeight));
}

// Over the same path again the map loads no texture while the texture
// manager's limit keeps what the first pass loaded, and it draws the same
// picture; without a limit the textures of merged nodes load again.
TEST_F(LodGL, SecondPassOverThePathLoadsNoTextures) {
    CTextureManager* textures = CTextureManager::instance();
    const int64_t oldLimit = textures->getMemoryLimit();
    auto fly = [&](QuadTreeMediator& m, QImage& last) {
        const int64_t before = textures->textureLoads();
        for (double height : {9000.0, 2500.0, 9000.0})
            EXPECT_TRUE(lodgl::settle(m, topDown(height), kWidth, kHeight)) << height;
        last = target->image();
        return textures->textureLoads() - before;
    };
    for (const int64_t limit : {int64_t(1) << 40, int64_t(0)}) {
        SCOPED_TRACE(limit);
        textures->setMemoryLimit(limit);
        lodgl::Map2D map;
        ASSERT_TRUE(map.open(file(demo::kTileSet3D), area()));
        QImage first, second;
        EXPECT_GT(fly(*map.mediator, first), 0);
        const int64_t again = fly(*map.mediator, second);
        if (limit) {
            EXPECT_EQ(again, 0);
        } else {
            EXPECT_GT(again, 0);
        }
        EXPECT_EQ(second, first);
    }
    textures->setMemoryLimit(oldLimit);
}

TEST_F(LodGL, TerrainIn3DFromTheDemoCamera) {
    lodgl::Terrain3D terrain;
    ASSERT_TRUE(terrain.open(file(demo::kHeightField3D), file(demo::kTileSet3D)));
    QuadTreeMediator& m = *terrain.mediator;
    int announced = 0;
    setTerrainTileDrawnHook([&](uint32_t, uint32_t tile) { announced += tile != 0; });
    const Camera camera = startCamera();
    ASSERT_TRUE(lodgl::settle(m, camera, kWidth, kHeight));
    lodgl::frame(m, camera, kWidth, kHeight);
    EXPECT_FALSE(m.isIncomplete());
    EXPECT_GT(m.drawnTileCount(), 4);
    EXPECT_GT(announced, 0);
    setTerrainTileDrawnHook(nullptr);
    const QImage picture = target->image();

    // Inside the model box's base seen from the camera the terrain hides
    // the background everywhere (it rises above its lowest height).
    Camera c = camera;
    c.setResolution(kWidth, kHeight);
    ProjectiveCamera projector(c, 0);
    double nearDistance, farDistance;
    displayDepthRange(c, nearDistance, farDistance);
    c.setClip(float(nearDistance), float(farDistance));
    c.applyGL();
    projector.updateFromGL();
    const BBox3D box = terrain.model.getModelBBox();
    P2D corner[4];
    const double xs[4] = {box.min.x, box.max.x, box.max.x, box.min.x},
                 ys[4] = {box.min.y, box.min.y, box.max.y, box.max.y};
    for (int i = 0; i < 4; ++i) {
        const P3D p = projector.glCamera.project(xs[i] - terrain.ox, ys[i] - terrain.oy, box.min.z);
        corner[i] = P2D(p.x, p.y);
    }
    auto inside = [&](double x, double y) {
        // Counter-clockwise quadrilateral, 3 pixels in from its edges.
        for (int i = 0; i < 4; ++i) {
            const P2D& a = corner[i];
            const P2D& b = corner[(i + 1) % 4];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / len < 3.0) return false;
        }
        return true;
    };
    int checked = 0, background = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Window coordinates count rows from the bottom.
            if (!inside(x + 0.5, kHeight - 1 - y + 0.5)) continue;
            ++checked;
            background += isBackground(picture.pixel(x, y));
        }
    EXPECT_GT(checked, kWidth * kHeight / 4);
    EXPECT_EQ(background, 0);
    EXPECT_TRUE(test::matchesReference(picture, "lod_terrain3d.png", 24));
}

}  // namespace

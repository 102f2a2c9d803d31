// The demo terrain, written at small sizes and read back through the
// readers: heights against the hill formula, tiles through the file
// manager's futures, the pyramid and the scene file.
#include <gtest/gtest.h>

#include <cmath>

#include "terrain/core/FutureHandOver.h"
#include "terrain/demo/DemoTerrain.h"
#include "terrain/files/FileManager.h"
#include "terrain/height/HeightModel.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pyramid/MpfDescription.h"
#include "terrain/tileservices/QuadIndex.h"
#include "tests/support/TestData.h"

namespace {

// The terrain is written once and shared by all tests of the suite, hence the static members.
// Tests only read it, and each asserts ok first, printing error if the writing failed.
class DemoTerrainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new test::TempDir;
        // Small sizes keep the run short, and the tests derive their expected values from them.
        sizes.heightSamples = 128;
        sizes.pyramidPixels = 256;
        sizes.pyramidSegment = 64;
        sizes.overviewPixels = 64;
        sizes.tileSetDepth = 2;
        sizes.tileSetTile = 64;
        sizes.fieldRealDepth = 2;
        sizes.fieldMaxDepth = 4;
        // Keeps what the writer prints out of the test output. The capture has to be ended by
        // GetCapturedStdout below, as googletest allows one at a time.
        testing::internal::CaptureStdout();
        ok = writeDemoTerrain(dir->path(), names, sizes, &error);
        testing::internal::GetCapturedStdout();
    }
    // Deleting the TempDir also removes the terrain from disk, so nothing may use the files after
    // the last test.
    static void TearDownTestSuite() { delete dir; }
    std::string file(const std::string& n) const { return dir->path() + "/" + n; }

    static test::TempDir* dir;
    static DemoTerrainNames names;
    static DemoTerrainSizes sizes;
    static bool ok;
    static std::string error;
};

test::TempDir* DemoTerrainTest::dir = nullptr;
DemoTerrainNames DemoTerrainTest::names;
DemoTerrainSizes DemoTerrainTest::sizes;
bool DemoTerrainTest::ok = false;
std::string DemoTerrainTest::error;

TEST_F(DemoTerrainTest, HeightModelFollowsTheHillsAcrossPartBorders) {
    ASSERT_TRUE(ok) << error;
    HeightModel model;
    model.setBasePath(file(names.heightBase));
    ASSERT_TRUE(model.readDescriptor(names.heightMap));
    const BBox2D box = demoTerrainBox();
    // The samples reach from edge to edge of the box, so 128 of them span 127 steps.
    const double step = box.width() / (sizes.heightSamples - 1);
    // Samples are whole metres: within a metre of the formula, also on the
    // parts' last rows and columns (sample 63 of 128 per axis).
    const double border = box.min.x + 63.5 * step;
    // Position 63.5 lies halfway between samples 63 and 64, where one part ends and the next
    // begins. With box.max.y the outermost row is read too.
    for (double x : {box.min.x + 10.3, border, box.min.x + 3000.0, box.max.x - 1.0})
        for (double y : {box.min.y + 7.7, box.min.y + 63.2 * step, box.min.y + 6500.0, box.max.y})
            EXPECT_NEAR(model.getHeight(P2D(x, y)), demoHillHeight(x, y), 1.0) << x << " " << y;
    // Ten units west of the box there is no terrain, and the height is exactly 0.
    EXPECT_EQ(model.getHeight(P2D(box.min.x - 10, box.min.y)), 0.0);
    EXPECT_EQ(model.coordSystem(), 0);
    EXPECT_EQ(model.zone(), 3);
}

TEST_F(DemoTerrainTest, TilesArriveThroughTheFileManager) {
    ASSERT_TRUE(ok) << error;
    CFileManager fm;
    FileHandle h;
    const FileHandle qtf = fm.openFile(h, file(names.tileSet));
    ASSERT_FALSE(qtf.isNull()) << fm.getLastError();
    EXPECT_EQ(fm.getTileWidth(qtf), sizes.tileSetTile);
    EXPECT_EQ(fm.getMaxQuadtreeDepth(qtf), sizes.tileSetDepth);
    RegionRequest q;
    q.bytesPerPixel = 3;
    q.width = q.height = sizes.tileSetTile;
    q.key = "103";  // t103.jpg, in the second archive of the set
    q.code = 2000;
    ImageRegion tile;
    // Requests are answered through a future; this waits until the tile is there, so the checks
    // below see the finished result.
    tile = terrain::waitForAnswer(fm.requestImageRegion(qtf, q));
    ASSERT_TRUE(tile.loaded);
    // 64 by 64 pixels at the 3 bytes requested: 12288 bytes.
    EXPECT_EQ(tile.pixels->size(), size_t(64 * 64 * 3));

    const FileHandle field = fm.openFile(h, file(names.heightField));
    ASSERT_FALSE(field.isNull());
    // The two depths differ on purpose, 2 and 4, so that mixing them up would show.
    EXPECT_EQ(fm.getHeightfieldValue(field, CFileManager::kRealQTDepth), 2.0);
    EXPECT_EQ(fm.getHeightfieldValue(field, CFileManager::kMaxQTDepth), 4.0);
    auto request = std::make_unique<HeightfieldFileRequest>();
    request->tileName = "103";
    request->priority = 1;
    CTileFileResource::Data data;
    data = terrain::waitForAnswer(fm.requestTile(field, std::move(request)));
    ASSERT_TRUE(data && data->valid);
    // The request returns the general tile type; the cast relies on the file being a height field,
    // whose tiles are HeightfieldData.
    auto hf = std::static_pointer_cast<HeightfieldData>(data);
    // 33 samples make 32 intervals, with samples on both edges. The last index is therefore 32 and
    // the middle one 16.
    ASSERT_EQ(hf->columns, 33);
    uint64_t index;
    int levels;
    ASSERT_TRUE(quadIndexFromString("103", index, levels));
    // The expected box is computed from the tile's name and the whole area, apart from what the
    // file says.
    const BBox2D b = quadIndexToBox(index, levels, demoTerrainBox());
    EXPECT_NEAR(hf->box.min.x, b.min.x, 1e-6);
    EXPECT_NEAR(hf->box.max.y, b.max.y, 1e-6);
    // Rows from the south: row 0 runs along the tile's southern edge.
    EXPECT_NEAR(hf->heights->at(0, 0), demoHillHeight(b.min.x, b.min.y), 0.5);
    // The opposite corner, north-east; together with the south-west one it would reveal rows
    // stored upside down.
    EXPECT_NEAR(hf->heights->at(32, 32), demoHillHeight(b.max.x, b.max.y), 0.5);
    const V3D n = hf->normals->at(16, 16);
    // The squared length is 1 for a unit normal. A z above 0.9 means that the ground here slopes
    // by less than about 26 degrees.
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-9);
    EXPECT_GT(n.z, 0.9);
    fm.closeFile(qtf);
    fm.closeFile(field);
}

TEST_F(DemoTerrainTest, PyramidAndSceneFile) {
    ASSERT_TRUE(ok) << error;
    MpfHeader h;
    ASSERT_TRUE(readMpfHeader(file(names.pyramid), "", false, h));
    EXPECT_GE(h.maxLevel, 1);
    // 256 pixels in segments of 64 make 4 parts along an axis.
    EXPECT_EQ(h.parts[0], 4);
    const std::string stem = h.baseName;
    // Counted from 0, segment 3, 3 is the far corner of those 4 by 4, so its file shows that the
    // grid was written to its end.
    EXPECT_TRUE(fileExists(stem + "." + segmentName(3, 3, h.maxLevel) + ".tiff"));
    auto overview = readPictureFile(file("map2d/karte.lr.tiff"), nullptr);
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->width, sizes.overviewPixels);
    CFileManager fm;
    FileHandle fh;
    const FileHandle pyramid = fm.openFile(fh, file(names.pyramid));
    // The file manager must agree with the header read directly above.
    EXPECT_EQ(fm.getPyramidMaxLevel(pyramid), h.maxLevel);

    const FileHandle scene = fm.openFile(fh, file(names.scene));
    ASSERT_FALSE(scene.isNull());
    // The scene names its files without a folder, so the result doesn't contain the temporary
    // path.
    EXPECT_EQ(fm.getCfgModelName(scene), "terrain.qthf");
    EXPECT_EQ(fm.getCfgCameraFile(scene), "cameras.txt");
    ASSERT_EQ(fm.getMaterialCount(scene), 1);
    EXPECT_EQ(fm.getMaterialTexture(scene, 0), "map.qtf");
    EXPECT_EQ(fm.getMaterial(scene, 0).textureMode, "modulate");
}

}  // namespace

// Materials: the handle registry, the tile grid of textured meshes and the
// texture-area mapping.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>

#include "geometry/meshes/GrVertexArray.h"
#include "render/Material.h"
#include "render/MeshGrid.h"
#include "render/ProjectiveCamera.h"
#include "tests/render/FakeTextureAccess.h"

namespace {

// A registry of its own per test (the process-wide one is shared).
TEST(MaterialManager, NamesDifferingInCaseShareOneMaterialInDefaultState) {
    MaterialManager mm;
    const std::uint32_t h = mm.findOrCreate("Stein");
    EXPECT_NE(h, 0u);
    EXPECT_EQ(mm.findOrCreate("STEIN"), h);
    EXPECT_EQ(mm.findOrCreate("stein"), h);
    EXPECT_NE(mm.findOrCreate("Steine"), h);

    float c[4];
    ASSERT_TRUE(mm.getAmbient(h, c));
    EXPECT_EQ((std::vector<float>{c[0], c[1], c[2], c[3]}), (std::vector<float>{0, 0, 0, 1}));
    ASSERT_TRUE(mm.getDiffuse(h, c));
    EXPECT_EQ((std::vector<float>{c[0], c[1], c[2], c[3]}), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(mm.getShininess(h), 0.0f);
    EXPECT_EQ(mm.detailCount(h), 0);
    EXPECT_FALSE(mm.hasTexture(h));
    unsigned int tex = 99;
    ASSERT_TRUE(mm.getTexture(h, tex));
    EXPECT_EQ(tex, 0u);
    EXPECT_EQ(mm.getTextureName(h), nullptr);
    ASSERT_NE(mm.getTextureDesc(h), nullptr);
    EXPECT_EQ(mm.getTextureDesc(h)->constantAlpha, 255);
    ASSERT_NE(mm.meshGrid(h), nullptr);
    EXPECT_EQ(mm.meshGrid(h)->columns(), 0);
    EXPECT_EQ(mm.get(h)->name, "Stein");
}

TEST(MaterialManager, RemovedStaleAndZeroHandlesAreRejectedEverywhere) {
    MaterialManager mm;
    const std::uint32_t h = mm.findOrCreate("Glas");
    mm.setDiffuse(h, 0.1f, 0.2f, 0.3f, 0.4f);
    mm.remove(h);
    const std::uint32_t forged = (h & 0xFFFF) | (0x1234u << 16);
    for (std::uint32_t bad : {h, 0u, forged, 0xFFFF0005u}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(mm.get(bad), nullptr);
        float c[4] = {9, 9, 9, 9};
        EXPECT_FALSE(mm.getAmbient(bad, c));
        EXPECT_FALSE(mm.getDiffuse(bad, c));
        EXPECT_FALSE(mm.getSpecular(bad, c));
        EXPECT_FALSE(mm.getEmissive(bad, c));
        EXPECT_EQ(c[0], 9.0f);
        EXPECT_EQ(mm.getShininess(bad), -1.0f);
        EXPECT_EQ(mm.detailCount(bad), -1);
        EXPECT_FALSE(mm.hasTexture(bad));
        unsigned int tex = 5;
        EXPECT_FALSE(mm.getTexture(bad, tex));
        EXPECT_EQ(tex, 5u);
        EXPECT_EQ(mm.getTextureDesc(bad), nullptr);
        EXPECT_EQ(mm.meshGrid(bad), nullptr);
        EXPECT_EQ(mm.buildMeshGrid(bad, GrVertexArray(3, 8)), -1);
        mm.setAmbient(bad, 0.5f, 0.5f, 0.5f, 0.5f);
        mm.remove(bad);
    }
    // The freed slot comes back for a new name with a new check value and a
    // reset record; the old handle stays dead.
    const std::uint32_t again = mm.findOrCreate("Holz");
    EXPECT_EQ(again & 0xFFFF, h & 0xFFFF);
    EXPECT_NE(again >> 16, h >> 16);
    EXPECT_EQ(mm.get(h), nullptr);
    float c[4];
    ASSERT_TRUE(mm.getDiffuse(again, c));
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[3], 1.0f);
    EXPECT_EQ(mm.poolSize(), 1u);
    // The removed name is new again.
    EXPECT_NE(mm.findOrCreate("glas"), h);
}

TEST(MaterialManager, CheckValueWrapsFrom65535ToOneAndNeverGivesZero) {
    // The check counter is process-wide (the terrain's tiles share it), so
    // the run starts wherever earlier tests left it: 65,536 allocations in a
    // row step it by one each time and pass 65535 -> 1 exactly once.
    MaterialManager mm;
    std::uint32_t h = 0, previous = 0;
    int wraps = 0;
    for (int i = 0; i < 65536; ++i) {
        h = mm.findOrCreate("m");
        const std::uint32_t check = h >> 16;
        ASSERT_NE(check, 0u);
        ASSERT_EQ(h & 0xFFFF, 0u);  // the freed slot is taken again
        if (i > 0) {
            ASSERT_EQ(check, previous == 65535 ? 1u : previous + 1);
            wraps += previous == 65535;
        }
        previous = check;
        if (i < 65535) mm.remove(h);
    }
    EXPECT_EQ(wraps, 1);
    EXPECT_NE(mm.get(h), nullptr);
}

TEST(MaterialManager, TextureModesMapToTheEnvironmentTable) {
    EXPECT_EQ(materialTextureEnvMode(0), 0x2101u);  // GL_DECAL
    EXPECT_EQ(materialTextureEnvMode(1), 0x2100u);  // GL_MODULATE
    EXPECT_EQ(materialTextureEnvMode(2), 0x0BE2u);  // GL_BLEND
    EXPECT_EQ(materialTextureEnvMode(7), 0x2101u);
}

// ---------------------------------------------------------------- grid

GrVertexArray texturedVertices(const std::vector<std::array<double, 5>>& v) {
    GrVertexArray a(static_cast<int>(v.size()), 8);
    for (int i = 0; i < static_cast<int>(v.size()); ++i) {
        a.setP3D(i, P3D(v[i][0], v[i][1], v[i][2]));
        a.setTexCoord(i, P2D(v[i][3], v[i][4]));
    }
    return a;
}

TEST(MeshGrid, StandardTextureGivesOneCellOverAllVerticesWithoutCorners) {
    test::FakeTextureAccess fake;
    fake.kind = test::FakeTextureAccess::Standard;
    test::ScopedTextureAccess scope(&fake);
    Material m;
    EXPECT_EQ(m.buildGrid(texturedVertices({{1, 2, 3, 0, 0}})), 0);  // no texture yet
    m.texture = fake.handle;
    EXPECT_EQ(m.buildGrid(texturedVertices({{1, 2, 3, 0, 0}, {5, 7, -1, 1, 1}, {2, 9, 0, 0.5, 2}})), 3);
    ASSERT_EQ(m.meshGrid->columns(), 1);
    ASSERT_EQ(m.meshGrid->rows(), 1);
    const BBox3D& b = m.meshGrid->cell(0, 0);
    EXPECT_EQ(b.min, P3D(1, 2, -1));
    EXPECT_EQ(b.max, P3D(5, 9, 3));
    EXPECT_EQ(m.meshGrid->level(0, 0), -1);
}

TEST(MeshGrid, TiledTextureBinsByTextureCoordinateAndAddsTileFootprints) {
    test::FakeTextureAccess fake;  // 4 x 2 tiles
    test::ScopedTextureAccess scope(&fake);
    Material m;
    m.texture = fake.handle;
    // World 0..8 x 0..4 at height 10; u = v = 1 lands in the last cell.
    EXPECT_EQ(m.buildGrid(texturedVertices({{0, 0, 10, 0, 0}, {8, 4, 10, 1, 1}, {3, 1, 10, 0.3, 0.2}})), 3);
    ASSERT_EQ(m.meshGrid->columns(), 4);
    ASSERT_EQ(m.meshGrid->rows(), 2);
    // Cell size 2 x 2; every cell covers its footprint at height 0.
    EXPECT_EQ(m.meshGrid->cell(3, 1).min, P3D(6, 2, 0));
    EXPECT_EQ(m.meshGrid->cell(3, 1).max, P3D(8, 4, 10));
    EXPECT_EQ(m.meshGrid->cell(1, 0).min, P3D(2, 0, 0));
    EXPECT_EQ(m.meshGrid->cell(1, 0).max, P3D(4, 2, 10));  // (3, 1) with u 0.3 -> column 1
    EXPECT_EQ(m.meshGrid->cell(2, 0).max, P3D(6, 2, 0));   // footprint only
    // A drawn vertex goes to the cell of its position.
    const float record[5] = {7.5f, 0.5f, 20.0f, 0.0f, 0.0f};
    m.addGridPoint(record, 3);
    EXPECT_EQ(m.meshGrid->cell(3, 0).max.z, 20.0);
}

// An orthographic camera whose viewport is 2 * half pixels wide and high:
// a box from a to b in x covers (b - a) * half pixels.
ProjectiveCamera orthoCamera(int halfWidth, int halfHeight) {
    ProjectiveCamera cam;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    cam.glCamera.setMatrices(identity, identity);
    cam.glCamera.halfWidth = halfWidth;
    cam.glCamera.halfHeight = halfHeight;
    return cam;
}

TEST(MeshGrid, LevelsFollowTheProjectedCellSize) {
    // Hand-worked: 256 texels over 1 pixel = 256 = 2^8; over 64 pixels 4 = 2^2.
    struct Case {
        int w, h, tw, th;
        bool larger;
        int level;
    } cases[] = {
        {1, 0, 256, 256, true, 8},     {0, 1, 256, 256, true, 8},       {64, 256, 256, 256, true, 2},
        {64, 256, 256, 256, false, 0}, {0, 0, 256, 256, true, INT_MAX}, {512, 512, 256, 256, true, 0},
        {3, 3, 256, 256, true, 6},  // 85 -> 6 halvings
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(CMeshGrid::levelForPixels(c.w, c.h, c.tw, c.th, c.larger), c.level);
    }

    // The same through a camera: a cell of 64 x 256 pixels.
    CMeshGrid g;
    g.resize(1, 1);
    g.addPoint(0, 0, P3D(0, -0.5, 0));
    g.addPoint(0, 0, P3D(0.25, 0.5, 0));
    g.updateLevels(orthoCamera(256, 256), 256, 256, 0, nullptr);
    EXPECT_EQ(g.level(0, 0), 2);
    g.useLarger = false;
    g.updateLevels(orthoCamera(256, 256), 256, 256, 0, nullptr);
    EXPECT_EQ(g.level(0, 0), 0);
    // A fixed level wins for every cell.
    g.fixedLevel = 2;
    g.useLarger = true;
    g.updateLevels(orthoCamera(4, 1), 256, 256, 0, nullptr);
    EXPECT_EQ(g.level(0, 0), 2);
    g.fixedLevel = -1;
    EXPECT_EQ(g.level(0, 0), 8);
    // Keep-finest stores only finer levels.
    g.keepFinest = true;
    g.updateLevels(orthoCamera(256, 256), 256, 256, 0, nullptr);
    EXPECT_EQ(g.level(0, 0), 2);
    g.updateLevels(orthoCamera(4, 1), 256, 256, 0, nullptr);
    EXPECT_EQ(g.level(0, 0), 2);
}

TEST(MeshGrid, InvisibleCellsKeepOrReleaseTheirTiles) {
    test::FakeTextureAccess fake;
    fake.kind = test::FakeTextureAccess::Ecw;
    fake.columns = 2;
    fake.rows = 1;
    CMeshGrid g;
    g.resize(2, 1);
    g.addPoint(0, 0, P3D(-0.5, -0.5, 0));  // visible, 64 x 64 pixels at half 64
    g.addPoint(0, 0, P3D(0.5, 0.5, 0));
    g.addPoint(1, 0, P3D(5, 5, 0));  // outside the view
    g.addPoint(1, 0, P3D(6, 6, 0));
    fake.keepTiles = true;
    g.updateLevels(orthoCamera(64, 64), 256, 256, fake.handle, &fake);
    EXPECT_EQ(g.level(0, 0), 2);
    EXPECT_EQ(g.level(1, 0), 5);
    EXPECT_EQ(fake.locked, (std::set<std::pair<int, int>>{{0, 0}, {1, 0}}));

    fake.keepTiles = false;
    g.updateLevels(orthoCamera(64, 64), 256, 256, fake.handle, &fake);
    EXPECT_EQ(g.level(1, 0), INT_MAX);
    EXPECT_EQ(fake.locked, (std::set<std::pair<int, int>>{{0, 0}}));

    // MPF textures fall back to the pyramid's coarsest level.
    fake.kind = test::FakeTextureAccess::Mpf;
    fake.keepTiles = true;
    fake.coarsest = 3;
    g.updateLevels(orthoCamera(4, 1), 256, 256, fake.handle, &fake);  // 1 x 0 pixels: level 8 > 3
    EXPECT_EQ(g.level(0, 0), 3);
    EXPECT_EQ(g.level(1, 0), 3);
}

// ---------------------------------------------------------------- area mapping

TEST(TexAreaMapping, MappingsAndTheirInversesAgreeWithHandValues) {
    TexAreaMapping a;
    double u, v, x, y;
    a.mapAffine(0.3, 0.7, u, v);
    EXPECT_EQ(u, 0.3);
    EXPECT_EQ(v, 0.7);
    a.axisAligned = false;
    a.origin[0] = 1;
    a.origin[1] = 2;
    a.m[0][0] = 2;
    a.m[0][1] = 1;
    a.m[1][0] = 0;
    a.m[1][1] = 3;
    a.mapAffine(1, 1, u, v);  // (1 + 2 + 1, 2 + 0 + 3)
    EXPECT_DOUBLE_EQ(u, 4);
    EXPECT_DOUBLE_EQ(v, 5);
    ASSERT_TRUE(a.unmapAffine(4, 5, x, y));
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);

    a.offset[0] = 0.5;
    a.scale[0] = 2;
    a.offset[1] = -1;
    a.scale[1] = 0.5;
    a.mapOffsetScale(1, 1, u, v);
    EXPECT_DOUBLE_EQ(u, 1);
    EXPECT_DOUBLE_EQ(v, 1);

    // u = (2x + 1) / (0.5x + 1), v = (3y) / (0.5x + 1).
    a.projective[0][0] = 2;
    a.projective[0][3] = 1;
    a.projective[1][1] = 3;
    a.projective[3][0] = 0.5;
    a.mapProjective(2, 1, u, v);
    EXPECT_DOUBLE_EQ(u, 2.5);
    EXPECT_DOUBLE_EQ(v, 1.5);
    double h[4];
    a.mapHomogeneous(2, 1, h);
    EXPECT_DOUBLE_EQ(h[0], 5);
    EXPECT_DOUBLE_EQ(h[1], 3);
    EXPECT_DOUBLE_EQ(h[2], 0);
    EXPECT_DOUBLE_EQ(h[3], 2);
    ASSERT_TRUE(a.unmapProjective(2.5, 1.5, x, y));
    EXPECT_NEAR(x, 2, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);

    TexAreaMapping singular;
    singular.axisAligned = false;
    singular.m[1][1] = 0;
    singular.m[0][0] = 0;
    EXPECT_FALSE(singular.unmapAffine(1, 1, x, y));
}

}  // namespace

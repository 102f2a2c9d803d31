// Terrain tiles and their manager without a GL context: checked handles,
// projected error, orphaned futures, derived grids, heights, draping and
// the meshes the display lists are compiled from.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "terrain/lod/MRModelManager.h"
#include "tests/terrain/LodTestSupport.h"

namespace {

using lodtest::FakeModel;

constexpr double kNo = -9999.0;

std::shared_ptr<HeightfieldData> grid(int columns, int rows, const std::vector<double>& heights,
                                      const BBox3D& box) {
    auto d = std::make_shared<HeightfieldData>();
    d->valid = true;
    d->columns = columns;
    d->rows = rows;
    d->heights = std::make_unique<C2DList<double>>(columns, rows);
    for (int i = 0; i < columns * rows; ++i) d->heights->data()[i] = heights[i];
    d->box = box;
    d->geometricError = 4;
    return d;
}

// A tile holding the given data as if it had arrived from the file.
struct TileWithData {
    TileWithData(std::shared_ptr<HeightfieldData> d, double scale = 1.0)
        : model(BBox2D(P2D(0, 0), P2D(1, 1)), 3, 0, 0, 0, nullptr) {
        manager.setModel(&model);
        manager.setHeightScale(scale);
        model.hold = true;
        handle = manager.openTile(0, "3", nullptr);
        model.held.begin()->second.set(std::move(d));
        model.held.clear();
        manager.updateTile(handle);
        tile = dynamic_cast<OGLHeightfieldMRTile*>(manager.tile(handle));
    }
    FakeModel model;
    MRModelManager manager;
    uint32_t handle = 0;
    OGLHeightfieldMRTile* tile = nullptr;
};

TEST(LodManager, HandlesAreCheckedAndNamesIgnoreCase) {
    FakeModel model(BBox2D(P2D(0, 0), P2D(100, 100)), 5, 2, 4, 8, [](double, double, int) { return 1.0; });
    MRModelManager m;
    m.setModel(&model);
    const uint32_t a = m.openTile(0, "03", nullptr);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(a & 0xffff, 0u);
    EXPECT_EQ(m.findOrCreateTile("03"), a);
    EXPECT_EQ(m.openTile(0, "03", nullptr), a);
    EXPECT_EQ(m.tile(a)->typeId(), 4);
    const uint32_t b = m.findOrCreateTile("13");
    m.removeTile(a);
    EXPECT_FALSE(m.hasTile("03"));
    // The freed slot is taken again, with another check number.
    const uint32_t c = m.findOrCreateTile("23");
    EXPECT_EQ(c & 0xffff, a & 0xffff);
    EXPECT_NE(c >> 16, a >> 16);
    EXPECT_EQ(m.tile(a), nullptr);
    EXPECT_NE(m.tile(c), nullptr);
    EXPECT_NE(m.tile(b), nullptr);
    // A stale or zero handle answers the neutral values.
    for (uint32_t h : {a, 0u, 0xffffffffu}) {
        EXPECT_TRUE(m.isTileDirty(h));
        EXPECT_TRUE(m.isTileAvailable(h));
        EXPECT_FALSE(m.isTileReady(h));
        EXPECT_FALSE(m.updateTile(h));
        EXPECT_EQ(m.tileHeightAt(h, 1, 1), 0.0);
        int w, e, n, s;
        m.getNeighbourLevels(h, w, e, n, s);
        EXPECT_EQ(w + e + n + s, -4);
    }
    // Without a model the factory makes nothing.
    MRModelManager bare;
    EXPECT_EQ(bare.openTile(0, "3", nullptr), 0u);
}

TEST(LodManager, ProjectedErrorInsideAndOutsideTheBox) {
    auto d = grid(3, 3, {0, 0, 0, 0, 10, 0, 0, 0, 0}, BBox3D(P3D(0, 0, 0), P3D(100, 100, 10)));
    TileWithData t(d);
    EXPECT_DOUBLE_EQ(t.tile->geometricError, 4.0);
    Camera camera(P3D(50, 50, 5), P3D(50, 50, -300), V3D(0, 1, 0), 30, 30, 600, 600);
    const double p = camera.pixelWidth;
    ASSERT_GT(p, 0);
    // Inside: error over the pixel size, whatever the distance to the point
    // of interest.
    EXPECT_DOUBLE_EQ(t.manager.tileScreenError(t.handle, camera), 4.0 / p);
    Camera farther(P3D(50, 50, 5), P3D(50, 50, -3000), V3D(0, 1, 0), 30, 30, 600, 600);
    EXPECT_DOUBLE_EQ(t.manager.tileScreenError(t.handle, farther), 4.0 / farther.pixelWidth);
    EXPECT_NEAR(farther.pixelWidth / p, 3005.0 / 305.0, 1e-6);
    // Outside, 100 above the top face: error / 100 * distance / pixel size.
    Camera above(P3D(50, 50, 110), P3D(50, 50, 0), V3D(0, 1, 0), 30, 30, 600, 600);
    EXPECT_NEAR(t.manager.tileScreenError(t.handle, above), 4.0 / 100.0 * 110.0 / above.pixelWidth, 1e-6);
}

TEST(LodManager, OrphanedFuturesAreFreedAtTheNextCollection) {
    FakeModel model(BBox2D(P2D(0, 0), P2D(100, 100)), 5, 2, 4, 8, [](double, double, int) { return 1.0; });
    model.hold = true;
    MRModelManager m;
    m.setModel(&model);
    const uint32_t h = m.openTile(0, "3", nullptr);
    ASSERT_TRUE(m.isTileDirty(h));
    ASSERT_EQ(model.held.size(), 1u);
    m.removeTile(h);
    EXPECT_EQ(m.pendingFutureCount(), 1u);
    m.collectPendingFutures();  // still waiting: kept
    EXPECT_EQ(m.pendingFutureCount(), 1u);
    std::weak_ptr<HeightfieldData> watch;
    {
        auto data = model.makeTile("3");
        watch = data;
        model.held.begin()->second.set(data);
        model.held.clear();
    }
    EXPECT_FALSE(watch.expired());
    m.collectPendingFutures();
    EXPECT_EQ(m.pendingFutureCount(), 0u);
    EXPECT_TRUE(watch.expired());
}

TEST(LodManager, HeightScaleTakesOnlyRealChanges) {
    MRModelManager m;
    m.setHeightScale(1.0 + 1e-11);
    EXPECT_EQ(m.heightScale(), 1.0);
    m.setHeightScale(2.5);
    EXPECT_EQ(m.heightScale(), 2.5);
}

TEST(LodTile, ChildGridsAreDerivedFromTheParentsSamples) {
    // 5 x 5 parent, heights 10 * column + row (rows grow northward).
    std::vector<double> h;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) h.push_back(10.0 * c + r);
    h[1 * 5 + 3] = kNo;  // sample (3, 1)
    auto parent = grid(5, 5, h, BBox3D(P3D(0, 0, 0), P3D(40, 40, 44)));
    // North-west child: parent samples 0..2 x 2..4.
    auto nw = HeightfieldMRTile::deriveChild(*parent, 0, kNo);
    ASSERT_TRUE(nw);
    EXPECT_EQ(nw->heights->at(0, 0), 2.0);
    EXPECT_EQ(nw->heights->at(1, 0), 7.0);  // (2 + 12) / 2
    EXPECT_EQ(nw->heights->at(0, 1), 2.5);  // (2 + 3) / 2
    EXPECT_EQ(nw->heights->at(1, 1), 7.5);  // ((3 + 13) / 2 + (2 + 12) / 2) / 2
    EXPECT_EQ(nw->heights->at(4, 4), 24.0);
    EXPECT_DOUBLE_EQ(nw->box.min.x, 0.0);
    EXPECT_DOUBLE_EQ(nw->box.max.x, 20.0);
    EXPECT_DOUBLE_EQ(nw->box.min.y, 20.0);
    EXPECT_DOUBLE_EQ(nw->box.max.y, 40.0);
    EXPECT_EQ(nw->box.max.z, 24.0);
    // South-east child: samples 2..4 x 0..2; a no-height sample spreads to
    // every child cell that uses it.
    auto se = HeightfieldMRTile::deriveChild(*parent, 3, kNo);
    ASSERT_TRUE(se);
    EXPECT_EQ(se->heights->at(0, 0), 20.0);
    EXPECT_EQ(se->heights->at(2, 2), kNo);  // (3, 1) itself
    EXPECT_EQ(se->heights->at(1, 1), kNo);
    EXPECT_EQ(se->heights->at(3, 3), kNo);
    EXPECT_EQ(se->heights->at(1, 0), 25.0);
    EXPECT_EQ(se->heights->at(4, 4), 42.0);
    EXPECT_LE(se->box.min.z, 20.0);
    EXPECT_EQ(se->box.max.z, 42.0);
    // Grids whose cells cannot be halved onto parent samples are not refined.
    auto odd = grid(4, 5, std::vector<double>(20, 1.0), BBox3D(P3D(0, 0, 0), P3D(1, 1, 1)));
    EXPECT_FALSE(HeightfieldMRTile::deriveChild(*odd, 0, kNo));
    auto noHeights = std::make_shared<HeightfieldData>();
    EXPECT_FALSE(HeightfieldMRTile::deriveChild(*noHeights, 0, kNo));
}

TEST(LodTile, ATileBelowTheStoredDepthDerivesOrStaysUnavailable) {
    FakeModel model(BBox2D(P2D(0, 0), P2D(64, 64)), 5, 0, 3, 8, [](double x, double, int) { return x; });
    MRModelManager m;
    m.setModel(&model);
    const uint32_t root = m.openTile(0, "3", nullptr);
    EXPECT_TRUE(m.isTileDirty(root));  // the request is out; the next update takes the answer
    EXPECT_TRUE(m.updateTile(root));
    ASSERT_FALSE(m.isTileDirty(root));
    const uint32_t child = m.openTile(0, "13", m.tileData(root));
    EXPECT_FALSE(m.isTileDirty(child));
    EXPECT_EQ(model.requests, 1);  // only the root was read
    EXPECT_NEAR(m.tileHeightAt(child, 40, 40), 40.0, 1e-9);
    // A parent grid of 4 x 4 samples: the child stays dirty and unavailable
    // and reads nothing beyond the parent.
    auto odd = grid(4, 4, std::vector<double>(16, 1.0), BBox3D(P3D(0, 0, 0), P3D(64, 64, 1)));
    const uint32_t stuck = m.openTile(0, "03", odd);
    EXPECT_TRUE(m.isTileDirty(stuck));
    EXPECT_FALSE(m.isTileAvailable(stuck));
    EXPECT_FALSE(m.updateTile(stuck));
}

TEST(LodTile, HeightsInterpolateClampAndSkipMissingSamples) {
    // 3 x 3 over 0..20, heights 10 * column + row.
    auto d = grid(3, 3, {0, 10, 20, 1, 11, 21, 2, 12, 22}, BBox3D(P3D(0, 0, 0), P3D(20, 20, 22)));
    TileWithData t(d, 2.0);
    struct Case {
        double x, y;
        bool clamp;
        double expected;
    } cases[] = {
        {5, 5, false, 2 * 5.5},     // (0.5, 0.5) cells: bilinear
        {20, 20, true, 2 * 22.0},   // the maximum corner: the last sample
        {20, 20, false, 2 * 22.0},  // gx = 2 < columns
        {-1, 5, false, 0.0},        // outside without clamping
        {-1, 5, true, 2 * 0.5},     // clamped to column 0
        {25, 5, false, 2 * 20.5},   // gx = 2.5: still inside [0, 3), the column clamped on reading
    };
    for (const Case& c : cases)
        EXPECT_NEAR(t.tile->heightAt(c.x, c.y, c.clamp), c.expected, 1e-9) << c.x << "," << c.y;
    // A no-height sample among the four: the first valid one, unscaled.
    d->heights->at(1, 1) = kNo;
    EXPECT_EQ(t.tile->heightAt(15, 15, false), 12.0);  // h00 = (1, 1) missing: h01 = (1, 2)
    EXPECT_EQ(t.tile->heightAt(5, 5, false), 0.0);     // h00 = (0, 0) valid
}

TEST(LodTile, DrapingFollowsTheTerrainAndKeepsBridgeHeights) {
    // 5 x 5 over 0..40 (half sample spacing 0.5 * 40 / 5 = 4), heights = x.
    std::vector<double> h;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) h.push_back(10.0 * c);
    TileWithData t(grid(5, 5, h, BBox3D(P3D(0, 0, 0), P3D(40, 40, 40))), 2.0);
    ASSERT_DOUBLE_EQ(t.tile->halfSampleSpacing(), 4.0);
    std::vector<P3D> out;
    // 10 long: n = trunc(10 / 4 + 1) = 3 steps.
    t.manager.addPathSegment(t.handle, {{5, 5, 0, 0}, {15, 5, 0, 0}}, out);
    ASSERT_EQ(out.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(out[k].x, 5 + 10.0 * k / 3, 1e-9);
        EXPECT_NEAR(out[k].z, 2 * out[k].x, 1e-9);
    }
    // Shorter than the half spacing: the end point only, the start point
    // too for the first segment; 0.05 or less adds nothing.
    out.clear();
    t.manager.addPathSegment(t.handle, {{10, 10, 0, 0}, {12, 10, 0, 0}, {13, 10, 0, 0}, {13.04, 10, 0, 0}},
                             out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_DOUBLE_EQ(out[0].x, 10);
    EXPECT_DOUBLE_EQ(out[1].x, 12);
    EXPECT_DOUBLE_EQ(out[2].x, 13);
    // A bridge: start (3) and inside (1) points keep their own heights, the
    // end (4) starts the next draped segment at its own height.
    out.clear();
    t.manager.addPathSegment(t.handle, {{2, 2, 0, 0}, {4, 2, 7, 3}, {6, 2, 8, 1}, {8, 2, 9, 4}, {9, 2, 0, 0}},
                             out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_NEAR(out[0].z, 4, 1e-9);   // terrain at x = 2
    EXPECT_NEAR(out[1].z, 14, 1e-9);  // bridge start's own height 7, scaled
    EXPECT_NEAR(out[2].z, 14, 1e-9);  // appended as a point of the bridge
    EXPECT_NEAR(out[3].z, 16, 1e-9);
    EXPECT_NEAR(out[4].z, 18, 1e-9);  // bridge end, own height
    EXPECT_NEAR(out[5].z, 18, 1e-9);  // terrain at x = 9
    EXPECT_DOUBLE_EQ(out[4].x, 8);
}

TEST(LodTile, DrapedPointsOverMissingTerrainAreLeftOut) {
    std::vector<double> h(25, 5.0);
    for (int r = 0; r < 5; ++r) h[r * 5 + 2] = kNo;  // column 2 (x = 20) has no heights
    for (int r = 0; r < 5; ++r) h[r * 5 + 3] = kNo;
    TileWithData t(grid(5, 5, h, BBox3D(P3D(0, 0, 0), P3D(40, 40, 5))));
    std::vector<P3D> out;
    t.manager.addPathSegment(t.handle, {{0, 10, 0, 0}, {40, 10, 0, 0}}, out);
    ASSERT_FALSE(out.empty());
    for (const P3D& p : out) EXPECT_NE(p.z, kNo) << p.x;
    // x in [20, 30): all four samples missing.
    for (const P3D& p : out) EXPECT_FALSE(p.x >= 20 && p.x < 30) << p.x;
    EXPECT_DOUBLE_EQ(out.back().x, 40);
}

// Signed area of a triangle of samples (positive: counter-clockwise seen
// from above).
double area(const OGLHeightfieldMRTile::Sample& a, const OGLHeightfieldMRTile::Sample& b,
            const OGLHeightfieldMRTile::Sample& c) {
    return 0.5 * ((b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first));
}

struct MeshSum {
    double area = 0, negative = 0;
    int triangles = 0;
    std::set<std::pair<int, int>> used;
};

void add(MeshSum& sum, const OGLHeightfieldMRTile::Mesh& mesh) {
    for (const auto& strip : mesh.strips)
        for (size_t i = 2; i < strip.size(); ++i) {
            const double a = (i % 2 == 0) ? area(strip[i - 2], strip[i - 1], strip[i])
                                          : area(strip[i - 1], strip[i - 2], strip[i]);
            (a > 0 ? sum.area : sum.negative) += a;
            ++sum.triangles;
            for (size_t k = i - 2; k <= i; ++k) sum.used.insert(strip[k]);
        }
    for (const auto& t : mesh.triangles) {
        const double a = area(t[0], t[1], t[2]);
        (a > 0 ? sum.area : sum.negative) += a;
        ++sum.triangles;
        for (const auto& p : t) sum.used.insert(p);
    }
}

TEST(LodTile, InteriorAndBordersCoverTheTileFacingUp) {
    // 9 x 9 samples: 64 cells. With neighbours at the same level the five
    // meshes cover the tile exactly once; a border towards a coarser
    // neighbour covers its whole row of 8 cells. Every triangle is
    // counter-clockwise seen from above.
    TileWithData t(grid(9, 9, std::vector<double>(81, 1.0), BBox3D(P3D(0, 0, 0), P3D(8, 8, 1))));
    for (int same : {0, -1}) {
        MeshSum sum;
        add(sum, t.tile->interiorMesh());
        for (int side = 0; side < 4; ++side) add(sum, t.tile->borderMesh(side, same));
        EXPECT_DOUBLE_EQ(sum.negative, 0.0);
        EXPECT_DOUBLE_EQ(sum.area, 64.0);
    }
    for (int side = 0; side < 4; ++side)
        for (int levels : {1, 2, 3, 4}) {
            MeshSum sum;
            add(sum, t.tile->borderMesh(side, levels));
            EXPECT_DOUBLE_EQ(sum.negative, 0.0) << side << " " << levels;
            EXPECT_DOUBLE_EQ(sum.area, 8.0) << side << " " << levels;
        }
}

TEST(LodTile, CoarserNeighboursGetFansOnTheirOwnSamples) {
    TileWithData t(grid(33, 33, std::vector<double>(33 * 33, 1.0), BBox3D(P3D(0, 0, 0), P3D(32, 32, 1))));
    for (int side = 0; side < 4; ++side) {
        // Two levels coarser (s = 4): one wide fan triangle per four border
        // samples, and the outer line touched only at every fourth sample.
        const auto mesh = t.tile->borderMesh(side, 2);
        EXPECT_TRUE(mesh.strips.empty());
        int wide = 0;
        for (const auto& tri : mesh.triangles) {
            std::set<std::pair<int, int>> outer;
            for (const auto& p : tri) {
                const int along = (side == 0 || side == 1) ? p.second : p.first;
                const int across = (side == 0 || side == 1) ? p.first : p.second;
                const bool onOuter = (side == 0 || side == 3) ? across == 0 : across == 32;
                if (onOuter) {
                    EXPECT_EQ(along % 4, 0) << side;
                    outer.insert(p);
                }
            }
            if (outer.size() == 2) ++wide;
        }
        EXPECT_EQ(wide, 8) << side;
        EXPECT_EQ(mesh.triangles.size(), 8u + 32u) << side;
    }
}

TEST(LodTile, MissingHeightsCutHolesIntoStripsAndBorders) {
    std::vector<double> h(81, 1.0);
    h[4 * 9 + 4] = kNo;  // interior sample (4, 4)
    h[3 * 9 + 0] = kNo;  // west border sample (0, 3)
    TileWithData t(grid(9, 9, h, BBox3D(P3D(0, 0, 0), P3D(8, 8, 1))));
    MeshSum interior;
    add(interior, t.tile->interiorMesh());
    EXPECT_EQ(interior.used.count({4, 4}), 0u);
    // The strips of rows 3-4 and of rows 4-5 are split in two.
    EXPECT_EQ(t.tile->interiorMesh().strips.size(), 4u + 2u * 2u);
    for (int levels : {0, 1}) {
        MeshSum west;
        add(west, t.tile->borderMesh(0, levels));
        EXPECT_EQ(west.used.count({0, 3}), 0u) << levels;
        EXPECT_GT(west.triangles, 0);
    }
}

}  // namespace

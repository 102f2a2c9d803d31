// Level pictures of the pyramid textures without GL: edge access, the
// one-pixel rings of single textures and of segment grids, the opaque box
// and the segment boxes taken from a textured mesh.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <functional>

#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/MeshElement.h"
#include "terrain/texture/TexData.h"
#include "tests/support/TestData.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A texture whose level holds a w x h picture with pixel (x, y) (y from the
// bottom row) channel k = f(x, y, k).
void putLevel(OGTexData& t, int level, int w, int h, int channels,
              const std::function<uint8_t(int, int, int)>& f) {
    t.levelWidth.resize(TexMapInfo::kMaxLevels, 0);
    t.levelHeight.resize(TexMapInfo::kMaxLevels, 0);
    t.channels = channels;
    t.levelWidth[size_t(level)] = w;
    t.levelHeight[size_t(level)] = h;
    Bytes& p = t.images[size_t(level)];
    p.assign(size_t(w) * h * channels, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < channels; ++k) p[(size_t(y) * w + x) * channels + k] = f(x, y, k);
}

TEST(TexDataEdges, RowsAndColumnsOfALevel) {
    OGTexData t;
    // 3 x 2 RGB: pixel (x, y) = (10 x + y, 100 + x, 200 + y).
    putLevel(t, 0, 3, 2, 3, [](int x, int y, int k) {
        return uint8_t(k == 0 ? 10 * x + y : k == 1 ? 100 + x : 200 + y);
    });
    EXPECT_EQ(t.getFirstRow(0), (Bytes{0, 100, 200, 10, 101, 200, 20, 102, 200}));
    EXPECT_EQ(t.getLastRow(0), (Bytes{1, 100, 201, 11, 101, 201, 21, 102, 201}));
    EXPECT_EQ(t.getFirstColumn(0), (Bytes{0, 100, 200, 1, 100, 201}));
    EXPECT_EQ(t.getLastColumn(0), (Bytes{20, 102, 200, 21, 102, 201}));

    t.setLastColumn(0, Bytes{7, 7, 7, 8, 8, 8});
    t.setFirstRow(0, Bytes{1, 2, 3, 4, 5, 6, 9, 9, 9});
    EXPECT_EQ(t.getPixel(0, 2, 1), (std::array<float, 4>{8, 8, 8, 0}));
    EXPECT_EQ(t.getPixel(0, 2, 0), (std::array<float, 4>{9, 9, 9, 0}));  // the row came second
    EXPECT_EQ(t.getPixel(0, 1, 0), (std::array<float, 4>{4, 5, 6, 0}));
    EXPECT_EQ(t.getPixel(0, 1, 1), (std::array<float, 4>{11, 101, 201, 0}));

    // Bad levels, missing pictures and short buffers: nothing read or written.
    const Bytes before = t.images[0];
    for (int level : {-1, 1, 40, 1000}) {
        EXPECT_TRUE(t.getFirstRow(level).empty()) << level;
        EXPECT_TRUE(t.getLastColumn(level).empty()) << level;
        t.setFirstRow(level, Bytes(9, 1));
        t.setLastColumn(level, Bytes(6, 1));
    }
    t.setFirstRow(0, Bytes(8, 1));     // one byte short of 3 pixels
    t.setFirstColumn(0, Bytes(5, 1));  // one byte short of 2 pixels
    t.setLastRow(0, Bytes());
    EXPECT_EQ(t.images[0], before);

    // A level whose picture was freed after upload keeps its size but has no
    // pixels to hand out or overwrite.
    t.images[0].clear();
    EXPECT_TRUE(t.getLastRow(0).empty());
    t.setLastRow(0, Bytes(9, 1));
    EXPECT_TRUE(t.images[0].empty());
}

TEST(TexDataEdges, RingRepeatsTheOuterPixels) {
    OGTexData t;
    // 2 x 2 grey, bottom row 1 2, top row 3 4; level 1 the 1 x 1 picture 5.
    putLevel(t, 0, 2, 2, 1, [](int x, int y, int) { return uint8_t(1 + x + 2 * y); });
    putLevel(t, 1, 1, 1, 1, [](int, int, int) { return uint8_t(5); });
    t.addBorder(1);
    EXPECT_EQ(t.border, 1);
    EXPECT_EQ(t.levelWidth[1], 3);
    EXPECT_EQ(t.images[1], Bytes(9, 5));
    EXPECT_EQ(t.levelWidth[0], 2);  // the other level is left alone

    t.addBorder(-1);  // every level holding a picture: level 0 now, level 1 again
    EXPECT_EQ(t.levelWidth[0], 4);
    EXPECT_EQ(t.levelHeight[0], 4);
    EXPECT_EQ(t.images[0], (Bytes{1, 1, 2, 2,  //
                                  1, 1, 2, 2,  //
                                  3, 3, 4, 4,  //
                                  3, 3, 4, 4}));
    EXPECT_EQ(t.levelWidth[1], 5);
    EXPECT_EQ(t.levelWidth[2], 0);  // empty levels stay empty

    OGTexData empty;
    empty.addBorder(-1);
    empty.addBorder(3);
    EXPECT_EQ(empty.border, 0);
}

// A 3 x 2 grid of 2 x 2 RGB segments cut from one 6 x 4 picture whose pixel
// at column X and row Y (Y from the top, grid row 0 on top) is
// (10 X, 10 Y, level). After the seams every segment's ring must show the
// picture's pixel beyond its edge, clamped to the picture.
TEST(TexDataEdges, SeamRingsShowTheNeighbours) {
    constexpr int kColumns = 3, kRows = 2, kSide = 2;
    OGCTexData p;
    p.columns = kColumns;
    p.rows = kRows;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            auto s = std::make_unique<OGTexData>();
            for (int level = 0; level < 2; ++level) {
                const int side = kSide >> level;
                putLevel(*s, level, side, side, 3, [=](int x, int y, int k) {
                    const int X = c * side + x, Y = r * side + (side - 1 - y);
                    return uint8_t(k == 0 ? 10 * X : k == 1 ? 10 * Y : level);
                });
            }
            p.segments.push_back(std::move(s));
        }
    p.makeSeamBorders();
    EXPECT_EQ(p.border, 1);

    for (int level = 0; level < 2; ++level) {
        const int side = kSide >> level, maxX = kColumns * side - 1, maxY = kRows * side - 1;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const OGTexData* s = p.segment(c, r);
                ASSERT_EQ(s->levelWidth[size_t(level)], side + 2);
                ASSERT_EQ(s->levelHeight[size_t(level)], side + 2);
                EXPECT_EQ(s->border, 1);
                for (int y = -1; y <= side; ++y)
                    for (int x = -1; x <= side; ++x) {
                        const int X = std::clamp(c * side + x, 0, maxX);
                        const int Y = std::clamp(r * side + (side - 1 - y), 0, maxY);
                        const std::array<float, 4> want{float(10 * X), float(10 * Y), float(level), 0};
                        EXPECT_EQ(s->getPixel(level, x + 1, y + 1), want)
                            << "segment " << c << "/" << r << " level " << level << " at " << x << "," << y;
                    }
            }
    }

    // Hierarchical pyramids are left alone: a child, and a top whose
    // segments are pyramids of their own (filled by the loader thread).
    for (bool top : {false, true}) {
        OGCTexData h;
        h.isChild = !top;
        h.columns = 1;
        h.rows = 1;
        auto node = std::make_unique<OGCTexData>();
        node->isChild = true;
        putLevel(*node, 0, 2, 2, 1, [](int, int, int) { return uint8_t(1); });
        h.segments.push_back(std::move(node));
        h.addBorder(0);
        EXPECT_EQ(h.border, 0) << top;
        EXPECT_EQ(h.segment(0, 0)->levelWidth[0], 2) << top;
    }
}

TEST(TexDataEdges, SeamsSkipNeighboursOfAnotherSize) {
    // Two segments side by side; the right one's level 0 is a 4 x 4 fallback,
    // so neither takes the other's column, and the ring repeats its own.
    OGCTexData p;
    p.columns = 2;
    p.rows = 1;
    auto a = std::make_unique<OGTexData>(), b = std::make_unique<OGTexData>();
    putLevel(*a, 0, 2, 2, 1, [](int x, int, int) { return uint8_t(10 + x); });
    putLevel(*b, 0, 4, 4, 1, [](int x, int, int) { return uint8_t(50 + x); });
    p.segments.push_back(std::move(a));
    p.segments.push_back(std::move(b));
    p.makeSeamBorders();
    EXPECT_EQ(p.segment(0, 0)->getLastColumn(0), Bytes(4, 11));
    EXPECT_EQ(p.segment(1, 0)->getFirstColumn(0), Bytes(6, 50));
}

TEST(TexDataOpaqueBox, AlphaSpanStoredBoxAndFallbacks) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<std::pair<int, int>> opaque;  // pixels with alpha
        double u0, v0, u1, v1;
    };
    const Case cases[] = {
        {"two pixels", 5, 3, {{1, 1}, {3, 2}}, 0.25, 0.5, 0.75, 1.0},
        {"whole picture", 4, 4, {{0, 0}, {3, 3}}, 0.0, 0.0, 1.0, 1.0},
        {"one column wide", 1, 3, {{0, 1}}, 0.0, 0.5, 1.0, 0.5},
    };
    for (const Case& c : cases) {
        OGTexData t;
        t.format = GL_RGBA;
        putLevel(t, 0, c.w, c.h, 4, [&](int x, int y, int k) {
            if (k < 3) return uint8_t(200);
            for (auto [ox, oy] : c.opaque)
                if (ox == x && oy == y) return uint8_t(1);
            return uint8_t(0);
        });
        const BBox2D box = t.opaqueBox();
        EXPECT_DOUBLE_EQ(box.min.x, c.u0) << c.what;
        EXPECT_DOUBLE_EQ(box.min.y, c.v0) << c.what;
        EXPECT_DOUBLE_EQ(box.max.x, c.u1) << c.what;
        EXPECT_DOUBLE_EQ(box.max.y, c.v1) << c.what;
    }

    OGTexData clear;
    clear.format = GL_RGBA;
    putLevel(clear, 0, 3, 3, 4, [](int, int, int k) { return uint8_t(k < 3 ? 255 : 0); });
    EXPECT_GT(clear.opaqueBox().min.x, clear.opaqueBox().max.x);  // the empty box
    clear.storedOpaqueBox = BBox2D(P2D(0.1, 0.2), P2D(0.3, 0.4));
    EXPECT_DOUBLE_EQ(clear.opaqueBox().max.y, 0.4);

    OGTexData rgb;  // no alpha, or no picture in memory: the unit square
    putLevel(rgb, 0, 3, 3, 3, [](int, int, int) { return uint8_t(0); });
    EXPECT_DOUBLE_EQ(rgb.opaqueBox().max.x, 1.0);
    OGTexData freed;
    freed.format = GL_RGBA;
    freed.channels = 4;
    EXPECT_DOUBLE_EQ(freed.opaqueBox().min.y, 0.0);
    EXPECT_DOUBLE_EQ(freed.opaqueBox().max.y, 1.0);
}

// Vertices at the four texture corners of a 2 x 2 grid, one inside the first
// segment as the third vertex of its triangle, one with a texture coordinate
// outside the picture, and one used only by a deleted element.
Mesh3D* texturedMesh() {
    auto* mesh = new Mesh3D();
    auto* va = new GrVertexArray(0, GRV_TEXTURE, 3);
    const std::pair<P3D, P2D> vertices[] = {
        {P3D(0, 0, 0), P2D(0, 0)},           {P3D(10, 0, 1), P2D(1, 0)},
        {P3D(0, 10, 2), P2D(0, 1)},          {P3D(10, 10, 3), P2D(1, 1)},
        {P3D(5, 5, 9), P2D(0.25, 0.25)},     {P3D(99, 99, 99), P2D(1.5, 0.2)},
        {P3D(-50, -50, -50), P2D(0.9, 0.9)},
    };
    for (const auto& [position, texture] : vertices)
        va->addVertex(position, V3D(0, 0, 1), texture, RGBAColor(), 1.0f, 1.0f, 0);
    mesh->setVertexArray(va);
    mesh->elementList().append(mesh->newMeshEl3(0, 1, 4));
    mesh->elementList().append(mesh->newMeshEl3(2, 3, 5));
    MeshEl* gone = mesh->newMeshEl3(6, 3, 2);
    gone->deleted = 1;
    mesh->elementList().append(gone);
    return mesh;
}

void expectMeshBoxes(const OGCTexData& p) {
    ASSERT_EQ(p.boxes.size(), 4u);
    // Segment (0, 0) holds the first vertex and the third of its triangle.
    EXPECT_EQ(p.boxes[0].min, P3D(0, 0, 0));
    EXPECT_EQ(p.boxes[0].max, P3D(5, 5, 9));
    // u = 1 and v = 1 belong to the last column and row.
    EXPECT_EQ(p.boxes[1].min, P3D(10, 0, 1));
    EXPECT_EQ(p.boxes[1].max, P3D(10, 0, 1));
    EXPECT_EQ(p.boxes[2].max, P3D(0, 10, 2));
    // Neither the deleted element's vertex nor the origin is in the last box.
    EXPECT_EQ(p.boxes[3].min, P3D(10, 10, 3));
    EXPECT_EQ(p.boxes[3].max, P3D(10, 10, 3));
}

TEST(TexDataMeshBoxes, BoxesFromTheTextureCoordinates) {
    std::unique_ptr<Mesh3D> mesh(texturedMesh());
    OGCTexData p;
    p.columns = 2;
    p.rows = 2;
    p.boxes.assign(4, BBox3D());
    testing::internal::CaptureStdout();
    p.boxesFromMesh(*mesh);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Aus einem gegebenen Mesh die BBoxen berechnen\n");
    expectMeshBoxes(p);

    // A mesh without texture coordinates cannot say where its vertices lie.
    Mesh3D bare;
    auto* va = new GrVertexArray(0, 0, 3);
    va->AddVert(P3D(500, 500, 500));
    bare.setVertexArray(va);
    bare.elementList().append(bare.newMeshEl3(0, 0, 0));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    p.boxesFromMesh(bare);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    expectMeshBoxes(p);
}

TEST(TexDataMeshBoxes, LoadedFromAMeshFile) {
    test::TempDir dir;
    std::unique_ptr<Mesh3D> mesh(texturedMesh());
    ASSERT_NE(mesh->write(dir.file("terrain.msh").c_str(), 0), 0);

    OGCTexData p;
    p.boxes.assign(3, BBox3D(P3D(7, 7, 7), P3D(8, 8, 8)));  // replaced, not appended to
    testing::internal::CaptureStdout();
    ASSERT_TRUE(p.loadMeshBoxes(dir.file("terrain.msh"), 2, 2));
    EXPECT_NE(testing::internal::GetCapturedStdout().find(" Mesh laden und daraus dann  BBoxen berechnen\n"),
              std::string::npos);
    EXPECT_EQ(p.columns, 2);
    EXPECT_EQ(p.rows, 2);
    expectMeshBoxes(p);

    // Refused, changing nothing: a missing file, an empty grid, a grid other
    // than that of the segments already there.
    p.segments.resize(4);
    const struct {
        std::string file;
        int columns, rows;
    } refused[] = {{dir.file("missing.msh"), 2, 2},
                   {dir.file("terrain.msh"), 0, 2},
                   {dir.file("terrain.msh"), 2, -1},
                   {dir.file("terrain.msh"), 4, 1}};
    for (const auto& r : refused) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(p.loadMeshBoxes(r.file, r.columns, r.rows)) << r.columns << " x " << r.rows;
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ(p.columns, 2);
        expectMeshBoxes(p);
    }
}

}  // namespace

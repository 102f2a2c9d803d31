// The tiled paths of the mesh drawable against a fake texture manager of
// 4 x 2 tiles: binning triangles into tiles, cutting them at tile borders,
// tile updates and requests, and the shared-tile path.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <climits>
#include <cmath>
#include <set>

#include "GLTestSupport.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/MeshElement.h"
#include "render/DispOpenGL.h"
#include "render/Material.h"
#include "render/MeshDraw.h"
#include "tests/render/FakeTextureAccess.h"
#include "tests/support/KexCapture.h"

namespace {

// The drawable becomes the mesh's only holder.
void give(MeshDraw& drawable, Mesh3D* mesh, bool shared) {
    drawable.setMesh(mesh, nullptr, shared);
    RefCounter_release(mesh);
}

using Lists = std::vector<std::vector<int>>;

std::vector<int> binned(std::initializer_list<P2D> pts, int columns, int rows) {
    Lists lists(static_cast<std::size_t>(columns) * rows);
    const std::vector<P2D> p(pts);
    MeshDraw::binTriangle(p.data(), columns, rows, 9, lists);
    std::vector<int> tiles;
    for (std::size_t i = 0; i < lists.size(); ++i)
        if (!lists[i].empty()) tiles.push_back(static_cast<int>(i));
    return tiles;
}

TEST(MeshTiles, BinningPutsTrianglesIntoTheTilesTheyTouch) {
    struct Case {
        const char* what;
        std::initializer_list<P2D> points;
        int columns, rows;
        std::vector<int> tiles;  // y * columns + x
    } cases[] = {
        {"left of the texture", {P2D(-0.5, 0.1), P2D(-0.1, 0.9), P2D(-0.3, 0.5)}, 4, 1, {}},
        {"above the texture", {P2D(0.1, 1.5), P2D(0.9, 1.2), P2D(0.5, 1.01)}, 4, 2, {}},
        {"u from -0.5 to 0.3", {P2D(-0.5, 0.2), P2D(0.3, 0.5), P2D(-0.2, 0.8)}, 4, 1, {0, 1}},
        {"u = 1 in the last column", {P2D(0.6, 0.2), P2D(1.0, 0.4), P2D(0.8, 0.3)}, 2, 1, {1}},
        {"inside one tile", {P2D(0.3, 0.6), P2D(0.45, 0.7), P2D(0.35, 0.9)}, 4, 2, {5}},
        // An edge crossing the row boundary v = 0.5 at u = 0.55 widens both rows to column 2.
        {"thin diagonal", {P2D(0.1, 0.05), P2D(1.0, 0.95), P2D(0.12, 0.05)}, 4, 2, {0, 1, 2, 6, 7}},
        {"whole texture", {P2D(-1, -1), P2D(3, -1), P2D(-1, 3)}, 4, 2, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(binned(c.points, c.columns, c.rows), c.tiles);
    }
    // More than 500 rows: the row bounds grow with the grid.
    const std::vector<int> tall = binned({P2D(0.1, 0.0), P2D(0.2, 0.999), P2D(0.15, 0.5)}, 1, 600);
    EXPECT_EQ(tall.size(), 600u);
    EXPECT_EQ(tall.back(), 599);
}

// ---------------------------------------------------------------- drawing

// Positions are texture space (u, v, 0); the stored coordinate is what the
// area maps to (u, v).
Mesh3D* meshOf(const std::vector<P2D>& uv, const std::vector<std::array<int, 3>>& triangles,
               const std::function<P2D(P2D)>& stored) {
    auto* va = new GrVertexArray(static_cast<int>(uv.size()), 4 | 8);
    for (int i = 0; i < static_cast<int>(uv.size()); ++i) {
        va->setP3D(i, P3D(uv[i].x, uv[i].y, 0));
        va->setNormal(i, V3D(0, 0, 1));
        va->setTexCoord(i, stored(uv[i]));
    }
    auto* mesh = new Mesh3D();
    mesh->setVertexArray(va);
    for (const auto& t : triangles) mesh->elements.append(new MeshEl3(t[0], t[1], t[2]));
    return mesh;
}

class MeshTilesGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.ok());
        display.setCamera(Camera(P3D(0.5, 0.5, 5), P3D(0.5, 0.5, 0), V3D(0, 1, 0), 30, 30, 64, 64));
        MaterialManager& mm = MaterialManager::instance();
        handle = mm.findOrCreate("MeshTilesGL");
        mm.setAmbient(handle, 0, 0, 0, 1);
        mm.setDiffuse(handle, 0, 0, 0, 1);
        mm.setEmissive(handle, 0.25f, 0.25f, 0.25f, 1);
        mm.get(handle)->setTextureFileName("luftbild.mpf");
        drawable.setMaterial(materialField(handle));
        drawable.setDispManager(&display);
    }
    void TearDown() override {
        drawable.releaseGL();
        MaterialManager::instance().remove(handle);
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }

    // Draws the mesh straight into the target: the unit square fills it,
    // every piece adds its 0.25 grey (exactly once covered: 64).
    QImage drawAdditive(int code) {
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        drawable.renderMode = RenderMode(code);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        drawable.draw();
        glPopAttrib();
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        return target.image();
    }

    // Every pixel well inside the triangles has one coverage, every pixel well
    // outside none, and nothing is covered twice.
    void expectCoveredOnce(const QImage& image, const std::function<double(double, double)>& signedInside) {
        int inside = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const double u = (x + 0.5) / 64, v = 1.0 - (y + 0.5) / 64;
                const int grey = qRed(image.pixel(x, y));
                ASSERT_LE(grey, 66) << x << "," << y;
                const double d = signedInside(u, v);
                if (d > 1.5 / 64) {
                    ASSERT_NEAR(grey, 64, 2) << "hole at " << x << "," << y;
                    ++inside;
                } else if (d < -1.5 / 64) {
                    ASSERT_EQ(grey, 0) << x << "," << y;
                }
            }
        }
        EXPECT_GT(inside, 200);
    }

    test::GLTarget target{64, 64};
    DispOpenGL display;
    MeshDraw drawable;
    std::uint32_t handle = 0;
    test::FakeTextureAccess fake;
    test::ScopedTextureAccess scope{&fake};
    std::vector<GLuint> textures;
};

// Distance-like inside test of the triangle (a, b, c): positive inside.
double insideTriangle(P2D a, P2D b, P2D c, double u, double v) {
    auto edge = [&](P2D p, P2D q) {
        const double ex = q.x - p.x, ey = q.y - p.y, len = std::hypot(ex, ey);
        return (ex * (v - p.y) - ey * (u - p.x)) / len;
    };
    return std::min({edge(a, b), edge(b, c), edge(c, a)});
}

TEST_F(MeshTilesGL, PiecesOfCrossingTrianglesCoverThemExactlyOnceForEveryArea) {
    const P2D a(0.1, 0.1), b(0.9, 0.2), c(0.4, 0.95);
    struct AreaCase {
        const char* what;
        TexAreaMapping area;
        std::function<P2D(P2D)> stored;
    };
    TexAreaMapping direct, offsetScale, projective;
    offsetScale.direct = false;
    offsetScale.offset[0] = 0.5;
    offsetScale.scale[0] = 0.5;  // u = (s - 0.5) / 2
    offsetScale.offset[1] = -1.0;
    offsetScale.scale[1] = 2.0;  // v = (t + 1) * 2
    projective.axisAligned = false;
    projective.direct = false;
    const AreaCase areas[] = {
        {"direct", direct, [](P2D p) { return p; }},
        {"offset and scale", offsetScale, [](P2D p) { return P2D(2 * p.x + 0.5, p.y / 2 - 1); }},
        {"projective", projective, [](P2D p) { return p; }},
    };
    for (const AreaCase& ac : areas) {
        SCOPED_TRACE(ac.what);
        fake.area = ac.area;
        fake.updates.clear();
        drawable.releaseGL();
        MaterialManager::instance().get(handle)->texture = 0;
        give(drawable, meshOf({a, b, c}, {{0, 1, 2}}, ac.stored), false);
        const QImage image = drawAdditive(10);
        expectCoveredOnce(image, [&](double u, double v) { return insideTriangle(a, b, c, u, v); });
        // The triangle touches tiles (0..3, 0) and (0..2, 1) (its left edge
        // crosses v = 0.5 at u = 0.24): each is updated
        // once, rows counted from the top.
        std::set<std::pair<int, int>> updated;
        for (const auto& [x, y, level] : fake.updates) updated.insert({x, y});
        EXPECT_EQ(updated,
                  (std::set<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 0}, {1, 0}, {2, 0}}));
        EXPECT_EQ(fake.unloadAges.back(), 1);
    }
    EXPECT_EQ(fake.deleteLimits, (std::vector<int>{200, 200, 200}));
}

TEST_F(MeshTilesGL, TileSquaresInsideOneTriangleAreDrawnAloneAndTheRestOnce) {
    // Two big triangles covering the whole texture and beyond; the positions
    // turn the way the texture coordinates do, or the other way (mirrored
    // in x), or rise out of the plane z = 0.
    const P2D p0(-0.3, -0.3), p1(1.3, -0.3), p2(1.3, 1.3), p3(-0.3, 1.3);
    struct Case {
        const char* what;
        std::function<P3D(P2D)> position;
    } cases[] = {
        {"as the texture", [](P2D p) { return P3D(p.x, p.y, 0); }},
        {"mirrored", [](P2D p) { return P3D(1 - p.x, p.y, 0); }},
        {"sloping", [](P2D p) { return P3D(p.x, p.y, 0.4 * p.x - 0.2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawable.releaseGL();
        Mesh3D* m = meshOf({p0, p1, p2, p3}, {{0, 1, 2}, {0, 2, 3}}, [](P2D p) { return p; });
        for (int v = 0; v < 4; ++v)
            m->getVertexArray()->setP3D(v, c.position(m->getVertexArray()->getTexCoord(v)));
        give(drawable, m, false);
        const QImage image = drawAdditive(10);
        expectCoveredOnce(image, [](double u, double v) { return std::min({u, v, 1 - u, 1 - v}) + 1.0; });
        // Drawn twice from the compiled lists: the same picture.
        EXPECT_EQ(test::maxChannelDifference(drawAdditive(10), image), 0);
    }
}

TEST_F(MeshTilesGL, DegenerateTrianglesAreReportedAndDrawingGoesOn) {
    const P2D a(0.1, 0.1), b(0.9, 0.2), c(0.4, 0.95);
    // Triangle 1 is collinear in texture space across tile borders;
    // triangle 2 has a position at infinity, which the tessellator rejects.
    Mesh3D* m = meshOf({a, b, c, P2D(0.05, 0.3), P2D(0.5, 0.3), P2D(0.95, 0.3), P2D(0.6, 0.6)},
                       {{0, 1, 2}, {3, 4, 5}, {4, 6, 5}}, [](P2D p) { return p; });
    m->getVertexArray()->setP3D(6, P3D(INFINITY, 0.6, 0));
    m->getVertexArray()->setTexCoord(6, P2D(0.6, 0.9));
    give(drawable, m, false);
    test::KexCapture capture;
    const QImage image = drawAdditive(10);
    EXPECT_TRUE(capture.contains("degenerat"));
    bool tessReport = false;
    for (const auto& r : capture.reports())
        if (r.where == "MeshDraw::tessError" && r.level == 4) tessReport = true;
    EXPECT_TRUE(tessReport);
    // The good triangle is there.
    EXPECT_NEAR(qRed(image.pixel(int(0.45 * 64), 63 - int(0.5 * 64))), 64, 2);
}

TEST_F(MeshTilesGL, TiledPictureMatchesTheUntiledOne) {
    // A 64 x 32 picture, rows top-down; tiles of 16 x 16 texels.
    auto texel = [](int x, int y) {
        return std::array<unsigned char, 3>{(unsigned char)(x * 4), (unsigned char)(y * 8),
                                            (unsigned char)((x ^ y) * 8)};
    };
    auto upload = [&](int x0, int y0, int w, int h) {
        std::vector<unsigned char> pixels;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                for (unsigned char ch : texel(x, y)) pixels.push_back(ch);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        textures.push_back(name);
        return name;
    };
    const GLuint whole = upload(0, 0, 64, 32);
    GLuint tiles[4][2];  // [x][row from the top]
    for (int x = 0; x < 4; ++x)
        for (int r = 0; r < 2; ++r) tiles[x][r] = upload(16 * x, 16 * r, 16, 16);
    fake.bindHook = [&](int x, int y) { glBindTexture(GL_TEXTURE_2D, x < 0 ? whole : tiles[x][y]); };

    const P2D a(0.05, 0.1), b(0.95, 0.15), c(0.5, 0.97), d(0.02, 0.9);
    auto picture = [&](test::FakeTextureAccess::Kind kind) {
        fake.kind = kind;
        drawable.releaseGL();
        MaterialManager::instance().get(handle)->texture = 0;
        give(drawable, meshOf({a, b, c, d}, {{0, 1, 2}, {0, 2, 3}}, [](P2D p) { return p; }), false);
        glDisable(GL_BLEND);
        const QImage image = drawAdditive(12);
        return image;
    };
    const QImage untiled = picture(test::FakeTextureAccess::Standard);
    const QImage tiled = picture(test::FakeTextureAccess::Mpf);
    EXPECT_EQ(fake.bound.size(), 1u);  // the standard texture was bound once
    EXPECT_LT(test::meanChannelDifference(tiled, untiled), 1.0);
    EXPECT_TRUE(test::matchesReference(tiled, "mesh_tiled.png", 8));
}

TEST_F(MeshTilesGL, EcwTilesAreRequestedByVisibility) {
    fake.kind = test::FakeTextureAccess::Ecw;
    const P2D a(0.1, 0.1), b(0.9, 0.2), c(0.4, 0.95);
    give(drawable, meshOf({a, b, c}, {{0, 1, 2}}, [](P2D p) { return p; }), false);
    drawAdditive(10);
    ASSERT_EQ(fake.requests.size(), 8u);
    CMeshGrid* grid = MaterialManager::instance().meshGrid(handle);
    for (const auto& [x, y, priority] : fake.requests) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(priority, grid->level(x, 1 - y) == INT_MAX ? 0 : 2);
    }
}

TEST_F(MeshTilesGL, SharedTilePathResetsItsProvisionalCoordinates) {
    // Four triangles over a 4 x 2 world, tex coordinates not yet computed.
    Mesh3D* m = meshOf({P2D(0.2, 0.2), P2D(1.8, 0.3), P2D(0.5, 1.5), P2D(3.5, 1.7), P2D(2.6, 0.4)},
                       {{0, 1, 2}, {1, 4, 3}}, [](P2D) { return P2D(-1, -1); });
    give(drawable, m, true);
    drawable.boundsMin = P2D(0, 0);
    drawable.boundsMax = P2D(4, 2);
    drawAdditive(10);
    // Element 0 takes tile (0, 0) (vertex 0 inside), element 1 tile (1, 0)
    // (vertex 1 at x 1.8 inside): groups are tile index + 1.
    EXPECT_EQ(MeshDraw::elementGroup(m->element(0)), 1);
    EXPECT_EQ(MeshDraw::elementGroup(m->element(1)), 2);
    const GrVertexArray* va = m->getVertexArray();
    // Vertex 0 keeps its coordinate local to tile (0, 0) of 1 x 1 world units.
    EXPECT_NEAR(va->getTexCoord(0).x, 0.2, 1e-6);
    EXPECT_NEAR(va->getTexCoord(0).y, 0.2, 1e-6);
    // Vertex 1 lies inside tile (1, 0): local (0.8, 0.3).
    EXPECT_NEAR(va->getTexCoord(1).x, 0.8, 1e-6);
    // Vertex 2 (tile (0, 1)) and vertex 3 were only computed for the draw.
    EXPECT_EQ(va->getTexCoord(2), P2D(-1, -1));
    EXPECT_EQ(va->getTexCoord(3), P2D(-1, -1));
}

TEST_F(MeshTilesGL, ChangingTheDrawModeReleasesTheTileLists) {
    give(drawable,
         meshOf({P2D(0.1, 0.1), P2D(0.9, 0.2), P2D(0.4, 0.95)}, {{0, 1, 2}}, [](P2D p) { return p; }), false);
    drawAdditive(10);
    ASSERT_NE(drawable.tileLists, nullptr);
    drawable.setDrawMode(true);
    EXPECT_EQ(drawable.tileLists, nullptr);
    drawAdditive(10);
    ASSERT_NE(drawable.tileLists, nullptr);
    drawable.setDrawMode(true);  // the same value: nothing released
    EXPECT_NE(drawable.tileLists, nullptr);
    drawable.setDrawMode(false);
    EXPECT_EQ(drawable.tileLists, nullptr);
    // The shared-tile drawable keeps its lists.
    drawAdditive(10);
    drawable.sharedTiles = true;
    drawable.setDrawMode(true);
    EXPECT_NE(drawable.tileLists, nullptr);
    drawable.sharedTiles = false;
}

}  // namespace

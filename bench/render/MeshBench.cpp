// Tiled-texture mesh drawing: binning and clipping 100,000 small triangles
// on a 16 x 16 tile grid (the mesh drawable's tiled path with the GLU
// tessellator) beside Clipper clipping the same triangles against the tile
// squares and drawing them alike; and the element path in immediate mode
// beside a VBO draw of the same mesh.
#define GL_GLEXT_PROTOTYPES 1
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/MeshElement.h"
#include "render/DispOpenGL.h"
#include "render/Material.h"
#include "render/MeshDraw.h"
#include "render/RenderTexture.h"
#include "render/TextureAccess.h"

namespace {

constexpr int kTriangles = 100000;
constexpr int kTiles = 16;

// A texture of 16 x 16 tiles that binds nothing.
class GridTextures : public TextureAccess {
public:
    unsigned int createTexture(const TextureDesc&) override { return 1; }
    bool bindTexture(unsigned int, int) override { return true; }
    bool updateArea(unsigned int, int, int, int) override { return true; }
    void unloadUnused(int) override {}
    bool isMpfTexture(unsigned int) override { return true; }
    bool isEcwTexture(unsigned int) override { return false; }
    int getImageWidth(unsigned int) override { return kTiles; }
    int getImageHeight(unsigned int) override { return kTiles; }
    int textureWidth(unsigned int) override { return 256; }
    int textureHeight(unsigned int) override { return 256; }
    TexAreaMapping getActiveArea(unsigned int) override { return TexAreaMapping(); }
    void lockTile(unsigned int, int, int) override {}
    void unlockTile(unsigned int, int, int) override {}
    void requestTile(unsigned int, int, int, int) override {}
    bool keepsTiles(unsigned int) override { return false; }
    int coarsestLevel(unsigned int) override { return 4; }
    void deleteTextureObjects(int) override {}
};

// Small random triangles in the unit square (positions = texture space),
// about a sixth of a tile across, so that about a third cross tile borders.
// Their centres keep clear of the square's border, so that no corner is
// clamped onto it: three corners on one border would make a triangle without
// area, which the drawing reports.
std::vector<P2D> triangleCorners() {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> where(0.005, 0.995), offset(-0.005, 0.005);
    std::vector<P2D> corners;
    corners.reserve(3 * kTriangles);
    for (int i = 0; i < kTriangles; ++i) {
        const P2D c(where(rng), where(rng));
        for (int k = 0; k < 3; ++k) corners.emplace_back(c.x + offset(rng), c.y + offset(rng));
    }
    return corners;
}

Mesh3D* meshOf(const std::vector<P2D>& corners) {
    const int n = static_cast<int>(corners.size());
    auto* va = new GrVertexArray(n, 4 | 8);
    for (int i = 0; i < n; ++i) {
        va->setP3D(i, P3D(corners[i].x, corners[i].y, 0));
        va->setNormal(i, V3D(0, 0, 1));
        va->setTexCoord(i, corners[i]);
    }
    auto* mesh = new Mesh3D();
    mesh->setVertexArray(va);
    for (int i = 0; i + 2 < n; i += 3) mesh->elements.append(new MeshEl3(i, i + 1, i + 2));
    return mesh;
}

// The 256 x 256 target showing the unit square, cleared for a frame.
void clearUnitSquare() {
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

struct Scene {
    explicit Scene(Mesh3D* mesh) : target(256, 256) {
        ok = target.Initialize() && target.BeginCapture();
        display.setCamera(Camera(P3D(0.5, 0.5, 3), P3D(0.5, 0.5, 0), V3D(0, 1, 0), 20, 20, 256, 256));
        handle = MaterialManager::instance().findOrCreate("bench");
        drawable.setMaterial(materialField(handle));
        drawable.setDispManager(&display);
        drawable.setMesh(mesh, nullptr, false);
        RefCounter_release(mesh);
    }
    ~Scene() {
        drawable.releaseGL();
        MaterialManager::instance().remove(handle);
        if (ok) target.EndCapture();
    }
    void frame() {
        clearUnitSquare();
        drawable.draw();
        glFinish();
    }
    RenderTexture target;
    bool ok = false;
    DispOpenGL display;
    MeshDraw drawable;
    std::uint32_t handle = 0;
};

void BM_TiledPathBinAndClip(benchmark::State& state) {
    GridTextures textures;
    setTextureAccess(&textures);
    {
        Scene scene(meshOf(triangleCorners()));
        if (!scene.ok) {
            state.SkipWithError("no offscreen target");
            setTextureAccess(nullptr);
            return;
        }
        MaterialManager::instance().get(scene.handle)->setTextureFileName("bench.mpf");
        scene.drawable.renderMode = RenderMode(10);
        // Combine vertices one frame makes (the list is freed in bulk past
        // 100,000, at the end of a frame: then the next frame counts).
        int before = MeshDraw::combineVertexCount();
        scene.frame();
        if (MeshDraw::combineVertexCount() < before) {
            before = MeshDraw::combineVertexCount();
            scene.drawable.releaseGL();
            scene.frame();
        }
        const int perFrame = MeshDraw::combineVertexCount() - before;
        for (auto _ : state) {
            scene.drawable.releaseGL();  // bin and clip again every frame
            scene.frame();
        }
        state.counters["combinePerFrame"] = perFrame;
        state.counters["triangles"] = kTriangles;
    }
    setTextureAccess(nullptr);
}
BENCHMARK(BM_TiledPathBinAndClip)->Unit(benchmark::kMillisecond);

// The peer does the same work with Clipper in place of the tessellator: it
// bins the triangles into the tiles their bounds touch, draws a triangle
// lying inside its tile as it is and clips one crossing the tile's border to
// the tile square, and compiles each tile's triangles and pieces (with
// tile-local texture coordinates and the normal) into a display list that
// runs as it compiles, as the tiled path does. Both sides draw into the same
// target, so that the drawing costs them alike and the ratio is the one of
// binning and clipping.
void BM_ClipperTileSquares(benchmark::State& state) {
    const std::vector<P2D> corners = triangleCorners();
    constexpr double kScale = 1 << 24;
    RenderTexture target(256, 256);
    if (!target.Initialize() || !target.BeginCapture()) return state.SkipWithError("no offscreen target");
    const GLuint lists = glGenLists(kTiles * kTiles);
    std::size_t pieces = 0;
    std::vector<std::vector<int>> bins(static_cast<std::size_t>(kTiles) * kTiles);
    auto frame = [&] {
        clearUnitSquare();
        pieces = 0;
        for (auto& bin : bins) bin.clear();
        for (int t = 0; t < kTriangles; ++t) {
            const P2D* c = &corners[static_cast<std::size_t>(3 * t)];
            const double x0 = std::min({c[0].x, c[1].x, c[2].x}), x1 = std::max({c[0].x, c[1].x, c[2].x});
            const double y0 = std::min({c[0].y, c[1].y, c[2].y}), y1 = std::max({c[0].y, c[1].y, c[2].y});
            const int cx0 = std::min(kTiles - 1, static_cast<int>(x0 * kTiles));
            const int cx1 = std::min(kTiles - 1, static_cast<int>(x1 * kTiles));
            const int cy0 = std::min(kTiles - 1, static_cast<int>(y0 * kTiles));
            const int cy1 = std::min(kTiles - 1, static_cast<int>(y1 * kTiles));
            for (int y = cy0; y <= cy1; ++y)
                for (int x = cx0; x <= cx1; ++x) bins[static_cast<std::size_t>(y) * kTiles + x].push_back(t);
        }
        ClipperLib::Clipper clipper;
        ClipperLib::Paths result;
        for (int y = 0; y < kTiles; ++y) {
            for (int x = 0; x < kTiles; ++x) {
                auto vertex = [&](double px, double py) {
                    glTexCoord2f(static_cast<float>(px * kTiles - x), static_cast<float>(py * kTiles - y));
                    glNormal3f(0.0f, 0.0f, 1.0f);
                    glVertex3f(static_cast<float>(px), static_cast<float>(py), 0.0f);
                };
                glNewList(lists + static_cast<GLuint>(y * kTiles + x), GL_COMPILE_AND_EXECUTE);
                const auto a = static_cast<ClipperLib::cInt>(x * kScale / kTiles);
                const auto b = static_cast<ClipperLib::cInt>((x + 1) * kScale / kTiles);
                const auto d = static_cast<ClipperLib::cInt>(y * kScale / kTiles);
                const auto e = static_cast<ClipperLib::cInt>((y + 1) * kScale / kTiles);
                const ClipperLib::Path square = {{a, d}, {b, d}, {b, e}, {a, e}};
                bool run = false;
                for (int t : bins[static_cast<std::size_t>(y) * kTiles + x]) {
                    const P2D* c = &corners[static_cast<std::size_t>(3 * t)];
                    ClipperLib::Path triangle;
                    bool inside = true;
                    for (int k = 0; k < 3; ++k) {
                        const double u = c[k].x * kTiles - x, v = c[k].y * kTiles - y;
                        if (u < 0 || u > 1 || v < 0 || v > 1) inside = false;
                        triangle.emplace_back(static_cast<ClipperLib::cInt>(c[k].x * kScale),
                                              static_cast<ClipperLib::cInt>(c[k].y * kScale));
                    }
                    if (inside) {
                        if (!run) glBegin(GL_TRIANGLES);
                        run = true;
                        for (int k = 0; k < 3; ++k) vertex(c[k].x, c[k].y);
                        ++pieces;
                        continue;
                    }
                    if (run) glEnd();
                    run = false;
                    clipper.Clear();
                    clipper.AddPath(triangle, ClipperLib::ptSubject, true);
                    clipper.AddPath(square, ClipperLib::ptClip, true);
                    clipper.Execute(ClipperLib::ctIntersection, result);
                    for (const ClipperLib::Path& piece : result) {
                        glBegin(GL_TRIANGLE_FAN);
                        for (const ClipperLib::IntPoint& p : piece)
                            vertex(static_cast<double>(p.X) / kScale, static_cast<double>(p.Y) / kScale);
                        glEnd();
                        ++pieces;
                    }
                }
                if (run) glEnd();
                glEndList();
            }
        }
        glFinish();
    };
    for (auto _ : state) frame();
    benchmark::DoNotOptimize(pieces);
    state.counters["pieces"] = static_cast<double>(pieces);
    glDeleteLists(lists, kTiles * kTiles);
    target.EndCapture();
}
BENCHMARK(BM_ClipperTileSquares)->Unit(benchmark::kMillisecond);

// A 300 x 300 grid of quads (180,000 triangles) with normals.
Mesh3D* gridMesh() {
    constexpr int n = 301;
    auto* va = new GrVertexArray(n * n, 4);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = double(i) / (n - 1), y = double(j) / (n - 1);
            va->setP3D(j * n + i, P3D(x, y, 0.05 * std::sin(20 * x) * std::cos(17 * y)));
            va->setNormal(j * n + i, V3D(0, 0, 1));
        }
    auto* mesh = new Mesh3D();
    mesh->setVertexArray(va);
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i;
            mesh->elements.append(new MeshEl3(a, a + 1, a + n + 1));
            mesh->elements.append(new MeshEl3(a, a + n + 1, a + n));
        }
    return mesh;
}

void BM_ElementPathImmediate(benchmark::State& state) {
    Scene scene(gridMesh());
    if (!scene.ok) return state.SkipWithError("no offscreen target");
    scene.drawable.renderMode = RenderMode(11);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    for (auto _ : state) scene.frame();
    state.counters["triangles"] = scene.drawable.mesh()->elementCount();
}
BENCHMARK(BM_ElementPathImmediate)->Unit(benchmark::kMillisecond);

void BM_ElementPathVBO(benchmark::State& state) {
    Scene scene(gridMesh());
    if (!scene.ok) return state.SkipWithError("no offscreen target");
    const Mesh3D* mesh = static_cast<const Mesh3D*>(scene.drawable.mesh());
    const GrVertexArray* va = mesh->getVertexArray();
    std::vector<GLuint> indices;
    for (int i = 0; i < mesh->elementCount(); ++i)
        for (int k = 0; k < 3; ++k) indices.push_back(static_cast<GLuint>(mesh->element(i)->getVertex(k)));
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(sizeof(float)) * va->getNumValues() * va->getNumVertices(),
                 va->getValues(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = static_cast<GLsizei>(sizeof(float)) * va->getNumValues();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glShadeModel(GL_SMOOTH);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, nullptr);
        glNormalPointer(
            GL_FLOAT, stride,
            reinterpret_cast<const void*>(static_cast<std::size_t>(va->getNormalOffset()) * sizeof(float)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glFinish();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
}
BENCHMARK(BM_ElementPathVBO)->Unit(benchmark::kMillisecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Binning and clipping 10^5 triangles into tiles", "BM_TiledPathBinAndClip",
           "BM_ClipperTileSquares", 2.0);
BENCH_PEER("Mesh element path, immediate mode beside a VBO", "BM_ElementPathImmediate", "BM_ElementPathVBO",
           3.0);

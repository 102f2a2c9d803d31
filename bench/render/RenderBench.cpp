// Picking among 5,000 drawables (selection mode beside a colour-id pass) and
// a 4960 x 3508 poster rendered in tiles (beside OSMesa drawing the same
// scene in one buffer, bench_render_osmesa).
#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"

#include <GL/gl.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

#include "BenchScene.h"
#include "render/DispOpenGL.h"
#include "render/DrawableObject.h"
#include "render/GLFormat.h"
#include "render/ProjectiveCamera.h"
#include "render/RenderTexture.h"
#include "render/TrAction.h"

namespace {

// A small square; in the colour-id pass (render code 100) it is drawn in
// the colour that encodes its number.
class Tile : public DrawableObject {
public:
    Tile(int number, double x, double y) : number_(number) {
        boundingBox = BBox3D(P3D(x, y, 0.0), P3D(x + 0.8, y + 0.8, (number % 7) * 0.1));
        pickable = true;
    }
    void draw() override {
        if (!visible) return;
        if (renderMode.code == 100)
            glColor3ub(static_cast<GLubyte>(number_ & 0xFF), static_cast<GLubyte>((number_ >> 8) & 0xFF),
                       static_cast<GLubyte>((number_ >> 16) & 0xFF));
        else
            glColor3f(0.3f + (number_ % 5) * 0.1f, 0.5f, 0.7f);
        const P3D& a = boundingBox.min;
        const P3D& b = boundingBox.max;
        glBegin(GL_QUADS);
        glVertex3d(a.x, a.y, b.z);
        glVertex3d(b.x, a.y, b.z);
        glVertex3d(b.x, b.y, b.z);
        glVertex3d(a.x, b.y, b.z);
        glEnd();
    }

private:
    int number_;
};

constexpr int kColumns = 100;
constexpr int kRows = 50;
constexpr int kSize = 512;

struct PickScene {
    PickScene() : target(kSize, kSize) {
        ok = target.Initialize() && target.BeginCapture();
        display.setCamera(Camera(P3D(50, 25, 120), P3D(50, 25, 0), V3D(0, 1, 0), 25, 25, kSize, kSize));
        for (int i = 0; i < kColumns * kRows; ++i) {
            tiles.push_back(std::make_unique<Tile>(i, i % kColumns, i / kColumns));
            display.addDrawable(tiles.back().get(), 1);
        }
    }
    ~PickScene() {
        for (auto& t : tiles) display.removeDrawable(t.get());
        if (ok) target.EndCapture();
    }
    RenderTexture target;
    bool ok = false;
    DispOpenGL display;
    std::vector<std::unique_ptr<Tile>> tiles;
};

void BM_PickSelectionMode(benchmark::State& state) {
    PickScene scene;
    if (!scene.ok) {
        state.SkipWithError("no offscreen target");
        return;
    }
    int found = 0;
    for (auto _ : state) {
        DrawableObject* hit = scene.display.pick(kSize / 2 + 3, kSize / 2 + 3);
        found += hit != nullptr;
    }
    state.counters["found"] = found / static_cast<double>(state.iterations());
    state.counters["drawables"] = kColumns * kRows;
}
BENCHMARK(BM_PickSelectionMode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The peer: every drawable in its id colour (code 100, no lighting, no
// dithering), one pixel read back.
void BM_PickColourId(benchmark::State& state) {
    PickScene scene;
    if (!scene.ok) {
        state.SkipWithError("no offscreen target");
        return;
    }
    for (auto& t : scene.tiles) t->setRenderMode(RenderMode(100));
    int found = 0;
    for (auto _ : state) {
        scene.display.renderPass(1);
        glDisable(GL_DITHER);
        unsigned char rgb[3] = {255, 255, 255};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(kSize / 2 + 3, kSize - (kSize / 2 + 3), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        const int id = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
        found += id < kColumns * kRows;
    }
    state.counters["found"] = found / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PickColourId)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The height field; pieces outside the current tile's view are skipped.
class SceneDrawable : public DrawableObject {
public:
    SceneDrawable() { initEachDisplay = true; }
    void initGL() override {
        if (light_) return;
        light_ = bench::buildLightList();
        chunks_ = bench::buildChunks();
    }
    void draw() override {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        view_.glCamera.halfWidth = viewport[2] / 2;
        view_.glCamera.halfHeight = viewport[3] / 2;
        view_.glCamera.readGLMatrices();
        glCallList(light_);
        int x0, y0, x1, y1;
        for (const bench::Chunk& c : chunks_) {
            const BBox3D box(P3D(c.min[0], c.min[1], c.min[2]), P3D(c.max[0], c.max[1], c.max[2]));
            if (view_.projectBox(box, x0, y0, x1, y1)) glCallList(c.list);
        }
    }

private:
    GLuint light_ = 0;
    std::vector<bench::Chunk> chunks_;
    ProjectiveCamera view_{1};
};

constexpr int kPosterWidth = 4960;
constexpr int kPosterHeight = 3508;

// The poster through the tiled renderer as the 3D view makes its pictures:
// the display and the offscreen target of the picture's size, so the tiles
// are as large as the target (here one), read straight into the picture.
void BM_PosterTiled(benchmark::State& state) {
    RenderTexture target(kPosterWidth, kPosterHeight);
    if (!target.Initialize() || !target.BeginCapture()) {
        state.SkipWithError("no offscreen target");
        return;
    }
    DispOpenGL display;
    Camera camera(P3D(bench::kEye[0], bench::kEye[1], bench::kEye[2]),
                  P3D(bench::kPoi[0], bench::kPoi[1], bench::kPoi[2]), V3D(0, 0, 1), bench::kHalfFovY,
                  bench::kHalfFovY, kPosterWidth, kPosterHeight);
    const float distance = camera.distance;
    camera.setClip(static_cast<float>(bench::kNear) - distance, static_cast<float>(bench::kFar) - distance);
    display.setCamera(camera);
    display.setBackgroundColour(0.6f, 0.7f, 0.9f);
    SceneDrawable scene;
    display.addDrawable(&scene, 1);
    QImage poster(kPosterWidth, kPosterHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&poster);
        auto* action = new OffscreenAction3D;
        action->init(&display, &painter, kPosterWidth, kPosterHeight, 0, 0, nullptr);
        action->renderTarget = &target;
        display.addAction(action);
        display.display();
        display.removeAction(action);
        delete action;
        painter.end();
        benchmark::DoNotOptimize(poster.constBits());
    }
    display.removeDrawable(&scene);
    state.counters["Mpixel"] = kPosterWidth * kPosterHeight / 1e6;
    if (const char* file = std::getenv("GLIDORA_BENCH_POSTER")) poster.save(file);
    target.EndCapture();
}
BENCHMARK(BM_PosterTiled)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The peer of the tiled poster, OSMesa drawing the same scene in one buffer,
// runs in a program of its own (its GL and the system's cannot share a
// process): each repetition here is one run of that program, whose time per
// poster stands as this benchmark's.
void BM_PosterOSMesa(benchmark::State& state) {
    for (auto _ : state) {
        QProcess peer;
        peer.start(QStringLiteral(GLIDORA_OSMESA_POSTER_BENCH),
                   {QStringLiteral("--benchmark_format=json"), QStringLiteral("--benchmark_min_time=1")});
        if (!peer.waitForFinished(300000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
            return state.SkipWithError("the OSMesa poster program failed");
        const QJsonArray runs = QJsonDocument::fromJson(peer.readAllStandardOutput()).object()["benchmarks"].toArray();
        if (runs.isEmpty() || runs[0].toObject()["time_unit"].toString() != QStringLiteral("ms"))
            return state.SkipWithError("no time from the OSMesa poster program");
        state.SetIterationTime(runs[0].toObject()["real_time"].toDouble() / 1e3);
    }
    state.counters["Mpixel"] = kPosterWidth * kPosterHeight / 1e6;
}
BENCHMARK(BM_PosterOSMesa)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// The display engine's benchmarks draw through Qt's OpenGL contexts: the
// application object comes before them and stays to the end.
void bench::prepareProgram(int& argc, char** argv) {
    prepareOpenGL();
    new QApplication(argc, argv);
}

BENCH_PEER("Poster of 4960 x 3508 pixels in tiles, beside OSMesa in one buffer", "BM_PosterTiled",
           "BM_PosterOSMesa", 1.5);

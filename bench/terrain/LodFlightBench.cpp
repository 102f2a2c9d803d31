// A flight over the demo terrain: 300 frames at 800 x 600 along a fixed
// camera path, the 3D terrain quadtree over the height field with the map
// set as texture. Figures: the camera pass per 1,000 nodes, frames per
// second while data loads and once the tiles are compiled, tile and texture
// loads per frame. The texture budget is the program's for this machine;
// within it the second pass over the path loads no texture, which the
// benchmark checks. glmark2 on the same display calibrates the machine (no
// packaged program draws this terrain).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QGuiApplication>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "app/startup/Startup.h"
#include "render/DispManager.h"
#include "render/GLFormat.h"
#include "render/RenderTexture.h"
#include "terrain/core/MemoryStatus.h"
#include "terrain/demo/DemoTerrain.h"
#include "terrain/files/FileManager.h"
#include "terrain/lod/MRModelManager.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "terrain/texture/TextureManager.h"
#include "tests/terrain/LodTestSupport.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kFrames = 300;

// The static pointer makes repeated calls create one application only. prepareOpenGL comes before
// the constructor, and argc and argv are static because QGuiApplication keeps referring to them
// for as long as it lives.
void ensureApplication() {
    static QGuiApplication* app = [] {
        prepareOpenGL();
        static int argc = 1;
        static char name[] = "bench_terrain";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// The demo terrain, written once per run into a scratch folder.
const std::string& demoFolder() {
    static const std::string folder = [] {
        // The process id in the name keeps two runs at the same time out of each other's folder.
        const std::string dir =
            (std::filesystem::temp_directory_path() / ("glidora-lod-bench-" + std::to_string(getpid())))
                .string();
        DemoTerrainNames names;
        DemoTerrainSizes sizes;
        sizes.heightSamples = 256;
        sizes.pyramidPixels = 512;
        sizes.pyramidSegment = 256;
        sizes.overviewPixels = 128;
        std::string error;
        std::fflush(stdout);
        // A failure is only printed here and the path is returned all the same; the flight reports
        // its own error if it then cannot open the height field.
        if (!writeDemoTerrain(dir, names, sizes, &error))
            std::fprintf(stderr, "demo terrain: %s\n", error.c_str());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(demoFolder(), ec);
        });
        return dir;
    }();
    return folder;
}

// Counts tile requests by stepping in front of the base class, which still does the work. A
// request counts when it is made, whatever comes of it, and the total runs on through both
// flights, so fly takes differences.
class CountingModel : public HeightfieldMRModel {
public:
    bool requestTile(const std::string& name, CTileFileResource::Future& future) override {
        ++requests;
        return HeightfieldMRModel::requestTile(name, future);
    }
    long requests = 0;
};

// The demo data's fixed flight, with the view's clip values.
Camera flightCamera(int frame) {
    // The path is computed once and then only copied from, so setting clip values on the copy
    // leaves it unchanged. The frame is used as an index without a check and has to stay within 0
    // to kFrames - 1.
    static const std::vector<Camera> path = demoFlightPath(kFrames, kWidth, kHeight);
    Camera c = path[size_t(frame)];
    double nearDistance, farDistance;
    displayDepthRange(c, nearDistance, farDistance);
    c.setClip(float(nearDistance), float(farDistance));
    return c;
}

// Counts the node itself and everything below it, inner nodes as well as leaves: a root with four
// childless children gives 5, one more full level gives 21. Relies on a node with children having
// all four.
int countNodes(const QuadNode* n) {
    int count = 1;
    if (n->hasChildren())
        for (int i = 0; i < 4; ++i) count += countNodes(n->child(i));
    return count;
}

// The calling thread's processor time: the pass without the time other
// programs on the machine take the processor away from it.
double threadSeconds() {
    // Covers the calling thread alone; work done on other threads does not show in this figure.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Running sums over all frames and iterations. Nothing is averaged until the counters are filled
// in after the loop, which divides by nodes, frames or runs as each figure needs.
struct FlightFigures {
    double passSeconds = 0, passCpuSeconds = 0, drawSeconds = 0, nodes = 0, frameSeconds = 0;
    long tileLoads = 0, textureLoads = 0, texturesLoadedAgain = 0;
};

void BM_TerrainFlight(benchmark::State& state) {
    ensureApplication();
    const DemoTerrainNames names;
    const std::string folder = demoFolder() + "/";
    RenderTexture target(kWidth, kHeight);
    // Everything drawn below goes into this offscreen target, so capture begins before the first
    // GL call of the flight and ends after the last iteration.
    if (!target.Initialize() || !target.BeginCapture()) return state.SkipWithError("no offscreen target");
    // The budget the program sets at its start.
    setTextureMemoryBudget(int64_t(Startup::textureBudgetFor(getTotalPhysicalMemory())));

    FlightFigures loading, compiled;
    double staticReadBack = 0, staticGiven = 0;
    for (auto _ : state) {
        // Model and manager are new in each iteration, so the first flight starts without the
        // previous tree. They are declared before the mediator that points to them and are
        // therefore destroyed after it.
        CountingModel model;
        MRModelManager manager;
        if (!model.open(folder + names.heightField, true, 1, INT_MAX))
            return state.SkipWithError("no height field");
        CFileManager* files = CFileManager::instance();
        FileHandle qtf;
        files->openFile(qtf, folder + names.tileSet);
        const BBox3D qt = model.getQuadtreeBBox(), mb = model.getModelBBox();
        manager.setModel(&model);
        // The terrain works in coordinates that start at the lower corner of the quadtree box. The
        // manager is told that corner, and both boxes below are shifted by it: a box from x = 1000
        // to 5000 becomes 0 to 4000. The shifts have to agree, or quads and heights would no
        // longer lie over each other.
        manager.setOrigin(qt.min.x, qt.min.y);
        const BBox2D local(P2D(0, 0), P2D(qt.max.x - qt.min.x, qt.max.y - qt.min.y));
        QuadTreeMediator terrain(&manager, new QuadNode(Quad(local), 0, nullptr));
        terrain.setBBox(local);
        terrain.setModelBBox(BBox2D(P2D(mb.min.x - qt.min.x, mb.min.y - qt.min.y),
                                    P2D(mb.max.x - qt.min.x, mb.max.y - qt.min.y)));
        terrain.setMaxDepth(model.maxDepth());
        terrain.maxTextureDepth = files->getMaxQuadtreeDepth(qtf);
        terrain.realDataDepth = model.realDepth();
        terrain.textureTileWidth = terrain.textureTileHeight = files->getTileWidth(qtf);
        terrain.textureOwnerKey = 1;
        terrain::TextureDesc desc;
        desc.set(folder + names.tileSet, 1, 255, 0, false, true, false, terrain::TextureDesc::kImage);
        terrain.setTextureDesc(desc);
        CTextureManager* textures = CTextureManager::instance();

        // Flies the whole path once and adds its figures to f. The request and load counters are
        // never reset, so their values at the start are kept and only the growth during this
        // flight is added.
        auto fly = [&](FlightFigures& f) {
            const long tilesBefore = model.requests;
            const int64_t texturesBefore = textures->textureLoads();
            const int64_t againBefore = textures->texturesLoadedAgain();
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kFrames; ++i) {
                const Camera camera = flightCamera(i);
                glViewport(0, 0, kWidth, kHeight);
                glClearColor(0.6f, 0.75f, 0.95f, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glEnable(GL_DEPTH_TEST);
                const auto passStart = std::chrono::steady_clock::now();
                // The processor clock is read inside the span of the wall clock, at the start and
                // at the end, so the wall time includes both readings and the processor time
                // neither.
                const double passCpuStart = threadSeconds();
                terrain.cameraChanged(camera);
                f.passCpuSeconds += threadSeconds() - passCpuStart;
                f.passSeconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - passStart).count();
                // Counted between the two timed spans, so walking the tree burdens neither the
                // pass nor the draw figure; it does count in the frame time.
                f.nodes += countNodes(terrain.root());
                const float light[4] = {0.3f, 0.4f, 1.0f, 0.0f};
                // The fourth component 0 makes this a directional light. GL transforms the
                // position by the modelview matrix current at this call, so it is given anew in
                // every frame.
                glLightfv(GL_LIGHT0, GL_POSITION, light);
                glEnable(GL_LIGHT0);
                const auto drawStart = std::chrono::steady_clock::now();
                terrain.draw();
                // Waits until GL has carried out the drawing; without it the span could end with
                // commands merely queued.
                glFinish();
                f.drawSeconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - drawStart).count();
            }
            // Spans the entire loop, clearing and node counting included, so the frames per second
            // derived from it are lower than pass and draw times alone would suggest.
            f.frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            f.tileLoads += model.requests - tilesBefore;
            f.textureLoads += long(textures->textureLoads() - texturesBefore);
            f.texturesLoadedAgain += long(textures->texturesLoadedAgain() - againBefore);
        };
        fly(loading);
        // Let the last requests arrive, then fly the same path again.
        for (int i = 0; i < 200 && terrain.isIncomplete(); ++i) {
            // At most 200 rounds, so a tile that never arrives cannot hang the benchmark. Loads
            // made here fall between the two flights and appear in neither one's figures.
            terrain.cameraChanged(flightCamera(kFrames - 1));
            terrain.draw();
        }
        fly(compiled);
        // Passes over the settled tree of one camera of the path: with the
        // matrices read back from GL (as the views do) and with the same
        // matrices handed in, which leaves the walk over the nodes alone.
        for (bool readBack : {true, false}) {
            const Camera camera = flightCamera(kFrames / 2);
            terrain.readGLMatrices = true;
            // One pass outside the timing brings the tree to this camera, so the 50 timed ones
            // start from the same state in both variants.
            terrain.cameraChanged(camera);
            // Both are summed over the 50 passes and turned into microseconds per 1,000 nodes:
            // 0.004 s for 50 passes over 400 nodes is 4000 us for 20 thousand nodes, so 200.
            double seconds = 0, nodes = 0;
            for (int i = 0; i < 50; ++i) {
                const auto start = std::chrono::steady_clock::now();
                if (readBack)
                    terrain.cameraChanged(camera);
                else
                    lodtest::pass(terrain, camera, camera.nearClip, camera.farClip);
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                nodes += countNodes(terrain.root());
            }
            (readBack ? staticReadBack : staticGiven) += 1e6 * seconds / (nodes / 1000.0);
        }
        terrain.readGLMatrices = true;
        // The texture manager is a shared instance that outlives this iteration, so the terrain
        // gives up its textures explicitly before it goes out of scope.
        terrain.releaseTextures();
        terrain.deleteSubtrees();
    }
    target.EndCapture();
    const double runs = double(state.iterations());
    auto& c = state.counters;
    // Total time over total nodes, not a mean of per-frame ratios, so frames with large trees
    // weigh more. Both sums grow with the iterations, so no division by runs is needed.
    c["pass_us_per_1000_nodes"] =
        1e6 * (loading.passSeconds + compiled.passSeconds) / ((loading.nodes + compiled.nodes) / 1000.0);
    c["pass_cpu_us_per_1000_nodes"] = 1e6 * (loading.passCpuSeconds + compiled.passCpuSeconds) /
                                      ((loading.nodes + compiled.nodes) / 1000.0);
    // Each iteration has already added a finished rate, so only the mean over the runs is left to
    // take.
    c["static_pass_us_per_1000_nodes"] = staticReadBack / runs;
    c["static_pass_us_per_1000_nodes_no_readback"] = staticGiven / runs;
    // The 2 stands for the two flights of each iteration.
    c["nodes_per_frame"] = (loading.nodes + compiled.nodes) / (2.0 * kFrames * runs);
    c["fps_loading"] = kFrames * runs / loading.frameSeconds;
    c["fps_compiled"] = kFrames * runs / compiled.frameSeconds;
    c["draw_ms_compiled"] = 1e3 * compiled.drawSeconds / (kFrames * runs);
    c["tile_loads_per_frame_loading"] = loading.tileLoads / (kFrames * runs);
    c["texture_loads_per_frame_loading"] = loading.textureLoads / (kFrames * runs);
    c["tile_loads_per_frame_compiled"] = compiled.tileLoads / (kFrames * runs);
    c["texture_loads_per_frame_compiled"] = compiled.textureLoads / (kFrames * runs);
    c["textures_loaded_again_compiled"] = double(compiled.texturesLoadedAgain) / runs;
    c["texture_budget_MB"] = double(CTextureManager::instance()->getMemoryLimit()) / (1024.0 * 1024.0);
    // Looks only at textures loaded again; other loads of the second flight show in the counters
    // without ending in an error. The counters are set first.
    if (compiled.texturesLoadedAgain != 0)
        state.SkipWithError("the second pass over the path loaded textures again");
}
BENCHMARK(BM_TerrainFlight)->Unit(benchmark::kSecond)->Iterations(1);

// glmark2 on the same display, as the calibration of the machine.
void BM_Glmark2Calibration(benchmark::State& state) {
    double score = 0;
    for (auto _ : state) {
        // popen starts a shell, so a glmark2 that is not installed still gives a valid pipe here
        // and is noticed only by the exit status from pclose.
        FILE* p = popen(
            "glmark2 --off-screen --size 800x600 -b build:use-vbo=false:duration=3 "
            "-b texture:duration=3 2>/dev/null",
            "r");
        if (!p) return state.SkipWithError("glmark2 cannot be started");
        char line[512];
        while (std::fgets(line, sizeof line, p)) {
            const char* at = std::strstr(line, "glmark2 Score:");
            // 14 is the length of the text searched for, so atof starts right behind the colon and
            // skips the blanks before the number.
            if (at) score = std::atof(at + 14);
        }
        // pclose stands first in the condition so that it runs in every case and the child is
        // waited for. A score that could not be parsed is 0 and fails as well.
        if (pclose(p) != 0 || score <= 0) return state.SkipWithError("glmark2 gave no score");
    }
    state.counters["glmark2_score"] = score;
}
BENCHMARK(BM_Glmark2Calibration)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

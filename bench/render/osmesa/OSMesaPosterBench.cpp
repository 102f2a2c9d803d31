// The peer of the tiled poster: OSMesa (Mesa's off-screen renderer, here on
// its llvmpipe driver like the system GL) draws the same scene into one
// 4960 x 3508 buffer. A program of its own: OSMesa and the system's GL
// export the same functions and cannot share a process.
#include <benchmark/benchmark.h>

#include <GL/osmesa.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../BenchScene.h"

namespace {

constexpr int kPosterWidth = 4960;
constexpr int kPosterHeight = 3508;

void BM_PosterOSMesa(benchmark::State& state) {
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
    if (!context) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    std::vector<unsigned char> buffer(static_cast<size_t>(kPosterWidth) * kPosterHeight * 4);
    if (!OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kPosterWidth, kPosterHeight)) {
        state.SkipWithError("OSMesaMakeCurrent failed");
        OSMesaDestroyContext(context);
        return;
    }
    const GLuint light = bench::buildLightList();
    const std::vector<bench::Chunk> chunks = bench::buildChunks();
    glViewport(0, 0, kPosterWidth, kPosterHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0.6f, 0.7f, 0.9f, 0.0f);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        bench::loadView(static_cast<double>(kPosterWidth) / kPosterHeight);
        glCallList(light);
        for (const bench::Chunk& c : chunks) glCallList(c.list);
        glFinish();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["Mpixel"] = kPosterWidth * kPosterHeight / 1e6;
    // The poster as a binary PPM, top row first, to set beside the tiled one.
    if (const char* file = std::getenv("GLIDORA_BENCH_POSTER_PEER"))
        if (std::FILE* out = std::fopen(file, "wb")) {
            std::fprintf(out, "P6\n%d %d\n255\n", kPosterWidth, kPosterHeight);
            for (int y = kPosterHeight - 1; y >= 0; --y)
                for (int x = 0; x < kPosterWidth; ++x)
                    std::fwrite(&buffer[(static_cast<size_t>(y) * kPosterWidth + x) * 4], 1, 3, out);
            std::fclose(out);
        }
    OSMesaDestroyContext(context);
}
BENCHMARK(BM_PosterOSMesa)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

// Height look-ups in the height model's cached parts on one thread: 10^6
// positions per iteration, walking across the demo terrain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "terrain/demo/DemoTerrain.h"
#include "terrain/height/HeightModel.h"

namespace {

void BM_CachedHeightLookups(benchmark::State& state) {
    static const std::string dir = [] {
        auto f = std::filesystem::temp_directory_path() / "glidora-bench-terrain" / "demo";
        std::filesystem::remove_all(f);
        DemoTerrainSizes s;
        s.pyramidPixels = 512;
        s.pyramidSegment = 256;
        s.tileSetDepth = 1;
        s.fieldRealDepth = 1;
        std::ostringstream quiet;
        std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
        writeDemoTerrain(f.string(), DemoTerrainNames(), s);
        std::cout.rdbuf(saved);
        return f.string() + "/";
    }();
    HeightModel model;
    model.setBasePath(dir + DemoTerrainNames().heightBase);
    if (!model.readDescriptor(DemoTerrainNames().heightMap)) {
        state.SkipWithError("no height model");
        return;
    }
    const BBox2D box = demoTerrainBox();
    constexpr int kLookups = 1000000;
    double sum = 0;
    for (auto _ : state) {
        // A path that wanders over all four parts, like a profile along a line.
        for (int i = 0; i < kLookups; ++i) {
            const double t = double(i) / kLookups;
            sum += model.getHeight(P2D(box.min.x + box.width() * t, box.min.y + box.height() * (0.5 + 0.45 * std::sin(20 * t))));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kLookups);
}

BENCHMARK(BM_CachedHeightLookups)->Unit(benchmark::kMillisecond);

}  // namespace

// Bulk loading of a vertex array against appending the same floats to a
// plain std::vector<float>.
#include "geometry/meshes/GrVertexArray.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The factors are powers of two, so for the counts used here every coordinate converts to float
// without rounding; i = 8 gives (4, 2, 2).
inline P3D pointOf(int i) { return P3D(i * 0.5, i * 0.25, 1.0 + i * 0.125); }

// The vector starts empty in each iteration, so its repeated reallocation and copying, and the
// final release, are part of the time.
void BM_VectorFloatPushBack(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::vector<float> v;
        for (int i = 0; i < n; ++i) {
            const P3D p = pointOf(i);
            v.push_back(float(p.x));
            v.push_back(float(p.y));
            v.push_back(float(p.z));
        }
        // Exposing the buffer and then clobbering memory forces the stored floats to be written;
        // otherwise the compiler could drop the loop's work.
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    // An item is a point, not a float: n = 1000000 counts as one million items although three
    // million floats are appended.
    state.SetItemsProcessed(state.iterations() * n);
}

// The same with the whole buffer reserved up front.
void BM_VectorFloatReserved(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::vector<float> v;
        // The reservation is inside the timed loop, so its one allocation is still measured.
        // Widening n before multiplying keeps the product out of int arithmetic.
        v.reserve(size_t(n) * 3);
        for (int i = 0; i < n; ++i) {
            const P3D p = pointOf(i);
            v.push_back(float(p.x));
            v.push_back(float(p.y));
            v.push_back(float(p.z));
        }
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// range(1): the grow step the caller sets.
void BM_GrVertexArrayAddVertP3D(benchmark::State& state) {
    const int n = int(state.range(0));
    const int step = int(state.range(1));
    for (auto _ : state) {
        GrVertexArray a(0, 0, 3);
        // Set before the first append, so that the step applies to all growth during the load.
        a.setGrowStep(step);
        for (int i = 0; i < n; ++i) a.AddVert(pointOf(i));
        benchmark::DoNotOptimize(a.getValues());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Same load as the P3D variant, but the caller converts each point to a float record first, and
// that conversion is timed too.
void BM_GrVertexArrayAddVertRecord(benchmark::State& state) {
    const int n = int(state.range(0));
    const int step = int(state.range(1));
    for (auto _ : state) {
        GrVertexArray a(0, 0, 3);
        a.setGrowStep(step);
        for (int i = 0; i < n; ++i) {
            const P3D p = pointOf(i);
            // The record has three floats to match the 3 given to the array's constructor; change
            // both together.
            const float r[3] = {float(p.x), float(p.y), float(p.z)};
            a.AddVert(r);
        }
        benchmark::DoNotOptimize(a.getValues());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_VectorFloatPushBack)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorFloatReserved)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
// Runs all six pairs of point count and grow step. The step 1 << 20 is 1048576, above the smaller
// count but below the larger.
BENCHMARK(BM_GrVertexArrayAddVertP3D)
    ->ArgsProduct({{1000000, 10000000}, {1000, 65536, 1 << 20}})
    ->Unit(benchmark::kMillisecond);
// Four pairs here, without the step of 1000.
BENCHMARK(BM_GrVertexArrayAddVertRecord)
    ->ArgsProduct({{1000000, 10000000}, {65536, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

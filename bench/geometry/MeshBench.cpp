// Neighbour finding on a mesh of 10^6 triangles and the binary read of the
// same mesh, side by side with OpenMesh building the same connectivity
// (TriMesh::add_face). Besides the time, each benchmark reports the peak of
// heap memory in use while it ran (`peak_MB`), counted by wrapping malloc.

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/PolygonalMesh.h"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#pragma GCC diagnostic pop

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------- heap counter

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {

// Counting is on only inside a PeakScope, so that the other benchmarks of
// this program run with the plain allocator's cost.
std::atomic<bool> counting{false};
std::atomic<long long> heapNow{0};
std::atomic<long long> heapPeak{0};

void counted(void* p)
{
    if (!p || !counting.load(std::memory_order_relaxed))
        return;
    const long long now = heapNow += static_cast<long long>(malloc_usable_size(p));
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

void uncounted(void* p)
{
    if (p && counting.load(std::memory_order_relaxed))
        heapNow -= static_cast<long long>(malloc_usable_size(p));
}

}  // namespace

extern "C" void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    counted(p);
    return p;
}

extern "C" void* calloc(size_t n, size_t m)
{
    void* p = __libc_calloc(n, m);
    counted(p);
    return p;
}

extern "C" void* realloc(void* old, size_t n)
{
    uncounted(old);
    void* p = __libc_realloc(old, n);
    counted(p ? p : (n ? old : nullptr));
    return p;
}

extern "C" void free(void* p)
{
    uncounted(p);
    __libc_free(p);
}

namespace {

// Peak heap growth over a scope, in megabytes.
struct PeakScope {
    long long base = heapNow.load();
    PeakScope()
    {
        heapPeak = base;
        counting = true;
    }
    ~PeakScope() { counting = false; }
    PeakScope(const PeakScope&) = delete;
    PeakScope& operator=(const PeakScope&) = delete;
    double megabytes() const { return static_cast<double>(heapPeak.load() - base) / (1024.0 * 1024.0); }
};

// ---------------------------------------------------------------- the mesh

constexpr int cells = 707;  // 2 * 707^2 = 999698 triangles
constexpr int side = cells + 1;

std::vector<int> gridTriangles()
{
    std::vector<int> t;
    t.reserve(static_cast<size_t>(cells) * cells * 6);
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const int a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
            t.insert(t.end(), {a, b, c, a, c, d});
        }
    return t;
}

// The vertex-holding mesh as the 2D meshes store it in files.
class GridMesh : public PolygonalMesh {
public:
    GridMesh() { dimension = 2; }
    MeshTypeInfo typeInfo() const override { return MeshTypeInfo("Mesh2D"); }
    GrVertexArray* getVertexArray() const override { return &va; }
    int vertexCount() const override { return va.getNumVertices(); }
    int writeGeometry(FILE* f, int binary) override { return va.writeBody(f, binary); }
    int readGeometry(FILE* f, int) override { return va.readBody(f); }

    mutable GrVertexArray va{0, 0, 2};
};

void fill(GridMesh& m, const std::vector<int>& t)
{
    m.va.setGrowStep(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            m.va.AddVert(P2D(x, y));
    m.elements.growStep = static_cast<int>(t.size() / 3);
    for (size_t i = 0; i < t.size(); i += 3)
        m.elements.append(m.newMeshEl3(t[i], t[i + 1], t[i + 2]));
}

void BM_EstablishNeighbourInfos(benchmark::State& state)
{
    const std::vector<int> t = gridTriangles();
    GridMesh m;
    fill(m, t);
    double peak = 0.0;
    for (auto _ : state) {
        PeakScope scope;
        benchmark::DoNotOptimize(m.establishNeighbourInfos(0));
        peak = scope.megabytes();
    }
    state.counters["peak_MB"] = peak;
    state.counters["triangles"] = static_cast<double>(t.size() / 3);
}

// Elements made from an index array and linked: the whole structure from
// scratch, as OpenMesh builds it below.
void BM_BuildAndLinkElements(benchmark::State& state)
{
    const std::vector<int> t = gridTriangles();
    double peak = 0.0;
    for (auto _ : state) {
        PeakScope scope;
        GridMesh m;
        fill(m, t);
        benchmark::DoNotOptimize(m.establishNeighbourInfos(0));
        peak = scope.megabytes();
        state.PauseTiming();
        m.clear();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}

void BM_ReadBinaryMesh(benchmark::State& state)
{
    const std::string path = "/tmp/glidora-bench-mesh-" + std::to_string(getpid()) + ".msh";
    {
        GridMesh m;
        fill(m, gridTriangles());
        m.establishNeighbourInfos(0);
        if (!m.write(path.c_str(), 1)) {
            state.SkipWithError("cannot write the mesh file");
            return;
        }
    }
    double peak = 0.0;
    for (auto _ : state) {
        PeakScope scope;
        GridMesh m;
        if (m.read(path.c_str()) != 0) {
            state.SkipWithError("cannot read the mesh file");
            break;
        }
        peak = scope.megabytes();
        state.PauseTiming();
        m.clear();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    state.counters["peak_MB"] = peak;
}

void BM_OpenMeshAddFace(benchmark::State& state)
{
    using TriMesh = OpenMesh::TriMesh_ArrayKernelT<>;
    const std::vector<int> t = gridTriangles();
    double peak = 0.0;
    for (auto _ : state) {
        PeakScope scope;
        auto owned = std::make_unique<TriMesh>();
        TriMesh& mesh = *owned;
        std::vector<TriMesh::VertexHandle> vh;
        vh.reserve(static_cast<size_t>(side) * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                vh.push_back(mesh.add_vertex(TriMesh::Point(static_cast<float>(x), static_cast<float>(y), 0.f)));
        for (size_t i = 0; i < t.size(); i += 3)
            mesh.add_face(vh[static_cast<size_t>(t[i])], vh[static_cast<size_t>(t[i + 1])],
                          vh[static_cast<size_t>(t[i + 2])]);
        benchmark::DoNotOptimize(mesh.n_edges());
        peak = scope.megabytes();
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}

}  // namespace

BENCHMARK(BM_EstablishNeighbourInfos)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndLinkElements)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBinaryMesh)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMeshAddFace)->Iterations(2)->Unit(benchmark::kMillisecond);

// Neighbour finding on a mesh of 10^6 triangles and the binary read of the
// same mesh, side by side with OpenMesh building the same connectivity
// (TriMesh::add_face). Both sides must find the same number of edges,
// neighbour links (pairs of triangles across an edge) and border edges.
// Besides the time, each benchmark reports the peak memory of its work
// (`peak_MB`): the highest resident size of a fresh process of this program
// while it works, beyond what it held before (heap, mapped blocks and the
// slot pool's huge-page chunks alike). The hot path beside OpenMesh is the
// whole structure from the index array on both sides, vertices, elements
// and links together, in time and in peak memory; the neighbour finding
// alone on elements made beforehand is shown for itself.

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/meshes/PolygonalMesh.h"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#pragma GCC diagnostic pop

#include "bench/support/BenchSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- the mesh

constexpr int cells = 707;  // 2 * 707^2 = 999698 triangles
constexpr int side = cells + 1;

std::vector<int> gridTriangles() {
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

void fill(GridMesh& m, const std::vector<int>& t) {
    m.va.setGrowStep(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) m.va.AddVert(P2D(x, y));
    m.elements.growStep = static_cast<int>(t.size() / 3);
    for (size_t i = 0; i < t.size(); i += 3) m.elements.append(m.newMeshEl3(t[i], t[i + 1], t[i + 2]));
}

// Connectivity counts to compare between the two sides.
struct Connectivity {
    long edges = 0, neighbourLinks = 0, borderEdges = 0;
    bool operator==(const Connectivity&) const = default;
};

Connectivity connectivity(const GridMesh& m) {
    Connectivity c;
    std::vector<std::uint64_t> keys;
    keys.reserve(static_cast<size_t>(m.elements.count) * 3);
    for (int i = 0; i < m.elements.count; ++i) {
        const auto* e = static_cast<const MeshEl*>(m.elements.items[i]);
        for (int k = 0; k < 3; ++k) {
            const auto a = static_cast<std::uint32_t>(e->getVertex(k)),
                       b = static_cast<std::uint32_t>(e->getVertex((k + 1) % 3));
            keys.push_back((static_cast<std::uint64_t>(std::max(a, b)) << 32) | std::min(a, b));
            const MeshEl* other = e->getNeighbour(k).elem;
            if (other && !other->isBorder) ++c.neighbourLinks;
        }
    }
    std::sort(keys.begin(), keys.end());
    c.edges = static_cast<long>(std::unique(keys.begin(), keys.end()) - keys.begin());
    for (int i = 0; i < m.borderElements.count; ++i)
        c.borderEdges += static_cast<const MeshEl*>(m.borderElements.items[i])->vertexCount();
    return c;
}

using TriMesh = OpenMesh::TriMesh_ArrayKernelT<>;

void buildOpenMesh(TriMesh& mesh, const std::vector<int>& t) {
    std::vector<TriMesh::VertexHandle> vh;
    vh.reserve(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            vh.push_back(mesh.add_vertex(TriMesh::Point(static_cast<float>(x), static_cast<float>(y), 0.f)));
    for (size_t i = 0; i < t.size(); i += 3)
        mesh.add_face(vh[static_cast<size_t>(t[i])], vh[static_cast<size_t>(t[i + 1])],
                      vh[static_cast<size_t>(t[i + 2])]);
}

Connectivity connectivity(const TriMesh& mesh) {
    Connectivity c;
    c.edges = static_cast<long>(mesh.n_edges());
    for (const auto h : mesh.halfedges()) {
        if (mesh.is_boundary(h))
            ++c.borderEdges;
        else if (!mesh.is_boundary(mesh.opposite_halfedge_handle(h)))
            ++c.neighbourLinks;
    }
    return c;
}

// OpenMesh's counts, computed once.
const Connectivity& reference() {
    static const Connectivity c = [] {
        TriMesh mesh;
        buildOpenMesh(mesh, gridTriangles());
        return connectivity(mesh);
    }();
    return c;
}

void compare(benchmark::State& state, const Connectivity& c) {
    state.counters["edges"] = static_cast<double>(c.edges);
    state.counters["neighbour_links"] = static_cast<double>(c.neighbourLinks);
    if (!(c == reference())) state.SkipWithError("edge, neighbour or border counts differ from OpenMesh's");
}

void reportPeak(benchmark::State& state, const char* probe, long argument = 0) {
    if (const auto bytes = bench::freshProcessBytes(probe, argument))
        state.counters["peak_MB"] = static_cast<double>(*bytes) / (1024.0 * 1024.0);
    else
        state.SkipWithError("memory probe failed");
}

// Peak resident growth while `work` runs, in a process that has prepared
// its input.
template <class Work>
std::size_t peakOf(Work&& work) {
    const std::size_t before = bench::residentBytes();
    bench::resetPeak();
    work();
    const std::size_t peak = bench::peakResidentBytes();
    return peak > before ? peak - before : 0;
}

// The mesh file of the read benchmark, named after the benchmark process
// (the read probe gets that process's id, so that it only reads).
std::string meshFilePath(long pid) { return "/tmp/glidora-bench-mesh-" + std::to_string(pid) + ".msh"; }

bool writeMeshFile(const std::string& path) {
    GridMesh m;
    fill(m, gridTriangles());
    m.establishNeighbourInfos(0);
    return m.write(path.c_str(), 1) != 0;
}

std::size_t establishPeak(long) {
    const std::vector<int> t = gridTriangles();
    GridMesh m;
    fill(m, t);
    return peakOf([&] { m.establishNeighbourInfos(0); });
}
BENCH_MEMORY_PROBE("mesh_establish", establishPeak);

// Peak growth while `build` makes a structure from the grid's triangles.
template <class Build>
std::size_t buildPeak(Build&& build) {
    const std::vector<int> t = gridTriangles();
    return peakOf([&] { build(t); });
}

std::size_t buildAndLinkPeak(long) {
    return buildPeak([](const std::vector<int>& t) {
        GridMesh m;
        fill(m, t);
        m.establishNeighbourInfos(0);
    });
}
BENCH_MEMORY_PROBE("mesh_build_link", buildAndLinkPeak);

std::size_t readPeak(long writer) {
    const std::string path = meshFilePath(writer);
    return peakOf([&] {
        GridMesh m;
        m.read(path.c_str());
    });
}
BENCH_MEMORY_PROBE("mesh_read", readPeak);

std::size_t openMeshPeak(long) {
    return buildPeak([](const std::vector<int>& t) {
        TriMesh mesh;
        buildOpenMesh(mesh, t);
    });
}
BENCH_MEMORY_PROBE("mesh_openmesh", openMeshPeak);

void BM_EstablishNeighbourInfos(benchmark::State& state) {
    const std::vector<int> t = gridTriangles();
    GridMesh m;
    fill(m, t);
    for (auto _ : state) benchmark::DoNotOptimize(m.establishNeighbourInfos(0));
    compare(state, connectivity(m));
    reportPeak(state, "mesh_establish");
    state.counters["triangles"] = static_cast<double>(t.size() / 3);
}

// Elements made from an index array and linked: the whole structure from
// scratch, as OpenMesh builds it below.
void BM_BuildAndLinkElements(benchmark::State& state) {
    const std::vector<int> t = gridTriangles();
    Connectivity c;
    for (auto _ : state) {
        GridMesh m;
        fill(m, t);
        benchmark::DoNotOptimize(m.establishNeighbourInfos(0));
        state.PauseTiming();
        c = connectivity(m);
        m.clear();
        state.ResumeTiming();
    }
    compare(state, c);
    reportPeak(state, "mesh_build_link");
}

void BM_ReadBinaryMesh(benchmark::State& state) {
    const std::string path = meshFilePath(getpid());
    if (!writeMeshFile(path)) {
        state.SkipWithError("cannot write the mesh file");
        return;
    }
    Connectivity c;
    for (auto _ : state) {
        GridMesh m;
        if (m.read(path.c_str()) != 0) {
            state.SkipWithError("cannot read the mesh file");
            break;
        }
        state.PauseTiming();
        c = connectivity(m);
        m.clear();
        state.ResumeTiming();
    }
    compare(state, c);
    reportPeak(state, "mesh_read", getpid());
    std::remove(path.c_str());
}

void BM_OpenMeshAddFace(benchmark::State& state) {
    const std::vector<int> t = gridTriangles();
    for (auto _ : state) {
        auto owned = std::make_unique<TriMesh>();
        buildOpenMesh(*owned, t);
        benchmark::DoNotOptimize(owned->n_edges());
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
    compare(state, reference());
    reportPeak(state, "mesh_openmesh");
}

}  // namespace

BENCHMARK(BM_EstablishNeighbourInfos)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndLinkElements)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBinaryMesh)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMeshAddFace)->Iterations(1)->Unit(benchmark::kMillisecond);

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Mesh connectivity, 10^6 triangles", "BM_BuildAndLinkElements", "BM_OpenMeshAddFace", 2.0);
BENCH_PEER_COUNTER("Mesh connectivity, 10^6 triangles, peak memory", "BM_BuildAndLinkElements",
                   "BM_OpenMeshAddFace", "peak_MB", 2.0);

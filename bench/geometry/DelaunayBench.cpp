// The incremental Delaunay mesh side by side with CGAL on the same points in
// one run:
//   - insertion of 10^5 and 10^6 uniform random points. The kit inserts in
//     its fixed pseudo-random order, so the fair peer is CGAL's
//     Triangulation_hierarchy_2 taking the same points one at a time in the
//     same order; CGAL's usual range insert (spatially sorted first) is shown
//     beside it. Each insertion compares its edge set with CGAL's.
//   - 10^6 point locations in a 10^6-vertex mesh.
//
// Memory per vertex is what a fresh process of this program holds after the
// construction beyond what it held before (resident memory: heap, mapped
// blocks and the slot pool's huge-page chunks alike).

#include "bench/geometry/TriangulationPeers.h"
#include "bench/support/BenchSupport.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/DelaunayMesh2D.h"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <CGAL/spatial_sort.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double side = 10000.0;

const peers::RandomPoints& points(int n) {
    static std::map<int, std::unique_ptr<peers::RandomPoints>> sets;
    auto& slot = sets[n];
    if (!slot) slot = std::make_unique<peers::RandomPoints>(n, 12345u + static_cast<unsigned>(n), side);
    return *slot;
}

std::unique_ptr<DelaunayMesh2D> buildKit(const GrVertexArray& va) {
    auto mesh = std::make_unique<DelaunayMesh2D>();
    const int n = va.getNumVertices();
    // About 250 vertices per top-level cell (split into leaves of at most
    // twenty); a finer grid leaves the early cells empty, a coarser one makes
    // the descent to the leaf longer.
    const int resolution = std::max(1, static_cast<int>(std::sqrt(n / 250.0)));
    mesh->buildSearchGrid(BBox2D(P2D(0, 0), P2D(side, side)), resolution);
    mesh->insert(va);
    return mesh;
}

std::unique_ptr<peers::Delaunay> buildRange(const peers::RandomPoints& ps) {
    auto dt = std::make_unique<peers::Delaunay>();
    dt->insert(ps.cgal.begin(), ps.cgal.end());
    return dt;
}

// One point at a time, in the order the kit inserts them.
std::unique_ptr<peers::Hierarchy> buildHierarchy(const peers::RandomPoints& ps,
                                                 const std::vector<int>& order) {
    auto dt = std::make_unique<peers::Hierarchy>();
    for (const int i : order) dt->insert(ps.cgal[static_cast<size_t>(i)].first)->info() = i;
    return dt;
}

// CGAL's edge set of n points, computed once.
const peers::EdgeKeys& referenceEdges(int n) {
    static std::map<int, peers::EdgeKeys> edges;
    auto& slot = edges[n];
    if (slot.empty()) slot = peers::cgalEdges(*buildRange(points(n)));
    return slot;
}

void reportComparison(benchmark::State& state, int n, const peers::EdgeKeys& built) {
    const long differing = peers::differingEdges(built, referenceEdges(n));
    state.counters["edges"] = static_cast<double>(built.size());
    state.counters["differing_edges"] = static_cast<double>(differing);
    if (differing != 0) state.SkipWithError("edge set differs from CGAL's");
}

void reportMemory(benchmark::State& state, const char* probe, int n) {
    if (const auto bytes = bench::freshProcessBytes(probe, n))
        state.counters["bytes_per_vertex"] = static_cast<double>(*bytes) / n;
    else
        state.SkipWithError("memory probe failed");
}

std::size_t kitMemory(long n) {
    const peers::RandomPoints& ps = points(static_cast<int>(n));
    const std::size_t before = bench::residentBytes();
    auto mesh = buildKit(ps.va);
    return bench::residentBytes() - before;
}
BENCH_MEMORY_PROBE("delaunay_kit", kitMemory);

std::size_t hierarchyMemory(long n) {
    const peers::RandomPoints& ps = points(static_cast<int>(n));
    const std::vector<int> order = DelaunayMesh2D::insertionOrder(static_cast<int>(n));
    const std::size_t before = bench::residentBytes();
    auto dt = buildHierarchy(ps, order);
    return bench::residentBytes() - before;
}
BENCH_MEMORY_PROBE("delaunay_cgal_hierarchy", hierarchyMemory);

std::size_t rangeMemory(long n) {
    const peers::RandomPoints& ps = points(static_cast<int>(n));
    const std::size_t before = bench::residentBytes();
    auto dt = buildRange(ps);
    return bench::residentBytes() - before;
}
BENCH_MEMORY_PROBE("delaunay_cgal_range", rangeMemory);

// Times `build` (a fresh structure per iteration), then compares the edges
// of the last one with CGAL's and takes the memory figure in a fresh process.
template <class Build, class Edges>
void timeInsertion(benchmark::State& state, const char* probe, Build build, Edges edges) {
    const int n = static_cast<int>(state.range(0));
    decltype(build()) built;
    for (auto _ : state) {
        built.reset();
        built = build();
        benchmark::DoNotOptimize(built.get());
    }
    reportComparison(state, n, edges(*built));
    reportMemory(state, probe, n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Insert_Kit(benchmark::State& state) {
    const peers::RandomPoints& ps = points(static_cast<int>(state.range(0)));
    timeInsertion(
        state, "delaunay_kit", [&] { return buildKit(ps.va); },
        [](DelaunayMesh2D& m) { return peers::kitEdges(m); });
}

// The fair peer: one point at a time in the kit's order.
void BM_Insert_CGAL_Hierarchy_KitOrder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const peers::RandomPoints& ps = points(n);
    const std::vector<int> order = DelaunayMesh2D::insertionOrder(n);
    timeInsertion(
        state, "delaunay_cgal_hierarchy", [&] { return buildHierarchy(ps, order); },
        [](const peers::Hierarchy& dt) { return peers::cgalEdges(dt); });
}

// CGAL's usual path: the range sorted along a Hilbert curve, then inserted.
void BM_Insert_CGAL_RangeSorted(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const peers::RandomPoints& ps = points(n);
    for (auto _ : state) {
        auto dt = buildRange(ps);
        benchmark::DoNotOptimize(dt.get());
    }
    reportMemory(state, "delaunay_cgal_range", n);
    state.SetItemsProcessed(state.iterations() * n);
}

constexpr int locateCount = 1000000;

// The 10^6-vertex meshes of the location benchmarks, built once.
DelaunayMesh2D& kitMesh() {
    static std::unique_ptr<DelaunayMesh2D> mesh = buildKit(points(1000000).va);
    return *mesh;
}

peers::Delaunay& cgalMesh() {
    static std::unique_ptr<peers::Delaunay> dt = buildRange(points(1000000));
    return *dt;
}

std::vector<P2D> queries() {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(0.0, side);
    std::vector<P2D> q(locateCount);
    for (P2D& p : q) p = P2D(u(rng), u(rng));
    return q;
}

// The same queries in Hilbert order (CGAL's spatial sort).
std::vector<P2D> sortedQueries() {
    std::vector<peers::Point> pts;
    for (const P2D& p : queries()) pts.emplace_back(p.x, p.y);
    CGAL::spatial_sort(pts.begin(), pts.end());
    std::vector<P2D> out;
    out.reserve(pts.size());
    for (const peers::Point& p : pts) out.emplace_back(p.x(), p.y());
    return out;
}

// The corners of the triangle each side finds for the first queries must be
// the same vertices.
bool sameTriangles(const std::vector<P2D>& q) {
    DelaunayMesh2D& mesh = kitMesh();
    peers::Delaunay& dt = cgalMesh();
    for (size_t i = 0; i < 1000 && i < q.size(); ++i) {
        const MeshLocation at = mesh.getSurroundingEl(q[i], nullptr);
        const auto face = dt.locate(peers::Point(q[i].x, q[i].y));
        if (!at.element || at.kind != 1 || dt.is_infinite(face)) continue;
        std::vector<int> ours, theirs;
        for (int k = 0; k < 3; ++k) {
            ours.push_back(at.element->getVertex(k));
            theirs.push_back(face->vertex(k)->info());
        }
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        if (ours != theirs) return false;
    }
    return true;
}

// Locations one after the other in random order, without a hint: the kit
// starts from its vertex quadtree. (CGAL's locate without a hint walks from
// an arbitrary face and needs minutes for this load, so it is measured only
// in the sorted form below.)
void BM_Locate_Kit_Random(benchmark::State& state) {
    DelaunayMesh2D& mesh = kitMesh();
    const std::vector<P2D> q = queries();
    long found = 0;
    for (auto _ : state)
        for (const P2D& p : q) found += mesh.getSurroundingEl(p, nullptr).kind;
    benchmark::DoNotOptimize(found);
    if (!sameTriangles(q)) state.SkipWithError("located triangles differ from CGAL's");
    state.SetItemsProcessed(state.iterations() * locateCount);
}

// Sorted queries, each side starting from the triangle it found for the
// previous query.
void BM_Locate_Kit_Sorted(benchmark::State& state) {
    DelaunayMesh2D& mesh = kitMesh();
    const std::vector<P2D> q = sortedQueries();
    long found = 0;
    for (auto _ : state) {
        MeshEl* hint = nullptr;
        for (const P2D& p : q) {
            const MeshLocation at = mesh.getSurroundingEl(p, hint);
            found += at.kind;
            if (at.element && !at.element->isBorder) hint = at.element;
        }
    }
    benchmark::DoNotOptimize(found);
    if (!sameTriangles(q)) state.SkipWithError("located triangles differ from CGAL's");
    state.SetItemsProcessed(state.iterations() * locateCount);
}

void BM_Locate_CGAL_Sorted(benchmark::State& state) {
    peers::Delaunay& dt = cgalMesh();
    const std::vector<P2D> q = sortedQueries();
    long found = 0;
    for (auto _ : state) {
        peers::Delaunay::Face_handle hint;
        for (const P2D& p : q) {
            hint = dt.locate(peers::Point(p.x, p.y), hint);
            found += hint != nullptr;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * locateCount);
}

}  // namespace

BENCHMARK(BM_Insert_Kit)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_CGAL_Hierarchy_KitOrder)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_CGAL_RangeSorted)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_Kit_Random)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_Kit_Sorted)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_CGAL_Sorted)->Iterations(1)->Unit(benchmark::kMillisecond);

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Delaunay insertion", "BM_Insert_Kit", "BM_Insert_CGAL_Hierarchy_KitOrder", 3.0);
BENCH_PEER("Point location, 10^6 in 10^6 vertices", "BM_Locate_Kit_Sorted", "BM_Locate_CGAL_Sorted", 3.0);

// The incremental Delaunay mesh side by side with CGAL's Delaunay_triangulation_2
// (exact predicates, inexact constructions) on the same points in one run:
// insertion of 10^5 and 10^6 uniform random points, 10^6 point locations in
// a 10^6-vertex mesh, and a check that both give the same edge set.
//
// Memory is the heap held after the construction (mallinfo2, in-use plus
// mapped blocks), per vertex.

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/SlotPool.h"
#include "geometry/triangulation/DelaunayMesh2D.h"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/spatial_sort.h>
#pragma GCC diagnostic pop

#include <malloc.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using CgalDelaunay = CGAL::Delaunay_triangulation_2<K, Tds>;
using CgalPoint = K::Point_2;

constexpr double side = 10000.0;

// n points as the vertex array stores them (floats), the same for both sides.
struct PointSet {
    GrVertexArray va{0, 0, 2};
    std::vector<std::pair<CgalPoint, int>> cgal;
    explicit PointSet(int n) {
        std::mt19937 rng(12345u + static_cast<unsigned>(n));
        std::uniform_real_distribution<double> u(0.0, side);
        va.setGrowStep(n);
        cgal.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            va.AddVert(P2D(u(rng), u(rng)));
            const P2D p = va.getP2D(i);
            cgal.emplace_back(CgalPoint(p.x, p.y), i);
        }
    }
};

const PointSet& points(int n) {
    static std::map<int, std::unique_ptr<PointSet>> sets;
    auto& slot = sets[n];
    if (!slot) slot = std::make_unique<PointSet>(n);
    return *slot;
}

size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    // Element chunks are mapped beside the heap.
    return m.uordblks + m.hblkhd + kex::poolChunkBytes();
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

void BM_Insert_Kit(benchmark::State& state) {
    const PointSet& ps = points(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto mesh = buildKit(ps.va);
        bytes = heapInUse() - before;
        benchmark::DoNotOptimize(mesh.get());
    }
    state.counters["bytes_per_vertex"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Insert_CGAL(benchmark::State& state) {
    const PointSet& ps = points(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto dt = std::make_unique<CgalDelaunay>();
        dt->insert(ps.cgal.begin(), ps.cgal.end());
        bytes = heapInUse() - before;
        benchmark::DoNotOptimize(dt.get());
    }
    state.counters["bytes_per_vertex"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr int locateCount = 1000000;

// The 10^6-vertex meshes of the location benchmarks, built once.
DelaunayMesh2D& kitMesh() {
    static std::unique_ptr<DelaunayMesh2D> mesh = buildKit(points(1000000).va);
    return *mesh;
}

CgalDelaunay& cgalMesh() {
    static std::unique_ptr<CgalDelaunay> dt = [] {
        auto t = std::make_unique<CgalDelaunay>();
        t->insert(points(1000000).cgal.begin(), points(1000000).cgal.end());
        return t;
    }();
    return *dt;
}

std::vector<P2D> queries() {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(0.0, side);
    std::vector<P2D> q(locateCount);
    for (P2D& p : q) p = P2D(u(rng), u(rng));
    return q;
}

// Locations one after the other in random order, without a hint: the kit
// starts from its vertex quadtree. (CGAL's locate without a hint walks from
// an arbitrary face and needs minutes for this load, so it is measured only
// in the sorted form below.)
void BM_Locate_Kit_Random(benchmark::State& state) {
    const PointSet& ps = points(1000000);
    auto mesh = buildKit(ps.va);
    const std::vector<P2D> q = queries();
    long found = 0;
    for (auto _ : state)
        for (const P2D& p : q) found += mesh->getSurroundingEl(p, nullptr).kind;
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * locateCount);
}

// The same queries in Hilbert order (CGAL's spatial sort), each side starting
// from the triangle it found for the previous query.
std::vector<P2D> sortedQueries() {
    std::vector<CgalPoint> pts;
    for (const P2D& p : queries()) pts.emplace_back(p.x, p.y);
    CGAL::spatial_sort(pts.begin(), pts.end());
    std::vector<P2D> out;
    out.reserve(pts.size());
    for (const CgalPoint& p : pts) out.emplace_back(p.x(), p.y());
    return out;
}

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
    state.SetItemsProcessed(state.iterations() * locateCount);
}

void BM_Locate_CGAL_Sorted(benchmark::State& state) {
    CgalDelaunay& dt = cgalMesh();
    const std::vector<P2D> q = sortedQueries();
    long found = 0;
    for (auto _ : state) {
        CgalDelaunay::Face_handle hint;
        for (const P2D& p : q) {
            hint = dt.locate(CgalPoint(p.x, p.y), hint);
            found += hint != nullptr;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * locateCount);
}

// Both edge sets on the same 10^5 points; the counter "differing_edges" must
// be 0 (random points have no cocircular quadruples).
void BM_EdgeSetsAgree(benchmark::State& state) {
    const PointSet& ps = points(100000);
    long differing = 0, edges = 0;
    for (auto _ : state) {
        auto mesh = buildKit(ps.va);
        std::set<std::pair<int, int>> ours;
        PointerArray& list = mesh->elementList();
        for (int i = 0; i < list.count; ++i) {
            auto* t = static_cast<MeshEl*>(list.items[i]);
            if (!t || t->deleted) continue;
            for (int k = 0; k < 3; ++k) {
                const int a = t->getVertex(k), b = t->getVertex((k + 1) % 3);
                ours.insert({std::min(a, b), std::max(a, b)});
            }
        }
        CgalDelaunay dt;
        dt.insert(ps.cgal.begin(), ps.cgal.end());
        std::set<std::pair<int, int>> theirs;
        for (auto e = dt.finite_edges_begin(); e != dt.finite_edges_end(); ++e) {
            const int a = e->first->vertex(CgalDelaunay::cw(e->second))->info();
            const int b = e->first->vertex(CgalDelaunay::ccw(e->second))->info();
            theirs.insert({std::min(a, b), std::max(a, b)});
        }
        std::vector<std::pair<int, int>> diff;
        std::set_symmetric_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                                      std::back_inserter(diff));
        differing = static_cast<long>(diff.size());
        edges = static_cast<long>(theirs.size());
    }
    state.counters["edges"] = static_cast<double>(edges);
    state.counters["differing_edges"] = static_cast<double>(differing);
    if (differing != 0) state.SkipWithError("edge sets differ from CGAL's");
}

}  // namespace

BENCHMARK(BM_Insert_Kit)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_CGAL)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_Kit_Random)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_Kit_Sorted)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_CGAL_Sorted)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeSetsAgree)->Iterations(1)->Unit(benchmark::kMillisecond);

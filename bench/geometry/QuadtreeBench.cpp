// The vertex quadtree grid under a load of 10^6 points (insert, nearest
// vertex, remove, nearest vertex after removing half), side by side with
// nanoflann's dynamic KD-tree on the same points, which like the grid takes
// points and drops them one at a time. nanoflann's faster usual paths are
// shown beside: the static tree built in bulk and queried.

#include "bench/support/BenchSupport.h"
#include "geometry/core/Quadtree.h"

#include <benchmark/benchmark.h>
// The peer's header trips GCC's uninitialised-use analysis in its own code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <nanoflann.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int pointCount = 1000000;
constexpr int queryCount = 100000;
const BBox2D area(P2D(0, 0), P2D(1000, 1000));
constexpr int resolution = 100;

// The same points for both sides: positions as the vertex array stores them.
struct Data {
    GrVertexArray va{0, 0, 2};
    std::vector<double> xy;  // x0 y0 x1 y1 ...
    std::vector<P2D> queries;

    Data() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(0.0, 1000.0);
        va.setGrowStep(pointCount);
        for (int i = 0; i < pointCount; ++i) va.AddVert(P2D(u(rng), u(rng)));
        xy.resize(2 * pointCount);
        for (int i = 0; i < pointCount; ++i) {
            const P2D p = va.getP2D(i);
            xy[2 * i] = p.x;
            xy[2 * i + 1] = p.y;
        }
        for (int i = 0; i < queryCount; ++i) queries.emplace_back(u(rng), u(rng));
    }
};

const Data& data() {
    static const Data d;
    return d;
}

struct Cloud {
    const std::vector<double>* xy;
    size_t kdtree_get_point_count() const { return xy->size() / 2; }
    double kdtree_get_pt(size_t i, size_t dim) const { return (*xy)[2 * i + dim]; }
    template <class B>
    bool kdtree_get_bbox(B&) const {
        return false;
    }
};

using KDTree =
    nanoflann::KDTreeSingleIndexDynamicAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud, 2>;
using StaticKDTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud, 2>;

std::unique_ptr<VertexQuadtreeGrid> buildGrid() {
    auto g = std::make_unique<VertexQuadtreeGrid>(area, resolution);
    g->reserve(pointCount);
    for (int i = 0; i < pointCount; ++i) g->insertVertex(data().va, i);
    return g;
}

double boxDistance2(const BBox2D& b, const P2D& p) {
    const double dx = p.x < b.min.x ? b.min.x - p.x : (p.x > b.max.x ? p.x - b.max.x : 0.0);
    const double dy = p.y < b.min.y ? b.min.y - p.y : (p.y > b.max.y ? p.y - b.max.y : 0.0);
    return dx * dx + dy * dy;
}

// Exact nearest vertex through the grid's public structure: rings of cells
// around the query, inside a cell the children nearest first.
void searchNode(const VertexQuadtreeGrid& g, const GrVertexArray& va, const VertexQuadtree* n, const P2D& q,
                int& best, double& bestD2) {
    if (n->count == 0 || boxDistance2(n->box, q) >= bestD2) return;
    if (n->isLeaf()) {
        for (int u = n->first; u >= 0; u = g.nextVertex(u)) {
            const P2D p = va.getP2D(u);
            const double d2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
            if (d2 < bestD2) {
                bestD2 = d2;
                best = u;
            }
        }
        return;
    }
    int order[4] = {0, 1, 2, 3};
    double d[4];
    for (int i = 0; i < 4; ++i) d[i] = boxDistance2(n->child(i)->box, q);
    std::sort(order, order + 4, [&](int a, int b) { return d[a] < d[b]; });
    for (int i : order) searchNode(g, va, n->vchild(i), q, best, bestD2);
}

int nearestVertex(const VertexQuadtreeGrid& g, const GrVertexArray& va, const P2D& q) {
    const BBox2D& box = g.getBox();
    const double cw = box.width() / g.getNx(), ch = box.height() / g.getNy();
    const int c0 = std::clamp(static_cast<int>((q.x - box.min.x) / cw), 0, g.getNx() - 1);
    const int r0 = std::clamp(static_cast<int>((q.y - box.min.y) / ch), 0, g.getNy() - 1);
    int best = -1;
    double bestD2 = HUGE_VAL;
    const int rings = std::max(g.getNx(), g.getNy());
    for (int ring = 0; ring <= rings; ++ring) {
        // Every cell of this ring is at least (ring - 1) cells away.
        const double reach = (ring - 1) * std::min(cw, ch);
        if (ring > 0 && reach > 0 && reach * reach >= bestD2) break;
        for (int r = r0 - ring; r <= r0 + ring; ++r) {
            for (int c = c0 - ring; c <= c0 + ring; ++c) {
                if (std::max(std::abs(r - r0), std::abs(c - c0)) != ring) continue;
                if (const Quadtree* cell = g.cellAt(c, r))
                    searchNode(g, va, static_cast<const VertexQuadtree*>(cell), q, best, bestD2);
            }
        }
    }
    return best;
}

template <class Tree>
size_t kdNearest(const Tree& t, const P2D& q) {
    size_t index = 0;
    double d2 = 0;
    nanoflann::KNNResultSet<double> result(1);
    result.init(&index, &d2);
    const double query[2] = {q.x, q.y};
    t.findNeighbors(result, query, nanoflann::SearchParams());
    return index;
}

void BM_QuadtreeInsert(benchmark::State& state) {
    data();
    for (auto _ : state) {
        auto g = buildGrid();
        benchmark::DoNotOptimize(g.get());
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}

void BM_KDTreeInsert(benchmark::State& state) {
    static const std::vector<double> none;
    for (auto _ : state) {
        Cloud cloud{&data().xy};
        Cloud start{&none};
        KDTree t(2, start, nanoflann::KDTreeSingleIndexAdaptorParams(10), pointCount);
        // The tree reads coordinates through the adaptor it was built with;
        // point it at the full set before adding.
        start.xy = cloud.xy;
        for (int i = 0; i < pointCount; ++i) t.addPoints(i, i);
        benchmark::DoNotOptimize(&t);
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}

// nanoflann's usual path: the static tree over all points at once.
void BM_KDTreeStaticBuild(benchmark::State& state) {
    Cloud cloud{&data().xy};
    for (auto _ : state) {
        StaticKDTree t(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        t.buildIndex();
        benchmark::DoNotOptimize(&t);
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}

// Both sides must find points at the same distance for the first queries.
template <class Tree>
bool sameNearest(const VertexQuadtreeGrid& g, const Tree& t) {
    for (int i = 0; i < 1000; ++i) {
        const P2D& q = data().queries[i];
        const int ours = nearestVertex(g, data().va, q);
        const size_t theirs = kdNearest(t, q);
        if (ours < 0) return false;
        const P2D a = data().va.getP2D(ours);
        const P2D b = data().va.getP2D(static_cast<int>(theirs));
        if (std::fabs(distance2(a, q) - distance2(b, q)) > 1e-9) return false;
    }
    return true;
}

void BM_QuadtreeNearest(benchmark::State& state) {
    auto g = buildGrid();
    for (auto _ : state)
        for (const P2D& q : data().queries) benchmark::DoNotOptimize(nearestVertex(*g, data().va, q));
    state.SetItemsProcessed(state.iterations() * queryCount);
}

// The queries on a peer's tree, after checking its answers against the grid's.
template <class Tree>
void timeNearest(benchmark::State& state, const Tree& t, const VertexQuadtreeGrid& g) {
    if (!sameNearest(g, t)) {
        state.SkipWithError("nearest vertices differ");
        return;
    }
    for (auto _ : state)
        for (const P2D& q : data().queries) benchmark::DoNotOptimize(kdNearest(t, q));
    state.SetItemsProcessed(state.iterations() * queryCount);
}

void BM_KDTreeNearest(benchmark::State& state) {
    Cloud cloud{&data().xy};
    KDTree t(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10), pointCount);
    timeNearest(state, t, *buildGrid());
}

void BM_KDTreeStaticNearest(benchmark::State& state) {
    Cloud cloud{&data().xy};
    StaticKDTree t(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    t.buildIndex();
    timeNearest(state, t, *buildGrid());
}

void BM_QuadtreeRemove(benchmark::State& state) {
    auto g = buildGrid();
    for (auto _ : state)
        for (int i = 0; i < pointCount; ++i) benchmark::DoNotOptimize(g->removeVertex(data().va, i));
    state.SetItemsProcessed(state.iterations() * pointCount);
}

void BM_KDTreeRemove(benchmark::State& state) {
    Cloud cloud{&data().xy};
    KDTree t(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10), pointCount);
    for (auto _ : state)
        for (int i = 0; i < pointCount; ++i) t.removePoint(i);
    state.SetItemsProcessed(state.iterations() * pointCount);
}

// The same removals in a shuffled order: nothing to fetch ahead (the
// ascending order above is the one renumbering uses).
const std::vector<int>& shuffledOrder() {
    static const std::vector<int> order = [] {
        std::vector<int> o(pointCount);
        for (int i = 0; i < pointCount; ++i) o[i] = i;
        std::shuffle(o.begin(), o.end(), std::mt19937(11));
        return o;
    }();
    return order;
}

void BM_QuadtreeRemoveShuffled(benchmark::State& state) {
    const std::vector<int>& order = shuffledOrder();
    auto g = buildGrid();
    for (auto _ : state)
        for (int i : order) benchmark::DoNotOptimize(g->removeVertex(data().va, i));
    state.SetItemsProcessed(state.iterations() * pointCount);
}

void BM_KDTreeRemoveShuffled(benchmark::State& state) {
    const std::vector<int>& order = shuffledOrder();
    Cloud cloud{&data().xy};
    KDTree t(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10), pointCount);
    for (auto _ : state)
        for (int i : order) t.removePoint(i);
    state.SetItemsProcessed(state.iterations() * pointCount);
}

// Nearest vertex after every second point was removed (the even ones).
void BM_QuadtreeNearestAfterRemoval(benchmark::State& state) {
    auto g = buildGrid();
    for (int i = 0; i < pointCount; i += 2) g->removeVertex(data().va, i);
    for (auto _ : state)
        for (const P2D& q : data().queries) benchmark::DoNotOptimize(nearestVertex(*g, data().va, q));
    state.SetItemsProcessed(state.iterations() * queryCount);
}

void BM_KDTreeNearestAfterRemoval(benchmark::State& state) {
    Cloud cloud{&data().xy};
    KDTree t(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10), pointCount);
    for (int i = 0; i < pointCount; i += 2) t.removePoint(i);
    auto g = buildGrid();
    for (int i = 0; i < pointCount; i += 2) g->removeVertex(data().va, i);
    timeNearest(state, t, *g);
}

}  // namespace

BENCHMARK(BM_QuadtreeInsert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KDTreeInsert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KDTreeStaticBuild)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadtreeNearest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KDTreeNearest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KDTreeStaticNearest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadtreeRemove)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KDTreeRemove)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadtreeRemoveShuffled)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KDTreeRemoveShuffled)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadtreeNearestAfterRemoval)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KDTreeNearestAfterRemoval)->Iterations(1)->Unit(benchmark::kMillisecond);

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Vertex quadtree insertion, 10^6 points", "BM_QuadtreeInsert", "BM_KDTreeInsert", 3.0);
BENCH_PEER("Vertex quadtree nearest vertex", "BM_QuadtreeNearest", "BM_KDTreeNearest", 3.0);
BENCH_PEER("Vertex quadtree removal", "BM_QuadtreeRemove", "BM_KDTreeRemove", 3.0);
BENCH_PEER("Vertex quadtree removal, shuffled", "BM_QuadtreeRemoveShuffled", "BM_KDTreeRemoveShuffled", 3.0);
BENCH_PEER("Vertex quadtree nearest after removal", "BM_QuadtreeNearestAfterRemoval",
           "BM_KDTreeNearestAfterRemoval", 3.0);

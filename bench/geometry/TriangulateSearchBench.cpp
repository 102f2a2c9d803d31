// The triangulation search structures on random points: building each
// variant, the nearest other node of every vertex (beside nanoflann's static
// KD-tree on the same points) and the Delaunay third point of an edge.

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/TriangulateGrid2D.h"
#include "geometry/triangulation/TriangulateMatrix2D.h"
#include "geometry/triangulation/TriangulateNone2D.h"

#include <benchmark/benchmark.h>
// The peer's header trips GCC's uninitialised-use analysis in its own code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <nanoflann.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int pointCount = 50000;
// The list variant scans every node per search: a smaller load.
constexpr int listPointCount = 3000;

// Vertex i of va and the pair xy[2 * i], xy[2 * i + 1] are the same point, and small is the first
// listPointCount vertices of va. The comparison with the KD-tree relies on this shared numbering.
struct Data {
    GrVertexArray va{0, 0, 2};
    GrVertexArray small{0, 0, 2};
    std::vector<double> xy;

    Data() {
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(0.0, 1000.0);
        va.setGrowStep(pointCount);
        for (int i = 0; i < pointCount; ++i) va.AddVert(P2D(u(rng), u(rng)));
        for (int i = 0; i < listPointCount; ++i) small.AddVert(va.getP2D(i));
        xy.resize(2 * pointCount);
        // Coordinates are read back from the vertex array instead of being kept from the
        // generator, so the KD-tree gets exactly what the array returns.
        for (int i = 0; i < pointCount; ++i) {
            xy[2 * i] = va.getP2D(i).x;
            xy[2 * i + 1] = va.getP2D(i).y;
        }
    }
};

// Built on the first call and shared by all benchmarks from then on.
const Data& data() {
    static const Data d;
    return d;
}

// The kind is the benchmark argument: 0 and 1 take the full set, anything else the list over the
// small one. kindName and the item count in BM_SearchStructureBuild follow the same numbering and
// must change with it.
std::unique_ptr<TriangulateStructure2D> build(int kind) {
    switch (kind) {
        case 0:
            return std::make_unique<TriangulateGrid2D>(data().va);
        case 1:
            return std::make_unique<TriangulateMatrix2D>(data().va);
        default:
            return std::make_unique<TriangulateNone2D>(data().small);
    }
}

const char* kindName(int kind) { return kind == 0 ? "grid" : kind == 1 ? "matrix" : "list"; }

// Dataset adaptor for nanoflann over interleaved coordinates: point 3, dimension 1 is xy[7]. It
// holds only a pointer, so the vector must outlive the tree.
struct Cloud {
    const std::vector<double>* xy;
    size_t kdtree_get_point_count() const { return xy->size() / 2; }
    double kdtree_get_pt(size_t i, size_t dim) const { return (*xy)[2 * i + dim]; }
    template <class B>
    bool kdtree_get_bbox(B&) const {
        // False makes nanoflann compute the bounding box from the points itself.
        return false;
    }
};

using KDTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud, 2, unsigned>;

void BM_SearchStructureBuild(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(kindName(kind));
    // Generates the points before timing starts; otherwise the first build measured would include
    // it.
    data();
    // The returned structure is a temporary, so its destruction is timed along with the build.
    for (auto _ : state) benchmark::DoNotOptimize(build(kind));
    state.SetItemsProcessed(state.iterations() * (kind == 2 ? listPointCount : pointCount));
}

void BM_SearchStructureNearestNode(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(kindName(kind));
    auto s = build(kind);
    // Taken from the structure because the list variant holds fewer points.
    const int n = s->nodes.count;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            int on;
            benchmark::DoNotOptimize(s->nearestNode(s->nodeAt(i), on));
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_KDTreeNearestOther(benchmark::State& state) {
    Cloud cloud{&data().xy};
    KDTree t(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    t.buildIndex();
    // Both sides must find the same distances.
    auto grid = build(0);
    // Untimed check on the first 1000 points. The query point is itself in the tree and takes one
    // of the two results at distance 0, so d2[1] belongs to the nearest other point. Squared
    // distances are compared, not indices, so a tie resolved differently still passes.
    for (int i = 0; i < 1000; ++i) {
        unsigned index[2];
        double d2[2];
        t.knnSearch(&data().xy[2 * i], 2, index, d2);
        int on;
        const TriangulateNode* m = grid->nearestNode(grid->nodeAt(i), on);
        if (!m || std::fabs(distance2(m->p, grid->nodeAt(i)->p) - d2[1]) > 1e-9) {
            state.SkipWithError("nearest nodes differ");
            return;
        }
    }
    for (auto _ : state) {
        for (int i = 0; i < pointCount; ++i) {
            unsigned index[2];
            double d2[2];
            benchmark::DoNotOptimize(t.knnSearch(&data().xy[2 * i], 2, index, d2));
        }
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}

// The third point of the edge from every vertex to its nearest neighbour,
// both directions: the searches an advancing front makes.
void BM_SearchStructureThirdPoint(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(kindName(kind));
    auto s = build(kind);
    const int n = s->nodes.count;
    // Neighbours are found before the timed loop, which leaves only the getThird calls in the
    // measurement.
    std::vector<TriangulateNode*> other(n);
    for (int i = 0; i < n; ++i) {
        int on;
        other[i] = s->nearestNode(s->nodeAt(i), on);
    }
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            int f1, f2;
            benchmark::DoNotOptimize(s->getThird(s->nodeAt(i), other[i], f1, f2));
            benchmark::DoNotOptimize(s->getThird(other[i], s->nodeAt(i), f1, f2));
        }
    }
    // Two searches per node, one for each direction of its edge.
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

}  // namespace

// DenseRange(0, 2) runs kinds 0, 1 and 2 in turn.
BENCHMARK(BM_SearchStructureBuild)->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchStructureNearestNode)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KDTreeNearestOther)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchStructureThirdPoint)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

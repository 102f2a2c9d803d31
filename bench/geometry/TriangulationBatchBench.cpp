// The batch Delaunay triangulations, the constrained triangulation of a
// polygon with holes and refinement, side by side with CGAL in one run:
//   - advancing front (grid and matrix structures), wall algorithm and sweep
//     on 10^5 and 10^6 uniform random points against CGAL's
//     Delaunay_triangulation_2 (exact predicates, inexact constructions);
//     each compares its edge set with CGAL's;
//   - a polygon with holes of 10^5 vertices: incremental insertion, the loop
//     edges constrained and the outside removed, against CGAL's
//     Constrained_Delaunay_triangulation_2 with the usual nesting-level
//     domain marking; both must keep the same triangles;
//   - a constrained Delaunay mesh from a polygon mesh with holes and inner
//     points (2,300 + 2,000 and 10^4 vertices) against CGAL's constrained
//     triangulation of the same loops and points; the triangles must agree;
//   - refinement of a square to a circumradius bound against CGAL's
//     refine_Delaunay_mesh_2 with the matching edge-length bound (sqrt(3) r),
//     compared per vertex; the vertex counts are reported as counters.

#include "bench/geometry/TriangulationPeers.h"
#include "bench/support/BenchSupport.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/DelaunayMesh2D.h"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using K = peers::K;
using CgalPoint = K::Point_2;

// Constrained triangulation with a nesting level per face for the marking.
struct FaceInfo {
    int nesting = -1;
    bool inDomain() const { return nesting % 2 == 1; }
};
using CdtVb = CGAL::Triangulation_vertex_base_2<K>;
using CdtFbInfo = CGAL::Triangulation_face_base_with_info_2<FaceInfo, K>;
using CdtFb = CGAL::Constrained_triangulation_face_base_2<K, CdtFbInfo>;
using CdtTds = CGAL::Triangulation_data_structure_2<CdtVb, CdtFb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, CdtTds, CGAL::Exact_predicates_tag>;

// Constrained triangulation for the mesher.
using MeshVb = CGAL::Triangulation_vertex_base_2<K>;
using MeshFb = CGAL::Delaunay_mesh_face_base_2<K>;
using MeshTds = CGAL::Triangulation_data_structure_2<MeshVb, MeshFb>;
using MeshCdt = CGAL::Constrained_Delaunay_triangulation_2<K, MeshTds>;
using MeshCriteria = CGAL::Delaunay_mesh_size_criteria_2<MeshCdt>;

constexpr double side = 10000.0;

const peers::RandomPoints& points(int n) {
    static std::map<int, std::unique_ptr<peers::RandomPoints>> sets;
    auto& slot = sets[n];
    if (!slot) slot = std::make_unique<peers::RandomPoints>(n, 777u + static_cast<unsigned>(n), side);
    return *slot;
}

// CGAL's edge set of n points, computed once.
const peers::EdgeKeys& referenceEdges(int n) {
    static std::map<int, peers::EdgeKeys> edges;
    auto& slot = edges[n];
    if (slot.empty()) {
        peers::Delaunay dt(points(n).cgal.begin(), points(n).cgal.end());
        slot = peers::cgalEdges(dt);
    }
    return slot;
}

int liveTriangles(TriangleMesh2D& m) {
    int n = 0;
    for (int i = 0; i < m.elementList().count; ++i) {
        auto* e = static_cast<MeshEl*>(m.elementList().items[i]);
        if (e && !e->deleted) ++n;
    }
    return n;
}

// ---------------------------------------------------------------- batch Delaunay

enum Method { FrontGrid, FrontMatrix, Wall, Sweep };

void BM_Batch_Kit(benchmark::State& state, Method method) {
    const int n = static_cast<int>(state.range(0));
    const peers::RandomPoints& ps = points(n);
    int triangles = 0;
    long differing = 0;
    for (auto _ : state) {
        DelaunayMesh2D mesh;
        switch (method) {
            case FrontGrid:
                mesh.triangulate(ps.va, 0);
                break;
            case FrontMatrix:
                mesh.triangulate(ps.va, 1);
                break;
            case Wall:
                mesh.triangulateDewall(ps.va, 0);
                break;
            case Sweep:
                mesh.triangulateSweep(ps.va);
                break;
        }
        triangles = liveTriangles(mesh);
        benchmark::DoNotOptimize(triangles);
        state.PauseTiming();
        differing = peers::differingEdges(peers::kitEdges(mesh), referenceEdges(n));
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
    state.counters["differing_edges"] = static_cast<double>(differing);
    if (differing != 0) state.SkipWithError("edge set differs from CGAL's");
}

void BM_Batch_CGAL(benchmark::State& state) {
    const peers::RandomPoints& ps = points(static_cast<int>(state.range(0)));
    std::size_t faces = 0;
    for (auto _ : state) {
        peers::Delaunay dt(ps.cgal.begin(), ps.cgal.end());
        faces = dt.number_of_faces();
        benchmark::DoNotOptimize(faces);
    }
    state.counters["triangles"] = static_cast<double>(faces);
}

// ---------------------------------------------------------------- polygon with holes

// An outer star-shaped loop (counter-clockwise) and holes (clockwise) with
// `total` vertices together.
struct HoledPolygon {
    GrVertexArray va{0, 0, 2};
    std::vector<std::vector<int>> loops;
    BBox2D box;

    explicit HoledPolygon(int total) {
        std::mt19937 rng(4711u);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        const int holes = 16;
        const int holeSize = total / 10 / holes;
        const int outer = total - holes * holeSize;
        va.setGrowStep(total);
        std::vector<int> loop;
        for (int i = 0; i < outer; ++i) {
            const double phi = 2.0 * M_PI * i / outer;
            const double rad = 4000.0 + 800.0 * u(rng);
            loop.push_back(va.getNumVertices());
            va.AddVert(P2D(5000.0 + rad * std::cos(phi), 5000.0 + rad * std::sin(phi)));
        }
        loops.push_back(loop);
        for (int h = 0; h < holes; ++h) {
            const double cx = 5000.0 + 2400.0 * ((h % 4) - 1.5) / 1.5;
            const double cy = 5000.0 + 2400.0 * ((h / 4) - 1.5) / 1.5;
            loop.clear();
            for (int i = 0; i < holeSize; ++i) {
                const double phi = -2.0 * M_PI * i / holeSize;
                const double rad = 300.0 + 60.0 * u(rng);
                loop.push_back(va.getNumVertices());
                va.AddVert(P2D(cx + rad * std::cos(phi), cy + rad * std::sin(phi)));
            }
            loops.push_back(loop);
        }
        for (int i = 0; i < va.getNumVertices(); ++i) box.add(va.getP2D(i));
    }
};

const HoledPolygon& holedPolygon() {
    static HoledPolygon p(100000);
    return p;
}

// Nesting levels from the outside inwards, crossing constrained edges.
void markDomains(Cdt& cdt) {
    for (Cdt::Face_handle f : cdt.all_face_handles()) f->info().nesting = -1;
    std::list<Cdt::Edge> border;
    auto flood = [&](Cdt::Face_handle start, int level) {
        if (start->info().nesting != -1) return;
        std::list<Cdt::Face_handle> queue{start};
        while (!queue.empty()) {
            Cdt::Face_handle f = queue.front();
            queue.pop_front();
            if (f->info().nesting != -1) continue;
            f->info().nesting = level;
            for (int i = 0; i < 3; ++i) {
                Cdt::Edge e(f, i);
                Cdt::Face_handle n = f->neighbor(i);
                if (n->info().nesting == -1) {
                    if (cdt.is_constrained(e))
                        border.push_back(e);
                    else
                        queue.push_back(n);
                }
            }
        }
    };
    flood(cdt.infinite_face(), 0);
    while (!border.empty()) {
        Cdt::Edge e = border.front();
        border.pop_front();
        Cdt::Face_handle n = e.first->neighbor(e.second);
        if (n->info().nesting == -1) flood(n, e.first->info().nesting + 1);
    }
}

// A triangle as its three vertex numbers in ascending order.
using TriangleKey = std::array<int, 3>;

TriangleKey triangleKey(int a, int b, int c) {
    TriangleKey k{a, b, c};
    std::sort(k.begin(), k.end());
    return k;
}

std::unique_ptr<Cdt> buildCdt(const std::vector<std::vector<CgalPoint>>& polys) {
    auto cdt = std::make_unique<Cdt>();
    for (const auto& poly : polys) cdt->insert_constraint(poly.begin(), poly.end(), true);
    markDomains(*cdt);
    return cdt;
}

std::vector<std::vector<CgalPoint>> cgalLoops(const HoledPolygon& hp) {
    std::vector<std::vector<CgalPoint>> polys;
    for (const auto& l : hp.loops) {
        polys.emplace_back();
        for (int v : l) {
            const P2D p = hp.va.getP2D(v);
            polys.back().emplace_back(p.x, p.y);
        }
    }
    return polys;
}

// CGAL's triangles inside the domain, numbered by the polygon's vertices.
const std::vector<TriangleKey>& referenceTriangles() {
    static const std::vector<TriangleKey> keys = [] {
        const HoledPolygon& hp = holedPolygon();
        std::map<std::pair<double, double>, int> number;
        for (int i = 0; i < hp.va.getNumVertices(); ++i) number[{hp.va.getP2D(i).x, hp.va.getP2D(i).y}] = i;
        auto cdt = buildCdt(cgalLoops(hp));
        std::vector<TriangleKey> out;
        for (Cdt::Face_handle f : cdt->finite_face_handles()) {
            if (!f->info().inDomain()) continue;
            int v[3];
            for (int k = 0; k < 3; ++k) {
                const auto found = number.find({f->vertex(k)->point().x(), f->vertex(k)->point().y()});
                v[k] = found == number.end() ? -1 : found->second;
            }
            out.push_back(triangleKey(v[0], v[1], v[2]));
        }
        std::sort(out.begin(), out.end());
        return out;
    }();
    return keys;
}

void BM_Constrained_Kit(benchmark::State& state) {
    const HoledPolygon& hp = holedPolygon();
    std::vector<std::unique_ptr<MeshElN>> owned;
    PointerArray loops;
    for (const auto& l : hp.loops) {
        owned.emplace_back(new MeshElN(l.data(), static_cast<int>(l.size())));
        loops.append(owned.back().get());
    }
    int triangles = 0;
    bool same = false;
    for (auto _ : state) {
        ConstrDelMesh2D mesh;
        // Insertion over the vertex quadtree (method 1 of the constructors),
        // the edge insertion starting around a vertex from its table entry.
        mesh.buildSearchGrid(hp.box, 1);
        mesh.insert(hp.va);
        mesh.buildVertexElList();
        for (const auto& l : hp.loops)
            for (size_t i = 0; i < l.size(); ++i)
                mesh.insertEdge(l[i], l[(i + 1) % l.size()], nullptr, nullptr, nullptr);
        mesh.removeOutsideTriangles(hp.va, loops, 0);
        triangles = liveTriangles(mesh);
        benchmark::DoNotOptimize(triangles);
        state.PauseTiming();
        std::vector<TriangleKey> ours;
        for (int i = 0; i < mesh.elementList().count; ++i) {
            auto* e = static_cast<MeshEl*>(mesh.elementList().items[i]);
            if (e && !e->deleted)
                ours.push_back(triangleKey(e->getVertex(0), e->getVertex(1), e->getVertex(2)));
        }
        std::sort(ours.begin(), ours.end());
        same = ours == referenceTriangles();
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
    if (!same) state.SkipWithError("triangles differ from CGAL's");
}

void BM_Constrained_CGAL(benchmark::State& state) {
    const std::vector<std::vector<CgalPoint>> polys = cgalLoops(holedPolygon());
    int inside = 0;
    for (auto _ : state) {
        auto cdt = buildCdt(polys);
        inside = 0;
        for (Cdt::Face_handle f : cdt->finite_face_handles())
            if (f->info().inDomain()) ++inside;
        benchmark::DoNotOptimize(inside);
    }
    state.counters["triangles"] = inside;
}

// ---------------------------------------------------------------- from a polygon mesh

// A polygon mesh as a window that fills an area hands it over: an outer loop
// (a circle with a little noise in the radius), eight holes and inner points
// on no loop; the loops are its elements. `loopVertices` of the vertices lie
// on loops, `inner` inside.
struct AreaMesh {
    std::unique_ptr<Mesh2D> mesh = std::make_unique<Mesh2D>();
    std::vector<std::vector<int>> loops;

    AreaMesh(int loopVertices, int inner) {
        std::mt19937 rng(2300u + static_cast<unsigned>(loopVertices));
        std::uniform_real_distribution<double> u(0.0, 1.0);
        auto* va = new GrVertexArray(0, 0, 2);
        const int holes = 8, holeSize = loopVertices / 20;
        auto addLoop = [&](int n, P2D c, double radius, double noise, double turn) {
            loops.emplace_back();
            for (int i = 0; i < n; ++i) {
                const double phi = turn * 2.0 * M_PI * i / n, r = radius + noise * u(rng);
                loops.back().push_back(va->getNumVertices());
                va->AddVert(P2D(c.x + r * std::cos(phi), c.y + r * std::sin(phi)));
            }
        };
        addLoop(loopVertices - holes * holeSize, P2D(0, 0), 1000.0, 20.0, 1.0);
        for (int h = 0; h < holes; ++h)
            addLoop(holeSize, P2D(550.0 * std::cos(h * M_PI / 4), 550.0 * std::sin(h * M_PI / 4)), 120.0,
                    10.0, -1.0);
        for (int i = 0; i < inner; ++i) {
            const double phi = 2.0 * M_PI * u(rng), r = 950.0 * std::sqrt(u(rng));
            va->AddVert(P2D(r * std::cos(phi), r * std::sin(phi)));
        }
        mesh->setVertexArray(va);
        for (auto& l : loops) mesh->elementList().append(new MeshElN(l.data(), static_cast<int>(l.size())));
        mesh->establishNeighbourInfos(0);
    }
};

const AreaMesh& areaMesh(int vertices) {
    // 2,300 loop vertices and 2,000 inner points, or 10^4 vertices in the
    // same proportion.
    static std::map<int, std::unique_ptr<AreaMesh>> meshes;
    auto& slot = meshes[vertices];
    if (!slot) slot = std::make_unique<AreaMesh>(vertices * 23 / 43, vertices - vertices * 23 / 43);
    return *slot;
}

// CGAL's constrained Delaunay triangles inside the loops, by vertex number.
std::vector<TriangleKey> cgalAreaTriangles(const AreaMesh& am) {
    const GrVertexArray& va = *am.mesh->getVertexArray();
    std::map<std::pair<double, double>, int> number;
    for (int i = 0; i < va.getNumVertices(); ++i) number[{va.getP2D(i).x, va.getP2D(i).y}] = i;
    Cdt cdt;
    for (int i = 0; i < va.getNumVertices(); ++i) cdt.insert(CgalPoint(va.getP2D(i).x, va.getP2D(i).y));
    for (const auto& l : am.loops) {
        std::vector<CgalPoint> poly;
        for (int v : l) poly.emplace_back(va.getP2D(v).x, va.getP2D(v).y);
        cdt.insert_constraint(poly.begin(), poly.end(), true);
    }
    markDomains(cdt);
    std::vector<TriangleKey> out;
    for (Cdt::Face_handle f : cdt.finite_face_handles())
        if (f->info().inDomain()) {
            int v[3];
            for (int k = 0; k < 3; ++k) v[k] = number[{f->vertex(k)->point().x(), f->vertex(k)->point().y()}];
            out.push_back(triangleKey(v[0], v[1], v[2]));
        }
    std::sort(out.begin(), out.end());
    return out;
}

void BM_FromMesh_Kit(benchmark::State& state) {
    const AreaMesh& am = areaMesh(static_cast<int>(state.range(0)));
    std::vector<TriangleKey> ours;
    for (auto _ : state) {
        ConstrDelMesh2D mesh(*am.mesh, 1, 2);
        benchmark::DoNotOptimize(mesh.elementList().count);
        state.PauseTiming();
        ours.clear();
        for (int i = 0; i < mesh.elementList().count; ++i) {
            auto* e = static_cast<MeshEl*>(mesh.elementList().items[i]);
            if (e && !e->deleted)
                ours.push_back(triangleKey(e->getVertex(0), e->getVertex(1), e->getVertex(2)));
        }
        std::sort(ours.begin(), ours.end());
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(ours.size());
    if (ours != cgalAreaTriangles(am)) state.SkipWithError("triangles differ from CGAL's");
}

void BM_FromMesh_CGAL(benchmark::State& state) {
    const AreaMesh& am = areaMesh(static_cast<int>(state.range(0)));
    std::size_t triangles = 0;
    for (auto _ : state) {
        triangles = cgalAreaTriangles(am).size();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

// ---------------------------------------------------------------- refinement

constexpr double squareSide = 1000.0;
constexpr double bound = 2.0;  // circumradius; about 10^5 vertices

void BM_Refine_Kit(benchmark::State& state) {
    int vertices = 0;
    for (auto _ : state) {
        ConstrDelMesh2D mesh(P2D(0, 0), P2D(squareSide, squareSide), 2, 2, 2);
        mesh.refine(bound);
        vertices = mesh.vertexCount();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = vertices;
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(vertices),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Refine_CGAL(benchmark::State& state) {
    std::size_t vertices = 0;
    for (auto _ : state) {
        MeshCdt cdt;
        const CgalPoint corners[4] = {{0, 0}, {squareSide, 0}, {squareSide, squareSide}, {0, squareSide}};
        for (int i = 0; i < 4; ++i) cdt.insert_constraint(corners[i], corners[(i + 1) % 4]);
        // An equilateral triangle of circumradius r has edges of sqrt(3) r; no
        // angle bound, as the kit refines by size only.
        CGAL::refine_Delaunay_mesh_2(cdt, MeshCriteria(0.0, std::sqrt(3.0) * bound));
        vertices = cdt.number_of_vertices();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(vertices),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// The matrix front grows its search windows one distinct coordinate at a
// time, so its 10^6 run would take minutes: it runs at 10^5 only.
BENCHMARK_CAPTURE(BM_Batch_Kit, front_grid, FrontGrid)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Batch_Kit, front_matrix, FrontMatrix)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Batch_Kit, dewall, Wall)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Batch_Kit, sweep, Sweep)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Batch_CGAL)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Constrained_Kit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Constrained_CGAL)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromMesh_Kit)->Arg(4300)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromMesh_CGAL)->Arg(4300)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refine_Kit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refine_CGAL)->Iterations(1)->Unit(benchmark::kMillisecond);

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Constrained triangulation with domain marking, 10^5 vertices", "BM_Constrained_Kit",
           "BM_Constrained_CGAL", 3.0);
BENCH_PEER("Refinement to a size bound", "BM_Refine_Kit", "BM_Refine_CGAL", 3.0);

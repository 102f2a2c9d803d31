// Triangulation of a polygonal domain side by side with CGAL's constrained
// Delaunay triangulation of the same loops: a star of n spikes (2n vertices)
// with a ring of square holes, by constrained Delaunay insertion (method 0),
// ear cutting over the bucket grid (2) and over the coordinate matrix (3),
// and CGAL with the faces outside the loops dropped by nesting level. Each
// run also checks that the triangle counts agree (n + 2h - 2) and that the
// triangles cover the domain's area. (The holes are squares, whose corners
// are cocircular, and ear cutting is not Delaunay: there is no one right set
// of triangles to compare.)

#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/PolygonalDomain2D.h"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <list>
#include <memory>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_2<K>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<int, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

using Loop = std::vector<P2D>;

// Star of n spikes (radius 100 and 60) with n / 4 square holes on a ring of
// radius 30; outer loop counter-clockwise, holes clockwise.
std::vector<Loop> starWithHoles(int n)
{
    std::vector<Loop> loops(1);
    for (int i = 0; i < 2 * n; ++i) {
        const double a = M_PI * i / n;
        const double r = i % 2 ? 60.0 : 100.0;
        loops[0].emplace_back(r * std::cos(a), r * std::sin(a));
    }
    const int holes = n / 4;
    const double half = std::min(3.0, 60.0 * M_PI / holes / 4.0);
    for (int h = 0; h < holes; ++h) {
        const double a = 2.0 * M_PI * h / holes;
        const P2D c(30.0 * std::cos(a), 30.0 * std::sin(a));
        loops.push_back({P2D(c.x - half, c.y - half), P2D(c.x - half, c.y + half), P2D(c.x + half, c.y + half),
                         P2D(c.x + half, c.y - half)});
    }
    return loops;
}

int expectedTriangles(const std::vector<Loop>& loops)
{
    int n = 0;
    for (const Loop& l : loops)
        n += static_cast<int>(l.size());
    return n + 2 * (static_cast<int>(loops.size()) - 1) - 2;
}

void buildDomain(PolygonalDomain2D& d, const std::vector<Loop>& loops)
{
    for (const Loop& l : loops) {
        const int loop = d.addLoop(static_cast<int>(l.size()));
        for (size_t j = 0; j < l.size(); ++j)
            d.setLoopPoint(loop, static_cast<int>(j), l[j]);
    }
}

int liveTriangles(const Mesh2D& m)
{
    int count = 0;
    for (int i = 0; i < m.elementCount(); ++i) {
        const MeshEl* e = m.element(i);
        count += e && !e->deleted && !e->isBorder ? 1 : 0;
    }
    return count;
}

double cross(const P2D& a, const P2D& b, const P2D& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The area inside the outer loop and outside the holes (shoelace sums).
double domainArea(const std::vector<Loop>& loops) {
    double area = 0.0;
    for (const Loop& l : loops)
        for (size_t i = 0; i < l.size(); ++i) area += 0.5 * cross(P2D(0, 0), l[i], l[(i + 1) % l.size()]);
    return area;
}

double triangleArea(const Mesh2D& m) {
    double area = 0.0;
    for (int i = 0; i < m.elementCount(); ++i) {
        const MeshEl* e = m.element(i);
        if (e && !e->deleted && !e->isBorder)
            area += 0.5 * std::fabs(cross(m.getVertex(e->getVertex(0)), m.getVertex(e->getVertex(1)),
                                          m.getVertex(e->getVertex(2))));
    }
    return area;
}

// The vertices are stored as floats: a relative tolerance.
bool sameArea(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::fabs(b); }

void BM_Domain(benchmark::State& state, int method)
{
    const std::vector<Loop> loops = starWithHoles(static_cast<int>(state.range(0)));
    PolygonalDomain2D d;
    buildDomain(d, loops);
    int triangles = 0;
    double area = 0.0;
    for (auto _ : state) {
        std::unique_ptr<ConstrDelMesh2D> mesh(d.triangulate(2, method));
        triangles = mesh ? liveTriangles(*mesh) : -1;
        benchmark::DoNotOptimize(triangles);
        state.PauseTiming();
        area = mesh ? triangleArea(*mesh) : 0.0;
        state.ResumeTiming();
    }
    if (triangles != expectedTriangles(loops))
        state.SkipWithError("wrong triangle count");
    else if (!sameArea(area, domainArea(loops)))
        state.SkipWithError("triangles do not cover the domain");
    state.counters["triangles"] = triangles;
}

void BM_DomainDelaunay(benchmark::State& state) { BM_Domain(state, 0); }
void BM_DomainEarsGrid(benchmark::State& state) { BM_Domain(state, 2); }
void BM_DomainEarsMatrix(benchmark::State& state) { BM_Domain(state, 3); }

// Nesting levels from the infinite face: odd levels lie inside the domain.
void markDomains(Cdt& cdt)
{
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
        f->info() = -1;
    std::list<Cdt::Face_handle> border{cdt.infinite_face()};
    int level = 0;
    while (!border.empty()) {
        std::list<Cdt::Face_handle> next;
        std::list<Cdt::Face_handle> queue;
        for (Cdt::Face_handle start : border)
            if (start->info() == -1)
                queue.push_back(start);
        while (!queue.empty()) {
            Cdt::Face_handle f = queue.front();
            queue.pop_front();
            if (f->info() != -1)
                continue;
            f->info() = level;
            for (int i = 0; i < 3; ++i) {
                Cdt::Face_handle n = f->neighbor(i);
                if (n->info() != -1)
                    continue;
                (cdt.is_constrained(Cdt::Edge(f, i)) ? next : queue).push_back(n);
            }
        }
        border.swap(next);
        ++level;
    }
}

void BM_DomainCgal(benchmark::State& state)
{
    const std::vector<Loop> loops = starWithHoles(static_cast<int>(state.range(0)));
    int triangles = 0;
    double area = 0.0;
    for (auto _ : state) {
        Cdt cdt;
        for (const Loop& l : loops) {
            std::vector<K::Point_2> pts;
            for (const P2D& p : l)
                pts.emplace_back(p.x, p.y);
            cdt.insert_constraint(pts.begin(), pts.end(), true);
        }
        markDomains(cdt);
        triangles = 0;
        area = 0.0;
        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
            if (f->info() % 2 == 1) {
                ++triangles;
                area += std::fabs(cdt.triangle(f).area());
            }
        benchmark::DoNotOptimize(triangles);
    }
    if (triangles != expectedTriangles(loops))
        state.SkipWithError("wrong triangle count");
    else if (!sameArea(area, domainArea(loops)))
        state.SkipWithError("triangles do not cover the domain");
    state.counters["triangles"] = triangles;
}

}  // namespace

BENCHMARK(BM_DomainDelaunay)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomainEarsGrid)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomainEarsMatrix)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomainCgal)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

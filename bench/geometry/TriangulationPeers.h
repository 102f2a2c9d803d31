#pragma once
// What the triangulation benchmarks share: random point sets held both as
// the kit's vertex array and as CGAL points carrying their index, CGAL's
// Delaunay triangulations over them, and edge sets of either side as sorted
// keys, so that every benchmark can compare what it built with CGAL's.

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_hierarchy_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace peers {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = K::Point_2;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Delaunay = CGAL::Delaunay_triangulation_2<K, CGAL::Triangulation_data_structure_2<Vb>>;
// The hierarchy that CGAL offers for inserting points one at a time.
using HierarchyVb = CGAL::Triangulation_hierarchy_vertex_base_2<Vb>;
using Hierarchy = CGAL::Triangulation_hierarchy_2<
    CGAL::Delaunay_triangulation_2<K, CGAL::Triangulation_data_structure_2<HierarchyVb>>>;

// n uniform points in [0, side)^2 as the vertex array stores them (floats),
// the same positions on both sides.
struct RandomPoints {
    GrVertexArray va{0, 0, 2};
    std::vector<std::pair<Point, int>> cgal;
    RandomPoints(int n, unsigned seed, double side) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.0, side);
        va.setGrowStep(n);
        cgal.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            va.AddVert(P2D(u(rng), u(rng)));
            const P2D p = va.getP2D(i);
            cgal.emplace_back(Point(p.x, p.y), i);
        }
    }
};

using EdgeKeys = std::vector<std::uint64_t>;

inline std::uint64_t edgeKey(int a, int b) {
    const auto lo = static_cast<std::uint32_t>(std::min(a, b)), hi = static_cast<std::uint32_t>(std::max(a, b));
    return (static_cast<std::uint64_t>(hi) << 32) | lo;
}

inline EdgeKeys sortedUnique(EdgeKeys keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// The edges of the live triangles of a kit mesh.
inline EdgeKeys kitEdges(TriangleMesh2D& mesh) {
    EdgeKeys keys;
    const PointerArray& list = mesh.elementList();
    keys.reserve(static_cast<size_t>(list.count) * 3);
    for (int i = 0; i < list.count; ++i) {
        const auto* t = static_cast<const MeshEl*>(list.items[i]);
        if (!t || t->deleted || t->isBorder || t->vertexCount() != 3) continue;
        for (int k = 0; k < 3; ++k) keys.push_back(edgeKey(t->getVertex(k), t->getVertex((k + 1) % 3)));
    }
    return sortedUnique(std::move(keys));
}

// The finite edges of a CGAL triangulation whose vertices carry indices.
template <class Triangulation>
EdgeKeys cgalEdges(const Triangulation& dt) {
    EdgeKeys keys;
    keys.reserve(dt.number_of_vertices() * 3);
    for (auto e = dt.finite_edges_begin(); e != dt.finite_edges_end(); ++e)
        keys.push_back(edgeKey(e->first->vertex(Triangulation::cw(e->second))->info(),
                               e->first->vertex(Triangulation::ccw(e->second))->info()));
    return sortedUnique(std::move(keys));
}

// Edges in one set but not in the other (0 when the sets are equal).
inline long differingEdges(const EdgeKeys& a, const EdgeKeys& b) {
    EdgeKeys diff;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(diff));
    return static_cast<long>(diff.size());
}

}  // namespace peers

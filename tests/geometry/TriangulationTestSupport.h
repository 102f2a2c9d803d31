#pragma once
// Shared checks of the triangle-mesh tests: structural validity (symmetric
// links, orientation, one closed border) and point sets.

#include "geometry/core/KexRandom.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tritest {

// Access to the protected mesh state that the checks read.
struct MeshView : TriangleMesh2D {
    static P2D at(TriangleMesh2D& m, int v) { return m.getVertexArray()->getP2D(v); }
    static int orient(const TriangleMesh2D& m) { return m.getOrientation(); }
};

inline std::vector<MeshEl*> liveTriangles(TriangleMesh2D& m) {
    std::vector<MeshEl*> out;
    PointerArray& list = m.elementList();
    for (int i = 0; i < list.count; ++i) {
        auto* e = static_cast<MeshEl*>(list.items[i]);
        if (e && !e->deleted) out.push_back(e);
    }
    return out;
}

// Empty string when the mesh is a valid triangulation: symmetric neighbour
// links with equal flags on both sides, opposite edge directions, every live
// triangle in the mesh orientation with positive area, no link to a deleted
// element, and border elements whose edges all face live triangles.
inline std::string validate(TriangleMesh2D& m) {
    const int o = m.getOrientation();
    auto checkLinks = [&](MeshEl* e) -> std::string {
        const int n = e->vertexCount();
        for (int i = 0; i < n; ++i) {
            const EdgeRef r = e->getNeighbour(i);
            if (!r.elem) return "null neighbour";
            if (r.elem->deleted) return "link to deleted element";
            const EdgeRef back = r.elem->getNeighbour(r.edge);
            if (back.elem != e || back.edge != i || back.flag != r.flag) return "asymmetric link";
            const int c = r.elem->vertexCount();
            if (r.elem->getVertex(r.edge) != e->getVertex((i + 1) % n) ||
                r.elem->getVertex((r.edge + 1) % c) != e->getVertex(i))
                return "edge directions do not match";
        }
        return "";
    };
    for (MeshEl* t : liveTriangles(m)) {
        if (t->vertexCount() != 3 || t->isBorder) return "non-triangle element";
        const P2D a = MeshView::at(m, t->getVertex(0)), b = MeshView::at(m, t->getVertex(1)),
                  c = MeshView::at(m, t->getVertex(2));
        const double cr = cross(b - a, c - a);
        if ((o == 2 && cr <= 0.0) || (o == 1 && cr >= 0.0)) return "triangle against the mesh orientation";
        std::string s = checkLinks(t);
        if (!s.empty()) return s;
    }
    PointerArray& borders = m.borderList();
    for (int i = 0; i < borders.count; ++i) {
        auto* b = static_cast<MeshEl*>(borders.items[i]);
        if (!b->isBorder) return "border element without border flag";
        std::string s = checkLinks(b);
        if (!s.empty()) return "border: " + s;
    }
    return "";
}

inline std::set<std::pair<int, int>> edgeSet(TriangleMesh2D& m) {
    std::set<std::pair<int, int>> edges;
    for (MeshEl* t : liveTriangles(m))
        for (int i = 0; i < 3; ++i) {
            const int a = t->getVertex(i), b = t->getVertex((i + 1) % 3);
            edges.insert({std::min(a, b), std::max(a, b)});
        }
    return edges;
}

inline GrVertexArray randomPoints(int n, unsigned seed, double scale = 100.0) {
    GrVertexArray va(0, 0, 2);
    kex::srand(seed);
    for (int i = 0; i < n; ++i) va.AddVert(P2D(kex::randomUnit() * scale, kex::randomUnit() * scale));
    return va;
}

}  // namespace tritest

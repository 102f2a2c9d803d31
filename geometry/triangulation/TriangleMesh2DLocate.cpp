// Point location in the triangle mesh: hint test, a start triangle near the
// point from the vertex quadtree (or a random one), a straight walk, and the
// linear scan as the last resort.

#include "geometry/core/KexError.h"
#include "geometry/core/KexRandom.h"
#include "geometry/core/RobustPredicates.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <algorithm>

namespace {
inline bool isLiveTriangle(const MeshEl* e) {
    return e && !e->deleted && !e->isBorder && e->vertexCount() == 3;
}
}  // namespace

MeshLocation TriangleMesh2D::getSurroundingEl(const P2D& point, MeshEl* hint) {
    MeshEl* start = nullptr;
    if (isLiveTriangle(hint)) {
        switch (classify(hint, point)) {
            case 1:
                return MeshLocation(hint, 0, 1);
            case 2:
                return edgeLocation(hint, point);
            default:
                start = hint;
                break;
        }
    } else {
        hint = nullptr;
    }

    if (vertexQuadtree) {
        auto* cell = static_cast<VertexQuadtree*>(vertexQuadtree->findCell(point));
        if (cell) {
            BBox2D box = cell->box;
            int vertex = -1;
            if (cell->count > 0) {
                vertex = cell->first;
            } else if (cell->parent) {
                auto* up = static_cast<VertexQuadtree*>(cell->parent);
                box = up->box;
                vertex = up->first;
            }
            bool keepHint = false;
            if (hint)
                for (int k = 0; k < 3 && !keepHint; ++k) keepHint = box.contains(pos(hint->getVertex(k)));
            start = keepHint ? hint : nullptr;
            if (!start && vertex >= 0 && vertexElList && vertex < vertexElList->count) {
                auto* e = static_cast<MeshEl*>(vertexElList->items[vertex]);
                if (isLiveTriangle(e)) start = e;
            }
            if (!start && cell->count > 0)
                KexError(4, "TriangleMesh2D::getSurroundingEl", "Quadtree not empty - no MeshEl found");
        }
    }

    if (!start) {
        // A random live triangle; none at all gives the empty location.
        PointerArray& list = elementList();
        const int count = list.count;
        if (count <= 0) return MeshLocation();
        int i = static_cast<int>(kex::rand() * static_cast<double>(count - 1) / 32767.0);
        for (int tries = 0; tries < count; ++tries) {
            auto* e = static_cast<MeshEl*>(list.items[i]);
            if (isLiveTriangle(e)) {
                start = e;
                break;
            }
            i = i + 1 < count ? i + 1 : 0;
        }
        if (!start) return MeshLocation();
    }

    MeshLocation where = walk(point, start, 0);
    if (where.kind == 0 && !isConvex) return locateByScan(point);
    if (where.kind == 2 && where.element) {
        const int i = where.index;
        if (kex::samePosition(point, pos(where.element->getVertex(i))))
            return MeshLocation(where.element, static_cast<short>(i), 3);
        if (kex::samePosition(point, pos(where.element->getVertex((i + 1) % 3))))
            return MeshLocation(where.element, static_cast<short>((i + 1) % 3), 3);
    }
    return where;
}

MeshLocation TriangleMesh2D::walk(const P2D& point, MeshEl* start, short mode) {
    if (!isLiveTriangle(start)) return locateByScan(point);
    const int s = orientationSign();
    auto* t = static_cast<MeshEl3*>(start);
    int entered = -1;
    // A straight walk may circle in a mesh that is not Delaunay; it is bounded
    // by the number of elements and then left to the scan.
    long steps = static_cast<long>(elementList().count) + 2;
    // The triangle's corner positions. A step across edge i enters the next
    // triangle through its edge `entered`, whose ends are the corners i + 1
    // and i of the triangle left behind, so only the third corner is read.
    P2D v[3] = {pos(t->v[0]), pos(t->v[1]), pos(t->v[2])};
    while (steps-- > 0) {
        // The walk goes on into one of the neighbours: they are fetched while
        // the position of this triangle's new corner arrives.
        for (int i = 0; i < 3; ++i)
            if (i != entered) __builtin_prefetch(t->refs[i].elem);
        int containing = -1;
        int misses = 0;
        bool moved = false;
        for (int i = 0; i < 3; ++i) {
            if (i == entered) continue;
            const int i1 = i == 2 ? 0 : i + 1;
            const P2D& a = v[i];
            const P2D& b = v[i1];
            const int side = triSide(a, b, point);
            if (side == s) {
                const EdgeRef& n = t->refs[i];
                if (!n.elem || n.elem->isBorder || (mode == 1 && n.flag != 0))
                    return MeshLocation(n.elem, static_cast<short>(n.edge), 0);
                t = static_cast<MeshEl3*>(n.elem);
                entered = n.edge;
                const int e1 = entered == 2 ? 0 : entered + 1;
                const int e2 = e1 == 2 ? 0 : e1 + 1;
                const P2D start = b, end = a;
                v[entered] = start;
                v[e1] = end;
                v[e2] = pos(t->v[e2]);
                moved = true;
                break;
            }
            if (side == 0) {
                // On the edge's line: on the edge when between its ends.
                if (std::min(a.x, b.x) <= point.x && point.x <= std::max(a.x, b.x) &&
                    std::min(a.y, b.y) <= point.y && point.y <= std::max(a.y, b.y))
                    containing = i;
                else
                    ++misses;
            }
        }
        if (moved) continue;
        if (misses >= 2) return locateByScan(point);
        if (containing < 0) return MeshLocation(t, 0, 1);
        if (kex::samePosition(point, v[containing]))
            return MeshLocation(t, static_cast<short>(containing), 3);
        if (kex::samePosition(point, v[(containing + 1) % 3]))
            return MeshLocation(t, static_cast<short>((containing + 1) % 3), 3);
        return MeshLocation(t, static_cast<short>(containing), 2);
    }
    return locateByScan(point);
}

MeshLocation TriangleMesh2D::locateByScan(const P2D& point) {
    PointerArray& list = elementList();
    for (int i = 0; i < list.count; ++i) {
        auto* e = static_cast<MeshEl*>(list.items[i]);
        if (!isLiveTriangle(e)) continue;
        switch (classify(e, point)) {
            case 1:
                return MeshLocation(e, 0, 1);
            case 2:
                return edgeLocation(e, point);
            case 3:
                for (short k = 0; k < 3; ++k)
                    if (kex::samePosition(point, pos(e->getVertex(k)))) return MeshLocation(e, k, 3);
                return MeshLocation(e, 0, 1);
            default:
                break;
        }
    }
    return MeshLocation();
}

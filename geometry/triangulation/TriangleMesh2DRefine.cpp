// Refinement of a triangle mesh to a bound on the circumradius, in the manner
// of Chew's algorithm: the triangle with the largest circumcircle gets a
// vertex at its circumcentre; when the circumcentre lies beyond the border or
// a constrained edge, that wall edge is split instead and the interior
// vertices crowding the split points are removed again.
//
// The loop is bounded: the number of new vertices may not exceed a budget
// derived from the mesh's area and border length relative to the bound (and
// a hard cap), and wall edges below a minimum length are not split. Both
// stops are reported.

#include "geometry/core/KexError.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/DelaunayMesh2D.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Largest circumradius first; equal radii by the triangle's address.
struct LargerFirst {
    bool operator()(const std::pair<double, MeshEl*>& a, const std::pair<double, MeshEl*>& b) const
    {
        if (a.first != b.first)
            return a.first > b.first;
        return std::less<MeshEl*>()(a.second, b.second);
    }
};

// One edge reached by the clearing flood: the element W entered, its edge k
// back towards the triangle U it came from, and that edge's number m in U.
struct FloodStep {
    MeshEl* w;
    int k;
    MeshEl* u;
    int m;
};

} // namespace

// Upper bound on the vertices refinement may add.
static constexpr long long kRefineHardCap = 20000000;

void TriangleMesh2D::refine(double r)
{
    static const char* where = "TriangleMesh2D::refine()";
    if (!vertexArray || !(r > 0.0))
        return;
    buildVertexElList();
    compactThreshold = 200;
    // Vertices, their table entries and triangles are appended one by one
    // (and the triangle list is rebuilt at every compaction): grow them in
    // large steps.
    constexpr int growStep = 4096;
    if (elements.growStep < growStep)
        elements.growStep = growStep;
    if (vertexArray->getGrowStep() < growStep)
        vertexArray->setGrowStep(growStep);
    if (vertexElList && vertexElList->growStep < growStep)
        vertexElList->growStep = growStep;

    auto* delaunay = dynamic_cast<DelaunayMesh2D*>(this);
    const double twoRootThreeR = 2.0 * std::sqrt(3.0) * r;
    const double fourR = 4.0 * r;
    // Shorter wall edges are not split any further.
    const double minWall = std::max(1e-5, 1e-3 * r);

    std::set<std::pair<double, MeshEl*>, LargerFirst> tree;
    std::unordered_map<MeshEl*, double> radiusOf;
    auto circumradius = [this](MeshEl* t, P2D* centre) {
        Tr2D tr(pos(t->getVertex(0)), pos(t->getVertex(1)), pos(t->getVertex(2)));
        if (tr.isDegenerate())
            return 0.0;
        const Circ2D& c = tr.circumcircle();
        if (centre)
            *centre = c.centre;
        return c.radius;
    };
    auto enter = [&](MeshEl* t) {
        if (!t || t->deleted || t->isBorder || t->vertexCount() != 3)
            return;
        const double rad = circumradius(t, nullptr);
        if (rad > r && radiusOf.emplace(t, rad).second)
            tree.emplace(rad, t);
    };
    auto leave = [&](MeshEl* t) {
        auto it = radiusOf.find(t);
        if (it == radiusOf.end())
            return;
        tree.erase({it->second, t});
        radiusOf.erase(it);
    };
    auto update = [&](const PointerArray& created, const PointerArray& removed) {
        for (int i = 0; i < removed.count; ++i)
            leave(static_cast<MeshEl*>(removed.items[i]));
        for (int i = 0; i < created.count; ++i)
            enter(static_cast<MeshEl*>(created.items[i]));
    };

    // Budget of new vertices: a mesh meeting the bound needs about one vertex
    // per r^2 of area and one per r of border; the budget leaves a wide margin.
    double area = 0.0;
    for (int i = 0; i < elements.count; ++i) {
        auto* t = static_cast<MeshEl*>(elements.items[i]);
        if (!t || t->deleted || t->vertexCount() != 3)
            continue;
        Tr2D tr(pos(t->getVertex(0)), pos(t->getVertex(1)), pos(t->getVertex(2)));
        area += std::fabs(tr.signedArea());
        enter(t);
    }
    double borderLength = 0.0;
    for (int i = 0; i < borderElements.count; ++i) {
        auto* b = static_cast<MeshEl*>(borderElements.items[i]);
        if (!b)
            continue;
        const int n = b->vertexCount();
        for (int k = 0; k < n; ++k)
            borderLength += distance(pos(b->getVertex(k)), pos(b->getVertex((k + 1) % n)));
    }
    const double estimate = 16.0 * area / (r * r) + 8.0 * borderLength / r + 2.0 * vertexCount() + 100.0;
    const long long budget = static_cast<long long>(std::min<double>(estimate, kRefineHardCap));
    long long added = 0;
    int shortWalls = 0;

    PointerArray created, removed;
    std::vector<MeshEl*> visited;
    std::vector<FloodStep> edgeStack;
    std::vector<EdgeRef> walls;
    std::vector<int> candidates;
    std::vector<int> toRemove;

    while (!tree.empty()) {
        if (added >= budget) {
            KexError(4, where,
                     "Refinement stopped after %lld new vertices; %d triangles remain above the size bound %g",
                     added, static_cast<int>(tree.size()), r);
            break;
        }
        auto firstNode = tree.begin();
        MeshEl* T = firstNode->second;
        radiusOf.erase(T);
        tree.erase(firstNode);
        P2D c;
        circumradius(T, &c);
        // Located and inserted where the vertex array will hold it (floats),
        // so that the region is decided for the stored position.
        c = P2D(static_cast<float>(c.x), static_cast<float>(c.y));

        MeshLocation loc = walk(c, T, 1);
        if (!loc.element) {
            continue;
        }
        created.count = 0;
        removed.count = 0;
        const int n = vertexCount();
        P2D points[2];
        int count = 1;
        bool split = false;
        double e = 0.0;
        MeshLocation at = loc;
        // The wall edge being split and its constraint flag, which its
        // pieces keep.
        P2D wall0, wall1;
        int wallFlag = 0;

        if (loc.kind != 0) {
            if (loc.kind == 3)
                continue;
            points[0] = c;
        } else {
            MeshEl* R = loc.element;
            const int S = loc.index;
            const int nr = R->vertexCount();
            const P2D p0 = pos(R->getVertex(S));
            const P2D p1 = pos(R->getVertex((S + 1) % nr));
            const double L = distance(p0, p1);
            const EdgeRef inside = R->getNeighbour(S);
            if (!inside.elem || inside.elem->isBorder) {
                continue;
            }
            if (L < minWall) {
                ++shortWalls;
                continue;
            }
            split = true;
            wall0 = p0;
            wall1 = p1;
            wallFlag = inside.flag;
            if (L >= twoRootThreeR && L < fourR) {
                points[0] = AffinComb(p0, 1.0 / 3.0, p1);
                points[1] = AffinComb(p0, 2.0 / 3.0, p1);
                count = 2;
                e = L / 3.0;
            } else {
                points[0] = AffinComb(p0, 0.5, p1);
                e = L / 2.0;
            }
            at = MeshLocation(inside.elem, static_cast<short>(inside.edge), 2);
        }

        int success = 0;
        if (count == 2) {
            TriangulationState region;
            if (delaunay)
                region = delaunay->getEdgeSplitRegion(points, 2, at);
            if (delaunay && region.mode != 0) {
                vertexArray->AddVert(points[0]);
                vertexArray->AddVert(points[1]);
                int numbers[2] = {n, n + 1};
                success = delaunay->insertPointsOnEdge(points, numbers, 2, region, &created, &removed);
            } else {
                // The edge could not take two points: split it at its middle.
                points[0] = AffinComb(points[0], 0.5, points[1]);
                count = 1;
                e *= 1.5;
            }
        }
        if (count == 1) {
            vertexArray->AddVert(points[0]);
            TriangulationState region = getInsertionRegion(points[0], at);
            success = retriangulateRegion(n, region, &created, &removed);
        }
        added += count;
        ++pendingCompactions;
        if (vertexQuadtree)
            for (int i = 0; i < count; ++i)
                vertexQuadtree->insertVertex(*vertexArray, n + i);
        update(created, removed);

        if (split && success > 0 && wallFlag != 0) {
            const LineSegment2D wallSegment(wall0, wall1);
            for (int i = 0; i < created.count; ++i) {
                auto* t = static_cast<MeshEl*>(created.items[i]);
                if (!t || t->deleted)
                    continue;
                for (int j = 0; j < 3; ++j) {
                    const EdgeRef nb = t->getNeighbour(j);
                    if (nb.flag == wallFlag)
                        continue;
                    const P2D u = pos(t->getVertex(j)), v = pos(t->getVertex((j + 1) % 3));
                    if (wallSegment.contains(u) && wallSegment.contains(v))
                        t->linkEdgeFlag(j, wallFlag);
                }
            }
        }

        if (split && success > 0 && delaunay) {
            // Flood from the new triangles over the triangles near the new
            // points, recording the wall edges met and the vertices reached
            // twice.
            visited.clear();
            edgeStack.clear();
            walls.clear();
            candidates.clear();
            int number = 0;
            for (int i = 0; i < created.count; ++i) {
                auto* t = static_cast<MeshEl*>(created.items[i]);
                if (t && !t->deleted) {
                    t->mark = static_cast<std::int16_t>(++number);
                    visited.push_back(t);
                }
            }
            for (int i = 0; i < created.count; ++i) {
                auto* t = static_cast<MeshEl*>(created.items[i]);
                if (!t || t->deleted)
                    continue;
                for (int j = 0; j < 3; ++j) {
                    const EdgeRef nb = t->getNeighbour(j);
                    if (nb.elem && nb.elem->mark == 0)
                        edgeStack.push_back({nb.elem, nb.edge, t, j});
                }
            }
            auto distToNew = [&](int v) {
                double d = distance(pos(v), points[0]);
                if (count == 2)
                    d = std::min(d, distance(pos(v), points[1]));
                return d;
            };
            while (!edgeStack.empty()) {
                const FloodStep st = edgeStack.back();
                edgeStack.pop_back();
                MeshEl* W = st.w;
                const EdgeRef back = W->getNeighbour(st.k);
                if (W->isBorder || back.flag == 1) {
                    walls.emplace_back(st.k, W, back.flag);
                    if (W->isBorder)
                        continue;
                }
                if (W->mark == 0) {
                    W->mark = static_cast<std::int16_t>(number < 32767 ? ++number : number);
                    visited.push_back(W);
                    const int k = st.k;
                    const double d0 = distToNew(W->getVertex(k));
                    const double d1 = distToNew(W->getVertex((k + 1) % 3));
                    const double d2 = distToNew(W->getVertex((k + 2) % 3));
                    if (d1 < e || d2 < e) {
                        const EdgeRef nb = W->getNeighbour((k + 1) % 3);
                        if (nb.elem)
                            edgeStack.push_back({nb.elem, nb.edge, W, (k + 1) % 3});
                    }
                    if (d0 < e || d2 < e) {
                        const EdgeRef nb = W->getNeighbour((k + 2) % 3);
                        if (nb.elem)
                            edgeStack.push_back({nb.elem, nb.edge, W, (k + 2) % 3});
                    }
                } else if (st.u->mark < W->mark) {
                    candidates.push_back(st.u->getVertex(st.m));
                }
            }
            for (MeshEl* t : visited)
                t->mark = 0;

            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            toRemove.clear();
            for (int v : candidates) {
                if (v >= n)
                    continue;
                if (walls.empty()) {
                    toRemove.push_back(v);
                    continue;
                }
                // Interior vertices only: the star must close without
                // crossing a constrained edge or reaching the border.
                MeshEl* s0 = vertexElement(v);
                if (!s0 || s0->deleted || s0->isBorder || s0->indexOfVertex(v) < 0)
                    continue;
                MeshEl* t = s0;
                bool interior = false;
                const int limit = 10000;
                for (int steps = 0; steps < limit; ++steps) {
                    const int k = t->indexOfVertex(v);
                    const EdgeRef nb = t->getNeighbour(k);
                    if (!nb.elem || nb.flag == 1 || nb.elem->isBorder)
                        break;
                    t = nb.elem;
                    if (t == s0) {
                        interior = true;
                        break;
                    }
                }
                if (!interior)
                    continue;
                const P2D pv = pos(v);
                const LineSegment2D toA(pv, points[0]);
                const LineSegment2D toB(pv, count == 2 ? points[1] : points[0]);
                bool blocked = false;
                for (const EdgeRef& w : walls) {
                    const int nw = w.elem->vertexCount();
                    const LineSegment2D wall(pos(w.elem->getVertex(w.edge)),
                                             pos(w.elem->getVertex((w.edge + 1) % nw)));
                    if (wall.intersects(toA) != 0 && (count == 1 || wall.intersects(toB) != 0)) {
                        blocked = true;
                        break;
                    }
                }
                if (!blocked)
                    toRemove.push_back(v);
            }
            for (int v : toRemove) {
                PointerArray made, gone;
                if (delaunay->removePoint(v, &made, &gone, vertexElement(v)) > 0)
                    update(made, gone);
            }
        }

        // Compaction walks the whole element list, so in a large mesh it
        // waits until the removed triangles make up a share of the list.
        if (compactThreshold > 0 && pendingCompactions >= std::max(compactThreshold, elements.count / 16))
            compactNow();
    }
    if (shortWalls > 0)
        KexError(4, where, "%d triangles beside wall edges shorter than %g were left above the size bound %g",
                 shortWalls, minWall, r);
    compactNow();
}

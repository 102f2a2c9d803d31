// The outside triangles of ConstrDelMesh2D::removeOutsideTriangles decided by
// regions instead of one scan over every centroid.
//
// The parity rule's count of a point changes only where the point crosses a
// loop edge, or comes within the rule's tolerances of one or of a loop
// vertex's height. Where the triangles cover a convex region once and every
// loop edge is an edge of the mesh, no loop edge runs through a triangle, so
// across the mesh the count's parity changes exactly at the edges that loops
// run along (once per loop edge on them). A centroid whose triangle holds the
// horizontal stretch of the tolerances around it has the rule's count of the
// exact crossing count, and so the parity of its region, but for the edges at
// loop vertices within the tolerances of its height, which are weighed one by
// one: one such triangle per connected part, counted by the rule, gives every
// other one. The rest are counted by the rule one by one.
//
// The triangles cover a convex region once when each turns the mesh's way,
// each edge is shared by two of them running against each other or lies on
// the border, and the border edges close one loop that turns the mesh's way
// once without turning back: the number of triangles over a point is then
// the border loop's winding number around it, at most 1.

#include "geometry/triangulation/ConstrDelMesh2D.h"

#include "geometry/core/RobustPredicates.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/EdgePairTable.h"
#include "geometry/triangulation/ParityScan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The loop edges at a loop vertex within `reach` of a height: the vertices'
// heights with an edge each, filed in buckets (a few entries each, at least
// four reaches high) and sorted within each.
class EdgesAtHeight {
public:
    using Entry = std::pair<double, int>;  // height, edge

    EdgesAtHeight(const std::vector<Entry>& entries, double reach) : reach(reach) {
        if (entries.empty()) return;
        const auto [lowest, highest] = std::minmax_element(entries.begin(), entries.end());
        low = lowest->first;
        width = std::max((highest->first - low) / (0.25 * static_cast<double>(entries.size()) + 1.0),
                         4.0 * reach);
        buckets = static_cast<int>((highest->first - low) / width) + 1;
        first.assign(static_cast<std::size_t>(buckets) + 1, 0);
        for (const Entry& e : entries) ++first[static_cast<std::size_t>(bucketOf(e.first)) + 1];
        for (int b = 0; b < buckets; ++b) first[b + 1] += first[b];
        sorted.resize(entries.size());
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (const Entry& e : entries) sorted[static_cast<std::size_t>(fill[bucketOf(e.first)]++)] = e;
        for (int b = 0; b < buckets; ++b) std::sort(sorted.begin() + first[b], sorted.begin() + first[b + 1]);
        // Which of many finer slices hold a height (a few percent of them):
        // most heights have no vertex within reach, which one or two bits
        // tell.
        slices = 16 * entries.size() + 64;
        sliceWidth = (highest->first - low) / static_cast<double>(slices);
        if (sliceWidth > 0.0 && std::isfinite(sliceWidth)) {
            occupied.assign(slices / 64 + 1, 0);
            for (const Entry& e : entries) {
                const std::size_t k = sliceOf(e.first);
                occupied[k / 64] |= std::uint64_t{1} << (k % 64);
            }
        }
    }

    // The edges at vertices within reach of y (an edge once), in `out`.
    void find(double y, std::vector<int>& out) const {
        out.clear();
        if (buckets == 0) return;
        // No slice from the one of y - reach to the one of y + reach holds
        // a height: none lies within reach (the slices rise with the height).
        if (!occupied.empty() && y == y) {
            bool any = false;
            for (std::size_t k = sliceOf(y - reach), last = sliceOf(y + reach); k <= last && !any; ++k)
                any = (occupied[k / 64] >> (k % 64)) & 1;
            if (!any) return;
        }
        for (int k = bucketOf(y - reach), last = bucketOf(y + reach); k <= last; ++k) {
            const auto to = sorted.begin() + first[k + 1];
            for (auto at = std::lower_bound(sorted.begin() + first[k], to, Entry(y - reach, INT32_MIN));
                 at != to && at->first <= y + reach; ++at)
                out.push_back(at->second);
        }
        if (out.size() > 1) {
            std::sort(out.begin(), out.end());
            out.erase(std::unique(out.begin(), out.end()), out.end());
        }
    }

private:
    int bucketOf(double y) const {
        const double f = (y - low) / width;
        if (!(f >= 0.0)) return 0;
        return f >= buckets - 1 ? buckets - 1 : static_cast<int>(f);
    }
    std::size_t sliceOf(double y) const {
        const double f = (y - low) / sliceWidth;
        if (!(f >= 0.0)) return 0;
        return f >= static_cast<double>(slices - 1) ? slices - 1 : static_cast<std::size_t>(f);
    }

    double reach;
    double low = 0.0;
    double width = 1.0;
    int buckets = 0;
    std::vector<int> first;
    std::vector<Entry> sorted;
    std::size_t slices = 0;
    double sliceWidth = 0.0;
    std::vector<std::uint64_t> occupied;
};

// The loop edges by their lower vertex number: the higher one of each, and
// whether an edge of the mesh joins the two.
class LoopEdges {
public:
    LoopEdges(int vertices, const std::vector<std::pair<int, int>>& edges)
        : first(static_cast<std::size_t>(vertices) + 1, 0), other(edges.size()), met(edges.size(), 0) {
        for (const auto& [a, b] : edges) ++first[static_cast<std::size_t>(std::min(a, b)) + 1];
        for (int v = 0; v < vertices; ++v) first[v + 1] += first[v];
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (const auto& [a, b] : edges)
            other[static_cast<std::size_t>(fill[std::min(a, b)]++)] = std::max(a, b);
    }

    // The number of loop edges joining a and b, which the mesh joins.
    int meet(int a, int b) {
        const int lo = std::min(a, b), hi = std::max(a, b);
        int n = 0;
        for (int i = first[lo]; i < first[lo + 1]; ++i)
            if (other[i] == hi) {
                met[i] = 1;
                ++n;
            }
        return n;
    }

    bool allMet() const { return std::find(met.begin(), met.end(), 0) == met.end(); }

private:
    std::vector<int> first;
    std::vector<int> other;
    std::vector<char> met;
};

// Connected parts with a side (0 or 1) per member relative to the part's
// root: union-find whose links carry the side change.
class SidedParts {
public:
    explicit SidedParts(int n)
        : parent(static_cast<std::size_t>(n)),
          change(static_cast<std::size_t>(n), 0),
          size(static_cast<std::size_t>(n), 1) {
        for (int i = 0; i < n; ++i) parent[i] = i;
    }

    // The root of x, and x's side relative to it.
    int find(int x, int& side) {
        int r = x, s = 0;
        while (parent[r] != r) {
            s ^= change[r];
            r = parent[r];
        }
        // Every member on the way linked to the root directly.
        for (int y = x, sy = s; parent[y] != r && parent[y] != y;) {
            const int up = parent[y], upSide = sy ^ change[y];
            parent[y] = r;
            change[y] = static_cast<char>(sy);
            y = up;
            sy = upSide;
        }
        side = s;
        return r;
    }

    // Joins a and b with b's side that of a changed by `crossing`; false
    // where they are joined already with the other side.
    bool join(int a, int b, int crossing) {
        int sa = 0, sb = 0;
        int ra = find(a, sa), rb = find(b, sb);
        if (ra == rb) return (sa ^ sb) == crossing;
        if (size[ra] < size[rb]) std::swap(ra, rb);
        parent[rb] = ra;
        change[rb] = static_cast<char>(sa ^ sb ^ crossing);
        size[ra] += size[rb];
        return true;
    }

private:
    std::vector<int> parent;
    std::vector<char> change;
    std::vector<int> size;
};

inline int signOf(double v) { return (v > 0.0) - (v < 0.0); }

}  // namespace

bool ConstrDelMesh2D::outsideByRegions(const GrVertexArray& vertices, const PointerArray& loops,
                                       const std::vector<ScanEdge>& edges, int parity, LiveTriangles& live,
                                       std::vector<char>& isOutside) {
    const int count = static_cast<int>(live.triangle.size());
    if (!live.onlyTriangles || !live.ownTriangles || !vertexArray || count == 0 ||
        vertexArray->getDimension() < 2)
        return false;
    const int nv = vertexArray->getNumVertices();
    const int nl = vertices.getNumVertices();
    const int s = orientationSign();

    // The loops: vertices of the mesh at the same positions (an edge the rule
    // leaves out for its vertex numbers would leave a loop open).
    std::vector<std::pair<int, int>> loopEdges;
    for (int i = 0; i < loops.count; ++i) {
        const auto* loop = static_cast<const MeshEl*>(loops.items[i]);
        if (!loop || loop->deleted) continue;
        const int n = loop->vertexCount();
        for (int k = 0; k < n; ++k) {
            const int d = loop->getVertex(k), c = loop->getVertex((k + 1) % n);
            if (d < 0 || d >= nl || d >= nv) return false;
            if (!kex::samePosition(vertices.getP2D(d), pos(d))) return false;
            if (d != c) loopEdges.emplace_back(d, c);
        }
    }
    LoopEdges onLoops(nv, loopEdges);

    // Tolerances: the rule's 1e-6 with room for the rounding of its
    // arithmetic at the largest magnitude about.
    double largest = 0.0;
    for (int v = 0; v < nv; ++v) {
        const P2D p = pos(v);
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
    }
    if (!std::isfinite(largest)) return false;
    const double margin = 2e-6 + 256.0 * DBL_EPSILON * (largest + 1.0);
    std::vector<EdgesAtHeight::Entry> ends;
    ends.reserve(2 * loopEdges.size());
    for (std::size_t e = 0; e < loopEdges.size(); ++e) {
        ends.emplace_back(pos(loopEdges[e].first).y, static_cast<int>(e));
        ends.emplace_back(pos(loopEdges[e].second).y, static_cast<int>(e));
    }
    const EdgesAtHeight atLoopVertex(ends, margin);

    // Every triangle turns the mesh's way. A centroid with the margin inside
    // its triangle has the exact crossing count of the loop edges whose ends
    // lie clear of its height (they cross within its triangle's reach only
    // beyond the margin); the edges at loop vertices within the margin of its
    // height are taken one by one, by the rule and exactly (just above its
    // height, as its region lies around it), and where their parities differ,
    // its count's parity is the other one of its region's.
    std::vector<char> certain(static_cast<std::size_t>(count), 0),
        differs(static_cast<std::size_t>(count), 0);
    std::vector<int> near;
    // Loop vertices at the same height by the thousand with centroids there
    // would make this quadratic: beyond a bound on the edges weighed, the
    // scan decides.
    std::size_t weighed = 0;
    const std::size_t weighBound = 16 * static_cast<std::size_t>(count) + 1024;
    for (int i = 0; i < count; ++i) {
        const int* corner = &live.corner[3 * static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k)
            if (corner[k] < 0 || corner[k] >= nv) return false;
        const P2D a = pos(corner[0]), b = pos(corner[1]), c = pos(corner[2]);
        if (kex::orient2d(a, b, c) != s) return false;
        const P2D g = live.centroid[i];
        // Both ends of the stretch inside: along it the side of each edge
        // changes linearly, so the end nearer the edge's line decides (for
        // an edge running down in the mesh's sense the left one).
        const P2D left(g.x - margin, g.y), right(g.x + margin, g.y);
        auto within = [&](const P2D& u, const P2D& w) {
            return kex::orient2d(u, w, s * (u.y - w.y) > 0.0 ? left : right) == s;
        };
        certain[i] = within(a, b) && within(b, c) && within(c, a);
        if (!certain[i]) continue;
        atLoopVertex.find(g.y, near);
        if ((weighed += near.size()) > weighBound) return false;
        int parities = 0;
        for (const int e : near) {
            const P2D p = pos(loopEdges[e].first), q = pos(loopEdges[e].second);
            if (ScanEdge scan; makeScanEdge(p.x, p.y, q.x, q.y, scan))
                parities += countsRightOf(scan, {g.x, g.y});
            const P2D& lower = p.y < q.y ? p : q;
            const P2D& upper = p.y < q.y ? q : p;
            if (lower.y <= g.y && g.y < upper.y && kex::orient2d(lower, upper, g) > 0) ++parities;
        }
        differs[i] = static_cast<char>(parities & 1);
    }

    std::vector<const MeshEl*> borders;
    for (int i = 0; i < borderElements.count; ++i)
        borders.push_back(static_cast<const MeshEl*>(borderElements.items[i]));
    std::sort(borders.begin(), borders.end());

    // The links: each edge's neighbour holds it the other way round and
    // refers back, or is a border element. The parts join across the edges,
    // the side changing once per loop edge on them. The neighbours are read
    // from their elements, fetched a few triangles ahead.
    SidedParts parts(count);
    std::vector<std::pair<int, int>> border;  // the border edges, start and end
    live.twin.assign(3 * static_cast<std::size_t>(count), -1);
    constexpr int ahead = 8;
    for (int t = 0; t < count; ++t) {
        if (t + ahead < count)
            for (int k = 0; k < 3; ++k) {
                const char* next =
                    reinterpret_cast<const char*>(live.ref[3 * static_cast<std::size_t>(t + ahead) + k].elem);
                __builtin_prefetch(next);
                __builtin_prefetch(next + 64);
            }
        for (int k = 0; k < 3; ++k) {
            const std::size_t r = 3 * static_cast<std::size_t>(t) + k;
            const EdgeRef& e = live.ref[r];
            const int a = live.corner[r], b = live.corner[k == 2 ? r - 2 : r + 1];
            if (!e.elem) return false;
            if (e.elem->isBorder) {
                if (!std::binary_search(borders.begin(), borders.end(), e.elem)) return false;
                border.emplace_back(a, b);
                onLoops.meet(a, b);
                continue;
            }
            const int n = e.elem->number;
            if (n < 0 || n >= count || live.triangle[n] != e.elem || e.edge < 0 || e.edge > 2) return false;
            const auto* other = static_cast<const MeshEl3*>(e.elem);
            const EdgeRef& back = other->refs[e.edge];
            if (other->v[e.edge] != b || other->v[e.edge == 2 ? 0 : e.edge + 1] != a ||
                back.elem != live.triangle[t] || back.edge != k || back.flag != e.flag)
                return false;
            live.twin[r] = 3 * n + e.edge;
            if (t < n && !parts.join(t, n, onLoops.meet(a, b) & 1)) return false;
        }
    }
    // Every loop edge is an edge of the mesh.
    if (!onLoops.allMet()) return false;

    // The border: one loop through each of its vertices once, turning the
    // mesh's way (or going straight on) at each and once around in all. In
    // the mesh's turning sense (heights mirrored for clockwise meshes) a
    // direction lies in the upper half from angle 0 up to pi; turning by
    // less than pi, a step from the lower half into the upper one passes
    // angle 0.
    if (border.empty()) return false;
    std::sort(border.begin(), border.end());
    for (std::size_t i = 1; i < border.size(); ++i)
        if (border[i].first == border[i - 1].first) return false;
    auto leaving = [&border](int v) {
        const auto it = std::lower_bound(border.begin(), border.end(), std::pair<int, int>(v, INT32_MIN));
        return it != border.end() && it->first == v ? static_cast<int>(it - border.begin()) : -1;
    };
    auto upper = [s](const P2D& from, const P2D& to) {
        const double dx = to.x - from.x, dy = s * (to.y - from.y);
        return dy > 0.0 || (dy == 0.0 && dx > 0.0);
    };
    int step = 0, rounds = 0;
    std::size_t steps = 0;
    do {
        const int next = leaving(border[step].second);
        if (next < 0) return false;
        const P2D pa = pos(border[step].first), pb = pos(border[step].second), pc = pos(border[next].second);
        const int turn = kex::orient2d(pa, pb, pc) * s;
        if (turn < 0) return false;
        if (turn == 0 &&
            (signOf(pb.x - pa.x) != signOf(pc.x - pb.x) || signOf(pb.y - pa.y) != signOf(pc.y - pb.y)))
            return false;
        if (!upper(pa, pb) && upper(pb, pc)) ++rounds;
        step = next;
    } while (++steps < border.size() && step != 0);
    if (step != 0 || steps != border.size() || rounds != 1) return false;

    // A triangle of certain count in each part: its root's first.
    std::vector<int> side(static_cast<std::size_t>(count)), root(static_cast<std::size_t>(count));
    std::vector<int> reference(static_cast<std::size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        root[i] = parts.find(i, side[i]);
        if (certain[i] && reference[root[i]] < 0) reference[root[i]] = i;
    }
    // The rule's own counts: the references and the centroids not certain.
    std::vector<int> counted;
    for (int i = 0; i < count; ++i) {
        if (!certain[i]) counted.push_back(i);
        if (root[i] == i) {
            if (reference[i] < 0) return false;
            counted.push_back(reference[i]);
        }
    }
    std::vector<int> rightCount(counted.size(), 0);
    if (counted.size() <= 16) {
        for (std::size_t i = 0; i < counted.size(); ++i)
            rightCount[i] =
                countEdgesRightOf(edges, {live.centroid[counted[i]].x, live.centroid[counted[i]].y});
    } else {
        // By height, as the scans take them.
        std::vector<std::size_t> byHeight(counted.size());
        for (std::size_t i = 0; i < byHeight.size(); ++i) byHeight[i] = i;
        std::sort(byHeight.begin(), byHeight.end(), [&](std::size_t x, std::size_t y) {
            return live.centroid[counted[x]].y < live.centroid[counted[y]].y;
        });
        std::vector<ScanPoint> points;
        for (const std::size_t i : byHeight)
            points.push_back({live.centroid[counted[i]].x, live.centroid[counted[i]].y});
        std::vector<ScanEdge> byLowerEnd = edges;
        sortScanEdges(byLowerEnd);
        // (Testing every active edge for a few hundred points; the ordered
        // scan for more.)
        const std::vector<int> right = points.size() <= 256 ? countEdgesRightByScan(byLowerEnd, points)
                                                            : countEdgesRight(byLowerEnd, points);
        for (std::size_t i = 0; i < byHeight.size(); ++i) rightCount[byHeight[i]] = right[i];
    }
    std::vector<int> exactParity(static_cast<std::size_t>(count), -1);
    for (std::size_t i = 0; i < counted.size(); ++i) exactParity[counted[i]] = rightCount[i] & 1;
    for (int i = 0; i < count; ++i) {
        // (The reference's region parity from its count.)
        const int f = reference[root[i]];
        const int right =
            certain[i] ? side[i] ^ side[f] ^ exactParity[f] ^ differs[f] ^ differs[i] : exactParity[i];
        isOutside[i] = (parity & 1) == right ? 1 : 0;
    }
    return true;
}

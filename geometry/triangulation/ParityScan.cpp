#include "geometry/triangulation/ParityScan.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <queue>

namespace {

// x of the edge at height y, exactly as the rule computes it.
inline double xAt(const ScanEdge& e, double y) {
    return e.xUp - (e.xUp - e.xLow) * (e.yUp - y) / (e.yUp - e.yLow);
}

inline bool started(const ScanEdge& e, double y) { return e.yLow - y < 1e-6; }
inline bool ended(const ScanEdge& e, double y) { return e.yUp - y < 1e-6; }
inline bool rightOf(const ScanEdge& e, const ScanPoint& p) { return xAt(e, p.y) - p.x > 1e-6; }

// ---------------------------------------------------------------- ordered sweep

// The active edges from left to right at the current height, with the rank
// of each node, so that the edges right of a point are counted by one
// descent. Keys are edge numbers; -1 stands for the point being counted.
struct SweepState {
    const std::vector<ScanEdge>* edges;
    double y = 0.0;
    ScanPoint point{0.0, 0.0};
    double band = 0.0;  // below this, two x values may differ by rounding only
};

class SweepLess {
public:
    SweepLess() = default;
    explicit SweepLess(const SweepState* s) : state(s) {}

    bool operator()(int a, int b) const {
        const std::vector<ScanEdge>& e = *state->edges;
        if (a < 0) return rightOf(e[b], state->point);  // the point lies left of b
        if (b < 0) return !rightOf(e[a], state->point);
        const double y = state->y;
        const double xa = xAt(e[a], y), xb = xAt(e[b], y);
        if (std::fabs(xa - xb) > state->band) return xa < xb;
        // Meeting at this height (a shared vertex, one edge starting on the
        // other): the order above decides, where the lower one ends.
        const double top = std::min(e[a].yUp, e[b].yUp);
        const double ta = xAt(e[a], top), tb = xAt(e[b], top);
        if (std::fabs(ta - tb) > state->band) return ta < tb;
        return a < b;
    }

private:
    const SweepState* state = nullptr;
};

using ActiveTree = __gnu_pbds::tree<int, __gnu_pbds::null_type, SweepLess, __gnu_pbds::rb_tree_tag,
                                    __gnu_pbds::tree_order_statistics_node_update>;

// Sign of the orientation of r against p->q: +1, -1, or 0 when rounding
// could have decided it (Shewchuk's first error bound).
int certainOrientation(double px, double py, double qx, double qy, double rx, double ry) {
    const double left = (qx - px) * (ry - py), right = (qy - py) * (rx - px);
    const double det = left - right;
    const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return 0;
}

// False when the two edges surely do not cross (apart or meeting at a shared
// end); true when they cross or rounding leaves it open.
bool mayCross(const ScanEdge& a, const ScanEdge& b) {
    auto same = [](double x0, double y0, double x1, double y1) { return x0 == x1 && y0 == y1; };
    if (same(a.xLow, a.yLow, b.xLow, b.yLow) || same(a.xLow, a.yLow, b.xUp, b.yUp) ||
        same(a.xUp, a.yUp, b.xLow, b.yLow) || same(a.xUp, a.yUp, b.xUp, b.yUp))
        return false;
    if (std::max(a.xLow, a.xUp) < std::min(b.xLow, b.xUp) ||
        std::max(b.xLow, b.xUp) < std::min(a.xLow, a.xUp) || a.yUp < b.yLow || b.yUp < a.yLow)
        return false;
    const int o1 = certainOrientation(a.xLow, a.yLow, a.xUp, a.yUp, b.xLow, b.yLow);
    const int o2 = certainOrientation(a.xLow, a.yLow, a.xUp, a.yUp, b.xUp, b.yUp);
    const int o3 = certainOrientation(b.xLow, b.yLow, b.xUp, b.yUp, a.xLow, a.yLow);
    const int o4 = certainOrientation(b.xLow, b.yLow, b.xUp, b.yUp, a.xUp, a.yUp);
    if (o1 == 0 || o2 == 0 || o3 == 0 || o4 == 0) return true;
    return o1 != o2 && o3 != o4;
}

// The ordered sweep; false when the order of the active edges cannot be
// trusted (the caller then tests every active edge).
bool sweepCounts(const std::vector<ScanEdge>& edges, const std::vector<ScanPoint>& points,
                 std::vector<int>& counts) {
    double largest = 0.0;
    for (const ScanEdge& e : edges)
        largest = std::max({largest, std::fabs(e.xLow), std::fabs(e.xUp), std::fabs(e.xUp - e.xLow)});
    for (const ScanPoint& p : points) largest = std::max(largest, std::fabs(p.x));
    SweepState state{&edges};
    // Well above the rounding of xAt and of x - p.x (a few units in the last
    // place of the largest magnitude).
    state.band = 64.0 * DBL_EPSILON * (largest + 1.0);
    ActiveTree active{SweepLess(&state)};
    std::vector<ActiveTree::point_iterator> where(edges.size());
    std::vector<int> pending;  // started, but the point is still below their lower end
    auto byUpper = [&](int a, int b) { return edges[a].yUp > edges[b].yUp; };
    std::priority_queue<int, std::vector<int>, decltype(byUpper)> ending(byUpper);

    // Checks the pair of neighbours around a change of the order.
    auto neighboursApart = [&](ActiveTree::iterator left, ActiveTree::iterator right) {
        return left == active.end() || right == active.end() || !mayCross(edges[*left], edges[*right]);
    };
    auto insertActive = [&](int e) {
        const auto placed = active.insert(e).first;
        where[e] = placed;
        auto before = placed, after = placed;
        ++after;
        if (before != active.begin()) {
            --before;
            if (!neighboursApart(before, placed)) return false;
        }
        return neighboursApart(placed, after);
    };
    auto eraseActive = [&](int e) {
        const auto it = ActiveTree::iterator(where[e]);
        auto after = it;
        ++after;
        auto before = active.end();
        if (it != active.begin()) {
            before = it;
            --before;
        }
        active.erase(it);
        return neighboursApart(before, after);
    };

    std::size_t next = 0;
    counts.assign(points.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ScanPoint& p = points[i];
        state.y = p.y;
        state.point = p;
        // Ended edges leave; those that started join, ordered only once the
        // point has reached their lower end (below it their x extends the
        // edge beyond its end, where the order of the edges does not hold).
        auto dropEnded = [&] {
            while (!ending.empty() && ended(edges[ending.top()], p.y)) {
                const int e = ending.top();
                ending.pop();
                if (const auto it = std::find(pending.begin(), pending.end(), e); it != pending.end())
                    pending.erase(it);
                else if (!eraseActive(e))
                    return false;
            }
            return true;
        };
        if (!dropEnded()) return false;
        while (next < edges.size() && started(edges[next], p.y)) {
            ending.push(static_cast<int>(next));
            pending.push_back(static_cast<int>(next));
            ++next;
        }
        if (!dropEnded()) return false;
        for (std::size_t k = 0; k < pending.size();) {
            if (p.y >= edges[pending[k]].yLow) {
                if (!insertActive(pending[k])) return false;
                pending[k] = pending.back();
                pending.pop_back();
            } else {
                ++k;
            }
        }

        int count = 0;
        for (const int e : pending) count += rightOf(edges[e], p) ? 1 : 0;
        // The edges from the first one the descent finds right of the point
        // on; around that place, edges whose x is within rounding of the
        // point's threshold are tested one by one.
        const int size = static_cast<int>(active.size());
        const int k = static_cast<int>(active.order_of_key(-1));
        count += size - k;
        const double threshold = p.x + 1e-6, window = 2.0 * state.band;
        auto it = active.find_by_order(k);
        for (auto left = it; left != active.begin();) {
            --left;
            if (xAt(edges[*left], p.y) <= threshold - window) break;
            count += rightOf(edges[*left], p) ? 1 : 0;
        }
        for (auto right = it; right != active.end(); ++right) {
            if (xAt(edges[*right], p.y) > threshold + window) break;
            count -= rightOf(edges[*right], p) ? 0 : 1;
        }
        counts[i] = count;
    }
    return true;
}

}  // namespace

std::vector<int> countEdgesRightByScan(const std::vector<ScanEdge>& edges,
                                       const std::vector<ScanPoint>& points) {
    auto byUpper = [&](const ScanEdge* a, const ScanEdge* b) { return a->yUp > b->yUp; };
    std::priority_queue<const ScanEdge*, std::vector<const ScanEdge*>, decltype(byUpper)> ending(byUpper);
    std::vector<const ScanEdge*> active;
    std::vector<int> counts(points.size(), 0);
    std::size_t next = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double y = points[i].y;
        auto dropEnded = [&] {
            bool dropped = false;
            while (!ending.empty() && ended(*ending.top(), y)) {
                ending.pop();
                dropped = true;
            }
            if (dropped)
                active.erase(std::remove_if(active.begin(), active.end(),
                                            [y](const ScanEdge* e) { return ended(*e, y); }),
                             active.end());
        };
        dropEnded();
        while (next < edges.size() && started(edges[next], y)) {
            active.push_back(&edges[next]);
            ending.push(&edges[next]);
            ++next;
        }
        dropEnded();
        int count = 0;
        for (const ScanEdge* e : active) count += rightOf(*e, points[i]) ? 1 : 0;
        counts[i] = count;
    }
    return counts;
}

std::vector<int> countEdgesRight(const std::vector<ScanEdge>& edges, const std::vector<ScanPoint>& points,
                                 bool* ordered) {
    std::vector<int> counts;
    const bool swept = sweepCounts(edges, points, counts);
    if (ordered) *ordered = swept;
    if (swept) return counts;
    return countEdgesRightByScan(edges, points);
}
